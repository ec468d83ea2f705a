// Replaces the global allocation functions for the signal tests only.
#include "AllocCount.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long t_allocations = 0;
const void* g_lastArrayDelete = nullptr;

void* allocate(std::size_t n) {
    ++t_allocations;
    return std::malloc(n ? n : 1);
}
}  // namespace

namespace sigtest {
long allocationsOnThisThread() { return t_allocations; }
const void* lastArrayDelete() { return g_lastArrayDelete; }
}  // namespace sigtest

void* operator new(std::size_t n) {
    void* p = allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) {
    void* p = allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept {
    g_lastArrayDelete = p;
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    g_lastArrayDelete = p;
    std::free(p);
}

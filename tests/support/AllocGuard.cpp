/*
 * Routes the global new and delete through malloc and free, so that a test can count a thread's
 * allocations and see which block delete[] released last. The count and the number of live guards
 * are kept per thread, while the last released address is shared by all threads. A guard notes the
 * running count when it starts and reports the growth since then, so guards can nest, and one must
 * end on the thread that made it.
 */
#include "AllocGuard.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
thread_local long t_allocations = 0;
thread_local int t_guards = 0;
std::atomic<const void*> g_lastArrayDelete{nullptr};

void* allocate(std::size_t size) {
    // Counted before malloc runs, so a request that fails counts too.
    if (t_guards > 0) ++t_allocations;
    // malloc(0) may return null, which allocateOrThrow would take for exhausted memory.
    return std::malloc(size ? size : 1);
}

void* allocateOrThrow(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every form is replaced, so new and delete always pair within this program.
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept {
    g_lastArrayDelete = p;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept {
    g_lastArrayDelete = p;
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    g_lastArrayDelete = p;
    std::free(p);
}

namespace vlxtest {
AllocGuard::AllocGuard() : m_start(t_allocations) { ++t_guards; }
AllocGuard::~AllocGuard() { --t_guards; }
long AllocGuard::allocations() const { return t_allocations - m_start; }
const void* lastArrayDelete() { return g_lastArrayDelete.load(); }
}  // namespace vlxtest

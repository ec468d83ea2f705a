// Test runner of the circuit models: the toolkit is initialised for the log and the
// model names, and operator new counts allocations for NoAllocations.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "CircuitTestUtil.h"

namespace {
thread_local long t_allocations = 0;
thread_local int t_guards = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (t_guards > 0) ++t_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace circuittest {
NoAllocations::NoAllocations() : m_start(t_allocations) { ++t_guards; }
NoAllocations::~NoAllocations() { --t_guards; }
long NoAllocations::count() const { return t_allocations - m_start; }
}  // namespace circuittest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    return RUN_ALL_TESTS();
}

// Test runner of the tube stages: the toolkit is initialised for the log's strings,
// and operator new counts allocations while an AllocCount is alive on this thread.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "TubeHelpers.h"

namespace {
thread_local long t_allocations = 0;
thread_local int t_counting = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (t_counting > 0) ++t_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tubetest {
AllocCount::AllocCount() : m_start(t_allocations) { ++t_counting; }
AllocCount::~AllocCount() { --t_counting; }
long AllocCount::allocations() const { return t_allocations - m_start; }
}  // namespace tubetest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    return RUN_ALL_TESTS();
}

// Counts heap allocations made on this thread while a guard is alive, so tests can
// show that audio-thread code allocates nothing, and remembers the block that
// delete[] released last (for code that must free what it was handed). Linking
// vlx_testalloc replaces the global allocation functions of that test program.
#pragma once

namespace vlxtest {

class AllocGuard {
public:
    AllocGuard();
    ~AllocGuard();
    AllocGuard(const AllocGuard&) = delete;
    AllocGuard& operator=(const AllocGuard&) = delete;
    long allocations() const;

private:
    long m_start;
};

// The block that the last delete[] on any thread released.
const void* lastArrayDelete();

}  // namespace vlxtest

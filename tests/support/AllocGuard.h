// Counts heap allocations made on this thread while a guard is alive, so tests can
// show that audio-thread code allocates nothing. Linking vlx_testalloc replaces the
// global allocation functions of that test program.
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

}  // namespace vlxtest

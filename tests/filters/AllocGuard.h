// Counts heap allocations made on this thread while a guard is alive, so tests can
// show that per-sample code allocates nothing.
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

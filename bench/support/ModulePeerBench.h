// A registered module timed against a peer LV2 plug-in on the same signal in the
// same iterations (48 kHz, one channel), and the engine-lock cost of a parameter write.
//  - runAgainstPeer: counters ns_per_sample, reference_ns_per_sample and
//    "ratio_to_<peer>", or "ratio_to_biquads" where the plug-in cannot be loaded
//    (a chain of eight biquads stands in). The mix-down instance (<double, 1>)
//    runs at four times the rate, four of its samples to each host sample.
//  - lockCostOfWrites: a stand-in audio thread takes the engine lock once per
//    64-sample block period while the writes run; its worst wait for the lock
//    ("worst_wait_us") and the mean time of one write ("write_us"), each also as a
//    share of the block period ("worst_wait_to_block_64", "write_to_block_64").
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>

#include "bench/support/PeerTiming.h"

namespace vlxbench {

// Room for the largest block any benchmark runs.
constexpr int kMaxPeerBlock = 4096;

// beforePrepare and afterPrepare, when given, set the module's parameters before anything is timed.
template <typename T = float, int k = 0>
void runAgainstPeer(benchmark::State& state, const char* id, const char* uri, const char* peerName,
                    const typename RegisteredModule<T, k>::SetUp& afterPrepare = nullptr,
                    const typename RegisteredModule<T, k>::SetUp& beforePrepare = nullptr) {
    const int block = int(state.range(0));
    DenormalMode flushed(true);
    RegisteredModule<T, k> m(id, beforePrepare);
    if (!m.module) {
        state.SkipWithError("module not registered");
        return;
    }
    if (afterPrepare) afterPrepare(*m.module);
    PeerOrBiquads peer(uri, peerName, kMaxPeerBlock);
    timeAgainstPeer<T, k>(state, block, *m.module, peer);
}

// write(n) makes the n-th parameter write through the module's locked entry.
inline void lockCostOfWrites(benchmark::State& state, const char* id,
                             const std::function<void(qwxcModuleCore<float, 0>&, int)>& write) {
    RealTimeModule rt(id);
    if (!rt.module) {
        state.SkipWithError("module not registered");
        return;
    }
    wxCriticalSection* lock = rt.owner.engine.getCriticalSectionGUI();
    const double periodNs = 64.0 / kRate * 1e9;
    double worstWait = 0, writeNs = 0;
    long writes = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false}, started{false};
        std::atomic<double> worst{0};
        std::thread audio([&] {
            started = true;
            auto next = Clock::now();
            while (!stop.load()) {
                auto t0 = Clock::now();
                lock->Enter();
                auto t1 = Clock::now();
                lock->Leave();
                const double w = nanos(t0, t1);
                if (w > worst.load()) worst = w;
                next += std::chrono::nanoseconds(int64_t(periodNs));
                std::this_thread::sleep_until(next);
            }
        });
        while (!started.load()) std::this_thread::yield();
        for (int n = 0; n < 20; ++n) {
            auto t0 = Clock::now();
            write(*rt.module, n);
            writeNs += nanos(t0, Clock::now());
            ++writes;
        }
        stop = true;
        audio.join();
        worstWait = std::max(worstWait, worst.load());
    }
    state.counters["worst_wait_us"] = worstWait / 1e3;
    state.counters["write_us"] = writes ? writeNs / double(writes) / 1e3 : 0;
    state.counters["worst_wait_to_block_64"] = worstWait / periodNs;
    state.counters["write_to_block_64"] = writes ? writeNs / double(writes) / periodNs : 0;
}

}  // namespace vlxbench

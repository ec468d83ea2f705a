// A product module timed against a peer LV2 plug-in on the same signal in the same
// iterations (48 kHz, one channel), and the engine-lock cost of a parameter write.
//  - runAgainstPeer: counters ns_per_sample, reference_ns_per_sample and
//    "ratio_to_<peer>", or "ratio_to_biquads" where the plug-in cannot be loaded
//    (a chain of eight biquads stands in).
//  - lockCostOfWrites: a stand-in audio thread takes the engine lock once per
//    64-sample block period while the writes run; its worst wait for the lock
//    ("worst_wait_us") and the mean time of one write ("write_us"), each also as a
//    share of the block period ("worst_wait_to_block_64", "write_to_block_64").
#pragma once

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/Lv2Reference.h"
#include "filters/qwxcGenfilter.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxStorage/qwxSafeStorage.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace vlxbench {

typedef std::chrono::steady_clock Clock;
constexpr float kRate = 48000;
constexpr int kMaxPeerBlock = 4096;

inline double nanos(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

// Two seconds of plucked notes: the signal of every run.
inline const std::vector<float>& guitarSignal() {
    static const std::vector<float> s = [] {
        const std::vector<double> g = vlxmod::guitar(kRate, 2.0);
        return std::vector<float>(g.begin(), g.end());
    }();
    return s;
}

// Eight peaking biquads in series: the reference where the plug-in is missing.
struct BiquadChain {
    qwxcGenfilter<float, 0> f[8];
    BiquadChain() {
        for (int i = 0; i < 8; ++i) f[i].setupEQ(kRate, 200.0f * float(i + 1), 3, 0.7f);
    }
    void run(const float* in, float* out, int n) {
        for (int i = 0; i < n; ++i) {
            float x = in[i];
            for (auto& s : f) x = s.inline_process_2nd_denorm(x, 0);
            out[i] = x;
        }
    }
};

// The plug-in of that URI, opened once per run; null (with a note) when it cannot be.
inline Lv2Reference* peer(const std::string& uri, const char* name) {
    static std::map<std::string, std::unique_ptr<Lv2Reference>> opened;
    auto it = opened.find(uri);
    if (it == opened.end()) {
        std::unique_ptr<Lv2Reference> p(new Lv2Reference);
        // Room for the largest block any benchmark runs.
        if (!p->open(uri.c_str(), kMaxPeerBlock, kRate, guitarSignal().data())) {
            std::fprintf(stderr, "%s (%s) could not be loaded: its ratios are to eight biquads\n", name, uri.c_str());
            p.reset();
        }
        it = opened.emplace(uri, std::move(p)).first;
    }
    return it->second.get();
}

// The module of that id in the real-time engine, created and prepared as the engine does.
struct RealTimeModule {
    explicit RealTimeModule(const char* id) : owner(kRate), module(vlxmod::create(owner, id)) {
        if (module) module->prepare();
    }
    vlxmod::Owner<float, 0> owner;
    std::unique_ptr<qwxcModuleCore<float, 0>> module;
};

// setUp, when given, sets the module's parameters before anything is timed.
inline void runAgainstPeer(benchmark::State& state, const char* id, const char* uri, const char* peerName,
                           const std::function<void(qwxcModuleCore<float, 0>&)>& setUp = nullptr) {
    const int block = int(state.range(0));
    // Denormals flushed, as on the engine's audio thread; the reference runs so too.
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);
    RealTimeModule rt(id);
    if (!rt.module) {
        state.SkipWithError("module not registered");
        return;
    }
    if (setUp) setUp(*rt.module);
    Lv2Reference* ref = peer(uri, peerName);
    BiquadChain chain;
    qwxSafeStorage<float> buffer[1];
    buffer[0].enlarge(block);
    std::vector<float> refOut(static_cast<size_t>(block));
    const std::vector<float>& in = guitarSignal();
    size_t at = 0;
    double moduleNs = 0, refNs = 0;
    for (auto _ : state) {
        if (at + size_t(block) > in.size()) at = 0;
        const float* x = in.data() + at;
        auto t0 = Clock::now();
        if (ref)
            ref->run(x, refOut.data(), block);
        else
            chain.run(x, refOut.data(), block);
        benchmark::DoNotOptimize(refOut.data());
        auto t1 = Clock::now();
        std::copy(x, x + block, buffer[0].data());
        rt.module->processSamples(buffer, block, 1);
        benchmark::DoNotOptimize(buffer[0].data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        refNs += nanos(t0, t1);
        moduleNs += nanos(t1, t2);
        at += size_t(block);
    }
    const double samples = double(state.iterations()) * block;
    state.counters["ns_per_sample"] = moduleNs / samples;
    state.counters["reference_ns_per_sample"] = refNs / samples;
    const std::string ratio = ref ? std::string("ratio_to_") + peerName : std::string("ratio_to_biquads");
    state.counters[ratio] = refNs > 0 ? moduleNs / refNs : 0;
    state.SetItemsProcessed(int64_t(samples));
    _mm_setcsr(csr);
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

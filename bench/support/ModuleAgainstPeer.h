// One registered module against a peer LV2 plug-in on the same signal in the same
// iterations (48 kHz, the real-time engine): the module's cost per sample as
// "ratio_to_<peer>", or, where the plug-in cannot be loaded, as a ratio to one
// biquad section per sample and channel ("ratio_to_biquad").
#pragma once

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Lv2Reference.h"
#include "filters/qwxcGenfilter.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace vlxbench {

typedef std::chrono::steady_clock Clock;
constexpr float kRate = 48000;

inline double nanos(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

inline const std::vector<float>& guitarSignal() {
    static const std::vector<float> s = [] {
        const std::vector<double> g = vlxmod::guitar(kRate, 2.0);
        return std::vector<float>(g.begin(), g.end());
    }();
    return s;
}

// Each peer opened once per run; null when it cannot be loaded.
inline Lv2Reference* peer(const std::string& uri) {
    static std::map<std::string, std::unique_ptr<Lv2Reference>> open;
    auto found = open.find(uri);
    if (found != open.end()) return found->second.get();
    std::unique_ptr<Lv2Reference> p(new Lv2Reference);
    if (!p->open(uri.c_str(), 1024, kRate, guitarSignal().data())) {
        std::fprintf(stderr, "%s could not be loaded: ratios are to one biquad\n", uri.c_str());
        p.reset();
    }
    return (open[uri] = std::move(p)).get();
}

// Set-up of the module before it is prepared (knobs away from their defaults).
using Setup = std::function<void(qwxcModuleCore<float, 0>&)>;

inline void moduleAgainstPeer(benchmark::State& state, const char* moduleId, const std::string& peerUri,
                              const std::string& peerName, int channels, const Setup& setup = nullptr) {
    const int block = int(state.range(0));
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);  // denormals flushed, as on the engine's audio thread
    vlxmod::Owner<float, 0> owner(kRate);
    auto m = vlxmod::create(owner, moduleId);
    if (!m) {
        state.SkipWithError("module not registered");
        return;
    }
    m->setCurrentProcessingChannels(channels);
    if (setup) setup(*m);
    m->prepare();
    Lv2Reference* reference = peer(peerUri);
    qwxcGenfilter<float, 0> biquad;
    biquad.setupEQ(kRate, 1000, 3, 0.7f);
    qwxSafeStorage<float> buffers[2];
    buffers[0].enlarge(block);
    buffers[1].enlarge(block);
    std::vector<float> refOut(static_cast<size_t>(block));
    const std::vector<float>& in = guitarSignal();
    size_t at = 0;
    double moduleNs = 0, refNs = 0;
    for (auto _ : state) {
        if (at + size_t(block) > in.size()) at = 0;
        const float* x = in.data() + at;
        auto t0 = Clock::now();
        if (reference) {
            reference->run(x, refOut.data(), block);
        } else {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < block; ++i) refOut[size_t(i)] = biquad.inline_process_2nd_denorm(x[i], c);
        }
        benchmark::DoNotOptimize(refOut.data());
        auto t1 = Clock::now();
        for (int c = 0; c < channels; ++c) std::copy(x, x + block, buffers[c].data());
        m->processSamples(buffers, block, channels);
        benchmark::DoNotOptimize(buffers[0].data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        refNs += nanos(t0, t1);
        moduleNs += nanos(t1, t2);
        at += size_t(block);
    }
    const double samples = double(state.iterations()) * block;
    state.counters["ns_per_sample"] = moduleNs / samples;
    state.counters["reference_ns_per_sample"] = refNs / samples;
    state.counters[reference ? "ratio_to_" + peerName : std::string("ratio_to_biquad")] =
        refNs > 0 ? moduleNs / refNs : 0;
    state.SetItemsProcessed(int64_t(samples));
    _mm_setcsr(csr);
}

// The time a parameter change holds the engine lock (the module's own locked entry),
// against one processed block of the same size: "ratio_to_block".
inline void parameterLockTime(benchmark::State& state, const char* moduleId, int id,
                              const std::vector<float>& values, int channels) {
    const int block = int(state.range(0));
    vlxmod::Owner<float, 0> owner(kRate);
    auto m = vlxmod::create(owner, moduleId);
    if (!m) {
        state.SkipWithError("module not registered");
        return;
    }
    m->prepare();
    qwxSafeStorage<float> buffers[2];
    buffers[0].enlarge(block);
    buffers[1].enlarge(block);
    const std::vector<float>& in = guitarSignal();
    double changeNs = 0, blockNs = 0, worst = 0;
    size_t n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        m->paramToCore(id, values[n % values.size()]);
        auto t1 = Clock::now();
        for (int c = 0; c < channels; ++c) std::copy(in.begin(), in.begin() + block, buffers[c].data());
        m->processSamples(buffers, block, channels);
        benchmark::DoNotOptimize(buffers[0].data());
        auto t2 = Clock::now();
        changeNs += nanos(t0, t1);
        blockNs += nanos(t1, t2);
        worst = std::max(worst, nanos(t0, t1));
        ++n;
    }
    state.counters["change_ns"] = changeNs / double(state.iterations());
    state.counters["worst_change_ns"] = worst;
    state.counters["ratio_to_block"] = blockNs > 0 ? changeNs / blockNs : 0;
}

}  // namespace vlxbench

// A module's cost per sample in the real-time engine (48 kHz, one channel) as a
// ratio to a reference LV2 plug-in run on the same signal in the same iterations
// ("ratio_to_<name>"), or to a chain of eight biquads where that plug-in cannot
// be loaded ("ratio_to_biquads"). The mix-down instance runs at four times the
// rate, four of its samples to each host sample. silenceAfterImpulse times blocks
// through 10 s of silence after an impulse, with denormals left on: a late block
// as slow as an early one shows no denormal build-up.
#pragma once

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/Lv2Reference.h"
#include "filters/qwxcGenfilter.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace vlxbench {

// A reference plug-in: its URI and the name its counters carry.
struct Reference {
    const char* uri;
    const char* name;
};

typedef std::chrono::steady_clock Clock;
constexpr float kRate = 48000;

inline double nanos(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

inline const std::vector<float>& signal() {
    static const std::vector<float> s = [] {
        const std::vector<double> g = vlxmod::guitar(kRate, 2.0);
        return std::vector<float>(g.begin(), g.end());
    }();
    return s;
}

// The same two seconds at the mix-down engine's rate.
inline const std::vector<double>& oversampledSignal() {
    static const std::vector<double> s = vlxmod::guitar(4 * kRate, 2.0);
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

// Each reference plug-in, opened once; null where it cannot be loaded.
inline Lv2Reference* openReference(const Reference& r) {
    static std::map<std::string, Lv2Reference*> opened;
    auto found = opened.find(r.uri);
    if (found != opened.end()) return found->second;
    auto* g = new Lv2Reference;
    if (!g->open(r.uri, 512, kRate, signal().data())) {
        std::fprintf(stderr, "%s could not be loaded: ratios are to eight biquads\n", r.uri);
        delete g;
        g = nullptr;
    }
    opened[r.uri] = g;
    return g;
}

inline std::string counter(const char* prefix, const Reference& r, Lv2Reference* plugin) {
    return std::string(prefix) + (plugin ? r.name : "biquads");
}

template <template <typename, int> class Module, typename T = float, int k = 0>
void moduleCost(benchmark::State& state, const Reference& reference) {
    const int block = int(state.range(0));
    constexpr int over = k ? 4 : 1;  // the mix-down engine's samples per host sample
    // Denormals flushed, as on the engine's audio thread; the reference runs so too.
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);
    vlxmod::Owner<T, k> owner(kRate);
    Module<T, k> amp(&owner.engine);
    amp.postCtor();
    amp.prepare();
    Lv2Reference* guitarix = openReference(reference);
    BiquadChain chain;
    qwxSafeStorage<T> buffer[1];
    buffer[0].enlarge(block * over);
    std::vector<float> refOut(static_cast<size_t>(block));
    const std::vector<float>& in = signal();
    const std::vector<double>& fast = oversampledSignal();
    size_t at = 0;
    double ampNs = 0, refNs = 0;
    for (auto _ : state) {
        if (at + size_t(block) > in.size()) at = 0;
        const float* x = in.data() + at;
        auto t0 = Clock::now();
        if (guitarix)
            guitarix->run(x, refOut.data(), block);
        else
            chain.run(x, refOut.data(), block);
        benchmark::DoNotOptimize(refOut.data());
        auto t1 = Clock::now();
        T* b = buffer[0].data();
        if (over == 1)
            for (int i = 0; i < block; ++i) b[i] = T(x[i]);
        else
            for (int i = 0; i < block * over; ++i) b[i] = T(fast[at * over + size_t(i)]);
        amp.processSamples(buffer, block * over, 1);
        benchmark::DoNotOptimize(buffer[0].data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        refNs += nanos(t0, t1);
        ampNs += nanos(t1, t2);
        at += size_t(block);
    }
    const double samples = double(state.iterations()) * block;
    state.counters["ns_per_sample"] = ampNs / samples;
    state.counters["reference_ns_per_sample"] = refNs / samples;
    state.counters[counter("ratio_to_", reference, guitarix)] = refNs > 0 ? ampNs / refNs : 0;
    state.SetItemsProcessed(int64_t(samples));
    _mm_setcsr(csr);
}

// Block times through 10 s of silence after an impulse, denormals not flushed by
// the processor: the mean of the last second's blocks over the first second's
// ("late_to_early", flat at 1), and the late blocks against the reference.
template <template <typename, int> class Module>
void silenceAfterImpulse(benchmark::State& state, const Reference& reference) {
    const int block = int(state.range(0));
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr & ~0x8040u);
    Lv2Reference* guitarix = openReference(reference);
    BiquadChain chain;
    const int blocks = int(10 * kRate) / block, perSecond = int(kRate) / block;
    qwxSafeStorage<float> buffer[1];
    buffer[0].enlarge(block);
    std::vector<float> silence(static_cast<size_t>(block), 0.0f), refOut(static_cast<size_t>(block));
    double early = 0, late = 0, referenceNs = 0;
    for (auto _ : state) {
        vlxmod::Owner<float, 0> owner(kRate);
        Module<float, 0> amp(&owner.engine);
        amp.postCtor();
        amp.prepare();
        for (int n = 0; n < blocks; ++n) {
            std::fill(buffer[0].data(), buffer[0].data() + block, 0.0f);
            if (n == 0) buffer[0].data()[0] = 1.0f;
            auto t0 = Clock::now();
            amp.processSamples(buffer, block, 1);
            benchmark::DoNotOptimize(buffer[0].data());
            auto t1 = Clock::now();
            if (n >= 1 && n <= perSecond) early += nanos(t0, t1);
            if (n >= blocks - perSecond) {
                late += nanos(t0, t1);
                auto r0 = Clock::now();
                if (guitarix)
                    guitarix->run(silence.data(), refOut.data(), block);
                else
                    chain.run(silence.data(), refOut.data(), block);
                benchmark::DoNotOptimize(refOut.data());
                referenceNs += nanos(r0, Clock::now());
            }
        }
    }
    state.counters["late_to_early"] = early > 0 ? late / early : 0;
    state.counters[counter("late_ratio_to_", reference, guitarix)] = referenceNs > 0 ? late / referenceNs : 0;
    _mm_setcsr(csr);
}

}  // namespace vlxbench

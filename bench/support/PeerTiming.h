// What the benchmarks against a peer share: two seconds of plucked notes (at 48
// kHz and at the mix-down engine's four-fold rate), the peer LV2 plug-in opened
// once per run, a module made as the engine makes it, and the loop that times
// the peer and the module on the same block in the same iterations.
#pragma once

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BiquadReference.h"
#include "bench/support/Lv2Reference.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxStorage/qwxSafeStorage.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace vlxbench {

typedef std::chrono::steady_clock Clock;
constexpr float kRate = 48000;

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

// The same two seconds at the mix-down engine's rate.
inline const std::vector<double>& oversampledSignal() {
    static const std::vector<double> s = vlxmod::guitar(4 * kRate, 2.0);
    return s;
}

// For one scope, denormals flushed as on the engine's audio thread (the peer
// runs so too), or left to the processor.
class DenormalMode {
public:
    explicit DenormalMode(bool flush) : m_saved(_mm_getcsr()) {
        _mm_setcsr(flush ? m_saved | 0x8040u : m_saved & ~0x8040u);
    }
    ~DenormalMode() { _mm_setcsr(m_saved); }
    DenormalMode(const DenormalMode&) = delete;
    DenormalMode& operator=(const DenormalMode&) = delete;

private:
    unsigned m_saved;
};

// The plug-in of that URI, opened once per run for blocks of up to maxBlock and
// warmed up on `warmup` (the guitar signal when null); null, with a note naming
// what its ratios are to instead, when it cannot be loaded.
inline Lv2Reference* openPeer(const std::string& uri, int maxBlock, const char* standIn = "eight biquads",
                              const float* warmup = nullptr) {
    static std::map<std::string, std::unique_ptr<Lv2Reference>> opened;
    auto it = opened.find(uri);
    if (it == opened.end()) {
        std::unique_ptr<Lv2Reference> p(new Lv2Reference);
        if (!p->open(uri.c_str(), maxBlock, kRate, warmup ? warmup : guitarSignal().data())) {
            std::fprintf(stderr, "%s could not be loaded: its ratios are to %s\n", uri.c_str(), standIn);
            p.reset();
        }
        it = opened.emplace(uri, std::move(p)).first;
    }
    return it->second.get();
}

// A peer plug-in, or eight biquads in series where it cannot be loaded.
struct PeerOrBiquads {
    PeerOrBiquads(const std::string& uri, const std::string& peerName, int maxBlock, const float* warmup = nullptr)
        : plugin(openPeer(uri, maxBlock, "eight biquads", warmup)), name(peerName) {}
    void run(const float* in, float* out, int n) {
        if (plugin)
            plugin->run(in, out, n);
        else
            chain.run(in, out, n);
    }
    // prefix + the peer's name, or prefix + "biquads" where they stand in.
    std::string counter(const char* prefix) const { return prefix + (plugin ? name : std::string("biquads")); }

    Lv2Reference* plugin;
    BiquadChain chain;
    std::string name;
};

// The module of that id in an engine of its own, made as the engine makes it;
// beforePrepare, when given, sets it up before it is prepared.
template <typename T, int k>
struct RegisteredModule {
    using SetUp = std::function<void(qwxcModuleCore<T, k>&)>;
    explicit RegisteredModule(const char* id, const SetUp& beforePrepare = nullptr)
        : owner(kRate), module(vlxmod::create(owner, id)) {
        if (!module) return;
        if (beforePrepare) beforePrepare(*module);
        module->prepare();
    }
    vlxmod::Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> module;
};
using RealTimeModule = RegisteredModule<float, 0>;

// Runs the stages in turn on the same block of the guitar signal, once per
// iteration, each given the block's start in the 48 kHz signal; returns each
// stage's total time in their order.
template <class... Stage>
std::array<double, sizeof...(Stage)> timeInTurn(benchmark::State& state, int block, Stage&&... stage) {
    constexpr size_t count = sizeof...(Stage);
    const size_t length = guitarSignal().size();
    std::array<double, count> ns{};
    size_t at = 0;
    for (auto _ : state) {
        if (at + size_t(block) > length) at = 0;
        std::array<Clock::time_point, count + 1> t;
        size_t n = 0;
        t[0] = Clock::now();
        ((stage(at), t[++n] = Clock::now()), ...);
        for (size_t s = 0; s < count; ++s) ns[s] += nanos(t[s], t[s + 1]);
        at += size_t(block);
    }
    return ns;
}

// The signal from `at` copied into each channel at the engine's rate (four of
// its samples to each host sample in the mix-down engine).
template <typename T, int k>
void feedBlock(qwxSafeStorage<T>* buffers, int channels, size_t at, int block) {
    for (int c = 0; c < channels; ++c) {
        T* b = buffers[c].data();
        if (k == 0) {
            const std::vector<float>& x = guitarSignal();
            for (int i = 0; i < block; ++i) b[i] = T(x[at + size_t(i)]);
        } else {
            const std::vector<double>& x = oversampledSignal();
            for (int i = 0; i < 4 * block; ++i) b[i] = T(x[4 * at + size_t(i)]);
        }
    }
}

// One block of a module: fed, processed and kept from the optimiser.
template <typename T, int k, class Module>
void processBlock(Module& module, qwxSafeStorage<T>* buffers, int channels, size_t at, int block) {
    feedBlock<T, k>(buffers, channels, at, block);
    module.processSamples(buffers, block * (k ? 4 : 1), channels);
    benchmark::DoNotOptimize(buffers[0].data());
    benchmark::ClobberMemory();
}

// The counters of a module timed against a reference: "ns_per_sample",
// "reference_ns_per_sample" (per host sample) and `ratio`.
inline void reportRatio(benchmark::State& state, int block, double moduleNs, double refNs, const std::string& ratio) {
    const double samples = double(state.iterations()) * block;
    state.counters["ns_per_sample"] = moduleNs / samples;
    state.counters["reference_ns_per_sample"] = refNs / samples;
    state.counters[ratio] = refNs > 0 ? moduleNs / refNs : 0;
    state.SetItemsProcessed(int64_t(samples));
}

// reference(in, out, n) on the 48 kHz block, then the module on the same block
// at its engine's rate, in each iteration; reported as `ratio`.
template <typename T, int k, class Module, class Reference>
void timeAgainst(benchmark::State& state, int block, Module& module, int channels, Reference&& reference,
                 const std::string& ratio) {
    qwxSafeStorage<T> buffers[2];
    for (auto& b : buffers) b.enlarge(block * (k ? 4 : 1));
    std::vector<float> refOut(static_cast<size_t>(block));
    const float* in = guitarSignal().data();
    if (k != 0) oversampledSignal();  // made before anything is timed
    const std::array<double, 2> ns = timeInTurn(
        state, block,
        [&](size_t at) {
            reference(in + at, refOut.data(), block);
            benchmark::DoNotOptimize(refOut.data());
        },
        [&](size_t at) { processBlock<T, k>(module, buffers, channels, at, block); });
    reportRatio(state, block, ns[1], ns[0], ratio);
}

// timeAgainst with a peer, or eight biquads where it cannot be loaded.
template <typename T, int k, class Module>
void timeAgainstPeer(benchmark::State& state, int block, Module& module, PeerOrBiquads& peer) {
    timeAgainst<T, k>(
        state, block, module, 1, [&](const float* x, float* out, int n) { peer.run(x, out, n); },
        peer.counter("ratio_to_"));
}

}  // namespace vlxbench

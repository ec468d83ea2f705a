// The dynamics modules' cost per sample in the real-time engine (48 kHz, blocks
// of 256, one channel, the guitar-like signal) as a ratio to a peer LV2 plug-in
// run on the same signal in the same iterations, each at its defaults:
// compressor_simple and compressor2 to guitarix's compressor ("ratio_to_gx_compressor"),
// compressor_tube to Calf's mono compressor ("ratio_to_calf_mono_compressor"),
// limiter to x42's digital peak limiter ("ratio_to_x42_dpl"); where the plug-in
// cannot be loaded, to eight biquads ("ratio_to_biquads").
// BM_CurveRebuild times one write of id 110 or 111 (both curve tables rebuilt
// under the engine lock) against a 64-sample block period at the engine's rate:
// "ratio_to_quarter_block" above 1 would call for building the tables outside the lock.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Vorlance/dynamics/compressor2.h"
#include "Vorlance/dynamics/compressor_simple.h"
#include "Vorlance/dynamics/compressor_tube.h"
#include "Vorlance/dynamics/limiter.h"
#include "bench/support/BiquadReference.h"
#include "bench/support/Lv2Reference.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace {

typedef std::chrono::steady_clock Clock;
constexpr float kRate = 48000;
constexpr int kBlock = 256;

double nanos(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

const std::vector<float>& signal() {
    static const std::vector<float> s = [] {
        const std::vector<double> g = vlxmod::guitar(kRate, 2.0);
        return std::vector<float>(g.begin(), g.end());
    }();
    return s;
}

struct Peer {
    const char* uri;
    const char* counter;
};
const Peer kGuitarix = {"http://guitarix.sourceforge.net/plugins/gx_compressor#_compressor", "ratio_to_gx_compressor"};
const Peer kCalf = {"http://calf.sourceforge.net/plugins/MonoCompressor", "ratio_to_calf_mono_compressor"};
const Peer kDpl = {"http://gareus.org/oss/lv2/dpl#mono", "ratio_to_x42_dpl"};

// Each peer opened once; null where it cannot be loaded.
Lv2Reference* open(const Peer& p) {
    static std::map<std::string, Lv2Reference*> opened;
    auto found = opened.find(p.uri);
    if (found != opened.end()) return found->second;
    auto* r = new Lv2Reference;
    if (!r->open(p.uri, kBlock, kRate, signal().data())) {
        std::fprintf(stderr, "%s could not be loaded: its ratio is to eight biquads\n", p.uri);
        delete r;
        r = nullptr;
    }
    return opened[p.uri] = r;
}

template <template <typename, int> class M>
void BM_Dynamics(benchmark::State& state, const Peer& peer) {
    // Denormals flushed, as on the engine's audio thread; the peer runs so too.
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);
    vlxmod::Owner<float, 0> owner(kRate);
    M<float, 0> module(&owner.engine);
    module.postCtor();
    module.prepare();
    Lv2Reference* reference = open(peer);
    BiquadChain chain(kRate);
    qwxSafeStorage<float> buffer[1];
    buffer[0].enlarge(kBlock);
    std::vector<float> refOut(static_cast<size_t>(kBlock));
    const std::vector<float>& in = signal();
    size_t at = 0;
    double ownNs = 0, refNs = 0;
    for (auto _ : state) {
        if (at + size_t(kBlock) > in.size()) at = 0;
        const float* x = in.data() + at;
        auto t0 = Clock::now();
        if (reference)
            reference->run(x, refOut.data(), kBlock);
        else
            chain.run(x, refOut.data(), kBlock);
        benchmark::DoNotOptimize(refOut.data());
        auto t1 = Clock::now();
        std::copy(x, x + kBlock, buffer[0].data());
        module.processSamples(buffer, kBlock, 1);
        benchmark::DoNotOptimize(buffer[0].data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        refNs += nanos(t0, t1);
        ownNs += nanos(t1, t2);
        at += size_t(kBlock);
    }
    const double samples = double(state.iterations()) * kBlock;
    state.counters["ns_per_sample"] = ownNs / samples;
    state.counters["reference_ns_per_sample"] = refNs / samples;
    state.counters[reference ? peer.counter : "ratio_to_biquads"] = refNs > 0 ? ownNs / refNs : 0;
    state.SetItemsProcessed(int64_t(samples));
    _mm_setcsr(csr);
}

// One write of `id` rebuilds both curve tables; timed against a quarter of the
// period of a 64-sample block at the engine's rate.
template <template <typename, int> class M, typename T, int k>
void BM_CurveRebuild(benchmark::State& state, int id) {
    vlxmod::Owner<T, k> owner(kRate);
    M<T, k> module(&owner.engine);
    module.postCtor();
    module.prepare();
    const float values[2][2] = {{3.0f, 7.0f}, {-30.0f, -20.0f}};
    const float* v = values[id == VLX_PARAM_THRESHOLD ? 1 : 0];
    int n = 0;
    double ns = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        module.paramToCore(id, v[n++ & 1]);
        ns += nanos(t0, Clock::now());
    }
    const double write = ns / double(state.iterations());
    const double quarter = 0.25 * 64.0 / double(owner.rate()) * 1e9;
    state.counters["write_ns"] = write;
    state.counters["ratio_to_quarter_block"] = write / quarter;
}

}  // namespace

int main(int argc, char** argv) {
    using benchmark::RegisterBenchmark;
    using benchmark::State;
    RegisterBenchmark("BM_Dynamics/compressor_simple", [](State& s) { BM_Dynamics<compressor_simple>(s, kGuitarix); });
    RegisterBenchmark("BM_Dynamics/compressor2", [](State& s) { BM_Dynamics<compressor2>(s, kGuitarix); });
    RegisterBenchmark("BM_Dynamics/compressor_tube", [](State& s) { BM_Dynamics<compressor_tube>(s, kCalf); });
    RegisterBenchmark("BM_Dynamics/limiter", [](State& s) { BM_Dynamics<limiter>(s, kDpl); });
    RegisterBenchmark("BM_CurveRebuild/compressor_simple/compression",
                      [](State& s) { BM_CurveRebuild<compressor_simple, float, 0>(s, VLX_PARAM_COMPRESSION); });
    RegisterBenchmark("BM_CurveRebuild/compressor_simple/threshold",
                      [](State& s) { BM_CurveRebuild<compressor_simple, float, 0>(s, VLX_PARAM_THRESHOLD); });
    RegisterBenchmark("BM_CurveRebuild/compressor_simple/compression/mixdown",
                      [](State& s) { BM_CurveRebuild<compressor_simple, double, 1>(s, VLX_PARAM_COMPRESSION); });
    RegisterBenchmark("BM_CurveRebuild/limiter/threshold/mixdown",
                      [](State& s) { BM_CurveRebuild<limiter, double, 1>(s, VLX_PARAM_THRESHOLD); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

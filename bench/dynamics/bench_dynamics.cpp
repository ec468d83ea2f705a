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
#include "Vorlance/dynamics/compressor2.h"
#include "Vorlance/dynamics/compressor_simple.h"
#include "Vorlance/dynamics/compressor_tube.h"
#include "Vorlance/dynamics/limiter.h"
#include "bench/support/ModuleBench.h"

namespace {

using vlxbench::Clock;
using vlxbench::kRate;
using vlxbench::nanos;

constexpr int kBlock = 256;

const vlxbench::Reference kGuitarix = {"http://guitarix.sourceforge.net/plugins/gx_compressor#_compressor",
                                       "gx_compressor"};
const vlxbench::Reference kCalf = {"http://calf.sourceforge.net/plugins/MonoCompressor", "calf_mono_compressor"};
const vlxbench::Reference kDpl = {"http://gareus.org/oss/lv2/dpl#mono", "x42_dpl"};

template <template <typename, int> class M>
void BM_Dynamics(benchmark::State& state, const vlxbench::Reference& peer) {
    vlxbench::moduleCost<M>(state, peer, kBlock);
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

// Cost per sample of the utility modules (48 kHz, one channel, blocks of 256) as
// ratios to a peer in the same run. The tuners analyse only with a panel, so a
// stand-in panel pointer is set for them. "worst_block_64_us": the tuners' worst
// 64-sample block (the one carrying the FFT).
#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/support/ModulePeerBench.h"
#include "filters/qwxcGenfilter.h"

namespace {

char g_panelStandIn;

void withPanel(qwxcModuleCore<float, 0>& m) { m.panel = reinterpret_cast<qwxModulePanel*>(&g_panelStandIn); }

void BM_Tuner(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "utl_tuner", "http://guitarix.sourceforge.net/plugins/gxtuner#tuner", "gxtuner",
                             withPanel);
}
void BM_MultiTuner(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "utl_multi_tuner", "http://gareus.org/oss/lv2/tuna#one", "tuna", withPanel);
}
void BM_Levels(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "utl_levels", "http://gareus.org/oss/lv2/meters#dBTPmono", "meters_dBTP");
}
void BM_StereoLevels(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "utl_stereo_levels", "http://gareus.org/oss/lv2/meters#dBTPmono", "meters_dBTP");
}

// Against one biquad section over the same samples; the copy into the module's
// buffer (the first stage) is not timed.
void againstBiquad(benchmark::State& state, const char* id) {
    vlxbench::RealTimeModule rt(id);
    qwxcGenfilter<float, 0> biquad;
    biquad.setupEQ(48000, 1000, 3, 0.7f);
    const std::vector<float>& in = vlxbench::guitarSignal();
    const int block = int(state.range(0));
    qwxSafeStorage<float> b[2];
    b[0].enlarge(block);
    std::vector<float> ref(static_cast<size_t>(block));
    const std::array<double, 3> ns = vlxbench::timeInTurn(
        state, block, [&](size_t at) { std::memcpy(b[0].data(), in.data() + at, sizeof(float) * size_t(block)); },
        [&](size_t at) {
            for (int i = 0; i < block; ++i) ref[size_t(i)] = biquad.inline_process_2nd_denorm(in[at + size_t(i)], 0);
            benchmark::DoNotOptimize(ref.data());
        },
        [&](size_t) {
            rt.module->processSamples(b, block, 1);
            benchmark::DoNotOptimize(b[0].data());
        });
    state.counters["ratio_to_biquad"] = ns[1] > 0 ? ns[2] / ns[1] : 0;
}
void BM_ToneStack(benchmark::State& s) { againstBiquad(s, "utl_tonestack"); }
void BM_TubeStage(benchmark::State& s) { againstBiquad(s, "utl_tube"); }
void BM_AnalyserRecording(benchmark::State& s) { againstBiquad(s, "utl_fanalyzer"); }

// The tuners' worst block of 64 samples over 2 s: the one that carries the FFT.
void worstBlock(benchmark::State& state, const char* id) {
    vlxbench::RealTimeModule rt(id);
    withPanel(*rt.module);
    const std::vector<float>& in = vlxbench::guitarSignal();
    qwxSafeStorage<float> b[2];
    b[0].enlarge(64);
    double worst = 0;
    for (auto _ : state) {
        for (size_t at = 0; at + 64 <= in.size(); at += 64) {
            std::memcpy(b[0].data(), in.data() + at, sizeof(float) * 64);
            auto t0 = vlxbench::Clock::now();
            rt.module->processSamples(b, 64, 1);
            worst = std::max(worst, vlxbench::nanos(t0, vlxbench::Clock::now()));
        }
    }
    state.counters["worst_block_64_us"] = worst / 1000.0;
    state.counters["block_64_period_us"] = 64e6 / 48000.0;
}
void BM_TunerWorstBlock(benchmark::State& s) { worstBlock(s, "utl_tuner"); }
void BM_MultiTunerWorstBlock(benchmark::State& s) { worstBlock(s, "utl_multi_tuner"); }

BENCHMARK(BM_Tuner)->Arg(256);
BENCHMARK(BM_MultiTuner)->Arg(256);
BENCHMARK(BM_Levels)->Arg(256);
BENCHMARK(BM_StereoLevels)->Arg(256);
BENCHMARK(BM_ToneStack)->Arg(256);
BENCHMARK(BM_TubeStage)->Arg(256);
BENCHMARK(BM_AnalyserRecording)->Arg(256);
BENCHMARK(BM_TunerWorstBlock)->Iterations(3);
BENCHMARK(BM_MultiTunerWorstBlock)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// The modulation effects against guitarix's LV2 plug-ins of the same kind (block
// 256, 48 kHz, one channel, same signal, same iterations), and what a depth change
// costs the audio thread: the engine lock's worst wait and the write's own time.
// guitarix's chorus is its stereo one (one input, two outputs); ours runs mono.
#include "bench/support/ModulePeerBench.h"

namespace {

const char* const kGx = "http://guitarix.sourceforge.net/plugins/";

void BM_Chorus(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "chorus", (std::string(kGx) + "gx_chorus_stereo#_chorus_stereo").c_str(),
                             "gx_chorus");
}
void BM_Flanger(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "flanger", (std::string(kGx) + "gx_flanger#_flanger").c_str(), "gx_flanger");
}
// The mix-down instances on the four-fold signal, against the peer at the host rate.
void BM_ChorusMixdown(benchmark::State& s) {
    vlxbench::runAgainstPeer<double, 1>(s, "chorus", (std::string(kGx) + "gx_chorus_stereo#_chorus_stereo").c_str(),
                                        "gx_chorus");
}
void BM_FlangerMixdown(benchmark::State& s) {
    vlxbench::runAgainstPeer<double, 1>(s, "flanger", (std::string(kGx) + "gx_flanger#_flanger").c_str(),
                                        "gx_flanger");
}
void BM_Vibrato(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "vibrato", (std::string(kGx) + "gxtubevibrato#tubevibrato").c_str(),
                             "gxtubevibrato");
}
void BM_Tremolo(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "fx_tremolo", (std::string(kGx) + "gx_tremolo#_tremolo").c_str(), "gx_tremolo");
}

// Depth is 144 on chorus, flanger and vibrato, 166 on the tremolo (whose gain table it rebuilds).
void BM_DepthChange(benchmark::State& s, const char* id, int depth) {
    vlxbench::lockCostOfWrites(s, id, [depth](qwxcModuleCore<float, 0>& m, int n) {
        m.paramToCore(depth, float(n % 10) + 0.5f);
    });
}

BENCHMARK(BM_Chorus)->Arg(256);
BENCHMARK(BM_Flanger)->Arg(256);
BENCHMARK(BM_ChorusMixdown)->Arg(256);
BENCHMARK(BM_FlangerMixdown)->Arg(256);
BENCHMARK(BM_Vibrato)->Arg(256);
BENCHMARK(BM_Tremolo)->Arg(256);
BENCHMARK_CAPTURE(BM_DepthChange, chorus, "chorus", 144)->Iterations(20);
BENCHMARK_CAPTURE(BM_DepthChange, flanger, "flanger", 144)->Iterations(20);
BENCHMARK_CAPTURE(BM_DepthChange, vibrato, "vibrato", 144)->Iterations(20);
BENCHMARK_CAPTURE(BM_DepthChange, fx_tremolo, "fx_tremolo", 166)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

// The equalisers and the noise gate against LV2 peers (block 256, 48 kHz, one
// channel, same signal, same iterations): eq8 against x42's fil4 (mono), fx_01
// against Calf's five-band equaliser, fx_gr8 against guitarix's graphic EQ and
// fx_noisegate against Calf's gate. The peers run at their defaults; eq8 and fx_01
// run with every band on, second order. Then what the gate's worst table rebuild
// (a depth write, 4000 designs) costs the audio thread: the engine lock's worst
// wait and the write's own time, each against a 64-sample block period.
#include "Vorlance/VlxModuleIds.h"
#include "bench/support/ModulePeerBench.h"

namespace {

void allBandsOn(qwxcModuleCore<float, 0>& m, int bands) {
    for (int n = 0; n < bands; ++n) {
        m.paramToCore(VLX_EQ_BANDS[n].on, true);
        m.paramToCore(VLX_EQ_BANDS[n].freq, 100.0f * float(1 << n));
        m.paramToCore(VLX_EQ_BANDS[n].gain, n % 2 ? -4.0f : 4.0f);
    }
}

void BM_Eq8(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "eq8", "http://gareus.org/oss/lv2/fil4#mono", "fil4",
                             [](qwxcModuleCore<float, 0>& m) { allBandsOn(m, 8); });
}
void BM_Fx01(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "fx_01", "http://calf.sourceforge.net/plugins/Equalizer5Band", "calf_eq5",
                             [](qwxcModuleCore<float, 0>& m) { allBandsOn(m, 3); });
}
void BM_Gr8(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "fx_gr8", "http://guitarix.sourceforge.net/plugins/gx_graphiceq_#_graphiceq_",
                             "gx_graphiceq");
}
void BM_NoiseGate(benchmark::State& s) {
    vlxbench::runAgainstPeer(s, "fx_noisegate", "http://calf.sourceforge.net/plugins/Gate", "calf_gate");
}

// Depth writes of stages 2 to 4 in turn.
void BM_GateDepthRebuild(benchmark::State& s) {
    vlxbench::lockCostOfWrites(s, "fx_noisegate", [](qwxcModuleCore<float, 0>& m, int n) {
        const int depth[] = {16, 65, 78};
        m.paramToCore(depth[n % 3], -4.0f - float(n % 7));
    });
}

BENCHMARK(BM_Eq8)->Arg(256);
BENCHMARK(BM_Fx01)->Arg(256);
BENCHMARK(BM_Gr8)->Arg(256);
BENCHMARK(BM_NoiseGate)->Arg(256);
BENCHMARK(BM_GateDepthRebuild)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The delays, reverbs and stereo effects at 48 kHz, blocks of 256, each against a
// peer LV2 plug-in run on the same signal in the same iterations (see
// bench/support/ModuleAgainstPeer.h); goal: a ratio of at most 1. The _mixdown ones
// run the mix-down instance at four times the rate against the same peer.
// BM_PredelayChange times the engine-locked part of a predelay change, which clears
// the line without allocating, against one block.
#include "bench/support/ModuleAgainstPeer.h"
#include "bench/support/ModulePeerBench.h"

namespace {

const char* const kDigitalDelay = "http://guitarix.sourceforge.net/plugins/gx_digital_delay_#_digital_delay_";
const char* const kReverb = "http://guitarix.sourceforge.net/plugins/gx_reverb_stereo#_reverb_stereo";
const char* const kStereoTools = "http://calf.sourceforge.net/plugins/StereoTools";
const char* const kHaas = "http://calf.sourceforge.net/plugins/HaasEnhancer";

void BM_delay(benchmark::State& s) { vlxbench::moduleAgainstPeer(s, "delay", kDigitalDelay, "gx_digital_delay", 1); }
void BM_delay2(benchmark::State& s) { vlxbench::moduleAgainstPeer(s, "delay2", kDigitalDelay, "gx_digital_delay", 1); }
void BM_reverb_2(benchmark::State& s) { vlxbench::moduleAgainstPeer(s, "reverb_2", kReverb, "gx_reverb", 2); }
void BM_fx_02(benchmark::State& s) { vlxbench::moduleAgainstPeer(s, "fx_02", kReverb, "gx_reverb", 2); }
void BM_fx_volume(benchmark::State& s) { vlxbench::moduleAgainstPeer(s, "fx_volume", kStereoTools, "calf_stereotools", 2); }
void BM_stereo_delay(benchmark::State& s) {
    vlxbench::moduleAgainstPeer(s, "stereo_delay", kHaas, "calf_haas", 2, [](qwxcModuleCore<float, 0>& m) {
        m.paramToCore(140, 12.0f);
        m.paramToCore(232, 20.0f);
    });
}
// The mix-down instances of the modules with a vibrato, one channel at four times the rate.
void BM_delay_mixdown(benchmark::State& s) {
    vlxbench::runAgainstPeer<double, 1>(s, "delay", kDigitalDelay, "gx_digital_delay");
}
void BM_delay2_mixdown(benchmark::State& s) {
    vlxbench::runAgainstPeer<double, 1>(s, "delay2", kDigitalDelay, "gx_digital_delay");
}
void BM_reverb_2_mixdown(benchmark::State& s) { vlxbench::runAgainstPeer<double, 1>(s, "reverb_2", kReverb, "gx_reverb"); }
// The widener's mix-down instance, both channels.
void BM_fx_volume_mixdown(benchmark::State& s) {
    vlxbench::DenormalMode flushed(true);
    vlxbench::RegisteredModule<double, 1> m("fx_volume", [](qwxcModuleCore<double, 1>& module) {
        module.setCurrentProcessingChannels(2);
    });
    Lv2Reference* peer = vlxbench::openPeer(kStereoTools, 1024, "nothing");
    if (!m.module || !peer) {
        s.SkipWithError("module or peer missing");
        return;
    }
    vlxbench::timeAgainst<double, 1>(
        s, int(s.range(0)), *m.module, 2, [&](const float* x, float* out, int n) { peer->run(x, out, n); },
        "ratio_to_calf_stereotools");
}
void BM_PredelayChange(benchmark::State& s) {
    vlxbench::parameterLockTime(s, "reverb_2", 140, {10.0f, 95.0f, 40.0f, 70.0f}, 2);
}

BENCHMARK(BM_delay)->Arg(256);
BENCHMARK(BM_delay2)->Arg(256);
BENCHMARK(BM_reverb_2)->Arg(256);
BENCHMARK(BM_fx_02)->Arg(256);
BENCHMARK(BM_fx_volume)->Arg(256);
BENCHMARK(BM_stereo_delay)->Arg(256);
BENCHMARK(BM_delay_mixdown)->Arg(256);
BENCHMARK(BM_delay2_mixdown)->Arg(256);
BENCHMARK(BM_reverb_2_mixdown)->Arg(256);
BENCHMARK(BM_fx_volume_mixdown)->Arg(256);
BENCHMARK(BM_PredelayChange)->Arg(256);

}  // namespace

BENCHMARK_MAIN();

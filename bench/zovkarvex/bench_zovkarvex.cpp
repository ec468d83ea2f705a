// The three-channel amplifiers' and the Zov preamp's cost per sample (48 kHz, one channel, blocks of 128
// and 512) as a ratio to guitarix's mono amp LV2 plug-in run on the same signal in
// the same iterations ("ratio_to_gx_amp"; eight biquads, "ratio_to_biquads", where
// it cannot be loaded), per channel; the mix-down instances ("/mixdown") at four
// times the rate, four of their samples to each host sample; and the engine-lock
// hold of one noise-gate change (id 205) and of one channel switch.
#include "Vorlance/amp/amp_ostrelKarvex.h"
#include "Vorlance/amp/amp_ostrelZov.h"
#include "bench/support/ModulePeerBench.h"

namespace {

using namespace vlxbench;

const char* const kGxAmp = "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX";

void selectChannel(qwxcModuleCore<float, 0>& m, int id) { m.paramToCore(id, true); }

template <int Channel>
void BM_Zov(benchmark::State& state) {
    runAgainstPeer(state, "amp_ostrelZov", kGxAmp, "gx_amp", [](auto& m) { selectChannel(m, Channel); });
}

template <int Channel>
void BM_ZovPre(benchmark::State& state) {
    runAgainstPeer(state, "pre_ostrelZov", kGxAmp, "gx_amp", [](auto& m) { selectChannel(m, Channel); });
}

template <int Channel>
void BM_Karvex(benchmark::State& state) {
    runAgainstPeer(state, "amp_ostrelKarvex", kGxAmp, "gx_amp", [](auto& m) { selectChannel(m, Channel); });
}

// The mix-down instance on the four-fold signal, against the peer at the host
// rate; the channel is chosen before the module is prepared.
void mixdown(benchmark::State& state, const char* id, int channel) {
    runAgainstPeer<double, 1>(state, id, kGxAmp, "gx_amp", nullptr,
                              [channel](qwxcModuleCore<double, 1>& m) { m.paramToCore(channel, true); });
}

void BM_ZovMixdown(benchmark::State& state) { mixdown(state, "amp_ostrelZov", int(state.range(1))); }
void BM_ZovPreMixdown(benchmark::State& state) { mixdown(state, "pre_ostrelZov", int(state.range(1))); }
void BM_KarvexMixdown(benchmark::State& state) { mixdown(state, "amp_ostrelKarvex", int(state.range(1))); }

// A gate drag: each write a new value, so each sets the gate up again.
void BM_ZovGateChangeLock(benchmark::State& state) {
    lockCostOfWrites(state, "amp_ostrelZov", [](auto& m, int n) { m.paramToCore(205, float(n % 10) + 0.5f); });
}

void BM_ChannelSwitchLock(benchmark::State& state, const char* id) {
    lockCostOfWrites(state, id, [](auto& m, int n) { m.paramToCore(180 + n % 3, true); });
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Zov, 182)->Name("BM_Zov/clean")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Zov, 181)->Name("BM_Zov/crunch")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Zov, 180)->Name("BM_Zov/ultra")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_ZovPre, 182)->Name("BM_ZovPre/clean")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_ZovPre, 181)->Name("BM_ZovPre/crunch")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_ZovPre, 180)->Name("BM_ZovPre/ultra")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Karvex, 182)->Name("BM_Karvex/clean")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Karvex, 181)->Name("BM_Karvex/crunch")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Karvex, 180)->Name("BM_Karvex/ultra")->Arg(128)->Arg(512);
BENCHMARK(BM_ZovMixdown)->Name("BM_Zov/mixdown")->Args({128, 182})->Args({128, 180})->Args({512, 180});
BENCHMARK(BM_ZovPreMixdown)->Name("BM_ZovPre/mixdown")->Args({128, 181})->Args({512, 181});
BENCHMARK(BM_KarvexMixdown)->Name("BM_Karvex/mixdown")->Args({128, 182})->Args({128, 180})->Args({512, 180});
BENCHMARK(BM_ZovGateChangeLock)->Iterations(20);
BENCHMARK_CAPTURE(BM_ChannelSwitchLock, zov, "amp_ostrelZov")->Iterations(20);
BENCHMARK_CAPTURE(BM_ChannelSwitchLock, karvex, "amp_ostrelKarvex")->Iterations(20);

BENCHMARK_MAIN();

// Each amplifier's and power amplifier's cost per sample (48 kHz, blocks of 64
// and 256, one channel) as a ratio to a reference run on the same signal in the
// same iterations: guitarix's mono amp LV2 plug-in ("ratio_to_guitarix"; its chain
// includes its cabinet), loaded through lilv, or, where that plug-in cannot be
// loaded, a chain of eight biquads ("ratio_to_biquads"). The real-time engine's
// instance runs at 48 kHz; the mix-down instance ("/mixdown") at four times
// that, four of its samples to each host sample. BM_SilenceAfterImpulse times
// blocks through 10 s of silence after an impulse, with denormals left on: a
// late block as slow as an early one shows no denormal build-up.
#include "Vorlance/amp/amp_01.h"
#include "Vorlance/amp/amp_03.h"
#include "Vorlance/amp/amp_04.h"
#include "Vorlance/amp/amp_05.h"
#include "Vorlance/amp/amp_06.h"
#include "Vorlance/amp/amp_ostrelDrovan.h"
#include "Vorlance/amp/amp_ostrelDrovanplus.h"
#include "Vorlance/amp/pre_ostrelDrovan.h"
#include "Vorlance/amp/amp_07.h"
#include "Vorlance/amp/amp_08.h"
#include "Vorlance/amp/amp_09.h"
#include "Vorlance/amp/amp_10.h"
#include "Vorlance/power/power_01.h"
#include "Vorlance/power/power_02.h"
#include "Vorlance/power/power_03.h"
#include "Vorlance/power/power_04.h"
#include "Vorlance/power/power_05.h"
#include "Vorlance/power/power_06.h"
#include "Vorlance/power/power_ostrelDrovan.h"
#include "bench/support/ModuleBench.h"

namespace {

const vlxbench::Reference kGuitarix = {"http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX", "guitarix"};

// The Drovan head split in two: its preamp half, then its power half, in one chain.
template <typename T, int k>
struct DrovanSplit {
    explicit DrovanSplit(qwxcGenericNative<T, k>* engine) : pre(engine), power(engine) {}
    void postCtor() { pre.postCtor(), power.postCtor(); }
    void prepare() { pre.prepare(), power.prepare(); }
    void processSamples(qwxSafeStorage<T>* b, int n, int c) { pre.processSamples(b, n, c), power.processSamples(b, n, c); }
    pre_ostrelDrovan<T, k> pre;
    power_ostrelDrovan<T, k> power;
};

template <template <typename, int> class Amp, typename T = float, int k = 0>
void BM_Amp(benchmark::State& state) {
    vlxbench::moduleCost<Amp, T, k>(state, kGuitarix);
}

// Two channels of the same signal against the reference run once per channel.
template <template <typename, int> class Amp>
void BM_AmpStereo(benchmark::State& state) {
    const int block = int(state.range(0));
    vlxbench::DenormalMode flushed(true);
    vlxmod::Owner<float, 0> owner(vlxbench::kRate);
    Amp<float, 0> module(&owner.engine);
    module.postCtor();
    module.prepare();
    vlxbench::PeerOrBiquads peer(kGuitarix.uri, kGuitarix.name, vlxbench::kReferenceBlock);
    vlxbench::timeAgainst<float, 0>(
        state, block, module, 2,
        [&](const float* x, float* out, int n) {
            peer.run(x, out, n);
            peer.run(x, out, n);
        },
        peer.counter("ratio_to_"));
}

template <template <typename, int> class Amp>
void BM_SilenceAfterImpulse(benchmark::State& state) {
    vlxbench::silenceAfterImpulse<Amp>(state, kGuitarix);
}

BENCHMARK_TEMPLATE(BM_Amp, amp_01)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_AmpStereo, amp_01)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_03)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_04)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_05)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_06)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_07)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_08)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_09)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_10)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_07, double, 1)->Name("BM_Amp<amp_07>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_08, double, 1)->Name("BM_Amp<amp_08>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_09, double, 1)->Name("BM_Amp<amp_09>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_10, double, 1)->Name("BM_Amp<amp_10>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_01)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_02)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_03)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_04)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_05)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_06)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_01, double, 1)->Name("BM_Amp<power_01>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_02, double, 1)->Name("BM_Amp<power_02>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_03, double, 1)->Name("BM_Amp<power_03>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_04, double, 1)->Name("BM_Amp<power_04>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_05, double, 1)->Name("BM_Amp<power_05>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, power_06, double, 1)->Name("BM_Amp<power_06>/mixdown")->Arg(64)->Arg(256);
// The Drovan family at 128 and 512 frames; the split head against the whole one.
BENCHMARK_TEMPLATE(BM_Amp, amp_ostrelDrovan)->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Amp, pre_ostrelDrovan)->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Amp, power_ostrelDrovan)->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Amp, DrovanSplit)->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Amp, amp_ostrelDrovanplus)->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Amp, amp_ostrelDrovan, double, 1)->Name("BM_Amp<amp_ostrelDrovan>/mixdown")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Amp, pre_ostrelDrovan, double, 1)->Name("BM_Amp<pre_ostrelDrovan>/mixdown")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Amp, power_ostrelDrovan, double, 1)->Name("BM_Amp<power_ostrelDrovan>/mixdown")->Arg(128)->Arg(512);
BENCHMARK_TEMPLATE(BM_Amp, amp_ostrelDrovanplus, double, 1)
    ->Name("BM_Amp<amp_ostrelDrovanplus>/mixdown")
    ->Arg(128)
    ->Arg(512);
BENCHMARK_TEMPLATE(BM_SilenceAfterImpulse, amp_ostrelDrovan)->Arg(512)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SilenceAfterImpulse, amp_ostrelDrovanplus)->Arg(512)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SilenceAfterImpulse, amp_07)->Arg(256)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SilenceAfterImpulse, power_06)->Arg(256)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

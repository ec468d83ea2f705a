// Each preamp's cost per sample (48 kHz, blocks of 64 and 256, one channel) as a
// ratio to guitarix's "Gx Studio Preamp Mono" LV2 plug-in run on the same signal
// in the same iterations ("ratio_to_gx_studiopre"), or to eight biquads where it
// cannot be loaded. "/mixdown" runs the double instance at four times the rate.
// BM_SilenceAfterImpulse: block times through 10 s of silence after an impulse
// ("late_to_early" stays near 1 when no denormals build up).
#include "Vorlance/pre/pre_01.h"
#include "Vorlance/pre/pre_02.h"
#include "Vorlance/pre/pre_03.h"
#include "Vorlance/pre/pre_04.h"
#include "Vorlance/pre/pre_05.h"
#include "Vorlance/pre/pre_06.h"
#include "Vorlance/pre/pre_07.h"
#include "Vorlance/pre/pre_08.h"
#include "bench/support/ModuleBench.h"

namespace {

const vlxbench::Reference kStudioPre = {"http://guitarix.sourceforge.net/plugins/gx_studiopre#studiopre",
                                        "gx_studiopre"};

template <template <typename, int> class Preamp, typename T = float, int k = 0>
void BM_Preamp(benchmark::State& state) {
    vlxbench::moduleCost<Preamp, T, k>(state, kStudioPre);
}

template <template <typename, int> class Preamp>
void BM_SilenceAfterImpulse(benchmark::State& state) {
    vlxbench::silenceAfterImpulse<Preamp>(state, kStudioPre);
}

BENCHMARK_TEMPLATE(BM_Preamp, pre_01)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_02)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_03)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_04)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_05)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_06)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_07)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_08)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_01, double, 1)->Name("BM_Preamp<pre_01>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_02, double, 1)->Name("BM_Preamp<pre_02>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_03, double, 1)->Name("BM_Preamp<pre_03>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_04, double, 1)->Name("BM_Preamp<pre_04>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_05, double, 1)->Name("BM_Preamp<pre_05>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_06, double, 1)->Name("BM_Preamp<pre_06>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_07, double, 1)->Name("BM_Preamp<pre_07>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Preamp, pre_08, double, 1)->Name("BM_Preamp<pre_08>/mixdown")->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_SilenceAfterImpulse, pre_01)->Arg(256)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SilenceAfterImpulse, pre_03)->Arg(256)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SilenceAfterImpulse, pre_07)->Arg(256)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

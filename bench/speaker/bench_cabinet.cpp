// The cabinet module with its default impulse against guitarix's cabinet LV2
// plug-in, on the same signal in the same iterations: the real-time engine at
// 48 kHz and the mix-down engine at four times that (four of its samples to each
// host sample); goal: a ratio of at most 1.
#include "bench/support/ModuleAgainstPeer.h"
#include "bench/support/ModulePeerBench.h"

namespace {

const char* const kCabinet = "http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET";

void BM_convolver(benchmark::State& s) { vlxbench::moduleAgainstPeer(s, "convolver", kCabinet, "gx_cabinet", 1); }
void BM_convolver_mixdown(benchmark::State& s) {
    vlxbench::runAgainstPeer<double, 1>(s, "convolver", kCabinet, "gx_cabinet");
}

BENCHMARK(BM_convolver)->Arg(64)->Arg(256);
BENCHMARK(BM_convolver_mixdown)->Arg(256);

}  // namespace

BENCHMARK_MAIN();

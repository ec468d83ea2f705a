// Chains a guitarist plays through, run in a whole engine (the mix-down engine
// with its four-fold rate changes) on the guitar signal, reported as seconds of
// 48 kHz audio processed per second ("x_realtime"; the mix-down goal is 10):
// - "amp_07_cabinet": amp_07 and the cabinet with its default impulse;
// - "eight": gate, compressor, overdrive, amp_07, cabinet, equaliser, delay and
//   reverb, each at its defaults.
// The impulses are read from the source tree's data/ folder.
#include <vector>

#include "bench/support/ChainBench.h"
#include "qwxFolders/qwxFolders.h"

namespace {

const std::vector<std::vector<const char*>> kChains = {
    {"amp_07", "convolver"},
    {"fx_noisegate", "compressor_simple", "ped_screamer", "amp_07", "convolver", "eq8", "delay", "reverb_2"},
};
const char* const kChainNames[] = {"amp_07_cabinet", "eight"};

template <typename T, int k>
void BM_Chain(benchmark::State& state) {
    state.SetLabel(kChainNames[state.range(0)]);
    vlxbench::runChain<T, k>(state, kChains[size_t(state.range(0))], int(state.range(1)));
}

void chainArgs(benchmark::internal::Benchmark* b) {
    for (long chain = 0; chain < long(kChains.size()); ++chain) b->Args({chain, 256});
}

BENCHMARK_TEMPLATE(BM_Chain, float, 0)->Name("BM_Chain/realtime")->Apply(chainArgs);
BENCHMARK_TEMPLATE(BM_Chain, double, 1)->Name("BM_Chain/mixdown")->Apply(chainArgs);

}  // namespace

int main(int argc, char** argv) {
    g_sharedDirectory = VLX_SOURCE_DIR "/data";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

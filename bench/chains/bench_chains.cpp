// Chains a guitarist plays through, run in a whole engine (the mix-down engine
// with its four-fold rate changes) on the guitar signal, reported as seconds of
// 48 kHz audio processed per second ("x_realtime"; the mix-down goal is 10):
// - "amp_07_cabinet": amp_07 and the cabinet with its default impulse;
// - "eight": gate, compressor, overdrive, amp_07, cabinet, equaliser, delay and
//   reverb, each at its defaults.
// For the same chains, the chain walk's guard (one check of each module's
// block) against the whole block of the same run ("check_vs_block").
// The impulses are read from the source tree's data/ folder.
#include <chrono>
#include <vector>

#include "bench/support/ChainBench.h"
#include "qwxAudioPlugin/qwxBlockGuard.h"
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

// The block through the whole engine, then the checks the walk makes for it (one
// per module, both channels at the internal rate) on a block of the same output.
template <typename T, int k>
void BM_ChainGuard(benchmark::State& state) {
    const std::vector<const char*>& ids = kChains[size_t(state.range(0))];
    const int block = int(state.range(1));
    const int n = block * (k == 1 ? 4 : 1);
    state.SetLabel(kChainNames[state.range(0)]);
    vlxmod::Owner<T, k> owner{float(vlxbench::kRate)};
    if (!vlxbench::buildChain(state, owner, ids)) return;
    const std::vector<float>& in = vlxbench::guitarSignal();
    std::vector<float> l(static_cast<size_t>(block)), r(static_cast<size_t>(block));
    qwxSafeStorage<T> checked[2];
    checked[0].enlarge(n);
    checked[1].enlarge(n);
    vlxbench::DenormalMode flushed(true);
    double blockTime = 0, checkTime = 0;
    int found = 0;
    size_t at = 0;
    for (auto _ : state) {
        if (at + size_t(block) > in.size()) at = 0;
        std::copy(in.begin() + long(at), in.begin() + long(at) + block, l.begin());
        std::copy(l.begin(), l.end(), r.begin());
        float* io[2] = {l.data(), r.data()};
        const auto t0 = vlxbench::Clock::now();
        owner.engine.processReplacing32bit(io, io, block);
        benchmark::DoNotOptimize(l.data());
        const auto t1 = vlxbench::Clock::now();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i) checked[c][i] = T(io[c][i / (n / block)]);
        const auto t2 = vlxbench::Clock::now();
        for (size_t m = 0; m < ids.size(); ++m) found += qwxBlockOutOfBounds(checked, 2, n);
        benchmark::ClobberMemory();
        const auto t3 = vlxbench::Clock::now();
        blockTime += vlxbench::nanos(t0, t1);
        checkTime += vlxbench::nanos(t2, t3);
        at += size_t(block);
    }
    benchmark::DoNotOptimize(found);
    if (found) state.SkipWithError("a block of the chain failed the check");
    state.counters["check_vs_block"] = blockTime > 0 ? checkTime / blockTime : 0;
}

void chainArgs(benchmark::internal::Benchmark* b) {
    for (long chain = 0; chain < long(kChains.size()); ++chain) b->Args({chain, 256});
}

BENCHMARK_TEMPLATE(BM_Chain, float, 0)->Name("BM_Chain/realtime")->Apply(chainArgs);
BENCHMARK_TEMPLATE(BM_Chain, double, 1)->Name("BM_Chain/mixdown")->Apply(chainArgs);
BENCHMARK_TEMPLATE(BM_ChainGuard, float, 0)->Name("BM_ChainGuard/realtime")->Apply(chainArgs);
BENCHMARK_TEMPLATE(BM_ChainGuard, double, 1)->Name("BM_ChainGuard/mixdown")->Apply(chainArgs);

}  // namespace

int main(int argc, char** argv) {
    g_sharedDirectory = VLX_SOURCE_DIR "/data";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

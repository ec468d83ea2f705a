// The cabinet module with its default impulse against guitarix's cabinet LV2
// plug-in, on the same signal in the same iterations: the real-time engine at
// 48 kHz and the mix-down engine at four times that (four of its samples to each
// host sample); goal: a ratio of at most 1. BM_AmpCabinet runs amp_01 and the
// cabinet in a whole engine (the mix-down engine with its rate changes) and
// reports seconds of 48 kHz audio processed per second ("x_realtime").
#include <vector>

#include "bench/support/ModuleAgainstPeer.h"
#include "bench/support/ModulePeerBench.h"

namespace {

template <typename T, int k>
void BM_AmpCabinet(benchmark::State& state) {
    const int block = int(state.range(0));
    vlxmod::Owner<T, k> owner(float(vlxbench::kRate));
    for (const char* id : {"amp_01", "convolver"}) {
        std::unique_ptr<qwxcModuleCore<T, k>> m = vlxmod::create(owner, id);
        if (!m) {
            state.SkipWithError("module not registered");
            return;
        }
        owner.engine.getModuleList().push_back(m.release());
    }
    owner.engine.prepareProcessing();
    const std::vector<float>& in = vlxbench::guitarSignal();
    std::vector<float> l(static_cast<size_t>(block)), r(static_cast<size_t>(block));
    size_t at = 0;
    vlxbench::DenormalMode flushed(true);
    for (auto _ : state) {
        if (at + size_t(block) > in.size()) at = 0;
        std::copy(in.begin() + long(at), in.begin() + long(at) + block, l.begin());
        std::copy(l.begin(), l.end(), r.begin());
        float* io[2] = {l.data(), r.data()};
        owner.engine.processReplacing32bit(io, io, block);
        benchmark::DoNotOptimize(l.data());
        at += size_t(block);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * block / vlxbench::kRate, benchmark::Counter::kIsRate);
}

const char* const kCabinet = "http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET";

void BM_convolver(benchmark::State& s) { vlxbench::moduleAgainstPeer(s, "convolver", kCabinet, "gx_cabinet", 1); }
void BM_convolver_mixdown(benchmark::State& s) {
    vlxbench::runAgainstPeer<double, 1>(s, "convolver", kCabinet, "gx_cabinet");
}

BENCHMARK(BM_convolver)->Arg(64)->Arg(256);
BENCHMARK(BM_convolver_mixdown)->Arg(256);
BENCHMARK_TEMPLATE(BM_AmpCabinet, float, 0)->Name("BM_AmpCabinet/realtime")->Arg(256);
BENCHMARK_TEMPLATE(BM_AmpCabinet, double, 1)->Name("BM_AmpCabinet/mixdown")->Arg(256);

}  // namespace

BENCHMARK_MAIN();

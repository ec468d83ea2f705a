// The three-channel amplifiers' and the Zov preamp's cost per sample (48 kHz, one channel, blocks of 128
// and 512) as a ratio to guitarix's mono amp LV2 plug-in run on the same signal in
// the same iterations ("ratio_to_gx_amp"; eight biquads, "ratio_to_biquads", where
// it cannot be loaded), per channel; the mix-down instances ("/mixdown") at four
// times the rate, four of their samples to each host sample; and the engine-lock
// hold of one noise-gate change (id 205) and of one channel switch.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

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

// The mix-down instance on the four-fold signal, against the peer at the host rate.
void mixdown(benchmark::State& state, const char* id, int channel) {
    const int block = int(state.range(0)), over = 4;
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);
    vlxmod::Owner<double, 1> owner(kRate);
    auto m = vlxmod::create(owner, id);
    if (!m) {
        state.SkipWithError("module not registered");
        return;
    }
    m->paramToCore(channel, true);
    m->prepare();
    Lv2Reference* ref = peer(kGxAmp, "gx_amp");
    BiquadChain chain;
    static const std::vector<double> fast = vlxmod::guitar(over * kRate, 2.0);
    const std::vector<float>& in = guitarSignal();
    qwxSafeStorage<double> buffer[1];
    buffer[0].enlarge(block * over);
    std::vector<float> refOut(size_t(block), 0.0f);
    size_t at = 0;
    double moduleNs = 0, refNs = 0;
    for (auto _ : state) {
        if (at + size_t(block) > in.size()) at = 0;
        auto t0 = Clock::now();
        if (ref) ref->run(in.data() + at, refOut.data(), block);
        else chain.run(in.data() + at, refOut.data(), block);
        benchmark::DoNotOptimize(refOut.data());
        auto t1 = Clock::now();
        std::copy(fast.begin() + long(at * over), fast.begin() + long((at + size_t(block)) * over), buffer[0].data());
        m->processSamples(buffer, block * over, 1);
        benchmark::DoNotOptimize(buffer[0].data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        refNs += nanos(t0, t1);
        moduleNs += nanos(t1, t2);
        at += size_t(block);
    }
    const double samples = double(state.iterations()) * block;
    state.counters["ns_per_sample"] = moduleNs / samples;
    state.counters["reference_ns_per_sample"] = refNs / samples;
    state.counters[ref ? "ratio_to_gx_amp" : "ratio_to_biquads"] = refNs > 0 ? moduleNs / refNs : 0;
    _mm_setcsr(csr);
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

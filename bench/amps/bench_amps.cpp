// Each amplifier's and power amplifier's cost per sample (48 kHz, blocks of 64
// and 256, one channel) as a ratio to a reference run on the same signal in the
// same iterations: guitarix's mono amp LV2 plug-in ("ratio_to_guitarix"; its chain
// includes its cabinet), loaded through lilv, or, where that plug-in cannot be
// loaded, a chain of eight biquads ("ratio_to_biquads"). The real-time engine's
// instance runs at 48 kHz; the mix-down instance ("/mixdown") at four times
// that, four of its samples to each host sample. BM_SilenceAfterImpulse times
// blocks through 10 s of silence after an impulse, with denormals left on: a
// late block as slow as an early one shows no denormal build-up.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Vorlance/amp/amp_01.h"
#include "Vorlance/amp/amp_03.h"
#include "Vorlance/amp/amp_04.h"
#include "Vorlance/amp/amp_05.h"
#include "Vorlance/amp/amp_06.h"
#include "Vorlance/amp/amp_ostrelDrovan.h"
#include "Vorlance/amp/amp_ostrelDrovanplus.h"
#include "Vorlance/amp/pre_ostrelDrovan.h"
#include "Vorlance/power/power_01.h"
#include "Vorlance/power/power_02.h"
#include "Vorlance/power/power_03.h"
#include "Vorlance/power/power_04.h"
#include "Vorlance/power/power_05.h"
#include "Vorlance/power/power_06.h"
#include "Vorlance/power/power_ostrelDrovan.h"
#include "tests/Vorlance/ModuleHarness.h"

#include "bench/support/Lv2Reference.h"

namespace {

typedef std::chrono::steady_clock Clock;
constexpr float kRate = 48000;

double nanos(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

const std::vector<float>& signal() {
    static const std::vector<float> s = [] {
        const std::vector<double> g = vlxmod::guitar(kRate, 2.0);
        return std::vector<float>(g.begin(), g.end());
    }();
    return s;
}

// The same two seconds at the mix-down engine's rate.
const std::vector<double>& oversampledSignal() {
    static const std::vector<double> s = vlxmod::guitar(4 * kRate, 2.0);
    return s;
}


// Eight peaking biquads in series: the reference where the plug-in is missing.
struct BiquadChain {
    qwxcGenfilter<float, 0> f[8];
    BiquadChain() {
        for (int i = 0; i < 8; ++i) f[i].setupEQ(kRate, 200.0f * float(i + 1), 3, 0.7f);
    }
    void run(const float* in, float* out, int n) {
        for (int i = 0; i < n; ++i) {
            float x = in[i];
            for (auto& s : f) x = s.inline_process_2nd_denorm(x, 0);
            out[i] = x;
        }
    }
};

// The reference of every benchmark, opened once: guitarix's plug-in, or null.
Lv2Reference* guitarixReference() {
    static Lv2Reference* guitarix = [] {
        auto* g = new Lv2Reference;
        if (!g->open("http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX", 512, kRate, signal().data())) {
            std::fprintf(stderr, "guitarix's gx_amp LV2 plug-in could not be loaded: ratios are to eight biquads\n");
            delete g;
            g = nullptr;
        }
        return g;
    }();
    return guitarix;
}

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
    const int block = int(state.range(0));
    constexpr int over = k ? 4 : 1;  // the mix-down engine's samples per host sample
    // Denormals flushed, as on the engine's audio thread; the reference runs so too.
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);
    vlxmod::Owner<T, k> owner(kRate);
    Amp<T, k> amp(&owner.engine);
    amp.postCtor();
    amp.prepare();
    Lv2Reference* guitarix = guitarixReference();
    BiquadChain chain;
    qwxSafeStorage<T> buffer[1];
    buffer[0].enlarge(block * over);
    std::vector<float> refOut(static_cast<size_t>(block));
    const std::vector<float>& in = signal();
    const std::vector<double>& fast = oversampledSignal();
    size_t at = 0;
    double ampNs = 0, refNs = 0;
    for (auto _ : state) {
        if (at + size_t(block) > in.size()) at = 0;
        const float* x = in.data() + at;
        auto t0 = Clock::now();
        if (guitarix)
            guitarix->run(x, refOut.data(), block);
        else
            chain.run(x, refOut.data(), block);
        benchmark::DoNotOptimize(refOut.data());
        auto t1 = Clock::now();
        T* b = buffer[0].data();
        if (over == 1)
            for (int i = 0; i < block; ++i) b[i] = T(x[i]);
        else
            for (int i = 0; i < block * over; ++i) b[i] = T(fast[at * over + size_t(i)]);
        amp.processSamples(buffer, block * over, 1);
        benchmark::DoNotOptimize(buffer[0].data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        refNs += nanos(t0, t1);
        ampNs += nanos(t1, t2);
        at += size_t(block);
    }
    const double samples = double(state.iterations()) * block;
    state.counters["ns_per_sample"] = ampNs / samples;
    state.counters["reference_ns_per_sample"] = refNs / samples;
    state.counters[guitarix ? "ratio_to_guitarix" : "ratio_to_biquads"] = refNs > 0 ? ampNs / refNs : 0;
    state.SetItemsProcessed(int64_t(samples));
    _mm_setcsr(csr);
}

// Block times through 10 s of silence after an impulse, denormals not flushed by
// the processor: the mean of the last second's blocks over the first second's
// ("late_to_early", flat at 1), and the late blocks against the reference.
template <template <typename, int> class Amp>
void BM_SilenceAfterImpulse(benchmark::State& state) {
    const int block = int(state.range(0));
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr & ~0x8040u);
    Lv2Reference* guitarix = guitarixReference();
    BiquadChain chain;
    const int blocks = int(10 * kRate) / block, perSecond = int(kRate) / block;
    qwxSafeStorage<float> buffer[1];
    buffer[0].enlarge(block);
    std::vector<float> silence(static_cast<size_t>(block), 0.0f), refOut(static_cast<size_t>(block));
    double early = 0, late = 0, reference = 0;
    for (auto _ : state) {
        vlxmod::Owner<float, 0> owner(kRate);
        Amp<float, 0> amp(&owner.engine);
        amp.postCtor();
        amp.prepare();
        for (int n = 0; n < blocks; ++n) {
            std::fill(buffer[0].data(), buffer[0].data() + block, 0.0f);
            if (n == 0) buffer[0].data()[0] = 1.0f;
            auto t0 = Clock::now();
            amp.processSamples(buffer, block, 1);
            benchmark::DoNotOptimize(buffer[0].data());
            auto t1 = Clock::now();
            if (n >= 1 && n <= perSecond) early += nanos(t0, t1);
            if (n >= blocks - perSecond) {
                late += nanos(t0, t1);
                auto r0 = Clock::now();
                if (guitarix)
                    guitarix->run(silence.data(), refOut.data(), block);
                else
                    chain.run(silence.data(), refOut.data(), block);
                benchmark::DoNotOptimize(refOut.data());
                reference += nanos(r0, Clock::now());
            }
        }
    }
    state.counters["late_to_early"] = early > 0 ? late / early : 0;
    state.counters[guitarix ? "late_ratio_to_guitarix" : "late_ratio_to_biquads"] = reference > 0 ? late / reference : 0;
    _mm_setcsr(csr);
}

BENCHMARK_TEMPLATE(BM_Amp, amp_01)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_03)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_04)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_05)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Amp, amp_06)->Arg(64)->Arg(256);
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
BENCHMARK_TEMPLATE(BM_SilenceAfterImpulse, power_06)->Arg(256)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

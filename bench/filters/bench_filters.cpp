// Per-sample cost of the filter forms as a ratio to a plain copy loop timed in the
// same iterations (counter "ratio_to_copy"); absolute times on shared machines mean little.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

namespace {

// Every body passed to runAgainstCopy has to fill exactly this many samples, since the per-sample
// figures divide by it.
constexpr int kBlock = 4096;

// The fixed seed gives the same signal on every run. Values are drawn as double and then narrowed,
// so the float and double instances filter the same sequence apart from rounding.
template <typename T>
std::vector<T> noise() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<T> v(kBlock);
    for (T& x : v) x = T(d(rng));
    return v;
}

// Runs body(in, out) and a copy of in to out alternately, timing each.
template <typename T, typename Body>
void runAgainstCopy(benchmark::State& state, Body body) {
    // Both buffers are made before the loop, so neither allocation nor noise generation is timed.
    const std::vector<T> in = noise<T>();
    std::vector<T> out(kBlock);
    using clock = std::chrono::steady_clock;
    double bodyNs = 0, copyNs = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        for (int i = 0; i < kBlock; ++i) out[i] = in[i];
        // Makes the copied values count as read; otherwise the compiler could drop the copy,
        // because body overwrites out straight afterwards.
        benchmark::ClobberMemory();
        auto t1 = clock::now();
        body(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        auto t2 = clock::now();
        // t1 ends the copy and starts the body, so the two timings adjoin and a slow spell of the
        // machine tends to hit both.
        copyNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bodyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double samples = double(state.iterations()) * kBlock;
    state.counters["ns_per_sample"] = bodyNs / samples;
    // Both sums cover the same samples, so the totals divide directly: 2000 ns of copying against
    // 10000 ns of body gives 5. A zero copy time reports 0 instead of dividing by it.
    state.counters["ratio_to_copy"] = copyNs > 0 ? bodyNs / copyNs : 0;
    state.SetItemsProcessed(int64_t(samples));
}

// The filter is set up once, outside the timing, and captured by reference, so its state runs on
// from one block to the next. The other benchmarks below do the same.
template <typename T, int k>
void BM_SecondOrder(benchmark::State& state) {
    qwxcGenfilter<T, k> f;
    f.setupEQ(48000, 1000, 6, T(0.7));
    runAgainstCopy<T>(state, [&f](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = f.inline_process_2nd_denorm(in[i], 0);
    });
}

template <typename T, int k>
void BM_FirstOrder(benchmark::State& state) {
    qwxcGenfilter<T, k> f;
    f.setupLS(48000, 300, 6, 1);
    runAgainstCopy<T>(state, [&f](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = f.inline_process_1st_denorm(in[i], 0);
    });
}

template <typename T, int k>
void BM_MixForm(benchmark::State& state) {
    qwxcGenfilter<T, k> f;
    f.setupLPm(48000, 2000, -6, 1);
    runAgainstCopy<T>(state, [&f](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = f.inline_process_1stp(in[i], 0);
    });
}

template <typename T, int k>
void BM_SignalInputThreeBands(benchmark::State& state) {
    qwxcSignalIO<T, k> io;
    SIGNALIO_SET r;
    io.loadTemplate(&r);
    // Switched on after loadTemplate has had r, so nothing it writes there can undo these bands,
    // and before refresh, which receives the finished settings.
    for (int i = 0; i < 3; ++i) {
        r.inputOn[i] = true;
        r.input[i].dB = 3.0f;
    }
    io.samplerate = 48000;
    io.refresh(&r);
    runAgainstCopy<T>(state, [&io](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = io.process_input(in[i], 0);
    });
}

template <typename T, int k>
void BM_TrebleGain(benchmark::State& state) {
    qwxcSignalSplit<T, k> s;
    s.setup(48000, 1000000, T(1e-10), 1, -1, true, qwxcSignalSplit<T, k>::brightVolume);
    // Set once before the loop, so the cost measured is that of a constant coefficient.
    s.setCoeff(T(0.5));
    runAgainstCopy<T>(state, [&s](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = s.inline_process_treblegain(in[i], 0);
    });
}

}  // namespace

// Each instance is compared with a copy of its own sample type, so a double ratio is relative to
// copying doubles.
BENCHMARK_TEMPLATE(BM_SecondOrder, float, 0);
BENCHMARK_TEMPLATE(BM_SecondOrder, double, 1);
BENCHMARK_TEMPLATE(BM_FirstOrder, float, 0);
BENCHMARK_TEMPLATE(BM_FirstOrder, double, 1);
BENCHMARK_TEMPLATE(BM_MixForm, float, 0);
BENCHMARK_TEMPLATE(BM_MixForm, double, 1);
BENCHMARK_TEMPLATE(BM_SignalInputThreeBands, float, 0);
BENCHMARK_TEMPLATE(BM_SignalInputThreeBands, double, 1);
BENCHMARK_TEMPLATE(BM_TrebleGain, float, 0);
BENCHMARK_TEMPLATE(BM_TrebleGain, double, 1);

BENCHMARK_MAIN();

// Cost of the half-band pair and of the 2x sampler per sample, as a ratio to a plain
// copy of the same block timed in the same iteration (shared machines are noisy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "filters/qwxQuickDoubleHalf.h"
#include "filters/qwxcHalfBandFilter.h"

namespace {

constexpr int kBlock = 4096;

template <typename T>
std::vector<T> noise() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<T> x(kBlock);
    for (T& v : x) v = T(u(rng));
    return x;
}

template <typename F>
double seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times work against a copy of the same block; reports both per sample and the ratio.
template <typename T, typename Work>
void runAgainstCopy(benchmark::State& state, Work&& work) {
    const std::vector<T> input = noise<T>();
    std::vector<T> block(kBlock), copy(kBlock);
    double workTime = 0, copyTime = 0;
    for (auto _ : state) {
        copyTime += seconds([&] {
            for (int i = 0; i < kBlock; ++i) copy[size_t(i)] = input[size_t(i)];
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        });
        std::memcpy(block.data(), input.data(), kBlock * sizeof(T));
        const double t = seconds([&] {
            work(block.data());
            benchmark::DoNotOptimize(block.data());
            benchmark::ClobberMemory();
        });
        workTime += t;
        state.SetIterationTime(t);
    }
    const double samples = double(state.iterations()) * kBlock;
    state.counters["ns_per_sample"] = 1e9 * workTime / samples;
    state.counters["copy_ns_per_sample"] = 1e9 * copyTime / samples;
    state.counters["ratio_to_copy"] = copyTime > 0 ? workTime / copyTime : 0;
    state.SetItemsProcessed(int64_t(samples));
}

// The two half-band filters of a half-rate path, one after the other on each sample.
template <typename T, int k>
void BM_HalfBandPair(benchmark::State& state) {
    qwxcHalfBandFilter<T, k> down, up;
    down.reset(4, false);
    up.reset(4, false);
    runAgainstCopy<T>(state, [&](T* d) {
        for (int i = 0; i < kBlock; ++i) d[i] = up.process(down.process(d[i], 0), 0);
    });
}

template <typename T, int k>
void BM_Sampler2x(benchmark::State& state) {
    qwxQuickDoubleHalf<T, k> sampler;
    runAgainstCopy<T>(state, [&](T* d) {
        const int half = sampler.sampleDown2(d, kBlock, 0);
        sampler.sampleUp2(d, kBlock, half, 0);
    });
}

BENCHMARK_TEMPLATE(BM_HalfBandPair, float, 0)->UseManualTime();
BENCHMARK_TEMPLATE(BM_HalfBandPair, double, 1)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Sampler2x, float, 0)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Sampler2x, double, 1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();

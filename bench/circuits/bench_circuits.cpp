// Cost of the tube stage forms, the tone stack and the output transformer per sample,
// and of building a stage's tables, each as a
// ratio to a plain second-order filter section timed in the same iterations (counter
// "ratio_to_biquad"; for set-up, the number of biquad samples one set-up costs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"

namespace {

constexpr int kBlock = 4096;
typedef std::chrono::steady_clock Clock;

template <typename T>
std::vector<T> noise() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<T> v(kBlock);
    for (T& x : v) x = T(d(rng));
    return v;
}

double nanos(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

// Times one biquad block per iteration beside the body; returns biquad ns per sample.
template <typename T, int k>
struct Reference {
    qwxcGenfilter<T, k> biquad;
    std::vector<T> in = noise<T>();
    std::vector<T> out = std::vector<T>(kBlock);
    double ns = 0;
    Reference() { biquad.setupEQ(48000, 1000, 6, T(0.7)); }
    void run() {
        auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) out[i] = biquad.inline_process_2nd_denorm(in[i], 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        ns += nanos(t0, Clock::now());
    }
};

template <typename T, int k, typename Body>
void perSample(benchmark::State& state, Body body) {
    Reference<T, k> ref;
    double bodyNs = 0;
    for (auto _ : state) {
        ref.run();
        auto t0 = Clock::now();
        body(ref.in.data(), ref.out.data());
        benchmark::DoNotOptimize(ref.out.data());
        benchmark::ClobberMemory();
        bodyNs += nanos(t0, Clock::now());
    }
    const double samples = double(state.iterations()) * kBlock;
    state.counters["ns_per_sample"] = bodyNs / samples;
    state.counters["ratio_to_biquad"] = ref.ns > 0 ? bodyNs / ref.ns : 0;
    state.SetItemsProcessed(int64_t(samples));
}

template <typename T, int k>
std::unique_ptr<qwxcTube3<T, k>> stage(int type) {
    std::unique_ptr<qwxcTube3<T, k>> t(new qwxcTube3<T, k>);
    TUBE_SET s;
    qwxcTube3<T, k>::loadTemplate(type, s);
    t->setup(48000, &s);
    return t;
}

template <typename T, int k>
void BM_TriodeStage(benchmark::State& state) {
    auto t = stage<T, k>(1);
    perSample<T, k>(state, [&](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = t->process_triode(in[i], 1, 0);
    });
}

template <typename T, int k>
void BM_TriodeStageOversampled(benchmark::State& state) {
    auto t = stage<T, k>(1);
    perSample<T, k>(state, [&](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = t->process_triode_os(in[i], 1, 0);
    });
}

// The power stage's push-pull pair, twice oversampled, as the amplifiers run it.
template <typename T, int k>
void BM_PushPullPair(benchmark::State& state) {
    auto t = stage<T, k>(15);
    perSample<T, k>(state, [&](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = t->process_pentode(in[i], -in[i], T(0.9), 0);
    });
}

template <typename T, int k>
void BM_PushPullPairBaseRate(benchmark::State& state) {
    auto t = stage<T, k>(15);
    perSample<T, k>(state, [&](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = t->process_push_pull_sag(in[i], -in[i], T(0.9), 0);
    });
}

// Phase inverter feeding the pair.
template <typename T, int k>
void BM_LongTailedPair(benchmark::State& state) {
    auto a = stage<T, k>(1);
    auto b = stage<T, k>(1);
    a->makeLTPpair(b.get(), 16000);
    perSample<T, k>(state, [&](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) {
            T o1, o2;
            a->process_ltp(in[i], 0, o1, o2, 1, 0);
            out[i] = o1 + o2;
        }
    });
}

// A tone stack of the first table model at middle pot settings.
template <typename T, int k>
void BM_Tonestack(benchmark::State& state) {
    qwxcTonestack<T, k> stack;
    TONESTACK_SET r{};
    r.bass = 5.0f;
    r.mid = 5.0f;
    r.treble = 5.0f;
    r.model = int(state.range(0));
    stack.setup(T(48000), &r);
    perSample<T, k>(state, [&](const T* in, T* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = stack.inline_process(in[i], 0);
    });
}

// The output transformer of the first template, with a steady supply.
template <typename T, int k>
void BM_Transformer(benchmark::State& state) {
    qwxcTransformer<T, k> tr;
    TRANSFORMER_SET r;
    qwxcTransformer<T, k>::loadTemplate(0, r);
    tr.setup(T(48000), &r, false, 0.0f);
    perSample<T, k>(state, [&](const T* in, T* out) {
        T before;
        for (int i = 0; i < kBlock; ++i) out[i] = tr.process(in[i], 0, T(1), before);
    });
}

// One set-up (both table rows and every section); the ratio is in biquad samples.
template <typename T, int k>
void BM_StageSetup(benchmark::State& state) {
    Reference<T, k> ref;
    qwxcTube3<T, k> t;
    TUBE_SET s;
    qwxcTube3<T, k>::loadTemplate(int(state.range(0)), s);
    double setupNs = 0;
    for (auto _ : state) {
        ref.run();
        auto t0 = Clock::now();
        t.setup(48000, &s);
        benchmark::ClobberMemory();
        setupNs += nanos(t0, Clock::now());
    }
    const double perBiquadSample = ref.ns / (double(state.iterations()) * kBlock);
    state.counters["us_per_setup"] = setupNs / double(state.iterations()) / 1000;
    state.counters["ratio_to_biquad"] = perBiquadSample > 0 ? setupNs / double(state.iterations()) / perBiquadSample : 0;
}

}  // namespace

BENCHMARK_TEMPLATE(BM_TriodeStage, float, 0);
BENCHMARK_TEMPLATE(BM_TriodeStage, double, 1);
BENCHMARK_TEMPLATE(BM_TriodeStageOversampled, float, 0);
BENCHMARK_TEMPLATE(BM_TriodeStageOversampled, double, 1);
BENCHMARK_TEMPLATE(BM_PushPullPair, float, 0);
BENCHMARK_TEMPLATE(BM_PushPullPair, double, 1);
BENCHMARK_TEMPLATE(BM_PushPullPairBaseRate, float, 0);
BENCHMARK_TEMPLATE(BM_PushPullPairBaseRate, double, 1);
BENCHMARK_TEMPLATE(BM_LongTailedPair, float, 0);
BENCHMARK_TEMPLATE(BM_LongTailedPair, double, 1);
BENCHMARK_TEMPLATE(BM_Tonestack, float, 0)->Arg(0);
BENCHMARK_TEMPLATE(BM_Tonestack, double, 1)->Arg(0);
BENCHMARK_TEMPLATE(BM_Transformer, float, 0);
BENCHMARK_TEMPLATE(BM_Transformer, double, 1);
BENCHMARK_TEMPLATE(BM_StageSetup, float, 0)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_StageSetup, double, 1)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

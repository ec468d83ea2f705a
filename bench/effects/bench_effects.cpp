// Per-sample cost of the effect cells as a ratio to one second-order filter section
// timed in the same iterations (counter "ratio_to_biquad"), and the running maximum of
// the transient detector on a falling level against a window rescan.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "effects/qwxCompressorRMS.h"
#include "effects/qwxcChorus.h"
#include "effects/qwxcPhaser.h"
#include "effects/qwxcReverbchannel.h"
#include "effects/qwxcSimpleCompressor.h"
#include "effects/qwxcTremolo.h"
#include "effects/qwxcVibrato.h"

namespace {

// At 48 kHz this is about 85 ms of signal, long enough that the two clock reads around each timed
// stretch weigh little.
constexpr int kBlock = 4096;
constexpr double kRate = 48000;

// Two sines of about 237 Hz and 2.2 kHz at 48 kHz. Their amplitudes add up to 0.7, so the input
// stays inside full scale.
std::vector<float> input() {
    std::vector<float> v(kBlock);
    for (int i = 0; i < kBlock; ++i) v[i] = float(0.5 * std::sin(0.031 * i) + 0.2 * std::sin(0.29 * i));
    return v;
}

// Body gets the input and output pointers and must write kBlock samples, because the ratio
// compares equal sample counts. Filter and body take turns within each iteration, so a change in
// the machine's speed during the run falls on both.
template <typename Body>
void runAgainstBiquad(benchmark::State& state, Body body) {
    const std::vector<float> in = input();
    std::vector<float> out(kBlock);
    qwxcGenfilter<float, 0> f;
    f.setupEQ(48000, 1000, 6, 0.7f);
    using clock = std::chrono::steady_clock;
    double bodyNs = 0, refNs = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        for (int i = 0; i < kBlock; ++i) out[i] = f.inline_process_2nd_denorm(in[i], 0);
        // The body overwrites out without reading it, so without these two barriers the compiler
        // could drop the filter loop or move work across the clock reads.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        auto t1 = clock::now();
        body(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        auto t2 = clock::now();
        refNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bodyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // A ratio of summed times, so one disturbed iteration counts only by its share of the total:
    // 300 ns against 100 ns gives 3.
    state.counters["ratio_to_biquad"] = refNs > 0 ? bodyNs / refNs : 0;
    // The library's own time spans filter and body together, so items per second describes the
    // pair; only the counter isolates the effect.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

void BM_Phaser(benchmark::State& state) {
    PHASER_SET set;
    // The benchmark argument is the template number, and the set must be filled before setup reads
    // it.
    qwxcPhaser<float, 0>::loadTemplate(int(state.range(0)), set);
    qwxcPhaser<float, 0> p;
    p.setup(kRate, set);
    runAgainstBiquad(state, [&](const float* in, float* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = p.processSample(in[i], 0);
    });
}
BENCHMARK(BM_Phaser)->Arg(0)->Arg(3);

void BM_Chorus(benchmark::State& state) {
    CHORUS_SET set;
    set.speed = 2.0f;
    set.depth = 5.0f;
    set.delayMs = 5.0f;
    set.lengthMs = 30.0f;
    set.mix = 50.0f;
    set.toneStack.model = 9;
    qwxcChorus<float, 0> c;
    c.setup(kRate, &set, 0);
    runAgainstBiquad(state, [&](const float* in, float* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = c.processSample(in[i]);
    });
}
BENCHMARK(BM_Chorus);

void BM_Tremolo(benchmark::State& state) {
    TREMOLO_SET set;
    set.rateHz = 5.0f;
    set.depth = 5.0f;
    // Argument 0 times the plain mode and 1 the tube mode, as two separate results.
    set.tubeMode = state.range(0) != 0;
    qwxcTremolo<float, 0> t;
    t.setup(kRate, &set);
    runAgainstBiquad(state, [&](const float* in, float* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = t.process_variable(in[i], 0);
    });
}
BENCHMARK(BM_Tremolo)->Arg(0)->Arg(1);

void BM_Vibrato(benchmark::State& state) {
    VIBRATO_SET set;
    set.speed = 3.0f;
    set.depth = 3.0f;
    set.delay = 2.0f;
    set.tube = state.range(0) != 0;
    qwxcVibrato<float, 0> v;
    v.setup(kRate, set);
    runAgainstBiquad(state, [&](const float* in, float* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = v.process(in[i], 0);
    });
}
BENCHMARK(BM_Vibrato)->Arg(0)->Arg(1);

void BM_ReverbChannel(benchmark::State& state) {
    qwxcReverbchannel<float, 0> r;
    r.setup(kRate, 2, 0);
    r.setModulationLin10(5);
    runAgainstBiquad(state, [&](const float* in, float* out) {
        for (int i = 0; i < kBlock; ++i) out[i] = r.inline_process_modulation(in[i]);
    });
}
BENCHMARK(BM_ReverbChannel);

void BM_Compressors(benchmark::State& state) {
    SIMPLECOMPRESSOR_SET set;
    set.thresholdDb = -16.0f;
    set.knee = 5000.0f;
    set.speedMs = 50.0f;
    qwxcSimpleCompressor<float, 0> s;
    s.setup(kRate, &set, true);
    qwxCompressorRMS<float, 0> c;
    c.setSampleRate(kRate);
    c.setThresh(-20);
    c.setRatio(0.25f);
    // Both compressors run on each sample, the second fed from a after the first has had it, so
    // the ratio is the cost of the pair. b only fills the second channel and is dropped.
    runAgainstBiquad(state, [&](const float* in, float* out) {
        for (int i = 0; i < kBlock; ++i) {
            float a = in[i], b = in[i];
            c.process(a, b);
            out[i] = s.process(a);
        }
    });
}
BENCHMARK(BM_Compressors);

// A level falling over the whole window: the rescan form visits the full window
// on every sample, the queue form does not.
void BM_DetectorFallingLevel(benchmark::State& state) {
    const bool rescan = state.range(0) != 0;
    // A tenth of a second, 4800 samples, which is also the cost of one rescan.
    const int n = int(kRate / 10);
    qwxcMovingMaximum<float, 0> queue;
    queue.allocate(n);
    std::vector<float> window(n, 0.0f);
    int pos = 0, index = -1;
    // level is not reset between iterations, so it keeps falling from block to block.
    float maximum = 0, level = 1;
    double total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) {
            level *= 0.99999f;
            if (!rescan) {
                total += queue.push(level);
                continue;
            }
            window[pos] = level;
            if (level >= maximum) {
                maximum = level;
                index = pos;
            } else if (pos == index) {
                maximum = 0;
                index = 0;
                for (int j = 0; j < n; ++j)
                    if (window[j] >= maximum) maximum = window[j], index = j;
            }
            if (++pos >= n) pos = 0;
            total += maximum;
        }
    }
    // Using the sum keeps the compiler from removing either form's work.
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}
// 0 runs the queue and 1 the rescan; no ratio is computed here, so compare the two reported times.
BENCHMARK(BM_DetectorFallingLevel)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

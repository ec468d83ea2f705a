// Cost per sample of the partitioned and the time-domain convolver against
// zita-convolver, on the same impulse and the same blocks, timed in one run.
// Each case reports ns per sample of ours and the ratio ours / zita (below 1 is
// faster), and beside it both latencies in samples, measured with an impulse.
// zita runs one uniform level in the calling thread with our partition (256
// samples, half the radix-9 transform) as its partition and quantum for every
// block; blocks that are no multiple of it are carried over, as a host would.
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/log.h>
#include <zita-convolver.h>

#include "qwxConvolver/qwxcConvolver.h"
#include "qwxConvolver/qwxcFFTConvolver.h"

namespace {

using Clock = std::chrono::steady_clock;
using Partitioned = qwxcFFTConvolver<float, 0, 9, 512>;
const int kPartition = Partitioned::HALF;

std::vector<float> impulse(int taps) {
    std::vector<float> h(static_cast<size_t>(taps));
    uint32_t s = 12345;
    for (int i = 0; i < taps; ++i) {
        s = s * 1664525u + 1013904223u;
        h[size_t(i)] = (float(s >> 8) / float(1 << 23) - 1.0f) * std::exp(-3.0f * float(i) / float(taps));
    }
    h[0] = 0.9f;
    h[size_t(taps - 1)] = 0.01f;
    return h;
}

class Zita {
public:
    Zita(const std::vector<float>& h, int block) : blockSize(block) {
        // One level whose partition is the quantum runs in the calling thread.
        ok = conv.configure(1, 1, uint32_t(h.size()), uint32_t(quantum), uint32_t(quantum), uint32_t(quantum),
                            0.0f) == 0 &&
             conv.impdata_create(0, 0, 1, const_cast<float*>(h.data()), 0, int(h.size())) == 0 &&
             conv.start_process(0, 0) == 0;
    }
    ~Zita() {
        conv.stop_process();
        conv.cleanup();
    }
    // Blocks that are no multiple of the quantum are carried over, as a host would.
    void run(float* data, int count) {
        for (int i = 0; i < count; ++i) {
            conv.inpdata(0)[fill] = data[i];
            data[i] = conv.outdata(0)[fill];
            if (++fill == quantum) {
                conv.process(true);
                fill = 0;
            }
        }
    }
    void runQuanta(float* data, int count) {
        for (int pos = 0; pos + quantum <= count; pos += quantum) {
            std::memcpy(conv.inpdata(0), data + pos, sizeof(float) * size_t(quantum));
            conv.process(true);
            std::memcpy(data + pos, conv.outdata(0), sizeof(float) * size_t(quantum));
        }
    }
    void block(float* data, int count) {
        if (count % quantum == 0)
            runQuanta(data, count);
        else
            run(data, count);
    }
    Convproc conv;
    int blockSize;
    int quantum = kPartition;
    int fill = 0;
    bool ok = false;
};

// Samples from an impulse at the input to the first output above a thousandth of
// the loudest, processing blocks of the given length.
template <typename F>
int latencyOf(int block, F process) {
    const int total = 8192;
    std::vector<float> x(size_t(total), 0.0f);
    x[0] = 1.0f;
    for (int at = 0; at + block <= total; at += block) process(x.data() + at, block);
    float loudest = 0;
    for (float v : x) loudest = std::max(loudest, std::fabs(v));
    for (int i = 0; i < total; ++i)
        if (std::fabs(x[size_t(i)]) > 1e-3f * loudest) return i;
    return -1;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_Partitioned(benchmark::State& state) {
    const int taps = int(state.range(0)), block = int(state.range(1));
    const std::vector<float> h = impulse(taps);
    std::unique_ptr<Partitioned> ours(new Partitioned);
    std::vector<float> copy(h);
    int frames = taps;
    ours->prepare(copy.data(), frames, 1, 44100.0f, 44100.0f);
    ours->setWetLin10(5.0f);
    Zita zita(h, block);
    if (!zita.ok) {
        state.SkipWithError("zita-convolver configuration failed");
        return;
    }
    const int samples = std::max(block * 16, 8192);
    std::vector<float> buf(size_t(samples), 0.0f);
    double oursTime = 0, zitaTime = 0;
    long total = 0;
    for (auto _ : state) {
        for (int i = 0; i < samples; ++i) buf[size_t(i)] = float((i * 7919) % 201 - 100) * 0.001f;
        auto t0 = Clock::now();
        for (int pos = 0; pos + block <= samples; pos += block) {
            float* ch[1] = {buf.data() + pos};
            ours->process(ch, block, 1);
        }
        auto t1 = Clock::now();
        for (int pos = 0; pos + block <= samples; pos += block) zita.block(buf.data() + pos, block);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(buf.data());
        oursTime += seconds(t0, t1);
        zitaTime += seconds(t1, t2);
        total += samples / block * block;
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ns_per_sample"] = oursTime * 1e9 / double(total);
    state.counters["zita_ns_per_sample"] = zitaTime * 1e9 / double(total);
    state.counters["ratio_to_zita"] = oursTime / zitaTime;
    // Fresh instances, so that the timed run's tails do not reach the impulse.
    std::unique_ptr<Partitioned> fresh(new Partitioned);
    std::vector<float> again(h);
    int freshFrames = taps;
    fresh->prepare(again.data(), freshFrames, 1, 44100.0f, 44100.0f);
    fresh->setWetLin10(5.0f);
    Zita zitaFresh(h, block);
    state.counters["latency"] = latencyOf(block, [&](float* d, int n) { fresh->processWet(d, n, 0, 1); });
    state.counters["zita_latency"] = latencyOf(block, [&](float* d, int n) { zitaFresh.block(d, n); });
}

void BM_TimeDomain(benchmark::State& state) {
    const int taps = int(state.range(0)), block = int(state.range(1));
    const std::vector<float> h = impulse(taps);
    qwxcConvolver<float, 0> ours("", taps, 44100.0f, -200.0f, true);
    std::vector<float> copy(h);
    ours.set(copy.data(), taps, 1, 44100.0f, 44100.0f, taps, -200.0f);
    Zita zita(h, block);
    if (!zita.ok) {
        state.SkipWithError("zita-convolver configuration failed");
        return;
    }
    const int samples = taps > 50000 ? block * 2 : std::max(block * 8, 4096);
    std::vector<float> buf(size_t(samples), 0.0f);
    double oursTime = 0, zitaTime = 0;
    long total = 0;
    for (auto _ : state) {
        for (int i = 0; i < samples; ++i) buf[size_t(i)] = float((i * 7919) % 201 - 100) * 0.001f;
        auto t0 = Clock::now();
        for (int pos = 0; pos + block <= samples; pos += block)
            ours.processBlock(buf.data() + pos, block, 0);
        auto t1 = Clock::now();
        for (int pos = 0; pos + block <= samples; pos += block) zita.block(buf.data() + pos, block);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(buf.data());
        oursTime += seconds(t0, t1);
        zitaTime += seconds(t1, t2);
        total += samples / block * block;
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ns_per_sample"] = oursTime * 1e9 / double(total);
    state.counters["zita_ns_per_sample"] = zitaTime * 1e9 / double(total);
    state.counters["ratio_to_zita"] = oursTime / zitaTime;
    if (taps <= 10000) {  // the direct form of the longest impulse is too slow to wait for
        qwxcConvolver<float, 0> fresh("", taps, 44100.0f, -200.0f, true);
        std::vector<float> again(h);
        fresh.set(again.data(), taps, 1, 44100.0f, 44100.0f, taps, -200.0f);
        Zita zitaFresh(h, block);
        state.counters["latency"] = latencyOf(block, [&](float* d, int n) { fresh.processBlock(d, n, 0); });
        state.counters["zita_latency"] = latencyOf(block, [&](float* d, int n) { zitaFresh.block(d, n); });
    }
}

// The time-domain taps of both precisions against the plain loop with the same
// sum order over the same window, in the same iterations: "ratio_to_plain_loop"
// (below 1 is faster), and ns per tap and output sample.
template <typename T, int k>
void BM_Taps(benchmark::State& state) {
    const int taps = int(state.range(0)), block = int(state.range(1));
    const std::vector<float> hf = impulse(taps);
    std::vector<T> h(hf.begin(), hf.end());
    qwxcConvolver<T, k> ours("", taps, 44100.0f, -200.0f, true);
    ours.set(h.data(), taps, 1, 44100.0f, 44100.0f, taps, -200.0f);
    std::vector<T> window(static_cast<size_t>(taps - 1 + block), T(0));
    std::vector<T> plain(static_cast<size_t>(block)), buf(static_cast<size_t>(block));
    for (size_t i = 0; i < window.size(); ++i) window[i] = T(float((int(i) * 7919) % 201 - 100) * 0.001f);
    const T* reversed = ours.impulse[0];
    double oursTime = 0, plainTime = 0;
    for (auto _ : state) {
        std::copy(window.end() - block, window.end(), buf.begin());
        auto t0 = Clock::now();
        ours.processBlock(buf.data(), block, 0);
        auto t1 = Clock::now();
        for (int i = 0; i < block; ++i) {
            T acc = T(0);
            for (int j = 0; j < taps; ++j) acc += window[size_t(i + j)] * reversed[j];
            plain[size_t(i)] = acc;
        }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(buf.data());
        benchmark::DoNotOptimize(plain.data());
        oursTime += seconds(t0, t1);
        plainTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ns_per_tap"] = oursTime * 1e9 / (double(state.iterations()) * block * taps);
    state.counters["ratio_to_plain_loop"] = oursTime / plainTime;
}

void cases(benchmark::internal::Benchmark* b) {
    for (int taps : {1000, 4800, 10000, 144000})
        for (int block : {32, 64, 96, 128, 256, 512, 1024}) b->Args({taps, block});
}

}  // namespace

BENCHMARK(BM_Partitioned)->Apply(cases)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimeDomain)->Apply(cases)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Taps, float, 0)->Args({139, 256})->Args({4800, 256})->UseManualTime();
BENCHMARK_TEMPLATE(BM_Taps, double, 1)->Args({139, 256})->Args({4800, 256})->UseManualTime();

int main(int argc, char** argv) {
    wxInitializer init;
    wxLog::EnableLogging(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Cost per sample of the partitioned and the time-domain convolver against
// zita-convolver, on the same impulse and the same blocks, timed in one run.
// Each case reports ns per sample of ours and the ratio ours / zita (below 1 is
// faster). zita runs one uniform level in the calling thread, its partition equal
// to its quantum: the largest power of two from 64 to 256 (our radix-9 partition)
// that divides the block, 64 for blocks that no such power divides (the samples
// are then carried over between blocks, as a host would).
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
    Zita(const std::vector<float>& h, int block) {
        // One level whose partition is the quantum runs in the calling thread.
        quantum = 64;
        while (quantum < 256 && block % (quantum * 2) == 0) quantum *= 2;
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
    Convproc conv;
    int quantum = 16;
    int fill = 0;
    bool ok = false;
};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_Partitioned(benchmark::State& state) {
    const int taps = int(state.range(0)), block = int(state.range(1));
    const std::vector<float> h = impulse(taps);
    std::unique_ptr<qwxcFFTConvolver<float, 0, 9, 512>> ours(new qwxcFFTConvolver<float, 0, 9, 512>);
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
        for (int pos = 0; pos + block <= samples; pos += block) {
            if (block % zita.quantum == 0)
                zita.runQuanta(buf.data() + pos, block);
            else
                zita.run(buf.data() + pos, block);
        }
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
            for (int i = 0; i < block; ++i) buf[size_t(pos + i)] = ours.process(buf[size_t(pos + i)], 0);
        auto t1 = Clock::now();
        for (int pos = 0; pos + block <= samples; pos += block) {
            if (block % zita.quantum == 0)
                zita.runQuanta(buf.data() + pos, block);
            else
                zita.run(buf.data() + pos, block);
        }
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
}

void cases(benchmark::internal::Benchmark* b) {
    for (int taps : {1000, 10000, 144000})
        for (int block : {32, 64, 96, 128, 256, 512, 1024}) b->Args({taps, block});
}

}  // namespace

BENCHMARK(BM_Partitioned)->Apply(cases)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimeDomain)->Apply(cases)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    wxInitializer init;
    wxLog::EnableLogging(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

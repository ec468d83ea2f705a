// Engine cost per host sample, as a multiple of real time at 48 kHz, for an empty
// chain and for chains of trivial modules, in both engines; and the longest block
// the audio thread sees while another thread prepares modules, against the
// typical block in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "tests/support/BareEngine.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"

namespace {

const double kRate = 48000.0;

template <typename T, int k>
class BenchEngine : public vlxtest::BareEngine<T, k> {
public:
    BenchEngine() {
        this->setExternalSampleRate(float(kRate));
    }
};

// A gain, plus optional work in its preparation.
template <typename T, int k>
class Trivial : public qwxcModuleCore<T, k> {
public:
    Trivial(qwxcGenericNative<T, k>* owner, int prepareWork) : qwxcModuleCore<T, k>(owner), work(prepareWork) {}
    const char* getName() override { return "bench_trivial"; }
    int getCategory() override { return 6; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }
    int OnSetPreset(char*, int) override { return 1; }
    int OnGetPresetSize() override { return 0; }
    char* OnGetPreset() override { return new char[1]; }
    void OnPrepare() override {
        table.assign(size_t(work), 0.0);
        for (size_t i = 0; i < table.size(); ++i) table[i] = std::sin(double(i) * 1e-3);
    }
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        for (int c = 0; c < channelCount; ++c) {
            T* data = channels[c].data();
            for (int i = 0; i < count; ++i) data[i] *= T(0.999f);
        }
    }
    int work;
    std::vector<double> table;
};

template <typename T, int k>
void fill(BenchEngine<T, k>& engine, int modules, int prepareWork) {
    for (int m = 0; m < modules; ++m) engine.getModuleList().push_back(new Trivial<T, k>(&engine, prepareWork));
    engine.prepareProcessing();
}

// Block cost; "x_realtime" is seconds of 48 kHz audio processed per second.
template <typename T, int k>
void BM_Block(benchmark::State& state) {
    const int modules = int(state.range(0));
    const int block = int(state.range(1));
    BenchEngine<T, k> engine;
    fill(engine, modules, 0);
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    long n = 0;
    for (auto _ : state) {
        for (int i = 0; i < block; ++i) left[size_t(i)] = right[size_t(i)] = 0.3f * float(std::sin(0.01 * double(n++)));
        float* io[2] = {left.data(), right.data()};
        engine.processReplacing32bit(io, io, block);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * block / kRate, benchmark::Counter::kIsRate);
}

// The audio thread's longest block while another thread unprepares and prepares
// the chain (each preparation holds the engine lock), as a multiple of the
// median block of the same run and of the block's period.
template <typename T, int k>
void BM_LockWhilePreparing(benchmark::State& state) {
    const int block = int(state.range(0));
    BenchEngine<T, k> engine;
    fill(engine, 8, 1 << 16);
    std::vector<float> left(size_t(block), 0.3f), right(size_t(block), 0.3f);
    std::vector<double> times;
    times.reserve(1 << 16);
    std::atomic<bool> stop{false};
    std::thread control([&] {
        while (!stop) {
            engine.unprepareProcessing();
            engine.prepareProcessing();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (auto _ : state) {
        float* io[2] = {left.data(), right.data()};
        const auto start = std::chrono::steady_clock::now();
        engine.processReplacing32bit(io, io, block);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (times.size() < times.capacity()) times.push_back(spent.count());
    }
    stop = true;
    control.join();
    if (times.empty()) return;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double longest = sorted.back();
    const double median = sorted[sorted.size() / 2];
    state.counters["longest_vs_median"] = longest / median;
    state.counters["longest_vs_period"] = longest / (block / kRate);
}

void blockArgs(benchmark::internal::Benchmark* b) {
    for (int modules : {0, 4, 16})
        for (int block : {32, 64, 256, 1024}) b->Args({modules, block});
}

BENCHMARK_TEMPLATE(BM_Block, float, 0)->Apply(blockArgs);
BENCHMARK_TEMPLATE(BM_Block, double, 1)->Apply(blockArgs);
BENCHMARK_TEMPLATE(BM_LockWhilePreparing, float, 0)->Arg(256)->Iterations(3000);
BENCHMARK_TEMPLATE(BM_LockWhilePreparing, double, 1)->Arg(256)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) return 1;
    wxLog::EnableLogging(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

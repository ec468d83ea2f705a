// The engines measured against references timed in the same run:
// - the mix-down engine's four-fold up- and downsampling against the first,
//   sample-at-a-time form of the same arithmetic ("speedup" = reference / ours);
// - the real-time engine's empty-chain block against a plain copy loop of the
//   same channels ("x_copy_loop") and against std::copy of them ("x_std_copy");
// - the engine's cost per host sample against real time at 48 kHz ("x_realtime");
// - the longest block while another thread prepares eight modules, against the
//   block's period and the median block ("longest_vs_period", "longest_vs_median");
// - a block while the skip counter is raised, against a processed block and the
//   period ("skipped_vs_block", "skipped_vs_period");
// - the chain walk with its guard against the same modules run one after the
//   other without it ("walk_vs_bare_walk"), and the guard's check alone against
//   that bare walk ("check_vs_bare_walk"). The modules are a bare gain, so this
//   is the check's worst case.
// Inputs are made before the timed loops.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

#include "qwxAudioPlugin/qwxBlockGuard.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "tests/support/BareEngine.h"
#include "tests/support/RateChangeReference.h"

namespace {

using Clock = std::chrono::steady_clock;
const double kRate = 48000.0;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

template <typename T, int k>
class BenchEngine : public vlxtest::BareEngine<T, k> {
public:
    using qwxcGenericNative<T, k>::channelBuffers;
    using qwxcGenericNative<T, k>::channelCount;
    BenchEngine() { this->setExternalSampleRate(float(kRate)); }
    // Past the first block's fade and ramp, so that blocks are steady.
    void settle(int block) {
        std::vector<float> l(size_t(block), 0.0f), r(size_t(block), 0.0f);
        float* io[2] = {l.data(), r.data()};
        for (int done = 0; done < 4 * 20000; done += block) this->processReplacing32bit(io, io, block);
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

// A long stereo input, made once.
struct Input {
    explicit Input(size_t n) : left(n), right(n) {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        for (size_t i = 0; i < n; ++i) {
            left[i] = u(rng);
            right[i] = u(rng);
        }
    }
    std::vector<float> left, right;
};

// The mix-down rate change of a stereo block, ours and the reference, alternated.
void BM_MixDownRateChange(benchmark::State& state) {
    const int block = int(state.range(0));
    BenchEngine<double, 1> engine;
    engine.channelCount = 2;
    engine.channelBuffers[0].enlarge(4 * block);
    engine.channelBuffers[1].enlarge(4 * block);
    but8pole025 up[2], down[2];
    double history[2] = {0, 0};
    std::vector<double> ref[2] = {std::vector<double>(size_t(4 * block)), std::vector<double>(size_t(4 * block))};
    const Input input(size_t(block) * 64);
    double oursTime = 0, refTime = 0;
    size_t at = 0;
    for (auto _ : state) {
        const float* src[2] = {input.left.data() + at, input.right.data() + at};
        at = (at + size_t(block)) % (input.left.size() - size_t(block));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i) engine.channelBuffers[c][i] = ref[c][size_t(i)] = double(src[c][i]);
        const auto t0 = Clock::now();
        engine.upsampleInternalData(block);
        engine.downsampleInternalData(block);
        const auto t1 = Clock::now();
        for (int c = 0; c < 2; ++c) {
            vlxref::upsample4(ref[c].data(), block, history[c], up, c);
            vlxref::downsample4(ref[c].data(), block, down, c);
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(engine.channelBuffers[0].data());
        benchmark::DoNotOptimize(ref[0].data());
        oursTime += seconds(t0, t1);
        refTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["speedup"] = refTime / oursTime;
    state.counters["ns_per_host_frame"] = oursTime * 1e9 / (double(state.iterations()) * block);
}

// The real-time engine's empty-chain block, a plain copy loop of the same channels
// (built with the product's flags) and std::copy of them (the library's copy);
// each timed stretch is a run of blocks, so the clock's own cost drops out.
void BM_RealTimeOverhead(benchmark::State& state) {
    const int block = int(state.range(0));
    enum { kRun = 32 };
    BenchEngine<float, 0> engine;
    engine.settle(block);
    const Input input(size_t(block) * (kRun + 1));
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    float* out[2] = {outL.data(), outR.data()};
    double engineTime = 0, loopTime = 0, copyTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int r = 0; r < kRun; ++r) {
            float* in[2] = {const_cast<float*>(input.left.data()) + r * block,
                            const_cast<float*>(input.right.data()) + r * block};
            engine.processReplacing32bit(in, out, block);
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (int r = 0; r < kRun; ++r) {
            const float* in[2] = {input.left.data() + r * block, input.right.data() + r * block};
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i) out[c][i] = in[c][i];
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        for (int r = 0; r < kRun; ++r) {
            const float* in[2] = {input.left.data() + r * block, input.right.data() + r * block};
            for (int c = 0; c < 2; ++c) std::copy(in[c], in[c] + block, out[c]);
            benchmark::ClobberMemory();
        }
        const auto t3 = Clock::now();
        engineTime += seconds(t0, t1);
        loopTime += seconds(t1, t2);
        copyTime += seconds(t2, t3);
        state.SetIterationTime(seconds(t0, t1) / kRun);
    }
    state.counters["x_copy_loop"] = engineTime / loopTime;
    state.counters["x_std_copy"] = engineTime / copyTime;
}

// Block cost; "x_realtime" is seconds of 48 kHz audio processed per second.
template <typename T, int k>
void BM_Block(benchmark::State& state) {
    const int modules = int(state.range(0));
    const int block = int(state.range(1));
    BenchEngine<T, k> engine;
    fill(engine, modules, 0);
    const Input input(size_t(block) * 64);
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    size_t at = 0;
    for (auto _ : state) {
        float* in[2] = {const_cast<float*>(input.left.data()) + at, const_cast<float*>(input.right.data()) + at};
        float* out[2] = {outL.data(), outR.data()};
        at = (at + size_t(block)) % (input.left.size() - size_t(block));
        engine.processReplacing32bit(in, out, block);
        benchmark::DoNotOptimize(outL.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * block / kRate, benchmark::Counter::kIsRate);
}

// The audio thread's longest block while another thread unprepares and prepares
// a chain of eight modules (each preparation holds the engine lock), as a
// multiple of the median block of the same run and of the block's period. The
// same paced blocks with the other thread idle give the machine's own longest
// block ("idle_longest_vs_period"): on a shared machine a block can be preempted.
template <typename T, int k>
void BM_LockWhilePreparing(benchmark::State& state) {
    const int block = int(state.range(0));
    BenchEngine<T, k> engine;
    fill(engine, 8, 1 << 16);
    const Input input(size_t(block) * 64);
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    std::vector<double> times, idle;
    times.reserve(1 << 16);
    idle.reserve(1 << 16);
    std::atomic<bool> stop{false}, preparing{false};
    std::atomic<long> walks{0};
    std::thread control([&] {
        while (!stop) {
            if (preparing) {
                engine.unprepareProcessing();
                engine.prepareProcessing();
                ++walks;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    size_t at = 0;
    long n = 0;
    for (auto _ : state) {
        // The first half of the run idle, the second half preparing.
        if (n++ == state.max_iterations / 2) preparing = true;
        float* in[2] = {const_cast<float*>(input.left.data()) + at, const_cast<float*>(input.right.data()) + at};
        float* out[2] = {outL.data(), outR.data()};
        at = (at + size_t(block)) % (input.left.size() - size_t(block));
        const auto start = Clock::now();
        engine.processReplacing32bit(in, out, block);
        const double spent = seconds(start, Clock::now());
        std::vector<double>& into = preparing ? times : idle;
        if (into.size() < into.capacity()) into.push_back(spent);
        // Paced, untimed, so that the run spans many preparations.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    stop = true;
    control.join();
    if (times.empty() || idle.empty()) return;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double longest = sorted.back();
    const double median = sorted[sorted.size() / 2];
    const double period = block / kRate;
    state.counters["longest_vs_median"] = longest / median;
    state.counters["longest_vs_period"] = longest / period;
    state.counters["idle_longest_vs_period"] = *std::max_element(idle.begin(), idle.end()) / period;
    state.counters["preparations"] = double(walks.load());
}

// A block while the skip counter is raised, against a processed block of the
// same chain in the same iterations ("skipped_vs_block") and against the block's
// period ("skipped_vs_period"): what every block costs while a module prepares.
template <typename T, int k>
void BM_SkippedBlock(benchmark::State& state) {
    const int block = int(state.range(0));
    BenchEngine<T, k> engine;
    fill(engine, 8, 0);
    engine.settle(block);
    const Input input(size_t(block) * 64);
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    double skipped = 0, processed = 0, longest = 0;
    size_t at = 0;
    for (auto _ : state) {
        float* in[2] = {const_cast<float*>(input.left.data()) + at, const_cast<float*>(input.right.data()) + at};
        float* out[2] = {outL.data(), outR.data()};
        at = (at + size_t(block)) % (input.left.size() - size_t(block));
        engine.doSkipProcessing(false, false);
        const auto t0 = Clock::now();
        engine.processReplacing32bit(in, out, block);
        const auto t1 = Clock::now();
        engine.dontSkipProcessing();
        engine.processReplacing32bit(in, out, block);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(outL.data());
        skipped += seconds(t0, t1);
        processed += seconds(t1, t2);
        longest = std::max(longest, seconds(t0, t1));
    }
    const double period = block / kRate;
    state.counters["skipped_vs_block"] = skipped / processed;
    state.counters["skipped_vs_period"] = skipped / double(state.iterations()) / period;
    state.counters["longest_skipped_vs_period"] = longest / period;
}

// Each timed stretch is a run of walks over one fed block (at the engine's
// internal rate), so the clock's own cost drops out; denormals are flushed as
// on the audio thread.
template <typename T, int k>
void BM_ChainGuard(benchmark::State& state) {
    const int modules = int(state.range(0));
    const int n = int(state.range(1)) * (k == 1 ? 4 : 1);
    enum { kRun = 16 };
    BenchEngine<T, k> engine;
    fill(engine, modules, 0);
    engine.channelCount = 2;
    engine.channelBuffers[0].enlarge(n);
    engine.channelBuffers[1].enlarge(n);
    qwxSafeStorage<T>* buffers = engine.channelBuffers;
    const Input input(static_cast<size_t>(n));
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040u);
    auto feed = [&] {
        for (int i = 0; i < n; ++i) {
            buffers[0][i] = T(input.left[size_t(i)]);
            buffers[1][i] = T(input.right[size_t(i)]);
        }
    };
    double walkTime = 0, bareTime = 0, checkTime = 0;
    int found = 0;
    for (auto _ : state) {
        feed();
        const auto t0 = Clock::now();
        for (int r = 0; r < kRun; ++r) {
            engine.walkChain(n, 2);
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        feed();
        const auto t2 = Clock::now();
        for (int r = 0; r < kRun; ++r) {
            for (qwxcModuleCore<T, k>* m : engine.getModuleList()) m->processSamples(buffers, n, 2);
            benchmark::ClobberMemory();
        }
        const auto t3 = Clock::now();
        for (int r = 0; r < kRun; ++r) {
            for (int m = 0; m < modules; ++m) found += qwxBlockOutOfBounds(buffers, 2, n);
            benchmark::ClobberMemory();
        }
        const auto t4 = Clock::now();
        walkTime += seconds(t0, t1);
        bareTime += seconds(t2, t3);
        checkTime += seconds(t3, t4);
    }
    _mm_setcsr(saved);
    benchmark::DoNotOptimize(found);
    if (found) state.SkipWithError("a finite block failed the check");
    state.counters["walk_vs_bare_walk"] = walkTime / bareTime;
    state.counters["check_vs_bare_walk"] = checkTime / bareTime;
}

void guardArgs(benchmark::internal::Benchmark* b) {
    for (int modules : {1, 8})
        for (int block : {64, 256, 1024}) b->Args({modules, block});
}

void blockArgs(benchmark::internal::Benchmark* b) {
    for (int modules : {0, 4, 16})
        for (int block : {32, 64, 256, 1024}) b->Args({modules, block});
}

BENCHMARK(BM_MixDownRateChange)->Arg(64)->Arg(256)->UseManualTime();
BENCHMARK(BM_RealTimeOverhead)->Arg(64)->Arg(256)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Block, float, 0)->Apply(blockArgs);
BENCHMARK_TEMPLATE(BM_Block, double, 1)->Apply(blockArgs);
BENCHMARK_TEMPLATE(BM_SkippedBlock, float, 0)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_SkippedBlock, double, 1)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_ChainGuard, float, 0)->Apply(guardArgs);
BENCHMARK_TEMPLATE(BM_ChainGuard, double, 1)->Apply(guardArgs);
BENCHMARK_TEMPLATE(BM_LockWhilePreparing, float, 0)->Arg(256)->Iterations(6000);
BENCHMARK_TEMPLATE(BM_LockWhilePreparing, double, 1)->Arg(256)->Iterations(6000);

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

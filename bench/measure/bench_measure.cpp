// What a press of Refresh or Save! costs: the frequency-response run (two silent
// blocks and eight test blocks through a pass-through module, window, spectrum,
// levels and phases) as a ratio to one 8192-point real FFT, and the
// impulse-response capture (two passes of a second in stereo blocks,
// normalising, trimming) as a ratio to a copy loop over the same frames plus
// that FFT run. Goals: the run under 5, the capture under 2.
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxConvolver/qwxcRealFFT.h"
#include "qwxModeling/tweakMeasure.h"
#include "tests/support/BareEngine.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

class PassThrough : public qwxcModuleCore<float, 0> {
public:
    explicit PassThrough(qwxcGenericNative<float, 0>* owner) : qwxcModuleCore<float, 0>(owner) {}
    const char* getName() override { return "bench_pass"; }
    int getCategory() override { return 6; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }
    int OnSetPreset(char*, int) override { return 1; }
    int OnGetPresetSize() override { return 0; }
    char* OnGetPreset() override { return new char[1]; }
    void OnPrepare() override {}
    void processSamples(qwxSafeStorage<float>*, int, int) override {}
};

struct Owner {
    Owner() { engine.setExternalSampleRate(48000.0f); }
    vlxtest::BareEngine<float, 0> engine;
    PassThrough module{&engine};
};

// One forward transform of 8192 points on a plan made beforehand.
struct FftReference {
    FftReference() : fft(tweakSpectrumSize), in(tweakSpectrumSize, 0.25f), out(tweakSpectrumSize) {}
    double run() {
        const auto a = Clock::now();
        fft.forward(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        return seconds(a, Clock::now());
    }
    qwxcRealFFT<float> fft;
    std::vector<float> in, out;
};

void BM_FrequencyResponseRun(benchmark::State& state) {
    Owner owner;
    FftReference reference;
    double ours = 0, ref = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        {
            tweakSkipGuard skip(&owner.module);
            tweakResponse r;
            benchmark::DoNotOptimize(tweakMeasureImpulse(&owner.module, r));
        }
        ours += seconds(a, Clock::now());
        ref += reference.run();
    }
    state.counters["ratio_to_fft8192"] = ours / ref;
}
BENCHMARK(BM_FrequencyResponseRun)->Unit(benchmark::kMicrosecond);

void BM_ImpulseResponseCapture(benchmark::State& state) {
    Owner owner;
    FftReference reference;
    const int frames = tweakCaptureFrames(owner.module.getSampleRate());
    std::vector<float> from(2 * size_t(frames), 0.5f), to(2 * size_t(frames));
    double ours = 0, ref = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        int trimmed = 0, channels = 0;
        float* ir = tweakCaptureIR(&owner.module, trimmed, channels);
        benchmark::DoNotOptimize(ir);
        delete[] ir;
        ours += seconds(a, Clock::now());
        a = Clock::now();
        std::memcpy(to.data(), from.data(), sizeof(float) * to.size());
        benchmark::DoNotOptimize(to.data());
        ref += seconds(a, Clock::now()) + reference.run();
    }
    state.counters["ratio_to_copy_and_fft8192"] = ours / ref;
}
BENCHMARK(BM_ImpulseResponseCapture)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer toolkit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

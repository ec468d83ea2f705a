// The presenter's update at the recorder's length, as a ratio to one FFT of that
// length. The presenter runs without its window: its settings come from the
// remembered ones, as after an update in filter-design mode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <wx/init.h>

#include "qwxConvolver/qwxcRealFFT.h"
#include "qwxModeling/qwxMultipleBodePresenter.h"

namespace {

constexpr int kN = 32768;

std::vector<double> sweep(double gain) {
    std::vector<double> v(kN);
    double phase = 0, step = 0.0001424716553287982;
    const double ratio = std::pow(22050.0, 1.0 / kN);
    for (int i = 0; i < kN; ++i) {
        v[size_t(i)] = gain * std::sin(phase);
        phase += step;
        step *= ratio;
    }
    return v;
}

double fftSeconds() {
    qwxcRealFFT<double> fft(kN);
    std::vector<double> in = sweep(1), out(kN);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) fft.forward(in.data(), out.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 20;
}

void BM_UpdateBodeFilterDesign(benchmark::State& state) {
    wxInitializer init;
    allfilterparameters p;
    p.type[0] = 3;
    p.freq[0] = 800;
    p.db[0] = -4;
    p.type[1] = 5;
    p.freq[1] = 3000;
    p.db[1] = 3;
    p.q[1] = 1.5f;
    p.type[2] = 2;
    p.freq[2] = 60;
    qwxMultipleBodePresenter::forgetSettings();
    qwxMultipleBodePresenter::rememberSettings(p, true, 2);
    // Without a GUI application a dialog object cannot be torn down: it is kept.
    static qwxMultipleBodePresenter& presenter = *new qwxMultipleBodePresenter;
    presenter.probes.clear();
    std::vector<double> ref = sweep(0.01), probe = sweep(0.02);
    presenter.add(ref.data(), kN, 44100, "Reference", "Hz", 22050);
    presenter.add(probe.data(), kN, 44100, "Probe", "Hz", 22050);
    const double fft = fftSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        presenter.updateBode();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(presenter.dbCurve.data());
    }
    state.counters["ratio_to_fft"] = total / double(state.iterations()) / fft;
    state.counters["seconds_per_update"] = total / double(state.iterations());
}
BENCHMARK(BM_UpdateBodeFilterDesign)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

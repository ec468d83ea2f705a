// Shared helpers of the circuit tests: the first-order sections as the
// filter primitives define them, a DTFT of a measured impulse response, a sine
// measurement, and the typed-test list of both precisions.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/AllocGuard.h"
#include "tests/support/Precisions.h"

namespace circuittest {

using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

using vlxtest::Precision;
using vlxtest::BothPrecisions;

using NoAllocations = vlxtest::AllocGuard;

inline double toDb(double v) { return 20.0 * std::log10(v); }

// True when v holds no more than a single-precision value.
inline bool isSingle(double v) { return double(float(v)) == v; }
inline cplx zInv(double f, double fs) { return std::polar(1.0, -2.0 * kPi * f / fs); }

// Corner limits of every filter section: at most 0.49 fs; 0, negative or NaN give 0.5 Hz.
inline double limitCorner(double fc, double fs) {
    if (fc >= 0.49 * fs) fc = 0.49 * fs;
    if (!(fc > 0)) fc = 0.5;
    return fc;
}

// First-order low pass: pole = exp(-6.283 fc / fs), b0 = g (1 - pole) / 1.12, b1 = 0.12 b0.
inline cplx lowPass1(double fc, double f, double fs, double g = 1.0) {
    const double p = std::exp(-6.283 * limitCorner(fc, fs) / fs);
    const double b0 = g * (1.0 - p) / 1.12, b1 = 0.12 * b0;
    const cplx z = zInv(f, fs);
    return (b0 + b1 * z) / (1.0 - p * z);
}

// First-order high pass: pole as above, b0 = g (1 + pole) / 2, b1 = -b0.
inline cplx highPass1(double fc, double f, double fs, double g = 1.0) {
    const double p = std::exp(-6.283 * limitCorner(fc, fs) / fs);
    const double b0 = g * (1.0 + p) / 2.0;
    const cplx z = zInv(f, fs);
    return (b0 - b0 * z) / (1.0 - p * z);
}

// Response at f of a causal sequence.
inline cplx dtft(const std::vector<double>& h, double f, double fs) {
    cplx sum = 0;
    const double w = -2.0 * kPi * f / fs;
    for (size_t n = 0; n < h.size(); ++n) sum += h[n] * std::polar(1.0, w * double(n));
    return sum;
}

// Impulse response of a per-sample process.
template <typename F>
std::vector<double> impulseResponse(int length, F&& step) {
    std::vector<double> h(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n) h[size_t(n)] = double(step(n == 0 ? 1.0 : 0.0));
    return h;
}

// Steady-state complex gain at f of a process driven by amplitude * sin: runs
// `settle` samples, then correlates over `periods` whole periods.
template <typename F>
cplx sineGain(double f, double fs, double amplitude, int settle, F&& step, int periods = 20) {
    const double w = 2.0 * kPi * f / fs;
    int n = 0;
    for (; n < settle; ++n) step(amplitude * std::sin(w * n));
    const int length = int(std::lround(periods * fs / f));
    cplx acc = 0;
    for (int i = 0; i < length; ++i, ++n) {
        const double y = double(step(amplitude * std::sin(w * n)));
        acc += y * std::polar(1.0, -w * n);
    }
    // y = |H| A sin(wn + phi) correlates to |H| A e^{j phi} / (2j) per sample.
    return acc * cplx(0.0, 2.0) / (double(length) * amplitude);
}

}  // namespace circuittest

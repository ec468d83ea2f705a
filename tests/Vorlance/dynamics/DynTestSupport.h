// Shared by the compressor and limiter tests: a module of one kind in an engine of
// one precision, fed steady signals until its detectors settle, and the fields of
// its record.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/Vorlance/ModuleHarness.h"
#include "tests/Vorlance/effect/EqTestSupport.h"

namespace dyntest {

using eqtest::readFloat;
using eqtest::readInt;
using eqtest::Rig;

constexpr double kPi = 3.14159265358979323846;

// dB re full scale, as 20 log10.
inline double amplitudeOf(double dB) { return std::pow(10.0, dB / 20.0); }
inline double dbOf(double amplitude) { return 20.0 * std::log10(amplitude); }

// Runs `seconds` of a signal through one or two channels sample by sample; `probe`
// sees each frame's outputs once its block is processed.
template <typename T, int k>
void drive(qwxcModuleCore<T, k>& m, double seconds, const std::function<double(int, int)>& signal, int channels,
           const std::function<void(int, const double*)>& probe = nullptr, int block = 64) {
    const double rate = double(m.getSampleRate());
    const int n = int(seconds * rate);
    qwxSafeStorage<T> buf[2];
    buf[0].enlarge(block);
    buf[1].enlarge(block);
    for (int at = 0; at < n; at += block) {
        const int len = std::min(block, n - at);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < len; ++i) buf[c].data()[i] = T(signal(at + i, c));
        m.processSamples(buf, len, channels);
        if (!probe) continue;
        for (int i = 0; i < len; ++i) {
            double out[2] = {double(buf[0].data()[i]), channels > 1 ? double(buf[1].data()[i]) : 0.0};
            probe(at + i, out);
        }
    }
}

// The settled output of a constant input x: the last sample after `seconds`.
template <typename T, int k>
double settledDc(qwxcModuleCore<T, k>& m, double x, double seconds = 1.0) {
    double last = 0;
    drive(m, seconds, [x](int, int) { return x; }, 1, [&](int, const double* y) { last = y[0]; });
    return last;
}

// The settled RMS of a 1 kHz sine of peak a over the last 0.1 s of `seconds`.
template <typename T, int k>
double settledSineRms(qwxcModuleCore<T, k>& m, double a, double seconds = 1.0, int channels = 1) {
    const double rate = double(m.getSampleRate());
    const int n = int(seconds * rate), from = n - int(0.1 * rate);
    double sum = 0;
    int count = 0;
    drive(
        m, seconds, [&](int i, int c) { return c == 0 ? a * std::sin(2 * kPi * 1000.0 * i / rate) : 0.0; }, channels,
        [&](int i, const double* y) {
            if (i >= from) sum += y[0] * y[0], ++count;
        });
    return std::sqrt(sum / std::max(1, count));
}

inline void setFloat(std::vector<unsigned char>& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }

// Loads a record image through the module block path the engine uses.
template <typename T, int k>
void load(qwxcModuleCore<T, k>& m, std::vector<unsigned char> bytes) {
    m.OnSetPreset(reinterpret_cast<char*>(bytes.data()), int(bytes.size()));
}

}  // namespace dyntest

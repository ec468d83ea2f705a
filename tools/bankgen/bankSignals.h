// The guitar signals the first bank's output levels are set with, and the measure
// of an engine's output for them. bankgen sets the levels with these; the set-up
// tests check the installed bank with the same.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bankgen {

const int kRate = 48000;

// Plucked notes with decaying harmonics: an open E, A, D, G, then the chord; at
// pickup level (single notes peak near -8 dBFS, the chord near -1 dBFS).
inline std::vector<float> guitar(int frames) {
    const double notes[] = {82.41, 110.0, 146.83, 196.0};
    std::vector<float> x(size_t(frames), 0.0f);
    const int noteLength = frames / 5;
    for (int note = 0; note < 5; ++note) {
        for (int s = 0; s < 4; ++s) {
            if (note < 4 && s != note) continue;
            for (int i = note * noteLength; i < frames; ++i) {
                const double t = (i - note * noteLength) / double(kRate);
                double v = 0;
                for (int h = 1; h <= 8; ++h)
                    v += std::exp(-t * (2.0 + 0.9 * h)) * std::sin(2 * M_PI * h * notes[s] * t + 0.7 * h) / h;
                x[size_t(i)] += float(0.22 * v * (1 - std::exp(-t * 2000)));
            }
        }
    }
    return x;
}

// Picked single notes up the six open strings, each a plucked string (a noise
// burst circulating through a delay line of one period with a damped averaging
// filter): the full bright attack of a pick, which the harmonics above lack and
// which the clean amps turn into their highest peaks. Peak 1.
inline std::vector<float> pickedNotes(int frames) {
    const double notes[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63};
    std::vector<double> x(size_t(frames), 0.0);
    const int noteLength = frames / 6;
    uint32_t seed = 12345;
    for (int note = 0; note < 6; ++note) {
        std::vector<double> line(size_t(std::lround(kRate / notes[note])));
        for (double& v : line) {
            seed = seed * 1664525u + 1013904223u;
            v = double(seed >> 8) / double(1u << 23) - 1.0;
        }
        size_t at = 0;
        double last = line.back();
        for (int i = note * noteLength; i < std::min(frames, (note + 1) * noteLength); ++i) {
            const double v = line[at];
            line[at] = 0.996 * 0.5 * (v + last);
            last = v;
            at = (at + 1) % line.size();
            x[size_t(i)] = v;
        }
    }
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) out[i] = float(x[i] / peak);
    return out;
}

// signal scaled so that it peaks at peakDb dBFS.
inline std::vector<float> atPeak(std::vector<float> signal, double peakDb) {
    float peak = 0;
    for (float v : signal) peak = std::max(peak, std::fabs(v));
    const double scale = std::pow(10.0, peakDb / 20) / double(peak);
    for (float& v : signal) v = float(v * scale);
    return signal;
}

struct Level {
    double peakDb = 0;  // the whole render's
    double rmsDb = 0;   // after the first fifth, past the modules' fade-ins
    bool finite = true;
};

// The engine's stereo output for input on both channels, in blocks of 256.
template <class Engine>
Level measure(Engine& engine, const std::vector<float>& input) {
    const int n = int(input.size());
    std::vector<float> left(input), right(input);
    for (int at = 0; at < n; at += 256) {
        float* io[2] = {left.data() + at, right.data() + at};
        engine.processReplacing32bit(io, io, std::min(256, n - at));
    }
    Level level;
    double sum = 0, peak = 0;
    const int from = n / 5;
    for (int i = 0; i < n; ++i) {
        const double l = left[size_t(i)], r = right[size_t(i)];
        if (!std::isfinite(l) || !std::isfinite(r)) level.finite = false;
        peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
        if (i >= from) sum += 0.5 * (l * l + r * r);
    }
    level.peakDb = 20 * std::log10(peak + 1e-30);
    level.rmsDb = 10 * std::log10(sum / (n - from) + 1e-30);
    return level;
}

}  // namespace bankgen

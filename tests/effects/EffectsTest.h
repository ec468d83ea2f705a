// Shared helpers of the effect tests: both precisions as typed tests, the rates
// every cell is checked at, and a period estimate from a signal's envelope.
#pragma once

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Precisions.h"

using vlxtest::Precision;
using vlxtest::BothPrecisions;

// 192 kHz is the mix-down engine's rate.
static const double kRates[] = {44100, 48000, 96000, 192000};

// Mean square of consecutive blocks of the signal.
inline std::vector<double> blockEnergy(const std::vector<double>& x, int block) {
    std::vector<double> e;
    for (size_t i = 0; i + block <= x.size(); i += block) {
        double s = 0;
        for (int j = 0; j < block; ++j) s += x[i + j] * x[i + j];
        e.push_back(s / block);
    }
    return e;
}

// The lag (in entries) in [minLag, maxLag] where the mean-free sequence best matches
// itself, refined by a parabola through the peak.
inline double bestPeriod(const std::vector<double>& e, int minLag, int maxLag) {
    double mean = 0;
    for (double v : e) mean += v;
    mean /= double(e.size());
    auto corr = [&](int lag) {
        double s = 0, n0 = 0, n1 = 0;
        for (size_t i = 0; i + lag < e.size(); ++i) {
            const double a = e[i] - mean, b = e[i + lag] - mean;
            s += a * b;
            n0 += a * a;
            n1 += b * b;
        }
        return s / std::sqrt(n0 * n1 + 1e-300);
    };
    int best = minLag;
    double bestValue = -2;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        const double c = corr(lag);
        if (c > bestValue) {
            bestValue = c;
            best = lag;
        }
    }
    const double a = corr(best - 1), b = bestValue, c = corr(best + 1);
    const double d = a - 2 * b + c;
    return d < 0 ? best + 0.5 * (a - c) / d : best;
}

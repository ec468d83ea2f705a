// Shared helpers of the tube tests: closed forms in double precision, a harmonic
// analyser and an allocation counter.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "circuits/qwxcTube3.h"
#include "tests/support/AllocGuard.h"
#include "tests/support/Precisions.h"

namespace tubetest {

using AllocCount = vlxtest::AllocGuard;

using vlxtest::Precision;
using vlxtest::BothPrecisions;
// The tube stage of one typed test's precision.
template <typename P>
using TubeOf = qwxcTube3<typename P::Sample, P::k>;

// Koren plate current, triode: Ip = (Vp/KP · ln(1 + e^(KP(1/MU + Vg/sqrt(Vp² + KVB)))))^EX / KG1, floored at -10.
inline double korenTriode(const TUBE_SET& s, double vp, double vg) {
    const double e1 = vp / s.KP * std::log(1 + std::exp(s.KP * (1 / double(s.MU) + vg / std::sqrt(vp * vp + s.KVB))));
    const double ip = std::pow(e1, double(s.EX)) / s.KG1;
    return ip > -10 ? ip : -10;
}

// Pentode: screen at 0.95 Vp, Ip = (Vg2/KP · ln(1 + e^(KP(1/MU + Vg/Vg2))))^EX / KG1 · atan(Vp/KVB), floored at 0.
inline double korenPentode(const TUBE_SET& s, double vp, double vg) {
    const double vg2 = 0.95 * vp;
    const double e1 = vg2 / s.KP * std::log(1 + std::exp(s.KP * (1 / double(s.MU) + vg / vg2)));
    const double ip = std::pow(e1, double(s.EX)) / s.KG1 * std::atan(vp / s.KVB);
    return ip > 0 ? ip : 0;
}

// Amplitude of harmonic h of f0 over exactly n samples (n · f0 / rate whole cycles).
inline double harmonic(const std::vector<double>& x, double f0, double rate, int h) {
    const double w = 2 * M_PI * f0 * h / rate;
    double re = 0, im = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        re += x[i] * std::cos(w * double(i));
        im -= x[i] * std::sin(w * double(i));
    }
    return 2 * std::sqrt(re * re + im * im) / double(x.size());
}

// Total harmonic distortion from harmonics 2..10.
inline double thd(const std::vector<double>& x, double f0, double rate) {
    double sum = 0;
    for (int h = 2; h <= 10; ++h) {
        const double a = harmonic(x, f0, rate, h);
        sum += a * a;
    }
    return std::sqrt(sum) / harmonic(x, f0, rate, 1);
}

template <typename Tube>
std::unique_ptr<Tube> stageFromTemplate(int type, float rate, TUBE_SET* out = nullptr) {
    std::unique_ptr<Tube> t(new Tube);
    TUBE_SET s;
    Tube::loadTemplate(type, s);
    t->setup(rate, &s);
    if (out) *out = s;
    return t;
}

}  // namespace tubetest

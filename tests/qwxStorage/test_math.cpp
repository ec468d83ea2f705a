// The shared arithmetic gives bit for bit what the signal code computed before it
// moved here: the level forms in both precisions, the RC corner in each caller's
// multiplication order, and the phase wrap against the single add or subtract.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "qwxStorage/qwxMath.h"

namespace {

template <typename T>
bool sameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

std::vector<double> sweep() {
    std::vector<double> v = {1e-30, 1e-9, 0.001, 0.5, 1, 2, 10, 1e3, 1e6};
    for (double x = -140; x <= 40; x += 0.37) v.push_back(x);
    for (double x = 1e-6; x < 100; x *= 1.013) v.push_back(x);
    return v;
}

TEST(Math, LevelFormsMatchTheirFormerSpellings) {
    for (double x : sweep()) {
        const float f = float(x);
        // float: ln in double times 4.328 times 2; exp of a float quotient.
        EXPECT_TRUE(sameBits(qwxGainToDb(f), f > 0 ? float(std::log(double(f)) * 4.328 * 2.0) : -FLT_MAX)) << x;
        EXPECT_TRUE(sameBits(qwxDbToGain(f), float(std::exp(double(f / 8.656f))))) << x;
        // double: 8.656 ln, and exp(dB / 8.656) in double.
        if (x > 0) {
            EXPECT_TRUE(sameBits(qwxGainToDbIn(x), 8.656 * std::log(x))) << x;
        }
        EXPECT_TRUE(sameBits(qwxDbToGainIn(x), std::exp(x / 8.656))) << x;
        EXPECT_TRUE(sameBits(qwxDb20ToAmplitude(f), float(std::pow(10.0, double(f / 20.0f))))) << x;
    }
    EXPECT_EQ(QWX_SILENCE_DB, -FLT_MAX);
    EXPECT_EQ(qwxDbToGainIn(double(QWX_SILENCE_DB)), 0.0);
    EXPECT_EQ(qwxGainToDbIn(0.0), double(-FLT_MAX));
    EXPECT_EQ(qwxGainToDbIn(std::nan("")), double(-FLT_MAX));
}

TEST(Math, RcCornerKeepsEachCallersRounding) {
    const double parts[] = {1e-12, 2.2e-9, 4.7e-8, 1e-6, 22e-6, 1, 470, 68e3, 1e6};
    for (double r : parts)
        for (double c : parts) {
            const float rf = float(r), cf = float(c);
            EXPECT_TRUE(sameBits(qwxRcCorner(QWX_TWO_PI_7F, rf, cf), 1.0f / (rf * 6.283185f * cf)));
            EXPECT_TRUE(sameBits(qwxRcCorner(6.283185, r, c), 1.0 / (r * 6.283185 * c)));
            EXPECT_TRUE(sameBits(qwxRcCorner(double(QWX_TWO_PI_7F), c, r), 1.0 / (double(6.283185f) * c * r)));
            EXPECT_TRUE(sameBits(qwxRcCorner(2.0 * QWX_PI_15, 10000.0, c),
                                 1.0 / (2.0 * 3.14159265358979 * 10000.0 * c)));
            EXPECT_TRUE(sameBits(qwxRcCorner(float(QWX_TWO_PI_4F), rf, cf), 1.0f / (rf * 6.283f * cf)));
        }
    // The shortened forms are what the formulas were written with.
    EXPECT_EQ(QWX_TWO_PI_7F, 6.283185f);
    EXPECT_EQ(float(QWX_TWO_PI_7), 6.283185f);
    EXPECT_NE(double(QWX_TWO_PI_7F), QWX_TWO_PI_7);
}

template <typename T>
void wrapMatchesSingleStep() {
    const T period = T(QWX_TWO_PI_7);
    for (int i = -4000; i < 8000; ++i) {
        const T p = T(i) * period / T(2000) + T(1e-4);
        if (!(p >= -period && p < T(2) * period)) continue;
        T q = p;
        if (q < T(0)) q += period;
        if (q >= period) q -= period;
        EXPECT_TRUE(sameBits(qwxWrapPhase(p, period), q)) << double(p);
    }
    for (T p : {-period, T(-1e-30), T(0), T(2) * period - T(1e-4)}) {
        const T w = qwxWrapPhase(p, period);
        EXPECT_TRUE(w >= T(0) && w < period) << double(p);
    }
    // Far outside, or not a number: still inside the period.
    EXPECT_NEAR(double(qwxWrapPhase(T(100.5) * period, period)), double(T(0.5) * period), 1e-3);
    EXPECT_EQ(qwxWrapPhase(T(NAN), period), T(0));
    EXPECT_EQ(qwxWrapPhase(T(INFINITY), period), T(0));
}

TEST(Math, PhaseWrapIsTheSingleStepWithinAPeriod) {
    wrapMatchesSingleStep<float>();
    wrapMatchesSingleStep<double>();
}

}  // namespace

// Sine table, phase unwrapping and analysis windows against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "filters/qwxcWindowFunction.h"
#include "filters/qwxcZine.h"

namespace {

// Checks the sine table, the arctangent unwrapping and the analysis windows by recomputing the
// expected values from formulas. The table tests compare a float and a double instance, first as
// constructed and then after reset has rescaled them. The getRadians tests need no object and
// cover ordinary, random and non-finite arguments. A window is built from size, type number and
// amplitude; its constructor prepares coefficients, reciprocals and a correction factor, and apply
// then changes the caller's buffer in place.
const double kTwoPi = 6.283185307179586;
using Zine = qwxcZine<256, float, 0>;

// Copies the bits through memcpy, so a constant is fixed to the last bit and no decimal rounding
// can shift it.
float bitsToFloat(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

TEST(Zine, TablesHoldOneSineCycleInBothPrecisions) {
    // The angle step is the single-precision 2 pi / 256 in both instances.
    const double delta = 0.02454369328916073;
    // The step is rounded to float for both instances, so the double table is held to that
    // slightly large step and not to the exact 2 pi / 256.
    qwxcZine<256, float, 0> f;
    qwxcZine<256, double, 1> d;
    EXPECT_EQ(f.revolution(), 256.0f);
    EXPECT_EQ(d.revolution(), 256.0);
    EXPECT_EQ(f.getBinz(), 256);
    for (int i = 0; i < 256; ++i) {
        // The single-precision angle is accumulated, so it drifts a little.
        EXPECT_NEAR(f.table[i], std::sin(i * delta), 1e-5) << i;
        EXPECT_NEAR(d.table[i], std::sin(i * delta), 1e-12) << i;
    }
    EXPECT_EQ(f.table[0], 0.0f);
    EXPECT_NEAR(f.table[64], 1.0f, 1e-6);
    EXPECT_NEAR(f.table[192], -1.0f, 1e-6);
    // Entry 128 sits at 128 * delta, a little past pi, in the double instance too.
    EXPECT_NEAR(d.table[128], std::sin(128 * delta), 1e-15);
    // 128 * delta exceeds pi by about 9e-8, so the sine there is about -9e-8. The 1e-15 tolerance
    // above would reject a table built with an exact step.
    EXPECT_NE(d.table[128], 0.0);

    // After the reset the entries are 0.5 * sin + 0.5, which maps the cycle from -1..1 onto 0..1;
    // entry 0 is then the offset alone.
    d.reset(0.5, 0.5);
    f.reset(0.5f, 0.5f);
    EXPECT_EQ(d.table[0], 0.5);
    for (int i = 0; i < 256; ++i) {
        EXPECT_NEAR(d.table[i], 0.5 * std::sin(i * delta) + 0.5, 1e-12);
        EXPECT_NEAR(f.table[i], 0.5 * std::sin(i * delta) + 0.5, 1e-6);
        EXPECT_GE(f.table[i], 0.0f);
        EXPECT_LE(f.table[i], 1.0f);
    }
}

TEST(Zine, GetRadiansUnwrapsByWholeStepsOfItsPi) {
    // This is the step the unwrapping adds or subtracts. The next constant has the same mantissa
    // and an exponent one lower, so it is exactly P / 2, the angle returned when x is 0, even for
    // y = 0.
    const float P = bitsToFloat(0x40490FDA);
    const float quarter = bitsToFloat(0x3FC90FDA);
    struct Case {
        float y, x, reference, k, want;
    };
    const Case cases[] = {
        {1, 0, 0, 0.75f, quarter},
        {-1, 0, 0, 0.75f, -quarter},
        {0, 0, 0, 0.75f, quarter},
        {std::tan(1.5f), 1, -1.5f, 0.75f, std::atan(std::tan(1.5f)) - P},
        {1, 1, 0, 0.75f, std::atan(1.0f)},
        {1, 1, 20 * P + 0.3f, 0.75f, std::atan(1.0f) + 20 * P},
    };
    // In the fourth case the arctangent is 1.5 and the reference -1.5. Their distance of 3.0
    // exceeds 0.75 * P, about 2.36, so one step is taken down to about -1.64, which is within
    // range.
    for (const Case& c : cases) {
        const float r = Zine::getRadians(c.y, c.x, c.reference, c.k);
        EXPECT_NEAR(r, c.want, 1e-4) << c.y << "," << c.x << " ref " << c.reference;
    }
    EXPECT_FLOAT_EQ(Zine::getRadians(std::tan(1.5f), 1, -1.5f, 0.75f),
                    std::atan(std::tan(1.5f)) - P);

    // Any point lands within k * P of the reference, a whole number of steps away
    // from its arctangent.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1), ref(-300, 300);
    for (int t = 0; t < 2000; ++t) {
        const float y = u(rng), x = u(rng), reference = ref(rng);
        const float r = Zine::getRadians(y, x, reference, 0.75f);
        // The accepted range around the reference is 1.5 * P wide, more than one step, so stepping
        // cannot jump across it. The factor 1.0001 allows for float rounding over as many as about
        // 95 steps.
        ASSERT_LE(std::fabs(r - reference), 0.75f * P * 1.0001f);
        const float steps = (r - std::atan(y / x)) / P;
        ASSERT_NEAR(steps, std::round(steps), 1e-3);
    }
}

TEST(Zine, GetRadiansEndsOnHostileArguments) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(Zine::getRadians(nan, 1, 0, 0.75f)));
    // 0 * nan is NaN, which does not compare equal to 0, so x must not be handled as the vertical
    // case and the NaN has to reach the result.
    EXPECT_TRUE(std::isnan(Zine::getRadians(0, 0 * nan, 0, 0.75f)));
    // These would never come within k * P: the call ends instead of looping.
    EXPECT_FLOAT_EQ(Zine::getRadians(1, 1, inf, 0.75f), std::atan(1.0f));
    EXPECT_FLOAT_EQ(Zine::getRadians(1, 1, 0, -inf), std::atan(1.0f));
    // Reaching this reference would take about 3e29 steps, so the test asks for a finite result
    // and not for a particular one.
    const float far = Zine::getRadians(1, 1, 1e30f, 0.75f);
    EXPECT_TRUE(std::isfinite(far));
}

// Adds up in float on purpose: the correction is compared to within a few units in the last place,
// and a double sum could round differently over 8192 terms.
double sumOf(const qwxcWindowFunction<float, 0>& w) {
    float s = 0;
    for (int i = 0; i < w.size; ++i) s += w.coefficients[i];
    return s;
}

TEST(Window, HannAndHammingFollowTheirCosines) {
    const int n = 8192;
    qwxcWindowFunction<float, 0> hann(n, 1, 1.0f);
    qwxcWindowFunction<float, 0> hamming(n, 0, 2.0f);
    ASSERT_EQ(hann.size, n);
    for (int i = 0; i < n; ++i) {
        const double c = std::cos(kTwoPi * i / (n - 1));
        ASSERT_NEAR(hann.coefficients[i], 0.5 - 0.5 * c, 1e-7) << i;
        ASSERT_NEAR(hamming.coefficients[i], 2 * (0.54 - 0.46 * c), 2e-7) << i;
        // The zero end points have no reciprocal; they hold 1 instead, as checked after the loop.
        if (hann.coefficients[i] != 0.0f) {
            ASSERT_FLOAT_EQ(hann.reciprocals[i], 1.0f / hann.coefficients[i]);
        }
    }
    EXPECT_EQ(hann.coefficients[0], 0.0f);
    EXPECT_EQ(hann.coefficients[n - 1], 0.0f);
    EXPECT_EQ(hann.reciprocals[0], 1.0f);
    EXPECT_EQ(hann.reciprocals[n - 1], 1.0f);
    // The correction is size times amplitude over the coefficient sum. The Hann coefficients sum
    // to about n / 2, which gives 2; for Hamming the amplitude of 2 cancels out.
    EXPECT_NEAR(hann.correction, 2.0, 1e-3);
    EXPECT_FLOAT_EQ(hann.correction, float(n / sumOf(hann)));
    EXPECT_FLOAT_EQ(hamming.coefficients[0], 2 * 0.08f);
    EXPECT_NEAR(hamming.correction, 2.0 * n / sumOf(hamming), 1e-5);

    std::vector<float> data(n, 3.0f);
    hann.apply(data.data());
    for (int i = 0; i < n; i += 97) EXPECT_FLOAT_EQ(data[i], 3.0f * hann.coefficients[i]);
}

TEST(Window, SkewedBellFallsToZeroAtItsEnd) {
    const int n = 4096;
    qwxcWindowFunction<float, 0> w(n, 4, 1.0f);
    double peak = 0;
    int at = 0;
    for (int i = 0; i < n; ++i) {
        // The bell is defined on a reversed index, so it starts at about 5 * 0.01 = 0.05 and
        // reaches 0 at the last sample, where j is 0.
        const double j = n - 1 - i;
        ASSERT_NEAR(w.coefficients[i], 5 * (j / n) * std::pow(0.01, (j / n) * (j / n)), 1e-5) << i;
        if (w.coefficients[i] > peak) {
            peak = w.coefficients[i];
            at = i;
        }
    }
    EXPECT_NEAR(w.coefficients[0], 0.05, 1e-3);
    EXPECT_EQ(w.coefficients[n - 1], 0.0f);
    EXPECT_NEAR(peak, 0.9993, 1e-3);
    // With u = j / n the curve u * 0.01^(u * u) peaks where 2 * ln(100) * u * u = 1, so u is about
    // 0.3295. Counted from the front that is 0.6705, near index 2745 of 4096.
    EXPECT_NEAR(double(at) / n, 1.0 - 1.0 / std::sqrt(2 * std::log(100.0)), 2e-3);
}

TEST(Window, TriangleDetrendAndRectangle) {
    struct Case {
        int n;
        std::vector<float> want;
    };
    // Both sizes rise by 2 / n per sample. Size 4 reaches 1 at index 2 and does not return to 0,
    // while size 5 peaks at 2 * 2 / 5 = 0.8 and ends at 0.
    for (const Case& c : {Case{4, {0, 0.5f, 1, 0.5f}}, Case{5, {0, 0.4f, 0.8f, 0.4f, 0}}}) {
        qwxcWindowFunction<float, 0> w(c.n, 6, 1.0f);
        for (int i = 0; i < c.n; ++i) EXPECT_NEAR(w.coefficients[i], c.want[i], 1e-6) << c.n << ":" << i;
    }

    qwxcWindowFunction<float, 0> detrend(4, 5, 1.5f);
    std::vector<float> ramp = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(detrend.coefficients[i], 1.5f);
    // Type 5 subtracts the first sample and a slope of (last - first) / n per sample. Here that is
    // 3 / 4, so 0.25 per sample remains. The coefficients hold the amplitude 1.5, but the data is
    // not scaled by it.
    detrend.apply(ramp.data());
    EXPECT_EQ(ramp, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    std::vector<float> offsetRamp = {10, 12, 14, 16, 18};
    qwxcWindowFunction<float, 0> detrend5(5, 5, 1.0f);
    detrend5.apply(offsetRamp.data());
    // The offset of 10 disappears and the slope removed is 8 / 5, which leaves 0.4 per sample,
    // ending at 1.6.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(offsetRamp[i], 2.0 * i - 8.0 / 5 * i, 1e-5);

    // These type numbers, negative included, give a flat window at the amplitude. Size times
    // amplitude then equals the sum, 16 * 0.25 = 4, so the correction is exactly 1.
    for (int type : {2, 3, 7, -1}) {
        qwxcWindowFunction<float, 0> rect(16, type, 0.25f);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(rect.coefficients[i], 0.25f);
            EXPECT_EQ(rect.reciprocals[i], 4.0f);
        }
        EXPECT_EQ(rect.correction, 1.0f);
    }
}

}  // namespace

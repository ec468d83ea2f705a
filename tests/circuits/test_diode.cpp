// Diode clipper: templates, the curve against its formula, the table against the
// curve between entries, symmetric clipping, normalising, smoothing, and records
// whose curve cannot be built.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestUtil.h"
#include "circuits/qwxcDiode.h"

using namespace circuittest;

namespace {

DIODE_SET templ(int type) {
    DIODE_SET r;
    qwxcDiode<float, 0>::loadTemplate(type, r);
    return r;
}

DIODE_SET curve(float knee, float hardness, bool normalize = false) {
    DIODE_SET r = templ(1);
    r.knee = knee;
    r.hardness = hardness;
    r.normalize = normalize;
    return r;
}

// x up to the knee, knee + ln(1 + (x - knee) h) / h above it (knee for h = 0).
double formula(double knee, double h, double x) {
    if (x <= knee) return x;
    if (h == 0) return knee;
    return knee + std::log(1 + (x - knee) * h) / h;
}

template <typename P>
class DiodeTest : public ::testing::Test {};
TYPED_TEST_SUITE(DiodeTest, BothPrecisions);

constexpr double kStep = 30.0 / 8192;

}  // namespace

TEST(Diode, Templates) {
    const float expected[11][2] = {{0.48f, 25.0f}, {0.07f, 25.0f}, {2.8f, 10.0f}, {0.1f, 2.5f},
                                   {0.8f, 0.1f},   {0.4f, 0.02f},  {0.8f, 0.4f},  {1.6f, 25.0f},
                                   {0.5f, 2.5f},   {0.5f, 10.0f},  {1.6f, 25.0f}};
    for (int type = 1; type <= 11; ++type) {
        DIODE_SET r;
        r.normalize = true;
        r.reserved[5] = 3;
        qwxcDiode<float, 0>::loadTemplate(type, r);
        EXPECT_EQ(float(r.knee), expected[type - 1][0]);
        EXPECT_EQ(float(r.hardness), expected[type - 1][1]);
        EXPECT_FALSE(bool(r.normalize));
        EXPECT_EQ(int32_t(r.type), type);
        EXPECT_EQ(int32_t(r.reserved[5]), 3);
    }
    DIODE_SET r = curve(0.3f, 7.0f, true);
    qwxcDiode<float, 0>::loadTemplate(12, r);
    EXPECT_EQ(float(r.knee), 0.3f);
    EXPECT_EQ(float(r.hardness), 7.0f);
    EXPECT_FALSE(bool(r.normalize));
    EXPECT_EQ(int32_t(r.type), 12);
}

// The curve, and the clipper's table read between its entries and beyond 30.
TYPED_TEST(DiodeTest, TableFollowsTheCurve) {
    using T = typename TypeParam::Sample;
    struct Case {
        float knee, hardness;
    };
    for (const Case& c : {Case{0.07f, 25}, Case{2.8f, 10}, Case{0.4f, 0.02f}, Case{0.5f, 0}, Case{-0.2f, 3}}) {
        qwxcDiode<T, TypeParam::k> d;
        DIODE_SET r = curve(c.knee, c.hardness);
        d.setup(T(44100), &r, false);
        for (double x : {-1.5, 0.0, 0.05, 0.3, 1.0, 7.3, 29.0}) {
            const double want = x < 0 ? x : formula(c.knee, c.hardness, x);
            EXPECT_NEAR(double(d.transferFunction(T(x))), want, 1e-6 * std::max(1.0, std::fabs(want)))
                << c.knee << "/" << c.hardness << " at " << x;
        }
        // Linear interpolation error of a curve with |y''| <= h near the knee.
        for (double x : {0.5 * kStep, 100.5 * kStep, 4000.5 * kStep, 8190.5 * kStep}) {
            const double want = formula(c.knee, c.hardness, x);
            const double tol = 1e-6 + 4e-7 * std::fabs(want) + c.hardness * kStep * kStep / 8 + (std::fabs(x - c.knee) < kStep ? kStep : 0);
            EXPECT_NEAR(double(d.clip(T(x))), want, tol) << x;
            EXPECT_EQ(d.clip(T(-x)), -d.clip(T(x)));
        }
        const T last = d.table.rowPointers[0][8191], slope = last - d.table.rowPointers[0][8190];
        EXPECT_NEAR(double(d.clip(T(40))), double(last + slope * T((40 - 30 * 8191.0 / 8192) / kStep)), 1e-4);
    }
}

// Type 2 above its knee: 0.07 + 0.04 ln(1 + 25 (x - 0.07)), about 0.1975 at 1.
TYPED_TEST(DiodeTest, TypeTwoAtOne) {
    using T = typename TypeParam::Sample;
    qwxcDiode<T, TypeParam::k> d;
    DIODE_SET r = templ(2);
    d.setup(T(48000), &r, false);
    EXPECT_NEAR(double(d.clip(T(1))), 0.1975, 1e-4);
    EXPECT_NEAR(double(d.clip(T(-1))), -0.1975, 1e-4);
    EXPECT_NEAR(double(d.clip(T(0.05))), 0.05, 1e-7);
}

// Normalising scales the table to read 10 at its last entry; a curve that ends at 0
// has no such scale and stays as it is.
TYPED_TEST(DiodeTest, Normalize) {
    using T = typename TypeParam::Sample;
    for (int type : {1, 3, 6, 11}) {
        qwxcDiode<T, TypeParam::k> d;
        DIODE_SET r = templ(type);
        r.normalize = true;
        d.setup(T(44100), &r, false);
        EXPECT_NEAR(double(d.table.rowPointers[0][8191]), 10.0, 1e-5) << type;
        EXPECT_NEAR(double(d.clip(T(30 * 8191.0 / 8192))), 10.0, 1e-4) << type;
    }
    qwxcDiode<T, TypeParam::k> flat;
    DIODE_SET r = curve(0.0f, 0.0f, true);
    flat.setup(T(44100), &r, false);
    for (int i = 0; i < 8192; ++i) ASSERT_EQ(flat.table.rowPointers[0][i], T(0)) << i;
    EXPECT_EQ(flat.clip(T(3)), T(0));
}

// Entry i becomes the mean of entries i - w .. i + w (w = min(i, 10)) that exist, so
// the window never reaches before entry 0; the last ten entries continue entry 8181.
TYPED_TEST(DiodeTest, Smoothing) {
    using T = typename TypeParam::Sample;
    qwxcDiode<T, TypeParam::k> raw, smooth;
    DIODE_SET r = curve(0.02f, 25.0f);
    raw.setup(T(44100), &r, false);
    smooth.setup(T(44100), &r, true);
    const T* p = raw.table.rowPointers[0];
    const T* s = smooth.table.rowPointers[0];
    auto mean = [p](int i) {
        const int w = std::min(i, 10), hi = std::min(i + w, 8191);
        double sum = 0;
        for (int j = i - w; j <= hi; ++j) sum += double(p[j]);
        return sum / (hi - (i - w) + 1);
    };
    const double tol = std::is_same<T, float>::value ? 2e-6 : 1e-12;
    for (int i : {0, 1, 2, 5, 9, 10, 11, 40, 4000, 8181}) EXPECT_NEAR(double(s[i]), mean(i), tol) << i;
    EXPECT_EQ(s[0], p[0]);
    const double step = double(s[8181]) - double(s[8180]);
    for (int i = 8182; i < 8192; ++i) EXPECT_NEAR(double(s[i]), double(s[8181]) + (i - 8181) * step, 1e-5) << i;
    EXPECT_NEAR(double(smooth.table.upperSlope), step, 1e-6);
}

// A negative hardness takes the logarithm below 0 inside the range: the record's
// template (or the first one, for a type without template) is used instead.
TYPED_TEST(DiodeTest, CurveWithoutFiniteTableFallsBack) {
    using T = typename TypeParam::Sample;
    struct Case {
        int type;
        int fallbackType;
    };
    for (const Case& c : {Case{4, 4}, Case{0, 1}, Case{42, 1}}) {
        DIODE_SET r = curve(0.48f, -25.0f);
        r.type = c.type;
        qwxcDiode<T, TypeParam::k> hostile, reference;
        hostile.setup(T(44100), &r, c.type == 4);
        DIODE_SET want = templ(c.fallbackType);
        reference.setup(T(44100), &want, c.type == 4);
        for (int i = 0; i < 8192; ++i) {
            ASSERT_TRUE(std::isfinite(hostile.table.rowPointers[0][i]));
            ASSERT_EQ(hostile.table.rowPointers[0][i], reference.table.rowPointers[0][i]);
        }
    }
}

// Knee, hardness and its inverse are single-precision figures in both engines; only
// the table follows the sample type.
TEST(Diode, CurveFiguresAreSinglePrecisionInBothEngines) {
    for (int type = 1; type <= 11; ++type) {
        DIODE_SET r;
        qwxcDiode<float, 0>::loadTemplate(type, r);
        qwxcDiode<float, 0> f;
        qwxcDiode<double, 1> d;
        f.setup(44100.0f, &r, false);
        d.setup(44100.0, &r, false);
        for (double v : {double(d.kneeValue), double(d.hardnessValue), double(d.inverseHardness)})
            EXPECT_TRUE(isSingle(v)) << "type " << type << ": " << v;
        EXPECT_EQ(double(d.inverseHardness), double(f.inverseHardness)) << "type " << type;
    }
}

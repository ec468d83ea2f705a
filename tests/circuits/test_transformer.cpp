// Output transformer: the core's saturation scale, the bypass high pass, the small-
// signal band pass against its transfer function, saturation, supply sag, and
// records that fall back to their template.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestUtil.h"
#include "circuits/qwxcTransformer.h"

using namespace circuittest;

namespace {

constexpr double kFs = 44100.0;

TRANSFORMER_SET templ(int n) {
    TRANSFORMER_SET r;
    qwxcTransformer<float, 0>::loadTemplate(n, r);
    return r;
}

TRANSFORMER_SET custom(float matching) {
    TRANSFORMER_SET r;
    qwxcTransformer<float, 0>::loadTemplate2(matching, r);
    return r;
}

template <typename P>
class TransformerTest : public ::testing::Test {};
TYPED_TEST_SUITE(TransformerTest, BothPrecisions);

template <typename T, int k>
std::vector<double> run(qwxcTransformer<T, k>& tr, const std::vector<double>& x, double supply = 1.0) {
    std::vector<double> y;
    T before = 0;
    for (double v : x) y.push_back(double(tr.process(T(v), 0, T(supply), before)));
    return y;
}

std::vector<double> sine(double f, double amplitude, int n) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) x[size_t(i)] = amplitude * std::sin(2 * kPi * f * i / kFs);
    return x;
}

}  // namespace

TEST(Transformer, TemplatesWriteTheirFieldsOnly) {
    TRANSFORMER_SET r;
    r.reserved[3] = 77;
    qwxcTransformer<double, 1>::loadTemplate(7, r);
    EXPECT_EQ(int32_t(r.type), 7);
    EXPECT_EQ(float(r.primaryHighPass), 10.0f);
    EXPECT_EQ(float(r.secondaryLowPass), 12000.0f);
    EXPECT_EQ(float(r.directContribution), 0.05f);
    EXPECT_EQ(float(r.matching), -1.0f);
    EXPECT_EQ(float(r.fluxLeakage), 0.0003f);
    EXPECT_EQ(int32_t(r.reserved[3]), 77);
    qwxcTransformer<double, 1>::loadTemplate2(0.3f, r);
    EXPECT_EQ(int32_t(r.type), -1);
    EXPECT_EQ(float(r.matching), 0.3f);
    EXPECT_EQ(float(r.fluxLeakage), 0.0003f);
}

// A = 9000 e^(6 (m - 0.5)) for a matching above 0, else 3000 n; x20 with headroom.
// A custom transformer without a matching takes 0.01, the panel's lowest.
TYPED_TEST(TransformerTest, CoreScale) {
    using T = typename TypeParam::Sample;
    struct Case {
        TRANSFORMER_SET record;
        bool boost;
        double A;
    };
    const Case cases[] = {
        {templ(3), false, 9000},
        {templ(5), false, 15000},
        {templ(3), true, 180000},
        {custom(0.5f), false, 9000},
        {custom(0.25f), false, 9000 * std::exp(-1.5)},
        {custom(1.0f), true, 20 * 9000 * std::exp(3.0)},
        {custom(0.0f), false, 9000 * std::exp(6 * (0.01 - 0.5))},
        {custom(-1.0f), false, 9000 * std::exp(6 * (0.01 - 0.5))},
    };
    for (const Case& c : cases) {
        qwxcTransformer<T, TypeParam::k> tr;
        TRANSFORMER_SET r = c.record;
        tr.setup(T(kFs), &r, c.boost, 0.0f);
        EXPECT_NEAR(double(tr.amplitude), c.A, c.A * 1e-6) << "type " << int32_t(r.type) << " matching "
                                                             << float(r.matching);
        EXPECT_FALSE(tr.bypass);
        // The table holds A atan(x / A) over 0..8A, checked between its entries, up to
        // where the curve passes 190000 and the table goes on as a straight line.
        // (Single precision: the table's arguments are accumulated step by step.)
        const double step = 8 * c.A / 2048;
        const double tol = (std::is_same<T, float>::value ? 1e-5 : 2e-6) * c.A;
        for (double x : {0.37 * step, 100.5 * step, 1000.5 * step, 2046.5 * step}) {
            const double want = c.A * std::atan(x / c.A);
            if (c.A * std::atan((x + step) / c.A) > 190000) break;
            EXPECT_NEAR(double(tr.table.lookupUpValue(T(x), 0)), want, tol) << x;
        }
    }
}

// Type 0: a first-order 20 Hz high pass, y = b0 (x - x1) + p y1, whatever else the record holds.
TYPED_TEST(TransformerTest, TypeZeroIsTheBypassHighPass) {
    using T = typename TypeParam::Sample;
    TRANSFORMER_SET r = templ(0);
    r.matching = 0.0f;
    r.directContribution = 0.9f;
    r.primaryHighPass = 3000.0f;
    qwxcTransformer<T, TypeParam::k> tr;
    tr.setup(T(kFs), &r, true, 1.0f);
    EXPECT_TRUE(tr.bypass);
    const double p = std::exp(-6.283 * 20 / kFs), b0 = (1 + p) / 2;
    double x1 = 0, y1 = 0;
    T before = T(42);
    for (int n = 0; n < 5000; ++n) {
        const double x = (n % 700 < 350) ? 1.0 : -0.5;
        const double want = b0 * (x - x1) + p * y1;
        x1 = x;
        y1 = want;
        ASSERT_NEAR(double(tr.process(T(x), 0, T(0), before)), want, 1e-5) << n;
    }
    EXPECT_EQ(before, T(42));
}

// Below saturation: H = HPprimary(f) (direct + lambda (1 - z^-1) / (1 - lambda z^-1)) LPsecondary(f).
TYPED_TEST(TransformerTest, SmallSignalBandPass) {
    using T = typename TypeParam::Sample;
    for (double fs : {44100.0, 96000.0}) {
        qwxcTransformer<T, TypeParam::k> tr;
        TRANSFORMER_SET r = templ(3);
        tr.setup(T(fs), &r, false, 0.0f);
        const double lambda = std::pow(1.0 - 0.0003, 44100.0 / fs);
        EXPECT_NEAR(double(tr.leakFactor), lambda, 1e-7);
        for (double f : {30.0, 300.0, 3000.0, 12000.0}) {
            T before = 0;
            const cplx got = sineGain(f, fs, 0.5, int(fs), [&](double x) { return tr.process(T(x), 0, T(1), before); }, 40);
            const cplx z = zInv(f, fs);
            const auto& s = tr.secondaryFilter;
            const cplx lp = (double(s.nb0) + z * (double(s.nb1) + z * double(s.nb2))) /
                            (1.0 + z * (double(s.na1) + z * double(s.na2)));
            const cplx core = lambda * (1.0 - z) / (1.0 - lambda * z);
            const cplx want = highPass1(10, f, fs) * (0.05 + core) * lp;
            EXPECT_NEAR(std::abs(got), std::abs(want), 2e-3 * std::abs(want)) << f << " Hz at " << fs;
            EXPECT_NEAR(std::arg(got / want), 0.0, 3e-3) << f << " Hz at " << fs;
        }
    }
}

// Low frequencies build the most flux and saturate first; the headroom boost moves
// saturation twenty times higher; a lower matching saturates earlier.
TYPED_TEST(TransformerTest, Saturation) {
    using T = typename TypeParam::Sample;
    auto gainAt = [](TRANSFORMER_SET r, bool boost, double f, double amplitude) {
        qwxcTransformer<T, TypeParam::k> tr;
        tr.setup(T(kFs), &r, boost, 0.0f);
        T before = 0;
        return std::abs(sineGain(f, kFs, amplitude, 44100, [&](double x) { return tr.process(T(x), 0, T(1), before); }));
    };
    const double quiet = gainAt(custom(0.25f), false, 30, 0.01);
    const double loud = gainAt(custom(0.25f), false, 30, 40);
    EXPECT_LT(loud, 0.5 * quiet);
    const double high = gainAt(custom(0.25f), false, 3000, 0.01);
    EXPECT_NEAR(gainAt(custom(0.25f), false, 3000, 40), high, 0.01 * high);
    EXPECT_NEAR(gainAt(custom(0.25f), true, 30, 40), quiet, 0.05 * quiet);
    EXPECT_LT(gainAt(custom(0.1f), false, 30, 40), loud);
    // A custom record that lost its matching still saturates (as 0.01 does).
    EXPECT_NEAR(gainAt(custom(0.0f), false, 30, 40), gainAt(custom(0.01f), false, 30, 40), 1e-9);
    EXPECT_LT(gainAt(custom(0.0f), false, 30, 40), 0.5 * gainAt(custom(0.0f), false, 30, 0.01));
}

// Drive = x (1 - (1 - supply) sag): an empty supply with sag 0.5 halves the signal.
TYPED_TEST(TransformerTest, SupplySag) {
    using T = typename TypeParam::Sample;
    TRANSFORMER_SET r = templ(3);
    qwxcTransformer<T, TypeParam::k> full, empty;
    full.setup(T(kFs), &r, false, 0.5f);
    empty.setup(T(kFs), &r, false, 0.5f);
    const std::vector<double> x = sine(220, 1.0, 4000);
    std::vector<double> halfX;
    for (double v : x) halfX.push_back(0.5 * v);
    const std::vector<double> a = run(full, halfX, 1.0);
    const std::vector<double> b = run(empty, x, 0.0);
    for (size_t n = 0; n < x.size(); ++n) ASSERT_NEAR(a[n], b[n], 1e-6) << n;

    // The output is the secondary low pass of the signal handed out before it.
    qwxcTransformer<T, TypeParam::k> tr;
    tr.setup(T(kFs), &r, false, 0.0f);
    const auto& s = tr.secondaryFilter;
    double u1 = 0, u2 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < 2000; ++n) {
        T before = 0;
        const double y = double(tr.process(T(3 * std::sin(0.1 * n)), 1, T(1), before));
        const double u = double(before);
        const double want = double(s.nb0) * u + double(s.nb1) * u1 + double(s.nb2) * u2 - double(s.na1) * y1 -
                            double(s.na2) * y2;
        u2 = u1;
        u1 = u;
        y2 = y1;
        y1 = want;
        ASSERT_NEAR(y, want, 1e-5 * (1 + std::fabs(want))) << n;
    }
}

// Records whose leakage, direct share or core scale cannot work fall back to the
// template of their type; the output stays finite.
TYPED_TEST(TransformerTest, UnusableRecordsFallBack) {
    using T = typename TypeParam::Sample;
    struct Case {
        TRANSFORMER_SET record;
        TRANSFORMER_SET fallback;
    };
    std::vector<Case> cases;
    TRANSFORMER_SET r = templ(4);
    r.fluxLeakage = -0.5f;
    cases.push_back({r, templ(4)});
    r = templ(4);
    r.fluxLeakage = 3.0f;
    cases.push_back({r, templ(4)});
    r = templ(2);
    r.directContribution = 1e30f;
    cases.push_back({r, templ(2)});
    r = templ(2);
    r.matching = 1e6f;
    cases.push_back({r, templ(2)});
    r = custom(80.0f);
    cases.push_back({r, custom(0.5f)});
    r = templ(-7);
    cases.push_back({r, custom(0.5f)});

    const std::vector<double> x = sine(55, 2.0, 3000);
    for (Case& c : cases) {
        qwxcTransformer<T, TypeParam::k> hostile, reference;
        hostile.setup(T(kFs), &c.record, false, 0.2f);
        reference.setup(T(kFs), &c.fallback, false, 0.2f);
        EXPECT_EQ(hostile.amplitude, reference.amplitude);
        const std::vector<double> a = run(hostile, x, 0.7);
        const std::vector<double> b = run(reference, x, 0.7);
        for (size_t n = 0; n < x.size(); ++n) {
            ASSERT_TRUE(std::isfinite(a[n]));
            ASSERT_EQ(a[n], b[n]);
        }
    }
    // A stored leakage of 0 means the default.
    TRANSFORMER_SET zeroLeak = templ(3);
    zeroLeak.fluxLeakage = 0.0f;
    qwxcTransformer<T, TypeParam::k> tr;
    tr.setup(T(kFs), &zeroLeak, false, 0.0f);
    EXPECT_NEAR(double(tr.leakFactor), 1.0 - 0.0003, 1e-7);
}

// The direct share works within 0 and the page's top, 0.25; the record keeps its value.
TYPED_TEST(TransformerTest, DirectShareKeepsThePageTop) {
    using T = typename TypeParam::Sample;
    const struct {
        float stored, works;
    } cases[] = {{0.05f, 0.05f}, {0.25f, 0.25f}, {0.0f, 0.0f}, {100.05f, 0.25f}, {1000.0f, 0.25f}, {-3.0f, 0.0f}};
    for (const auto& c : cases) {
        TRANSFORMER_SET r = templ(3);
        r.directContribution = c.stored;
        qwxcTransformer<T, TypeParam::k> tr;
        tr.setup(T(kFs), &r, false, 0.3f);
        EXPECT_EQ(tr.direct, c.works) << c.stored;
        EXPECT_EQ(r.directContribution.raw(), c.stored);
        EXPECT_EQ(tr.amplitude, 9000.0f) << c.stored;  // the record's own core, no template
    }
}

// The core's scale, its inverse and the leak factor are single-precision figures in
// both engines, so the mix-down engine's core is the real-time engine's core.
TEST(Transformer, CoreFiguresAreSinglePrecisionInBothEngines) {
    for (double fs : {44100.0, 48000.0, 96000.0}) {
        for (const TRANSFORMER_SET& c : {templ(3), custom(0.25f), custom(0.8f)}) {
            TRANSFORMER_SET a = c, b = c;
            a.directContribution = b.directContribution = 0.07f;
            qwxcTransformer<float, 0> f;
            qwxcTransformer<double, 1> d;
            f.setup(float(fs), &a, false, 0.3f);
            d.setup(fs, &b, false, 0.3f);
            const float matching = c.matching;
            for (double v : {double(d.amplitude), double(d.inverseAmplitude), double(d.leakFactor), double(d.direct),
                             double(d.sagAmount)})
                EXPECT_TRUE(isSingle(v)) << v << " at " << fs << " Hz, matching " << matching;
            EXPECT_EQ(double(d.amplitude), double(f.amplitude));
            EXPECT_EQ(double(d.inverseAmplitude), double(f.inverseAmplitude));
            EXPECT_EQ(double(d.leakFactor), double(f.leakFactor));
        }
    }
}

TYPED_TEST(TransformerTest, ProcessAllocatesNothing) {
    using T = typename TypeParam::Sample;
    TRANSFORMER_SET r = templ(3);
    qwxcTransformer<T, TypeParam::k> tr;
    tr.setup(T(kFs), &r, false, 0.3f);
    NoAllocations guard;
    T before = 0, sum = 0;
    for (int n = 0; n < 1000; ++n) sum += tr.process(T(std::sin(0.01 * n)), n & 1, T(0.9), before);
    EXPECT_EQ(guard.allocations(), 0);
    EXPECT_TRUE(std::isfinite(sum));
}

// Half-band filter: its coefficient table against the elliptic design it comes from,
// its measured response against H(z) = (A(z^2) + z^-1 B(z^2)) / 2, channel
// separation and the denormal flush.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "SignalHelpers.h"
#include "filters/qwxcHalfBandFilter.h"

namespace {

using sigtest::kPi;

// The two-path elliptic half-band design for n coefficients and transition band t.
std::vector<double> ellipticCoefficients(int n, double t) {
    // t must lie strictly between 0 and 0.5. For t = 0.1 the tangent is tan(36°) = 0.7265, so k is
    // 0.528, kp 0.9216 and q about 0.0204.
    const double k = std::pow(std::tan((1 - 2 * t) * kPi / 4), 2);
    const double kp = std::pow(1 - k * k, 0.25);
    const double e = 0.5 * (1 - kp) / (1 + kp);
    const double q = e + 2 * std::pow(e, 5) + 15 * std::pow(e, 9) + 150 * std::pow(e, 13);
    std::vector<double> out;
    for (int i = 1; i <= n; ++i) {
        double num = 0;
        for (int m = 0;; ++m) {
            // The exponent m * (m + 1) grows quadratically while q stays below 1, so the terms
            // shrink quickly and the loop needs no counter limit; the 1e-100 cut lies far below
            // double precision.
            const double term = (m % 2 ? -1 : 1) * std::pow(q, m * (m + 1)) * std::sin((2 * m + 1) * i * kPi / (2 * n + 1));
            num += term;
            if (std::fabs(term) <= 1e-100) break;
        }
        num *= std::pow(q, 0.25);
        // The series is usually written as 1 plus twice the sum, under a numerator with a factor
        // 2. Halving both gives this 0.5 start, so the loop adds plain terms.
        double den = 0.5;
        for (int m = 1;; ++m) {
            const double term = (m % 2 ? -1 : 1) * std::pow(q, m * m) * std::cos(2 * m * i * kPi / (2 * n + 1));
            den += term;
            if (std::fabs(term) <= 1e-100) break;
        }
        const double w = num / den;
        const double x = std::sqrt((1 - w * w * k) * (1 - w * w / k)) / (1 + w * w);
        // Worked through for n = 2, t = 0.1, i = 1: num is 0.2220, den 0.4937, w 0.4497, x 0.6175,
        // and the coefficient (1 - 0.6175) / (1 + 0.6175) = 0.2365.
        out.push_back((1 - x) / (1 + x));
    }
    return out;
}

std::vector<double> coefficientsOf(const qwxcAllPassCascade<double, 1>& c) {
    std::vector<double> v;
    for (const auto& s : c.sections) v.push_back(s.coefficient);
    return v;
}

TEST(HalfBand, TableRowsAreTheEllipticDesigns) {
    struct Row {
        int order;
        bool steep;
        double t;
    };
    const Row rows[] = {{4, false, 0.1},  {6, false, 0.05}, {8, false, 0.05}, {10, false, 0.05},
                        {12, false, 0.05}, {4, true, 0.05},  {6, true, 0.01},  {8, true, 0.01},
                        {10, true, 0.01},  {12, true, 0.01}, {2, false, 0.1}};
    for (const Row& r : rows) {
        const std::vector<double> c = ellipticCoefficients(r.order, r.t);
        qwxcHalfBandFilter<double, 1> hb;
        hb.reset(r.order, r.steep);
        const std::vector<double> a = coefficientsOf(*hb.branchA), b = coefficientsOf(*hb.branchB);
        // The assertion stops the test here on a wrong section count, because the loop below
        // indexes both branch vectors without a bounds check.
        ASSERT_EQ(int(a.size() + b.size()), r.order);
        EXPECT_EQ(hb.branchA->sectionCount, r.order / 2);
        for (int i = 0; i < r.order; ++i) {
            // The design's coefficients are dealt out alternately: even indices go to branch A and
            // odd ones to branch B, so c[3] is b[1].
            const double got = i % 2 == 0 ? a[i / 2] : b[i / 2];
            EXPECT_NEAR(got, c[i], 1e-13) << "order " << r.order << (r.steep ? " steep" : "") << " #" << i;
        }
        // The float instance holds the nearest floats.
        qwxcHalfBandFilter<float, 0> hf;
        hf.reset(r.order, r.steep);
        // Exact equality is intended: the double coefficient rounded to float has to be the very
        // value the float instance runs with.
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(hf.branchA->sections[i].coefficient, float(a[i]));
    }
    // Orders without a row take the last one, whatever steep says.
    for (auto [order, steep] : {std::pair{5, true}, {3, false}, {14, false}, {0, true}}) {
        qwxcHalfBandFilter<double, 1> hb;
        hb.reset(order, steep);
        // These are the two coefficients of the order 2, t = 0.1 design, one section per branch.
        // Comparing whole vectors also pins the number of sections.
        EXPECT_EQ(coefficientsOf(*hb.branchA), std::vector<double>{0.2364710209968922});
        EXPECT_EQ(coefficientsOf(*hb.branchB), std::vector<double>{0.7145421497126001});
    }
    qwxcHalfBandFilter<double, 1> plain, steep;
    plain.reset(4, false);
    steep.reset(4, true);
    EXPECT_NE(coefficientsOf(*plain.branchA), coefficientsOf(*steep.branchA));
}

// |H| in dB of the half-band filter from its branch coefficients.
double halfBandDb(const std::vector<double>& a, const std::vector<double>& b, double f) {
    // f is in cycles per sample, so z^-1 turns by 2 pi f and z^-2 by twice that angle.
    const std::complex<double> z2 = std::polar(1.0, -4 * kPi * f), z1 = std::polar(1.0, -2 * kPi * f);
    auto branch = [&](const std::vector<double>& c) {
        std::complex<double> h = 1;
        // Each factor is an all-pass in z^-2 with magnitude 1. Attenuation therefore comes only
        // from the phase difference between the branches when they are summed.
        for (double v : c) h *= (v + z2) / (1.0 + v * z2);
        return h;
    };
    return 20 * std::log10(std::abs(0.5 * (branch(a) + z1 * branch(b))));
}

// Each call builds a new filter, so no state carries over from one test frequency to the next.
// Channel 1 is driven here, while the impulse test drives channel 0.
template <typename T, int k>
double measureDb(int order, bool steep, double f) {
    qwxcHalfBandFilter<T, k> hb;
    hb.reset(order, steep);
    const std::vector<double> x = sigtest::sine(f, 12000);
    std::vector<double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) y[n] = double(hb.process(T(x[n]), 1));
    return sigtest::sineLevelDb(y, f, 4000);
}

TEST(HalfBand, PassAndStopBandsMeasuredWithSines) {
    qwxcHalfBandFilter<double, 1> hb;
    hb.reset(4, false);
    const std::vector<double> a = coefficientsOf(*hb.branchA), b = coefficientsOf(*hb.branchB);
    // At a quarter of the rate z^-2 is -1, so each section gives -1 and the two sections of a
    // branch multiply to 1. With z^-1 = -j the sum is |1 - j| / 2 = 0.7071, or -3.0103 dB,
    // whatever the coefficients are.
    EXPECT_NEAR(halfBandDb(a, b, 0.25), -3.0103, 1e-3);
    for (double f : {0.01, 0.1, 0.2, 0.25, 0.3, 0.35, 0.45}) {
        const double want = halfBandDb(a, b, f);
        const double gotD = measureDb<double, 1>(4, false, f);
        const double gotF = measureDb<float, 0>(4, false, f);
        if (f <= 0.25) {
            EXPECT_NEAR(gotD, want, 1e-3) << f;
            EXPECT_NEAR(gotF, want, 1e-3) << f;
        } else {
            // Stop band from 0.3 of the rate on: at least 70 dB down.
            EXPECT_LT(gotD, -70.0) << f;
            // The float filter is held to the limit alone. -70 dB is an amplitude near 0.0003, the
            // remainder of two almost cancelling branches, so rounding weighs far more here than
            // in the pass band.
            EXPECT_LT(gotF, -70.0) << f;
            EXPECT_NEAR(gotD, want, 0.5) << f;
        }
    }
    // Pass band up to 0.2 of the rate: ripple far below 0.01 dB.
    for (double f : {0.02, 0.08, 0.15, 0.2}) EXPECT_NEAR((measureDb<double, 1>(4, false, f)), 0.0, 1e-3) << f;

    // Constant input settles at 1.
    qwxcHalfBandFilter<float, 0> dc;
    dc.reset(4, false);
    float y = 0;
    for (int i = 0; i < 500; ++i) y = dc.process(1.0f, 0);
    EXPECT_NEAR(y, 1.0f, 1e-6);
    // A steep row keeps its own stop band.
    EXPECT_LT((measureDb<double, 1>(8, true, 0.26)), -69.0);
}

// Exact zero does not count as tiny: a flushed state is what the decay should end in, and only
// nonzero values under the flush limit are rejected.
template <typename T>
bool tiny(T v) {
    return v != T(0) && std::fabs(v) < qwxFlushLimit<T>::value;
}

// One impulse enters channel 0 and then silence, while channel 1 gets zeros in every pass. The
// function returns void because the ASSERT macros leave it with a plain return.
template <typename T, int k>
void expectNoDenormals() {
    qwxcHalfBandFilter<T, k> hb;
    hb.reset(4, false);
    int zeros = 0;
    for (int n = 0; n < 40000; ++n) {
        const T y = hb.process(n == 0 ? T(1) : T(0), 0);
        // Every recursive value stays clear of the denormal range.
        for (const auto* branch : {hb.branchA.get(), hb.branchB.get()}) {
            // y0[0] is the recursive state of channel 0, checked after every sample because a
            // decaying value could cross the limit at any step.
            for (const auto& s : branch->sections) ASSERT_FALSE(tiny(s.y0[0])) << n;
        }
        ASSERT_FALSE(tiny(hb.lastB[0])) << n;
        if (y == T(0)) ++zeros;
        // The other channel stays exactly silent.
        ASSERT_EQ(hb.process(T(0), 1), T(0));
    }
    // Reaching exact zero output, not merely a small one, shows that the decay was cut off inside
    // the 40000 samples.
    EXPECT_GT(zeros, 1000);
    EXPECT_EQ(hb.lastB[0], T(0));
    EXPECT_EQ(hb.lastB[1], T(0));
}

TEST(HalfBand, DecayEndsInExactZerosAndChannelsStayApart) {
    expectNoDenormals<float, 0>();
    expectNoDenormals<double, 1>();
}

}  // namespace

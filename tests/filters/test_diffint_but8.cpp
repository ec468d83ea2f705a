// Differentiator/integrator factors and steps; the fixed eight-pole low pass against
// its own transfer function.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SignalHelpers.h"
#include "filters/but8pole025.h"
#include "filters/qwxcDiffint.h"
#include "tests/support/Precisions.h"

namespace {

template <typename T_, int k_>
using Prec = vlxtest::Precision<T_, k_>;

template <typename P>
class DiffintTest : public ::testing::Test {};
using Precisions = vlxtest::BothPrecisions;
TYPED_TEST_SUITE(DiffintTest, Precisions);

TYPED_TEST(DiffintTest, FactorsAreReferredTo44100) {
    using T = typename TypeParam::T;
    struct Case {
        double rate, up, down, slow, fast;
    };
    const Case cases[] = {
        {44100, 1, 1, 0.9997, 0.999},
        {88200, 2, 0.5, std::sqrt(0.9997), std::sqrt(0.999)},
        {48000, 48000 / 44100.0, 44100 / 48000.0, std::pow(0.9997, 44100 / 48000.0), std::pow(0.999, 44100 / 48000.0)},
    };
    for (const Case& c : cases) {
        qwxcDiffint<T, TypeParam::k> d;
        d.reset(T(c.rate), T(10), T(20000));
        EXPECT_NEAR(double(d.rateUp), c.up, 1e-7) << c.rate;
        EXPECT_NEAR(double(d.rateDown), c.down, 1e-7);
        EXPECT_NEAR(double(d.slowLeak), c.slow, 1e-7);
        EXPECT_EQ(d.slowLeak2, d.slowLeak);
        EXPECT_NEAR(double(d.fastLeak), c.fast, 1e-7);
    }
    qwxcDiffint<T, TypeParam::k> d;
    d.reset(T(44100), T(10), T(30000));
    EXPECT_NEAR(double(d.lowPass.freq), 21609.0, 1e-3);
    EXPECT_EQ(d.lowPass.type, 4);
    EXPECT_EQ(d.highPass.type, 5);
    EXPECT_NEAR(double(d.highPass.freq), 10.0, 1e-6);
}

TYPED_TEST(DiffintTest, StepsOnKnownSignals) {
    using T = typename TypeParam::T;
    qwxcDiffint<T, TypeParam::k> d;
    d.reset(T(44100), T(10), T(20000));
    // A constant 1 into the slow-leak integrator approaches 0.9997 / (1 - 0.9997).
    T acc = 0;
    for (int i = 0; i < 100000; ++i) acc = d.integrate(T(1), 0, d.slowLeak);
    EXPECT_NEAR(double(acc), 0.9997 / 0.0003, 0.5);
    EXPECT_EQ(d.accumulator[1], T(0));

    // A reset clears the memories: the first derivative is x times rate up.
    d.reset(T(88200), T(10), T(20000));
    EXPECT_EQ(d.accumulator[0], T(0));
    EXPECT_EQ(d.differentiate(T(0.25), 1), T(0.5));

    // The scaled derivative of a sine has the same amplitude at every rate.
    for (double rate : {44100.0, 96000.0}) {
        d.reset(T(rate), T(10), T(20000));
        const double f = 1000.0;
        double peak = 0;
        for (int n = 0; n < int(rate / 10); ++n) {
            const T y = d.differentiate(T(std::sin(2 * sigtest::kPi * f * n / rate)), 0);
            if (n > 0) peak = std::max(peak, std::fabs(double(y)));
        }
        EXPECT_NEAR(peak, 2 * sigtest::kPi * f / 44100, 2e-3) << rate;
    }
}

const std::vector<double> kBut8B = {1, 8, 28, 56, 70, 56, 28, 8, 1};
// Denominator 1 - sum of a_j z^-j with the output weights, newest first.
const std::vector<double> kBut8A = {1,          -3.9837842732, 7.5362341101, -8.5998150648, 6.4001540603,
                                    -3.1560252607, 1.0016965796, -0.1863424777, 0.0155076153};

double but8Db(double f) {
    std::vector<double> b = kBut8B;
    for (double& v : b) v /= but8pole025::gain;
    return sigtest::rationalDb(b, kBut8A, f);
}

TEST(But8pole025, ImpulseAndDcGain) {
    but8pole025 f;
    EXPECT_EQ(f.process(9266.871417, 0), 1.0);
    // The other channel is untouched.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(f.inputs[1][i], 0.0);
        EXPECT_EQ(f.outputs[1][i], 0.0);
    }
    but8pole025 dc;
    double y = 0;
    for (int i = 0; i < 2000; ++i) y = dc.process(1.0, 1);
    EXPECT_NEAR(y, 1.0, 1e-9);
    EXPECT_NEAR(but8Db(0), 0.0, 1e-6);
}

TEST(But8pole025, MeasuredResponseFollowsItsTransferFunction) {
    // -3 dB at an eighth of the rate, about -61 dB at a quarter.
    EXPECT_NEAR(but8Db(0.125), -3.0, 0.05);
    EXPECT_NEAR(but8Db(0.25), -61.0, 1.0);
    for (double f : {0.01, 0.05, 0.1, 0.125, 0.15, 0.2, 0.25, 0.3}) {
        but8pole025 filter;
        const std::vector<double> x = sigtest::sine(f, 8000);
        std::vector<double> y(x.size());
        for (size_t n = 0; n < x.size(); ++n) y[n] = filter.process(x[n], 0);
        EXPECT_NEAR(sigtest::sineLevelDb(y, f, 2000), but8Db(f), 0.01) << f;
    }
}

}  // namespace

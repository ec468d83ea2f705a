// Diode gate: the coefficient sets against the network's corner and divider gain,
// the follower's rise and fall, the gate on quiet and loud sines, and records that
// silence it, clamp it or fall back to the template.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestUtil.h"
#include "circuits/qwxcDiodeGate.h"

using namespace circuittest;

namespace {

constexpr double kFs = 44100.0;

DIODEGATE_SET templ(float pot) {
    DIODEGATE_SET r{};
    qwxcDiodeGate<float, 0>::loadTemplate(&r, -1);
    r.potPosition = pot;
    return r;
}

// Corner and linear gain of a first-order low-pass set: pole = exp(-6.283 f / fs),
// b0 = g (1 - pole) / 1.12.
template <typename C>
double cornerOf(const C& c, double fs) {
    return -std::log(double(c.pole)) * fs / 6.283;
}
template <typename C>
double gainOf(const C& c) {
    return double(c.b0) * 1.12 / (1.0 - double(c.pole));
}

template <typename P>
class DiodeGateTest : public ::testing::Test {};
TYPED_TEST_SUITE(DiodeGateTest, BothPrecisions);

}  // namespace

TEST(DiodeGate, Template) {
    DIODEGATE_SET r{};
    r.reserved[2] = 5;
    qwxcDiodeGate<float, 0>::loadTemplate(&r, 7);
    EXPECT_EQ(float(r.R1), 1680000.0f);
    EXPECT_EQ(float(r.R2), 1000000.0f);
    EXPECT_EQ(float(r.potPosition), 0.0f);
    EXPECT_EQ(float(r.C), 1e-9f);
    EXPECT_EQ(float(r.controlGainDb), 0.0f);
    EXPECT_EQ(float(r.riseHz), 1000.0f);
    EXPECT_EQ(float(r.fallHz), 10.0f);
    EXPECT_EQ(float(r.r1LevelDb), 0.0f);
    EXPECT_EQ(int32_t(r.reserved[2]), 5);
}

// Set i: diode at 0.001 i volts, Rt = Rp || rd, corner 1 / (2 pi Rt C), gain R1 / (Rt + R1).
TYPED_TEST(DiodeGateTest, CoefficientSets) {
    using T = typename TypeParam::Sample;
    struct Case {
        float pot;
        int set;
        double corner, gain;
    };
    const double par150 = 1.0 / (1.0 / 626866.0 + 1.0 / 2750000.0);  // diode halfway between 0.1 and 0.2 V
    const Case cases[] = {
        {10, 0, 267, 0.738},
        {10, 499, 16200, 0.994},
        {10, 150, 1.0 / (6.283185 * par150 * 1e-9), 1680000 / (par150 + 1680000)},
        {3, 0, 10700, 0.991},
        {3, 499, 0.49 * kFs, 0.996},
        {15, 0, 267, 0.738},  // beyond the end: as 10
    };
    for (const Case& c : cases) {
        qwxcDiodeGate<T, TypeParam::k> gate;
        DIODEGATE_SET r = templ(c.pot);
        gate.setup(float(kFs), &r);
        EXPECT_NEAR(cornerOf(gate.sets[c.set], kFs), c.corner, 0.01 * c.corner) << c.pot << "/" << c.set;
        EXPECT_NEAR(gainOf(gate.sets[c.set]), c.gain, 0.002) << c.pot << "/" << c.set;
        EXPECT_NEAR(double(gate.sets[c.set].b1), 0.12 * double(gate.sets[c.set].b0), 1e-7 * double(gate.sets[c.set].b0));
    }
    // Position 0 is 0.0025 R2; below 0 behaves as 0.
    qwxcDiodeGate<T, TypeParam::k> a, b;
    DIODEGATE_SET r0 = templ(0), rNeg = templ(-4);
    a.setup(float(kFs), &r0);
    b.setup(float(kFs), &rNeg);
    const double Rp = 1.0 / (1.0 / 1680000 + 1.0 / 2500.0), Rt = 1.0 / (1.0 / Rp + 1.0 / 12000000);
    EXPECT_NEAR(gainOf(a.sets[0]), 1680000 / (Rt + 1680000), 1e-4);
    EXPECT_EQ(a.sets[0].pole, b.sets[0].pole);
}

// Rising control uses the 1 kHz triple, falling the 10 Hz one: the envelope of a
// step reaches 1 - 1/e after about fs / (2 pi f) samples either way.
TYPED_TEST(DiodeGateTest, FollowerRiseAndFall) {
    using T = typename TypeParam::Sample;
    qwxcDiodeGate<T, TypeParam::k> gate;
    DIODEGATE_SET r = templ(5);
    gate.setup(float(kFs), &r);
    const double level = 0.3;  // 300 after the control gain of 1000
    int n = 0;
    while (double(gate.envelope[0]) < (1 - std::exp(-1.0)) * 300 && n < 1000) {
        gate.process(T(0), T(level), 0);
        ++n;
    }
    EXPECT_NEAR(n, kFs / (6.283 * 1000), 2);
    for (int i = 0; i < 2000; ++i) gate.process(T(0), T(level), 0);
    EXPECT_NEAR(double(gate.envelope[0]), 300, 0.5);
    n = 0;
    while (double(gate.envelope[0]) > std::exp(-1.0) * 300 && n < 5000) {
        gate.process(T(0), T(0), 0);
        ++n;
    }
    EXPECT_NEAR(n, kFs / (6.283 * 10), 10);
    EXPECT_EQ(gate.envelope[1], T(0));
}

// Fed with the signal as its control, the gate dulls a quiet sine (set 0) and
// opens for a loud one (set 499): each measured gain is that set's first-order response.
TYPED_TEST(DiodeGateTest, QuietAndLoudSines) {
    using T = typename TypeParam::Sample;
    qwxcDiodeGate<T, TypeParam::k> gate;
    DIODEGATE_SET r = templ(10);
    gate.setup(float(kFs), &r);
    const double f = 4410;
    for (int set : {0, 499}) {
        const double amplitude = set == 0 ? 1e-5 : 1.0;
        const cplx got = sineGain(f, kFs, amplitude, 20000, [&](double x) { return gate.process(T(x), T(x), 0); });
        const auto& c = gate.sets[set];
        const cplx z = zInv(f, kFs);
        const cplx want = (double(c.b0) + double(c.b1) * z) / (1.0 - double(c.pole) * z);
        EXPECT_NEAR(std::abs(got), std::abs(want), 1e-3 * std::abs(want)) << set;
    }
    EXPECT_LT(std::abs(gate.sets[0].b0), 0.5 * std::abs(gate.sets[499].b0));
}

// Silence, clamping and template fallback.
TYPED_TEST(DiodeGateTest, Records) {
    using T = typename TypeParam::Sample;
    {  // control gain -FLT_MAX dB: set 0 whatever the control
        qwxcDiodeGate<T, TypeParam::k> gate;
        DIODEGATE_SET r = templ(10);
        r.controlGainDb = -FLT_MAX;
        gate.setup(float(kFs), &r);
        EXPECT_EQ(gate.controlGain, 0.0f);
        const auto& c = gate.sets[0];
        double x1 = 0, y1 = 0;
        for (int n = 0; n < 500; ++n) {
            const double x = double(T(std::sin(0.3 * n)));
            const double want = double(c.b0) * x + double(c.b1) * x1 + double(c.pole) * y1;
            x1 = x;
            y1 = want;
            ASSERT_NEAR(double(gate.process(T(x), T(50), 0)), want, 1e-6) << n;
        }
    }
    {  // R1 level -FLT_MAX dB: divider gain 0, silence
        qwxcDiodeGate<T, TypeParam::k> gate;
        DIODEGATE_SET r = templ(5);
        r.r1LevelDb = -FLT_MAX;
        gate.setup(float(kFs), &r);
        for (int n = 0; n < 200; ++n) ASSERT_EQ(gate.process(T(std::sin(0.2 * n)), T(1), 1), T(0));
    }
    {  // capacitor 0: every corner at 0.49 fs
        qwxcDiodeGate<T, TypeParam::k> gate;
        DIODEGATE_SET r = templ(5);
        r.C = 0.0f;
        gate.setup(float(kFs), &r);
        for (int i : {0, 250, 499}) EXPECT_NEAR(cornerOf(gate.sets[i], kFs), 0.49 * kFs, 1.0);
    }
    {  // own copy as the argument
        qwxcDiodeGate<T, TypeParam::k> a, b;
        DIODEGATE_SET r = templ(5);
        a.setup(float(kFs), &r);
        a.record.potPosition = 8.0f;
        a.setup(a.sampleRate, &a.record);
        r.potPosition = 8.0f;
        b.setup(float(kFs), &r);
        EXPECT_EQ(std::memcmp(a.sets, b.sets, sizeof a.sets), 0);
    }
    // Records whose divider or control gain cannot work: the template is used.
    struct Case {
        float R1, levelDb, gainDb;
    };
    for (const Case& c : {Case{-1000, 0, 0}, Case{1680000, 1e30f, 0}, Case{1680000, 0, 1e30f}}) {
        qwxcDiodeGate<T, TypeParam::k> gate, reference;
        DIODEGATE_SET r = templ(5);
        r.R1 = c.R1;
        r.r1LevelDb = c.levelDb;
        r.controlGainDb = c.gainDb;
        gate.setup(float(kFs), &r);
        DIODEGATE_SET t = templ(0);
        reference.setup(float(kFs), &t);
        EXPECT_EQ(std::memcmp(gate.sets, reference.sets, sizeof gate.sets), 0);
        EXPECT_EQ(gate.controlGain, reference.controlGain);
        for (int n = 0; n < 300; ++n) ASSERT_TRUE(std::isfinite(double(gate.process(T(std::sin(0.1 * n)), T(1), 0))));
    }
}

// A NaN or runaway control never becomes an index outside the sets.
TYPED_TEST(DiodeGateTest, UnusableControlLevels) {
    using T = typename TypeParam::Sample;
    qwxcDiodeGate<T, TypeParam::k> gate;
    DIODEGATE_SET r = templ(5);
    gate.setup(float(kFs), &r);
    const T controls[] = {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(), T(1e30), T(-1e30)};
    for (T c : controls) {
        for (int n = 0; n < 10; ++n) ASSERT_TRUE(std::isfinite(double(gate.process(T(0.5), c, 1))));
    }
    NoAllocations guard;
    for (int n = 0; n < 1000; ++n) gate.process(T(0.1), T(0.1), 0);
    EXPECT_EQ(guard.allocations(), 0);
}

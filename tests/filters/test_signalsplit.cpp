// Signal split: the worked component values, the control law and the two mixes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

#include "Response.h"
#include "filters/qwxcSignalSplit.h"
#include "tests/support/Precisions.h"

namespace {

template <typename T>
using Split = qwxcSignalSplit<T, std::is_same<T, double>::value ? 1 : 0>;

template <typename T>
class SignalSplit : public ::testing::Test {};
using Precisions = vlxtest::BothSampleTypes;
TYPED_TEST_SUITE(SignalSplit, Precisions);

TYPED_TEST(SignalSplit, WorkedValues) {
    using T = TypeParam;
    using S = Split<T>;
    const double ceiling = 0.49 * 44100;
    const struct {
        int config;
        double pot, cap, extra, v;
        double freq, sectionGain, level, direct, filtered;
    } rows[] = {
        // presence, 4.7 kOhm, 0.1 uF, extra 4.7 kOhm
        {S::presence, 4700, 1e-7, 4700, 1.0, 677.3, 1, -1, 0, 0.5},
        {S::presence, 4700, 1e-7, 4700, 0.5, 3564.6, 1, -1, 0.4737, 0.05},
        {S::presence, 4700, 1e-7, 4700, 0.0, ceiling, 1, -1, 0.4975, 0.005},
        // bright volume, 1 MOhm, 100 pF, no extra resistor
        {S::brightVolume, 1e6, 1e-10, -1, 0.5, 17684, 1, 0.1, -1, -1},
        {S::brightVolume, 1e6, 1e-10, -1, 1.0, ceiling, 1.25e-5, 1, -1, -1},
        {S::brightVolume, 1e6, 1e-10, -1, 0.0, ceiling, 0.1234, 0.01, -1, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.config) + " at " + std::to_string(r.v));
        S split;
        split.setup(44100, T(r.pot), T(r.cap), 1, T(r.extra), true, static_cast<decltype(S::presence)>(r.config));
        split.setCoeff(T(r.v));
        EXPECT_NEAR(split.filter.freq, r.freq, 2e-4 * r.freq);
        EXPECT_NEAR(split.filter.gain, r.sectionGain, 3e-3 * r.sectionGain);  // given to 3 or 4 digits
        if (r.level >= 0) {
            EXPECT_NEAR(split.level, r.level, 1e-4);
        }
        if (r.direct >= 0) {
            EXPECT_NEAR(split.directGain, r.direct, 1e-4);
            EXPECT_NEAR(split.filteredGain, r.filtered, 1e-4);
        }
        EXPECT_EQ(split.filter.type, r.config == S::presence ? 4 : 5);
        EXPECT_EQ(split.filter.Q, T(0.5));
    }
}

// The bright volume passes what lies above its corner and scales the rest by the
// divider ratio; the presence mix is directGain + filteredGain at low frequencies.
TYPED_TEST(SignalSplit, MixesMeasured) {
    using T = TypeParam;
    using S = Split<T>;
    S bright;
    bright.setup(44100, 1000000, T(1e-10), 1, -1, true, S::brightVolume);
    bright.setCoeff(T(0.5));
    auto treble = [&bright](T x) { return bright.inline_process_treblegain(x, 0); };
    EXPECT_NEAR(vlxtest::toDb(std::abs(vlxtest::measureSine<T>(treble, 100, 44100, 1000))), -20.0, 0.05);

    S presence;
    presence.setup(44100, 4700, T(1e-7), 1, 4700, true, S::presence);
    presence.setCoeff(T(0.5));
    auto loss = [&presence](T x) { return presence.process_presenceloss(x, 1); };
    EXPECT_NEAR(std::abs(vlxtest::measureSine<T>(loss, 30, 44100, 4000)), 0.4737 + 0.05, 2e-4);
    EXPECT_NEAR(std::abs(vlxtest::measureSine<T>(loss, 18000, 44100, 4000)), 0.4737, 0.01);
}

TYPED_TEST(SignalSplit, ControlLawEdges) {
    using T = TypeParam;
    using S = Split<T>;
    // Short set-up at full level: the treble path returns its input.
    S full;
    full.setup(44100, 1, true, S::brightVolume);
    EXPECT_EQ(full.level, T(1));
    for (double x : {0.3, -0.7, 0.9, 0.01}) EXPECT_NEAR(full.inline_process_treblegain(T(x), 0), x, 1e-6);

    for (bool log : {true, false}) {
        S s;
        s.setup(44100, 1, log, S::brightVolume);
        s.setCoeff(T(0.0005));
        EXPECT_TRUE(s.atZero);
        s.setCoeff(T(0.002));
        EXPECT_FALSE(s.atZero);
    }

    // Linear control beyond its end: L negative, g falls back to 1, level limited to 1.
    S over;
    over.setup(44100, 1, false, S::brightVolume);
    over.setCoeff(T(1.5));
    EXPECT_EQ(over.level, T(1));
    EXPECT_NEAR(over.filter.freq, 0.49 * 44100, 1e-2);

    // Presence with the short form's extra -1: S = -1, g = 1.
    S p;
    p.setup(44100, 1, true, S::presence);
    EXPECT_EQ(p.directGain, T(0));
    EXPECT_NEAR(p.filteredGain, 1e6 / (1e6 - 1), 1e-7);

    // No resistance at all in the divider gives finite weights.
    S none;
    none.setup(44100, 1000, T(1e-7), 1, 0, false, S::presence);
    EXPECT_EQ(none.directGain, T(0));
    EXPECT_EQ(none.filteredGain, T(1));
}

TYPED_TEST(SignalSplit, SmallerConfigurations) {
    using T = TypeParam;
    using S = Split<T>;
    for (double v : {0.0, 0.5, 1.0}) {
        S fixed, leg;
        fixed.setup(48000, 100000, T(1e-8), T(0.7), 22000, true, S::highPassFixed);
        leg.setup(48000, 100000, T(1e-8), T(0.7), 22000, false, S::loadedLeg);
        fixed.setCoeff(T(v));
        leg.setCoeff(T(v));
        EXPECT_EQ(fixed.filter.freq, T(1000));
        EXPECT_EQ(leg.filter.freq, T(1000));
        EXPECT_EQ(fixed.level, T(0.7));
        const double U = 100000 * v;
        EXPECT_NEAR(leg.loadedLegResistance, U > 0 ? 1 / (1 / U + 1 / 22000.0) : 1.0, 1e-3 * (U > 0 ? 1 : 0) + 1e-3);

        S pot;
        pot.setup(48000, 250000, T(2e-9), 1, -1, false, S::lowPassPot);
        pot.setCoeff(T(v));
        EXPECT_NEAR(pot.filter.freq, 1 / (250000 * 6.283 * 2e-9), 1e-2);
        EXPECT_NEAR(pot.directGain, 1 - v, 1e-7);
    }
    // No filter on a fresh object: the section stays as constructed and passes its input.
    S plain;
    plain.setup(48000, T(0.4), false, S::noFilter);
    EXPECT_EQ(plain.filter.type, 1);
    EXPECT_EQ(plain.filter.freq, T(600));
    EXPECT_EQ(plain.filter.inline_process_1st_denorm(T(0.25), 0), T(0.25));
}

}  // namespace

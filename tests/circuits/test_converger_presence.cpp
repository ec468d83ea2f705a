// Harmonic converger set-up, and the presence network's two shelves against their
// first-order forms for the owners' component values.
#include <cfloat>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestUtil.h"
#include "circuits/qwxcHarmonicConverger.h"
#include "circuits/qwxcPresence.h"

using namespace circuittest;

namespace {

// Each TYPED_TEST runs once for every entry of BothPrecisions, which supplies the sample type and
// k. The fixture holds no state, so each test builds its own models.
template <typename P>
class ConvergerTest : public ::testing::Test {};
TYPED_TEST_SUITE(ConvergerTest, BothPrecisions);

template <typename P>
class PresenceTest : public ::testing::Test {};
TYPED_TEST_SUITE(PresenceTest, BothPrecisions);

// Resistances are in ohms and capacitances in farads, which makes 1 / (2 pi Cp Ra) a corner in Hz:
// 133e-9 and 4700 give about 254.6.
struct Components {
    double Ra, Rb, Pp, Cp, Pr, Cr;
};
const Components kDrovan = {4700, 39000, 10000, 133e-9, 1000000, 10e-9};
const Components kEmberon = {1350, 33000, 10000, 220e-9, 1000000, 10e-9};

template <typename T, int k>
void load(qwxcPresence<T, k>& p, const Components& c, double fs, double presence, double resonance) {
    p.sampleRate = T(fs);
    p.Ra = T(c.Ra);
    p.Rb = T(c.Rb);
    p.Pp = T(c.Pp);
    p.Cp = T(c.Cp);
    p.Pr = T(c.Pr);
    p.Cr = T(c.Cr);
    p.presenceKnob = T(presence);
    p.resonanceKnob = T(resonance);
    // Must follow the assignments, since the tests read gains and poles that have to reflect all
    // of these values; a later knob change goes through load again.
    p.applyParams();
}

// Two resistances in parallel.
double par(double a, double b) { return 1.0 / (1.0 / a + 1.0 / b); }

// Depths and corners of both shelves from the components and knobs.
struct Shelves {
    double q1, f1, q2, f2;
};
// The knobs are clamped to 0..10 and act as powers. Presence 10 on the Drovan gives e1 = 0.15^2 =
// 0.0225 and Wp = 225, so q1 = 214.7 / 3197.3, about 0.067; presence 0 gives e1 = 1 and q1 = 1.
// Resonance runs the other way: 0 gives e2 = 0.0025, 10 gives 1.
Shelves shelves(const Components& c, double presence, double resonance) {
    const double e1 = std::pow(0.15, 2 * std::min(1.0, std::max(0.0, presence / 10)));
    const double e2 = std::pow(0.05, 2 * (1 - std::min(1.0, std::max(0.0, resonance / 10))));
    const double Wp = c.Pp * e1, Wr = c.Pr * e2;
    // Z contains Wp, so the presence knob also shifts the bass shelf: at resonance 0 on the
    // Drovan, q2 is about 0.944 with presence 0 but 0.940 with presence 10.
    const double Z = par(c.Ra, Wp) + c.Rb;
    return {par(c.Ra, Wp) / par(c.Ra, c.Pp), 1 / (2 * kPi * c.Cp * c.Ra), Z / (Z + Wr), 1 / (2 * kPi * c.Cr * par(Wr, Z))};
}

}  // namespace

TYPED_TEST(ConvergerTest, SetupFromTheTemplate) {
    using T = typename TypeParam::Sample;
    qwxcHarmonicConverger<T, TypeParam::k> hc;
    HARMONICCONVERGER_SET r{};
    hc.loadTemplate(&r);
    EXPECT_EQ(float(r.frequency), 6500.0f);
    EXPECT_EQ(float(r.Q), 0.7f);
    EXPECT_EQ(float(r.levelDb), -5.0f);
    EXPECT_EQ(float(r.drive), 1.0f);
    hc.setup(T(44100), &r);
    EXPECT_EQ(hc.lowPass.type, 4);
    EXPECT_NEAR(double(hc.lowPass.freq), 6500, 1e-3);
    EXPECT_NEAR(double(hc.lowPass.Q), 0.7, 1e-6);
    // Decibels become a factor through exp(dB / 8.656), so -5 gives about 0.561. The record's
    // drive of 1 becomes 15.
    EXPECT_NEAR(double(hc.level), std::exp(-5 / 8.656), 1e-6);
    EXPECT_NEAR(double(hc.drive), 15, 1e-6);
    EXPECT_NEAR(double(hc.inverseDrive), 1 / 15.0, 1e-7);
    const double hp[3] = {400, 400, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hc.highPass[i].type, 5);
        EXPECT_NEAR(double(hc.highPass[i].freq), hp[i], 1e-4);
        EXPECT_NEAR(double(hc.highPass[i].Q), 0.5, 1e-6);
    }
    // The core section is a type-3 transformer with an all-zero record.
    EXPECT_NEAR(double(hc.transformer.amplitude), 9000, 1e-3);
    EXPECT_FALSE(hc.transformer.bypass);
    EXPECT_NEAR(double(hc.transformer.leakFactor), 1 - 0.0003, 1e-7);
}

TYPED_TEST(ConvergerTest, RecordLimits) {
    using T = typename TypeParam::Sample;
    struct Case {
        float frequency, levelDb, drive;
        double wantFrequency, wantLevel, wantDrive;
    };
    // The first row's 21609 is 0.49 of the 44100 rate, and drives of 0 and -2 both end at 1.5. A
    // level of -FLT_MAX dB is accepted as a factor of 0. In the last two rows the whole record
    // gives way to the template, so the frequency becomes 6500 although 1000 was asked for. 1e38
    // times 15 exceeds only the single-precision maximum, about 3.4e38, yet the double engine must
    // fall back too.
    const Case cases[] = {
        {30000, -5, 0, 21609, std::exp(-5 / 8.656), 1.5},
        {1000, -FLT_MAX, -2, 1000, 0, 1.5},
        {1000, 1e30f, 1, 6500, std::exp(-5 / 8.656), 15},  // level overflows: template
        {1000, 0, 1e38f, 6500, std::exp(-5 / 8.656), 15},  // drive overflows: template
    };
    for (const Case& c : cases) {
        qwxcHarmonicConverger<T, TypeParam::k> hc;
        HARMONICCONVERGER_SET r{};
        hc.loadTemplate(&r);
        r.frequency = c.frequency;
        r.levelDb = c.levelDb;
        r.drive = c.drive;
        hc.setup(T(44100), &r);
        EXPECT_NEAR(double(hc.lowPass.freq), c.wantFrequency, 0.01);
        EXPECT_NEAR(double(hc.level), c.wantLevel, 1e-6);
        EXPECT_NEAR(double(hc.drive), c.wantDrive, 1e-5);
        EXPECT_NEAR(double(hc.inverseDrive), 1 / c.wantDrive, 1e-6);
    }
}

// The owners' spot values: presence 10 on the Drovan gives about -23.5 dB above
// 254 Hz; resonance 10 about 0.0405 below 393 Hz; resonance 0 about 0.944 below 6.7 kHz.
TYPED_TEST(PresenceTest, ShelfDepthsAndCorners) {
    using T = typename TypeParam::Sample;
    const Shelves a = shelves(kDrovan, 10, 0);
    EXPECT_NEAR(a.q1, 0.067, 0.001);
    EXPECT_NEAR(a.f1, 254.6, 0.5);
    const Shelves b = shelves(kDrovan, 0, 10);
    EXPECT_NEAR(b.q1, 1.0, 1e-12);
    EXPECT_NEAR(b.q2, 0.0405, 0.0005);
    EXPECT_NEAR(b.f2, 393, 1);
    const Shelves c = shelves(kDrovan, 0, 0);
    EXPECT_NEAR(c.q2, 0.944, 0.001);
    EXPECT_NEAR(c.f2, 6740, 50);

    qwxcPresence<T, TypeParam::k> p;
    load(p, kDrovan, 44100, 10, 0);
    EXPECT_NEAR(double(p.presence.mixGain), a.q1, 1e-5);
    EXPECT_NEAR(double(p.resonance.mixGain), a.q2, 1e-5);
    // Solves pole = exp(-6.283 f / fs) for f. The constant has to be the 6.283 of the filter
    // sections, not a more exact 2 pi, or the recovered corner would be slightly off.
    EXPECT_NEAR(-std::log(double(p.presence.firstPole)) * 44100 / 6.283, a.f1, 0.01);
    EXPECT_NEAR(-std::log(double(p.resonance.firstPole)) * 44100 / 6.283, a.f2, 0.5);
}

// H = (L + (1 - L) q1) (Hh + (1 - Hh) q2) with L and Hh the first-order low and high
// passes at f1 and f2, measured from the impulse response.
TYPED_TEST(PresenceTest, ResponseMatchesTheShelves) {
    using T = typename TypeParam::Sample;
    struct Case {
        const Components* c;
        double presence, resonance, fs;
    };
    const Case cases[] = {{&kDrovan, 0, 0, 44100},  {&kDrovan, 10, 0, 44100}, {&kDrovan, 4, 7, 48000},
                          {&kDrovan, 0, 10, 96000}, {&kEmberon, 6, 3, 44100}, {&kEmberon, 15, -2, 44100}};
    // The tolerance is multiplied by the size of the wanted response below, so strongly attenuated
    // frequencies are held to the same relative accuracy as the rest.
    const double tol = std::is_same<T, float>::value ? 1e-4 : 1e-6;
    for (const Case& c : cases) {
        qwxcPresence<T, TypeParam::k> p;
        load(p, *c.c, c.fs, c.presence, c.resonance);
        const Shelves s = shelves(*c.c, c.presence, c.resonance);
        // 40000 samples leave no tail that matters: the slowest pole here, about 254.6 Hz at
        // 96000, has decayed by a factor of about e^-666 by then. A new model for each case means
        // that no earlier signal is mixed in.
        const std::vector<double> h =
            impulseResponse(40000, [&](double x) { return p.processPresenceResonance(T(x), 1); });
        for (double f : {20.0, 100.0, 400.0, 2000.0, 10000.0}) {
            const cplx L = lowPass1(s.f1, f, c.fs), Hh = highPass1(s.f2, f, c.fs);
            // Towards low f, L nears 1 and Hh nears 0, leaving q2; towards high f it is the
            // reverse, leaving q1.
            const cplx want = (L + (1.0 - L) * s.q1) * (Hh + (1.0 - Hh) * s.q2);
            EXPECT_LE(std::abs(dtft(h, f, c.fs) - want), tol * std::abs(want))
                << c.presence << "/" << c.resonance << " at " << f << " Hz";
        }
    }
}

// Presence 0 leaves the treble flat: only the bass shelf acts.
TYPED_TEST(PresenceTest, PresenceZeroIsFlatAndKnobsClamp) {
    using T = typename TypeParam::Sample;
    qwxcPresence<T, TypeParam::k> p, q;
    load(p, kEmberon, 44100, 0, 5);
    // Exact equality holds because 0.15 to the power 0 is 1, which makes q1 a ratio of two equal
    // resistances.
    EXPECT_EQ(p.presence.mixGain, T(1));
    load(p, kEmberon, 44100, 12, 11);
    load(q, kEmberon, 44100, 10, 10);
    // Clamping turns 12 and 11 into 10 before any arithmetic, so both models compute from
    // identical inputs and must match exactly.
    EXPECT_EQ(p.presence.firstPole, q.presence.firstPole);
    EXPECT_EQ(p.presence.mixGain, q.presence.mixGain);
    EXPECT_EQ(p.resonance.mixGain, q.resonance.mixGain);
    EXPECT_EQ(p.resonance.firstPole, q.resonance.firstPole);
    // Created after the loads, so that only the processing loop is measured.
    NoAllocations guard;
    T sum = 0;
    for (int n = 0; n < 1000; ++n) sum += p.processPresenceResonance(T(std::sin(0.1 * n)), n & 1);
    EXPECT_EQ(guard.allocations(), 0);
    // One check covers the whole run, because a NaN or infinity in any sample keeps the sum from
    // being finite again.
    EXPECT_TRUE(std::isfinite(sum));
}

// The speaker break-up stage: its two curves against their formulas, its small
// signal gain, silence and DC, separate channels and separate set-ups.
#include <gtest/gtest.h>

#include <cmath>

#include "qwxModeling/speaker_dist.h"
#include "tests/support/AllocGuard.h"

namespace {

SPEAKER_DIST_SET stress(float a, float b) {
    SPEAKER_DIST_SET s;
    s.stressA = a;
    s.stressB = b;
    return s;
}

// Curve A is s ln(1 + g x) with g = 3a and s = 2.71 / (3a + 1); curve B is
// s atan(g x) with g = b / 200 and s = 100 / (30 g + 0.2).
template <typename T, int k>
void curves() {
    const struct {
        bool typeA;
        float value;
        double gain, scale, slope, atOne;
    } cases[] = {
        {true, 1.2f, 3.6, 0.58913, 2.1209, 0.8990},     {true, 1.0f, 3.0, 0.6775, 2.0325, 0.9392},
        {false, 2.4f, 0.012, 178.571, 2.1429, 2.1428},  {false, 2.5f, 0.0125, 173.913, 2.1739, 2.1738},
        {true, std::nanf(""), 1.5, 1.084, 1.626, 0.9932},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.value);
        speaker_dist<T, k> d;
        SPEAKER_DIST_SET s = stress(t.value, t.value);
        if (t.typeA)
            d.setupA(T(48000), &s);
        else
            d.setupB(T(48000), &s);
        EXPECT_NEAR(double(d.curveGain), t.gain, 1e-5 * t.gain);
        EXPECT_NEAR(double(d.curveScale), t.scale, 2e-4 * t.scale);
        EXPECT_NEAR(double(d.transferFunction(T(1))), t.atOne, 2e-4);
        const auto& lut = t.typeA ? d.lutA : d.lutB;
        EXPECT_NEAR(double(lut.rowPointers[0][1] - lut.rowPointers[0][0]) / double(lut.step), t.slope, 2e-3 * t.slope);
    }
}

TEST(SpeakerDist, CurvesFollowTheirFormulas) {
    curves<float, 0>();
    curves<double, 1>();
}

// Below 0.03 a curve is a straight line: its table holds x itself.
TEST(SpeakerDist, SmallStressIsAStraightLine) {
    speaker_dist<double, 1> d;
    SPEAKER_DIST_SET s = stress(0.02f, -3.0f);
    d.setupA(48000, &s);
    d.setupB(48000, &s);
    for (int j : {0, 1, 700, 2047}) {
        EXPECT_DOUBLE_EQ(d.lutA.rowPointers[0][j], j / 1024.0);
        EXPECT_DOUBLE_EQ(d.lutB.rowPointers[0][j], j * 100.0 / 2048);
    }
}

// Small signals see the product of the two curves' slopes at 0, at any rate.
template <typename T, int k>
double smallSignalGain(float a, float b, double rate) {
    speaker_dist<T, k> d;
    SPEAKER_DIST_SET s = stress(a, b);
    d.setupA(T(rate), &s);
    d.setupB(T(rate), &s);
    double out = 0;
    const int n = int(rate);
    for (int i = 0; i < n; ++i) {
        const double y = double(d.process(T(1e-4 * std::sin(2 * M_PI * 1000 * i / rate)), 0));
        if (i > n / 2) out = std::max(out, std::fabs(y));
    }
    return out;
}

TEST(SpeakerDist, SmallSignalGainIsTheProductOfTheSlopes) {
    for (double rate : {44100.0, 96000.0}) {
        const double ratio = smallSignalGain<double, 1>(1.2f, 2.4f, rate) / smallSignalGain<double, 1>(0, 0, rate);
        EXPECT_NEAR(ratio, 2.1209 * 2.1429, 0.02 * 4.545) << rate;
        const double single = smallSignalGain<float, 0>(1.2f, 2.4f, rate) / smallSignalGain<float, 0>(0, 0, rate);
        EXPECT_NEAR(single, ratio, 0.01 * ratio) << "the two precisions agree";
    }
}

// Silence stays silence, a constant decays away, and channel 1 hears nothing of channel 0.
TEST(SpeakerDist, SilenceDcAndChannels) {
    speaker_dist<float, 0> d;
    SPEAKER_DIST_SET s = stress(1.2f, 2.4f);
    d.setupA(48000, &s);
    d.setupB(48000, &s);
    float last = 1;
    for (int i = 0; i < 96000; ++i) {
        last = d.process(0.5f, 0);
        EXPECT_EQ(d.process(0.0f, 1), 0.0f);
    }
    EXPECT_LT(std::fabs(last), 1e-4f);
}

// A new type A curve keeps curve B and the type B stage's state; refilling a
// table allocates nothing.
TEST(SpeakerDist, SetUpsAreSeparate) {
    speaker_dist<float, 0> d;
    SPEAKER_DIST_SET s = stress(1.2f, 2.4f);
    d.setupA(48000, &s);
    d.setupB(48000, &s);
    for (int i = 0; i < 500; ++i) d.process(0.3f * std::sin(0.05f * float(i)), 0);
    const std::vector<float> rowB(d.lutB.rowPointers[0], d.lutB.rowPointers[0] + 2048);
    const float accumulatorB = d.stageB.accumulator[0];
    s.stressA = 4.0f;
    vlxtest::AllocGuard guard;
    d.setupA(48000, &s);
    EXPECT_EQ(guard.allocations(), 0);
    EXPECT_EQ(std::vector<float>(d.lutB.rowPointers[0], d.lutB.rowPointers[0] + 2048), rowB);
    EXPECT_EQ(d.stageB.accumulator[0], accumulatorB);
    EXPECT_EQ(d.stageA.accumulator[0], 0.0f) << "its own stage starts again";
}

}  // namespace

// The speaker break-up stage: its two curves against their formulas, its small
// signal gain, silence and DC, separate channels and separate set-ups, and its
// block form against the stage worked step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "qwxModeling/speaker_dist.h"
#include "tests/support/AllocGuard.h"
#include "tests/support/Precisions.h"

namespace {

SPEAKER_DIST_SET stress(float a, float b) {
    SPEAKER_DIST_SET s;
    s.stressA = a;
    s.stressB = b;
    return s;
}

// The stage with both curves from set, the moderate stresses unless given.
template <typename T, int k>
void setUp(speaker_dist<T, k>& d, SPEAKER_DIST_SET set = stress(1.2f, 2.4f)) {
    d.setupA(T(48000), &set);
    d.setupB(T(48000), &set);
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

// The stage one sub-sample at a time on its members, as it is described: the
// filters' own per-sample steps, the tables' own lookup, a flush after every
// recursive step.
template <typename T, int k>
T stepByStep(speaker_dist<T, k>& d, T x, int c) {
    auto sign = [](T v) { return v > T(0) ? T(1) : T(-1); };
    auto stressStep = [&](T s) {
        qwxcDiffint<T, k>& a = d.stageA;
        qwxcDiffint<T, k>& b = d.stageB;
        const T dd = (s - a.lastInput[c]) * a.rateUp;
        a.lastInput[c] = s;
        a.accumulator[c] = qwxFlush((a.accumulator[c] + sign(dd) * d.lutA.lookupUpValue(std::fabs(dd), 0)) * a.fastLeak);
        const T h = a.highPass.inline_process_1st_denorm(a.accumulator[c], c);
        b.accumulator[c] = qwxFlush((b.accumulator[c] + h * b.rateDown) * b.fastLeak);
        const T v = b.highPass.inline_process_1st_denorm(b.accumulator[c], c) * b.rateDown;
        const T z = sign(v) * d.lutB.lookupUpValue(std::fabs(v), 0);
        const T out = (z - b.lastInput[c]) * b.rateUp;
        b.lastInput[c] = z;
        return out;
    };
    const T m = (d.previousInput[c] + x) * T(0.5);
    d.previousInput[c] = x;
    const T s1 = d.upFilter.inline_process_2nd_denorm(m, c);
    const T s2 = d.upFilter.inline_process_2nd_denorm(x, c);
    const T e1 = stressStep(s1);
    const T e2 = stressStep(s2);
    const T f1 = d.downFilter.inline_process_2nd_denorm(e1, c);
    const T f2 = d.downFilter.inline_process_2nd_denorm(e2, c);
    return (f1 + f2) * T(0.5);
}

template <class P>
class SpeakerDistBlocks : public ::testing::Test {};
TYPED_TEST_SUITE(SpeakerDistBlocks, vlxtest::BothPrecisions);

// Blocks of any length give the samples one by one bit for bit, and both follow
// the stage worked step by step, at the defaults and hard enough to run past the
// ends of both tables; two channels keep apart.
TYPED_TEST(SpeakerDistBlocks, BlocksFollowTheStageStepByStep) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    const int n = 6000;
    const int splits[] = {1, 13, 64, 256, 3, 700, 2, 4, 5};
    for (const auto& set : {stress(1.2f, 2.4f), stress(9.0f, 10.0f)}) {
        const double level = set.stressA > 5 ? 40.0 : 0.8;
        SCOPED_TRACE(level);
        speaker_dist<T, k> reference, single, blocks;
        for (speaker_dist<T, k>* d : {&reference, &single, &blocks}) setUp(*d, set);
        std::vector<T> in[2], expected[2], one[2];
        double peak = 0, beyond = 0;
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < n; ++i) {
                const double t = i / 48000.0;
                in[c].push_back(T(level * std::exp(-3 * t) *
                                  (std::sin(2 * M_PI * (110 + 220 * c) * t) + 0.3 * std::sin(2 * M_PI * 2500 * t))));
                expected[c].push_back(stepByStep(reference, in[c].back(), c));
                one[c].push_back(single.process(in[c].back(), c));
                peak = std::max(peak, std::fabs(double(expected[c].back())));
                beyond = std::max(beyond, std::fabs(double(reference.stageB.accumulator[c] * reference.stageB.rateDown)));
            }
        }
        if (level > 1) {
            EXPECT_GT(beyond, 100.0) << "past the end of curve B's table";
        }
        for (int c = 0; c < 2; ++c) {
            std::vector<T> got = in[c];
            vlxtest::AllocGuard guard;
            for (int at = 0, j = 0; at < n; ++j) {
                const int len = std::min(splits[j % 9], n - at);
                blocks.processBlock(got.data() + at, len, c);
                at += len;
            }
            EXPECT_EQ(guard.allocations(), 0);
            EXPECT_EQ(got, one[c]) << "channel " << c;
            double worst = 0;
            for (int i = 0; i < n; ++i) worst = std::max(worst, std::fabs(double(got[size_t(i)] - expected[c][size_t(i)])));
            EXPECT_LT(worst, (sizeof(T) == 4 ? 1e-4 : 1e-11) * peak) << "channel " << c;
        }
        EXPECT_GT(peak, 0.01);
    }
}

// A step that defers its flushes and has none to defer: with it around the
// stage, the stage's own looks go with the steps' ones.
template <typename T>
struct Passing {
    enum { kInner = 0 };
    template <class Flushing>
    T operator()(Flushing, T x, T*) {
        return x;
    }
};

// Around the flush limit, where the block form's filters take a piece again
// with their flushes: a tone a few steps above the limit from rest, exact zeros
// of both signs, a loud tone and zeros again. Blocks of any length give bit for
// bit what the stage's per-sample steps give over each block, on one copy of the
// state from the block's start (the integrators flushed at the block's end);
// alone and with deferring steps around it.
TYPED_TEST(SpeakerDistBlocks, BlocksFlushWhereTheStepsFlush) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    const int n = 4000;
    const int splits[] = {256, 64, 1, 37, 500, 3};
    const double tiny = double(qwxFlushLimit<T>::value) * 64;
    for (const bool deferring : {false, true}) {
        speaker_dist<T, k> steps, blocks;
        for (speaker_dist<T, k>* d : {&steps, &blocks}) setUp(*d);
        Passing<T> before, after;
        for (int c = 0; c < 2; ++c) {
            std::vector<T> in;
            for (int i = 0; i < n; ++i) {
                const double tone = std::sin(2 * M_PI * (330 + 110 * c) * i / 48000.0);
                in.push_back(i < 1800 ? T(tiny * tone) : i < 2400 || i >= 3200 ? T(i % 3 ? -0.0 : 0.0) : T(0.8 * tone));
            }
            std::vector<T> expected = in, got = in;
            for (int at = 0, j = 0; at < n; ++j) {
                const int len = std::min(splits[j % 6], n - at);
                auto r = steps.run(c);
                for (int i = at; i < at + len; ++i) expected[size_t(i)] = r(expected[size_t(i)]);
                steps.put(r, c);
                if (deferring)
                    blocks.processBlock(got.data() + at, len, c, before, after);
                else
                    blocks.processBlock(got.data() + at, len, c);
                at += len;
            }
            EXPECT_EQ(std::memcmp(got.data(), expected.data(), sizeof(T) * size_t(n)), 0)
                << "channel " << c << (deferring ? ", deferring steps" : "");
        }
    }
}

// The flush at a block's end can leave a high-pass's last input apart from its
// integrator's value; the next block takes each as it is, as the steps do.
TYPED_TEST(SpeakerDistBlocks, HighPassInputsApartFromTheIntegrators) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    for (int stage = 0; stage < 2; ++stage) {
        speaker_dist<T, k> steps, blocks;
        for (speaker_dist<T, k>* d : {&steps, &blocks}) {
            setUp(*d);
            (stage ? d->stageB : d->stageA).highPass.x1[0] = T(0.25);
        }
        std::vector<T> in;
        for (int i = 0; i < 300; ++i) in.push_back(T(0.3 * std::sin(2 * M_PI * 330 * i / 48000.0)));
        std::vector<T> expected = in, got = in;
        auto r = steps.run(0);
        for (T& x : expected) x = r(x);
        blocks.processBlock(got.data(), int(got.size()), 0);
        EXPECT_EQ(std::memcmp(got.data(), expected.data(), sizeof(T) * got.size()), 0) << "stage " << stage;
    }
}

// A step before or after the stage that leaves its flushes to the stage's look:
// a decaying copy of its input far below the flush limit, kept as its one inner
// value, shows in its output scaled up, so that a flush it missed is seen.
template <typename T>
struct Deferred {
    enum { kInner = 1 };
    T kept = 0;
    template <class Flushing>
    T operator()(Flushing, T x, T* inner) {
        T a = kept * T(0.5) + x * (qwxFlushLimit<T>::value * 4);
        if constexpr (Flushing::value) a = qwxFlush(a);
        kept = a;
        inner[0] = a;
        return x + a / qwxFlushLimit<T>::value;
    }
};

// Steps that defer their flushes are taken again, from their state at the
// piece's start, wherever a value they kept would have been flushed.
TYPED_TEST(SpeakerDistBlocks, DeferredStepsFlushWhereTheyWouldHave) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    const int n = 3000;
    const int splits[] = {256, 64, 1, 37, 500, 3};
    speaker_dist<T, k> steps, blocks;
    for (speaker_dist<T, k>* d : {&steps, &blocks}) setUp(*d);
    Deferred<T> before, after, refBefore, refAfter;
    std::vector<T> in;
    for (int i = 0; i < n; ++i) in.push_back(i < 2000 ? T(0.5 * std::sin(2 * M_PI * 330 * i / 48000.0)) : T(0));
    std::vector<T> expected = in, got = in;
    T unused[1];
    for (int at = 0, j = 0; at < n; ++j) {
        const int len = std::min(splits[j % 6], n - at);
        auto r = steps.run(0);
        for (int i = at; i < at + len; ++i) {
            const T x = refBefore(std::true_type(), expected[size_t(i)], unused);
            expected[size_t(i)] = refAfter(std::true_type(), r(x), unused);
        }
        steps.put(r, 0);
        blocks.processBlock(got.data() + at, len, 0, before, after);
        at += len;
    }
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), sizeof(T) * size_t(n)), 0);
}

}  // namespace

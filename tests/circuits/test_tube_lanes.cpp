// The two-stage lane form of the triode step against each stage's own step.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "circuits/qwxcTubeLanes.h"

namespace {

typedef qwxcTube3<float, 0> Tube;

std::unique_ptr<Tube> stage(bool unbypassed, float headroomDb) {
    std::unique_ptr<Tube> t(new Tube);
    TUBE_SET s;
    Tube::loadTemplate(1, s);
    s.cathodeUnbypassed = unbypassed;
    s.headroomDb = headroomDb;
    t->setup(48000, &s);
    return t;
}

// The same bits; a NaN's sign and payload are left to the compiler's operand order.
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

// Pieces of 32 samples, the lane object made afresh for each as an owner does; a
// sample the lanes turn down goes through the stages' own steps. The grid signals
// climb from a whisper to far beyond the tables, cross the clip points, and one
// stage meets an infinity and a NaN; the supply blend is 1 (as the compressor gives
// it) or moves.
TEST(TubeLanes, TwoStagesMatchEachStagesStep) {
    struct Case {
        bool unbypassedA, unbypassedB;
        bool moving;
    };
    for (const Case c : {Case{false, true, false}, Case{true, false, true}, Case{false, false, true}}) {
        auto a = stage(c.unbypassedA, 0), b = stage(c.unbypassedB, -16);
        auto ra = stage(c.unbypassedA, 0), rb = stage(c.unbypassedB, -16);
        ASSERT_TRUE(qwxcTriodeLanes::ready(*a, *b));
        const int n = 24000;
        int turnedDown = 0;
        for (int at = 0; at < n; at += 32) {
            const float s = c.moving ? float(0.8 + 0.2 * std::sin(0.01 * at)) : 1.0f;
            qwxcTriodeLanes lanes(*a, *b, 1, s);
            for (int i = at; i < at + 32; ++i) {
                const double level = std::pow(10.0, -3.0 + 7.0 * i / n);
                float ga = float(level * std::sin(0.031 * i)), gb = float(-0.5 * level * std::sin(0.017 * i + 1));
                if (i == 20000) gb = std::numeric_limits<float>::infinity();
                if (i == 21000) gb = std::numeric_limits<float>::quiet_NaN();
                const float wa = ra->triodeFromGrid(ga, s, 1), wb = rb->triodeFromGrid(gb, s, 1);
                float ya, yb;
                if (!lanes.step(ga, gb, ya, yb)) {
                    ++turnedDown;
                    lanes.store();
                    ya = a->triodeFromGrid(ga, s, 1);
                    yb = b->triodeFromGrid(gb, s, 1);
                    lanes = qwxcTriodeLanes(*a, *b, 1, s);
                }
                ASSERT_TRUE(same(ya, wa) && same(yb, wb)) << i << ": " << ya << " " << wa << ", " << yb << " " << wb;
            }
            lanes.store();
        }
        // Only a muted cathode path meeting the infinity turns a sample down.
        EXPECT_EQ(turnedDown, c.unbypassedB ? 1 : 0);
        EXPECT_TRUE(same(a->biasShift[1], ra->biasShift[1]) && same(b->biasShift[1], rb->biasShift[1]));
        EXPECT_EQ(b->quietCathode, rb->quietCathode);
    }
}

// Row values the tables never hold, written into both rows' pairs of each stage
// and its reference alike: an infinite row 1 over a stretch of entries above the
// bias, so that R1 * 0 is NaN where R0 is finite, and zeros in row 0 below it.
TEST(TubeLanes, UnusualRowValuesMatchEachStagesStep) {
    auto a = stage(false, 0), b = stage(false, -16);
    auto ra = stage(false, 0), rb = stage(false, -16);
    for (Tube* t : {a.get(), b.get(), ra.get(), rb.get()}) {
        float* one = t->lut.pairPointers[1];
        float* zero = t->lut.pairPointers[0];
        for (int e = t->biasEntry[1] + 3; e < t->biasEntry[1] + 6; ++e)
            one[2 * e] = std::numeric_limits<float>::infinity();
        for (int e = t->biasEntry[0] - 6; e < t->biasEntry[0] - 3; ++e) zero[2 * e] = zero[2 * e + 1] = -0.0f;
    }
    ASSERT_TRUE(qwxcTriodeLanes::ready(*a, *b));
    qwxcTriodeLanes lanes(*a, *b, 0, 1.0f);
    for (int i = 0; i < 4000; ++i) {
        const float ga = float(0.02 * i / 4000 * std::sin(0.05 * i)), gb = float(-0.03 * i / 4000 * std::sin(0.03 * i));
        const float wa = ra->triodeFromGrid(ga, 1.0f, 0), wb = rb->triodeFromGrid(gb, 1.0f, 0);
        float ya, yb;
        ASSERT_TRUE(lanes.step(ga, gb, ya, yb));
        ASSERT_TRUE(same(ya, wa) && same(yb, wb)) << i << ": " << ya << " " << wa << ", " << yb << " " << wb;
    }
    lanes.store();
}

// Grid signals placed on each row's table ends, the entries either side of the
// last in-table read at each end and half an entry within them; the shift is the
// stages' own just before the sample, so each lane lands where it is aimed.
TEST(TubeLanes, ReadsAtTheTablesEndsMatchEachStagesStep) {
    auto a = stage(false, 0), b = stage(true, -16);
    auto ra = stage(false, 0), rb = stage(true, -16);
    ASSERT_TRUE(qwxcTriodeLanes::ready(*a, *b));
    const int last = Tube::LUT_SIZE - 2;
    const double offsets[] = {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0};
    int at = 0;
    for (int r = 0; r < 2; ++r)
        for (const int end : {0, last})
            for (const double o : offsets) {
                // The grid signal at which row r reads position end + o of stage t.
                auto aim = [&](const Tube& t) {
                    const double f = end + o - t.biasEntry[r];
                    return float((f - t.biasFraction[r]) / t.lut.invStep + t.biasShift[1]);
                };
                const float ga = aim(*ra), gb = aim(*rb);
                qwxcTriodeLanes lanes(*a, *b, 1, 1.0f);
                float ya, yb;
                ASSERT_TRUE(lanes.step(ga, gb, ya, yb));
                lanes.store();
                const float wa = ra->triodeFromGrid(ga, 1.0f, 1), wb = rb->triodeFromGrid(gb, 1.0f, 1);
                ASSERT_TRUE(same(ya, wa) && same(yb, wb)) << at << ": " << ya << " " << wa << ", " << yb << " " << wb;
                ++at;
            }
}

}  // namespace

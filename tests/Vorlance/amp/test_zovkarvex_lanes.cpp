// The lane forms of the triode steps against each stage's own step.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Vorlance/amp/ZovKarvexShared.h"

namespace {

using zovkarvex::OsTriodeLanes;
typedef qwxcTube3<float, 0> Tube;

struct Stage {
    bool unbypassed;
    float headroomDb;
};

template <typename Tube = qwxcTube3<float, 0>>
std::unique_ptr<Tube> stage(const Stage& s) {
    std::unique_ptr<Tube> t(new Tube);
    TUBE_SET set;
    Tube::loadTemplate(1, set);
    set.cathodeUnbypassed = s.unbypassed;
    set.headroomDb = s.headroomDb;
    t->setup(48000, &set);
    return t;
}

// The same bits; a NaN's sign and payload are left to the compiler's operand order.
template <typename F>
bool same(F a, F b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

// Pieces of 32 samples, the lanes made afresh for each as the amplifier does. The
// inputs climb from a whisper to far past the tables' ends (so that the reads leave
// the table, in one lane or several), and one stage meets an infinity and a NaN;
// the supply blend is 1 (as the amplifier gives it) or moves.
TEST(ZovKarvexLanes, ThreeOversampledStagesMatchEachStagesStep) {
    struct Case {
        Stage a, b, c;
        bool moving;
    };
    const Case cases[] = {{{false, 0}, {true, -16}, {false, -6}, false},
                          {{true, 0}, {false, 0}, {true, -16}, true},
                          {{false, -16}, {false, 0}, {false, 0}, true}};
    for (const Case& k : cases) {
        std::unique_ptr<Tube> t[3] = {stage(k.a), stage(k.b), stage(k.c)};
        std::unique_ptr<Tube> r[3] = {stage(k.a), stage(k.b), stage(k.c)};
        Tube* const trio[3] = {t[0].get(), t[1].get(), t[2].get()};
        ASSERT_TRUE(OsTriodeLanes::ready(trio));
        const int n = 24000;
        for (int at = 0; at < n; at += 32) {
            const float s = k.moving ? float(0.8 + 0.2 * std::sin(0.01 * at)) : 1.0f;
            OsTriodeLanes lanes(trio, 1, s);
            for (int i = at; i < at + 32; ++i) {
                const double level = std::pow(10.0, -3.0 + 8.0 * i / n);
                float x[3] = {float(level * std::sin(0.031 * i)), float(-0.5 * level * std::sin(0.017 * i + 1)),
                              float(0.3 * level * std::sin(0.007 * i + 2))};
                if (i == 20000) x[1] = std::numeric_limits<float>::infinity();
                if (i == 21000) x[1] = std::numeric_limits<float>::quiet_NaN();
                float want[3];
                for (int j = 0; j < 3; ++j) want[j] = r[j]->process_triode_os<true>(x[j], s, 1);
                lanes.step(x);
                for (int j = 0; j < 3; ++j) ASSERT_TRUE(same(x[j], want[j])) << i << " lane " << j << ": " << x[j] << " " << want[j];
            }
            lanes.store();
        }
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(same(t[j]->biasShift[1], r[j]->biasShift[1]) && same(t[j]->prevGrid[1], r[j]->prevGrid[1]));
            EXPECT_EQ(t[j]->quietCathodeOs, r[j]->quietCathodeOs);
            EXPECT_TRUE(same(t[j]->topLowpass.y1[1], r[j]->topLowpass.y1[1]));
        }
    }
}

// A long-tailed pair's halves in lanes 0 and 1 (lane 2 repeating the second),
// stepped in the four parts the clean chain interleaves, against process_ltp:
// its drives, from a whisper to far past the tables' ends, and its states.
TEST(ZovKarvexLanes, InverterHalvesMatchTheJoinedPairsStep) {
    struct Pair {
        std::unique_ptr<Tube> positive, negative;
    };
    const auto pair = [] {
        Pair p{stage({true, 0}), stage({true, -6})};
        p.positive->makeLTPpair(p.negative.get(), 16000.0f);
        return p;
    };
    Pair t = pair(), r = pair();
    Tube* const halves[3] = {t.positive.get(), t.negative.get(), t.negative.get()};
    ASSERT_TRUE(OsTriodeLanes::ready(halves));
    const int n = 24000;
    float feedback = 0;
    for (int at = 0; at < n; at += 64) {
        OsTriodeLanes lanes(halves, 0, 1.0f);
        for (int i = at; i < at + 64; ++i) {
            const double level = std::pow(10.0, -3.0 + 8.0 * i / n);
            const float a = float(level * std::sin(0.031 * i)), b = feedback;
            float want[2];
            r.positive->process_ltp<true>(a, b, want[0], want[1], 1.0f, 0);
            const float u[3] = {qwxFlush((a - b - b) * 0.157f), qwxFlush(b - a), qwxFlush(b - a)};
            OsTriodeLanes::Step part;
            lanes.enter(part, u);
            lanes.plateFirst(part);
            lanes.plateSecond(part);
            float y[3];
            lanes.leave(part, y);
            ASSERT_TRUE(same(y[0] * 6.35f, want[0]) && same(y[1], want[1])) << i << ": " << y[0] << " " << y[1];
            feedback = 0.01f * want[0];
        }
        lanes.store();
    }
    const Tube* const want[2] = {r.positive.get(), r.negative.get()};
    for (int j = 0; j < 2; ++j) {
        EXPECT_TRUE(same(halves[j]->biasShift[0], want[j]->biasShift[0]) &&
                    same(halves[j]->prevGrid[0], want[j]->prevGrid[0]));
        EXPECT_EQ(halves[j]->quietCathodeOs, want[j]->quietCathodeOs);
        EXPECT_TRUE(same(halves[j]->topLowpass.y1[0], want[j]->topLowpass.y1[0]));
    }
}

// The double-precision pair, its grids climbing from a whisper to far past the
// tables' ends, with an infinity and a NaN in one lane; the blend is 1 or moves.
template <bool inputLast>
void twoDoubleStagesMatchEachStagesStep() {
    typedef zovkarvex::TriodePairLanes<inputLast> TriodePairLanes;
    typedef qwxcTube3<double, 1, inputLast> DTube;
    struct Case {
        Stage a, b;
        bool moving;
    };
    const Case cases[] = {{{false, 0}, {true, -16}, false}, {{true, 0}, {false, -6}, true}};
    for (const Case& k : cases) {
        std::unique_ptr<DTube> t[2] = {stage<DTube>(k.a), stage<DTube>(k.b)};
        std::unique_ptr<DTube> r[2] = {stage<DTube>(k.a), stage<DTube>(k.b)};
        ASSERT_TRUE(TriodePairLanes::ready(*t[0], *t[1]));
        const int n = 24000;
        for (int at = 0; at < n; at += 64) {
            const double s = k.moving ? 0.8 + 0.2 * std::sin(0.01 * at) : 1.0;
            TriodePairLanes lanes(*t[0], *t[1], 1, s);
            for (int i = at; i < at + 64; ++i) {
                const double level = std::pow(10.0, -4.0 + 9.0 * i / n);
                double g[2] = {level * std::sin(0.031 * i), -0.5 * level * std::sin(0.017 * i + 1)};
                if (i == 20000) g[0] = std::numeric_limits<double>::infinity();
                if (i == 21000) g[0] = std::numeric_limits<double>::quiet_NaN();
                double want[2], y[2];
                for (int j = 0; j < 2; ++j) want[j] = r[j]->template triodeFromGrid<true>(g[j], s, 1);
                lanes.step(g[0], g[1], y[0], y[1]);
                for (int j = 0; j < 2; ++j) ASSERT_TRUE(same(y[j], want[j])) << i << " lane " << j << ": " << y[j] << " " << want[j];
            }
            lanes.store();
        }
        for (int j = 0; j < 2; ++j) {
            EXPECT_TRUE(same(t[j]->biasShift[1], r[j]->biasShift[1]));
            EXPECT_EQ(t[j]->quietCathode, r[j]->quietCathode);
            EXPECT_TRUE(same(t[j]->topLowpass.y1[1], r[j]->topLowpass.y1[1]));
            EXPECT_TRUE(same(t[j]->couplingFilter.y1[1], r[j]->couplingFilter.y1[1]));
        }
    }
}

// Both orders of the sections' sums: the mix-down engines' stages and the float
// engines' double stages.
TEST(ZovKarvexLanes, TwoDoubleStagesMatchEachStagesStepAfterTheGrid) {
    twoDoubleStagesMatchEachStagesStep<true>();
    twoDoubleStagesMatchEachStagesStep<false>();
}

}  // namespace

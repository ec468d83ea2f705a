// Products the break-up stage's block loop takes over from the step before
// instead of multiplying again (its high-passes have b1 == -b0): a section that
// loses that shape mid-stream must leave the short form, and come back to it,
// bit for bit with the per-sample steps; likewise the cabinet's shelves when
// their gains change between blocks, and the stage's values carried between
// pieces when they are set apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Vorlance/speaker/convolver.h"
#include "qwxModeling/speaker_dist.h"
#include "tests/Vorlance/CabinetTestSupport.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/Vorlance/speaker/CabinetSteps.h"
#include "tests/support/Precisions.h"

namespace {

template <class P>
class CarriedProducts : public ::testing::Test {};
TYPED_TEST_SUITE(CarriedProducts, vlxtest::BothPrecisions);

// Two stages of one setting: one stepped sample by sample, one run in blocks.
template <typename T, int k>
struct TwoStages {
    speaker_dist<T, k> steps, blocks;
    TwoStages() {
        SPEAKER_DIST_SET set;
        set.stressA = 1.2f;
        set.stressB = 2.4f;
        for (speaker_dist<T, k>* d : {&steps, &blocks}) {
            d->setupA(T(48000), &set);
            d->setupB(T(48000), &set);
        }
    }
    // Blocks of the lengths in splits, in turn, give the steps' bits; before block j
    // at sample at, beforeBlock(j, at) may change both stages alike.
    template <size_t S, typename F>
    void expectBlocksGiveSteps(const std::vector<T>& in, const int (&splits)[S], F beforeBlock) {
        const int n = int(in.size());
        std::vector<T> expected = in, got = in;
        for (int at = 0, j = 0; at < n; ++j) {
            const int len = std::min(splits[size_t(j) % S], n - at);
            beforeBlock(j, at);
            auto r = steps.run(0);
            for (int i = at; i < at + len; ++i) expected[size_t(i)] = r(expected[size_t(i)]);
            steps.put(r, 0);
            blocks.processBlock(got.data() + at, len, 0);
            at += len;
        }
        EXPECT_EQ(std::memcmp(got.data(), expected.data(), sizeof(T) * size_t(n)), 0);
    }
};

// One high-pass's b1 is set to factor * b0 from sample 1000 to 2000 and back to
// -b0 after; blocks of any length give what the stage's steps give.
TYPED_TEST(CarriedProducts, HighPassesWithOtherB1TakeTheirOwn) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    const struct {
        int stage;
        double factor;
    } cases[] = {{0, -1.0}, {0, -0.5}, {0, 1.0}, {1, -0.5}, {1, 1.0}};
    const int n = 3000;
    const int splits[] = {256, 64, 1, 37, 500, 3};
    std::vector<T> in;
    for (int i = 0; i < n; ++i)
        in.push_back(T(0.5 * std::sin(2 * M_PI * 330 * i / 48000.0) + 0.2 * std::sin(2 * M_PI * 2900 * i / 48000.0)));
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << t.stage << " factor " << t.factor);
        TwoStages<T, k> two;
        two.expectBlocksGiveSteps(in, splits, [&](int, int at) {
            for (speaker_dist<T, k>* d : {&two.steps, &two.blocks}) {
                qwxcGenfilter<T, k>& f = (t.stage ? d->stageB : d->stageA).highPass;
                f.firstB1 = at >= 1000 && at < 2000 ? T(t.factor) * f.firstB0 : -f.firstB0;
            }
        });
    }
}

// The stage's last input for the mean is set apart from the up filter's last
// input at the start of some blocks (as a new setting of a stage leaves them),
// for blocks shorter than a vector and longer; blocks give what the steps give.
TYPED_TEST(CarriedProducts, MeanInputSetApartFromTheUpFilterFollowsTheSteps) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    TwoStages<T, k> two;
    const int splits[] = {256, 3, 64, 37, 1, 500, 8};
    std::vector<T> in;
    for (int i = 0; i < 2000; ++i) in.push_back(T(0.6 * std::sin(2 * M_PI * 220 * i / 48000.0)));
    two.expectBlocksGiveSteps(in, splits, [&](int j, int) {
        if (j % 2 == 1)
            for (speaker_dist<T, k>* d : {&two.steps, &two.blocks}) d->previousInput[0] = T(0.25) * T(j % 4) - T(0.3);
    });
}

// A module under test and one stepped by hand, both from the shipped data.
template <typename T, int k>
struct TwoCabinets {
    cabtest::ShippedFolder data;
    vlxmod::Owner<T, k> ownerA{48000}, ownerB{48000};
    std::unique_ptr<qwxcModuleCore<T, k>> coreA = vlxmod::create(ownerA, "convolver");
    std::unique_ptr<qwxcModuleCore<T, k>> coreB = vlxmod::create(ownerB, "convolver");
    convolver<T, k>& a() { return *static_cast<convolver<T, k>*>(coreA.get()); }
    convolver<T, k>& r() { return *static_cast<convolver<T, k>*>(coreB.get()); }
    TwoCabinets() {
        a().prepare();
        r().prepare();
    }
};

// The shelves go from 0 dB to a boost and a cut and back, at block boundaries,
// through the whole module; the taps' sums through each stage's own step give
// the same bits.
TYPED_TEST(CarriedProducts, ShelvesChangingBetweenBlocksFollowTheSteps) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    TwoCabinets<T, k> two;
    convolver<T, k>& a = two.a();
    convolver<T, k>& r = two.r();
    for (convolver<T, k>* m : {&a, &r}) ASSERT_TRUE(m->impulse && m->impulse->length > 0);
    // Bass and treble gains from each sample on.
    const struct {
        int from;
        float bass, treble;
    } settings[] = {{0, 0, 0}, {700, 4, 0}, {1400, 0, -3}, {2100, 6, 5}, {2800, 0, 0}};
    const int n = 3500;
    const int splits[] = {256, 64, 1, 37, 500, 3};
    std::vector<T> in;
    for (int i = 0; i < n; ++i) in.push_back(T(0.6 * std::sin(2 * M_PI * 220 * i / 48000.0)));
    bool changed = false;
    int s = 0;
    cabtest::expectBlocksGiveSteps(a, r, in, splits, [&](int, int at) {
        if (s + 1 < int(sizeof settings / sizeof settings[0]) && at >= settings[s + 1].from) {
            ++s;
            for (convolver<T, k>* m : {&a, &r}) {
                m->paramToCore(150, settings[s].bass);
                m->paramToCore(152, settings[s].treble);
            }
            changed |= r.bassShelf.firstB0 != T(1) && r.trebleShelf.firstB0 != T(1);
        }
    });
    EXPECT_TRUE(changed) << "the boosts and cuts reached both shelves";
}

// The treble shelf's last input is set apart from the bass shelf's last output at
// the start of some blocks (as a reset of one shelf leaves them); the module
// still gives what the steps give.
TYPED_TEST(CarriedProducts, TrebleShelfSetApartFromTheBassFollowsTheSteps) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    TwoCabinets<T, k> two;
    convolver<T, k>& a = two.a();
    convolver<T, k>& r = two.r();
    ASSERT_TRUE(a.impulse && r.impulse);
    for (convolver<T, k>* m : {&a, &r}) {
        m->paramToCore(150, 4.0f);
        m->paramToCore(152, -3.0f);
    }
    const int n = 2000;
    const int splits[] = {256, 1, 64, 37, 500, 3};
    std::vector<T> in;
    for (int i = 0; i < n; ++i) in.push_back(T(0.6 * std::sin(2 * M_PI * 220 * i / 48000.0)));
    cabtest::expectBlocksGiveSteps(a, r, in, splits, [&](int j, int) {
        if (j % 3 == 1)
            for (convolver<T, k>* m : {&a, &r}) m->trebleShelf.x1[0] = T(0.25) * T(j % 4) - T(0.3);
    });
}

}  // namespace

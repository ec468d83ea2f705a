// The top low-pass corner of a stage: drawn from the stage's own generator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "circuits/qwxcTube3.h"

namespace {

TEST(TubeCorner, OwnGeneratorRepeatsAndLeavesRandAlone) {
    TUBE_SET set;
    qwxcTube3<float, 0>::loadTemplate(1, set);
    std::srand(11);
    // Seeding with 11 again after this draw makes the final rand() return the same value, unless a
    // set-up in between drew from it.
    const int expected = std::rand();
    std::srand(11);
    qwxcTube3<float, 0> a, b;
    std::set<float> corners;
    // Both stages are set up equally often, so their generators stay in step on each pass.
    for (int i = 0; i < 6; ++i) {
        a.setup(48000, &set);
        b.setup(48000, &set);
        EXPECT_EQ(a.topLowpass.freq, b.topLowpass.freq) << "two new stages draw the same corners";
        EXPECT_GE(a.topLowpass.freq, 15500.0f);
        EXPECT_LT(a.topLowpass.freq, 17500.0f);
        corners.insert(a.topLowpass.freq);
    }
    // Four distinct values out of six are enough, which leaves room for chance repeats.
    EXPECT_GT(corners.size(), 3u) << "successive set-ups draw new corners";
    EXPECT_EQ(std::rand(), expected) << "set-up used the process's rand()";

    qwxcTube3<double, 1> c;
    // The seed must come before set-up, which draws the corner; d keeps its initial seed.
    c.seedCorner(12345);
    c.setup(48000, &set);
    qwxcTube3<double, 1> d;
    d.setup(48000, &set);
    EXPECT_NE(c.topLowpass.freq, d.topLowpass.freq) << "a stage's seed is its own";
}

}  // namespace

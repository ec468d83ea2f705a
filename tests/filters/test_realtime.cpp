// The audio-thread paths allocate nothing once set up.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/AllocGuard.h"
#include "filters/but8pole025.h"
#include "filters/qwxQuickDoubleHalf.h"
#include "filters/qwxcAutoLut.h"
#include "filters/qwxcDiffint.h"
#include "filters/qwxcHalfBandFilter.h"

namespace {

// The simplest curve for filling a table; the test cares about the lookups, not the values.
class Identity : public qwxcLutTransferFunction<float, 0> {
public:
    float transferFunction(float x) override { return x; }
};

TEST(Realtime, BlockAndSamplePathsDoNotAllocate) {
    qwxQuickDoubleHalf<float, 0> sf;
    qwxQuickDoubleHalf<double, 1> sd;
    qwxcHalfBandFilter<double, 1> hb;
    hb.reset(4, false);
    qwxcAutoLut<2048, 1, float, 0> lut;
    Identity id;
    lut.setupLut(-1, 1, &id, false, 0);
    qwxcDiffint<float, 0> di;
    di.reset(48000, 220, 8000);
    but8pole025 b8;
    std::vector<float> xf(257, 0.5f);
    std::vector<double> xd(257, 0.5);

    // Counting starts here, after every object is set up and both vectors are sized, because those
    // steps may allocate.
    vlxtest::AllocGuard guard;
    double sink = 0;
    // The lengths cover odd, single-sample and empty blocks. The count returned by the down step
    // is handed on to the up step.
    for (int len : {257, 1, 0, 64, 13}) {
        const int hf = sf.sampleDown2(xf.data(), len, 0);
        sf.sampleUp2(xf.data(), len, hf, 0);
        const int hd = sd.sampleDown2(xd.data(), len, 1);
        sd.sampleUp2(xd.data(), len, hd, 1);
    }
    for (int i = 0; i < 1000; ++i) {
        // x runs from -5 to 4.99 while the table spans [-1, 1), so the lookups also extrapolate on
        // both sides.
        const float x = float(i) * 0.01f - 5.0f;
        sink += hb.process(x, 0) + lut.lookupUpValue(x, 0) + b8.process(x, 1);
        sink += di.integrate(di.differentiate(x, 0), 0, di.slowLeak);
    }
    EXPECT_EQ(guard.allocations(), 0);
    // Using the sum keeps the calls from being dropped as dead code, and the comparison fails if
    // any result was NaN.
    EXPECT_TRUE(sink == sink);
    // The counter does see allocations.
    std::vector<int> probe(3);
    // A counter that never moved would pass the zero check above as well.
    EXPECT_GT(guard.allocations(), 0);
}

}  // namespace

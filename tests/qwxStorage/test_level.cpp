// Level conversion (dB = 8.656 ln gain), tapers (base^(2(1 - p))), parallel
// resistors and table lookup, at the listed points and against their formulas.
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "qwxStorage/qwxDebug.h"
#include "qwxStorage/qwxLevel.h"

namespace {

// The call sits in a std::function, so a row is evaluated when the loop reaches it and not while
// the table is built. The text in what is printed on a mismatch to tell which row failed.
struct Point {
    const char* what;
    std::function<float()> f;
    float expected;
};

// With the factor 8.656 a gain of 10 gives 8.656 * 2.302585 = 19.931 dB, not 20, and -6 dB gives
// exp(-0.69316) = 0.49999. A gain of 0 or below maps to -FLT_MAX. Taper positions are clamped to
// 0..1, so -3 acts as 0 and 7 as 1. A resistor of 0 or below makes the parallel value 1.
TEST(Level, ListedValues) {
    const Point points[] = {
        {"gainToDb(1)", [] { return qwxGainToDb(1.0f); }, 0.0f},
        {"gainToDb(10)", [] { return qwxGainToDb(10.0f); }, 19.931177f},
        {"gainToDb(0)", [] { return qwxGainToDb(0.0f); }, -3.4028235e38f},
        {"gainToDb(-1)", [] { return qwxGainToDb(-1.0f); }, -3.4028235e38f},
        {"dbToGain(0)", [] { return qwxDbToGain(0.0f); }, 1.0f},
        {"dbToGain(-6)", [] { return qwxDbToGain(-6.0f); }, 0.49999318f},
        {"dbToGain(silence)", [] { return qwxDbToGain(-3.4028235e38f); }, 0.0f},
        {"dbToGain(-1000)", [] { return qwxDbToGain(-1000.0f); }, 0.0f},
        {"taperA(0)", [] { return linToLogTaperA(0.0f); }, 0.01f},
        {"taperA(0.5)", [] { return linToLogTaperA(0.5f); }, 0.1f},
        {"taperA(1)", [] { return linToLogTaperA(1.0f); }, 1.0f},
        {"taperA(-3)", [] { return linToLogTaperA(-3.0f); }, 0.01f},
        {"taperA(7)", [] { return linToLogTaperA(7.0f); }, 1.0f},
        {"taperB(0)", [] { return linToLogTaperB(0.0f); }, 0.09f},
        {"taperB(0.5)", [] { return linToLogTaperB(0.5f); }, 0.3f},
        {"taperB(7)", [] { return linToLogTaperB(7.0f); }, 1.0f},
        {"logTaper(0.25, 0.2)", [] { return logTaper(0.25f, 0.2f); }, 0.089442719f},
        {"parallel(1000, 1000)", [] { return qwxParallellResistors(1000.0f, 1000.0f); }, 500.0f},
        {"parallel(1000, 3000)", [] { return qwxParallellResistors(1000.0f, 3000.0f); }, 750.0f},
        {"parallel(0, 1000)", [] { return qwxParallellResistors(0.0f, 1000.0f); }, 1.0f},
        {"parallel(-5, 10)", [] { return qwxParallellResistors(-5.0f, 10.0f); }, 1.0f},
        {"parallel(10, -5)", [] { return qwxParallellResistors(10.0f, -5.0f); }, 1.0f},
    };
    for (const Point& p : points) EXPECT_FLOAT_EQ(p.f(), p.expected) << p.what;
}

TEST(Level, DecibelsFollowTheirFactorAndInvert) {
    // Multiplying by 1.7 spaces the points evenly in level, about 4.59 dB apart, so tiny and huge
    // gains are covered alike.
    for (float gain = 1e-6f; gain < 1e6f; gain *= 1.7f) {
        const float db = qwxGainToDb(gain);
        EXPECT_FLOAT_EQ(db, float(8.656 * std::log(double(gain)))) << gain;
        // The ratio is compared, not the difference, so the tolerance means the same at 1e-6 as at
        // 1e6. Rounding a level near 120 dB to float alone can shift the gain by about 4.4e-7 of
        // its value.
        EXPECT_NEAR(qwxDbToGain(db) / gain, 1.0f, 2e-6f) << gain;
    }
    EXPECT_EQ(qwxDbToGain(qwxGainToDb(0.0f)), 0.0f) << "silence maps to a gain of 0 and back";
}

TEST(Level, TaperIsBaseToTwiceTheRemainingTravel) {
    for (float base : {0.1f, 0.3f, 0.05f}) {
        // The step 1/16 is exact in binary, so p lands on 1.0 exactly and the end of the travel is
        // tested too.
        for (float p = 0.0f; p <= 1.0f; p += 0.0625f) {
            // For base 0.1 this gives 0.01 at p = 0, 0.1 at p = 0.5 and 1 at p = 1.
            const float expected = float(std::pow(double(base), 2.0 * (1.0 - double(p))));
            EXPECT_NEAR(linToLogTaper(p, base) / expected, 1.0f, 1e-6f) << base << " at " << p;
            // Exact equality: the two names must give the same float, not just close ones.
            EXPECT_EQ(logTaper(p, base), linToLogTaper(p, base));
        }
    }
}

TEST(Level, TableLookupInterpolatesAndHoldsTheEnds) {
    const iARRAY up[] = {{0, 0}, {1, 10}, {2, 40}};
    const iARRAY down[] = {{2, 40}, {1, 10}, {0, 0}};
    struct Row {
        float x, y;
    };
    // Between points the value is linear: x = 1.9 lies 0.9 of the way from 10 to 40, so 10 + 0.9 *
    // 30 = 37. Below 0 and above 2 the end values 0 and 40 hold.
    const Row rows[] = {{1.5f, 25}, {1, 10}, {-1, 0}, {5, 40}, {0, 0}, {2, 40}, {0.25f, 2.5f}, {1.9f, 37}};
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(getInterArray(up, 3, r.x), r.y) << "ascending at " << r.x;
        EXPECT_FLOAT_EQ(getInterArray(down, 3, r.x), r.y) << "descending at " << r.x;
    }
    // One point leaves no interval to interpolate in, so its y is the answer for every x tried.
    const iARRAY one[] = {{3, 7}};
    for (float x : {-100.0f, 3.0f, 3.5f, 100.0f}) EXPECT_EQ(getInterArray(one, 1, x), 7.0f) << x;
    // A count of 0 or a null table gives 0, although the same x would give 10 in the full table.
    EXPECT_EQ(getInterArray(up, 0, 1.0f), 0.0f);
    EXPECT_EQ(getInterArray(nullptr, 3, 1.0f), 0.0f);
}

TEST(Level, ReadyHooksHaveNoEffect) {
    EXPECT_FALSE(qwxIsShiftDown());
    // Both values lie below the smallest normal number of their type, so they are denormals. The
    // hook is called with either flag and must leave them as they were.
    float f = 1e-40f;
    double d = 1e-310;
    qwxBreakOnDenormal(f, true);
    qwxBreakOnDenormal(d, false);
    EXPECT_EQ(f, 1e-40f);
    EXPECT_EQ(d, 1e-310);
}

}  // namespace

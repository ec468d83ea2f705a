// Lookup tables: tabulation, interpolation and extrapolation, saturation, normalising,
// row sharing, the entry pairs and the inverse lookup, in both precisions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "filters/qwxcAutoLut.h"
#include "tests/support/Precisions.h"

namespace {

template <typename T_, int k_>
using Prec = vlxtest::Precision<T_, k_>;

// Adapts a lambda to the table's transfer function interface, so that each test can state its
// curve inline. T and k have to match those of the table it is handed to.
template <typename T, int k>
class Curve : public qwxcLutTransferFunction<T, k> {
public:
    explicit Curve(std::function<T(T)> f) : m_f(std::move(f)) {}
    T transferFunction(T x) override {
        ++calls;
        return m_f(x);
    }
    // Counts evaluations of the curve, which lets a test see how many entries were tabulated and
    // where tabulation stopped.
    int calls = 0;

private:
    std::function<T(T)> m_f;
};

// The fixture holds no state; it only carries the type parameter, from which each test takes its
// sample type T and the matching k.
template <typename P>
class LutTest : public ::testing::Test {};
using Precisions = vlxtest::BothPrecisions;
TYPED_TEST_SUITE(LutTest, Precisions);

TYPED_TEST(LutTest, InterpolatesTheCurveBetweenEntries) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    Curve<T, k> f([](T x) { return T(std::tanh(double(x)) * 3.0); });
    qwxcAutoLut<2048, 1, T, k> lut;
    lut.setupLut(T(-4), T(4), &f, false, 0);
    EXPECT_EQ(f.calls, 2048);
    EXPECT_EQ(lut.getBins(), 2048);
    const T* p = lut.rowData(0);
    // The range is divided by the number of entries, not by one less. Entry i sits at -4 + i * h
    // and the last one at 4 - h, so the upper limit itself has no entry.
    const double h = 8.0 / 2048;
    // |f''| of 3 tanh is below 2.31, so linear interpolation errs by at most h^2/8 * 2.31.
    const double bound = h * h / 8 * 2.31 + (sizeof(T) == 4 ? 2e-6 : 1e-12);
    double worst = 0;
    for (int i = 0; i + 1 < 2048; ++i) {
        const double xi = -4.0 + i * h;
        EXPECT_NEAR(double(lut.lookupUpValue(T(xi), 0)), double(p[i]), sizeof(T) == 4 ? 2e-6 : 1e-12) << i;
        const double mid = xi + h / 2;
        // The middle of a segment is where linear interpolation strays furthest, so the result is
        // compared here with the true curve and not with table entries.
        worst = std::max(worst, std::fabs(double(lut.lookupUpValue(T(mid), 0)) - 3 * std::tanh(mid)));
    }
    EXPECT_LT(worst, bound);
    EXPECT_EQ(lut.lookupUpValue(T(-4), 0), p[0]);
}

TYPED_TEST(LutTest, ExtrapolatesAlongTheEndSlopesWithoutJumps) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    Curve<T, k> f([](T x) { return x * x * x; });
    qwxcAutoLut<128, 1, T, k> lut;
    lut.setupLut(T(-1), T(1), &f, false, 0);
    const T* p = lut.rowData(0);
    // Both slopes are rises per entry, not per unit of x, so extrapolation multiplies them by a
    // distance counted in entries.
    EXPECT_EQ(lut.lowerSlope, p[1] - p[0]);
    EXPECT_EQ(lut.upperSlope, p[127] - p[126]);
    const T step = lut.step;
    EXPECT_EQ(step, T(2.0 / 128));
    const double eps = sizeof(T) == 4 ? 1e-5 : 1e-12;
    // Below lo: u steps back from 0 in units of entries.
    for (double u : {-0.5, -1.0, -10.0, -1000.0}) {
        const T x = T(-1 + u * double(step));
        // For u = -10, x is -1.15625 and the expected value is -1 - 10 * 0.04615 = -1.4615, the
        // straight line and not the cube, which would be -1.546. The tolerance grows with u
        // because an error in the slope is multiplied by it.
        EXPECT_NEAR(double(lut.lookupUpValue(x, 0)), double(p[0]) + u * double(lut.lowerSlope), eps * (1 + std::fabs(u)));
    }
    // At and above the last entry.
    for (double u : {127.0, 127.5, 128.0, 200.0, 5000.0}) {
        const T x = T(-1 + u * double(step));
        EXPECT_NEAR(double(lut.lookupUpValue(x, 0)), double(p[127]) + (u - 127) * double(lut.upperSlope),
                    eps * (1 + std::fabs(u)));
    }
    // No jump where the table ends.
    const T below = lut.lookupUpValue(T(-1) - step * T(1e-3), 0);
    const T top = lut.lookupUpValue(T(-1) + step * T(127) - step * T(1e-3), 0);
    EXPECT_NEAR(double(below), double(p[0]), 1e-4);
    EXPECT_NEAR(double(top), double(p[127]), 1e-4);
}

TYPED_TEST(LutTest, HostileCoordinatesStayInsideTheTable) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    Curve<T, k> f([](T x) { return T(2) * x + T(1); });
    qwxcAutoLut<128, 1, T, k> lut;
    lut.setupLut(T(0), T(1), &f, false, 0);
    const T inf = std::numeric_limits<T>::infinity();
    const T nan = std::numeric_limits<T>::quiet_NaN();
    EXPECT_TRUE(std::isnan(lut.lookupUpValue(nan, 0)));
    // The infinities keep their sign because this curve rises at both ends.
    EXPECT_EQ(lut.lookupUpValue(inf, 0), inf);
    EXPECT_EQ(lut.lookupUpValue(-inf, 0), -inf);
    // Coordinates far beyond any int: a straight line extrapolates exactly enough.
    for (T x : {T(1e12), T(-1e12), T(1e30), T(3e9)}) {
        const T y = lut.lookupUpValue(x, 0);
        // The error is judged as a ratio, since an absolute one means nothing at 1e30. For x = 3e9
        // the position is 3.84e11 entries, far past a 32-bit index, and at 1/64 per entry the line
        // still gives about 6e9.
        EXPECT_NEAR(double(y) / (2 * double(x) + 1), 1.0, 1e-4) << double(x);
    }
}

TYPED_TEST(LutTest, SaturationContinuesAsAStraightLine) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    struct Case {
        int first;  // first entry whose value exceeds 190000
    };
    for (Case c : {Case{0}, Case{1}, Case{2}, Case{50}}) {
        // Rises by 3 per entry from 7, then jumps above the limit at entry c.first.
        Curve<T, k> f([&](T x) {
            // 128 entries over [0, 128) are one unit apart, so x is the entry index itself.
            const int i = int(std::lround(double(x)));
            return i >= c.first ? T(190001) : T(7 + 3 * i);
        });
        qwxcAutoLut<128, 1, T, k> lut;
        lut.setupLut(T(0), T(128), &f, false, 0);
        const T* p = lut.rowData(0);
        // The curve is called up to and including the first value above the limit, then no more:
        // for first = 50 that is 51 calls, and the rest of the row is filled without it.
        EXPECT_EQ(f.calls, c.first + 1) << c.first;
        for (int i = 0; i < 128; ++i) {
            // The continuation depends on how many good entries came before. With none the row is
            // 0, with one it repeats that 7, and with two or more it carries on their last rise:
            // for first = 2 the entries 7 and 10 lead to 13, 16 and so on up to 388.
            T want;
            if (c.first == 0)
                want = 0;
            else if (c.first == 1)
                want = 7;
            else
                want = T(7 + 3 * i);
            ASSERT_EQ(p[i], want) << "saturating at " << c.first << ", entry " << i;
        }
    }
    // Large negative values are kept, and a NaN does not saturate.
    Curve<T, k> g([](T x) { return x < T(64) ? T(-1e9) : std::numeric_limits<T>::quiet_NaN(); });
    qwxcAutoLut<128, 1, T, k> lut;
    lut.setupLut(T(0), T(128), &g, false, 0);
    // A full 128 calls show that neither -1e9 nor NaN ended the tabulation early.
    EXPECT_EQ(g.calls, 128);
    EXPECT_EQ(lut.rowData(0)[10], T(-1e9));
    EXPECT_TRUE(std::isnan(lut.rowData(0)[100]));
}

TYPED_TEST(LutTest, NormalisingMakesTheLastEntryTen) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    Curve<T, k> f([](T x) { return x * T(0.37); });
    qwxcAutoLut<1024, 1, T, k> lut;
    lut.setupLut(T(0), T(1), &f, true, 0);
    const T* p = lut.rowData(0);
    EXPECT_NEAR(double(p[1023]), 10.0, 1e-5);
    // The curve is a line through zero, so after scaling entry i is 10 * i / 1023 whatever the
    // factor 0.37 was; entry 512 comes to 5.005.
    EXPECT_NEAR(double(p[512]), 10.0 * 512 / 1023, 1e-4);
    // The end slope has to be taken from the scaled row. One left from before scaling would bend
    // the curve where the table ends.
    EXPECT_EQ(lut.upperSlope, p[1023] - p[1022]);

    // A row that already ends at 10 is left bit for bit as the curve gave it.
    qwxcAutoLut<1024, 1, T, k> plain, normalised;
    Curve<T, k> g([](T x) { return x >= T(1023) / T(1024) ? T(10) : x * T(3); });
    plain.setupLut(T(0), T(1), &g, false, 0);
    // The comparison below means something only if the last entry is exactly 10, so that
    // normalising has nothing to change.
    ASSERT_EQ(plain.rowData(0)[1023], T(10));
    normalised.setupLut(T(0), T(1), &g, true, 0);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(normalised.rowData(0)[i], plain.rowData(0)[i]) << i;
}

TYPED_TEST(LutTest, TwoRowsShareTheirRange) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    Curve<T, k> f([](T x) { return x; });
    Curve<T, k> g([](T x) { return -x; });
    qwxcAutoLut<4096, 2, T, k> lut;
    lut.setupLut(T(0), T(4), &f, false, 0);
    // Only row 0 has been set up, yet row 1 already answers with the same values, inside the range
    // and on both sides of it.
    for (T x : {T(-1), T(0.3), T(2.5), T(9)}) EXPECT_EQ(lut.lookupUpValue(x, 1), lut.lookupUpValue(x, 0));
    // Row 1 over [0, 8) rescales the x axis of row 0 as well.
    lut.setupLut(T(0), T(8), &g, false, 1);
    EXPECT_NEAR(double(lut.lookupUpValue(T(2), 1)), -2.0, 1e-5);
    // Both rows share one x axis. Over [0, 8), x = 2 falls on entry 1024, and row 0 was tabulated
    // over [0, 4), where entry 1024 holds 1.0.
    EXPECT_NEAR(double(lut.lookupUpValue(T(2), 0)), 1.0, 1e-5);
    // Setting up row 0 again points row 1 back at row 0.
    lut.setupLut(T(0), T(4), &f, false, 0);
    EXPECT_EQ(lut.lookupUpValue(T(1.5), 1), lut.lookupUpValue(T(1.5), 0));
    lut.deleteLUT();
    EXPECT_EQ(lut.rowPointers[0], nullptr);
    EXPECT_EQ(lut.rowPointers[1], nullptr);
    // Starting from true makes it visible that the failed lookup writes false and does not merely
    // leave the flag alone.
    bool found = true;
    EXPECT_EQ(lut.output2input(T(1), 0, &found), T(0));
    EXPECT_FALSE(found);
}

TYPED_TEST(LutTest, ScaleRefreshesTheSlopesFromItsRow) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    Curve<T, k> f([](T x) { return x * x; });
    qwxcAutoLut<128, 1, T, k> lut;
    lut.setupLut(T(0), T(1), &f, false, 0);
    T* p = lut.rowData(0);
    p[0] = T(-5);
    p[127] = T(50);
    const T before126 = p[126];
    // Writing through rowData changes the row but not the stored slopes. A scale by 1 leaves the
    // entries as they are and still recomputes both slopes.
    lut.scaleLUT(0, T(1));
    EXPECT_EQ(p[126], before126);
    EXPECT_EQ(lut.lowerSlope, p[1] - T(-5));
    EXPECT_EQ(lut.upperSlope, T(50) - p[126]);
    lut.scaleLUT(0, T(2));
    EXPECT_EQ(p[127], T(100));
    // p points at the live row, so p[126] is already doubled here and the slope goes from about
    // 49.03 to 98.06.
    EXPECT_EQ(lut.upperSlope, T(100) - p[126]);
}

// The pairs hold each entry and its rise to the next, and follow the row through a
// rescale and a new tabulation; readers would otherwise interpolate a stale row.
TYPED_TEST(LutTest, PairsFollowTheirRow) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    Curve<T, k> f([](T x) { return x * x * x; });
    Curve<T, k> g([](T x) { return T(2) - x; });
    qwxcAutoLut<64, 2, T, k> lut;
    // Before any tabulation there is no row to build pairs from, so the call reports failure and
    // the pointer stays null.
    EXPECT_FALSE(lut.makePairs(0));
    EXPECT_EQ(lut.pairs(0), nullptr);
    lut.setupLut(T(-1), T(1), &f, false, 0);
    // Row 1 has to be set up second, because setting up row 0 points row 1 back at it.
    lut.setupLut(T(-1), T(1), &g, false, 1);
    ASSERT_TRUE(lut.makePairs(0));
    ASSERT_TRUE(lut.makePairs(1));
    EXPECT_FALSE(lut.makePairs(2));
    // Compares a row's pairs with its entries: position 2i holds entry i and position 2i + 1 the
    // rise to entry i + 1. The last entry has no successor, so only its value is checked.
    auto matches = [&](int r) {
        const T* p = lut.rowPointers[r];
        const T* q = lut.pairs(r);
        for (int i = 0; i + 1 < 64; ++i)
            if (q[2 * i] != p[i] || q[2 * i + 1] != p[i + 1] - p[i]) return false;
        return q[2 * 63] == p[63];
    };
    EXPECT_TRUE(matches(0));
    EXPECT_TRUE(matches(1));
    lut.scaleLUT(1, T(3));
    EXPECT_TRUE(matches(1));
    // The direct write leaves the pairs behind the row until scaleLUT runs, here with factor 1
    // just to bring them up to date.
    lut.rowData(0)[10] = T(7);
    lut.scaleLUT(0, T(1));
    EXPECT_TRUE(matches(0));
    lut.setupLut(T(-2), T(2), &g, false, 0);
    EXPECT_TRUE(matches(0));
    // Setting up row 0 has redirected row 1 to it, so the pairs of row 1 must now describe the new
    // row 0 and not the scaled curve it held before.
    EXPECT_TRUE(matches(1));
    lut.deleteLUT();
    EXPECT_EQ(lut.pairs(0), nullptr);
    EXPECT_EQ(lut.pairs(1), nullptr);
}

TYPED_TEST(LutTest, InverseLookupFindsTheInput) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    Curve<T, k> rising([](T x) { return T(std::exp(double(x))); });
    qwxcAutoLut<1024, 1, T, k> lut;
    lut.setupLut(T(-2), T(2), &rising, false, 0);
    const T* p = lut.rowData(0);
    bool found = false;
    for (int i : {1, 100, 511, 1023}) {
        EXPECT_NEAR(double(lut.output2input(p[i], 0, &found)), -2.0 + i * 4.0 / 1024, 1e-5) << i;
        EXPECT_TRUE(found);
    }
    // Round trip through the forward lookup between entries.
    for (double x : {-1.9, -0.123, 0.5, 1.99}) {
        // 1.99 still lies below the last entry at 1.99609, so all four inputs are interpolated.
        // Passing nullptr shows that the found flag is optional.
        const T y = lut.lookupUpValue(T(x), 0);
        EXPECT_NEAR(double(lut.output2input(y, 0, nullptr)), x, 1e-5);
    }
    // Below entry 0 it extrapolates along the first segment.
    const T under = p[0] - (p[1] - p[0]);
    EXPECT_NEAR(double(lut.output2input(under, 0, &found)), -2.0 - 4.0 / 1024, 1e-5);
    EXPECT_TRUE(found);
    // Above the last entry, and on a falling row: not found.
    EXPECT_EQ(lut.output2input(p[1023] * T(2), 0, &found), T(0));
    EXPECT_FALSE(found);
    EXPECT_EQ(lut.output2input(std::numeric_limits<T>::quiet_NaN(), 0, &found), T(0));
    EXPECT_FALSE(found);
    Curve<T, k> falling([](T x) { return -x; });
    lut.setupLut(T(-2), T(2), &falling, false, 0);
    found = true;
    // The row does contain 0, at entry 512, but it falls. The returned 0 would also be the right
    // input, so only the flag tells a refusal from a hit.
    EXPECT_EQ(lut.output2input(T(0), 0, &found), T(0));
    EXPECT_FALSE(found);
}

}  // namespace

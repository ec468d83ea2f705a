// Scaling, replication by halves and doubles, blur and scroll on small images.
#include "BitmapTestUtil.h"

using namespace bmptest;

TEST(BitmapScale, FromLargerUsesWholePairsOnly) {
    // The target side is half the source rounded down, so 5 gives 2 and a 3 x 3 target is refused.
    qwxBitmap src(5, 5), dst(2, 2), wrong(3, 3);
    fill(src, Px{255, 255, 255, 255});  // row 4 and column 4 keep this value
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) put(src, x, y, Px{40, 40, 40, 40});
    put(src, 1, 1, Px{200, 200, 200, 200});
    ASSERT_TRUE(dst.replicateFromLarger(&src));
    // Each channel is the mean of a 2 x 2 block: (40 + 40 + 40 + 200) / 4 = 80. Any use of row or
    // column 4 would raise the neighbouring value of 40.
    EXPECT_EQ(at(dst, 0, 0), (Px{80, 80, 80, 80}));
    EXPECT_EQ(at(dst, 1, 1), (Px{40, 40, 40, 40}));
    EXPECT_FALSE(wrong.replicateFromLarger(&src));
    EXPECT_FALSE(dst.replicateFromLarger(nullptr));
    EXPECT_FALSE(dst.replicateFromLarger(boost::shared_ptr<qwxBitmap>()));

    // The most opaque pixels keep their colour.
    qwxBitmap block(2, 2), one(1, 1);
    put(block, 1, 0, Px{255, 255, 0, 0});
    // Alpha is the plain mean, 255 / 4 = 63, but the three clear pixels do not darken the red. The
    // first variant averages colour over all four and gets 63 for red as well.
    ASSERT_TRUE(one.replicateFromLarger2(&block));
    EXPECT_EQ(at(one, 0, 0), (Px{63, 255, 0, 0}));
    ASSERT_TRUE(one.replicateFromLarger(&block));
    EXPECT_EQ(at(one, 0, 0), (Px{63, 63, 0, 0}));
    put(block, 0, 1, Px{255, 0, 0, 255});
    ASSERT_TRUE(one.replicateFromLarger2(&block));
    // With two opaque pixels the colour is their mean, 255 / 2 = 127 for red and for blue, and
    // alpha is 510 / 4 = 127.
    EXPECT_EQ(at(one, 0, 0), (Px{127, 127, 0, 127}));
    // With no opaque pixel there is nothing to average, and the result must be zero rather than a
    // division by zero.
    qwxBitmap clear(2, 2);
    ASSERT_TRUE(one.replicateFromLarger2(&clear));
    EXPECT_EQ(at(one, 0, 0), (Px{0, 0, 0, 0}));
}

TEST(BitmapScale, DoubleThenHalveIsIdentity) {
    qwxBitmap a(5, 3), big(10, 6), back(5, 3), odd(11, 6);
    pattern(a, 4);
    ASSERT_TRUE(big.replicateFromSmaller(&a));
    // Target pixel (9, 5) comes from (9 / 2, 5 / 2) = (4, 2) in whole numbers. Doubling needs
    // exactly twice the size, so a width of 11 is refused.
    EXPECT_EQ(at(big, 9, 5), at(a, 4, 2));
    EXPECT_EQ(at(big, 3, 2), at(a, 1, 1));
    EXPECT_FALSE(odd.replicateFromSmaller(&a));
    ASSERT_TRUE(back.replicateFromLarger(&big));
    EXPECT_EQ(bytes(back), bytes(a));
}

TEST(BitmapScale, InexactScaling) {
    qwxBitmap a(6, 4), same(6, 4);
    pattern(a, 9);
    ASSERT_TRUE(same.copyScaleInexact(&a, 1.0f));
    EXPECT_EQ(bytes(same), bytes(a));

    qwxBitmap wide(100, 50), square(50, 50);
    pattern(wide, 1);
    // A scale of 0 chooses the larger of the two ratios, 100 / 50 = 2 over 50 / 50 = 1. Row 30
    // would then read row 60 and is held at 49.
    ASSERT_TRUE(square.copyScaleInexact(&wide, 0.0f));  // fits: step 2 both ways
    EXPECT_EQ(at(square, 3, 4), at(wide, 6, 8));
    EXPECT_EQ(at(square, 10, 30), at(wide, 20, 49));    // rows clamp at the last
    ASSERT_TRUE(square.copyScaleInexact(&wide, 1e-30f)); // huge step: clamps, no overrun
    EXPECT_EQ(at(square, 5, 5), at(wide, 99, 49));

    qwxBitmap two(2, 2), turned(2, 2);
    pattern(two, 3);
    ASSERT_TRUE(turned.copyScaleInexact90ccw(&two, 1.0f));
    // A quarter turn to the left: target (x, y) reads source (1 - y, x), so the top right pixel
    // lands at the top left.
    EXPECT_EQ(at(turned, 0, 0), at(two, 1, 0));
    EXPECT_EQ(at(turned, 1, 0), at(two, 1, 1));
    EXPECT_EQ(at(turned, 0, 1), at(two, 0, 0));
    EXPECT_EQ(at(turned, 1, 1), at(two, 0, 1));
}

TEST(BitmapScale, BoxScaling) {
    qwxBitmap a(4, 4), same(4, 4), half(2, 2);
    pattern(a, 2);
    ASSERT_TRUE(same.copyScaleBox(&a, 0.0f));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            Px p = at(a, x, y);
            // Box scaling writes alpha 255 whatever the source holds.
            p[0] = 255;
            EXPECT_EQ(at(same, x, y), p);
        }
    put(a, 2, 2, Px{0, 10, 0, 0});
    put(a, 3, 2, Px{0, 20, 0, 0});
    put(a, 2, 3, Px{0, 30, 0, 0});
    put(a, 3, 3, Px{0, 41, 0, 9});
    ASSERT_TRUE(half.copyScaleBox(&a, 0.0f));
    // Red is (10 + 20 + 30 + 41) / 4 = 25 and blue 9 / 4 = 2, both rounded down. The source alpha
    // of 0 does not weaken the colours.
    EXPECT_EQ(at(half, 1, 1), (Px{255, 25, 0, 2}));
}

TEST(BitmapScale, BoxBlur) {
    qwxBitmap src(9, 9), dst(9, 9), wrong(8, 9);
    pattern(src, 6);
    ASSERT_TRUE(dst.replicateBlured(&src, 1));
    EXPECT_EQ(bytes(dst), bytes(src));
    EXPECT_FALSE(wrong.replicateBlured(&src, 3));

    src.zeroAndTransparent();
    put(src, 4, 4, Px{255, 90, 180, 27});
    ASSERT_TRUE(dst.replicateBlured(&src, 3));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool near = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            // The value 3 means a 3 x 3 square, so the single lit pixel spreads as 255 / 9 = 28,
            // 90 / 9 = 10, 180 / 9 = 20 and 27 / 9 = 3.
            EXPECT_EQ(at(dst, x, y), near ? (Px{28, 10, 20, 3}) : (Px{0, 0, 0, 0})) << x << "," << y;
        }
    // An even radius reaches one pixel further up and left.
    ASSERT_TRUE(dst.replicateBlured(&src, 2));
    EXPECT_EQ(at(dst, 5, 5), (Px{63, 22, 45, 6}));
    EXPECT_EQ(at(dst, 4, 4), (Px{63, 22, 45, 6}));
    EXPECT_EQ(at(dst, 3, 3), (Px{0, 0, 0, 0}));
    // At the corner the square is clipped and the mean taken over what is inside.
    fill(src, Px{100, 100, 100, 100});
    ASSERT_TRUE(dst.replicateBlured(&src, 5));
    // Only 3 x 3 of the 5 x 5 square lie inside; dividing 900 by 25 instead of 9 would give 36.
    EXPECT_EQ(at(dst, 0, 0), (Px{100, 100, 100, 100}));
}

TEST(BitmapScale, ScrollX) {
    auto row = [](int dx) {
        qwxBitmap b(5, 1);
        for (int x = 0; x < 5; ++x) put(b, x, 0, Px{x, 'A' + x, 0, 0});
        b.scrollX(dx);
        std::string s;
        for (int x = 0; x < 5; ++x) s += char(at(b, x, 0)[1]);
        return s;
    };
    // A positive shift moves the content left: pixel x takes x + 2, and the last two keep their
    // old values.
    EXPECT_EQ(row(2), "CDEDE");
    EXPECT_EQ(row(-2), "ABABC");
    EXPECT_EQ(row(0), "ABCDE");
    EXPECT_EQ(row(5), "ABCDE");
    // The smallest int has no positive counterpart, so the range check must not rely on negating
    // it.
    EXPECT_EQ(row(-2147483647 - 1), "ABCDE");
}

// Colour and alpha operations, pixel-exact against the formulas of the skins'
// own hue/saturation/lightness model and the truncate-then-clamp rule.
#include <cmath>
#include <functional>

#include "BitmapTestUtil.h"

using namespace bmptest;

// The points fit saturation = (max - min) / max and lightness = max / (1 + saturation). For (128,
// 64, 64) that gives 0.5 and 128/255/1.5. Pure red has hue 1, not 0, greys have hue 0, and black
// is given saturation 1.
TEST(BitmapHsl, ModelPointsAndRoundTrips) {
    const struct {
        wxColour c;
        float h, s, l;
    } cases[] = {
        {wxColour(0, 0, 0), 0.0f, 1.0f, 0.0f},
        {wxColour(255, 255, 255), 0.0f, 0.0f, 1.0f},
        {wxColour(255, 0, 0), 1.0f, 1.0f, 0.5f},
        {wxColour(0, 255, 0), 2.0f / 6.0f, 1.0f, 0.5f},      // 1 + rc with b = min
        {wxColour(0, 0, 255), 4.0f / 6.0f, 1.0f, 0.5f},      // 3 + gc with r = min
        {wxColour(255, 255, 0), 1.0f / 6.0f, 1.0f, 0.5f},    // 1 - gc
        {wxColour(128, 64, 64), 1.0f, 0.5f, 128.0f / 255.0f / 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.c.Red()) << "," << int(c.c.Green()) << "," << int(c.c.Blue()));
        float h, s, l;
        qwxBitmap::rgb_to_hsl(c.c, &h, &s, &l);
        EXPECT_NEAR(h, c.h, 1e-6);
        EXPECT_NEAR(s, c.s, 1e-6);
        EXPECT_NEAR(l, c.l, 1e-6);
        const wxColour back = qwxBitmap::hsl_to_rgb(h, s, l, 1.0f);
        // One step of slack, because the way back truncates and a channel can land just under its
        // old value.
        EXPECT_NEAR(back.Red(), c.c.Red(), 1);
        EXPECT_NEAR(back.Green(), c.c.Green(), 1);
        EXPECT_NEAR(back.Blue(), c.c.Blue(), 1);
    }
    EXPECT_EQ(qwxBitmap::hsl_to_rgb(1.0f, 1.0f, 0.5f, 1.0f), wxColour(255, 0, 0));
    EXPECT_EQ(qwxBitmap::hsl_to_rgb(0.0f, 0.0f, 1.0f, 1.0f), wxColour(255, 255, 255));
    EXPECT_EQ(qwxBitmap::hsl_to_rgb(0.0f, 1.0f, 0.0f, 1.0f), wxColour(0, 0, 0));
    // Hue wraps; saturation and lightness clamp; the factor scales each channel.
    EXPECT_EQ(qwxBitmap::hsl_to_rgb(2.5f, 1.0f, 0.5f, 1.0f), wxColour(0, 255, 255));
    EXPECT_EQ(qwxBitmap::hsl_to_rgb(-0.5f, 3.0f, 0.5f, 1.0f), wxColour(0, 255, 255));
    // 0.5 * 0.5 * 255 = 63.75, cut to 63.
    EXPECT_EQ(qwxBitmap::hsl_to_rgb(0.0f, 0.0f, 0.5f, 0.5f), wxColour(63, 63, 63));
    // Offsets far out of range finish and give a colour.
    EXPECT_TRUE(qwxBitmap::modulateHue(*wxRED, 1e30f).IsOk());
    EXPECT_TRUE(qwxBitmap::modulateHue(*wxRED, NAN).IsOk());
    EXPECT_EQ(qwxBitmap::modulateHue(*wxRED, 0.5f), wxColour(0, 255, 255));
    EXPECT_EQ(qwxBitmap::modulateSat(*wxRED, -1.0f), wxColour(127, 127, 127));
    // Lightness 0.25 + 1 is clamped to 1, and the channel is then held at 255 instead of wrapping.
    EXPECT_EQ(qwxBitmap::modulateLum(wxColour(128, 0, 0), 1.0f), wxColour(255, 0, 0));
}

TEST(BitmapColour, ColourArithmetic) {
    // The second colour is scaled and added, then each channel is clamped: 250 + 50 is held at
    // 255, and with -0.5 the sum 10 - 50 is held at 0.
    EXPECT_EQ(qwxBitmap::getAddedColor(wxColour(10, 20, 250), wxColour(100, 100, 100), 0.5f),
              wxColour(60, 70, 255));
    EXPECT_EQ(qwxBitmap::getAddedColor(wxColour(10, 20, 250), wxColour(100, 100, 100), -0.5f),
              wxColour(0, 0, 200));
    // The factor is the weight of the first colour: 0.25 * 200 + 0.75 * 0 = 50, and blue is 25 +
    // 37.5 = 62.5, cut to 62.
    EXPECT_EQ(qwxBitmap::getBlendedColor(wxColour(200, 0, 100), wxColour(0, 200, 50), 0.25f),
              wxColour(50, 150, 62));
}

// One operation on a one-pixel bitmap: start (A,R,G,B) -> expected.
TEST(BitmapColour, WholeBitmapOperationsTable) {
    using Op = std::function<void(qwxBitmap&)>;
    // Results are truncated. Lightening (100, 50, 50) by 0.1 keeps saturation 0.5 and raises the
    // top channel to 0.3614 * 1.5 * 255 = 138.2, with the others at half of that, 69. The blended
    // box gives blue 100 + 0.25 * (50 - 100) = 87.5, so 87, and sets alpha to 255. Solidifying
    // weighs by 51/255 = 0.2, so red is 200 + 0.2 * (101 - 200) = 180.2.
    const struct {
        const char* name;
        Px start;
        Op op;
        // Unpremultiplying scales by 255/alpha, 64 * 255/128 = 127.5, and skips alpha 0, where
        // that would divide by zero. multiply takes red, green, blue, then alpha, unlike the order
        // of Px: red 100 * 0.5 = 50, green 200 * 2 is held at 255, and alpha is 200 * 0.5 = 100.
        // fixupFontAlpha ignores the old alpha and turns darkness into it, so the grey row gives
        // 255 - 101 = 154 with black as the colour.
        Px expected;
    } cases[] = {
        {"modulateHSL red to cyan", {77, 255, 0, 0}, [](qwxBitmap& b) { b.modulateHSL(0.5f, 0, 0, 1); }, {77, 0, 255, 255}},
        {"modulateHSL factor 0", {33, 90, 200, 10}, [](qwxBitmap& b) { b.modulateHSL(0, 0, 0, 0); }, {33, 0, 0, 0}},
        {"modulateHSL lighten", {255, 100, 50, 50}, [](qwxBitmap& b) { b.modulateHSL(0, 0, 0.1f, 1); }, {255, 138, 69, 69}},
        {"desaturate red", {200, 255, 0, 0}, [](qwxBitmap& b) { b.desaturate(1.0f); }, {200, 127, 127, 127}},
        {"setAlpha above 1", {10, 1, 2, 3}, [](qwxBitmap& b) { b.setAlpha(1.5f); }, {255, 1, 2, 3}},
        {"setAlpha below 0", {10, 1, 2, 3}, [](qwxBitmap& b) { b.setAlpha(-1.0f); }, {0, 1, 2, 3}},
        {"opacity half", {255, 1, 2, 3}, [](qwxBitmap& b) { b.opacity(0.5f); }, {127, 1, 2, 3}},
        {"zeroAndTransparent", {255, 1, 2, 3}, [](qwxBitmap& b) { b.zeroAndTransparent(); }, {0, 0, 0, 0}},
        {"set keeps alpha", {40, 1, 2, 3}, [](qwxBitmap& b) { b.set(wxColour(9, 8, 7), false); }, {40, 9, 8, 7}},
        {"set opaque", {40, 1, 2, 3}, [](qwxBitmap& b) { b.set(wxColour(9, 8, 7), true); }, {255, 9, 8, 7}},
        {"set box blended", {0, 100, 100, 100}, [](qwxBitmap& b) { b.set(wxColour(200, 0, 50), 0, 0, 1, 1, 0.25f); }, {255, 125, 75, 87}},
        {"set box outside", {0, 100, 100, 100}, [](qwxBitmap& b) { b.set(*wxWHITE, 1, 0, 5, 5, 1.0f); }, {0, 100, 100, 100}},
        {"set rect", {0, 1, 2, 3}, [](qwxBitmap& b) { b.set(wxColour(9, 8, 7), wxRect(-5, -5, 10, 10)); }, {255, 9, 8, 7}},
        {"solidify on background", {51, 101, 0, 255}, [](qwxBitmap& b) { b.solidifyBackgroundAlpha(wxColour(200, 200, 200)); }, {255, 180, 160, 211}},
        {"unpremultiply", {128, 64, 100, 0}, [](qwxBitmap& b) { b.unpremultiplyAlpha(); }, {128, 127, 199, 0}},
        {"unpremultiply clamps", {100, 200, 10, 1}, [](qwxBitmap& b) { b.unpremultiplyAlpha(); }, {100, 255, 25, 2}},
        {"unpremultiply alpha 0", {0, 64, 100, 7}, [](qwxBitmap& b) { b.unpremultiplyAlpha(); }, {0, 64, 100, 7}},
        {"invert", {9, 0, 100, 255}, [](qwxBitmap& b) { EXPECT_TRUE(b.invert()); }, {9, 255, 155, 0}},
        {"multiply", {200, 100, 200, 50}, [](qwxBitmap& b) { b.multiply(0.5f, 2.0f, 1.0f, 0.5f); }, {100, 50, 255, 50}},
        {"overlayPixel negative", {5, 100, 100, 100}, [](qwxBitmap& b) { b.overlayPixel(0, 0, wxColour(100, 50, 255), -0.5f); }, {5, 50, 75, 0}},
        {"overlayPixel positive", {5, 100, 100, 100}, [](qwxBitmap& b) { b.overlayPixel(0, 0, wxColour(100, 50, 255), 0.5f); }, {5, 150, 125, 227}},
        {"fixupFontAlpha white", {9, 255, 255, 255}, [](qwxBitmap& b) { b.fixupFontAlpha(); }, {0, 0, 0, 0}},
        {"fixupFontAlpha black", {9, 0, 0, 0}, [](qwxBitmap& b) { b.fixupFontAlpha(); }, {255, 0, 0, 0}},
        {"fixupFontAlpha grey", {9, 100, 101, 102}, [](qwxBitmap& b) { b.fixupFontAlpha(); }, {154, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qwxBitmap b(1, 1);
        put(b, 0, 0, c.start);
        c.op(b);
        EXPECT_EQ(at(b, 0, 0), c.expected);
    }
}

TEST(BitmapColour, SetFillsWholeBitmapAndClips) {
    qwxBitmap b(5, 4);
    pattern(b);
    b.set(wxColour(1, 2, 3), 0, 0, 10000, 10000, 1.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(at(b, x, y), (Px{255, 1, 2, 3}));
    // The third and fourth numbers are end coordinates, not a size: columns -3 to 1 and rows 2 to
    // 3 are painted. Taken as a width, 2 would end left of the bitmap and paint nothing.
    b.set(wxColour(9, 9, 9), -3, 2, 2, 99, 1.0f);
    EXPECT_EQ(at(b, 1, 3), (Px{255, 9, 9, 9}));
    EXPECT_EQ(at(b, 2, 3), (Px{255, 1, 2, 3}));
    EXPECT_EQ(at(b, 1, 1), (Px{255, 1, 2, 3}));
}

TEST(BitmapColour, PixelAccessorsCheckTheirPoint) {
    qwxBitmap b(4, 4);
    fill(b, Px{10, 20, 30, 40});
    const auto before = bytes(b);
    // The last point guards against checking only a computed offset: in 32 bits, 4 * (2^30 * 4 +
    // 2^30) wraps to 0 and would pass as the first pixel.
    for (auto xy : {std::pair<int, int>{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {1 << 30, 1 << 30}}) {
        b.setPixel(xy.first, xy.second, *wxRED);
        b.setPixel(xy.first, xy.second, 1, 2, 3, 4);
        b.overlayPixel(xy.first, xy.second, *wxRED, 1.0f);
        // Starting at 9 shows that getPixel writes zeros for an outside point and does not just
        // leave the variables alone.
        unsigned char r = 9, g = 9, bl = 9, a = 9;
        b.getPixel(xy.first, xy.second, r, g, bl, a);
        EXPECT_EQ(r + g + bl + a, 0);
        EXPECT_EQ(b.getPixel(xy.first, xy.second, 1), wxColour(0, 0, 0));
    }
    b.pixelSet(3.5f, 3.5f, 255, 255, 255, 1.0f);  // only (3, 3) is inside
    // Neither NAN nor 1e30 has an int value, and converting them is undefined in C++, so they have
    // to be turned away before a pixel index is formed.
    b.pixelSet(NAN, 1.0f, 255, 255, 255, 1.0f);
    b.pixelSet(1e30f, 1.0f, 255, 255, 255, 1.0f);
    // Each channel moves a quarter of the way to 255: 20 + 0.25 * 235 = 78.75, cut to 78. Alpha is
    // not touched.
    EXPECT_EQ(at(b, 3, 3), (Px{10, 78, 86, 93}));  // weight 0.25
    // Puts back the one pixel meant to change, so the comparison covers all the outside calls
    // above.
    put(b, 3, 3, Px{10, 20, 30, 40});
    EXPECT_EQ(bytes(b), before);

    b.setPixel(1, 2, 7, 8, 9, 10);
    unsigned char r, g, bl, a;
    b.getPixel(1, 2, r, g, bl, a);
    EXPECT_EQ((Px{a, r, g, bl}), (Px{10, 7, 8, 9}));
}

TEST(BitmapColour, PixelSetSpreadsBilinearly) {
    qwxBitmap b(4, 4);
    fill(b, Px{255, 0, 0, 0});
    // x = 1.5 gives half the weight to columns 1 and 2, 255 * 0.5 = 127.5, cut to 127. y is whole,
    // so row 2 gets weight 0.
    b.pixelSet(1.5f, 1.0f, 255, 0, 100, 1.0f);
    EXPECT_EQ(at(b, 1, 1), (Px{255, 127, 0, 50}));
    EXPECT_EQ(at(b, 2, 1), (Px{255, 127, 0, 50}));
    EXPECT_EQ(at(b, 1, 2), (Px{255, 0, 0, 0}));
    EXPECT_EQ(at(b, 2, 2), (Px{255, 0, 0, 0}));
}

TEST(BitmapColour, AveragedPixel) {
    qwxBitmap b(6, 6);
    fill(b, Px{255, 0, 100, 0});
    put(b, 0, 0, Px{255, 200, 0, 0});
    EXPECT_EQ(b.getPixel(0, 0, 1), wxColour(200, 0, 0));
    // Red is 200 / 2 = 100 and green 8 * 0.125 * 100 / 2 = 50. All eight surrounding samples count
    // even at the corner; with just the three adjacent pixels red would be 200 / 1.375 = 145.
    EXPECT_EQ(b.getPixel(0, 0, 2), wxColour(100, 50, 0));  // 1 + 8 * 0.125 = 2
    EXPECT_EQ(b.getPixel(3, 3, 2), wxColour(0, 100, 0));
    b.zeroRawInterface();
    // After zeroRawInterface the averaged read answers magenta.
    EXPECT_EQ(b.getPixel(0, 0, 2), wxColour(255, 0, 255));
}

TEST(BitmapColour, Buttonize) {
    qwxBitmap b(6, 6);
    fill(b, Px{77, 100, 100, 100});
    b.buttonize(0, 40, -40, 0, 0);
    for (unsigned char v : bytes(b)) EXPECT_TRUE(v == 77 || v == 100);
    // The outer ring gets the full 40 and the second ring half. At (0, 0) the top and left edges
    // add up to 180, and at (5, 0) top and right cancel to 100. The bottom corners take a single
    // step of -40, which gives 60.
    b.buttonize(2, 40, -40, 0, 0);
    const struct {
        int x, y, v;
    } cases[] = {{0, 0, 180}, {5, 0, 100}, {0, 5, 60}, {5, 5, 60}, {1, 1, 140},
                 {2, 2, 100}, {4, 4, 80}, {3, 0, 140}, {0, 3, 140}, {4, 2, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(at(b, c.x, c.y), (Px{77, c.v, c.v, c.v}));
    }
}

TEST(BitmapColour, TransferCharacteristic) {
    qwxBitmap b(2, 1), k(2, 1), other(3, 1);
    put(b, 0, 0, Px{9, 100, 200, 50});
    put(b, 1, 0, Px{9, 10, 20, 30});
    const auto before = bytes(b);
    // 127 is the neutral value: the change per channel is (k - 127) weighted by the alpha of k, so
    // this bitmap changes nothing.
    fill(k, Px{255, 127, 127, 127});
    b.transferChar(&k);
    EXPECT_EQ(bytes(b), before);
    fill(k, Px{0, 255, 0, 255});
    b.transferChar(&k);
    EXPECT_EQ(bytes(b), before);
    fill(other, Px{255, 255, 255, 255});
    // A bitmap of another size and a null pointer are both ignored without a report.
    b.transferChar(&other);
    b.transferChar(nullptr);
    EXPECT_EQ(bytes(b), before);
    put(k, 0, 0, Px{255, 227, 27, 255});
    put(k, 1, 0, Px{51, 227, 0, 127});
    b.transferChar(&k);
    // 227 - 127 adds 100, 27 - 127 takes 100 away, and 255 - 127 adds 128, giving 178 for blue.
    EXPECT_EQ(at(b, 0, 0), (Px{9, 200, 100, 178}));
    EXPECT_EQ(at(b, 1, 0), (Px{9, 30, 0, 30}));  // 0.2 of +100 and of -127
    // Truncated in double: 12 + (42 - 127) * 33 / 255.0 lies just below 1, and
    // 13 + the same just below 2, so they give 0 and 1, where rounding to float first would not.
    qwxBitmap t(2, 1), tk(2, 1);
    // These inputs sit right on whole numbers: 85 * 33 / 255 is 11, so 12, 13, 14 and 16 come to
    // 1, 2, 3 and 5, and each expected value is one lower. The result therefore depends on the
    // exact floating-point steps.
    put(t, 0, 0, Px{9, 12, 13, 100});
    put(t, 1, 0, Px{9, 14, 16, 100});
    fill(tk, Px{33, 42, 42, 127});
    t.transferChar(&tk);
    EXPECT_EQ(at(t, 0, 0), (Px{9, 0, 1, 100}));
    EXPECT_EQ(at(t, 1, 0), (Px{9, 2, 4, 100}));

    // The characteristic: centred on 127 by the mean, scaled by the contrast.
    qwxBitmap c(2, 1);
    put(c, 0, 0, Px{5, 100, 0, 255});
    put(c, 1, 0, Px{6, 200, 0, 255});
    // Each channel has its own mean. Red averages 150, so 100 becomes 127 + 2 * (100 - 150) = 27
    // and 200 becomes 227; constant channels land on 127.
    c.composeTransferChar(0.0f, 2.0f);
    EXPECT_EQ(at(c, 0, 0), (Px{5, 27, 127, 127}));
    EXPECT_EQ(at(c, 1, 0), (Px{6, 227, 127, 127}));
}

TEST(BitmapColour, OtherTransparencyAndBrightness) {
    qwxBitmap b(3, 3), o(2, 2), big(4, 1);
    fill(b, Px{255, 100, 100, 100});
    fill(o, Px{77, 137, 117, 255});
    // The 4x1 bitmap is wider than the 3x3 target and is refused.
    EXPECT_FALSE(b.useOtherTransparencyAndBrightness(&big, 0, 0));
    EXPECT_FALSE(b.useOtherTransparencyAndBrightness(nullptr, 0, 0));
    // Only source pixel (1, 0) falls inside, at (0, 2). Alpha is taken over, and the distance from
    // 127 counts double: 100 + 2 * (137 - 127) = 120 and 100 + 2 * (117 - 127) = 80.
    EXPECT_TRUE(b.useOtherTransparencyAndBrightness(&o, -1, 2));
    EXPECT_EQ(at(b, 0, 2), (Px{77, 120, 80, 255}));
    EXPECT_EQ(at(b, 1, 2), (Px{255, 100, 100, 100}));
    EXPECT_EQ(at(b, 0, 1), (Px{255, 100, 100, 100}));
}

// Compositing, clipping, rotated knob blits and the golden composed knob.
#include <cmath>

#include "BitmapTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace bmptest;

namespace {

// Prefixes the name with the bitmap fixture folder, so the tests below pass a bare file name.
std::string fx(const std::string& name) { return vlxtest::fixture("bitmap/" + name); }

// Returns a bare heap pointer that the caller owns. The calls in these tests hand it straight to a
// unique_ptr; one that did not would leak the bitmap.
qwxBitmap* solid(int w, int h, Px v) {
    qwxBitmap* b = new qwxBitmap(w, h);
    fill(*b, v);
    return b;
}

}  // namespace

// One pixel of source over one pixel of destination: the blend formulas.
TEST(BitmapBlend, PerPixelFormulas) {
    using Op = std::function<bool(qwxBitmap& d, qwxBitmap* s)>;
    // Pixels are written alpha, red, green, blue. In normal the colour weight is source alpha
    // times opacity, while the resulting alpha ignores opacity. In the translucent row the weight
    // is 102/255 * 0.5 = 0.2, so red is 50 + 0.2 * (200 - 50) = 80, and alpha is 102 + 51 * (1 -
    // 102/255) = 132.6, cut to 132. normal4 applies opacity twice to colour, 100 + 0.25 * (200 -
    // 100) = 125, but once to alpha, 255 * 0.5 = 127.
    const struct {
        const char* name;
        Px src, dst;
        Op op;
        // add sums instead of mixing and then clamps: 10 + 0.5 * 100 = 60, and 250 + 0.5 * 20 =
        // 260 is held at 255. The coloured normal adds the tint to the source before weighting,
        // with no clamp between: (200 + 200) * 127/255 = 199.2, where clamping to 255 first would
        // give 127. fastBlit does not weigh by source alpha but copies it; its last argument mixes
        // colour alone, 100 + 0.25 * (200 - 100) = 125. stretch reports true and leaves the
        // destination as it was.
        Px expected;
    } cases[] = {
        {"normal opaque replaces", {255, 10, 20, 30}, {0, 99, 99, 99}, [](qwxBitmap& d, qwxBitmap* s) { return d.normal(s, 0, 0, 1.0f); }, {255, 10, 20, 30}},
        {"normal opacity 0 raises alpha only", {128, 10, 20, 30}, {0, 99, 99, 99}, [](qwxBitmap& d, qwxBitmap* s) { return d.normal(s, 0, 0, 0.0f); }, {128, 99, 99, 99}},
        {"normal translucent", {102, 200, 0, 255}, {51, 50, 100, 0}, [](qwxBitmap& d, qwxBitmap* s) { return d.normal(s, 0, 0, 0.5f); }, {132, 80, 80, 51}},
        {"normal2 equals normal", {102, 200, 0, 255}, {51, 50, 100, 0}, [](qwxBitmap& d, qwxBitmap* s) { return d.normal2(s, 0, 0, 1, 1, 0, 0, 0.5f); }, {132, 80, 80, 51}},
        {"normal4 opacity twice", {255, 200, 0, 40}, {0, 100, 100, 100}, [](qwxBitmap& d, qwxBitmap* s) { return d.normal4(s, 0, 0, 0.5f); }, {127, 125, 75, 85}},
        {"normal with colour", {255, 0, 0, 0}, {0, 99, 99, 99}, [](qwxBitmap& d, qwxBitmap* s) { return d.normal(s, wxColour(10, 20, 30), 0, 0, 1, 1, 0, 0, 1.0f); }, {255, 10, 20, 30}},
        {"normal with colour unclamped sum", {127, 200, 0, 0}, {255, 0, 0, 0}, [](qwxBitmap& d, qwxBitmap* s) { return d.normal(s, wxColour(200, 0, 0), 0, 0, 1, 1, 0, 0, 1.0f); }, {255, 199, 0, 0}},
        {"add clamps", {255, 255, 255, 255}, {255, 255, 255, 255}, [](qwxBitmap& d, qwxBitmap* s) { return d.add(s, 0, 0, 1.0f); }, {255, 255, 255, 255}},
        {"add transparent", {0, 255, 255, 255}, {77, 10, 20, 30}, [](qwxBitmap& d, qwxBitmap* s) { return d.add(s, 0, 0, 1.0f); }, {77, 10, 20, 30}},
        {"add half", {255, 100, 50, 20}, {0, 10, 20, 250}, [](qwxBitmap& d, qwxBitmap* s) { return d.add2(s, 0, 0, 1, 1, 0, 0, 0.5f); }, {255, 60, 45, 255}},
        {"overlay is additive", {255, 100, 50, 20}, {0, 10, 20, 250}, [](qwxBitmap& d, qwxBitmap* s) { return d.overlay(s, 0, 0, 0.5f); }, {255, 60, 45, 255}},
        {"fastBlit copies", {1, 2, 3, 4}, {9, 9, 9, 9}, [](qwxBitmap& d, qwxBitmap* s) { return d.fastBlit(s, 0, 0, 1, 1, 0, 0); }, {1, 2, 3, 4}},
        {"fastBlit mix", {10, 200, 0, 100}, {99, 100, 100, 100}, [](qwxBitmap& d, qwxBitmap* s) { return d.fastBlit(s, 0, 0, 1, 1, 0, 0, 0.25f); }, {10, 125, 75, 100}},
        {"fastBlit2", {1, 2, 3, 4}, {9, 9, 9, 9}, [](qwxBitmap& d, qwxBitmap* s) { return d.fastBlit2(s, 0, 0, 1, 1); }, {1, 2, 3, 4}},
        {"stretch does nothing", {1, 2, 3, 4}, {9, 9, 9, 9}, [](qwxBitmap& d, qwxBitmap* s) { return d.stretch(0, 0, 1, 1, s, 0, 0, 1, 1, 1.0f); }, {9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qwxBitmap d(1, 1), s(1, 1);
        put(d, 0, 0, c.dst);
        put(s, 0, 0, c.src);
        EXPECT_TRUE(c.op(d, &s));
        EXPECT_EQ(at(d, 0, 0), c.expected);
    }
}

TEST(BitmapBlend, TwoSourceMixes) {
    qwxBitmap a(4, 3), b(4, 3), base(6, 5), one(6, 5), two(6, 5);
    pattern(a, 1);
    pattern(b, 2);
    pattern(base, 3);
    // At mix 1 only a contributes and at mix 0 only b, so at both ends the two-source blend must
    // match a one-source blend of that bitmap byte for byte. Both canvases are reset from base
    // first, since the blends write in place.
    for (float mix : {1.0f, 0.0f}) {
        one.copyDirect(&base);
        two.copyDirect(&base);
        // Width and height of -1 stand for the whole source: the one-source call gets the same
        // bytes with 4 and 3 spelled out.
        ASSERT_TRUE(one.normal(&a, &b, mix, 1, 1, -1, -1, 0, 0, 0.7f));
        ASSERT_TRUE(two.normal(mix == 1.0f ? &a : &b, 1, 1, 4, 3, 0, 0, 0.7f));
        EXPECT_EQ(bytes(one), bytes(two)) << "mix " << mix;
        one.copyDirect(&base);
        const bool first = mix == 1.0f;
        // normal3 takes a separate source position for each bitmap. The contributing one is read
        // from (1, 0) and the other from (2, 1), so mixing up the two positions would show against
        // the single blit from (1, 0).
        ASSERT_TRUE(one.normal3(&a, &b, mix, 2, 0, 2, 2, first ? 1 : 2, first ? 0 : 1, first ? 2 : 1,
                                first ? 1 : 0, 1.0f));
        two.copyDirect(&base);
        ASSERT_TRUE(two.normal(first ? &a : &b, 2, 0, 2, 2, 1, 0, 1.0f));
        EXPECT_EQ(bytes(one), bytes(two)) << "normal3 mix " << mix;
    }
    // normal3 keeps the region inside each source at its own position.
    one.copyDirect(&base);
    // b is read from column 3 of 4, which leaves one column inside it. The width is cut from 2 to
    // 1 even though b has no weight at mix 1, so (3, 0) keeps its old value.
    ASSERT_TRUE(one.normal3(&a, &b, 1.0f, 2, 0, 2, 1, 0, 0, 3, 0, 1.0f));
    EXPECT_NE(at(one, 2, 0), at(base, 2, 0));
    EXPECT_EQ(at(one, 3, 0), at(base, 3, 0));
    // Mixed in float before the blend: half of 100 and 101 stays 100.5 until truncation.
    qwxBitmap p(1, 1), q(1, 1), d(1, 1);
    put(p, 0, 0, Px{255, 100, 0, 0});
    put(q, 0, 0, Px{255, 101, 0, 0});
    // Opacity 2 makes the fraction visible: 100.5 * 2 = 201, while truncating the mix to 100 first
    // would give 200.
    ASSERT_TRUE(d.add(&p, &q, 0.5f, 0, 0, 1, 1, 0, 0, 2.0f));
    EXPECT_EQ(at(d, 0, 0), (Px{255, 201, 0, 0}));

    qwxBitmap smallB(3, 3), bigA(7, 5);
    // Two sources must have the same size, here 4x3 against 3x3. normal also refuses a pair larger
    // than the destination, as with 7x5 on 6x5.
    EXPECT_FALSE(base.normal(&a, &smallB, 0.5f, 0, 0, -1, -1, 0, 0, 1.0f));
    EXPECT_FALSE(base.normal(&bigA, &bigA, 0.5f, 0, 0, -1, -1, 0, 0, 1.0f));
    EXPECT_FALSE(base.add(&a, &smallB, 0.5f, 0, 0, 4, 3, 0, 0, 1.0f));
    EXPECT_FALSE(base.normal3(&a, &smallB, 0.5f, 0, 0, 4, 3, 0, 0, 0, 0, 1.0f));
    // normal3 has no such limit against the destination: 7x5 sources on a 3x3 bitmap are accepted
    // and the 4x3 region is clipped.
    EXPECT_TRUE(smallB.normal3(&bigA, &bigA, 0.5f, 0, 0, 4, 3, 0, 0, 0, 0, 1.0f));
}

TEST(BitmapBlend, RegionClipping) {
    std::unique_ptr<qwxBitmap> src(solid(10, 1, Px{255, 0, 0, 0}));
    // Red holds the column number, so a destination pixel tells which source column it came from.
    for (int x = 0; x < 10; ++x) put(*src, x, 0, Px{255, x, 0, 0});
    qwxBitmap dst(20, 1);
    fill(dst, Px{0, 99, 0, 0});
    // The three columns left of the edge are dropped and the source start moves with them: source
    // column 3 lands at 0 and column 9 at 6, leaving 99 from column 7 on.
    ASSERT_TRUE(dst.normal(src.get(), -3, 0, 10, 1, 0, 0, 1.0f));
    for (int x = 0; x < 20; ++x) EXPECT_EQ(at(dst, x, 0)[1], x < 7 ? x + 3 : 99) << x;

    // Past the right and bottom edges: cut; starting beyond: nothing, still true.
    qwxBitmap d5(5, 5);
    std::unique_ptr<qwxBitmap> s4(solid(4, 4, Px{255, 7, 7, 7}));
    ASSERT_TRUE(d5.normal(s4.get(), 3, 3, 1.0f));
    int drawn = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) drawn += at(d5, x, y)[1] == 7;
    // A 4x4 source placed at (3, 3) on 5x5 leaves a 2x2 corner.
    EXPECT_EQ(drawn, 4);
    const auto before = bytes(d5);
    EXPECT_TRUE(d5.normal(s4.get(), 5, 0, 1.0f));
    EXPECT_TRUE(d5.normal(s4.get(), 0, 0, 4, 4, 4, 0, 1.0f));  // source position at its edge
    // The far edge is -2147483647 + 2147483647 = 0, so the region ends just before the bitmap and
    // the call still reports true.
    EXPECT_TRUE(d5.add(s4.get(), -2147483647, -2147483647, 2147483647, 2147483647, 0, 0, 1.0f));
    // 1 + 2147483647 does not fit in an int, so the clipping must not form that sum in one. The
    // negative source position counts as 0 and does not shift the drawing: (1, 1) is painted,
    // whereas a shift by 5 would start it at 6, outside the bitmap.
    EXPECT_TRUE(d5.normal(s4.get(), 1, 1, 2147483647, 2147483647, -5, -5, 1.0f));
    EXPECT_EQ(at(d5, 1, 1)[1], 7);
    d5.copyDirect(&d5);

    // The whole-inside rule of fastBlit2 with a source position.
    qwxBitmap big(8, 8), small(4, 4);
    pattern(big, 5);
    // fastBlit refuses an 8x8 source on a 4x4 bitmap even though the region would fit; fastBlit2
    // accepts it and looks at the region alone.
    EXPECT_FALSE(small.fastBlit(&big, 0, 0, 4, 4, 0, 0));
    EXPECT_TRUE(small.fastBlit2(&big, 0, 0, 4, 4, 4, 4));
    EXPECT_EQ(at(small, 3, 3), at(big, 7, 7));
    small.zeroAndTransparent();
    EXPECT_TRUE(small.fastBlit2(&big, 0, 0, 4, 4, 5, 4));  // one column beyond: nothing
    for (unsigned char v : bytes(small)) EXPECT_EQ(v, 0);
    std::unique_ptr<qwxBitmap> opaque(solid(8, 8, Px{255, 1, 1, 1}));
    // The same region that fastBlit2 skipped is cut by normal instead: source columns 5 to 7 fill
    // destination columns 0 to 2, and column 3 stays 0.
    EXPECT_TRUE(small.normal(opaque.get(), 0, 0, 4, 4, 5, 4, 1.0f));  // draws what is inside
    EXPECT_EQ(at(small, 2, 3)[1], 1);
    EXPECT_EQ(at(small, 3, 3)[1], 0);

    EXPECT_FALSE(small.normal(nullptr, 0, 0, 1.0f));
    EXPECT_FALSE(small.normal(boost::shared_ptr<qwxBitmap>(), 0, 0, 1.0f));
    // A bitmap of size zero is refused both as source and as destination.
    qwxBitmap broken(0, 0);
    EXPECT_FALSE(small.normal(&broken, 0, 0, 1.0f));
    EXPECT_FALSE(broken.fastBlit2(&small, 0, 0, 4, 4));
}

TEST(BitmapBlend, HighlightFill) {
    qwxBitmap b(100, 20);
    // Alpha falls linearly with the distance from the top left corner and reaches 0 at 20 pixels
    // here. At (12, 16) the distance is sqrt(144 + 256) = 20, so alpha is 0; at (0, 19) it is 255
    // * (1 - 19/20) = 12.75, cut to 12.
    b.fillAsHighlight(wxColour(10, 20, 30));
    EXPECT_EQ(at(b, 0, 0), (Px{255, 10, 20, 30}));
    EXPECT_EQ(at(b, 10, 0)[0], 127);
    EXPECT_EQ(at(b, 20, 0)[0], 0);
    EXPECT_EQ(at(b, 12, 16)[0], 0);
    EXPECT_EQ(at(b, 99, 19)[0], 0);
    EXPECT_EQ(at(b, 0, 19)[0], 12);
}

// ---- rotated knobs ----

TEST(BitmapKnob, AngleZeroCopiesTheFace) {
    qwxBitmap face(64, 64), dst(32, 32);
    pattern(face, 8);
    // An opaque face makes the blend a plain replacement, so the sampled colours can be compared
    // exactly.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) face.px(x, y)[0] = 255;
    pattern(dst, 1);
    const auto before = bytes(dst);
    ASSERT_TRUE(dst.BlitRotated(&face, 0.0f, 0.0f));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The face has twice the side of the knob, so (x, y) reads face pixel (2x + 1, 2y +
            // 1). The outermost ring of the knob is not drawn and keeps its bytes.
            const bool inRange = x >= 1 && x <= 30 && y >= 1 && y <= 30;
            Px expect = inRange ? at(face, 2 * x + 1, 2 * y + 1) : at(dst, x, y);
            expect[0] = before[4 * (y * 32 + x)];  // alpha never changes
            if (!inRange) {
                for (int c = 0; c < 4; ++c) expect[c] = before[4 * (y * 32 + x) + c];
            }
            ASSERT_EQ(at(dst, x, y), expect) << x << "," << y;
        }
    // A translucent face pixel blends by its alpha.
    qwxBitmap faint(64, 64), d2(32, 32);
    fill(faint, Px{51, 255, 255, 255});
    ASSERT_TRUE(d2.BlitRotated(&faint, 0.0f, 0.0f));
    // 255 * 51/255 = 51 over a new bitmap, which the test expects to start as zeros.
    EXPECT_EQ(at(d2, 5, 5), (Px{0, 51, 51, 51}));

    qwxBitmap d33(33, 32);
    EXPECT_FALSE(d33.BlitRotated(&face, 0.0f, 0.0f));
    EXPECT_FALSE(d33.BlitRotatedOverlay(&face, &d33, 0.0f, 1.0f));
    EXPECT_FALSE(dst.BlitRotated(nullptr, 0.0f, 0.0f));
}

TEST(BitmapKnob, OverlayForms) {
    std::unique_ptr<qwxBitmap> face(solid(64, 64, Px{255, 200, 100, 50}));
    std::unique_ptr<qwxBitmap> clearOverlay(solid(32, 32, Px{0, 255, 255, 255}));
    std::unique_ptr<qwxBitmap> whiteOverlay(solid(32, 32, Px{255, 255, 255, 255}));
    qwxBitmap dst(32, 32);
    pattern(dst, 2);
    const auto before = bytes(dst);
    // Opacity 0: nothing changes, whatever the face.
    ASSERT_TRUE(dst.BlitRotatedOverlay(face.get(), whiteOverlay.get(), 1.3f, 0.0f));
    EXPECT_EQ(bytes(dst), before);
    // A transparent overlay: the face alone (uniform, so every sampled pixel is its colour).
    ASSERT_TRUE(dst.BlitRotatedOverlay(face.get(), clearOverlay.get(), 0.0f, 1.0f));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const size_t i = 4 * size_t(y * 32 + x);
            // This form covers columns and rows 2 to 31, unlike the 1 to 30 of BlitRotated, so the
            // two ranges cannot be shared.
            const bool inRange = x >= 2 && y >= 2;
            const Px expect = inRange ? Px{before[i], 200, 100, 50}
                                      : Px{before[i], before[i + 1], before[i + 2], before[i + 3]};
            ASSERT_EQ(at(dst, x, y), expect) << x << "," << y;
        }
    // A transparent face masks the overlay too.
    std::unique_ptr<qwxBitmap> clearFace(solid(64, 64, Px{0, 255, 255, 255}));
    dst.copyDirect(&dst);
    const auto mid = bytes(dst);
    ASSERT_TRUE(dst.BlitRotatedOverlay(clearFace.get(), whiteOverlay.get(), 0.4f, 1.0f));
    EXPECT_EQ(bytes(dst), mid);
    // An opaque overlay over an opaque face shows the overlay.
    ASSERT_TRUE(dst.BlitRotatedOverlay(face.get(), whiteOverlay.get(), 0.0f, 1.0f));
    // Alpha still comes from the destination; only colour is taken from the overlay.
    EXPECT_EQ(at(dst, 10, 10), (Px{mid[4 * (10 * 32 + 10)], 255, 255, 255}));
    // Images smaller than the knob are refused, not read past.
    std::unique_ptr<qwxBitmap> smallOverlay(solid(31, 32, Px{255, 0, 0, 0}));
    EXPECT_FALSE(dst.BlitRotatedOverlay(face.get(), smallOverlay.get(), 0.0f, 1.0f));
    EXPECT_FALSE(dst.BlitRotatedOverlayBackground(face.get(), whiteOverlay.get(), smallOverlay.get(), 0.0f, 1.0f));
    EXPECT_FALSE(dst.BlitRotatedOverlay(face.get(), nullptr, 0.0f, 1.0f));
    // With no background the shadow form is the overlay form.
    qwxBitmap x1(32, 32), x2(32, 32);
    pattern(x1, 4);
    x2.copyDirect(&x1);
    ASSERT_TRUE(x1.BlitRotatedOverlay(face.get(), clearOverlay.get(), 0.9f, 0.8f));
    ASSERT_TRUE(x2.BlitRotatedOverlayBackground(face.get(), clearOverlay.get(), nullptr, 0.9f, 0.8f));
    EXPECT_EQ(bytes(x1), bytes(x2));
}

TEST(BitmapKnob, ShadowOn64IsShiftedByFour) {
    std::unique_ptr<qwxBitmap> face(solid(128, 128, Px{0, 0, 0, 0}));
    std::unique_ptr<qwxBitmap> overlay(solid(64, 64, Px{0, 0, 0, 0}));
    std::unique_ptr<qwxBitmap> shadow(solid(64, 64, Px{0, 0, 0, 0}));
    put(*shadow, 20, 20, Px{255, 0, 0, 0});
    // With face and overlay fully transparent, only the shadow can change the result. Its two dots
    // move by (4, 4), to (24, 24) and (44, 34); the fainter one leaves 255 * (1 - 51/255) = 204.
    put(*shadow, 40, 30, Px{51, 0, 0, 0});
    qwxBitmap dst(64, 64);
    fill(dst, Px{9, 255, 255, 255});
    // release() gives each bitmap to its shared_ptr, since leaving it in the unique_ptr as well
    // would delete it twice.
    ASSERT_TRUE(dst.BlitRotatedOverlayBackground(boost::shared_ptr<qwxBitmap>(face.release()),
                                                 boost::shared_ptr<qwxBitmap>(overlay.release()),
                                                 boost::shared_ptr<qwxBitmap>(shadow.release()), 0.0f, 1.0f));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int v = 255;
            if (x == 24 && y == 24) v = 0;
            if (x == 44 && y == 34) v = 204;
            ASSERT_EQ(at(dst, x, y), (Px{9, v, v, v})) << x << "," << y;
        }
}

TEST(BitmapKnob, PositiveAngleTurnsClockwise) {
    // Black face with a white pointer above the centre.
    std::unique_ptr<qwxBitmap> face(solid(64, 64, Px{255, 0, 0, 0}));
    // The pointer covers face columns 30 to 33 and rows 6 to 15, which at half scale is around
    // (16, 5) on the knob.
    for (int y = 6; y < 16; ++y)
        for (int x = 30; x < 34; ++x) put(*face, x, y, Px{255, 255, 255, 255});
    qwxBitmap dst(32, 32);
    ASSERT_TRUE(dst.BlitRotated(face.get(), float(M_PI / 2), 0.0f));
    // Sums red over a 5x5 window, so the check does not hang on exact sampling. The maximum is 25
    // * 255 = 6375, and 2000 needs about eight white pixels' worth.
    auto bright = [&](int x0, int y0) {
        int sum = 0;
        for (int y = y0 - 2; y <= y0 + 2; ++y)
            for (int x = x0 - 2; x <= x0 + 2; ++x) sum += at(dst, x, y)[1];
        return sum;
    };
    EXPECT_GT(bright(26, 16), 2000);  // right of the centre
    EXPECT_EQ(bright(16, 5), 0);      // no longer on top
    EXPECT_EQ(bright(6, 16), 0);
}

TEST(BitmapKnob, GoldenComposedKnob) {
    qwxBitmap face(fx("knob_face.qeg"), wxBITMAP_TYPE_ANY);
    qwxBitmap facePng(fx("knob_face.png"), wxBITMAP_TYPE_ANY);
    ASSERT_EQ(face.width, 64);
    // The same face stored in two formats must decode to identical bytes.
    EXPECT_EQ(bytes(face), bytes(facePng));
    qwxBitmap overlay(fx("knob_overlay.png"), wxBITMAP_TYPE_ANY);
    qwxBitmap shadow(fx("knob_shadow.png"), wxBITMAP_TYPE_ANY);
    qwxBitmap knob(fx("knob_panel.png"), wxBITMAP_TYPE_ANY);
    ASSERT_EQ(knob.width, 32);
    // The panel image is the destination and is drawn over in place, with the angle in radians.
    ASSERT_TRUE(knob.BlitRotatedOverlayBackground(&face, &overlay, &shadow, 0.7f, 1.0f));
    expectGolden(knob, fx("golden_knob.png"), 1);
}

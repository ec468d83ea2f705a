// Lines, fades, boxes and etched frames: pixel-exact where the weights are exact.
#include "BitmapTestUtil.h"

using namespace bmptest;

namespace {

const wxColour kInk(200, 100, 50);

// A black canvas whose alpha bytes carry a pattern, to show they are never written.
qwxBitmap* canvas(int w, int h) {
    qwxBitmap* b = new qwxBitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put(*b, x, y, Px{(x * 7 + y) & 255, 0, 0, 0});
    return b;
}

void expectAlphaPattern(const qwxBitmap& b) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) ASSERT_EQ(at(b, x, y)[0], (x * 7 + y) & 255);
}

int red(const qwxBitmap& b, int x, int y) { return at(b, x, y)[1]; }

int litPixels(const qwxBitmap& b) {
    int n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) n += red(b, x, y) != 0;
    return n;
}

}  // namespace

TEST(BitmapLines, SmoothLineSamples) {
    std::unique_ptr<qwxBitmap> b(canvas(20, 20));
    b->drawLine(10.0f, 10.0f, 13.0f, 10.0f, kInk, 1.0f);
    for (int x = 10; x <= 12; ++x) EXPECT_EQ(at(*b, x, 10), (Px{(x * 7 + 10) & 255, 200, 100, 50}));
    EXPECT_EQ(red(*b, 13, 10), 0);  // the weight-0 rest sample
    EXPECT_EQ(litPixels(*b), 3);

    std::unique_ptr<qwxBitmap> c(canvas(20, 20));
    c->drawLine(10.5f, 10.0f, 11.5f, 10.0f, kInk, 1.0f);
    EXPECT_EQ(red(*c, 10, 10), 100);
    EXPECT_EQ(red(*c, 11, 10), 100);
    EXPECT_EQ(litPixels(*c), 2);

    // Samples on the outer ring are skipped; a line along the top row draws nothing.
    std::unique_ptr<qwxBitmap> d(canvas(20, 20));
    d->drawLine(0.0f, 0.0f, 19.0f, 0.0f, kInk, 1.0f);
    d->drawLine(19.0f, 3.0f, 19.0f, 15.0f, kInk, 1.0f);
    d->drawLine(5.0f, 5.0f, 5.0f, 5.0f, kInk, 1.0f);  // length 0
    d->drawLine(NAN, 5.0f, 5.0f, 5.0f, kInk, 1.0f);
    d->drawLine(-1e6f, 5.0f, 1e6f, 5.0f, kInk, 1.0f);  // long, mostly outside
    EXPECT_EQ(litPixels(*d), 18);                      // row 5, columns 1..18
    // Far too long to walk sample by sample: what lands inside is drawn, and the call ends.
    d->drawLine(5.0f, 8.0f, 1e18f, 8.0f, kInk, 1.0f);
    d->drawLine(-1e18f, 9.0f, 1e18f, 9.0f, kInk, 1.0f);
    d->drawLine(1e18f, -1e18f, -1e18f, 1e18f, kInk, 1.0f);
    EXPECT_EQ(litPixels(*d), 18 + 14);                 // row 8, columns 5..18
    EXPECT_EQ(red(*d, 5, 8), 200);
    expectAlphaPattern(*d);

    LogCapture log;
    wxPointF pts[3] = {wxPointF(2, 2), wxPointF(6, 2), wxPointF(6, 6)};
    std::unique_ptr<qwxBitmap> e(canvas(20, 20));
    e->DrawLines(1, pts, kInk, 1.0f, 0, 0);
    EXPECT_TRUE(log.has("Need more than 1 point to draw a line. Duh."));
    EXPECT_EQ(litPixels(*e), 0);
    e->DrawLines(3, pts, kInk, 1.0f, 1, 1);
    EXPECT_EQ(red(*e, 3, 3), 200);
    EXPECT_EQ(red(*e, 7, 3), 200);  // joint, sampled by both segments
    EXPECT_EQ(red(*e, 7, 6), 200);
    EXPECT_EQ(red(*e, 2, 2), 0);
    EXPECT_EQ(litPixels(*e), 8);
}

TEST(BitmapLines, VerticalLineEndsAndFades) {
    const struct {
        const char* name;
        float a, b, c, d;
        std::vector<std::pair<int, int>> rows;  // row, weight in 1/20 (colour 200 -> red = 10 * weight)
    } cases[] = {
        {"fractional ends", 2.5f, 7.25f, 2.5f, 7.25f, {{2, 10}, {3, 20}, {7, 20}, {8, 5}}},
        {"upper fade", 7.25f, 2.5f, 0.0f, 0.0f, {{1, 4}, {2, 12}, {3, 20}, {7, 20}, {8, 5}}},
        {"lower fade", 10.0f, 20.0f, 10.0f, 30.0f, {{10, 20}, {20, 20}, {21, 18}, {25, 10}, {29, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<qwxBitmap> b(canvas(5, 40));
        b->drawVerticalLine(wxColour(200, 200, 200), 2, c.a, c.b, c.c, c.d);
        for (const auto& r : c.rows) EXPECT_NEAR(red(*b, 2, r.first), 10 * r.second, 1) << "row " << r.first;
        int lit = 0;
        for (int y = 0; y < 40; ++y) lit += red(*b, 2, y) != 0;
        const int first = c.rows.front().first, last = c.rows.back().first;
        EXPECT_EQ(lit, last - first + 1);
        EXPECT_EQ(red(*b, 1, 5) + red(*b, 3, 5), 0);
        expectAlphaPattern(*b);
    }
    std::unique_ptr<qwxBitmap> b(canvas(5, 40));
    b->drawVerticalLine(kInk, 5, 0, 10, 0, 10);
    b->drawVerticalLine(kInk, -1, 0, 10, 0, 10);
    b->drawVerticalLine(kInk, 1, -50, 1e9f, NAN, 0);  // clamped to the column
    EXPECT_EQ(red(*b, 1, 0), 200);
    EXPECT_EQ(red(*b, 1, 39), 200);
    EXPECT_EQ(litPixels(*b), 40);
}

TEST(BitmapLines, BoxesFramesAndRectangles) {
    std::unique_ptr<qwxBitmap> b(canvas(10, 10));
    b->fillBox(kInk, -5, 2, 4, 5, -1, -1, -1, -1);
    EXPECT_EQ(litPixels(*b), 12);  // columns 0..3, rows 2..4
    EXPECT_EQ(red(*b, 3, 4), 200);
    EXPECT_EQ(red(*b, 4, 4), 0);
    std::unique_ptr<qwxBitmap> c(canvas(10, 10));
    c->fillBox(kInk, 0, 0, 4, 4, 2, -1, -1, 3);
    EXPECT_EQ(litPixels(*c), 6);  // columns 2..3, rows 0..2
    c->fillBox(kInk, 5, 5, 9, 9, -1, -1, -3, -1);  // other negative clips apply as they are
    c->fillBox(kInk, 5, 5, 2000000000, 2000000000, -1, -1, -1, -1);
    EXPECT_EQ(litPixels(*c), 6 + 25);
    expectAlphaPattern(*c);

    std::unique_ptr<qwxBitmap> f(canvas(6, 4));
    f->drawFrame(kInk);
    EXPECT_EQ(litPixels(*f), 16);
    EXPECT_EQ(red(*f, 2, 2), 0);

    std::unique_ptr<qwxBitmap> r(canvas(20, 20));
    wxRect rect(0, 0, 10, 10);
    r->drawRectangle(rect, kInk);
    for (int i = 0; i <= 8; ++i) {
        EXPECT_EQ(red(*r, i, 0), 200);
        EXPECT_EQ(red(*r, i, 8), 200);
        EXPECT_EQ(red(*r, 0, i), 200);
        EXPECT_EQ(red(*r, 9, i), 200);
    }
    EXPECT_EQ(litPixels(*r), 9 + 9 + 7 + 9);  // the left edge shares two corners
    EXPECT_EQ(red(*r, 9, 9), 0);
    wxRect off(-5, -5, 100, 100);
    r->drawRectangle(off, kInk);  // edges outside are skipped
    expectAlphaPattern(*r);
}

TEST(BitmapLines, EtchedRectangles) {
    std::unique_ptr<qwxBitmap> w(canvas(20, 20));
    w->set(*wxWHITE, false);
    wxRect rect(2, 2, 10, 10);
    w->DrawEtchedRectangle(rect, 100);
    EXPECT_EQ(red(*w, 2, 2), 55);          // darkened by the top and the left edge
    EXPECT_EQ(red(*w, 3, 2), 160);         // 255 - trunc(100 * (1 - 0.5/11))
    EXPECT_EQ(red(*w, 10, 2), 255 - 63);   // k = 1 - 8 * 0.5/11
    EXPECT_EQ(red(*w, 2, 3), 160);
    EXPECT_EQ(red(*w, 5, 10), 255);        // lightened edges stay white
    EXPECT_EQ(red(*w, 11, 6), 255);
    EXPECT_EQ(red(*w, 6, 6), 255);
    expectAlphaPattern(*w);

    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        std::unique_ptr<qwxBitmap> b(canvas(20, 20));
        b->DrawEtchedRectangle(rect, wxColour(100, 100, 100), swap);
        EXPECT_EQ(red(*b, 2, 2), swap ? 36 : 164);   // left edge wrote it last
        EXPECT_EQ(red(*b, 3, 2), swap ? 39 : 160);   // top: k = 0.95 towards light
        EXPECT_EQ(red(*b, 3, 10), swap ? 135 : 64);  // bottom: k = 0.55 towards dark
        EXPECT_EQ(red(*b, 11, 2), swap ? 132 : 68);  // right: k = 0.5 at its first row
        EXPECT_EQ(red(*b, 6, 6), 0);
        expectAlphaPattern(*b);
    }
}

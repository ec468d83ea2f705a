// Lines, frames, boxes and etched rectangles drawn straight into the pixel store.
// Only red, green and blue are written; alpha stays as it is.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <wx/pen.h>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxBitmap/qwxPixelMath.h"
#include "qwxMessage/qwxLog.h"

using qwxpx::clampByte;

namespace {

// Makes no bounds check, so callers must clip their coordinates first.
inline void setRGB(unsigned char* p, const wxColour& c) {
    p[1] = c.Red();
    p[2] = c.Green();
    p[3] = c.Blue();
}

}  // namespace

// C := trunc(w * colour + (1 - w) * C), clamped.
void qwxBitmap::mixPixel(int x, int y, const wxColour& colour, float w) {
    // The bounds check sits here so that callers can pass neighbours of a point unclipped. At w =
    // 1 the colour replaces the pixel, at 0 the pixel stays.
    if (!inside(x, y)) return;
    unsigned char* p = px(x, y);
    p[1] = clampByte(w * colour.Red() + (1.0f - w) * p[1]);
    p[2] = clampByte(w * colour.Green() + (1.0f - w) * p[2]);
    p[3] = clampByte(w * colour.Blue() + (1.0f - w) * p[3]);
}

// Walks from the first point in steps of length one and spreads each sample over four pixels,
// which smooths the line. From (2, 2) to (5.5, 2) the length is 3.5: full samples fall at x = 2, 3
// and 4, and a last one at x = 5 carries half the intensity.
void qwxBitmap::drawLine(float x0, float y0, float x1, float y1, wxColour colour, float intensity) {
    if (!rawInterface) return;
    const float dx = x1 - x0, dy = y1 - y0;
    const float L = std::sqrt(dx * dx + dy * dy);
    // An end point that is not finite, or a length beyond float range, shows up in L, so testing
    // it with the start point covers the remaining input.
    if (!std::isfinite(L) || !std::isfinite(x0) || !std::isfinite(y0)) return;
    // Coinciding points get a zero direction instead of a division by zero. Then n and rest are 0,
    // and the final sample has no weight.
    const float ux = L > 0.0f ? dx / L : 0.0f, uy = L > 0.0f ? dy / L : 0.0f;
    // Saturated: a float this long cannot be converted, and the walk below ends
    // long before anyway.
    const int64_t n = L < 4.0e18f ? static_cast<int64_t>(L) : int64_t(4000000000000000000);
    const float rest = L - static_cast<float>(n);
    const float W = float(pw()), H = float(ph());
    // Outside and staying outside: each coordinate of the running sum only moves one
    // way, and one too large to change by a unit step stays where it is.
    auto lost = [&](float px_, float py_) {
        // These limits mirror the test in sample: a point at or beyond them that is not moving
        // inwards cannot be drawn again.
        if ((px_ <= 0.0f && ux <= 0.0f) || (px_ >= W - 1.0f && ux >= 0.0f)) return true;
        if ((py_ <= 0.0f && uy <= 0.0f) || (py_ >= H - 1.0f && uy >= 0.0f)) return true;
        // Far from the origin a float step of one can vanish in rounding. Without this test such a
        // point would repeat the same useless step up to n times.
        const bool outside = !(px_ > 0.0f && py_ > 0.0f && px_ < W - 1.0f && py_ < H - 1.0f);
        return outside && px_ + ux == px_ && py_ + uy == py_;
    };
    float x = x0, y = y0;
    auto sample = [&](float sx, float sy, float u) {
        // The upper limits leave room for the neighbours at ix + 1 and iy + 1, and the test
        // precedes the casts so that they get values in range. Points exactly on column or row 0
        // are skipped as well.
        if (!(sx > 0.0f && sy > 0.0f && sx < W - 1.0f && sy < H - 1.0f)) return;
        const int ix = int(sx), iy = int(sy);
        const float fx = sx - ix, fy = sy - iy;
        mixPixel(ix, iy, colour, u * (1 - fx) * (1 - fy));
        mixPixel(ix, iy + 1, colour, u * (1 - fx) * fy);
        mixPixel(ix + 1, iy, colour, u * fx * (1 - fy));
        mixPixel(ix + 1, iy + 1, colour, u * fx * fy);
    };
    for (int64_t i = 0; i < n; ++i) {
        if (lost(x, y)) return;  // no later sample, nor the last one, could land
        sample(x, y, intensity);
        x += ux;
        y += uy;
    }
    // The leftover fraction of the length scales the last sample, so a line grows smoothly with
    // its length instead of in whole steps.
    sample(x, y, intensity * rest);
}

void qwxBitmap::DrawLines(int count, wxPointF* points, wxColour colour, float intensity, int offsetX,
                          int offsetY) {
    if (count <= 1 || !points) {
        TKLLOG(TKL_LOG_WARNING, "Need more than 1 point to draw a line. Duh.");
        return;
    }
    // Segments are drawn independently and the path is not closed: four points give three lines. A
    // closed shape needs its first point repeated at the end.
    for (int i = 1; i < count; ++i)
        drawLine(float(points[i - 1].x + offsetX), float(points[i - 1].y + offsetY),
                 float(points[i].x + offsetX), float(points[i].y + offsetY), colour, intensity);
}

// Fills column x solidly between a and b and lets the ends fade out towards the span c to d where
// that reaches further. Both pairs may come in either order. Without such a reach, an end gets one
// partly covered pixel instead.
void qwxBitmap::drawVerticalLine(wxColour colour, int x, float a, float b, float c, float d) {
    if (!usable() || x < 0 || x >= pw() || ph() <= 0) return;
    const float top_ = float(ph() - 1);
    // Clamping to the first and last row keeps the solid loop inside the bitmap, since that loop
    // writes without a check.
    auto cl = [top_](float v) { return v > 0.0f ? (v < top_ ? v : top_) : 0.0f; };  // NaN -> 0
    a = cl(a);
    b = cl(b);
    c = cl(c);
    d = cl(d);
    const float lo1 = std::min(a, b), hi1 = std::max(a, b);
    const float lo2 = std::min(c, d), hi2 = std::max(c, d);
    // Rounds inwards to whole rows. A span such as 3.2 to 3.7 contains none, giving top 4 and
    // bottom 3, and the function ends without drawing, fades included.
    const int top = int(std::ceil(lo1)), bottom = int(hi1);
    if (bottom < top) return;
    for (int row = top; row <= bottom; ++row) setRGB(px(x, row), colour);
    // The downward fade loses weight evenly over hi2 - hi1, which is positive here. With hi1 =
    // 12.5 and hi2 = 16.5, rows 13, 14 and 15 get 0.75, 0.5 and 0.25; row 12 is already solid and
    // is mixed at weight 1.
    if (hi2 > hi1) {
        const int end = int(hi2);
        for (int k = 0;; ++k) {
            const int row = bottom + k;
            const float w = 1.0f - float(k) / (hi2 - hi1);
            if (row >= end || row >= ph() || !(w > 0.0f)) break;
            mixPixel(x, row, colour, w);
        }
    } else {
        // The fraction below the last whole row becomes its weight: hi1 = 12.5 colours row 13 by
        // half.
        const float f = hi1 - float(bottom);
        if (f > 0.0f && bottom + 1 < ph()) mixPixel(x, bottom + 1, colour, f);
    }
    // The same fade upwards, with the row at int(lo2) left out.
    if (lo1 > lo2) {
        const int end = int(lo2);
        for (int k = 0;; ++k) {
            const int row = top - k;
            const float w = 1.0f - float(k) / (lo1 - lo2);
            if (row <= end || row < 0 || !(w > 0.0f)) break;
            mixPixel(x, row, colour, w);
        }
    } else {
        // For lo1 = 9.75 the solid part starts at row 10 and row 9 gets a weight of 0.25.
        const float f = float(top) - lo1;
        if (f > 0.0f && top - 1 >= 0) mixPixel(x, top - 1, colour, f);
    }
}

void qwxBitmap::drawFrame(wxColour colour) {
    // With a zero size the last row or column would be -1, and setRGB does not check. A size of 1
    // merely writes the same pixels again.
    if (!usable() || pw() == 0 || ph() == 0) return;
    const int W = pw(), H = ph();
    for (int x = 0; x < W; ++x) setRGB(px(x, 0), colour);
    for (int x = 0; x < W; ++x) setRGB(px(x, H - 1), colour);
    for (int y = 0; y < H; ++y) setRGB(px(0, y), colour);
    for (int y = 0; y < H; ++y) setRGB(px(W - 1, y), colour);
}

// Fills from (x0, y0) up to but not including (x1, y1). The clip limits follow the same
// convention, and -1 means no limit on that side.
void qwxBitmap::fillBox(wxColour colour, int x0, int y0, int x1, int y1, int clipLeft, int clipTop,
                        int clipRight, int clipBottom) {
    if (!usable()) return;
    const int64_t W = pw(), H = ph();
    int64_t w = int64_t(x1) - x0, h = int64_t(y1) - y0, left = x0, top = y0;
    // A negative start moves to 0 and the size is measured from there, keeping the far edge in
    // place: x0 = -3 and x1 = 5 change the width from 8 to 5.
    if (left < 0) {
        w = x1;
        left = 0;
    }
    if (top < 0) {
        h = y1;
        top = 0;
    }
    if (top + h >= H) h = H - top;
    if (left + w >= W) w = W - left;
    w = std::min(w, W);
    h = std::min(h, H);
    if (w <= 0 || h <= 0) return;
    int64_t right = left + w, bottom = top + h;
    // Clipping comes after the fit to the bitmap and can only shrink the area, so the unchecked
    // setRGB below stays within the pixels. If the columns end up crossed, the inner loop does not
    // run.
    if (clipLeft != -1) left = std::max<int64_t>(left, clipLeft);
    if (clipTop != -1) top = std::max<int64_t>(top, clipTop);
    if (clipRight != -1) right = std::min<int64_t>(right, clipRight);
    if (clipBottom != -1) bottom = std::min<int64_t>(bottom, clipBottom);
    if (top >= bottom) return;
    for (int64_t y = top; y < bottom; ++y)
        for (int64_t x = left; x < right; ++x) setRGB(px(int(x), int(y)), colour);
}

namespace {

// The four edges of a rectangle outline, each called with its pixels in order:
// top row y, bottom row b - 1, left column x, right column r (rows y..b-1).
// Pixels outside the bitmap are not visited.
template <class F>
void outlineEdges(const qwxBitmap& bmp, const wxRect& rect, F edge) {
    const int64_t W = bmp.pw(), H = bmp.ph();
    const int64_t x = rect.x, y = rect.y;
    // 64-bit sums keep large rectangles from overflowing. For x = 2, y = 3, width 5 and height 4,
    // both r and b are 6: the rows drawn are 3 and 5 over columns 2 to 5, the columns 2 and 6 over
    // rows 3 to 5.
    const int64_t r = x + rect.width - 1, b = y + rect.height - 1;
    const int64_t cx0 = std::max<int64_t>(x, 0), cx1 = std::min<int64_t>(r - 1, W - 1);
    const int64_t ry0 = std::max<int64_t>(y, 0), ry1 = std::min<int64_t>(b - 1, H - 1);
    // The first argument identifies the edge, and the etched variants choose light or dark by it,
    // so the numbering must not change. Ranges include both ends, and from may exceed to when
    // nothing is visible.
    if (y >= 0 && y < H) edge(0, cx0, cx1, y, true);
    if (b >= 0 && b < H && b - 1 >= 0) edge(1, cx0, cx1, b - 1, true);
    if (x >= 0 && x < W) edge(2, ry0, ry1, x, false);
    if (r >= 0 && r < W) edge(3, ry0, ry1, r, false);
}

}  // namespace

void qwxBitmap::drawRectangle(wxRect& rect, wxColour colour) {
    if (!rawInterface) return;
    outlineEdges(*this, rect, [&](int, int64_t from, int64_t to, int64_t at, bool horizontal) {
        // i runs along the edge and at is its fixed row or column, hence the swapped arguments for
        // vertical edges.
        for (int64_t i = from; i <= to; ++i)
            setRGB(horizontal ? px(int(i), int(at)) : px(int(at), int(i)), colour);
    });
}

// Shades the existing pixels instead of painting a colour: top and left get darker, bottom and
// right lighter. With amount 40 the top starts at -40 and fades to about -20, while the bottom
// starts at +20 and grows towards +40. A negative amount reverses the effect.
void qwxBitmap::DrawEtchedRectangle(wxRect& rect, int amount) {
    if (!rawInterface) return;
    const float hStep = 0.5f / float(rect.width + 1), vStep = 0.5f / float(rect.height + 1);
    outlineEdges(*this, rect, [&](int which, int64_t from, int64_t to, int64_t at, bool horizontal) {
        const bool darken = which == 0 || which == 2;
        float k = darken ? 1.0f : 0.5f;
        const float step = horizontal ? hStep : vStep;
        for (int64_t i = from; i <= to; ++i) {
            unsigned char* p = horizontal ? px(int(i), int(at)) : px(int(at), int(i));
            const int delta = qwxpx::truncSat(float(amount) * k);
            for (int c = 1; c < 4; ++c) p[c] = qwxpx::clampInt(darken ? p[c] - delta : p[c] + delta);
            // The ramp begins at the first visible pixel, because the range passed in is already
            // clipped.
            k += darken ? -step : step;
        }
    });
}

// Paints over the pixels with shades of the given colour. Base 100 gives 164 and 36: top and left
// run from 164 back to about 132, bottom and right from 68 down to about 36. swap exchanges the
// two shades, which makes the rectangle look sunken.
void qwxBitmap::DrawEtchedRectangle(wxRect& rect, wxColour colour, bool swap) {
    if (!rawInterface) return;
    const float base[3] = {float(colour.Red()), float(colour.Green()), float(colour.Blue())};
    float light[3], dark[3];
    for (int c = 0; c < 3; ++c) {
        light[c] = clampByte(base[c] + 64.0f);
        dark[c] = clampByte(base[c] - 64.0f);
    }
    if (swap) std::swap(light, dark);
    const int64_t firstRow = std::max<int64_t>(rect.y, 0);
    // Counts rows from the first one inside the bitmap, so the vertical ramp spans the part below
    // the top border: y = -3 with height 10 leaves 7 rows. The horizontal step uses the full
    // width.
    const int64_t n = int64_t(rect.y) + rect.height - 1 - firstRow + 1;
    const float hStep = rect.width > 0 ? 0.5f / float(rect.width) : 0.0f;
    const float vStep = n > 0 ? 0.5f / float(n) : 0.0f;
    outlineEdges(*this, rect, [&](int which, int64_t from, int64_t to, int64_t at, bool horizontal) {
        const bool toLight = which == 0 || which == 2;
        const float* target = toLight ? light : dark;
        float k = toLight ? 1.0f : 0.5f;
        const float step = horizontal ? hStep : vStep;
        for (int64_t i = from; i <= to; ++i) {
            unsigned char* p = horizontal ? px(int(i), int(at)) : px(int(at), int(i));
            // k is the share of the target shade, and the rest is the base colour.
            for (int c = 0; c < 3; ++c) p[c + 1] = clampByte(base[c] * (1.0f - k) + target[c] * k);
            k += toLight ? -step : step;
        }
    });
}

// Draws through the device context with pens, unlike the other functions here, and uses two flat
// shades without a ramp. pressed swaps the pens, so the dark one takes the top and left.
void qwxBitmap::drawEtchedFrame(wxMemoryDC* dc, wxRect& rect, bool pressed, wxColour colour) {
    if (!dc || !colour.IsOk()) return;
    auto shifted = [&](int by) {
        // Clamping keeps the shifted channels valid: 230 + 64 stops at 255.
        return wxColour(qwxpx::clampInt(colour.Red() + by), qwxpx::clampInt(colour.Green() + by),
                        qwxpx::clampInt(colour.Blue() + by));
    };
    wxPen light(shifted(64), 1, wxPENSTYLE_SOLID), dark(shifted(-64), 1, wxPENSTYLE_SOLID);
    if (pressed) std::swap(light, dark);
    // The caller's pen is kept and put back at the end, so later drawing on the same context is
    // not affected.
    const wxPen old = dc->GetPen();
    const int x = rect.x, y = rect.y, r = rect.x + rect.width - 1, b = rect.y + rect.height - 1;
    dc->SetPen(light);
    dc->DrawLine(x, y, r, y);
    dc->SetPen(dark);
    dc->DrawLine(x, b, r, b);
    dc->DrawLine(r, y, r, b);
    dc->SetPen(light);
    dc->DrawLine(x, y, x, b);
    dc->SetPen(old);
}

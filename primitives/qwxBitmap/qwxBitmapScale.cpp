// Scaling, replication by halves and doubles, box blur and the sideways scroll.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxBitmap/qwxPixelMath.h"

// Each destination pixel is the mean of a 2 by 2 source block, taken per channel with alpha
// included. Halving is integer division, so a source 5 wide fits a destination 2 wide and its last
// column is not read. A mismatch returns false with this bitmap untouched.
bool qwxBitmap::replicateFromLarger(qwxBitmap* src) {
    if (!src || !usable() || !src->usable()) return false;
    if (width != src->width / 2 || height != src->height / 2) return false;
    // The loops run to pw() and ph(), not width and height, so the source has to cover twice those
    // limits or s0 and s1 would run past it.
    if (2 * pw() > src->pw() || 2 * ph() > src->ph()) return false;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* d = px(0, y);
        const unsigned char* s0 = src->px(0, 2 * y);
        const unsigned char* s1 = src->px(0, 2 * y + 1);
        // Four bytes add up to at most 1020 in an int, and the shift truncates: 10, 11, 11, 11
        // gives 43 >> 2 = 10.
        for (int x = 0; x < pw(); ++x, d += 4, s0 += 8, s1 += 8)
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<unsigned char>((s0[c] + s0[c + 4] + s1[c] + s1[c + 4]) >> 2);
    }
    return true;
}

bool qwxBitmap::replicateFromLarger(boost::shared_ptr<qwxBitmap> src) {
    return replicateFromLarger(src.get());
}

// Keeps the colour of the most opaque of the four pixels, so transparent
// neighbours do not darken the edge of an opaque shape.
bool qwxBitmap::replicateFromLarger2(qwxBitmap* src) {
    if (!src || !usable() || !src->usable()) return false;
    if (width != src->width / 2 || height != src->height / 2) return false;
    if (2 * pw() > src->pw() || 2 * ph() > src->ph()) return false;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* d = px(0, y);
        for (int x = 0; x < pw(); ++x, d += 4) {
            const unsigned char* s[4] = {src->px(2 * x, 2 * y), src->px(2 * x, 2 * y + 1),
                                         src->px(2 * x + 1, 2 * y), src->px(2 * x + 1, 2 * y + 1)};
            float a[4], amax = 0.0f;
            int asum = 0;
            for (int k = 0; k < 4; ++k) {
                a[k] = s[k][0] / 255.0f;
                if (a[k] > amax) amax = a[k];
                asum += s[k][0];
            }
            float wsum = 0.0f, csum[3] = {0.0f, 0.0f, 0.0f};
            for (int k = 0; k < 4; ++k) {
                // The exact float comparison works because amax was copied from one of these
                // values. Ties share the colour equally: with alphas 200, 200, 50 and 0, the first
                // two colours are averaged and the others ignored.
                const float w = a[k] == amax ? a[k] : 0.0f;
                wsum += w;
                for (int c = 0; c < 3; ++c) csum[c] += s[k][c + 1] * w;
            }
            // wsum is zero only when all four pixels are fully transparent; the colour then
            // becomes black instead of a division by zero.
            for (int c = 0; c < 3; ++c)
                d[c + 1] = wsum == 0.0f ? 0 : qwxpx::clampByte(csum[c] / wsum);
            // Alpha stays the plain mean of all four, so edges still soften: 200 + 200 + 50 + 0 =
            // 450 gives 112.
            d[0] = static_cast<unsigned char>(asum >> 2);
        }
    }
    return true;
}

bool qwxBitmap::replicateFromSmaller(qwxBitmap* src) {
    if (!src || !usable() || !src->usable()) return false;
    // Widened to 64 bits so that doubling cannot overflow. The match is exact here, so an odd
    // destination size is refused.
    if (int64_t(width) != 2 * int64_t(src->width) || int64_t(height) != 2 * int64_t(src->height))
        return false;
    if (pw() > 2 * src->pw() || ph() > 2 * src->ph()) return false;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* d = px(0, y);
        // Columns 0 and 1 both take source column 0, columns 2 and 3 take column 1, and rows pair
        // up the same way.
        for (int x = 0; x < pw(); ++x, d += 4) std::memcpy(d, src->px(x / 2, y / 2), 4);
    }
    return true;
}

bool qwxBitmap::replicateFromSmaller(boost::shared_ptr<qwxBitmap> src) {
    return replicateFromSmaller(src.get());
}

namespace {

// Gives the source pixels to advance per destination pixel. A positive scale gives its reciprocal,
// so 2 gives 0.5. Otherwise the larger axis ratio serves both axes, which fits the whole source
// and keeps its proportions: 400 x 100 into 100 x 100 gives 4.
float fitStep(float scale, int sw, int sh, int dw, int dh) {
    if (scale > 0.0f) return 1.0f / scale;
    const float a = dh > 0 ? static_cast<float>(sh) / static_cast<float>(dh) : 0.0f;
    const float b = dw > 0 ? static_cast<float>(sw) / static_cast<float>(dw) : 0.0f;
    return a > b ? a : b;
}

}  // namespace

// Picks one source pixel per destination pixel by truncating the running position, without
// averaging. Beyond the source's end clampIndex holds the last row or column, so the edge pixels
// repeat over the rest. An empty source returns true and changes nothing.
bool qwxBitmap::copyScaleInexact(qwxBitmap* src, float scale) {
    if (!src || !usable() || !src->usable()) return false;
    const int sw = src->pw(), sh = src->ph();
    if (sw <= 0 || sh <= 0) return true;
    const float step = fitStep(scale, sw, sh, pw(), ph());
    float row = 0.0f;
    for (int y = 0; y < ph(); ++y, row += step) {
        const int sy = qwxpx::clampIndex(row, 0, sh - 1);
        unsigned char* d = px(0, y);
        float col = 0.0f;
        for (int x = 0; x < pw(); ++x, d += 4, col += step)
            std::memcpy(d, src->px(qwxpx::clampIndex(col, 0, sw - 1), sy), 4);
    }
    return true;
}

// Destination rows walk the source columns from right to left, and destination columns walk its
// rows downwards. The source's top right pixel therefore lands at the top left.
bool qwxBitmap::copyScaleInexact90ccw(qwxBitmap* src, float scale) {
    if (!src || !usable() || !src->usable()) return false;
    const int sw = src->pw(), sh = src->ph();
    if (sw <= 0 || sh <= 0) return true;
    const float step = fitStep(scale, sw, sh, pw(), ph());
    float cx = static_cast<float>(sw - 1);
    for (int y = 0; y < ph(); ++y, cx -= step) {
        const int sx = qwxpx::clampIndex(cx, 0, sw - 1);
        unsigned char* d = px(0, y);
        float ry = 0.0f;
        for (int x = 0; x < pw(); ++x, d += 4, ry += step)
            std::memcpy(d, src->px(sx, qwxpx::clampIndex(ry, 0, sh - 1)), 4);
    }
    return true;
}

// Box filter to this bitmap's size; the scale argument is not used.
bool qwxBitmap::copyScaleBox(qwxBitmap* src, float) {
    if (!src || !usable() || !src->usable()) return false;
    const int sw = src->pw(), sh = src->ph(), dw = pw(), dh = ph();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return true;
    const double rH = static_cast<float>(sh) / static_cast<float>(dh);
    const double rW = static_cast<float>(sw) / static_cast<float>(dw);
    for (int y = 0; y < dh; ++y) {
        const double ty = static_cast<double>(static_cast<int64_t>(y * rH));
        // The window lies around the truncated source row ty. With rH = 4 and y = 1, ty is 4 and
        // rows 3 to 6 are averaged; for y = 0 the start of -1 is cut to 0. When enlarging, with rH
        // = 0.5, it shrinks to the single row ty.
        int64_t y0 = static_cast<int64_t>(1.0 - 0.5 * rH + ty);
        int64_t y1 = static_cast<int64_t>(0.5 * rH) + static_cast<int64_t>(ty);
        if (y0 < 0) y0 = 0;
        if (y1 > sh - 1) y1 = sh - 1;
        unsigned char* d = px(0, y);
        for (int x = 0; x < dw; ++x, d += 4) {
            const double tx = static_cast<double>(static_cast<int64_t>(x * rW));
            int64_t x0 = static_cast<int64_t>(1.0 - 0.5 * rW + tx);
            int64_t x1 = static_cast<int64_t>(0.5 * rW) + static_cast<int64_t>(tx);
            if (x0 < 0) x0 = 0;
            if (x1 > sw - 1) x1 = sw - 1;
            double sum[3] = {0.0, 0.0, 0.0};
            int64_t n = 0;
            for (int64_t j = y0; j <= y1; ++j) {
                const unsigned char* s = src->px(int(x0), int(j));
                for (int64_t i = x0; i <= x1; ++i, s += 4, ++n)
                    for (int c = 0; c < 3; ++c) sum[c] += s[c + 1];
            }
            if (n == 0) continue;
            for (int c = 0; c < 3; ++c) d[c + 1] = static_cast<unsigned char>(sum[c] / double(n));
            // Source alpha is not averaged; every pixel written comes out opaque.
            d[0] = 255;
        }
    }
    return true;
}

// radius is the full side of the averaging square, not half of it. A radius of 3 covers x - 1 to x
// + 1, and 4 covers x - 2 to x + 1. The source must be a different bitmap, since later windows
// still read pixels whose places have already been written.
bool qwxBitmap::replicateBlured(qwxBitmap* src, int radius) {
    if (!src || !usable() || !src->usable()) return false;
    if (src->width != width || src->height != height || src->pw() != pw() || src->ph() != ph())
        return false;
    if (radius <= 0) return true;
    const int r2 = radius / 2, W = pw(), H = ph();
    for (int y = 0; y < H; ++y) {
        const int64_t ya = std::max<int64_t>(int64_t(y) - r2, 0);
        const int64_t yb = std::min<int64_t>(int64_t(y) - r2 + radius, H);  // exclusive
        unsigned char* d = px(0, y);
        for (int x = 0; x < W; ++x, d += 4) {
            const int64_t xa = std::max<int64_t>(int64_t(x) - r2, 0);
            const int64_t xb = std::min<int64_t>(int64_t(x) - r2 + radius, W);
            int64_t sum[4] = {0, 0, 0, 0};
            // Counts only the pixels inside the image, so borders are not darkened: with radius 3
            // a corner averages 4 pixels instead of 9.
            const int64_t n = (yb - ya) * (xb - xa);
            for (int64_t j = ya; j < yb; ++j) {
                const unsigned char* s = src->px(int(xa), int(j));
                for (int64_t i = xa; i < xb; ++i, s += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += s[c];
            }
            if (n <= 0) continue;
            for (int c = 0; c < 4; ++c) d[c] = static_cast<unsigned char>(sum[c] / n);
        }
    }
    return true;
}

// A positive dx moves the picture left, a negative one right. With W = 10 and dx = 3, columns 3 to
// 9 move to 0 to 6, and columns 7 to 9 keep their old pixels for the caller to redraw.
void qwxBitmap::scrollX(int dx) {
    if (!usable()) return;
    // Widening before the negation keeps the most negative int valid.
    const int64_t n = dx < 0 ? -int64_t(dx) : int64_t(dx);
    const int W = pw();
    if (n == 0 || n >= W) return;
    const size_t bytes = size_t(W - n) * 4;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* row = px(0, y);
        // Source and destination overlap within the row, so memmove is needed rather than memcpy.
        if (dx > 0)
            std::memmove(row, row + n * 4, bytes);
        else
            std::memmove(row + n * 4, row, bytes);
    }
}

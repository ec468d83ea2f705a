// Compositing: source-over and additive blends, copies, mixed sources, the radial
// highlight fill, and the rotated knob blits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxBitmap/qwxPixelMath.h"

using qwxpx::clampByte;

namespace {

// The clipped result of a call: one destination corner and one size shared by the sources, with a
// source corner per source. When clipRegion fills it, w and h are above 0 and the rectangle lies
// inside the destination.
struct Region {
    int dx = 0, dy = 0, w = 0, h = 0;
    int sx[2] = {0, 0}, sy[2] = {0, 0};
};

// Clips a region against the destination and up to two sources. False: nothing
// to draw. With wholeInside the region must already fit the (single) source.
bool clipRegion(int64_t dx, int64_t dy, int64_t w, int64_t h, const int64_t sxIn[2],
                const int64_t syIn[2], int sources, const qwxBitmap* const src[2], int dstW,
                int dstH, bool wholeInside, Region& out) {
    // Callers pass ints, but the sums here are done in 64 bits, so a large offset plus a large
    // size cannot wrap round and pass the range tests.
    int64_t sx[2] = {sxIn[0], sxIn[1]}, sy[2] = {syIn[0], syIn[1]};
    // Cutting off the part left of the destination moves the source corner by the same amount, so
    // the remaining pixels keep their place. With dx -3, w 10 and sx 0 the result is dx 0, w 7 and
    // sx 3. The rows below work the same way.
    if (dx < 0) {
        for (int k = 0; k < sources; ++k) sx[k] -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        for (int k = 0; k < sources; ++k) sy[k] -= dy;
        h += dy;
        dy = 0;
    }
    // A corner at or beyond the far edge makes the size zero or negative here, which the test
    // before the output is filled turns into "nothing to draw".
    if (dy + h >= dstH) h = dstH - dy;
    if (dx + w >= dstW) w = dstW - dx;
    for (int k = 0; k < sources; ++k) {
        // A source corner that is still negative after the shift above is raised to 0 while dx and
        // w stay as they are, so the source's first column lands on dx.
        if (sx[k] < 0) sx[k] = 0;
        if (sy[k] < 0) sy[k] = 0;
        w = std::min<int64_t>(w, src[k]->pw());
        h = std::min<int64_t>(h, src[k]->ph());
    }
    for (int k = 0; k < sources; ++k) {
        if (wholeInside) {
            // The size was already capped to the source above, so this rejects regions by their
            // offset. With a source 10 wide, w 20 at sx 0 is cut to 10 and passes, while w 10 at
            // sx 1 reaches 11 and the whole call draws nothing.
            if (sx[k] + w > src[k]->pw() || sy[k] + h > src[k]->ph()) return false;
        } else {
            // The smallest remainder over the sources wins, so a pixel is drawn where both sources
            // have one.
            w = std::min<int64_t>(w, src[k]->pw() - sx[k]);
            h = std::min<int64_t>(h, src[k]->ph() - sy[k]);
        }
    }
    if (w <= 0 || h <= 0) return false;
    out.dx = int(dx);
    out.dy = int(dy);
    out.w = int(w);
    out.h = int(h);
    for (int k = 0; k < sources; ++k) {
        out.sx[k] = int(sx[k]);
        out.sy[k] = int(sy[k]);
    }
    return true;
}

// Runs f(dst, src1, src2) over every pixel of a clipped region, row by row.
template <class F>
void eachPixel(qwxBitmap& dst, const Region& r, const qwxBitmap* s1, const qwxBitmap* s2, F f) {
    // Row pointers are taken afresh from px() because the bitmaps may differ in bytes per row.
    // With one source, f receives a null third pointer, which must not be advanced.
    for (int i = 0; i < r.h; ++i) {
        unsigned char* d = dst.px(r.dx, r.dy + i);
        const unsigned char* a = s1->px(r.sx[0], r.sy[0] + i);
        const unsigned char* b = s2 ? s2->px(r.sx[1], r.sy[1] + i) : nullptr;
        for (int j = 0; j < r.w; ++j, d += 4, a += 4) {
            f(d, a, b);
            if (b) b += 4;
        }
    }
}

// Coverage of two layers with alphas from 0 to 1, as a byte: what stays clear is the product of
// the two clear parts. Two layers of 0.5 leave 0.25 clear, so the result is 0.75 of 255.
inline unsigned char alphaUnion(float a, float b) {
    return clampByte(255.0f * (1.0f - (1.0f - a) * (1.0f - b)));
}

// Compares sizes alone. A source that passes can still hang over an edge because of its offset,
// and clipRegion deals with that.
bool fitsInside(const qwxBitmap* src, const qwxBitmap* dst) {
    return src->width <= dst->width && src->height <= dst->height;
}

bool sameSize(const qwxBitmap* a, const qwxBitmap* b) {
    return a->width == b->width && a->height == b->height;
}

}  // namespace

// ---- source-over ----

static bool blendNormal(qwxBitmap& dst, qwxBitmap* src, int dx, int dy, int w, int h, int sx,
                        int sy, float opacity, bool twice) {
    // False means that a bitmap is missing or unusable. A region clipped away to nothing counts as
    // success and returns true, and the other blends and copies here keep to the same convention.
    if (!src || !dst.usable() || !src->usable()) return false;
    const qwxBitmap* srcs[2] = {src, nullptr};
    const int64_t sxs[2] = {sx, 0}, sys[2] = {sy, 0};
    Region r;
    if (!clipRegion(dx, dy, w, h, sxs, sys, 1, srcs, dst.pw(), dst.ph(), false, r)) return true;
    eachPixel(dst, r, src, nullptr, [opacity, twice](unsigned char* d, const unsigned char* s,
                                                     const unsigned char*) {
        // Both alphas are read before the pixel is written. The destination's alpha does not
        // weight its colour: d[c] is blended as if it were opaque.
        const float as = s[0] / 255.0f, ad = d[0] / 255.0f;
        // With twice set, opacity acts on the colour squared and on the alpha once. For an opaque
        // source at opacity 0.5, k is 0.25, so source 200 over 100 gives 50 + 75 = 125. Without it
        // k is 0.5 and the result is 150.
        const float k = twice ? as * opacity * opacity : as * opacity;
        for (int c = 1; c < 4; ++c) d[c] = clampByte(s[c] * k + d[c] * (1.0f - k));
        // Without twice, the resulting alpha ignores opacity: an opaque source drawn at 0.1 still
        // makes the destination pixel fully opaque.
        d[0] = alphaUnion(twice ? as * opacity : as, ad);
    });
    return true;
}

bool qwxBitmap::normal(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity) {
    return blendNormal(*this, src, dx, dy, w, h, sx, sy, opacity, false);
}

// Draws the whole source with its corner at (x, y). The null test has to come first because the
// size is read from src.
bool qwxBitmap::normal(qwxBitmap* src, int x, int y, float opacity) {
    if (!src) return false;
    return normal(src, x, y, src->width, src->height, 0, 0, opacity);
}

// The blend works on the raw pointer while the by-value shared pointer keeps the bitmap alive for
// the call. An empty pointer becomes null and gives false.
bool qwxBitmap::normal(boost::shared_ptr<qwxBitmap> src, int x, int y, float opacity) {
    return normal(src.get(), x, y, opacity);
}

// Gives the same result as the normal() overload with the same parameters.
bool qwxBitmap::normal2(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity) {
    return blendNormal(*this, src, dx, dy, w, h, sx, sy, opacity, false);
}

// Source-over with the opacity applied twice to the colour and once to the alpha, see blendNormal.
bool qwxBitmap::normal4(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity) {
    return blendNormal(*this, src, dx, dy, w, h, sx, sy, opacity, true);
}

bool qwxBitmap::normal4(qwxBitmap* src, int x, int y, float opacity) {
    if (!src) return false;
    return normal4(src, x, y, src->width, src->height, 0, 0, opacity);
}

// The source colour raised by a colour before the blend (glyph text: colour
// channels 0 in the atlas, so the result is the colour laid on with the glyph alpha).
bool qwxBitmap::normal(qwxBitmap* src, wxColour colour, int dx, int dy, int w, int h, int sx, int sy,
                       float opacity) {
    if (!src || !usable() || !src->usable()) return false;
    const qwxBitmap* srcs[2] = {src, nullptr};
    const int64_t sxs[2] = {sx, 0}, sys[2] = {sy, 0};
    Region r;
    if (!clipRegion(dx, dy, w, h, sxs, sys, 1, srcs, pw(), ph(), false, r)) return true;
    // Indexed like a pixel, alpha first, so the loop can use one index for both. The alpha entry
    // stays 0 and is not read.
    const float raise[4] = {0.0f, float(colour.Red()), float(colour.Green()), float(colour.Blue())};
    eachPixel(*this, r, src, nullptr, [&](unsigned char* d, const unsigned char* s, const unsigned char*) {
        const float as = s[0] / 255.0f, ad = d[0] / 255.0f;
        const float k = as * opacity;
        // The raised colour may pass 255 here, as it is clamped after the blend. A black glyph
        // pixel of alpha 128 with red 200 at opacity 1 over red 0 gives about 100.
        for (int c = 1; c < 4; ++c) d[c] = clampByte((s[c] + raise[c]) * k + d[c] * (1.0f - k));
        d[0] = alphaUnion(as, ad);
    });
    return true;
}

// Two sources mixed in float, then blended (source-over or additive).
static void mixedKernel(unsigned char* d, const unsigned char* a, const unsigned char* b, float mix,
                        float opacity, bool additive) {
    float m[4];
    // Mix 1 takes a alone and mix 0 takes b alone. Alpha is mixed like the colours: at mix 0.25,
    // alphas 200 and 100 give 50 + 75 = 125. The colours are mixed without regard to alpha, so the
    // colour stored in a transparent pixel still counts.
    for (int c = 0; c < 4; ++c) m[c] = mix * a[c] + (1.0f - mix) * b[c];
    const float am = m[0] / 255.0f, ad = d[0] / 255.0f;
    // Opacity scales the colour weight but not the alpha union below, as in the plain blend with
    // one source.
    const float k = am * opacity;
    for (int c = 1; c < 4; ++c)
        d[c] = additive ? clampByte(d[c] + m[c] * k) : clampByte(m[c] * k + d[c] * (1.0f - k));
    d[0] = alphaUnion(am, ad);
}

// Crossfades two sources of equal size, read at the same offset, and blends the mix over this
// bitmap. Sources larger than this bitmap are refused.
bool qwxBitmap::normal(qwxBitmap* src, qwxBitmap* src2, float mix, int dx, int dy, int w, int h,
                       int sx, int sy, float opacity) {
    if (!src || !src2 || !usable() || !src->usable() || !src2->usable()) return false;
    if (!fitsInside(src, this) || !sameSize(src, src2)) return false;
    // A size of -1 stands for this bitmap's own width or height, not the source's; clipping then
    // cuts it down to what the sources hold.
    if (w == -1) w = width;
    if (h == -1) h = height;
    const qwxBitmap* srcs[2] = {src, src2};
    const int64_t sxs[2] = {sx, sx}, sys[2] = {sy, sy};
    Region r;
    if (!clipRegion(dx, dy, w, h, sxs, sys, 2, srcs, pw(), ph(), false, r)) return true;
    eachPixel(*this, r, src, src2, [=](unsigned char* d, const unsigned char* a, const unsigned char* b) {
        mixedKernel(d, a, b, mix, opacity, false);
    });
    return true;
}

// Like the mixed normal(), but the sources have separate offsets, may be larger than this bitmap,
// and -1 has no special meaning. With two sources 64 wide, offsets 0 and 40 and w 64, 24 columns
// are drawn, the remainder of the second source.
bool qwxBitmap::normal3(qwxBitmap* src, qwxBitmap* src2, float mix, int dx, int dy, int w, int h,
                        int sx1, int sy1, int sx2, int sy2, float opacity) {
    if (!src || !src2 || !usable() || !src->usable() || !src2->usable()) return false;
    if (!sameSize(src, src2)) return false;
    const qwxBitmap* srcs[2] = {src, src2};
    const int64_t sxs[2] = {sx1, sx2}, sys[2] = {sy1, sy2};
    Region r;
    if (!clipRegion(dx, dy, w, h, sxs, sys, 2, srcs, pw(), ph(), false, r)) return true;
    eachPixel(*this, r, src, src2, [=](unsigned char* d, const unsigned char* a, const unsigned char* b) {
        mixedKernel(d, a, b, mix, opacity, false);
    });
    return true;
}

// ---- additive ----

static bool blendAdd(qwxBitmap& dst, qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy,
                     float opacity) {
    if (!src || !dst.usable() || !src->usable()) return false;
    const qwxBitmap* srcs[2] = {src, nullptr};
    const int64_t sxs[2] = {sx, 0}, sys[2] = {sy, 0};
    Region r;
    if (!clipRegion(dx, dy, w, h, sxs, sys, 1, srcs, dst.pw(), dst.ph(), false, r)) return true;
    eachPixel(dst, r, src, nullptr, [opacity](unsigned char* d, const unsigned char* s, const unsigned char*) {
        const float as = s[0] / 255.0f, ad = d[0] / 255.0f;
        const float k = as * opacity;
        // The destination keeps its full value and the weighted source is added, so 200 plus 100
        // from an opaque source at opacity 0.5 gives 250. Sums beyond 255 are clamped, and black
        // source pixels leave the colour as it was.
        for (int c = 1; c < 4; ++c) d[c] = clampByte(d[c] + s[c] * k);
        // Alpha grows as if the source were laid on at full opacity, so even a faint addition
        // raises it.
        d[0] = alphaUnion(as, ad);
    });
    return true;
}

bool qwxBitmap::add(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity) {
    return blendAdd(*this, src, dx, dy, w, h, sx, sy, opacity);
}

bool qwxBitmap::add(qwxBitmap* src, int x, int y, float opacity) {
    if (!src) return false;
    return blendAdd(*this, src, x, y, src->width, src->height, 0, 0, opacity);
}

// Gives the same result as the add() overload with the same parameters.
bool qwxBitmap::add2(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity) {
    return blendAdd(*this, src, dx, dy, w, h, sx, sy, opacity);
}

// Additive counterpart of the mixed normal(), with the same size conditions. A size of -1 is not
// expanded here: it clips to nothing and the call returns true.
bool qwxBitmap::add(qwxBitmap* src, qwxBitmap* src2, float mix, int dx, int dy, int w, int h, int sx,
                    int sy, float opacity) {
    if (!src || !src2 || !usable() || !src->usable() || !src2->usable()) return false;
    if (!fitsInside(src, this) || !sameSize(src, src2)) return false;
    const qwxBitmap* srcs[2] = {src, src2};
    const int64_t sxs[2] = {sx, sx}, sys[2] = {sy, sy};
    Region r;
    if (!clipRegion(dx, dy, w, h, sxs, sys, 2, srcs, pw(), ph(), false, r)) return true;
    eachPixel(*this, r, src, src2, [=](unsigned char* d, const unsigned char* a, const unsigned char* b) {
        mixedKernel(d, a, b, mix, opacity, true);
    });
    return true;
}

// An additive blend like add(), except that a source wider or higher than this bitmap is refused
// with false.
bool qwxBitmap::overlay(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity) {
    if (!src || !usable() || !src->usable()) return false;
    if (!fitsInside(src, this)) return false;
    return blendAdd(*this, src, dx, dy, w, h, sx, sy, opacity);
}

bool qwxBitmap::overlay(qwxBitmap* src, int x, int y, float opacity) {
    if (!src) return false;
    return overlay(src, x, y, src->width, src->height, 0, 0, opacity);
}

// ---- copies ----

static bool copyRegion(qwxBitmap& dst, qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy,
                       bool wholeInside) {
    // Makes no check of its own on the bitmaps, so callers must have tested both with usable().
    // The four bytes of a pixel are copied as they are, alpha included, and rows go one at a time
    // because strides may differ.
    const qwxBitmap* srcs[2] = {src, nullptr};
    const int64_t sxs[2] = {sx, 0}, sys[2] = {sy, 0};
    Region r;
    if (!clipRegion(dx, dy, w, h, sxs, sys, 1, srcs, dst.pw(), dst.ph(), wholeInside, r)) return true;
    for (int i = 0; i < r.h; ++i)
        std::memcpy(dst.px(r.dx, r.dy + i), src->px(r.sx[0], r.sy[0] + i), size_t(r.w) * 4);
    return true;
}

bool qwxBitmap::fastBlit(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy) {
    if (!src || !usable() || !src->usable() || !fitsInside(src, this)) return false;
    return copyRegion(*this, src, dx, dy, w, h, sx, sy, false);
}

// Crossfades the colours by mix without weighting them by the source alpha. The alpha byte is
// taken whole from the source whatever mix is, so mix 0 keeps the colours but still replaces the
// alpha.
bool qwxBitmap::fastBlit(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float mix) {
    if (!src || !usable() || !src->usable() || !fitsInside(src, this)) return false;
    const qwxBitmap* srcs[2] = {src, nullptr};
    const int64_t sxs[2] = {sx, 0}, sys[2] = {sy, 0};
    Region r;
    if (!clipRegion(dx, dy, w, h, sxs, sys, 1, srcs, pw(), ph(), false, r)) return true;
    eachPixel(*this, r, src, nullptr, [mix](unsigned char* d, const unsigned char* s, const unsigned char*) {
        for (int c = 1; c < 4; ++c) d[c] = clampByte(d[c] * (1.0f - mix) + s[c] * mix);
        d[0] = s[0];
    });
    return true;
}

// Copies from the source's top left corner. Unlike fastBlit(), it accepts a source larger than
// this bitmap and clips it.
bool qwxBitmap::fastBlit2(qwxBitmap* src, int dx, int dy, int w, int h) {
    if (!src || !usable() || !src->usable()) return false;
    return copyRegion(*this, src, dx, dy, w, h, 0, 0, false);
}

// All or nothing with regard to the source: an offset that pushes the capped region past the
// source's edge copies nothing, and the call still returns true.
bool qwxBitmap::fastBlit2(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy) {
    if (!src || !usable() || !src->usable()) return false;
    return copyRegion(*this, src, dx, dy, w, h, sx, sy, true);
}

// Replaces the contents with one colour whose alpha fades linearly from 255 at the top left corner
// to 0 at a distance equal to the shorter side. In a 40 x 20 bitmap pixel (10, 0) gets half alpha,
// and (20, 0) and beyond get none. The alpha of the colour argument is not used.
void qwxBitmap::fillAsHighlight(wxColour colour) {
    if (!usable()) return;
    const int W = pw(), H = ph();
    const float r = static_cast<float>(W < H ? W : H);
    // An empty bitmap would otherwise lead to a division by zero.
    if (r <= 0.0f) return;
    for (int y = 0; y < H; ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < W; ++x, p += 4) {
            float d = std::sqrt(float(x) * float(x) + float(y) * float(y)) / r;
            d = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
            p[1] = colour.Red();
            p[2] = colour.Green();
            p[3] = colour.Blue();
            p[0] = clampByte((1.0f - d) * 255.0f);
        }
    }
}

// ---- rotated knob blits ----

static float g_fOneByLUT[256];
// Set once the table of reciprocals is filled. There is no lock, which relies on the blits running
// on the GUI thread.
static bool g_oneBySetUp = false;

// Must run before Footprint::weighted() is used. Entry 0 is 1 instead of a reciprocal, so an alpha
// sum below 1 leaves the colour sum undivided and avoids a division by zero.
static void setUpOneBy() {
    if (g_oneBySetUp) return;
    g_fOneByLUT[0] = 1.0f;
    for (int i = 1; i < 256; ++i) g_fOneByLUT[i] = 1.0f / static_cast<float>(i);
    g_oneBySetUp = true;
}

namespace {

// Where destination pixel (x, y) samples the face, for one call's angle.
struct Rotation {
    // W and H are the destination size, and the face is twice that, so (W, H) is the face's
    // centre. o shifts the doubled destination coordinates and delta shifts the resulting sample
    // position, both in face pixels.
    float s, c, k, W, H, o, delta;
    float rowU = 0.0f, rowV = 0.0f;
    Rotation(float angle, int w, int h, float o_, float delta_)
        : s(std::sin(angle)), c(std::cos(angle)), W(float(w)), H(float(h)), o(o_), delta(delta_) {
        // This is 1 up to rounding and takes out the small error of the computed sine and cosine.
        k = 1.0f / (s * s + c * c);
    }
    // Works out the parts that depend on y alone. It must be called for a row before at() is used
    // on it, since at() reads rowU and rowV.
    void row(int y) {
        const float Y = 2.0f * y + o;
        rowU = ((s - 1.0f) * H + Y) * s;
        rowV = H - delta + (Y - ((H - W) * s + H)) * c;
    }
    // Maps backwards from destination to face. For a square bitmap this is u = W + (X - W)c + (Y -
    // H)s - delta and v = H + (Y - H)c - (X - W)s - delta, a turn about the face's centre that
    // shows the face clockwise for a positive angle in radians. At angle 0 with o 1 and delta 0,
    // pixel (10, 5) reads (21, 11).
    void at(int x, float& u, float& v) const {
        const float X = 2.0f * x + o;
        u = k * (((c - 1.0f) * W + X) * c + rowU) - delta;
        v = (W - X) * s + rowV;
    }
};

// The bilinear footprint of a face sample; false when it lies within two pixels of the edge.
struct Footprint {
    const unsigned char* p[4];
    float w[4];
    bool set(const qwxBitmap* face, float u, float v) {
        // Written as a negated condition so that a NaN coordinate is refused too. The margin keeps
        // the neighbours at iu + 1 and iv + 1 inside the face, and since u and v are positive, the
        // int casts below round down.
        if (!(u >= 2.0f && u < float(face->pw() - 2) && v >= 2.0f && v < float(face->ph() - 2)))
            return false;
        const int iu = int(u), iv = int(v);
        const float fx = u - iu, fy = v - iv;
        p[0] = face->px(iu, iv);
        p[1] = face->px(iu, iv + 1);
        p[2] = face->px(iu + 1, iv);
        p[3] = face->px(iu + 1, iv + 1);
        // The weights sum to 1 and must stay in the order of p, which steps down before it steps
        // right. With fx 0.25 and fy 0.5 they are 0.375, 0.375, 0.125 and 0.125.
        w[0] = (1 - fx) * (1 - fy);
        w[1] = (1 - fx) * fy;
        w[2] = fx * (1 - fy);
        w[3] = fx * fy;
        return true;
    }
    // Alpha-weighted mean colour of the footprint and its summed alpha.
    void weighted(float cf[3], float& S) const {
        S = 0.0f;
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (int n = 0; n < 4; ++n) {
            // Weighting by alpha keeps the colour of transparent neighbours out of the knob's
            // edge. Red 200 at alpha 255 beside a clear pixel, half each, gives S 127.5 and a sum
            // of 25500; times 1/127 that is about 201, not 100.
            const float wa = w[n] * p[n][0];
            S += wa;
            for (int c = 0; c < 3; ++c) sum[c] += wa * p[n][c + 1];
        }
        // The sum is cut to a whole number to pick the reciprocal, and the limits keep the index
        // inside the table.
        int idx = static_cast<int>(S);
        if (idx > 255) idx = 255;
        if (idx < 0) idx = 0;
        for (int c = 0; c < 3; ++c) cf[c] = sum[c] * g_fOneByLUT[idx];
    }
};

}  // namespace

// Draws the turned face at half its size over this bitmap, whose own alpha stays unchanged.
// Returns false unless this bitmap is exactly half the face, with odd face sizes rounded down.
bool qwxBitmap::BlitRotated(qwxBitmap* face, float angle, float) {
    if (!face || !face->usable() || !usable()) return false;
    // The loops run to width and height, so these must equal the addressable size, or px() would
    // be given points outside the store.
    if (width != face->pw() / 2 || height != face->ph() / 2 || pw() != width || ph() != height)
        return false;
    setUpOneBy();
    Rotation rot(angle, width, height, 1.0f, 0.0f);
    Footprint fp;
    for (int y = 0; y < height; ++y) {
        rot.row(y);
        unsigned char* d = px(0, y);
        for (int x = 0; x < width; ++x, d += 4) {
            float u, v;
            rot.at(x, u, v);
            // Pixels without a full footprint keep what the destination already holds; d still
            // advances in the loop header.
            if (!fp.set(face, u, v)) continue;
            float cs[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int n = 0; n < 4; ++n)
                for (int c = 0; c < 4; ++c) cs[c] += fp.w[n] * fp.p[n][c];
            // Here the channels are averaged plainly, without the alpha weighting of
            // Footprint::weighted(), and then laid on with the averaged alpha.
            const float a = cs[0] / 255.0f;
            for (int c = 1; c < 4; ++c) d[c] = clampByte(cs[c] * a + d[c] * (1.0f - a));
        }
    }
    return true;
}

// Face, fixed overlay and optional turning shadow; a shadow image is read at the
// destination size, so it and the overlay must be at least that large.
static bool blitRotatedImpl(qwxBitmap& dst, qwxBitmap* face, qwxBitmap* overlay, qwxBitmap* background,
                            float angle, float opacity) {
    if (!face || !face->usable() || !dst.usable() || !overlay || !overlay->rawInterface) return false;
    const int W = dst.width, H = dst.height;
    if (W != face->pw() / 2 || H != face->ph() / 2 || dst.pw() != W || dst.ph() != H) return false;
    if (overlay->pw() < W || overlay->ph() < H) return false;
    if (background && (!background->rawInterface || background->pw() < W || background->ph() < H))
        return false;
    setUpOneBy();
    const bool shadow = background != nullptr;
    Rotation rot(angle, W, H, shadow ? 0.5f : 0.0f, 0.5f);
    const float s = rot.s, c = rot.c, k = rot.k;
    // The shadow's shift is a sixteenth of the width. It is applied in destination coordinates, so
    // the shadow image turns with the knob but stays displaced to the lower right at any angle. At
    // angle 0 and width 64, pixel (20, 20) reads the shadow at (16, 16).
    const float fW = float(W), fH = float(H), dd = 0.0625f * fW;
    Footprint fp;
    for (int y = 0; y < H; ++y) {
        rot.row(y);
        const float fy = float(y);
        // The row parts of the shadow's own mapping, the same turn as in Rotation but about the
        // centre of a W x H image, as the shadow is not double size.
        const float rowP = (0.5f * (s - 1.0f) * fH - dd + fy) * s;
        const float rowQ = (fy - ((fH / 2 - fW / 2) * s + fH / 2) - dd) * c + fH / 2;
        unsigned char* d = dst.px(0, y);
        const unsigned char* o = overlay->px(0, y);
        for (int x = 0; x < W; ++x, d += 4, o += 4) {
            float u, v;
            rot.at(x, u, v);
            // Where the face has no sample the pixel is left alone altogether, so neither shadow
            // nor overlay shows outside the face's area.
            if (!fp.set(face, u, v)) continue;
            // The backdrop is kept in float while the shadow darkens or tints it, so the pixel is
            // converted to bytes once, after the final sum.
            float D[3] = {float(d[1]), float(d[2]), float(d[3])};
            if (shadow) {
                const float fx = float(x);
                const float p = k * ((0.5f * (c - 1.0f) * fW - dd + fx) * c + rowP);
                const float q = (fW / 2 + dd - fx) * s + rowQ;
                int ip, iq;
                // The shadow is read from a single pixel, without interpolation. A position
                // outside the image adds no shadow, and the range test keeps px() within it.
                if (qwxpx::truncIndex(p, ip) && qwxpx::truncIndex(q, iq) && ip >= 0 && ip < W &&
                    iq >= 0 && iq < H) {
                    const unsigned char* b = background->px(ip, iq);
                    const float g = b[0] / 255.0f * opacity;
                    for (int n = 0; n < 3; ++n) D[n] = D[n] * (1.0f - g) + b[n + 1] * g;
                }
            }
            float cf[3], S;
            fp.weighted(cf, S);
            const float a = S / 255.0f * opacity;
            // The overlay does not turn. Its alpha is scaled by the face's coverage, so it shows
            // where the face does. On a solid face at opacity 1, overlay 100 with half alpha over
            // face 200 gives about 150.
            const float bo = o[0] / 255.0f * a;
            for (int n = 0; n < 3; ++n)
                d[n + 1] = clampByte(cf[n] * a * (1.0f - bo) + o[n + 1] * bo + D[n] * (1.0f - a));
        }
    }
    return true;
}

// Passes no background, which leaves the shadow out and also samples the face half a pixel earlier
// in the doubled coordinates.
bool qwxBitmap::BlitRotatedOverlay(qwxBitmap* face, qwxBitmap* overlay, float angle, float opacity) {
    return blitRotatedImpl(*this, face, overlay, nullptr, angle, opacity);
}

// A null background is accepted and gives the same picture as BlitRotatedOverlay(); a null face or
// overlay gives false.
bool qwxBitmap::BlitRotatedOverlayBackground(qwxBitmap* face, qwxBitmap* overlay,
                                             qwxBitmap* background, float angle, float opacity) {
    return blitRotatedImpl(*this, face, overlay, background, angle, opacity);
}

// An empty background pointer means no shadow, while an empty face or overlay gives false.
bool qwxBitmap::BlitRotatedOverlayBackground(boost::shared_ptr<qwxBitmap> face,
                                             boost::shared_ptr<qwxBitmap> overlay,
                                             boost::shared_ptr<qwxBitmap> background, float angle,
                                             float opacity) {
    return blitRotatedImpl(*this, face.get(), overlay.get(), background.get(), angle, opacity);
}

// Colour and alpha operations on a bitmap's own pixels, single pixels, and the
// colour arithmetic of the skins (the system's own hue/saturation/lightness).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxBitmap/qwxPixelMath.h"

using qwxpx::clampByte;
using qwxpx::clampInt;

namespace {

// Hue wrapped into 0..1 as repeated steps of one would leave it, without the
// endless loop a huge or non-finite hue would cause.
float wrapHue(float h) {
    // Infinity and NaN have no place on the colour circle and cannot be cast to a sector number,
    // so they count as hue 0.
    if (!std::isfinite(h)) return 0.0f;
    // Hue 2.3 loses ceil(1.3) = 2 and becomes 0.3. Exactly 1.0 is left alone, and 2.0 comes down
    // to 1.0 rather than 0, so 1.0 stays a possible result.
    if (h > 1.0f) h -= std::ceil(h - 1.0f);
    // Hue -0.25 gains ceil(0.25) = 1 and becomes 0.75.
    if (h < 0.0f) h += std::ceil(-h);
    return h;
}

}  // namespace

// ---- class operations on colours ----

wxColour qwxBitmap::getAddedColor(wxColour c1, wxColour c2, float f) {
    // The first colour keeps its full weight and f scales what is added, so a negative f darkens.
    // Sums past 255 or below 0 are clamped per channel.
    return wxColour(clampByte(c1.Red() + c2.Red() * f), clampByte(c1.Green() + c2.Green() * f),
                    clampByte(c1.Blue() + c2.Blue() * f));
}

// f is the share of the first colour: 1 gives c1 and 0 gives c2. Channels of 200 and 100 at f =
// 0.25 mix to 50 + 75 = 125.
wxColour qwxBitmap::getBlendedColor(wxColour c1, wxColour c2, float f) {
    const float g = 1.0f - f;
    return wxColour(clampByte(c1.Red() * f + c2.Red() * g), clampByte(c1.Green() * f + c2.Green() * g),
                    clampByte(c1.Blue() * f + c2.Blue() * g));
}

// Takes channels in 0..1. Saturation is the spread divided by the largest channel, and lightness
// is that channel divided by 1 + s, so this is not the textbook HSL. hslToRgb undoes exactly this
// form with v = l * (1 + s); change the two together. For (1, 0.5, 0.5), s is 0.5 and l is 1 /
// 1.5, about 0.667.
static void rgbToHsl(float r, float g, float b, float& h, float& s, float& l) {
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    // Black would divide by zero below, so it gets fixed values instead.
    if (mx == 0.0f) {
        h = 0.0f;
        s = 1.0f;
        l = 0.0f;
        return;
    }
    s = (mx - mn) / mx;
    // A grey has no spread, so d would be zero; hue 0 stands in, and with s = 0 it has no effect
    // on the way back.
    if (s == 0.0f) {
        h = 0.0f;
    } else {
        const float d = mx - mn;
        const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
        // The largest channel picks a third of the circle and the smallest picks the half of it,
        // giving a position in 0..6. The exact comparisons hold because mx and mn are copies of
        // the channels. Pure green gives 1 + 1 = 2, hue 1/3; pure red gives 5 + 1 = 6, hue 1.0 and
        // not 0.
        if (r == mx)
            h = (g == mn) ? 5.0f + bc : 1.0f - gc;
        else if (g == mx)
            h = (b == mn) ? 1.0f + rc : 3.0f - bc;
        else
            h = (r == mn) ? 3.0f + gc : 5.0f - rc;
        h /= 6.0f;
    }
    l = mx / (1.0f + s);
}

// Inverse of rgbToHsl. Hue wraps round while saturation and lightness stop at 0 and 1, so callers
// can pass sums that have left the range. Hue 0.5 with s = 1 and l = 0.5 gives sector 3, f = 0, v
// = 1, p = 0 and q = 1, which is (0, 255, 255).
static void hslToRgb(float h, float s, float l, float factor, unsigned char* rgb) {
    h = wrapHue(h);
    // The wrapped hue keeps i within 0..6. Sector 6 occurs at hue 1.0, where f is 0, and shares
    // the default case with sector 0.
    const int i = static_cast<int>(6.0f * h);
    const float f = 6.0f * h - static_cast<float>(i);
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    l = l < 0.0f ? 0.0f : (l > 1.0f ? 1.0f : l);
    // v is the largest channel and p the smallest. With l and s both near 1, v goes beyond 1,
    // which is why the bytes need clamping at the end.
    const float v = l * (1.0f + s);
    const float p = (1.0f - s) * v;
    // q falls from v to p across a sector and t rises from p to v, so neighbouring sectors meet
    // without a jump.
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - s * (1.0f - f)) * v;
    float r, g, b;
    switch (i) {
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        case 5: r = v; g = p; b = q; break;
        default: r = v; g = t; b = p; break;  // 0 and 6
    }
    // factor scales the finished channels, after the limits on s and l, so it can brighten beyond
    // what lightness allows until the clamp stops it.
    rgb[0] = clampByte(r * 255.0f * factor);
    rgb[1] = clampByte(g * 255.0f * factor);
    rgb[2] = clampByte(b * 255.0f * factor);
}

// A caller that needs just one or two of the values may pass null for the others.
void qwxBitmap::rgb_to_hsl(wxColour colour, float* h, float* s, float* l) {
    float hh, ss, ll;
    rgbToHsl(colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f, hh, ss, ll);
    if (h) *h = hh;
    if (s) *s = ss;
    if (l) *l = ll;
}

// factor multiplies the resulting channels; the modulate functions pass 1 to leave them as
// converted.
wxColour qwxBitmap::hsl_to_rgb(float h, float s, float l, float factor) {
    unsigned char rgb[3];
    hslToRgb(h, s, l, factor, rgb);
    return wxColour(rgb[0], rgb[1], rgb[2]);
}

// amount is a fraction of a full turn and may be negative: hue 0.9 plus 0.3 wraps to 0.2. Greys
// come back grey, since their saturation is 0.
wxColour qwxBitmap::modulateHue(wxColour colour, float amount) {
    float h, s, l;
    rgb_to_hsl(colour, &h, &s, &l);
    return hsl_to_rgb(h + amount, s, l, 1.0f);
}

// The sum is limited to 0..1 in hslToRgb, so a large negative amount ends in grey instead of
// wrapping.
wxColour qwxBitmap::modulateSat(wxColour colour, float amount) {
    float h, s, l;
    rgb_to_hsl(colour, &h, &s, &l);
    return hsl_to_rgb(h, s + amount, l, 1.0f);
}

// Saturation is held while lightness moves. The sum is limited to 0..1, and channels that still
// exceed 255 are clamped.
wxColour qwxBitmap::modulateLum(wxColour colour, float amount) {
    float h, s, l;
    rgb_to_hsl(colour, &h, &s, &l);
    return hsl_to_rgb(h, s, l + amount, 1.0f);
}

// ---- whole-bitmap operations ----

void qwxBitmap::set(wxColour colour, bool setAlpha) {
    // Pixels are four bytes, alpha first and then red, green and blue; the loops in this file rely
    // on that order. Without setAlpha the old alpha survives the fill.
    if (!usable()) return;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) {
            p[1] = colour.Red();
            p[2] = colour.Green();
            p[3] = colour.Blue();
            if (setAlpha) p[0] = 255;
        }
    }
}

// Blends the colour into a rectangle whose right and bottom edges x1 and y1 are excluded. alpha is
// the colour's share of the mix and is not stored: touched pixels become fully opaque even at a
// low alpha.
void qwxBitmap::set(wxColour colour, int x0, int y0, int x1, int y1, float alpha) {
    if (!usable()) return;
    // Clipping to the bitmap comes first because px is used below without a test per pixel.
    // Crossed or outlying corners leave the loops with nothing to do.
    const int xa = x0 < 0 ? 0 : x0, ya = y0 < 0 ? 0 : y0;
    const int xb = x1 > pw() ? pw() : x1, yb = y1 > ph() ? ph() : y1;
    const float r = colour.Red() * alpha, g = colour.Green() * alpha, b = colour.Blue() * alpha;
    const float keep = 1.0f - alpha;
    for (int y = ya; y < yb; ++y) {
        unsigned char* p = px(xa, y);
        for (int x = xa; x < xb; ++x, p += 4) {
            p[1] = clampByte(r + p[1] * keep);
            p[2] = clampByte(g + p[2] * keep);
            p[3] = clampByte(b + p[3] * keep);
            p[0] = 255;
        }
    }
}

void qwxBitmap::set(wxColour colour, wxRect rect) {
    if (!usable()) return;
    const int64_t x0 = rect.x < 0 ? 0 : rect.x, y0 = rect.y < 0 ? 0 : rect.y;
    // The far edges are summed in 64 bits so that a large width or height cannot overflow int.
    // They are taken from the unclipped origin: x = -3 with width 10 ends at 7 and fills columns 0
    // to 6.
    int64_t x1 = int64_t(rect.x) + rect.width, y1 = int64_t(rect.y) + rect.height;
    if (x1 > pw()) x1 = pw();
    if (y1 > ph()) y1 = ph();
    for (int64_t y = y0; y < y1; ++y) {
        unsigned char* p = px(int(x0), int(y));
        for (int64_t x = x0; x < x1; ++x, p += 4) {
            p[0] = 255;
            p[1] = colour.Red();
            p[2] = colour.Green();
            p[3] = colour.Blue();
        }
    }
}

// Replaces the alpha of the whole bitmap, with level 1 as opaque; levels outside 0..1 are clamped.
// Colours stay unscaled.
void qwxBitmap::setAlpha(float level) {
    if (!usable()) return;
    const unsigned char a = clampByte(255.0f * level);
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) p[0] = a;
    }
}

void qwxBitmap::opacity(float factor) {
    if (!usable()) return;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) p[0] = clampByte(p[0] * factor);
    }
}

void qwxBitmap::zeroAndTransparent() {
    if (!usable()) return;
    // Clears colour as well as alpha, row by row through px. The width is widened to size_t before
    // the multiplication by 4.
    for (int y = 0; y < ph(); ++y) std::fill(px(0, y), px(0, y) + size_t(pw()) * 4, 0);
}

// Lays the bitmap over a plain background and makes the result opaque. Colours are taken as not
// premultiplied: alpha 0 yields the background and 255 keeps the pixel. A second call changes
// nothing more, since the alpha is 255 by then.
void qwxBitmap::solidifyBackgroundAlpha(wxColour background) {
    if (!usable()) return;
    const float br = background.Red(), bg = background.Green(), bb = background.Blue();
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) {
            const float a = p[0] / 255.0f;
            p[1] = clampByte(br * (1.0f - a) + p[1] * a);
            p[2] = clampByte(bg * (1.0f - a) + p[2] * a);
            p[3] = clampByte(bb * (1.0f - a) + p[3] * a);
            p[0] = 255;
        }
    }
}

// Divides the colours by their alpha, which itself stays: at alpha 51 the factor is 5, so 20
// becomes 100. Running it twice would brighten translucent pixels again.
void qwxBitmap::unpremultiplyAlpha() {
    if (!usable()) return;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) {
            // Alpha 0 has no inverse, so such pixels keep their colour bytes.
            const float k = p[0] == 0 ? 1.0f : static_cast<float>(255.0 / p[0]);
            p[1] = clampByte(p[1] * k);
            p[2] = clampByte(p[2] * k);
            p[3] = clampByte(p[3] * k);
        }
    }
}

// Flips the colours and leaves alpha, so a second call restores the picture. The result is false
// when there is no raw pixel access and nothing was changed.
bool qwxBitmap::invert() {
    if (!rawInterface) return false;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) {
            p[1] = static_cast<unsigned char>(255 - p[1]);
            p[2] = static_cast<unsigned char>(255 - p[2]);
            p[3] = static_cast<unsigned char>(255 - p[3]);
        }
    }
    return true;
}

void qwxBitmap::multiply(float r, float g, float b, float a) {
    if (!usable()) return;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) {
            // The arguments come as r, g, b, a while the pixel holds alpha first, hence the
            // different order here.
            p[0] = clampByte(p[0] * a);
            p[1] = clampByte(p[1] * r);
            p[2] = clampByte(p[2] * g);
            p[3] = clampByte(p[3] * b);
        }
    }
}

// Every pixel through HSL: `change` gets a pixel's hue, saturation and lightness
// and writes its colour bytes.
template <typename Change>
static void eachPixelHsl(const qwxBitmap& bitmap, Change change) {
    if (!bitmap.usable()) return;
    for (int y = 0; y < bitmap.ph(); ++y) {
        unsigned char* p = bitmap.px(0, y);
        for (int x = 0; x < bitmap.pw(); ++x, p += 4) {
            float h, s, l;
            rgbToHsl(p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f, h, s, l);
            // The callback gets a pointer past the alpha byte and so writes colour at rgb[0] to
            // rgb[2]. Writing in place works because h, s and l were computed beforehand.
            change(h, s, l, p + 1);
        }
    }
}

// Adds the offsets to the pixels' own values and leaves the limits to hslToRgb: hue wraps,
// saturation and lightness clamp. Alpha is kept.
void qwxBitmap::modulateHSL(float dh, float ds, float dl, float factor) {
    eachPixelHsl(*this, [&](float h, float s, float l, unsigned char* rgb) {
        hslToRgb(h + dh, s + ds, l + dl, factor, rgb);
    });
}

// amount 0 keeps the saturation, 1 removes it and a negative value raises it. Lightness is held,
// not the largest channel: pure red has l = 0.5 and turns into a mid grey of 127.
void qwxBitmap::desaturate(float amount) {
    eachPixelHsl(*this, [&](float h, float s, float l, unsigned char* rgb) {
        hslToRgb(h, s * (1.0f - amount), l, 1.0f, rgb);
    });
}

// The left edge follows the top amount and the right edge the bottom amount.
void qwxBitmap::buttonize(int depth, float top, float bottom, float, float) {
    if (!usable()) return;
    const int W = pw(), H = ph();
    auto addTo = [](unsigned char* p, float v) {
        p[1] = clampByte(p[1] + v);
        p[2] = clampByte(p[2] + v);
        p[3] = clampByte(p[3] + v);
    };
    // Draws nested rings from the edge inwards, and H / 2 stops the top and bottom halves from
    // crossing. The weight fades linearly: depth 4 gives 1, 0.75, 0.5 and 0.25.
    for (int g = 0; g < depth && g < H / 2; ++g) {
        const float w = 1.0f - static_cast<float>(g) / static_cast<float>(depth);
        // Rows shorten by one pixel at both ends per ring, which mitres the corners.
        for (int x = g; x <= W - 1 - g; ++x) {
            addTo(px(x, g), top * w);
            addTo(px(x, H - 1 - g), bottom * w);
        }
    }
    for (int g = 0; g < depth && g < W / 2; ++g) {
        const float w = 1.0f - static_cast<float>(g) / static_cast<float>(depth);
        // Columns stop one row above the ring's bottom row, whose corners the first loop has
        // already changed.
        for (int y = g; y <= H - 2 - g; ++y) {
            addTo(px(g, y), top * w);
            addTo(px(W - 1 - g, y), bottom * w);
        }
    }
}

// Uses k as a relief map: 127 is neutral, brighter values lighten and darker ones darken, in
// proportion to k's alpha. A value of 177 at alpha 255 adds 50. composeTransferChar produces
// bitmaps centred on this neutral value. The alpha of this bitmap is kept.
void qwxBitmap::transferChar(qwxBitmap* k) {
    if (!usable() || !k || !k->usable() || k->width != width || k->height != height) return;
    // The loops index k with this bitmap's pixel counts, so these must match as well as the
    // nominal sizes.
    if (k->pw() != pw() || k->ph() != ph()) return;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        const unsigned char* q = k->px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4, q += 4) {
            const double a = q[0] / 255.0;
            for (int c = 1; c < 4; ++c)
                p[c] = qwxpx::clampByteDouble(p[c] + (q[c] - 127) * a);
        }
    }
}

// The saturation argument has no effect: the characteristic depends on contrast only.
void qwxBitmap::composeTransferChar(float, float contrast) {
    // An empty bitmap would make n zero and the means undefined.
    if (!usable() || pw() == 0 || ph() == 0) return;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int y = 0; y < ph(); ++y) {
        const unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4)
            for (int c = 0; c < 3; ++c) sum[c] += p[c + 1];
    }
    const float n = static_cast<float>(pw()) * static_cast<float>(ph());
    const float mean[3] = {sum[0] / n, sum[1] / n, sum[2] / n};
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        // Moves the channel mean to 127, the neutral value of transferChar, and stretches the
        // distance from it. With mean 100 and contrast 2, a value of 110 becomes 20 + 127 = 147.
        for (int x = 0; x < pw(); ++x, p += 4)
            for (int c = 0; c < 3; ++c) p[c + 1] = clampByte((p[c + 1] - mean[c]) * contrast + 127.0f);
    }
}

// Stamps other onto this bitmap at (x, y), which may be negative or hang over an edge. Returns
// false if other is larger in either direction; true does not promise that anything overlapped.
bool qwxBitmap::useOtherTransparencyAndBrightness(qwxBitmap* other, int x, int y) {
    if (!usable() || !other || !other->usable()) return false;
    if (other->width > width || other->height > height) return false;
    const int ow = other->pw(), oh = other->ph();
    // Overlap of the other bitmap placed at (x, y) with this one.
    for (int j = 0; j < oh; ++j) {
        // The sum is made in 64 bits so that an extreme offset cannot wrap back into the bitmap.
        const int64_t ty = int64_t(y) + j;
        if (ty < 0 || ty >= ph()) continue;
        for (int i = 0; i < ow; ++i) {
            const int64_t tx = int64_t(x) + i;
            if (tx < 0 || tx >= pw()) continue;
            unsigned char* p = px(int(tx), int(ty));
            const unsigned char* q = other->px(i, j);
            // Brightness is relative to 127 at double strength, so 137 adds 20. The alpha is
            // copied over, not blended.
            for (int c = 1; c < 4; ++c) p[c] = clampByte(p[c] + (q[c] - 127) * 2.0f);
            p[0] = q[0];
        }
    }
    return true;
}

// ---- single pixels: points outside the bitmap are ignored ----

void qwxBitmap::setPixel(int x, int y, wxColour colour) {
    // Alpha keeps its old value here; the overload with four bytes sets it too.
    if (!inside(x, y)) return;
    unsigned char* p = px(x, y);
    p[1] = colour.Red();
    p[2] = colour.Green();
    p[3] = colour.Blue();
}

void qwxBitmap::setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b,
                         unsigned char a) {
    if (!inside(x, y)) return;
    unsigned char* p = px(x, y);
    p[0] = a;
    p[1] = r;
    p[2] = g;
    p[3] = b;
}

void qwxBitmap::getPixel(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b,
                         unsigned char& a) const {
    // The outputs are filled even outside the bitmap, as transparent black, so callers do not read
    // unset variables.
    if (!inside(x, y)) {
        r = g = b = a = 0;
        return;
    }
    const unsigned char* p = px(x, y);
    a = p[0];
    r = p[1];
    g = p[2];
    b = p[3];
}

// Magenta reports missing pixel access and black a point outside. A radius below 2 reads the
// single pixel; larger ones average a square around the point, limited to the bitmap.
wxColour qwxBitmap::getPixel(int x, int y, int radius) const {
    if (!rawInterface) return wxColour(255, 0, 255);
    if (radius < 2) {
        if (!inside(x, y)) return wxColour(0, 0, 0);
        const unsigned char* p = px(x, y);
        return wxColour(p[1], p[2], p[3]);
    }
    float sum[3] = {0.0f, 0.0f, 0.0f};
    float total = 0.0f;
    // 64-bit sums keep a huge radius from overflowing. The centre itself may lie outside as long
    // as part of the square reaches in.
    const int64_t ya = std::max<int64_t>(int64_t(y) - radius, 0);
    const int64_t yb = std::min<int64_t>(int64_t(y) + radius, ph() - 1);
    const int64_t xa = std::max<int64_t>(int64_t(x) - radius, 0);
    const int64_t xb = std::min<int64_t>(int64_t(x) + radius, pw() - 1);
    for (int64_t j = ya; j <= yb; ++j) {
        for (int64_t i = xa; i <= xb; ++i) {
            // The centre counts eight times as much as a neighbour. At radius 2 the 24 neighbours
            // weigh 3 together, so the centre supplies a quarter of the result. Dividing by total
            // keeps this average right where edges cut the square.
            const float w = (i == x && j == y) ? 1.0f : 0.125f;
            const unsigned char* p = px(int(i), int(j));
            for (int c = 0; c < 3; ++c) sum[c] += p[c + 1] * w;
            total += w;
        }
    }
    // No weight was gathered, so the square misses the bitmap.
    if (total <= 0.0f) return wxColour(0, 0, 0);
    return wxColour(clampByte(sum[0] / total), clampByte(sum[1] / total), clampByte(sum[2] / total));
}

void qwxBitmap::overlayPixel(int x, int y, wxColour colour, float amount) {
    if (!inside(x, y)) return;
    unsigned char* p = px(x, y);
    // The scaled colour is cut to whole numbers before it is added, so 51 at amount 0.5 adds 25. A
    // negative amount darkens.
    const int add[3] = {qwxpx::truncSat(colour.Red() * amount), qwxpx::truncSat(colour.Green() * amount),
                        qwxpx::truncSat(colour.Blue() * amount)};
    for (int c = 0; c < 3; ++c) p[c + 1] = clampInt(p[c + 1] + add[c]);
}

// Spreads one point at a fractional position over the four pixels around it. r, g and b are on the
// 0..255 scale, and the pixels' alpha bytes are not changed.
void qwxBitmap::pixelSet(float x, float y, float r, float g, float b, float alpha) {
    int x0, y0;
    if (!qwxpx::truncIndex(x, x0) || !qwxpx::truncIndex(y, y0)) return;
    const float fx = x - x0, fy = y - y0;
    // The three arrays must stay in the same order. At (10.25, 5.5) with alpha 1, column 10 gets
    // 0.375 in both rows and column 11 gets 0.125, which adds up to 1.
    const int xs[4] = {x0, x0, x0 + 1, x0 + 1};
    const int ys[4] = {y0, y0 + 1, y0, y0 + 1};
    const float ws[4] = {(1 - fx) * (1 - fy) * alpha, (1 - fx) * fy * alpha, fx * (1 - fy) * alpha,
                         fx * fy * alpha};
    for (int k = 0; k < 4; ++k) {
        // At the border the share of a missing neighbour is dropped, not handed to the others.
        if (!inside(xs[k], ys[k])) continue;
        unsigned char* p = px(xs[k], ys[k]);
        const float w = ws[k];
        p[1] = clampByte(r * w + p[1] * (1.0f - w));
        p[2] = clampByte(g * w + p[2] * (1.0f - w));
        p[3] = clampByte(b * w + p[3] * (1.0f - w));
    }
}

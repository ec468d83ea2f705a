// Pixel arithmetic shared by the bitmap operations: single precision, truncation
// toward zero, then clamping to 0..255.
#pragma once

#include <cmath>
#include <cstdint>

namespace qwxpx {

// trunc then clamp, written so that no out-of-range float is ever converted to int.
inline unsigned char clampByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 255.0f) return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

// The same for a result computed in double precision: truncated there, not
// rounded to float first.
inline unsigned char clampByteDouble(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 255.0) return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

inline unsigned char clampInt(int v) {
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// trunc toward zero, saturating far outside the byte range (and NaN to 0).
inline int truncSat(float v) {
    if (!(v > -1.0e6f)) return v != v ? 0 : -1000000;
    if (v > 1.0e6f) return 1000000;
    return static_cast<int>(v);
}

// trunc toward zero for positions; false when the value is not finite or far out.
inline bool truncIndex(float v, int& out) {
    if (!(v > -1.0e9f && v < 1.0e9f)) return false;
    out = static_cast<int>(v);
    return true;
}

inline int clampIndex(float v, int lo, int hi) {
    if (!(v > static_cast<float>(lo))) return lo;  // also NaN
    if (v >= static_cast<float>(hi)) return hi;
    const int i = static_cast<int>(v);
    return i < lo ? lo : (i > hi ? hi : i);
}

}  // namespace qwxpx

// Limits the cells apply to values from setup records and controls, so that a
// preset can never make the audio thread loop, divide by zero or read out of bounds.
#pragma once

#include <cmath>

#include "qwxStorage/qwxMath.h"

// v limited to lo..hi; a NaN becomes lo.
template <typename T>
inline T qwxLimit(T v, T lo, T hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

// An index brought into [0, n), n >= 1.
inline int qwxWrapIndex(int i, int n) {
    if (i >= n) {
        i -= n;
        if (i >= n) i %= n;
    } else if (i < 0) {
        i += n;
        if (i < 0) {
            i %= n;
            if (i < 0) i += n;
        }
    }
    return i;
}

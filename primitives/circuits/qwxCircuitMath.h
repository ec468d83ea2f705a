// Component arithmetic shared by the circuit models, in the model's own sample type
// so that the double-precision forms compute their networks in double.
#pragma once

#include <cmath>
#include <type_traits>

#include "qwxStorage/qwxLevel.h"

namespace qwxcircuit {

// 1 / (1/a + 1/b); a resistor that is not positive leaves the result at 1.
template <typename T>
inline T par(T a, T b) {
    if constexpr (std::is_same<T, float>::value) return qwxParallellResistors(a, b);
    if (a > T(0) && b > T(0)) return T(1) / (T(1) / a + T(1) / b);
    return T(1);
}

// base^(2 (1 - x)) with x clamped to 0..1.
template <typename T>
inline T taper(T x, T base) {
    if constexpr (std::is_same<T, float>::value) return linToLogTaper(x, base);
    if (x < T(0)) x = T(0);
    if (x > T(1)) x = T(1);
    return T(std::exp(T(2) * T(std::log(double(base))) * (T(1) - x)));
}

// Raw bit pattern check of a stored float: the field reader would have made an
// unusable value look like 0.5.
template <typename F>
inline bool storedFinite(const F& field) {
    return std::isfinite(field.raw());
}

}  // namespace qwxcircuit

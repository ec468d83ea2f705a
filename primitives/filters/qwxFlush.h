// Denormal flush of recursive filter states: single precision drops values whose
// exponent field is 0, double precision values below 2^-1021 (biased exponent 0 or 1).
#pragma once

#include <cmath>

template <typename T>
struct qwxFlushLimit;

template <>
struct qwxFlushLimit<float> {
    static constexpr float value = 1.17549435e-38f;  // 2^-126
};

template <>
struct qwxFlushLimit<double> {
    static constexpr double value = 4.4501477170144028e-308;  // 2^-1021
};

// Zero, denormal and tiny values become +0; NaN passes unchanged.
template <typename T>
inline T qwxFlush(T v) {
    return std::fabs(v) < qwxFlushLimit<T>::value ? T(0) : v;
}

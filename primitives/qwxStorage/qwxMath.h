// The signal code's shared arithmetic: circle constants, levels in dB, the RC
// corner and phase wrapping. Each form keeps the rounding its callers compute
// with, so moving a caller here leaves every sample unchanged.
#pragma once

#include <cmath>

// ---- Circle constants.

constexpr double QWX_PI = 3.141592653589793;
constexpr double QWX_TWO_PI = 6.283185307179586;

// Shortened forms of 2 pi that the circuit and filter formulas are written with.
// Corners, stored capacitances and the rendered samples follow from these exact
// roundings (a change moves every corner by up to 5e-5 relative), so they stay
// as they are rather than becoming QWX_TWO_PI.
constexpr double QWX_TWO_PI_7 = 6.283185;    // RC corners of the circuit models, the phaser sweep
constexpr float QWX_TWO_PI_7F = 6.283185f;   // the same, rounded to float before any widening
constexpr float QWX_TWO_PI_4F = 6.283f;      // the filter and splitter set-ups
constexpr double QWX_PI_15 = 3.14159265358979;  // the supply's ripple filter
constexpr double QWX_PI_5 = 3.1415;             // the phaser's second sweep, half a turn behind

// ---- Levels. A level in dB is 8.656 ln(gain) (20 log10 to within 0.3 %).

constexpr double QWX_DB_PER_NEPER = 8.656;

// The level of silence, minus infinity decibels: the most negative float.
constexpr float QWX_SILENCE_DB = -3.4028235e38f;

// 8.656 ln(gain), computed in double and returned as T; silence when gain is not
// positive.
template <typename T>
inline T qwxGainToDbIn(T gain) {
    if (!(gain > T(0))) return T(QWX_SILENCE_DB);
    return T(std::log(double(gain)) * 4.328 * 2.0);
}

// exp(dB / 8.656) in T's own precision (float divides in float); silence gives 0.
template <typename T>
inline T qwxDbToGainIn(T dB) {
    if (dB == T(QWX_SILENCE_DB)) return T(0);
    if constexpr (sizeof(T) == sizeof(float)) return T(std::exp(double(float(dB) / float(QWX_DB_PER_NEPER))));
    return T(std::exp(double(dB) / QWX_DB_PER_NEPER));
}

// The float forms every record and control level goes through.
inline float qwxGainToDb(float gain) { return qwxGainToDbIn(gain); }
inline float qwxDbToGain(float dB) { return qwxDbToGainIn(dB); }

// 10^(dB / 20): the decibels of the filter cookbook's shelf and peak gains.
template <typename T>
inline T qwxDb20ToAmplitude(T dB) {
    return T(std::pow(10.0, double(dB / T(20))));
}

// ---- RC sections.

// Corner 1 / (2 pi a b) of a resistor and a capacitor, with the callers' own
// 2 pi, multiplied left to right (the order sets the rounding).
template <typename T>
inline T qwxRcCorner(T twoPi, T a, T b) {
    return T(1) / (twoPi * a * b);
}

// ---- Phases.

// A phase brought into [0, period) however far outside it lies; a NaN becomes 0.
// Within one period either side this is the usual single add or subtract.
template <typename T>
inline T qwxWrapPhase(T p, T period) {
    if (p >= T(0) && p < period) return p;
    if (!std::isfinite(p)) return 0;
    p = T(std::fmod(double(p), double(period)));
    if (p < T(0)) p += period;
    if (!(p < period)) p = 0;
    return p;
}

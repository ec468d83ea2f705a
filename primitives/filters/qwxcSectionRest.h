// A filter section's memories where a constant input held for ever leaves them, so
// that an owner can start a section at rest on a standing value instead of meeting
// it as a step.
#pragma once

#include <cmath>

namespace qwxSectionRest {

// Steps the section's own arithmetic takes at most to land on its rounding's rest.
constexpr int kRefineSteps = 1 << 14;

// The sections' gains at 0 Hz.
template <typename F>
double gainFirst(const F& f) {
    return double(f.firstB0 + f.firstB1) / (1.0 - double(f.firstPole));
}

template <typename F>
double gainSecond(const F& f) {
    return double(f.nb0 + f.nb1 + f.nb2) / (1.0 + double(f.na1 + f.na2));
}

// The first-order form's memories on channel c at rest with input v; returns its
// output there. The steady state of the section's gain is refined by its own steps,
// whose rounding then holds it: a section whose poles lie close to 1 rounds to a band
// of resting points. fromState starts the steps at the section's present memories
// instead, so that an input close to the last leaves it on the resting point it has.
// An input or gain that gives no finite rest leaves the memories at 0.
template <typename F, typename T>
T first(F& f, T v, int c, bool fromState = false) {
    const T y = T(gainFirst(f) * double(v));
    if (!std::isfinite(y) || !std::isfinite(v)) {
        f.x1[c] = f.y1[c] = 0;
        return T(0);
    }
    if (!fromState) {
        f.x1[c] = v;
        f.y1[c] = y;
    }
    for (int i = 0; i < kRefineSteps; ++i) {
        const T before = f.y1[c];
        if (f.inline_process_1st_denorm(v, c) == before) break;
    }
    return f.y1[c];
}

// The second-order form's memories, as first().
template <typename F, typename T>
T second(F& f, T v, int c, bool fromState = false) {
    const T y = T(gainSecond(f) * double(v));
    if (!std::isfinite(y) || !std::isfinite(v)) {
        f.x1[c] = f.x2[c] = f.y1[c] = f.y2[c] = 0;
        return T(0);
    }
    if (!fromState) {
        f.x1[c] = f.x2[c] = v;
        f.y1[c] = f.y2[c] = y;
    }
    for (int i = 0; i < kRefineSteps; ++i) {
        const T before = f.y1[c];
        if (f.inline_process_2nd_denorm(v, c) == before) break;
    }
    return f.y1[c];
}

}  // namespace qwxSectionRest

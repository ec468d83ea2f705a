// Filter steps that skip the multiply by a first coefficient of exactly 1, as flat
// and pass-through sections have: b0 x is then x itself, so the step gives the same
// bits with one multiply fewer on the serial chain. The owner decides at set-up
// whether a section is such a one; the step only tests that decision.
#pragma once

#include <type_traits>

#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"

template <typename T, int k, bool inputLast = std::is_same<T, double>::value>
struct qwxUnitSection {
    typedef qwxcGenfilter<T, k, inputLast> Filter;

    static bool firstIsUnit(const Filter& f) { return f.firstB0 == T(1); }
    static bool secondIsUnit(const Filter& f) { return f.nb0 == T(1); }

    // inline_process_1st_denorm.
    static __attribute__((always_inline)) inline T first(Filter& f, bool unit, T x, int ch) {
        const T bx = unit ? x : f.firstB0 * x;
        const T y = qwxFlush(Filter::Sums::first(bx, f.firstB1 * f.x1[ch], f.firstPole * f.y1[ch]));
        f.y1[ch] = y;
        f.x1[ch] = x;
        return y;
    }

    // inline_process_2nd_denorm.
    static __attribute__((always_inline)) inline T second(Filter& f, bool unit, T x, int ch) {
        const T bx = unit ? x : f.nb0 * x;
        const T y = qwxFlush(Filter::Sums::second(bx, f.nb1 * f.x1[ch], f.nb2 * f.x2[ch], f.na1 * f.y1[ch], f.na2 * f.y2[ch]));
        f.x2[ch] = f.x1[ch];
        f.x1[ch] = x;
        f.y2[ch] = f.y1[ch];
        f.y1[ch] = y;
        return y;
    }
};

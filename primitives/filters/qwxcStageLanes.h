// First- and second-order sections in the lanes of one 16-byte vector (four floats
// or two doubles), for owners that step several tube stages side by side (lanes may
// be switched off): each lane rounds as the section's own step does, with the same
// flush. Second-order sections alone, one filter a lane, are qwxcFilterLanes' (effects).
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"

namespace qwxcStageLaneBits {
// The floating-point domain's bit operations for either lane type.
inline __m128 andBits(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
inline __m128d andBits(__m128d a, __m128d b) { return _mm_and_pd(a, b); }
inline __m128 andNotBits(__m128 a, __m128 b) { return _mm_andnot_ps(a, b); }
inline __m128d andNotBits(__m128d a, __m128d b) { return _mm_andnot_pd(a, b); }
inline __m128 orBits(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
inline __m128d orBits(__m128d a, __m128d b) { return _mm_or_pd(a, b); }
inline __m128 greater(__m128 a, __m128 b) { return _mm_cmpgt_ps(a, b); }
inline __m128d greater(__m128d a, __m128d b) { return _mm_cmpgt_pd(a, b); }
template <typename T> struct Register;
template <> struct Register<float> { typedef __m128 type; };
template <> struct Register<double> { typedef __m128d type; };
}

// Owners derive from it, so that the lane steps read as their own; inputLast is
// the order of the sections' sums, as qwxcGenfilter's.
template <typename T, bool inputLast = std::is_same<T, double>::value>
struct qwxcStageLanesOf {

    enum { LANES = 16 / int(sizeof(T)) };
    typedef T V __attribute__((vector_size(16)));
    typedef typename std::conditional<sizeof(T) == 4, int32_t, int64_t>::type MaskLane;
    typedef MaskLane M __attribute__((vector_size(16)));
    typedef qwxcGenfilter<T, sizeof(T) == 4 ? 0 : 1, inputLast> Filter;
    typedef qwxStepSums<T, inputLast> Sums;
    typedef typename qwxcStageLaneBits::Register<T>::type Reg;

    struct First {
        V b0, b1, pole, x1, y1;
    };
    struct Second {
        V b0, b1, b2, a1, a2, x1, x2, y1, y2;
    };

    // Masks and selects in the floating-point domain: on a chain, a pass through the
    // integer units would cost a crossing each way.
    static inline V band(V m, V v) { return (V)qwxcStageLaneBits::andBits((Reg)m, (Reg)v); }
    static inline V bandnot(V m, V v) { return (V)qwxcStageLaneBits::andNotBits((Reg)m, (Reg)v); }
    static inline V bor(V a, V b) { return (V)qwxcStageLaneBits::orBits((Reg)a, (Reg)b); }
    static inline V gt(V a, V b) { return (V)qwxcStageLaneBits::greater((Reg)a, (Reg)b); }
    // a where mask is set, else b.
    static __attribute__((always_inline)) inline V pick(M mask, V a, V b) { return bor(band((V)mask, a), bandnot((V)mask, b)); }

    // qwxFlush per lane: magnitudes below the limit (and zeros) become +0, NaN passes.
    static __attribute__((always_inline)) inline V flush(V v) {
        // Two forms of the same bits; each kept as its owners' code was scheduled.
        V magnitude;
        if constexpr (sizeof(T) == 4) magnitude = band((V)(M{} + std::numeric_limits<MaskLane>::max()), v);
        else magnitude = bandnot(-V{}, v);
        return bandnot(gt(V{} + qwxFlushLimit<T>::value, magnitude), v);
    }

    // inline_process_1st_denorm in each lane; lanes off in `on` keep their state.
    static __attribute__((always_inline)) inline V first(First& f, V x, M on) {
        V v;
        Sums::first(v, f.b0 * x, f.b1 * f.x1, f.pole * f.y1);
        const V y = flush(v);
        f.y1 = pick(on, y, f.y1);
        f.x1 = pick(on, x, f.x1);
        return y;
    }

    // inline_process_2nd_denorm in each lane.
    static __attribute__((always_inline)) inline V second(Second& f, V x) {
        V v;
        Sums::second(v, f.b0 * x, f.b1 * f.x1, f.b2 * f.x2, f.a1 * f.y1, f.a2 * f.y2);
        const V y = flush(v);
        f.x2 = f.x1, f.x1 = x, f.y2 = f.y1, f.y1 = y;
        return y;
    }

    // Lane j's coefficients and channel ch's state from the section of(j) names.
    template <typename Of>
    static void load(First& f, Of of, int ch) {
        for (int j = 0; j < LANES; ++j) {
            const Filter& s = of(j);
            f.b0[j] = s.firstB0, f.b1[j] = s.firstB1, f.pole[j] = s.firstPole;
            f.x1[j] = s.x1[ch], f.y1[j] = s.y1[ch];
        }
    }
    template <typename Of>
    static void load(Second& f, Of of, int ch) {
        for (int j = 0; j < LANES; ++j) {
            const Filter& s = of(j);
            f.b0[j] = s.nb0, f.b1[j] = s.nb1, f.b2[j] = s.nb2, f.a1[j] = s.na1, f.a2[j] = s.na2;
            f.x1[j] = s.x1[ch], f.x2[j] = s.x2[ch], f.y1[j] = s.y1[ch], f.y2[j] = s.y2[ch];
        }
    }

    // Channel ch's state back to sections of(0) .. of(count - 1), section j's from lane
    // j * stride.
    template <typename Of>
    static void put(const First& f, Of of, int ch, int count = LANES, int stride = 1) {
        for (int j = 0; j < count; ++j) {
            Filter& s = of(j);
            s.x1[ch] = f.x1[j * stride], s.y1[ch] = f.y1[j * stride];
        }
    }
    template <typename Of>
    static void put(const Second& f, Of of, int ch, int count = LANES, int stride = 1) {
        for (int j = 0; j < count; ++j) {
            Filter& s = of(j);
            const int l = j * stride;
            s.x1[ch] = f.x1[l], s.x2[ch] = f.x2[l], s.y1[ch] = f.y1[l], s.y2[ch] = f.y2[l];
        }
    }

};

typedef qwxcStageLanesOf<float> qwxcStageLanes;
typedef qwxcStageLanesOf<double> qwxcStageLanesD;

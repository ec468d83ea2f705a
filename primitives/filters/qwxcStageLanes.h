// First- and second-order sections in the lanes of one four-float vector, for
// owners that step several tube stages side by side (lanes may be switched off):
// each lane rounds as the section's own step does, with the same flush. Second-order
// sections alone, one filter a lane, are qwxcFilterLanes' (effects).
#pragma once

#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"

// Owners derive from it, so that the lane steps read as their own.
struct qwxcStageLanes {

    typedef float V __attribute__((vector_size(16)));
    typedef int32_t M __attribute__((vector_size(16)));
    typedef qwxcGenfilter<float, 0> Filter;

    struct First {
        V b0, b1, pole, x1, y1;
    };
    struct Second {
        V b0, b1, b2, a1, a2, x1, x2, y1, y2;
    };

    // Masks and selects in the floating-point domain: on a chain, a pass through the
    // integer units would cost a crossing each way.
    static inline V band(V m, V v) { return (V)_mm_and_ps((__m128)m, (__m128)v); }
    static inline V bandnot(V m, V v) { return (V)_mm_andnot_ps((__m128)m, (__m128)v); }
    static inline V bor(V a, V b) { return (V)_mm_or_ps((__m128)a, (__m128)b); }
    static inline V gt(V a, V b) { return (V)_mm_cmpgt_ps((__m128)a, (__m128)b); }
    // a where mask is set, else b.
    static __attribute__((always_inline)) inline V pick(M mask, V a, V b) { return bor(band((V)mask, a), bandnot((V)mask, b)); }

    // qwxFlush per lane: magnitudes below the limit (and zeros) become +0, NaN passes.
    static __attribute__((always_inline)) inline V flush(V v) {
        const float l = qwxFlushLimit<float>::value;
        int32_t bits = 0x7fffffff;
        float mask;
        std::memcpy(&mask, &bits, sizeof mask);
        const V magnitude = band(V{mask, mask, mask, mask}, v);
        return bandnot(gt(V{l, l, l, l}, magnitude), v);
    }

    // inline_process_1st_denorm in each lane; lanes off in `on` keep their state.
    static __attribute__((always_inline)) inline V first(First& f, V x, M on) {
        const V y = flush(f.b0 * x + f.b1 * f.x1 + f.pole * f.y1);
        f.y1 = pick(on, y, f.y1);
        f.x1 = pick(on, x, f.x1);
        return y;
    }

    // inline_process_2nd_denorm in each lane.
    static __attribute__((always_inline)) inline V second(Second& f, V x) {
        const V y = flush(f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2);
        f.x2 = f.x1, f.x1 = x, f.y2 = f.y1, f.y1 = y;
        return y;
    }

    // Lane j's coefficients and channel ch's state from the section of(j) names.
    template <typename Of>
    static void load(First& f, Of of, int ch) {
        for (int j = 0; j < 4; ++j) {
            const Filter& s = of(j);
            f.b0[j] = s.firstB0, f.b1[j] = s.firstB1, f.pole[j] = s.firstPole;
            f.x1[j] = s.x1[ch], f.y1[j] = s.y1[ch];
        }
    }
    template <typename Of>
    static void load(Second& f, Of of, int ch) {
        for (int j = 0; j < 4; ++j) {
            const Filter& s = of(j);
            f.b0[j] = s.nb0, f.b1[j] = s.nb1, f.b2[j] = s.nb2, f.a1[j] = s.na1, f.a2[j] = s.na2;
            f.x1[j] = s.x1[ch], f.x2[j] = s.x2[ch], f.y1[j] = s.y1[ch], f.y2[j] = s.y2[ch];
        }
    }

    // Channel ch's state back to sections of(0) .. of(count - 1), section j's from lane
    // j * stride.
    template <typename Of>
    static void put(const First& f, Of of, int ch, int count, int stride) {
        for (int j = 0; j < count; ++j) {
            Filter& s = of(j);
            s.x1[ch] = f.x1[j * stride], s.y1[ch] = f.y1[j * stride];
        }
    }
    template <typename Of>
    static void put(const Second& f, Of of, int ch, int count, int stride) {
        for (int j = 0; j < count; ++j) {
            Filter& s = of(j);
            const int l = j * stride;
            s.x1[ch] = f.x1[l], s.x2[ch] = f.x2[l], s.y1[ch] = f.y1[l], s.y2[ch] = f.y2[l];
        }
    }

};

// The same steps in the two lanes of one double vector, for double-precision stages.
struct qwxcStageLanesD {

    typedef double V __attribute__((vector_size(16)));
    typedef int64_t M __attribute__((vector_size(16)));
    typedef qwxcGenfilter<double, 1> Filter;

    struct First {
        V b0, b1, pole, x1, y1;
    };
    struct Second {
        V b0, b1, b2, a1, a2, x1, x2, y1, y2;
    };

    static inline V band(V m, V v) { return (V)_mm_and_pd((__m128d)m, (__m128d)v); }
    static inline V bandnot(V m, V v) { return (V)_mm_andnot_pd((__m128d)m, (__m128d)v); }
    static inline V bor(V a, V b) { return (V)_mm_or_pd((__m128d)a, (__m128d)b); }
    static __attribute__((always_inline)) inline V pick(M mask, V a, V b) { return bor(band((V)mask, a), bandnot((V)mask, b)); }

    // qwxFlush per lane.
    static __attribute__((always_inline)) inline V flush(V v) {
        const double l = qwxFlushLimit<double>::value;
        const V magnitude = (V)_mm_andnot_pd(_mm_set1_pd(-0.0), (__m128d)v);
        return bandnot((V)_mm_cmpgt_pd(_mm_set1_pd(l), (__m128d)magnitude), v);
    }

    static __attribute__((always_inline)) inline V first(First& f, V x, M on) {
        const V y = flush(f.b0 * x + f.b1 * f.x1 + f.pole * f.y1);
        f.y1 = pick(on, y, f.y1);
        f.x1 = pick(on, x, f.x1);
        return y;
    }

    static __attribute__((always_inline)) inline V second(Second& f, V x) {
        const V y = flush(f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2);
        f.x2 = f.x1, f.x1 = x, f.y2 = f.y1, f.y1 = y;
        return y;
    }

    template <typename Of>
    static void load(First& f, Of of, int ch) {
        for (int j = 0; j < 2; ++j) {
            const Filter& s = of(j);
            f.b0[j] = s.firstB0, f.b1[j] = s.firstB1, f.pole[j] = s.firstPole;
            f.x1[j] = s.x1[ch], f.y1[j] = s.y1[ch];
        }
    }
    template <typename Of>
    static void load(Second& f, Of of, int ch) {
        for (int j = 0; j < 2; ++j) {
            const Filter& s = of(j);
            f.b0[j] = s.nb0, f.b1[j] = s.nb1, f.b2[j] = s.nb2, f.a1[j] = s.na1, f.a2[j] = s.na2;
            f.x1[j] = s.x1[ch], f.x2[j] = s.x2[ch], f.y1[j] = s.y1[ch], f.y2[j] = s.y2[ch];
        }
    }
    template <typename Of>
    static void put(const First& f, Of of, int ch) {
        for (int j = 0; j < 2; ++j) {
            Filter& s = of(j);
            s.x1[ch] = f.x1[j], s.y1[ch] = f.y1[j];
        }
    }
    template <typename Of>
    static void put(const Second& f, Of of, int ch) {
        for (int j = 0; j < 2; ++j) {
            Filter& s = of(j);
            s.x1[ch] = f.x1[j], s.x2[ch] = f.x2[j], s.y1[ch] = f.y1[j], s.y2[ch] = f.y2[j];
        }
    }
};

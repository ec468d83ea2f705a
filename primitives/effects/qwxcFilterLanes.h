// Independent second-order sections side by side in the lanes of one 16-byte
// vector (four in single precision, two in double): each lane is one filter's
// channel (its own coefficients and history), stepped with the same operations in
// the same order as inline_process_2nd_denorm, so every lane gives that filter's
// bits while the lanes run for the cost of one.
#pragma once

#include <cstdint>
#include <type_traits>

#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"

template <typename T>
struct qwxcFilterLanes {
    enum { N = 16 / sizeof(T) };
    typedef T V __attribute__((vector_size(N * sizeof(T))));
    typedef typename std::conditional<sizeof(T) == 4, int32_t, int64_t>::type Bits;
    typedef Bits M __attribute__((vector_size(N * sizeof(T))));

    V b0, b1, b2, a1, a2, x1, x2, y1, y2;

    // All lanes pass nothing: zero coefficients and history.
    qwxcFilterLanes() : b0(), b1(), b2(), a1(), a2(), x1(), x2(), y1(), y2() {}

    template <int k>
    void load(int lane, const qwxcGenfilter<T, k>& f, int channel) {
        b0[lane] = f.nb0;
        b1[lane] = f.nb1;
        b2[lane] = f.nb2;
        a1[lane] = f.na1;
        a2[lane] = f.na2;
        x1[lane] = f.x1[channel];
        x2[lane] = f.x2[channel];
        y1[lane] = f.y1[channel];
        y2[lane] = f.y2[channel];
    }
    // Writes a lane's history back to its filter.
    template <int k>
    void put(int lane, qwxcGenfilter<T, k>& f, int channel) const {
        f.x1[channel] = x1[lane];
        f.x2[channel] = x2[lane];
        f.y1[channel] = y1[lane];
        f.y2[channel] = y2[lane];
    }

    // qwxFlush on every lane: |v| below the limit (zeros and denormals) gives +0, NaN passes.
    static inline V flush(V v) {
        const T limit = qwxFlushLimit<T>::value;
        const V hi = V() + limit, lo = V() - limit;
        const M tiny = (v < hi) & (v > lo);
        return (V)(~tiny & (M)v);
    }

    inline V operator()(V x) {
        const V y = flush(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

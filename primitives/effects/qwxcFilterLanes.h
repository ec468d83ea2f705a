// Independent second-order sections side by side in the lanes of one 16-byte
// vector (four in single precision, two in double): each lane is one filter's
// channel (its own coefficients and history), stepped with the same operations in
// the same order as inline_process_2nd_denorm, so every lane gives that filter's
// bits while the lanes run for the cost of one.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"

template <typename T>
struct qwxcFilterLanes {
    enum { N = 16 / sizeof(T) };
    typedef T V __attribute__((vector_size(N * sizeof(T))));
    typedef typename std::conditional<sizeof(T) == 4, int32_t, int64_t>::type Bits;
    typedef Bits M __attribute__((vector_size(N * sizeof(T))));

    // Lanes not loaded pass nothing: zero coefficients and history.
    V b0 = V(), b1 = V(), b2 = V(), a1 = V(), a2 = V(), x1 = V(), x2 = V(), y1 = V(), y2 = V();

    template <int k>
    void load(int lane, const qwxcGenfilter<T, k>& f, int channel) {
        set(b0, lane, f.nb0);
        set(b1, lane, f.nb1);
        set(b2, lane, f.nb2);
        set(a1, lane, f.na1);
        set(a2, lane, f.na2);
        set(x1, lane, f.x1[channel]);
        set(x2, lane, f.x2[channel]);
        set(y1, lane, f.y1[channel]);
        set(y2, lane, f.y2[channel]);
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

    // One lane of v set through memory, which the compiler follows as an initialised whole.
    static void set(V& v, int lane, T value) {
        T t[N];
        std::memcpy(t, &v, sizeof v);
        t[lane] = value;
        std::memcpy(&v, t, sizeof v);
    }

    // Every lane v, with no arithmetic (so -0 stays -0).
    static V splat(T v) {
        T t[N];
        for (int i = 0; i < N; ++i) t[i] = v;
        V r;
        std::memcpy(&r, t, sizeof r);
        return r;
    }
    static V loadFrom(const T* p) {
        V r;
        std::memcpy(&r, p, sizeof r);
        return r;
    }
    static void storeTo(T* p, V v) { std::memcpy(p, &v, sizeof v); }

    // A step of the lanes in `on` only; the others keep their history.
    inline V masked(V x, M on) {
        const V y = flush(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
        x2 = pick(on, x1, x2);
        x1 = pick(on, x, x1);
        y2 = pick(on, y1, y2);
        y1 = pick(on, y, y1);
        return y;
    }
    static inline V pick(M on, V a, V b) { return (V)((on & (M)a) | (~on & (M)b)); }

    // The lanes' outputs moved up one lane, x in lane 0.
    static inline V shiftIn(V lanes, T x) {
        const V in = splat(x);
        if constexpr (N == 4)
            return __builtin_shufflevector(in, lanes, 0, 4, 5, 6);
        else
            return __builtin_shufflevector(in, lanes, 0, 2);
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

// Filters in series over a block in place, a vector's width of them at a time in a
// pipeline: lane j holds filter j and takes lane j - 1's output of the step before,
// so lane j runs sample t - j at step t. Each filter sees its samples in order with
// its own operations, so the bits are those of running them one after another.
template <typename T, int k, int F>
inline void qwxCascade(qwxcGenfilter<T, k>* const (&filters)[F], T* x, int n, int c) {
    typedef qwxcFilterLanes<T> L;
    typedef typename L::V V;
    typedef typename L::M M;
    for (int g = 0; g < F; g += L::N) {
        const int m = F - g < L::N ? F - g : L::N;
        L bank;
        for (int j = 0; j < m; ++j) bank.load(j, *filters[g + j], c);
        V prev = V();
        // Lane j is running a sample of the block at step t when 0 <= t - j < n.
        auto valid = [&](int t) {
            typename L::Bits b[L::N];
            for (int j = 0; j < L::N; ++j) b[j] = j < m && t - j >= 0 && t - j < n ? -1 : 0;
            M on;
            std::memcpy(&on, b, sizeof on);
            return on;
        };
        int t = 0;
        for (; t < m - 1 && t < n + m - 1; ++t) {
            prev = bank.masked(L::shiftIn(prev, t < n ? x[t] : T(0)), valid(t));
            if (t >= m - 1) x[t - m + 1] = prev[m - 1];
        }
        if (m == L::N)
            for (; t < n; ++t) {
                prev = bank(L::shiftIn(prev, x[t]));
                x[t - m + 1] = prev[m - 1];
            }
        for (; t < n + m - 1; ++t) {
            prev = bank.masked(L::shiftIn(prev, t < n ? x[t] : T(0)), valid(t));
            x[t - m + 1] = prev[m - 1];
        }
        for (int j = 0; j < m; ++j) bank.put(j, *filters[g + j], c);
    }
}

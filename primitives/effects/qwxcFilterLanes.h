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
    // Lanes 0..count-1 from filters f[0..count-1] at once (as load() on each lane;
    // the lanes past count pass nothing).
    template <int k>
    void loadAll(const qwxcGenfilter<T, k>* const* f, int count, int channel) {
        T t[9][N] = {};
        for (int l = 0; l < count && l < N; ++l) {
            t[0][l] = f[l]->nb0;
            t[1][l] = f[l]->nb1;
            t[2][l] = f[l]->nb2;
            t[3][l] = f[l]->na1;
            t[4][l] = f[l]->na2;
            t[5][l] = f[l]->x1[channel];
            t[6][l] = f[l]->x2[channel];
            t[7][l] = f[l]->y1[channel];
            t[8][l] = f[l]->y2[channel];
        }
        V* const to[9] = {&b0, &b1, &b2, &a1, &a2, &x1, &x2, &y1, &y2};
        for (int j = 0; j < 9; ++j) std::memcpy(to[j], t[j], sizeof(V));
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

    inline V operator()(V x) {
        V v;
        qwxStepSums<T>::second(v, b0 * x, b1 * x1, b2 * x2, a1 * y1, a2 * y2);
        const V y = flush(v);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// std::floor on four float lanes, for values the int32 range holds; the sign bit is
// kept, so -0 stays -0.
inline qwxcFilterLanes<float>::V qwxFloorLanes(qwxcFilterLanes<float>::V v) {
    typedef qwxcFilterLanes<float>::V V;
    typedef qwxcFilterLanes<float>::M M;
    const V t = __builtin_convertvector(__builtin_convertvector(v, M), V);
    const V down = (V)((M)(t > v) & (M)(V() + 1.0f));
    const M sign = (M)v & (M() + int32_t(0x80000000u));
    return (V)((M)(t - down) | sign);
}

// Each lane's phase p in a table of `size` entries (a power of two): the entries on
// either side, as floats, and the fraction between them.
template <typename E>
inline void qwxTableLanes(const E* table, int size, qwxcFilterLanes<float>::V p, qwxcFilterLanes<float>::V& t0,
                          qwxcFilterLanes<float>::V& t1, qwxcFilterLanes<float>::V& f) {
    typedef qwxcFilterLanes<float>::M M;
    const auto fl = qwxFloorLanes(p);
    f = p - fl;
    const M ti = __builtin_convertvector(fl, M) & (size - 1);
    const M ti1 = (ti + 1) & (size - 1);
    for (int q = 0; q < 4; ++q) {
        t0[q] = float(table[ti[q]]);
        t1[q] = float(table[ti1[q]]);
    }
}

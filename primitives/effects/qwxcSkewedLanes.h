// Four second-order sections in series on two channels in the eight lanes of one
// vector: section j (lanes 2j and 2j + 1, one a channel) takes sample i - 2j at
// step i, from what section j - 1 gave two steps before (or from whatever the
// caller puts between them). A step then waits only on each lane's own recursion,
// not on the section before it. Each lane steps as inline_process_2nd_denorm does.
#pragma once

#include <type_traits>

#include "effects/qwxcFilterLanes.h"
#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"

// Eight second-order sections side by side, each lane stepping as
// inline_process_2nd_denorm does.
template <typename T>
struct qwxcEightLanes {
    typedef typename qwxcFilterLanes<T>::Bits Bits;
    typedef T V __attribute__((vector_size(8 * sizeof(T))));
    typedef Bits M __attribute__((vector_size(8 * sizeof(T))));

    V b0 = V(), b1 = V(), b2 = V(), a1 = V(), a2 = V(), x1 = V(), x2 = V(), y1 = V(), y2 = V();

    __attribute__((always_inline)) inline void step(const V& x, V& out) {
        const V hi = V() + qwxFlushLimit<T>::value, lo = V() - qwxFlushLimit<T>::value;
        V v;
        qwxStepSums<T>::second(v, b0 * x, b1 * x1, b2 * x2, a1 * y1, a2 * y2);
        const M tiny = (v < hi) & (v > lo);
        const V y = (V)(~tiny & (M)v);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out = y;
    }
};

template <typename T>
struct qwxcSkewedLanes : qwxcEightLanes<T> {
    typedef qwxcEightLanes<T> Base;
    typedef typename Base::Bits Bits;
    typedef typename Base::V V;
    typedef typename Base::M M;
    using Base::b0, Base::b1, Base::b2, Base::a1, Base::a2, Base::x1, Base::x2, Base::y1, Base::y2;
    using Base::step;
    enum { LAG = 6 };  // steps from a sample into section 0 to it out of section 3

    V fx1 = V(), fx2 = V(), fy1 = V(), fy2 = V();  // each lane's history after its last sample

    // Steps 0 .. n + LAG - 1 of a block of n: each(i, edge), edge a std::true_type
    // where some lanes have no sample (edgeStep), a std::false_type elsewhere (step).
    template <class Each>
    __attribute__((always_inline)) static inline void steps(int n, Each&& each) {
        const int head = n <= LAG ? n + LAG : LAG;
        int i = 0;
        for (; i < head; ++i) each(i, std::true_type());
        for (; i < n - 1; ++i) each(i, std::false_type());
        for (; i < n + LAG; ++i) each(i, std::true_type());
    }

    // Lane l from channel ch[l] of filter f[l].
    template <int k>
    void load(const qwxcGenfilter<T, k>* const* f, const int* ch) {
        for (int l = 0; l < 8; ++l) {
            const qwxcGenfilter<T, k>& g = *f[l];
            const int c = ch[l];
            b0[l] = g.nb0;
            b1[l] = g.nb1;
            b2[l] = g.nb2;
            a1[l] = g.na1;
            a2[l] = g.na2;
            x1[l] = g.x1[c];
            x2[l] = g.x2[c];
            y1[l] = g.y1[c];
            y2[l] = g.y2[c];
        }
    }
    template <int k>
    void put(qwxcGenfilter<T, k>* const* f, const int* ch) const {
        for (int l = 0; l < 8; ++l) {
            qwxcGenfilter<T, k>& g = *f[l];
            const int c = ch[l];
            g.x1[c] = fx1[l];
            g.x2[c] = fx2[l];
            g.y1[c] = fy1[l];
            g.y2[c] = fy2[l];
        }
    }

    // Section 0 takes a and b, the others what the section before gave two steps ago.
    // (Vectors by reference: one this wide by value would change the ABI without AVX.)
    __attribute__((always_inline)) inline void chained(T a, T b, V& x) const {
        const V in = {a, b};
        x = __builtin_shufflevector(in, y2, 0, 1, 8, 9, 10, 11, 12, 13);
    }

    // step() at step i of a block of n, where some lanes have no sample: a section
    // before its first sample keeps its history; after its last one it runs on, its
    // history kept as it was then.
    __attribute__((always_inline)) inline void edgeStep(const V& x, int i, int n, V& out) {
        const M first = {0, 0, 2, 2, 4, 4, 6, 6};
        const V ox1 = x1, ox2 = x2, oy1 = y1, oy2 = y2;
        step(x, out);
        const M early = first > (M() + Bits(i));
        x1 = (V)((early & (M)ox1) | (~early & (M)x1));
        x2 = (V)((early & (M)ox2) | (~early & (M)x2));
        y1 = (V)((early & (M)oy1) | (~early & (M)y1));
        y2 = (V)((early & (M)oy2) | (~early & (M)y2));
        const M last = first == (M() + Bits(i - n + 1));
        fx1 = (V)((last & (M)x1) | (~last & (M)fx1));
        fx2 = (V)((last & (M)x2) | (~last & (M)fx2));
        fy1 = (V)((last & (M)y1) | (~last & (M)fy1));
        fy2 = (V)((last & (M)y2) | (~last & (M)fy2));
    }
};

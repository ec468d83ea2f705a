// Up to four filter sections in series, run side by side in one vector: lane j holds
// section j, which at step i works on sample i - j of its input, so every lane
// is busy at once instead of each section waiting for the one before it. Each
// lane rounds as the section's own per-sample step does (same operations, same
// order, the same flush), so the output is bit for bit that of the sections run
// one after the other.
#pragma once

#include <cstdint>
#include <type_traits>

#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"

// Up to four sections packed a lane each, as the vector forms of a cascade take
// them: their coefficients, one channel's history, and which lanes have the
// second-order terms.
template <typename T, int k>
struct qwxSectionLaneSet {
    typedef qwxcGenfilter<T, k> Filter;
    typedef typename std::conditional<sizeof(T) == 4, int32_t, int64_t>::type Lane;

    // One stage: a filter and which of its two steps runs (second- or first-order).
    struct Stage {
        Filter* filter;
        bool second;
    };

    T b0[4], b1[4], b2[4], a1[4], a2[4];
    T x1[4], x2[4], y1[4], y2[4];
    Lane older[4];

    template <int N>
    void load(const Stage (&stages)[N], int channel) {
        static_assert(N >= 1 && N <= 4, "one to four stages");
        for (int j = 0; j < 4; ++j) {
            // Lanes past the last stage repeat it; their results are never read.
            const Filter& f = *stages[j < N ? j : N - 1].filter;
            const bool s = stages[j < N ? j : N - 1].second;
            // A first-order step y = b0 x + b1 x1 + p y1 is the lane's form with a1 = -p:
            // subtracting -(p y1) adds p y1 exactly; its two older terms are masked off.
            b0[j] = s ? f.nb0 : f.firstB0;
            b1[j] = s ? f.nb1 : f.firstB1;
            b2[j] = s ? f.nb2 : T(0);
            a1[j] = s ? f.na1 : -f.firstPole;
            a2[j] = s ? f.na2 : T(0);
            older[j] = s ? Lane(-1) : 0;
            x1[j] = f.x1[channel];
            y1[j] = f.y1[channel];
            x2[j] = s ? f.x2[channel] : T(0);
            y2[j] = s ? f.y2[channel] : T(0);
        }
    }

    // Writes a channel's history back to the stages, from the lanes' x1, x2, y1, y2.
    template <int N, typename History>
    static void store(const Stage (&stages)[N], int channel, const History& h) {
        for (int j = 0; j < N; ++j) {
            Filter& f = *stages[j].filter;
            f.x1[channel] = h.x1[j];
            f.y1[channel] = h.y1[j];
            if (stages[j].second) {
                f.x2[channel] = h.x2[j];
                f.y2[channel] = h.y2[j];
            }
        }
    }
};

template <typename T, int k>
class qwxcSectionCascade {
public:
    typedef T V __attribute__((vector_size(4 * sizeof(T))));
    typedef typename qwxSectionLaneSet<T, k>::Lane Lane;
    typedef Lane M __attribute__((vector_size(4 * sizeof(T))));
    typedef qwxcGenfilter<T, k> Filter;
    typedef typename qwxSectionLaneSet<T, k>::Stage Stage;

    // Takes the stages' coefficients and their channel's history.
    template <int N>
    void load(const Stage (&stages)[N], int channel) {
        qwxSectionLaneSet<T, k> set;
        set.load(stages, channel);
        used = N;
        for (int j = 0; j < 4; ++j) {
            b0[j] = set.b0[j], b1[j] = set.b1[j], b2[j] = set.b2[j], a1[j] = set.a1[j], a2[j] = set.a2[j];
            older[j] = set.older[j];
            history.x1[j] = set.x1[j], history.x2[j] = set.x2[j];
            history.y1[j] = set.y1[j], history.y2[j] = set.y2[j];
        }
    }

    template <int N>
    void store(const Stage (&stages)[N], int channel) const {
        qwxSectionLaneSet<T, k>::store(stages, channel, history);
    }

    // out[i] = the stages applied to in[i]; in and out may be the same array. Step i
    // feeds sample i to lane 0 and gives sample i - (N - 1) from the last stage's lane.
    void process(const T* in, T* out, int n) {
        if (n <= 0) return;
        // Four doubles fill two registers of the base instruction set, where the
        // lane moves cost more than they save: the stages then run one after the other.
        if (sizeof(T) > 4) {
            inTurn(in, out, n);
            return;
        }
        switch (used) {
            case 1: run<1>(in, out, n); break;
            case 2: run<2>(in, out, n); break;
            case 3: run<3>(in, out, n); break;
            default: run<4>(in, out, n); break;
        }
    }

private:
    void inTurn(const T* in, T* out, int n) {
        for (int j = 0; j < used; ++j) {
            const T* from = j == 0 ? in : out;
            const T c0 = b0[j], c1 = b1[j], c2 = b2[j], d1 = a1[j], d2 = a2[j];
            T x1 = history.x1[j], x2 = history.x2[j], y1 = history.y1[j], y2 = history.y2[j];
            if (older[j]) {
                for (int i = 0; i < n; ++i) {
                    const T x = from[i];
                    const T y = Filter::directForm1(c0, c1, c2, d1, d2, x, x1, x2, y1, y2);
                    x2 = x1, x1 = x, y2 = y1, y1 = y;
                    out[i] = y;
                }
            } else {
                const T pole = -d1;
                for (int i = 0; i < n; ++i) {
                    const T x = from[i];
                    const T y = qwxFlush(qwxStepSums<T>::first(c0 * x, c1 * x1, pole * y1));
                    x1 = x, y1 = y;
                    out[i] = y;
                }
            }
            history.x1[j] = x1, history.x2[j] = x2, history.y1[j] = y1, history.y2[j] = y2;
        }
    }

    template <int N>
    void run(const T* in, T* out, int n) {
        constexpr int lag = N - 1;
        // Locals, so the history stays in registers while out is written; vectors
        // pass by reference only, as a wide vector by value would tie the helpers
        // to one calling convention per instruction set.
        History h = history;
        V y = {0, 0, 0, 0};
        M active;
        for (int i = 0; i < lag; ++i) {
            activeLanes(i, n, active);
            step(i < n ? in[i] : T(0), h, y, active);
        }
        for (int i = lag; i < n; ++i) {
            stepAll(in[i], h, y);
            out[i - lag] = y[lag];
        }
        for (int i = n > lag ? n : lag; i < n + lag; ++i) {
            activeLanes(i, n, active);
            step(T(0), h, y, active);
            out[i - lag] = y[lag];
        }
        history = h;
    }

    struct History {
        V x1, x2, y1, y2;
    };

    // y: the lanes' last outputs in, this step's out; x: the lanes' inputs.
    inline void compute(T sample, const History& h, V& y, V& x) const {
        const V in = {sample, 0, 0, 0};
#if defined(__clang__)
        x = __builtin_shufflevector(y, in, 4, 0, 1, 2);
#else
        x = __builtin_shuffle(y, in, M{4, 0, 1, 2});
#endif
        V v;
        qwxStepSums<T>::second(v, b0 * x, b1 * h.x1, (V)((M)(b2 * h.x2) & older), a1 * h.y1,
                               (V)((M)(a2 * h.y2) & older));
        // qwxFlush per lane: magnitudes below the limit (and zeros) become +0, NaN passes.
        const M bits = (M)v;
        const V magnitude = (V)(bits & ~sign);
        const V limit = {qwxFlushLimit<T>::value, qwxFlushLimit<T>::value, qwxFlushLimit<T>::value,
                         qwxFlushLimit<T>::value};
        y = (V)(bits & ~(M)(magnitude < limit));
    }

    inline void stepAll(T sample, History& h, V& y) const {
        V x;
        compute(sample, h, y, x);
        h.x2 = h.x1;
        h.x1 = x;
        h.y2 = h.y1;
        h.y1 = y;
    }

    // A step in which only the lanes of `active` advance their history.
    inline void step(T sample, History& h, V& y, const M& active) const {
        V x;
        compute(sample, h, y, x);
        const M keep = ~active;
        h.x2 = (V)(((M)h.x1 & active) | ((M)h.x2 & keep));
        h.x1 = (V)(((M)x & active) | ((M)h.x1 & keep));
        h.y2 = (V)(((M)h.y1 & active) | ((M)h.y2 & keep));
        h.y1 = (V)(((M)y & active) | ((M)h.y1 & keep));
    }

    // Lane j is busy at step i when 0 <= i - j < n: the others keep their history.
    static inline void activeLanes(int i, int n, M& m) {
        for (int j = 0; j < 4; ++j) m[j] = (i - j >= 0 && i - j < n) ? Lane(-1) : 0;
    }

    V b0 = V(), b1 = V(), b2 = V(), a1 = V(), a2 = V();
    History history = {V(), V(), V(), V()};
    M older = M();
    int used = 4;
    const M sign = (M)(V{-T(0), -T(0), -T(0), -T(0)});
};

// Up to four single-precision filter sections in series in the lanes of one
// vector, two samples apart: at step i lane j works on sample i - 2j and takes
// lane j - 1's output of two steps before. One sample apart, each step waits on
// the whole sum of the step before; two apart, only on each lane's own feedback.
// Every lane rounds as the section's own per-sample step does (the same sum
// order, the same flush), so the output is bit for bit that of the sections run
// one after the other.
#pragma once

#include <cstdint>

#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSectionCascade.h"

class qwxcSectionLanes {
public:
    typedef float V __attribute__((vector_size(16)));
    typedef int32_t M __attribute__((vector_size(16)));
    typedef qwxcGenfilter<float, 0> Filter;
    typedef qwxSectionLaneSet<float, 0>::Stage Stage;

    // Takes the stages' coefficients and their channel's history.
    template <int N>
    void load(const Stage (&stages)[N], int channel) {
        qwxSectionLaneSet<float, 0> set;
        set.load(stages, channel);
        used = N;
        b0 = lanes(set.b0), b1 = lanes(set.b1), b2 = lanes(set.b2), a1 = lanes(set.a1), a2 = lanes(set.a2);
        older = M{set.older[0], set.older[1], set.older[2], set.older[3]};
        history = {lanes(set.x1), lanes(set.x2), lanes(set.y1), lanes(set.y2)};
    }

    // load of channel 0, and channel 1's history beside it for processBoth.
    template <int N>
    void loadBoth(const Stage (&stages)[N]) {
        load(stages, 1);
        other = history;
        load(stages, 0);
    }

    template <int N>
    void store(const Stage (&stages)[N], int channel) const {
        qwxSectionLaneSet<float, 0>::store(stages, channel, history);
    }
    template <int N>
    void storeBoth(const Stage (&stages)[N]) const {
        qwxSectionLaneSet<float, 0>::store(stages, 0, history);
        qwxSectionLaneSet<float, 0>::store(stages, 1, other);
    }

    // out[i] = the stages applied to in[i]; in and out may be the same array (the
    // section cascade's form, so an owner may take either).
    void process(const float* in, float* out, int n) {
        if (n <= 0) return;
        switch (used) {
            case 1: run<1>(in, out, n); break;
            case 2: run<2>(in, out, n); break;
            case 3: run<3>(in, out, n); break;
            default: run<4>(in, out, n); break;
        }
    }

    // process on both channels at once, after loadBoth: two independent pipelines
    // in one loop, so each one's waits fill with the other's work.
    void processBoth(const float* in0, float* out0, const float* in1, float* out1, int n) {
        if (n <= 0) return;
        switch (used) {
            case 1: runBoth<1>(in0, out0, in1, out1, n); break;
            case 2: runBoth<2>(in0, out0, in1, out1, n); break;
            case 3: runBoth<3>(in0, out0, in1, out1, n); break;
            default: runBoth<4>(in0, out0, in1, out1, n); break;
        }
    }

    // a.process(inA, outA, n) and b.process(inB, outB, n), each after its own load,
    // as two pipelines in one loop (as processBoth, each with its own sections).
    static void processPair(qwxcSectionLanes& a, const float* inA, float* outA, qwxcSectionLanes& b, const float* inB,
                            float* outB, int n) {
        if (n <= 0) return;
        if (a.used != b.used) {
            a.process(inA, outA, n);
            b.process(inB, outB, n);
            return;
        }
        switch (a.used) {
            case 1: runPair<1>(a, inA, outA, b, inB, outB, n); break;
            case 2: runPair<2>(a, inA, outA, b, inB, outB, n); break;
            case 3: runPair<3>(a, inA, outA, b, inB, outB, n); break;
            default: runPair<4>(a, inA, outA, b, inB, outB, n); break;
        }
    }

private:
    struct History {
        V x1, x2, y1, y2;
    };

    static V lanes(const float (&v)[4]) { return V{v[0], v[1], v[2], v[3]}; }

    // Step i reads sample i and gives sample i - lag from the last stage's lane.
    template <int N>
    void run(const float* x, float* out, int n) {
        constexpr int last = N - 1, lag = 2 * last;
        History s = history;
        V y1 = {0, 0, 0, 0}, y2 = {0, 0, 0, 0};  // every lane's output one and two steps back
        int i = 0;
        for (; i < lag; ++i) masked(i < n ? x[i] : 0.0f, i, n, s, y1, y2);
        for (; i < n; ++i) {
            step(x[i], s, y1, y2);
            out[i - lag] = y1[last];
        }
        for (; i < n + lag; ++i) {
            masked(0.0f, i, n, s, y1, y2);
            out[i - lag] = y1[last];
        }
        history = s;
    }

    template <int N>
    void runBoth(const float* x0, float* out0, const float* x1, float* out1, int n) {
        constexpr int last = N - 1, lag = 2 * last;
        History s = history, t = other;
        V y1 = {0, 0, 0, 0}, y2 = {0, 0, 0, 0}, z1 = {0, 0, 0, 0}, z2 = {0, 0, 0, 0};
        int i = 0;
        for (; i < lag; ++i) {
            masked(i < n ? x0[i] : 0.0f, i, n, s, y1, y2);
            masked(i < n ? x1[i] : 0.0f, i, n, t, z1, z2);
        }
        for (; i < n; ++i) {
            step(x0[i], s, y1, y2);
            step(x1[i], t, z1, z2);
            out0[i - lag] = y1[last];
            out1[i - lag] = z1[last];
        }
        for (; i < n + lag; ++i) {
            masked(0.0f, i, n, s, y1, y2);
            masked(0.0f, i, n, t, z1, z2);
            out0[i - lag] = y1[last];
            out1[i - lag] = z1[last];
        }
        history = s;
        other = t;
    }

    template <int N>
    static void runPair(qwxcSectionLanes& a, const float* x0, float* out0, qwxcSectionLanes& b, const float* x1,
                        float* out1, int n) {
        constexpr int last = N - 1, lag = 2 * last;
        History s = a.history, t = b.history;
        V y1 = {0, 0, 0, 0}, y2 = {0, 0, 0, 0}, z1 = {0, 0, 0, 0}, z2 = {0, 0, 0, 0};
        int i = 0;
        for (; i < lag; ++i) {
            a.masked(i < n ? x0[i] : 0.0f, i, n, s, y1, y2);
            b.masked(i < n ? x1[i] : 0.0f, i, n, t, z1, z2);
        }
        for (; i < n; ++i) {
            a.step(x0[i], s, y1, y2);
            b.step(x1[i], t, z1, z2);
            out0[i - lag] = y1[last];
            out1[i - lag] = z1[last];
        }
        for (; i < n + lag; ++i) {
            a.masked(0.0f, i, n, s, y1, y2);
            b.masked(0.0f, i, n, t, z1, z2);
            out0[i - lag] = y1[last];
            out1[i - lag] = z1[last];
        }
        a.history = s;
        b.history = t;
    }

    // A step with every lane busy; y1 holds its outputs after it.
    inline void step(float sample, History& s, V& y1, V& y2) const {
        const V in = inputs(sample, y2);
        V y;
        compute(in, s, y);
        s.x2 = s.x1, s.x1 = in, s.y2 = s.y1, s.y1 = y;
        y2 = y1, y1 = y;
    }

    // Lane 0 takes the sample, lane j lane j - 1's output of two steps before.
    static inline V inputs(float sample, const V& y2) {
        const V in = {sample, 0, 0, 0};
#if defined(__clang__)
        return __builtin_shufflevector(y2, in, 4, 0, 1, 2);
#else
        return __builtin_shuffle(y2, in, M{4, 0, 1, 2});
#endif
    }

    inline void compute(const V& x, const History& s, V& y) const {
        const V v =
            (((b0 * x + b1 * s.x1) + (V)((M)(b2 * s.x2) & older)) - a1 * s.y1) - (V)((M)(a2 * s.y2) & older);
        // qwxFlush per lane: magnitudes below the limit (and zeros) become +0, NaN passes.
        const M bits = (M)v;
        const V magnitude = (V)(bits & M{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
        const float l = qwxFlushLimit<float>::value;
        y = (V)(bits & ~(M)(magnitude < V{l, l, l, l}));
    }

    // A step at the ends of a block: lane j advances its history only while
    // 0 <= i - 2j < n; the other lanes' outputs are never read.
    inline void masked(float sample, int i, int n, History& s, V& y1, V& y2) const {
        const V in = inputs(sample, y2);
        V y;
        compute(in, s, y);
        M on;
        for (int j = 0; j < 4; ++j) on[j] = i - 2 * j >= 0 && i - 2 * j < n ? -1 : 0;
        const M off = ~on;
        s.x2 = (V)(((M)s.x1 & on) | ((M)s.x2 & off));
        s.x1 = (V)(((M)in & on) | ((M)s.x1 & off));
        s.y2 = (V)(((M)s.y1 & on) | ((M)s.y2 & off));
        s.y1 = (V)(((M)y & on) | ((M)s.y1 & off));
        y2 = y1, y1 = y;
    }

    V b0 = V(), b1 = V(), b2 = V(), a1 = V(), a2 = V();
    History history = {V(), V(), V(), V()};
    History other = {V(), V(), V(), V()};  // channel 1's, for processBoth
    M older = M();
    int used = 4;
};

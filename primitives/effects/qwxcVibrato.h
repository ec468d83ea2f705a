// Pitch vibrato: per channel a short delay buffer read back at a delay swept by a
// table oscillator. Tube mode swaps the sine for an asymmetric curve, softens the
// read while the delay moves fast and ends in a triode stage; with recovery on, a
// transient detector brakes the oscillator at every attack.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "circuits/qwxcTube3.h"
#include "effects/qwxEffectLimits.h"
#include "effects/qwxcFilterLanes.h"
#include "effects/qwxcTransientDetector.h"
#include "filters/qwxcDiffint.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcZine.h"
#include "qwxStorage/qwxRecordFields.h"
#include "qwxStorage/qwxSafeStorage.h"

struct VIBRATO_SET {
    float32le speed;  // Hz
    float32le depth;  // control value
    float32le delay;  // recovery time control; below 0.01 no recovery
    boolxe tube;
    int32le reserved[4];

    VIBRATO_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(VIBRATO_SET) == 32, "VIBRATO_SET is 32 bytes");
static_assert(std::is_trivially_copyable<VIBRATO_SET>::value, "VIBRATO_SET is plain bytes");

template <typename T, int k>
class qwxcVibrato {
public:
    enum { TABLE_SIZE = 256 };

    qwxcVibrato() {}
    qwxcVibrato(const qwxcVibrato&) = delete;
    qwxcVibrato& operator=(const qwxcVibrato&) = delete;

    void setup(T sampleRate, VIBRATO_SET& set);
    void setTube(bool on);
    void setSpeed(T hz);
    void setDepth(T control);
    void setDelay(T control);
    void restart(int channels, T spread);

    inline T process(T x, int c) {
        T G = modulatedRead(x, c, speedFactor[c]);
        if (recoveryOff) {
            speedFactor[c] = 1;
        } else {
            const T h = detector.inline_process(std::fabs(T(5) * G), c);
            if (h > T(0.005f)) speedStep[c] = fallFactor;
            const T n = speedStep[c] * speedFactor[c];
            if (speedStep[c] < T(1) && n < T(0.001f))
                speedStep[c] = riseFactor;
            else if (speedStep[c] > T(1) && n > T(1))
                speedStep[c] = 1;
            speedFactor[c] = qwxLimit(n, T(0.001f), T(1));
        }
        if (tubeMode) G = tube.process_triode(G, T(1), c);
        return outputFilter.inline_process_2nd_denorm(G, c);
    }

    inline T process_plain(T x) {
        T G = modulatedRead(x, 0, T(1));
        if (tubeMode) G = tube.process_triode(G, T(1), 0);
        return outputFilter.inline_process_2nd_denorm(G, 0);
    }

    // process() over a block in place; without recovery and tube the state stays in
    // registers for the whole block (the same arithmetic sample by sample).
    void processBlock(T* x, int n, int c) {
        if (!recoveryOff || tubeMode || n <= 0) {
            for (int i = 0; i < n; ++i) x[i] = process(x[i], c);
            return;
        }
        plainBlock(x, n, c, speedFactor[c]);
        speedFactor[c] = 1;
    }

    // processBlock() of Count vibratos over n samples of one channel, vibrato l on
    // x[l] (processPlainBlock() when PlainEntry); without recovery and tube their
    // three filters run side by side in vector lanes (each lane gives its own
    // vibrato's bits).
    template <int Count, bool PlainEntry = false>
    static void processBlocks(qwxcVibrato* const* v, T* const* x, int n, int c) {
        bool plain = n > 0;
        for (int l = 0; l < Count; ++l) plain = plain && (PlainEntry || v[l]->recoveryOff) && !v[l]->tubeMode;
        if (!plain) {
            for (int l = 0; l < Count; ++l) {
                if (PlainEntry)
                    v[l]->processPlainBlock(x[l], n);
                else
                    v[l]->processBlock(x[l], n, c);
            }
            return;
        }
        if (PlainEntry) c = 0;
        typedef qwxcFilterLanes<T> Lanes;
        typedef typename Lanes::V V;
        enum { W = Lanes::N, G = (Count + W - 1) / W, CW = G * W };
        Lanes in[G], smooth[G], out[G];
        T* b[CW];
        const T* table[CW];
        int len[CW], wp[CW];
        T step[CW], plainStep[CW], dep[CW], last[CW];
        double ph[CW];
        const qwxcGenfilter<T, k>* fi[CW];
        const qwxcGenfilter<T, k>* fs[CW];
        const qwxcGenfilter<T, k>* fo[CW];
        // Lanes past Count copy vibrato 0's settings, so their reads stay in its line.
        for (int l = 0; l < CW; ++l) {
            qwxcVibrato& u = *v[l < Count ? l : 0];
            fi[l] = &u.inputFilter;
            fs[l] = &u.smoothing;
            fo[l] = &u.outputFilter;
            b[l] = u.buffers[c].data();
            table[l] = u.oscillator.table;
            len[l] = u.length;
            wp[l] = u.writePosition[c];
            step[l] = u.phaseStep * (PlainEntry ? T(1) : u.speedFactor[c]);
            plainStep[l] = u.phaseStep * T(1);
            dep[l] = u.depth;
            ph[l] = u.phase[c];
            last[l] = u.changeDifferentiator.lastInput[c];
        }
        for (int g = 0; g < G; ++g) {
            const int lanesHere = Count - g * W < W ? Count - g * W : W;
            in[g].loadAll(fi + g * W, lanesHere, c);
            smooth[g].loadAll(fs + g * W, lanesHere, c);
            out[g].loadAll(fo + g * W, lanesHere, c);
        }
        const V w = V() + T(1);
        constexpr bool inLanes = kPhaseLanes && CW == 4;
        PhaseLanes<Count == 2> lanes;
        if constexpr (inLanes) lanes.load(len, step, plainStep, dep, ph, wp);
        alignas(16) int32_t wps[SPAN][CW], js[SPAN][CW], j1s[SPAN][CW];
        alignas(16) T gs[SPAN][CW];
        V ys[G][SPAN], s2s[G][SPAN];
        for (int at = 0; at < n; at += SPAN) {
            const int m = n - at < SPAN ? n - at : SPAN;
            // The first sample's step carries the speed factor; the others are the plain step.
            // The input filters step in the same loop as the positions: a filter waits
            // on its last output, the positions on nothing, so the two overlap.
            auto input = [&](int i) {
                for (int g = 0; g < G; ++g) {
                    V a = {};
                    for (int j = 0; j < W && g * W + j < Count; ++j) a[j] = x[g * W + j][at + i];
                    ys[g][i] = in[g](a);
                }
            };
            // One sample's line write and read.
            auto read = [&](int g, int i) {
                const V y = ys[g][i];
                V r0 = {}, r1 = {}, q = {};
                for (int j = 0; j < W && g * W + j < Count; ++j) q[j] = gs[i][g * W + j];
                for (int j = 0; j < W && g * W + j < Count; ++j) b[g * W + j][wps[i][g * W + j]] = y[j];
                for (int j = 0; j < W && g * W + j < Count; ++j) {
                    const int l = g * W + j;
                    r0[j] = b[l][js[i][l]];
                    r1[j] = b[l][j1s[i][l]];
                }
                return r0 * (T(1) - q) + r1 * q;
            };
            // One sample's smoothing and output filters.
            auto filters = [&](int g, int i, V s2) {
                const V r = s2 * w + smooth[g](s2) * (T(1) - w);
                const V o = out[g](r);
                for (int j = 0; j < W && g * W + j < Count; ++j) x[g * W + j][at + i] = o[j];
            };
            if constexpr (inLanes) {
                lanes.positions(table, m, wps, js, j1s, gs, input);
            } else {
                for (int i = 0; i < m; ++i) input(i);
                for (int l = 0; l < Count; ++l) {
                    auto lane = [&](auto inRangeTag) {
                        for (int i = 0; i < m; ++i) {
                            T d;
                            sweptPosition<decltype(inRangeTag)::value>(table[l], len[l],
                                                                       i == 0 ? step[l] : plainStep[l], dep[l], wp[l],
                                                                       ph[l], d, js[i][l], j1s[i][l], gs[i][l]);
                            last[l] = d;
                            wps[i][l] = wp[l];
                            if (++wp[l] >= len[l]) wp[l] = 0;
                        }
                    };
                    if (inRange(ph[l], step[l]) && inRange(ph[l], plainStep[l]))
                        lane(std::true_type());
                    else
                        lane(std::false_type());
                    step[l] = plainStep[l];
                }
                for (int l = Count; l < CW; ++l)
                    for (int i = 0; i < m; ++i) gs[i][l] = 0;
            }
            // Then the lines' writes and reads and the smoothing and output filters: with
            // up to two lanes in one loop, whose reads then hide under the filters' wait
            // on their last outputs; with more, over the span one after the other.
            if constexpr (Count <= 2) {
                for (int g = 0; g < G; ++g)
                    for (int i = 0; i < m; ++i) filters(g, i, read(g, i));
            } else {
                for (int g = 0; g < G; ++g)
                    for (int i = 0; i < m; ++i) s2s[g][i] = read(g, i);
                for (int g = 0; g < G; ++g)
                    for (int i = 0; i < m; ++i) filters(g, i, s2s[g][i]);
            }
        }
        if constexpr (inLanes) lanes.put(ph, wp, last);
        for (int l = 0; l < Count; ++l) {
            qwxcVibrato& u = *v[l];
            in[l / W].put(l % W, u.inputFilter, c);
            smooth[l / W].put(l % W, u.smoothing, c);
            out[l / W].put(l % W, u.outputFilter, c);
            u.writePosition[c] = wp[l];
            u.phase[c] = ph[l];
            u.changeDifferentiator.lastInput[c] = last[l];
            if (!PlainEntry) u.speedFactor[c] = 1;
        }
    }

    // process_plain() over a block in place.
    void processPlainBlock(T* x, int n) {
        if (tubeMode) {
            for (int i = 0; i < n; ++i) x[i] = process_plain(x[i]);
            return;
        }
        plainBlock(x, n, 0, T(1));
    }

    // The line positions of two vibratos' plain entries (processBlocks<2, true>, not
    // in tube mode) over n samples, vibrato l in column l: the write position, the
    // two read positions and the later one's weight (rows up to n rounded up to four
    // may be written). Their phases, write positions and last delays move on as the
    // block's would.
    static void pairPositions(qwxcVibrato* const* v, int n, int32_t (*wps)[4], int32_t (*js)[4], int32_t (*j1s)[4],
                              T (*gs)[4]) {
        if (n <= 0) return;
        if constexpr (!kPhaseLanes) {
            for (int l = 0; l < 2; ++l) {
                qwxcVibrato& u = *v[l];
                int wp = u.writePosition[0];
                double ph = u.phase[0];
                T d = u.changeDifferentiator.lastInput[0];
                for (int i = 0; i < n; ++i) {
                    sweptPosition<false>(u.oscillator.table, u.length, u.phaseStep * T(1), u.depth, wp, ph, d,
                                         js[i][l], j1s[i][l], gs[i][l]);
                    wps[i][l] = wp;
                    if (++wp >= u.length) wp = 0;
                }
                u.writePosition[0] = wp;
                u.phase[0] = ph;
                u.changeDifferentiator.lastInput[0] = d;
            }
        } else {
            pairPositionsInLanes<T>(v, n, wps, js, j1s, gs);
        }
    }

    qwxSafeStorage<T> buffers[2];
    int32_t length = 0;

private:
    // (A template, so that the double instance never builds the float lanes.)
    template <typename U>
    static void pairPositionsInLanes(qwxcVibrato* const* v, int n, int32_t (*wps)[4], int32_t (*js)[4],
                                     int32_t (*j1s)[4], U (*gs)[4]) {
        int len[4], wp[4];
        T step[4], dep[4], last[4];
        double ph[4];
        const T* table[4];
        for (int l = 0; l < 4; ++l) {
            const qwxcVibrato& u = *v[l % 2];
            len[l] = u.length;
            wp[l] = u.writePosition[0];
            step[l] = u.phaseStep * T(1);
            dep[l] = u.depth;
            ph[l] = u.phase[0];
            table[l] = u.oscillator.table;
        }
        bool wide = len[0] >= 8 && len[1] >= 8;
        for (int l = 0; l < 2; ++l)
            wide = wide && ph[l] >= 0.0 && step[l] >= T(0) &&
                   ph[l] + double(n + 3) * double(step[l]) + 1.0 < double(TABLE_SIZE);
        if (wide) {
            pairPositionsWide(v, n, wps, js, j1s, gs);
            return;
        }
        PhaseLanes<true> lanes;
        lanes.load(len, step, step, dep, ph, wp);
        lanes.template positions<true>(table, n, wps, js, j1s, gs, [](int) {});
        lanes.put(ph, wp, last);
        for (int l = 0; l < 2; ++l) {
            v[l]->writePosition[0] = wp[l];
            v[l]->phase[0] = ph[l];
            v[l]->changeDifferentiator.lastInput[0] = last[l];
        }
    }

    // pairPositionsInLanes four samples a step in eight lanes (lane 2q + l: sample q
    // of the step, vibrato l) for a block whose phase sums all stay below the table's
    // end, with the same operations lane by lane as PhaseLanes::reads(). Rows are
    // written up to n rounded up to four; lines of at least eight samples.
    template <typename U>
    static void pairPositionsWide(qwxcVibrato* const* v, int n, int32_t (*wps)[4], int32_t (*js)[4],
                                  int32_t (*j1s)[4], U (*gs)[4]) {
        typedef float F8 __attribute__((vector_size(32)));
        typedef int32_t I8 __attribute__((vector_size(32)));
        typedef double D2 __attribute__((vector_size(16)));
        typedef float F2 __attribute__((vector_size(8)));
        F8 scale, depth;
        I8 len, wp;
        for (int q = 0; q < 8; ++q) {
            const qwxcVibrato& u = *v[q % 2];
            scale[q] = float(T(u.length));
            depth[q] = float(u.depth);
            len[q] = u.length;
            int w = u.writePosition[0];
            for (int s = 0; s < q / 2; ++s)
                if (++w >= u.length) w = 0;
            wp[q] = w;
        }
        const T* const table[2] = {v[0]->oscillator.table, v[1]->oscillator.table};
        D2 ph = {v[0]->phase[0], v[1]->phase[0]};
        const D2 step = {double(v[0]->phaseStep * T(1)), double(v[1]->phaseStep * T(1))};
        const F8 one = F8() + 1.0f, share = F8() + 0.45f, zero = F8();
        I8 ti = I8() - 1;
        F8 t0 = F8(), t1 = F8(), d = F8();
        D2 p[4];
        auto all = [](const I8& m) {
            int64_t h[4];
            std::memcpy(h, &m, sizeof h);
            return (h[0] & h[1] & h[2] & h[3]) == -1;
        };
        for (int i = 0; i < n; i += 4) {
            p[0] = ph + step;
            p[1] = p[0] + step;
            p[2] = p[1] + step;
            p[3] = p[2] + step;
            ph = p[3];
            const F2 a = __builtin_convertvector(p[0], F2), b = __builtin_convertvector(p[1], F2),
                     c = __builtin_convertvector(p[2], F2), e = __builtin_convertvector(p[3], F2);
            const F8 pt = {a[0], a[1], b[0], b[1], c[0], c[1], e[0], e[1]};
            // std::floor lane by lane, as qwxFloorLanes.
            const F8 tr = __builtin_convertvector(__builtin_convertvector(pt, I8), F8);
            const F8 fl = (F8)(((I8)(tr - (F8)((I8)(tr > pt) & (I8)one))) | ((I8)pt & (I8() + int32_t(0x80000000u))));
            const F8 f = pt - fl;
            const I8 t = __builtin_convertvector(fl, I8) & (TABLE_SIZE - 1);
            if (!all(t == ti)) {
                const I8 tn = (t + 1) & (TABLE_SIZE - 1);
                for (int q = 0; q < 8; ++q) {
                    t0[q] = float(table[q % 2][t[q]]);
                    t1[q] = float(table[q % 2][tn[q]]);
                }
                ti = t;
            }
            const F8 o = t0 * (one - f) + one + t1 * f;
            d = o * scale * share * depth;
            F8 r = __builtin_convertvector(wp, F8) - d;
            r = (F8)(((I8)(r < zero) & (I8)(r + scale)) | (~(I8)(r < zero) & (I8)r));
            r = (F8)(((I8)(r >= scale) & (I8)(r - scale)) | (~(I8)(r >= scale) & (I8)r));
            const I8 ri = __builtin_convertvector(r, I8);
            const F8 g = r - __builtin_convertvector(ri, F8);
            I8 j = ri;
            if (!all((j >= I8()) & (j < len)))
                for (int q = 0; q < 8; ++q) j[q] = qwxWrapIndex(j[q], len[q]);
            I8 j1 = j + 1;
            j1 = j1 & ~(j1 >= len);
            for (int q = 0; q < 4; ++q) {
                std::memcpy(wps[i + q], reinterpret_cast<const int32_t*>(&wp) + 2 * q, 2 * sizeof(int32_t));
                std::memcpy(js[i + q], reinterpret_cast<const int32_t*>(&j) + 2 * q, 2 * sizeof(int32_t));
                std::memcpy(j1s[i + q], reinterpret_cast<const int32_t*>(&j1) + 2 * q, 2 * sizeof(int32_t));
                std::memcpy(gs[i + q], reinterpret_cast<const float*>(&g) + 2 * q, 2 * sizeof(float));
            }
            wp = wp + 4;
            wp = wp - (len & (wp >= len));
        }
        // The state after sample n - 1, lanes 2q and 2q + 1 of the last step.
        const int q = (n - 1) % 4;
        for (int l = 0; l < 2; ++l) {
            qwxcVibrato& u = *v[l];
            u.phase[0] = p[q][l];
            u.writePosition[0] = wps[n - 1][l] + 1 >= u.length ? 0 : wps[n - 1][l] + 1;
            u.changeDifferentiator.lastInput[0] = T(d[2 * q + l]);
        }
    }

public:
    int32_t writePosition[2] = {0, 0};
    // Kept in double in both engines: a float sum of steps near the table's end drifts.
    double phase[2] = {0, 0};
    T speedFactor[2] = {T(0.001f), T(0.001f)};
    T speedStep[2] = {1, 1};
    T riseFactor = 1;
    T fallFactor = 1;
    qwxcTransientDetector<T, k> detector;
    bool recoveryOff = true;
    bool tubeMode = false;
    T phaseStep = 0;
    T depthControl = 0;
    T speed = 0;
    T depth = 0;
    qwxcTube3<T, k> tube;
    qwxcGenfilter<T, k> inputFilter;
    qwxcGenfilter<T, k> outputFilter;
    qwxcZine<TABLE_SIZE, T, k> oscillator;
    qwxcDiffint<T, k> changeDifferentiator;
    qwxcGenfilter<T, k> smoothing;
    T spread = 0;
    int32_t channels = 0;
    T sampleRate = 44100;
    VIBRATO_SET settings;
    bool isSetUp = false;

private:
    // Steps up to the write advance: delayed, interpolated and (in tube mode) softened read.
    inline T modulatedRead(T x, int c, T kFactor) {
        T* b = buffers[c].data();
        b[writePosition[c]] = inputFilter.inline_process_2nd_denorm(x, c);

        T d;
        const T s = sweptRead(b, oscillator.table, length, phaseStep * kFactor, depth, writePosition[c], phase[c], d);

        const T e = changeDifferentiator.differentiate(d, c);
        T u = 1;
        if (tubeMode) u = T(1.0 - std::fabs(5.0 * double(e)));
        if (u < T(0)) u = 0;
        const T s2 = s * u;
        const T v = smoothing.inline_process_2nd_denorm(s2, c);
        const T w = u < T(1) ? u : T(1);
        if (++writePosition[c] >= length) writePosition[c] = 0;
        return s2 * w + v * (T(1) - w);
    }

    // The phase advanced by `step`, the sine table read at it, and the line read that
    // many samples behind the write position; d is the delay read at.
    template <bool InRange = false>
    __attribute__((always_inline)) static inline T sweptRead(const T* b, const T* table, int len, T step, T dep, int wp,
                                                             double& ph, T& d) {
        int j, j1;
        T g;
        sweptPosition<InRange>(table, len, step, dep, wp, ph, d, j, j1, g);
        return b[j] * (T(1) - g) + b[j1] * g;
    }

    // A phase and a step both in [0, TABLE_SIZE): their sum lies below twice the
    // table, where qwxWrapPhase is one exact subtract, and the wrapped phase is in
    // range again.
    static bool inRange(double ph, T step) {
        return ph >= 0.0 && ph < double(TABLE_SIZE) && step >= T(0) && step < T(TABLE_SIZE);
    }

    // sweptRead's two positions j, j1 and the weight g of the later one; InRange when
    // inRange(ph, step) holds.
    template <bool InRange = false>
    __attribute__((always_inline)) static inline void sweptPosition(const T* table, int len, T step, T dep, int wp,
                                                                    double& ph, T& d, int& j, int& j1, T& g) {
        const double p = ph + double(step);
        const T pt = T(p);  // read in the engine's precision, as the lanes do
        const T fl = std::floor(pt);
        const T f = pt - fl;
        if constexpr (InRange)
            ph = p >= double(TABLE_SIZE) ? p - double(TABLE_SIZE) : p;
        else
            ph = qwxWrapPhase(p, double(TABLE_SIZE));
        const int i = int(int64_t(fl) & (TABLE_SIZE - 1));
        const T o = table[i] * (T(1) - f) + T(1) + table[(i + 1) & (TABLE_SIZE - 1)] * f;

        d = o * T(len) * T(0.45f) * dep;
        T r = T(wp) - d;
        if (r < T(0)) r += T(len);
        if (r >= T(len)) r -= T(len);
        j = qwxWrapIndex(int(r), len);
        g = r - T(int(r));
        j1 = j + 1 >= len ? 0 : j + 1;
    }

    enum { SPAN = 64 };
    // In single precision up to four vibratos' phases step side by side, one a lane.
    static constexpr bool kPhaseLanes = std::is_same<T, float>::value;

    // sweptPosition for four vibratos at once, one a lane, in single precision (the
    // same operations lane by lane): the table entries are read again only when a
    // lane's index moves. The first step of the first span is `first`, the rest `step`.
    // With Pairs, two vibratos take two samples a step: lanes 0 and 1 hold sample i
    // of vibratos 0 and 1, lanes 2 and 3 sample i + 1.
    template <bool Pairs>
    struct PhaseLanes {
        typedef qwxcFilterLanes<float> L;
        typedef L::V V;
        typedef L::M M;
        // The phases and their steps in double, as the step form sums them: two
        // pairs, so that without AVX each lives in one register rather than memory.
        typedef double D2 __attribute__((vector_size(16)));
        struct D {
            D2 lo = D2(), hi = D2();
            double operator[](int q) const { return q < 2 ? lo[q] : hi[q - 2]; }
            void set(int q, double v) {
                if (q < 2)
                    lo[q] = v;
                else
                    hi[q - 2] = v;
            }
            friend D operator+(const D& a, const D& b) {
                D r;
                r.lo = a.lo + b.lo;
                r.hi = a.hi + b.hi;
                return r;
            }
        };
        D ph, step, plain;
        V scale = V(), depth = V(), t0 = V(), t1 = V(), d = V(), lastD = V();
        M wp = M(), len = M(), ti = M() - 1;

        static int of(int q) { return Pairs ? q % 2 : q; }

        void load(const int* l, const T* first, const T* st, const T* dep, const double* p, const int* w) {
            for (int q = 0; q < 4; ++q) {
                const int u = of(q);
                ph.set(q, p[u]);
                step.set(q, double(first[u]));
                plain.set(q, double(st[u]));
                scale[q] = float(T(l[u]));
                depth[q] = float(dep[u]);
                wp[q] = Pairs && q >= 2 ? (w[u] + 1 >= l[u] ? 0 : w[u] + 1) : w[u];
                len[q] = l[u];
            }
            d = lastD = V();
        }
        void put(double* p, int* w, T* last) const {
            for (int q = 0; q < (Pairs ? 2 : 4); ++q) {
                p[q] = ph[q];
                w[q] = wp[q];
                last[q] = T(Pairs ? lastD[q] : d[q]);
            }
        }
        // The phases p wrapped as qwxWrapPhase does.
        // (By reference: a 32-byte vector by value would change the ABI without AVX.)
        static inline void wrap(D& p) {
            for (int q = 0; q < 4; ++q)
                if (!(p[q] >= 0.0 && p[q] < double(TABLE_SIZE))) p.set(q, qwxWrapPhase(p[q], double(TABLE_SIZE)));
        }
        // With every phase and step in [0, TABLE_SIZE) a sum lies below twice the
        // table, where qwxWrapPhase is one exact subtract: done lane by lane by a
        // select, with no call in the loop, so its state stays in registers.
        typedef int64_t M2 __attribute__((vector_size(16)));
        static inline void wrapInRange(D& p) {
            const D2 size = {double(TABLE_SIZE), double(TABLE_SIZE)};
            p.lo = p.lo - (D2)((M2)(p.lo >= size) & (M2)size);
            p.hi = p.hi - (D2)((M2)(p.hi >= size) & (M2)size);
        }
        // Wrap 0: qwxWrapPhase; 1: wrapInRange; 2: none, every sum known to stay
        // below the table's end (where wrapInRange subtracts zero).
        template <int Wrap>
        static inline void wrapAs(D& p) {
            if constexpr (Wrap == 1)
                wrapInRange(p);
            else if constexpr (Wrap == 0)
                wrap(p);
        }
        // Whether n more sums from in-range phases and steps stay below the table's
        // end: rounding adds far less than the margin of one.
        bool staysBelow(int n) const {
            for (int q = 0; q < 4; ++q) {
                const double most = step[q] > plain[q] ? step[q] : plain[q];
                if (!(ph[q] + double(n) * most + 1.0 < double(TABLE_SIZE))) return false;
            }
            return true;
        }
        static bool inRange(const D& p) {
            const D2 size = {double(TABLE_SIZE), double(TABLE_SIZE)}, zero = D2();
            const M2 ok = (p.lo >= zero) & (p.lo < size) & (p.hi >= zero) & (p.hi < size);
            return (ok[0] & ok[1]) == -1;
        }
        // Read in single precision, as the step form reads.
        static inline V narrow(const D& p) {
            typedef float F2 __attribute__((vector_size(8)));
            const F2 a = __builtin_convertvector(p.lo, F2), b = __builtin_convertvector(p.hi, F2);
            return V{a[0], a[1], b[0], b[1]};
        }
        // The lanes' positions and weights at phases p and write positions wp.
        __attribute__((always_inline)) inline void reads(const T* const* table, V p, M& j, M& j1, V& g) {
            const V one = L::splat(1.0f), share = L::splat(0.45f), zero = V();
            const V fl = qwxFloorLanes(p);
            const V f = p - fl;
            const M t = __builtin_convertvector(fl, M) & (TABLE_SIZE - 1);
            if (!allSet(t == ti)) {
                const M t1i = (t + 1) & (TABLE_SIZE - 1);
                for (int q = 0; q < 4; ++q) {
                    t0[q] = float(table[of(q)][t[q]]);
                    t1[q] = float(table[of(q)][t1i[q]]);
                }
                ti = t;
            }
            const V o = t0 * (one - f) + one + t1 * f;
            d = o * scale * share * depth;
            V r = __builtin_convertvector(wp, V) - d;
            r = (V)(((M)(r < zero) & (M)(r + scale)) | (~(M)(r < zero) & (M)r));
            r = (V)(((M)(r >= scale) & (M)(r - scale)) | (~(M)(r >= scale) & (M)r));
            const M ri = __builtin_convertvector(r, M);
            g = r - __builtin_convertvector(ri, V);
            j = ri;
            if (!allSet((j >= M()) & (j < len)))
                for (int q = 0; q < 4; ++q) j[q] = qwxWrapIndex(j[q], len[q]);
            j1 = j + 1;
            j1 = j1 & ~(j1 >= len);
        }
        // `count` lanes from lane `from` on into a row.
        template <typename E, typename Vec>
        static void row(E* to, Vec v, int from, int count) {
            E t[4];
            std::memcpy(t, &v, sizeof t);
            std::memcpy(to, t + from, sizeof(E) * size_t(count));
        }

        // With Unwrapped, a block whose sums all stay below the table's end skips the
        // wraps, so each phase waits only on its adds.
        template <bool Unwrapped = false, typename Each>
        __attribute__((always_inline)) inline void positions(const T* const* table, int n, int32_t (*wps)[4],
                                                             int32_t (*js)[4], int32_t (*j1s)[4], T (*gs)[4],
                                                             Each&& each) {
            if (!(inRange(ph) && inRange(step) && inRange(plain)))
                positionsAs<0>(table, n, wps, js, j1s, gs, each);
            else if (Unwrapped && staysBelow(n))
                positionsAs<2>(table, n, wps, js, j1s, gs, each);
            else
                positionsAs<1>(table, n, wps, js, j1s, gs, each);
        }
        template <int Wrap, typename Each>
        __attribute__((always_inline)) inline void positionsAs(const T* const* table, int n, int32_t (*wps)[4],
                                                               int32_t (*js)[4], int32_t (*j1s)[4], T (*gs)[4],
                                                               Each&& each) {
            M j, j1;
            V g;
            // Sample i's row of positions and weights from `count` lanes from `from` on.
            auto rows = [&](int i, int from, int count) {
                row(wps[i], wp, from, count);
                row(js[i], j, from, count);
                row(j1s[i], j1, from, count);
                row(gs[i], g, from, count);
            };
            if (!Pairs) {
                for (int i = 0; i < n; ++i) {
                    const D p = ph + step;
                    step = plain;
                    ph = p;
                    wrapAs<Wrap>(ph);
                    reads(table, narrow(p), j, j1, g);
                    rows(i, 0, 4);
                    each(i);
                    wp = wp + 1;
                    wp = wp & ~(wp >= len);
                }
                return;
            }
            for (int i = 0; i < n; i += 2) {
                // Lanes 2 and 3 of a repeat sample i, so b there is sample i + 1.
                const D a = ph + step;
                step = plain;
                D pa = a;
                wrapAs<Wrap>(pa);
                const D b = pa + plain;
                D p;
                p.lo = a.lo;
                p.hi = b.hi;
                reads(table, narrow(p), j, j1, g);
                rows(i, 0, 2);
                each(i);
                if (i + 1 < n) {
                    rows(i + 1, 2, 2);
                    each(i + 1);
                    D pb = b;
                    wrapAs<Wrap>(pb);
                    ph.lo = ph.hi = pb.hi;
                    lastD = __builtin_shufflevector(d, d, 2, 3, 2, 3);
                    wp = wp + 2;
                    wp = wp - (len & (wp >= len));
                } else {
                    ph.lo = ph.hi = pa.lo;
                    lastD = d;
                    wp = __builtin_shufflevector(wp, wp, 2, 3, 2, 3) + M{0, 0, 1, 1};
                    wp = wp & ~(wp >= len);
                }
            }
        }
        static bool allSet(M m) {
            int64_t h[2];
            std::memcpy(h, &m, sizeof h);
            return (h[0] & h[1]) == -1;
        }
    };

    // modulatedRead and the output filter without tube over a block: the first
    // sample's phase step scaled by firstFactor, the others by 1.
    void plainBlock(T* x, int n, int c, T firstFactor) {
        if (inRange(phase[c], phaseStep * firstFactor) && inRange(phase[c], phaseStep * T(1)))
            plainBlockAs<true>(x, n, c, firstFactor);
        else
            plainBlockAs<false>(x, n, c, firstFactor);
    }
    template <bool InRange>
    void plainBlockAs(T* x, int n, int c, T firstFactor) {
        T* b = buffers[c].data();
        const T* table = oscillator.table;
        const int len = length;
        const T step = phaseStep;
        const T dep = depth;
        int wp = writePosition[c];
        double ph = phase[c];
        T last = changeDifferentiator.lastInput[c];
        auto in = inputFilter.section(c);
        auto smooth = smoothing.section(c);
        auto out = outputFilter.section(c);
        T kFactor = firstFactor;
        for (int i = 0; i < n; ++i) {
            b[wp] = in(x[i]);
            T d;
            const T s2 = sweptRead<InRange>(b, table, len, step * kFactor, dep, wp, ph, d);
            kFactor = 1;
            last = d;
            const T v = smooth(s2);
            const T w = T(1);
            if (++wp >= len) wp = 0;
            x[i] = out(s2 * w + v * (T(1) - w));
        }
        writePosition[c] = wp;
        phase[c] = ph;
        changeDifferentiator.lastInput[c] = last;
        inputFilter.put(in, c);
        smoothing.put(smooth, c);
        outputFilter.put(out, c);
    }

    void buildTable();
    void deriveDepth();
};

extern template class qwxcVibrato<float, 0>;
extern template class qwxcVibrato<double, 1>;

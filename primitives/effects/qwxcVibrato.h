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
        enum { W = Lanes::N, G = (Count + W - 1) / W };
        Lanes in[G], smooth[G], out[G];
        T* b[Count];
        const T* table[Count];
        int len[Count], wp[Count];
        T step[Count], dep[Count], last[Count];
        double ph[Count];
        for (int l = 0; l < Count; ++l) {
            qwxcVibrato& u = *v[l];
            in[l / W].load(l % W, u.inputFilter, c);
            smooth[l / W].load(l % W, u.smoothing, c);
            out[l / W].load(l % W, u.outputFilter, c);
            b[l] = u.buffers[c].data();
            table[l] = u.oscillator.table;
            len[l] = u.length;
            wp[l] = u.writePosition[c];
            step[l] = u.phaseStep * (PlainEntry ? T(1) : u.speedFactor[c]);
            dep[l] = u.depth;
            ph[l] = u.phase[c];
            last[l] = u.changeDifferentiator.lastInput[c];
        }
        const V w = V() + T(1);
        int32_t js[Count][SPAN + 3], j1s[Count][SPAN + 3];
        T gs[Count][SPAN + 3];
        for (int at = 0; at < n; at += SPAN) {
            const int m = n - at < SPAN ? n - at : SPAN;
            // The first sample's step carries the speed factor; the others are the plain step.
            for (int l = 0; l < Count; ++l) {
                int from = wp[l];
                const T plainStep = v[l]->phaseStep * T(1);
                sweptPositions(table[l], len[l], step[l], plainStep, dep[l], from, ph[l], last[l], m, js[l], j1s[l],
                               gs[l]);
                step[l] = plainStep;
            }
            for (int i = 0; i < m; ++i) {
                V s2[G];
                for (int g = 0; g < G; ++g) {
                    V a = {};
                    for (int j = 0; j < W && g * W + j < Count; ++j) a[j] = x[g * W + j][at + i];
                    const V y = in[g](a);
                    for (int j = 0; j < W && g * W + j < Count; ++j) {
                        const int l = g * W + j;
                        b[l][wp[l]] = y[j];
                        const T q = gs[l][i];
                        a[j] = b[l][js[l][i]] * (T(1) - q) + b[l][j1s[l][i]] * q;
                        if (++wp[l] >= len[l]) wp[l] = 0;
                    }
                    s2[g] = a;
                }
                for (int g = 0; g < G; ++g) {
                    const V r = s2[g] * w + smooth[g](s2[g]) * (T(1) - w);
                    const V y = out[g](r);
                    for (int j = 0; j < W && g * W + j < Count; ++j) x[g * W + j][at + i] = y[j];
                }
            }
        }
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

    qwxSafeStorage<T> buffers[2];
    int32_t length = 0;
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
    __attribute__((always_inline)) static inline T sweptRead(const T* b, const T* table, int len, T step, T dep, int wp,
                                                             double& ph, T& d) {
        int j, j1;
        T g;
        sweptPosition(table, len, step, dep, wp, ph, d, j, j1, g);
        return b[j] * (T(1) - g) + b[j1] * g;
    }

    // sweptRead's two positions j, j1 and the weight g of the later one.
    __attribute__((always_inline)) static inline void sweptPosition(const T* table, int len, T step, T dep, int wp,
                                                                    double& ph, T& d, int& j, int& j1, T& g) {
        const double p = ph + double(step);
        const T pt = T(p);  // read in the engine's precision, as the lanes do
        const T fl = std::floor(pt);
        const T f = pt - fl;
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
    // sweptRead's positions and weights for n <= SPAN samples from write position wp
    // and phase ph (both advanced), the first step firstStep and the others step: the
    // phases in turn, then in single precision the rest four samples at a time (the
    // same operations lane by lane). d is the last delay read at.
    static void sweptPositions(const T* table, int len, T firstStep, T step, T dep, int& wp, double& ph, T& d, int n,
                               int32_t* js, int32_t* j1s, T* gs) {
        if (!std::is_same<T, float>::value) {
            for (int i = 0; i < n; ++i) {
                int j, j1;
                sweptPosition(table, len, i == 0 ? firstStep : step, dep, wp, ph, d, j, j1, gs[i]);
                js[i] = j;
                j1s[i] = j1;
                if (++wp >= len) wp = 0;
            }
            return;
        }
        typedef qwxcFilterLanes<float> L;
        typedef L::V V;
        typedef L::M M;
        alignas(16) float ps[SPAN + 3];
        alignas(16) int32_t wps[SPAN + 3];
        for (int i = 0; i < n; ++i) {
            const double p = ph + double(i == 0 ? firstStep : step);
            ps[i] = float(p);
            ph = qwxWrapPhase(p, double(TABLE_SIZE));
            wps[i] = wp;
            if (++wp >= len) wp = 0;
        }
        for (int i = n; i < n + 3; ++i) {
            ps[i] = 0;
            wps[i] = 0;
        }
        const V one = L::splat(1.0f), scale = L::splat(float(T(len))), share = L::splat(0.45f),
                depth = L::splat(float(dep)), zero = V();
        const M lenI = M() + len;
        V dv = V();
        for (int i = 0; i < n; i += 4) {
            V p;
            M wi;
            std::memcpy(&p, ps + i, sizeof p);
            std::memcpy(&wi, wps + i, sizeof wi);
            V t0, t1, f;
            qwxTableLanes(table, TABLE_SIZE, p, t0, t1, f);
            const V o = t0 * (one - f) + one + t1 * f;
            dv = o * scale * share * depth;
            V r = __builtin_convertvector(wi, V) - dv;
            r = (V)(((M)(r < zero) & (M)(r + scale)) | (~(M)(r < zero) & (M)r));
            r = (V)(((M)(r >= scale) & (M)(r - scale)) | (~(M)(r >= scale) & (M)r));
            const M ri = __builtin_convertvector(r, M);
            const V g = r - __builtin_convertvector(ri, V);
            M j = ri;
            for (int q = 0; q < 4; ++q)
                if (j[q] < 0 || j[q] >= len) j[q] = qwxWrapIndex(j[q], len);
            M j1 = j + 1;
            j1 = j1 & ~(j1 >= lenI);
            std::memcpy(js + i, &j, sizeof j);
            std::memcpy(j1s + i, &j1, sizeof j1);
            std::memcpy(reinterpret_cast<float*>(gs) + i, &g, sizeof g);
        }
        if (n > 0) d = T(dv[(n - 1) & 3]);
    }

    // modulatedRead and the output filter without tube over a block: the first
    // sample's phase step scaled by firstFactor, the others by 1.
    void plainBlock(T* x, int n, int c, T firstFactor) {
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
            const T s2 = sweptRead(b, table, len, step * kFactor, dep, wp, ph, d);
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

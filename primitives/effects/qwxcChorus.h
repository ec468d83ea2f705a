// Single-channel modulated delay: a circular buffer read at a position that a
// sine table moves back and forth, with feedback from the read value, a tone
// stack on the delayed signal and a dry/wet mix.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "circuits/qwxcTonestack.h"
#include "effects/qwxEffectLimits.h"
#include "effects/qwxcFilterLanes.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcZine.h"
#include "qwxStorage/qwxRecordFields.h"
#include "qwxStorage/qwxSafeStorage.h"

struct CHORUS_SET {
    float32le speed;
    float32le depth;     // 0..10
    float32le feedback;  // may be negative
    float32le delayMs;
    float32le lengthMs;
    float32le width;     // 0..10
    float32le mix;       // 0..100
    float32le coloring;  // 0..10, kept for the owner
    GENFILTER_SET filter[3];  // kept for the owner
    TONESTACK_SET toneStack;
    int32le reserved[16];

    CHORUS_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(CHORUS_SET) == 352, "CHORUS_SET is 352 bytes");
static_assert(std::is_trivially_copyable<CHORUS_SET>::value, "CHORUS_SET is plain bytes");

// A line's reads from their phases ps (m of them, readable to a multiple of eight)
// and the write positions from wp on (wp in the line): each write position wps, the
// read index j, the one after it j1 (both wrapped into the line) and the weight g of
// j1. Eight lanes at a time with the same operations lane by lane; wider vector
// units are picked at load time.
void qwxChorusPlanReads(const float* ps, int32_t wp, int m, const float* table, float fixed, int32_t length,
                        int32_t* wps, int32_t* js, int32_t* j1s, float* gs);
void qwxChorusPlanReads(const float* ps, int32_t wp, int m, const double* table, float fixed, int32_t length,
                        int32_t* wps, int32_t* js, int32_t* j1s, float* gs);
// The planned reads and writes of a line b (single precision) in order, y[i] the
// read for x[i] (m of each), as readWrite makes them one at a time.
void qwxChorusReadWrite(const float* ps, int32_t wp, int m, const float* table, float fixed, int32_t length,
                        float* b, const float* x, float fb, float* y);

template <typename T, int k>
class qwxcChorus {
public:
    enum { TABLE_SIZE = 256 };
    // Longest buffer, in seconds at the running rate.
    static constexpr double MAX_SECONDS = 10.0;

    qwxcChorus() {}
    virtual ~qwxcChorus() {}
    qwxcChorus(const qwxcChorus&) = delete;
    qwxcChorus& operator=(const qwxcChorus&) = delete;

    void setup(T sampleRate, CHORUS_SET* record, int channelIndex);
    void setDepthLin10(T value);

    // Live settings, each with the limits the set-up applies.
    void setDelayMs(T ms);
    void setMixPercent(T mix);
    void setFeedbackLin10(T feedback);
    void setSpeedLin10(T speed);
    // Moves a second channel's phase by the change of width only.
    void setWidthLin10(T width);
    void setColoringLin10(T coloring) { coloringAmount = qwxLimit(coloring, T(0), T(10)) * T(0.1f); }

    // Both precisions compute a sample's path in single precision: the double voice
    // keeps its phase, line and filters in double but sounds like the real-time one.

    // The line's moving state copied into locals, so a loop over many samples keeps
    // it in registers; put() writes it back.
    struct Line {
        T* b;
        const T* table;
        int32_t length;
        int32_t writePosition;
        T phase;
        T increment;
        T fixedDelay;
        T feedbackCoef;

        // Advances the oscillator, reads the line behind the write position (every
        // index wrapped into the line) and writes x minus the fed-back share. With the
        // phase in range (general false, see phaseInRange) the wraps leave it as it is.
        template <bool general = true>
        __attribute__((always_inline)) inline float step(float x) {
            T p = phase + increment;
            if (p >= T(TABLE_SIZE)) p -= T(TABLE_SIZE);
            const T fl = std::floor(p);
            const float f = float(p - fl);
            phase = general ? qwxWrapPhase(p, T(TABLE_SIZE)) : p;
            const int i = general ? qwxWrapIndex(int(fl), TABLE_SIZE) : int(fl);
            const int i1 = (i + 1) & (TABLE_SIZE - 1);
            const float modulation = float(table[i]) * (1.0f - f) + float(table[i1]) * f;

            const float r = float(writePosition) - 1.0f - modulation - float(fixedDelay);
            const float rf = std::floor(r);
            const float g = r - rf;
            const int j = qwxWrapIndex(int(rf), length);
            const int j1 = j + 1 >= length ? 0 : j + 1;
            const float y = float(b[j]) * (1.0f - g) + float(b[j1]) * g;

            b[writePosition] = T(x - float(feedbackCoef) * y);
            if (++writePosition >= length) writePosition = 0;
            return y;
        }

        // step() over m <= PIECE samples, y[i] the read for x[i]. In single precision
        // the phases run first, then every read's positions and weights four at a
        // time (the same operations lane by lane), then the reads and writes in
        // order, so a read of a sample written within the block still sees it.
        enum { PIECE = 256 };
        // Every read's positions and weights for the next m <= PIECE samples, single
        // precision only; the phase and write position move on past them.
        struct Plan {
            alignas(32) int32_t wps[PIECE + 7], js[PIECE + 7], j1s[PIECE + 7];
            alignas(32) float gs[PIECE + 7];
        };
        void plan(int m, Plan& out) {
            alignas(32) float ps[PIECE + 7];
            const int32_t wp = writePosition;
            if (phaseInRange())
                phases<false>(m, ps);
            else
                phases<true>(m, ps);
            qwxChorusPlanReads(ps, wp, m, table, float(fixedDelay), length, out.wps, out.js, out.j1s, out.gs);
        }
        // plan() for two lines at once, their phase chains side by side, so each
        // one's add waits less on the one before it.
        static void planPair(Line& a, Plan& pa, Line& b, Plan& pb, int m) {
            alignas(32) float psa[PIECE + 7], psb[PIECE + 7];
            const int32_t wpa = a.writePosition, wpb = b.writePosition;
            if (a.phaseInRange() && b.phaseInRange()) {
                phasePair(a, psa, b, psb, m);
            } else {
                a.phases<true>(m, psa);
                b.phases<true>(m, psb);
            }
            qwxChorusPlanReads(psa, wpa, m, a.table, float(a.fixedDelay), a.length, pa.wps, pa.js, pa.j1s, pa.gs);
            qwxChorusPlanReads(psb, wpb, m, b.table, float(b.fixedDelay), b.length, pb.wps, pb.js, pb.j1s, pb.gs);
        }
        // planPair() from phases already worked out (psa, psb, padded as phases() pads
        // them), which end at enda and endb.
        static void planPairFrom(Line& a, Plan& pa, const float* psa, T enda, Line& b, Plan& pb, const float* psb,
                                 T endb, int m) {
            const int32_t wpa = a.writePosition, wpb = b.writePosition;
            a.phase = enda;
            b.phase = endb;
            a.skipWrites(m);
            b.skipWrites(m);
            qwxChorusPlanReads(psa, wpa, m, a.table, float(a.fixedDelay), a.length, pa.wps, pa.js, pa.j1s, pa.gs);
            qwxChorusPlanReads(psb, wpb, m, b.table, float(b.fixedDelay), b.length, pb.wps, pb.js, pb.j1s, pb.gs);
        }
        // With the phase and the increment in [0, TABLE_SIZE) one subtract keeps every
        // phase there, exactly, and qwxWrapPhase would leave it as it is: the loop
        // then has no call in it, so its state stays in registers.
        bool phaseInRange() const {
            return phase >= T(0) && phase < T(TABLE_SIZE) && increment >= T(0) && increment < T(TABLE_SIZE);
        }
        template <bool general>
        __attribute__((always_inline)) inline T advance(T& ph) const {
            T p = ph + increment;
            if (p >= T(TABLE_SIZE)) p -= T(TABLE_SIZE);
            ph = general ? qwxWrapPhase(p, T(TABLE_SIZE)) : p;
            return p;
        }
        // The write position m samples on.
        void skipWrites(int m) {
            int wp = writePosition + m;
            while (wp >= length && length > 0) wp -= length;
            writePosition = wp;
        }
        // The next m phases, padded with zeros to a multiple of eight; the phase and
        // write position move on past them.
        template <bool general>
        void phases(int m, float* ps) {
            T ph = phase;
            for (int i = 0; i < m; ++i) ps[i] = float(advance<general>(ph));
            for (int i = m; i < m + 7; ++i) ps[i] = 0;
            phase = ph;
            skipWrites(m);
        }
        // phases<false> for two lines, their chains side by side.
        static void phasePair(Line& a, float* psa, Line& b, float* psb, int m) {
            T pha = a.phase, phb = b.phase;
            for (int i = 0; i < m; ++i) {
                psa[i] = float(a.advance<false>(pha));
                psb[i] = float(b.advance<false>(phb));
            }
            for (int i = m; i < m + 7; ++i) psa[i] = psb[i] = 0;
            a.phase = pha;
            b.phase = phb;
            a.skipWrites(m);
            b.skipWrites(m);
        }
        // The planned read for sample i, then its write of x minus the fed-back share.
        __attribute__((always_inline)) inline float readWrite(const Plan& pl, int i, float x, float fb) {
            const float gi = pl.gs[i];
            const float v = float(b[pl.js[i]]) * (1.0f - gi) + float(b[pl.j1s[i]]) * gi;
            b[pl.wps[i]] = T(x - fb * v);
            return v;
        }

        // step() over m <= PIECE samples, y[i] the read for x[i]. In single precision
        // the phases run first, then the reads and writes with the same operations
        // lane by lane, so a read of a sample written within the block still sees it.
        void run(const T* x, float* y, int m) {
            if constexpr (std::is_same<T, float>::value) {
                alignas(32) float ps[PIECE + 7];
                const int32_t wp = writePosition;
                if (phaseInRange())
                    phases<false>(m, ps);
                else
                    phases<true>(m, ps);
                qwxChorusReadWrite(ps, wp, m, table, float(fixedDelay), length, b, x, float(feedbackCoef), y);
            } else if (phaseInRange()) {
                for (int i = 0; i < m; ++i) y[i] = step<false>(float(x[i]));
            } else {
                for (int i = 0; i < m; ++i) y[i] = step(float(x[i]));
            }
        }
    };
    Line line() {
        return {buffer.data(), oscillator.table, length, writePosition, phase, increment, fixedDelay, feedbackCoef};
    }
    void put(const Line& l) {
        writePosition = l.writePosition;
        phase = l.phase;
    }

    // Tone-stack voicing of ten times the delayed signal.
    inline T processSample(T x, Line& l) {
        if (l.length <= 0) return x;
        const float in = float(x);
        const float y = l.step(in);
        const float t = float(toneStack.inline_process(T(10) * T(y), 0));
        const float w = float(wetShare);
        return T(in * (1.0f - w) + t * w);
    }
    inline T processSample(T x) {
        Line l = line();
        const T y = processSample(x, l);
        put(l);
        return y;
    }

    // The tone stack's pairs side by side in vector lanes, one pair a lane (its
    // parallel models of up to four pairs): each lane steps its pair's filters as
    // pairStep does, an inactive filter's lane passing its input by a select, and
    // the pairs are summed in their order. Every lane's history moves on; only the
    // active filters' goes back, so an inactive filter keeps its state.
    struct ToneLanes {
        typedef qwxcFilterLanes<T> L;
        typedef typename L::V V;
        typedef typename L::M M;
        typedef typename L::Bits Bits;
        enum { MAX_PAIRS = 4, G = MAX_PAIRS / L::N };
        // Stage 0 is each pair's second filter (it runs first), stage 1 its first.
        // Set in full by the constructor below, so not cleared first.
        struct Stage {
            V b0, b1, pole, x1, y1;
            M on;
            inline V operator()(V x) {
                V v;
                qwxStepSums<T>::first(v, b0 * x, b1 * x1, pole * y1);
                const V y = flush(v);
                x1 = x;
                y1 = y;
                return (V)((on & (M)y) | (~on & (M)x));
            }
        };
        // qwxFlush lane by lane, as one compare of the magnitude.
        static inline V flush(V v) {
            const M magnitude = (M)v & ~(M)L::splat(T(-0.0));
            const M tiny = (V)magnitude < L::splat(qwxFlushLimit<T>::value);
            return (V)(~tiny & (M)v);
        }
        Stage stage[2][G];
        int count = 0;
        bool on[2][MAX_PAIRS] = {};

        static bool usable(const qwxcTonestack<T, k>& t) {
            return t.parallel && t.sectionCount >= 0 && t.sectionCount <= MAX_PAIRS;
        }
        // Each vector built lane by lane in registers: lane stores to memory, then a
        // whole load, would wait for the stores to drain.
        explicit ToneLanes(const qwxcTonestack<T, k>& t) : count(t.sectionCount) {
            for (int j = 0; j < 2; ++j)
                for (int g = 0; g < G; ++g) {
                    V b0 = V(), b1 = V(), pole = V(), x1 = V(), y1 = V();
                    M active = M();
                    for (int lane = 0; lane < L::N; ++lane) {
                        const int n = g * L::N + lane;
                        if (n >= count) break;
                        const qwxcGenfilter<T, k>& f = j == 0 ? t.pairs[n].second : t.pairs[n].first;
                        b0[lane] = f.firstB0;
                        b1[lane] = f.firstB1;
                        pole[lane] = f.firstPole;
                        x1[lane] = f.x1[0];
                        y1[lane] = f.y1[0];
                        on[j][n] = j == 0 ? t.pairs[n].secondActive : t.pairs[n].firstActive;
                        active[lane] = on[j][n] ? Bits(-1) : Bits(0);
                    }
                    Stage& st = stage[j][g];
                    st.b0 = b0;
                    st.b1 = b1;
                    st.pole = pole;
                    st.x1 = x1;
                    st.y1 = y1;
                    st.on = active;
                }
        }
        void put(qwxcTonestack<T, k>& t) const {
            for (int n = 0; n < count; ++n)
                for (int j = 0; j < 2; ++j) {
                    if (!on[j][n]) continue;
                    qwxcGenfilter<T, k>& f = j == 0 ? t.pairs[n].second : t.pairs[n].first;
                    const Stage& st = stage[j][n / L::N];
                    f.x1[0] = st.x1[n % L::N];
                    f.y1[0] = st.y1[n % L::N];
                }
        }
        inline T operator()(T x) {
            T y = 0;
            for (int g = 0; g < G && g * L::N < count; ++g) {
                const V v = stage[1][g](stage[0][g](L::splat(x)));
                for (int j = 0; j < L::N && g * L::N + j < count; ++j) y += v[j];
            }
            return y;
        }

        // The first group of lanes (single precision: all four pairs).
        inline V firstLanes(V x) { return stage[1][0](stage[0][0](x)); }
        // Four samples' lanes of the first group (single precision) summed sample by
        // sample in pair order, from zero, as operator() does: lane q of the result is
        // sample q's sum.
        static inline V sumLanes(const V* v, int count) {
            if constexpr (L::N == 4) {
                V c[4];
                const V lo01 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
                const V lo23 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
                const V hi01 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
                const V hi23 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
                c[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
                c[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
                c[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
                c[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
                V s = V();
                for (int j = 0; j < count && j < 4; ++j) s = s + c[j];
                return s;
            } else {
                T t[L::N][L::N];
                std::memcpy(t, v, sizeof t);
                V s = V();
                for (int j = 0; j < count && j < L::N; ++j) {
                    V col;
                    for (int q = 0; q < L::N; ++q) col[q] = t[q][j];
                    s = s + col;
                }
                return s;
            }
        }
    };

    // processSample() over a block in place: the line over the whole block first,
    // then the tone stack (its pairs side by side where its model allows) and the mix.
    void processBlock(T* x, int n) {
        if (length <= 0) return;
        enum { PIECE = 256 };
        float y[PIECE];
        const float w = float(wetShare);
        for (int at = 0; at < n; at += PIECE) {
            const int m = n - at < PIECE ? n - at : PIECE;
            T* s = x + at;
            Line l = line();
            l.run(s, y, m);
            put(l);
            if (ToneLanes::usable(toneStack)) {
                ToneLanes tone(toneStack);
                for (int i = 0; i < m; ++i) {
                    const float t = float(tone(T(10) * T(y[i])));
                    s[i] = T(float(s[i]) * (1.0f - w) + t * w);
                }
                tone.put(toneStack);
            } else {
                for (int i = 0; i < m; ++i) {
                    const float t = float(toneStack.inline_process(T(10) * T(y[i]), 0));
                    s[i] = T(float(s[i]) * (1.0f - w) + t * w);
                }
            }
        }
    }

    // The delayed signal blended with itself through the three colouring filters.
    inline T processColored(T x, Line& l) {
        const float in = float(x);
        if (l.length <= 0) return T(in);
        const float y = l.step(in);
        float s = float(coloringFilters[0].inline_process_2nd_denorm(T(y), 0));
        s = float(coloringFilters[1].inline_process_2nd_denorm(T(s), 0));
        s = float(coloringFilters[2].inline_process_2nd_denorm(T(s), 0));
        const float c = float(coloringAmount);
        const float wet = y * (1.0f - c) + s * c;
        const float w = float(wetShare);
        return T(in * (1.0f - w) + wet * w);
    }
    inline T processColored(T x) {
        Line l = line();
        const T y = processColored(x, l);
        put(l);
        return y;
    }

    int32_t length = 0;
    int32_t writePosition = 0;
    qwxSafeStorage<T> buffer;
    T fixedDelay = 0;
    T sampleRate = 44100;
    CHORUS_SET record;
    qwxcZine<TABLE_SIZE, T, k> oscillator;
    T phase = 0;
    T increment = 0;
    T wetShare = T(0.5f);
    T feedbackCoef = 0;
    T widthApplied = 0;
    int32_t channelIndex = 0;
    qwxcTonestack<T, k> toneStack;
    qwxcGenfilter<T, k> coloringFilters[3];
    T coloringAmount = 0;

private:
    void fillTable(T amplitude);
};

extern template class qwxcChorus<float, 0>;
extern template class qwxcChorus<double, 1>;

// Phaser cell: six first-order all-pass sections sharing one coefficient, swept
// by a table oscillator between two frequencies, with feedback (optionally
// delayed), a phase lag for the second channel, a colouring filter and a mix.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "effects/qwxEffectLimits.h"
#include "effects/qwxcDelayline.h"
#include "effects/qwxcFilterLanes.h"
#include "filters/qwxcAutoLut.h"
#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxRecordFields.h"

struct PHASER_SET {
    float32le fromHz;
    float32le toHz;
    float32le rateHz;
    float32le feedback;  // 0..10
    float32le depth;     // 0..10
    float32le stereo;    // 0..10
    boolxe linear;
    int32le shape;       // 0 sine, 1 ramp, others bypass
    float32le feedbackDelayMs;
    GENFILTER_SET filter;
    int32le reserved[8];

    PHASER_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(PHASER_SET) == 104, "PHASER_SET is 104 bytes");
static_assert(std::is_trivially_copyable<PHASER_SET>::value, "PHASER_SET is plain bytes");

template <typename T>
struct AllpassDelay {
    T state[2] = {0, 0};
};

template <typename T, int k>
class qwxcPhaser : public qwxcLutTransferFunction<T, k> {
public:
    static constexpr T TWO_PI = T(QWX_TWO_PI_7);

    qwxcPhaser();
    ~qwxcPhaser();
    qwxcPhaser(const qwxcPhaser&) = delete;
    qwxcPhaser& operator=(const qwxcPhaser&) = delete;

    void setup(T sampleRate, PHASER_SET& record);
    static int loadTemplate(int type, PHASER_SET& record);

    void setFeedbackDelay(T ms);
    void setStereoLin10(T value);
    void setLinear(bool on, bool rebuild);
    void setType(int shape, bool rebuild);
    void setFromHz(T hz, bool rebuild);
    void setToHz(T hz, bool rebuild);
    void setFilterDb(T dB) { filter.setDB(dB); }
    void updateStereoPhase(int channels);

    T transferFunction(T x) override;

    inline T processSample(T x, int c) {
        if (shape == 0) {
            const T p = qwxWrapPhase(phase[c], TWO_PI);
            phase[c] = p + phaseIncrement;
            return sineStep(x, c, p);
        }
        if (shape != 1) return x;

        T u = x - feedbackState[c] * feedbackCoef;
        if (delayLines[c]) u = delayLines[c]->inline_process(u);
        T sum = 0;
        T h = u;
        for (int j = 0; j < 2; ++j) {
            h = u;
            const T q = qwxWrapPhase(phase[c] - T(j) * T(QWX_PI_5), TWO_PI);
            const T m = sweepTable.lookupUpValue(q, 0);
            const T w = windowTable.lookupUpValue(q, 0);
            for (int n = 3 * j; n < 3 * j + 3; ++n) {
                T& s = sections[n].state[c];
                const T d = s - m * h;
                s = h + m * d;
                h = h * (T(1) - w) + d * w;
            }
            sum += h * T(0.5);
        }
        phase[c] = qwxWrapPhase(phase[c] + phaseIncrement, TWO_PI);
        feedbackState[c] = h;
        const T f = filter.inline_process_2nd_denorm(sum, c);
        return x * dryShare + f * wetShare;
    }

    // A fixed colouring at phase p; the channel's own phase is left alone. Outside one
    // period the table would extrapolate to coefficients beyond 1.
    inline T processSampleAtPhase(T x, int c, T p) { return sineStep(x, c, qwxWrapPhase(p, TWO_PI)); }

    // processSampleAtPhase() of both channels side by side in vector lanes, channel c
    // at phase p[c] (each lane gives its channel's bits). The state is copied in;
    // put() writes it back. Only without a feedback delay line (usable() says so).
    struct BothAtPhase {
        typedef qwxcFilterLanes<T> L;
        typedef typename L::V V;
        BothAtPhase(const qwxcPhaser& ph, T p0, T p1)
            : dry(L::splat(ph.dryShare)), wet(L::splat(ph.wetShare)), coef(L::splat(ph.feedbackCoef)) {
            L::set(m, 0, ph.sweepTable.lookupUpValue(qwxWrapPhase(p0, TWO_PI), 0));
            L::set(m, 1, ph.sweepTable.lookupUpValue(qwxWrapPhase(p1, TWO_PI), 0));
            for (int n = 0; n < 6; ++n)
                for (int c = 0; c < 2; ++c) L::set(s[n], c, ph.sections[n].state[c]);
            for (int c = 0; c < 2; ++c) {
                L::set(fed, c, ph.feedbackState[c]);
                filter.load(c, ph.filter, c);
            }
        }
        static bool usable(const qwxcPhaser& ph) { return !ph.delayLines[0] && !ph.delayLines[1]; }
        inline V operator()(V x) {
            V u = x - fed * coef;
            for (int n = 0; n < 6; ++n) {
                const V y = s[n] - m * u;
                s[n] = u + m * y;
                u = y;
            }
            fed = u;
            return x * dry + filter(u) * wet;
        }
        void put(qwxcPhaser& ph) const {
            for (int n = 0; n < 6; ++n)
                for (int c = 0; c < 2; ++c) ph.sections[n].state[c] = s[n][c];
            for (int c = 0; c < 2; ++c) {
                ph.feedbackState[c] = fed[c];
                filter.put(c, ph.filter, c);
            }
        }
        V m = V(), s[6] = {}, fed = V(), dry, wet, coef;
        L filter;
    };

    T sampleRate = -1;
    qwxcDelayline<T, k>* delayLines[2] = {nullptr, nullptr};
    PHASER_SET record;
    qwxcAutoLut<1024, 1, T, k> sweepTable;
    qwxcAutoLut<128, 1, T, k> windowTable;
    T phaseIncrement = 0;
    T phase[2] = {0, 0};
    AllpassDelay<T> sections[6];
    T lowerEnd = 0;
    T upperEnd = 0;
    T feedbackCoef = 0;
    T feedbackState[2] = {0, 0};
    T wetShare = 0;
    T dryShare = 1;
    bool building = false;
    int32_t shape = 0;
    bool linear = true;
    qwxcGenfilter<T, k> filter;
    int32_t stereoChannels = 0;

private:
    inline T sineStep(T x, int c, T p) {
        const T m = sweepTable.lookupUpValue(p, 0);
        T u = x - feedbackState[c] * feedbackCoef;
        if (delayLines[c]) u = delayLines[c]->inline_process(u);
        for (int n = 0; n < 6; ++n) {
            T& s = sections[n].state[c];
            const T y = s - m * u;
            s = u + m * y;
            u = y;
        }
        feedbackState[c] = u;
        const T f = filter.inline_process_2nd_denorm(u, c);
        return x * dryShare + f * wetShare;
    }

    void rebuildTables();
    void deriveSecondPhase();
    T sweepEnd(T hz) const;
};

// Two phasers in series (first, then second), both channels, at fixed phases, in
// the four lanes of one single-precision vector: lanes 0-1 the first's channels,
// 2-3 the second's, which runs two samples behind so that its input is ready a
// step early and one chain of steps carries both. Each lane does what
// BothAtPhase does, so each gives its phaser's bits. Only without feedback delay
// lines (usable() says so).
template <int k>
struct qwxcPhasersInSeries {
    typedef float T;
    typedef qwxcPhaser<T, k> Phaser;
    typedef qwxcFilterLanes<T> L;
    typedef L::V V;
    typedef L::M M;

    qwxcPhasersInSeries(const Phaser& first, const Phaser& second, T p0, T p1) {
        const Phaser* const ph[2] = {&first, &second};
        const T p[2] = {qwxWrapPhase(p0, Phaser::TWO_PI), qwxWrapPhase(p1, Phaser::TWO_PI)};
        for (int j = 0; j < 2; ++j)
            for (int c = 0; c < 2; ++c) {
                const int lane = 2 * j + c;
                L::set(m, lane, ph[j]->sweepTable.lookupUpValue(p[c], 0));
                for (int n = 0; n < 6; ++n) L::set(s[n], lane, ph[j]->sections[n].state[c]);
                L::set(fed, lane, ph[j]->feedbackState[c]);
                L::set(dry, lane, ph[j]->dryShare);
                L::set(wet, lane, ph[j]->wetShare);
                L::set(coef, lane, ph[j]->feedbackCoef);
                filter.load(lane, ph[j]->filter, c);
            }
    }
    static bool usable(const Phaser& first, const Phaser& second) {
        return Phaser::BothAtPhase::usable(first) && Phaser::BothAtPhase::usable(second);
    }

    // Both phasers over a block from x0/x1: out(i, r) takes the second's outputs for
    // sample i in lanes 2-3 of r, in the order of i (lanes 0-1 hold no output).
    template <class Out>
    __attribute__((always_inline)) inline void run(const T* x0, const T* x1, int n, Out&& out) {
        if (n <= 0) return;
        const M firstLanes = {-1, -1, 0, 0}, secondLanes = ~firstLanes;
        V p1 = V(), p2 = V();
        {
            // The first alone: the second's lanes keep their state.
            const qwxcPhasersInSeries saved = *this;
            for (int t = 0; t < n && t < 2; ++t) {
                const V r = step(V{x0[t], x1[t], 0, 0});
                p2 = p1;
                p1 = r;
            }
            keep(saved, secondLanes);
        }
        for (int t = 2; t < n; ++t) {
            const V r = step(V{x0[t], x1[t], p2[0], p2[1]});
            out(t - 2, r);
            p2 = p1;
            p1 = r;
        }
        // The second alone on the first's last outputs.
        const qwxcPhasersInSeries saved = *this;
        if (n >= 2) out(n - 2, step(V{0, 0, p2[0], p2[1]}));
        out(n - 1, step(V{0, 0, p1[0], p1[1]}));
        keep(saved, firstLanes);
    }

    void put(Phaser& first, Phaser& second) const {
        Phaser* const ph[2] = {&first, &second};
        for (int j = 0; j < 2; ++j)
            for (int c = 0; c < 2; ++c) {
                const int lane = 2 * j + c;
                for (int n = 0; n < 6; ++n) ph[j]->sections[n].state[c] = s[n][lane];
                ph[j]->feedbackState[c] = fed[lane];
                filter.put(lane, ph[j]->filter, c);
            }
    }

    V m = V(), s[6] = {}, fed = V(), dry = V(), wet = V(), coef = V();
    L filter;

private:
    inline V step(V x) {
        V u = x - fed * coef;
        for (int n = 0; n < 6; ++n) {
            const V y = s[n] - m * u;
            s[n] = u + m * y;
            u = y;
        }
        fed = u;
        return x * dry + filter(u) * wet;
    }
    // The state of the lanes in `lanes` back to saved's.
    void keep(const qwxcPhasersInSeries& saved, M lanes) {
        const auto pick = [lanes](V& v, const V& old) { v = (V)((lanes & (M)old) | (~lanes & (M)v)); };
        for (int n = 0; n < 6; ++n) pick(s[n], saved.s[n]);
        pick(fed, saved.fed);
        pick(filter.x1, saved.filter.x1);
        pick(filter.x2, saved.filter.x2);
        pick(filter.y1, saved.filter.y1);
        pick(filter.y2, saved.filter.y2);
    }
};

extern template class qwxcPhaser<float, 0>;
extern template class qwxcPhaser<double, 1>;

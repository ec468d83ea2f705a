// Break-up of a loudspeaker cone driven hard, after the linear speaker or
// cabinet response. Type A bends the signal's rate of change with a logarithmic
// curve, type B its running integral with an arctangent curve; the stage runs at
// twice its rate inside and gives one sample per input sample.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "filters/qwxcAutoLut.h"
#include "filters/qwxcDiffint.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxFlush.h"
#include "qwxStorage/qwxRecordFields.h"

// The stage's settings inside module presets.
struct SPEAKER_DIST_SET {
    float32le stressA;  // 0..10
    float32le stressB;  // 0..10
    int32le reserved[4];

    SPEAKER_DIST_SET() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(SPEAKER_DIST_SET) == 24, "SPEAKER_DIST_SET is 24 bytes");
static_assert(std::is_trivially_copyable<SPEAKER_DIST_SET>::value, "SPEAKER_DIST_SET is plain bytes");

template <typename T, int k>
class speaker_dist : public qwxcLutTransferFunction<T, k> {
public:
    enum { LUT_BINS = 2048 };

    speaker_dist() {}
    virtual ~speaker_dist() {}
    speaker_dist(const speaker_dist&) = delete;
    speaker_dist& operator=(const speaker_dist&) = delete;

    // Each builds its curve and readies both filters for `rate`, the rate of process().
    void setupA(T rate, SPEAKER_DIST_SET* set);
    void setupB(T rate, SPEAKER_DIST_SET* set);

    T transferFunction(T x) override;

    // One channel's state and the constants of both stages in locals, so that a
    // loop over a block keeps them in registers (the members may alias the
    // samples); put() writes the state back. The integrators of the two stages are
    // flushed in put() only: what a flush takes away is below the smallest normal
    // number, so leaving it until then changes the output by no more than that.
    struct Run {
        typedef typename qwxcGenfilter<T, k>::Section Section;
        // One table (both start at 0): its row, reciprocal step and slope past the end.
        struct Curve {
            const T* p;
            T invStep, upperSlope;
            // The table's interpolated lookup for a magnitude: only NaN lies below
            // the table, and it stays NaN past the end as well.
            inline T operator()(T x) const {
                const T u = x * invStep;
                if (!(u < T(LUT_BINS - 1))) return p[LUT_BINS - 1] + (u - T(LUT_BINS - 1)) * upperSlope;
                const int i = int(u);
                const T a = p[i];
                return a + (u - T(i)) * (p[i + 1] - a);
            }
        };
        // The Diffint's first-order high-pass section, in the filter's own locals.
        typedef typename qwxcGenfilter<T, k>::FirstSection HighPass;

        T previous;
        Section up, down;
        Curve curveA, curveB;
        HighPass highPassA, highPassB;
        T rateUpA, leakA, lastA, accumulatorA;
        T rateUpB, rateDownB, leakB, lastB, accumulatorB;

        // The two sub-samples of one sample between two parts of the stage.
        struct Pair {
            T first, second;
        };

        // One sample through the five parts in turn.
        inline T operator()(T x) { return wayDown(bendB(integrate(bendA(wayUp(x))))); }

        // The doubled rate: the mean with the last input, then the input, through
        // the up filter.
        inline Pair wayUp(T x) {
            const T m = (previous + x) * T(0.5);
            previous = x;
            const T s1 = up(m);
            return {s1, up(x)};
        }

        // Differentiate and bend by curve A. The curves are odd: a table holds the
        // positive half, and the sign is put back by bits, since the sign of a
        // derivative is no branch to predict.
        inline Pair bendA(Pair s) {
            const T d1 = (s.first - lastA) * rateUpA;
            const T d2 = (s.second - s.first) * rateUpA;
            lastA = s.second;
            return {std::copysign(curveA(std::fabs(d1)), d1), std::copysign(curveA(std::fabs(d2)), d2)};
        }

        // Integrate, high-pass, integrate, high-pass; r and 1/r keep the curves
        // rate-independent.
        inline T integrate(T y) {
            accumulatorA = (accumulatorA + y) * leakA;
            const T h = highPassA(accumulatorA);
            accumulatorB = (accumulatorB + h * rateDownB) * leakB;
            return highPassB(accumulatorB) * rateDownB;
        }
        inline Pair integrate(Pair y) {
            const T v1 = integrate(y.first);
            return {v1, integrate(y.second)};
        }

        // Bend by curve B and differentiate.
        inline Pair bendB(Pair v) {
            const T z1 = std::copysign(curveB(std::fabs(v.first)), v.first);
            const T z2 = std::copysign(curveB(std::fabs(v.second)), v.second);
            const T e1 = (z1 - lastB) * rateUpB;
            lastB = z2;
            return {e1, (z2 - z1) * rateUpB};
        }

        inline T wayDown(Pair e) {
            const T f1 = down(e.first);
            const T f2 = down(e.second);
            return (f1 + f2) * T(0.5);
        }
    };

    Run run(int c) const {
        return {previousInput[c],
                upFilter.section(c),
                downFilter.section(c),
                curve(lutA),
                curve(lutB),
                highPass(stageA, c),
                highPass(stageB, c),
                stageA.rateUp,
                stageA.fastLeak,
                stageA.lastInput[c],
                stageA.accumulator[c],
                stageB.rateUp,
                stageB.rateDown,
                stageB.fastLeak,
                stageB.lastInput[c],
                stageB.accumulator[c]};
    }

    void put(const Run& r, int c) {
        previousInput[c] = r.previous;
        upFilter.put(r.up, c);
        downFilter.put(r.down, c);
        stageA.highPass.put(r.highPassA, c);
        stageB.highPass.put(r.highPassB, c);
        stageA.lastInput[c] = r.lastA;
        stageA.accumulator[c] = qwxFlush(r.accumulatorA);
        stageB.lastInput[c] = r.lastB;
        stageB.accumulator[c] = qwxFlush(r.accumulatorB);
    }

    inline T process(T x, int c) {
        Run r = run(c);
        const T y = r(x);
        put(r, c);
        return y;
    }

    // count samples of channel c in place; the same output as process() on each.
    void processBlock(T* s, int count, int c) {
        processBlock(s, count, c, [](T x) { return x; }, [](T y) { return y; });
    }

    // The same with the owner's steps around the stage: s[i] = after(stage(before(s[i]))).
    // The five parts of the stage work on five successive samples in one pass,
    // the last part on the oldest, so that their recursions and lookups, which do
    // not wait on each other, overlap; each sample still passes the parts in turn.
    template <class Before, class After>
    void processBlock(T* s, int count, int c, Before before, After after) {
        if (count <= 0) return;
        Run r = run(c);
        typename Run::Pair u{}, y{}, v{}, e{};
        // The first and last four passes, where some parts have no sample yet or
        // any more.
        auto edge = [&](int i) {
            if (i >= 4) s[i - 4] = after(r.wayDown(e));
            if (i >= 3 && i - 3 < count) e = r.bendB(v);
            if (i >= 2 && i - 2 < count) v = r.integrate(y);
            if (i >= 1 && i - 1 < count) y = r.bendA(u);
            if (i < count) u = r.wayUp(before(s[i]));
        };
        int i = 0;
        for (; i < 4; ++i) edge(i);
        for (; i < count; ++i) {
            s[i - 4] = after(r.wayDown(e));
            e = r.bendB(v);
            v = r.integrate(y);
            y = r.bendA(u);
            u = r.wayUp(before(s[i]));
        }
        for (; i < count + 4; ++i) edge(i);
        put(r, c);
    }

    qwxcAutoLut<LUT_BINS, 1, T, k> lutA;
    qwxcAutoLut<LUT_BINS, 1, T, k> lutB;
    bool logCurve = false;
    bool linear = true;
    T curveGain = 0;
    T curveScale = 0;
    qwxcDiffint<T, k> stageA;
    qwxcDiffint<T, k> stageB;
    T previousInput[2] = {0, 0};
    qwxcGenfilter<T, k> upFilter;
    qwxcGenfilter<T, k> downFilter;

private:
    static typename Run::Curve curve(const qwxcAutoLut<LUT_BINS, 1, T, k>& lut) {
        return {lut.rowPointers[0], lut.invStep, lut.upperSlope};
    }
    static typename Run::HighPass highPass(const qwxcDiffint<T, k>& stage, int c) { return stage.highPass.firstSection(c); }

    void setupFilters(T rate);
};

extern template class speaker_dist<float, 0>;
extern template class speaker_dist<double, 1>;

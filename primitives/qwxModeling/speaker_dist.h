// Break-up of a loudspeaker cone driven hard, after the linear speaker or
// cabinet response. Type A bends the signal's rate of change with a logarithmic
// curve, type B its running integral with an arctangent curve; the stage runs at
// twice its rate inside and gives one sample per input sample.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    // The stage's own filters add in the input-first order in both precisions: the
    // block form takes their feed-forward sums in passes ahead of the recursions,
    // and a high-pass's recursion then waits on one add, not two.
    typedef qwxStepSums<T, false> Sums;

    struct Run {
        typedef typename qwxcGenfilter<T, k>::template SectionBy<Sums> Section;
        // One table (both start at 0): its row, reciprocal step and slope past the end.
        struct Curve {
            const T* p;
            T invStep, upperSlope;
            // The table's interpolated lookup for a magnitude: only NaN lies below
            // the table, and it stays NaN past the end as well. Inlined by force, as
            // integrate() is: the double-precision block loops called it per sample.
            __attribute__((always_inline)) inline T operator()(T x) const {
                const T u = x * invStep;
                if (!(u < T(LUT_BINS - 1))) return p[LUT_BINS - 1] + (u - T(LUT_BINS - 1)) * upperSlope;
                const int i = int(u);
                const T a = p[i];
                return a + (u - T(i)) * (p[i + 1] - a);
            }
        };
        // The Diffint's first-order high-pass section, in the filter's own locals.
        typedef typename qwxcGenfilter<T, k>::template FirstSectionBy<Sums> HighPass;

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
        // rate-independent. Inlined by force: in the cabinet's big block loops GCC
        // otherwise calls a plain x86-64 copy, with the state through memory.
        __attribute__((always_inline)) inline T integrate(T y) {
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
                upFilter.template section<Sums>(c),
                downFilter.template section<Sums>(c),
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

    // A first-order step as FirstSectionBy takes it (in its order of sums), the
    // flush only when asked.
    template <class Flushing, class F>
    __attribute__((always_inline)) static inline T firstOrder(Flushing flushing, F& f, T x) {
        const T y = firstOrder(flushing, f, x, f.x1);
        f.x1 = x;
        return y;
    }
    // The same with the last input given, f.x1 left as it is.
    template <class Flushing, class F>
    __attribute__((always_inline)) static inline T firstOrder(Flushing, F& f, T x, T last) {
        T y = F::Sums::first(f.b0 * x, f.b1 * last, f.pole * f.y1);
        if constexpr (Flushing::value) y = qwxFlush(y);
        f.y1 = y;
        return y;
    }

    // count samples of channel c in place; the same output as process() on each.
    void processBlock(T* s, int count, int c);

    // The same with the owner's steps around the stage: s[i] = after(stage(before(s[i]))).
    // The block goes in pieces through four runs of recursions: before; the up
    // filter's feedback; the integrators and high-passes; the down filter, the
    // mean and after. One loop takes a step of each on four successive pieces, so
    // that their recursions, which do not wait on each other, overlap; between them
    // the mean with the last input, the curves and the derivatives, which do not
    // recurse, go over a whole piece in vector lanes, with both filters' sums of
    // their inputs. Each sample still
    // passes the parts in turn and rounds as process() does. before and after are
    // copied in for the block and back (when they can be), so that their states stay
    // in registers too.
    // The stage's own filters run a piece without their flushes and keep what
    // each step gave; a pass in vector lanes then looks for a value the flush
    // would have changed, and only where one is found does that run take the
    // piece again, from its state at the piece's start, flushing every step.
    // before and after may take part in this: a step with kInner (see Deferring)
    // is taken as step(flushing, x, inner), which gives what operator() gives
    // with its flushes only when asked, and writes the kInner other values it
    // flushes a sample to inner; those and its outputs are looked at likewise.
    template <class Before, class After>
    __attribute__((always_inline)) inline void processBlock(T* s, int count, int c, Before& beforeState,
                                                            After& afterState) {
        if (count <= 0) return;
        Before before = beforeState;
        After after = afterState;
        Run r = run(c);
        Pieces w;
        w.up[0] = r.lastA;
        w.curved[0] = r.lastB;
        w.sums[0] = r.down.x2;
        w.sums[1] = r.down.x1;
        typedef std::integral_constant<bool, true> Flushing;
        typedef std::integral_constant<bool, false> Unflushed;
        // The steps' own values to look at, kInner a sample.
        T innerBefore[kPiece * Deferring<Before>::slots];
        T innerAfter[kPiece * Deferring<After>::slots];
        auto step = [](auto flushing, auto& f, T x, T* inner) __attribute__((always_inline)) {
            if constexpr (Deferring<std::remove_reference_t<decltype(f)>>::value)
                return f(flushing, x, inner);
            else
                return f(x);
        };
        // The first run: before. Its output does not depend on the stage's flushes.
        auto zeroth = [&](auto flushing, const T* in, int i) __attribute__((always_inline)) {
            w.taken[1 + i] = step(flushing, before, in[i], innerBefore + Deferring<Before>::inner * i);
        };
        // The up filter's feedback on its sums of the mean and the input.
        T ua1 = r.up.a1, ua2 = r.up.a2, uy1 = r.up.y1, uy2 = r.up.y2;
        auto first = [&](auto flushing, int i) __attribute__((always_inline)) {
            T u1 = (w.fedMean[i] - ua1 * uy1) - ua2 * uy2;
            if constexpr (decltype(flushing)::value) u1 = qwxFlush(u1);
            T u2 = (w.fedInput[i] - ua1 * u1) - ua2 * uy1;
            if constexpr (decltype(flushing)::value) u2 = qwxFlush(u2);
            w.up[1 + 2 * i] = u1;
            w.up[2 + 2 * i] = u2;
            uy2 = u1;
            uy1 = u2;
        };
        // The integrators and high-passes; the second high-pass's output goes on
        // without its rate factor, which the pass after it applies.
        // Unflushed, each high-pass's last input is taken as its integrator's
        // last value, which it is after a step (so that it holds no register of
        // its own); the look after the piece also checks that at its start.
        // They also carry b0 times that last input: with b1 == -b0, as a
        // high-pass has it, b1 * last is that product negated (rounding is
        // symmetric), so a step takes one multiply fewer. A pair without it
        // takes every piece again the flushing way, with its own b1.
        const bool carried = r.highPassA.b1 == -r.highPassA.b0 && r.highPassB.b1 == -r.highPassB.b0;
        T productA = 0, productB = 0;
        // Sub-sample t through the first integrator and high-pass, then with
        // their output h through the second ones.
        auto integrateA = [&](auto flushing, int t) __attribute__((always_inline)) {
            r.accumulatorA = (r.accumulatorA + w.bent[t]) * r.leakA;
            T h;
            if constexpr (decltype(flushing)::value) {
                h = firstOrder(flushing, r.highPassA, r.accumulatorA);
            } else {
                const T p = r.highPassA.b0 * r.accumulatorA;
                h = (p - productA) + r.highPassA.pole * r.highPassA.y1;
                r.highPassA.y1 = h;
                productA = p;
            }
            w.passedA[t] = h;
            return h;
        };
        auto integrateB = [&](auto flushing, int t, T h) __attribute__((always_inline)) {
            r.accumulatorB = (r.accumulatorB + h * r.rateDownB) * r.leakB;
            if constexpr (decltype(flushing)::value) {
                w.integrated[t] = firstOrder(flushing, r.highPassB, r.accumulatorB);
            } else {
                const T p = r.highPassB.b0 * r.accumulatorB;
                const T v = (p - productB) + r.highPassB.pole * r.highPassB.y1;
                r.highPassB.y1 = v;
                productB = p;
                w.integrated[t] = v;
            }
        };
        auto integrate = [&](auto flushing, int t) __attribute__((always_inline)) {
            integrateB(flushing, t, integrateA(flushing, t));
        };
        auto second = [&](auto flushing, int i) __attribute__((always_inline)) {
            integrate(flushing, 2 * i);
            integrate(flushing, 2 * i + 1);
        };
        T a1 = r.down.a1, a2 = r.down.a2, y1 = r.down.y1, y2 = r.down.y2;
        auto third = [&](auto flushing, T* out, int i) __attribute__((always_inline)) {
            T f1 = (w.fed[2 * i] - a1 * y1) - a2 * y2;
            if constexpr (decltype(flushing)::value) f1 = qwxFlush(f1);
            T f2 = (w.fed[2 * i + 1] - a1 * f1) - a2 * y1;
            if constexpr (decltype(flushing)::value) f2 = qwxFlush(f2);
            w.down[2 * i] = f1;
            w.down[2 * i + 1] = f2;
            y2 = f1;
            y1 = f2;
            out[i] = step(flushing, after, (f1 + f2) * T(0.5), innerAfter + Deferring<After>::inner * i);
        };
        // Copies for the passes, so that r stays in registers.
        const typename Run::Curve curveA = r.curveA, curveB = r.curveB;
        const T rateUpA = r.rateUpA, rateUpB = r.rateUpB, rateDownB = r.rateDownB, b0 = r.down.b0,
                b1 = r.down.b1, b2 = r.down.b2, ub0 = r.up.b0, ub1 = r.up.b1, ub2 = r.up.b2;
        const int pieces = (count + kPiece - 1) / kPiece;
        auto length = [&](int j) { return j < 0 || j >= pieces ? 0 : std::min(int(kPiece), count - j * kPiece); };
        // Steps of the runs present (before, the up filter, the
        // integrators, the down filter) side by side over n samples.
        typedef std::true_type Yes;
        typedef std::false_type No;
        const Unflushed fast;
        const T* in = s;
        T* out = s;
        auto fused = [&](auto withBefore, auto withUp, auto withIntegrators, auto withDown, int n) __attribute__((always_inline)) {
            if constexpr (decltype(withUp)::value && decltype(withDown)::value) {
                // The down filter in lane 0 and the up filter in lane 1: their steps
                // have one form, so one vector operation takes a step of both.
                Pair2 c1 = {a1, ua1}, c2 = {a2, ua2}, z1 = {y1, uy1}, z2 = {y2, uy2};
                auto filters = [&](int i) __attribute__((always_inline)) {
                    const Pair2 in1 = {w.fed[2 * i], w.fedMean[i]};
                    const Pair2 g1 = (in1 - c1 * z1) - c2 * z2;
                    const Pair2 in2 = {w.fed[2 * i + 1], w.fedInput[i]};
                    const Pair2 g2 = (in2 - c1 * g1) - c2 * z1;
                    z2 = g1;
                    z1 = g2;
                    w.down[2 * i] = g1[0];
                    w.down[2 * i + 1] = g2[0];
                    w.up[1 + 2 * i] = g1[1];
                    w.up[2 + 2 * i] = g2[1];
                    return (g1[0] + g2[0]) * T(0.5);
                };
                // after and the second integrator take each value a turn late,
                // when it is ready.
                T x = filters(0), h = 0;
                if constexpr (decltype(withIntegrators)::value) {
                    const T h0 = integrateA(fast, 0);
                    h = integrateA(fast, 1);
                    integrateB(fast, 0, h0);
                }
                if constexpr (decltype(withBefore)::value) zeroth(fast, in, 0);
                for (int i = 1; i < n; ++i) {
                    const T next = filters(i);
                    out[i - 1] = step(fast, after, x, innerAfter + Deferring<After>::inner * (i - 1));
                    x = next;
                    if constexpr (decltype(withIntegrators)::value) {
                        const T h1 = integrateA(fast, 2 * i);
                        integrateB(fast, 2 * i - 1, h);
                        h = integrateA(fast, 2 * i + 1);
                        integrateB(fast, 2 * i, h1);
                    }
                    if constexpr (decltype(withBefore)::value) zeroth(fast, in, i);
                }
                out[n - 1] = step(fast, after, x, innerAfter + Deferring<After>::inner * (n - 1));
                if constexpr (decltype(withIntegrators)::value) integrateB(fast, 2 * n - 1, h);
                y1 = z1[0];
                y2 = z2[0];
                uy1 = z1[1];
                uy2 = z2[1];
            } else {
                for (int i = 0; i < n; ++i) {
                    if constexpr (decltype(withDown)::value) third(fast, out, i);
                    if constexpr (decltype(withIntegrators)::value) second(fast, i);
                    if constexpr (decltype(withUp)::value) first(fast, i);
                    if constexpr (decltype(withBefore)::value) zeroth(fast, in, i);
                }
            }
        };
        for (int j = 0; j < pieces + 3; ++j) {
            const int n0 = length(j), n1 = length(j - 1), n2 = length(j - 2), n3 = length(j - 3);
            // Pointers only to pieces that exist.
            in = n0 ? s + j * kPiece : s;
            out = n3 ? s + (j - 3) * kPiece : s;
            // Each run's state at the piece's start, for taking it again.
            const Before before0 = before;
            const After after0 = after;
            const T accumulatorA0 = r.accumulatorA, accumulatorB0 = r.accumulatorB;
            const typename Run::HighPass highPassA0 = r.highPassA, highPassB0 = r.highPassB;
            const T y10 = y1, y20 = y2, uy10 = uy1, uy20 = uy2;
            productA = r.highPassA.b0 * r.accumulatorA;
            productB = r.highPassB.b0 * r.accumulatorB;
            // The runs present are successive ones: the shortest piece among them
            // goes through all side by side, the rest of each after.
            int i = 0;
            const int present = (n0 ? 1 : 0) | (n1 ? 2 : 0) | (n2 ? 4 : 0) | (n3 ? 8 : 0);
            const int big = 1 << 30;
            i = std::min(std::min(n0 ? n0 : big, n1 ? n1 : big), std::min(n2 ? n2 : big, n3 ? n3 : big));
            switch (present) {
                case 15: fused(Yes(), Yes(), Yes(), Yes(), i); break;
                case 7: fused(Yes(), Yes(), Yes(), No(), i); break;
                case 14: fused(No(), Yes(), Yes(), Yes(), i); break;
                case 3: fused(Yes(), Yes(), No(), No(), i); break;
                case 6: fused(No(), Yes(), Yes(), No(), i); break;
                case 12: fused(No(), No(), Yes(), Yes(), i); break;
                default: i = 0; break;
            }
            for (int m = i; m < n3; ++m) third(fast, out, m);
            for (int m = i; m < n2; ++m) second(fast, m);
            for (int m = i; m < n1; ++m) first(fast, m);
            for (int m = i; m < n0; ++m) zeroth(fast, in, m);
            // One least magnitude over all that the looks below take: only when some
            // value is small does each look at its own. In floats with a step around
            // the stage that defers its flushes: in doubles, or with the stage's own
            // values alone, the one chain of minima held the loop back more than the
            // looks it saved.
            bool look = true;
            if constexpr (kLanes == 8 && (Deferring<Before>::value || Deferring<After>::value)) {
                Lanes least;
                bool small = false;
                startLeast(least);
                if (n3) {
                    takeLeast(least, small, w.down, 2 * n3);
                    if constexpr (Deferring<After>::value) {
                        takeLeast(least, small, out, n3);
                        if constexpr (Deferring<After>::inner > 0)
                            takeLeast(least, small, innerAfter, Deferring<After>::inner * n3);
                    }
                }
                if (n2) {
                    takeLeast(least, small, w.passedA, 2 * n2);
                    takeLeast(least, small, w.integrated, 2 * n2);
                }
                if (n1) takeLeast(least, small, w.up + 1, 2 * n1);
                if constexpr (Deferring<Before>::value) {
                    if (n0) {
                        takeLeast(least, small, w.taken + 1, n0);
                        if constexpr (Deferring<Before>::inner > 0)
                            takeLeast(least, small, innerBefore, Deferring<Before>::inner * n0);
                    }
                }
                look = anySmall(least, small);
            }
            if (__builtin_expect(n3 && look && (flushWouldChange(w.down, 2 * n3) || deferredFlushes<After>(out, innerAfter, n3)), 0)) {
                y1 = y10;
                y2 = y20;
                restore(after, after0);
                for (int m = 0; m < n3; ++m) third(Flushing(), out, m);
            }
            if (n2) {
                r.highPassA.x1 = r.accumulatorA;
                r.highPassB.x1 = r.accumulatorB;
            }
            const bool secondFlushes =
                n2 && (!carried || !same(highPassA0.x1, accumulatorA0) || !same(highPassB0.x1, accumulatorB0) ||
                       (look && (flushWouldChange(w.passedA, 2 * n2) || flushWouldChange(w.integrated, 2 * n2))));
            if (__builtin_expect(secondFlushes, 0)) {
                r.accumulatorA = accumulatorA0;
                r.accumulatorB = accumulatorB0;
                r.highPassA = highPassA0;
                r.highPassB = highPassB0;
                for (int m = 0; m < n2; ++m) second(Flushing(), m);
            }
            if (__builtin_expect(n1 && look && flushWouldChange(w.up + 1, 2 * n1), 0)) {
                uy1 = uy10;
                uy2 = uy20;
                for (int m = 0; m < n1; ++m) first(Flushing(), m);
            }
            if (__builtin_expect(n0 && look && deferredFlushes<Before>(w.taken + 1, innerBefore, n0), 0)) {
                restore(before, before0);
                for (int m = 0; m < n0; ++m) zeroth(Flushing(), in, m);
            }
            // The up filter's sums first: its recursion, the longest with the
            // down filter's, can then start on the next piece the earliest.
            if (n0) feedUp(ub0, ub1, ub2, r.previous, r.up.x1, r.up.x2, w, n0);
            if (n2) bendB(curveB, rateUpB, rateDownB, b0, b1, b2, w, 2 * n2);
            if (n1) bendA(curveA, rateUpA, w, 2 * n1);
        }
        r.lastA = w.up[0];
        r.lastB = w.curved[0];
        r.down.x2 = w.sums[0];
        r.down.x1 = w.sums[1];
        r.down.y1 = y1;
        r.down.y2 = y2;
        r.up.y1 = uy1;
        r.up.y2 = uy2;
        put(r, c);
        if constexpr (std::is_copy_assignable<Before>::value) beforeState = before;
        if constexpr (std::is_copy_assignable<After>::value) afterState = after;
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
    typedef typename Run::Pair Pair;
    enum { kPiece = 32 };

    // A piece's samples between the runs. taken holds before's outputs from 1 on,
    // means their means from 1 on (slot 0 of each is not used: the values before
    // the piece come from the stage's state);
    // fedMean and fedInput the up filter's sums at the mean and at the input. up and curved hold the last value of the
    // piece before at 0, sums the down filter's last two inputs at 0 and 1;
    // passedA and down what the first high-pass and the down filter gave.
    struct Pieces {
        T taken[1 + kPiece];
        T means[1 + kPiece];
        T fedMean[kPiece];
        T fedInput[kPiece];
        T up[1 + 2 * kPiece];
        T bent[2 * kPiece];
        T passedA[2 * kPiece];
        T integrated[2 * kPiece];
        T curved[1 + 2 * kPiece];
        T sums[2 + 2 * kPiece];
        T fed[2 * kPiece];
        T down[2 * kPiece];
    };

    // Two filters' values side by side in one SSE register (the rest of it 0).
    typedef T Pair2 __attribute__((vector_size(16)));
    // 32 bytes: one AVX register, two SSE registers.
    typedef T Lanes __attribute__((vector_size(32)));
    enum { kLanes = int(32 / sizeof(T)) };
    typedef typename std::conditional<sizeof(T) == 4, int32_t, int64_t>::type Bits;
    typedef Bits BitLanes __attribute__((vector_size(32)));
    // The table indices, 32 bits in either precision: AVX2 converts to those in one step.
    typedef int32_t Indices8 __attribute__((vector_size(32)));
    typedef int32_t Indices4 __attribute__((vector_size(16)));
    typedef typename std::conditional<sizeof(T) == 4, Indices8, Indices4>::type Indices;

    // Vectors by reference only: one this wide passes differently between the clones.
    __attribute__((always_inline)) static inline Lanes& load(Lanes& v, const T* p) {
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    __attribute__((always_inline)) static inline void store(T* p, const Lanes& v) { std::memcpy(p, &v, sizeof v); }
    // Scalars broadcast over the lanes in the vector operations below.
    // Curve::operator() with the sign put back, lane by lane alike.
    __attribute__((always_inline)) static inline void bend(const typename Run::Curve& curve, const Lanes& x,
                                                           Lanes& out) {
        const BitLanes sign = BitLanes{} | Bits(Bits(1) << (8 * sizeof(T) - 1));
        const Lanes u = (Lanes)((BitLanes)x & ~sign) * curve.invStep;
        const BitLanes inside = u < T(LUT_BINS - 1);
        const Indices i = __builtin_convertvector((Lanes)((BitLanes)u & inside), Indices);
        // Each lane's two neighbours in one load, then the lanes regrouped: the
        // halves so placed that each output half takes from one half of each.
        typedef T Two __attribute__((vector_size(2 * sizeof(T))));
        // The indices as halves of 64-bit words (none is negative), split in
        // general registers. In floats each word is moved out whole, so that
        // the 8 lanes take 4 moves out of the vector unit, which these passes
        // wait on, rather than 8 after a mask and a shift in the vector.
        Two q[kLanes];
        if constexpr (kLanes == 8) {
            typedef uint64_t Words __attribute__((vector_size(32)));
            const Words at = (Words)i;
#pragma GCC unroll 4
            for (int l = 0; l < 4; ++l) {
                uint64_t word = at[l];
                asm("" : "+r"(word));
                std::memcpy(&q[2 * l], curve.p + uint32_t(word), sizeof(Two));
                std::memcpy(&q[2 * l + 1], curve.p + uint32_t(word >> 32), sizeof(Two));
            }
        } else {
            uint64_t at[kLanes / 2];
            std::memcpy(at, &i, sizeof at);
            for (int l = 0; l < kLanes / 2; ++l) {
                std::memcpy(&q[2 * l], curve.p + uint32_t(at[l]), sizeof(Two));
                std::memcpy(&q[2 * l + 1], curve.p + uint32_t(at[l] >> 32), sizeof(Two));
            }
        }
        Lanes a, b;
        if constexpr (kLanes == 8) {
            typedef T Four __attribute__((vector_size(4 * sizeof(T))));
            const Four q01 = __builtin_shufflevector(q[0], q[1], 0, 1, 2, 3);
            const Four q23 = __builtin_shufflevector(q[2], q[3], 0, 1, 2, 3);
            const Four q45 = __builtin_shufflevector(q[4], q[5], 0, 1, 2, 3);
            const Four q67 = __builtin_shufflevector(q[6], q[7], 0, 1, 2, 3);
            const Lanes low = __builtin_shufflevector(q01, q45, 0, 1, 2, 3, 4, 5, 6, 7);
            const Lanes high = __builtin_shufflevector(q23, q67, 0, 1, 2, 3, 4, 5, 6, 7);
            a = __builtin_shufflevector(low, high, 0, 2, 8, 10, 4, 6, 12, 14);
            b = __builtin_shufflevector(low, high, 1, 3, 9, 11, 5, 7, 13, 15);
        } else {
            const Lanes low = __builtin_shufflevector(q[0], q[2], 0, 1, 2, 3);
            const Lanes high = __builtin_shufflevector(q[1], q[3], 0, 1, 2, 3);
            a = __builtin_shufflevector(low, high, 0, 4, 2, 6);
            b = __builtin_shufflevector(low, high, 1, 5, 3, 7);
        }
        const Lanes within = a + (u - __builtin_convertvector(i, Lanes)) * (b - a);
        const Lanes beyond = curve.p[LUT_BINS - 1] + (u - T(LUT_BINS - 1)) * curve.upperSlope;
        const BitLanes y = ((BitLanes)within & inside) | ((BitLanes)beyond & ~inside);
        out = (Lanes)((y & ~sign) | ((BitLanes)x & sign));
    }

    // The mean of each of the n inputs of a piece with the one before, then the up
    // filter's sums of its inputs, as its section adds them, at the mean and at
    // the input; previous, x1 and x2 go on to the piece's end. One vector loop:
    // the values one back come from the vector before in registers, not from
    // loads across the stores just made.
    __attribute__((always_inline)) static inline void feedUp(const T b0, const T b1, const T b2, T& previous, T& x1,
                                                             T& x2, Pieces& w, int n) {
        int t = 0;
        if (n >= kLanes) {
            // The mean's input before the piece is previous; the section's is x1.
            Lanes beforeMean{}, beforeInput{}, meansBefore{};
            beforeMean[kLanes - 1] = previous;
            beforeInput[kLanes - 1] = x1;
            meansBefore[kLanes - 1] = x2;
            for (; t + kLanes <= n; t += kLanes) {
                Lanes x, x0, m0, back;
                load(x, w.taken + 1 + t);
                const Lanes m = (oneBack(back, beforeMean, x) + x) * T(0.5);
                store(w.means + 1 + t, m);
                oneBack(x0, beforeInput, x);
                oneBack(m0, meansBefore, m);
                store(w.fedMean + t, (b0 * m + b1 * x0) + b2 * m0);
                store(w.fedInput + t, (b0 * x + b1 * m) + b2 * x0);
                beforeMean = x;
                beforeInput = x;
                meansBefore = m;
            }
        }
        for (; t < n; ++t) {
            const T last = t ? w.taken[t] : previous, lastInput = t ? w.taken[t] : x1, lastMean = t ? w.means[t] : x2;
            const T m = (last + w.taken[1 + t]) * T(0.5);
            w.means[1 + t] = m;
            w.fedMean[t] = (b0 * m + b1 * lastInput) + b2 * lastMean;
            w.fedInput[t] = (b0 * w.taken[1 + t] + b1 * m) + b2 * lastInput;
        }
        previous = x1 = w.taken[n];
        x2 = w.means[n];
    }

    // now's lanes moved up by one, the first taken from the last of before; out by
    // reference, as a 32-byte vector returned by value changes the baseline ABI.
    __attribute__((always_inline)) static inline Lanes& oneBack(Lanes& out, const Lanes& before, const Lanes& now) {
        if constexpr (kLanes == 8)
            out = __builtin_shufflevector(before, now, 7, 8, 9, 10, 11, 12, 13, 14);
        else
            out = __builtin_shufflevector(before, now, 3, 4, 5, 6);
        return out;
    }

    // Differentiate and bend by curve A the n sub-samples of a piece.
    __attribute__((always_inline)) static inline void bendA(const typename Run::Curve curve, const T rate, Pieces& w, int n) {
        int t = 0;
        for (; t + kLanes <= n; t += kLanes) {
            Lanes now, before, bent;
            bend(curve, (load(now, w.up + 1 + t) - load(before, w.up + t)) * rate, bent);
            store(w.bent + t, bent);
        }
        for (; t < n; ++t) {
            const T d = (w.up[1 + t] - w.up[t]) * rate;
            w.bent[t] = std::copysign(curve(std::fabs(d)), d);
        }
        w.up[0] = w.up[n];
    }

    // Bend by curve B and differentiate the n sub-samples of a piece (the second
    // high-pass's outputs, times rateDown first), then the down filter's sums of
    // its inputs, as its section adds them.
    __attribute__((always_inline)) static inline void bendB(const typename Run::Curve curve, const T rate,
                                                            const T rateDown, const T b0, const T b1, const T b2,
                                                            Pieces& w, int n) {
        int t = 0;
        for (; t + kLanes <= n; t += kLanes) {
            Lanes v, curved;
            bend(curve, load(v, w.integrated + t) * rateDown, curved);
            store(w.curved + 1 + t, curved);
        }
        for (; t < n; ++t) {
            const T v = w.integrated[t] * rateDown;
            w.curved[1 + t] = std::copysign(curve(std::fabs(v)), v);
        }
        t = 0;
        for (; t + kLanes <= n; t += kLanes) {
            Lanes now, before;
            store(w.sums + 2 + t, (load(now, w.curved + 1 + t) - load(before, w.curved + t)) * rate);
        }
        for (; t < n; ++t) w.sums[2 + t] = (w.curved[1 + t] - w.curved[t]) * rate;
        t = 0;
        for (; t + kLanes <= n; t += kLanes) {
            Lanes s0, s1, s2;
            store(w.fed + t,
                  (b0 * load(s0, w.sums + 2 + t) + b1 * load(s1, w.sums + 1 + t)) + b2 * load(s2, w.sums + t));
        }
        for (; t < n; ++t) w.fed[t] = (b0 * w.sums[2 + t] + b1 * w.sums[1 + t]) + b2 * w.sums[t];
        w.curved[0] = w.curved[n];
        w.sums[0] = w.sums[n];
        w.sums[1] = w.sums[n + 1];
    }

    // Whether qwxFlush() would change any of the n values: one below the smallest
    // normal magnitude that is not +0. The lanes first take the least magnitude
    // (NaN passes, as the flush lets it); only when that is small do they look
    // at the bits.
    __attribute__((always_inline)) static inline bool flushWouldChange(const T* p, int n) {
        Lanes least;
        bool small = false;
        takeLeast(startLeast(least), small, p, n);
        if (!anySmall(least, small)) return false;
        for (int u = 0; u < n; ++u) {
            Bits b;
            std::memcpy(&b, p + u, sizeof b);
            if (b != 0 && std::fabs(p[u]) < qwxFlushLimit<T>::value) return true;
        }
        return false;
    }

    // The least magnitude of n values folded into least lane by lane (NaN
    // passes), those past the last whole vector into small.
    __attribute__((always_inline)) static inline Lanes& startLeast(Lanes& least) {
        least = Lanes{} + qwxFlushLimit<T>::value;
        return least;
    }
    __attribute__((always_inline)) static inline void takeLeast(Lanes& least, bool& small, const T* p, int n) {
        const BitLanes magnitude = BitLanes{} | ~Bits(Bits(1) << (8 * sizeof(T) - 1));
        int t = 0;
        for (; t + kLanes <= n; t += kLanes) {
            Lanes v;
            const Lanes a = (Lanes)((BitLanes)load(v, p + t) & magnitude);
            least = a < least ? a : least;
        }
        for (; t < n; ++t) small |= std::fabs(p[t]) < qwxFlushLimit<T>::value;
    }
    // Whether a value so taken lies below the smallest normal magnitude.
    __attribute__((always_inline)) static inline bool anySmall(const Lanes& taken, bool small) {
        Lanes least = taken;
        // The least over the lanes by halves in registers (no NaN in it), not lane by lane through memory.
        Lanes other;
        if constexpr (kLanes == 8) {
            other = __builtin_shufflevector(least, least, 4, 5, 6, 7, 0, 1, 2, 3);
            least = other < least ? other : least;
            other = __builtin_shufflevector(least, least, 2, 3, 0, 1, 6, 7, 4, 5);
            least = other < least ? other : least;
            other = __builtin_shufflevector(least, least, 1, 0, 3, 2, 5, 4, 7, 6);
        } else {
            other = __builtin_shufflevector(least, least, 2, 3, 0, 1);
            least = other < least ? other : least;
            other = __builtin_shufflevector(least, least, 1, 0, 3, 2);
        }
        least = other < least ? other : least;
        return small || least[0] < qwxFlushLimit<T>::value;
    }

    __attribute__((always_inline)) static inline bool same(T a, T b) {
        Bits x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    }

    // Whether a step of before or after defers its flushes (has kInner), and how
    // many values it keeps a sample besides its output.
    template <class Step, class = void>
    struct Deferring : std::false_type {
        enum { inner = 0, slots = 1 };
    };
    template <class Step>
    struct Deferring<Step, std::void_t<decltype(Step::kInner)>> : std::true_type {
        enum { inner = int(Step::kInner), slots = inner > 0 ? inner : 1 };
    };
    // For a deferring step, whether its flushes would have changed any of its n
    // outputs or the values it kept with them.
    template <class Step>
    __attribute__((always_inline)) static inline bool deferredFlushes(const T* outputs, const T* inner, int n) {
        if constexpr (!Deferring<Step>::value) return false;
        else return flushWouldChange(outputs, n) || (Deferring<Step>::inner > 0 && flushWouldChange(inner, Deferring<Step>::inner * n));
    }

    // A step's state set back for taking a piece again; a step that cannot be
    // assigned to holds none.
    template <class Step>
    __attribute__((always_inline)) static inline void restore(Step& step, const Step& saved) {
        if constexpr (std::is_copy_assignable<Step>::value) step = saved;
    }

    static typename Run::Curve curve(const qwxcAutoLut<LUT_BINS, 1, T, k>& lut) {
        return {lut.rowPointers[0], lut.invStep, lut.upperSlope};
    }
    static typename Run::HighPass highPass(const qwxcDiffint<T, k>& stage, int c) {
        return stage.highPass.template firstSection<Sums>(c);
    }

    void setupFilters(T rate);
};

extern template class speaker_dist<float, 0>;
extern template class speaker_dist<double, 1>;

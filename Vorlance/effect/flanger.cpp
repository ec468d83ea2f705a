#include "Vorlance/effect/flanger.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "Vorlance/effect/ModulationPanels.h"
#include "qwxStorage/qwxMath.h"
#include "qwxStorage/qwxTargetClones.h"

namespace {

typedef qwxcChorus<float, 0> FloatStage;
typedef FloatStage::ToneLanes FloatTone;

// 32 bytes: one AVX register, two SSE registers.
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));

// One piece's groups of four samples (see runPipelined), its two tone stacks side
// by side: lanes 0-3 the first stage's, lanes 4-7 the second's.
struct PieceGroups {
    FloatTone* tone1;
    FloatTone* tone2;
    const FloatStage::Line* line2;
    const FloatStage::Line::Plan* plan2;
    // The first line, whose reads the one-step form makes as it goes (y1 unused).
    const FloatStage::Line* line1;
    const FloatStage::Line::Plan* plan1;
    float fb1;
    float* s;
    const float* y1;
    qwxcGenfilter<float, 0>::Section* lowPass;
    int groups;
    float w1, w2, fb2, gain;
    // A tone-lane stage whose filters (up to the count) are all active needs no select.
    bool select[2];
    // With next set, the one-step form also works out the next piece's 4 * groups
    // phases of both lines from phase (which it moves on) by increment, as phasePair does.
    float* next[2];
    float* phase;
    float increment[2];
};

__attribute__((always_inline)) inline void join8(const FloatTone::V& a, const FloatTone::V& b, F8& out) {
    std::memcpy(&out, &a, sizeof a);
    std::memcpy(reinterpret_cast<char*>(&out) + sizeof a, &b, sizeof b);
}
__attribute__((always_inline)) inline void split8(const F8& v, FloatTone::V& a, FloatTone::V& b) {
    std::memcpy(&a, &v, sizeof a);
    std::memcpy(&b, reinterpret_cast<const char*>(&v) + sizeof a, sizeof b);
}

// A tone-lane stage on eight lanes: the same operations as ToneLanes::Stage. Without
// the select a lane past the count gives +0 instead of its input; no one reads it.
struct Stage8 {
    F8 b0, b1, pole, x1, y1;
    I8 on;
    template <bool select>
    __attribute__((always_inline)) inline void step(const F8& x, F8& out) {
        const I8 magnitudeMask = I8() + int32_t(0x7fffffff);
        F8 y = b0 * x + b1 * x1 + pole * y1;
        const I8 tiny = (F8)((I8)y & magnitudeMask) < (F8() + qwxFlushLimit<float>::value);
        y = (F8)(~tiny & (I8)y);
        x1 = x;
        y1 = y;
        out = select ? (F8)((on & (I8)y) | (~on & (I8)x)) : y;
    }
};

// Four samples' eight lanes summed sample by sample in pair order from zero, each
// half with its own count, as ToneLanes::sumLanes does on four: past a half's count
// that half adds +0, which leaves a sum that started from +0 unchanged (it is never -0).
// Pairs from the columns on (no half's count reaches them) are left out.
template <int columns = 4>
__attribute__((always_inline)) inline void sum8(const F8* v, const I8* within, F8& out) {
    const F8 lo01 = __builtin_shufflevector(v[0], v[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 lo23 = __builtin_shufflevector(v[2], v[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 hi01 = __builtin_shufflevector(v[0], v[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const F8 hi23 = __builtin_shufflevector(v[2], v[3], 2, 10, 3, 11, 6, 14, 7, 15);
    F8 c[4];
    c[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 8, 9, 4, 5, 12, 13);
    c[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 10, 11, 6, 7, 14, 15);
    c[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 8, 9, 4, 5, 12, 13);
    c[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 10, 11, 6, 7, 14, 15);
    F8 s = F8();
    for (int j = 0; j < columns; ++j) s = s + (F8)((I8)c[j] & within[j]);
    out = s;
}

// The low pass and the output gain on groups of four samples in place: the four
// feed-forward sums side by side, then each sample's feedback in order, every value
// as Section works it out: (((b0 x + b1 x1) + b2 x2) - a1 y1) - a2 y2, flushed.
struct LowPass4 {
    typedef FloatTone::V F4;
    qwxcGenfilter<float, 0>::Section* to;
    F4 b0, b1, b2, x;  // x: the last two inputs in lanes 2 and 3
    float a1, a2, y1, y2, gain;
    float a2y2;  // the next step's a2 y2, made a step early
    __attribute__((always_inline)) inline LowPass4(qwxcGenfilter<float, 0>::Section* f, float g)
        : to(f), a1(f->a1), a2(f->a2), y1(f->y1), y2(f->y2), gain(g), a2y2(f->a2 * f->y2) {
        b0 = F4() + f->b0;
        b1 = F4() + f->b1;
        b2 = F4() + f->b2;
        x = F4{0.0f, 0.0f, f->x2, f->x1};
    }
    __attribute__((always_inline)) inline void run(float* s) {
        F4 in;
        std::memcpy(&in, s, sizeof in);
        run(in, s);
    }
    // The group in, its output to s.
    __attribute__((always_inline)) inline void run(const F4& in, float* s) {
        begin(in);
        for (int q = 0; q < 4; ++q) step(q);
        end(s);
    }
    // A group in three parts, so that its four feedback steps can sit one a sample
    // among the tone stacks' steps: four in a row after them cost more.
    F4 ff;
    // The outputs one float each, joined at the end: lane writes into a vector went
    // through the stack, and the group's one load of the four stores waited.
    float yq[4];
    __attribute__((always_inline)) inline void begin(const F4& in) {
        const F4 xm1 = __builtin_shufflevector(x, in, 3, 4, 5, 6);
        const F4 xm2 = __builtin_shufflevector(x, in, 2, 3, 4, 5);
        ff = b0 * in + b1 * xm1 + b2 * xm2;
        x = in;
    }
    __attribute__((always_inline)) inline void step(int q) {
        const float v = qwxFlush(ff[q] - a1 * y1 - a2y2);
        a2y2 = a2 * y1;
        y2 = y1;
        y1 = v;
        yq[q] = v;
    }
    __attribute__((always_inline)) inline void end(float* s) {
        const F4 out = F4{yq[0], yq[1], yq[2], yq[3]} * gain;
        std::memcpy(s, &out, sizeof out);
    }
    __attribute__((always_inline)) inline void put() {
        to->x1 = x[3];
        to->x2 = x[2];
        to->y1 = y1;
        to->y2 = y2;
    }
};

// Both passes' mix of the two lines: each half's count of tone stages for the pair
// sums, and the dry and wet weights, line 1 in the low half.
struct PairMix {
    I8 within[4];
    F8 keep, wet;
    __attribute__((always_inline)) explicit PairMix(const PieceGroups& a) {
        const int count1 = a.tone1->count, count2 = a.tone2->count;
        for (int j = 0; j < 4; ++j)
            for (int q = 0; q < 8; ++q) within[j][q] = j < (q < 4 ? count1 : count2) ? -1 : 0;
        keep =
            F8{1.0f - a.w1, 1.0f - a.w1, 1.0f - a.w1, 1.0f - a.w1, 1.0f - a.w2, 1.0f - a.w2, 1.0f - a.w2, 1.0f - a.w2};
        wet = F8{a.w1, a.w1, a.w1, a.w1, a.w2, a.w2, a.w2, a.w2};
    }
};

template <bool select0, bool select1>
__attribute__((always_inline)) inline void groupsWith(const PieceGroups& a) {
    Stage8 st[2];
    for (int j = 0; j < 2; ++j) {
        const FloatTone::Stage& p = a.tone1->stage[j][0];
        const FloatTone::Stage& q = a.tone2->stage[j][0];
        join8(p.b0, q.b0, st[j].b0);
        join8(p.b1, q.b1, st[j].b1);
        join8(p.pole, q.pole, st[j].pole);
        join8(p.x1, q.x1, st[j].x1);
        join8(p.y1, q.y1, st[j].y1);
        std::memcpy(&st[j].on, &p.on, sizeof p.on);
        std::memcpy(reinterpret_cast<char*>(&st[j].on) + sizeof p.on, &q.on, sizeof q.on);
    }
    FloatStage::Line l2 = *a.line2;
    const FloatStage::Line::Plan& plan2 = *a.plan2;
    float* const s = a.s;
    const float* const y1 = a.y1;
    const int groups = a.groups;
    const PairMix mix(a);
    const I8* const within = mix.within;
    const F8 keep = mix.keep, wet = mix.wet;
    const float fb2 = a.fb2;
    LowPass4 low(a.lowPass, a.gain);
    const I8 lower = {-1, -1, -1, -1, 0, 0, 0, 0};
    // Group g's first tone stack in the low lanes, group g-1's second line and tone
    // stack in the high ones; a half with no group keeps its state.
    auto turn = [&](auto firstTag, auto secondTag, int g) __attribute__((always_inline)) {
        constexpr bool first = decltype(firstTag)::value, second = decltype(secondTag)::value;
        const int i1 = 4 * g, i2 = 4 * (g - 1);
        F8 x1Kept[2], y1Kept[2];
        if (!(first && second))
            for (int j = 0; j < 2; ++j) {
                x1Kept[j] = st[j].x1;
                y1Kept[j] = st[j].y1;
            }
        float s1[4] = {};
        if (second) std::memcpy(s1, s + i2, sizeof s1);
        F8 v[4];
        for (int q = 0; q < 4; ++q) {
            const float in1 = first ? 10.0f * y1[i1 + q] : 0.0f;
            const float in2 = second ? 10.0f * l2.readWrite(plan2, i2 + q, s1[q], fb2) : 0.0f;
            const F8 x = {in1, in1, in1, in1, in2, in2, in2, in2};
            F8 t;
            st[0].template step<select0>(x, t);
            st[1].template step<select1>(t, v[q]);
        }
        if (!(first && second)) {
            const I8 moved = first ? lower : ~lower;
            for (int j = 0; j < 2; ++j) {
                st[j].x1 = (F8)((moved & (I8)st[j].x1) | (~moved & (I8)x1Kept[j]));
                st[j].y1 = (F8)((moved & (I8)st[j].y1) | (~moved & (I8)y1Kept[j]));
            }
        }
        F8 sum;
        sum8(v, within, sum);
        // The halves joined in registers: a whole load of two half stores waits.
        FloatTone::V dry1 = FloatTone::V(), dry2;
        if (first) std::memcpy(&dry1, s + i1, sizeof dry1);
        std::memcpy(&dry2, s1, sizeof dry2);
        const F8 dry = __builtin_shufflevector(dry1, dry2, 0, 1, 2, 3, 4, 5, 6, 7);
        const F8 mixed = dry * keep + sum * wet;
        if (first) std::memcpy(s + i1, &mixed, 4 * sizeof(float));
        if (second) std::memcpy(s + i2, reinterpret_cast<const float*>(&mixed) + 4, 4 * sizeof(float));
    };
    // Group g's low pass, after its second stage.
    auto lowGroup = [&](int g) __attribute__((always_inline)) { low.run(s + 4 * g); };
    typedef std::true_type Y;
    typedef std::false_type N;
    turn(Y(), N(), 0);
    if (groups > 1) turn(Y(), Y(), 1);
    for (int g = 2; g < groups; ++g) {
        turn(Y(), Y(), g);
        lowGroup(g - 2);
    }
    turn(N(), Y(), groups);
    if (groups > 1) lowGroup(groups - 2);
    lowGroup(groups - 1);
    for (int j = 0; j < 2; ++j) {
        FloatTone::Stage& p = a.tone1->stage[j][0];
        FloatTone::Stage& q = a.tone2->stage[j][0];
        split8(st[j].x1, p.x1, q.x1);
        split8(st[j].y1, p.y1, q.y1);
    }
    low.put();
}

// Both tone stacks in one eight-lane step a sample. In each half lane n < count is
// pair n's last active filter; when pair B has both filters active, lane 3 runs its
// second filter a sample ahead, so that the step's output there is lane B's input
// at the next step. Every filter sees the inputs it sees in groupsWith, in order.
// Fits when every pair has an active filter and B, the one pair with both (or none,
// -1), is the same in both stacks, below the last lane.
int packedPair(const FloatTone& t) {
    int both = -1;
    for (int n = 0; n < t.count; ++n) {
        const bool second = t.on[0][n], first = t.on[1][n];
        if (!second && !first) return -2;
        if (second && first) {
            if (both >= 0) return -2;
            both = n;
        }
    }
    return both >= 0 && t.count > 3 ? -2 : both;
}

// Lane l of half h: the stage (0 second filter, 1 first) and lane it comes from in
// the tone lanes, or -1.
__attribute__((always_inline)) inline int laneStage(const FloatTone& t, int l, int both, int& from) {
    from = l;
    if (l < t.count) return t.on[1][l] ? 1 : 0;
    if (l == 3 && both >= 0) {
        from = both;
        return 0;
    }
    return -1;
}

template <int B>
__attribute__((always_inline)) inline void packedWith(const PieceGroups& a) {
    FloatTone* const tones[2] = {a.tone1, a.tone2};
    F8 b0 = F8(), b1 = F8(), pole = F8(), x1 = F8(), y1s = F8();
    for (int h = 0; h < 2; ++h)
        for (int l = 0; l < 4; ++l) {
            int from;
            const int j = laneStage(*tones[h], l, B, from);
            if (j < 0) continue;
            const FloatTone::Stage& st = tones[h]->stage[j][0];
            b0[4 * h + l] = st.b0[from];
            b1[4 * h + l] = st.b1[from];
            pole[4 * h + l] = st.pole[from];
            x1[4 * h + l] = st.x1[from];
            y1s[4 * h + l] = st.y1[from];
        }
    FloatStage::Line l1 = *a.line1, l2 = *a.line2;
    const FloatStage::Line::Plan& plan1 = *a.plan1;
    const FloatStage::Line::Plan& plan2 = *a.plan2;
    float* const s = a.s;
    const int groups = a.groups;
    const PairMix mix(a);
    const I8* const within = mix.within;
    const F8 keep = mix.keep, wet = mix.wet;
    const float fb1 = a.fb1, fb2 = a.fb2;
    LowPass4 low(a.lowPass, a.gain);
    const I8 lower = {-1, -1, -1, -1, 0, 0, 0, 0};
    const I8 ahead = B >= 0 ? I8{0, 0, 0, -1, 0, 0, 0, -1} : I8();
    const I8 exponentMask = I8() + int32_t(0x7f800000);
    F8 prev = F8();
    // Both lines' phases and increments side by side (lanes 2 and 3 stay +0).
    FloatTone::V ph = {a.phase[0], a.phase[1], 0.0f, 0.0f};
    const FloatTone::V inc = {a.increment[0], a.increment[1], 0.0f, 0.0f};
    // One filter step on every lane, as ToneLanes::Stage with every lane active.
    auto step = [&](const F8& in, F8& out) __attribute__((always_inline)) {
        F8 y = b0 * in + b1 * x1 + pole * y1s;
        // Below the limit is a zero exponent field (NaN's is not).
        const I8 tiny = ((I8)y & exponentMask) == I8();
        y = (F8)(~tiny & (I8)y);
        x1 = in;
        y1s = y;
        out = y;
    };
    // From w = {now1, now2, next1, next2}: now in every lane but the ahead ones (next)
    // and lane B (the ahead output).
    auto inputs = [&](const FloatTone::V& w, F8& in) __attribute__((always_inline)) {
        if constexpr (B < 0) {
            in = __builtin_shufflevector(w, w, 0, 0, 0, 0, 1, 1, 1, 1);
        } else {
            const F8 t = __builtin_shufflevector(w, w, 0, 0, 0, 2, 1, 1, 1, 3);
            const F8 p = __builtin_shufflevector(prev, prev, 3, 3, 3, 3, 7, 7, 7, 7);
            in = __builtin_shufflevector(t, p, B == 0 ? 8 : 0, B == 1 ? 9 : 1, B == 2 ? 10 : 2, 3, B == 0 ? 12 : 4,
                                         B == 1 ? 13 : 5, B == 2 ? 14 : 6, 7);
        }
    };
    // The line's read for sample i.
    auto read2 = [&](int i) __attribute__((always_inline)) {
        const float g = plan2.gs[i];
        return l2.b[plan2.js[i]] * (1.0f - g) + l2.b[plan2.j1s[i]] * g;
    };
    // Each line's read for the next sample.
    float v1 = l1.readWrite(plan1, 0, s[0], fb1), v2 = read2(0);
    // The first stage's output of the group the high lanes run next, and the second
    // stage's of the last three groups.
    FloatTone::V s1Carried = FloatTone::V(), s2Oldest = FloatTone::V(), s2Older = FloatTone::V(),
                 s2Newer = FloatTone::V();
    // The ahead lanes first take their first input, the others keeping their state.
    if constexpr (B >= 0) {
        const float a0 = 10.0f * v1, c0 = 10.0f * v2;
        const F8 x1Kept = x1, y1Kept = y1s;
        step(F8{0, 0, 0, a0, 0, 0, 0, c0}, prev);
        x1 = (F8)((ahead & (I8)x1) | (~ahead & (I8)x1Kept));
        y1s = (F8)((ahead & (I8)y1s) | (~ahead & (I8)y1Kept));
    }
    // Group g's first tone stack in the low lanes, group g-1's second line and tone
    // stack in the high ones; a half with no group keeps its state, and at a half's
    // last sample its ahead lane, which has no next input, keeps its state too.
    // With lowTag set the turn also runs group g-3's low pass, a step each sample: its
    // input is then a whole turn old.
    auto turn = [&](auto firstTag, auto secondTag, auto endLowTag, int g, auto lowTag) __attribute__((always_inline)) {
        constexpr bool first = decltype(firstTag)::value, second = decltype(secondTag)::value;
        constexpr bool endLow = decltype(endLowTag)::value, endHigh = !first;
        constexpr bool lowToo = decltype(lowTag)::value;
        if (lowToo) low.begin(s2Older);
        const int i1 = 4 * g, i2 = 4 * (g - 1);
        const F8 x1Start = x1, y1Start = y1s, prevStart = prev;
        F8 x1Last = x1, y1Last = y1s;
        const FloatTone::V s1 = s1Carried;
        // The increment is not negative, so a group's phases only grow: with its last
        // below the table's end none wrapped and the four adds were the whole step.
        if (first && a.next[0]) {
            const FloatTone::V p1 = ph + inc, p2 = p1 + inc, p3 = p2 + inc, p4 = p3 + inc;
            if (__builtin_expect(p4[0] < float(FloatStage::TABLE_SIZE) && p4[1] < float(FloatStage::TABLE_SIZE), 1)) {
                // Into each line's four in registers: a whole store of part stores waits.
                const FloatTone::V p12 = __builtin_shufflevector(p1, p2, 0, 4, 1, 5);
                const FloatTone::V p34 = __builtin_shufflevector(p3, p4, 0, 4, 1, 5);
                const FloatTone::V line1 = __builtin_shufflevector(p12, p34, 0, 1, 4, 5);
                const FloatTone::V line2 = __builtin_shufflevector(p12, p34, 2, 3, 6, 7);
                std::memcpy(a.next[0] + i1, &line1, sizeof line1);
                std::memcpy(a.next[1] + i1, &line2, sizeof line2);
                ph = p4;
            } else {
                for (int q = 0; q < 4; ++q)
                    for (int h = 0; h < 2; ++h) {
                        float u = ph[h] + inc[h];
                        if (u >= float(FloatStage::TABLE_SIZE)) u -= float(FloatStage::TABLE_SIZE);
                        ph[h] = u;
                        a.next[h][i1 + q] = u;
                    }
            }
        }
        F8 v[4];
        // Ten times the lines' reads, both lines in one multiply: this sample's in
        // lanes 0 and 1, the next one's in 2 and 3 (0 where none is read).
        FloatTone::V w = FloatTone::V{0.0f, 0.0f, v1, v2} * 10.0f;
        for (int q = 0; q < 4; ++q) {
            float next1 = 0.0f;
            if (first && !(endLow && q == 3)) {
                v1 = l1.readWrite(plan1, i1 + q + 1, s[i1 + q + 1], fb1);
                next1 = v1;
            }
            float next2 = 0.0f;
            if (second) {
                l2.b[plan2.wps[i2 + q]] = s1[q] - fb2 * v2;
                if (!(endHigh && q == 3)) {
                    v2 = read2(i2 + q + 1);
                    next2 = v2;
                }
            }
            w = __builtin_shufflevector(w, FloatTone::V{next1, next2, 0.0f, 0.0f} * 10.0f, 2, 3, 4, 5);
            if ((endLow || endHigh) && q == 3) {
                x1Last = x1;
                y1Last = y1s;
            }
            F8 in;
            inputs(w, in);
            step(in, v[q]);
            prev = v[q];
            if (lowToo) low.step(q);
        }
        if (endLow || endHigh) {
            const I8 stays = ahead & (endLow ? lower : ~lower);
            x1 = (F8)((stays & (I8)x1Last) | (~stays & (I8)x1));
            y1s = (F8)((stays & (I8)y1Last) | (~stays & (I8)y1s));
        }
        if (!(first && second)) {
            const I8 moved = first ? lower : ~lower;
            x1 = (F8)((moved & (I8)x1) | (~moved & (I8)x1Start));
            y1s = (F8)((moved & (I8)y1s) | (~moved & (I8)y1Start));
            prev = (F8)((moved & (I8)prev) | (~moved & (I8)prevStart));
        }
        F8 sum;
        // With a pair B, neither half's count reaches its lane 3, the ahead lane.
        sum8<B >= 0 ? 3 : 4>(v, within, sum);
        FloatTone::V dry1 = FloatTone::V();
        if (first) std::memcpy(&dry1, s + i1, sizeof dry1);
        const F8 dry = __builtin_shufflevector(dry1, s1, 0, 1, 2, 3, 4, 5, 6, 7);
        const F8 mixed = dry * keep + sum * wet;
        // Carried in registers to the next turn and to the low pass: a load of part
        // of a wider store would wait on it.
        if (first) s1Carried = __builtin_shufflevector(mixed, mixed, 0, 1, 2, 3);
        if (lowToo) low.end(s + 4 * (g - 3));
        if (second) {
            s2Oldest = s2Older;
            s2Older = s2Newer;
            s2Newer = __builtin_shufflevector(mixed, mixed, 4, 5, 6, 7);
        }
    };
    auto lowGroup = [&](int g) __attribute__((always_inline)) { low.run(s2Older, s + 4 * g); };
    typedef std::true_type Y;
    typedef std::false_type N;
    if (groups == 1) {
        turn(Y(), N(), Y(), 0, N());
    } else {
        turn(Y(), N(), N(), 0, N());
        for (int g = 1; g < 3 && g < groups - 1; ++g) turn(Y(), Y(), N(), g, N());
        for (int g = 3; g < groups - 1; ++g) turn(Y(), Y(), N(), g, Y());
        turn(Y(), Y(), Y(), groups - 1, N());
        if (groups >= 4) low.run(s2Oldest, s + 4 * (groups - 4));
        if (groups >= 3) lowGroup(groups - 3);
    }
    turn(N(), Y(), N(), groups, N());
    if (groups > 1) lowGroup(groups - 2);
    low.run(s2Newer, s + 4 * (groups - 1));
    for (int h = 0; h < 2; ++h)
        for (int l = 0; l < 4; ++l) {
            int from;
            const int j = laneStage(*tones[h], l, B, from);
            if (j < 0) continue;
            FloatTone::Stage& st = tones[h]->stage[j][0];
            st.x1[from] = x1[4 * h + l];
            st.y1[from] = y1s[4 * h + l];
        }
    low.put();
    a.phase[0] = ph[0];
    a.phase[1] = ph[1];
}

inline uint32_t bitsOf(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

VLX_CLONES void runPacked(const PieceGroups& a, int both) {
    switch (both) {
        case 0: packedWith<0>(a); break;
        case 1: packedWith<1>(a); break;
        case 2: packedWith<2>(a); break;
        default: packedWith<-1>(a); break;
    }
}

VLX_CLONES void runGroups(const PieceGroups& a) {
    if (a.select[0]) a.select[1] ? groupsWith<true, true>(a) : groupsWith<true, false>(a);
    else a.select[1] ? groupsWith<false, true>(a) : groupsWith<false, false>(a);
}

}  // namespace

// The second stage follows the first at these ratios.
static const float kSpeed2 = 2.71f, kDepth2 = 0.67f, kDelay2 = 0.39f, kFeedback2 = -0.85f;

template <typename T, int k>
flanger<T, k>::flanger(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void flanger<T, k>::writeDefaults() {
    CHORUS_SET& a = this->preset.chorusSet;
    a.speed = 0.1f;
    a.depth = 6.0f;
    a.feedback = 6.0f;
    a.delayMs = 5.0f;
    a.lengthMs = 200.0f;
    a.width = 9.0f;
    a.mix = 100.0f;
    a.coloring = 5.0f;
    const struct {
        float freq, Q;
        int type;
    } filters[3] = {{278.0f, 0.5f, GENFILTER_LS}, {1678.0f, 0.5f, GENFILTER_HS}, {5678.0f, 0.7f, GENFILTER_HS}};
    for (int j = 0; j < 3; ++j) {
        a.filter[j].freq = filters[j].freq;
        a.filter[j].dB = 0.0f;
        a.filter[j].Q = filters[j].Q;
        a.filter[j].gainDB = 0.0f;
        a.filter[j].type = filters[j].type;
    }
    a.toneStack.bass = 7.0f;
    a.toneStack.mid = 4.0f;
    a.toneStack.treble = 8.0f;
    a.toneStack.extra = 5.0f;
    a.toneStack.model = 1;
    this->preset.outputLevel = 0.0f;

    CHORUS_SET& b = this->preset.chorusSet2;
    b = a;
    b.speed = kSpeed2 * float(a.speed);
    b.depth = kDepth2 * float(a.depth);
    b.delayMs = kDelay2 * float(a.delayMs);
    b.feedback = kFeedback2 * float(a.feedback);
    b.mix = 45.0f;
    b.toneStack.bass = 2.0f;
    b.toneStack.mid = 10.0f;
    b.toneStack.treble = 5.0f;
    b.toneStack.model = 0;
}

// Both sets' fields are written first; every stage then reads its own set.
template <typename T, int k>
void flanger<T, k>::applyParam(int id, float v) {
    PRESET_FLANGER& p = this->preset;
    switch (id) {
        case VLX_PARAM_EFFECT_OUTPUT_LEVEL: outputGain = T(qwxDbToGain(v - 3.0f)); return;
        case VLX_PARAM_MOD_DELAY: p.chorusSet2.delayMs = kDelay2 * v; break;
        case VLX_PARAM_MOD_DEPTH: p.chorusSet2.depth = kDepth2 * v; break;
        default: break;
    }
    for (int c = 0; c < 2; ++c) {
        qwxcChorus<T, k>& a = stage1[c];
        qwxcChorus<T, k>& b = stage2[c];
        switch (id) {
            case VLX_PARAM_MOD_DELAY:
                a.setDelayMs(T(float(p.chorusSet.delayMs)));
                b.setDelayMs(T(float(p.chorusSet2.delayMs)));
                break;
            case VLX_PARAM_MOD_MIX: a.setMixPercent(T(float(p.chorusSet.mix))); break;
            case VLX_PARAM_MOD_MIX_2: b.setMixPercent(T(float(p.chorusSet2.mix))); break;
            case VLX_PARAM_MOD_FEEDBACK:
                a.setFeedbackLin10(T(float(p.chorusSet.feedback)));
                b.setFeedbackLin10(T(float(p.chorusSet2.feedback)));
                break;
            case VLX_PARAM_MOD_SPEED:
                a.setSpeedLin10(T(float(p.chorusSet.speed)));
                b.setSpeedLin10(T(float(p.chorusSet2.speed)));
                break;
            case VLX_PARAM_MOD_DEPTH:
                a.setDepthLin10(T(float(p.chorusSet.depth)));
                b.setDepthLin10(T(float(p.chorusSet2.depth)));
                break;
            case VLX_PARAM_MOD_WIDTH: a.setWidthLin10(T(float(p.chorusSet.width))); break;
            case VLX_PARAM_MOD_COLORING: a.setColoringLin10(T(float(p.chorusSet.coloring))); break;
            default: break;
        }
    }
}

// 142 and 143 keep the first stage's scaled values; a value written reads back as written.
template <typename T, int k>
int flanger<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    CHORUS_SET& a = this->preset.chorusSet;
    CHORUS_SET& s = this->preset.chorusSet2;
    if (id == VLX_PARAM_MOD_FEEDBACK) {
        a.feedback = 0.9f * f;
        s.feedback = kFeedback2 * float(a.feedback);
    } else if (id == VLX_PARAM_MOD_SPEED) {
        a.speed = 0.2f * f;
        s.speed = kSpeed2 * float(a.speed);
    } else {
        return Base::OnParamToCore(id, f, i, b);
    }
    applyParam(id, 0.0f);
    return 1;
}

template <typename T, int k>
int flanger<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id == VLX_PARAM_MOD_FEEDBACK) f = float(this->preset.chorusSet.feedback) / 0.9f;
    else if (id == VLX_PARAM_MOD_SPEED) f = float(this->preset.chorusSet.speed) * 5.0f;
    else return Base::OnParamFromCore(id, f, i, b);
    return 1;
}

template <typename T, int k>
void flanger<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(stage1[0], stage1[1], stage2[0], stage2[1], lowPass);
    this->resend(VLX_PARAM_EFFECT_OUTPUT_LEVEL);
    const T rate = T(this->getSampleRate());
    for (int c = 0; c < 2; ++c) {
        stage1[c].setup(rate, &this->preset.chorusSet, c);
        stage2[c].setup(rate, &this->preset.chorusSet2, c);
    }
    lowPass.setupLP(rate, T(5500), T(0.5f));
}

// Single precision, tone stacks in vector lanes: the first stage's line over a
// piece, the second's read positions, then one pass in which the first tone stack,
// the second line and tone stack and the low pass each run a group of four samples
// behind the one before, so their chains overlap, the two tone stacks in the two
// halves of one eight-lane vector. Every value is worked out as the stage-at-a-time
// form does and in its order, so the bits are the same.
template <typename T, int k>
bool flanger<T, k>::runPipelined(T* x, int n, int c) {
    if constexpr (!std::is_same<T, float>::value) {
        return false;
    } else {
        typedef qwxcChorus<T, k> Stage;
        typedef typename Stage::ToneLanes Tone;
        typedef typename Tone::L L;
        typedef typename Tone::V V;
        Stage& a = stage1[c];
        Stage& b = stage2[c];
        if (a.length <= 0 || b.length <= 0 || !Tone::usable(a.toneStack) || !Tone::usable(b.toneStack)) return false;
        Tone tone1(a.toneStack), tone2(b.toneStack);
        enum { PIECE = Stage::Line::PIECE };
        float y1[PIECE];
        typename Stage::Line::Plan plan1, plan2;
        const float fb1 = float(a.feedbackCoef);
        const float w1 = float(a.wetShare), w2 = float(b.wetShare), fb2 = float(b.feedbackCoef);
        const int count1 = tone1.count, count2 = tone2.count;
        const int pair1 = packedPair(tone1), pair2 = packedPair(tone2);
        const int packed = pair1 == pair2 ? pair1 : -2;
        bool select[2];
        for (int j = 0; j < 2; ++j) {
            select[j] = false;
            for (int p = 0; p < count1; ++p) select[j] = select[j] || !tone1.on[j][p];
            for (int p = 0; p < count2; ++p) select[j] = select[j] || !tone2.on[j][p];
        }
        auto low = lowPass.section(c);
        const T gain = outputGain;
        for (int at = 0; at < n; at += PIECE) {
            const int m = n - at < PIECE ? n - at : PIECE;
            T* s = x + at;
            typename Stage::Line l1 = a.line(), l2 = b.line();
            PhasesAhead& pa = ahead[c];
            const bool inRange = l1.phaseInRange() && l2.phaseInRange();
            if (pa.valid && m == PIECE && inRange && bitsOf(l1.phase) == pa.from[0] &&
                bitsOf(l1.increment) == pa.increment[0] && bitsOf(l2.phase) == pa.from[1] &&
                bitsOf(l2.increment) == pa.increment[1])
                Stage::Line::planPairFrom(l1, plan1, pa.ps[0], pa.end[0], l2, plan2, pa.ps[1], pa.end[1], m);
            else Stage::Line::planPair(l1, plan1, l2, plan2, m);
            pa.valid = false;
            a.put(l1);
            b.put(l2);
            // Group g's first tone stack, group g-1's second line and tone stack and
            // group g-2's low pass (g-3's in the one-step form) in one turn: three chains
            // that do not wait on each other.
            // The one-step form reads the first line as it goes.
            const int groups = m / 4;
            const bool oneStep = groups > 0 && packed >= -1;
            if (!oneStep)
                for (int i = 0; i < m; ++i) y1[i] = l1.readWrite(plan1, i, float(s[i]), fb1);
            if (groups > 0) {
                // A whole piece's one-step pass works out the next piece's phases.
                const bool planAhead = oneStep && m == PIECE && l1.phaseInRange() && l2.phaseInRange();
                float phase[2] = {l1.phase, l2.phase};
                const PieceGroups pg = {&tone1,
                                        &tone2,
                                        &l2,
                                        &plan2,
                                        &l1,
                                        &plan1,
                                        fb1,
                                        s,
                                        y1,
                                        &low,
                                        groups,
                                        w1,
                                        w2,
                                        fb2,
                                        gain,
                                        {select[0], select[1]},
                                        {planAhead ? pa.ps[0] : nullptr, planAhead ? pa.ps[1] : nullptr},
                                        phase,
                                        {l1.increment, l2.increment}};
                if (oneStep) runPacked(pg, packed);
                else runGroups(pg);
                if (planAhead) {
                    for (int h = 0; h < 2; ++h)
                        for (int i = m; i < m + 7; ++i) pa.ps[h][i] = 0;
                    pa.from[0] = bitsOf(l1.phase);
                    pa.from[1] = bitsOf(l2.phase);
                    pa.increment[0] = bitsOf(l1.increment);
                    pa.increment[1] = bitsOf(l2.increment);
                    pa.end[0] = phase[0];
                    pa.end[1] = phase[1];
                    pa.valid = true;
                }
            }
            for (int i = 4 * groups; i < m; ++i) {
                const float r1 = oneStep ? l1.readWrite(plan1, i, float(s[i]), fb1) : y1[i];
                V v[4] = {tone1.firstLanes(L::splat(T(10) * T(r1)))};
                const float s1 = float(s[i]) * (1.0f - w1) + Tone::sumLanes(v, count1)[0] * w1;
                const float y2 = l2.readWrite(plan2, i, s1, fb2);
                v[0] = tone2.firstLanes(L::splat(T(10) * T(y2)));
                const float s2 = s1 * (1.0f - w2) + Tone::sumLanes(v, count2)[0] * w2;
                s[i] = low(s2) * gain;
            }
        }
        tone1.put(a.toneStack);
        tone2.put(b.toneStack);
        lowPass.put(low, c);
        return true;
    }
}

// A stage at a time over the block: each keeps its state close while it runs.
template <typename T, int k>
void flanger<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        if (runPipelined(s, count, c)) continue;
        stage1[c].processBlock(s, count);
        stage2[c].processBlock(s, count);
        auto low = lowPass.section(c);
        const T gain = outputGain;
        for (int i = 0; i < count; ++i) s[i] = low(s[i]) * gain;
        lowPass.put(low, c);
    }
}

template <typename T, int k>
qwxModulePanel* flanger<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) flanger_gui(editor, this, this->engine, position);
}

void flanger_register(qwxModuleCoreList& registry) { vlxRegisterModule<flanger>(registry); }

template class flanger<float, 0>;
template class flanger<double, 1>;

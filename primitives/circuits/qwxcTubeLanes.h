// Two single-precision triode stages' steps after their grid filters (qwxcTube3::triodeFromGrid)
// its coupling filters) side by side in the lanes of one vector, for owners whose two
// stages run independently in one loop. The table reads take lanes {stage a row 0,
// a row 1, b row 0, b row 1}; what follows the rows' blend takes lanes {a, a, b, b},
// so the shift it ends with lines up with the next sample's reads. Each
// lane rounds as the stage's own step does (the same terms in the same order, the
// same flushes), and the state sits in locals over a piece: the same bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "circuits/qwxcTube3.h"
#include "circuits/qwxcUnitSection.h"
#include "filters/qwxFlush.h"
#include "filters/qwxcStageLanes.h"

#if defined(__clang__)
#define VLX_LANE_SHUFFLE(v, a, b, c, d) __builtin_shufflevector(v, v, a, b, c, d)
#else
#define VLX_LANE_SHUFFLE(v, a, b, c, d) __builtin_shuffle(v, M{a, b, c, d})
#endif

class qwxcTriodeLanes : private qwxcStageLanes {
public:
    typedef qwxcTube3<float, 0> Tube;
    typedef qwxcGenfilter<float, 0> Filter;
    typedef qwxcStageLanes::V V;
    typedef qwxcStageLanes::M M;
    typedef uint32_t U __attribute__((vector_size(16)));
    enum { LUT_SIZE = Tube::LUT_SIZE };
    static constexpr int32_t kMagicBits = 0x4b400000;  // 1.5 x 2^23's bits

    // Whether the lanes can take the two stages now: each has its resting output.
    static bool ready(const Tube& a, const Tube& b) {
        // A positive limit, as every table gives, lets the shift's clamp be a min and a max.
        return a.idleKnown && b.idleKnown && a.lut.pairs(0) && a.lut.pairs(1) && b.lut.pairs(0) && b.lut.pairs(1) &&
               a.shiftLimit > 0.0f && b.shiftLimit > 0.0f;
    }

    // Takes stage a's and stage b's constants and channel's state; s is the supply
    // blend both steps are given.
    qwxcTriodeLanes(Tube& a, Tube& b, int channel, float s) : ch(channel) {
        tube[0] = &a, tube[1] = &b;
        const float s1 = 1.0f - s;
        for (int j = 0; j < 4; ++j) {
            const Tube& t = *tube[j >> 1];
            const int r = j & 1;
            pairs[j] = reinterpret_cast<const double*>(t.lut.pairs(r));
            fraction[j] = t.biasFraction[r];
            nearBase[j] = t.biasEntry[r] - kMagicBits;
            clip[j] = t.clipGrid[r];
            lineAt[j] = t.lineAtBias[r];
            linePerVolt[j] = t.lineSlopePerVolt[r];
            invStep[j] = t.lut.invStep;
            divider[j] = t.feedbackDivider;
            blend[j] = r ? s1 : s;
        }
        wholeSupply = s == 1.0f;
        for (int j = 0; j < 4; ++j) {
            const Tube& t = *tube[j >> 1];
            invGain[j] = t.invStageGain;
            restBias[j] = t.restBias;
            restDeviation[j] = t.restDeviation;
            limit[j] = t.shiftLimit;
            idle[j] = t.idleOutput;
            quiet[j] = t.quietCathode ? -1 : 0;
            shift[j] = t.biasShift[ch];
        }
        load(bias, &Tube::biasShiftLowpass);
        load(lowpass, &Tube::bypassLowpass);
        load(highpass, &Tube::bypassHighpass);
        load(coupling, &Tube::couplingFilter);
        load(character, &Tube::characterOut);
        load(top, &Tube::topLowpass);
    }

    // Writes both stages' state back.
    void store() const {
        for (int j = 0; j < 2; ++j) {
            Tube& t = *tube[j];
            t.quietCathode = quiet[2 * j] != 0;
            t.biasShift[ch] = shift[2 * j];
        }
        put(bias, &Tube::biasShiftLowpass);
        put(lowpass, &Tube::bypassLowpass);
        put(highpass, &Tube::bypassHighpass);
        put(coupling, &Tube::couplingFilter);
        put(character, &Tube::characterOut);
        put(top, &Tube::topLowpass);
    }

    // One sample of each stage: grid signals ga and gb in, triodeFromGrid's values in
    // ya and yb. False, with nothing changed, when a
    // muted cathode path meets a plate signal that is not finite: the stages' own
    // steps take that sample.
    __attribute__((always_inline)) inline bool step(float ga, float gb, float& ya, float& yb) {
        const V g = {ga, ga, gb, gb};
        const V w = g - shift;
        V R = rows(w);
        // Past a clip point the grid's excess comes off the row; short of all of
        // them nothing does, and R - 0 would be R.
        const V over = gt(g, clip);
        if (__builtin_expect(_mm_movemask_ps((__m128)over) != 0, 0)) R = R - band(over, (g - clip) * divider);
        // With the whole supply (s = 1) P is R0 * 1 + R1 * 0, which is R0 itself
        // unless R0 is zero or R1 not finite: then the products and their sum.
        V P;
        const M settled = (M)(R != V{0, 0, 0, 0}) & (M)((R - R) == V{0, 0, 0, 0});
        if (__builtin_expect(wholeSupply && _mm_movemask_ps((__m128)settled) == 15, 1)) {
            P = VLX_LANE_SHUFFLE(R, 0, 0, 2, 2);
        } else {
            P = pairSum(R * blend);
        }
        const V L = pairSum((lineAt + linePerVolt * w) * blend);
        const V E = P - idle;
        const M bad = (M)((E - E) != V{0, 0, 0, 0}) & quiet;
        if (__builtin_expect(_mm_movemask_ps((__m128)bad) & 5, 0)) return false;
        const V D = (P - L) * invGain;
        const V I = restBias + first(bias, D - restDeviation, M{-1, -1, -1, -1});
        const M live = ~quiet;
        const V K = band((V)live, first(highpass, first(lowpass, E, live), live));
        const V v = K - I;
        // limitShift: the min gives the limit for a NaN as the stage's compare does.
        shift = (V)_mm_max_ps(_mm_min_ps((__m128)v, (__m128)limit), (__m128)-limit);
        // The coupling filters; a unit first coefficient's multiply gives the
        // unit step's bits.
        V y = first(coupling, E, M{-1, -1, -1, -1});
        y = second(character, y);
        second(top, y);
        ya = -y[0];
        yb = -y[2];
        return true;
    }

private:
    // Lanes 0 and 1 are stage a's, 2 and 3 stage b's; the state goes back from a's
    // first lane.
    template <typename F>
    void load(F& f, Filter Tube::*which) const {
        qwxcStageLanes::load(f, [&](int j) -> const Filter& { return tube[j >> 1]->*which; }, ch);
    }
    template <typename F>
    void put(const F& f, Filter Tube::*which) const {
        qwxcStageLanes::put(f, [&](int j) -> Filter& { return tube[j]->*which; }, ch, 2, 2);
    }

    // {v0 + v1, v0 + v1, v2 + v3, v2 + v3}: each stage's sum in both of its lanes.
    static inline V pairSum(V v) { return VLX_LANE_SHUFFLE(v, 0, 0, 2, 2) + VLX_LANE_SHUFFLE(v, 1, 1, 3, 3); }

    // Each lane's row read at its grid offset dv: the stage's readNearBias.
    __attribute__((always_inline)) inline V rows(V dv) const {
        const V f = fraction + dv * invStep;
        // floorInTable in each lane.
        const float magic = 12582912.0f;
        const V sum = f + V{magic, magic, magic, magic};
        const V rounded = sum - V{magic, magic, magic, magic};
        int32_t mb;
        std::memcpy(&mb, &magic, sizeof mb);
        const M up = (M)(f < rounded);
        // In unsigned lanes, which wrap: far off or NaN, the bits are anything.
        const V frac = f - __builtin_convertvector((M)(((U)sum - U{uint32_t(mb), uint32_t(mb), uint32_t(mb), uint32_t(mb)}) + (U)up), V);
        // The entry and the constant's bits joined ahead: the compare comes last.
        const M i = (M)(((U)sum + (U)nearBase) + (U)up);
        // One unsigned compare, as the stage's own: a position off the table's range,
        // huge or NaN wraps its entry far outside too.
        const unsigned last = LUT_SIZE - 2;
        const M inTable = (M)((U)i <= U{last, last, last, last});
        if (__builtin_expect(_mm_movemask_ps((__m128)inTable) != 15, 0)) return rowsApart(dv);
        // Each lane's pair (entry, rise) as one 64-bit load straight into its half.
        // The entries taken unsigned, now known in the table: their moves to the
        // address registers extend them with no further step, and each pair's offset
        // is the entry scaled by its size in the address itself.
        const __m128 ab =
            _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(pairs[0] + uint32_t(i[0])), pairs[1] + uint32_t(i[1])));
        const __m128 cd =
            _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(pairs[2] + uint32_t(i[2])), pairs[3] + uint32_t(i[3])));
        const V q0 = (V)_mm_shuffle_ps(ab, cd, 0x88);
        const V q1 = (V)_mm_shuffle_ps(ab, cd, 0xdd);
        return q0 + q1 * frac;
    }

    // rows() lane by lane through each stage's own read, for the reads off the
    // table's in-entry reach.
    __attribute__((noinline, cold)) V rowsApart(V dv) const {
        V out;
        for (int j = 0; j < 4; ++j) out[j] = tube[j >> 1]->readRow(dv[j], j & 1);
        return out;
    }

    Tube* tube[2];
    int ch;
    const double* pairs[4] = {};  // each row's (entry, rise) pairs, one 8-byte load each
    V fraction, clip, lineAt, linePerVolt, invStep, divider, blend;
    M nearBase;  // the entry less the bits of the floor's added constant
    V invGain, restBias, restDeviation, limit, idle;
    M quiet;
    bool wholeSupply;
    V shift;
    First bias, lowpass, highpass, coupling;
    Second character, top;
};

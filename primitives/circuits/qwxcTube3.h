// One vacuum-tube gain stage: a triode plate follower, a pentode output stage
// (single ended or push-pull) or one half of a long-tailed pair. Set-up tabulates
// the plate characteristic at the full and the sagged supply; the per-sample forms
// below only interpolate the two rows and run filter sections.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "circuits/Vw_qwxcTube.h"
#include "circuits/qwxcUnitSection.h"
#include "filters/qwxFlush.h"
#include "filters/qwxcAutoLut.h"
#include "filters/qwxcGenfilter.h"

// Probe object of the measuring tools; carries no behaviour here.
class qwxFlogger {
public:
    virtual ~qwxFlogger() {}
};

// inputLast is the order of the sections' sums (qwxcGenfilter's): a double stage in a
// single-precision engine takes false.
template <typename T, int k, bool inputLast = std::is_same<T, double>::value>
class qwxcTube3 : public qwxcLutTransferFunction<T, k>, public Vw_qwxcTube {
public:
    enum { LUT_SIZE = 4096 };
    typedef qwxcGenfilter<T, k, inputLast> Filter;
    typedef qwxUnitSection<T, k, inputLast> Unit;

    qwxcTube3();
    virtual ~qwxcTube3();
    qwxcTube3(const qwxcTube3&) = delete;
    qwxcTube3& operator=(const qwxcTube3&) = delete;

    // Plate current in amperes at grid voltage x for the present plateVolt.
    T transferFunction(T x) override;

    void setup(float sampleRate, TUBE_SET* record) override;
    void loadTemplateII(int type, TUBE_SET& record) override { loadTemplate(type, record); }
    float getMillerFrequency() override { return float(millerFreq); }
    float getBypassFrequency() override { return set.cathodeUnbypassed ? -1.0f : float(bypassFreq); }
    float getBypassDB() override { return set.cathodeUnbypassed ? 0.0f : float(bypassDb); }
    virtual bool usingProbeTools() { return false; }

    static void loadTemplate(int type, TUBE_SET& set);
    static bool isTriode(int type);
    bool isTriode() const { return isTriode(int(set.tubeType)); }

    T getFinalStageGain() const { return set.unityGain ? T(1) : stageGain * attenuationGain; }
    void applyToneFilters(T sampleRate, int character);

    void calcIdleCurrent();
    void calcVoltageOnPlate();
    T calculateMillerBandwidth(T gain);
    T measureAmplificationOfLUT(int unused);

    // The top low-pass corner varies a little from set-up to set-up. Each stage
    // draws it from its own generator, so renders repeat and rand() is untouched.
    void seedCorner(uint32_t seed) { cornerState = seed ? seed : 1u; }
    int nextCornerOffset() {
        cornerState ^= cornerState << 13;
        cornerState ^= cornerState >> 17;
        cornerState ^= cornerState << 5;
        return int(cornerState % 2000u);
    }

    // Notes which sections on the signal's path have a first coefficient of exactly 1,
    // and whether the cathode paths are muted; whatever sets those sections up calls it
    // after, with the sections at rest.
    void noteFastPaths();

    // Puts the stage at rest on a supply weight s other than the full supply that
    // set-up settles it at: an owner whose supply rests sagged calls it after setting
    // that supply, so the stage's first sample finds its operating point there.
    void settleAtSupply(T s) {
        settleAtRest(s);
        noteFastPaths();
    }

    // What the single-ended form returns at rest once settled: the coupling section
    // and the character filter carry the resting plate value. 0 for the other modes.
    T restingOutput() const { return mode == TUBE_MODE_SINGLE_ENDED ? -characterOut.y1[0] : T(0); }

    // Joins a second, already set-up stage as the other half of a long-tailed pair.
    void makeLTPpair(qwxcTube3* partner, T frequency);

    // ---- per-sample forms: ch is 0 or 1 ----

    inline T process_triode(T x, T s, int ch) { return triodeFromGrid(inputChain(qwxFlush(x), ch), s, ch); }

    // process_triode after its grid filters (an owner may run those over a block):
    // the plate and the coupling filters, per sample. Always inlined: as a second
    // level inside process_triode it would tip owners with many stages past the
    // inliner's budget, and their filter steps would become calls.
    template <bool inlineEnds = false>
    __attribute__((always_inline)) inline T triodeFromGrid(T g, T s, int ch) {
        T P, D;
        plateRead<inlineEnds>(g, s, ch, P, D);
        const T y = biasShiftLowpass.inline_process_1st_denorm(D - restDeviation, ch);
        const T E = idleReferenced(P);
        // The cathode path gets the plate signal without its idle level: the 1 Hz
        // high-pass passes no DC either way, and its rounding then scales with the signal.
        biasShift[ch] = nextShift(y, E, bypassLowpass, bypassHighpass, quietCathode, ch);
        return -outputChain(E, ch);
    }

    // process_triode of this stage on x and of stage b on xb, step by step side by side,
    // so that the two serial chains overlap; b's result in outB. For two stages that
    // share no state, the values of two process_triode calls.
    template <bool inlineEnds = false>
    inline T process_triode_pair(qwxcTube3& b, T x, T xb, T s, int ch, T& outB) {
        const T g = inputChain(qwxFlush(x), ch);
        const T gb = b.inputChain(qwxFlush(xb), ch);
        T P, D, Pb, Db;
        plateRead<inlineEnds>(g, s, ch, P, D);
        b.template plateRead<inlineEnds>(gb, s, ch, Pb, Db);
        const T y = biasShiftLowpass.inline_process_1st_denorm(D - restDeviation, ch);
        const T yb = b.biasShiftLowpass.inline_process_1st_denorm(Db - b.restDeviation, ch);
        const T E = idleReferenced(P);
        const T Eb = b.idleReferenced(Pb);
        biasShift[ch] = nextShift(y, E, bypassLowpass, bypassHighpass, quietCathode, ch);
        b.biasShift[ch] = b.nextShift(yb, Eb, b.bypassLowpass, b.bypassHighpass, b.quietCathode, ch);
        outB = -b.outputChain(Eb, ch);
        return -outputChain(E, ch);
    }

    template <bool inlineEnds = false>
    inline T process_triode_os(T x, T s, int ch) {
        return process_plate_follower_sag_new2_os<inlineEnds>(qwxFlush(x), s, ch);
    }

    template <bool inlineEnds = false>
    inline T process_plate_follower_sag_new2_os(T x, T s, int ch) {
        const T g = inputChain(x, ch);
        const T m = (prevGrid[ch] + g) * T(0.5);
        prevGrid[ch] = g;
        const T h1 = upsampleFilter.inline_process_2nd_denorm(m, ch);
        const T h2 = upsampleFilter.inline_process_2nd_denorm(g, ch);
        const T out1 = -oversampledStep<inlineEnds>(h1, s, ch);
        const T out2 = -oversampledStep<inlineEnds>(h2, s, ch);
        const T z1 = downsampleFilter.inline_process_2nd_denorm(out1, ch);
        const T z2 = downsampleFilter.inline_process_2nd_denorm(out2, ch);
        return outputChain((z1 + z2) * T(0.5), ch);
    }

    inline T process_pentode(T a, T b, T s, int ch) { return process_pentode_os(a, b, s, ch); }

    template <bool inlineEnds = false>
    inline T process_pentode_os(T a, T b, T s, int ch) {
        if (mode != TUBE_MODE_PUSH_PULL) return singlePentode<inlineEnds>(a, s, ch);
        const T gA = Unit::second(characterIn, unitIn, a, ch);
        const T gB = Unit::second(characterIn2, unitIn2, b, ch);
        const T mA = (prevGridA[ch] + gA) * T(0.5);
        prevGridA[ch] = gA;
        const T mB = (prevGridB[ch] + gB) * T(0.5);
        prevGridB[ch] = gB;
        const T hA1 = upsampleFilter.inline_process_2nd_denorm(mA, ch);
        const T hA2 = upsampleFilter.inline_process_2nd_denorm(gA, ch);
        const T hB1 = upsampleFilter.inline_process_2nd_denorm(mB, ch);
        const T hB2 = upsampleFilter.inline_process_2nd_denorm(gB, ch);
        const T z1 = downsampleFilter.inline_process_2nd_denorm(pushPullRead<inlineEnds>(hA1, hB1, s, ch), ch);
        const T z2 = downsampleFilter.inline_process_2nd_denorm(pushPullRead<inlineEnds>(hA2, hB2, s, ch), ch);
        return -outputChain(idleReferenced((z1 + z2) * T(0.5)), ch);
    }

    inline T process_push_pull_sag(T a, T b, T s, int ch) {
        const T gA = Unit::second(characterIn, unitIn, a, ch);
        const T gB = Unit::second(characterIn2, unitIn2, b, ch);
        return -outputChain(idleReferenced(pushPullRead(gA, gB, s, ch)), ch);
    }

    // Pentode stage with a memory that shifts the grid after loud passages.
    inline T process_fennick(T x, T s, int ch) {
        const T g = inputChain(x, ch);
        const T u = biasShift[ch];
        T w = fennickState[ch];
        const T Vg = gridBias[0][ch] - u + g;
        // The bias and the offset enter the row coordinates twice, as the circuit model has it.
        const T R0 = lut.lookupUpValue(gridBias[0][ch] + Vg + w - u, 0);
        const T R1 = lut.lookupUpValue(Vg + w + gridBias[1][ch] - u, 1);
        const T P = R0 * s + R1 * (T(1) - s);
        const T d = -Vg * mu - P;
        if (d > T(0)) w = w + d * fennickGain;
        w = qwxFlush(limitShift(w * fennickCoef));
        fennickState[ch] = w;
        biasShift[ch] = limitShift(cathodePath(bypassLowpass, bypassHighpass, quietCathode, P, ch));
        return -outputChain(P, ch);
    }

    // One sample of the pair: out1 and out2 are the two opposite-phase drives. The
    // halves share no state, so their steps are interleaved: each half's long serial
    // chain then runs beside the other's instead of after it, with the same values.
    template <bool inlineEnds = false>
    inline void process_ltp(T a, T b, T& out1, T& out2, T s, int ch) {
        const T u1 = qwxFlush((a - b - b) * T(0.157f));
        const T u2 = qwxFlush(b - a);
        qwxcTube3* const other = ltpPartner;
        if (other && other != this) {
            out1 = pairedPlateFollowerOs<inlineEnds>(*other, u1, u2, s, ch, out2) * T(6.35f);
            return;
        }
        out1 = process_plate_follower_sag_new2_os<inlineEnds>(u1, s, ch) * T(6.35f);
        // An unjoined pair has no second half to drive.
        out2 = other ? other->template process_plate_follower_sag_new2_os<inlineEnds>(u2, s, ch) : T(0);
    }

    // Row r's read at its grid bias plus dv, as the per-sample forms take it.
    T readRow(T dv, int r) const { return readNearBias(dv, r); }

    typedef typename std::conditional<sizeof(T) == 4, uint32_t, uint64_t>::type FloorBits;

    // Entry plus floor(f), wrapping, and f's fraction from that floor: the row read's
    // entry and fraction at position f from the entry.
    static __attribute__((always_inline)) inline FloorBits splitAt(T f, int entry, T& frac) {
        if (canRoundDown()) {
            const T whole = roundDown(f);
            // A whole of -0 taken as +0: f - 0 keeps f's bits, as the in-entry read did.
            frac = f - (whole + T(0));
            return FloorBits(entry) + entryOf(whole);
        }
        const FloorBits whole = floorBits(f);
        frac = f - T(int(whole));
        return FloorBits(entry) + whole;
    }

    // A fed-back grid offset within the table's span, as the per-sample forms limit it.
    T limitedShift(T v) const { return limitShift(v); }

    // Block of channel 0 in place for the measuring pages; a null buffer primes the stage.
    void processSamples(T* buffer, int n);

    // ---- state ----

    qwxcAutoLut<LUT_SIZE, 2, T, k> lut;
    TUBE_SET set;
    int lutRow = 0;
    T gridBias[2][2];
    Filter couplingFilter;
    Filter characterIn, characterIn2;
    Filter bypassShelf;
    Filter characterOut, characterOut2;
    Filter bypassLowpass, bypassLowpassOs;
    Filter millerFilter2;
    Filter bypassHighpass, bypassHighpassOs;
    Filter topLowpass;
    Filter biasShiftLowpass, biasShiftLowpassOs;
    T prevGrid[2], prevGridA[2], prevGridB[2];
    Filter upsampleFilter, downsampleFilter;
    bool idleKnown = false;
    T idleOutput = 0;
    T biasShift[2];
    int mode = 0;
    bool singleEnded = false;
    T lutLow = 0, lutHigh = 0;
    bool disabled = false;
    // Set up with no record of its own: the record was refused and its type has no
    // template, so the stage passes its input through (disabled) as no record asked.
    bool unbuilt = false;
    T mu = 0;
    T fennickState[2];
    T fennickCoef = 0;
    T fennickGain = 0;
    qwxFlogger probes[3];
    T sampleRate = 44100;
    T clipGrid[2];
    T feedbackDivider = 0;
    qwxcTube3* ltpPartner = nullptr;
    T stageGainFactor = 1;
    T attenuationGain = 1;
    bool triode = true, pentode = false;
    // A triode stage inverts its grid signal, and so does a disabled stage (at unity);
    // a loop that feeds back through it is negative only then.
    bool inverts() const { return triode || disabled; }
    T plateVolt = 0;
    T idleCurrent = 0;
    T supplyVolt = 0;
    T clipLevel = 0;
    Filter ltpLowpass;
    T lineSlope[2], lineOffset[2];
    // The same lines over grid volts from each row's operating point.
    T lineAtBias[2], lineSlopePerVolt[2];
    // The dynamic bias at rest and the deviation it balances; the bias low-passes run
    // on the departure from it, so that their rounding scales with the signal.
    T restBias = 0, restDeviation = 0;
    // -restBias, but +0 for a zero restBias: 0 - (restBias + y) as restBiasNegated - y.
    T restBiasNegated = 0;
    // Each row's grid bias as a table entry (0 .. LUT_SIZE - 2) and a fraction from it.
    int biasEntry[2] = {0, 0};
    T biasFraction[2] = {0, 0};
    T stageGain = 1, invStageGain = 1;
    T bypassDb = 0;
    T bypassFreq = 0;
    T millerFreq = -1;
    // The measuring block's 30 Hz high-pass; each stage has its own so that two
    // stages measured in turn never share filter history.
    Filter processHighpass;
    // Largest grid offset the feedback paths may apply: the table's span.
    T shiftLimit = 0;
    uint32_t cornerState = 0x2545F491u;
    // Sections on the signal's path whose step skips the multiply by a unit first coefficient.
    bool unitIn = false, unitIn2 = false, unitShelf = false, unitMiller = false, unitCoupling = false,
         unitOut = false;
    // The cathode path (bypass low-pass, then high-pass) of each rate while it gives +0:
    // its low-pass muted and its sections at rest. A plate signal that is not finite
    // would leave them otherwise, and ends it.
    bool quietCathode = false, quietCathodeOs = false;

private:
    inline T inputChain(T v, int ch) {
        v = Unit::second(characterIn, unitIn, v, ch);
        v = Unit::first(bypassShelf, unitShelf, v, ch);
        return Unit::first(millerFilter2, unitMiller, v, ch);
    }

    // The top low-pass runs on its own state only; the returned value does not pass it.
    inline T outputChain(T v, int ch) {
        v = Unit::first(couplingFilter, unitCoupling, v, ch);
        v = Unit::second(characterOut, unitOut, v, ch);
        topLowpass.inline_process_2nd_denorm(v, ch);
        return v;
    }

    inline T idleReferenced(T P) {
        if (!idleKnown) {
            idleOutput = P;
            idleKnown = true;
        }
        return P - idleOutput;
    }

    // Row read, clip and blend of both rows (P), and the part of P off the rows' straight lines (D).
    template <bool inlineEnds = false>
    __attribute__((always_inline)) inline void plateRead(T g, T s, int ch, T& P, T& D) {
        plateRead<inlineEnds>(g, biasShift[ch], s, P, D);
    }

    // plateRead at bias shift u.
    template <bool inlineEnds = false>
    __attribute__((always_inline)) inline void plateRead(T g, T u, T s, T& P, T& D) {
        const T w = g - u;
        T R0 = readNearBias<inlineEnds>(w, 0);
        T R1 = readNearBias<inlineEnds>(w, 1);
        if (g > clipGrid[0]) R0 -= (g - clipGrid[0]) * feedbackDivider;
        if (g > clipGrid[1]) R1 -= (g - clipGrid[1]) * feedbackDivider;
        const T s1 = T(1) - s;
        P = R0 * s + R1 * s1;
        // Each row's line is taken from its operating point, so that a single-precision
        // stage does not subtract two large table-index terms.
        D = (P - ((lineAtBias[0] + lineSlopePerVolt[0] * w) * s + (lineAtBias[1] + lineSlopePerVolt[1] * w) * s1)) *
            invStageGain;
    }

    // Row r at its grid bias plus dv: the table read of lookupUpValue, with the bias's
    // table position kept as a whole entry and a fraction, so that a small grid signal
    // moves the read by its own size rather than by what single precision resolves
    // of a position some thousand entries up the row. A loud signal crosses entries
    // at random, so the entry is found without a branch on it. One unsigned compare
    // of the entry takes the in-table read, its loads indexed by the entry itself,
    // from the row's pairs, so that the rise to the next entry is loaded rather than
    // taken on the chain. A position beyond the table's reach of the bias, huge or NaN
    // gives an entry outside the table too; those and the ends take the branch, to a
    // cold call unless inlineEnds: a call clobbers every vector register, and an owner that
    // keeps many values live across its stages (a pipeline over a chunk) then keeps
    // them in memory on the hot path too.
    template <bool inlineEnds = false>
    __attribute__((always_inline)) inline T readNearBias(T dv, int r) const {
        const T f = biasFraction[r] + dv * lut.invStep;
        T frac;
        const FloorBits i = splitAt(f, biasEntry[r], frac);
        if (__builtin_expect(i <= FloorBits(LUT_SIZE - 2), 1)) {
            // The pair's offset widened before scaling: the address takes it, with no
            // doubling or + 1 in 32 bits on the way.
            const T* q = lut.pairs(r) + 2 * size_t(i);
            return q[0] + q[1] * frac;
        }
        if (inlineEnds) return beyond(f, dv, r);
        return readBeyond(f, dv, r);
    }

    // readNearBias off the table's in-entry reach: the rows' straight ends, or lookupUpValue
    // for a position beyond the table's reach of the bias.
    __attribute__((always_inline)) inline T beyond(T f, T dv, int r) const {
        const T* p = lut.rowPointers[r];
        if (!(f >= T(1 - LUT_SIZE) && f < T(LUT_SIZE))) return lut.lookupUpValue(gridBias[r][0] + dv, r);
        const int whole = floorInTable(f);
        const T frac = f - T(whole);
        const int i = biasEntry[r] + whole;
        if (i < 0) return p[0] + (T(i) + frac) * lut.lowerSlope;
        return p[LUT_SIZE - 1] + (T(i - (LUT_SIZE - 1)) + frac) * lut.upperSlope;
    }

    // beyond as the cold call that readNearBias takes by default.
    __attribute__((noinline, cold)) T readBeyond(T f, T dv, int r) const { return beyond(f, dv, r); }

    // floor(f) for |f| < 2^22 (2^51 in double precision), wrapping otherwise: adding
    // 1.5 x 2^23 (2^52) rounds f to a whole number held in the sum's low bits; one
    // compare steps a rounded-up value down. Two additions, a move and a compare on
    // the chain instead of two conversions.
    static __attribute__((always_inline)) inline FloorBits floorBits(T f) {
        const T magic = sizeof(T) == 4 ? T(12582912.0) : T(6755399441055744.0);
        const T sum = f + magic;
        const T rounded = sum - magic;
        FloorBits b, m;
        std::memcpy(&b, &sum, sizeof b);
        std::memcpy(&m, &magic, sizeof m);
        return b - m - FloorBits(f < rounded);
    }
    static __attribute__((always_inline)) inline int floorInTable(T f) { return int(floorBits(f)); }

    // floor(f) as a float in one round instruction, where the CPU has SSE4.1: the
    // fraction then waits for it and a subtraction only, and the entry's conversion
    // runs beside that. In assembly rather than __builtin_floor, which code built for
    // any x86-64 (the default clones, the owners with no clones) expands into a longer
    // chain than floorBits'; %v gives the VEX form in functions built for AVX. The
    // check of the CPU is hoisted out of the loops.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    static __attribute__((always_inline)) inline bool canRoundDown() { return __builtin_cpu_supports("sse4.1"); }
    static __attribute__((always_inline)) inline T roundDown(T f) {
        T whole;
        if constexpr (sizeof(T) == 4) asm("%vroundss\t$9, %0, %d0" : "=x"(whole) : "0"(f));
        else asm("%vroundsd\t$9, %0, %d0" : "=x"(whole) : "0"(f));
        return whole;
    }
    // The entry of a floor's value, wrapping as floorBits: one too large for the
    // conversion, infinite or NaN gives the lowest integer, far outside the table.
    static __attribute__((always_inline)) inline FloorBits entryOf(T whole) {
        if constexpr (sizeof(T) == 4) return FloorBits(_mm_cvttss_si32(_mm_set_ss(whole)));
        else return FloorBits(_mm_cvttsd_si64(_mm_set_sd(whole)));
    }
#else
    // Never taken: splitAt keeps the added-constant floor.
    static constexpr bool canRoundDown() { return false; }
    static T roundDown(T f) { return f; }
    static FloorBits entryOf(T) { return 0; }
#endif

    template <bool inlineEnds = false>
    __attribute__((always_inline)) inline T oversampledStep(T h, T s, int ch) {
        return oversampledStep<inlineEnds>(h, s, ch, biasShift[ch]);
    }

    // oversampledStep on a bias shift u the caller holds, so that a caller stepping two
    // stages keeps it off memory between the half-steps.
    template <bool inlineEnds = false>
    __attribute__((always_inline)) inline T oversampledStep(T h, T s, int ch, T& u) {
        T P, D;
        plateRead<inlineEnds>(h, u, s, P, D);
        const T y = biasShiftLowpassOs.inline_process_1st_denorm(D - restDeviation, ch);
        const T E = idleReferenced(P);
        u = nextShift(y, E, bypassLowpassOs, bypassHighpassOs, quietCathodeOs, ch);
        return E;
    }

    template <bool inlineEnds = false>
    __attribute__((always_inline)) inline T pushPullRead(T gA, T gB, T s, int ch) {
        (void)ch;
        return (readNearBias<inlineEnds>(gA, 0) - readNearBias<inlineEnds>(gB, 0)) * s +
               (readNearBias<inlineEnds>(gA, 1) - readNearBias<inlineEnds>(gB, 1)) * (T(1) - s);
    }

    template <bool inlineEnds = false>
    inline T singlePentode(T a, T s, int ch) {
        const T g = inputChain(a, ch);
        const T w = g - biasShift[ch];
        // No idle reference: the coupling section carries the resting plate value,
        // and a single-ended stage draws its current at rest.
        const T P = readNearBias<inlineEnds>(w, 0) * s + readNearBias<inlineEnds>(w, 1) * (T(1) - s);
        biasShift[ch] = limitShift(cathodePath(bypassLowpass, bypassHighpass, quietCathode, P, ch));
        return -outputChain(P, ch);
    }

    // process_plate_follower_sag_new2_os of this stage on x and of stage b on xb, step
    // by step side by side; b's result in outB.
    template <bool inlineEnds = false>
    inline T pairedPlateFollowerOs(qwxcTube3& b, T x, T xb, T s, int ch, T& outB) {
        const T g = inputChain(x, ch);
        const T gb = b.inputChain(xb, ch);
        const T m = (prevGrid[ch] + g) * T(0.5);
        prevGrid[ch] = g;
        const T mb = (b.prevGrid[ch] + gb) * T(0.5);
        b.prevGrid[ch] = gb;
        const T h1 = upsampleFilter.inline_process_2nd_denorm(m, ch);
        const T hb1 = b.upsampleFilter.inline_process_2nd_denorm(mb, ch);
        const T h2 = upsampleFilter.inline_process_2nd_denorm(g, ch);
        const T hb2 = b.upsampleFilter.inline_process_2nd_denorm(gb, ch);
        // The shifts in locals: b's stores would otherwise send each through memory.
        T u = biasShift[ch], ub = b.biasShift[ch];
        const T out1 = -oversampledStep<inlineEnds>(h1, s, ch, u);
        const T outb1 = -b.template oversampledStep<inlineEnds>(hb1, s, ch, ub);
        const T out2 = -oversampledStep<inlineEnds>(h2, s, ch, u);
        const T outb2 = -b.template oversampledStep<inlineEnds>(hb2, s, ch, ub);
        biasShift[ch] = u;
        b.biasShift[ch] = ub;
        const T z1 = downsampleFilter.inline_process_2nd_denorm(out1, ch);
        const T zb1 = b.downsampleFilter.inline_process_2nd_denorm(outb1, ch);
        const T z2 = downsampleFilter.inline_process_2nd_denorm(out2, ch);
        const T zb2 = b.downsampleFilter.inline_process_2nd_denorm(outb2, ch);
        outB = b.outputChain((zb1 + zb2) * T(0.5), ch);
        return outputChain((z1 + z2) * T(0.5), ch);
    }

    // The cathode path on the plate signal v. A muted low-pass (both input coefficients
    // 0) at rest gives +0 for every finite v, and the high-pass at rest then +0 too; the
    // sections' steps are skipped while that lasts.
    static __attribute__((always_inline)) inline T cathodePath(Filter& lp, Filter& hp, bool& quiet, T v, int ch) {
        if (quiet) {
            if (__builtin_expect(v - v == T(0), 1)) return T(0);
            quiet = false;
        }
        return hp.inline_process_1st_denorm(lp.inline_process_1st_denorm(v, ch), ch);
    }

    // The shift that follows bias low-pass output y and plate signal E:
    // limitShift(cathodePath(E) - (restBias + y)). While the cathode path gives +0 that
    // is 0 - (restBias + y), which restBiasNegated - y gives bit for bit (y, a flushed
    // output, is never -0): one subtraction fewer on the chain to the next read.
    __attribute__((always_inline)) inline T nextShift(T y, T E, Filter& lp, Filter& hp, bool& quiet, int ch) {
        if (quiet && __builtin_expect(E - E == T(0), 1)) return limitShift(restBiasNegated - y);
        return limitShift(cathodePath(lp, hp, quiet, E, ch) - (restBias + y));
    }

#if defined(__SSE2__)
    // v as the low lane of a vector whose other lanes are left as they are: the scalar
    // min and max read only that lane, and zeroing the rest (as _mm_set_ss does) put an
    // insert on every stage's feedback chain. GCC needs an empty asm to leave them;
    // clang finds that by itself (and rejects the asm).
    static __m128 laneVectorOf(float);
    static __m128d laneVectorOf(double);
    using LaneVector = decltype(laneVectorOf(T()));
    static __attribute__((always_inline)) inline LaneVector inLowLane(T v) {
#if defined(__clang__)
        if constexpr (sizeof(T) == 4) return _mm_set_ss(v);
        else return _mm_set_sd(v);
#else
        LaneVector x;
        __asm__("" : "=x"(x) : "0"(v));
        return x;
#endif
    }
#endif

    // Grid offsets fed back from the signal stay within the table's span. A usable
    // record never comes near it; a hostile one whose feedback loop runs away would
    // otherwise read ever further outside the table until the output overflows.
    // A NaN gives the limit. For a limit of 0 or more (as build leaves it) the
    // single-instruction min and max give the nested compares' bits, zeros' signs too.
    inline T limitShift(T v) const {
#if defined(__SSE2__)
        // The limit loaded as a vector, its negation a sign flip there: no lane inserts.
        if constexpr (sizeof(T) == 4) {
            const __m128 l = _mm_load_ss(&shiftLimit);
            const __m128 m = _mm_min_ss(inLowLane(v), l);
            return _mm_cvtss_f32(_mm_max_ss(_mm_xor_ps(l, _mm_set_ss(-0.0f)), m));
        } else {
            const __m128d l = _mm_load_sd(&shiftLimit);
            const __m128d m = _mm_min_sd(inLowLane(v), l);
            return _mm_cvtsd_f64(_mm_max_sd(_mm_xor_pd(l, _mm_set_sd(-0.0)), m));
        }
#else
        return v < shiftLimit ? (v > -shiftLimit ? v : -shiftLimit) : shiftLimit;
#endif
    }

    bool build(float rate, const char** problem);
    void buildRow(int r, T A);
    void softClip(double* p);
    double plateCurrent(double x) const;
    void setupFilters(T A, T B, T C);
    void clearFilterStates();
    void settleAtRest(T s = T(1));
};

extern template class qwxcTube3<float, 0>;
extern template class qwxcTube3<double, 1>;
extern template class qwxcTube3<double, 1, false>;

// What the three-channel amplifiers of the Zov and Karvex line share: the pot
// taper, the output-level curve, channel selection by ids 180 to 182 and the
// per-channel knob fields. Their records hold the three channel flags at the
// same offsets; the Zov preamp takes the same record as the Zov amp.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include <emmintrin.h>

#include "Vorlance/VlxModule.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcTube3.h"
#include "circuits/qwxcUnitSection.h"
#include "filters/qwxFlush.h"
#include "filters/qwxcStageLanes.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxStorage/qwxRecordFields.h"

// The parameter rows both amplifiers share, in their order: the tone and gain
// knobs point at the fields of the channel a new module shows, then the master,
// the output level and the three channel selectors.
#define VLX_ZOVKARVEX_PARAMS(Record, stack, gain1, gain2)                                                          \
    vlxFloatParam(VLX_PARAM_BASS, offsetof(Record, stack.bass)),                                                   \
        vlxFloatParam(VLX_PARAM_MID, offsetof(Record, stack.mid)),                                                 \
        vlxFloatParam(VLX_PARAM_TREBLE, offsetof(Record, stack.treble)),                                           \
        vlxFloatParam(VLX_PARAM_AMP_BASS, offsetof(Record, stack.bass)),                                           \
        vlxFloatParam(VLX_PARAM_AMP_MID, offsetof(Record, stack.mid)),                                             \
        vlxFloatParam(VLX_PARAM_AMP_TREBLE, offsetof(Record, stack.treble)),                                       \
        vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(Record, gain1)),                                                  \
        vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(Record, gain2)),                                                  \
        vlxFloatParam(VLX_PARAM_DRIVE, offsetof(Record, master)),                                                  \
        vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(Record, outputAdjust)),                                     \
        vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(Record, outputAdjust)),                                 \
        vlxWithFlags(vlxBoolParam(zovkarvex::SELECT_ULTRA, offsetof(Record, channelUltra)), VLX_PARAM_SELECTOR),   \
        vlxWithFlags(vlxBoolParam(zovkarvex::SELECT_CRUNCH, offsetof(Record, channelCrunch)), VLX_PARAM_SELECTOR), \
        vlxWithFlags(vlxBoolParam(zovkarvex::SELECT_CLEAN, offsetof(Record, channelClean)), VLX_PARAM_SELECTOR)

namespace zovkarvex {

enum ChannelId { SELECT_ULTRA = 180, SELECT_CRUNCH = 181, SELECT_CLEAN = 182 };

// A pot position 0..10 (limited) through the taper base^(2(1 - x)).
inline double potTaper(double base, float position) {
    const double x = std::min(1.0, std::max(0.0, double(position) / 10.0));
    return std::exp(2.0 * std::log(base) * (1.0 - x));
}

// The output-adjust knob: unity gain at `unity`, 8.656 per neper.
inline double outputLevelGain(float v, float unity) { return std::exp(double(v - unity) / 8.656); }

// The channel the chain runs; all false until a selection is made.
struct RunChannel {
    bool cleanOn = false;
    bool crunchOn = false;
    bool ultraOn = false;
};

inline bool isChannelId(int id) { return id >= SELECT_ULTRA && id <= SELECT_CLEAN; }

// Selecting clears the other two flags; a false leaves no channel selected.
template <typename Record>
void selectChannel(Record& p, RunChannel& run, int id, bool on) {
    run = RunChannel{};
    boolxe* flags[3] = {&p.channelUltra, &p.channelCrunch, &p.channelClean};
    const int n = id - SELECT_ULTRA;
    for (int i = 0; i < 3; ++i)
        if (i != n) *flags[i] = false;
    *flags[n] = on;
    const bool set = *flags[n];
    (n == 0 ? run.ultraOn : n == 1 ? run.crunchOn : run.cleanOn) = set;
}

template <typename Record>
bool channelFlag(const Record& p, int id) {
    return id == SELECT_ULTRA    ? bool(p.channelUltra)
           : id == SELECT_CRUNCH ? bool(p.channelCrunch)
                                 : bool(p.channelClean);
}

// One knob with a field per channel (null where a channel has none).
struct ChannelFields {
    float32le* clean;
    float32le* crunch;
    float32le* ultra;
};

// Each channel whose flag is set takes the raw value.
template <typename Record>
void storeForChannel(const Record& p, const ChannelFields& f, float v) {
    if (p.channelClean && f.clean) *f.clean = v;
    if (p.channelCrunch && f.crunch) *f.crunch = v;
    if (p.channelUltra && f.ultra) *f.ultra = v;
}

// Clean, then Crunch, then Ultra overwrite the answer; with none it stays.
template <typename Record>
void readForChannel(const Record& p, const ChannelFields& f, float& v) {
    if (p.channelClean && f.clean) v = *f.clean;
    if (p.channelCrunch && f.crunch) v = *f.crunch;
    if (p.channelUltra && f.ultra) v = *f.ultra;
}

// The copies a channel knob's row stands for: each channel's field, the one the
// knob acts on now first (Ultra over Crunch over Clean, as a read answers). Any
// other row has its own field alone.
template <typename Record>
int channelCopies(const Record& p, const ChannelFields& f, char* own, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
    float32le* const order[3] = {f.ultra, f.crunch, f.clean};
    const bool on[3] = {bool(p.channelUltra), bool(p.channelCrunch), bool(p.channelClean)};
    int n = 0;
    for (int i = 0; i < 3 && n == 0; ++i)
        if (order[i] && on[i]) copies[n++] = reinterpret_cast<char*>(order[i]);
    for (int i = 0; i < 3; ++i)
        if (order[i] && (n == 0 || copies[0] != reinterpret_cast<char*>(order[i])))
            copies[n++] = reinterpret_cast<char*>(order[i]);
    if (n == 0) copies[n++] = own;
    return n;
}

// The tone-stack field of a tone id (1/244 bass, 2/245 middle, 3/246 treble).
template <typename Tonestack>
float32le* toneField(Tonestack& t, int id) {
    switch (id) {
        case 1:
        case 244: return &t.bass;
        case 2:
        case 245: return &t.mid;
        case 3:
        case 246: return &t.treble;
        default: return nullptr;
    }
}

inline bool isToneId(int id) { return (id >= 1 && id <= 3) || (id >= 244 && id <= 246); }

template <typename Record>
ChannelFields toneFields(Record& p, int id) {
    return {toneField(p.toneStackClean, id), toneField(p.toneStackCrunch, id), toneField(p.toneStackUltra, id)};
}

// The copies of a row's field: a tone knob's in each channel's tone stack, the two
// gain knobs' in the channels the owner names (gain1, gain2), any other row's own.
template <typename Record>
int rowCopies(Record& p, const VLX_PARAM& row, const ChannelFields& gain1, const ChannelFields& gain2,
              char* (&copies)[VLX_MAX_FIELD_COPIES]) {
    ChannelFields f{nullptr, nullptr, nullptr};
    if (isToneId(row.id)) f = toneFields(p, row.id);
    else if (row.id == VLX_PARAM_GAIN_1) f = gain1;
    else if (row.id == VLX_PARAM_GAIN_2) f = gain2;
    return channelCopies(p, f, reinterpret_cast<char*>(&p) + row.offset, copies);
}

// The stored selection again, from fresh run-time flags: a record without a
// channel runs as none, never on a selection left from before.
template <typename Module, typename Record>
void replayChannel(Module& m, Record& p, RunChannel& run) {
    run = RunChannel{};
    if (p.channelClean) m.paramToCore(int(SELECT_CLEAN), true);
    if (p.channelCrunch) m.paramToCore(int(SELECT_CRUNCH), true);
    if (p.channelUltra) m.paramToCore(int(SELECT_ULTRA), true);
}

// The sanitised pots of a tone-stack record into a running tone stack.
template <typename Tonestack, typename Set>
void copyPots(Tonestack& t, const Set& s) {
    t.record.bass = float(s.bass);
    t.record.mid = float(s.mid);
    t.record.treble = float(s.treble);
    t.recalculate();
}

// A tube record's fields over its template; KEEP leaves the template's value.
constexpr float KEEP = __builtin_nanf("");
struct TubeValues {
    float vpp, plateLoad, rk, ck, rg, co, att;
};

template <typename Set>
void setTube(Set& t, const TubeValues& v) {
    t.vpp = v.vpp, t.plateLoad = v.plateLoad, t.rk = v.rk;
    if (!std::isnan(v.ck)) t.ck = v.ck;
    if (!std::isnan(v.rg)) t.rg = v.rg;
    if (!std::isnan(v.co)) t.couplingFreq = v.co;
    if (!std::isnan(v.att)) t.attenuationDb = v.att;
}

// V1A to V3B from their template and the model's values.
template <typename Tube, typename Record>
void writePreampTubes(Record& p, const TubeValues (&values)[6]) {
    TUBE_SET* preamp[6] = {&p.tubeV1A, &p.tubeV1B, &p.tubeV2A, &p.tubeV2B, &p.tubeV3A, &p.tubeV3B};
    for (int n = 0; n < 6; ++n) {
        Tube::loadTemplate(1, *preamp[n]);
        setTube(*preamp[n], values[n]);
    }
}

// Clean, Crunch and Ultra tone stacks: bass, middle and treble, then the models.
template <typename Record>
void writeToneStacks(Record& p, const float (&pots)[3][3], const int (&models)[3]) {
    TONESTACK_SET* stacks[3] = {&p.toneStackClean, &p.toneStackCrunch, &p.toneStackUltra};
    for (int n = 0; n < 3; ++n) {
        stacks[n]->bass = pots[n][0];
        stacks[n]->mid = pots[n][1];
        stacks[n]->treble = pots[n][2];
    }
    for (int n = 0; n < 3; ++n) stacks[n]->model = models[n];
}

// The model's rate, its signal levels and supply, every tube on the supply's dip,
// the stages in chain order with the inverter's halves joined, then the three
// tone stacks.
template <typename Model, typename Record>
void setupStages(Model& m, Record& p, float sr) {
    using T = decltype(m.rate);
    const T rate = T(sr);
    m.rate = rate;
    m.io.samplerate = sr;
    m.io.refresh(&p.signalIO);
    m.supply.setup(rate, &p.powerSupply);

    const float dip = m.supply.getDipVoltage();
    TUBE_SET* tubes[9] = {&p.tubeV1A, &p.tubeV1B,         &p.tubeV2A,         &p.tubeV2B,   &p.tubeV3A,
                          &p.tubeV3B, &p.tubeLtpPositive, &p.tubeLtpNegative, &p.tubeOutput};
    for (TUBE_SET* t : tubes) t->sagRatio = dip;
    m.v1a.setup(sr, &p.tubeV1A);
    m.v1b.setup(sr, &p.tubeV1B);
    decltype(&m.v2a) stages[4] = {&m.v2a, &m.v2b, &m.v3a, &m.v3b};
    for (int n = 0; n < 4; ++n) stages[n]->setup(sr, tubes[n + 2]);
    vlxSetupPushPullTubes(sr, m.ltpPositive, m.ltpNegative, m.outputTube, p.tubeLtpPositive, p.tubeLtpNegative,
                          p.tubeOutput);

    m.toneClean.setup(rate, &p.toneStackClean);
    m.toneCrunch.setup(rate, &p.toneStackCrunch);
    m.toneUltra.setup(rate, &p.toneStackUltra);
}

// The transformer on the supply, and the loop gain that makes the feedback
// nominal: scale x amount over the output and inverter gains (0 counts as 1).
template <typename Model, typename Record, typename T>
void setupLoop(Model& m, Record& p, T rate, float scale) {
    m.transformer.setup(rate, &p.outputTransformer, false, m.supply.getEffectivness());
    m.feedbackGain =
        vlxNominalFeedbackGain(m.outputTube, m.ltpPositive, m.ltpNegative, scale, float(p.negativeFeedback));
    m.feedback[0] = m.feedback[1] = 0;
}

// The output stage's sample o drains the supply and passes the transformer, which
// leaves the next feedback value; the transformer's output, before the signal
// levels' output filters and the output gain.
template <typename Model, typename T>
inline T drainAndTransform(Model& m, T o, int c, T tap) {
    m.supply.drain(o, c);
    m.supply.recharge(c);
    // A bypassed transformer writes no feedback: the loop then carries none.
    T fb = 0;
    const T h = qwxFlush(m.transformer.process(o, c, tap, fb));
    m.feedback[c] = qwxFlush(fb * m.feedbackGain);
    return h;
}

// A triode's grid filters as locals over a run of samples: the steps of
// process_triode before its plate, with its input flush.
template <typename U, int q, bool inputLast = std::is_same<U, double>::value>
struct TriodeGrid {
    using Tube = qwxcTube3<U, q, inputLast>;
    typename Tube::Filter::Section character;
    typename Tube::Filter::FirstSection shelf, miller;
    TriodeGrid(const Tube& t, int c)
        : character(t.characterIn.section(c)),
          shelf(t.bypassShelf.firstSection(c)),
          miller(t.millerFilter2.firstSection(c)) {}
    inline U operator()(U x) { return miller(shelf(character(qwxFlush(x)))); }
    void put(Tube& t, int c) const {
        t.characterIn.put(character, c);
        t.bypassShelf.put(shelf, c);
        t.millerFilter2.put(miller, c);
    }
};

// Three single-precision triode stages' oversampled steps (process_triode_os) side by
// side in lanes 0 to 2 of one vector (lane 3 repeats lane 2 and is dropped), for an
// owner whose three stages run on different samples of one pipeline step: the step
// is long and the three then cost about one. Each lane rounds as the stage's own
// step does (the same terms in the same order, the same flushes; a unit first
// coefficient's multiply gives the unit step's bits), and the state sits in locals
// over a run of samples: the same bits. A read off a table's in-entry reach goes
// through the stage's own read.
class OsTriodeLanes : private qwxcStageLanes {
public:
    typedef qwxcTube3<float, 0> Tube;
    typedef qwxcGenfilter<float, 0> Filter;
    typedef qwxcStageLanes::V V;
    typedef qwxcStageLanes::M M;
    typedef uint32_t U __attribute__((vector_size(16)));
    enum { LUT_SIZE = Tube::LUT_SIZE };

    // Whether the lanes can take the stages now: each has its resting output and pairs.
    static bool ready(Tube* const (&t)[3]) {
        for (const Tube* s : t)
            if (!s->idleKnown || !s->lut.pairs(0) || !s->lut.pairs(1) || !s->lut.rowPointers[0] ||
                !s->lut.rowPointers[1])
                return false;
        return true;
    }

    OsTriodeLanes(Tube* const (&t)[3], int channel, float s) : ch(channel) {
        for (int j = 0; j < 3; ++j) tube[j] = t[j];
        for (int j = 0; j < 4; ++j) {
            const Tube& u = at(j);
            for (int r = 0; r < 2; ++r) {
                pairs[r][j] = u.lut.pairs(r);
                fraction[r][j] = u.biasFraction[r];
                entry[r][j] = u.biasEntry[r];
                clip[r][j] = u.clipGrid[r];
                lineAt[r][j] = u.lineAtBias[r];
                linePerVolt[r][j] = u.lineSlopePerVolt[r];
            }
            for (int r = 0; r < 2; ++r) {
                start[r][j] = u.lut.rowPointers[r][0];
                end[r][j] = u.lut.rowPointers[r][LUT_SIZE - 1];
            }
            for (int r = 0; r < 2; ++r) gridAt[r][j] = u.gridBias[r][0];
            tableLo[j] = u.lut.lo;
            lowerSlope[j] = u.lut.lowerSlope;
            upperSlope[j] = u.lut.upperSlope;
            invStep[j] = u.lut.invStep;
            divider[j] = u.feedbackDivider;
            invGain[j] = u.invStageGain;
            restBias[j] = u.restBias;
            restDeviation[j] = u.restDeviation;
            limit[j] = u.shiftLimit;
            idle[j] = u.idleOutput;
            quiet[j] = u.quietCathodeOs ? -1 : 0;
            shift[j] = u.biasShift[ch];
            prev[j] = u.prevGrid[ch];
        }
        blend = V{s, s, s, s};
        const float s1 = 1.0f - s;
        blend1 = V{s1, s1, s1, s1};
        load(characterIn, &Tube::characterIn);
        load(shelf, &Tube::bypassShelf);
        load(miller, &Tube::millerFilter2);
        load(up, &Tube::upsampleFilter);
        load(bias, &Tube::biasShiftLowpassOs);
        load(low, &Tube::bypassLowpassOs);
        load(high, &Tube::bypassHighpassOs);
        load(down, &Tube::downsampleFilter);
        load(coupling, &Tube::couplingFilter);
        load(characterOut, &Tube::characterOut);
        load(top, &Tube::topLowpass);
    }

    // Writes the stages' state back.
    void store() const {
        for (int j = 0; j < 3; ++j) {
            Tube& u = *tube[j];
            u.quietCathodeOs = quiet[j] != 0;
            u.biasShift[ch] = shift[j];
            u.prevGrid[ch] = prev[j];
        }
        put(characterIn, &Tube::characterIn);
        put(shelf, &Tube::bypassShelf);
        put(miller, &Tube::millerFilter2);
        put(up, &Tube::upsampleFilter);
        put(bias, &Tube::biasShiftLowpassOs);
        put(low, &Tube::bypassLowpassOs);
        put(high, &Tube::bypassHighpassOs);
        put(down, &Tube::downsampleFilter);
        put(coupling, &Tube::couplingFilter);
        put(characterOut, &Tube::characterOut);
        put(top, &Tube::topLowpass);
    }

    // One sample of each stage: x[j] in, the stage's process_triode_os value out.
    __attribute__((always_inline)) inline void step(float (&x)[3]) {
        Step t;
        enter(t, x);
        plateFirst(t);
        plateSecond(t);
        leave(t, x);
    }

    // step in four parts, for an owner that places independent work between them.
    struct Step {
        V h1, h2, o1, o2;
    };
    __attribute__((always_inline)) inline void enter(Step& t, const float (&x)[3]) {
        V v = flush(V{x[0], x[1], x[2], x[2]});
        v = second(characterIn, v);
        v = first(shelf, v, on());
        const V g = first(miller, v, on());
        const V m = (prev + g) * V{0.5f, 0.5f, 0.5f, 0.5f};
        prev = g;
        t.h1 = second(up, m);
        t.h2 = second(up, g);
    }
    __attribute__((always_inline)) inline void plateFirst(Step& t) { t.o1 = -plate(t.h1); }
    __attribute__((always_inline)) inline void plateSecond(Step& t) { t.o2 = -plate(t.h2); }
    __attribute__((always_inline)) inline void leave(const Step& t, float (&x)[3]) {
        const V z1 = second(down, t.o1);
        const V z2 = second(down, t.o2);
        V y = first(coupling, (z1 + z2) * V{0.5f, 0.5f, 0.5f, 0.5f}, on());
        y = second(characterOut, y);
        second(top, y);
        x[0] = y[0], x[1] = y[1], x[2] = y[2];
    }

private:
    static inline M on() { return M{-1, -1, -1, -1}; }

    const Tube& at(int j) const { return *tube[j < 3 ? j : 2]; }

    // Lanes 0 to 2 are the stages', lane 3 repeats lane 2.
    template <typename F>
    void load(F& f, Filter Tube::*which) const {
        qwxcStageLanes::load(f, [&](int j) -> const Filter& { return at(j).*which; }, ch);
    }
    template <typename F>
    void put(const F& f, Filter Tube::*which) const {
        qwxcStageLanes::put(f, [&](int j) -> Filter& { return tube[j]->*which; }, ch, 3, 1);
    }

    // The stage's oversampledStep in each lane.
    __attribute__((always_inline)) inline V plate(V h) {
        const V w = h - shift;
        V R0 = rows(w, 0);
        V R1 = rows(w, 1);
        R0 = R0 - (V)((M)((h - clip[0]) * divider) & (M)(h > clip[0]));
        R1 = R1 - (V)((M)((h - clip[1]) * divider) & (M)(h > clip[1]));
        const V P = R0 * blend + R1 * blend1;
        const V D =
            (P - ((lineAt[0] + linePerVolt[0] * w) * blend + (lineAt[1] + linePerVolt[1] * w) * blend1)) * invGain;
        const V I = restBias + first(bias, D - restDeviation, on());
        const V E = P - idle;
        // A muted cathode path meeting a plate signal that is not finite wakes.
        quiet = quiet & (M)((E - E) == V{0, 0, 0, 0});
        const M live = ~quiet;
        const V K = (V)((M)first(high, first(low, E, live), live) & live);
        const V v = K - I;
        const V t = pick((M)(v > -limit), v, -limit);
        shift = pick((M)(v < limit), t, limit);
        return E;
    }

    // Each lane's read of row r at its grid offset dv: the stage's readNearBias, its
    // rows' straight ends (which a loud signal reaches often) taken in the lanes too.
    __attribute__((always_inline)) inline V rows(V dv, int r) const {
        const V f = fraction[r] + dv * invStep;
        const float magic = 12582912.0f;
        const V sum = f + V{magic, magic, magic, magic};
        const V rounded = sum - V{magic, magic, magic, magic};
        int32_t mb;
        std::memcpy(&mb, &magic, sizeof mb);
        // In unsigned lanes, which wrap: far off or NaN, the bits are anything.
        const M whole = (M)(((U)sum - U{uint32_t(mb), uint32_t(mb), uint32_t(mb), uint32_t(mb)}) + (U)(f < rounded));
        const V frac = f - __builtin_convertvector(whole, V);
        const M i = (M)((U)entry[r] + (U)whole);
        const unsigned last = LUT_SIZE - 2;
        const M inTable = (M)((U)i <= U{last, last, last, last});
        if (__builtin_expect((_mm_movemask_ps((__m128)inTable) & 7) != 7, 0)) {
            // Within the table's reach of the bias, the rows' straight ends from it.
            const float lo = 1 - LUT_SIZE, hi = LUT_SIZE;
            const M near = (M)(f >= V{lo, lo, lo, lo}) & (M)(f < V{hi, hi, hi, hi});
            // Farther off, the row's whole-table read of the grid volts: NaN takes its lower end.
            const float lastEntry = LUT_SIZE - 1;
            const V u = (gridAt[r] + dv - tableLo) * invStep;
            const M farBelow = ~(M)(u >= V{0, 0, 0, 0});
            const M farAbove = (M)(u >= V{lastEntry, lastEntry, lastEntry, lastEntry});
            if ((_mm_movemask_ps((__m128)(near | farBelow | farAbove)) & 7) != 7) return rowsApart(dv, r);
            const V far = pick(farBelow, start[r] + u * lowerSlope,
                               end[r] + (u - V{lastEntry, lastEntry, lastEntry, lastEntry}) * upperSlope);
            const M below = i < M{0, 0, 0, 0};
            const int e = LUT_SIZE - 1;
            const V lower = start[r] + (__builtin_convertvector(i, V) + frac) * lowerSlope;
            const V upper = end[r] + (__builtin_convertvector((M)((U)i - U{uint32_t(e), uint32_t(e), uint32_t(e), uint32_t(e)}), V) + frac) * upperSlope;
            const M at = i & inTable;
            return pick(near, pick(inTable, read(at, frac, r), pick(below, lower, upper)), far);
        }
        return read(i, frac, r);
    }

    // Each lane's pair (entry, rise) at entry i as one 64-bit load, and the rise's share.
    __attribute__((always_inline)) inline V read(M i, V frac, int r) const {
        const float* const* p = pairs[r];
        const __m128 ab = _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(reinterpret_cast<const double*>(p[0] + 2 * i[0])),
                                                     reinterpret_cast<const double*>(p[1] + 2 * i[1])));
        const __m128 cc = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p[2] + 2 * i[2])));
        const V q0 = (V)_mm_shuffle_ps(ab, cc, 0x08);
        const V q1 = (V)_mm_shuffle_ps(ab, cc, 0x5d);
        return q0 + q1 * frac;
    }

    // The stage's own reads, lane by lane, for what the lanes do not take.
    __attribute__((noinline, cold)) V rowsApart(V dv, int r) const {
        V out;
        for (int j = 0; j < 4; ++j) out[j] = at(j).readRow(dv[j], r);
        return out;
    }

    Tube* tube[3];
    const int ch;
    const float* pairs[2][4] = {};
    V fraction[2], clip[2], lineAt[2], linePerVolt[2], start[2], end[2], gridAt[2];
    M entry[2];
    V tableLo, lowerSlope, upperSlope, invStep, divider, invGain, restBias, restDeviation, limit, idle, blend, blend1;
    M quiet;
    V shift, prev;
    First shelf, miller, bias, low, high, coupling;
    Second characterIn, up, down, characterOut, top;
};

// Two double-precision triode stages' steps after their grid filters
// (triodeFromGrid) side by side in the two lanes of one vector, for an owner whose
// two stages run on different samples of one pipeline step. Each lane rounds as the
// stage's own step does (the same terms in the same order, the same flushes; a unit
// first coefficient's multiply gives the unit step's bits), and the state sits in
// locals over a run of samples: the same bits. A read off a table's in-entry reach
// goes through the stage's own read.
// inputLast is the order of the stages' sums, as their qwxcTube3's.
template <bool inputLast>
class TriodePairLanes : private qwxcStageLanesOf<double, inputLast> {
    typedef qwxcStageLanesOf<double, inputLast> Lanes;
    using Lanes::band;
    using Lanes::first;
    using Lanes::pick;
    using Lanes::second;

public:
    typedef qwxcTube3<double, 1, inputLast> Tube;
    typedef typename Lanes::Filter Filter;
    typedef typename Lanes::V V;
    typedef typename Lanes::M M;
    typedef typename Lanes::First First;
    typedef typename Lanes::Second Second;
    typedef uint64_t U __attribute__((vector_size(16)));
    enum { LUT_SIZE = Tube::LUT_SIZE };

    static bool ready(const Tube& a, const Tube& b) {
        for (const Tube* t : {&a, &b})
            if (!t->idleKnown || !t->lut.pairs(0) || !t->lut.pairs(1)) return false;
        return true;
    }

    TriodePairLanes(Tube& a, Tube& b, int channel, double s) : ch(channel) {
        tube[0] = &a, tube[1] = &b;
        for (int j = 0; j < 2; ++j) {
            const Tube& u = *tube[j];
            for (int r = 0; r < 2; ++r) {
                pairs[r][j] = u.lut.pairs(r);
                fraction[r][j] = u.biasFraction[r];
                // The in-entry reach of f: floor(f) + entry within 0 .. LUT_SIZE - 2.
                fromF[r][j] = double(-u.biasEntry[r]);
                toF[r][j] = double(LUT_SIZE - 1 - u.biasEntry[r]);
                nearBase[r][j] = uint64_t(int64_t(u.biasEntry[r])) - magicBits();
                clip[r][j] = u.clipGrid[r];
                lineAt[r][j] = u.lineAtBias[r];
                linePerVolt[r][j] = u.lineSlopePerVolt[r];
            }
            invStep[j] = u.lut.invStep;
            divider[j] = u.feedbackDivider;
            invGain[j] = u.invStageGain;
            restBias[j] = u.restBias;
            restDeviation[j] = u.restDeviation;
            limit[j] = u.shiftLimit;
            idle[j] = u.idleOutput;
            quiet[j] = u.quietCathode ? -1 : 0;
            shift[j] = u.biasShift[ch];
        }
        blend = V{s, s};
        const double s1 = 1.0 - s;
        blend1 = V{s1, s1};
        load(bias, &Tube::biasShiftLowpass);
        load(low, &Tube::bypassLowpass);
        load(high, &Tube::bypassHighpass);
        load(coupling, &Tube::couplingFilter);
        load(characterOut, &Tube::characterOut);
        load(top, &Tube::topLowpass);
    }

    void store() const {
        for (int j = 0; j < 2; ++j) {
            Tube& u = *tube[j];
            u.quietCathode = quiet[j] != 0;
            u.biasShift[ch] = shift[j];
        }
        put(bias, &Tube::biasShiftLowpass);
        put(low, &Tube::bypassLowpass);
        put(high, &Tube::bypassHighpass);
        put(coupling, &Tube::couplingFilter);
        put(characterOut, &Tube::characterOut);
        put(top, &Tube::topLowpass);
    }

    // Grid signals ga and gb in, each stage's triodeFromGrid value out.
    __attribute__((always_inline)) inline void step(double ga, double gb, double& ya, double& yb) {
        leave(plate(ga, gb), ya, yb);
    }

    // step in two parts: the plate and the cathode path, then the coupling filters.
    __attribute__((always_inline)) inline V plate(double ga, double gb) {
        const V g = {ga, gb};
        const V w = g - shift;
        V R0 = rows(w, 0);
        V R1 = rows(w, 1);
        R0 = R0 - band((V)(M)(g > clip[0]), (g - clip[0]) * divider);
        R1 = R1 - band((V)(M)(g > clip[1]), (g - clip[1]) * divider);
        const V P = R0 * blend + R1 * blend1;
        const V D =
            (P - ((lineAt[0] + linePerVolt[0] * w) * blend + (lineAt[1] + linePerVolt[1] * w) * blend1)) * invGain;
        const V I = restBias + first(bias, D - restDeviation, on());
        const V E = P - idle;
        // A muted cathode path meeting a plate signal that is not finite wakes.
        quiet = quiet & (M)((E - E) == V{0, 0});
        const M live = ~quiet;
        const V K = band((V)live, first(high, first(low, E, live), live));
        const V v = K - I;
        const V t = pick((M)(v > -limit), v, -limit);
        shift = pick((M)(v < limit), t, limit);
        return E;
    }
    __attribute__((always_inline)) inline void leave(V E, double& ya, double& yb) {
        V y = first(coupling, E, on());
        y = second(characterOut, y);
        second(top, y);
        ya = -y[0];
        yb = -y[1];
    }

private:
    static inline M on() { return M{-1, -1}; }
    static uint64_t magicBits() {
        const double magic = 6755399441055744.0;
        uint64_t b;
        std::memcpy(&b, &magic, sizeof b);
        return b;
    }

    template <typename F>
    void load(F& f, Filter Tube::*which) const {
        Lanes::load(f, [&](int j) -> const Filter& { return tube[j]->*which; }, ch);
    }
    template <typename F>
    void put(const F& f, Filter Tube::*which) const {
        Lanes::put(f, [&](int j) -> Filter& { return tube[j]->*which; }, ch);
    }

    // Each lane's readNearBias of row r at grid offset dv.
    __attribute__((always_inline)) inline V rows(V dv, int r) const {
        const V f = fraction[r] + dv * invStep;
        const M inTable = (M)(f >= fromF[r]) & (M)(f < toF[r]);
        if (__builtin_expect(_mm_movemask_pd((__m128d)inTable) != 3, 0)) return rowsApart(dv, r);
        const double magic = 6755399441055744.0;
        const V sum = f + V{magic, magic};
        const V rounded = sum - V{magic, magic};
        const M up = (M)(f < rounded);
        // The whole entries, exact here: f - floor(f) as the stage takes it.
        const V frac = f - (rounded - band((V)up, V{1.0, 1.0}));
        const U i = ((U)sum + nearBase[r]) + (U)up;
        const double* const* p = pairs[r];
        const __m128d a = _mm_loadu_pd(p[0] + 2 * i[0]);
        const __m128d b = _mm_loadu_pd(p[1] + 2 * i[1]);
        const V q0 = (V)_mm_unpacklo_pd(a, b);
        const V q1 = (V)_mm_unpackhi_pd(a, b);
        return q0 + q1 * frac;
    }

    __attribute__((noinline, cold)) V rowsApart(V dv, int r) const {
        V out;
        for (int j = 0; j < 2; ++j) out[j] = tube[j]->readRow(dv[j], r);
        return out;
    }

    Tube* tube[2];
    const int ch;
    const double* pairs[2][2] = {};
    V fraction[2], fromF[2], toF[2], clip[2], lineAt[2], linePerVolt[2];
    U nearBase[2];
    V invStep, divider, invGain, restBias, restDeviation, limit, idle, blend, blend1;
    M quiet;
    V shift;
    First bias, low, high, coupling;
    Second characterOut, top;
};

// Stages over samples 0..n-1 as a pipeline: stage j takes sample i at step i + j,
// so the stages of one step work on different samples and their serial chains
// overlap, while each stage still takes its samples in order. A stage reads and
// writes only its own sample's slots.
template <typename... Stage>
inline void pipeline(int n, Stage&&... stages) {
    constexpr int depth = int(sizeof...(Stage));
    for (int step = 0; step < n + depth - 1; ++step) {
        int i = step;
        (
            [&] {
                if (i >= 0 && i < n) stages(i);
                --i;
            }(),
            ...);
    }
}

// An input sample that is NaN or infinite becomes silence: it would otherwise stay
// in the filter states of a chain whose record is hostile.
template <typename T>
inline T finiteOrZero(T x) {
    return std::fabs(x) <= std::numeric_limits<T>::max() ? x : T(0);
}

// The circuit board of the tweak dialog, column by column.
struct TweakColumn {
    tweakModuleDialog* d;
    void next() { d->currentColumn++; }
    void arrow() { d->addTweak("tweak_arrow_right.png", "", -1, -1); }
    void picture(const char* file, const char* caption) { d->addTweak(file, caption, -1, -1); }
};

// The board from the master volume on: the inverter, the output stage, the supply,
// the transformer, the feedback and the signal levels.
template <typename Model, typename Record>
void tweakPowerSection(TweakColumn& col, Model& m, Record& p) {
    col.picture("tweak_gain.png", "Master Volume");
    col.next();
    vlxTweakLtpPair(col.d, p.tubeLtpPositive, &m.ltpPositive, p.tubeLtpNegative, &m.ltpNegative);
    vlxTweakOutputStage(col.d, p.tubeOutput, &m.outputTube, p.powerSupply, &m.supply, p.outputTransformer);
    col.d->addTweak(&p.negativeFeedback);
    col.d->addTweak(&p.signalIO, &m.io);
}

}  // namespace zovkarvex

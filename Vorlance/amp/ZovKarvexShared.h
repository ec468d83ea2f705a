// What the three-channel amplifiers of the Zov and Karvex line share: the pot
// taper, the output-level curve, channel selection by ids 180 to 182 and the
// per-channel knob fields. Their records hold the three channel flags at the
// same offsets; the Zov preamp takes the same record as the Zov amp.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxFlush.h"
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
template <typename U, int q>
struct TriodeGrid {
    using Tube = qwxcTube3<U, q>;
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

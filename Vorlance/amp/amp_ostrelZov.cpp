/*
 * Runs a three-channel tube amplifier as one template, ZovModel, whose flag P selects between two
 * modules with slightly different stages, bias and panel. Settings live in the preset:
 * writeDefaults fills it, OnParamToCore writes knob moves to it and then updates a coefficient
 * directly or through applyParams, which serves just the channel that is running. OnPrepare must
 * come before audio, because it sizes the stages, settles the tubes, replays the channel and
 * derives the coefficients again. processSamples then takes one audio channel at a time through
 * chainChunk, where run picks the Clean or the lead branch before both meet at V3B. The supply's
 * taps and the feedback value tie each sample to the one before it, so the samples cannot be
 * reordered or run in parallel.
 */
#include "Vorlance/amp/amp_ostrelZov.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "Vorlance/amp/ZovKarvexPanels.h"
#include "filters/qwxFlush.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxMath.h"
#include "qwxStorage/qwxTargetClones.h"

using namespace zovkarvex;

template <typename T, int k, bool P>
ZovModel<T, k, P>::ZovModel(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record.

namespace {

// V1A to V3B; the inverter halves and the output stage follow in writeDefaults.
const TubeValues preampTubes[6] = {
    {340, 150, 1.5f, 22, 50, 15, KEEP}, {340, 100, 1.5f, 0.47f, 50, 140, KEEP}, {340, 150, 1.5f, 22, 1, 20, KEEP},
    {340, 100, 1.5f, 22, 260, 80, -4},  {340, 100, 1.5f, 22, 1, 5, KEEP},       {340, 100, 1.5f, 0.01f, 1, 30, 0},
};

}  // namespace

// Each record is loaded from a template first and then overridden field by field, so an override
// placed ahead of its loadTemplate call would be lost. A new module starts on Ultra, the one
// channel flag set to true.
template <typename T, int k, bool P>
void ZovModel<T, k, P>::writeDefaults() {
    PRESET_AMP_OSTRELZOV& p = this->preset;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 0.2f;
    p.presetFlag = true;
    p.channelUltra = true;
    p.outputAdjust = 0.0f;
    p.channelClean = false;
    p.channelCrunch = false;
    p.master = 10.0f;
    p.gainClean = 10.0f;
    p.gainFirstCrunch = p.gainFirstUltra = p.gainSecondCrunch = p.gainSecondUltra = 5.0f;
    p.fatUltra = true;
    p.fatCrunch = true;

    using Tube = qwxcTube3<T, k>;
    writePreampTubes<Tube>(p, preampTubes);
    // Both inverter halves share these values. They differ just in what follows the loop: plate
    // load 82 against 100, coupling frequency 19.5 against 10.5, and a dynamic bias cleared on the
    // positive half.
    for (TUBE_SET* t : {&p.tubeLtpPositive, &p.tubeLtpNegative}) {
        Tube::loadTemplate(1, *t);
        t->cathodeUnbypassed = true;
        t->clipSoftness = 1.0f;
        t->attenuationDb = -12.0f;
        t->vpp = 480.0f, t->rk = 1.0f, t->rg = 27.0f;
    }
    p.tubeLtpPositive.plateLoad = 82.0f, p.tubeLtpPositive.couplingFreq = 19.5f;
    p.tubeLtpPositive.dynBiasAmount = 0.0f;
    p.tubeLtpNegative.plateLoad = 100.0f, p.tubeLtpNegative.couplingFreq = 10.5f;
    Tube::loadTemplate(15, p.tubeOutput);
    setTube(p.tubeOutput, {480, 4, 0, 0.01f, KEEP, KEEP, KEEP});
    p.tubeOutput.classAB = P ? 0.25f : 0.99f;
    p.tubeOutput.mode = 2;

    writeToneStacks(p, {{10, 7, 10}, {10, 6, 10}, {10, 6, 10}}, {17, 16, 15});

    qwxcPowerSupply<T, k>::loadTemplate(4, p.powerSupply);
    p.powerSupply.capacitor = 5.0f;
    qwxcTransformer<T, k>::loadTemplate2(0.5f, p.outputTransformer);
    p.presence = 5.0f;
    p.resonance = 10.0f;
    p.negativeFeedback = 1.0f;
    qwxcDiodeGate<T, k>::loadTemplate(&p.noiseGate, -1);
    p.noiseGate.potPosition = 3.0f;
    converger.loadTemplate(&p.harmonicConverger);
}

// ---- Parameters.

template <typename T, int k, bool P>
void ZovModel<T, k, P>::resonanceShelf(float v, double& freq, double& dB) {
    // The shelf's corner and gain both follow from the tapered pot factor r, so the two must be
    // set together. R is the pot's part h in parallel with 39000, whose reciprocal is the constant
    // added here: r = 1 gives about 37536. When h is 0 the formula would divide by zero, so R
    // becomes 1; the corner then hardly matters, as the table gives 0 dB there.
    const double r = potTaper(0.05, v);
    const double h = 1000000.0 * r;
    const double R = h > 0 ? 1.0 / (1.0 / h + 2.5641026e-5) : 1.0;
    freq = 1.0 / (std::max(R, 1e-12) * QWX_TWO_PI_7 * 6.8e-9) * 0.1 * 0.7;
    // The shelf's gain against the pot factor, by falling factor.
    static const double table[4][2] = {{1.0, -17.0}, {0.5, -12.0}, {0.25, -6.5}, {0.0, 0.0}};
    if (r >= table[0][0]) {
        dB = table[0][1];
        return;
    }
    if (r <= table[3][0]) {
        dB = table[3][1];
        return;
    }
    // Linear interpolation between the two rows around r. For r = 0.75 the search stops at row 1,
    // w = (0.75 - 0.5) / 0.5 = 0.5, and dB = -17 * 0.5 - 12 * 0.5 = -14.5. The early returns keep
    // r strictly between 0 and 1, so the search ends at row 3 at the latest and row i - 1 exists.
    int i = 1;
    while (table[i][0] > r) ++i;
    const double w = (r - table[i][0]) / (table[i - 1][0] - table[i][0]);
    dB = table[i - 1][1] * w + table[i][1] * (1.0 - w);
}

// Tone and channel ids are handled ahead of the switch and end in applyParams, as do the cases
// that break. The cases that return 1 on their own set a coefficient that all channels share,
// which applyParams does not touch. The preset keeps v as it came, while the coefficients set here
// are computed from s. An unknown id returns 0 and changes nothing.
template <typename T, int k, bool P>
int ZovModel<T, k, P>::OnParamToCore(int id, float v, int, bool b) {
    PRESET_AMP_OSTRELZOV& p = this->preset;
    const float s = qwxfield::sanitizeSilently(v);
    if (isToneId(id)) {
        storeForChannel(p, toneFields(p, id), v);
        applyParams();
        return 1;
    }
    if (isChannelId(id)) {
        selectChannel(p, run, id, b);
        applyParams();
        return 1;
    }
    switch (id) {
        case VLX_PARAM_GAIN_1: storeForChannel(p, {&p.gainClean, &p.gainFirstCrunch, &p.gainFirstUltra}, v); break;
        case VLX_PARAM_GAIN_2: storeForChannel(p, {nullptr, &p.gainSecondCrunch, &p.gainSecondUltra}, v); break;
        // The switch is stored just for the lead channel that is active; on Clean neither flag
        // changes.
        case FAT_SWITCH:
            if (p.channelUltra) p.fatUltra = b;
            if (p.channelCrunch) p.fatCrunch = b;
            break;
        case VLX_PARAM_DRIVE:
            p.master = v;
            masterGain = T(potTaper(0.3, s));
            return 1;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL:
            p.outputAdjust = v;
            outputGain = T(outputLevelGain(s, 55.0f));
            return 1;
        case VLX_PARAM_NOISE_CONTROL:
            p.noiseGate.potPosition = v;
            // A drag sets the gate up once per new value.
            if (float(noiseGate.record.potPosition) != s) {
                // Starting from the gate's live record keeps its other fields as they are, so the
                // drag changes the pot position alone.
                DIODEGATE_SET copy = noiseGate.record;
                copy.potPosition = s;
                noiseGate.setup(noiseGate.sampleRate, &copy);
            }
            return 1;
        case VLX_PARAM_AMP_PRESENCE: {
            p.presence = v;
            // The pot is read from its far end: a knob at 7 enters the taper as 3. The factors 10
            // and 0.1 cancel, which leaves a coefficient of 1 - t.
            const double t = potTaper(0.1, 10.0f - s);
            presenceCoeff = T((1.0 - t) * 10.0 * 0.1);
            presenceSplit.setCoeff(presenceCoeff);
            return 1;
        }
        case RESONANCE: {
            p.resonance = v;
            double f, dB;
            resonanceShelf(s, f, dB);
            resonanceFilter.setFreq(T(f));
            resonanceFilter.setDB(T(dB));
            return 1;
        }
        default: return 0;
    }
    applyParams();
    return 1;
}

// Answers from the preset, not from the running coefficients, so a panel gets back the value that
// was stored.
template <typename T, int k, bool P>
int ZovModel<T, k, P>::OnParamFromCore(int id, float& v, int&, bool& b) {
    PRESET_AMP_OSTRELZOV& p = this->preset;
    if (isToneId(id)) {
        readForChannel(p, toneFields(p, id), v);
        return 1;
    }
    if (isChannelId(id)) {
        b = channelFlag(p, id);
        return 1;
    }
    switch (id) {
        case VLX_PARAM_GAIN_1: readForChannel(p, {&p.gainClean, &p.gainFirstCrunch, &p.gainFirstUltra}, v); return 1;
        case VLX_PARAM_GAIN_2:
            // Clean has a single gain, so its second knob reads 0 instead of going through the
            // null entry.
            if (p.channelClean) v = 0.0f;
            else readForChannel(p, {nullptr, &p.gainSecondCrunch, &p.gainSecondUltra}, v);
            return 1;
        case FAT_SWITCH: b = p.channelUltra ? bool(p.fatUltra) : bool(p.fatCrunch); return 1;
        case VLX_PARAM_DRIVE: v = p.master; return 1;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: v = p.outputAdjust; return 1;
        case VLX_PARAM_NOISE_CONTROL: v = p.noiseGate.potPosition; return 1;
        case VLX_PARAM_AMP_PRESENCE: v = p.presence; return 1;
        case RESONANCE: v = p.resonance; return 1;
        default: return 0;
    }
}

// Sets up just the branch that is running. The other branch's coefficients may be out of date, so
// a channel change has to be followed by this call, as OnParamToCore and OnPrepare do. volumeGain,
// the fat filter and the gain pot's filter are shared by Crunch and Ultra and take the active
// one's values.
template <typename T, int k, bool P>
void ZovModel<T, k, P>::applyParams() {
    PRESET_AMP_OSTRELZOV& p = this->preset;
    if (run.cleanOn) {
        copyPots(toneClean, p.toneStackClean);
        cleanGainCoeff = T(potTaper(0.2, p.gainClean));
        cleanGainSplit.setCoeff(cleanGainCoeff);
        return;
    }
    const bool fat = p.channelUltra ? bool(p.fatUltra) : bool(p.fatCrunch);
    fatHighPass.setFreq(T(fat ? 714 : 1480));
    double R;
    if (p.channelUltra) {
        R = potTaper(0.05, p.gainFirstUltra) * 1000000.0;
        volumeGain = T(potTaper(0.2, p.gainSecondUltra));
        copyPots(toneUltra, p.toneStackUltra);
    } else {
        R = potTaper(0.2, p.gainFirstCrunch) * 50000.0;
        volumeGain = T(potTaper(0.2, p.gainSecondCrunch));
        copyPots(toneCrunch, p.toneStackCrunch);
    }
    // The gain pot works as a divider behind 220000, with a low-pass whose corner moves with the
    // pot. At a taper of 1, Ultra has R = 1000000: gain 0.82, Rp about 180328, corner about 3269
    // Hz. Crunch has R = 50000: gain about 0.185, corner about 14469 Hz. At R = 0 the reciprocal
    // is avoided by taking Rp = 1, and the gain is 0.
    const double Rp = R > 0 ? 1.0 / (1.0 / R + 1.0 / 220000.0) : 1.0;
    gainPotLowPass.setupLP(rate, T(1.0 / (std::max(Rp, 1e-12) * 1.69646e-9)), T(0.5));
    gainPotLowPass.setGain(T(R / (220000.0 + R)));
}

// ---- Set-up.

namespace {

// One fixed shelf filter: highShelf false means a low shelf, dB is the shelf's own gain and gainDB
// a level applied to the whole filter.
struct Voicing {
    bool highShelf;
    float freq, dB, gainDB;
};

// The row number is the filter's place in chainChunk: rows 0 to 3 sit between V1A and the tone
// stack, row 4 after V1B. Row 1 is run by the second-order step and the others by the first-order
// one, so rows cannot be swapped without changing the chain.
const Voicing cleanVoicing[5] = {{true, 580, -4.4f, -1.3f},
                                 {true, 18000, -1.5f, 0},
                                 {false, 50, 1.0f, 0},
                                 {true, 10000, -0.3f, 0},
                                 {true, 90, -0.3f, -1.1f}};

// Placed by row number as well: 0 and 1 before the fat filter, 2 to 4 after the gain pot, 5 to 7
// after V1B, 8 after V2A, 9 to 12 after V2B, 13 and 14 after the tone stack.
const Voicing leadVoicing[15] = {{false, 30, -1.8f, 0},    {false, 450, -0.4f, -1.8f}, {true, 70, -1.2f, -1.6f},
                                 {true, 550, -2.5f, 0},    {true, 2000, -1.6f, 0},     {false, 13000, -3.0f, -1.4f},
                                 {false, 1200, -2.2f, 0},  {false, 270, -2.0f, 0},     {true, 40, -3.9f, 0},
                                 {true, 200, -7.4f, 0},    {true, 4000, -0.9f, 0},     {true, 25, -3.0f, 0},
                                 {false, 25, 6.0f, -0.5f}, {true, 160, 5.4f, -1.8f},   {true, 9700, 2.7f, 0}};

template <typename Filter, typename T>
void setVoicing(Filter& f, const Voicing& v, T rate) {
    if (v.highShelf) f.setupHSm(rate, T(v.freq), T(v.dB), T(0.5));
    else f.setupLSm(rate, T(v.freq), T(v.dB), T(0.5));
    f.setGainDB(T(v.gainDB));
}

}  // namespace

template <typename T, int k, bool P>
void ZovModel<T, k, P>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, noiseGate, supply, v1a, v1b, v2a, v2b, v3a, v3b, ltpPositive, ltpNegative, outputTube, toneClean,
                  toneCrunch, toneUltra, fatHighPass, gainPotLowPass, resonanceFilter, cleanGainSplit, presenceSplit,
                  transformer, converger);
    for (Filter& f : cleanFilters) this->rebuild(f);
    for (Filter& f : leadFilters) this->rebuild(f);
    PRESET_AMP_OSTRELZOV& p = this->preset;
    const float sr = this->getSampleRate();
    setupStages(*this, p, sr);
    noiseGate.setup(sr, &p.noiseGate);
    for (int n = 0; n < CLEAN_FILTERS; ++n) setVoicing(cleanFilters[n], cleanVoicing[n], rate);
    for (int n = 0; n < LEAD_FILTERS; ++n) setVoicing(leadFilters[n], leadVoicing[n], rate);
    // The 1000 Hz is just a start value; applyParams moves the corner to 714 or 1480 once a lead
    // channel runs.
    fatHighPass.setupHP(rate, T(1000), T(0.5));
    setupLoop(*this, p, rate, 1.5f);
    // Every triode and the inverter hang on the taps; the input pair in double precision.
    vlxSettleSingleEndedAtIdle(supply, outputTube, T(1), transformer,
                               {{&v2a, 3}, {&v2b, 3}, {&v3a, 3}, {&v3b, 3}, {&ltpPositive, 1}, {&ltpNegative, 1}});
    // Tap 3 is the one chainChunk passes to both input triodes, so they settle at the level they
    // will run on. If the chain moves them to another tap, this index has to follow.
    if (outputTube.mode == TUBE_MODE_SINGLE_ENDED)
        for (InputTube* t : {&v1a, &v1b}) t->settleAtSupply(double(supply.tapLevel[3][0]));

    presenceSplit.setup(rate, T(39000), T(1.33e-7), T(0.5), T(4700), false, Split::presence);
    cleanGainSplit.setup(rate, T(1000000), T(1e-10), T(1), T(-1), false, Split::brightVolume);
    resonanceFilter.setupLS(rate, T(1000), T(0), T(0.5));
    converger.setup(rate, &p.harmonicConverger);

    if (P) {
        // The stored flags are read before any is replayed: the last set one wins.
        const bool clean = p.channelClean, crunch = p.channelCrunch, ultra = p.channelUltra;
        // run is cleared first so that the replay alone decides the channel. With Clean and Ultra
        // both stored, Ultra is replayed last and stays selected.
        run = RunChannel{};
        if (clean) this->paramToCore(int(SELECT_CLEAN), true);
        if (crunch) this->paramToCore(int(SELECT_CRUNCH), true);
        if (ultra) this->paramToCore(int(SELECT_ULTRA), true);
    } else {
        replayChannel(*this, p, run);
    }
    // These four coefficients are computed in OnParamToCore alone, so they are sent through it
    // again after the set-up above. The gate needs no resend, as its setup took the stored record.
    // applyParams comes last because it depends on the channel the replay has just chosen.
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    this->resend(VLX_PARAM_DRIVE);
    this->resend(VLX_PARAM_AMP_PRESENCE);
    this->resend(int(RESONANCE));
    applyParams();
}

// ---- Signal chain.

// The whole chain over a run of samples in place, sample by sample. The input's
// filters and V1A's grid run a sample ahead of the supply-bound chain and the output
// filters and gain a sample behind it, mid-iteration: off its dependency, they run
// in its shadow (a grid in step with the chain lengthened it). With Passes they
// run as passes of their own around it instead: the grid comes from `grid` and the
// buffer takes the transformer's output.
template <typename T, int k, bool P>
template <bool Passes>
void ZovModel<T, k, P>::chainChunk(T* buffer, const double* grid, int m, int c) {
    // Needed for an empty block: the code below reads buffer[0] before the loop and writes
    // buffer[m - 1] after it.
    if (m <= 0) return;
    using Section = typename Filter::Section;
    // The loop works on local sections of the input and output filters; their state returns to io
    // through put at the end, and without that the next block would start from old state.
    Section in[3], out[3];
    bool inOn[3], outOn[3];
    for (int f = 0; f < 3; ++f) {
        in[f] = io.inputFilter[f].section(c), out[f] = io.outputFilter[f].section(c);
        inOn[f] = io.inputActive[f], outOn[f] = io.outputActive[f];
    }
    const T level = io.level;
    const T gain = outputGain;
    const bool clean = run.cleanOn;
    TriodeGrid<double, 1, InputTube::Filter::Sums::inputLast> ahead(v1a, c);
    // Takes one input sample to V1A's filtered grid voltage. Bad values are zeroed first, since a
    // NaN would stay in the filters' state. With no filter active, 0.1 at level 0.2 gives 0.019,
    // and on Clean 0.0361. The filters and the grid hold state, so it must be called once per
    // sample and in order.
    auto gridOf = [&](T u) {
        u = finiteOrZero(u) * level;
        for (int f = 0; f < 3; ++f)
            if (inOn[f]) u = in[f](u);
        u = P ? T(double(u) * 0.95) : u * T(0.95f);
        if (clean) u *= T(1.9f);
        return ahead(double(u));
    };
    auto outputOf = [&](T y) {
        for (int f = 0; f < 3; ++f)
            if (outOn[f]) y = out[f](y);
        return y * gain;
    };
    double next = Passes ? 0.0 : gridOf(buffer[0]);
    T h = 0;
    for (int n = 0; n < m; ++n) {
        // The taps are read once, before any stage, so the whole sample runs on the levels that
        // the previous sample's output current left behind.
        const T t0 = supply.getTap(0, c);
        const T t1 = supply.getTap(1, c);
        supply.getTap(2, c);
        const T t3 = supply.getTap(3, c);
        const double g = Passes ? grid[n] : next;
        // The tubes read their rows' ends in line: a cold call there clobbers the
        // vector registers and the loop's live values then sit in memory.
        T x = T(v1a.template triodeFromGrid<true>(g, double(t3), c));
        // Just one branch is stepped per sample. V1B belongs to both: on Clean it follows the tone
        // stack and volume, on the lead channels it comes before them.
        if (run.cleanOn) {
            x = cleanFilters[0].inline_process_1st_denorm(x, c);
            x = cleanFilters[1].inline_process_2nd_denorm(x, c);
            x = cleanFilters[2].inline_process_1st_denorm(x, c);
            x = cleanFilters[3].inline_process_1st_denorm(x, c);
            x = toneClean.inline_process(x, c) * T(0.8f);
            x = cleanGainSplit.inline_process_treblegain(x, c);
            x = T(v1b.process_triode(double(x), double(t3), c));
            x = cleanFilters[4].inline_process_1st_denorm(x, c);
        } else {
            Filter* L = leadFilters;
            x = L[1].inline_process_1st_denorm(L[0].inline_process_1st_denorm(x, c), c);
            x = fatHighPass.inline_process_1st_denorm(x, c);
            x = gainPotLowPass.inline_process_1st_denorm(x, c);
            for (int i = 2; i < 5; ++i) x = L[i].inline_process_1st_denorm(x, c);
            x = T(v1b.process_triode(double(x), double(t3), c));
            for (int i = 5; i < 8; ++i) x = L[i].inline_process_1st_denorm(x, c);
            // With P set, V2A, V2B and V3A take the plain step instead of the oversampled one; V1B
            // and V3B take the plain step in both models.
            x = L[8].inline_process_1st_denorm(
                P ? v2a.process_triode(x, t3, c) : v2a.template process_triode_os<true>(x, t3, c), c);
            x = noiseGate.process(x, x, c);
            x = P ? v2b.process_triode(x, t3, c) : v2b.template process_triode_os<true>(x, t3, c);
            for (int i = 9; i < 13; ++i) x = L[i].inline_process_1st_denorm(x, c);
            x = x * volumeGain * T(0.08f);
            x = P ? v3a.process_triode(x, t3, c) : v3a.template process_triode_os<true>(x, t3, c);
            x = (run.ultraOn ? toneUltra : toneCrunch).inline_process(x, c) * T(0.31f);
            x = L[14].inline_process_1st_denorm(L[13].inline_process_1st_denorm(x, c), c);
        }
        // Input is read ahead and output written behind, so the in-place buffer never loses an
        // unread sample. For m = 3, n = 0 reads buffer[1]; n = 1 reads buffer[2] and writes
        // buffer[0]; n = 2 writes buffer[1]; buffer[2] is written after the loop. h still holds
        // the previous sample's result here, so this line must stay above the assignment to h.
        if (!Passes && n + 1 < m) next = gridOf(buffer[n + 1]);
        if (!Passes && n > 0) buffer[n - 1] = outputOf(h);
        const T d = v3b.process_triode(x * T(0.0374f), t3, c);
        const T A = d * T(0.8f) * masterGain;

        // The loop closes one sample late: e is made from what the previous sample left in
        // feedback[c], because this sample's output does not exist until the inverter and output
        // stage below have run.
        const T e = qwxFlush(presenceSplit.process_presenceloss(feedback[c], c));
        const T b = resonanceFilter.inline_process_1st_denorm(e, c);
        feedback[c] = b;
        T pos, neg;
        ltpPositive.template process_ltp<true>(A, b, pos, neg, t1, c);
        const T o = outputTube.template process_pentode_os<true>(pos, neg, t0, c);
        h = drainAndTransform(*this, o, c, t0);
        if (Passes) buffer[n] = h;
    }
    // With Passes the local filter sections and the grid were never advanced; the caller's own
    // passes hold that state, so nothing is put back.
    if (Passes) return;
    buffer[m - 1] = outputOf(h);
    ahead.put(v1a, c);
    for (int f = 0; f < 3; ++f) io.inputFilter[f].put(in[f], c), io.outputFilter[f].put(out[f], c);
}

namespace {
// Built for AVX2 too, with the tubes' steps inlined so that they take its encoding.
template <bool Passes, typename M, typename T>
VLX_CLONES __attribute__((flatten)) void zovChunk(M& model, T* buffer, const double* grid, int m, int c) {
    model.template chainChunk<Passes>(buffer, grid, m, c);
}
}  // namespace

template <typename T, int k, bool P>
void ZovModel<T, k, P>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Channels past the second are left untouched.
    channelCount = std::min(channelCount, 2);
    if (P || run.cleanOn) {
        // The null grid is never read here, as this variant computes the grid itself, and the
        // whole block goes through in one call.
        for (int c = 0; c < channelCount; ++c) zovChunk<false>(*this, channels[c].data(), nullptr, count, c);
        return;
    }
    // The lead amp's loop, with its oversampled stages, measured slower with the
    // input and output work inside it than with that work in passes of its own.
    constexpr int kChunk = 64;
    double grid[kChunk];
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            // grid holds 64 values, so no pass may be longer: a count of 150 runs as 64, 64 and
            // 22. Filter and tube state carries over from one pass to the next, so the split
            // leaves no seam.
            const int m = std::min(count - at, kChunk);
            T* const buffer = samples + at;
            for (int n = 0; n < m; ++n) buffer[n] = finiteOrZero(buffer[n]);
            io.process_input_block(buffer, m, c);
            {
                // Does for the lead channels what gridOf does inside the chain, without the extra
                // 1.9 of Clean, which never gets here. A change to the input scaling belongs in
                // both places. The grid's state is put back before the chain runs V1A from it.
                TriodeGrid<double, 1, InputTube::Filter::Sums::inputLast> g(v1a, c);
                for (int n = 0; n < m; ++n) grid[n] = g(double(buffer[n] * T(0.95f)));
                g.put(v1a, c);
            }
            zovChunk<true>(*this, buffer, grid, m, c);
            io.process_output_block(buffer, m, c);
            for (int n = 0; n < m; ++n) buffer[n] = buffer[n] * outputGain;
        }
    }
}

// ---- Components for the tweak dialog.

template <typename T, int k, bool P>
int ZovModel<T, k, P>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_OSTRELZOV& p = this->preset;
    // Columns fill in call order, so moving a line here moves its component in the dialog.
    TweakColumn col{d};
    d->addTweak(&p.tubeV1A, "Triode (V1A)", &v1a, 0, 0);
    col.next();
    d->addTweak(&p.toneStackClean, "Tonestack Clean", 0, -1, -1);
    col.picture("tweak_gain.png", "Crunch & Ultra Gain");
    col.next();
    col.picture("tweak_gain.png", "Clean Gain");
    col.arrow();
    col.next();
    d->addTweak(&p.tubeV1B, "Triode (V1B)", &v1b, 0, 0);
    col.next();
    col.arrow();
    d->addTweak(&p.tubeV2A, "Triode (V2A)", &v2a, 0, 0);
    col.next();
    col.arrow();
    col.arrow();
    col.next();
    col.arrow();
    d->addTweak(&p.tubeV2B, "Triode (V2B)", &v2b, 0, 0);
    col.next();
    col.arrow();
    d->addTweak(&p.toneStackUltra, "Tonestack Ultra", 0, -1, -1);
    col.next();
    col.arrow();
    d->addTweak(&p.toneStackCrunch, "Tonestack Crunch", 0, -1, -1);
    col.next();
    col.arrow();
    col.picture("tweak_gain.png", "Ultra & Crunch Volume");
    col.next();
    col.arrow();
    d->addTweak(&p.tubeV3A, "Triode (V3A)", &v3a, 0, 0);
    col.next();
    col.picture("tweak_add_2.png", "Channel merge");
    col.next();
    d->addTweak(&p.tubeV3B, "Triode (V3B)", &v3b, 0, 0);
    col.next();
    tweakPowerSection(col, *this, p);
    return 1;
}

template <typename T, int k, bool P>
qwxModulePanel* ZovModel<T, k, P>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // P decides the panel class as well. A failed allocation gives a null pointer instead of an
    // exception, so the caller has to expect null.
    if (P) return new (std::nothrow) pre_ostrelZov_gui(editor, this, this->engine, position);
    return new (std::nothrow) amp_ostrelZov_gui(editor, this, this->engine, position);
}

void amp_ostrelZov_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_ostrelZov>(registry); }
void pre_ostrelZov_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_ostrelZov>(registry); }

// The member definitions are in a .cpp, so other sources can link just the combinations
// instantiated here: float with 0 and double with 1, each with P off and on. A further combination
// needs its own line.
template class ZovModel<float, 0, false>;
template class ZovModel<double, 1, false>;
template class ZovModel<float, 0, true>;
template class ZovModel<double, 1, true>;

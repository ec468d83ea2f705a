// The body of the Drovan head's core, included by the head's and the preamp's
// sources, each of which instantiates it for its own class.
#pragma once

#include <algorithm>

#include "Vorlance/amp/AmpShared.h"
#include "Vorlance/amp/amp_ostrelDrovan.h"
#include "filters/qwxcSectionCascade.h"
#include "qwxStorage/qwxLevel.h"

// ---- Record.

namespace drovan {

// One triode of template 1 with the fields the head changes: plate load, cathode
// resistor and capacitor (0: unbypassed), grid resistor, supply and coupling.
template <typename T, int k>
void triode(TUBE_SET& t, float plateLoad, float rk, float ck, float rg, float supply, float coupling) {
    // The template goes in first because the lines below overwrite parts of it. Fields not set
    // here keep the template's values until a caller changes them after the call.
    qwxcTube3<T, k>::loadTemplate(1, t);
    t.plateLoad = plateLoad;
    t.rk = rk;
    // A ck of 0 is a marker, not a capacitance: t.ck then keeps the template's value and only the
    // flag is set. V2A passes 0 and gets the flag; V1A passes 1.0 and gets ck = 1.0.
    if (ck > 0) t.ck = ck;
    else t.cathodeUnbypassed = true;
    t.rg = rg;
    t.vpp = supply;
    t.couplingFreq = coupling;
}

// The phase inverter's halves and the output pentodes, shared by the head and its
// power half.
template <typename T, int k>
void powerStages(PRESET_AMP_OSTRELDROVAN& p, float classAB) {
    TUBE_SET& lp = p.ltpPositiveInput;
    // The two inverter halves differ only in plate load (82 against 100) and coupling frequency
    // (19.5 against 10.5). The other figures are written out twice, so a change to one half does
    // not reach the other.
    triode<T, k>(lp, 82, 1, 0, 27, 480, 19.5f);
    lp.clipSoftness = 1.0f, lp.dynBiasAmount = 2.0f, lp.attenuationDb = -12.0f;
    TUBE_SET& ln = p.ltpNegativeInput;
    triode<T, k>(ln, 100, 1, 0, 27, 480, 10.5f);
    ln.clipSoftness = 1.0f, ln.dynBiasAmount = 2.0f, ln.attenuationDb = -12.0f;
    TUBE_SET& o = p.outputStage;
    // As in triode, the template must precede the overrides. The class AB figure is the one value
    // here that depends on the caller.
    qwxcTube3<T, k>::loadTemplate(10, o);
    o.vpp = 480.0f, o.mode = TUBE_MODE_PUSH_PULL, o.ck = 0.01f, o.plateLoad = 4.0f, o.classAB = classAB, o.rk = 0.0f;
}

// The fields of the record that every Drovan module writes alike.
template <typename T, int k>
void sharedDefaults(PRESET_AMP_OSTRELDROVAN& p, qwxcSignalIO<T, k>& io, float ioLevel) {
    // The template fills the whole signalIO record, so the level and the first output band have to
    // be written after it.
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = ioLevel;
    GENFILTER_SET& band = p.signalIO.output[0];
    band.freq = 200.0f, band.dB = 4.0f, band.Q = 0.5f, band.gainDB = 0.0f, band.type = GENFILTER_LS;
    p.lowInput = true;
    p.outputLevel = 0.0f;
    p.leadGain = 5.0f, p.leadPost = 7.0f, p.rythmGain = 5.0f, p.rythmPost = 10.0f;
    TONESTACK_SET& ts = p.tonestack;
    ts.bass = ts.mid = ts.treble = 5.0f;
    ts.reservedFlag = true;
    // This is only a starting value: when the channel parameter arrives, applyParam replaces it
    // with the post setting of the selected channel.
    ts.reservedValue = 5.0f;
    ts.model = 11;
    qwxcPowerSupply<T, k>::loadTemplate(4, p.powerSupply);
    p.powerSupply.capacitor = 5.0f;
    qwxcTransformer<T, k>::loadTemplate(5, p.transformer);
    p.transformer.secondaryLowPass = 14000.0f;
    p.transformer.matching = 0.5f;
    p.rythmChannel = false, p.crunch = false, p.bright = false;
    p.presence = 5.0f, p.resonance = 10.0f, p.feedback = 1.0f;
}

}  // namespace drovan

// Writes the record only; the stages pick these values up when OnPrepare passes the record's parts
// to their setup calls. Each tube gets its triode call first and its own corrections after it,
// since triode reloads the template and would wipe out corrections made earlier.
template <typename D, typename T, int k>
void DrovanHead<D, T, k>::writeDefaults() {
    PRESET_AMP_OSTRELDROVAN& p = this->preset;
    drovan::sharedDefaults(p, signalIOStage, 1.0f);
    drovan::triode<T, k>(p.inputStageV1A, 220, 1.82f, 1.0f, 68, 340, 13);
    drovan::triode<T, k>(p.triodeV1BSmallCap, 100, 1.82f, 1.5f, 470, 340, 7);
    p.triodeV1BSmallCap.dynBiasAmount = 0.0f;
    // The copy is taken once the small-cap record is complete, so the two V1B variants differ in
    // nothing but the cathode capacitor, 1.5 against 23. The lead channel plays through the small
    // one and the rhythm channel through the large one.
    p.triodeV1BLargeCap = p.triodeV1BSmallCap;
    p.triodeV1BLargeCap.ck = 23.0f;
    TUBE_SET& v2a = p.triodeV2A;
    drovan::triode<T, k>(v2a, 100, 39, 0, 3, 340, 10);
    v2a.dynBiasAmount = 3.0f, v2a.headroomDb = 0.0f;
    TUBE_SET& v2b = p.triodeV2B;
    drovan::triode<T, k>(v2b, 220, 1.82f, 1.0f, 220, 380, 6);
    v2b.attenuationDb = -21.0f, v2b.dynBiasAmount = 0.0f;
    TUBE_SET& v5b = p.triodeV5B;
    drovan::triode<T, k>(v5b, 220, 2.2f, 0, 80, 380, 3);
    v5b.dynBiasAmount = 2.0f, v5b.attenuationDb = -6.0f;
    TUBE_SET& v5a = p.triodeV5A;
    drovan::triode<T, k>(v5a, 100, 2.2f, 0, 300, 380, 20);
    v5a.dynBiasAmount = 3.0f, v5a.attenuationDb = 0.0f;
    TUBE_SET& v3a = p.triodeV3A;
    drovan::triode<T, k>(v3a, 68, 3.3f, 0.0047f, 80, 380, 4);
    v3a.attenuationDb = -4.7f;
    // D::preamp is a compile-time constant of the instantiating class, so the preamp's record
    // starts with class AB 0.25 and the head's with 0.99.
    drovan::powerStages<T, k>(p, D::preamp ? 0.25f : 0.99f);
}

// ---- Parameters.

template <typename D, typename T, int k>
void DrovanHead<D, T, k>::applyParam(int id, float v) {
    PRESET_AMP_OSTRELDROVAN& p = this->preset;
    // The tone controls are offered the id first. A true result means the id was dealt with, and
    // the switch is not reached.
    if (ampshared::toneControl(toneStack, id, v)) return;
    switch (id) {
        // The choice comes from the record's flag and not from v, so the record must already hold
        // the new state when this runs. The low input halves the signal, which is about 6 dB less.
        case VLX_PARAM_CLEAN: inputGain = p.lowInput ? T(0.5) : T(1.0); return;
        case VLX_PARAM_DRIVE: leadPostRatio = T(drovan::postRatio(v)); return;
        case VLX_PARAM_DRIVE_2: rythmPostRatio = T(drovan::postRatio(v)); return;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(ostrel::outputGain(v, ostrel::DROVAN_K)); return;
        case VLX_PARAM_GAIN_1: {
            // One figure derived from the knob sets the shelf's corner, its boost or cut and its
            // overall gain, so the three move together and cannot be changed one at a time.
            const float L = drovan::leadGainFigure(v);
            leadGainShelf.setType(GENFILTER_LS);
            leadGainShelf.setSamplerate(T(this->getSampleRate()));
            leadGainShelf.setFreq(T(drovan::leadShelfHz(L)));
            leadGainShelf.setDB(T(drovan::leadShelfDb(L)));
            leadGainShelf.setGain(T(drovan::leadShelfGain(L)));
            return;
        }
        case VLX_PARAM_GAIN_2: rythmGainSplit.setCoeff(T(drovan::rythmSplitCoefficient(v))); return;
        case VLX_PARAM_TYPE_A:
            // Like the input switch, this reads the record and ignores v. The two selected flags
            // are always opposites, and run uses rythmSelected to choose the signal path.
            rythmSelected = p.rythmChannel;
            leadSelected = !rythmSelected;
            p.tonestack.reservedValue = rythmSelected ? p.rythmPost.raw() : p.leadPost.raw();
            // Required after a channel change, because applyParams sets up only the filters of the
            // channel that is now active.
            applyParams();
            return;
        case VLX_PARAM_TYPE_B:
        // Both switches ignore v as well; applyParams reads crunch and bright from the record and
        // sets the filters up again.
        case VLX_PARAM_TYPE_C: applyParams(); return;
        case VLX_PARAM_AMP_PRESENCE: power.setPresence(v); return;
        case VLX_PARAM_AMP_RESONANCE: power.setResonance(v); return;
        default: return;
    }
}

// Sets the filters and level that depend on the channel, crunch and bright flags. Only the active
// channel's own filters are touched, while couplingHighPass and channelShelf serve both channels
// and are therefore set in both branches. It branches on the record's rythmChannel but chain
// follows rythmSelected, so the two must agree, which the channel case of applyParam sees to.
template <typename D, typename T, int k>
void DrovanHead<D, T, k>::applyParams() {
    const PRESET_AMP_OSTRELDROVAN& p = this->preset;
    const T sr = T(this->getSampleRate());
    const T Q = T(0.5f);
    if (p.rythmChannel) {
        channelLevel = T(qwxDbToGain(-11.2f));
        couplingHighPass.setupHP(sr, 7, Q);
        channelShelf.setupLSm(sr, 8200, T(-0.9f), Q);
        // The same three filters serve both positions of the crunch switch, even with a different
        // shelf type for rythmVoicing2. Each branch must therefore set up all three, or one would
        // keep the other position's curve.
        if (p.crunch) {
            rythmVoicing1.setupLSm(sr, 210, T(-5.5f), Q);
            rythmVoicing2.setupHSm(sr, 2070, T(-3.8f), Q);
            rythmVoicing2.setGainDB(T(-7.15f));
            rythmVoicing3.setupHSm(sr, 280, T(0.4f), Q);
        } else {
            rythmVoicing1.setupLSm(sr, 1700, T(-3.4f), Q);
            rythmVoicing2.setupLSm(sr, 211, T(-2.0f), Q);
            rythmVoicing2.setGain_in_DB(T(-22.7f));
            rythmVoicing3.setupHSm(sr, 20, T(-12.2f), Q);
            rythmVoicing3.setGainDB(T(8.0f));
        }
        if (p.bright) {
            brightShelf1.setupHSm(sr, 750, T(7.0f), Q);
            brightShelf1.setGain_in_DB(T(-1.0f));
            brightShelf2.setupHSm(sr, 10500, T(19.5f), Q);
            brightShelf3.setupLSm(sr, 70, T(1.0f), Q);
        } else {
            // On the rhythm channel chain runs these three shelves for every sample whatever the
            // switch says. Switching bright off therefore means setting them up as NONE, not
            // skipping them.
            for (Filter* f : {&brightShelf1, &brightShelf2, &brightShelf3}) f->setupNONE(false);
        }
    } else {
        channelLevel = T(qwxDbToGain(-3.0f));
        channelShelf.setupLSm(sr, 10500, T(-1.0f), Q);
        couplingHighPass.setupHP(sr, 7, Q);
        leadVoicing.setupHSm(sr, 800, T(-1.2f), Q);
        leadVoicing.setGainDB(T(0.2f));
        leadShelf1.setupLSm(sr, 1500, T(0.7f), Q);
        leadShelf2.setupLSm(sr, 40, T(-3.5f), Q);
        leadShelf1.setGainDB(T(-0.45f));
    }
    // The factor is about half a decibel of extra gain, folded in here so that chain needs a
    // single multiplication per sample.
    channelGain = T(double(channelLevel) * 1.059464);
}

// ---- Set-up.

template <typename D, typename T, int k>
void DrovanHead<D, T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // Comes first, since everything below configures the objects named here. A filter or stage
    // added to the chain has to join this list and be set up further down.
    this->rebuild(signalIOStage, power, stageV1A, stageV1BSmallCap, stageV1BLargeCap, stageV2A, stageV2B, stageV5B,
                  stageV5A, stageV3A, inputShelf, channelShelf, couplingHighPass, postV5BShelf1, postV5BShelf2,
                  preToneStackShelf, postToneStackHighPass, rythmVoicing3, leadVoicing, postV5BShelf3, postV5BShelf4,
                  leadShelf1, leadShelf2, rythmVoicing1, brightShelf1, brightShelf2, brightShelf3, rythmVoicing2,
                  rythmGainSplit, leadGainShelf, v2aLowPass, toneStack);
    PRESET_AMP_OSTRELDROVAN& p = this->preset;
    const float sr = this->getSampleRate();
    const T rate = T(sr);
    // The supply must be set up before its dip voltage is read below.
    power.setupSupply(rate, p.powerSupply);
    signalIOStage.samplerate = sr;
    signalIOStage.refresh(&p.signalIO);
    const float dip = power.supply.getDipVoltage();
    TUBE_SET* tubes[] = {&p.inputStageV1A, &p.triodeV1BSmallCap, &p.triodeV1BLargeCap, &p.triodeV2A,
                         &p.triodeV2B,     &p.triodeV5B,         &p.triodeV5A,         &p.triodeV3A,
                         &p.ltpPositiveInput, &p.ltpNegativeInput, &p.outputStage};
    // All eleven tube records receive the same sag figure, and they must have it before the setup
    // calls that follow, which take the records by pointer.
    for (TUBE_SET* t : tubes) t->sagRatio = dip;
    stageV1A.setup(sr, &p.inputStageV1A);
    stageV1BSmallCap.setup(sr, &p.triodeV1BSmallCap);
    stageV1BLargeCap.setup(sr, &p.triodeV1BLargeCap);
    stageV2B.setup(sr, &p.triodeV2B);
    stageV3A.setup(sr, &p.triodeV3A);
    stageV5B.setup(sr, &p.triodeV5B);
    stageV5A.setup(sr, &p.triodeV5A);
    stageV2A.setup(sr, &p.triodeV2A);
    const T Q = T(0.5f);
    v2aLowPass.setupLP(rate, 2000, Q);
    v2aLowPass.setGainDB(T(-2.4f));
    toneStack.setup(rate, &p.tonestack);
    // The number beside each stage is the supply tap that feeds it, and it must match the tap
    // chain passes to that stage. V1A, both V1B variants and V2A use tap 3; V2B, V5B, V5A and V3A
    // use tap 2.
    power.setupStages(sr, p.ltpPositiveInput, p.ltpNegativeInput, p.outputStage, p.transformer, p.feedback,
                      T(0.9 * 4.02),
                      {{&stageV1A, 3},
                       {&stageV1BSmallCap, 3},
                       {&stageV1BLargeCap, 3},
                       {&stageV2A, 3},
                       {&stageV2B, 2},
                       {&stageV5B, 2},
                       {&stageV5A, 2},
                       {&stageV3A, 2}});
    // The knob's 0 to 10 scale becomes a fraction here, so the default of 5 gives 0.5. The GAIN_2
    // resend below then sets the coefficient through applyParam.
    rythmGainSplit.setup(rate, T(1000000), T(1.8e-10), T(0.1f * float(p.rythmGain)), T(-1.0), false,
                         qwxcSignalSplit<T, k>::brightVolume);
    inputShelf.setupHSm(rate, 10000, T(-3.0f), Q);
    inputShelf.setGainDB(T(-0.25f));
    postV5BShelf1.setupLSm(rate, 19300, T(-23.3f), Q);
    postV5BShelf2.setupLSm(rate, 2, T(23.3f), Q);
    postV5BShelf3.setupHSm(rate, 2700, T(-1.5f), Q);
    postV5BShelf3.setGainDB(T(-1.05f));
    postV5BShelf4.setupHSm(rate, 620, T(0.9f), Q);
    preToneStackShelf.setupHSm(rate, 100, T(-8.0f), Q);
    preToneStackShelf.setGain(T(0.07021277f));
    postToneStackHighPass.setupHP(rate, 20, Q);
    postToneStackHighPass.setGainDB(T(-0.6f));
    // Has to stand before the resends, so that the record's presence and resonance have the last
    // word.
    power.presenceDefaults(rate);

    for (int id : {VLX_PARAM_AMP_PRESENCE, VLX_PARAM_AMP_RESONANCE, VLX_PARAM_AMP_OUTPUT_LEVEL}) this->resend(id);
    this->paramToCore(VLX_PARAM_CLEAN, bool(p.lowInput));
    for (int id : {VLX_PARAM_GAIN_1, VLX_PARAM_GAIN_2, VLX_PARAM_DRIVE, VLX_PARAM_DRIVE_2}) this->resend(id);
    // Crunch and bright are not sent, because applyParams takes both from the record. The channel
    // must be sent, since rythmSelected is set only in that case of applyParam.
    this->paramToCore(VLX_PARAM_TYPE_A, bool(p.rythmChannel));
    applyParams();
}

// ---- Signal chain.

template <typename D, typename T, int k>
void DrovanHead<D, T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // The preamp choice becomes a template argument here, so it costs no test inside the sample
    // loop.
    run<D::preamp>(channels, count, channelCount);
}

// Carries each channel through in three steps: block filters up to the first triode's grid, the
// per-sample chain, then the block output filters and output gain. The result replaces the input
// in the same buffer.
template <typename D, typename T, int k>
template <bool preamp>
void DrovanHead<D, T, k>::run(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // At most two channels are processed; further ones keep their input samples unchanged.
    if (channelCount > 2) channelCount = 2;
    // The stages before the first triode's plate and after the output transformer
    // run over a chunk; the rest hangs on the supply's taps, which the output
    // stage's current moves every sample, and runs sample by sample.
    constexpr int kChunk = 64;
    T grid[kChunk], y[kChunk];
    using Stage = typename qwxcSectionCascade<T, k>::Stage;
    // The input shelf's output is flushed already, as the triode's grid filters want it.
    const Stage gridStages[4] = {{&inputShelf, false},
                                 {&stageV1A.characterIn, true},
                                 {&stageV1A.bypassShelf, false},
                                 {&stageV1A.millerFilter2, false}};
    // One cascade serves both channels. It holds no state worth keeping between chunks: load
    // fetches the filters' state for channel c and store puts it back, so the pair must always
    // enclose process with the same stage list and channel.
    qwxcSectionCascade<T, k> cascade;
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            // The last chunk takes what is left, so 150 samples run as 64, 64 and 22. No chunk
            // exceeds the two local buffers, and a count of 0 skips the loop.
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            signalIOStage.process_input_block(s, n, c);
            for (int i = 0; i < n; ++i) grid[i] = s[i] * inputGain;
            cascade.load(gridStages, c);
            cascade.process(grid, grid, n);
            cascade.store(gridStages, c);
            // The channel is tested once per chunk and handed on as a template argument, which
            // keeps the test out of the sample loop.
            if (rythmSelected) chain<preamp, true>(grid, y, n, c);
            else chain<preamp, false>(grid, y, n, c);
            std::copy(y, y + n, s);
            signalIOStage.process_output_block(s, n, c);
            for (int i = 0; i < n; ++i) s[i] = s[i] * outputGain;
        }
    }
}

// Runs one chunk of one audio channel from the first triode's grid to the output stage, sample by
// sample. It expects grid to have passed the input shelf and V1A's grid filters already, and
// writes n samples to out. Both template flags are constants, so each of the four variants
// contains only its own path.
template <typename D, typename T, int k>
template <bool preamp, bool rythm>
void DrovanHead<D, T, k>::chain(const T* grid, T* out, int n, int c) {
    qwxcPowerSupply<T, k>& supply = power.supply;
    // The preamp runs four of the oversampled triodes plainly.
    auto cascade = [](Tube& tube, T x, T s, int ch) {
        return preamp ? tube.process_triode(x, s, ch) : tube.template process_triode_os<true>(x, s, ch);
    };
    for (int i = 0; i < n; ++i) {
        // The taps are read once, before the power step at the end of the loop body moves the
        // supply. All stages of a sample therefore see the voltages left by the sample before.
        const T t0 = supply.getTap(0, c);
        const T t1 = supply.getTap(1, c);
        const T t2 = supply.getTap(2, c);
        const T t3 = supply.getTap(3, c);
        // Enters V1A behind its grid filters, which run has already applied as a block; a full
        // triode call here would apply them twice.
        T x = stageV1A.template triodeFromGrid<true>(grid[i], t3, c) * T(1.1f);
        x = couplingHighPass.inline_process_1st_denorm(x, c);
        x = channelShelf.inline_process_1st_denorm(x, c);
        if (rythm) {
            x = rythmVoicing1.inline_process_1st_denorm(x, c);
            x = rythmVoicing2.inline_process_1st_denorm(x, c);
            x = rythmVoicing3.inline_process_1st_denorm(x, c);
            x = brightShelf1.inline_process_1st_denorm(x, c);
            x = brightShelf2.inline_process_1st_denorm(x, c);
            x = brightShelf3.inline_process_1st_denorm(x, c);
            x = rythmGainSplit.inline_process_treblegain(x, c);
            // This stage, V5A and V3A call process_triode directly, so they run the same way in
            // the head and in the preamp.
            x = stageV1BLargeCap.process_triode(x, t3, c);
        } else {
            x = leadVoicing.inline_process_1st_denorm(x, c);
            x = leadGainShelf.inline_process_1st_denorm(x, c);
            x = cascade(stageV1BSmallCap, x, t3, c);
        }
        // The two V1B variants come together here, and channelGain brings the channel to its own
        // level before the shared stages.
        x *= channelGain;
        if (!rythm) {
            x = leadShelf1.inline_process_1st_denorm(x, c);
            x = leadShelf2.inline_process_1st_denorm(x, c);
        }
        x = v2aLowPass.inline_process_1st_denorm(cascade(stageV2A, x, t3, c), c);
        // This factor and the one before V5B multiply to almost exactly 1. They still matter,
        // because V2B between them is not linear: it is driven about half a decibel lower and the
        // loss is made up after it.
        x = cascade(stageV2B, x * T(0.943873f), t2, c);
        x = cascade(stageV5B, x * T(1.059464f), t2, c);
        x = postV5BShelf1.inline_process_1st_denorm(x, c);
        x = postV5BShelf2.inline_process_1st_denorm(x, c);
        x = postV5BShelf3.inline_process_1st_denorm(x, c);
        x = postV5BShelf4.inline_process_1st_denorm(x, c);
        x = preToneStackShelf.inline_process_1st_denorm(stageV5A.process_triode(x, t2, c), c);
        // The post control acts behind the tone stack, with a separate ratio for each channel so
        // that switching channels keeps both settings.
        x = toneStack.inline_process(x, c) * (rythm ? rythmPostRatio : leadPostRatio);
        x = postToneStackHighPass.inline_process_1st_denorm(x, c);
        const T a = stageV3A.process_triode(x, t2, c) * T(1.059464f);
        // The power step closes the sample. It takes the two taps the triodes above do not use and
        // must run exactly once per sample and channel, as it also moves the supply.
        out[i] = qwxFlush(power.template step<!preamp, true>(a, t0, t1, c));
    }
}

// ---- Components for the tweak dialog.

template <typename D, typename T, int k>
int DrovanHead<D, T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_OSTRELDROVAN& p = this->preset;
    const bool pre = D::preamp;
    // Each entry pairs a record with the stage that plays it, and the order of the calls sets the
    // layout. The two V1B variants share a column because currentColumn does not advance between
    // them.
    d->addTweak(&p.inputStageV1A, pre ? "Input stage" : "Input stage (V1A)", &stageV1A, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.triodeV1BSmallCap, pre ? "Triode smallcap" : "Triode (V1B, small cap)", &stageV1BSmallCap, 0, 0);
    d->addTweak(&p.triodeV1BLargeCap, pre ? "Triode largecap" : "Triode (V1B, large cap)", &stageV1BLargeCap, 0, 0);
    d->currentColumn++;
    const struct {
        TUBE_SET* record;
        const char* caption;
        Tube* stage;
    } cascade[] = {{&p.triodeV2A, "Triode (V2A)", &stageV2A},
                   {&p.triodeV2B, "Triode (V2B)", &stageV2B},
                   {&p.triodeV5B, "Triode (V5B)", &stageV5B},
                   {&p.triodeV5A, "Triode (V5A)", &stageV5A}};
    // Gives each of the four tubes a column of its own. The preamp shows a plain caption without
    // the tube's name.
    for (const auto& t : cascade) {
        d->addTweak(t.record, pre ? "Triode" : t.caption, t.stage, 0, 0);
        d->currentColumn++;
    }
    ampshared::tonestackBetweenArrows(d, &p.tonestack);
    d->addTweak(&p.triodeV3A, pre ? "Triode" : "Triode (V3A)", &stageV3A, 0, 0);
    d->currentColumn++;
    power.publish(d, p.ltpPositiveInput, p.ltpNegativeInput, p.outputStage, p.powerSupply, p.transformer,
                  p.feedback, false);
    d->addTweak(&p.signalIO, &signalIOStage);
    return 1;
}

/*
 * Runs a chain of triode stages with shelf filters between them, followed by a tone stack and a
 * power section with feedback, and lets one of five voicing modes choose the route.
 * applyConnectionMatrix turns the stored mode into flags and filter settings; channelRun reads
 * those flags to pick tubes, gain network, tone stack and drive for each block. Orange and Red
 * keep separate settings in the preset, and channelField steers a control to the selected
 * channel's field. OnPrepare builds the components of both channels, so a mode change only needs
 * the matrix applied again, not a new preparation.
 */
#include "Vorlance/amp/amp_07.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Vorlance/amp/Amp710Panels.h"
#include "qwxStorage/qwxMath.h"
#include "qwxStorage/qwxTargetClones.h"

template <typename T, int k>
amp_07<T, k>::amp_07(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void amp_07<T, k>::writeDefaults() {
    PRESET_AMP_07& p = this->preset;
    p.gain1Red = p.gain1Orange = 5.0f;
    using Tube = qwxcTube3<T, k>;
    Tube::loadTemplate(1, p.inputStageTube);
    TUBE_SET& a = p.inputStageTube;
    a.vpp = 402.0f, a.plateLoad = 220.0f, a.rk = 1.8f, a.ck = 1.0f, a.rg = 1.0f, a.couplingFreq = 6.0f;
    a.trebleBoost = 1.1f;
    // Copies the finished gain-tube record, so later changes to it would not reach the clean one.
    // The clean variants of V2A and V3A are made the same way, each followed by its own
    // differences.
    p.inputStageCleanTube = a;
    TUBE_SET& ac = p.inputStageCleanTube;
    ac.couplingFreq = 6.0f, ac.clipSoftness = 0.0f, ac.cathodeUnbypassed = true;

    Tube::loadTemplate(1, p.triodeV2ATube);
    TUBE_SET& b = p.triodeV2ATube;
    b.vpp = 406.0f, b.plateLoad = 100.0f, b.rk = 1.8f, b.ck = 1.65f, b.rg = 555.0f, b.couplingFreq = 45.0f;
    b.trebleBoost = 1.2f;
    p.triodeV2ACleanTube = b;
    TUBE_SET& bc = p.triodeV2ACleanTube;
    // The clean variant differs from its source in grid resistance, 470 instead of 555, in
    // coupling frequency, 5 instead of 45, and in the unbypassed cathode.
    bc.rg = 470.0f, bc.couplingFreq = 5.0f, bc.cathodeUnbypassed = true;

    Tube::loadTemplate(1, p.triodeV2BTube);
    TUBE_SET& c = p.triodeV2BTube;
    c.vpp = 406.0f, c.plateLoad = 100.0f, c.rk = 39.0f, c.rg = 320.0f, c.couplingFreq = 25.0f;
    c.dynBiasAmount = 3.0f, c.cathodeUnbypassed = true;

    Tube::loadTemplate(1, p.triodeV3ATube);
    TUBE_SET& d = p.triodeV3ATube;
    d.vpp = 422.0f, d.plateLoad = 220.0f, d.rk = 1.8f, d.ck = 1.0f, d.rg = 220.0f, d.couplingFreq = 10.0f;
    p.triodeV3ACleanTube = d;
    p.triodeV3ACleanTube.couplingFreq = 1.0f, p.triodeV3ACleanTube.cathodeUnbypassed = true;

    // Both stacks start with the same knob positions; what tells them apart is the model number
    // set after the loop.
    for (TONESTACK_SET* t : {&p.tonestackOrange, &p.tonestackRed}) {
        t->bass = t->mid = t->treble = 7.0f;
        t->extra = 5.0f;
    }
    p.tonestackOrange.model = 5;
    p.tonestackRed.model = 6;
    p.presenceOrange = p.presenceRed = 5.0f;
    p.driveOrange = p.driveRed = 7.0f;
    p.voicingMode = 2;

    // The two inverter halves share all of these values and differ only in plate load, 82 and 90,
    // set below.
    for (TUBE_SET* ltp : {&p.ltpPositiveTube, &p.ltpNegativeTube}) {
        Tube::loadTemplate(1, *ltp);
        ltp->vpp = 422.0f, ltp->rg = 2.0f, ltp->rk = 2.35f, ltp->dynBiasAmount = 2.0f, ltp->couplingFreq = 30.0f;
        ltp->cathodeUnbypassed = true;
    }
    p.ltpPositiveTube.plateLoad = 82.0f;
    p.ltpNegativeTube.plateLoad = 90.0f;
    Tube::loadTemplate(15, p.outputStageTube);
    TUBE_SET& o = p.outputStageTube;
    o.vpp = 454.0f, o.plateLoad = 4.0f, o.classAB = 1.0f, o.rk = 0.0f, o.mode = 2, o.cathodeUnbypassed = true;

    qwxcPowerSupply<T, k>::loadTemplate(3, p.supply);
    // Must follow loadTemplate, which fills the supply record and could replace the value.
    p.supply.capacitor = 5.0f;
    p.outputAdjust = 0.0f;
    vlxTransformerDefaults(p.transformer);
    p.transformer.type = 5;
    p.nfb = 1.0f;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 0.2f;
}

// The rows name the Orange fields; with the Red channel selected they mean the Red ones.
template <typename T, int k>
char* amp_07<T, k>::channelField(const VLX_PARAM& row, bool orange) {
    char* base = reinterpret_cast<char*>(&this->preset);
    int at = row.offset;
    if (!orange) {
        const int stack = int(offsetof(PRESET_AMP_07, tonestackOrange));
        // An offset inside the Orange stack moves by the distance between the two stacks, so each
        // tone field lands on its counterpart. Gain, drive and presence are single fields and are
        // matched one by one. Any other offset, such as the output level, stays as it is and is
        // shared by both channels.
        if (at >= stack && at < stack + int(sizeof(TONESTACK_SET)))
            at += int(offsetof(PRESET_AMP_07, tonestackRed)) - stack;
        else if (at == int(offsetof(PRESET_AMP_07, gain1Orange)))
            at = int(offsetof(PRESET_AMP_07, gain1Red));
        else if (at == int(offsetof(PRESET_AMP_07, driveOrange)))
            at = int(offsetof(PRESET_AMP_07, driveRed));
        else if (at == int(offsetof(PRESET_AMP_07, presenceOrange)))
            at = int(offsetof(PRESET_AMP_07, presenceRed));
    }
    return base + at;
}

// A pressed voicing button stores its mode; a released one is ignored.
template <typename T, int k>
int amp_07<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    for (int mode = 0; mode < 5; ++mode) {
        if (amp_07_voicingIds[mode] != id) continue;
        if (b) {
            // The mode is stored as well as applied, because OnPrepare and later presence changes
            // read it back from the preset.
            this->preset.voicingMode = mode;
            applyConnectionMatrix(mode);
        }
        // A voicing id counts as handled even when the button was released, so it does not go on
        // to the base class.
        return 1;
    }
    return Base::OnParamToCore(id, f, i, b);
}

// A button shows pressed exactly when the stored mode is its own, so a stored
// mode outside 0..4 shows none pressed.
template <typename T, int k>
int amp_07<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    for (int mode = 0; mode < 5; ++mode) {
        if (amp_07_voicingIds[mode] != id) continue;
        b = int32_t(this->preset.voicingMode) == mode;
        return 1;
    }
    return Base::OnParamFromCore(id, f, i, b);
}

// Applies a control to the channel that is selected now; the other channel's networks keep their
// settings. Presence is the exception in method: it goes through applyConnectionMatrix, which
// works from the preset.
template <typename T, int k>
void amp_07<T, k>::applyParam(int id, float v) {
    if (ampshared::toneControl(voicing.orangeChannel ? tonestackOrange : tonestackRed, id, v)) return;
    switch (id) {
        case VLX_PARAM_DRIVE:
            if (voicing.orangeChannel) {
                // Both Orange drive networks follow the knob, although a voicing uses only one of
                // them. Switching between clean and non-clean voicings therefore finds the right
                // drive already set.
                driveCleanNetwork.setCoeff(T(0.1f * v));
                driveOrangeNetwork.setCoeff(T(0.1f * v));
            } else {
                driveRedNetwork.setCoeff(T(0.1f * v));
            }
            return;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(vlxOutputGain(v - 55.0f)); return;
        case VLX_PARAM_GAIN_1: (voicing.orangeChannel ? gainOrange : gainRed).setCoeff(T(0.1f * v)); return;
        case VLX_PARAM_PRESENCE:
        // The value passed in is not used: the matrix reads the presence from the preset, which
        // must already hold the new one. This also sets the other voicing filters again, to
        // unchanged values.
        case VLX_PARAM_AMP_PRESENCE: applyConnectionMatrix(this->preset.voicingMode); return;
        default: return;
    }
}

// ---- Voicing.

template <typename T, int k>
double amp_07<T, k>::orangePresenceCoefficient(float presence) {
    // The knob is clamped to 0..10 here, so the exponent below stays within its range for any
    // stored value.
    const double t = std::min(1.0, std::max(0.0, 1.0 - double(presence) / 10.0));
    // Equals 0.3 to the power of presence / 5. Presence 0 gives e = 1 and a coefficient of 0,
    // presence 5 gives 0.3 and 0.7, and presence 10 gives 0.09 and 0.91.
    const double e = std::exp((1.0 - t) * 2.0 * std::log(double(0.3f)));
    return (1.0 - e) * 10.0 * 0.1;
}

// Sets the routing flags for a mode and every filter that depends on them or on the sample rate.
// It runs from OnPrepare, from a voicing button and from a presence change, so it must give the
// same result however often it is called.
template <typename T, int k>
void amp_07<T, k>::applyConnectionMatrix(int mode) {
    // Comes first because all the branches below read these flags.
    voicing = VlxVoicing::of(mode);
    const T r = T(this->getSampleRate());
    const T Q = T(0.5f);
    auto lowShelf = [&](Filter& f, float hz, float dB) { f.setupLSm(r, T(hz), T(dB), Q); };
    auto highShelf = [&](Filter& f, float hz, float dB) { f.setupHSm(r, T(hz), T(dB), Q); };
    if (voicing.gainTubes) {
        // channelRun passes the signal through all three filters in every voicing. Slots this
        // voicing does not need have to be reset, or they would keep the shelves of the voicing
        // before it.
        v1Filters[0].setupNONE(false);
        v1Filters[1].setupNONE(false);
        lowShelf(v1Filters[2], 90, -2.2f);
        v1Filters[2].setGainDB(T(-0.75f));
    } else {
        lowShelf(v1Filters[0], 25, 0.6f);
        lowShelf(v1Filters[1], 900, -2.3f);
        lowShelf(v1Filters[2], 4660, -5.0f);
        v1Filters[2].setGainDB(T(-3.03f));
    }
    lowShelf(v2aFilter, 25, 0.6f);
    v2aFilter.setGainDB(T(-3.15f));
    highShelf(v2bFilters[0], 6000, -20.5f);
    v2bFilters[0].setGainDB(T(-4.4f));
    highShelf(v2bFilters[1], 18000, -4.0f);
    lowShelf(v3aFilter, 60, 0.5f);
    v3aFilter.setGainDB(T(0.6f));
    // Three tone curves: Orange with feedback, Orange without, and Red. They use three, two and
    // four shelves; as in the first stage, the slots left over are reset because the sample loop
    // runs all four.
    if (voicing.orangeChannel && voicing.feedbackOn) {
        lowShelf(toneFilters[0], 8700, -17);
        toneFilters[0].setGainDB(T(-2.26f));
        lowShelf(toneFilters[1], 600, 12);
        lowShelf(toneFilters[2], 170, 8);
        toneFilters[3].setupNONE(false);
    } else if (voicing.orangeChannel) {
        lowShelf(toneFilters[0], 5000, -10);
        toneFilters[0].setGainDB(T(-1.75f));
        lowShelf(toneFilters[1], 225, 11.5f);
        toneFilters[2].setupNONE(false);
        toneFilters[3].setupNONE(false);
    } else {
        highShelf(toneFilters[0], 4000, 14);
        toneFilters[0].setGainDB(T(8.8f));
        lowShelf(toneFilters[1], 2000, -2.8f);
        lowShelf(toneFilters[2], 320, 11);
        lowShelf(toneFilters[3], 60, 3);
    }
    // The two phases get the same shelves and differ only in level, +0.4 dB against -0.9 dB.
    highShelf(positiveFilters[0], 420, -2.8f);
    positiveFilters[0].setGainDB(T(0.4f));
    highShelf(positiveFilters[1], 10000, 3);
    highShelf(negativeFilters[0], 420, -2.8f);
    negativeFilters[0].setGainDB(T(-0.9f));
    highShelf(negativeFilters[1], 10000, 3);

    if (voicing.orangeChannel) {
        // Orange presence works inside the feedback loop, Red presence as a shelf in the forward
        // path. Only the selected channel's one is updated here.
        loop.presenceNetwork.setCoeff(T(orangePresenceCoefficient(float(this->preset.presenceOrange))));
    } else {
        // Beyond ten times the knob's reach the shelf's gain would overflow.
        const double q = std::min(10.0, std::max(-10.0, 0.1 * double(float(this->preset.presenceRed))));
        // The resistance would reach zero at q = -0.88 and turn negative below that; the floor
        // keeps the division in the next line finite and positive.
        const double R = std::max(1e-12, 22000.0 + 25000.0 * q);
        // The corner is that of an RC pair with 3 nF. Presence 5 gives q = 0.5, R = 34500, a
        // corner near 1538 Hz and a gain of -7 dB; presence 10 gives R = 47000 and -4 dB.
        redPresenceShelf.setupHSm(r, T(1.0 / (QWX_TWO_PI * 3e-9 * R)), T(6.0 * q - 10.0), Q);
    }
}

// ---- Set-up.

template <typename T, int k>
void amp_07<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, tonestackOrange, tonestackRed, inputTube, inputCleanTube, v2aTube, v2aCleanTube, v2bTube,
                  v3aTube, v3aCleanTube, redPresenceShelf, gainOrange, gainRed, driveOrangeNetwork, driveCleanNetwork,
                  driveRedNetwork, loop, v2aFilter, v3aFilter);
    // The filters held in arrays are rebuilt one at a time. A filter added to one of those arrays
    // needs an entry here as well.
    for (Filter* f : {&v1Filters[0], &v1Filters[1], &v1Filters[2], &v2bFilters[0], &v2bFilters[1], &toneFilters[0],
                      &toneFilters[1], &toneFilters[2], &toneFilters[3], &positiveFilters[0], &positiveFilters[1],
                      &negativeFilters[0], &negativeFilters[1]})
        this->rebuild(*f);
    PRESET_AMP_07& p = this->preset;
    const float sr = this->getSampleRate();
    const T r = T(sr);
    // Both channels start silent, so the jump from a fresh preparation is faded in by channelRun.
    fade[0] = fade[1] = 0;
    io.samplerate = sr;
    io.refresh(&p.signalIO);
    // The supply is set up first because its dip voltage is copied into all ten tube records,
    // which the tube set-up then receives.
    loop.supply.setup(r, &p.supply);
    const float dip = loop.supply.getDipVoltage();
    for (TUBE_SET* t : {&p.inputStageTube, &p.inputStageCleanTube, &p.triodeV2ATube, &p.triodeV2ACleanTube,
                        &p.triodeV2BTube, &p.triodeV3ATube, &p.triodeV3ACleanTube, &p.ltpPositiveTube,
                        &p.ltpNegativeTube, &p.outputStageTube})
        t->sagRatio = dip;

    // One drive value serves both Orange networks, matching the way applyParam keeps them
    // together.
    const T driveO = T(0.1f * float(p.driveOrange));
    driveCleanNetwork.setup(r, T(1000000), T(8.2e-11), driveO, T(82000), true, Split::brightVolume);
    driveOrangeNetwork.setup(r, driveO, true, Split::brightVolume);
    driveRedNetwork.setup(r, T(0.1f * float(p.driveRed)), true, Split::brightVolume);
    gainOrange.setup(r, T(1000000), T(1e-9), T(0.1f * float(p.gain1Orange)), T(-1), true, Split::brightVolume);
    gainRed.setup(r, T(1000000), T(1e-9), T(0.1f * float(p.gain1Red)), T(-1), true, Split::brightVolume);
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    // Both stacks are prepared whichever channel is selected, since a voicing button can switch
    // between them without another OnPrepare.
    tonestackOrange.setup(r, &p.tonestackOrange);
    tonestackRed.setup(r, &p.tonestackRed);

    inputTube.setup(sr, &p.inputStageTube);
    inputCleanTube.setup(sr, &p.inputStageCleanTube);
    v2aTube.setup(sr, &p.triodeV2ATube);
    v2aCleanTube.setup(sr, &p.triodeV2ACleanTube);
    v2bTube.setup(sr, &p.triodeV2BTube);
    v3aTube.setup(sr, &p.triodeV3ATube);
    v3aCleanTube.setup(sr, &p.triodeV3ACleanTube);
    loop.setupTubes(sr, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube);
    // The third argument tells the transformer whether the output stage is in mode 3; the default
    // record uses mode 2.
    loop.transformer.setup(r, &p.transformer, int32_t(p.outputStageTube.mode) == 3, loop.supply.getEffectivness());
    // The supply takes a fifth of the stage's output, the transformer all of it.
    vlxSettleSingleEndedAtIdle(
        loop.supply, loop.output, T(0.2f), loop.transformer,
        {{&inputTube, 3},
         {&inputCleanTube, 3},
         {&v2aTube, 2},
         {&v2aCleanTube, 2},
         {&v2bTube, 2},
         {&v3aTube, 1},
         {&v3aCleanTube, 1},
         {&loop.ltpPositive, 1},
         {&loop.ltpNegative, 1}},
        [](T level) { return level; }, [](T y) { return y; });
    // Needs the sample rate only, but has to come before applyConnectionMatrix, which sets the
    // coefficient that the Orange presence finally uses.
    loop.setupPresence(r, T(25000), false, p.presenceOrange);
    // Reads the gain of the inverter halves, so it has to come after setupTubes.
    loop.setFeedbackGain(loop.gainOfBothHalves(), T(0.9f) * T(7.5f), p.nfb);
    // Last, because the components it adjusts were rebuilt or set up above, and because it derives
    // the flags that the sample loop reads from the stored mode.
    applyConnectionMatrix(p.voicingMode);
}

// ---- Signal chain.

template <typename T, int k>
void amp_07<T, k>::channelRun(T* s, int count, int c) {
    // A copy for the whole block, so every sample in it takes the same route through the flags.
    const VlxVoicing v = voicing;
    // About 1.155, or 1.25 dB, used below only when the gain tubes are selected.
    const T v2aGain = T(1.122465 * 1.029303);
    auto first = [](Filter& f, T x, int ch) { return qwxFlush(f.inline_process_1st_denorm(x, ch)); };
    T& fadeGain = fade[c];
    // The voicing's stages taken once: one inlined body each, whichever the mode.
    qwxcTube3<T, k>& inTube = v.gainTubes ? inputTube : inputCleanTube;
    qwxcTube3<T, k>& v2a = v.gainTubes ? v2aTube : v2aCleanTube;
    qwxcTube3<T, k>& v3a = v.gainTubes ? v3aTube : v3aCleanTube;
    Split& gain1 = v.orangeChannel ? gainOrange : gainRed;
    qwxcTonestack<T, k>& tonestack = v.orangeChannel ? tonestackOrange : tonestackRed;
    // The oversampled stages read their tables' ends inline (<true>): the cold call
    // would clobber the vector registers, and the values live across it go to memory.
    for (int n = 0; n < count; ++n) {
        // Held at 1: single precision would step past it to 1.001, double precision not.
        if (fadeGain < T(1)) fadeGain = T(std::min(1.0, double(fadeGain) + 0.001));
        const T x1 = qwxFlush(io.process_input(s[n] * fadeGain, c));
        auto& supply = loop.supply;
        // Read before this sample's drain. Tap 3 feeds the first tube, tap 2 both V2 stages, tap 1
        // V3A and the inverter, tap 0 the output stage; the settle list in OnPrepare uses the same
        // numbers.
        const T L0 = supply.getTap(0, c);
        const T L1 = supply.getTap(1, c);
        const T L2 = supply.getTap(2, c);
        const T L3 = supply.getTap(3, c);

        T a = inTube.process_triode(x1, L3, c);
        for (Filter& f : v1Filters) a = first(f, a, c);
        a = gain1.inline_process_treblegain(a, c);
        a = v2a.process_triode(a, L2, c);
        if (v.gainTubes) a *= v2aGain;
        a = first(v2aFilter, a, c);
        a = v2bTube.template process_triode_os<true>(a, L2, c);
        for (Filter& f : v2bFilters) a = first(f, a, c);
        a = v3a.template process_triode_os<true>(a, L1, c);
        a = first(v3aFilter, a, c);

        T t = tonestack.inline_process(a, c);
        // Only the Red path is scaled down after its tone stack, ahead of Red filters that begin
        // with 8.8 dB of gain.
        if (!v.orangeChannel) t = T(0.15f) * t;
        for (Filter& f : toneFilters) t = first(f, t, c);
        if (v.redPresence) t = first(redPresenceShelf, t, c);
        // The clean voicing sends the signal through the network itself, with its
        // frequency-dependent path. The others take just its level as a plain factor.
        if (v.cleanVoicing) t = driveCleanNetwork.inline_process_treblegain(t, c);
        else t *= (v.orangeChannel ? driveOrangeNetwork : driveRedNetwork).level;

        // A reference into the loop's state, so what is written here lasts until the next sample.
        // At this point it holds the feedback from the previous one.
        T& feedback = loop.feedback[c];
        if (v.orangeChannel) feedback = loop.presenceNetwork.process_presenceloss(feedback, c);
        T pos, neg;
        loop.ltpPositive.template process_ltp<true>(t, feedback, pos, neg, L1, c);
        for (Filter& f : positiveFilters) pos = first(f, pos, c);
        for (Filter& f : negativeFilters) neg = first(f, neg, c);
        const T y = loop.output.template process_pentode_os<true>(T(0.125f) * pos, T(0.125f) * neg, L0, c);
        // The same fifth of the output that OnPrepare uses to settle the supply. If the two
        // factors differ, playback starts from a supply level that does not match the idle drain.
        loop.drainAndRecharge(T(0.2f) * y, c);
        const T z = qwxFlush(loop.transformer.process(y, c, L0, feedback));
        // The clean voicing feeds back twice as much. With feedback off the stored value becomes
        // 0, so nothing is left over if a later voicing closes the loop again.
        feedback = v.feedbackOn ? qwxFlush(feedback * loop.feedbackGain * T(v.cleanVoicing ? 2 : 1)) : T(0);
        // The fade acts on the input and again here: halfway through, a half-level input is halved
        // once more, so the start is softer than a single ramp and the stages are also driven
        // gently.
        s[n] = io.process_output(z, c) * outputGain * fadeGain;
    }
}

namespace {
// Built for AVX2 too, with the stages' steps inlined so that they take its encoding.
template <typename M, typename T>
VLX_CLONES __attribute__((flatten)) void amp07Run(M& m, T* s, int count, int c) {
    m.channelRun(s, count, c);
}
}  // namespace

template <typename T, int k>
void amp_07<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // The fade and feedback state are indexed by channel, and only the first two buffers are
    // processed. Each channel runs through its whole block before the next starts, which works
    // because the calls in channelRun address state by channel.
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) amp07Run(*this, channels[c].data(), count, c);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_07<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_07& p = this->preset;
    // Adds one tube with its record, and moves to the next column after the last tube of a group,
    // so a gain tube and its clean variant share a column.
    auto tube = [d](TUBE_SET* record, const char* label, Vw_qwxcTube* stage, bool endsColumn) {
        d->addTweak(record, label, stage, 0, 0);
        if (endsColumn) d->currentColumn++;
    };
    tube(&p.inputStageTube, "Input stage (V1A)", &inputTube, false);
    tube(&p.inputStageCleanTube, "Input stage (V1A, Clean)", &inputCleanTube, true);
    tube(&p.triodeV2ATube, "Triode (V2A)", &v2aTube, false);
    tube(&p.triodeV2ACleanTube, "Triode (V2A, Clean)", &v2aCleanTube, true);
    tube(&p.triodeV2BTube, "Triode (V2B)", &v2bTube, true);
    tube(&p.triodeV3ATube, "Triode (V3A)", &v3aTube, false);
    tube(&p.triodeV3ACleanTube, "Triode (V3A, Clean)", &v3aCleanTube, true);
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    d->addTweak(&p.tonestackOrange, "Tonestack (Orange)", 0, -1, -1);
    d->addTweak(&p.tonestackRed, "Tonestack (Red)", 0, -1, -1);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    // The inverter, output stage, supply, transformer and feedback entries are left to the loop
    // object, which owns those components.
    loop.publish(d, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube, p.supply, p.transformer, p.nfb, false);
    d->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_07<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // Gives null, not an exception, when memory for the panel runs out.
    return new (std::nothrow) amp_07_gui(editor, this, this->engine, position);
}

// Passes the template itself, not one instantiation, so the helper can register it for more than
// one sample type.
void amp_07_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_07>(registry); }

// The member functions are defined in this file, so the versions other files link to have to be
// instantiated here.
template class amp_07<float, 0>;
template class amp_07<double, 1>;

/*
 * Runs a guitar amplifier sample by sample: three triodes, with a diode clipper fed back to the
 * second one's input, then tone stack, master and the push-pull loop. writeDefaults fills the
 * preset record, OnPrepare builds the stages from it, and applyParam turns later knob moves into
 * the coefficients that processChannels reads. The supply, tubes and diode stage are addressed by
 * channel number, so the channels share one set of objects.
 */
#include "Vorlance/amp/amp_10.h"

#include <new>

#include "Vorlance/amp/Amp710Panels.h"
#include "Vorlance/pre/pre_06.h"

template <typename T, int k>
amp_10<T, k>::amp_10(qwxcGenericNative<T, k>* owner) : VlxModule<amp_10<T, k>, PRESET_AMP_10, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void amp_10<T, k>::writeDefaults() {
    PRESET_AMP_10& p = this->preset;
    p.gain1 = 5.0f;
    p.gain2 = 10.0f;
    p.master = 5.0f;
    using Tube = qwxcTube3<T, k>;
    Tube::loadTemplate(1, p.triode1Tube);
    TUBE_SET& a = p.triode1Tube;
    a.vpp = 320.0f, a.plateLoad = 100.0f, a.clipSoftness = 1.0f, a.rk = 2.7f, a.ck = 0.68f, a.rg = 10.0f;
    // cgp is added to, not replaced, so the template must be loaded first; a second pass without a
    // fresh load would add 2.2e-11 again.
    a.couplingFreq = 50.0f, a.trebleBoost = 0.5f, a.cgp = float(a.cgp) + 2.2e-11f;
    Tube::loadTemplate(1, p.triode2Tube);
    TUBE_SET& b = p.triode2Tube;
    b.vpp = 320.0f, b.plateLoad = 220.0f, b.rk = 1.7f, b.rg = 100.0f, b.clipSoftness = 0.0f, b.attenuationDb = 0.0f;
    b.cathodeUnbypassed = true;
    Tube::loadTemplate(1, p.triode3Tube);
    TUBE_SET& c = p.triode3Tube;
    c.vpp = 320.0f, c.plateLoad = 150.0f, c.clipSoftness = 1.0f, c.rk = 1.5f, c.rg = 27.0f;
    c.cgk = float(c.cgk) + 4.7e-11f, c.cathodeUnbypassed = true;
    for (TUBE_SET* ltp : {&p.ltpPositiveTube, &p.ltpNegativeTube}) {
        Tube::loadTemplate(1, *ltp);
        ltp->vpp = 340.0f, ltp->plateLoad = 100.0f, ltp->clipSoftness = 1.0f, ltp->attenuationDb = -3.0f;
        ltp->rk = 2.0f, ltp->rg = 2.0f, ltp->cathodeUnbypassed = true;
    }
    Tube::loadTemplate(15, p.outputStageTube);
    TUBE_SET& o = p.outputStageTube;
    o.vpp = 350.0f, o.rg = 2.0f, o.mode = 2, o.character = 5, o.rk = 0.0f, o.cathodeUnbypassed = true;
    p.outputAdjust = 0.0f;
    qwxcPowerSupply<T, k>::loadTemplate(5, p.supply);
    p.supply.capacitor = 25.0f;
    vlxTransformerDefaults(p.transformer);
    p.toneStack.bass = p.toneStack.mid = p.toneStack.treble = 5.0f;
    p.toneStack.model = 10;
    p.toneStack.extra = 5.0f;
    p.nfb = 1.0f;
    p.diodeHeadroom = -9.0f;
    p.diodeFeedback = -6.0f;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 0.125f;
}

template <typename T, int k>
void amp_10<T, k>::applyParam(int id, float v) {
    if (vlxtone::toneControl(toneStackModel, id, v)) return;
    switch (id) {
        // Over the knob's range the pot never closes fully: potPosition gives 0.01 at 0, (4.95 +
        // 0.1) * 0.1 = 0.505 at 5 and 1 at 10.
        case VLX_PARAM_GAIN_1: gain1Network.setCoeff(potPosition(v)); break;
        case VLX_PARAM_GAIN_2: gain2Network.setCoeff(potPosition(v)); break;
        case VLX_PARAM_DRIVE: masterGain = T(v); break;
        case VLX_PARAM_PRESENCE:
        case VLX_PARAM_AMP_PRESENCE: loop.setPresence(v); return;
        case VLX_PARAM_OUTPUT_LEVEL:
        // This case returns instead of breaking, because the resend below carries this same id and
        // would come back here without end. The default of 0 asks for a gain at -40.
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(vlxOutputGain(v - 40.0f)); return;
        default: return;
    }
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
}

// ---- Set-up.

template <typename T, int k>
void amp_10<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, triode1, triode2, triode3, toneStackModel, diodeStage, gain1Network, gain2Network, loop);
    PRESET_AMP_10& p = this->preset;
    const float sr = this->getSampleRate();
    const T rate = T(sr);
    io.samplerate = sr;
    io.refresh(&p.signalIO);
    loop.supply.setup(rate, &p.supply);
    // The dip is known only once the supply is set up, and the tube records need it in sagRatio
    // before their own setup; moving the tube setups above this would leave them with an old
    // ratio.
    const float dip = loop.supply.getDipVoltage();
    for (TUBE_SET* t : {&p.triode1Tube, &p.triode2Tube, &p.triode3Tube, &p.ltpPositiveTube, &p.ltpNegativeTube,
                        &p.outputStageTube})
        t->sagRatio = dip;
    triode1.setup(sr, &p.triode1Tube);
    triode2.setup(sr, &p.triode2Tube);
    triode3.setup(sr, &p.triode3Tube);
    loop.setupTubes(sr, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube);
    loop.transformer.setup(rate, &p.transformer, int32_t(p.outputStageTube.mode) == 3, loop.supply.getEffectivness());
    loop.settleSingleEndedAtIdle(T(1), T(0.25f), {{&triode1, 1}, {&triode2, 1}, {&triode3, 1}});
    toneStackModel.setup(rate, &p.toneStack);
    // Held as the level pages hold them: no stored figure overflows a gain.
    diodeStage.setup(rate, float(p.diodeHeadroom), float(p.diodeFeedback));
    // Both networks start at the knob-zero position of 0.01; the resend below then brings in the
    // stored gains.
    for (Split* s : {&gain1Network, &gain2Network})
        s->setup(rate, T(1000000), T(2.2e-10f), potPosition(0), T(-1), true, Split::brightVolume);
    // Each of these also ends in a resend of the output level, which is how outputGain gets its
    // value here.
    for (int id : {VLX_PARAM_GAIN_1, VLX_PARAM_GAIN_2, VLX_PARAM_DRIVE}) this->resend(id);
    // The pair must already be set up, as its gain sets the feedback; the fixed factor comes to
    // 0.9 * 2 = 1.8.
    loop.setFeedbackGain(loop.gainOfPositiveHalf(), T(0.9f) * T(2), p.nfb);
    loop.setupPresence(rate, T(25000), false, p.toneStack.extra);
}

// ---- Signal chain.

template <typename T, int k>
void amp_10<T, k>::processChannels(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // The input filters and the first triode's grid filters run over a chunk at a time,
    // and so do the output filters.
    ampshared::GridFilters<T, k> gridFilters(triode1);
    // The diode's feedback is negative through triode 2's inversion only (see pre_06).
    const T feedbackScale = triode2.inverts() ? T(0.02f) : T(0);
    auto step = [&](T grid, int c) __attribute__((always_inline)) {
        // Both taps are read once per sample, before any stage runs, so the preamp and the power
        // loop work from the same supply state.
        const T L0 = loop.supply.getTap(0, c);
        const T L1 = loop.supply.getTap(1, c);
        const T a = triode1.triodeFromGrid(grid, L1, c);
        // The diode feedback is taken before this sample reaches the clipper, so it comes from the
        // previous sample. That delay is needed: b would otherwise depend on a clipper output that
        // itself depends on b.
        const T b = qwxFlush(a * gain1Network.level + diodeStage.feedback(feedbackScale, c));
        const T u = gain2Network.inline_process_treblegain(triode2.process_triode(b, L1, c), c);
        const T e = diodeStage.process(u, c);
        const T t = toneStackModel.inline_process(triode3.process_triode_os(e, L1, c), c);
        // Master is linear: 5 passes half of the tone stack's output and 0 leaves the power loop
        // without drive.
        const T m = t * T(0.1f) * masterGain;
        return loop.template runOnTaps<true, true>(m, c, T(0.25f), L0, L1);
    };
    auto output = [&](T* s, int n, int c) __attribute__((always_inline)) {
        ampshared::outputAtLevel(io, s, n, c, outputGain);
    };
    ampshared::runChunks(channels, count, channelCount, gridFilters.input(io), step, output);
}

template <typename T, int k>
void amp_10<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    ampshared::processCloned(*this, channels, count, channelCount);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_10<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_10& p = this->preset;
    diodeChainTweaks(d, &p.triode1Tube, triode1, &p.triode2Tube, triode2, &p.diodeHeadroom, &p.diodeFeedback,
                     diodeStage, &p.triode3Tube, triode3, &p.toneStack);
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    loop.publish(d, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube, p.supply, p.transformer, p.nfb, true);
    d->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_10<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) amp_10_gui(editor, this, this->engine, position);
}

void amp_10_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_10>(registry); }

// The member bodies are in this source file, so another sample type or k needs its own line here,
// or it fails to link.
template class amp_10<float, 0>;
template class amp_10<double, 1>;

/*
 * Runs a three-triode preamp with a diode clipper between the second and third stages, part of
 * whose output is fed back into the second. OnPrepare builds the stages and pots from the record,
 * and applyParam then moves the pots. processSamples closes the feedback loop sample by sample, so
 * the order of calls inside its loop is part of the circuit.
 */
#include "Vorlance/pre/pre_06.h"

#include <new>

#include "Vorlance/pre/PreampPanels.h"

template <typename T, int k>
pre_06<T, k>::pre_06(qwxcGenericNative<T, k>* owner) : VlxPreamp<pre_06<T, k>, PRESET_PRE_06, T, k>(owner) {
    // Placed in the body so that the stages and pots already exist when the preset is set.
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void pre_06<T, k>::writeDefaults() {
    PRESET_PRE_06& p = this->preset;
    p.gain1 = 5.0f;
    p.gain2 = 10.0f;
    p.outputLevel = 0.0f;
    p.diodeHeadroom = -9.0f;
    p.diodeFeedback = -6.0f;
    std::memset(static_cast<void*>(&p.tonestack), 0, sizeof p.tonestack);
    p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = p.tonestack.extra = 5.0f;
    p.tonestack.model = 10;

    using Tube = qwxcTube3<T, k>;
    // All three triodes start from the same template, supply and sag; the blocks below then set
    // them apart.
    for (TUBE_SET* t : {&p.tube1, &p.tube2, &p.tube3}) {
        Tube::loadTemplate(1, *t);
        t->sagRatio = 0.25f;
        t->vpp = 320.0f;
    }
    TUBE_SET& a = p.tube1;
    a.couplingFreq = 50.0f, a.trebleBoost = 0.5f, a.clipSoftness = 1.0f, a.rk = 2.7f, a.ck = 0.68f;
    // Adds 22 pF to the template's value. Repeated calls do not pile up, because the template is
    // loaded afresh each time.
    a.plateLoad = 100.0f, a.cgp = float(a.cgp) + 2.2e-11f, a.rg = 10.0f;
    TUBE_SET& b = p.tube2;
    b.clipSoftness = 0.0f, b.rk = 1.7f, b.plateLoad = 220.0f, b.rg = 100.0f, b.attenuationDb = 0.0f;
    b.cathodeUnbypassed = true;
    TUBE_SET& c = p.tube3;
    c.clipSoftness = 1.0f, c.rk = 1.5f, c.plateLoad = 150.0f, c.cgk = float(c.cgk) + 4.7e-11f, c.rg = 27.0f;
    c.cathodeUnbypassed = true;
}

template <typename T, int k>
void pre_06<T, k>::applyParam(int id, float v) {
    if (this->applyFamilyParam(id, v)) return;
    // potPosition never reaches 0: a knob at 0 gives 0.01, at 5 gives 0.505 and at 10 gives 1.
    if (id == VLX_PARAM_GAIN_1)
        gain1Split.setCoeff(potPosition(v));
    else if (id == VLX_PARAM_GAIN_2)
        gain2Split.setCoeff(potPosition(v));
    else
        return;
    this->levelAgain();
}

// ---- Set-up.

template <typename T, int k>
void pre_06<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // Must come first, since the setups below write into the objects rebuilt here.
    this->rebuild(stage1, stage2, stage3, this->toneStack, diodeStage, gain1Split, gain2Split);
    PRESET_PRE_06& p = this->preset;
    const float r = this->getSampleRate();
    stage1.setup(r, &p.tube1);
    stage2.setup(r, &p.tube2);
    stage3.setup(r, &p.tube3);
    this->toneStack.setup(T(r), &p.tonestack);
    diodeStage.setup(T(r), float(p.diodeHeadroom), float(p.diodeFeedback));
    // Both pots are set up at the bottom of their travel, 0.01, as a starting point only.
    for (auto* split : {&gain1Split, &gain2Split})
        split->setup(T(r), T(1000000), T(2.2e-10f), potPosition(0), T(-1), true, qwxcSignalSplit<T, k>::brightVolume);
    // Has to follow the pot setup, which would otherwise put the pots back to 0.01; this brings
    // them to the stored gains.
    this->resend(VLX_PARAM_GAIN_1);
    this->resend(VLX_PARAM_GAIN_2);
}

// ---- Signal chain.

template <typename T, int k>
void pre_06<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Further channels pass through unchanged.
    if (channelCount > 2) channelCount = 2;
    // The diode's feedback is negative through stage 2's inversion. Built as a pentode
    // from a record, the stage passes it back in phase with some ten thousand times the
    // gain: the loop stays open.
    const T feedbackScale = stage2.inverts() ? T(0.02f) : T(0);
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T y1 = stage1.process_triode(qwxFlush(s[n] * T(0.125f)), T(1), c);
            // Gain1 is a plain attenuation; the diode's last output comes back inverted by stage 2.
            const T x2 = qwxFlush(y1 * gain1Split.level + diodeStage.feedback(feedbackScale, c));
            // Only the second pot uses its treble bypass; the first one contributes its plain
            // level above.
            const T v = gain2Split.inline_process_treblegain(stage2.process_triode(x2, T(1), c), c);
            // The clipper runs after feedback has been read for this sample, so the loop has a
            // delay of one sample and needs no equation solved. The third stage takes the
            // oversampled call because it follows the hard bends of the clipper.
            const T y3 = stage3.process_triode_os(diodeStage.process(v, c), T(1), c);
            s[n] = qwxFlush(this->toneStack.inline_process(y3, c)) * this->outputGain;
        }
    }
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int pre_06<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_PRE_06& p = this->preset;
    // The two diode levels go in as record fields together with the live stage, so the dialog can
    // reach both.
    diodeChainTweaks(d, &p.tube1, stage1, &p.tube2, stage2, &p.diodeHeadroom, &p.diodeFeedback, diodeStage, &p.tube3,
                     stage3, &p.tonestack);
    return 1;
}

template <typename T, int k>
qwxModulePanel* pre_06<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) pre_06_gui(editor, this, this->engine, position);
}

void pre_06_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_06>(registry); }

template class pre_06<float, 0>;
template class pre_06<double, 1>;

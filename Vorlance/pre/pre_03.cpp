/*
 * Runs two triode channels from one shelved input, adds them and passes the sum through a third
 * triode and the tone stack. OnPrepare rebuilds the live objects from the preset record, after
 * which applyParam moves the volume pots and the tremolo without a new set-up. The volumes also
 * steer the level compensation through levelDb, while the tremolo leaves it alone. Each sample
 * draws both channels from the same filtered input, so the channels always sound together.
 */
#include "Vorlance/pre/pre_03.h"

#include <algorithm>
#include <new>

#include "Vorlance/pre/PreampPanels.h"

template <typename T, int k>
pre_03<T, k>::pre_03(qwxcGenericNative<T, k>* owner) : VlxPreamp<pre_03<T, k>, PRESET_PRE_03, T, k>(owner) {
    // The base constructor would be too early: the tubes, pots and shelves of this class do not
    // exist until this body runs.
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void pre_03<T, k>::writeDefaults() {
    PRESET_PRE_03& p = this->preset;
    p.gain1 = 5.0f;
    p.gain2 = 5.0f;
    p.outputLevel = 0.0f;

    using Tube = qwxcTube3<T, k>;
    TUBE_SET& two = p.inputStage2;
    Tube::loadTemplate(1, two);
    two.sagRatio = 0.75f, two.vpp = 360.0f, two.plateLoad = 150.0f, two.rk = 1.6f, two.ck = 10.0f;
    two.attenuationDb = 0.0f, two.character = 5;
    // Channel I is channel II's stage with its own plate load and level, and no character.
    p.inputStage1 = two;
    p.inputStage1.plateLoad = 100.0f;
    p.inputStage1.attenuationDb = -2.0f;
    two.character = 2;

    TUBE_SET& t = p.triode;
    Tube::loadTemplate(1, t);
    t.sagRatio = 0.75f, t.vpp = 380.0f, t.clipLimit = 1.0f, t.clipSoftness = 0.75f, t.rk = 1.0f, t.ck = 0.0f;
    t.rg = 170.0f, t.attenuationDb = 0.0f, t.character = 5, t.cathodeUnbypassed = true;

    p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = 5.0f;
    p.tonestack.extra = 0.0f;
    p.tonestack.model = 4;

    p.tremoloSet.rateHz = 6.0f;
    p.tremoloSet.depth = 0.0f;
    p.tremoloSet.tubeMode = true;
}

// The louder channel sets the compensation: half a unit per step of its volume.
template <typename T, int k>
float pre_03<T, k>::levelDb(float L) const {
    // Volumes of 3 and 7 give 7; turning the lower one up changes nothing until it passes the
    // other.
    return preamp::levelDbHalf(L, 32, std::max(float(this->preset.gain1), float(this->preset.gain2)));
}

// Depth and speed retune the live tremolo only, on the cell's own scales.
template <typename T, int k>
void pre_03<T, k>::applyParam(int id, float v) {
    if (this->applyFamilyParam(id, v)) return;
    switch (id) {
        // The pot takes 0..1, so a knob at 5 becomes 0.5. The gain cases break out of the switch
        // to reach levelAgain; the tremolo cases return, because levelDb does not depend on them.
        case VLX_PARAM_GAIN_1: gainSplit1.setCoeff(T(v) * T(0.1f)); break;
        case VLX_PARAM_GAIN_2: gainSplit2.setCoeff(T(v) * T(0.1f)); break;
        case VLX_PARAM_TREMOLO_DEPTH: tremolo.setDepthLin10(T(v)); return;
        case VLX_PARAM_TREMOLO_SPEED: tremolo.setSpeedHz(T(v)); return;
        default: return;
    }
    this->levelAgain();
}

// ---- Set-up.

template <typename T, int k>
void pre_03<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // Has to precede the setups, which fill in the objects rebuilt here.
    this->rebuild(this->toneStack, inputTube2, inputTube1, triodeTube, gainSplit1, gainSplit2, tremolo, inputShelf,
                  channel1Shelf);
    PRESET_PRE_03& p = this->preset;
    const float fs = this->getSampleRate();
    // Only the output level needs resending: the pots below are given their gains directly and the
    // tremolo reads its own record.
    this->resend(VLX_PARAM_PREAMP_OUTPUT_LEVEL);
    this->toneStack.setup(T(fs), &p.tonestack);
    inputTube2.setup(fs, &p.inputStage2);
    inputTube1.setup(fs, &p.inputStage1);
    triodeTube.setup(fs, &p.triode);
    tremolo.setup(T(fs), &p.tremoloSet);
    // Takes the volume in knob units, 0..10, unlike setCoeff in applyParam, which gets it divided
    // by ten.
    preamp::brightVolume(gainSplit1, fs, 1e-10f, float(p.gain1));
    preamp::brightVolume(gainSplit2, fs, 1e-10f, float(p.gain2));
    // Both shelves have fixed settings that are not in the record, so they depend on the sample
    // rate alone.
    inputShelf.setupHS(T(fs), T(500), T(6), T(0.5f));
    // Set up at the rate the module runs at, so a new rate or the 4x mix-down moves it too.
    channel1Shelf.setupLS(T(fs), T(1540), T(-6), T(0.5f));
}

// ---- Signal chain.

template <typename T, int k>
void pre_03<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    // Tells the tremolo the channel count after it has been held to two, so it matches the loop
    // below.
    tremolo.followChannels(channelCount);
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T v = inputShelf.inline_process_2nd_denorm(s[n], c);
            // advanceGain moves the tremolo on, so it is called exactly once per sample and
            // channel; a second call would upset its rate.
            const T y2 = gainSplit2.inline_process_treblegain(inputTube2.process_triode(v, T(1), c), c) *
                         tremolo.advanceGain(c);
            const T b = channel1Shelf.inline_process_1st_denorm(inputTube1.process_triode(v, T(1), c), c);
            const T y1 = gainSplit1.inline_process_treblegain(b, c);
            // The channels are added before the triode, so they drive it together and a loud one
            // affects how the other distorts.
            const T r = this->toneStack.inline_process(triodeTube.process_triode(y1 + y2, T(1), c), c);
            s[n] = qwxFlush(T(0.15f) * r) * this->outputGain;
        }
    }
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int pre_03<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_PRE_03& p = this->preset;
    using namespace preamp;
    // Added without a step to the next column, so that the two input stages stand together like
    // the channels they belong to.
    d->addTweak(&p.inputStage1, "Input stage (Channel I)", &inputTube1, 0, 0);
    triode(d, &p.inputStage2, "Input stage (Channel II)", &inputTube2);
    triode(d, &p.triode, "Triode", &triodeTube);
    arrow(d);
    tonestack(d, &p.tonestack);
    return 1;
}

template <typename T, int k>
qwxModulePanel* pre_03<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // Null when the allocation fails.
    return new (std::nothrow) pre_03_gui(editor, this, this->engine, position);
}

void pre_03_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_03>(registry); }

template class pre_03<float, 0>;
template class pre_03<double, 1>;

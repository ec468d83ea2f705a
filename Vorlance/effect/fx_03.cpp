#include "Vorlance/effect/fx_03.h"

#include "Vorlance/effect/FilterFxPanels.h"

template <typename T, int k>
fx_03<T, k>::fx_03(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// The words from offset 52 on (the filter's reserved words, the reserved words) keep
// what they hold; the linear sweep and the feedback delay come from stored programs only.
template <typename T, int k>
void fx_03<T, k>::writeDefaults() {
    PHASER_SET& p = this->preset.phaserSet;
    p.fromHz = 150.0f;
    p.toHz = 1500.0f;
    p.rateHz = 1.0f;
    p.feedback = 5.0f;
    p.depth = 7.0f;
    p.stereo = 5.0f;
    p.linear = true;
    p.shape = 0;
    p.feedbackDelayMs = 0.0f;
    p.filter.freq = 500.0f;
    p.filter.dB = 0.0f;
    p.filter.Q = 0.35f;
    p.filter.gainDB = 0.0f;
    p.filter.type = GENFILTER_HS;
}

// Depth and feedback follow the knob without the phaser's own limits on depth.
template <typename T, int k>
void fx_03<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_FROM_FREQUENCY: phaser.setFromHz(T(v), true); break;
        case VLX_PARAM_TO_FREQUENCY: phaser.setToHz(T(v), true); break;
        case VLX_PARAM_LFO_RATE:
            if (phaser.sampleRate > T(0))
                phaser.phaseIncrement = T(qwxLimit(v, -0.5f * float(phaser.sampleRate), 0.5f * float(phaser.sampleRate))) /
                                        phaser.sampleRate * qwxcPhaser<T, k>::TWO_PI;
            break;
        case VLX_PARAM_MOD_FEEDBACK:
            phaser.feedbackCoef = qwxLimit(T(0.1f * std::min(v, 9.5f)), T(-0.95f), T(0.95f));
            break;
        case VLX_PARAM_MOD_DEPTH:
            phaser.wetShare = T(0.1f * v);
            phaser.dryShare = T(1.0f - 0.1f * v);
            break;
        case VLX_PARAM_MOD_WIDTH: phaser.setStereoLin10(T(v)); break;
        case VLX_PARAM_FILTER_AMOUNT: phaser.setFilterDb(T(v)); break;
        default: break;
    }
}

template <typename T, int k>
int fx_03<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    if (id != VLX_PARAM_TUBE_CHARACTER) return Base::OnParamToCore(id, f, i, b);
    this->preset.phaserSet.shape = b ? 0 : 1;
    phaser.setType(b ? 0 : 1, true);
    return 1;
}

template <typename T, int k>
int fx_03<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id != VLX_PARAM_TUBE_CHARACTER) return Base::OnParamFromCore(id, f, i, b);
    b = int32_t(this->preset.phaserSet.shape) == 0;
    return 1;
}

template <typename T, int k>
void fx_03<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // A preparation starts from a fresh phaser: no stage state outlives it.
    this->rebuild(phaser);
    phaser.setup(T(this->getSampleRate()), this->preset.phaserSet);
    // The knob's depth is not limited to 0..10 here.
    applyParam(VLX_PARAM_MOD_DEPTH, float(this->preset.phaserSet.depth));
}

template <typename T, int k>
void fx_03<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    phaser.updateStereoPhase(channelCount);
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int i = 0; i < count; ++i) s[i] = phaser.processSample(s[i], c);
    }
}

// The band gain is the colouring knob: locked and marked on the page, like the output gain.
template <typename T, int k>
int fx_03<T, k>::setupTweakableList(tweakModuleDialog* d) {
    d->addTweak(&this->preset.phaserSet.filter, &phaser.filter, 1, "Color", 0x2000a);
    return 1;
}

template <typename T, int k>
qwxModulePanel* fx_03<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) fx_03_gui(editor, this, this->engine, position);
}

void fx_03_register(qwxModuleCoreList& registry) { vlxRegisterModule<fx_03>(registry); }

template class fx_03<float, 0>;
template class fx_03<double, 1>;

/*
 * Compresses a frame with one gain for both channels, taken from their averaged summed power.
 * Parameter changes reach the shared compressor or outputGain through applyParam; OnPrepare
 * rebuilds and retunes that compressor from the stored preset, and processSamples applies both in
 * place.
 */
#include "Vorlance/dynamics/compressor2.h"

#include "Vorlance/dynamics/DynamicsPanels.h"

template <typename T, int k>
compressor2<T, k>::compressor2(qwxcGenericNative<T, k>* owner)
    : VlxRmsDynamics<compressor2<T, k>, PRESET_COMPRESSOR2, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void compressor2<T, k>::writeDefaults() {
    PRESET_COMPRESSOR2& p = this->preset;
    p.attackMs = 10.0f;
    p.releaseMs = 100.0f;
    p.thresholdDb = -24.0f;
    // A summed level held at -12 dB lies 12 dB over the threshold above, so the gain settles at 12
    // * (1/4 - 1) = -9 dB.
    p.compression = 4.0f;
    p.volumeDb = 0.0f;
}

template <typename T, int k>
void compressor2<T, k>::applyParam(int id, float v) {
    if (!this->applyRmsParam(id, v) && id == VLX_PARAM_EFFECT_OUTPUT_LEVEL) this->outputGain = vlxLevelGain<T>(v);
}

template <typename T, int k>
void compressor2<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(this->compressor);
    const PRESET_COMPRESSOR2& p = this->preset;
    vlxRmsPrepare(this->compressor, T(this->getSampleRate()), float(p.attackMs), float(p.releaseMs), float(p.thresholdDb),
                  float(p.compression));
    // vlxRmsPrepare does not touch outputGain, so the stored level has to follow separately.
    this->resend(VLX_PARAM_EFFECT_OUTPUT_LEVEL);
}

// One gain for the frame; a single channel is counted twice in the power.
template <typename T, int k>
void compressor2<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    const T dc = T(SimpleComp<T, k>::DC);
    const T g = this->outputGain;
    qwxCompressorRMS<T, k>& c = this->compressor;
    T* l = channels[0].data();
    if (channelCount == 1) {
        for (int i = 0; i < count; ++i) {
            // x = 0.5 counts as a power of 0.5, just as two channels at 0.5 do, so mono and equal
            // stereo get the same gain.
            const T x = l[i];
            l[i] = x * vlxRmsGain(c, x * x + x * x + dc) * g;
        }
        return;
    }
    T* r = channels[1].data();
    for (int i = 0; i < count; ++i) {
        // Both inputs are read before either is overwritten; g is applied afterwards, so the
        // output level does not feed the detector.
        const T gain = vlxRmsGain(c, l[i] * l[i] + r[i] * r[i] + dc);
        l[i] = l[i] * gain * g;
        r[i] = r[i] * gain * g;
    }
}

template <typename T, int k>
qwxModulePanel* compressor2<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) compressor2_gui(editor, this, this->engine, position);
}

void compressor2_register(qwxModuleCoreList& registry) { vlxRegisterModule<compressor2>(registry); }

template class compressor2<float, 0>;
template class compressor2<double, 1>;

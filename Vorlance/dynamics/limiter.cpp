/*
 * Runs the shared curve dynamics as a limiter: it supplies the default settings and takes the
 * output level itself, while the other parameters and the curve setup stay with the base class.
 */
#include "Vorlance/dynamics/limiter.h"

#include "Vorlance/dynamics/DynamicsPanels.h"

template <typename T, int k>
limiter<T, k>::limiter(qwxcGenericNative<T, k>* owner) : VlxCurveDynamics<limiter<T, k>, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void limiter<T, k>::writeDefaults() {
    PRESET_LIMITER& p = this->preset;
    p.compressor.thresholdDb = -16.0f;
    p.compressor.knee = 5000.0f;
    p.compressor.speedMs = 50.0f;
    p.outputLevelDb = 0.0f;
}

// The stored level goes through id 229 again, which stores it back sanitised.
template <typename T, int k>
void limiter<T, k>::applyOutputLevel() {
    this->resend(VLX_PARAM_OUTPUT_LEVEL_2);
}

template <typename T, int k>
void limiter<T, k>::applyParam(int id, float v) {
    // Caught ahead of the base class, so this id sets the gain straight from the level, with no
    // make-up gain added.
    if (id == VLX_PARAM_OUTPUT_LEVEL_2) {
        this->outputGain = vlxLevelGain<T>(v);
        return;
    }
    VlxCurveDynamics<limiter<T, k>, T, k>::applyParam(id, v);
}

template <typename T, int k>
void limiter<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->prepareCurves();
}

template <typename T, int k>
qwxModulePanel* limiter<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) limiter_gui(editor, this, this->engine, position);
}

void limiter_register(qwxModuleCoreList& registry) { vlxRegisterModule<limiter>(registry); }

// The template bodies live in this source file, so another sample type needs its own instantiation
// here and its extern line in the header.
template class limiter<float, 0>;
template class limiter<double, 1>;

/*
 * Supplies the defaults and the make-up gain of a compressor whose gain is looked up by level in a
 * curve; the sample loop is the base class's. Preparing and curve changes both end in
 * applyOutputLevel, because its result depends on the table just built.
 */
#include "Vorlance/dynamics/compressor_simple.h"

#include "Vorlance/dynamics/DynamicsPanels.h"

template <typename T, int k>
compressor_simple<T, k>::compressor_simple(qwxcGenericNative<T, k>* owner)
    : VlxCurveDynamics<compressor_simple<T, k>, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void compressor_simple<T, k>::writeDefaults() {
    PRESET_COMPRESSOR_SIMPLE& p = this->preset;
    p.compressor.thresholdDb = -48.0f;
    // Read back through id 110 as a compression of 500 / 100 = 5.
    p.compressor.knee = 500.0f;
    p.compressor.speedMs = 100.0f;
    p.outputLevelDb = 0.0f;
}

// The output level divided by the curve's gain at the reference level.
template <typename T, int k>
void compressor_simple<T, k>::applyOutputLevel() {
    const T level = vlxLevelGain<T>(float(this->preset.outputLevelDb));
    const T curve = this->curveGain(T(kReferenceLevel));
    // At 0 dB a curve gain of 0.25 gives 1 / 0.25 = 4, which cancels the reduction at the
    // reference level. A zero or NaN curve gain leaves the plain level.
    const T g = curve > T(0) ? level / curve : level;
    // A tiny curve gain can overflow the quotient; level itself is capped, hence finite.
    this->outputGain = std::isfinite(g) ? g : level;
}

template <typename T, int k>
void compressor_simple<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->prepareCurves();
}

template <typename T, int k>
qwxModulePanel* compressor_simple<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) compressor_simple_gui(editor, this, this->engine, position);
}

void compressor_simple_register(qwxModuleCoreList& registry) { vlxRegisterModule<compressor_simple>(registry); }

template class compressor_simple<float, 0>;
template class compressor_simple<double, 1>;

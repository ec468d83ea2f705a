/*
 * Adds a bright switch to the shared two-triode preamp. The base class handles the common defaults
 * and parameters, and voice copies the stored switch into the flag that gainNetwork reads for each
 * sample.
 */
#include "Vorlance/pre/pre_05.h"

#include <new>

#include "Vorlance/pre/PreampPanels.h"

template <typename T, int k>
pre_05<T, k>::pre_05(qwxcGenericNative<T, k>* owner)
    : VlxTwoTriodePreamp<pre_05<T, k>, PRESET_PRE_05, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void pre_05<T, k>::writeDefaults() {
    this->writeTwoTriodeDefaults();
    // The bright capacitor is in circuit by default, matching the initial value of brightOn.
    this->preset.bright = true;
}

template <typename T, int k>
void pre_05<T, k>::applyParam(int id, float v) {
    if (this->applyTwoTriodeParam(id, v)) return;
    // Reached only for ids the base did not take.
    if (id == VLX_PARAM_FEATURE_2) voice();
}

template <typename T, int k>
qwxModulePanel* pre_05<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) pre_05_gui(editor, this, this->engine, position);
}

void pre_05_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_05>(registry); }

template class pre_05<float, 0>;
template class pre_05<double, 1>;

/*
 * Adds a deep switch to the shared two-triode preamp, whose base class supplies the signal chain.
 * applyParam offers each parameter to the base first and reacts only to the switch, which voice
 * carries from the record into the tone stack.
 */
#include "Vorlance/pre/pre_04.h"

#include <new>

#include "Vorlance/pre/PreampPanels.h"

template <typename T, int k>
pre_04<T, k>::pre_04(qwxcGenericNative<T, k>* owner)
    : VlxTwoTriodePreamp<pre_04<T, k>, PRESET_PRE_04, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void pre_04<T, k>::applyParam(int id, float v) {
    if (this->applyTwoTriodeParam(id, v)) return;
    if (id == VLX_PARAM_FEATURE_1) voice();
}

template <typename T, int k>
void pre_04<T, k>::voice() {
    this->toneStack.voicingSwitch = bool(this->preset.deep);
    // The flag alone is not enough; the stack has to work out its coefficients again for the new
    // voicing.
    this->toneStack.recalculate();
}

// The family's three items, then an arrow out.
template <typename T, int k>
int pre_04<T, k>::setupTweakableList(tweakModuleDialog* d) {
    // The qualified name calls the base's version; unqualified, the method would call itself
    // without end.
    VlxTwoTriodePreamp<pre_04<T, k>, PRESET_PRE_04, T, k>::setupTweakableList(d);
    preamp::arrow(d);
    return 1;
}

template <typename T, int k>
qwxModulePanel* pre_04<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) pre_04_gui(editor, this, this->engine, position);
}

void pre_04_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_04>(registry); }

template class pre_04<float, 0>;
template class pre_04<double, 1>;

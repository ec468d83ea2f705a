/*
 * Runs three equaliser bands over the audio, with the preset holding the stored settings and one
 * shared band object doing the filtering. Parameter changes and preparation both feed that object,
 * which then processes the channel buffers.
 */
#include "Vorlance/effect/fx_01.h"

#include <new>

#include "Vorlance/effect/EqPanels.h"

template <typename T, int k>
fx_01<T, k>::fx_01(qwxcGenericNative<T, k>* owner) : VlxModule<fx_01<T, k>, PRESET_FX_01, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void fx_01<T, k>::writeDefaults() {
    // All three bands start switched off but second order; band 0 gets 600 and the other two 1000.
    PRESET_FX_01& p = this->preset;
    for (int n = 0; n < 3; ++n) {
        p.eqOn[n] = false;
        p.eqSecondOrder[n] = true;
        vlxEqBandDefaults(p.eq[n], n == 0 ? 600.0f : 1000.0f);
    }
}

template <typename T, int k>
void fx_01<T, k>::applyParam(int id, float v) {
    int band = 0, field = 0;
    // The filter type is read from the preset, not from v, so a new type must be stored there
    // before this runs.
    if (vlxEqBandOf(id, 3, band, field)) bands.apply(band, field, v, fx_01FilterType(this->preset.eq[band].type));
}

// The record sets the filters with the plain shelf types; the types sent again
// leave them on the alternative forms.
template <typename T, int k>
void fx_01<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(bands);
    bands.prepare(this->preset, this->getSampleRate());
    // Must follow prepare, and sends the stored type, not the converted one.
    for (int n = 0; n < 3; ++n) this->paramToCore(VLX_EQ_BANDS[n].type, int(this->preset.eq[n].type));
}

template <typename T, int k>
void fx_01<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    bands.process(channels, count, channelCount);
}

template <typename T, int k>
qwxModulePanel* fx_01<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // Returns null if the allocation fails.
    return new (std::nothrow) fx_01_gui(editor, this, this->engine, position);
}

void fx_01_register(qwxModuleCoreList& registry) { vlxRegisterModule<fx_01>(registry); }

template class fx_01<float, 0>;
template class fx_01<double, 1>;

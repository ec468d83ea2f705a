/*
 * Runs eight equaliser bands over the audio in place, loading them all from the preset on
 * preparation and retuning only the band a parameter change names.
 */
#include "Vorlance/effect/eq8.h"

#include <new>

#include "Vorlance/effect/EqPanels.h"

template <typename T, int k>
eq8<T, k>::eq8(qwxcGenericNative<T, k>* owner) : VlxModule<eq8<T, k>, PRESET_EQ8, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// Reserved words keep what they hold.
template <typename T, int k>
void eq8<T, k>::writeDefaults() {
    PRESET_EQ8& p = this->preset;
    for (int n = 0; n < 8; ++n) {
        // With all bands off, process skips each one and the signal passes unchanged.
        p.eqOn[n] = false;
        p.eqSecondOrder[n] = true;
        vlxEqBandDefaults(p.eq[n], 1000.0f);
    }
}

template <typename T, int k>
void eq8<T, k>::applyParam(int id, float v) {
    int band = 0, field = 0;
    // The type comes from the preset, not from v, so the record must hold the new type before this
    // call.
    if (vlxEqBandOf(id, 8, band, field)) bands.apply(band, field, v, this->preset.eq[band].type);
}

template <typename T, int k>
void eq8<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(bands);
    // Bands switched off are tuned too, so switching one on later needs only its flag.
    bands.prepare(this->preset, this->getSampleRate());
}

template <typename T, int k>
void eq8<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Channels past the second are left untouched.
    bands.process(channels, count, channelCount);
}

template <typename T, int k>
qwxModulePanel* eq8<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) eq8_gui(editor, this, this->engine, position);
}

void eq8_register(qwxModuleCoreList& registry) { vlxRegisterModule<eq8>(registry); }

template class eq8<float, 0>;
template class eq8<double, 1>;

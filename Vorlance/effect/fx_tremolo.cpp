/*
 * Connects the tremolo object to the module: the record supplies its settings, OnPrepare sets it
 * up for the current rate, applyParam passes on single changes, and processSamples sends each
 * channel through it. The sound itself is made entirely in qwxcTremolo.
 */
#include "Vorlance/effect/fx_tremolo.h"

#include <new>

#include "Vorlance/effect/ModulationPanels.h"

template <typename T, int k>
fx_tremolo<T, k>::fx_tremolo(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void fx_tremolo<T, k>::writeDefaults() {
    TREMOLO_SET& t = this->preset.tremoloSet;
    t.rateHz = 6.0f;
    t.depth = 7.0f;
    t.up = 0.0f;
    t.down = 0.0f;
    t.tubeMode = true;
}

// A knob move gives the same depth as a loaded program: one scale for both.
template <typename T, int k>
void fx_tremolo<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_TREMOLO_SPEED: tremolo.setSpeedHz(T(v)); break;
        case VLX_PARAM_TREMOLO_DEPTH: tremolo.setDepthLin10(T(v)); break;
        case VLX_PARAM_SPEED_UP: tremolo.setUp(T(v)); break;
        case VLX_PARAM_SPEED_DOWN: tremolo.setDown(T(v)); break;
        // Reads the record and ignores v, so the record must already hold the new value when this
        // runs.
        case VLX_PARAM_TUBE_CHARACTER: tremolo.tubeMode = bool(this->preset.tremoloSet.tubeMode); break;
        default: break;
    }
}

template <typename T, int k>
void fx_tremolo<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(tremolo);
    // Passes all settings at once, after rebuild, so the object is configured again for the new
    // rate.
    tremolo.setup(T(this->getSampleRate()), &this->preset.tremoloSet);
}

template <typename T, int k>
void fx_tremolo<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Channels beyond the second are left unchanged.
    if (channelCount > 2) channelCount = 2;
    tremolo.followChannels(channelCount);
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        // The channel index goes along because one object serves both channels.
        for (int i = 0; i < count; ++i) s[i] = tremolo.process_variable(s[i], c);
    }
}

template <typename T, int k>
qwxModulePanel* fx_tremolo<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) fx_tremolo_gui(editor, this, this->engine, position);
}

void fx_tremolo_register(qwxModuleCoreList& registry) { vlxRegisterModule<fx_tremolo>(registry); }

template class fx_tremolo<float, 0>;
template class fx_tremolo<double, 1>;

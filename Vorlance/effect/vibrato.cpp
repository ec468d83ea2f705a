/*
 * Passes each channel sample by sample through one shared vibrato unit that keeps state per
 * channel. Single parameter changes go to the unit through applyParam, while OnPrepare gives it
 * the sample rate and the whole stored set in one call, so nothing has to be sent again
 * afterwards.
 */
#include "Vorlance/effect/vibrato.h"

#include <new>

#include "Vorlance/effect/ModulationPanels.h"

template <typename T, int k>
vibrato<T, k>::vibrato(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void vibrato<T, k>::writeDefaults() {
    VIBRATO_SET& v = this->preset.vibratoSet;
    v.speed = 3.0f;
    v.depth = 3.0f;
    v.delay = 0.0f;
    v.tube = true;
}

template <typename T, int k>
void vibrato<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_MOD_SPEED: vibratoUnit.setSpeed(T(v)); break;
        case VLX_PARAM_MOD_DEPTH: vibratoUnit.setDepth(T(v)); break;
        case VLX_PARAM_ONSET_DELAY: vibratoUnit.setDelay(T(v)); break;
        // Reads the record instead of v, so the record must hold the new value before this runs.
        case VLX_PARAM_TUBE_CHARACTER: vibratoUnit.setTube(bool(this->preset.vibratoSet.tube)); break;
        default: break;
    }
}

template <typename T, int k>
void vibrato<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(vibratoUnit);
    vibratoUnit.setup(T(this->getSampleRate()), this->preset.vibratoSet);
}

// A change of channel count restarts both channels half a cycle apart.
template <typename T, int k>
void vibrato<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    // Leaves before the restart call, so an empty block cannot disturb the oscillators.
    if (channelCount <= 0 || count <= 0) return;
    // Called for each block ahead of the samples, because it has to see the channel count before
    // any channel is processed.
    vibratoUnit.restart(channelCount, T(1));
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int i = 0; i < count; ++i) s[i] = vibratoUnit.process(s[i], c);
    }
}

template <typename T, int k>
qwxModulePanel* vibrato<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) vibrato_gui(editor, this, this->engine, position);
}

void vibrato_register(qwxModuleCoreList& registry) { vlxRegisterModule<vibrato>(registry); }

template class vibrato<float, 0>;
template class vibrato<double, 1>;

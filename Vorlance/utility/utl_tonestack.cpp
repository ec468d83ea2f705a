/*
 * Runs each channel through one tone-stack circuit whose settings live inside the preset.
 * OnPrepare sets the circuit up from those settings at the current sample rate, applyParam moves
 * the three controls, and processSamples filters in place. The tweak page is given the same
 * settings block.
 */
#include "Vorlance/utility/utl_tonestack.h"

#include <new>

#include "Vorlance/utility/UtilityPanels.h"
#include "qwxMessage/qwxLog.h"
#include "qwxModeling/tweakCircuitPages.h"

template <typename T, int k>
utl_tonestack<T, k>::utl_tonestack(qwxcGenericNative<T, k>* owner)
    : VlxModule<utl_tonestack<T, k>, PRESET_UTL_TONESTACK, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void utl_tonestack<T, k>::writeDefaults() {
    // 5 is the middle of the 0 to 10 scale that the Lin10 setters in applyParam suggest.
    TONESTACK_SET& s = this->preset.tonestackSet;
    s.bass = 5.0f;
    s.mid = 5.0f;
    s.treble = 5.0f;
    s.extra = 5.0f;
    s.model = 1;
}

template <typename T, int k>
void utl_tonestack<T, k>::applyParam(int id, float value) {
    if (id == VLX_PARAM_BASS) tonestack.setBassLin10(T(value));
    if (id == VLX_PARAM_MID) tonestack.setMidLin10(T(value));
    if (id == VLX_PARAM_TREBLE) tonestack.setTrebleLin10(T(value));
}

template <typename T, int k>
void utl_tonestack<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(tonestack);
    // Passes the block inside the preset, which also carries extra and model, two settings
    // applyParam does not handle.
    tonestack.setup(T(this->getSampleRate()), &this->preset.tonestackSet);
}

template <typename T, int k>
void utl_tonestack<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        // The channel index goes along with each sample because one circuit object serves all
        // channels.
        for (int i = 0; i < count; ++i) x[i] = tonestack.inline_process(x[i], c);
    }
}

template <typename T, int k>
int utl_tonestack<T, k>::setupTweakableList(tweakModuleDialog* d) {
    d->addTweak(&this->preset.tonestackSet, "Tonestack", 0, -1, -1);
    d->currentColumn++;
    return 1;
}

template <typename T, int k>
void utl_tonestack<T, k>::setupTweakableItem(TweakModuleTonestack* page, int) {
    // Hands over the address of the preset's own block, not a copy. A null page is ignored, and
    // the index is not needed with a single block.
    if (page) page->setStruct(&this->preset.tonestackSet);
}

template <typename T, int k>
qwxModulePanel* utl_tonestack<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // Gives a null pointer if the allocation fails.
    return new (std::nothrow) utl_tonestack_gui(editor, this, this->engine, position);
}

void utl_tonestack_register(qwxModuleCoreList& registry) { vlxRegisterModule<utl_tonestack>(registry); }

template class utl_tonestack<float, 0>;
template class utl_tonestack<double, 1>;

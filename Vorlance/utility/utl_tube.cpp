/*
 * Drives a modelled triode stage: input gain, tube, a 25 Hz high-pass, then output gain. OnPrepare
 * sets up the tube and the filter for the current rate and resends both levels, which applyParam
 * turns into linear factors. The tube settings sit in the preset and are shared with the tweak
 * page, which also receives the running stage.
 */
#include "Vorlance/utility/utl_tube.h"

#include <new>

#include "Vorlance/utility/UtilityPanels.h"
#include "qwxMessage/qwxLog.h"
#include "qwxModeling/tweakTubePages.h"
#include "qwxStorage/qwxMath.h"

namespace {

const int kDefaultTube = 1;  // "12AX7 / ECC83 Triode (Syl)"
// Roughly a factor of 0.158 in amplitude.
const float kDefaultOutputDb = -16.0f;

}  // namespace

template <typename T, int k>
utl_tube<T, k>::utl_tube(qwxcGenericNative<T, k>* owner) : VlxModule<utl_tube<T, k>, PRESET_UTL_TUBE, T, k>(owner) {
    // A provisional rate; OnPrepare sets the filter again with the real one.
    outputHighPass.setupHP(T(44100), T(25), T(0.5));
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void utl_tube<T, k>::writeDefaults() {
    PRESET_UTL_TUBE& p = this->preset;
    p.outputLevel = kDefaultOutputDb;
    p.inputLevel = 0.0f;
    // Fills the tube block from a built-in template, so the zeroed record does not stay empty.
    qwxcTube3<T, k>::loadTemplate(kDefaultTube, p.tube);
}

template <typename T, int k>
void utl_tube<T, k>::applyParam(int id, float value) {
    // Gains in single precision, widened in the mix-down instance.
    if (id == VLX_PARAM_INPUT_LEVEL) inputGain = T(qwxDbToGain(value));
    if (id == VLX_PARAM_OUTPUT_LEVEL) outputGain = T(qwxDbToGain(value));
}

template <typename T, int k>
void utl_tube<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(tubeStage, outputHighPass);
    const float rate = this->getSampleRate();
    tubeStage.setup(rate, &this->preset.tube);
    outputHighPass.setupHP(T(rate), T(25), T(0.5));
    this->resend(VLX_PARAM_OUTPUT_LEVEL);
    this->resend(VLX_PARAM_INPUT_LEVEL);
}

// Works in place, sample by sample; c keeps the channels apart in the tube stage and the filter.
template <typename T, int k>
void utl_tube<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        for (int i = 0; i < count; ++i) {
            const T a = qwxFlush(x[i] * inputGain);
            const T b = tubeStage.process_triode(a, T(1), c);
            // A high-pass blocks DC, so a constant offset from the tube stage does not reach the
            // output.
            x[i] = outputHighPass.inline_process_1st_denorm(b, c) * outputGain;
        }
    }
}

template <typename T, int k>
int utl_tube<T, k>::setupTweakableList(tweakModuleDialog* d) {
    d->addTweak(&this->preset.tube, "Single tube stage", &tubeStage, 0, 0);
    d->currentColumn++;
    return 1;
}

template <typename T, int k>
void utl_tube<T, k>::setupTweakableItem(TweakModuleTubeV2* page, int) {
    // The page gets the stored settings together with the module and its running stage; a null
    // page is ignored.
    if (page) page->setStruct(&this->preset.tube, this, &tubeStage, 1, 1);
}

template <typename T, int k>
qwxModulePanel* utl_tube<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) utl_tube_gui(editor, this, this->engine, position);
}

void utl_tube_register(qwxModuleCoreList& registry) { vlxRegisterModule<utl_tube>(registry); }

template class utl_tube<float, 0>;
template class utl_tube<double, 1>;

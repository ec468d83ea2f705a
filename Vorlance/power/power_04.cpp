/*
 * Runs a push-pull output stage with plain feedback from its transformer and no presence control.
 * OnPrepare builds up loop from the preset records, and applyParam turns the drive and output
 * level into two gains that processSamples passes along with each block. Since the loop's feedback
 * depends on the gain of a tube, the tubes are set up before it is computed. The nfb factor has no
 * parameter id and enters through OnPrepare.
 */
#include "Vorlance/power/power_04.h"

#include <new>

#include "Vorlance/power/PowerPanels.h"

template <typename T, int k>
power_04<T, k>::power_04(qwxcGenericNative<T, k>* owner) : VlxModule<power_04<T, k>, PRESET_POWER_04, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void power_04<T, k>::writeDefaults() {
    PRESET_POWER_04& p = this->preset;
    p.drive = 5.0f;
    p.nfb = 1.0f;
    p.outputAdjust = 0.0f;
    using Tube = qwxcTube3<T, k>;
    // Here the two halves are given identical records, plate load of 47 included. The overrides
    // have to come after loadTemplate, which fills the same record.
    for (TUBE_SET* ltp : {&p.ltpPositiveTube, &p.ltpNegativeTube}) {
        Tube::loadTemplate(5, *ltp);
        ltp->sagRatio = 0.75f, ltp->vpp = 430.0f, ltp->plateLoad = 47.0f, ltp->clipSoftness = 1.0f, ltp->rk = 0.9f;
        ltp->rg = 1.0f, ltp->attenuationDb = 0.0f, ltp->cathodeUnbypassed = true;
    }
    Tube::loadTemplate(10, p.outputStageTube);
    TUBE_SET& o = p.outputStageTube;
    o.sagRatio = 0.75f, o.vpp = 470.0f, o.classAB = 0.67f, o.mode = 2, o.character = 5;

    vlxSupplyDefaults(p.supply, 2, 0.01f, 0.0002f, 15.0f, 0.1f);
    qwxcTransformer<T, k>::loadTemplate(5, p.transformer);
}

template <typename T, int k>
void power_04<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_DRIVE:
            driveGain = T(0.1f * vlxKnob(v));
            // Drive does not enter the formula for outputGain; the level is simply applied again
            // from its stored value after each drive change.
            this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
            return;
        case VLX_PARAM_OUTPUT_LEVEL:
        // Shifts the stored level down by 36 dB first: the default 0 becomes -36, and the range of
        // -32 to 32 becomes -68 to -4.
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(vlxOutputGain(v - 36.0f)); return;
        default: return;
    }
}

template <typename T, int k>
void power_04<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(loop);
    PRESET_POWER_04& p = this->preset;
    const float sr = this->getSampleRate();
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    this->resend(VLX_PARAM_DRIVE);
    loop.setupTubes(sr, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube);
    // Takes the output tube record as well as the supply and transformer, and runs before the loop
    // is settled, because the idle state depends on all of them.
    loop.setupSupplyAndTransformer(T(sr), p.supply, p.transformer, p.outputStageTube);
    loop.settleSingleEndedAtIdle(T(1), T(1));
    // The negative half's gain takes no part in this loop's nominal feedback.
    loop.setFeedbackGain(loop.gainOfPositiveHalf(), T(0.45f), p.nfb);
}

template <typename T, int k>
void power_04<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // The first flag is false here and true in the modules that set up a presence control. The
    // factor of 1 before outputGain is the same as the second argument of settleSingleEndedAtIdle
    // in OnPrepare; change both together.
    loop.template runBlock<false, false, true>(channels, count, channelCount, driveGain, T(200), T(1), outputGain);
}

template <typename T, int k>
int power_04<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_POWER_04& p = this->preset;
    loop.publish(d, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube, p.supply, p.transformer, p.nfb, false);
    return 1;
}

template <typename T, int k>
qwxModulePanel* power_04<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) power_04_gui(editor, this, this->engine, position);
}

void power_04_register(qwxModuleCoreList& registry) { vlxRegisterModule<power_04>(registry); }

template class power_04<float, 0>;
// The member bodies live in this source file, so these two combinations are the ones that link.
// Another one needs a line here and its extern twin in the header.
template class power_04<double, 1>;

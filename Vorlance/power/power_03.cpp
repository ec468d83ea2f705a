/*
 * Turns a preset of tube, supply and transformer records into a running push-pull output stage and
 * passes audio blocks through it. OnPrepare configures loop from the preset and resends drive and
 * output level, which applyParam stores as plain gains; processSamples hands those gains to loop
 * with each block. Presence goes straight into loop and has no gain member here. The order inside
 * OnPrepare matters, because the feedback gain is worked out from tubes that must already be set
 * up.
 */
#include "Vorlance/power/power_03.h"

#include <new>

#include "Vorlance/power/PowerPanels.h"

template <typename T, int k>
power_03<T, k>::power_03(qwxcGenericNative<T, k>* owner) : VlxModule<power_03<T, k>, PRESET_POWER_03, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void power_03<T, k>::writeDefaults() {
    PRESET_POWER_03& p = this->preset;
    p.drive = 10.0f;
    p.nfb = 1.0f;
    p.presence = 5.0f;
    p.outputAdjust = 0.0f;
    using Tube = qwxcTube3<T, k>;
    // Both halves get the same template and the same overrides, with the template first so that
    // the values set after it stand. They end up differing in plate load alone, 82 against 100.
    for (TUBE_SET* ltp : {&p.ltpPositiveTube, &p.ltpNegativeTube}) {
        Tube::loadTemplate(1, *ltp);
        ltp->sagRatio = 0.75f, ltp->vpp = 380.0f, ltp->clipSoftness = 1.0f, ltp->rk = 1.0f, ltp->rg = 27.0f;
        ltp->attenuationDb = 0.0f, ltp->ck = 0.0f, ltp->cathodeUnbypassed = true;
    }
    p.ltpPositiveTube.plateLoad = 82.0f;
    p.ltpNegativeTube.plateLoad = 100.0f;
    Tube::loadTemplate(13, p.outputStageTube);
    TUBE_SET& o = p.outputStageTube;
    o.sagRatio = 0.75f, o.vpp = 440.0f, o.mode = 2, o.character = 5;

    vlxSupplyDefaults(p.supply, 2, 0.01f, 0.0002f, 15.0f, 0.1f);
    qwxcTransformer<T, k>::loadTemplate(5, p.transformer);
}

template <typename T, int k>
void power_03<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_DRIVE:
            driveGain = T(0.1f * vlxKnob(v));
            this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
            return;
        case VLX_PARAM_OUTPUT_LEVEL:
        // The 40 dB come off before the conversion: a stored level of 0 reaches vlxOutputGain as
        // -40, and the upper end of 32 as -8.
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(vlxOutputGain(v - 40.0f)); return;
        case VLX_PARAM_PRESENCE:
        case VLX_PARAM_AMP_PRESENCE: loop.setPresence(v); return;
        default: return;
    }
}

template <typename T, int k>
void power_03<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(loop);
    PRESET_POWER_03& p = this->preset;
    const float sr = this->getSampleRate();
    this->resend(VLX_PARAM_DRIVE);
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    loop.setupTubes(sr, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube);
    loop.setupSupplyAndTransformer(T(sr), p.supply, p.transformer, p.outputStageTube);
    // The stored presence goes in as an argument, so unlike drive and output level it needs no
    // resend.
    loop.setupPresence(T(sr), T(4700), true, p.presence);
    loop.settleSingleEndedAtIdle(T(1), T(1));
    // Asks the tubes for their gain, so it has to follow setupTubes. The nominal factor is 0.9 * 2
    // = 1.8, which nfb then scales; the default of 1 leaves it as it is.
    loop.setFeedbackGain(loop.gainOfBothHalves(), T(0.9f) * T(2), p.nfb);
}

template <typename T, int k>
void power_03<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    loop.template runBlock<true, false, true>(channels, count, channelCount, driveGain, T(100), T(1), outputGain);
}

template <typename T, int k>
int power_03<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_POWER_03& p = this->preset;
    loop.publish(d, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube, p.supply, p.transformer, p.nfb, false);
    return 1;
}

template <typename T, int k>
qwxModulePanel* power_03<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // The nothrow form gives a null pointer when memory runs out, so the caller has to check the
    // result.
    return new (std::nothrow) power_03_gui(editor, this, this->engine, position);
}

void power_03_register(qwxModuleCoreList& registry) { vlxRegisterModule<power_03>(registry); }

template class power_03<float, 0>;
template class power_03<double, 1>;

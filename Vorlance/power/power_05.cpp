/*
 * Runs a push-pull output stage with a master volume ahead of it and feedback shaped by a presence
 * control. OnPrepare sets up loop, settles it at idle and then resends the master, whose case in
 * applyParam sends the output level on in turn. processSamples passes both gains to loop with each
 * block. The presence is kept in the tone stack record, although no tone stack is run here.
 */
#include "Vorlance/power/power_05.h"

#include <new>

#include "Vorlance/power/PowerPanels.h"

template <typename T, int k>
power_05<T, k>::power_05(qwxcGenericNative<T, k>* owner) : VlxModule<power_05<T, k>, PRESET_POWER_05, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void power_05<T, k>::writeDefaults() {
    PRESET_POWER_05& p = this->preset;
    p.master = 5.0f;
    p.nfb = 1.0f;
    p.outputAdjust = 0.0f;
    // A reset gives the presence of a new module, not one left by an earlier preset.
    p.toneStack.extra = 0.0f;
    using Tube = qwxcTube3<T, k>;
    for (TUBE_SET* ltp : {&p.ltpPositiveTube, &p.ltpNegativeTube}) {
        Tube::loadTemplate(1, *ltp);
        ltp->sagRatio = 0.25f, ltp->vpp = 340.0f, ltp->plateLoad = 100.0f, ltp->clipSoftness = 1.0f, ltp->rk = 2.0f;
        ltp->rg = 2.0f, ltp->attenuationDb = -3.0f, ltp->cathodeUnbypassed = true;
    }
    Tube::loadTemplate(15, p.outputStageTube);
    TUBE_SET& o = p.outputStageTube;
    // The sag ratio of the output tube is not set here, so it stays as the template gives it,
    // while both phase inverter halves get 0.25.
    o.vpp = 350.0f, o.rg = 2.0f, o.rk = 0.0f, o.mode = 2, o.character = 5, o.cathodeUnbypassed = true;

    qwxcPowerSupply<T, k>::loadTemplate(5, p.supply);
    // Replaces the capacitor value of the template, so it has to stay after loadTemplate.
    p.supply.capacitor = 25.0f;
    qwxcTransformer<T, k>::loadTemplate(3, p.transformer);
}

template <typename T, int k>
void power_05<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_DRIVE:
            // Unlike the drive of power_03 and power_04, the master is not scaled by 0.1 here; its
            // processSamples passes a correspondingly different factor, 4, next to it.
            masterGain = T(vlxKnob(v));
            this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
            return;
        case VLX_PARAM_OUTPUT_LEVEL:
        // A stored level of 0 goes into vlxOutputGain as -39, and one of 32 as -7.
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(vlxOutputGain(v - 39.0f)); return;
        case VLX_PARAM_PRESENCE:
        case VLX_PARAM_AMP_PRESENCE: loop.setPresence(v); return;
        default: return;
    }
}

template <typename T, int k>
void power_05<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(loop);
    PRESET_POWER_05& p = this->preset;
    const float sr = this->getSampleRate();
    loop.setupTubes(sr, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube);
    loop.setupSupplyAndTransformer(T(sr), p.supply, p.transformer, p.outputStageTube);
    loop.settleSingleEndedAtIdle(T(1), T(0.25f));
    // This one resend covers both gains, because the drive case of applyParam resends the output
    // level. If that call were dropped there, outputGain would stay at 0 after construction.
    this->resend(VLX_PARAM_DRIVE);
    // Uses the positive half alone, with a nominal factor of 0.9 * 2 = 1.8 before nfb. The tubes
    // must be set up by now.
    loop.setFeedbackGain(loop.gainOfPositiveHalf(), T(0.9f) * T(2), p.nfb);
    loop.setupPresence(T(sr), T(25000), false, p.toneStack.extra);
}

template <typename T, int k>
void power_05<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // The 0.25 repeats the second argument of settleSingleEndedAtIdle, so that the loop runs with
    // the factor it was settled with. Change both together.
    loop.template runBlock<true, true>(channels, count, channelCount, masterGain, T(4), T(0.25f), outputGain);
}

template <typename T, int k>
int power_05<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_POWER_05& p = this->preset;
    loop.publish(d, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube, p.supply, p.transformer, p.nfb, true);
    return 1;
}

template <typename T, int k>
qwxModulePanel* power_05<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) power_05_gui(editor, this, this->engine, position);
}

void power_05_register(qwxModuleCoreList& registry) { vlxRegisterModule<power_05>(registry); }

template class power_05<float, 0>;
template class power_05<double, 1>;

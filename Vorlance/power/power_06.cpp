/*
 * Runs a push-pull output stage behind a drive pot with a logarithmic taper. The pot is a
 * signal-split network whose level serves as a plain factor, so no audio passes through the
 * network itself. OnPrepare sets up that network and loop from the preset, and applyParam adjusts
 * them while playing. processSamples steps the loop sample by sample, with the drive factor in
 * front and outputGain behind.
 */
#include "Vorlance/power/power_06.h"

#include <new>

#include "Vorlance/power/PowerPanels.h"

template <typename T, int k>
power_06<T, k>::power_06(qwxcGenericNative<T, k>* owner) : VlxModule<power_06<T, k>, PRESET_POWER_06, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void power_06<T, k>::writeDefaults() {
    PRESET_POWER_06& p = this->preset;
    p.drive = 7.0f;
    p.nfb = 1.0f;
    p.outputAdjust = 0.0f;
    p.presence = 0.0f;
    using Tube = qwxcTube3<T, k>;
    // Equal records for both halves apart from the plate loads set below, 82 and 90. What the loop
    // does not override, such as clipSoftness, comes from the template.
    for (TUBE_SET* ltp : {&p.ltpPositiveTube, &p.ltpNegativeTube}) {
        Tube::loadTemplate(1, *ltp);
        ltp->sagRatio = 0.75f, ltp->vpp = 422.0f, ltp->attenuationDb = -6.0f, ltp->rg = 2.0f, ltp->rk = 2.5f;
        ltp->cathodeUnbypassed = true;
    }
    p.ltpPositiveTube.plateLoad = 82.0f;
    p.ltpNegativeTube.plateLoad = 90.0f;
    Tube::loadTemplate(15, p.outputStageTube);
    TUBE_SET& o = p.outputStageTube;
    o.sagRatio = 0.75f, o.vpp = 454.0f, o.attenuationDb = -8.0f, o.headroomDb = 8.0f, o.rk = 0.0f, o.mode = 2;
    o.character = 4, o.cathodeUnbypassed = true;

    qwxcPowerSupply<T, k>::loadTemplate(3, p.supply);
    p.supply.capacitor = 5.0f;
    qwxcTransformer<T, k>::loadTemplate(5, p.transformer);
}

template <typename T, int k>
void power_06<T, k>::applyParam(int id, float v) {
    switch (id) {
        // Maps the 0..10 knob to a position of 0 to 1, so the default 7 becomes 0.7. The taper is
        // applied inside the network, and the output level is not resent here.
        case VLX_PARAM_DRIVE: driveNetwork.setCoeff(T(0.1f * v)); return;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(vlxOutputGain(v - 30.0f)); return;
        case VLX_PARAM_PRESENCE:
        case VLX_PARAM_AMP_PRESENCE: loop.setPresence(v); return;
        default: return;
    }
}

template <typename T, int k>
void power_06<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(driveNetwork, loop);
    PRESET_POWER_06& p = this->preset;
    const float sr = this->getSampleRate();
    // The stored drive is given as the starting position, so no resend of the drive is needed. The
    // 0.1 must match the scaling in applyParam.
    driveNetwork.setup(T(sr), T(0.1f * float(p.drive)), true, qwxcSignalSplit<T, k>::brightVolume);
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    loop.setupTubes(sr, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube);
    loop.setupSupplyAndTransformer(T(sr), p.supply, p.transformer, p.outputStageTube);
    loop.settleSingleEndedAtIdle(T(1), T(1));
    loop.setupPresence(T(sr), T(25000), false, p.presence);
    // The nominal factor is 0.9 * 1.5 = 1.35, multiplied by nfb. It needs the tube gains and
    // therefore comes after setupTubes.
    loop.setFeedbackGain(loop.gainOfBothHalves(), T(0.9f) * T(1.5f), p.nfb);
}

template <typename T, int k>
void power_06<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Channels beyond the second are left as they came in.
    if (channelCount > 2) channelCount = 2;
    // Read once per call, so the drive is constant within a block. The taper's range of 0.01 to 1
    // becomes a factor of 1 to 100.
    const T drive = driveNetwork.level * T(100);
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        // The template keyword is needed because the type of loop depends on T and k; without it
        // the angle bracket would be read as less-than.
        for (int n = 0; n < count; ++n) s[n] = loop.template run<true, false>(s[n] * drive, c, T(1)) * outputGain;
    }
}

template <typename T, int k>
int power_06<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_POWER_06& p = this->preset;
    loop.publish(d, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube, p.supply, p.transformer, p.nfb, false);
    return 1;
}

template <typename T, int k>
qwxModulePanel* power_06<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) power_06_gui(editor, this, this->engine, position);
}

void power_06_register(qwxModuleCoreList& registry) { vlxRegisterModule<power_06>(registry); }

template class power_06<float, 0>;
template class power_06<double, 1>;

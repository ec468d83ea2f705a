// power_ostrelDrovan: the power half of the Drovan head: a long-tailed pair into
// push-pull pentodes on a sagging supply, the output transformer, and a feedback
// loop shaped by presence and resonance, with an output level.
#pragma once

#include "Vorlance/amp/amp_ostrelDrovan.h"

inline constexpr VLX_PARAM power_ostrelDrovan_params[] = {
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_POWER_OSTRELDROVAN, outputLevel)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_POWER_OSTRELDROVAN, presence)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_POWER_OSTRELDROVAN, outputLevel)),
    vlxFloatParam(VLX_PARAM_AMP_RESONANCE, offsetof(PRESET_POWER_OSTRELDROVAN, resonance)),
};

inline constexpr VLX_MODULE_IDENTITY power_ostrelDrovan_identity = vlxQuietIdentity(
    vlxIdentity("power_ostrelDrovan", VLX_CATEGORY_POWERAMPS, 1, power_ostrelDrovan_params), VLX_CATEGORY_AMPS);

template <typename T, int k>
class power_ostrelDrovan : public VlxModule<power_ostrelDrovan<T, k>, PRESET_POWER_OSTRELDROVAN, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = power_ostrelDrovan_identity;

    explicit power_ostrelDrovan(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    qwxcSignalIO<T, k> signalIOStage;
    ostrel::DrovanPowerLoop<T, k> power;
    T outputGain = 0;

private:
    // The power loop in place over n samples, built for AVX2 too.
    VLX_CLONES __attribute__((flatten)) void loop(T* x, int n, int c);
};

void power_ostrelDrovan_register(qwxModuleCoreList& registry);

extern template class power_ostrelDrovan<float, 0>;
extern template class power_ostrelDrovan<double, 1>;

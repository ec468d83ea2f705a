// power_ostrelEmberon: the Emberon's power amplifier: two triodes, a pentode pair
// on a sagging supply, the output transformer and a feedback loop through the
// presence and resonance network.
#pragma once

#include "Vorlance/amp/amp_ostrelEmberon.h"
#include "filters/qwxcGenfilter.h"

inline constexpr VLX_PARAM power_ostrelEmberon_params[] = {
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_POWER_OSTRELEMBERON, outputLevel)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_POWER_OSTRELEMBERON, outputLevel)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_POWER_OSTRELEMBERON, presence)),
    vlxFloatParam(VLX_PARAM_EMBERON_RESONANCE, offsetof(PRESET_POWER_OSTRELEMBERON, resonance)),
};

inline constexpr VLX_MODULE_IDENTITY power_ostrelEmberon_identity = vlxQuietIdentity(
    vlxIdentity("power_ostrelEmberon", VLX_CATEGORY_POWERAMPS, 1, power_ostrelEmberon_params), VLX_CATEGORY_AMPS);

template <typename T, int k>
class power_ostrelEmberon : public VlxModule<power_ostrelEmberon<T, k>, PRESET_POWER_OSTRELEMBERON, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = power_ostrelEmberon_identity;
    using Base = VlxModule<power_ostrelEmberon<T, k>, PRESET_POWER_OSTRELEMBERON, T, k>;

    explicit power_ostrelEmberon(qwxcGenericNative<T, k>* engine);

    void writeDefaults() { emberonDefaults(this->preset, false); }
    void applyParam(int id, float v);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    qwxcSignalIO<T, k> io;
    qwxcPowerSupply<T, k> supply;
    qwxcTube3<T, k> stageV3A, stageV3B;
    qwxcGenfilter<T, k> couplingShelf, topShelf;
    qwxcTube3<T, k> stageOutput;
    qwxcTransformer<T, k> transformer;
    qwxcPresence<T, k> presence;
    T kept[2] = {0, 0};
    T nfbGain = 0;
    T outputGain = 0;
    bool transformerBypassed = false;
};

void power_ostrelEmberon_register(qwxModuleCoreList& registry);

extern template class power_ostrelEmberon<float, 0>;
extern template class power_ostrelEmberon<double, 1>;

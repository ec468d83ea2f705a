// power_ostrelLumen: the Lumen combo's power amplifier: the driver V3B, the
// push-pull pentodes on a sagging supply, the output transformer and a level.
#pragma once

#include "Vorlance/amp/LumenFamily.h"

inline constexpr VLX_PARAM power_ostrelLumen_params[] = {
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_POWER_OSTRELLUMEN, outputLevel)),
};

inline constexpr VLX_MODULE_IDENTITY power_ostrelLumen_identity = vlxQuietIdentity(
    vlxIdentity("power_ostrelLumen", VLX_CATEGORY_POWERAMPS, 1, power_ostrelLumen_params), VLX_CATEGORY_AMPS);

template <typename T, int k>
class power_ostrelLumen : public LumenFamily<power_ostrelLumen<T, k>, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = power_ostrelLumen_identity;
    static constexpr float levelOffset = 20.0f;
    using Family = LumenFamily<power_ostrelLumen<T, k>, T, k>;

    explicit power_ostrelLumen(qwxcGenericNative<T, k>* engine);

    void writeDefaults() { this->writeFamilyDefaults(10.0f); }
    void applyParam(int id, float v) { this->applyFamilyParam(id, v); }
    // The driver runs on tap 3; the preamplifier's stages never run here.
    void settleAtIdle() { this->settleSingleEndedAtIdle({{&this->stageV3B, 3}}); }
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
};

void power_ostrelLumen_register(qwxModuleCoreList& registry);

extern template class power_ostrelLumen<float, 0>;
extern template class power_ostrelLumen<double, 1>;

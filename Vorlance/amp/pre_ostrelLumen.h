// pre_ostrelLumen: the Lumen combo's preamplifier: input triode, a clean and a
// lead channel, the spring reverb in parallel, a second triode, the tone stack
// and the triode after it.
#pragma once

#include "Vorlance/amp/LumenFamily.h"

// Filed under the preamps; getCategory answers the amplifier category.
inline constexpr VLX_MODULE_IDENTITY pre_ostrelLumen_identity = vlxQuietIdentity(
    vlxIdentity("pre_ostrelLumen", VLX_CATEGORY_PREAMPS, 1, lumen_preamp_params), VLX_CATEGORY_AMPS);

template <typename T, int k>
class pre_ostrelLumen : public LumenFamily<pre_ostrelLumen<T, k>, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_ostrelLumen_identity;
    static constexpr float levelOffset = 44.0f;
    using Family = LumenFamily<pre_ostrelLumen<T, k>, T, k>;

    explicit pre_ostrelLumen(qwxcGenericNative<T, k>* engine);

    // The second entry of the float factory.
    static qwxcModuleCore<float, 0>* allocator_f0_alias(qwxcGenericNative<float, 0>* engine) {
        return pre_ostrelLumen<float, 0>::allocator_f0(engine);
    }

    void writeDefaults() { this->writeFamilyDefaults(0.17f); }
    void applyParam(int id, float v) { this->applyFamilyParam(id, v); }
    // The output stage never runs and the stages run on the full supply, where their
    // set-up leaves them at rest.
    void settleAtIdle() {}
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
};

void pre_ostrelLumen_register(qwxModuleCoreList& registry);

extern template class pre_ostrelLumen<float, 0>;
extern template class pre_ostrelLumen<double, 1>;

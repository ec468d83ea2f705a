// amp_ostrelLumen: the complete Lumen combo: the preamplifier of pre_ostrelLumen
// with its spring reverb, then V3A and the driver V3B, the push-pull pentodes on
// a sagging supply, the output transformer and the feedback loop into V3A.
#pragma once

#include "Vorlance/amp/LumenFamily.h"

inline constexpr VLX_MODULE_IDENTITY amp_ostrelLumen_identity =
    vlxQuietIdentity(vlxIdentity("amp_ostrelLumen", VLX_CATEGORY_AMPS, 1, lumen_preamp_params), VLX_CATEGORY_AMPS);

template <typename T, int k>
class amp_ostrelLumen : public LumenFamily<amp_ostrelLumen<T, k>, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_ostrelLumen_identity;
    static constexpr float levelOffset = 20.0f;
    using Family = LumenFamily<amp_ostrelLumen<T, k>, T, k>;

    explicit amp_ostrelLumen(qwxcGenericNative<T, k>* engine);

    void writeDefaults() { this->writeFamilyDefaults(0.17f); }
    void applyParam(int id, float v) { this->applyFamilyParam(id, v); }
    // Every stage on the tap chainChunk runs it on.
    void settleAtIdle() {
        this->settleSingleEndedAtIdle({{&this->stageV1A, 3},
                                       {&this->stageV2A, 3},
                                       {&this->stageV2B, 2},
                                       {&this->stageV1B, 2},
                                       {&this->stageV3A, 2},
                                       {&this->stageV3B, 2}});
    }
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // V1A's plate to the transformer over count samples of channel c in place,
    // from V1A's filtered grid signal.
    void chainChunk(T* s, const T* grid, int count, int c, int channelCount);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Ostrel Collection/Lumen 2x12/md421.ewav"; }
};

void amp_ostrelLumen_register(qwxModuleCoreList& registry);

extern template class amp_ostrelLumen<float, 0>;
extern template class amp_ostrelLumen<double, 1>;

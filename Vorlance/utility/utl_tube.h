// utl_tube: one modelled tube stage between an input and an output level, any
// tube template, editable on the tube page.
#pragma once

#include "Vorlance/VlxModule.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"

// Stored settings in signal order: input level, tube, output level. Moving a field changes the
// stored layout that the assertions below fix.
struct PRESET_UTL_TUBE {
    float32le inputLevel;  // dB
    TUBE_SET tube;
    float32le outputLevel;  // dB
    int32le reserved[16];
    PRESET_UTL_TUBE() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
// 4 + 180 + 4 + 64 = 252, where 180 is the space of the tube block.
static_assert(sizeof(PRESET_UTL_TUBE) == 252, "PRESET_UTL_TUBE is 252 bytes");
// The output level at 184 follows the tube block, so a change in the size of TUBE_SET shows up
// here at compile time.
static_assert(offsetof(PRESET_UTL_TUBE, tube) == 4 && offsetof(PRESET_UTL_TUBE, outputLevel) == 184 &&
                  offsetof(PRESET_UTL_TUBE, reserved) == 188,
              "PRESET_UTL_TUBE field offsets");

// Only the two levels are parameters; the tube block is reached through the tweak page.
inline constexpr VLX_PARAM utl_tube_params[] = {
    vlxFloatParam(VLX_PARAM_INPUT_LEVEL, offsetof(PRESET_UTL_TUBE, inputLevel)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_UTL_TUBE, outputLevel)),
};

inline constexpr VLX_MODULE_IDENTITY utl_tube_identity = vlxIdentity("utl_tube", VLX_CATEGORY_TOOLS, 1, utl_tube_params);

template <typename T, int k>
class utl_tube : public VlxModule<utl_tube<T, k>, PRESET_UTL_TUBE, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = utl_tube_identity;

    explicit utl_tube(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    void setupTweakableItem(TweakModuleTubeV2* page, int index) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // Linear factor, 1 meaning unchanged, until applyParam stores one converted from dB.
    T inputGain = 1;
    T outputGain = 1;
    qwxcTube3<T, k> tubeStage;
    // Runs after the tube stage and before outputGain.
    qwxcGenfilter<T, k> outputHighPass;
};

void utl_tube_register(qwxModuleCoreList& registry);

// Keeps other source files from generating their own copies of these two variants.
extern template class utl_tube<float, 0>;
extern template class utl_tube<double, 1>;

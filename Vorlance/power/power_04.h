// power_04: a push-pull power amplifier with a long-tailed-pair phase inverter
// and negative feedback straight from the transformer, without presence.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/power/VlxPowerSection.h"

// Fixed-layout settings, in a different order from PRESET_POWER_03: the output level and
// transformer come before the supply here, so the bytes of one preset cannot be read as the other.
struct PRESET_POWER_04 {
    float32le drive;  // 0..10
    TUBE_SET ltpPositiveTube;
    TUBE_SET ltpNegativeTube;
    TUBE_SET outputStageTube;
    float32le outputAdjust;  // dB, -32..32
    TRANSFORMER_SET transformer;
    RECTIFIER_SET supply;
    float32le nfb;  // factor on the nominal feedback
    int32le reserved708[32];

    // Zeroes the whole object, which leaves all gains, tube records and reserved words at 0 until
    // defaults or a stored preset are written over them.
    PRESET_POWER_04() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// Adds up as 708 bytes of settings and 32 reserved words of 4 bytes, 708 + 128 = 836.
static_assert(sizeof(PRESET_POWER_04) == 836, "PRESET_POWER_04 is 836 bytes");
// Pins each field, so a record that grows or moves stops the build instead of shifting what stored
// presets mean. The transformer runs from 548 to 624 and the supply from there to 704.
static_assert(offsetof(PRESET_POWER_04, ltpPositiveTube) == 4 && offsetof(PRESET_POWER_04, ltpNegativeTube) == 184 &&
                  offsetof(PRESET_POWER_04, outputStageTube) == 364 && offsetof(PRESET_POWER_04, outputAdjust) == 544 &&
                  offsetof(PRESET_POWER_04, transformer) == 548 && offsetof(PRESET_POWER_04, supply) == 624 &&
                  offsetof(PRESET_POWER_04, nfb) == 704 && offsetof(PRESET_POWER_04, reserved708) == 708,
              "PRESET_POWER_04 field offsets");

// There is no presence entry, which matches applyParam ignoring those ids. Both level ids lead to
// outputAdjust.
inline constexpr VLX_PARAM power_04_params[] = {
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_POWER_04, drive)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_POWER_04, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_POWER_04, outputAdjust)),
};

inline constexpr VLX_MODULE_IDENTITY power_04_identity =
    vlxIdentity("power_04", VLX_CATEGORY_POWERAMPS, 1, power_04_params);

// Holds the amplifier state in loop and the two gains beside it; the preset itself is a member of
// the base, reached as this->preset.
template <typename T, int k>
class power_04 : public VlxModule<power_04<T, k>, PRESET_POWER_04, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = power_04_identity;

    explicit power_04(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;

    VlxPushPullLoop<T, k> loop;
    T outputGain = 0;
    T driveGain = 0;
};

void power_04_register(qwxModuleCoreList& registry);

// Keeps including files from instantiating the member bodies themselves; the definitions come from
// the source file.
extern template class power_04<float, 0>;
extern template class power_04<double, 1>;

// power_03: a push-pull power amplifier with a long-tailed-pair phase inverter
// and a negative-feedback loop through a presence control.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/power/VlxPowerSection.h"

// Stored settings with a fixed layout. From the offsets, each tube record takes 180 bytes, the
// supply 80 and the transformer 76, so the three tubes fill 4 to 544.
struct PRESET_POWER_03 {
    float32le drive;  // 0..10
    TUBE_SET ltpPositiveTube;
    TUBE_SET ltpNegativeTube;
    TUBE_SET outputStageTube;
    RECTIFIER_SET supply;
    float32le presence;      // 0..10
    float32le outputAdjust;  // dB, -32..32
    TRANSFORMER_SET transformer;
    float32le nfb;  // factor on the nominal feedback
    int32le reserved712[16];

    // Clears every byte, reserved words included, so that two fresh presets compare equal byte for
    // byte. The cast to void pointer tells the compiler that overwriting a class type with raw
    // bytes is intended.
    PRESET_POWER_03() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The reserved words end the struct: 712 + 16 * 4 = 776. A new 4-byte field has to take one of
// them to keep this size.
static_assert(sizeof(PRESET_POWER_03) == 776, "PRESET_POWER_03 is 776 bytes");
static_assert(offsetof(PRESET_POWER_03, ltpPositiveTube) == 4 && offsetof(PRESET_POWER_03, ltpNegativeTube) == 184 &&
                  offsetof(PRESET_POWER_03, outputStageTube) == 364 && offsetof(PRESET_POWER_03, supply) == 544 &&
                  offsetof(PRESET_POWER_03, presence) == 624 && offsetof(PRESET_POWER_03, outputAdjust) == 628 &&
                  offsetof(PRESET_POWER_03, transformer) == 632 && offsetof(PRESET_POWER_03, nfb) == 708 &&
                  offsetof(PRESET_POWER_03, reserved712) == 712,
              "PRESET_POWER_03 field offsets");

// The plain and the amp ids of output level share one field, as do those of presence, so setting
// either id changes the same stored value.
inline constexpr VLX_PARAM power_03_params[] = {
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_POWER_03, drive)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_POWER_03, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_POWER_03, outputAdjust)),
    vlxFloatParam(VLX_PARAM_PRESENCE, offsetof(PRESET_POWER_03, presence)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_POWER_03, presence)),
};

inline constexpr VLX_MODULE_IDENTITY power_03_identity =
    vlxIdentity("power_03", VLX_CATEGORY_POWERAMPS, 1, power_03_params);

// The base receives this class as its first argument, which lets it reach writeDefaults and
// applyParam without virtual calls; neither is marked override, so a changed signature may not be
// reported here.
template <typename T, int k>
class power_03 : public VlxModule<power_03<T, k>, PRESET_POWER_03, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = power_03_identity;

    explicit power_03(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;

    VlxPushPullLoop<T, k> loop;
    // Both gains start at 0 and get their working values from applyParam, which OnPrepare triggers
    // through resend.
    T outputGain = 0;
    T driveGain = 0;
};

void power_03_register(qwxModuleCoreList& registry);

extern template class power_03<float, 0>;
extern template class power_03<double, 1>;

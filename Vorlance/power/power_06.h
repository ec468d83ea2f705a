// power_06: a push-pull power amplifier with a logarithmic drive pot before its
// long-tailed-pair phase inverter and a negative-feedback loop through a
// presence control.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/power/VlxPowerSection.h"

// Stored settings in a fixed layout. Two floats precede the tubes here, so each tube record sits 4
// bytes later than in the other numbered presets, at 8, 188 and 368.
struct PRESET_POWER_06 {
    float32le presence;  // 0..10
    float32le drive;     // 0..10
    TUBE_SET ltpPositiveTube;
    TUBE_SET ltpNegativeTube;
    TUBE_SET outputStageTube;
    RECTIFIER_SET supply;
    float32le outputAdjust;  // dB, -32..32
    TRANSFORMER_SET transformer;
    float32le nfb;  // factor on the nominal feedback
    int32le reserved712[32];

    // Wipes the object as raw bytes, which also brings the reserved words to a known 0. Anything
    // that needs other values has to be written afterwards.
    PRESET_POWER_06() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The settings end at 712, and 32 reserved words of 4 bytes make it 712 + 128 = 840.
static_assert(sizeof(PRESET_POWER_06) == 840, "PRESET_POWER_06 is 840 bytes");
// A moved field breaks the build here. The parameter table below uses offsetof and would follow
// such a move silently, while presets already stored would not.
static_assert(offsetof(PRESET_POWER_06, drive) == 4 && offsetof(PRESET_POWER_06, ltpPositiveTube) == 8 &&
                  offsetof(PRESET_POWER_06, ltpNegativeTube) == 188 &&
                  offsetof(PRESET_POWER_06, outputStageTube) == 368 &&
                  offsetof(PRESET_POWER_06, supply) == 548 && offsetof(PRESET_POWER_06, outputAdjust) == 628 &&
                  offsetof(PRESET_POWER_06, transformer) == 632 && offsetof(PRESET_POWER_06, nfb) == 708 &&
                  offsetof(PRESET_POWER_06, reserved712) == 712,
              "PRESET_POWER_06 field offsets");

// nfb and the tube, supply and transformer records have no ids; they are offered through
// setupTweakableList instead.
inline constexpr VLX_PARAM power_06_params[] = {
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_POWER_06, drive)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_POWER_06, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_POWER_06, outputAdjust)),
    vlxFloatParam(VLX_PARAM_PRESENCE, offsetof(PRESET_POWER_06, presence)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_POWER_06, presence)),
};

inline constexpr VLX_MODULE_IDENTITY power_06_identity =
    vlxIdentity("power_06", VLX_CATEGORY_POWERAMPS, 1, power_06_params);

// Differs from the other numbered modules in having no drive gain member: the drive lives in
// driveNetwork as a pot position.
template <typename T, int k>
class power_06 : public VlxModule<power_06<T, k>, PRESET_POWER_06, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = power_06_identity;

    explicit power_06(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;

    // Only its wiper ratio is used: 0.01 to 1 along the logarithmic taper.
    qwxcSignalSplit<T, k> driveNetwork;
    VlxPushPullLoop<T, k> loop;
    // Multiplies each sample after the loop. At its initial 0 the output is silent until OnPrepare
    // applies the stored level.
    T outputGain = 0;
};

void power_06_register(qwxModuleCoreList& registry);

extern template class power_06<float, 0>;
extern template class power_06<double, 1>;

// power_05: a push-pull power amplifier with a master volume before its
// long-tailed-pair phase inverter and a negative-feedback loop through a
// presence control.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcTonestack.h"

// Settings in a fixed layout. The full tone stack record takes 148 bytes, 704 to 852, for the sake
// of one value in it, and removing the rest would move nfb.
struct PRESET_POWER_05 {
    float32le master;  // 0..10
    TUBE_SET ltpPositiveTube;
    TUBE_SET ltpNegativeTube;
    TUBE_SET outputStageTube;
    float32le outputAdjust;  // dB, -32..32
    RECTIFIER_SET supply;
    TRANSFORMER_SET transformer;
    TONESTACK_SET toneStack;  // read by nothing but its fourth value, the presence (0..10)
    float32le nfb;            // factor on the nominal feedback
    int32le reserved856[31];

    // Zeroing covers the tone stack fields that writeDefaults leaves alone, so in a fresh preset
    // they are 0 and not leftover memory.
    PRESET_POWER_05() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// 856 bytes of settings plus 31 reserved words of 4 bytes give 856 + 124 = 980.
static_assert(sizeof(PRESET_POWER_05) == 980, "PRESET_POWER_05 is 980 bytes");
// The check on toneStack.extra guards the presence inside the nested record: 704 + 3 * 4 = 716. A
// reordered TONESTACK_SET would fail here even if its size stayed the same.
static_assert(offsetof(PRESET_POWER_05, ltpPositiveTube) == 4 && offsetof(PRESET_POWER_05, ltpNegativeTube) == 184 &&
                  offsetof(PRESET_POWER_05, outputStageTube) == 364 && offsetof(PRESET_POWER_05, outputAdjust) == 544 &&
                  offsetof(PRESET_POWER_05, supply) == 548 && offsetof(PRESET_POWER_05, transformer) == 628 &&
                  offsetof(PRESET_POWER_05, toneStack) == 704 && offsetof(PRESET_POWER_05, toneStack.extra) == 716 &&
                  offsetof(PRESET_POWER_05, nfb) == 852 && offsetof(PRESET_POWER_05, reserved856) == 856,
              "PRESET_POWER_05 field offsets");

// The drive id is mapped to the field called master, and both presence ids to the fourth tone
// stack value.
inline constexpr VLX_PARAM power_05_params[] = {
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_POWER_05, master)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_POWER_05, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_POWER_05, outputAdjust)),
    vlxFloatParam(VLX_PARAM_PRESENCE, offsetof(PRESET_POWER_05, toneStack.extra)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_POWER_05, toneStack.extra)),
};

inline constexpr VLX_MODULE_IDENTITY power_05_identity =
    vlxIdentity("power_05", VLX_CATEGORY_POWERAMPS, 1, power_05_params);

template <typename T, int k>
class power_05 : public VlxModule<power_05<T, k>, PRESET_POWER_05, T, k> {
public:
    // A reference to the one inline object above, so the float and double classes share the same
    // identity record.
    static constexpr const VLX_MODULE_IDENTITY& identity = power_05_identity;

    explicit power_05(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;

    VlxPushPullLoop<T, k> loop;
    T outputGain = 0;
    // Set by the drive case of applyParam. It is 0 until OnPrepare or a parameter change applies
    // the stored master.
    T masterGain = 0;
};

void power_05_register(qwxModuleCoreList& registry);

extern template class power_05<float, 0>;
extern template class power_05<double, 1>;

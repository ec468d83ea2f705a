// pre_05: the two-triode preamp on the tweed tone stack (model 1) whose gain pot
// carries a bright capacitor that the bright switch puts in or out.
#pragma once

#include "Vorlance/pre/PreampTwoTriode.h"

struct PRESET_PRE_05 {
    float32le gain1;  // 0..10
    TUBE_SET inputStage;
    TUBE_SET triode;
    TONESTACK_SET tonestack;
    float32le outputLevel;  // dB, -32..32
    boolxe bright;
    int32le reserved[32];

    PRESET_PRE_05() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PRE_05) == 648, "PRESET_PRE_05 is 648 bytes");
static_assert(offsetof(PRESET_PRE_05, inputStage) == 4 && offsetof(PRESET_PRE_05, triode) == 184 &&
                  offsetof(PRESET_PRE_05, tonestack) == 364 && offsetof(PRESET_PRE_05, outputLevel) == 512 &&
                  offsetof(PRESET_PRE_05, bright) == 516 && offsetof(PRESET_PRE_05, reserved) == 520,
              "PRESET_PRE_05 field offsets");

inline constexpr VLX_PARAM pre_05_params[] = {
    VLX_TONE_PARAMS(PRESET_PRE_05, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_PRE_05, gain1)),
    vlxBoolParam(VLX_PARAM_FEATURE_2, offsetof(PRESET_PRE_05, bright)),
    VLX_PREAMP_LEVEL_PARAMS(PRESET_PRE_05, outputLevel),
};

inline constexpr VLX_MODULE_IDENTITY pre_05_identity = vlxPreampIdentity("pre_05", pre_05_params);

template <typename T, int k>
class pre_05 : public VlxTwoTriodePreamp<pre_05<T, k>, PRESET_PRE_05, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_05_identity;
    static constexpr int tonestackModel = 1;
    static constexpr float brightCapacitance = 1.2e-10f;
    static constexpr float inputCathodeCapacitor = 25.0f;

    explicit pre_05(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void voice() { brightOn = bool(this->preset.bright); }
    // Bright off takes the capacitor out: the plain pot ratio, its high-pass left as it was.
    inline T gainNetwork(T x, int c) {
        return brightOn ? this->gainSplit.inline_process_treblegain(x, c) : x * this->gainSplit.level;
    }
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    bool brightOn = true;
};

void pre_05_register(qwxModuleCoreList& registry);

extern template class pre_05<float, 0>;
extern template class pre_05<double, 1>;

// pre_04: the two-triode preamp on the bass tone stack (model 7) with its deep
// switch; the panel shows no middle, the module keeps one all the same.
#pragma once

#include "Vorlance/pre/PreampTwoTriode.h"

// The sum is 4 bytes of gain, two triodes of 180, a tone stack of 148, 4 bytes each for level and
// switch and 128 reserved: 648.
struct PRESET_PRE_04 {
    float32le gain1;  // 0..10
    TUBE_SET inputStage;
    TUBE_SET triode;
    TONESTACK_SET tonestack;
    float32le outputLevel;  // dB, -32..32
    boolxe deep;
    int32le reserved[32];

    PRESET_PRE_04() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PRE_04) == 648, "PRESET_PRE_04 is 648 bytes");
static_assert(offsetof(PRESET_PRE_04, inputStage) == 4 && offsetof(PRESET_PRE_04, triode) == 184 &&
                  offsetof(PRESET_PRE_04, tonestack) == 364 && offsetof(PRESET_PRE_04, outputLevel) == 512 &&
                  offsetof(PRESET_PRE_04, deep) == 516 && offsetof(PRESET_PRE_04, reserved) == 520,
              "PRESET_PRE_04 field offsets");

// The switch is an entry of its own kind, a bool, and arrives in applyParam as
// VLX_PARAM_FEATURE_1.
inline constexpr VLX_PARAM pre_04_params[] = {
    VLX_TONE_PARAMS(PRESET_PRE_04, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_PRE_04, gain1)),
    vlxBoolParam(VLX_PARAM_FEATURE_1, offsetof(PRESET_PRE_04, deep)),
    VLX_PREAMP_LEVEL_PARAMS(PRESET_PRE_04, outputLevel),
};

inline constexpr VLX_MODULE_IDENTITY pre_04_identity = vlxPreampIdentity("pre_04", pre_04_params);

// Passes itself to the base as a template argument, so the base can use the constants and the
// methods below without virtual calls.
template <typename T, int k>
class pre_04 : public VlxTwoTriodePreamp<pre_04<T, k>, PRESET_PRE_04, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_04_identity;
    static constexpr int tonestackModel = 7;
    // In farads this is 100 pF.
    static constexpr float brightCapacitance = 1e-10f;
    static constexpr float inputCathodeCapacitor = 5.0f;

    explicit pre_04(qwxcGenericNative<T, k>* engine);

    void writeDefaults() {
        // The shared defaults come first; the line after adds the one field that only this record
        // has.
        this->writeTwoTriodeDefaults();
        this->preset.deep = false;
    }
    void applyParam(int id, float value);
    // The deep switch is the stack's voicing switch.
    void voice();
    // Runs once per sample. The bright network is always in circuit here, as this preamp has no
    // switch for it.
    inline T gainNetwork(T x, int c) { return this->gainSplit.inline_process_treblegain(x, c); }
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
};

void pre_04_register(qwxModuleCoreList& registry);

extern template class pre_04<float, 0>;
extern template class pre_04<double, 1>;

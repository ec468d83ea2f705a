// ped_tkl03: a diode distortion stomp box. An input high pass that follows Gain,
// a mid peak that Turbo lowers, a bass split, three diode stages each with a low
// and a high pass, a low shelf and a Tone shelf; a sagging supply scales the later
// stages and is drained by the output, as Sag sets.
#pragma once

#include "Vorlance/pedal/PedalShared.h"
#include "circuits/qwxcPowerSupply.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_PED_TKL03 {
    float32le gain;
    float32le turbo;
    float32le sag;
    float32le tone;
    float32le mix;    // percent processed
    float32le level;  // dB
    int32le reserved[32];

    PRESET_PED_TKL03() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PED_TKL03) == 152, "PRESET_PED_TKL03 is 152 bytes");
static_assert(offsetof(PRESET_PED_TKL03, tone) == 12 && offsetof(PRESET_PED_TKL03, level) == 20 &&
                  offsetof(PRESET_PED_TKL03, reserved) == 24,
              "PRESET_PED_TKL03 field offsets");

inline constexpr VLX_PARAM ped_tkl03_params[] = {
    vlxFloatParam(VLX_PARAM_PEDAL_GAIN, offsetof(PRESET_PED_TKL03, gain)),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_PED_TKL03, gain)),
    vlxFloatParam(VLX_PARAM_PEDAL_GAIN_2, offsetof(PRESET_PED_TKL03, turbo)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_PED_TKL03, turbo)),
    vlxPanelFloatParam(VLX_PARAM_COOL, offsetof(PRESET_PED_TKL03, sag), 0, 10),
    vlxFloatParam(VLX_PARAM_PEDAL_TONE, offsetof(PRESET_PED_TKL03, tone)),
    vlxFloatParam(VLX_PARAM_TREBLE, offsetof(PRESET_PED_TKL03, tone)),
    vlxFloatParam(VLX_PARAM_PEDAL_VOLUME, offsetof(PRESET_PED_TKL03, level)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_PED_TKL03, level)),
    vlxFloatParam(VLX_PARAM_PEDAL_MIX, offsetof(PRESET_PED_TKL03, mix)),
    vlxFloatParam(VLX_PARAM_MOD_MIX, offsetof(PRESET_PED_TKL03, mix)),
};

inline constexpr VLX_MODULE_IDENTITY ped_tkl03_identity = pedal::identity("ped_tkl03", ped_tkl03_params);

template <typename T, int k>
class ped_tkl03 : public VlxModule<ped_tkl03<T, k>, PRESET_PED_TKL03, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = ped_tkl03_identity;
    using Filter = qwxcGenfilter<T, k>;

    explicit ped_tkl03(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    T levelGain = 0;
    qwxcDiode<T, k> diode1, diode2, diode3;
    qwxcSignalSplit<T, k> inputSplit;
    qwxcSignalSplit<T, k> driveSplit;  // never run: its treble gain drives stage 3
    Filter stage1LowPass, stage2LowPass, stage3LowPass;
    Filter stage1HighPass, stage2HighPass, stage3HighPass;
    Filter inputHighPass, lowShelf;
    T turboGain = 0;
    qwxcPowerSupply<T, k> supply;
    T sagDrive = 0, sagMakeup = 0;
    Filter toneShelf, turboPeak;
    T wetGain = 0, dryGain = 0;
};

void ped_tkl03_register(qwxModuleCoreList& registry);

extern template class ped_tkl03<float, 0>;
extern template class ped_tkl03<double, 1>;

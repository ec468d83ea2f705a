// ped_tkl04: a feedback distortion stomp box. The amplified, high-passed signal is
// low-passed, differentiated, clipped on its positive half, integrated with a leak,
// high-passed and fed back; then the post-gain drives two one-sided diodes that
// clip the halves unevenly, and a low pass ends the wet path.
#pragma once

#include "Vorlance/pedal/PedalShared.h"
#include "filters/qwxcDiffint.h"

struct PRESET_PED_TKL04 {
    float32le preGain;
    float32le postGain;
    float32le mix;    // percent wet
    float32le level;  // dB
    float32le feedback;
    int32le reserved[32];

    PRESET_PED_TKL04() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PED_TKL04) == 148, "PRESET_PED_TKL04 is 148 bytes");
static_assert(offsetof(PRESET_PED_TKL04, mix) == 8 && offsetof(PRESET_PED_TKL04, feedback) == 16 &&
                  offsetof(PRESET_PED_TKL04, reserved) == 20,
              "PRESET_PED_TKL04 field offsets");

inline constexpr VLX_PARAM ped_tkl04_params[] = {
    vlxFloatParam(VLX_PARAM_PEDAL_FEEDBACK, offsetof(PRESET_PED_TKL04, feedback)),
    vlxFloatParam(VLX_PARAM_PEDAL_GAIN, offsetof(PRESET_PED_TKL04, preGain)),
    vlxFloatParam(VLX_PARAM_PEDAL_GAIN_2, offsetof(PRESET_PED_TKL04, postGain)),
    vlxFloatParam(VLX_PARAM_PEDAL_VOLUME, offsetof(PRESET_PED_TKL04, level)),
    vlxFloatParam(VLX_PARAM_PEDAL_MIX, offsetof(PRESET_PED_TKL04, mix)),
};

inline constexpr VLX_MODULE_IDENTITY ped_tkl04_identity = pedal::identity("ped_tkl04", ped_tkl04_params);

template <typename T, int k>
class ped_tkl04 : public VlxModule<ped_tkl04<T, k>, PRESET_PED_TKL04, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = ped_tkl04_identity;
    using Filter = qwxcGenfilter<T, k>;

    explicit ped_tkl04(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    T preDrive = 0, postDrive = 0, wetGain = 0, dryGain = 0, levelGain = 0, feedbackAmount = 0;
    Filter inputHighPass;
    qwxcDiffint<T, k> diffint;
    qwxcDiode<T, k> stageDiode, positiveDiode, negativeDiode;
    Filter outputLowPass;
    T feedbackState[2] = {0, 0};
};

void ped_tkl04_register(qwxModuleCoreList& registry);

extern template class ped_tkl04<float, 0>;
extern template class ped_tkl04<double, 1>;

// fx_02: a short, dense reverb fed through a predelay and a filtered feedback echo,
// coloured by three character filters and mixed with the dry signal. The echo is
// heard only through the reverb.
#pragma once

#include "Vorlance/effect/VlxCharacterReverb.h"

struct PRESET_FX_02 {
    float32le length;    // 0..3000
    float32le wet;       // percent
    float32le predelay;  // ms
    GENFILTER_SET character[3];
    float32le echoFeedback;  // 0..10
    float32le echoAmount;    // dB into the reverb
    float32le echoTime;      // ms
    GENFILTER_SET echoFilter;
    int32le reserved[8];

    PRESET_FX_02() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FX_02) == 200, "PRESET_FX_02 is 200 bytes");
static_assert(offsetof(PRESET_FX_02, character[0]) == 12 && offsetof(PRESET_FX_02, character[2]) == 84 &&
                  offsetof(PRESET_FX_02, echoFeedback) == 120 && offsetof(PRESET_FX_02, echoAmount) == 124 &&
                  offsetof(PRESET_FX_02, echoTime) == 128 && offsetof(PRESET_FX_02, echoFilter) == 132 &&
                  offsetof(PRESET_FX_02, reserved) == 168,
              "PRESET_FX_02 field offsets");

inline constexpr VLX_PARAM fx_02_params[] = {
    vlxFloatParam(VLX_PARAM_REVERB_LENGTH, offsetof(PRESET_FX_02, length)),
    vlxFloatParam(VLX_PARAM_REVERB_AMOUNT, offsetof(PRESET_FX_02, wet)),
    vlxFloatParam(VLX_PARAM_MOD_DELAY, offsetof(PRESET_FX_02, predelay)),
    vlxPanelFloatParam(VLX_PARAM_ECHO_TIME, offsetof(PRESET_FX_02, echoTime), 0, 2000),
    vlxFloatParam(VLX_PARAM_MOD_FEEDBACK, offsetof(PRESET_FX_02, echoFeedback)),
    vlxFloatParam(VLX_PARAM_ECHO_AMOUNT, offsetof(PRESET_FX_02, echoAmount)),
};

inline constexpr VLX_MODULE_IDENTITY fx_02_identity =
    vlxQuietIdentity(vlxIdentity("fx_02", VLX_CATEGORY_EFFECTS, 2, fx_02_params), VLX_CATEGORY_EFFECTS);

// The echo's longest time; its lines are allocated for it once.
inline constexpr float VLX_ECHO_MAX_MS = 2000.0f;

template <typename T, int k>
class fx_02 : public VlxCharacterReverb<fx_02<T, k>, PRESET_FX_02, T, k> {
public:
    using Base = VlxCharacterReverb<fx_02<T, k>, PRESET_FX_02, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = fx_02_identity;

    explicit fx_02(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    void OnPrepare() override;
    void OnUnprepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    T echoFeedback(float knob) const;

    T echoFeedbackGain = 0;
    double echoLoopPeak = 1;  // the loop filter's loudest gain
    T echoAmountGain = 0;
    T echoState[2] = {0, 0};
    qwxcGenfilter<T, k> echoLoopFilter;  // not on the board
    VlxClearedDelay<T, k> echoLines[2];
};

void fx_02_register(qwxModuleCoreList& registry);

extern template class fx_02<float, 0>;
extern template class fx_02<double, 1>;

// fx_auto_swell: fades every note in. At each attack the level drops to -60 dB within
// about 1.5 ms and rises again exponentially to unity; a second envelope cross-fades
// the swelled signal through a tone filter and back. A trigger delay delays the audio
// (look-ahead) or the detector.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/effect/vlxReverbSteps.h"
#include "effects/qwxcTransientDetector.h"
#include "filters/qwxcDiffint.h"
#include "filters/qwxcGenfilter.h"

struct PRESET_FX_AUTO_SWELL {
    float32le sensitivity;
    float32le attack;
    float32le triggerDelay;  // ms: negative delays the audio, positive the detector
    GENFILTER_SET modulationFilter;
    int32le reserved[16];

    PRESET_FX_AUTO_SWELL() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FX_AUTO_SWELL) == 112, "PRESET_FX_AUTO_SWELL is 112 bytes");
static_assert(offsetof(PRESET_FX_AUTO_SWELL, modulationFilter) == 12 &&
                  offsetof(PRESET_FX_AUTO_SWELL, modulationFilter.dB) == 16 &&
                  offsetof(PRESET_FX_AUTO_SWELL, reserved) == 48,
              "PRESET_FX_AUTO_SWELL field offsets");

inline constexpr VLX_PARAM fx_auto_swell_params[] = {
    vlxFloatParam(VLX_PARAM_SENSITIVITY, offsetof(PRESET_FX_AUTO_SWELL, sensitivity)),
    vlxFloatParam(VLX_PARAM_SWELL_ATTACK, offsetof(PRESET_FX_AUTO_SWELL, attack)),
    vlxFloatParam(VLX_PARAM_TRIGGER_DELAY, offsetof(PRESET_FX_AUTO_SWELL, triggerDelay)),
    vlxFloatParam(VLX_PARAM_FILTER_COLORING, offsetof(PRESET_FX_AUTO_SWELL, modulationFilter.dB)),
};

inline constexpr VLX_MODULE_IDENTITY fx_auto_swell_identity = vlxQuietIdentity(
    vlxIdentity("fx_auto_swell", VLX_CATEGORY_STOMPBOXES, 1, fx_auto_swell_params), VLX_CATEGORY_STOMPBOXES);

// The trigger delay's reach either way; its lines are allocated for it once.
inline constexpr float VLX_TRIGGER_DELAY_MAX_MS = 20.0f;

template <typename T, int k>
class fx_auto_swell : public VlxModule<fx_auto_swell<T, k>, PRESET_FX_AUTO_SWELL, T, k> {
public:
    using Base = VlxModule<fx_auto_swell<T, k>, PRESET_FX_AUTO_SWELL, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = fx_auto_swell_identity;

    explicit fx_auto_swell(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* d) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    T swellFactor = 1;
    T duckFactor = 1;
    T gainStep[2] = {1, 1};
    T gain[2] = {1, 1};
    T triggerLevel[2] = {1, 1};
    T inputGain = 1;
    qwxcMovingMaximum<T, k> envelopeMax[2];
    T modMixRise = 1;
    T modMixDecay = 1;
    T modMix[2] = {T(0.0001f), T(0.0001f)};
    T modMixStep[2] = {1, 1};
    qwxcGenfilter<T, k> modFilter;
    qwxcGenfilter<T, k> detectorHighPass;
    qwxcGenfilter<T, k> slopeHighPass;
    qwxcDiffint<T, k> differentiator;
    T triggerThreshold = 0;
    T triggerDecay = 1;
    VlxClearedDelay<T, k> audioDelay[2];
    VlxClearedDelay<T, k> detectorDelay[2];
};

void fx_auto_swell_register(qwxModuleCoreList& registry);

extern template class fx_auto_swell<float, 0>;
extern template class fx_auto_swell<double, 1>;

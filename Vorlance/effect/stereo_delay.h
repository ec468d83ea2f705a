// stereo_delay: each channel delayed by its own time of up to 150 ms at its own
// level; the ambiance low-passes and attenuates a channel the more, the longer its
// delay. No dry path, no feedback, no cross-feed.
#pragma once

#include "Vorlance/VlxModule.h"
#include "effects/qwxcDelayline.h"
#include "filters/qwxcGenfilter.h"

struct PRESET_STEREO_DELAY {
    float32le levelLeftDb;
    float32le levelRightDb;
    float32le delayLeftMs;
    float32le delayRightMs;
    boolxe ambiance;
    GENFILTER_SET filterSet1;  // stored, never read
    GENFILTER_SET filterSet2;
    int32le reserved[16];

    PRESET_STEREO_DELAY() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_STEREO_DELAY) == 156, "PRESET_STEREO_DELAY is 156 bytes");
static_assert(offsetof(PRESET_STEREO_DELAY, delayRightMs) == 12 && offsetof(PRESET_STEREO_DELAY, ambiance) == 16 &&
                  offsetof(PRESET_STEREO_DELAY, filterSet1) == 20 && offsetof(PRESET_STEREO_DELAY, filterSet2) == 56 &&
                  offsetof(PRESET_STEREO_DELAY, reserved) == 92,
              "PRESET_STEREO_DELAY field offsets");

inline constexpr VLX_PARAM stereo_delay_params[] = {
    // The panel's delay knobs reach past the catalogue's 100 ms, to the lines' length.
    vlxWithRange(vlxFloatParam(VLX_PARAM_MOD_DELAY, offsetof(PRESET_STEREO_DELAY, delayLeftMs)), 0, 150),
    vlxWithRange(vlxFloatParam(VLX_PARAM_DELAY_2, offsetof(PRESET_STEREO_DELAY, delayRightMs)), 0, 150),
    vlxPanelFloatParam(VLX_PARAM_LEVEL_LEFT, offsetof(PRESET_STEREO_DELAY, levelLeftDb), -24, 12),
    vlxPanelFloatParam(VLX_PARAM_LEVEL_RIGHT, offsetof(PRESET_STEREO_DELAY, levelRightDb), -24, 12),
    vlxBoolParam(VLX_PARAM_FEATURE_1, offsetof(PRESET_STEREO_DELAY, ambiance)),
};

inline constexpr VLX_MODULE_IDENTITY stereo_delay_identity = vlxQuietIdentity(
    vlxIdentity("stereo_delay", VLX_CATEGORY_EFFECTS, 2, stereo_delay_params), VLX_CATEGORY_EFFECTS);

// The lines' length; longer delays are limited to it.
inline constexpr float VLX_STEREO_DELAY_MAX_MS = 150.0f;

template <typename T, int k>
class stereo_delay : public VlxModule<stereo_delay<T, k>, PRESET_STEREO_DELAY, T, k> {
public:
    using Base = VlxModule<stereo_delay<T, k>, PRESET_STEREO_DELAY, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = stereo_delay_identity;

    explicit stereo_delay(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    T levelGain[2] = {1, 1};
    T ambianceGain[2] = {1, 1};
    qwxcGenfilter<T, k> ambianceFilter[2];
    qwxcDelayline<T, k> delayLine[2];
    bool ambianceOn = true;
};

void stereo_delay_register(qwxModuleCoreList& registry);

extern template class stereo_delay<float, 0>;
extern template class stereo_delay<double, 1>;

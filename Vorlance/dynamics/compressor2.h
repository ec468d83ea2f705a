// compressor2: an RMS compressor with attack and release. A fixed 5 ms window
// averages the summed power of the channels, the amount above the threshold is
// smoothed in dB and lowered by the ratio; two channels share one gain.
#pragma once

#include "Vorlance/dynamics/VlxDynamics.h"

struct PRESET_COMPRESSOR2 {
    float32le attackMs;
    float32le releaseMs;
    float32le thresholdDb;
    float32le compression;  // acts as a compression:1 ratio
    float32le volumeDb;
    int32le reserved[8];

    PRESET_COMPRESSOR2() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_COMPRESSOR2) == 52, "PRESET_COMPRESSOR2 is 52 bytes");
static_assert(offsetof(PRESET_COMPRESSOR2, thresholdDb) == 8 && offsetof(PRESET_COMPRESSOR2, volumeDb) == 16 &&
                  offsetof(PRESET_COMPRESSOR2, reserved) == 20,
              "PRESET_COMPRESSOR2 field offsets");

inline constexpr VLX_PARAM compressor2_params[] = {
    vlxFloatParam(VLX_PARAM_COMPRESSION, offsetof(PRESET_COMPRESSOR2, compression)),
    vlxFloatParam(VLX_PARAM_THRESHOLD, offsetof(PRESET_COMPRESSOR2, thresholdDb)),
    vlxFloatParam(VLX_PARAM_EFFECT_OUTPUT_LEVEL, offsetof(PRESET_COMPRESSOR2, volumeDb)),
    vlxFloatParam(VLX_PARAM_ATTACK, offsetof(PRESET_COMPRESSOR2, attackMs)),
    vlxFloatParam(VLX_PARAM_RELEASE, offsetof(PRESET_COMPRESSOR2, releaseMs)),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_GAIN_REDUCTION, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
};

inline constexpr VLX_MODULE_IDENTITY compressor2_identity =
    vlxIdentity("compressor2", VLX_CATEGORY_EFFECTS, 1, compressor2_params);

template <typename T, int k>
class compressor2 : public VlxRmsDynamics<compressor2<T, k>, PRESET_COMPRESSOR2, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = compressor2_identity;

    explicit compressor2(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
};

void compressor2_register(qwxModuleCoreList& registry);

extern template class compressor2<float, 0>;
extern template class compressor2<double, 1>;

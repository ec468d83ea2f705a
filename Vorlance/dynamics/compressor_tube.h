// compressor_tube: the RMS compressor between two triode stages, ahead of an
// output transformer. The detector listens through a switchable bass cut; the
// gain goes onto the input stage's unfiltered output. Saturation drives both
// stages harder and takes the same factor off behind them.
#pragma once

#include "Vorlance/dynamics/VlxDynamics.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"

// Settings record with a fixed byte layout: four floats fill bytes 0 to 15, each tube record takes
// 180 bytes and the transformer record 76. A new field taken out of reserved leaves the offsets
// ahead of it as they are.
struct PRESET_COMPRESSOR_TUBE {
    float32le attackMs;
    float32le releaseMs;
    float32le thresholdDb;
    float32le compression;
    TUBE_SET inputTube;
    TUBE_SET outputTube;
    TRANSFORMER_SET transformer;
    float32le saturation;  // 0..10
    boolxe bassCut;
    float32le volumeDb;
    int32le reserved[32];

    PRESET_COMPRESSOR_TUBE() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The 32 reserved words close the record: 464 + 32 * 4 = 592.
static_assert(sizeof(PRESET_COMPRESSOR_TUBE) == 592, "PRESET_COMPRESSOR_TUBE is 592 bytes");
static_assert(offsetof(PRESET_COMPRESSOR_TUBE, inputTube) == 16 &&
                  offsetof(PRESET_COMPRESSOR_TUBE, outputTube) == 196 &&
                  offsetof(PRESET_COMPRESSOR_TUBE, transformer) == 376 &&
                  offsetof(PRESET_COMPRESSOR_TUBE, saturation) == 452 &&
                  offsetof(PRESET_COMPRESSOR_TUBE, bassCut) == 456 &&
                  offsetof(PRESET_COMPRESSOR_TUBE, volumeDb) == 460 &&
                  offsetof(PRESET_COMPRESSOR_TUBE, reserved) == 464,
              "PRESET_COMPRESSOR_TUBE field offsets");

// Ties each parameter id to its field by byte offset. Gain reduction has no field of its own: its
// offset 0 is also attackMs's, and its flags mark it as a panel-only meter.
inline constexpr VLX_PARAM compressor_tube_params[] = {
    vlxFloatParam(VLX_PARAM_ATTACK, offsetof(PRESET_COMPRESSOR_TUBE, attackMs)),
    vlxFloatParam(VLX_PARAM_RELEASE, offsetof(PRESET_COMPRESSOR_TUBE, releaseMs)),
    vlxFloatParam(VLX_PARAM_THRESHOLD, offsetof(PRESET_COMPRESSOR_TUBE, thresholdDb)),
    vlxFloatParam(VLX_PARAM_COMPRESSION, offsetof(PRESET_COMPRESSOR_TUBE, compression)),
    vlxFloatParam(VLX_PARAM_SATURATION, offsetof(PRESET_COMPRESSOR_TUBE, saturation)),
    vlxBoolParam(VLX_PARAM_BASS_CUT, offsetof(PRESET_COMPRESSOR_TUBE, bassCut)),
    vlxFloatParam(VLX_PARAM_EFFECT_OUTPUT_LEVEL, offsetof(PRESET_COMPRESSOR_TUBE, volumeDb)),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_GAIN_REDUCTION, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
};

inline constexpr VLX_MODULE_IDENTITY compressor_tube_identity =
    vlxIdentity("compressor_tube", VLX_CATEGORY_EFFECTS, 1, compressor_tube_params);

template <typename T, int k>
class compressor_tube : public VlxRmsDynamics<compressor_tube<T, k>, PRESET_COMPRESSOR_TUBE, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = compressor_tube_identity;
    // The detector's high pass with bass cut on and off, Hz.
    static constexpr float kBassCutHz = 200.0f;
    // Switching the bass cut off retunes the high pass to this corner; the filter stays in the
    // detector's path.
    static constexpr float kNoBassCutHz = 10.0f;

    explicit compressor_tube(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    // Offers the id to the shared RMS parameters first. Saturation is clamped to 0..10 and raised
    // by 0.1, so 0 gives a drive of 0.1 with compensation 10, and 10 gives 10.1 with about 0.099.
    void applyParam(int id, float value);
    // Sets the stages and filters up before sending the parameters again, because setup leaves the
    // side chain at 10 Hz whatever bassCut says.
    void OnPrepare() override;
    // Works in place. A channelCount other than 1 is run as two channels, so channels[1] must then
    // exist.
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    qwxcTube3<T, k> inputStage;
    qwxcTube3<T, k> outputStage;
    qwxcTransformer<T, k> outputTransformer;
    qwxcGenfilter<T, k> sideChainFilter;
    // These two are the values for saturation 0 and must stay each other's inverse.
    T drive = T(0.1f);
    T driveCompensation = T(10);
};

void compressor_tube_register(qwxModuleCoreList& registry);

extern template class compressor_tube<float, 0>;
extern template class compressor_tube<double, 1>;

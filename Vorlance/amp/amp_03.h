// amp_03: a single-channel amplifier with a clean switch and a presence control:
// three triodes with a bright-cap network, the tone stack, a long-tailed-pair
// phase inverter inside a global negative-feedback loop, a push-pull pentode
// stage on a sagging supply and an output transformer.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/VlxToneControls.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_AMP_03 {
    float32le gain;          // 0..10
    float32le reservedWord;  // never read or written
    TUBE_SET inputStage;
    TUBE_SET secondTriode;
    TUBE_SET thirdTriode;
    TUBE_SET ltpPositive;
    TUBE_SET ltpNegative;
    TUBE_SET outputStage;
    TONESTACK_SET tonestack;  // +12 holds the presence, 0..10
    float32le drive;          // 0..10
    RECTIFIER_SET supply;
    TRANSFORMER_SET transformer;
    boolxe clean;
    float32le outputAdjust;    // dB, -32..32
    float32le feedbackAmount;  // scale of the global feedback
    SIGNALIO_SET signalIO;
    int32le reservedTail[16];

    PRESET_AMP_03() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_03) == 1716, "PRESET_AMP_03 is 1716 bytes");
static_assert(offsetof(PRESET_AMP_03, reservedWord) == 4 && offsetof(PRESET_AMP_03, inputStage) == 8 &&
                  offsetof(PRESET_AMP_03, secondTriode) == 188 && offsetof(PRESET_AMP_03, thirdTriode) == 368 &&
                  offsetof(PRESET_AMP_03, ltpPositive) == 548 && offsetof(PRESET_AMP_03, ltpNegative) == 728 &&
                  offsetof(PRESET_AMP_03, outputStage) == 908 && offsetof(PRESET_AMP_03, tonestack) == 1088 &&
                  offsetof(PRESET_AMP_03, drive) == 1236 && offsetof(PRESET_AMP_03, supply) == 1240 &&
                  offsetof(PRESET_AMP_03, transformer) == 1320 && offsetof(PRESET_AMP_03, clean) == 1396 &&
                  offsetof(PRESET_AMP_03, outputAdjust) == 1400 && offsetof(PRESET_AMP_03, feedbackAmount) == 1404 &&
                  offsetof(PRESET_AMP_03, signalIO) == 1408 && offsetof(PRESET_AMP_03, reservedTail) == 1652,
              "PRESET_AMP_03 field offsets");

inline constexpr VLX_PARAM amp_03_params[] = {
    VLX_TONE_PARAMS(PRESET_AMP_03, tonestack),
    vlxFloatParam(VLX_PARAM_PRESENCE, offsetof(PRESET_AMP_03, tonestack.extra)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_AMP_03, tonestack.extra)),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_03, gain)),
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_03, drive)),
    vlxBoolParam(VLX_PARAM_CLEAN, offsetof(PRESET_AMP_03, clean)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_03, outputAdjust)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_03, outputAdjust)),
};

inline constexpr VLX_MODULE_IDENTITY amp_03_identity = vlxIdentity("amp_03", VLX_CATEGORY_AMPS, 1, amp_03_params);

template <typename T, int k>
class amp_03 : public VlxModule<amp_03<T, k>, PRESET_AMP_03, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_03_identity;
    using Filter = qwxcGenfilter<T, k>;
    using Split = qwxcSignalSplit<T, k>;

    explicit amp_03(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // processSamples' work, in a function built for AVX2 too.
    void processChannels(qwxSafeStorage<T>* channels, int count, int channelCount);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Default 4x12.ewav"; }
    float getPowerSupplyLevel() override;

    qwxcSignalIO<T, k> io;
    qwxcTonestack<T, k> tonestackModel;
    qwxcTube3<T, k> inputTube, secondTube, thirdTube, ltpPositiveTube, ltpNegativeTube, outputTube;
    qwxcPowerSupply<T, k> supplyModel;
    qwxcTransformer<T, k> outputTransformer;
    Filter cleanHighPass, driveLowShelf, driveHighShelf;
    Split presenceNetwork, cleanBrightNetwork, driveBrightNetwork;

    bool cleanPath = true;
    T driveScale = 0;
    T outputGain = 0;
    T feedbackSample[2] = {0, 0};
    T feedbackFactor = 0;
};

void amp_03_register(qwxModuleCoreList& registry);

extern template class amp_03<float, 0>;
extern template class amp_03<double, 1>;

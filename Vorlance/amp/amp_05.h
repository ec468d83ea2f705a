// amp_05: a single-channel amplifier: two triodes around a bright volume control,
// two bias-shifting stages, the tone stack, a long-tailed-pair phase inverter, a
// push-pull pentode stage with a low shelf behind it, a sagging supply and an
// output transformer.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/AmpShared.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_AMP_05 {
    float32le gain;  // volume, 0..10
    TUBE_SET inputStage;
    TUBE_SET secondTriode;
    TUBE_SET thirdTriode;
    TUBE_SET fourthTriode;
    float32le drive;  // 0..10
    TONESTACK_SET tonestack;
    TUBE_SET ltpNegative;
    TUBE_SET ltpPositive;
    TUBE_SET outputStage;
    RECTIFIER_SET supply;
    TRANSFORMER_SET transformer;
    float32le outputAdjust;  // dB, -32..32
    SIGNALIO_SET signalIO;
    int32le reservedTail[16];

    PRESET_AMP_05() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_05) == 1884, "PRESET_AMP_05 is 1884 bytes");
static_assert(offsetof(PRESET_AMP_05, inputStage) == 4 && offsetof(PRESET_AMP_05, fourthTriode) == 544 &&
                  offsetof(PRESET_AMP_05, drive) == 724 && offsetof(PRESET_AMP_05, tonestack) == 728 &&
                  offsetof(PRESET_AMP_05, ltpNegative) == 876 && offsetof(PRESET_AMP_05, ltpPositive) == 1056 &&
                  offsetof(PRESET_AMP_05, outputStage) == 1236 && offsetof(PRESET_AMP_05, supply) == 1416 &&
                  offsetof(PRESET_AMP_05, transformer) == 1496 && offsetof(PRESET_AMP_05, outputAdjust) == 1572 &&
                  offsetof(PRESET_AMP_05, signalIO) == 1576 && offsetof(PRESET_AMP_05, reservedTail) == 1820,
              "PRESET_AMP_05 field offsets");

inline constexpr VLX_PARAM amp_05_params[] = {
    VLX_TONE_PARAMS(PRESET_AMP_05, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_05, gain)),
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_05, drive)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_05, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_05, outputAdjust)),
};

inline constexpr VLX_MODULE_IDENTITY amp_05_identity = vlxIdentity("amp_05", VLX_CATEGORY_AMPS, 1, amp_05_params);

template <typename T, int k>
class amp_05 : public VlxModule<amp_05<T, k>, PRESET_AMP_05, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_05_identity;
    using Split = qwxcSignalSplit<T, k>;

    explicit amp_05(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void recalculateFeedbackCoeff();
    void settleInSilence();
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // processSamples' work, in a function built for AVX2 too.
    void processChannels(qwxSafeStorage<T>* channels, int count, int channelCount);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Default 4x12.ewav"; }

    qwxcSignalIO<T, k> io;
    qwxcTonestack<T, k> tonestackModel;
    qwxcTube3<T, k> inputTube, secondTube, thirdTube, fourthTube, ltpPositiveTube, ltpNegativeTube, outputTube;
    qwxcPowerSupply<T, k> supplyModel;
    qwxcTransformer<T, k> outputTransformer;
    qwxcGenfilter<T, k> feedbackFilter;
    Split volumeNetwork;
    // The feedback filter's input. Nothing feeds it: the loop stays open (see
    // processSamples), so the filter always carries silence.
    T feedbackSample[2] = {0, 0};
    T outputGain = 0;
    T driveScale = 0;
    qwxcGenfilter<T, k> outputShelf;
};

void amp_05_register(qwxModuleCoreList& registry);

extern template class amp_05<float, 0>;
extern template class amp_05<double, 1>;

// amp_04: a single-channel amplifier with a clean switch: three triodes with a
// volume control between the first and the second, the tone stack, a
// single-ended pentode stage on a sagging supply and an output transformer.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/AmpShared.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_AMP_04 {
    float32le gain1;         // volume, 0..10
    float32le reservedWord;  // never read or written
    TUBE_SET inputStage;
    TUBE_SET secondTriode;
    TUBE_SET thirdTriode;
    TUBE_SET spareStage;  // not used; stays zero
    TUBE_SET outputStage;
    TONESTACK_SET tonestack;
    float32le drive;  // 0..10
    RECTIFIER_SET supply;
    TRANSFORMER_SET transformer;
    boolxe clean;
    float32le outputAdjust;  // dB, -32..32
    SIGNALIO_SET signalIO;
    int32le reserved[16];

    PRESET_AMP_04() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_04) == 1532, "PRESET_AMP_04 is 1532 bytes");
static_assert(offsetof(PRESET_AMP_04, inputStage) == 8 && offsetof(PRESET_AMP_04, secondTriode) == 188 &&
                  offsetof(PRESET_AMP_04, thirdTriode) == 368 && offsetof(PRESET_AMP_04, spareStage) == 548 &&
                  offsetof(PRESET_AMP_04, outputStage) == 728 && offsetof(PRESET_AMP_04, tonestack) == 908 &&
                  offsetof(PRESET_AMP_04, drive) == 1056 && offsetof(PRESET_AMP_04, supply) == 1060 &&
                  offsetof(PRESET_AMP_04, transformer) == 1140 && offsetof(PRESET_AMP_04, clean) == 1216 &&
                  offsetof(PRESET_AMP_04, outputAdjust) == 1220 && offsetof(PRESET_AMP_04, signalIO) == 1224 &&
                  offsetof(PRESET_AMP_04, reserved) == 1468,
              "PRESET_AMP_04 field offsets");

inline constexpr VLX_PARAM amp_04_params[] = {
    VLX_TONE_PARAMS(PRESET_AMP_04, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_04, gain1)),
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_04, drive)),
    vlxBoolParam(VLX_PARAM_CLEAN, offsetof(PRESET_AMP_04, clean)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_04, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_04, outputAdjust)),
};

inline constexpr VLX_MODULE_IDENTITY amp_04_identity = vlxIdentity("amp_04", VLX_CATEGORY_AMPS, 1, amp_04_params);

template <typename T, int k>
class amp_04 : public VlxModule<amp_04<T, k>, PRESET_AMP_04, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_04_identity;
    using Split = qwxcSignalSplit<T, k>;

    explicit amp_04(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Default 4x12.ewav"; }

    qwxcSignalIO<T, k> io;
    qwxcTonestack<T, k> tonestackModel;
    qwxcTube3<T, k> inputTube, secondTube, thirdTube, outputTube;
    qwxcPowerSupply<T, k> supplyModel;
    qwxcTransformer<T, k> outputTransformer;
    qwxcGenfilter<T, k> interstageHighPass;
    Split volumeStage;

    bool cleanPath = true;
    T driveGain = 0;
    T outputGain = 0;
};

void amp_04_register(qwxModuleCoreList& registry);

extern template class amp_04<float, 0>;
extern template class amp_04<double, 1>;

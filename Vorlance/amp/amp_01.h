// amp_01: a complete amplifier whose preamp runs a clean path, a diode-clipping
// path and a two-triode path side by side, blended into a passive tone stack, a
// push-pull pentode stage on a sagging supply, a character filter, a narrow mid
// cut and an output transformer.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/VlxToneControls.h"
#include "circuits/qwxcDiode.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"

struct PRESET_AMP_01 {
    float32le gain1;         // clean path gain, 0..10
    float32le gain2;         // diode path gain, 0..10
    float32le gain3;         // tube path gain, 0..10
    float32le outputAdjust;  // dB, -32..32
    float32le drive;         // power amp drive, 0..10
    float32le blend1;        // shares of the three paths, 0..10
    float32le blend2;
    float32le blend3;
    GENFILTER_SET inputEq;
    GENFILTER_SET diodeHighPass;
    GENFILTER_SET diodeLowPass;
    GENFILTER_SET diodeOutputLowPass;
    GENFILTER_SET outputMidCut;
    TONESTACK_SET tonestack;
    GENFILTER_SET character;
    GENFILTER_SET diodeDriveLowPass;  // tuned by gain2
    GENFILTER_SET stage1LowPass;      // tuned by gain3
    DIODE_SET diode;
    TUBE_SET stage1;
    TUBE_SET stage2;
    TUBE_SET outputStage;
    RECTIFIER_SET supply;
    TRANSFORMER_SET transformer;
    SIGNALIO_SET signalIO;
    int32le reserved[16];

    PRESET_AMP_01() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_01) == 1552, "PRESET_AMP_01 is 1552 bytes");
static_assert(offsetof(PRESET_AMP_01, outputAdjust) == 12 && offsetof(PRESET_AMP_01, blend3) == 28 &&
                  offsetof(PRESET_AMP_01, inputEq) == 32 && offsetof(PRESET_AMP_01, outputMidCut) == 176 &&
                  offsetof(PRESET_AMP_01, tonestack) == 212 && offsetof(PRESET_AMP_01, character) == 360 &&
                  offsetof(PRESET_AMP_01, diodeDriveLowPass) == 396 &&
                  offsetof(PRESET_AMP_01, stage1LowPass) == 432 && offsetof(PRESET_AMP_01, diode) == 468 &&
                  offsetof(PRESET_AMP_01, stage1) == 548 && offsetof(PRESET_AMP_01, stage2) == 728 &&
                  offsetof(PRESET_AMP_01, outputStage) == 908 && offsetof(PRESET_AMP_01, supply) == 1088 &&
                  offsetof(PRESET_AMP_01, transformer) == 1168 && offsetof(PRESET_AMP_01, signalIO) == 1244 &&
                  offsetof(PRESET_AMP_01, reserved) == 1488,
              "PRESET_AMP_01 field offsets");

inline constexpr VLX_PARAM amp_01_params[] = {
    VLX_TONE_PARAMS(PRESET_AMP_01, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_01, gain1)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_AMP_01, gain2)),
    vlxFloatParam(VLX_PARAM_GAIN_3, offsetof(PRESET_AMP_01, gain3)),
    vlxFloatParam(VLX_PARAM_BLEND_1, offsetof(PRESET_AMP_01, blend1)),
    vlxFloatParam(VLX_PARAM_BLEND_2, offsetof(PRESET_AMP_01, blend2)),
    vlxFloatParam(VLX_PARAM_BLEND_3, offsetof(PRESET_AMP_01, blend3)),
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_01, drive)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_01, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_01, outputAdjust)),
};

inline constexpr VLX_MODULE_IDENTITY amp_01_identity = vlxIdentity("amp_01", VLX_CATEGORY_AMPS, 1, amp_01_params);

template <typename T, int k>
class amp_01 : public VlxModule<amp_01<T, k>, PRESET_AMP_01, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_01_identity;
    using Filter = qwxcGenfilter<T, k>;

    explicit amp_01(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // processSamples' work, in a function built for AVX2 too.
    void processChannels(qwxSafeStorage<T>* channels, int count, int channelCount);
    // The stages on the supply's taps over n samples: the grid of stage 1 and the
    // other paths' sum in, the output stage's signal and the store's level out.
    void supplyChain(const T* grid, const T* paths, T* __restrict y, T* __restrict level, int n, int c);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Default 4x12.ewav"; }

    qwxcSignalIO<T, k> io;
    Filter inputEq, cleanHighPass, diodeInputHighPass, diodeDriveLowPass, diodeHighPass, diodeLowPass;
    qwxcDiode<T, k> diode;
    Filter diodeOutputLowPass, stage1LowPass;
    qwxcTube3<T, k> stage1, stage2;
    qwxcTonestack<T, k> tonestack;
    qwxcTube3<T, k> outputStage;
    qwxcPowerSupply<T, k> supply;
    Filter character, outputMidCut;
    qwxcTransformer<T, k> transformer;

    T cleanGain = 0, diodeGain = 0, interstageGain = 0;
    T blendClean = 0, blendDiode = 0, blendTube = 0;
    T driveGain = 0, outputGain = 0;
    float sampleRate = 44100;
};

void amp_01_register(qwxModuleCoreList& registry);

extern template class amp_01<float, 0>;
extern template class amp_01<double, 1>;

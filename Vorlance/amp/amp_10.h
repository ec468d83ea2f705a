// amp_10: a single-channel amplifier with two gain controls and a symmetrical
// diode clipper that feeds back to the second triode, a third triode, the
// 900-series tone stack and master, then a long-tailed-pair phase inverter whose
// feedback passes a presence network, a push-pull EL34 stage, a supply and an
// output transformer.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/VlxToneControls.h"
#include "Vorlance/amp/AmpShared.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcDiodeStage.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_AMP_10 {
    float32le gain1;   // 0..10
    float32le gain2;   // 0..10
    float32le master;  // 0..10
    TUBE_SET triode1Tube;
    TUBE_SET triode2Tube;
    TUBE_SET triode3Tube;
    TUBE_SET ltpPositiveTube;
    TUBE_SET ltpNegativeTube;
    TUBE_SET outputStageTube;
    float32le outputAdjust;  // dB, -32..32
    RECTIFIER_SET supply;
    TRANSFORMER_SET transformer;
    TONESTACK_SET toneStack;  // `extra` holds the presence, 0..10
    float32le nfb;
    float32le diodeHeadroom;  // dB; more headroom, less clipping
    float32le diodeFeedback;  // dB
    SIGNALIO_SET signalIO;
    int32le reserved1656[30];

    PRESET_AMP_10() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_10) == 1776, "PRESET_AMP_10 is 1776 bytes");
static_assert(offsetof(PRESET_AMP_10, triode1Tube) == 12 && offsetof(PRESET_AMP_10, triode2Tube) == 192 &&
                  offsetof(PRESET_AMP_10, triode3Tube) == 372 && offsetof(PRESET_AMP_10, ltpPositiveTube) == 552 &&
                  offsetof(PRESET_AMP_10, ltpNegativeTube) == 732 && offsetof(PRESET_AMP_10, outputStageTube) == 912 &&
                  offsetof(PRESET_AMP_10, outputAdjust) == 1092 && offsetof(PRESET_AMP_10, supply) == 1096 &&
                  offsetof(PRESET_AMP_10, transformer) == 1176 && offsetof(PRESET_AMP_10, toneStack) == 1252 &&
                  offsetof(PRESET_AMP_10, toneStack.extra) == 1264 && offsetof(PRESET_AMP_10, nfb) == 1400 &&
                  offsetof(PRESET_AMP_10, diodeHeadroom) == 1404 && offsetof(PRESET_AMP_10, diodeFeedback) == 1408 &&
                  offsetof(PRESET_AMP_10, signalIO) == 1412 && offsetof(PRESET_AMP_10, reserved1656) == 1656,
              "PRESET_AMP_10 field offsets");

inline constexpr VLX_PARAM amp_10_params[] = {
    VLX_TONE_PARAMS(PRESET_AMP_10, toneStack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_10, gain1)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_AMP_10, gain2)),
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_10, master)),
    vlxFloatParam(VLX_PARAM_PRESENCE, offsetof(PRESET_AMP_10, toneStack.extra)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_AMP_10, toneStack.extra)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_10, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_10, outputAdjust)),
};

inline constexpr VLX_MODULE_IDENTITY amp_10_identity = vlxIdentity("amp_10", VLX_CATEGORY_AMPS, 1, amp_10_params);

template <typename T, int k>
class amp_10 : public VlxModule<amp_10<T, k>, PRESET_AMP_10, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_10_identity;
    using Split = qwxcSignalSplit<T, k>;

    explicit amp_10(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // processSamples' work, in a function built for AVX2 too.
    void processChannels(qwxSafeStorage<T>* channels, int count, int channelCount);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "British Collection/Flex 4x12/sm57 (off axis).ewav"; }

    // A knob's 0..10 as a pot position of 0.01..1.
    static T potPosition(float v) { return T((0.99f * v + 0.1f) * 0.1f); }

    qwxcSignalIO<T, k> io;
    qwxcTube3<T, k> triode1, triode2, triode3;
    qwxcTonestack<T, k> toneStackModel;
    T outputGain = 0;
    // The clipper between its headroom gains, with its feedback level and memory.
    qwxcDiodeStage<T, k> diodeStage;
    Split gain1Network, gain2Network;
    // Pair, output stage, supply, transformer, presence network and the feedback.
    VlxPushPullLoop<T, k> loop;
    T masterGain = 0;
};

void amp_10_register(qwxModuleCoreList& registry);

extern template class amp_10<float, 0>;
extern template class amp_10<double, 1>;

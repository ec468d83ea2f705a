// amp_06: a two-channel amplifier fed from one input, with a tremolo on the second
// channel; after the mix a triode, the tone stack, a long-tailed-pair phase
// inverter inside a feedback loop with a presence network, a push-pull output
// stage on a sagging supply and an output transformer.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/AmpShared.h"
#include "circuits/qwxcTube3.h"
#include "effects/qwxcTremolo.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

// The amplifier's stored settings as one flat block of fixed-layout fields. Parameter rows reach
// into it by byte offset, so the order and size of the fields are part of the format. The record
// for channel 2's input stage comes before the one for channel 1.
struct PRESET_AMP_06 {
    float32le gain1;  // channel 1, 0..10
    float32le gain2;  // channel 2 (tremolo channel), 0..10
    TUBE_SET inputStage2;
    TUBE_SET inputStage1;
    TUBE_SET triodeStage;
    float32le drive;          // 0..10
    TONESTACK_SET tonestack;  // +12 holds the presence, 0..10
    TUBE_SET ltpPositive;
    TUBE_SET ltpNegative;
    TUBE_SET outputStage;
    RECTIFIER_SET supply;
    float32le outputAdjust;  // dB, -32..32
    TREMOLO_SET tremolo;
    TRANSFORMER_SET transformer;
    float32le feedbackAmount;
    SIGNALIO_SET signalIO;
    // Sixteen 4-byte values, 64 bytes from offset 1688 to the end at 1752. A new field can take
    // its space from here without moving the others.
    int32le reserved[16];

    // Zeroes every byte, so fields that writeDefaults does not set, the reserved ones among them,
    // start at 0. The cast to void* keeps compilers from warning about memset on a class with a
    // constructor.
    PRESET_AMP_06() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_06) == 1752, "PRESET_AMP_06 is 1752 bytes");
// The size check alone would miss two swapped tube records, as each takes 180 bytes (8 to 188, 188
// to 368). Checking the offsets catches that.
static_assert(offsetof(PRESET_AMP_06, inputStage2) == 8 && offsetof(PRESET_AMP_06, inputStage1) == 188 &&
                  offsetof(PRESET_AMP_06, triodeStage) == 368 && offsetof(PRESET_AMP_06, drive) == 548 &&
                  offsetof(PRESET_AMP_06, tonestack) == 552 && offsetof(PRESET_AMP_06, ltpPositive) == 700 &&
                  offsetof(PRESET_AMP_06, ltpNegative) == 880 && offsetof(PRESET_AMP_06, outputStage) == 1060 &&
                  offsetof(PRESET_AMP_06, supply) == 1240 && offsetof(PRESET_AMP_06, outputAdjust) == 1320 &&
                  offsetof(PRESET_AMP_06, tremolo) == 1324 && offsetof(PRESET_AMP_06, transformer) == 1364 &&
                  offsetof(PRESET_AMP_06, feedbackAmount) == 1440 && offsetof(PRESET_AMP_06, signalIO) == 1444 &&
                  offsetof(PRESET_AMP_06, reserved) == 1688,
              "PRESET_AMP_06 field offsets");

// Links control ids to preset fields. Presence and output level each have two ids for one field,
// and applyParam treats both ids of a pair alike. A control that should act on the running sound
// needs a row here and handling there.
inline constexpr VLX_PARAM amp_06_params[] = {
    VLX_TONE_PARAMS(PRESET_AMP_06, tonestack),
    vlxFloatParam(VLX_PARAM_PRESENCE, offsetof(PRESET_AMP_06, tonestack.extra)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_AMP_06, tonestack.extra)),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_06, gain1)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_AMP_06, gain2)),
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_06, drive)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_06, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_06, outputAdjust)),
    vlxFloatParam(VLX_PARAM_TREMOLO_DEPTH, offsetof(PRESET_AMP_06, tremolo.depth)),
    vlxFloatParam(VLX_PARAM_TREMOLO_SPEED, offsetof(PRESET_AMP_06, tremolo.rateHz)),
};

inline constexpr VLX_MODULE_IDENTITY amp_06_identity = vlxIdentity("amp_06", VLX_CATEGORY_AMPS, 1, amp_06_params);

// Holds the preset through its base class and one component per stage of the signal path. The
// components keep their state per channel, while the coefficients and gains are shared by both
// channels.
template <typename T, int k>
class amp_06 : public VlxModule<amp_06<T, k>, PRESET_AMP_06, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_06_identity;
    using Split = qwxcSignalSplit<T, k>;

    explicit amp_06(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // processSamples' work, in a function built for AVX2 too.
    void processChannels(qwxSafeStorage<T>* channels, int count, int channelCount);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "British Collection/1972/u87.ewav"; }

    // The tremolo table at the depth scale of the depth control.
    void buildTremoloTable(float depth);

    qwxcSignalIO<T, k> io;
    qwxcTonestack<T, k> tonestackModel;
    qwxcTube3<T, k> inputTube2, inputTube1, triodeTube, ltpPositiveTube, ltpNegativeTube, outputTube;
    qwxcPowerSupply<T, k> supplyModel;
    // The gain knobs reach these networks as coefficients of a tenth of the knob, so 0..10 becomes
    // 0..1.
    Split gainNetwork1, gainNetwork2;
    qwxcTremolo<T, k> tremoloCell;
    qwxcTransformer<T, k> outputTransformer;
    Split presenceNetwork;
    qwxcGenfilter<T, k> inputShelf, channel1Shelf;

    // A tenth of the drive knob, multiplied with the tone stack's output ahead of the phase
    // inverter. It stays 0, and the path silent there, until the drive parameter is applied.
    T driveGain = 0;
    // Linear gain on the finished sample, worked out from the level control and the higher of the
    // two channel gains.
    T outputGain = 0;
    // Scales the transformer's feedback before it is stored for the next sample.
    T feedbackFactor = 0;
    // Last sample's scaled feedback, one entry per channel. Its size is why processChannels stops
    // at two channels.
    T feedbackSample[2] = {0, 0};
};

void amp_06_register(qwxModuleCoreList& registry);

// Keeps files that include this header from instantiating the class themselves; the two versions
// come from the source file.
extern template class amp_06<float, 0>;
extern template class amp_06<double, 1>;

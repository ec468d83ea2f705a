// amp_08: a bass channel and a guitar channel, each a complete preamp (input
// triode, tone stack, Gain1 pot, second triode), switched in front of one power
// section: a drive gain, a long-tailed-pair phase inverter in a feedback loop, a
// push-pull 6L6 stage, a sagging supply and an output transformer. The deep switch
// voices the bass tone stack, the bright switch the guitar channel's Gain1 pot.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/AmpShared.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_AMP_08 {
    boolxe channel;         // true: the guitar channel
    float32le bassGain1;    // 0..10
    float32le guitarGain1;  // 0..10
    TUBE_SET bassInputStageTube;
    TUBE_SET bassTriodeTube;
    TUBE_SET guitarInputStageTube;
    TUBE_SET guitarTriodeTube;
    float32le drive;  // 0..10
    TONESTACK_SET guitarTonestack;
    TONESTACK_SET bassTonestack;
    TUBE_SET ltpPositiveTube;
    TUBE_SET ltpNegativeTube;
    TUBE_SET outputStageTube;
    float32le outputAdjust;  // dB, -32..32
    TRANSFORMER_SET transformer;
    RECTIFIER_SET supply;
    boolxe deep;
    boolxe bright;
    float32le nfb;
    SIGNALIO_SET signalIO;
    int32le reserved1988[32];

    PRESET_AMP_08() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_08) == 2116, "PRESET_AMP_08 is 2116 bytes");
static_assert(offsetof(PRESET_AMP_08, bassInputStageTube) == 12 && offsetof(PRESET_AMP_08, bassTriodeTube) == 192 &&
                  offsetof(PRESET_AMP_08, guitarInputStageTube) == 372 &&
                  offsetof(PRESET_AMP_08, guitarTriodeTube) == 552 && offsetof(PRESET_AMP_08, drive) == 732 &&
                  offsetof(PRESET_AMP_08, guitarTonestack) == 736 && offsetof(PRESET_AMP_08, bassTonestack) == 884 &&
                  offsetof(PRESET_AMP_08, ltpPositiveTube) == 1032 && offsetof(PRESET_AMP_08, ltpNegativeTube) == 1212 &&
                  offsetof(PRESET_AMP_08, outputStageTube) == 1392 && offsetof(PRESET_AMP_08, outputAdjust) == 1572 &&
                  offsetof(PRESET_AMP_08, transformer) == 1576 && offsetof(PRESET_AMP_08, supply) == 1652 &&
                  offsetof(PRESET_AMP_08, deep) == 1732 && offsetof(PRESET_AMP_08, bright) == 1736 &&
                  offsetof(PRESET_AMP_08, nfb) == 1740 && offsetof(PRESET_AMP_08, signalIO) == 1744 &&
                  offsetof(PRESET_AMP_08, reserved1988) == 1988,
              "PRESET_AMP_08 field offsets");

// The rows name the guitar channel's fields; the module moves them to the bass
// channel's while that one is selected.
inline constexpr VLX_PARAM amp_08_params[] = {
    VLX_TONE_PARAMS(PRESET_AMP_08, guitarTonestack),
    vlxBoolParam(VLX_PARAM_CLEAN, offsetof(PRESET_AMP_08, channel)),
    vlxBoolParam(VLX_PARAM_FEATURE_1, offsetof(PRESET_AMP_08, deep)),
    vlxBoolParam(VLX_PARAM_FEATURE_2, offsetof(PRESET_AMP_08, bright)),
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_08, drive)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_08, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_08, outputAdjust)),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_08, guitarGain1)),
};

inline constexpr VLX_MODULE_IDENTITY amp_08_identity = vlxIdentity("amp_08", VLX_CATEGORY_AMPS, 1, amp_08_params);

template <typename T, int k>
class amp_08 : public VlxModule<amp_08<T, k>, PRESET_AMP_08, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_08_identity;
    using Split = qwxcSignalSplit<T, k>;

    explicit amp_08(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    // A row's field in a channel's copy; the rows name the guitar channel's.
    char* channelField(const VLX_PARAM& row, bool guitar);
    char* fieldAddress(const VLX_PARAM& row) { return channelField(row, guitarChannel); }
    int fieldCopies(const VLX_PARAM& row, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
        return vlxTwoChannelCopies(channelField(row, guitarChannel), channelField(row, !guitarChannel), nullptr,
                                   copies);
    }
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // processSamples' work, in a function built for AVX2 too.
    void processChannels(qwxSafeStorage<T>* channels, int count, int channelCount);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Vintage 4x12.ewav"; }

    qwxcSignalIO<T, k> io;
    qwxcTonestack<T, k> bassTonestack, guitarTonestack;
    qwxcTube3<T, k> bassInputTube, guitarInputTube, bassTriode, guitarTriode;
    Split bassVolume, guitarVolume;
    // Pair, output stage, supply, transformer and the feedback.
    VlxPushPullLoop<T, k> loop;
    T outputGain = 0;
    T driveGain = 0;
    bool guitarChannel = false;
    bool brightOn = false;
};

void amp_08_register(qwxModuleCoreList& registry);

extern template class amp_08<float, 0>;
extern template class amp_08<double, 1>;

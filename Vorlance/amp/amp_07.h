// amp_07: a two-channel amplifier (Orange, Red) with five voicing buttons. The
// voicing decides which of two tubes runs at three preamp positions, which
// channel's tone stack, gain and drive are used, which filters shape the signal,
// where Presence acts and how much negative feedback the loop carries. Bass,
// Mid, Treble, Gain1, Drive and Presence keep one setting per channel.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/AmpShared.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_AMP_07 {
    float32le gain1Red;     // 0..10
    float32le gain1Orange;  // 0..10
    TUBE_SET inputStageTube;
    TUBE_SET inputStageCleanTube;
    TUBE_SET triodeV2ATube;
    TUBE_SET triodeV2ACleanTube;
    TUBE_SET triodeV2BTube;
    TUBE_SET triodeV3ATube;
    TUBE_SET triodeV3ACleanTube;
    TONESTACK_SET tonestackOrange;
    TONESTACK_SET tonestackRed;
    float32le presenceOrange;  // 0..10
    float32le presenceRed;     // 0..10
    float32le driveOrange;     // 0..10
    float32le driveRed;        // 0..10
    int32le voicingMode;       // 0..4, the button pressed last
    TUBE_SET ltpPositiveTube;
    TUBE_SET ltpNegativeTube;
    TUBE_SET outputStageTube;
    RECTIFIER_SET supply;
    float32le outputAdjust;  // dB, -32..32
    TRANSFORMER_SET transformer;
    float32le nfb;
    SIGNALIO_SET signalIO;
    int32le reserved2532[32];

    PRESET_AMP_07() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_07) == 2660, "PRESET_AMP_07 is 2660 bytes");
static_assert(offsetof(PRESET_AMP_07, inputStageTube) == 8 && offsetof(PRESET_AMP_07, inputStageCleanTube) == 188 &&
                  offsetof(PRESET_AMP_07, triodeV2ATube) == 368 && offsetof(PRESET_AMP_07, triodeV2ACleanTube) == 548 &&
                  offsetof(PRESET_AMP_07, triodeV2BTube) == 728 && offsetof(PRESET_AMP_07, triodeV3ATube) == 908 &&
                  offsetof(PRESET_AMP_07, triodeV3ACleanTube) == 1088 &&
                  offsetof(PRESET_AMP_07, tonestackOrange) == 1268 && offsetof(PRESET_AMP_07, tonestackRed) == 1416 &&
                  offsetof(PRESET_AMP_07, presenceOrange) == 1564 && offsetof(PRESET_AMP_07, driveRed) == 1576 &&
                  offsetof(PRESET_AMP_07, voicingMode) == 1580 && offsetof(PRESET_AMP_07, ltpPositiveTube) == 1584 &&
                  offsetof(PRESET_AMP_07, ltpNegativeTube) == 1764 && offsetof(PRESET_AMP_07, outputStageTube) == 1944 &&
                  offsetof(PRESET_AMP_07, supply) == 2124 && offsetof(PRESET_AMP_07, outputAdjust) == 2204 &&
                  offsetof(PRESET_AMP_07, transformer) == 2208 && offsetof(PRESET_AMP_07, nfb) == 2284 &&
                  offsetof(PRESET_AMP_07, signalIO) == 2288 && offsetof(PRESET_AMP_07, reserved2532) == 2532,
              "PRESET_AMP_07 field offsets");

// The voicing buttons, modes 0 to 4.
inline constexpr int amp_07_voicingIds[5] = {180, 181, 182, 183, 198};

// The rows name the Orange fields; the module moves them to the selected channel's.
inline constexpr VLX_PARAM amp_07_params[] = {
    VLX_TONE_PARAMS(PRESET_AMP_07, tonestackOrange),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_07, gain1Orange)),
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_07, driveOrange)),
    vlxFloatParam(VLX_PARAM_PRESENCE, offsetof(PRESET_AMP_07, presenceOrange)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_AMP_07, presenceOrange)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_07, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_07, outputAdjust)),
    vlxBoolParam(180, offsetof(PRESET_AMP_07, voicingMode)),
    vlxBoolParam(181, offsetof(PRESET_AMP_07, voicingMode)),
    vlxBoolParam(182, offsetof(PRESET_AMP_07, voicingMode)),
    vlxBoolParam(183, offsetof(PRESET_AMP_07, voicingMode)),
    vlxBoolParam(198, offsetof(PRESET_AMP_07, voicingMode)),
};

inline constexpr VLX_MODULE_IDENTITY amp_07_identity = vlxIdentity("amp_07", VLX_CATEGORY_AMPS, 1, amp_07_params);

// What a voicing mode selects; every integer gives one configuration.
struct VlxVoicing {
    bool orangeChannel, gainTubes, cleanVoicing, feedbackOn, redPresence;
    static VlxVoicing of(int mode) {
        const bool m0 = mode == 0, m1 = mode == 1, m2 = mode == 2, m3 = mode == 3, m4 = mode == 4;
        return {m0 || m1 || m2, m0 || m2 || m3 || m4, m1, m0 || m1 || m4, m3 || m4};
    }
};

template <typename T, int k>
class amp_07 : public VlxModule<amp_07<T, k>, PRESET_AMP_07, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_07_identity;
    using Base = VlxModule<amp_07<T, k>, PRESET_AMP_07, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    using Split = qwxcSignalSplit<T, k>;
    using Filter = qwxcGenfilter<T, k>;

    explicit amp_07(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    // A row's field in a channel's copy; the rows name the Orange channel's.
    char* channelField(const VLX_PARAM& row, bool orange);
    char* fieldAddress(const VLX_PARAM& row) { return channelField(row, voicing.orangeChannel); }
    int fieldCopies(const VLX_PARAM& row, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
        const bool orange = voicing.orangeChannel;
        return vlxTwoChannelCopies(channelField(row, orange), channelField(row, !orange), nullptr, copies);
    }
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // One channel's samples in place.
    void channelRun(T* s, int count, int c);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Vintage 4x12.ewav"; }

    // The selections, the voicing filters and where Presence acts, for a mode.
    void applyConnectionMatrix(int mode);
    // The Orange presence as the feedback network's coefficient: 1 - 0.09^(p / 10).
    static double orangePresenceCoefficient(float presence);

    qwxcSignalIO<T, k> io;
    qwxcTonestack<T, k> tonestackOrange, tonestackRed;
    qwxcTube3<T, k> inputTube, inputCleanTube, v2aTube, v2aCleanTube, v2bTube, v3aTube, v3aCleanTube;
    Filter v1Filters[3], v2aFilter, v2bFilters[2], v3aFilter, toneFilters[4], positiveFilters[2], negativeFilters[2];
    Filter redPresenceShelf;
    Split gainOrange, gainRed, driveOrangeNetwork, driveCleanNetwork, driveRedNetwork;
    // Pair, output stage, supply, transformer, the presence network and the feedback.
    VlxPushPullLoop<T, k> loop;
    VlxVoicing voicing = {false, false, false, false, false};
    T outputGain = 0;
    // One fade-in per channel, each over that channel's first samples after a preparation.
    T fade[2] = {0, 0};
};

void amp_07_register(qwxModuleCoreList& registry);

extern template class amp_07<float, 0>;
extern template class amp_07<double, 1>;

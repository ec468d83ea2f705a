// amp_ostrelDrovan: the two-channel high-gain head. A rhythm channel (gain pot with
// a bright capacitor, bright and crunch voicing) and a lead channel (a gain shelf)
// feed a shared cascade of triodes, a passive tone stack, a long-tailed pair, push-
// pull pentodes on a sagging supply and an output transformer whose feedback loop
// is shaped by presence and resonance. pre_ostrelDrovan and power_ostrelDrovan
// share its record.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/OstrelShared.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"
#include "qwxStorage/qwxTargetClones.h"

struct PRESET_AMP_OSTRELDROVAN {
    boolxe lowInput;  // true: the low-sensitivity input (half the signal)
    TUBE_SET inputStageV1A;
    TUBE_SET triodeV1BSmallCap;  // lead channel
    TUBE_SET triodeV1BLargeCap;  // rhythm channel
    float32le leadGain;          // 0..10
    float32le rythmGain;         // 0..10
    TUBE_SET triodeV2A;
    TUBE_SET triodeV2B;
    TUBE_SET triodeV5B;
    TUBE_SET triodeV5A;
    TUBE_SET triodeV3A;
    TUBE_SET ltpPositiveInput;
    TUBE_SET ltpNegativeInput;
    TUBE_SET outputStage;
    TONESTACK_SET tonestack;  // reservedValue holds the selected channel's post
    float32le leadPost;       // 0..10
    float32le rythmPost;      // 0..10
    float32le presence;       // 0..10
    float32le resonance;      // 0..10
    RECTIFIER_SET powerSupply;
    float32le feedback;     // loop coefficient
    float32le outputLevel;  // dB, -32..32
    TRANSFORMER_SET transformer;
    boolxe rythmChannel;  // true: rhythm channel
    boolxe bright;
    boolxe crunch;
    SIGNALIO_SET signalIO;
    int32le reserved[32];

    PRESET_AMP_OSTRELDROVAN() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The preamp and power halves keep the head's layout byte for byte.
using PRESET_PRE_OSTRELDROVAN = PRESET_AMP_OSTRELDROVAN;
using PRESET_POWER_OSTRELDROVAN = PRESET_AMP_OSTRELDROVAN;

static_assert(sizeof(PRESET_AMP_OSTRELDROVAN) == 2704, "PRESET_AMP_OSTRELDROVAN is 2704 bytes");
static_assert(offsetof(PRESET_AMP_OSTRELDROVAN, inputStageV1A) == 4 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, triodeV1BLargeCap) == 364 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, leadGain) == 544 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, triodeV2A) == 552 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, triodeV3A) == 1272 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, ltpPositiveInput) == 1452 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, outputStage) == 1812 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, tonestack) == 1992 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, leadPost) == 2140 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, resonance) == 2152 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, powerSupply) == 2156 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, feedback) == 2236 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, outputLevel) == 2240 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, transformer) == 2244 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, rythmChannel) == 2320 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, crunch) == 2328 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, signalIO) == 2332 &&
                  offsetof(PRESET_AMP_OSTRELDROVAN, reserved) == 2576,
              "PRESET_AMP_OSTRELDROVAN field offsets");

#define VLX_DROVAN_PREAMP_PARAMS                                                                 \
    vlxFloatParam(VLX_PARAM_BASS, offsetof(PRESET_AMP_OSTRELDROVAN, tonestack.bass)),            \
        vlxFloatParam(VLX_PARAM_AMP_BASS, offsetof(PRESET_AMP_OSTRELDROVAN, tonestack.bass)),    \
        vlxFloatParam(VLX_PARAM_MID, offsetof(PRESET_AMP_OSTRELDROVAN, tonestack.mid)),          \
        vlxFloatParam(VLX_PARAM_AMP_MID, offsetof(PRESET_AMP_OSTRELDROVAN, tonestack.mid)),      \
        vlxFloatParam(VLX_PARAM_TREBLE, offsetof(PRESET_AMP_OSTRELDROVAN, tonestack.treble)),    \
        vlxFloatParam(VLX_PARAM_AMP_TREBLE, offsetof(PRESET_AMP_OSTRELDROVAN, tonestack.treble)), \
        vlxBoolParam(VLX_PARAM_CLEAN, offsetof(PRESET_AMP_OSTRELDROVAN, lowInput)),              \
        vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_OSTRELDROVAN, leadPost)),             \
        vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_OSTRELDROVAN, outputLevel)),   \
        vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_OSTRELDROVAN, outputLevel)), \
        vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_OSTRELDROVAN, leadGain)),            \
        vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_AMP_OSTRELDROVAN, rythmGain)),           \
        vlxBoolParam(VLX_PARAM_TYPE_A, offsetof(PRESET_AMP_OSTRELDROVAN, rythmChannel)),         \
        vlxBoolParam(VLX_PARAM_TYPE_B, offsetof(PRESET_AMP_OSTRELDROVAN, bright)),               \
        vlxBoolParam(VLX_PARAM_TYPE_C, offsetof(PRESET_AMP_OSTRELDROVAN, crunch)),               \
        vlxFloatParam(VLX_PARAM_DRIVE_2, offsetof(PRESET_AMP_OSTRELDROVAN, rythmPost))

inline constexpr VLX_PARAM amp_ostrelDrovan_params[] = {
    VLX_DROVAN_PREAMP_PARAMS,
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_AMP_OSTRELDROVAN, presence)),
    vlxFloatParam(VLX_PARAM_AMP_RESONANCE, offsetof(PRESET_AMP_OSTRELDROVAN, resonance)),
};

inline constexpr VLX_MODULE_IDENTITY amp_ostrelDrovan_identity = vlxQuietIdentity(
    vlxIdentity("amp_ostrelDrovan", VLX_CATEGORY_AMPS, 1, amp_ostrelDrovan_params), VLX_CATEGORY_AMPS);

// The head's core; pre_ostrelDrovan is the same chain with its Preamp flag set.
// Derived gives the identity, the panel and whether it is the preamp.
template <typename Derived, typename T, int k>
class DrovanHead : public VlxModule<Derived, PRESET_AMP_OSTRELDROVAN, T, k> {
public:
    using Tube = qwxcTube3<T, k>;
    using Filter = qwxcGenfilter<T, k>;

    explicit DrovanHead(qwxcGenericNative<T, k>* owner)
        : VlxModule<Derived, PRESET_AMP_OSTRELDROVAN, T, k>(owner) {}

    void writeDefaults();
    void applyParam(int id, float value);
    // The channel voicing from the channel, bright and crunch switches.
    void applyParams();
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;

    qwxcSignalIO<T, k> signalIOStage;
    ostrel::DrovanPowerLoop<T, k> power;  // supply, phase inverter, output stage, transformer, presence
    T inputGain = 1;
    Tube stageV1A, stageV1BSmallCap, stageV1BLargeCap;
    bool leadSelected = true;
    T channelLevel = 1;
    T channelGain = 1;  // channelLevel x 1.059464, formed in double precision
    Tube stageV2A, stageV2B, stageV5B, stageV5A, stageV3A;
    Filter inputShelf, channelShelf, couplingHighPass, postV5BShelf1, postV5BShelf2, preToneStackShelf,
        postToneStackHighPass, rythmVoicing3, leadVoicing, postV5BShelf3, postV5BShelf4, leadShelf1, leadShelf2,
        rythmVoicing1, brightShelf1, brightShelf2, brightShelf3, rythmVoicing2;
    qwxcSignalSplit<T, k> rythmGainSplit;
    Filter leadGainShelf, v2aLowPass;
    qwxcTonestack<T, k> toneStack;
    T leadPostRatio = 1, rythmPostRatio = 1;
    bool rythmSelected = false;
    T outputGain = 0;

private:
    template <bool preamp>
    void run(qwxSafeStorage<T>* channels, int count, int channelCount);
    // The supply-bound stages over n samples of the first triode's grid signal.
    template <bool preamp, bool rythm>
    VLX_CLONES __attribute__((flatten)) void chain(const T* grid, T* out, int n, int c);
};

template <typename T, int k>
class amp_ostrelDrovan : public DrovanHead<amp_ostrelDrovan<T, k>, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_ostrelDrovan_identity;
    static constexpr bool preamp = false;

    explicit amp_ostrelDrovan(qwxcGenericNative<T, k>* owner) : DrovanHead<amp_ostrelDrovan<T, k>, T, k>(owner) {
        this->OnSetPreset(nullptr, 0);
    }

    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Ostrel Collection/Drovan 4x12/md441 (a).ewav"; }
};

// The Drovan heads' formulas, for their tests.
namespace drovan {
// The post pots: 1 MOhm log pots whose wiper sees 2.2 MOhm.
float postRatio(float v);
// The lead gain shelf's control figure L.
inline float leadGainFigure(float v) { return 10.0f * ostrel::potTaper(v, 0.05f); }
float leadShelfHz(float L);
float leadShelfDb(float L);
float leadShelfGain(float L);
// The rhythm gain pot's coefficient.
inline float rythmSplitCoefficient(float v) { return 10.0f * ostrel::potTaper(v, 0.05f) * 0.1f; }
}  // namespace drovan

void amp_ostrelDrovan_register(qwxModuleCoreList& registry);

extern template class DrovanHead<amp_ostrelDrovan<float, 0>, float, 0>;
extern template class DrovanHead<amp_ostrelDrovan<double, 1>, double, 1>;
extern template class amp_ostrelDrovan<float, 0>;
extern template class amp_ostrelDrovan<double, 1>;

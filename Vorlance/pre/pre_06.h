// pre_06: triode 1, the Gain1 pot, triode 2 with negative feedback from the diode
// stage, the Gain2 pot with its treble bypass, the diode clipper between its
// headroom scalings, triode 3 at twice the rate and the 900-series tone stack.
#pragma once

#include "Vorlance/pre/PreampFamily.h"
#include "circuits/qwxcDiodeStage.h"
#include "circuits/qwxcTube3.h"

struct PRESET_PRE_06 {
    float32le gain1;  // 0..10
    float32le gain2;  // 0..10
    TUBE_SET tube1;
    TUBE_SET tube2;
    TUBE_SET tube3;
    float32le outputLevel;  // dB, -32..32
    TONESTACK_SET tonestack;
    float32le diodeHeadroom;  // dB, the level page's
    float32le diodeFeedback;  // dB, the level page's
    int32le reserved[30];

    PRESET_PRE_06() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PRE_06) == 828, "PRESET_PRE_06 is 828 bytes");
static_assert(offsetof(PRESET_PRE_06, tube1) == 8 && offsetof(PRESET_PRE_06, tube2) == 188 &&
                  offsetof(PRESET_PRE_06, tube3) == 368 && offsetof(PRESET_PRE_06, outputLevel) == 548 &&
                  offsetof(PRESET_PRE_06, tonestack) == 552 && offsetof(PRESET_PRE_06, diodeHeadroom) == 700 &&
                  offsetof(PRESET_PRE_06, diodeFeedback) == 704 && offsetof(PRESET_PRE_06, reserved) == 708,
              "PRESET_PRE_06 field offsets");

inline constexpr VLX_PARAM pre_06_params[] = {
    VLX_TONE_PARAMS(PRESET_PRE_06, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_PRE_06, gain1)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_PRE_06, gain2)),
    VLX_PREAMP_LEVEL_PARAMS(PRESET_PRE_06, outputLevel),
};

inline constexpr VLX_MODULE_IDENTITY pre_06_identity = vlxPreampIdentity("pre_06", pre_06_params);

template <typename T, int k>
class pre_06 : public VlxPreamp<pre_06<T, k>, PRESET_PRE_06, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_06_identity;

    explicit pre_06(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    float levelDb(float L) const { return preamp::levelDb(L, 40, 0); }
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // A knob's 0..10 as a pot position of 0.01..1: linear in decibels on the taper.
    static T potPosition(float v) { return T((0.99f * v + 0.1f) * 0.1f); }

    qwxcTube3<T, k> stage1, stage2, stage3;
    qwxcDiodeStage<T, k> diodeStage;
    qwxcSignalSplit<T, k> gain1Split, gain2Split;
};

// The board of the diode chain, one column each: two triodes, the headroom page,
// the clipper's picture, the feedback page, the third triode and the tone stack.
template <typename T, int k>
void diodeChainTweaks(tweakModuleDialog* d, TUBE_SET* tube1, qwxcTube3<T, k>& stage1, TUBE_SET* tube2,
                      qwxcTube3<T, k>& stage2, float32le* headroom, float32le* feedback, qwxcDiodeStage<T, k>& ds,
                      TUBE_SET* tube3, qwxcTube3<T, k>& stage3, TONESTACK_SET* tonestack) {
    using namespace preamp;
    triode(d, tube1, "Triode", &stage1);
    triode(d, tube2, "Triode", &stage2);
    d->addTweak(headroom, &ds.headroomGain, &ds.headroomGainInverse, 1,
                "Clipping diode headroom. Greater value = less clipping.");
    nextColumn(d);
    d->addTweak("tweak_jcm900diodes.png", "Diode clipping circuit", -1, -1);
    nextColumn(d);
    d->addTweak(feedback, &ds.feedbackGain, static_cast<T*>(nullptr), 1, "Diode negative feedback.");
    nextColumn(d);
    triode(d, tube3, "Triode", &stage3);
    preamp::tonestack(d, tonestack);
}

void pre_06_register(qwxModuleCoreList& registry);

extern template class pre_06<float, 0>;
extern template class pre_06<double, 1>;

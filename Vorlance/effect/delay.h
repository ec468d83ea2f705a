// delay and delay2: a multi-tap echo. The input runs through a cascade of equal
// delay lines; each delayed tap passes a slow vibrato, every tap (the direct one
// included) two filters and its own level; the last tap feeds back to the input.
// The time comes from a knob or from tapping a button. delay has four delayed
// taps, delay2 two; nothing else tells them apart but the identifier and the panel.
#pragma once

#include <cstdint>

#include "Vorlance/VlxModule.h"
#include "effects/qwxcDelayline.h"
#include "effects/qwxcVibrato.h"
#include "filters/qwxcGenfilter.h"

struct PRESET_DELAY {
    float32le tapLevel[5];  // linear, 0 = the direct tap; the panel shows ten times the value
    float32le feedback;     // 0..10
    float32le delayMs;      // between successive taps
    GENFILTER_SET tapLowPass[5];
    GENFILTER_SET tapHighPass[5];
    float32le depth;  // vibrato depth, 0..10
    float32le mix;    // percent
    int32le reserved[16];

    PRESET_DELAY() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_DELAY) == 460, "PRESET_DELAY is 460 bytes");
static_assert(offsetof(PRESET_DELAY, feedback) == 20 && offsetof(PRESET_DELAY, delayMs) == 24 &&
                  offsetof(PRESET_DELAY, tapLowPass) == 28 && offsetof(PRESET_DELAY, tapHighPass) == 208 &&
                  offsetof(PRESET_DELAY, depth) == 388 && offsetof(PRESET_DELAY, mix) == 392 &&
                  offsetof(PRESET_DELAY, reserved) == 396,
              "PRESET_DELAY field offsets");

// The tap levels are stored as a tenth of the knob; the module reads and writes
// them itself, and answers the tap-tempo press without a field.
#define VLX_DELAY_TAP(n) \
    vlxWithStoredScale(vlxFloatParam(VLX_PARAM_TAP_DIRECT + (n), offsetof(PRESET_DELAY, tapLevel[n])), 0.1f)
#define VLX_DELAY_COMMON_PARAMS                                                  \
    vlxFloatParam(VLX_PARAM_MOD_MIX, offsetof(PRESET_DELAY, mix)),               \
        vlxFloatParam(VLX_PARAM_MOD_FEEDBACK, offsetof(PRESET_DELAY, feedback)), \
        vlxFloatParam(VLX_PARAM_MOD_DEPTH, offsetof(PRESET_DELAY, depth)),       \
        vlxFloatParam(VLX_PARAM_DELAY_MS, offsetof(PRESET_DELAY, delayMs)),      \
        vlxBoolParam(VLX_PARAM_TAP_TEMPO, offsetof(PRESET_DELAY, reserved)),     \
        VLX_DELAY_TAP(0), VLX_DELAY_TAP(1)

inline constexpr VLX_PARAM delay_params[] = {
    VLX_DELAY_COMMON_PARAMS,
    VLX_DELAY_TAP(2),
    VLX_DELAY_TAP(3),
};
inline constexpr VLX_PARAM delay2_params[] = {VLX_DELAY_COMMON_PARAMS};
#undef VLX_DELAY_COMMON_PARAMS
#undef VLX_DELAY_TAP

inline constexpr VLX_MODULE_IDENTITY delay_identity = vlxQuietIdentity(
    vlxIdentity("delay", VLX_CATEGORY_STOMPBOXES, 1, delay_params), VLX_CATEGORY_STOMPBOXES);
inline constexpr VLX_MODULE_IDENTITY delay2_identity = vlxQuietIdentity(
    vlxIdentity("delay2", VLX_CATEGORY_STOMPBOXES, 1, delay2_params), VLX_CATEGORY_STOMPBOXES);

// The tap-tempo clock, milliseconds of local time; tests put their own clock here.
extern int64_t (*g_vlxTapClock)();

// Taps: the number of delayed taps (4 for delay, 2 for delay2).
template <typename T, int k, int Taps>
class delay_taps : public VlxModule<delay_taps<T, k, Taps>, PRESET_DELAY, T, k> {
    static_assert(Taps >= 1 && Taps <= 4, "one to four delayed taps");

public:
    using Base = VlxModule<delay_taps<T, k, Taps>, PRESET_DELAY, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    static constexpr const VLX_MODULE_IDENTITY& identity = Taps == 4 ? delay_identity : delay2_identity;

    explicit delay_taps(qwxcGenericNative<T, k>* owner);

    virtual int getTaps() { return Taps; }

    void writeDefaults();
    void applyParam(int id, float v);
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* d) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // One press of the tap-tempo button.
    void tap();

    int tapCount = 0;  // 0 until the first preparation
    qwxcDelayline<T, k> delayLines[8];  // channel c, tap l: c * 4 + l
    qwxcVibrato<T, k> vibratos[4];
    qwxcGenfilter<T, k> lowPass[5];
    qwxcGenfilter<T, k> highPass[5];
    T tapGain[5] = {};
    T feedbackGain = 0;
    T feedbackSample[2] = {0, 0};
    T wetGain = 0;
    T dryGain = 1;
    int64_t lastTapMillis = 0;
    bool tapClockStarted = false;

private:
    int delaySamples(float ms);
};

template <typename T, int k>
using delay = delay_taps<T, k, 4>;
template <typename T, int k>
using delay2 = delay_taps<T, k, 2>;

void delay_register(qwxModuleCoreList& registry);
void delay2_register(qwxModuleCoreList& registry);

extern template class delay_taps<float, 0, 4>;
extern template class delay_taps<double, 1, 4>;
extern template class delay_taps<float, 0, 2>;
extern template class delay_taps<double, 1, 2>;

// pre_03: two input channels side by side behind a high shelf, each a triode and
// a bright-cap volume pot; channel II runs through a sine tremolo, channel I
// through a low shelf. The two meet in a third triode and the tone stack.
#pragma once

#include "Vorlance/pre/PreampFamily.h"
#include "circuits/qwxcTube3.h"
#include "effects/qwxcTremolo.h"
#include "filters/qwxcGenfilter.h"

struct PRESET_PRE_03 {
    float32le gain1;  // channel I volume, 0..10
    float32le gain2;  // channel II volume, 0..10
    TUBE_SET inputStage2;
    TUBE_SET inputStage1;
    TUBE_SET triode;
    TONESTACK_SET tonestack;
    float32le outputLevel;  // dB, -32..32
    TREMOLO_SET tremoloSet;  // rate +0 (167), depth +4 (166)
    int32le reserved[16];

    PRESET_PRE_03() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PRE_03) == 804, "PRESET_PRE_03 is 804 bytes");
static_assert(offsetof(PRESET_PRE_03, inputStage2) == 8 && offsetof(PRESET_PRE_03, inputStage1) == 188 &&
                  offsetof(PRESET_PRE_03, triode) == 368 && offsetof(PRESET_PRE_03, tonestack) == 548 &&
                  offsetof(PRESET_PRE_03, outputLevel) == 696 && offsetof(PRESET_PRE_03, tremoloSet) == 700 &&
                  offsetof(PRESET_PRE_03, reserved) == 740,
              "PRESET_PRE_03 field offsets");

inline constexpr VLX_PARAM pre_03_params[] = {
    VLX_TONE_PARAMS(PRESET_PRE_03, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_PRE_03, gain1)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_PRE_03, gain2)),
    vlxFloatParam(VLX_PARAM_TREMOLO_DEPTH, offsetof(PRESET_PRE_03, tremoloSet.depth)),
    vlxFloatParam(VLX_PARAM_TREMOLO_SPEED, offsetof(PRESET_PRE_03, tremoloSet.rateHz)),
    VLX_PREAMP_LEVEL_PARAMS(PRESET_PRE_03, outputLevel),
};

inline constexpr VLX_MODULE_IDENTITY pre_03_identity = vlxPreampIdentity("pre_03", pre_03_params);

template <typename T, int k>
class pre_03 : public VlxPreamp<pre_03<T, k>, PRESET_PRE_03, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_03_identity;

    explicit pre_03(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    float levelDb(float L) const;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    qwxcTube3<T, k> inputTube2, inputTube1, triodeTube;
    qwxcSignalSplit<T, k> gainSplit1, gainSplit2;
    qwxcTremolo<T, k> tremolo;
    qwxcGenfilter<T, k> inputShelf, channel1Shelf;
};

void pre_03_register(qwxModuleCoreList& registry);

extern template class pre_03<float, 0>;
extern template class pre_03<double, 1>;

// pre_ostrelEmberon: the Emberon's two-channel preamplifier: a clean channel with
// its bright volume, a lead channel with two boosts and a diode gate, two tone
// stacks and the spring reverb.
#pragma once

#include "Vorlance/amp/EmberonFamily.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalSplit.h"

// Id 106 and the tone ids land in the selected channel's fields; the table
// names the clean channel's.
inline constexpr VLX_PARAM pre_ostrelEmberon_params[] = {
    vlxBoolParam(VLX_PARAM_CLEAN, offsetof(PRESET_PRE_OSTRELEMBERON, cleanChannel)),
    vlxBoolParam(VLX_PARAM_EMBERON_BRIGHT, offsetof(PRESET_PRE_OSTRELEMBERON, bright)),
    vlxBoolParam(VLX_PARAM_EMBERON_VOLUME_BOOST, offsetof(PRESET_PRE_OSTRELEMBERON, volumeBoost)),
    vlxBoolParam(VLX_PARAM_EMBERON_GAIN_BOOST, offsetof(PRESET_PRE_OSTRELEMBERON, gainBoost)),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_PRE_OSTRELEMBERON, firstGainClean)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_PRE_OSTRELEMBERON, secondGain)),
    vlxFloatParam(VLX_PARAM_BASS, offsetof(PRESET_PRE_OSTRELEMBERON, toneStackClean.bass)),
    vlxFloatParam(VLX_PARAM_MID, offsetof(PRESET_PRE_OSTRELEMBERON, toneStackClean.mid)),
    vlxFloatParam(VLX_PARAM_TREBLE, offsetof(PRESET_PRE_OSTRELEMBERON, toneStackClean.treble)),
    vlxFloatParam(VLX_PARAM_AMP_BASS, offsetof(PRESET_PRE_OSTRELEMBERON, toneStackClean.bass)),
    vlxFloatParam(VLX_PARAM_AMP_MID, offsetof(PRESET_PRE_OSTRELEMBERON, toneStackClean.mid)),
    vlxFloatParam(VLX_PARAM_AMP_TREBLE, offsetof(PRESET_PRE_OSTRELEMBERON, toneStackClean.treble)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_PRE_OSTRELEMBERON, outputLevel)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_PRE_OSTRELEMBERON, outputLevel)),
    vlxFloatParam(VLX_PARAM_REVERB_AMOUNT, offsetof(PRESET_PRE_OSTRELEMBERON, springReverb.wetLin10)),
};

inline constexpr VLX_MODULE_IDENTITY pre_ostrelEmberon_identity = vlxQuietIdentity(
    vlxIdentity("pre_ostrelEmberon", VLX_CATEGORY_PREAMPS, 1, pre_ostrelEmberon_params), VLX_CATEGORY_PREAMPS);

template <typename T, int k>
class pre_ostrelEmberon : public VlxModule<pre_ostrelEmberon<T, k>, PRESET_PRE_OSTRELEMBERON, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_ostrelEmberon_identity;
    using Base = VlxModule<pre_ostrelEmberon<T, k>, PRESET_PRE_OSTRELEMBERON, T, k>;
    using Filter = qwxcGenfilter<T, k>;
    using Tube = qwxcTube3<T, k>;

    explicit pre_ostrelEmberon(qwxcGenericNative<T, k>* engine);

    void writeDefaults() { emberonDefaults(this->preset, true); }
    void applyParam(int id, float v);
    void applyParams();
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // The field an id lands in for the channel selected; null for other ids.
    float32le* channelField(int id);

    qwxcSignalIO<T, k> ioStage;
    lumenemberon::SpringReverb<T, k> reverb;
    qwxcPowerSupply<T, k> supply;
    Tube stageV1A, stageV1BNoCap, stageV1BCap, stageV2A, stageV2B, stageV3A, stageV3B, stageOutput;
    Filter C1, C2, C3, C4, C5;
    Filter L1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12, L13, L14, L15, L16, L17;
    Filter O1, O2;
    T outputGain = 0;
    qwxcTonestack<T, k> cleanToneStack;
    qwxcSignalSplit<T, k> brightSplit;
    T cleanVolume = 0;
    qwxcTonestack<T, k> leadToneStack;
    T leadVolume = 0, leadDivider = 0;
    qwxcDiodeGate<T, k> gate;
    bool isClean = true, isBright = true, isGainBoost = false;
};

void pre_ostrelEmberon_register(qwxModuleCoreList& registry);

extern template class pre_ostrelEmberon<float, 0>;
extern template class pre_ostrelEmberon<double, 1>;

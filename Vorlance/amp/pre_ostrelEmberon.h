// pre_ostrelEmberon: the Emberon's two-channel preamplifier: a clean channel with
// its bright volume, a lead channel with two boosts and a diode gate, two tone
// stacks and the spring reverb.
#pragma once

#include "Vorlance/amp/EmberonPreamp.h"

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
    vlxWithStoredScale(
        vlxFloatParam(VLX_PARAM_REVERB_AMOUNT, offsetof(PRESET_PRE_OSTRELEMBERON, springReverb.wetLin10)), 0.1f),
};

// Both category arguments name the preamps, whereas the Lumen and Drovan preamps pass the amps'
// category as the second, so this module answers the preamps' category as well as being listed
// there.
inline constexpr VLX_MODULE_IDENTITY pre_ostrelEmberon_identity = vlxQuietIdentity(
    vlxIdentity("pre_ostrelEmberon", VLX_CATEGORY_PREAMPS, 1, pre_ostrelEmberon_params), VLX_CATEGORY_PREAMPS);

// The class passes itself to its base, which lets the base reach identity, levelOffset and
// writeDefaults at compile time without virtual calls. Keep those names public when changing this
// class.
template <typename T, int k>
class pre_ostrelEmberon : public EmberonPreamp<pre_ostrelEmberon<T, k>, T, k, qwxcTube3<T, k>> {
public:
    // A reference to one shared record, so the float and double engines describe the module
    // identically.
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_ostrelEmberon_identity;
    static constexpr float levelOffset = 5.0f;
    using Preamp = EmberonPreamp<pre_ostrelEmberon<T, k>, T, k, qwxcTube3<T, k>>;

    explicit pre_ostrelEmberon(qwxcGenericNative<T, k>* engine);

    // Only the preset is handed over, so the stages keep their present settings until the record
    // is applied to them.
    void writeDefaults() { emberonDefaults(this->preset, true); }
    void OnPrepare() override;
    // Works in place on at most two channels; a count or channelCount of zero or less returns
    // without touching any state.
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
};

void pre_ostrelEmberon_register(qwxModuleCoreList& registry);

// The member templates are defined in the .cpp file, so code using another pairing than float with
// 0 or double with 1 would not link.
extern template class pre_ostrelEmberon<float, 0>;
extern template class pre_ostrelEmberon<double, 1>;

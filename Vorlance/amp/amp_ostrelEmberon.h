// amp_ostrelEmberon: the complete Emberon combo: the two-channel preamp with its
// spring, then two driver triodes, a pentode pair on a sagging supply, the output
// transformer and a feedback loop through presence and resonance.
#pragma once

#include "Vorlance/amp/EmberonPreamp.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcPresence.h"

inline constexpr VLX_PARAM amp_ostrelEmberon_params[] = {
    vlxBoolParam(VLX_PARAM_CLEAN, offsetof(PRESET_AMP_OSTRELEMBERON, cleanChannel)),
    vlxBoolParam(VLX_PARAM_EMBERON_BRIGHT, offsetof(PRESET_AMP_OSTRELEMBERON, bright)),
    vlxBoolParam(VLX_PARAM_EMBERON_VOLUME_BOOST, offsetof(PRESET_AMP_OSTRELEMBERON, volumeBoost)),
    vlxBoolParam(VLX_PARAM_EMBERON_GAIN_BOOST, offsetof(PRESET_AMP_OSTRELEMBERON, gainBoost)),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_OSTRELEMBERON, firstGainClean)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_AMP_OSTRELEMBERON, secondGain)),
    vlxFloatParam(VLX_PARAM_BASS, offsetof(PRESET_AMP_OSTRELEMBERON, toneStackClean.bass)),
    vlxFloatParam(VLX_PARAM_MID, offsetof(PRESET_AMP_OSTRELEMBERON, toneStackClean.mid)),
    vlxFloatParam(VLX_PARAM_TREBLE, offsetof(PRESET_AMP_OSTRELEMBERON, toneStackClean.treble)),
    vlxFloatParam(VLX_PARAM_AMP_BASS, offsetof(PRESET_AMP_OSTRELEMBERON, toneStackClean.bass)),
    vlxFloatParam(VLX_PARAM_AMP_MID, offsetof(PRESET_AMP_OSTRELEMBERON, toneStackClean.mid)),
    vlxFloatParam(VLX_PARAM_AMP_TREBLE, offsetof(PRESET_AMP_OSTRELEMBERON, toneStackClean.treble)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_OSTRELEMBERON, outputLevel)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_OSTRELEMBERON, outputLevel)),
    vlxWithStoredScale(
        vlxFloatParam(VLX_PARAM_REVERB_AMOUNT, offsetof(PRESET_AMP_OSTRELEMBERON, springReverb.wetLin10)), 0.1f),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_AMP_OSTRELEMBERON, presence)),
    vlxFloatParam(VLX_PARAM_EMBERON_RESONANCE, offsetof(PRESET_AMP_OSTRELEMBERON, resonance)),
};

inline constexpr VLX_MODULE_IDENTITY amp_ostrelEmberon_identity = vlxQuietIdentity(
    vlxIdentity("amp_ostrelEmberon", VLX_CATEGORY_AMPS, 1, amp_ostrelEmberon_params), VLX_CATEGORY_AMPS);

// V1A computes in double precision in both engines; the float engine's keeps its
// own filters' order of sums.
template <typename T>
using EmberonV1A = qwxcTube3<double, 1, std::is_same<T, double>::value>;

template <typename T, int k>
class amp_ostrelEmberon : public EmberonPreamp<amp_ostrelEmberon<T, k>, T, k, EmberonV1A<T>> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_ostrelEmberon_identity;
    static constexpr float levelOffset = 16.0f;
    using Preamp = EmberonPreamp<amp_ostrelEmberon<T, k>, T, k, EmberonV1A<T>>;
    using Filter = qwxcGenfilter<T, k>;

    explicit amp_ostrelEmberon(qwxcGenericNative<T, k>* engine);

    void writeDefaults() { emberonAmpDefaults(this->preset); }
    void applyParam(int id, float v);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // V1B to the transformer over n samples of channel c, from pre into post.
    void chainChunk(const T* pre, T* post, int n, int c, int channelCount);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Ostrel Collection/Emberon 4x12/sm57 (b).ewav"; }

    Filter driverShelf1, driverShelf2;
    qwxcTransformer<T, k> transformer;
    T feedbackSignal[2] = {0, 0};
    T feedbackGain = 0;
    qwxcPresence<T, k> presence;
};

// The presence network of the Emberon power stage: its components and knobs 0.
template <typename T, int k>
void emberonPresenceNetwork(qwxcPresence<T, k>& n, T rate) {
    n.sampleRate = rate;
    n.Ra = T(1350);
    n.Rb = T(33000);
    n.Pp = T(10000);
    n.Cp = T(2.2e-7f);
    n.Pr = T(1000000);
    n.Cr = T(1e-8f);
    n.presenceKnob = 0;
    n.resonanceKnob = 0;
}

// The feedback normalisation of the Emberon power stage: 8 / (gOut gV3A gV3B
// exp(6.5 / 8.656) (1 + trim)) times the amount, formed in single precision.
inline float emberonFeedbackGain(float stageGains, float trim, float amount) {
    // The stored trim is a level, 1 as written; any record keeps it at 0..10.
    trim = trim > 0.0f ? (trim < 10.0f ? trim : 10.0f) : 0.0f;
    float A = stageGains * std::exp(6.5f / 8.656f) * (1.0f + trim);
    if (A == 0.0f || !std::isfinite(A)) A = 1.0f;
    return 8.0f * (1.0f / A) * vlxFeedbackAmount(amount);
}

// The loop's gain from its three stages. An unbuilt output stage leaves the loop
// open, as in the other power sections: passing its input on, it limits nothing.
template <typename Tube>
float emberonLoopGain(const Tube& output, const Tube& v3a, const Tube& v3b, float trim, float amount) {
    if (output.unbuilt) return 0.0f;
    return emberonFeedbackGain(float(output.getFinalStageGain() * v3a.getFinalStageGain() * v3b.getFinalStageGain()),
                               trim, amount);
}

void amp_ostrelEmberon_register(qwxModuleCoreList& registry);

extern template class amp_ostrelEmberon<float, 0>;
extern template class amp_ostrelEmberon<double, 1>;

// fx_volume: the stereo widener. Two fixed all-pass colourings whose coefficients
// differ between left and right, an enhancer that delays the lows against the
// highs, a short coloured ambience, and a dry/wet mix.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/effect/vlxReverbSteps.h"
#include "effects/qwxcDelayline.h"
#include "effects/qwxcPhaser.h"
#include "effects/qwxcReverbchannel.h"
#include "filters/qwxcGenfilter.h"

struct PRESET_FX_VOLUME {
    float32le depth1;  // lows colouring, 0..10
    float32le depth2;  // highs colouring, 0..10
    GENFILTER_SET lowsColoring;
    GENFILTER_SET highsColoring;
    float32le enhancerFreq;     // Hz
    float32le enhancerDelayMs;  // the lows' delay
    float32le reverbLength;     // 0..3000
    float32le reverbAmount;     // percent
    GENFILTER_SET ambienceColoring[3];
    float32le inverseMix;  // 100 - the mix in percent: a zero record is fully processed
    int32le reserved[31];

    PRESET_FX_VOLUME() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FX_VOLUME) == 332, "PRESET_FX_VOLUME is 332 bytes");
static_assert(offsetof(PRESET_FX_VOLUME, lowsColoring) == 8 && offsetof(PRESET_FX_VOLUME, highsColoring) == 44 &&
                  offsetof(PRESET_FX_VOLUME, enhancerFreq) == 80 && offsetof(PRESET_FX_VOLUME, reverbAmount) == 92 &&
                  offsetof(PRESET_FX_VOLUME, ambienceColoring[0]) == 96 &&
                  offsetof(PRESET_FX_VOLUME, ambienceColoring[2]) == 168 &&
                  offsetof(PRESET_FX_VOLUME, inverseMix) == 204 && offsetof(PRESET_FX_VOLUME, reserved) == 208,
              "PRESET_FX_VOLUME field offsets");

// The mix is stored inverted; the module reads and writes 141 itself.
inline constexpr VLX_PARAM fx_volume_params[] = {
    vlxFloatParam(VLX_PARAM_MOD_DEPTH, offsetof(PRESET_FX_VOLUME, depth1)),
    vlxFloatParam(VLX_PARAM_FILTER_AMOUNT, offsetof(PRESET_FX_VOLUME, lowsColoring.dB)),
    vlxFloatParam(VLX_PARAM_DEPTH_2, offsetof(PRESET_FX_VOLUME, depth2)),
    vlxFloatParam(VLX_PARAM_FILTER_AMOUNT_2, offsetof(PRESET_FX_VOLUME, highsColoring.dB)),
    vlxFloatParam(VLX_PARAM_ENHANCER_FREQ, offsetof(PRESET_FX_VOLUME, enhancerFreq)),
    vlxFloatParam(VLX_PARAM_ENHANCER_DELAY, offsetof(PRESET_FX_VOLUME, enhancerDelayMs)),
    vlxFloatParam(VLX_PARAM_MOD_MIX, offsetof(PRESET_FX_VOLUME, inverseMix)),
    vlxFloatParam(VLX_PARAM_REVERB_LENGTH, offsetof(PRESET_FX_VOLUME, reverbLength)),
    vlxFloatParam(VLX_PARAM_REVERB_AMOUNT, offsetof(PRESET_FX_VOLUME, reverbAmount)),
};

inline constexpr VLX_MODULE_IDENTITY fx_volume_identity = vlxQuietIdentity(
    vlxIdentity("fx_volume", VLX_CATEGORY_EFFECTS, 2, fx_volume_params), VLX_CATEGORY_EFFECTS);

// The enhancer's line, 100 ms; its delay is limited to it.
inline constexpr float VLX_ENHANCER_MAX_MS = 100.0f;

template <typename T, int k>
class fx_volume : public VlxModule<fx_volume<T, k>, PRESET_FX_VOLUME, T, k> {
public:
    using Base = VlxModule<fx_volume<T, k>, PRESET_FX_VOLUME, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    static constexpr const VLX_MODULE_IDENTITY& identity = fx_volume_identity;

    explicit fx_volume(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* d) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // The sweep-table positions (radians) that fix each channel's all-pass coefficient.
    static constexpr float LEFT_POSITION = 2.35f;
    static constexpr float RIGHT_POSITION = 3.95f;

    qwxcPhaser<T, k> phaserLows;
    qwxcPhaser<T, k> phaserHighs;
    qwxcDelayline<T, k> enhancerDelay[2];
    qwxcGenfilter<T, k> enhancerHighPass;
    qwxcReverbchannel<T, k> ambience[2];
    qwxcGenfilter<T, k> ambienceFilters[3];
    T reverbAmountFactor = 0;
    T wetGain = 1;
    T dryGain = 0;
    bool linesReady = false;

private:
    void setUpColoring(qwxcPhaser<T, k>& phaser, float fromHz, float toHz, float speedHz, float32le& depth,
                       const GENFILTER_SET& coloring, float rate);
};

void fx_volume_register(qwxModuleCoreList& registry);

extern template class fx_volume<float, 0>;
extern template class fx_volume<double, 1>;

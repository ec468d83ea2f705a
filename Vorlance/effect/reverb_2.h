// reverb_2: the algorithmic reverb. Each channel runs through a predelay, one
// modulated reverb line (the second channel's taps spread), three character
// filters and a damping low pass, mixed with the dry signal by a wet share.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/effect/vlxReverbSteps.h"
#include "effects/qwxcReverbchannel.h"
#include "filters/qwxcGenfilter.h"

struct PRESET_REVERB_2 {
    float32le length;    // 0..3000
    float32le wet;       // percent
    float32le predelay;  // ms
    GENFILTER_SET character[3];
    float32le modulation;  // 0..10
    float32le damping;     // 0: 10000 Hz .. 10: 500 Hz
    int32le reserved[8];

    PRESET_REVERB_2() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_REVERB_2) == 160, "PRESET_REVERB_2 is 160 bytes");
static_assert(offsetof(PRESET_REVERB_2, character[0]) == 12 && offsetof(PRESET_REVERB_2, character[1]) == 48 &&
                  offsetof(PRESET_REVERB_2, character[2]) == 84 && offsetof(PRESET_REVERB_2, modulation) == 120 &&
                  offsetof(PRESET_REVERB_2, damping) == 124 && offsetof(PRESET_REVERB_2, reserved) == 128,
              "PRESET_REVERB_2 field offsets");

inline constexpr VLX_PARAM reverb_2_params[] = {
    vlxFloatParam(VLX_PARAM_REVERB_LENGTH, offsetof(PRESET_REVERB_2, length)),
    vlxFloatParam(VLX_PARAM_REVERB_AMOUNT, offsetof(PRESET_REVERB_2, wet)),
    vlxFloatParam(VLX_PARAM_MOD_DELAY, offsetof(PRESET_REVERB_2, predelay)),
    vlxFloatParam(VLX_PARAM_MOD_DEPTH, offsetof(PRESET_REVERB_2, modulation)),
    vlxFloatParam(VLX_PARAM_REVERB_DAMPING, offsetof(PRESET_REVERB_2, damping)),
};

inline constexpr VLX_MODULE_IDENTITY reverb_2_identity = vlxQuietIdentity(
    vlxIdentity("reverb_2", VLX_CATEGORY_EFFECTS, 2, reverb_2_params), VLX_CATEGORY_EFFECTS);

// The predelay's longest setting; its lines are allocated for it once.
inline constexpr float VLX_PREDELAY_MAX_MS = 100.0f;

template <typename T, int k>
class reverb_2 : public VlxModule<reverb_2<T, k>, PRESET_REVERB_2, T, k> {
public:
    using Base = VlxModule<reverb_2<T, k>, PRESET_REVERB_2, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = reverb_2_identity;

    explicit reverb_2(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    void OnPrepare() override;
    void OnUnprepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* d) override;
    void setupTweakableItem(TweakModuleGenfilter* page, int index) override;
    using Base::setupTweakableItem;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    qwxcReverbchannel<T, k> lines[2];
    VlxClearedDelay<T, k> predelayLines[2];
    qwxcGenfilter<T, k> characterFilters[3];
    qwxcGenfilter<T, k> dampingFilter;
    T wetGain = 0;
    T dryGain = 1;
    bool linesReady = false;  // the lines have their elements (after the first preparation)
};

// The character filters' board items, shared by both reverbs: the taps pictures, an
// arrow and the three filters, each in a column of its own.
template <typename T, int k>
void vlxCharacterTweaks(tweakModuleDialog* d, GENFILTER_SET* sets, qwxcGenfilter<T, k>* filters) {
    static const char* const labels[3] = {"Character 1 control", "Character 2 control", "Character 3 control"};
    d->currentColumn++;
    d->addTweak(wxString("tweak_taps.png"), "Allpass taps", -1, -1);
    d->addTweak(wxString("tweak_taps.png"), "Comb taps", -1, -1);
    d->currentColumn++;
    d->addTweak(wxString("tweak_arrow_right.png"), "", -1, -1);
    d->currentColumn++;
    for (int j = 0; j < 3; ++j) d->addTweak(&sets[j], &filters[j], 1, labels[j], 0);
}

void reverb_2_register(qwxModuleCoreList& registry);

extern template class reverb_2<float, 0>;
extern template class reverb_2<double, 1>;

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

// A character filter's page of the tweak dialog, for the board item at index.
template <typename Page, typename T, int k>
void vlxCharacterPage(Page* page, int index, GENFILTER_SET* sets, qwxcGenfilter<T, k>* filters) {
    if (index < 0 || index > 2 || !page) return;
    page->setStruct(&sets[index], &filters[index], 1, 0);
}

// What both reverbs do with their shared members (the character filters, the
// reverb and predelay lines, the wet and dry gains). The knobs both have: length,
// amount and predelay; false for any other id.
template <typename Module>
bool vlxReverbParam(Module& m, int id, float v) {
    using T = decltype(m.wetGain);
    switch (id) {
        case VLX_PARAM_REVERB_LENGTH:
            if (m.linesReady)
                for (auto& line : m.lines) line.setLength(T(vlxReverbLengthTaper(v)));
            return true;
        case VLX_PARAM_REVERB_AMOUNT:
            m.wetGain = T(0.01f * v);
            m.dryGain = T(1) - m.wetGain;
            return true;
        case VLX_PARAM_MOD_DELAY: {
            // The lines hold the longest predelay: a new time clears them, nothing is allocated.
            const int n = vlxMsToSamples(std::fabs(v), VLX_PREDELAY_MAX_MS, m.getSampleRate());
            for (auto& line : m.predelayLines) line.restart(n);
            return true;
        }
        default: return false;
    }
}

// The character filters from their records, the reverb lines at the stored length
// (the second channel's taps spread) and the predelay lines allocated for the
// longest predelay, then the lines are ready and the mix is set.
template <typename Module, typename Record>
void vlxPrepareReverb(Module& m, Record& p, float rate) {
    using T = decltype(m.wetGain);
    for (int j = 0; j < 3; ++j) {
        m.characterFilters[j].samplerate = T(rate);
        m.characterFilters[j].set(&p.character[j]);
    }
    const int capacity = vlxMsToSamples(VLX_PREDELAY_MAX_MS, VLX_PREDELAY_MAX_MS, rate);
    const int n = vlxMsToSamples(std::fabs(float(p.predelay)), VLX_PREDELAY_MAX_MS, rate);
    for (int c = 0; c < 2; ++c) {
        m.lines[c].setup(T(rate), T(float(p.length) * 0.001f), T(c));
        m.predelayLines[c].allocate(capacity);
        m.predelayLines[c].restart(n);
    }
    m.linesReady = true;
    m.wetGain = T(0.01f * float(p.wet));
    m.dryGain = T(1) - m.wetGain;
}

void reverb_2_register(qwxModuleCoreList& registry);

extern template class reverb_2<float, 0>;
extern template class reverb_2<double, 1>;

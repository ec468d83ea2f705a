// fx_gr8: an eight-band graphic equaliser. Each slider is stored as its band's gain
// and reaches the band's second-order section scaled, by one factor for boost and
// another for cut; the bands' other settings come from the record.
#pragma once

#include "Vorlance/effect/eq_bands.h"

struct PRESET_FX_GR8 {
    GENFILTER_SET eq[8];
    float32le boostScale[8];  // for a slider at 0 or above
    float32le cutScale[8];    // for a slider below 0
    int32le reserved[16];

    PRESET_FX_GR8() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FX_GR8) == 416, "PRESET_FX_GR8 is 416 bytes");
static_assert(offsetof(PRESET_FX_GR8, boostScale) == 288 && offsetof(PRESET_FX_GR8, cutScale) == 320 &&
                  offsetof(PRESET_FX_GR8, reserved) == 352,
              "PRESET_FX_GR8 field offsets");

struct FxGr8ParamTable {
    VLX_PARAM p[16];
};

// Frequencies are read only (a write answers 0 and stores nothing); the gains are the sliders.
constexpr FxGr8ParamTable fx_gr8Params() {
    FxGr8ParamTable t{};
    for (int n = 0; n < 8; ++n) {
        const size_t r = offsetof(PRESET_FX_GR8, eq) + 36 * size_t(n);
        t.p[2 * n] = vlxWithFlags(vlxFloatParam(VLX_EQ_BANDS[n].freq, r + 0), VLX_PARAM_ANSWERS_ZERO);
        t.p[2 * n + 1] = vlxFloatParam(VLX_EQ_BANDS[n].gain, r + 4);
    }
    return t;
}

inline constexpr FxGr8ParamTable fx_gr8_table = fx_gr8Params();

inline constexpr VLX_MODULE_IDENTITY fx_gr8_identity =
    vlxIdentity("fx_gr8", VLX_CATEGORY_EFFECTS, 2, fx_gr8_table.p);

template <typename T, int k>
class fx_gr8 : public VlxModule<fx_gr8<T, k>, PRESET_FX_GR8, T, k> {
public:
    using Base = VlxModule<fx_gr8<T, k>, PRESET_FX_GR8, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    using Base::setupTweakableItem;
    using Filter = qwxcGenfilter<T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = fx_gr8_identity;

    explicit fx_gr8(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    int OnParamToCore(int id, float f, int i, bool b) override;
    void OnPrepare() override;
    // Binds a band's filter page (index 0 to 7) to its record and live filter; the
    // band gain stays the slider's.
    void setupTweakableItem(TweakModuleGenfilter* page, int index) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;

    // The gain a slider value gives band n's filter.
    float scaledGain(int band, float slider);
    static constexpr float kLargestScale = 2.0f;

    Filter bandFilter[8];
};

void fx_gr8_register(qwxModuleCoreList& registry);

extern template class fx_gr8<float, 0>;
extern template class fx_gr8<double, 1>;

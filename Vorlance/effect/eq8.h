// eq8: an eight-band parametric equaliser; each band a peaking, shelf, pass, notch
// or band-pass section of first or second order, with its own filters per channel.
#pragma once

#include "Vorlance/effect/eq_bands.h"

// The band body keeps the byte layout of the speaker-model files.
struct PRESET_EQ8 {
    boolxe eqOn[8];
    boolxe eqSecondOrder[8];
    GENFILTER_SET eq[8];
    int32le reserved[6];

    PRESET_EQ8() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_EQ8) == 376, "PRESET_EQ8 is 376 bytes");
static_assert(offsetof(PRESET_EQ8, eqSecondOrder) == 32 && offsetof(PRESET_EQ8, eq) == 64 &&
                  offsetof(PRESET_EQ8, reserved) == 352,
              "PRESET_EQ8 field offsets");

inline constexpr VlxEqParamTable<8> eq8_table =
    vlxEqParams<8>(offsetof(PRESET_EQ8, eqOn), offsetof(PRESET_EQ8, eqSecondOrder), offsetof(PRESET_EQ8, eq));

inline constexpr VLX_MODULE_IDENTITY eq8_identity = vlxIdentity("eq8", VLX_CATEGORY_EFFECTS, 2, eq8_table.p);

template <typename T, int k>
class eq8 : public VlxModule<eq8<T, k>, PRESET_EQ8, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = eq8_identity;

    explicit eq8(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;

    VlxEqBands<T, k, 8, true> bands;
};

void eq8_register(qwxModuleCoreList& registry);

extern template class eq8<float, 0>;
extern template class eq8<double, 1>;

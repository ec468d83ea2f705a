// fx_01: a three-band parametric equaliser on the eight-band equaliser's bands 1 to
// 3; its shelves run the filter's alternative shelf forms.
#pragma once

#include "Vorlance/effect/eq_bands.h"

struct PRESET_FX_01 {
    // Each flag takes four bytes, so eqSecondOrder starts at 3 * 4 = 12 and eq at 24. Three
    // 36-byte sets then reach 132, and 64 reserved bytes bring the total to 196.
    boolxe eqOn[3];
    boolxe eqSecondOrder[3];
    GENFILTER_SET eq[3];
    int32le reserved[16];

    // Zeroing leaves eqSecondOrder false, whereas writeDefaults sets it to true, so a fresh record
    // does not yet hold the module's defaults.
    PRESET_FX_01() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FX_01) == 196, "PRESET_FX_01 is 196 bytes");
static_assert(offsetof(PRESET_FX_01, eqSecondOrder) == 12 && offsetof(PRESET_FX_01, eq) == 24 &&
                  offsetof(PRESET_FX_01, reserved) == 132,
              "PRESET_FX_01 field offsets");

inline constexpr VlxEqParamTable<3> fx_01_table = vlxEqParams<3>(
    offsetof(PRESET_FX_01, eqOn), offsetof(PRESET_FX_01, eqSecondOrder), offsetof(PRESET_FX_01, eq));

inline constexpr VLX_MODULE_IDENTITY fx_01_identity = vlxIdentity("fx_01", VLX_CATEGORY_EFFECTS, 2, fx_01_table.p);

// The stored shelf types 2 and 3 reach the filter as its forms 8 and 9.
constexpr int fx_01FilterType(int stored) {
    // Types other than the two plain shelves pass through unchanged, so converting 2 gives 8 and
    // converting 8 again still gives 8.
    return stored == GENFILTER_LS ? GENFILTER_LSM : stored == GENFILTER_HS ? GENFILTER_HSM : stored;
}

template <typename T, int k>
class fx_01 : public VlxModule<fx_01<T, k>, PRESET_FX_01, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = fx_01_identity;

    explicit fx_01(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;

    VlxEqBands<T, k, 3, false> bands;
};

void fx_01_register(qwxModuleCoreList& registry);

// Including files do not instantiate these two forms themselves; they link to the explicit
// instantiations in the source file.
extern template class fx_01<float, 0>;
extern template class fx_01<double, 1>;

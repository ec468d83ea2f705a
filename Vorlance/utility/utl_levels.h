// utl_levels and utl_stereo_levels: a level trim in dB with output meters and
// "Learn", which sets the level that brings the loudest peak heard to 0 dB full
// scale (one level for both channels, or one per channel).
#pragma once

#include "Vorlance/VlxModule.h"

// The meter and learn ids are answered by the core's own switches and have no field in the preset.
// VLX_PARAM_LEVEL_2 and VLX_PARAM_LEARN_PEAK_RIGHT are listed for the stereo module alone.
enum {
    VLX_PARAM_LEVEL_2 = 229,
    VLX_PARAM_METER_LEFT = 129,
    VLX_PARAM_METER_RIGHT = 130,
    VLX_PARAM_LEARN_RESET = 131,
    VLX_PARAM_LEARN_PEAK = 133,
    VLX_PARAM_LEARN_PEAK_RIGHT = 134
};

// Stored settings of the single-level module. The zero fill gives a level of 0 dB, the same value
// writeDefaults sets, and clears the reserved words.
struct PRESET_UTL_LEVELS {
    float32le level;  // dB
    int32le reserved[16];
    PRESET_UTL_LEVELS() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
// One 4-byte level plus 16 reserved words of 4 bytes: 4 + 64 = 68.
static_assert(sizeof(PRESET_UTL_LEVELS) == 68, "PRESET_UTL_LEVELS is 68 bytes");

// Differs from the single-level record by the second level, which moves the reserved words from
// offset 4 to 8, so the two records are not interchangeable.
struct PRESET_UTL_STEREO_LEVELS {
    float32le level;       // dB, left
    float32le levelRight;  // dB
    int32le reserved[16];
    PRESET_UTL_STEREO_LEVELS() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
// Two levels and the reserved words: 8 + 64 = 72.
static_assert(sizeof(PRESET_UTL_STEREO_LEVELS) == 72, "PRESET_UTL_STEREO_LEVELS is 72 bytes");
static_assert(offsetof(PRESET_UTL_STEREO_LEVELS, levelRight) == 4, "PRESET_UTL_STEREO_LEVELS field offsets");

// The meters and learn peaks are read like meters (filled, answered 0); the
// learn reset is a panel's button.
#define VLX_LEVELS_READINGS                                                              \
    vlxWithFlags(vlxBoolParam(VLX_PARAM_LEARN_RESET, 0), VLX_PARAM_PANEL_ONLY),          \
        vlxWithFlags(vlxFloatParam(VLX_PARAM_METER_LEFT, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER), \
        vlxWithFlags(vlxFloatParam(VLX_PARAM_METER_RIGHT, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER), \
        vlxWithFlags(vlxFloatParam(VLX_PARAM_LEARN_PEAK, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER)

// The readings are given offset 0, which is also where level lies. That does no harm to level as
// long as the core's switches answer those ids before Base sees them.
inline constexpr VLX_PARAM utl_levels_params[] = {
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_UTL_LEVELS, level)),
    VLX_LEVELS_READINGS,
};
// Adds the right level and the right learn peak to the shared readings.
inline constexpr VLX_PARAM utl_stereo_levels_params[] = {
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_UTL_STEREO_LEVELS, level)),
    vlxFloatParam(VLX_PARAM_LEVEL_2, offsetof(PRESET_UTL_STEREO_LEVELS, levelRight)),
    VLX_LEVELS_READINGS,
    vlxWithFlags(vlxFloatParam(VLX_PARAM_LEARN_PEAK_RIGHT, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
};
#undef VLX_LEVELS_READINGS

inline constexpr VLX_MODULE_IDENTITY utl_levels_identity =
    vlxIdentity("utl_levels", VLX_CATEGORY_TOOLS, 2, utl_levels_params);
inline constexpr VLX_MODULE_IDENTITY utl_stereo_levels_identity =
    vlxIdentity("utl_stereo_levels", VLX_CATEGORY_TOOLS, 2, utl_stereo_levels_params);

// Both modules; Stereo gives each channel its own level and learn peak.
template <typename Derived, typename Record, typename T, int k, bool Stereo>
class VlxLevelsCore : public VlxModule<Derived, Record, T, k> {
public:
    using Base = VlxModule<Derived, Record, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;

    // Loads no preset; the constructors of the two derived modules do that.
    explicit VlxLevelsCore(qwxcGenericNative<T, k>* owner) : Base(owner) {}

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    // Nothing to release: the state is three small arrays inside the object.
    void OnUnprepare() override {}
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // Returns 1 for the learn reset and 0 for the readings, which cannot be written; other ids go
    // to Base.
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // Linear factors, not dB, indexed by channel. They are 0, which means silence, until
    // applyParam stores a value.
    T gain[2] = {0, 0};
    // Linear output peaks after the gain, with the slow fall applied.
    T meter[2] = {0, 0};
    // Largest absolute input since the last reset, linear and before the gain. Without Stereo both
    // channels feed entry 0.
    T learnPeak[2] = {0, 0};
};

// Passes itself to the core as Derived and supplies the identity and the record; the processing is
// all inherited.
template <typename T, int k>
class utl_levels : public VlxLevelsCore<utl_levels<T, k>, PRESET_UTL_LEVELS, T, k, false> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = utl_levels_identity;
    explicit utl_levels(qwxcGenericNative<T, k>* owner);
};

// The same arrangement with Stereo set to true and the two-level record.
template <typename T, int k>
class utl_stereo_levels : public VlxLevelsCore<utl_stereo_levels<T, k>, PRESET_UTL_STEREO_LEVELS, T, k, true> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = utl_stereo_levels_identity;
    explicit utl_stereo_levels(qwxcGenericNative<T, k>* owner);
};

void utl_levels_register(qwxModuleCoreList& registry);
void utl_stereo_levels_register(qwxModuleCoreList& registry);

// Stops other source files from instantiating these classes themselves; they link to the
// instantiations in the source file.
extern template class utl_levels<float, 0>;
extern template class utl_levels<double, 1>;
extern template class utl_stereo_levels<float, 0>;
extern template class utl_stereo_levels<double, 1>;

// vibrato: bends the pitch by reading the signal back from a short delay line
// swept by an oscillator; an onset delay brakes the oscillator at each attack.
#pragma once

#include "Vorlance/VlxModule.h"
#include "effects/qwxcVibrato.h"

// The saved form of a preset: its byte layout must stay as it is. The vibrato settings are handed
// to the unit as one piece at preparation.
struct PRESET_VIBRATO {
    VIBRATO_SET vibratoSet;
    int32le reserved2[8];

    // Clears the reserved words too, which writeDefaults does not touch.
    PRESET_VIBRATO() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The vibrato set fills the first 32 bytes and eight reserved words of 4 the rest, 64 in all.
static_assert(sizeof(PRESET_VIBRATO) == 64, "PRESET_VIBRATO is 64 bytes");
static_assert(offsetof(PRESET_VIBRATO, vibratoSet.delay) == 8 && offsetof(PRESET_VIBRATO, vibratoSet.tube) == 12 &&
                  offsetof(PRESET_VIBRATO, reserved2) == 32,
              "PRESET_VIBRATO field offsets");

// The offsets reach into the nested set, so a change to VIBRATO_SET moves them and must keep the
// asserted positions.
inline constexpr VLX_PARAM vibrato_params[] = {
    vlxFloatParam(VLX_PARAM_MOD_SPEED, offsetof(PRESET_VIBRATO, vibratoSet.speed)),
    vlxFloatParam(VLX_PARAM_MOD_DEPTH, offsetof(PRESET_VIBRATO, vibratoSet.depth)),
    vlxFloatParam(VLX_PARAM_ONSET_DELAY, offsetof(PRESET_VIBRATO, vibratoSet.delay)),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_TUBE_CHARACTER, offsetof(PRESET_VIBRATO, vibratoSet.tube)),
                 VLX_PARAM_PANEL_ONLY),
};

inline constexpr VLX_MODULE_IDENTITY vibrato_identity =
    vlxIdentity("vibrato", VLX_CATEGORY_STOMPBOXES, 1, vibrato_params);

// One unit serves both channels; processSamples tells it which channel a sample belongs to.
template <typename T, int k>
class vibrato : public VlxModule<vibrato<T, k>, PRESET_VIBRATO, T, k> {
public:
    using Base = VlxModule<vibrato<T, k>, PRESET_VIBRATO, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = vibrato_identity;

    explicit vibrato(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;

    qwxcVibrato<T, k> vibratoUnit;
};

void vibrato_register(qwxModuleCoreList& registry);

// The two instances are generated once, in vibrato.cpp.
extern template class vibrato<float, 0>;
extern template class vibrato<double, 1>;

// fx_tremolo: a tremolo that either multiplies the signal by a shaped gain or,
// in tube mode, moves a triode's operating point with the oscillator.
#pragma once

#include "Vorlance/VlxModule.h"
#include "effects/qwxcTremolo.h"

// The settings block takes the first 40 bytes and the 16 reserved integers the other 64, giving
// 104.
struct PRESET_FX_TREMOLO {
    TREMOLO_SET tremoloSet;
    int32le reserved[16];

    // Clears the reserved words and any padding as well, so two fresh records are identical byte
    // for byte. The cast to void* tells the compiler that overwriting a class with a constructor
    // is intended.
    PRESET_FX_TREMOLO() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FX_TREMOLO) == 104, "PRESET_FX_TREMOLO is 104 bytes");
// The parameter table addresses fields by byte offset, so a moved field must stop the build.
static_assert(offsetof(PRESET_FX_TREMOLO, tremoloSet.depth) == 4 && offsetof(PRESET_FX_TREMOLO, tremoloSet.down) == 12 &&
                  offsetof(PRESET_FX_TREMOLO, tremoloSet.tubeMode) == 20 &&
                  offsetof(PRESET_FX_TREMOLO, reserved) == 40,
              "PRESET_FX_TREMOLO field offsets");

// Each id listed here has a matching case in applyParam; a new entry needs one too, or its change
// would not reach the tremolo object.
inline constexpr VLX_PARAM fx_tremolo_params[] = {
    vlxFloatParam(VLX_PARAM_TREMOLO_SPEED, offsetof(PRESET_FX_TREMOLO, tremoloSet.rateHz)),
    vlxFloatParam(VLX_PARAM_TREMOLO_DEPTH, offsetof(PRESET_FX_TREMOLO, tremoloSet.depth)),
    vlxFloatParam(VLX_PARAM_SPEED_UP, offsetof(PRESET_FX_TREMOLO, tremoloSet.up)),
    vlxFloatParam(VLX_PARAM_SPEED_DOWN, offsetof(PRESET_FX_TREMOLO, tremoloSet.down)),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_TUBE_CHARACTER, offsetof(PRESET_FX_TREMOLO, tremoloSet.tubeMode)),
                 VLX_PARAM_PANEL_ONLY),
};

inline constexpr VLX_MODULE_IDENTITY fx_tremolo_identity =
    vlxIdentity("fx_tremolo", VLX_CATEGORY_STOMPBOXES, 1, fx_tremolo_params);

// Passing itself to the base lets VlxModule call writeDefaults and applyParam without virtual
// functions.
template <typename T, int k>
class fx_tremolo : public VlxModule<fx_tremolo<T, k>, PRESET_FX_TREMOLO, T, k> {
public:
    using Base = VlxModule<fx_tremolo<T, k>, PRESET_FX_TREMOLO, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = fx_tremolo_identity;

    explicit fx_tremolo(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;

    qwxcTremolo<T, k> tremolo;
};

void fx_tremolo_register(qwxModuleCoreList& registry);

// Keeps other sources from instantiating these again.
extern template class fx_tremolo<float, 0>;
extern template class fx_tremolo<double, 1>;

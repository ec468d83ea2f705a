// fx_03: the stereo phaser. An oscillator (sine or ramp) sweeps a chain of
// first-order all-passes between two frequencies, with feedback, a colouring filter
// and a depth mix; channel 1's oscillator lags channel 0's by the stereo setting.
#pragma once

#include "Vorlance/VlxModule.h"
#include "effects/qwxcPhaser.h"

struct PRESET_FX_03 {
    PHASER_SET phaserSet;
    int32le reserved[4];

    PRESET_FX_03() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FX_03) == 120, "PRESET_FX_03 is 120 bytes");
static_assert(offsetof(PRESET_FX_03, phaserSet.stereo) == 20 && offsetof(PRESET_FX_03, phaserSet.linear) == 24 &&
                  offsetof(PRESET_FX_03, phaserSet.shape) == 28 && offsetof(PRESET_FX_03, phaserSet.filter.dB) == 40 &&
                  offsetof(PRESET_FX_03, phaserSet.reserved) == 72 && offsetof(PRESET_FX_03, reserved) == 104,
              "PRESET_FX_03 field offsets");

// 185 is the shape as a boolean (true: sine); the module reads and writes it itself.
inline constexpr VLX_PARAM fx_03_params[] = {
    vlxFloatParam(VLX_PARAM_FROM_FREQUENCY, offsetof(PRESET_FX_03, phaserSet.fromHz)),
    vlxFloatParam(VLX_PARAM_TO_FREQUENCY, offsetof(PRESET_FX_03, phaserSet.toHz)),
    vlxFloatParam(VLX_PARAM_LFO_RATE, offsetof(PRESET_FX_03, phaserSet.rateHz)),
    vlxFloatParam(VLX_PARAM_MOD_FEEDBACK, offsetof(PRESET_FX_03, phaserSet.feedback)),
    vlxFloatParam(VLX_PARAM_MOD_DEPTH, offsetof(PRESET_FX_03, phaserSet.depth)),
    vlxFloatParam(VLX_PARAM_FILTER_AMOUNT, offsetof(PRESET_FX_03, phaserSet.filter.dB)),
    vlxFloatParam(VLX_PARAM_MOD_WIDTH, offsetof(PRESET_FX_03, phaserSet.stereo)),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_TUBE_CHARACTER, offsetof(PRESET_FX_03, phaserSet.shape)), VLX_PARAM_PANEL_ONLY),
};

inline constexpr VLX_MODULE_IDENTITY fx_03_identity =
    vlxQuietIdentity(vlxIdentity("fx_03", VLX_CATEGORY_STOMPBOXES, 2, fx_03_params), VLX_CATEGORY_STOMPBOXES);

template <typename T, int k>
class fx_03 : public VlxModule<fx_03<T, k>, PRESET_FX_03, T, k> {
public:
    using Base = VlxModule<fx_03<T, k>, PRESET_FX_03, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    static constexpr const VLX_MODULE_IDENTITY& identity = fx_03_identity;

    explicit fx_03(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* d) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    qwxcPhaser<T, k> phaser;
};

void fx_03_register(qwxModuleCoreList& registry);

extern template class fx_03<float, 0>;
extern template class fx_03<double, 1>;

// utl_fanalyzer: a spectrum analyser. The module only records the newest 4096
// samples of each channel; its panel reads them, transforms them and draws the
// spectrum with a mean, three held curves and a warped frequency axis.
#pragma once

#include "Vorlance/VlxModule.h"
#include "effects/qwxcDelayline.h"

enum {
    VLX_PARAM_FAN_ALINEARITY = 41,
    VLX_PARAM_FAN_DB_OFFSET = 50,
    VLX_PARAM_FAN_MEAN = 49,
    VLX_PARAM_FAN_SLOW = 137,
    VLX_PARAM_FAN_WAVE_LEFT = 135,
    VLX_PARAM_FAN_WAVE_RIGHT = 136,
    VLX_FAN_SAMPLES = 4096
};

struct PRESET_UTL_FANALYZER {
    float32le alinearity;
    float32le dbOffset;
    boolxe buildMean;
    boolxe slow;
    int32le reserved[16];
    PRESET_UTL_FANALYZER() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(PRESET_UTL_FANALYZER) == 80, "PRESET_UTL_FANALYZER is 80 bytes");
static_assert(offsetof(PRESET_UTL_FANALYZER, slow) == 12 && offsetof(PRESET_UTL_FANALYZER, reserved) == 16,
              "PRESET_UTL_FANALYZER field offsets");

inline constexpr VLX_PARAM utl_fanalyzer_params[] = {
    vlxWithFlags(vlxFloatParam(VLX_PARAM_FAN_ALINEARITY, offsetof(PRESET_UTL_FANALYZER, alinearity)),
                 VLX_PARAM_PANEL_ONLY),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_FAN_DB_OFFSET, offsetof(PRESET_UTL_FANALYZER, dbOffset)),
                 VLX_PARAM_PANEL_ONLY),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_FAN_MEAN, offsetof(PRESET_UTL_FANALYZER, buildMean)), VLX_PARAM_PANEL_ONLY),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_FAN_SLOW, offsetof(PRESET_UTL_FANALYZER, slow)), VLX_PARAM_PANEL_ONLY),
};

inline constexpr VLX_MODULE_IDENTITY utl_fanalyzer_identity =
    vlxIdentity("utl_fanalyzer", VLX_CATEGORY_TOOLS, 2, utl_fanalyzer_params);

template <typename T, int k>
class utl_fanalyzer : public VlxModule<utl_fanalyzer<T, k>, PRESET_UTL_FANALYZER, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = utl_fanalyzer_identity;
    using Base = VlxModule<utl_fanalyzer<T, k>, PRESET_UTL_FANALYZER, T, k>;
    using Base::OnParamFromCore;

    explicit utl_fanalyzer(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int, float) {}
    void OnPrepare() override;
    void OnUnprepare() override {}
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // The newest samples of a channel, newest first; 0..4096 values, zeros past
    // what was recorded. Allocates nothing (it runs under the engine lock).
    int OnParamFromCore(int id, float* values, int count) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    qwxcDelayline<T, k> rings[2];
};

void utl_fanalyzer_register(qwxModuleCoreList& registry);

extern template class utl_fanalyzer<float, 0>;
extern template class utl_fanalyzer<double, 1>;

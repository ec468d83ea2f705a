// limiter: the simple compressor's gain computer with a nearly flat curve above
// the threshold (knee factor 5000) and no make-up gain: a loud steady signal
// leaves at about the threshold level times the output gain.
#pragma once

#include "Vorlance/dynamics/VlxDynamics.h"

using PRESET_LIMITER = PRESET_SIMPLE_DYNAMICS;

inline constexpr VLX_PARAM limiter_params[] = VLX_CURVE_DYNAMICS_PARAMS(VLX_PARAM_OUTPUT_LEVEL_2);

inline constexpr VLX_MODULE_IDENTITY limiter_identity =
    vlxIdentity("limiter", VLX_CATEGORY_STOMPBOXES, 1, limiter_params);

template <typename T, int k>
class limiter : public VlxCurveDynamics<limiter<T, k>, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = limiter_identity;

    explicit limiter(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyOutputLevel();
    void applyParam(int id, float value);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
};

void limiter_register(qwxModuleCoreList& registry);

extern template class limiter<float, 0>;
extern template class limiter<double, 1>;

// compressor_simple: a feed-forward compressor on a logarithmic soft-knee curve.
// Its make-up gain is set so that a steady level of 0.125 (-18 dB) leaves the
// module at exactly the output level setting, whatever threshold and compression.
#pragma once

#include "Vorlance/dynamics/VlxDynamics.h"

using PRESET_COMPRESSOR_SIMPLE = PRESET_SIMPLE_DYNAMICS;

inline constexpr VLX_PARAM compressor_simple_params[] = VLX_CURVE_DYNAMICS_PARAMS(VLX_PARAM_EFFECT_OUTPUT_LEVEL);

inline constexpr VLX_MODULE_IDENTITY compressor_simple_identity =
    vlxIdentity("compressor_simple", VLX_CATEGORY_STOMPBOXES, 1, compressor_simple_params);

template <typename T, int k>
class compressor_simple : public VlxCurveDynamics<compressor_simple<T, k>, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = compressor_simple_identity;
    // The level at which the make-up gain is measured.
    static constexpr float kReferenceLevel = 0.125f;

    explicit compressor_simple(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyOutputLevel();
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
};

void compressor_simple_register(qwxModuleCoreList& registry);

extern template class compressor_simple<float, 0>;
extern template class compressor_simple<double, 1>;

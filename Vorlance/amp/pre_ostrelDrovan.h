// pre_ostrelDrovan: the Drovan head offered among the preamps. It runs the head's
// whole chain without presence and resonance, with four cascade triodes not
// oversampled and the output stage nearer class A, and asks for no cabinet.
#pragma once

#include "Vorlance/amp/amp_ostrelDrovan.h"

inline constexpr VLX_PARAM pre_ostrelDrovan_params[] = {VLX_DROVAN_PREAMP_PARAMS};

inline constexpr VLX_MODULE_IDENTITY pre_ostrelDrovan_identity = vlxQuietIdentity(
    vlxIdentity("pre_ostrelDrovan", VLX_CATEGORY_PREAMPS, 1, pre_ostrelDrovan_params), VLX_CATEGORY_AMPS);

template <typename T, int k>
class pre_ostrelDrovan : public DrovanHead<pre_ostrelDrovan<T, k>, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_ostrelDrovan_identity;
    static constexpr bool preamp = true;

    explicit pre_ostrelDrovan(qwxcGenericNative<T, k>* owner) : DrovanHead<pre_ostrelDrovan<T, k>, T, k>(owner) {
        this->OnSetPreset(nullptr, 0);
    }

    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
};

void pre_ostrelDrovan_register(qwxModuleCoreList& registry);

extern template class DrovanHead<pre_ostrelDrovan<float, 0>, float, 0>;
extern template class DrovanHead<pre_ostrelDrovan<double, 1>, double, 1>;
extern template class pre_ostrelDrovan<float, 0>;
extern template class pre_ostrelDrovan<double, 1>;

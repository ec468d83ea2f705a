/*
 * Builds the preamp's panel, hands the class to the module registry and instantiates both the
 * shared head and the preamp for the float and double engines, matching the header's extern
 * template declarations.
 */
#include "Vorlance/amp/pre_ostrelDrovan.h"

#include <new>

#include "Vorlance/amp/DrovanHead.h"
#include "Vorlance/amp/DrovanPanels.h"

template <typename T, int k>
qwxModulePanel* pre_ostrelDrovan<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) pre_ostrelDrovan_gui(editor, this, this->engine, position);
}

void pre_ostrelDrovan_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_ostrelDrovan>(registry); }

template class DrovanHead<pre_ostrelDrovan<float, 0>, float, 0>;
template class DrovanHead<pre_ostrelDrovan<double, 1>, double, 1>;
template class pre_ostrelDrovan<float, 0>;
template class pre_ostrelDrovan<double, 1>;

/*
 * Works out the post pots' ratio and, from tables, the lead gain shelf's settings, then makes the
 * panel and instantiates the head for single and double precision.
 */
#include "Vorlance/amp/amp_ostrelDrovan.h"

#include <new>

#include "Vorlance/amp/DrovanHead.h"
#include "Vorlance/amp/DrovanPanels.h"

namespace drovan {

float postRatio(float v) {
    const float g = ostrel::potTaper(v, 0.15f);
    const float h = 1000000.0f * g;
    // At g = 0 the parallel formula would divide by zero; 1 ohm is used instead, giving a ratio of
    // about 1e-6.
    const float l = h > 0.0f ? 1.0f / (1.0f / h + 4.5454544e-7f) : 1.0f;
    // At g = 0.5 the load pulls 500 kOhm down to about 407 kOhm, so the ratio is 0.449, not 0.5.
    return l / ((1.0f - g) * 1000000.0f + l);
}

namespace {
const ostrel::Point kShelfHz[] = {{0, 200}, {5, 200}, {7.5f, 200}, {10, 200}};
const ostrel::Point kShelfDb[] = {{0, -24}, {1, -22}, {2.5f, -15.5f}, {5, -11}, {7.5f, -8.2f}, {10, -6}};
const ostrel::Point kShelfGain[] = {{0, 0}, {1, 1}, {10, 1}};
}  // namespace

float leadShelfHz(float L) { return ostrel::lookup(kShelfHz, L); }
float leadShelfDb(float L) { return ostrel::lookup(kShelfDb, L); }
float leadShelfGain(float L) { return ostrel::lookup(kShelfGain, L); }

}  // namespace drovan

template <typename T, int k>
qwxModulePanel* amp_ostrelDrovan<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) amp_ostrelDrovan_gui(editor, this, this->engine, position);
}

void amp_ostrelDrovan_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_ostrelDrovan>(registry); }

template class DrovanHead<amp_ostrelDrovan<float, 0>, float, 0>;
template class DrovanHead<amp_ostrelDrovan<double, 1>, double, 1>;
template class amp_ostrelDrovan<float, 0>;
template class amp_ostrelDrovan<double, 1>;

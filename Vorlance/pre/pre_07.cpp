/*
 * Supplies what sets this preamp apart from the shared four-triode base: a fixed table of twelve
 * voicing rows, the step that turns them into filters at the current sample rate, and its panel.
 */
#include "Vorlance/pre/pre_07.h"

#include <algorithm>
#include <new>

#include "Vorlance/pre/PreampPanels.h"

// The first seven rows are shared with pre_08, so an edit to kFourTriodeVoicing changes both
// preamps.
template <typename T, int k>
const VLX_VOICING pre_07<T, k>::voicing[12] = {
    preamp::kFourTriodeVoicing[0], preamp::kFourTriodeVoicing[1], preamp::kFourTriodeVoicing[2],
    preamp::kFourTriodeVoicing[3], preamp::kFourTriodeVoicing[4], preamp::kFourTriodeVoicing[5],
    preamp::kFourTriodeVoicing[6], {'-', 0, 0, 0, 0},             {'L', 5000, -10.0f, 0.5f, -1.75f},
    {'L', 225, 11.5f, 0.5f, 0},    {'N', 0, 0, 0, 0},             {'N', 0, 0, 0, 0}};

template <typename T, int k>
pre_07<T, k>::pre_07(qwxcGenericNative<T, k>* owner)
    : VlxFourTriodePreamp<pre_07<T, k>, PRESET_PRE_07, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void pre_07<T, k>::applyConnectionMatrix(int) {
    preamp::applyVoicing(this->voicingFilters, voicing, voicingCount, this->getSampleRate());
}

template <typename T, int k>
qwxModulePanel* pre_07<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // A failed allocation gives null here, not an exception.
    return new (std::nothrow) pre_07_gui(editor, this, this->engine, position);
}

void pre_07_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_07>(registry); }

template class pre_07<float, 0>;
template class pre_07<double, 1>;

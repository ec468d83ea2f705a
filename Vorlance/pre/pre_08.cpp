/*
 * Adds a presence control to the shared four-triode preamp. A presence change goes through
 * applyParam to applyConnectionMatrix, which sets the fixed voicing sections again and then works
 * out the presence shelf from the stored preset, not from the value passed in. The record must
 * therefore hold the new presence before applyParam runs.
 */
#include "Vorlance/pre/pre_08.h"

#include <algorithm>
#include <new>

#include "Vorlance/pre/PreampPanels.h"
#include "qwxStorage/qwxMath.h"

template <typename T, int k>
const VLX_VOICING pre_08<T, k>::voicing[11] = {
    preamp::kFourTriodeVoicing[0], preamp::kFourTriodeVoicing[1], preamp::kFourTriodeVoicing[2],
    preamp::kFourTriodeVoicing[3], preamp::kFourTriodeVoicing[4], preamp::kFourTriodeVoicing[5],
    preamp::kFourTriodeVoicing[6], {'H', 4000, 14.0f, 0.5f, 8.8f},  {'L', 2000, -2.8f, 0.5f, 0},
    {'L', 320, 11.0f, 0.5f, 0},    {'L', 60, 3.0f, 0.5f, 0}};

template <typename T, int k>
pre_08<T, k>::pre_08(qwxcGenericNative<T, k>* owner)
    : VlxFourTriodePreamp<pre_08<T, k>, PRESET_PRE_08, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void pre_08<T, k>::writeDefaults() {
    this->writeFourTriodeDefaults(7.0f, 6);
    this->preset.presence = 5.0f;
}

template <typename T, int k>
void pre_08<T, k>::applyParam(int id, float v) {
    if (this->applyFourTriodeParam(id, v)) return;
    // The -1 has no effect, as applyConnectionMatrix leaves its parameter unnamed and unread.
    if (id == VLX_PARAM_PRESENCE || id == VLX_PARAM_AMP_PRESENCE) applyConnectionMatrix(-1);
}

// Turning presence up lowers the shelf's corner and raises its gain, 0.6 dB a step:
// a 25 kOhm pot in series with 22 kOhm against 3 nF.
template <typename T, int k>
void pre_08<T, k>::presenceShelf(float P, float& freq, float& gainDb) {
    // Over the range the shelf stays a cut: P = 0 gives -10 dB at about 2411 Hz, P = 5 gives -7 dB
    // at about 1538 Hz and P = 10 gives -4 dB at about 1129 Hz.
    const float p = 0.1f * P;
    gainDb = 6.0f * p - 10.0f;
    const float R = 25000.0f * p + 22000.0f;
    // The floor keeps the division finite should R reach zero; for P from 0 to 10, R is at least
    // 22000.
    freq = 1.0f / (std::max(1e-12f, R) * QWX_TWO_PI_7F * 2.9999998e-9f);
}

template <typename T, int k>
void pre_08<T, k>::applyConnectionMatrix(int) {
    const float rate = this->getSampleRate();
    preamp::applyVoicing(this->voicingFilters, voicing, voicingCount, rate);
    float freq, gainDb;
    presenceShelf(float(this->preset.presence), freq, gainDb);
    presenceFilter.setupHSm(T(rate), T(freq), T(gainDb), T(0.5f));
}

template <typename T, int k>
qwxModulePanel* pre_08<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) pre_08_gui(editor, this, this->engine, position);
}

void pre_08_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_08>(registry); }

template class pre_08<float, 0>;
template class pre_08<double, 1>;

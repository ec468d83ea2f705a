/*
 * Scales each channel by a gain derived from a dB level while tracking two peaks: the input peak
 * before the gain, for learning, and a falling output peak after it, for the meters. applyParam
 * fills the gain array, processSamples applies it and updates the peaks, and OnParamFromCore
 * converts them back to dB for a reader. Both modules share this code, and the Stereo flag decides
 * at compile time whether the channels have separate levels and learn peaks.
 */
#include "Vorlance/utility/utl_levels.h"

#include <cmath>
#include <new>

#include "Vorlance/utility/UtilityPanels.h"
#include "qwxStorage/qwxMath.h"

template <typename Derived, typename Record, typename T, int k, bool Stereo>
void VlxLevelsCore<Derived, Record, T, k, Stereo>::writeDefaults() {
    this->preset.level = 0.0f;
    if constexpr (Stereo) this->preset.levelRight = 0.0f;
}

// Turns a dB value into the linear factor that processSamples multiplies by, so 0 dB becomes 1 and
// the conversion is not repeated for each sample.
template <typename Derived, typename Record, typename T, int k, bool Stereo>
void VlxLevelsCore<Derived, Record, T, k, Stereo>::applyParam(int id, float value) {
    const T g = T(qwxDbToGain(value));
    if (id == VLX_PARAM_OUTPUT_LEVEL) {
        gain[0] = g;
        // processSamples picks the gain by channel, so a single level has to be written to both
        // entries.
        if constexpr (!Stereo) gain[1] = g;
    }
    if (id == VLX_PARAM_LEVEL_2) gain[1] = g;
}

template <typename Derived, typename Record, typename T, int k, bool Stereo>
void VlxLevelsCore<Derived, Record, T, k, Stereo>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->resend(VLX_PARAM_OUTPUT_LEVEL);
    if constexpr (Stereo) this->resend(VLX_PARAM_LEVEL_2);
    // Goes with the reset in OnParamToCore, so peaks learned before a new prepare do not count
    // afterwards.
    this->paramToCore(VLX_PARAM_LEARN_RESET, true);
    meter[0] = meter[1] = 0;
}

// Works in place. The arrays have two entries, so channelCount must not exceed 2.
template <typename Derived, typename Record, typename T, int k, bool Stereo>
void VlxLevelsCore<Derived, Record, T, k, Stereo>::processSamples(qwxSafeStorage<T>* channels, int count,
                                                                   int channelCount) {
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        // One level and one learn peak for both channels unless stereo.
        T& peak = learnPeak[Stereo ? c : 0];
        const T g = gain[c];
        T blockPeak = 0;
        for (int i = 0; i < count; ++i) {
            // Either sign counts: a negative excursion clips as hard as a positive one.
            const T a = std::fabs(x[i]);
            // Taken before the gain, so the learned peak does not depend on the level currently
            // set.
            if (a > peak) peak = a;
            const T y = x[i] * g;
            if (std::fabs(y) > blockPeak) blockPeak = std::fabs(y);
            x[i] = y;
        }
        // The meter jumps up at once and falls slowly, by one step per block. From 1.0, silent
        // blocks give 0.9, then 0.81.
        if (blockPeak > meter[c])
            meter[c] = blockPeak;
        else
            meter[c] = meter[c] * T(0.9f) + blockPeak * T(0.1f);
    }
    // With one channel the loop never reaches meter[1], so the right meter copies the left.
    if (channelCount == 1) meter[1] = meter[0];
}

template <typename Derived, typename Record, typename T, int k, bool Stereo>
int VlxLevelsCore<Derived, Record, T, k, Stereo>::OnParamToCore(int id, float f, int i, bool b) {
    switch (id) {
        // The value passed is not looked at: true and false both clear the two peaks.
        case VLX_PARAM_LEARN_RESET: learnPeak[0] = learnPeak[1] = 0; return 1;
        case VLX_PARAM_METER_LEFT:
        case VLX_PARAM_METER_RIGHT:
        case VLX_PARAM_LEARN_PEAK:
        case VLX_PARAM_LEARN_PEAK_RIGHT: return 0;
        default: return Base::OnParamToCore(id, f, i, b);
    }
}

template <typename Derived, typename Record, typename T, int k, bool Stereo>
int VlxLevelsCore<Derived, Record, T, k, Stereo>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    switch (id) {
        case VLX_PARAM_LEARN_RESET: b = false; return 1;
        case VLX_PARAM_METER_LEFT: f = qwxGainToDb(float(meter[0])); return 0;
        case VLX_PARAM_METER_RIGHT: f = qwxGainToDb(float(meter[1])); return 0;
        case VLX_PARAM_LEARN_PEAK: f = qwxGainToDb(float(learnPeak[0])); return 0;
        case VLX_PARAM_LEARN_PEAK_RIGHT:
            // Without Stereo there is no second learn peak, so f keeps the caller's value.
            if (!Stereo) return 0;
            f = qwxGainToDb(float(learnPeak[1]));
            return 0;
        default: return Base::OnParamFromCore(id, f, i, b);
    }
}

template <typename Derived, typename Record, typename T, int k, bool Stereo>
qwxModulePanel* VlxLevelsCore<Derived, Record, T, k, Stereo>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // if constexpr discards the other branch, so each panel's constructor has to accept only its
    // own module type. A failed allocation gives a null pointer.
    if constexpr (Stereo)
        return new (std::nothrow) utl_stereo_levels_gui(editor, this, this->engine, position);
    else
        return new (std::nothrow) utl_levels_gui(editor, this, this->engine, position);
}

template <typename T, int k>
utl_levels<T, k>::utl_levels(qwxcGenericNative<T, k>* owner)
    : VlxLevelsCore<utl_levels<T, k>, PRESET_UTL_LEVELS, T, k, false>(owner) {
    // Called here and not in a base constructor, so the core's member initialisers have already
    // run and cannot overwrite a gain set by this call.
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
utl_stereo_levels<T, k>::utl_stereo_levels(qwxcGenericNative<T, k>* owner)
    : VlxLevelsCore<utl_stereo_levels<T, k>, PRESET_UTL_STEREO_LEVELS, T, k, true>(owner) {
    this->OnSetPreset(nullptr, 0);
}

void utl_levels_register(qwxModuleCoreList& registry) { vlxRegisterModule<utl_levels>(registry); }
void utl_stereo_levels_register(qwxModuleCoreList& registry) { vlxRegisterModule<utl_stereo_levels>(registry); }

// Instantiating a derived class does not instantiate the members of its base, so the core is
// listed separately. The bodies live in this source file, so other argument sets would not link.
template class VlxLevelsCore<utl_levels<float, 0>, PRESET_UTL_LEVELS, float, 0, false>;
template class VlxLevelsCore<utl_levels<double, 1>, PRESET_UTL_LEVELS, double, 1, false>;
template class VlxLevelsCore<utl_stereo_levels<float, 0>, PRESET_UTL_STEREO_LEVELS, float, 0, true>;
template class VlxLevelsCore<utl_stereo_levels<double, 1>, PRESET_UTL_STEREO_LEVELS, double, 1, true>;
template class utl_levels<float, 0>;
template class utl_levels<double, 1>;
template class utl_stereo_levels<float, 0>;
template class utl_stereo_levels<double, 1>;

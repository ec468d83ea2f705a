// What the Lumen and Emberon modules share: the pot taper, the output-level law,
// and the spring reverb with its file rule.
//
// potTaper and levelGain are the family's own copy of the taper/output helper;
// they are meant to fold into the one the other branded families use.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstring>

#include <wx/filefn.h>

#include "qwxConvolver/qwxcFFTConvolver.h"
#include "qwxConvolver/qwxcImpulseFile.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxRecordFields.h"

namespace lumenemberon {

// A float as the cores read it: denormal 0, infinite or NaN 0.5, nothing logged.
inline float clean(float v) { return qwxfield::sanitizeSilently(v); }

// A 0..10 knob as a pot: base^(2 (1 - y)) with y = v / 10 held to 0..1.
template <typename T>
inline T potTaper(float v, float base) {
    float y = 0.1f * clean(v);
    if (y < 0.0f) y = 0.0f;
    if (y > 1.0f) y = 1.0f;
    return T(std::exp((1.0f - y) * 2.0f * std::log(base)));
}

// The output level v against the module's offset K: exp((v - K) / 8.656), 0 at
// the level the system uses for silence. Far beyond any knob the figure is held
// at +64 dB, where the gain is still a number.
inline float levelGain(float v, float K) {
    const float d = clean(v) - K;
    if (d == -FLT_MAX) return 0.0f;
    return std::exp((d < 64.0f ? d : 64.0f) / 8.656f);
}

// The impulse name of a spring record is used only below the data folder's
// "reverbs/": a relative name, ended within its field, neither absolute nor
// climbing out with "..".
inline bool springNameUsable(const FFT_CONVOLVER_SET& s) {
    if (s.relative.stored() != boolxe::TRUE_VALUE) return false;
    const char* name = s.fileName;
    const void* end = std::memchr(name, 0, sizeof s.fileName);
    if (!end || name[0] == 0) return false;
    const size_t n = size_t(static_cast<const char*>(end) - name);
    if (name[0] == '/' || name[0] == '\\' || std::memchr(name, ':', n)) return false;
    size_t start = 0;
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || name[i] == '/' || name[i] == '\\') {
            if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
            start = i + 1;
        }
    }
    return true;
}

// The spring reverb of a module: created with radix 9 at the first preparation
// and kept while its radix stays; off while its record's name breaks the rule.
template <typename T, int k>
class SpringReverb {
public:
    using Conv = Vw_fftconv<T, k>;
    SpringReverb() = default;
    SpringReverb(const SpringReverb&) = delete;
    SpringReverb& operator=(const SpringReverb&) = delete;
    ~SpringReverb() { drop(); }

    void drop() {
        delete conv;
        conv = nullptr;
    }

    void prepare(float rate, FFT_CONVOLVER_SET& record, const char* moduleId) {
        if (conv && conv->radix != 9) drop();
        if (!conv) conv = Conv::createReverb(9);
        if (!conv) return;
        const bool nameUsable = springNameUsable(record);
        const wxString folder = g_sharedDirectory + "/reverbs/";
        // A missing impulse is told at the first preparation only (every board
        // edit and rate change prepares again); once it is there it loads.
        const bool missing =
            nameUsable && !wxFileExists(folder + qwxImpulseNameFromField(record.fileName, int(sizeof record.fileName)));
        usable = nameUsable && !(missing && missingTold);
        if (usable) {
            conv->setup(rate, &record, folder);
            missingTold = missing;
            return;
        }
        if (!nameUsable && !complained)
            TKLLOG(TKL_LOG_ERROR, "%s: the spring impulse name is not a file below reverbs/; reverb off", moduleId);
        complained = complained || !nameUsable;
        conv->active = false;
        conv->silenceBuffers();
    }

    // The stored wet level s (0..10): wet gain 0.3^(2 (1 - s / 10)); on above 0.02.
    void setLevel(float stored) {
        if (!conv) return;
        const float s = clean(stored);
        conv->setWetLin10(potTaper<float>(s, 0.3f) * 10.0f);
        conv->active = usable && double(s) > 0.02;
        if (!conv->active) conv->silenceBuffers();
    }

    // An inactive convolver answers 0 at once; the test here spares the call.
    inline T wet(T x, int c, int channels) { return conv->active ? conv->processWet(x, c, channels) : T(0); }

    Conv* conv = nullptr;
    bool usable = false;
    bool complained = false;
    bool missingTold = false;
};

}  // namespace lumenemberon

// What the preamp modules share: their identity, the tone stack and output gain
// every one of them has, the output-level law d = L - K - C, the bright-cap
// volume pots, and the pieces of their tweak lists.
//
// A preamp derives from VlxPreamp<its class, its record, T, k> and gives
//   float levelDb(float L) const   d = L - K - C for its own K and C
// and in applyParam first hands the value to applyFamilyParam (tone ids and the
// level). A gain that C reads ends with levelAgain(), which re-applies the stored
// level through the module's own locked entry.
#pragma once

#include <cstddef>

#include "Vorlance/VlxModule.h"
#include "Vorlance/VlxToneControls.h"
#include "circuits/qwxcTonestack.h"
#include "filters/qwxcSignalSplit.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxStorage/qwxMath.h"

// The two rows of the output level, 28 and 249, on one record field.
#define VLX_PREAMP_LEVEL_PARAMS(Record, field)                                        \
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(Record, field)),                   \
        vlxFloatParam(VLX_PARAM_PREAMP_OUTPUT_LEVEL, offsetof(Record, field))

template <size_t N>
constexpr VLX_MODULE_IDENTITY vlxPreampIdentity(const char* moduleId, const VLX_PARAM (&params)[N]) {
    return vlxIdentity(moduleId, VLX_CATEGORY_PREAMPS, 1, params);
}

namespace preamp {

// d = L - K - C in single precision.
inline float levelDb(float L, float K, float C) { return L - K - C; }

// d = L - K - 0.5 G: the half and the subtraction in double, rounded once.
inline float levelDbHalf(float L, float K, float G) { return float(double(L) - double(K) - 0.5 * double(G)); }

// A 1 MOhm volume pot on a log taper with a bright capacitor across its upper leg,
// at position 0.1 x gain.
template <typename T, int k>
void brightVolume(qwxcSignalSplit<T, k>& split, float rate, float capacitance, float gain) {
    split.setup(T(rate), T(1000000), T(capacitance), T(gain) * T(0.1f), T(-1), true,
                qwxcSignalSplit<T, k>::brightVolume);
}

// The tweak board's next column.
inline void nextColumn(tweakModuleDialog* d) { d->currentColumn++; }

// A picture with no label in a column of its own.
inline void picture(tweakModuleDialog* d, const char* file) {
    d->addTweak(file, nullptr, -1, -1);
    nextColumn(d);
}

inline void arrow(tweakModuleDialog* d) { picture(d, "tweak_arrow_right.png"); }

// A triode item in a column of its own.
inline void triode(tweakModuleDialog* d, TUBE_SET* record, const char* label, Vw_qwxcTube* stage) {
    d->addTweak(record, label, stage, 0, 0);
    nextColumn(d);
}

inline void tonestack(tweakModuleDialog* d, TONESTACK_SET* record, const char* label = "Tonestack") {
    d->addTweak(record, label, 0, -1, -1);
    nextColumn(d);
}

}  // namespace preamp

template <typename Derived, typename Record, typename T, int k>
class VlxPreamp : public VlxModule<Derived, Record, T, k> {
public:
    using VlxModule<Derived, Record, T, k>::VlxModule;

    qwxcTonestack<T, k> toneStack;
    T outputGain = 0;

protected:
    static constexpr float kLevelTop = 32;

    // The tone ids and the output level; false for every other id.
    bool applyFamilyParam(int id, float v) {
        if (vlxtone::toneControl(toneStack, id, v)) return true;
        if (id != VLX_PARAM_OUTPUT_LEVEL && id != VLX_PARAM_PREAMP_OUTPUT_LEVEL) return false;
        // Held to the level page's top: a stored gain far below 0 would otherwise
        // raise d past what a gain can hold and make the output infinite.
        const float d = static_cast<const Derived&>(*this).levelDb(v);
        outputGain = T(qwxDbToGain(d > kLevelTop ? kLevelTop : d));
        return true;
    }

    // The compensation follows a gain: the stored level once more, under the lock.
    void levelAgain() { this->resend(VLX_PARAM_PREAMP_OUTPUT_LEVEL); }
};

// A potentiometer with a capacitor and an optional extra resistor: the signal split
// into a filtered and an unfiltered part, mixed again by weights from the parts
// and the control position.
#pragma once

#include <cstdint>

#include "filters/qwxcGenfilter.h"

template <typename T, int k>
class qwxcSignalSplit {
public:
    enum config { brightVolume = 0, presence = 1, noFilter = 2, highPassFixed = 3, loadedLeg = 4, lowPassPot = 5 };

    qwxcSignalSplit();
    virtual ~qwxcSignalSplit() {}

    void setup(T samplerate, T potResistance, T capacitance, T level, T extraResistance, bool logTaper,
               enum config configuration);
    void setup(T samplerate, T level, bool logTaper, enum config configuration);
    void setCoeff(T level);

    // High frequencies pass, the rest is scaled by the divider ratio.
    inline T inline_process_treblegain(T x, int channel) {
        const T y = filter.inline_process_1st_denorm(x, channel);
        return y + (x - y) * level;
    }

    inline T process_presenceloss(T x, int channel) {
        const T y = filter.inline_process_1st_denorm(x, channel);
        return directGain * x + filteredGain * y;
    }

    qwxcGenfilter<T, k> filter;
    T samplerate;
    T potResistance;
    T extraResistance;
    T capacitance;
    T level;
    T taper;
    int32_t config;
    T filteredGain;
    T directGain;
    bool atZero;
    T loadedLegResistance;
};

extern template class qwxcSignalSplit<float, 0>;
extern template class qwxcSignalSplit<double, 1>;

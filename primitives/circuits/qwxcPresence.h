// Presence and resonance network inside a power amplifier's feedback loop: a
// treble shelf set by the presence pot and a bass shelf set by the resonance pot.
#pragma once

#include "filters/qwxcGenfilter.h"

template <typename T, int k>
class qwxcPresence {
public:
    qwxcPresence();
    virtual ~qwxcPresence() {}

    void applyParams();

    inline T processPresenceResonance(T x, int channel) {
        // Low-passed part whole, the rest scaled by the treble depth; then the
        // high-passed part whole, the rest scaled by the bass depth.
        const T m = presence.inline_process_1stp(x, channel);
        return resonance.inline_process_1stp(m, channel);
    }

    qwxcGenfilter<T, k> presence;
    qwxcGenfilter<T, k> resonance;
    // Written by the owner before the first applyParams; Ra to the resonance knob
    // are contiguous, as the owners copy them from a table of eight values.
    T sampleRate;
    T Ra;
    T Rb;
    T Pp;
    T Cp;
    T Pr;
    T Cr;
    T presenceKnob;
    T resonanceKnob;
};

extern template class qwxcPresence<float, 0>;
extern template class qwxcPresence<double, 1>;

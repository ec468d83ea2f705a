// Differentiator and leaky integrator memories for two channels, with their
// rate factors (referred to 44100 Hz) and two band-limiting sections. Owners run
// the per-sample steps inline in their own loops.
#pragma once

#include "filters/qwxcGenfilter.h"

template <typename T, int k>
class qwxcDiffint {
public:
    qwxcDiffint() {}
    virtual ~qwxcDiffint() {}

    void reset(T sampleRate, T highPassFrequency, T lowPassFrequency);

    // y = (x - last) * rateUp.
    inline T differentiate(T x, int c) {
        const T y = (x - lastInput[c]) * rateUp;
        lastInput[c] = x;
        return y;
    }

    // acc = (acc + x) * leak; the integrated value is acc * rateDown.
    inline T integrate(T x, int c, T leak) {
        accumulator[c] = (accumulator[c] + x) * leak;
        return accumulator[c];
    }

    T lastInput[2] = {0, 0};
    T accumulator[2] = {0, 0};
    T rateUp = 1;
    T rateDown = 1;
    T slowLeak = 0;
    T fastLeak = 0;
    T slowLeak2 = 0;
    qwxcGenfilter<T, k> highPass;
    qwxcGenfilter<T, k> lowPass;
};

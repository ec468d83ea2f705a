// A symmetrical diode clipper between a headroom scaling and its inverse: the
// input is divided by the headroom gain, clipped by the smoothed type-11 diode
// table and multiplied by the gain again, so more headroom means less clipping.
// Each channel's last output is kept one sample as the negative feedback that
// the stage in front of the clipper mixes in.
#pragma once

#include "circuits/qwxcDiode.h"

template <typename T, int k>
class qwxcDiodeStage {
public:
    enum { DIODE_TYPE = 11 };

    // The levels the stage applies: the lowest float stays silence, any other
    // value is held to the level page's -32..+32 dB, so no gain overflows.
    static float heldDb(float dB);

    // The diode table at this rate, both levels, and no feedback memory.
    void setup(T sampleRate, float headroomDb, float feedbackDb);
    // The headroom gain and its inverse (1 where the gain is 0), written together.
    void setHeadroomDb(float dB);
    void setFeedbackDb(float dB);

    // The previous sample's output of channel c times the feedback level and `scale`.
    inline T feedback(T scale, int c) const { return scale * feedbackGain * lastOutput[c]; }

    inline T process(T v, int c) {
        const T out = diode.clip(v * headroomGainInverse) * headroomGain;
        lastOutput[c] = out;
        return out;
    }

    qwxcDiode<T, k> diode;
    // The live targets of the level pages.
    T headroomGain = 1;
    T headroomGainInverse = 1;
    T feedbackGain = 0;
    T lastOutput[2] = {0, 0};
};

extern template class qwxcDiodeStage<float, 0>;
extern template class qwxcDiodeStage<double, 1>;

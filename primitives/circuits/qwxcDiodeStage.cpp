/*
 * Prepares the clipper's table and converts its two dB levels into the gains used per sample.
 */
#include "circuits/qwxcDiodeStage.h"

#include "qwxStorage/qwxMath.h"

template <typename T, int k>
float qwxcDiodeStage<T, k>::heldDb(float dB) {
    // Must come before the clamp, which would raise silence to -32 dB.
    if (dB == QWX_SILENCE_DB) return dB;
    return dB < -32 ? -32.0f : dB > 32 ? 32.0f : dB;
}

template <typename T, int k>
void qwxcDiodeStage<T, k>::setup(T sampleRate, float headroomDb, float feedbackDb) {
    DIODE_SET d;
    qwxcDiode<T, k>::loadTemplate(DIODE_TYPE, d);
    diode.setup(sampleRate, &d, true);
    setHeadroomDb(headroomDb);
    setFeedbackDb(feedbackDb);
    lastOutput[0] = lastOutput[1] = 0;
}

template <typename T, int k>
void qwxcDiodeStage<T, k>::setHeadroomDb(float dB) {
    const float g = qwxDbToGain(heldDb(dB));
    headroomGain = T(g);
    // At 20 dB an input of 8 is clipped as 0.8, then multiplied by 10. A zero gain takes 1,
    // avoiding a division by zero.
    headroomGainInverse = T(g == 0.0f ? 1.0f : 1.0f / g);
}

template <typename T, int k>
void qwxcDiodeStage<T, k>::setFeedbackDb(float dB) {
    feedbackGain = T(qwxDbToGain(heldDb(dB)));
}

template class qwxcDiodeStage<float, 0>;
template class qwxcDiodeStage<double, 1>;

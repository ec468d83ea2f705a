#include "filters/qwxcRCFilterPair.h"

#include <algorithm>

#include "qwxStorage/qwxMath.h"

namespace {

// Corner of an RC network in single precision; tiny or missing parts are raised to 1e-12.
inline float rcCorner(float R, float C) {
    return qwxRcCorner(QWX_TWO_PI_7F, std::max(R, 1e-12f), std::max(C, 1e-12f));
}

}  // namespace

// Cleared flags: a pair used before its first set passes the signal unchanged.
template <typename T, int k>
qwxcRCFilterPair<T, k>::qwxcRCFilterPair()
    : first(1, 44100), second(1, 44100), firstActive(false), secondActive(false) {}

template <typename T, int k>
int qwxcRCFilterPair<T, k>::set(T samplerate, GENFILTER_RC_PAIR_SET* record) {
    const float Q = record->Q;
    const T q = Q > 0.0f ? T(Q) : T(0.707f);
    const T gain = T(float(record->gain));

    if (float(record->bandFreq) > 0.0f) {
        first.setSamplerate(samplerate);
        first.setType(GENFILTER_BP);
        first.setFreq(T(float(record->bandFreq)));
        first.setQ(q);
        first.setGain(gain);
        firstActive = true;
        secondActive = false;
        return 0;
    }

    firstActive = false;
    secondActive = false;
    bool configured = false;
    bool firstConfigured = false;

    if (float(record->C1) > 0.0f) {
        first.setSamplerate(samplerate);
        first.setType(GENFILTER_HP);
        first.setFreq(T(rcCorner(record->R1, record->C1)));
        first.setQ(q);
        first.setGain(gain);
        firstActive = true;
        configured = true;
        firstConfigured = true;
    }
    if (float(record->C2) > 0.0f) {
        second.setSamplerate(samplerate);
        second.setType(GENFILTER_LP);
        second.setFreq(T(rcCorner(record->R2, record->C2)));
        second.setQ(q);
        second.setGain(configured ? T(1) : gain);
        secondActive = true;
        configured = true;
    }
    if (float(record->shelfFreq) > 0.0f) {
        second.setSamplerate(samplerate);
        second.setType(GENFILTER_HSM);
        second.setFreq(T(float(record->shelfFreq)));
        second.setDB(T(float(record->shelfDB)));
        // The shelf replaces a low pass in the same section, so the pair's gain
        // stays here unless the high pass already carries it.
        second.setGain(firstConfigured ? T(1) : gain);
        secondActive = true;
        configured = true;
    }
    if (!configured) {
        second.setupNONE(true);
        first.setupNONE(true);
    }
    return 0;
}

template <typename T, int k>
void qwxcRCFilterPair<T, k>::getRCfromFreq(T highPassFreq, T lowPassFreq, T gain, GENFILTER_RC_PAIR_SET* record) {
    record->R1 = 1.0f;
    record->C1 = highPassFreq < T(1) ? 0.0f : float(T(1) / (T(QWX_TWO_PI_7F) * highPassFreq));
    record->R2 = 1.0f;
    record->C2 = lowPassFreq < T(1) ? 0.0f : float(T(1) / (T(QWX_TWO_PI_7F) * lowPassFreq));
    record->gain = float(gain);
}

template class qwxcRCFilterPair<float, 0>;
template class qwxcRCFilterPair<double, 1>;

#include "effects/qwxcTremolo.h"

#include "qwxStorage/qwxMath.h"

template <typename T, int k>
void qwxcTremolo<T, k>::setup(T rate, TREMOLO_SET* source) {
    sampleRate = rate;
    readPhase[0] = readPhase[1] = 0;
    masterPhase[0] = masterPhase[1] = 0;
    std::memcpy(static_cast<void*>(&record), source, sizeof(TREMOLO_SET));
    lowerGate = 64;
    upperGate = 192;
    outputHighpass.setupHP(rate, T(60), T(0.5f));

    TUBE_SET tubeSet;
    qwxcTube3<T, k>::loadTemplate(1, tubeSet);
    tubeSet.couplingFreq = 60.0f;
    tubeSet.dynBiasAmount = 0.0f;
    tubeSet.clipLimit = 10.0f;
    tubeSet.rk = 1.0f;
    tubeSet.ck = 25.0f;
    tubeSet.rg = 5.0f;
    tubeSet.cathodeUnbypassed = true;
    tubeSet.unityGain = true;
    tube.setup(float(rate), &tubeSet);

    setSpeedHz(T(float(record.rateHz)));
    setDepthLin10(T(float(record.depth)));
    setUp(T(float(record.up)));
    setDown(T(float(record.down)));
    channelsSeen = 0;
    tubeMode = bool(record.tubeMode);
}

// At most half a table period per sample, either way.
template <typename T, int k>
void qwxcTremolo<T, k>::setSpeedHz(T hz) {
    increment = qwxLimit(hz, T(-0.5f) * sampleRate, T(0.5f) * sampleRate) * T(TABLE_SIZE) / sampleRate;
}

template <typename T, int k>
void qwxcTremolo<T, k>::setDepthLin10(T depth) {
    const T d = qwxLimit(depth, T(0), T(10)) * T(0.1f);
    const float delta = float(QWX_TWO_PI / TABLE_SIZE);
    float angle = 0;
    for (int i = 0; i < TABLE_SIZE; ++i) {
        const T s = T(std::sin(T(angle)));
        gains.table[i] = T(1) - d * (T(1) - (s + T(1)) * T(0.5f));
        angle += delta;
    }
}

// Factors from 0 to about a hundred keep the read phase moving forward at a bounded pace.
template <typename T, int k>
void qwxcTremolo<T, k>::setUp(T up) {
    riseFactor = qwxLimit(up, T(-1.1f), T(100)) + T(1.1f);
}

template <typename T, int k>
void qwxcTremolo<T, k>::setDown(T down) {
    fallFactor = T(1.1f) + qwxLimit(down, T(-1.1f), T(100));
}

// A second channel joining starts in step with the first.
template <typename T, int k>
void qwxcTremolo<T, k>::followChannels(int channels) {
    if (channels == channelsSeen) return;
    readPhase[1] = readPhase[0];
    masterPhase[1] = masterPhase[0];
    channelsSeen = channels;
}

template class qwxcTremolo<float, 0>;
template class qwxcTremolo<double, 1>;

#include "effects/qwxcTremolo.h"

#include <algorithm>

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
    settleAtStartBias();
}

// The oscillator biases the triode's grid some volts down even in silence: the
// stage and the high-pass behind it are run there until they have settled (their
// slowest section, the cathode's, within 25 ms), so the first samples meet no step.
template <typename T, int k>
void qwxcTremolo<T, k>::settleAtStartBias() {
    const T v = qwxFlush(T((double(gainAt(readPhase[0] + increment)) - 2.0) * 1.6));
    const int n = int(std::min(double(sampleRate), 384000.0) * 0.5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i) outputHighpass.inline_process_2nd_denorm(tube.process_triode(v, T(1), c), c);
    // Then one whole cycle of the oscillator (up to a second), so the first samples
    // continue where silence would have left the cell; the phases start where they were.
    if (!tubeMode || !(std::fabs(increment) > T(0))) return;
    const double cycle = double(TABLE_SIZE) / std::fabs(double(increment));
    if (cycle > double(sampleRate)) return;
    const T phases[2] = {readPhase[0], readPhase[1]};
    const int m = int(std::lround(cycle));
    for (int c = 0; c < 2; ++c) {
        readPhase[c] = qwxWrapPhase(T(double(phases[c]) - double(m) * double(increment)), T(TABLE_SIZE));
        for (int i = 0; i < m; ++i) process_variable(T(0), c);
        readPhase[c] = phases[c];
    }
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

#include "effects/qwxcChorus.h"

#include "qwxStorage/qwxMath.h"

template <typename T, int k>
void qwxcChorus<T, k>::fillTable(T amplitude) {
    const float delta = float(QWX_TWO_PI / TABLE_SIZE);
    float angle = 0;
    for (int i = 0; i < TABLE_SIZE; ++i) {
        oscillator.table[i] = amplitude * T(std::sin(T(angle))) + amplitude;
        angle += delta;
    }
}

template <typename T, int k>
void qwxcChorus<T, k>::setDepthLin10(T value) {
    fillTable(T(5) * sampleRate / T(44100) * qwxLimit(value, T(0), T(10)));
}

template <typename T, int k>
void qwxcChorus<T, k>::setup(T rate, CHORUS_SET* source, int channel) {
    sampleRate = rate;
    channelIndex = channel;
    widthApplied = 0;
    phase = 0;
    std::memcpy(static_cast<void*>(&record), source, sizeof(CHORUS_SET));

    const double maxLength = std::min(double(1 << 24), MAX_SECONDS * double(rate));
    double n = std::fabs(std::trunc(double(float(record.lengthMs)) * double(rate) / 1000.0));
    if (n > maxLength) n = maxLength;
    length = int32_t(n);
    buffer.release();
    buffer.enlarge(length < 4 ? 4 : length);
    if (!buffer.data()) length = 0;
    writePosition = 0;

    setDelayMs(T(float(record.delayMs)));
    setMixPercent(T(float(record.mix)));
    setFeedbackLin10(T(float(record.feedback)));
    setSpeedLin10(T(float(record.speed)));
    setDepthLin10(T(float(record.depth)));
    setWidthLin10(T(float(record.width)));
    setColoringLin10(T(float(record.coloring)));
    for (int j = 0; j < 3; ++j) {
        coloringFilters[j].setSamplerate(rate);
        coloringFilters[j].set(&record.filter[j]);
    }
    toneStack.setup(rate, &record.toneStack);
}

// The read position must stay behind the write position within the buffer.
template <typename T, int k>
void qwxcChorus<T, k>::setDelayMs(T ms) {
    fixedDelay = qwxLimit(T(double(ms) * double(sampleRate) / 1000.0), T(0), T(length));
}

template <typename T, int k>
void qwxcChorus<T, k>::setMixPercent(T mix) {
    wetShare = qwxLimit(mix, T(0), T(100)) * T(0.5f) * T(0.01f);
}

template <typename T, int k>
void qwxcChorus<T, k>::setFeedbackLin10(T feedback) {
    feedbackCoef = qwxLimit(feedback * T(0.95f) * T(0.1f), T(-0.95f), T(0.95f));
}

// Half a table period per sample at most, either way.
template <typename T, int k>
void qwxcChorus<T, k>::setSpeedLin10(T speed) {
    increment = qwxLimit(T(double(speed) * 0.0045 * 44100.0 / double(sampleRate)), T(-TABLE_SIZE / 2),
                         T(TABLE_SIZE / 2));
}

template <typename T, int k>
void qwxcChorus<T, k>::setWidthLin10(T width) {
    if (channelIndex == 0) return;
    const T w = qwxLimit(width, T(-1e6), T(1e6)) * T(0.1f);
    phase = qwxWrapPhase(phase + (w - widthApplied) * T(TABLE_SIZE) * T(0.5f), T(TABLE_SIZE));
    widthApplied = w;
}

template class qwxcChorus<float, 0>;
template class qwxcChorus<double, 1>;

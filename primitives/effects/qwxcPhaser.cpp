/*
 * Turns a phaser's settings record into running state: sweep limits, two oscillator phases,
 * feedback and mix amounts, optional feedback delay lines and two lookup tables. setup() copies
 * the record, derives every value from the copy and builds the tables last, since they are
 * computed from the sweep ends, the shape and the linear flag. The live setters change one value
 * each; those that affect the sweep can rebuild the tables at once or leave that to the caller.
 */
#include "effects/qwxcPhaser.h"

#include <algorithm>

#include "effects/qwxEffectLimits.h"

template <typename T, int k>
qwxcPhaser<T, k>::qwxcPhaser() {
    loadTemplate(0, record);
}

template <typename T, int k>
qwxcPhaser<T, k>::~qwxcPhaser() {
    for (auto*& line : delayLines) {
        delete line;
        line = nullptr;
    }
}

template <typename T, int k>
int qwxcPhaser<T, k>::loadTemplate(int type, PHASER_SET& r) {
    // Defaults come first, so each case below overrides only what differs; an unknown type keeps
    // them all.
    r.fromHz = 100.0f;
    r.toHz = 1000.0f;
    r.rateHz = 1.0f;
    r.feedback = 1.0f;
    r.depth = 1.0f;
    r.stereo = 0.5f;
    r.linear = true;
    r.shape = 0;
    r.feedbackDelayMs = 0.0f;
    r.filter = GENFILTER_SET();
    r.filter.freq = 500.0f;
    r.filter.dB = 0.0f;
    r.filter.Q = 0.35f;
    r.filter.gainDB = 0.0f;
    r.filter.type = GENFILTER_HS;
    switch (type) {
        case 2:
            r.fromHz = 150.0f;
            r.toHz = 1500.0f;
            r.feedback = 5.0f;
            r.depth = 7.0f;
            r.stereo = 5.0f;
            break;
        case 3:
            r.feedbackDelayMs = 34.0f;
            break;
        default:
            break;
    }
    return type;
}

template <typename T, int k>
T qwxcPhaser<T, k>::transferFunction(T x) {
    // One function fills both tables: with building false it gives a half sine, 0 at both ends of
    // the turn and 1 in the middle.
    if (!building) return T(std::sin(0.5 * double(x)));
    T b;
    if (shape == 0)
        b = (T(std::sin(double(x))) + T(1)) * T(0.5);
    else if (shape == 1)
        b = x / TWO_PI;
    else
        b = 0;
    // Squaring keeps the ends 0 and 1 but holds the sweep longer near lowerEnd: halfway, 0.5
    // becomes 0.25.
    if (!linear) b = b * b;
    const T c = lowerEnd + (upperEnd - lowerEnd) * b;
    // At 44100 Hz, a 100 Hz end gives c = 0.0045 and a coefficient near 0.991; 1000 Hz gives about
    // 0.913. Swapped ends only reverse the sweep.
    return (T(1) - c) / (T(1) + c);
}

template <typename T, int k>
void qwxcPhaser<T, k>::rebuildTables() {
    building = true;
    sweepTable.setupLut(T(0), TWO_PI, this, false, 0);
    building = false;
    windowTable.setupLut(T(0), TWO_PI, this, false, 0);
}

// Sweep ends as fractions of half the rate, kept within 0..1 so that the all-pass
// coefficient stays within 0..1.
template <typename T, int k>
T qwxcPhaser<T, k>::sweepEnd(T hz) const {
    return qwxLimit(hz / (T(0.5) * sampleRate), T(0), T(1));
}

template <typename T, int k>
void qwxcPhaser<T, k>::setup(T rate, PHASER_SET& source) {
    sampleRate = rate;
    feedbackState[0] = feedbackState[1] = 0;
    phase[0] = phase[1] = 0;
    std::memcpy(static_cast<void*>(&record), &source, sizeof(PHASER_SET));

    // Needs sampleRate, as do the sweep ends below.
    setFeedbackDelay(T(float(record.feedbackDelayMs)));
    lowerEnd = sweepEnd(T(float(record.fromHz)));
    upperEnd = sweepEnd(T(float(record.toHz)));
    setStereoLin10(T(float(record.stereo)));
    // Both pass false so that the tables are built once, at the end.
    setLinear(bool(record.linear), false);
    setType(int32_t(record.shape), false);

    // At most half a period per sample either way, so one wrap per sample keeps the phase in range.
    const T rateHz = qwxLimit(T(float(record.rateHz)), T(-0.5) * sampleRate, T(0.5) * sampleRate);
    phaseIncrement = rateHz / sampleRate * TWO_PI;

    filter.samplerate = sampleRate;
    filter.setAsPageOffers(&record.filter);

    // Beyond 0.95 either way the feedback loop around the unity-gain chain can ring up.
    feedbackCoef = qwxLimit(std::min(T(float(record.feedback)), T(9.5f)) * T(0.1f), T(-0.95f), T(0.95f));
    wetShare = qwxLimit(T(float(record.depth)), T(0), T(10)) * T(0.1f);
    dryShare = T(1) - wetShare;
    rebuildTables();
}

template <typename T, int k>
void qwxcPhaser<T, k>::setFeedbackDelay(T ms) {
    // Written as a negation so that NaN also drops the lines.
    if (!(ms > T(0))) {
        for (auto*& line : delayLines) {
            delete line;
            line = nullptr;
        }
        return;
    }
    // The lines are allocated one second long, hence this cap.
    if (ms > T(1000)) ms = T(1000);
    for (auto*& line : delayLines)
        if (!line) line = new qwxcDelayline<T, k>(int(sampleRate));
    // Truncates: 34 ms at 44100 Hz is 1499 samples. A result of 0 is raised to 1 by the line's
    // setDelay.
    int d = int(ms * sampleRate / T(1000));
    if (d < 0) d = 0;
    for (auto* line : delayLines) line->setDelay(d);
}

template <typename T, int k>
void qwxcPhaser<T, k>::deriveSecondPhase() {
    const T v = T(float(record.stereo));
    // The second phase trails by up to a quarter turn: a stereo value of 5 gives an eighth, so
    // phase 0 puts it at 7/8 of a turn.
    phase[1] = qwxWrapPhase(phase[0] - v * T(0.1f) * T(0.5f) * TWO_PI * T(0.5f), TWO_PI);
}

template <typename T, int k>
void qwxcPhaser<T, k>::setStereoLin10(T value) {
    // Stored before deriving, because deriveSecondPhase reads the record.
    record.stereo = float(value);
    deriveSecondPhase();
}

template <typename T, int k>
void qwxcPhaser<T, k>::updateStereoPhase(int channels) {
    // Realigns the second phase only when the channel count changes.
    if (channels == stereoChannels) return;
    record.stereo = float(record.stereo);
    deriveSecondPhase();
    stereoChannels = channels;
}

template <typename T, int k>
void qwxcPhaser<T, k>::setLinear(bool on, bool rebuild) {
    linear = on;
    if (rebuild) rebuildTables();
}

template <typename T, int k>
void qwxcPhaser<T, k>::setType(int s, bool rebuild) {
    shape = s;
    if (rebuild) rebuildTables();
}

template <typename T, int k>
void qwxcPhaser<T, k>::setFromHz(T hz, bool rebuild) {
    lowerEnd = sweepEnd(hz);
    if (rebuild) rebuildTables();
}

template <typename T, int k>
void qwxcPhaser<T, k>::setToHz(T hz, bool rebuild) {
    upperEnd = sweepEnd(hz);
    if (rebuild) rebuildTables();
}

template class qwxcPhaser<float, 0>;
template class qwxcPhaser<double, 1>;

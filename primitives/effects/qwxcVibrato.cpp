/*
 * Turns the vibrato's record and control values into the table, depth, phase step and recovery
 * factors that the per-sample code reads. setup must come first, since the speed and delay
 * conversions divide by the sample rate it stores. The table depends on the tube mode, and the
 * depth on speed, depth control and tube mode together, so each setter that changes one of these
 * derives the depth again.
 */
#include "effects/qwxcVibrato.h"

#include <algorithm>

#include "qwxStorage/qwxMath.h"

namespace {

template <typename T>
T recordValue(T v) {
    return T(qwxfield::sanitizeSilently(float(v)));
}

}  // namespace

template <typename T, int k>
void qwxcVibrato<T, k>::buildTable() {
    T* table = oscillator.table;
    if (!tubeMode) {
        for (int i = 0; i < TABLE_SIZE; ++i) table[i] = T(std::sin(QWX_TWO_PI * i / TABLE_SIZE));
        return;
    }
    // Half a sine period, decaying and integrated, its linear trend removed.
    double a[TABLE_SIZE];
    double sum = 0, weight = 1;
    for (int j = 0; j < TABLE_SIZE; ++j) {
        sum += -std::sin(QWX_TWO_PI * j / 512.0) * weight;
        weight *= 0.98;
        a[j] = sum;
    }
    double peak = 0;
    for (int i = 0; i < TABLE_SIZE; ++i) {
        // Entry 0 is 0 and entry 255 keeps just 1/256 of its sum, so interpolating across the
        // table's wrap meets almost no jump.
        a[i] -= i * a[TABLE_SIZE - 1] / TABLE_SIZE;
        peak = std::max(peak, std::fabs(a[i]));
    }
    const double scale = 1.0 / peak;
    for (int i = 0; i < TABLE_SIZE; ++i) table[i] = T(a[i] * scale);
}

template <typename T, int k>
void qwxcVibrato<T, k>::deriveDepth() {
    // Faster sweeps get less depth, as pitch deviation grows with rate: control 10 at 6 Hz gives
    // 0.3 * 2 / 4 = 0.15, in tube mode 0.3.
    T d = depthControl * T(2) / (speed * T(0.5f) + T(1));
    if (tubeMode) d *= T(2);
    // At depth 1 the delay peaks at 2 * 0.45 = 0.9 of the line, so the read stays inside it.
    depth = qwxLimit(d, T(0), T(1));
}

template <typename T, int k>
void qwxcVibrato<T, k>::setTube(bool on) {
    tubeMode = on;
    buildTable();
    deriveDepth();
}

// At most half a table period per sample; negative rates would also divide by zero in the depth.
template <typename T, int k>
void qwxcVibrato<T, k>::setSpeed(T hz) {
    speed = qwxLimit(recordValue(hz), T(0), T(0.5f) * sampleRate);
    phaseStep = speed * T(TABLE_SIZE) / sampleRate;
    deriveDepth();
}

template <typename T, int k>
void qwxcVibrato<T, k>::setDepth(T control) {
    depthControl = T(0.03f) * recordValue(control);
    deriveDepth();
}

// Above 11 the recovery would never end; 10 is the control's top.
template <typename T, int k>
void qwxcVibrato<T, k>::setDelay(T control) {
    const T v = std::min(recordValue(control), T(10));
    // At 44100, control 10 gives an exponent of 0.5, and the climb from 0.001 back to 1 takes
    // about 3.1 s.
    riseFactor = T(std::pow(double(1.0001f), double(T(11) - v) * 0.5 * 44100.0 / double(sampleRate)));
    recoveryOff = v < T(0.01f);
}

template <typename T, int k>
void qwxcVibrato<T, k>::setup(T rate, VIBRATO_SET& set) {
    sampleRate = rate;
    // Two samples at least, so that an interpolated read always has its neighbour.
    length = std::max(2, int(rate / T(40)));
    for (int c = 0; c < 2; ++c) {
        buffers[c].release();
        buffers[c].enlarge(length);
        writePosition[c] = 0;
        phase[c] = 0;
    }
    std::memcpy(static_cast<void*>(&settings), &set, sizeof(VIBRATO_SET));
    detector.setup(rate);
    for (int c = 0; c < 2; ++c) {
        // With recovery on, a step of 1 holds the oscillator at a thousandth of its speed until
        // the first attack.
        speedFactor[c] = T(0.001f);
        speedStep[c] = 1;
    }
    speed = qwxLimit(T(float(settings.speed)), T(0), T(0.5f) * rate);
    phaseStep = speed * T(TABLE_SIZE) / rate;
    depthControl = T(0.03f) * T(float(settings.depth));
    setDelay(T(float(settings.delay)));
    tubeMode = bool(settings.tube);
    buildTable();
    deriveDepth();
    // The brake takes about 66 samples at 44100 from full speed to 0.001.
    fallFactor = T(std::pow(0.9, 44100.0 / double(rate)));
    inputFilter.setupAA(rate);
    outputFilter.setupAA(rate);
    changeDifferentiator.reset(T(44100), T(220), T(8000));
    smoothing.setupLP(rate, T(1000), T(0.5f));

    TUBE_SET tubeSet;
    qwxcTube3<T, k>::loadTemplate(1, tubeSet);
    tubeSet.clipLimit = 10.0f;
    tubeSet.unityGain = true;
    tube.setup(float(rate), &tubeSet);

    spread = 0;
    // Zero makes the next restart with one or two channels take effect.
    channels = 0;
    isSetUp = true;
}

template <typename T, int k>
void qwxcVibrato<T, k>::restart(int n, T s) {
    if (n == channels) return;
    spread = s;
    // A spread of 1 sets channel 1 half a period, 128 entries, ahead.
    phase[1] = qwxWrapPhase(double(s * T(TABLE_SIZE) * T(0.5f)), double(TABLE_SIZE));
    channels = n;
    phase[0] = 0;
    for (int c = 0; c < 2; ++c) {
        writePosition[c] = 0;
        if (buffers[c].data()) std::memset(static_cast<void*>(buffers[c].data()), 0, sizeof(T) * size_t(length));
    }
    buildTable();
}

template class qwxcVibrato<float, 0>;
template class qwxcVibrato<double, 1>;

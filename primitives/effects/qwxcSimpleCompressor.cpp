#include "effects/qwxcSimpleCompressor.h"

#include <cmath>

#include "qwxStorage/qwxLevel.h"

template <typename T, int k>
T qwxcSimpleCompressor<T, k>::transferFunction(T x) {
    if (x <= threshold) return x;
    const T arg = T(1) + knee * (x - threshold);
    if (std::isfinite(arg)) return threshold + invKnee * T(std::log(double(arg)));
    // A knee so steep that the product overflows T: the same curve in double.
    return threshold + T(std::log(double(knee) * (double(x) - double(threshold))) / double(knee));
}

template <typename T, int k>
void qwxcSimpleCompressor<T, k>::setSpeedMs(T ms) {
    // Speeds of 0 or less (and non-finite ones) become 10 ms. Short times are not
    // floored: their corner meets the smoothing filter's ceiling at 0.49 x rate.
    if (!(ms > T(0)) || !std::isfinite(ms)) ms = 10;
    const T corner = T(1000) / ms;
    if (corner == smoothing.freq) return;
    smoothing.freq = corner;
    smoothing.computeCoefficients();
}

template <typename T, int k>
void qwxcSimpleCompressor<T, k>::setupDetector(T rate, SIMPLECOMPRESSOR_SET* record, bool reset) {
    sampleRate = rate;
    if (reset) level = 0;
    smoothing.setupLP(rate, T(1), T(0.5f));
    setSpeedMs(T(float(record->speedMs)));
}

template <typename T, int k>
void qwxcSimpleCompressor<T, k>::readCurve(SIMPLECOMPRESSOR_SET* record) {
    // A negative knee would take the logarithm of a negative number.
    knee = T(float(record->knee));
    if (knee < T(0)) knee = 0;
    invKnee = knee == T(0) ? T(1) : T(1) / knee;
    threshold = T(qwxDbToGain(float(record->thresholdDb)));
}

template <typename T, int k>
void qwxcSimpleCompressor<T, k>::setup(T rate, SIMPLECOMPRESSOR_SET* record, bool reset) {
    setupDetector(rate, record, reset);
    readCurve(record);
    table.setupLut(T(0), TABLE_TOP, this, false, 0);
    T* p = table.rowPointers[0];
    if (p) {
        p[0] = 1;
        for (int i = 1; i < TABLE_SIZE; ++i) p[i] /= T(i) / T(102.4);
        table.scaleLUT(0, T(1));
    }
    ready = p != nullptr;
}

template <typename T, int k>
void qwxcSimpleCompressor<T, k>::setupLike(const qwxcSimpleCompressor& other, SIMPLECOMPRESSOR_SET* record,
                                          bool reset) {
    setupDetector(other.sampleRate, record, reset);
    readCurve(record);
    const T* from = other.table.rowPointers[0];
    qwxSafeStorage<T>& row = table.rows[0];
    if (from && row.owns() && row.capacity() != TABLE_SIZE) row.release();
    if (!from || !row.enlarge(TABLE_SIZE)) {
        setup(other.sampleRate, record, reset);  // nothing to copy, or no room: tabulate
        return;
    }
    std::memcpy(row.data(), from, sizeof(T) * TABLE_SIZE);
    table.rowPointers[0] = row.data();
    table.lo = other.table.lo;
    table.hi = other.table.hi;
    table.step = other.table.step;
    table.invStep = other.table.invStep;
    table.scaleLUT(0, T(1));
    ready = true;
}

template class qwxcSimpleCompressor<float, 0>;
template class qwxcSimpleCompressor<double, 1>;

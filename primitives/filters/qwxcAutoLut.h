// Static curves y = f(x) tabulated once at set-up and read back per sample with
// linear interpolation inside [lo, hi) and linear extrapolation outside it.
#pragma once

#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxSafeStorage.h"

// A curve that can be tabulated into a qwxcAutoLut.
template <typename T, int k>
class qwxcLutTransferFunction {
public:
    virtual ~qwxcLutTransferFunction() {}
    virtual T transferFunction(T x) = 0;
};

// K rows (1 or 2) of N equally spaced entries (N a power of two) over one shared range.
template <int N, int K, typename T, int k>
class qwxcAutoLut {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "N must be a power of two");
    static_assert(K == 1 || K == 2, "one or two rows");

public:
    qwxcAutoLut() {
        for (int r = 0; r < K; ++r) rowPointers[r] = pairPointers[r] = nullptr;
    }
    virtual ~qwxcAutoLut() { deleteLUT(); }
    qwxcAutoLut(const qwxcAutoLut&) = delete;
    qwxcAutoLut& operator=(const qwxcAutoLut&) = delete;

    void setupLut(T lo, T hi, qwxcLutTransferFunction<T, k>* source, bool normalise, int row);

    // Per-sample read; owners copy this arithmetic inline.
    inline T lookupUpValue(T x, int row) const {
        const T* p = rowPointers[row];
        const T u = (x - lo) * invStep;
        // Compared as floats before any conversion, so a NaN or huge x never
        // becomes an out-of-range index (NaN takes the lower branch).
        if (!(u >= T(0))) return p[0] + u * lowerSlope;
        if (u >= T(N - 1)) return p[N - 1] + (u - T(N - 1)) * upperSlope;
        const int i = int(u);
        const T f = u - T(i);
        return p[i] * (T(1) - f) + p[i + 1] * f;
    }

    T output2input(T y, int row, bool* found);
    void scaleLUT(int row, T factor);
    void deleteLUT();

    // Row r as pairs (entry i, entry i + 1 - entry i) for i < N - 1: a reader's in-table
    // step p[i] + (p[i + 1] - p[i]) f then loads the difference instead of taking it on
    // its chain, with the same values. Once made, the pairs follow the row through
    // setupLut and scaleLUT. False (and no pairs) when there is no row or no memory.
    bool makePairs(int row);
    const T* pairs(int row) const { return pairPointers[row]; }
    int getBins() const { return N; }

    // Owners read and rescale a row in place, then call scaleLUT to refresh the slopes.
    T* rowData(int row) { return rows[row].data(); }

    qwxSafeStorage<T> rows[K];
    T* rowPointers[K];
    qwxSafeStorage<T> pairRows[K];
    T* pairPointers[K];
    T upperSlope = 0;
    T lowerSlope = 0;
    T step = 0;
    T invStep = 0;
    T lo = 0;
    T hi = 0;

private:
    void fillPairs(int row) {
        const T* p = rowPointers[row];
        T* q = pairPointers[row];
        for (int i = 0; i + 1 < N; ++i) {
            q[2 * i] = p[i];
            q[2 * i + 1] = p[i + 1] - p[i];
        }
        q[2 * (N - 1)] = p[N - 1];
        q[2 * N - 1] = 0;
    }
    void refreshPairs() {
        for (int r = 0; r < K; ++r)
            if (pairPointers[r] && rowPointers[r]) fillPairs(r);
    }
    void refreshSlopes(const T* p) {
        upperSlope = p[N - 1] - p[N - 2];
        lowerSlope = p[1] - p[0];
    }
};

template <int N, int K, typename T, int k>
void qwxcAutoLut<N, K, T, k>::setupLut(T lo_, T hi_, qwxcLutTransferFunction<T, k>* source, bool normalise,
                                       int row) {
    if (row < 0 || row >= K || !source) return;
    qwxSafeStorage<T>& storage = rows[row];
    // A row of the right size is refilled in place: a set-up may run on a host's
    // automation thread, where allocating is unwelcome.
    if (storage.owns() && storage.capacity() != N) storage.release();
    if (!storage.enlarge(N)) {
        TKLLOG(TKL_LOG_ERROR, "Lookup table: no memory for %d entries", N);
        if (row == 0) {
            for (int r = 0; r < K; ++r) rowPointers[r] = nullptr;
        }
        rowPointers[row] = nullptr;
        return;
    }
    T* p = storage.data();
    if (row == 0) {
        for (int r = 0; r < K; ++r) rowPointers[r] = p;
    }
    rowPointers[row] = p;

    lo = lo_;
    hi = hi_;
    step = (hi - lo) * (T(1) / T(N));
    invStep = T(1) / step;
    upperSlope = 0;
    lowerSlope = 0;

    // From the first value above 190000 on, the row continues as a straight line
    // through the last two accepted values; the curve is not asked again.
    bool saturated = false;
    T x = lo;
    for (int i = 0; i < N; ++i) {
        T v = 0;
        if (!saturated) {
            v = source->transferFunction(x);
            if (v > T(190000)) saturated = true;
        }
        if (saturated) {
            p[i] = i > 0 ? p[i - 1] + upperSlope : T(0);
        } else {
            p[i] = v;
            if (i > 0) upperSlope = v - p[i - 1];
        }
        x += step;
    }

    if (normalise) {
        const T factor = T(10) / p[N - 1];
        if (factor != T(1)) {
            for (int i = 0; i < N; ++i) p[i] *= factor;
        }
    }
    refreshSlopes(p);
    refreshPairs();
}

template <int N, int K, typename T, int k>
T qwxcAutoLut<N, K, T, k>::output2input(T y, int row, bool* found) {
    if (found) *found = false;
    if (row < 0 || row >= K) return 0;
    const T* p = rows[row].data();
    if (!p || !(p[N - 1] > p[0])) return 0;
    for (int i = 1; i < N; ++i) {
        if (y <= p[i]) {
            const T d = p[i] - p[i - 1];
            const T w = d == T(0) ? T(0) : (p[i] - y) / d;
            const T u = T(i - 1) * w + T(i) * (T(1) - w);
            if (found) *found = true;
            return u / invStep + lo;
        }
    }
    return 0;
}

template <int N, int K, typename T, int k>
void qwxcAutoLut<N, K, T, k>::scaleLUT(int row, T factor) {
    if (row < 0 || row >= K) return;
    T* p = rows[row].data();
    if (!p) return;
    if (factor != T(1)) {
        for (int i = 0; i < N; ++i) p[i] *= factor;
    }
    refreshSlopes(p);
    refreshPairs();
}

template <int N, int K, typename T, int k>
void qwxcAutoLut<N, K, T, k>::deleteLUT() {
    for (int r = 0; r < K; ++r) {
        rows[r].release();
        rowPointers[r] = nullptr;
        pairRows[r].release();
        pairPointers[r] = nullptr;
    }
}

template <int N, int K, typename T, int k>
bool qwxcAutoLut<N, K, T, k>::makePairs(int row) {
    if (row < 0 || row >= K) return false;
    pairPointers[row] = nullptr;
    if (!rowPointers[row]) return false;
    qwxSafeStorage<T>& storage = pairRows[row];
    // Refilled in place when the size is right, as the rows are.
    if (storage.owns() && storage.capacity() != 2 * N) storage.release();
    if (!storage.enlarge(2 * N)) {
        TKLLOG(TKL_LOG_ERROR, "Lookup table: no memory for %d entry pairs", N);
        return false;
    }
    pairPointers[row] = storage.data();
    fillPairs(row);
    return true;
}

// The rate changers as they were first written (one sample at a time, the filter
// state read and written through memory on every sample), kept as the reference
// that the block versions must match bit for bit, and that the benchmarks time.
#pragma once

#include "filters/but8pole025.h"
#include "filters/qwxcHalfBandFilter.h"

namespace vlxref {

// One step of a section, with its histories shifted in memory.
inline double section(but8pole025& f, double x, int c) {
    double* in = f.inputs[c];
    double* out = f.outputs[c];
    for (int i = 0; i < 8; ++i) in[i] = in[i + 1];
    in[8] = x / but8pole025::gain;
    for (int i = 0; i < 8; ++i) out[i] = out[i + 1];
    out[8] = (in[0] + in[8]) + 8 * (in[1] + in[7]) + 28 * (in[2] + in[6]) + 56 * (in[3] + in[5]) + 70 * in[4] +
             (-0.0155076153 * out[0]) + (0.1863424777 * out[1]) + (-1.0016965796 * out[2]) +
             (3.1560252607 * out[3]) + (-6.4001540603 * out[4]) + (8.5998150648 * out[5]) +
             (-7.5362341101 * out[6]) + (3.9837842732 * out[7]);
    return out[8];
}

// The mix-down engine's four-fold upsampling of one channel (data holds 4 n).
template <typename T>
void upsample4(T* data, int n, T& history, but8pole025* f, int c) {
    if (n <= 0) return;
    for (int j = n - 1; j >= 0; --j) data[4 * j + 3] = data[j];
    T p = history;
    history = data[4 * n - 1];
    for (int j = 0; j < n; ++j) {
        const T v = data[4 * j + 3];
        const T d = (p + v) / 2;
        data[4 * j] = (p + d) / 2;
        data[4 * j + 1] = d;
        data[4 * j + 2] = (v + d) / 2;
        p = v;
    }
    for (int i = 0; i < 4 * n; ++i) data[i] = T(section(f[1], section(f[0], double(data[i]), c), c));
}

// Its downsampling: 4 n samples filtered, then the mean of each four.
inline void downsample4(double* data, int n, but8pole025* f, int c) {
    for (int i = 0; i < 4 * n; ++i) data[i] = section(f[1], section(f[0], data[i], c), c);
    for (int j = 0; j < n; ++j) data[j] = 0.25f * (data[4 * j] + data[4 * j + 1] + data[4 * j + 2] + data[4 * j + 3]);
}

// Decimation by two through the half-band filter, one sample at a time.
template <typename T, int k>
int sampleDown2(qwxcHalfBandFilter<T, k>& hb, T* data, int count, int c, T& carry, bool& carrying) {
    if (count <= 0) return 0;
    const int m = count / 2;
    const bool odd = (count & 1) != 0;
    const T last = data[count - 1];
    if (carrying) {
        {
            const T a = hb.process(carry, c);
            const T b = hb.process(data[0], c);
            data[0] = T(0.5) * (a + b);
        }
        const int pairs = odd ? m : m - 1;
        for (int j = 0; j < pairs; ++j) {
            const T a = hb.process(data[1 + 2 * j], c);
            const T b = hb.process(data[2 + 2 * j], c);
            data[1 + j] = T(0.5) * (a + b);
        }
        if (odd) {
            carrying = false;
            return m + 1;
        }
        carry = last;
        return m;
    }
    for (int j = 0; j < m; ++j) {
        const T a = hb.process(data[2 * j], c);
        const T b = hb.process(data[2 * j + 1], c);
        data[j] = T(0.5) * (a + b);
    }
    if (odd) {
        carry = last;
        carrying = true;
    }
    return m;
}

}  // namespace vlxref

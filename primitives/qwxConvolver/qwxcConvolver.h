// Impulse response of a direct (time-domain) convolution: per channel the taps in
// reverse time order and a ring buffer of past input, plus one output section.
// The cabinet module runs it per sample and per channel through process().
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "filters/qwxcGenfilter.h"
#include "filters/qwxFlush.h"

template <typename T, int k>
class qwxcConvolver {
public:
    // Reads at most this many frames of the file.
    enum { MAX_FILE_FRAMES = 100000 };

    qwxcConvolver(const wxString& path, int maxLength, float rate, float levelDb, bool allowAllFormats);
    virtual ~qwxcConvolver();
    qwxcConvolver(const qwxcConvolver&) = delete;
    qwxcConvolver& operator=(const qwxcConvolver&) = delete;

    // Replaces what is loaded; samples stay the caller's. maxLength > 0 bounds the
    // taps kept after rate conversion.
    void set(T* samples, int frames, int channels, float fileRate, float rate, int maxLength, float levelDb);

    // One input sample of channel 0 or 1 through the taps and the output section.
    inline T process(T x, int channel) {
        const int n = length;
        if (n <= 0) return T(0);
        T* __restrict h = history[channel];
        const T* __restrict taps = impulse[channel];
        int w = writePos[channel];
        h[w] = qwxFlush(x);
        // Newest sample against the last tap: two straight runs over contiguous memory.
        T y = dot(h, taps + (n - 1 - w), w + 1) + dot(h + w + 1, taps, n - 1 - w);
        if (++w >= n) w = 0;
        writePos[channel] = w;
        return outputFilter.inline_process_2nd_denorm(y, channel);
    }

    T* impulse[2];
    T* history[2];
    int32_t length;
    int32_t writePos[2];
    qwxcGenfilter<T, k> outputFilter;

private:
    void releaseArrays();

    // Eight independent sums, so the loop vectorises without reassociating a
    // single sum (no fast-math).
    static inline T dot(const T* __restrict a, const T* __restrict b, int n) {
        T acc[8] = {T(0), T(0), T(0), T(0), T(0), T(0), T(0), T(0)};
        int i = 0;
        for (; i + 8 <= n; i += 8)
            for (int l = 0; l < 8; ++l) acc[l] += a[i + l] * b[i + l];
        T rest = T(0);
        for (; i < n; ++i) rest += a[i] * b[i];
        return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7])) + rest;
    }
};

extern template class qwxcConvolver<float, 0>;
extern template class qwxcConvolver<double, 1>;

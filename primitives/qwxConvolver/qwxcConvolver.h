// Impulse response of a direct (time-domain) convolution: per channel the taps in
// reverse time order and a window of past input, plus one output section. The
// cabinet module runs it a block at a time per channel through processBlock().
#pragma once

#include <cstdint>
#include <cstring>

#include <wx/string.h>

#include "filters/qwxcGenfilter.h"
#include "filters/qwxFlush.h"
#include "qwxConvolver/qwxcDirectConvolve.h"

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
        int w = writePos[channel];
        h[w] = qwxFlush(x);
        T y;
        qwxDirectConvolve(h + w - (n - 1), impulse[channel], n, &y, 1);
        advance(h, w, 1);
        writePos[channel] = w;
        return outputFilter.inline_process_2nd_denorm(y, channel);
    }

    // count samples of channel 0 or 1 in place; the same output as process() on each.
    void processBlock(T* s, int count, int channel) {
        convolveTaps(s, count, channel);
        if (length > 0) outputFilter.process_2nd_denorm_block(s, count, channel);
    }

    // The taps alone, without the output section: for owners that run the section
    // in their own loop (outputFilter, second-order form, channel's own state).
    void convolveTaps(T* s, int count, int channel) {
        const int n = length;
        if (n <= 0) {
            for (int i = 0; i < count; ++i) s[i] = T(0);
            return;
        }
        T* __restrict h = history[channel];
        int w = writePos[channel];
        while (count > 0) {
            const int room = n - 1 + CHUNK - w;
            const int len = count < room ? count : room;
            for (int i = 0; i < len; ++i) h[w + i] = qwxFlush(s[i]);
            qwxDirectConvolve(h + w - (n - 1), impulse[channel], n, s, len);
            advance(h, w, len);
            s += len;
            count -= len;
        }
        writePos[channel] = w;
    }

    // Per channel: the last length - 1 inputs, then room for CHUNK new ones, so that
    // every output reads one straight run of input against the reversed taps.
    enum { CHUNK = 512 };

    T* impulse[2];  // taps in reverse time order
    T* history[2];  // length - 1 + CHUNK + QWX_DIRECT_CONVOLVE_SLACK samples
    int32_t length;
    int32_t writePos[2];  // where the next input goes, from length - 1
    qwxcGenfilter<T, k> outputFilter;

private:
    void releaseArrays();

    // Past the chunk: the last length - 1 inputs move to the front.
    inline void advance(T* h, int& w, int by) {
        w += by;
        const int n = length;
        if (w < n - 1 + CHUNK) return;
        if (n > 1) std::memmove(h, h + CHUNK, sizeof(T) * size_t(n - 1));
        w = n - 1;
    }
};

extern template class qwxcConvolver<float, 0>;
extern template class qwxcConvolver<double, 1>;

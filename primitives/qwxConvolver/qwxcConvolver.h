// Impulse response of a direct (time-domain) convolution: per channel the taps in
// reverse time order and a window of past input, plus one output section. The
// cabinet module runs it a block at a time per channel through processBlock().
// A long impulse keeps only its head direct; the rest, from one partition on,
// runs through the partitioned FFT convolver a partition behind, which is just
// in time: the latency stays zero and the response is the same within rounding.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <wx/string.h>

#include "filters/qwxcGenfilter.h"
#include "filters/qwxFlush.h"
#include "qwxConvolver/qwxcDirectConvolve.h"
#include "qwxConvolver/qwxcFFTConvolver.h"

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
        if (length <= 0) return T(0);
        processBlock(&x, 1, channel);
        return x;
    }

    // count samples of channel 0 or 1 in place; the same output as process() on each.
    void processBlock(T* s, int count, int channel) {
        convolveTaps(s, count, channel);
        if (length > 0) outputFilter.process_2nd_denorm_block(s, count, channel);
    }

    // The taps alone, without the output section: for owners that run the section
    // in their own loop (outputFilter, second-order form, channel's own state).
    void convolveTaps(T* s, int count, int channel) {
        const int n = directLength;
        if (n <= 0) {
            for (int i = 0; i < count; ++i) s[i] = T(0);
            return;
        }
        T* __restrict h = history[channel];
        const T* head = impulse[channel] + (length - n);
        int w = writePos[channel];
        while (count > 0) {
            const int room = n - 1 + CHUNK - w;
            int len = count < room ? count : room;
            if (tail && len > SPLIT - tailFill[channel]) len = SPLIT - tailFill[channel];
            for (int i = 0; i < len; ++i) h[w + i] = qwxFlush(s[i]);
            qwxDirectConvolve(h + w - (n - 1), head, n, s, len);
            if (tail) addTail(s, h + w, len, channel);
            advance(h, w, len);
            s += len;
            count -= len;
        }
        writePos[channel] = w;
    }

    // From this many taps on, those past the head run through the FFT.
    enum { TAIL_FROM = 512 };
    typedef qwxcFFTConvolver<T, k, 9, 512> Tail;
    // The head's length with a tail: one partition.
    enum { SPLIT = Tail::HALF };

    // Per channel: the last length - 1 inputs, then room for CHUNK new ones, so that
    // every output reads one straight run of input against the reversed taps.
    enum { CHUNK = 512 };

    T* impulse[2];  // all length taps in reverse time order
    T* history[2];  // directLength - 1 + CHUNK + QWX_DIRECT_CONVOLVE_SLACK samples
    int32_t length;
    int32_t directLength;  // the taps run direct: length, or SPLIT with a tail
    int32_t writePos[2];   // where the next input goes, from directLength - 1
    qwxcGenfilter<T, k> outputFilter;

    // The taps from SPLIT on, and per channel the partition of input being
    // gathered, the tail's output for it and what the last partition leaves for
    // the next one (SPLIT samples each), then room for one composed step (2 SPLIT).
    std::unique_ptr<Tail> tail;
    qwxSafeStorage<T> tailBuffers[2];
    int32_t tailFill[2];

private:
    void releaseArrays();
    // Splits off the tail when the impulse is long enough and memory allows.
    void setUpTail();

    // len inputs (at x) of the partition being gathered, whose outputs s get the
    // tail's share; a full partition is transformed and composed.
    void addTail(T* s, const T* x, int len, int c) {
        T* b = tailBuffers[c].data();
        T* input = b;
        T* now = b + SPLIT;
        int& fill = tailFill[c];
        std::memcpy(static_cast<void*>(input + fill), x, sizeof(T) * size_t(len));
        for (int i = 0; i < len; ++i) s[i] += now[fill + i];
        fill += len;
        if (fill < SPLIT) return;
        fill = 0;
        T* carry = b + 2 * SPLIT;
        T* step = b + 3 * SPLIT;
        tail->addStreamChunk(input, c, SPLIT);
        tail->compose(step, c);
        for (int i = 0; i < SPLIT; ++i) {
            now[i] = carry[i] + step[i];
            carry[i] = step[SPLIT + i];
        }
    }

    // Past the chunk: the last directLength - 1 inputs move to the front.
    inline void advance(T* h, int& w, int by) {
        w += by;
        const int n = directLength;
        if (w < n - 1 + CHUNK) return;
        if (n > 1) std::memmove(h, h + CHUNK, sizeof(T) * size_t(n - 1));
        w = n - 1;
    }
};

extern template class qwxcConvolver<float, 0>;
extern template class qwxcConvolver<double, 1>;

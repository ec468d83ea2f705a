// Impulse response of a direct (time-domain) convolution: per channel the taps in
// reverse time order and a window of past input, plus one output section. The
// cabinet module runs it a block at a time per channel through processBlock().
// A long impulse keeps only a short head direct; the rest runs through levels of
// FFT partitions, each partition no longer than the taps before its level and
// computed as soon as its input is complete, so each is just in time: the
// latency stays zero and the response is the same within rounding.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <wx/string.h>

#include "filters/qwxcGenfilter.h"
#include "filters/qwxFlush.h"
#include "qwxConvolver/qwxcDirectConvolve.h"
#include "qwxConvolver/qwxcRealFFT.h"
#include "qwxStorage/qwxSafeStorage.h"

// The impulse's output section. It adds in the input-first order in both
// precisions: the cabinet's block loop takes the section's feed-forward sums in a
// pass ahead of its recursion, as that order allows.
template <typename T, int k>
struct qwxcOutputSection : qwxcGenfilter<T, k> {
    typedef qwxcGenfilter<T, k> Filter;
    typedef qwxStepSums<T, false> Sums;
    typedef typename Filter::template SectionBy<Sums> Section;
    using Filter::Filter;
    inline T inline_process_2nd_denorm(T x, int channel) {
        return Filter::template inline_process_2nd_denorm<Sums>(x, channel);
    }
    Section section(int channel) const { return Filter::template section<Sums>(channel); }
    void process_2nd_denorm_block(T* x, int n, int channel) {
        Filter::template process_2nd_denorm_block<Sums>(x, n, channel);
    }
};

// to[i] = qwxFlush(from[i]) for i < count, a vector at a time.
void qwxFlushInto(float* to, const float* from, int count);
void qwxFlushInto(double* to, const double* from, int count);
// The same in place: s[i] = qwxFlush(s[i]).
void qwxFlushInPlace(float* s, int count);
void qwxFlushInPlace(double* s, int count);

// acc = the sum over p < parts of x[p] times h[p], bin by bin, in the packed
// spectrum layout of transforms of 2 half points (half a multiple of 32: the
// float sum takes four 8-lane vectors of bins a step).
// With a section, it also runs count samples at y through it in place, spread
// over the sum's loop: the section waits on its own recursion, and the sum's
// independent work fills the gaps.
void qwxSpectrumSum(const float* const* x, const float* const* h, int parts, int half, float* acc,
                    qwxcOutputSection<float, 0>::Section* section = nullptr, float* y = nullptr, int count = 0);
void qwxSpectrumSum(const double* const* x, const double* const* h, int parts, int half, double* acc,
                    qwxcOutputSection<double, 1>::Section* section = nullptr, double* y = nullptr, int count = 0);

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
        if (levelCount > 0) {
            run<true>(s, count, channel);
            return;
        }
        convolveTaps(s, count, channel);
        if (length > 0) outputFilter.process_2nd_denorm_block(s, count, channel);
    }

    // The taps alone, without the output section: for owners that run the section
    // in their own loop (outputFilter, second-order form, channel's own state).
    void convolveTaps(T* s, int count, int channel) { run<false>(s, count, channel); }

    // From this many taps on, those past the head run through the FFT levels.
    enum { TAIL_FROM = 512 };
    // At most partitions of 512: a level's whole step runs inside one block, and
    // with a 4096 level the longest block of a 100000-tap impulse grew from 0.17
    // to 0.55 ms, most of a 32-sample period; with 512 it stays as it was.
    enum { MAX_LEVELS = 2 };

    // Per channel: the last length - 1 inputs, then room for CHUNK new ones, so that
    // every output reads one straight run of input against the reversed taps.
    enum { CHUNK = 512 };

    // One level of uniform partitions of half samples each (transforms of 2 half),
    // covering parts * half taps from tap first = half on, the last partition
    // zero-padded past the impulse's end.
    struct Level {
        int32_t half = 0;
        int32_t first = 0;
        int32_t parts = 0;
        // Per channel: the transform, whose input gathers the partition (zero-padded
        // to 2 half), the partitions' spectra of the taps, then of the inputs (a
        // ring whose newest is at newest), this partition's output and what the
        // last one leaves for the next (half each).
        std::unique_ptr<qwxcHalfComplexFFT<T>> fft[2];
        qwxSafeStorage<T> taps[2];
        qwxSafeStorage<T> inputs[2];
        qwxSafeStorage<T> now[2];
        qwxSafeStorage<T> carry[2];
        int32_t newest[2] = {0, 0};
        int32_t fill[2] = {0, 0};
        // Shared by the channels, which run one after the other: the summed
        // spectrum and the spectra paired in this step.
        qwxSafeStorage<T> sum;
        std::unique_ptr<const T*[]> pairs;

        void clear() {
            half = first = parts = 0;
            pairs.reset();
            for (int c = 0; c < 2; ++c) {
                fft[c].reset();
                taps[c].release();
                inputs[c].release();
                now[c].release();
                carry[c].release();
                newest[c] = fill[c] = 0;
            }
            sum.release();
        }
    };

    T* impulse[2];  // all length taps in reverse time order
    T* history[2];  // directLength - 1 + CHUNK + QWX_DIRECT_CONVOLVE_SLACK samples
    int32_t length;
    int32_t directLength;  // the taps run direct: length, or the head with levels
    int32_t writePos[2];   // where the next input goes, from directLength - 1
    qwxcOutputSection<T, k> outputFilter;

    Level levels[MAX_LEVELS];  // shortest partitions first
    int32_t levelCount;

    // The partition lengths for an impulse of length taps: the head is the first,
    // each next level starts where the one before ends.
    static int levelSizes(int length, int32_t* halves);

    // Whether the section is the identity but for its rounding (a flat shelf).
    static bool isIdentity(const typename qwxcOutputSection<T, k>::Section& f) {
        return f.b0 == T(1) && f.b1 == f.a1 && f.b2 == f.a2;
    }

private:
    void releaseArrays();
    // Splits the impulse into head and levels when it is long enough and memory
    // allows; otherwise all taps stay direct.
    void setUpTail();
    bool setUpLevel(Level& v, int half, int first, int parts);
    // A full partition of channel c: its spectrum into the ring and the level's
    // output for the next partition; with a section, count samples at y through it.
    void stepLevel(Level& v, int c, typename qwxcOutputSection<T, k>::Section* section, T* y, int count);

    // The taps, and with Filter the output section after them, chunk by chunk.
    template <bool Filter>
    void run(T* s, int count, int channel) {
        const int n = directLength;
        if (n <= 0) {
            for (int i = 0; i < count; ++i) s[i] = T(0);
            return;
        }
        typename qwxcOutputSection<T, k>::Section section = outputFilter.section(channel);
        // A flat section (0 dB) is the identity but for its rounding, which costs a
        // fifth of a long impulse's time: past the head it is left out and only
        // flushes; the short impulses keep it, bit for bit.
        const bool flat = Filter && levelCount > 0 && isIdentity(section);
        typename qwxcOutputSection<T, k>::Section* const shelf = Filter && !flat ? &section : nullptr;
        T* __restrict h = history[channel];
        const T* head = impulse[channel] + (length - n);
        int w = writePos[channel];
        while (count > 0) {
            const int room = n - 1 + CHUNK - w;
            int len = count < room ? count : room;
            // Partitions of all levels end together with the shortest one's.
            if (levelCount > 0 && len > levels[0].half - levels[0].fill[channel])
                len = levels[0].half - levels[0].fill[channel];
            qwxFlushInto(h + w, s, len);
            qwxDirectConvolve(h + w - (n - 1), head, n, s, len);
            for (int l = 0; l < levelCount; ++l) addLevel(levels[l], s, h + w, len, channel);
            // The outputs are done: the section runs beside the shortest level's step.
            for (int l = levelCount - 1; l > 0; --l)
                if (levels[l].fill[channel] == 0) stepLevel(levels[l], channel, nullptr, nullptr, 0);
            if (levelCount > 0 && levels[0].fill[channel] == 0)
                stepLevel(levels[0], channel, shelf, s, shelf ? len : 0);
            else if (shelf)
                for (int i = 0; i < len; ++i) s[i] = section(s[i]);
            if (flat) passFlat(section, s, len);
            advance(h, w, len);
            s += len;
            count -= len;
        }
        writePos[channel] = w;
        if (Filter) outputFilter.put(section, channel);
    }

    // The identity section over len samples: flushed as its step flushes, and its
    // history that of an exact identity, in case it runs again.
    static void passFlat(typename qwxcOutputSection<T, k>::Section& f, T* s, int len) {
        // Out of line: inlined here the loop stayed scalar.
        qwxFlushInPlace(s, len);
        if (len <= 0) return;
        f.x2 = f.y2 = len > 1 ? s[len - 2] : f.y1;
        f.x1 = f.y1 = s[len - 1];
    }

    // len inputs (at x) of the partition being gathered, whose outputs s get the
    // level's share; its fill returns to 0 when the partition is full.
    void addLevel(Level& v, T* s, const T* x, int len, int c);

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

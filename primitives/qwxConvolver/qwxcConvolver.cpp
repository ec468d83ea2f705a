/*
 * Loads an impulse response from a file and prepares it for convolution split by lag. set filters,
 * trims, resamples and normalises the samples and stores them reversed; the first directLength
 * taps are left to direct convolution, and setUpTail divides the rest among FFT levels of growing
 * block size. addLevel collects input and hands out finished output, and stepLevel must run once a
 * block is full, before the next addLevel. If only the FFT levels cannot be built, the convolver
 * stays purely direct; other failures leave length 0.
 */
#include "qwxConvolver/qwxcConvolver.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "filters/qwxResample.h"
#include "qwxConvolver/qwxcImpulseFile.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxLevel.h"
#include "qwxmmFileHandling/qwxmmFileHandling.h"
#include "qwxStorage/qwxTargetClones.h"

template <typename T, int k>
qwxcConvolver<T, k>::qwxcConvolver(const wxString& path, int maxLength, float rate, float levelDb,
                                   bool allowAllFormats) {
    TKL_SCOPE("qwxcConvolver::qwxcConvolver");
    impulse[0] = impulse[1] = nullptr;
    history[0] = history[1] = nullptr;
    length = directLength = 0;
    writePos[0] = writePos[1] = 0;
    levelCount = 0;

    // Boxes asked for while loading are posted: the owner holds the engine lock.
    qwxPostMessagesHere post;
    qwxImpulseFault fault = QWX_IMPULSE_LOADED;
    int detail = 0;
    {
        qwxmmFileHandling file(path, QWX_CONTAINER_RIFF, false);
        if (!file.IsOpened()) {
            fault = qwxImpulseOpenFault(path);
        } else {
            int encoding = 0;
            wxString encodingName;
            const bool encoded = file.getEncoding(encoding, encodingName);
            TKLLOG(TKL_LOG_VERBOSE, "Do we allow all file formats: %s", allowAllFormats ? "YES" : "NO");
            TKLLOG(TKL_LOG_VERBOSE, "Is file qwx encoded: %s", encoded ? "YES" : "NO");
            qwxImpulseSamples samples;
            if (!allowAllFormats && !encoded) {
                TKLLOG(TKL_LOG_ERROR, "We won't load all file formats and this is not encoded. Fail.");
                fault = QWX_IMPULSE_NOT_ENCODED;
            } else {
                fault = qwxReadImpulseSamples(file, rate, MAX_FILE_FRAMES, samples, detail);
            }
            if (fault == QWX_IMPULSE_LOADED) {
                TKLLOG(TKL_LOG_VERBOSE, "Loading impulse file with %d impulses.", samples.frames);
                const bool used = qwxUseImpulseSamplesAs<T>(samples, [&](T* data) {
                    set(data, samples.frames, samples.channels, float(samples.fileRate), rate, maxLength, levelDb);
                });
                if (!used) fault = QWX_IMPULSE_NO_SAMPLES;
                // set works on copies of its own, so the samples can be freed as soon as it
                // returns.
                delete[] samples.data;
            }
        }
    }
    if (fault != QWX_IMPULSE_LOADED) {
        TKLLOG(TKL_LOG_ERROR, "Could not open file");
        qwxReportImpulseFault(path, fault, detail);
    }
}

template <typename T, int k>
qwxcConvolver<T, k>::~qwxcConvolver() {
    releaseArrays();
}

// Leaves length and directLength alone, so a caller that goes on using the object must zero them,
// as set does.
template <typename T, int k>
void qwxcConvolver<T, k>::releaseArrays() {
    delete[] history[0];
    delete[] history[1];
    delete[] impulse[0];
    delete[] impulse[1];
    impulse[0] = impulse[1] = nullptr;
    history[0] = history[1] = nullptr;
    for (Level& v : levels) v.clear();
    levelCount = 0;
}

// Writes the levels' half sizes and returns their count, 0 for up to 64 taps. With 10000 taps,
// level 64 would have to cover 9936, more than 28 * 64 = 1792, so 512 joins if MAX_LEVELS permits;
// its remaining 9488 are within 28 * 512 = 14336, and the loop ends.
template <typename T, int k>
int qwxcConvolver<T, k>::levelSizes(int taps, int32_t* halves) {
    // Each level costs about one transform per sample whatever its partition, and
    // each partition one product per bin: a level eight times longer takes over
    // once its own partitions would pass MAX_PARTS (sizes chosen by measurement).
    enum { HEAD = 64, GROWTH = 8, MAX_PARTS = 28 };
    static_assert(HEAD % 32 == 0, "every level's half must suit qwxSpectrumSum's steps");
    if (taps <= HEAD) return 0;
    int count = 0;
    halves[count++] = HEAD;
    while (count < MAX_LEVELS) {
        const int64_t last = halves[count - 1], next = last * GROWTH;
        if (taps - last <= MAX_PARTS * last || next >= taps) break;
        halves[count++] = int32_t(next);
    }
    return count;
}

// Prepares both channels for the taps from first on, cut into parts blocks of half taps. A failed
// allocation returns false with the level partly built, and setUpTail then clears it.
template <typename T, int k>
bool qwxcConvolver<T, k>::setUpLevel(Level& v, int half, int first, int parts) {
    const int n = 2 * half;
    // Checked in 64 bits because the buffer size parts * n is computed as an int below.
    if (half <= 0 || parts <= 0 || int64_t(parts) * n > int64_t(INT32_MAX)) return false;
    v.half = half;
    v.first = first;
    v.parts = parts;
    v.pairs.reset(new (std::nothrow) const T*[size_t(2 * parts)]);
    if (!v.pairs || !v.sum.enlarge(n)) return false;
    for (int c = 0; c < 2; ++c) {
        v.fft[c].reset(new (std::nothrow) qwxcHalfComplexFFT<T>(n));
        if (!v.fft[c] || !v.fft[c]->ok() || !v.taps[c].enlarge(parts * n) || !v.inputs[c].enlarge(parts * n) ||
            !v.now[c].enlarge(half) || !v.carry[c].enlarge(half))
            return false;
        std::memset(static_cast<void*>(v.inputs[c].data()), 0, sizeof(T) * size_t(parts) * size_t(n));
        std::memset(static_cast<void*>(v.now[c].data()), 0, sizeof(T) * size_t(half));
        std::memset(static_cast<void*>(v.carry[c].data()), 0, sizeof(T) * size_t(half));
        v.newest[c] = 0;
        v.fill[c] = 0;
        // The taps in time order from first on, scaled for the unscaled inverse.
        const T scale = T(1) / T(n);
        T* frame = v.fft[c]->input();
        for (int p = 0; p < parts; ++p) {
            for (int i = 0; i < n; ++i) {
                const int at = first + p * half + i;
                // impulse is stored backwards, so length - 1 - at is the tap at lag at, and lags
                // past the end count as zero. The zero upper half gives the product of two blocks
                // room to spill into; without it the end would wrap round onto the start.
                frame[i] = i < half && at < length ? impulse[c][length - 1 - at] * scale : T(0);
            }
            v.fft[c]->forwardInput(v.taps[c].data() + size_t(p) * size_t(n));
        }
        // The input's second half stays zero from here on.
        std::memset(static_cast<void*>(frame), 0, sizeof(T) * size_t(n));
    }
    return true;
}

// directLength shrinks to the first level's start after the whole set has succeeded, so a failure
// on the way leaves a complete direct convolution.
template <typename T, int k>
void qwxcConvolver<T, k>::setUpTail() {
    directLength = length;
    levelCount = 0;
    if (length < TAIL_FROM) return;
    int32_t halves[MAX_LEVELS];
    const int count = levelSizes(length, halves);
    if (count <= 0) return;
    for (int l = 0; l < count; ++l) {
        // A block of half samples must be collected before it can be transformed, so a level
        // serves lags from its own half up to the next level's. For 10000 taps, 64 to 511 take
        // (448 + 63) / 64 = 7 parts and 512 to 9999 take (9488 + 511) / 512 = 19.
        const int first = halves[l];
        const int end = l + 1 < count && halves[l + 1] < length ? halves[l + 1] : length;
        const int parts = (end - first + halves[l] - 1) / halves[l];
        if (!setUpLevel(levels[l], halves[l], first, parts)) {
            for (Level& v : levels) v.clear();
            return;
        }
    }
    TKLLOG(TKL_LOG_VERBOSE, "%d taps direct, %d through %d FFT levels", int(halves[0]), int(length - halves[0]),
           count);
    levelCount = count;
    directLength = halves[0];
}

// Adds output worked out from earlier blocks while x joins the block being collected, both at the
// same fill. fill + len must not pass half, because the wrap to 0 assumes a block that ends
// exactly there. s and x must not overlap.
template <typename T, int k>
void qwxcConvolver<T, k>::addLevel(Level& v, T* __restrict s, const T* __restrict x, int len, int c) {
    int& fill = v.fill[c];
    std::memcpy(static_cast<void*>(v.fft[c]->input() + fill), x, sizeof(T) * size_t(len));
    const T* __restrict now = v.now[c].data() + fill;
    for (int i = 0; i < len; ++i) s[i] += now[i];
    fill += len;
    if (fill >= v.half) fill = 0;
}

// Turns the collected block into the output for the next half samples. The input spectra form a
// ring in which newest moves on and overwrites the oldest.
template <typename T, int k>
void qwxcConvolver<T, k>::stepLevel(Level& v, int c, typename qwxcOutputSection<T, k>::Section* section, T* y,
                                    int count) {
    const int half = v.half, n = 2 * half, parts = v.parts;
    int& newest = v.newest[c];
    newest = newest + 1 < parts ? newest + 1 : 0;
    T* inputs = v.inputs[c].data();
    v.fft[c]->forwardInput(inputs + size_t(newest) * size_t(n));
    const T** x = v.pairs.get();
    const T** h = x + parts;
    // Partition p meets the block p steps older than the newest: with 3 parts and newest 1, the
    // slots are read in the order 1, 0, 2.
    for (int p = 0, at = newest; p < parts; ++p, at = at > 0 ? at - 1 : parts - 1) {
        x[p] = inputs + size_t(at) * size_t(n);
        h[p] = v.taps[c].data() + size_t(p) * size_t(n);
    }
    qwxSpectrumSum(x, h, parts, half, v.sum.data(), section, y, count);
    const T* __restrict step = v.fft[c]->inverseOutput(v.sum.data());
    T* __restrict now = v.now[c].data();
    T* __restrict carry = v.carry[c].data();
    // Overlap-add: a block and a partition of half samples together give up to 2 * half - 1, so
    // the second half of the result waits in carry for the next block. now has to be formed before
    // carry is overwritten.
    for (int i = 0; i < half; ++i) now[i] = carry[i] + step[i];
    std::memcpy(static_cast<void*>(carry), step + half, sizeof(T) * size_t(half));
}

// Rebuilds the convolver from mono or interleaved stereo samples. The old state goes first, so
// input refused below leaves an empty convolver and not the previous response.
template <typename T, int k>
void qwxcConvolver<T, k>::set(T* samples, int frames, int channels, float fileRate, float rate, int maxLength,
                              float levelDb) {
    TKL_SCOPE("qwxcConvolver::set");
    releaseArrays();
    length = directLength = 0;
    writePos[0] = writePos[1] = 0;
    outputFilter.setupLS(T(rate), T(450), T(0), T(0.7f));
    for (int c = 0; c < 2; ++c) outputFilter.x1[c] = outputFilter.x2[c] = outputFilter.y1[c] = outputFilter.y2[c] = 0;
    if (!samples || frames <= 0 || (channels != 1 && channels != 2)) return;

    qwxcGenfilter<T, k> pre;
    // Set up for the file's rate because it runs before resampling, while outputFilter uses the
    // target rate.
    pre.setupLS(T(fileRate), T(450), T(0), T(0.7f));

    T* a = new (std::nothrow) T[size_t(frames)];
    T* b = new (std::nothrow) T[size_t(frames)];
    if (!a || !b) {
        delete[] a;
        delete[] b;
        return;
    }
    for (int i = 0; i < frames; ++i) {
        if (channels == 1) {
            a[i] = b[i] = pre.inline_process_2nd_denorm(samples[i], 0);
        } else {
            a[i] = pre.inline_process_2nd_denorm(samples[2 * i], 0);
            b[i] = pre.inline_process_2nd_denorm(samples[2 * i + 1], 1);
        }
    }

    const float threshold = qwxDbToGain(levelDb);
    const T thr = T(threshold);
    // Both channels are cut at the same places, which keeps the delay between them. With the first
    // loud index at 100 and the last at 599, n becomes 500. A NaN counts as not above the
    // threshold.
    int first = 0;
    while (first < frames && !(std::fabs(a[first]) > thr || std::fabs(b[first]) > thr)) ++first;
    int last = frames - 1;
    while (last > first && !(std::fabs(a[last]) > thr || std::fabs(b[last]) > thr)) --last;
    if (first >= frames) {
        // Nothing above the threshold: an empty convolver, as the owner expects.
        delete[] a;
        delete[] b;
        return;
    }
    // A single index above the threshold is a one-tap response, not an empty one.
    int n = last - first + 1;
    TKLLOG(TKL_LOG_VERBOSE, "Triming impulse file to %d samples", n);
    std::memmove(a, a + first, sizeof(T) * size_t(n));
    std::memmove(b, b + first, sizeof(T) * size_t(n));

    // Only the input that can reach the kept taps is converted, so a far-off rate
    // pair cannot size an absurd block.
    const int keep = maxLength > 0 ? maxLength : int(QWX_IMPULSE_MAX_CONVERTED);
    const int room = qwxImpulseInputFor(keep, fileRate, rate);
    if (n > room) n = room;
    qwxResample<T, k> resampler;
    resampler.sourceRate = fileRate;
    resampler.targetRate = rate;
    int na = 0, nb = 0;
    T* ra = resampler.resampleBlock(a, n, 1, na, true);
    T* rb = resampler.resampleBlock(b, n, 1, nb, true);
    // The channels share one length, so the shorter wins; a failed one gives 0 and thus an empty
    // convolver.
    n = ra && rb ? (na < nb ? na : nb) : 0;
    if (n > keep) n = keep;

    // Divides a channel by the mean of its gain at zero frequency and its largest possible peak
    // gain. Taps 0.5, -0.25 and 0.25 have |sum| 0.5 and magnitudes 1, so norm is 0.75 and the taps
    // grow by 4/3. The channels get separate factors, and a silent one is left as it is.
    for (T* ch : {ra, rb}) {
        if (!ch) continue;
        T sum = 0, magnitudes = 0;
        for (int i = 0; i < n; ++i) {
            sum += ch[i];
            magnitudes += std::fabs(ch[i]);
        }
        const T norm = (std::fabs(sum) + magnitudes) / T(2);
        if (norm != T(0)) {
            const T g = T(1) / norm;
            for (int i = 0; i < n; ++i) ch[i] *= g;
        }
    }

    if (n > 0) {
        for (int c = 0; c < 2; ++c) impulse[c] = new (std::nothrow) T[size_t(n)];
        if (impulse[0] && impulse[1]) {
            // Reversed, so that a direct convolution can step through taps and input history in
            // the same direction.
            for (int j = 0; j < n; ++j) {
                impulse[0][j] = qwxFlush(ra[n - 1 - j]);
                impulse[1][j] = qwxFlush(rb[n - 1 - j]);
            }
            length = n;
            setUpTail();
            // Needs the directLength that setUpTail has just settled. The write position starts
            // behind directLength - 1 zeros, the silent past of the first sample: 63 of them for a
            // 64 tap head.
            const size_t window = size_t(directLength - 1 + CHUNK + QWX_DIRECT_CONVOLVE_SLACK);
            for (int c = 0; c < 2; ++c) {
                history[c] = new (std::nothrow) T[window];
                if (history[c]) std::memset(static_cast<void*>(history[c]), 0, sizeof(T) * window);
                writePos[c] = directLength - 1;
            }
        }
        // One missing array makes the rest useless, so the object becomes an empty convolver
        // instead.
        if (!impulse[0] || !impulse[1] || !history[0] || !history[1]) {
            releaseArrays();
            length = directLength = 0;
        }
    }
    delete[] ra;
    delete[] rb;
}

namespace {

// Bins 1..half-1 have their real part at b and their imaginary one at half + b;
// bins 0 and half are real, at 0 and half. The vector loop runs b from 0, where
// it pairs the wrong halves, and bin 0 and half are summed again on their own.
// G vectors of bins at a time, over all partitions. A section beside runs its
// share of samples after each group's sums, not inside the partition loop: there
// its state pushed the sums out of registers, and each partition's add waited on
// a store and a load.
template <int G, bool Pin, typename T, typename S>
__attribute__((always_inline)) inline void sumBins(const T* const* x, const T* const* h, int parts, int half,
                                                       T* acc, S* section, T* y, int count) {
    // V holds 8 floats or 4 doubles, so with G = 4 a step takes 32 or 16 bins. half must be a
    // multiple of that, or the last step would run past the real parts.
    typedef T V __attribute__((vector_size(32)));
    enum { L = 32 / sizeof(T) };
    // Samples of the section per group of bins.
    const int steps = half / (G * L);
    // Rounded up so that the steps cover count: over 2 steps, 50 samples go as 25 and 25, and 5 go
    // as 3 and 2.
    const int per = section && count > 0 ? (count + steps - 1) / steps : 0;
    // In locals, since y may alias the section's members.
    S f;
    if (section) f = *section;
    for (int b = 0; b < half; b += G * L) {
        V ar[G] = {}, ai[G] = {}, xr, xi, hr, hi;
        for (int p = 0; p < parts; ++p) {
            const T* xp = x[p] + b;
            const T* hp = h[p] + b;
#pragma GCC unroll 4
            for (int q = 0; q < G; ++q) {
                std::memcpy(&xr, xp + q * L, sizeof(V));
                std::memcpy(&xi, xp + half + q * L, sizeof(V));
                std::memcpy(&hr, hp + q * L, sizeof(V));
                std::memcpy(&hi, hp + half + q * L, sizeof(V));
                // Held in registers (AVX only): GCC otherwise loads each twice,
                // once per product, and the loads were what the loop waited on.
                if constexpr (Pin) __asm__("" : "+x"(xr), "+x"(xi), "+x"(hr), "+x"(hi));
                ar[q] += xr * hr - xi * hi;
                ai[q] += xr * hi + xi * hr;
            }
        }
#pragma GCC unroll 4
        for (int q = 0; q < G; ++q) {
            std::memcpy(acc + b + q * L, &ar[q], sizeof(V));
            std::memcpy(acc + half + b + q * L, &ai[q], sizeof(V));
        }
        // Filters y in place and in order, since f carries its state from one sample to the next.
        for (int i = 0; i < per && count > 0; ++i, --count, ++y) *y = f(*y);
    }
    T dc = 0, top = 0;
    for (int p = 0; p < parts; ++p) {
        dc += x[p][0] * h[p][0];
        top += x[p][half] * h[p][half];
    }
    // Has to follow the loop, which leaves mixed products in these two places.
    acc[0] = dc;
    acc[half] = top;
    // per steps of the loop cover all count samples.
    if (section) *section = f;
}

template <bool Pin, typename T, typename S>
__attribute__((always_inline)) inline void spectrumSum(const T* const* x, const T* const* h, int parts, int half,
                                                       T* acc, S* section, T* y, int count) {
    if (section && count > 0)
        sumBins<4, Pin>(x, h, parts, half, acc, section, y, count);
    else
        sumBins<4, Pin, T, S>(x, h, parts, half, acc, nullptr, y, 0);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The pinned loop needs 32-byte registers, which the AVX2 target gives the templates inlined into
// these functions. They are called after a check of the processor at run time, so one without AVX2
// takes the unpinned loop.
#define QWX_SUM_PINNED 1
__attribute__((target("avx2"))) void spectrumSumAvx2(const float* const* x, const float* const* h, int parts,
                                                     int half, float* acc, qwxcOutputSection<float, 0>::Section* section,
                                                     float* y, int count) {
    spectrumSum<true>(x, h, parts, half, acc, section, y, count);
}
__attribute__((target("avx2"))) void spectrumSumAvx2(const double* const* x, const double* const* h, int parts,
                                                     int half, double* acc,
                                                     qwxcOutputSection<double, 1>::Section* section, double* y,
                                                     int count) {
    spectrumSum<true>(x, h, parts, half, acc, section, y, count);
}
#endif

}  // namespace

// The two buffers must not overlap; qwxFlushInPlace serves the case of a single one.
VLX_CLONES void qwxFlushInto(float* __restrict to, const float* __restrict from, int count) {
    for (int i = 0; i < count; ++i) to[i] = qwxFlush(from[i]);
}

VLX_CLONES void qwxFlushInto(double* __restrict to, const double* __restrict from, int count) {
    for (int i = 0; i < count; ++i) to[i] = qwxFlush(from[i]);
}

VLX_CLONES void qwxFlushInPlace(float* __restrict s, int count) {
    for (int i = 0; i < count; ++i) s[i] = qwxFlush(s[i]);
}

VLX_CLONES void qwxFlushInPlace(double* __restrict s, int count) {
    for (int i = 0; i < count; ++i) s[i] = qwxFlush(s[i]);
}

VLX_CLONES void qwxSpectrumSum(const float* const* x, const float* const* h, int parts, int half, float* acc,
                               qwxcOutputSection<float, 0>::Section* section, float* y, int count) {
#ifdef QWX_SUM_PINNED
    if (__builtin_cpu_supports("avx2")) return spectrumSumAvx2(x, h, parts, half, acc, section, y, count);
#endif
    spectrumSum<false>(x, h, parts, half, acc, section, y, count);
}

VLX_CLONES void qwxSpectrumSum(const double* const* x, const double* const* h, int parts, int half, double* acc,
                               qwxcOutputSection<double, 1>::Section* section, double* y, int count) {
#ifdef QWX_SUM_PINNED
    if (__builtin_cpu_supports("avx2")) return spectrumSumAvx2(x, h, parts, half, acc, section, y, count);
#endif
    spectrumSum<false>(x, h, parts, half, acc, section, y, count);
}

// The member bodies above are visible here alone, so other code can link against just these two
// pairs. They match the qwxSpectrumSum overloads, whose section types tie float to 0 and double to
// 1.
template class qwxcConvolver<float, 0>;
template class qwxcConvolver<double, 1>;

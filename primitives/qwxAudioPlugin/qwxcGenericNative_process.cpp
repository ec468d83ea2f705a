// Block processing of the engine: the host entry with its fades, noise and ramps,
// the chain walk with levels, normalising, silence skipping and the limiter, the
// four-fold rate change of the mix-down engine, and stream preparation.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>
#include <type_traits>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qwxAudioPlugin/qwxBlockGuard.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxMath.h"

namespace {

// Flush-to-zero and denormals-are-zero for the life of the object; the caller's
// floating-point mode comes back afterwards.
class DenormalGuard {
public:
#if defined(__SSE__) || defined(__x86_64__)
    DenormalGuard() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | 0x8040u); }
    ~DenormalGuard() { _mm_setcsr(m_saved); }

private:
    unsigned m_saved;
#elif defined(__aarch64__)
    DenormalGuard() {
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(m_saved));
        const unsigned long flushed = m_saved | (1ul << 24);
        __asm__ __volatile__("msr fpcr, %0" : : "r"(flushed));
    }
    ~DenormalGuard() { __asm__ __volatile__("msr fpcr, %0" : : "r"(m_saved)); }

private:
    unsigned long m_saved;
#else
    DenormalGuard() {}
#endif
};

// One step of waiting for a lock held for a short edit.
inline void pauseBriefly() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

unsigned long currentThreadId() {
    return static_cast<unsigned long>(wxThread::GetCurrentId());
}

// Longest host block the four-fold path can hold in an int index.
const int kLongestBlock = INT_MAX / 8;

// Peak magnitudes for the meters. Each lane keeps max(acc, |x|) as the plain loop
// does, acc < |x| ? |x| : acc, so a NaN sample never becomes the peak; the lanes
// are then folded the same way.
#if defined(__SSE2__)
inline __m128 absOf(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }
inline __m128d absOf(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
inline __m128 maxOf(__m128 x, __m128 acc) { return _mm_max_ps(x, acc); }  // x > acc ? x : acc
inline __m128d maxOf(__m128d x, __m128d acc) { return _mm_max_pd(x, acc); }
inline __m128 load(const float* p) { return _mm_loadu_ps(p); }
inline __m128d load(const double* p) { return _mm_loadu_pd(p); }
inline void store(float* p, __m128 v) { _mm_storeu_ps(p, v); }
inline void store(double* p, __m128d v) { _mm_storeu_pd(p, v); }
inline __m128 mulOf(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128d mulOf(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
inline __m128 splat(float v) { return _mm_set1_ps(v); }
inline __m128d splat(double v) { return _mm_set1_pd(v); }
inline __m128 zeroOf(float) { return _mm_setzero_ps(); }
inline __m128d zeroOf(double) { return _mm_setzero_pd(); }
template <typename V, typename T>
T fold(V acc, T peak) {
    alignas(16) T lanes[sizeof(V) / sizeof(T)];
    store(lanes, acc);
    for (T v : lanes) peak = std::max(peak, v);
    return peak;
}
#endif

template <typename T>
inline T maxAbs(T peak, T x) {
    return std::max(peak, std::fabs(x));
}

// The peak of data, starting from peak.
template <typename T>
T peakOf(const T* data, int n, T peak) {
    int i = 0;
#if defined(__SSE2__)
    const int lanes = 16 / int(sizeof(T));
    if (n >= 2 * lanes) {
        auto a = zeroOf(T()), b = zeroOf(T());
        for (; i + 2 * lanes <= n; i += 2 * lanes) {
            a = maxOf(absOf(load(data + i)), a);
            b = maxOf(absOf(load(data + i + lanes)), b);
        }
        peak = fold(b, fold(a, peak));
    }
#endif
    for (; i < n; ++i) peak = maxAbs(peak, data[i]);
    return peak;
}

// Scales data by gain and returns the peak of what was there before (before) or
// of the scaled samples (after), starting from peak.
template <bool after, typename T>
T scaleAndPeak(T* data, int n, T gain, T peak) {
    int i = 0;
#if defined(__SSE2__)
    const int lanes = 16 / int(sizeof(T));
    if (n >= 2 * lanes) {
        // Two accumulators, so that the max chain does not set the pace.
        auto a = zeroOf(T()), b = zeroOf(T());
        const auto g = splat(gain);
        for (; i + 2 * lanes <= n; i += 2 * lanes) {
            const auto x0 = load(data + i), x1 = load(data + i + lanes);
            const auto y0 = mulOf(x0, g), y1 = mulOf(x1, g);
            a = maxOf(absOf(after ? y0 : x0), a);
            b = maxOf(absOf(after ? y1 : x1), b);
            store(data + i, y0);
            store(data + i + lanes, y1);
        }
        peak = fold(b, fold(a, peak));
    }
#endif
    for (; i < n; ++i) {
        if (!after) peak = maxAbs(peak, data[i]);
        data[i] *= gain;
        if (after) peak = maxAbs(peak, data[i]);
    }
    return peak;
}

template <typename T>
void toMono(qwxSafeStorage<T>* channels, int n) {
    T* l = channels[0].data();
    const T* r = channels[1].data();
    for (int i = 0; i < n; ++i) l[i] = T(0.5f) * (l[i] + r[i]);
}

template <typename T>
void toStereo(qwxSafeStorage<T>* channels, int n) {
    if (n > 0) std::memcpy(channels[1].data(), channels[0].data(), size_t(n) * sizeof(T));
}

template <typename T>
void silence(qwxSafeStorage<T>* channels, int n, int count) {
    for (int c = 0; c < count && n > 0; ++c)
        std::memset(static_cast<void*>(channels[c].data()), 0, sizeof(T) * size_t(n));
}

}  // namespace

// ---- The host's entry.

namespace {

// to[i] = T(from[i]) (+ noise[i]); noise may be null.
template <typename T>
void copyIn(const float* from, T* to, const T* noise, int n) {
    int i = 0;
    if constexpr (std::is_same<T, float>::value) {
        if (!noise) {
            if (n > 0) std::memcpy(to, from, sizeof(float) * size_t(n));
            return;
        }
#if defined(__SSE2__)
        for (; i + 4 <= n; i += 4) _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(from + i), _mm_loadu_ps(noise + i)));
#endif
    }
    if (noise)
        for (; i < n; ++i) to[i] = T(from[i]) + noise[i];
    else
        for (; i < n; ++i) to[i] = T(from[i]);
}

template <typename T>
void copyOut(const T* from, float* to, int n) {
    if constexpr (std::is_same<T, float>::value) {
        if (n > 0) std::memcpy(to, from, sizeof(float) * size_t(n));
    } else {
        for (int i = 0; i < n; ++i) to[i] = float(from[i]);
    }
}

// The output ramp on the way out: to[i * stride] = from[i] * max(0, ramp), the
// ramp rising by step until it reaches 1, then the plain copy. Returns the ramp
// where it stopped.
template <typename T>
T rampOut(const T* from, float* to, size_t stride, int n, T ramp, T step) {
    int i = 0;
    for (; i < n && ramp < T(1); ++i) {
        to[size_t(i) * stride] = float(from[i] * std::max(T(0), ramp));
        ramp += step;
        if (ramp >= T(1)) ramp = T(1);
    }
    for (; i < n; ++i) to[size_t(i) * stride] = float(from[i]);
    return ramp;
}

// The host's channels as separate arrays; a channel the host left out is silence.
template <typename T>
struct SplitIo {
    float** inputs;
    float** outputs;
    void load(int c, T* to, const T* noise, int n) const {
        const float* in = inputs[c];
        if (!in) {
            std::memset(static_cast<void*>(to), 0, sizeof(T) * size_t(n));
            if (noise)
                for (int i = 0; i < n; ++i) to[i] += noise[i];
            return;
        }
        copyIn(in, to, noise, n);
    }
    void store(int c, const T* from, int n) const {
        if (!outputs) return;
        if (float* out = outputs[c]) copyOut(from, out, n);
    }
    void storeRamped(int c, const T* from, int n, T ramp, T step) const {
        if (!outputs) return;
        if (float* out = outputs[c]) rampOut(from, out, 1, n, ramp, step);
    }
};

// Interleaved frames of stride samples, in place.
template <typename T>
struct InterleavedIo {
    float* frames;
    size_t stride;
    void load(int c, T* to, const T* noise, int n) const {
        const float* in = frames + c;
        if (noise)
            for (int i = 0; i < n; ++i) to[i] = T(in[size_t(i) * stride]) + noise[i];
        else
            for (int i = 0; i < n; ++i) to[i] = T(in[size_t(i) * stride]);
    }
    void store(int c, const T* from, int n) const {
        float* out = frames + c;
        for (int i = 0; i < n; ++i) out[size_t(i) * stride] = float(from[i]);
    }
    void storeRamped(int c, const T* from, int n, T ramp, T step) const {
        rampOut(from, frames + c, stride, n, ramp, step);
    }
};

}  // namespace

template <typename T, int k>
void qwxcGenericNative<T, k>::processReplacing32bit(float** inputs, float** outputs, int samples) {
    DenormalGuard guard;
    const int n = std::max(0, samples);
    int count = 0;
    if (inputs) count = inputs[1] ? 2 : (inputs[0] ? 1 : 0);
    const int limit = preparedBlock.load();
    if (n > 0 && limit <= 0) {
        for (int c = 0; c < count && outputs; ++c)
            if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * size_t(n));
        return;
    }
    channelCount = count;
    noteBlock(n);
    if (n <= limit) {
        runBlock(n, count, SplitIo<T>{inputs, outputs});
        return;
    }
    // Longer than the buffers hold: in parts, the fades and ramps running on.
    for (int done = 0; done < n; done += limit) {
        float* in[2] = {nullptr, nullptr};
        float* out[2] = {nullptr, nullptr};
        for (int c = 0; c < 2; ++c) {
            if (inputs && inputs[c]) in[c] = inputs[c] + done;
            if (outputs && outputs[c]) out[c] = outputs[c] + done;
        }
        runBlock(std::min(limit, n - done), count, SplitIo<T>{inputs ? in : nullptr, outputs ? out : nullptr});
    }
}

template <typename T, int k>
void qwxcGenericNative<T, k>::processReplacing32bit(float* interleaved, int samples, int channels) {
    DenormalGuard guard;
    const int n = std::max(0, samples);
    const int stride = std::max(0, channels);
    // The engine has two work channels; further host channels go out silent.
    const int count = interleaved ? std::min(stride, 2) : 0;
    const int limit = preparedBlock.load();
    if (n > 0 && limit <= 0) {
        if (interleaved) std::memset(interleaved, 0, sizeof(float) * size_t(n) * size_t(stride));
        return;
    }
    channelCount = count;
    noteBlock(n);
    if (n <= limit) {
        runBlock(n, count, InterleavedIo<T>{interleaved, size_t(stride)});
    } else {
        for (int done = 0; done < n; done += limit) {
            float* part = interleaved ? interleaved + size_t(done) * size_t(stride) : nullptr;
            runBlock(std::min(limit, n - done), count, InterleavedIo<T>{part, size_t(stride)});
        }
    }
    if (!interleaved) return;
    for (int i = 0; i < n; ++i) {
        float* frame = interleaved + size_t(i) * size_t(stride);
        for (int c = count; c < stride; ++c) frame[c] = 0.0f;
    }
}

template <typename T, int k>
void qwxcGenericNative<T, k>::sizeBlockBuffers() {
    const int host = maximumBlockSize.load();
    const int internal = k == 1 ? 4 * host : host;
    bool room = channelBuffers[0].enlarge(internal) && channelBuffers[1].enlarge(internal);
    for (INTERNAL_STREAM_INFO<T, k>* path : {&pathAStream, &pathBStream}) {
        if (path->length >= internal) continue;
        const bool grown = path->channel[0].enlarge(internal) && path->channel[1].enlarge(internal);
        path->length = std::min(path->channel[0].capacity(), path->channel[1].capacity());
        room = room && grown;
    }
    if (denormalNoise.capacity() < internal) fillDenormalNoise(internal);
    room = room && denormalNoise.capacity() >= internal;
    if (room) {
        preparedBlock = host;
        return;
    }
    // Short of memory: parts as long as every buffer holds.
    int fits = std::min({channelBuffers[0].capacity(), channelBuffers[1].capacity(), pathAStream.length,
                         pathBStream.length, denormalNoise.capacity()});
    if (k == 1) fits /= 4;
    preparedBlock = std::max(preparedBlock.load(), fits);
    TKLLOG(TKL_LOG_WARNING, "No room for blocks of %d samples; blocks are processed %d at a time", host,
           preparedBlock.load());
}

template <typename T, int k>
void qwxcGenericNative<T, k>::audioLog(int kind, double value, const char* module) {
    if (!IsTklLoggingEnabled()) return;
    const unsigned written = audioLogWritten.load(std::memory_order_relaxed);
    if (written - audioLogRead.load(std::memory_order_acquire) >= unsigned(AUDIO_LOG_SIZE)) return;
    AudioLogRecord& r = audioLogRecords[written % AUDIO_LOG_SIZE];
    r.kind = kind;
    r.value = value;
    size_t i = 0;
    for (; module && module[i] && i + 1 < sizeof(r.module); ++i) r.module[i] = module[i];
    r.module[i] = 0;
    audioLogWritten.store(written + 1, std::memory_order_release);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::pollAudioThread() {
    {
        std::lock_guard<std::mutex> guard(drainLock);
        const unsigned written = audioLogWritten.load(std::memory_order_acquire);
        unsigned read = audioLogRead.load(std::memory_order_relaxed);
        for (; read != written; ++read) {
            const AudioLogRecord r = audioLogRecords[read % AUDIO_LOG_SIZE];
            switch (r.kind) {
                case AUDIO_LOG_THREAD: TKLLOG(TKL_LOG_STATUS, "Our critical thread id is %d", int(r.value)); break;
                case AUDIO_LOG_CHUNK: TKLLOG(TKL_LOG_TEXTDUMP, "Chunk size is now %d samples", int(r.value)); break;
                case AUDIO_LOG_SILENCED:
                    TKLLOG(TKL_LOG_BUG,
                           "Module %s (chain position %d) gave a sample that is not finite or beyond 1e6; it is "
                           "silent until it is prepared again",
                           r.module, int(r.value));
                    break;
                default:
                    TKLLOG(TKL_LOG_WARNING, "Input peak of %g is out of range; the output is muted until it returns",
                           r.value);
                    break;
            }
            audioLogRead.store(read + 1, std::memory_order_release);
        }
    }
    if (chainHeaderRefreshPending.exchange(false)) postChainHeaderRefresh();
}

// The host's block as the log reports it: its thread once per stream, its
// length (internal samples) when it changes.
template <typename T, int k>
void qwxcGenericNative<T, k>::noteBlock(int samples) {
    if (audioThreadId == QWX_NO_AUDIO_THREAD) {
        const unsigned long id = currentThreadId();
        audioThreadId = id;
        audioLog(AUDIO_LOG_THREAD, double(int(id)));
    }
    const int n = k == 1 ? 4 * samples : samples;
    if (n != lastChunkSize) {
        lastChunkSize = n;
        audioLog(AUDIO_LOG_CHUNK, double(n));
    }
}

template <typename T, int k>
template <typename Io>
void qwxcGenericNative<T, k>::runBlock(int samples, int count, const Io& io) {
    const int n = k == 1 ? 4 * samples : samples;

    // A silent period that began and ended during the last block still restarts
    // the fades, even though that block's own levels were stored after it.
    const unsigned restarts = fadeRestarts.load();
    if (restarts != seenFadeRestarts) {
        seenFadeRestarts = restarts;
        inputFadeLevel = T(0);
        outputRampLevel = rampFromZero ? T(0) : T(-1);
    }

    T* ch[2] = {channelBuffers[0].data(), channelBuffers[1].data()};

    // A block never waits for a preparation: preparations and chain edits raise
    // the skip counter before they take the engine lock, so a busy lock with the
    // counter raised means silence for this block. A busy lock with the counter
    // down is a short edit (a parameter, a switch): the block tries again until it
    // gets the lock or the counter rises, rather than restart the fades for it.
    bool skip = skipProcessingCount > 0;
    bool locked = false;
    while (!skip && !(locked = engineLock.TryEnter())) {
        skip = skipProcessingCount > 0;
        if (!skip) pauseBriefly();
    }

    if (skip) {
        for (int c = 0; c < count; ++c) io.load(c, ch[c], nullptr, samples);
        // The input still passes the upsampler, whose state carries on; then the
        // buffers are silence over their whole capacity, of which only the part
        // ever written needs clearing.
        upsampleInternalData(samples);
        for (int c = 0; c < count; ++c) {
            const int used = std::min(std::max(int(writtenSamples[c]), n), channelBuffers[c].capacity());
            std::memset(static_cast<void*>(ch[c]), 0, sizeof(T) * size_t(used));
            writtenSamples[c] = n;
        }
        inputFadeLevel = T(0);
        outputRampLevel = rampFromZero ? T(0) : T(-1);
        // Once the downsampler has rung out, silence through it is silence.
        if (downsamplerAtRest(count))
            for (int c = 0; c < count; ++c) writtenSamples[c] = 0;
        else
            downsampleInternalData(samples);
        for (int c = 0; c < count; ++c) io.store(c, ch[c], samples);
        return;
    }
    // Modules may write both channels whatever the count.
    for (int c = 0; c < 2; ++c) writtenSamples[c] = std::max(int(writtenSamples[c]), n);

    // A tiny fixed noise keeps recursive filters out of denormal numbers; the
    // table is sized with the buffers, never here.
    const T* noise = denormalNoise.data();
    const int noisy = std::min(n, denormalNoise.capacity());

    const bool chunkIn = fadeInChunk.load(std::memory_order_relaxed) && fadeInChunk.exchange(false);
    const bool chunkOut = fadeOutChunk.load(std::memory_order_relaxed) && fadeOutChunk.exchange(false);
    T fade = inputFadeLevel;

    if (k == 0 && fade == T(1) && !chunkIn && !chunkOut && noisy == n) {
        // Nothing between the copy and the noise: one pass.
        for (int c = 0; c < count; ++c) io.load(c, ch[c], noise, n);
    } else {
        for (int c = 0; c < count; ++c) io.load(c, ch[c], nullptr, samples);
        upsampleInternalData(samples);

        // Input fade-in after a silent period.
        if (fade != T(1)) {
            const T step = T(0.001f);
            for (int i = 0; i < n && fade < T(1); ++i) {
                for (int c = 0; c < count; ++c) ch[c][i] *= fade;
                fade += step;
                if (fade >= T(1)) fade = T(1);
            }
        }
        inputFadeLevel = fade;

        if (chunkIn || chunkOut) fadeWholeBlock(n, count, chunkIn, chunkOut);

        for (int c = 0; c < count; ++c)
            for (int i = 0; i < noisy; ++i) ch[c][i] += noise[i];
    }

    OnProcessInPlace(n);
    if (locked) engineLock.Leave();

    if (chunkIn || chunkOut) fadeWholeBlock(n, count, chunkIn, chunkOut);

    // Output ramp after a silent period; values below 0 hold the output silent.
    T ramp = outputRampLevel;
    if (k == 0 && ramp != T(1)) {
        // Nothing between the ramp and the copy: one pass, channel by channel.
        const T step = fastRamp ? T(0.05f) : T(0.0001f);
        for (int c = 0; c < count; ++c) io.storeRamped(c, ch[c], n, ramp, step);
        // Where the ramp stops, by the same steps.
        T end = ramp;
        for (int i = 0; i < n && end < T(1); ++i) {
            end += step;
            if (end >= T(1)) {
                end = T(1);
                fastRamp = false;
                rampFromZero = false;
            }
        }
        outputRampLevel = end;
        return;
    }
    if (ramp != T(1)) {
        const T step = fastRamp ? T(0.05f) : T(0.0001f);
        for (int i = 0; i < n && ramp < T(1); ++i) {
            const T gain = std::max(T(0), ramp);
            for (int c = 0; c < count; ++c) ch[c][i] *= gain;
            ramp += step;
            if (ramp >= T(1)) {
                ramp = T(1);
                fastRamp = false;
                rampFromZero = false;
            }
        }
    }
    outputRampLevel = ramp;

    downsampleInternalData(samples);
    for (int c = 0; c < count; ++c) io.store(c, ch[c], samples);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::fadeWholeBlock(int samples, int count, bool fadeIn, bool fadeOut) {
    if (samples <= 0) return;
    const T length = T(samples);
    for (int c = 0; c < count; ++c) {
        T* data = channelBuffers[c].data();
        for (int i = 0; i < samples; ++i) {
            const T position = T(i) / length;
            T factor = T(1);
            if (fadeIn) factor *= position;
            if (fadeOut) factor *= T(1) - position;
            data[i] *= factor;
        }
    }
}

// ---- The chain.

template <typename T, int k>
bool qwxcGenericNative<T, k>::OnProcessInPlace(int samples) {
    // The caller holds the engine lock.
    const int n = std::max(0, samples);
    const int count = std::min(2, std::max(0, int(channelCount)));
    T* left = count >= 1 ? channelBuffers[0].data() : nullptr;
    T* right = count == 2 ? channelBuffers[1].data() : nullptr;

    if (n != releaseBlockSize) {
        releaseBlockSize = n;
        releaseFactor = T(std::pow(T(0.99f), T(n / 64 + 1)));
    }

    if (normalizeInput) {
        T hold = inputPeakHold;
        if (left) hold = peakOf(left, n, hold);
        if (right) hold = peakOf(right, n, hold);
        inputPeakHold = hold;
        if (hold > T(1e-5f)) {
            storeChainHeaderLevel(normalizedLevel(hold, inputGainDb), true);
            chainHeaderRefreshPending = true;  // posted by pollAudioThread
        }
    }

    // Input level; m is the block's peak before it.
    T m = 0;
    const T gainIn = inputGain;
    for (T* data : {left, right})
        if (data) m = scaleAndPeak<false>(data, n, gainIn, m);

    // Far beyond any real input: the block goes out silent, the chain and the
    // meters stay as they were.
    if (m > T(100)) {
        for (T* data : {left, right})
            if (data) std::memset(static_cast<void*>(data), 0, sizeof(T) * size_t(n));
        if (!inputOverloaded) {
            inputOverloaded = true;
            audioLog(AUDIO_LOG_OVERLOAD, double(m));
        }
        return true;
    }
    inputOverloaded = false;

    dacLevel = T(0.1f) * m + T(0.9f) * dacLevel;
    inputLevel = T(0.9f) * inputLevel + T(0.1f) * (m * gainIn);

    if (!std::isfinite(outputLevel) || std::fpclassify(outputLevel) == FP_SUBNORMAL) outputLevel = 0;

    // Silent input and a chain that has rung out: nothing to compute.
    if (silenceThreshold > m * gainIn && silenceThreshold > outputLevel) return true;

    walkChain(n, count);

    if (normalizeOutput) {
        T hold = outputPeakHold;
        if (left) hold = peakOf(left, n, hold);
        if (right) hold = peakOf(right, n, hold);
        outputPeakHold = hold;
        if (hold > T(1e-5f)) {
            storeChainHeaderLevel(normalizedLevel(hold, outputGainDb), false);
            chainHeaderRefreshPending = true;
        }
    }

    const T gainOut = outputGain;
    T p = 0;
    for (T* data : {left, right})
        if (data) p = scaleAndPeak<true>(data, n, gainOut, p);
    outputLevel = T(0.1f) * p + T(0.9f) * outputLevel;

    limit(n, p, left, right);
    return true;
}

template <typename T, int k>
T qwxcGenericNative<T, k>::normalizedLevel(T peakHold, T currentDb) {
    // A tenth of the way per block toward the level that puts the held peak at
    // -3 dBFS, never above +16 dB.
    const T target = T(0.1f) * (T(-3) - qwxGainToDbIn(peakHold)) + T(0.9f) * currentDb;
    return std::min(target, T(16));
}

template <typename T, int k>
void qwxcGenericNative<T, k>::walkChain(int n, int count) {
    mainStream.length = n;
    mainStream.buffers = channelBuffers;
    mainStream.channels = count;
    // The paths are sized with the channel buffers, and blocks are cut to fit both.
    if (n > pathAStream.length || n > pathBStream.length) return;
    pathAStream.buffers = pathAStream.channel;
    pathBStream.buffers = pathBStream.channel;

    INTERNAL_STREAM_INFO<T, k>* current = &mainStream;
    int position = 0;
    for (qwxcModuleCore<T, k>* module : moduleList) {
        ++position;
        if (!module->isEnabled()) continue;
        const int code = module->isSplitterModule();
        if (code == QWX_SPLITTER_A || code == QWX_SPLITTER_B) {
            INTERNAL_STREAM_INFO<T, k>& path = code == QWX_SPLITTER_A ? pathAStream : pathBStream;
            path.channels = mainStream.channels;
            for (int c = 0; c < 2 && n > 0; ++c)
                std::memcpy(path.buffers[c].data(), mainStream.buffers[c].data(), sizeof(T) * size_t(n));
            current = &path;
        } else if (code == QWX_SPLITTER_MERGE) {
            current = &mainStream;
            int c = 2;
            if (count == 1) {
                c = 1;
                for (INTERNAL_STREAM_INFO<T, k>* path : {&pathAStream, &pathBStream})
                    if (path->channels == 2) toMono(path->buffers, n);
            } else {
                for (INTERNAL_STREAM_INFO<T, k>* path : {&pathAStream, &pathBStream})
                    if (path->channels == 1) toStereo(path->buffers, n);
            }
            if (module->guardSilenced) {
                silence(mainStream.buffers, n, c);
            } else {
                module->processSamplesFX(pathAStream.buffers, pathBStream.buffers, mainStream.buffers, n, c);
                guardBlock(module, mainStream.buffers, n, c, position);
            }
            mainStream.channels = c;
            continue;
        }

        const int c = (count == 1 || module->getCurrentProcessingChannels() == 1) ? 1 : 2;
        if (c == 1 && current->channels == 2) toMono(current->buffers, n);
        if (c == 2 && current->channels == 1) toStereo(current->buffers, n);
        if (module->guardSilenced) {
            // Its state is not to be trusted: it is not run at all.
            silence(current->buffers, n, c);
        } else {
            module->fadeInStreamIfNeeded(current->buffers, n, c, true);
            module->processSamples(current->buffers, n, c);
            module->fadeInStreamIfNeeded(current->buffers, n, c, false);
            guardBlock(module, current->buffers, n, c, position);
        }
        current->channels = c;
    }

    if (count == 2) {
        if (current->channels == 1) toStereo(current->buffers, n);
        // With the merge switched off the output is the main stream: a mono
        // module on it must not leave the right channel at its old signal.
        if (current != &mainStream && mainStream.channels == 1) {
            toStereo(mainStream.buffers, n);
            mainStream.channels = 2;
        }
    }
}

template <typename T, int k>
void qwxcGenericNative<T, k>::guardBlock(qwxcModuleCore<T, k>* module, qwxSafeStorage<T>* buffers, int n,
                                         int channels, int position) {
    if (!qwxBlockOutOfBounds(buffers, channels, n)) return;
    silence(buffers, n, channels);
    module->guardSilenced = true;
    audioLog(AUDIO_LOG_SILENCED, double(position), module->getName());
}

template <typename T, int k>
void qwxcGenericNative<T, k>::limit(int n, T p, T* left, T* right) {
    const T threshold = T(0.75f);
    if (!limiterEnabled) {
        limiterGain = 1;
        limitingIndicator = 0;
        return;
    }
    T peak = 0;
    int at = 0;
    if (p > threshold) {
        limitingIndicator = 1;
        for (int i = 0; i < n; ++i) {
            T v = left ? std::fabs(left[i]) : T(0);
            if (right) v = std::max(v, std::fabs(right[i]));
            if (v > peak) {
                peak = v;
                at = i;
            }
        }
    } else {
        limitingIndicator = limitingIndicator * releaseFactor;
        if (limiterGain >= T(1)) {
            limiterGain = 1;
            return;
        }
        peak = T(0.7425f);
        at = n - 1;
    }

    const T g0 = limiterGain;
    const T r = releaseFactor;
    if (threshold / g0 > peak) peak = r * (threshold / g0) + (T(1) - r) * peak;
    const T g1 = std::min(T(1), threshold / peak);

    const double step = at > 0 ? double(T(3.1415f)) / double(at) : 0.0;
    double phase = 0;
    T gain = g1;
    for (int i = 0; i < n; ++i) {
        if (i < at) {
            const T w = T(0.5 * (1.0 + std::cos(phase)));
            gain = g0 * w + (T(1) - w) * g1;
            phase += step;
        } else {
            gain = g1;
        }
        if (left) left[i] *= gain;
        if (right) right[i] *= gain;
    }
    if (n > 0) limiterGain = gain;
}

// ---- Four-fold rate change of the mix-down engine.

template <typename T, int k>
int qwxcGenericNative<T, k>::upsampleInternalData(int samples) {
    if constexpr (k != 1) {
        return samples;
    } else {
        if (samples <= 0) return 0;
        const int n = samples;
        const int count = std::min(2, std::max(0, int(channelCount)));
        bool room[2] = {false, false};
        for (int c = 0; c < count; ++c) room[c] = channelBuffers[c].enlarge(4 * n);
        if (count == 2 && room[0] && room[1]) {
            qwxUpsample4(channelBuffers[0].data(), channelBuffers[1].data(), n, upsampleHistory, upsampleFilters);
        } else {
            for (int c = 0; c < count; ++c)
                if (room[c]) qwxUpsample4(channelBuffers[c].data(), n, upsampleHistory[c], upsampleFilters, c);
        }
        return 4 * n;
    }
}

// A state this small moves no output sample (they are floats) by as much as the
// smallest float, whatever follows: it is put to rest.
template <typename T, int k>
bool qwxcGenericNative<T, k>::downsamplerAtRest(int count) {
    if constexpr (k != 1) {
        return true;
    } else {
        const double small = 1e-45;
        for (const but8pole025& f : downsampleFilters)
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < 9; ++i)
                    if (!(std::fabs(f.inputs[c][i]) < small && std::fabs(f.outputs[c][i]) < small)) return false;
        for (but8pole025& f : downsampleFilters)
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < 9; ++i) f.inputs[c][i] = f.outputs[c][i] = 0.0;
        return true;
    }
}

template <typename T, int k>
int qwxcGenericNative<T, k>::downsampleInternalData(int samples) {
    if constexpr (k != 1) {
        return samples;
    } else {
        static_assert(std::is_same<T, double>::value, "the mix-down engine works in double");
        if (samples <= 0) return samples;
        const int n = samples;
        const int count = std::min(2, std::max(0, int(channelCount)));
        bool room[2] = {false, false};
        for (int c = 0; c < count; ++c) room[c] = channelBuffers[c].capacity() >= 4 * n;
        // Each section runs over the whole block before the next.
        if (count == 2 && room[0] && room[1]) {
            for (but8pole025& f : downsampleFilters) f.run(channelBuffers[0].data(), channelBuffers[1].data(), 4 * n);
        } else {
            for (int c = 0; c < count; ++c)
                if (room[c])
                    for (but8pole025& f : downsampleFilters) f.run(channelBuffers[c].data(), 4 * n, c);
        }
        for (int c = 0; c < count; ++c) {
            if (!room[c]) continue;
            T* data = channelBuffers[c].data();
            for (int j = 0; j < n; ++j)
                data[j] = T(0.25f) * (data[4 * j] + data[4 * j + 1] + data[4 * j + 2] + data[4 * j + 3]);
        }
        return n;
    }
}

// ---- Stream preparation.

template <typename T, int k>
bool qwxcGenericNative<T, k>::prepareProcessing() {
    TKL_SCOPE("prepareProcessing");
    pollAudioThread();
    // Defaults only where nothing usable was set: a rate the host gave before the
    // channel count stays.
    if (channelCount < 1) channelCount = 2;
    if (!(getExternalSampleRate() > 0)) setExternalSampleRate(44100.0f);
    // Grows only when the host named a longer maximum; the shells prepare while
    // the stream is stopped.
    sizeBlockBuffers();
    return OnPrepareProcessing();
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::unprepareProcessing() {
    TKL_SCOPE("unprepareProcessing");
    return OnUnprepareProcessing();
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::OnPrepareProcessing() {
    TKL_SCOPE("OnPrepareProcessing");
    // Silent for the whole walk, raised before the lock is taken, so that a block
    // arriving meanwhile goes out silent at once instead of waiting for the lock.
    qwxSilentEdit silent(this);
    wxCriticalSectionLocker lock(engineLock);
    for (qwxcModuleCore<T, k>* module : moduleList) static_cast<Vw_miscCoreAccess*>(module)->prepare();
    return true;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::OnUnprepareProcessing() {
    TKL_SCOPE("OnUnprepareProcessing");
    qwxSilentEdit silent(this);
    wxCriticalSectionLocker lock(engineLock);
    for (qwxcModuleCore<T, k>* module : moduleList) static_cast<Vw_miscCoreAccess*>(module)->unprepare();
    return true;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setExternalSampleRate(float rate) {
    TKL_SCOPE("setExternalSampleRate");
    if (!std::isfinite(rate) || !(rate > 0)) {
        TKLLOG(TKL_LOG_WARNING, "Sample rate of %f Hz refused", double(rate));
        return;
    }
    const float old = externalSampleRate;
    if (rate == old) return;
    TKLLOG(TKL_LOG_TEXTDUMP, "Switching samplerate from %f Hz to %f Hz", double(old), double(rate));
    externalSampleRate = rate;
    unprepareProcessing();
    prepareProcessing();
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setMaximumBlockSize(int samples) {
    TKL_SCOPE("setMaximumBlockSize");
    if (samples < 1) return;
    maximumBlockSize = std::min(samples, kLongestBlock);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setChannels(int channels) {
    TKL_SCOPE("setChannels");
    channelCount = channels;
}

// A host switching the plug-in off and on expects sound again: the modules the
// guard silenced are prepared again, as a program load prepares them, and the
// rest of the chain keeps its state. A record that still runs away trips again.
template <typename T, int k>
void qwxcGenericNative<T, k>::OnStartStream() {
    TKL_SCOPE("OnStartStream");
    pollAudioThread();
    audioThreadId = QWX_NO_AUDIO_THREAD;
    bool silenced = false;
    {
        wxCriticalSectionLocker lock(engineLock);
        for (qwxcModuleCore<T, k>* module : moduleList) silenced = silenced || module->guardSilenced;
    }
    if (!silenced) return;
    qwxSilentEdit silent(this);
    wxCriticalSectionLocker lock(engineLock);
    for (qwxcModuleCore<T, k>* module : moduleList) {
        Vw_miscCoreAccess* access = module;
        // One not prepared waits for the chain's preparation, which clears its flag.
        if (!module->guardSilenced || !access->isPrepared()) continue;
        TKLLOG(TKL_LOG_STATUS, "Module %s, silenced by the guard, is prepared again", access->getName());
        access->unprepare();
        access->prepare();
    }
}

#define VLX_PROCESS_MEMBERS(T, K)                                                                             \
    template void qwxcGenericNative<T, K>::processReplacing32bit(float**, float**, int);                     \
    template void qwxcGenericNative<T, K>::processReplacing32bit(float*, int, int);                          \
    template void qwxcGenericNative<T, K>::sizeBlockBuffers();                                               \
    template void qwxcGenericNative<T, K>::noteBlock(int);                                                   \
    template void qwxcGenericNative<T, K>::audioLog(int, double, const char*);                               \
    template void qwxcGenericNative<T, K>::guardBlock(qwxcModuleCore<T, K>*, qwxSafeStorage<T>*, int, int,    \
                                                      int);                                                   \
    template void qwxcGenericNative<T, K>::pollAudioThread();                                                \
    template void qwxcGenericNative<T, K>::fadeWholeBlock(int, int, bool, bool);                             \
    template bool qwxcGenericNative<T, K>::OnProcessInPlace(int);                                            \
    template T qwxcGenericNative<T, K>::normalizedLevel(T, T);                                               \
    template void qwxcGenericNative<T, K>::walkChain(int, int);                                              \
    template void qwxcGenericNative<T, K>::limit(int, T, T*, T*);                                            \
    template int qwxcGenericNative<T, K>::upsampleInternalData(int);                                         \
    template int qwxcGenericNative<T, K>::downsampleInternalData(int);                                       \
    template bool qwxcGenericNative<T, K>::downsamplerAtRest(int);                                           \
    template bool qwxcGenericNative<T, K>::prepareProcessing();                                              \
    template bool qwxcGenericNative<T, K>::unprepareProcessing();                                            \
    template bool qwxcGenericNative<T, K>::OnPrepareProcessing();                                            \
    template bool qwxcGenericNative<T, K>::OnUnprepareProcessing();                                          \
    template void qwxcGenericNative<T, K>::setExternalSampleRate(float);                                     \
    template void qwxcGenericNative<T, K>::setChannels(int);                                                 \
    template void qwxcGenericNative<T, K>::setMaximumBlockSize(int);                                         \
    template void qwxcGenericNative<T, K>::OnStartStream();

VLX_PROCESS_MEMBERS(float, 0)
VLX_PROCESS_MEMBERS(double, 1)

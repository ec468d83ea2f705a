// Block processing of the engine: the host entry with its fades, noise and ramps,
// the chain walk with levels, normalising, silence skipping and the limiter, the
// four-fold rate change of the mix-down engine, and stream preparation.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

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

unsigned long currentThreadId() {
    return static_cast<unsigned long>(wxThread::GetCurrentId());
}

// Longest host block the four-fold path can hold in an int index.
const int kLongestBlock = INT_MAX / 8;

template <typename T>
T peakOf(const T* data, int n, T peak) {
    for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(data[i]));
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

}  // namespace

// ---- The host's entry.

template <typename T, int k>
void qwxcGenericNative<T, k>::processReplacing32bit(float** inputs, float** outputs, int samples) {
    DenormalGuard guard;
    const int n = std::max(0, samples);
    int count = 0;
    if (inputs) count = inputs[1] ? 2 : (inputs[0] ? 1 : 0);
    if (!growChannelBuffers(n)) {
        for (int c = 0; c < count && outputs; ++c)
            if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * size_t(n));
        return;
    }
    channelCount = count;
    for (int c = 0; c < count; ++c) {
        T* buffer = channelBuffers[c].data();
        const float* in = inputs[c];
        // A channel the host left out is silence, not the previous block.
        if (!in) {
            std::memset(static_cast<void*>(buffer), 0, sizeof(T) * size_t(n));
            continue;
        }
        for (int i = 0; i < n; ++i) buffer[i] = T(in[i]);
    }

    runBlock(n, count);

    for (int c = 0; c < count && outputs; ++c) {
        float* out = outputs[c];
        if (!out) continue;
        const T* buffer = channelBuffers[c].data();
        for (int i = 0; i < n; ++i) out[i] = float(buffer[i]);
    }
}

template <typename T, int k>
void qwxcGenericNative<T, k>::processReplacing32bit(float* interleaved, int samples, int channels) {
    DenormalGuard guard;
    const int n = std::max(0, samples);
    const int stride = std::max(0, channels);
    // The engine has two work channels; further host channels go out silent.
    const int count = interleaved ? std::min(stride, 2) : 0;
    if (!growChannelBuffers(n)) {
        if (interleaved) std::memset(interleaved, 0, sizeof(float) * size_t(n) * size_t(stride));
        return;
    }
    channelCount = count;
    for (int c = 0; c < count; ++c) {
        T* buffer = channelBuffers[c].data();
        for (int i = 0; i < n; ++i) buffer[i] = T(interleaved[size_t(i) * size_t(stride) + size_t(c)]);
    }

    runBlock(n, count);

    if (!interleaved) return;
    for (int i = 0; i < n; ++i) {
        float* frame = interleaved + size_t(i) * size_t(stride);
        for (int c = 0; c < count; ++c) frame[c] = float(channelBuffers[c][i]);
        for (int c = count; c < stride; ++c) frame[c] = 0.0f;
    }
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::growChannelBuffers(int samples) {
    if (samples > kLongestBlock) return false;
    const int internal = k == 1 ? 4 * samples : samples;
    return channelBuffers[0].enlarge(internal) && channelBuffers[1].enlarge(internal);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::runBlock(int samples, int count) {
    const int n = upsampleInternalData(samples);

    if (audioThreadId == QWX_NO_AUDIO_THREAD) {
        const unsigned long id = currentThreadId();
        audioThreadId = id;
        TKLLOG(TKL_LOG_STATUS, "Our critical thread id is %d", int(id));
    }
    if (n != lastChunkSize) {
        lastChunkSize = n;
        TKLLOG(TKL_LOG_TEXTDUMP, "Chunk size is now %d samples", n);
    }

    // A silent period that began and ended during the last block still restarts
    // the fades, even though that block's own levels were stored after it.
    const unsigned restarts = fadeRestarts.load();
    if (restarts != seenFadeRestarts) {
        seenFadeRestarts = restarts;
        inputFadeLevel = T(0);
        outputRampLevel = rampFromZero ? T(0) : T(-1);
    }

    T* ch[2] = {channelBuffers[0].data(), channelBuffers[1].data()};

    if (skipProcessingCount > 0) {
        for (int c = 0; c < count; ++c)
            std::memset(static_cast<void*>(ch[c]), 0, sizeof(T) * size_t(channelBuffers[c].capacity()));
        inputFadeLevel = T(0);
        outputRampLevel = rampFromZero ? T(0) : T(-1);
        downsampleInternalData(samples);
        return;
    }

    // Input fade-in after a silent period.
    T fade = inputFadeLevel;
    if (fade != T(1)) {
        const T step = T(0.001f);
        for (int i = 0; i < n && fade < T(1); ++i) {
            for (int c = 0; c < count; ++c) ch[c][i] *= fade;
            fade += step;
            if (fade >= T(1)) fade = T(1);
        }
    }
    inputFadeLevel = fade;

    const bool chunkIn = fadeInChunk.exchange(false);
    const bool chunkOut = fadeOutChunk.exchange(false);
    if (chunkIn || chunkOut) fadeWholeBlock(n, count, chunkIn, chunkOut);

    // A tiny fixed noise keeps recursive filters out of denormal numbers.
    if (denormalNoise.capacity() < n) fillDenormalNoise(n);
    const T* noise = denormalNoise.data();
    const int noisy = std::min(n, denormalNoise.capacity());
    for (int c = 0; c < count; ++c)
        for (int i = 0; i < noisy; ++i) ch[c][i] += noise[i];

    {
        wxCriticalSectionLocker lock(engineLock);
        OnProcessInPlace(n);
    }

    if (chunkIn || chunkOut) fadeWholeBlock(n, count, chunkIn, chunkOut);

    // Output ramp after a silent period; values below 0 hold the output silent.
    T ramp = outputRampLevel;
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
    wxCriticalSectionLocker lock(engineLock);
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
        if (hold > T(1e-5f)) setChainHeaderLevelDb(normalizedLevel(hold, inputGainDb), true, true);
    }

    // Input level; m is the block's peak before it.
    T m = 0;
    const T gainIn = inputGain;
    for (T* data : {left, right}) {
        if (!data) continue;
        for (int i = 0; i < n; ++i) {
            m = std::max(m, std::fabs(data[i]));
            data[i] *= gainIn;
        }
    }

    // Far beyond any real input: the block goes out silent, the chain and the
    // meters stay as they were.
    if (m > T(100)) {
        for (T* data : {left, right})
            if (data) std::memset(static_cast<void*>(data), 0, sizeof(T) * size_t(n));
        if (!inputOverloaded) {
            inputOverloaded = true;
            TKLLOG(TKL_LOG_WARNING, "Input peak of %g is out of range; the output is muted until it returns",
                   double(m));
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
        if (hold > T(1e-5f)) setChainHeaderLevelDb(normalizedLevel(hold, outputGainDb), false, true);
    }

    const T gainOut = outputGain;
    T p = 0;
    for (T* data : {left, right}) {
        if (!data) continue;
        for (int i = 0; i < n; ++i) {
            data[i] *= gainOut;
            p = std::max(p, std::fabs(data[i]));
        }
    }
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
    for (INTERNAL_STREAM_INFO<T, k>* path : {&pathAStream, &pathBStream}) {
        if (n <= path->length) continue;
        path->length = 0;
        for (qwxSafeStorage<T>& buffer : path->channel) {
            buffer.release();
            if (!buffer.enlarge(n)) return;  // no room for the paths: the chain is left out
        }
        path->length = n;
    }
    pathAStream.buffers = pathAStream.channel;
    pathBStream.buffers = pathBStream.channel;

    INTERNAL_STREAM_INFO<T, k>* current = &mainStream;
    for (qwxcModuleCore<T, k>* module : moduleList) {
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
            module->processSamplesFX(pathAStream.buffers, pathBStream.buffers, mainStream.buffers, n, c);
            mainStream.channels = c;
            continue;
        }

        const int c = (count == 1 || module->getCurrentProcessingChannels() == 1) ? 1 : 2;
        if (c == 1 && current->channels == 2) toMono(current->buffers, n);
        if (c == 2 && current->channels == 1) toStereo(current->buffers, n);
        module->fadeInStreamIfNeeded(current->buffers, n, c, true);
        module->processSamples(current->buffers, n, c);
        module->fadeInStreamIfNeeded(current->buffers, n, c, false);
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
    if (k != 1) return samples;
    if (samples <= 0) return 0;
    const int n = samples;
    const int count = std::min(2, std::max(0, int(channelCount)));
    for (int c = 0; c < count; ++c) {
        if (!channelBuffers[c].enlarge(4 * n)) continue;
        T* data = channelBuffers[c].data();
        for (int j = n - 1; j >= 0; --j) data[4 * j + 3] = data[j];
        T p = upsampleHistory[c];
        upsampleHistory[c] = data[4 * n - 1];
        for (int j = 0; j < n; ++j) {
            const T v = data[4 * j + 3];
            const T d = (p + v) / 2;
            data[4 * j] = (p + d) / 2;
            data[4 * j + 1] = d;
            data[4 * j + 2] = (v + d) / 2;
            p = v;
        }
        for (int i = 0; i < 4 * n; ++i)
            data[i] = T(upsampleFilters[1].process(upsampleFilters[0].process(double(data[i]), c), c));
    }
    return 4 * n;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::downsampleInternalData(int samples) {
    if (k != 1) return samples;
    if (samples <= 0) return samples;
    const int n = samples;
    const int count = std::min(2, std::max(0, int(channelCount)));
    for (int c = 0; c < count; ++c) {
        if (channelBuffers[c].capacity() < 4 * n) continue;
        T* data = channelBuffers[c].data();
        for (int i = 0; i < 4 * n; ++i)
            data[i] = T(downsampleFilters[1].process(downsampleFilters[0].process(double(data[i]), c), c));
        for (int j = 0; j < n; ++j)
            data[j] = T(0.25f) * (data[4 * j] + data[4 * j + 1] + data[4 * j + 2] + data[4 * j + 3]);
    }
    return n;
}

// ---- Stream preparation.

template <typename T, int k>
bool qwxcGenericNative<T, k>::prepareProcessing() {
    TKL_SCOPE("prepareProcessing");
    // Defaults only where nothing usable was set: a rate the host gave before the
    // channel count stays.
    if (channelCount < 1) channelCount = 2;
    if (!(getExternalSampleRate() > 0)) setExternalSampleRate(44100.0f);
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
    wxCriticalSectionLocker lock(engineLock);
    for (qwxcModuleCore<T, k>* module : moduleList) static_cast<Vw_miscCoreAccess*>(module)->prepare();
    return true;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::OnUnprepareProcessing() {
    TKL_SCOPE("OnUnprepareProcessing");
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
void qwxcGenericNative<T, k>::setChannels(int channels) {
    TKL_SCOPE("setChannels");
    channelCount = channels;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::OnStartStream() {
    TKL_SCOPE("OnStartStream");
    audioThreadId = QWX_NO_AUDIO_THREAD;
}

#define VLX_PROCESS_MEMBERS(T, K)                                                                             \
    template void qwxcGenericNative<T, K>::processReplacing32bit(float**, float**, int);                     \
    template void qwxcGenericNative<T, K>::processReplacing32bit(float*, int, int);                          \
    template bool qwxcGenericNative<T, K>::growChannelBuffers(int);                                          \
    template void qwxcGenericNative<T, K>::runBlock(int, int);                                               \
    template void qwxcGenericNative<T, K>::fadeWholeBlock(int, int, bool, bool);                             \
    template bool qwxcGenericNative<T, K>::OnProcessInPlace(int);                                            \
    template T qwxcGenericNative<T, K>::normalizedLevel(T, T);                                               \
    template void qwxcGenericNative<T, K>::walkChain(int, int);                                              \
    template void qwxcGenericNative<T, K>::limit(int, T, T*, T*);                                            \
    template int qwxcGenericNative<T, K>::upsampleInternalData(int);                                         \
    template int qwxcGenericNative<T, K>::downsampleInternalData(int);                                       \
    template bool qwxcGenericNative<T, K>::prepareProcessing();                                              \
    template bool qwxcGenericNative<T, K>::unprepareProcessing();                                            \
    template bool qwxcGenericNative<T, K>::OnPrepareProcessing();                                            \
    template bool qwxcGenericNative<T, K>::OnUnprepareProcessing();                                          \
    template void qwxcGenericNative<T, K>::setExternalSampleRate(float);                                     \
    template void qwxcGenericNative<T, K>::setChannels(int);                                                 \
    template void qwxcGenericNative<T, K>::OnStartStream();

VLX_PROCESS_MEMBERS(float, 0)
VLX_PROCESS_MEMBERS(double, 1)

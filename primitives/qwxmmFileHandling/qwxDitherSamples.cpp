/*
 * Turns interleaved samples of one numeric format into another by way of float. dither() copies
 * when both formats are equal and otherwise hands over to ditherFunction(), which works in blocks:
 * bytes are staged, swapped for even format codes, decoded by truncateSuper(), encoded by
 * errorDown() and swapped again. The 8- and 16-bit encoders keep a truncation error per channel in
 * the object across blocks and calls, so one object serves one stream and needs
 * resetCarriedError() before an unrelated one. The peak and zero-crossing helpers work on float
 * samples directly and share no state with the converter.
 */
#include "qwxmmFileHandling/qwxDitherSamples.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The odd sample format codes are little-endian; this host is not."
#endif

namespace {

const float kTwoPow31 = 2147483648.0f;
const float kTwoPow23 = 8388608.0f;
// Keeps the product with 2^31 inside int32: 1.0 would give 2147483648, one past the largest value,
// and converting that float to an integer is undefined.
const float kHighClamp = 0.99f;

bool validFormat(int format) { return format >= 1 && format <= 20; }

template <typename T>
T load(const unsigned char* p) {
    // Copied bytewise because the buffers are plain bytes with no promised alignment for T.
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
void store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

// A NaN would make the integer conversions undefined; it encodes as silence.
inline float finiteOrZero(float x) { return x == x ? x : 0.0f; }

inline float clampHigh(float x) {
    x = finiteOrZero(x);
    if (x > kHighClamp) return kHighClamp;
    if (x < -kHighClamp) return -kHighClamp;
    return x;
}

// One sample of an 8- or 16-bit encoder: w = e + offset + scale * x, clamped to
// lo .. hi, else truncated toward zero. Only the truncation error is carried:
// a clipped sample carries none, so clipping never spills into later samples.
inline int feedback(float& e, float x, float offset, float scale, int lo, int hi) {
    // With offset and scale 128 and a steady x of 0.003, w is 128.384, then 128.768, then 129.152:
    // the output is 128, 128, 129, so the average keeps the level that plain truncation would
    // lose.
    const float w = e + offset + scale * finiteOrZero(x);
    if (w > float(hi)) {
        e = 0.0f;
        return hi;
    }
    if (w < float(lo)) {
        e = 0.0f;
        return lo;
    }
    // The conversion cuts toward zero, so the remainder has the sign of w and stays below 1 in
    // size.
    const int o = int(w);
    e = w - float(o);
    return o;
}

float g_lut[65536];
std::once_flag g_lutOnce;

}  // namespace

// Null until initLUT_int16_flt32() has run; afterwards it points at the middle of the table, which
// makes the indices -32768 to 32767 valid.
const float* qwxDitherSamples::pDitherTruncateInt16ToFlt32 = nullptr;

qwxDitherSamples::qwxDitherSamples(int sourceFormat, int destinationFormat)
    : m_source(sourceFormat), m_destination(destinationFormat) {
    resetCarriedError();
}

float qwxDitherSamples::carriedError(int channel) const {
    return channel >= 0 && channel < MAX_ERROR_CHANNELS ? fError[channel] : 0.0f;
}

void qwxDitherSamples::resetCarriedError() {
    for (float& e : fError) e = 0.0f;
}

// The 20- and 22-bit formats occupy three bytes like the 24-bit ones. Codes outside 1 to 20 answer
// 1, which makes swapByteStream() leave the buffer alone.
int qwxDitherSamples::getBytesSizeOfSampleFormat(unsigned char format) {
    if (format == 1 || format == 2) return 1;
    if (format == 3 || format == 4) return 2;
    if (format >= 5 && format <= 10) return 3;
    if (format >= 11 && format <= 18) return 4;
    if (format == 19 || format == 20) return 8;
    return 1;
}

void qwxDitherSamples::swapByteStream(void* buffer, int format, int frames, int channels) {
    if (!buffer || frames <= 0 || channels <= 0) return;
    // Codes that do not fit a byte become 0 first, because the cast would wrap them: 259 would
    // turn into 3 and swap as 16-bit.
    const int size = getBytesSizeOfSampleFormat((unsigned char)(format < 0 || format > 255 ? 0 : format));
    if (size < 2) return;
    unsigned char* p = static_cast<unsigned char*>(buffer);
    const size_t samples = size_t(frames) * size_t(channels);
    for (size_t i = 0; i < samples; ++i, p += size)
        for (int a = 0, b = size - 1; a < b; ++a, --b) {
            const unsigned char t = p[a];
            p[a] = p[b];
            p[b] = t;
        }
}

void qwxDitherSamples::swapBetweenNativeStream(void* buffer, int format, int frames, int channels) {
    // Even codes are the byte-swapped twins of the odd code before them. Code 2 is even too, but
    // its one-byte samples have nothing to swap.
    if (format % 2 == 0) swapByteStream(buffer, format, frames, channels);
}

// Expects native byte order: for an even code the caller swaps first, as ditherFunction() does. An
// empty or null request counts as done; only an unlisted source format fails.
bool qwxDitherSamples::truncateSuper(const void* source, float* target, int frames, int channels) {
    if (!validFormat(m_source)) return false;
    if (!source || !target || frames <= 0 || channels <= 0) return true;
    const unsigned char* p = static_cast<const unsigned char*>(source);
    const size_t n = size_t(frames) * size_t(channels);
    const int size = getBytesSizeOfSampleFormat((unsigned char)m_source);

    for (size_t i = 0; i < n; ++i, p += size) {
        float v = 0.0f;
        switch (m_source) {
            // Unsigned bytes are centred on 128: 0 gives -1, 128 gives 0 and 255 gives about
            // 0.992.
            case 1: v = (float(p[0]) - 128.0f) / 128.0f; break;
            case 2: v = float(int8_t(p[0])) / 128.0f; break;
            case 3:
            // 32767 maps to exactly 1, so -32768 lands slightly below -1.
            case 4: v = float(load<int16_t>(p)) / 32767.0f; break;
            case 5: case 6: case 7: case 8: case 9: case 10: {
                // The three bytes go to the top of the word so that their sign bit becomes the
                // sign of the int32: FF FF FF reads as -256 and yields a tiny negative value.
                const uint32_t u = (uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24);
                v = float(int32_t(u)) / kTwoPow31;
                break;
            }
            case 11:
            case 12: v = float(load<int32_t>(p)) / kTwoPow31; break;
            case 13:
            case 14: v = load<float>(p); break;
            case 15:
            case 16: v = load<float>(p) / kTwoPow23; break;
            case 17:
            case 18: v = load<float>(p) / 32767.0f; break;
            case 19:
            case 20: v = float(load<double>(p)); break;
            default: break;
        }
        target[i] = v;
    }
    return true;
}

// Writes native byte order; the caller swaps afterwards for even codes. Float32 targets are
// refused here because ditherFunction() copies format 13 itself and rejects 14.
bool qwxDitherSamples::errorDown(const float* source, void* target, int frames, int channels) {
    if (!validFormat(m_destination) || m_destination == 13 || m_destination == 14) return false;
    if (!source || !target || frames <= 0 || channels <= 0) return true;
    unsigned char* out = static_cast<unsigned char*>(target);
    const int size = getBytesSizeOfSampleFormat((unsigned char)m_destination);

    if (m_destination <= 4) {
        if (channels > MAX_ERROR_CHANNELS) return false;
        for (int c = 0; c < channels; ++c) {
            // Channels are encoded one after another, so one local error runs along a channel's
            // samples; storing it back lets the next block continue where this one stopped.
            float e = fError[c];
            for (int f = 0; f < frames; ++f) {
                const size_t i = size_t(f) * size_t(channels) + size_t(c);
                const float x = source[i];
                unsigned char* q = out + i * size;
                switch (m_destination) {
                    case 1: q[0] = (unsigned char)feedback(e, x, 128.0f, 128.0f, 0, 255); break;
                    case 2: q[0] = (unsigned char)int8_t(feedback(e, x, 0.0f, 128.0f, -127, 127)); break;
                    default: store<int16_t>(q, int16_t(feedback(e, x, 0.0f, 32767.0f, -32766, 32766))); break;
                }
            }
            fError[c] = e;
        }
        return true;
    }

    const size_t n = size_t(frames) * size_t(channels);
    for (size_t i = 0; i < n; ++i, out += size) {
        const float x = source[i];
        switch (m_destination) {
            case 5: case 6: case 7: case 8: case 9: case 10: {
                // Only the upper three bytes are stored, without error feedback: 0.5 becomes
                // 0x40000000 and the bytes 00 00 40.
                const uint32_t u = uint32_t(int32_t(clampHigh(x) * kTwoPow31));
                out[0] = (unsigned char)(u >> 8);
                out[1] = (unsigned char)(u >> 16);
                out[2] = (unsigned char)(u >> 24);
                break;
            }
            case 11:
            case 12: store<int32_t>(out, int32_t(clampHigh(x) * kTwoPow31)); break;
            case 15:
            case 16: store<float>(out, x * kTwoPow23); break;
            case 17:
            case 18: store<float>(out, x * 32767.0f); break;
            case 19:
            case 20: store<double>(out, double(x)); break;
            default: break;
        }
    }
    return true;
}

// Equal formats are copied byte for byte, with no decoding and no clamping; memmove allows the two
// buffers to overlap, and equal pointers need no work.
bool qwxDitherSamples::dither(const void* source, void* target, int frames, int channels) {
    if (m_source == m_destination) {
        if (source && target && source != target && frames > 0 && channels > 0)
            std::memmove(target, source,
                         size_t(frames) * size_t(channels) *
                             size_t(getBytesSizeOfSampleFormat((unsigned char)(validFormat(m_source) ? m_source : 0))));
        return true;
    }
    return ditherFunction(source, target, frames, channels);
}

// Converting in place works for any length only if a target sample is no wider than a source
// sample: each block is read whole before it is written, but wider output would overrun blocks
// still to be read.
bool qwxDitherSamples::ditherFunction(const void* source, void* target, int frames, int channels) {
    if (frames < 1) return true;
    if (channels < 1 || channels > MAX_CHANNELS || !source || !target) return false;
    if (!validFormat(m_source) || !validFormat(m_destination) || m_destination == 14) return false;

    float work[BLOCK_FRAMES * MAX_CHANNELS];
    // Room for the widest case, 128 frames of two 8-byte samples, or 2048 bytes.
    alignas(8) unsigned char staging[BLOCK_FRAMES * MAX_CHANNELS * 8];
    const int inSize = getBytesSizeOfSampleFormat((unsigned char)m_source);
    const int outSize = getBytesSizeOfSampleFormat((unsigned char)m_destination);
    const unsigned char* in = static_cast<const unsigned char*>(source);
    unsigned char* out = static_cast<unsigned char*>(target);

    for (int done = 0; done < frames; done += BLOCK_FRAMES) {
        const int block = frames - done < BLOCK_FRAMES ? frames - done : BLOCK_FRAMES;
        const size_t samples = size_t(block) * size_t(channels);
        const unsigned char* from = in + size_t(done) * size_t(channels) * size_t(inSize);
        unsigned char* to = out + size_t(done) * size_t(channels) * size_t(outSize);

        if (m_source == 13) {
            std::memcpy(work, from, samples * sizeof(float));
        } else {
            // The swap works in place, so it is done on a copy and the caller's source stays
            // unchanged.
            std::memcpy(staging, from, samples * size_t(inSize));
            swapBetweenNativeStream(staging, m_source, block, channels);
            truncateSuper(staging, work, block, channels);
        }

        if (m_destination == 13) {
            std::memcpy(to, work, samples * sizeof(float));
        } else {
            if (!errorDown(work, to, block, channels)) return false;
            swapBetweenNativeStream(to, m_destination, block, channels);
        }
    }
    return true;
}

// The end is exclusive and an empty range answers 0. A NaN fails the comparison and is passed
// over.
float qwxDitherSamples::getMaxValue(const float* samples, int first, int end, int stride) {
    float peak = 0.0f;
    for (int i = first; i < end; ++i) {
        const float m = std::fabs(samples[ptrdiff_t(i) * stride]);
        if (m > peak) peak = m;
    }
    return peak;
}

float qwxDitherSamples::compressThisSegment(float* samples, int first, int end, float peak, int stride) {
    // Written as a negation so that a NaN peak also leaves the samples alone. A peak of 2 gives a
    // gain of 0.5.
    if (!(peak >= 1.0f)) return 1.0f;
    const float gain = 1.0f / peak;
    for (int i = first; i < end; ++i) samples[ptrdiff_t(i) * stride] *= gain;
    return gain;
}

// Answers the first index whose sample is zero or has the other sign than the first one: 0.5, 0.2,
// -0.1 gives 2. -1 means no crossing.
int qwxDitherSamples::findFirstZero(const float* samples, int count, int stride) {
    if (!samples || count < 1) return -1;
    const float first = samples[0];
    if (first == 0.0f) return 0;
    for (int i = 1; i < count; ++i) {
        const float s = samples[ptrdiff_t(i) * stride];
        if ((first > 0.0f && s <= 0.0f) || (first < 0.0f && s >= 0.0f)) return i;
    }
    return -1;
}

int qwxDitherSamples::findNextZero(const float* samples, int start, int count, int stride) {
    if (!samples || start < 0 || start > count - 2) return -1;
    if (samples[ptrdiff_t(start + 1) * stride] == 0.0f) return start + 1;
    // A start at or below zero waits for a positive sample, a start above zero for a negative one;
    // the index found begins the next half-wave.
    const bool lookAbove = samples[ptrdiff_t(start) * stride] <= 0.0f;
    for (int i = start + 1; i < count; ++i) {
        const float s = samples[ptrdiff_t(i) * stride];
        if (lookAbove ? s > 0.0f : s < 0.0f) return i;
    }
    return -1;
}

bool qwxDitherSamples::softClipping(float* samples, int count, int stride) {
    if (!samples || count < 1 || stride < 1) return false;
    if (!(getMaxValue(samples, 0, count, stride) > 1.0f)) return false;
    int z = findFirstZero(samples, count, stride);
    if (z < 0) return true;
    while (z <= count - 2) {
        const int n = findNextZero(samples, z, count, stride);
        if (n < 0) break;
        // The range stops before n, which begins the next half-wave, so no sample is scaled twice.
        const float peak = getMaxValue(samples, z, n, stride);
        if (peak >= 1.0f) compressThisSegment(samples, z, n, peak, stride);
        if (n >= count) break;
        z = n;
    }
    return true;
}

void qwxDitherSamples::initLUT_int16_flt32() {
    std::call_once(g_lutOnce, [] {
        for (int v = -32768; v <= 32767; ++v) g_lut[v + 32768] = float(double(v) / 32767.0);
        // Set after the table is filled, inside the same one-time call, so a caller returning from
        // here finds both ready.
        pDitherTruncateInt16ToFlt32 = g_lut + 32768;
    });
}

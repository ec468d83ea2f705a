/*
 * Resamples whole blocks by evaluating a six-point polynomial at evenly spaced source positions.
 * Both resampleBlock overloads size the output with convertedLength, derive the step from the same
 * two rates and leave the interpolation to convert. One goes through a temporary block back into
 * the caller's storage, the other fills a new interleaved block channel by channel. Equal rates
 * skip the interpolation.
 */
#include "filters/qwxResample.h"

#include <cmath>
#include <cstring>
#include <new>

#include "qwxMessage/qwxLog.h"

// The length is truncated: 100 samples from 44100 Hz to 48000 Hz give 108.84, so 108.
template <typename T, int k>
int qwxResample<T, k>::convertedLength(int count) const {
    if (count <= 0) return 0;
    if (!(sourceRate > 0.0f) || !(targetRate > 0.0f) || !std::isfinite(sourceRate) || !std::isfinite(targetRate))
        return -1;
    const float ratio = targetRate / sourceRate;
    const float length = float(count) * ratio;
    // Tested in float before the cast, since converting an infinite or too large value to int is
    // undefined; the negated forms also catch NaN and a ratio that underflowed to 0.
    if (!(ratio > 0.0f) || !(length < float(maxSamples + 1))) return -1;
    return int(length);
}

// Needs a count of at least 1, because the clamp in at has no valid index for an empty block.
template <typename T, int k>
void qwxResample<T, k>::convert(const T* in, int stride, int count, T* out, int outStride, int newLength,
                                float step) {
    const int last = count - 1;
    for (int i = 0; i < newLength; ++i) {
        // With step 0.5, output 3 lies at 1.5: n is 1, x is 0.5 and samples -1 to 4 are wanted,
        // where -1 is clamped to 0.
        const float pos = float(i) * step;
        const float fl = std::floor(pos);
        const int n = int(fl);
        const double x = double(pos - fl);
        auto at = [&](int j) -> double {
            j = j < 0 ? 0 : (j > last ? last : j);
            return double(in[size_t(j) * size_t(stride)]);
        };
        // The weights of each term add up to 0, so they are applied to the samples'
        // distances from y0: a constant then gives exactly 0 in every term and comes
        // out unchanged, which the plain weighted sums miss by rounding in double.
        const double y0 = at(n);
        const double dm2 = at(n - 2) - y0, dm1 = at(n - 1) - y0, d1 = at(n + 1) - y0, d2 = at(n + 2) - y0,
                     d3 = at(n + 3) - y0;
        const double c1 = 16 * (d1 - dm1) + 2 * (dm2 - d2);
        const double c2 = 16 * (dm1 + d1) - dm2 - d2;
        const double c3 = 66 * d1 - 33 * d2 + 39 * dm1 + 7 * d3 - 9 * dm2;
        const double c4 = 13 * dm2 - 64 * dm1 - 124 * d1 + 61 * d2 - 12 * d3;
        const double c5 = 5 * (d3 - dm2) + 25 * (dm1 - d2) + 50 * d1;
        // At x = 0 this yields y0; towards x = 1 the terms add up to 24 d1, which the factor of
        // about 1/24 turns into the next sample, so neighbouring segments join.
        out[size_t(i) * size_t(outStride)] =
            T(y0 + (0.04166666666 * x) * (c1 + x * (c2 + x * (c3 + x * (c4 + x * c5)))));
    }
}

template <typename T, int k>
void qwxResample<T, k>::resampleBlock(qwxSafeStorage<T>& storage, int count, int& newCount) {
    if (count < 0 || count > storage.capacity()) {
        TKLLOG(TKL_LOG_ERROR, "Resampler: %d samples asked of a block of %d", count, storage.capacity());
        newCount = 0;
        return;
    }
    // Set first, so that a later failure reports the unconverted count.
    newCount = count;
    if (count == 0 || sourceRate == targetRate) return;
    const int length = convertedLength(count);
    if (length < 0) {
        TKLLOG(TKL_LOG_ERROR, "Resampler: cannot convert %d samples from %g Hz to %g Hz", count,
               double(sourceRate), double(targetRate));
        return;
    }
    T* temp = new (std::nothrow) T[size_t(length) + 1];
    if (!temp) {
        TKLLOG(TKL_LOG_ERROR, "Resampler: no memory for %d samples", length);
        return;
    }
    const float step = 1.0f / (targetRate / sourceRate);
    // Converted into temp before enlarging, so no unread sample is overwritten and nothing depends
    // on enlarge keeping the contents.
    convert(storage.data(), 1, count, temp, 1, length, step);
    if (storage.capacity() < length && !storage.enlarge(length)) {
        TKLLOG(TKL_LOG_ERROR, "Resampler: no memory for %d samples", length);
        delete[] temp;
        return;
    }
    if (length > 0) std::memcpy(static_cast<void*>(storage.data()), temp, size_t(length) * sizeof(T));
    delete[] temp;
    newCount = length;
}

template <typename T, int k>
T* qwxResample<T, k>::resampleBlock(T* data, int frames, int channels, int& newFrames, bool freeInput) {
    newFrames = 0;
    T* result = nullptr;
    const bool usable = frames >= 0 && channels >= 1 && (data || frames == 0) &&
                        size_t(frames) * size_t(channels) <= size_t(maxSamples);
    if (!usable) {
        TKLLOG(TKL_LOG_ERROR, "Resampler: unusable block of %d frames of %d channels", frames, channels);
    } else {
        bool copy = sourceRate == targetRate;
        int length = frames;
        if (!copy) {
            length = convertedLength(frames);
            // convertedLength judges one channel; the limit covers all channels together.
            if (length >= 0 && size_t(length) * size_t(channels) > size_t(maxSamples)) length = -1;
            if (length < 0) {
                // Keep the data as it is rather than lose it.
                TKLLOG(TKL_LOG_ERROR, "Resampler: cannot convert %d frames from %g Hz to %g Hz", frames,
                       double(sourceRate), double(targetRate));
                copy = true;
                length = frames;
            }
        }
        {
            const size_t total = size_t(length) * size_t(channels);
            // At least one element, so an empty result still differs from the null of a failure.
            result = new (std::nothrow) T[total ? total : 1];
            if (!result) {
                TKLLOG(TKL_LOG_ERROR, "Resampler: no memory for %d frames", length);
            } else if (copy) {
                if (total) std::memcpy(static_cast<void*>(result), data, total * sizeof(T));
                newFrames = frames;
            } else {
                const float step = 1.0f / (targetRate / sourceRate);
                for (int c = 0; c < channels && frames > 0; ++c)
                    convert(data + c, channels, frames, result + c, channels, length, step);
                newFrames = length;
            }
        }
    }
    // Also reached after a failure: with freeInput the input is gone even when null is returned.
    if (freeInput && data) delete[] data;
    return result;
}

template class qwxResample<float, 0>;
template class qwxResample<double, 1>;

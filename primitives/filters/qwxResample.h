// Whole-block sample-rate conversion of impulse responses with a 6-point, 5th-order
// interpolating polynomial (no anti-alias filter in front).
#pragma once

#include "qwxStorage/qwxSafeStorage.h"

template <typename T, int k>
class qwxResample {
public:
    // Longest converted block, in samples over all channels; longer results are
    // refused so that a rate taken from a file cannot size an absurd allocation.
    static constexpr int maxSamples = 1 << 25;

    virtual ~qwxResample() {}

    // Converts the first count samples in place; newCount receives the converted length.
    void resampleBlock(qwxSafeStorage<T>& storage, int count, int& newCount);

    // Converts an interleaved block into a new block (new[]) that the caller releases
    // with delete[]; with freeInput the input block (new[]) is released with delete[].
    // Rates that cannot be converted give a copy; returns null, with newFrames 0, when
    // frames or channels are unusable or memory runs out.
    T* resampleBlock(T* data, int frames, int channels, int& newFrames, bool freeInput);

    float sourceRate = 44100.0f;
    float targetRate = 44100.0f;

    // Converted length for count input samples, or -1 when the rates or the result
    // are unusable (rates not positive and finite, result above maxSamples).
    int convertedLength(int count) const;

    // One channel: in[stride * j] for j < count into out[outStride * i] for i < newLength.
    static void convert(const T* in, int stride, int count, T* out, int outStride, int newLength, float step);
};

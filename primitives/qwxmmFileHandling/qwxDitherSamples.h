// Conversion of interleaved samples between the file layer's twenty sample
// formats, always through single-precision float with full scale at -1 .. 1.
#pragma once

enum {
    QWX_SAMPLE_UINT8 = 1,
    QWX_SAMPLE_INT8 = 2,
    QWX_SAMPLE_INT16 = 3,
    QWX_SAMPLE_INT16_SWAPPED = 4,
    QWX_SAMPLE_INT20 = 5,
    QWX_SAMPLE_INT20_SWAPPED = 6,
    QWX_SAMPLE_INT22 = 7,
    QWX_SAMPLE_INT22_SWAPPED = 8,
    QWX_SAMPLE_INT24 = 9,
    QWX_SAMPLE_INT24_SWAPPED = 10,
    QWX_SAMPLE_INT32 = 11,
    QWX_SAMPLE_INT32_SWAPPED = 12,
    QWX_SAMPLE_FLOAT32 = 13,
    QWX_SAMPLE_FLOAT32_SWAPPED = 14,
    QWX_SAMPLE_FLOAT32_2POW23 = 15,
    QWX_SAMPLE_FLOAT32_2POW23_SWAPPED = 16,
    QWX_SAMPLE_FLOAT32_32767 = 17,
    QWX_SAMPLE_FLOAT32_32767_SWAPPED = 18,
    QWX_SAMPLE_FLOAT64 = 19,
    QWX_SAMPLE_FLOAT64_SWAPPED = 20
};

class qwxDitherSamples {
public:
    enum { MAX_ERROR_CHANNELS = 24, BLOCK_FRAMES = 128, MAX_CHANNELS = 2 };

    qwxDitherSamples(int sourceFormat, int destinationFormat);
    virtual ~qwxDitherSamples() {}

    bool dither(const void* source, void* target, int frames, int channels);
    bool ditherFunction(const void* source, void* target, int frames, int channels);
    bool truncateSuper(const void* source, float* target, int frames, int channels);
    bool errorDown(const float* source, void* target, int frames, int channels);

    // The error carried into the next sample of a channel by the 8- and 16-bit encoders.
    float carriedError(int channel) const;
    void resetCarriedError();

    static void swapByteStream(void* buffer, int format, int frames, int channels);
    static void swapBetweenNativeStream(void* buffer, int format, int frames, int channels);
    static int getBytesSizeOfSampleFormat(unsigned char format);

    // Scales every half-wave whose peak exceeds full scale down to full scale.
    static bool softClipping(float* samples, int count, int stride);
    static float getMaxValue(const float* samples, int first, int end, int stride);
    static float compressThisSegment(float* samples, int first, int end, float peak, int stride);
    static int findFirstZero(const float* samples, int count, int stride);
    static int findNextZero(const float* samples, int start, int count, int stride);

    // Every 16-bit value's float, indexable by the signed value; built once.
    static void initLUT_int16_flt32();
    static const float* pDitherTruncateInt16ToFlt32;

    int sourceFormat() const { return m_source; }
    int destinationFormat() const { return m_destination; }

private:
    int m_source;
    int m_destination;
    // Each converter carries its own error, so two streams encoded side by side
    // do not feed each other's truncation error.
    float fError[MAX_ERROR_CHANNELS];
};

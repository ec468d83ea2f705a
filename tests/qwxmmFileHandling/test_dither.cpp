/*
 * Checks the sample converter by exact values, by round trips and by what it refuses. decodeOne
 * turns one stored sample into a float, and encode turns a run of floats into stored bytes. Both
 * build a new converter on each call, so no rounding remainder passes from one call to the next;
 * the test of that remainder holds converters of its own. The last tests cover the static helpers
 * for soft clipping and the 16-bit table.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "qwxmmFileHandling/qwxDitherSamples.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives the bytes of a value in the machine's own order, or reversed for the byte-swapped formats.
template <typename T>
Bytes bytesOf(T v, bool swapped = false) {
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &v, sizeof(T));
    if (swapped) std::reverse(b.begin(), b.end());
    return b;
}

float decodeOne(int format, const Bytes& b) {
    qwxDitherSamples c(format, QWX_SAMPLE_FLOAT32);
    // Far outside the range of samples, so a converter that reports success without writing is
    // noticed.
    float out = -99.0f;
    EXPECT_TRUE(c.dither(b.data(), &out, 1, 1)) << "format " << format;
    return out;
}

Bytes encode(int format, const std::vector<float>& in, int channels = 1) {
    qwxDitherSamples c(QWX_SAMPLE_FLOAT32, format);
    Bytes out(in.size() * qwxDitherSamples::getBytesSizeOfSampleFormat((unsigned char)format));
    // dither counts frames, not samples, so the length of the input must be a multiple of the
    // channels.
    EXPECT_TRUE(c.dither(in.data(), out.data(), int(in.size()) / channels, channels)) << "format " << format;
    return out;
}

int16_t int16At(const Bytes& b, size_t i) {
    int16_t v;
    // Copied, because the byte buffer promises no alignment for int16_t.
    std::memcpy(&v, b.data() + 2 * i, 2);
    return v;
}

TEST(qwxDitherSamples, DecodesKnownSamples) {
    // The divisors differ by format: 16-bit divides by 32767, so -32768 comes out just below -1,
    // while 8-bit and 24-bit divide by 128 and 8388608, so their highest value stays just short of
    // 1. Formats 15 to 18 are floats on an integer scale: 4194304 / 8388608 and 16383.5 / 32767
    // both give 0.5.
    struct Case {
        int format;
        Bytes bytes;
        float expected;
    } cases[] = {
        // Unsigned 8-bit is centred on 128.
        {1, {128}, 0.0f},
        {1, {255}, 127.0f / 128.0f},
        {1, {0}, -1.0f},
        {2, {0x80}, -1.0f},
        {2, {0x40}, 0.5f},
        {3, {0xFF, 0x7F}, 1.0f},
        {3, {0x00, 0x80}, -32768.0f / 32767.0f},
        {3, {0x00, 0x00}, 0.0f},
        {4, {0x7F, 0xFF}, 1.0f},
        {4, {0x80, 0x00}, -32768.0f / 32767.0f},
        {5, {0x00, 0x00, 0x40}, 0.5f},
        {7, {0x00, 0x00, 0xC0}, -0.5f},
        {9, {0x00, 0x00, 0x80}, -1.0f},
        {9, {0x00, 0x00, 0x40}, 0.5f},
        {9, {0x01, 0x00, 0x00}, 1.0f / 8388608.0f},
        {10, {0x40, 0x00, 0x00}, 0.5f},
        {11, {0x00, 0x00, 0x00, 0x40}, 0.5f},
        {12, {0xC0, 0x00, 0x00, 0x00}, -0.5f},
        {13, bytesOf(0.25f), 0.25f},
        {14, bytesOf(0.25f, true), 0.25f},
        {15, bytesOf(4194304.0f), 0.5f},
        {16, bytesOf(-4194304.0f, true), -0.5f},
        {17, bytesOf(16383.5f), 0.5f},
        {18, bytesOf(32767.0f, true), 1.0f},
        {19, bytesOf(0.5), 0.5f},
        {20, bytesOf(-0.125, true), -0.125f},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeOne(c.format, c.bytes), c.expected) << "format " << c.format;
}

// Full scale of each format's least significant step, for the round trip below.
float stepOf(int format) {
    switch (format) {
        case 1: case 2: return 1.0f / 128.0f;
        case 3: case 4: return 1.0f / 32767.0f;
        case 5: case 6: case 7: case 8: case 9: case 10: return 1.0f / 8388608.0f;
        // A float carries only 24 significant bits, so a 32-bit sample cannot come back exactly.
        // 256 steps of 2^-31 make 2^-23, the step of a 24-bit sample.
        case 11: case 12: return 1.0f / 2147483648.0f * 256.0f;
        // A float passes through a double unchanged, so no difference is allowed.
        case 19: case 20: return 0.0f;
        default: return 1e-7f;
    }
}

TEST(qwxDitherSamples, EveryFormatRoundTripsInBlocks) {
    // 300 stereo frames cross the 128-frame blocks of the conversion.
    const int frames = 300;
    std::vector<float> in(frames * 2);
    // Peaks at 0.9, below the level where the encoders clip. The factor flips every other sample,
    // so the two channels differ and a mix-up would show.
    for (int i = 0; i < frames * 2; ++i) in[i] = 0.9f * std::sin(0.05f * i) * (i % 2 ? -1.0f : 1.0f);

    for (int format = 1; format <= 20; ++format) {
        // This format can be read but not written.
        if (format == QWX_SAMPLE_FLOAT32_SWAPPED) continue;
        const Bytes stored = encode(format, in, 2);
        qwxDitherSamples back(format, QWX_SAMPLE_FLOAT32);
        std::vector<float> out(in.size(), -9.0f);
        ASSERT_TRUE(back.dither(stored.data(), out.data(), frames, 2));
        // Error feedback with truncation toward zero stays within two steps of the input.
        const float tol = stepOf(format) * (format <= 4 ? 2.0f : 1.01f);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out[i], in[i], tol) << "format " << format << " sample " << i;
    }

    // Byte-swapped codes store exactly the reversed bytes of their native twin.
    for (int format = 3; format <= 19; format += 2) {
        if (format == QWX_SAMPLE_FLOAT32) continue;
        Bytes native = encode(format, in, 2);
        qwxDitherSamples::swapByteStream(native.data(), format, frames, 2);
        EXPECT_EQ(native, encode(format + 1, in, 2)) << "format " << format + 1;
    }
}

TEST(qwxDitherSamples, EncodersClampAndNeverWrap) {
    const std::vector<float> in = {2.0f, -2.0f, 1.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity()};
    const Bytes u8 = encode(1, in);
    // Unsigned 8-bit has its silence at 128, and that is where NaN goes; infinity is clipped like
    // any value that is too large.
    EXPECT_EQ(u8, (Bytes{255, 0, 255, 0, 128, 255}));
    const Bytes s8 = encode(2, in);
    EXPECT_EQ(s8, (Bytes{127, 0x81, 127, 0x81, 0, 127}));
    const Bytes s16 = encode(3, in);
    // Full scale is stored as 32766 in both directions, so even a clipped sample stays one step
    // inside the range.
    const int16_t e16[] = {32766, -32766, 32766, -32766, 0, 32766};
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(int16At(s16, i), e16[i]) << i;

    // The 32-bit limit is 0.99 of full scale, so 1, 2 and infinity all give the same value. The
    // factor also keeps the conversion to int32_t in range, as 2147483648 itself would not fit.
    const int32_t top = int32_t(0.99f * 2147483648.0f);
    const Bytes s32 = encode(11, in);
    const int32_t e32[] = {top, -top, top, -top, 0, top};
    for (size_t i = 0; i < in.size(); ++i) {
        int32_t v;
        std::memcpy(&v, s32.data() + 4 * i, 4);
        EXPECT_EQ(v, e32[i]) << i;
    }
    const Bytes s24 = encode(9, {1.0f, -1.0f});
    const uint32_t t = uint32_t(top);
    // A 24-bit sample is the upper three bytes of the 32-bit result, lowest first; the bottom byte
    // is dropped.
    EXPECT_EQ(s24, (Bytes{(unsigned char)(t >> 8), (unsigned char)(t >> 16), (unsigned char)(t >> 24),
                          (unsigned char)(-top >> 8), (unsigned char)(-top >> 16), (unsigned char)(-top >> 24)}));

    // A clipped sample carries no error: the silence after it stays silent.
    const Bytes after = encode(3, {2.0f, 0.0f, 0.0f});
    EXPECT_EQ(int16At(after, 1), 0);
    EXPECT_EQ(int16At(after, 2), 0);
}

TEST(qwxDitherSamples, ErrorFeedbackCarriesRemainderPerChannelAndPerObject) {
    // Half a step of 16-bit. The first sample truncates to 0 and leaves 0.5; the second makes 0.5
    // + 0.5 = 1 and leaves nothing, so the output runs 0, 1, 0, 1.
    const float half = 0.5f / 32767.0f;
    std::vector<float> run(8, half);
    const Bytes once = encode(3, run);
    for (size_t i = 0; i < run.size(); ++i) EXPECT_EQ(int16At(once, i), i % 2 ? 1 : 0) << i;

    // Stereo: each channel carries its own remainder.
    std::vector<float> stereo;
    for (int f = 0; f < 4; ++f) {
        stereo.push_back(half);
        stereo.push_back(-half);
    }
    const Bytes st = encode(3, stereo, 2);
    // Left runs 0, 1, 0, 1 and right 0, -1, 0, -1. With one remainder for both channels the halves
    // would cancel and every sample would be 0.
    const int16_t expectSt[] = {0, 0, 1, -1, 0, 0, 1, -1};
    for (size_t i = 0; i < stereo.size(); ++i) EXPECT_EQ(int16At(st, i), expectSt[i]) << i;

    // The remainder carries into the same object's next call, and only there.
    qwxDitherSamples a(QWX_SAMPLE_FLOAT32, QWX_SAMPLE_INT16);
    qwxDitherSamples b(QWX_SAMPLE_FLOAT32, QWX_SAMPLE_INT16);
    int16_t out = -5;
    ASSERT_TRUE(a.dither(&half, &out, 1, 1));
    EXPECT_EQ(out, 0);
    EXPECT_FLOAT_EQ(a.carriedError(0), 0.5f);
    // The call on b falls between two calls on a: b starts at zero error, and a must still hold
    // its 0.5 afterwards.
    ASSERT_TRUE(b.dither(&half, &out, 1, 1));
    EXPECT_EQ(out, 0) << "a second converter starts from its own zero error";
    ASSERT_TRUE(a.dither(&half, &out, 1, 1));
    EXPECT_EQ(out, 1);
    EXPECT_FLOAT_EQ(b.carriedError(0), 0.5f);

    // The same for unsigned 8-bit around its centre.
    const Bytes u8 = encode(1, std::vector<float>(4, 0.5f / 128.0f));
    EXPECT_EQ(u8, (Bytes{128, 129, 128, 129}));
}

TEST(qwxDitherSamples, RefusesWhatItCannotConvert) {
    float in[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    // Stays zero through all the refused calls, which the loop below checks: a refusal must not
    // write part of the output.
    unsigned char out[48] = {0};
    EXPECT_FALSE(qwxDitherSamples(13, 14).dither(in, out, 1, 1)) << "swapped float cannot be written";
    // Valid format codes run from 1 to 20, so 0 and 21 are the nearest wrong ones on either side.
    EXPECT_FALSE(qwxDitherSamples(13, 0).dither(in, out, 1, 1));
    EXPECT_FALSE(qwxDitherSamples(13, 21).dither(in, out, 1, 1));
    EXPECT_FALSE(qwxDitherSamples(0, 13).dither(in, out, 1, 1));
    EXPECT_FALSE(qwxDitherSamples(13, 3).dither(in, out, 2, 3)) << "more than two channels";
    for (unsigned char b : out) EXPECT_EQ(b, 0);
    // Zero frames is a success with nothing to do, not a refusal.
    EXPECT_TRUE(qwxDitherSamples(13, 3).dither(in, out, 0, 1));
    EXPECT_FALSE(qwxDitherSamples(13, 13).errorDown(in, out, 1, 1));

    // Identical formats: a copy, and nothing at all in place.
    float same[3] = {1.5f, -2.0f, 0.25f};
    EXPECT_TRUE(qwxDitherSamples(13, 13).dither(same, same, 3, 1));
    EXPECT_EQ(same[1], -2.0f);
    float copy[3] = {0};
    EXPECT_TRUE(qwxDitherSamples(13, 13).dither(same, copy, 3, 1));
    EXPECT_EQ(std::memcmp(same, copy, sizeof copy), 0);

    // An unknown format has size 1, not 0, so the size cannot be used to tell whether a format is
    // valid.
    EXPECT_EQ(qwxDitherSamples::getBytesSizeOfSampleFormat(0), 1);
    EXPECT_EQ(qwxDitherSamples::getBytesSizeOfSampleFormat(21), 1);
    EXPECT_EQ(qwxDitherSamples::getBytesSizeOfSampleFormat(10), 3);
    EXPECT_EQ(qwxDitherSamples::getBytesSizeOfSampleFormat(18), 4);
    EXPECT_EQ(qwxDitherSamples::getBytesSizeOfSampleFormat(20), 8);
}

TEST(qwxDitherSamples, SoftClippingScalesHalfWavesAbovefullScale) {
    float s[] = {0, 1.5f, 2, 1.5f, 0.5f, -1, -2, -1, 0.5f};
    // Each stretch between sign changes is divided by its own peak if that is above 1. The first
    // peaks at 2, so 1.5 becomes 0.75; the negative one is halved too; the last 0.5 is a stretch
    // of its own and stays.
    const float expected[] = {0, 0.75f, 1, 0.75f, 0.25f, -0.5f, -1, -0.5f, 0.5f};
    EXPECT_TRUE(qwxDitherSamples::softClipping(s, 9, 1));
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(s[i], expected[i]) << i;

    // One channel of an interleaved pair; the other is not touched.
    float st[] = {0, 9, 3, 9, 0.5f, 9, -0.5f, 9, 0, 9};
    EXPECT_TRUE(qwxDitherSamples::softClipping(st, 5, 2));
    const float expectedSt[] = {0, 9, 1, 9, 0.5f / 3, 9, -0.5f, 9, 0, 9};
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(st[i], expectedSt[i]) << i;

    float quiet[] = {0.5f, -1.0f, 1.0f, 0.0f};
    // Exactly 1 or -1 is not over full scale, so nothing is scaled and the result is false.
    EXPECT_FALSE(qwxDitherSamples::softClipping(quiet, 4, 1));
    EXPECT_EQ(quiet[1], -1.0f);

    const float seg[] = {2, 1, -1, 0};
    // A change of sign counts as a zero: the answer is index 2, where 1 is followed by -1, and not
    // the true zero at 3. From index 3 nothing follows, which gives -1.
    EXPECT_EQ(qwxDitherSamples::findFirstZero(seg, 4, 1), 2);
    EXPECT_EQ(qwxDitherSamples::findNextZero(seg, 2, 4, 1), 3);
    EXPECT_EQ(qwxDitherSamples::findNextZero(seg, 3, 4, 1), -1);
    EXPECT_EQ(qwxDitherSamples::getMaxValue(seg, 0, 3, 1), 2.0f);
    // Start and end are equal, so the range is empty and its maximum is 0.
    EXPECT_EQ(qwxDitherSamples::getMaxValue(seg, 2, 2, 1), 0.0f);
}

TEST(qwxDitherSamples, Int16TableHoldsEveryValue) {
    qwxDitherSamples::initLUT_int16_flt32();
    const float* lut = qwxDitherSamples::pDitherTruncateInt16ToFlt32;
    ASSERT_NE(lut, nullptr);
    // A second call must keep the table in place, or pointers taken earlier would no longer match.
    qwxDitherSamples::initLUT_int16_flt32();
    EXPECT_EQ(lut, qwxDitherSamples::pDitherTruncateInt16ToFlt32);
    for (int v = -32768; v <= 32767; v += 7) {
        const int16_t s = int16_t(v);
        // The pointer is set to the middle of the table, so the signed sample itself is the index,
        // down to -32768.
        ASSERT_EQ(lut[v], decodeOne(3, bytesOf(s))) << v;
    }
    // The loop steps by 7 from -32768 and ends at 32766, passing over both 0 and 32767, so these
    // two are checked by hand.
    EXPECT_EQ(lut[32767], 1.0f);
    EXPECT_EQ(lut[0], 0.0f);
}

}  // namespace

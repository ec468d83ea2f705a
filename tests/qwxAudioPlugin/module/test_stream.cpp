// Stream operations of the module base: the fade-ins, the offline entry, the
// decimator by two, the four-fold upsampler and the multiply.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "ModuleTestSupport.h"
#include "tests/support/Precisions.h"

using namespace moduletest;

namespace {

// Amplitude of the frequency f (cycles per sample) in x[from, to), by correlation.
template <typename S>
double amplitudeAt(const S* x, int from, int to, double f) {
    std::complex<double> acc = 0;
    for (int n = from; n < to; ++n) acc += double(x[n]) * std::polar(1.0, -2 * M_PI * f * n);
    return 2 * std::abs(acc) / (to - from);
}

}  // namespace

template <typename P>
class StreamTest : public ::testing::Test {
protected:
    using Sample = typename P::Sample;
    static constexpr int Quality = P::k;
    Rig<Sample, Quality> rig;
    Recorder<Sample, Quality> module{&rig.engine};

    // Runs the input fade over `total` samples of ones in blocks of `block`;
    // returns channel 0.
    std::vector<Sample> fadeOnes(int total, int block, int channelCount, std::vector<Sample>* right = nullptr) {
        std::vector<Sample> left;
        qwxSafeStorage<Sample> ch[2];
        for (int done = 0; done < total; done += block) {
            const int n = std::min(block, total - done);
            ch[0].enlarge(n);
            ch[1].enlarge(n);
            for (int i = 0; i < n; ++i) ch[0][i] = ch[1][i] = 1;
            module.fadeInStreamIfNeeded(ch, n, channelCount, true);
            for (int i = 0; i < n; ++i) {
                left.push_back(ch[0][i]);
                if (right) right->push_back(ch[1][i]);
            }
        }
        return left;
    }
};

using Instances = vlxtest::BothPrecisions;
TYPED_TEST_SUITE(StreamTest, Instances);

// The gain climbs by 1000 / (rate * 100) per sample, summed in the sample type,
// and the first sample it reaches 1 at is left alone, as is everything after.
TYPED_TEST(StreamTest, FadeIsSampleExactAndEndsAfterATenthOfASecond) {
    using T = typename TestFixture::Sample;
    this->module.prepare();
    const T rate = T(this->module.getSampleRate());
    const int length = int(std::lround(double(rate) / 10));  // 4410 or 17640
    const std::vector<T> out = this->fadeOnes(length + 100, length + 100, 1);

    const T step = T(1000) / (rate * T(100));
    T gain = 0;
    int end = -1;
    for (int i = 0; i < int(out.size()); ++i) {
        gain += step;
        if (gain >= T(1)) {
            end = i;
            break;
        }
        ASSERT_EQ(out[i], gain) << i;
    }
    // Rounding of the running sum may keep it below 1 for one more sample.
    EXPECT_TRUE(end == length - 1 || end == length) << end;
    for (int i = end; i < int(out.size()); ++i) ASSERT_EQ(out[i], T(1)) << i;
    EXPECT_NEAR(double(out[0]), 1.0 / length, 1e-9);
    EXPECT_FALSE(this->module.inputFadeArmed);
    EXPECT_TRUE(this->module.outputFadeArmed);
    EXPECT_EQ(this->module.outputFadeGain, T(0));
}

TYPED_TEST(StreamTest, FadeRunsOnAcrossBlocks) {
    using T = typename TestFixture::Sample;
    this->module.prepare();
    const std::vector<T> whole = this->fadeOnes(20000, 20000, 1);
    this->module.unprepare();
    this->module.prepare();
    const std::vector<T> blocks = this->fadeOnes(20000, 1000, 1);
    EXPECT_EQ(whole, blocks);
}

TYPED_TEST(StreamTest, FadeChannels) {
    using T = typename TestFixture::Sample;
    this->module.prepare();
    std::vector<T> right;
    const std::vector<T> left = this->fadeOnes(300, 300, 1, &right);
    EXPECT_LT(left[10], T(1));
    EXPECT_EQ(right[10], T(1));  // mono: channel 1 untouched

    this->module.unprepare();
    this->module.prepare();
    right.clear();
    const std::vector<T> l2 = this->fadeOnes(300, 300, 2, &right);
    EXPECT_EQ(l2, right);
    EXPECT_LT(l2[299], T(1));

    // Other channel counts leave the samples while the gain climbs.
    this->module.unprepare();
    this->module.prepare();
    const std::vector<T> l3 = this->fadeOnes(300, 300, 3);
    for (T v : l3) EXPECT_EQ(v, T(1));
    EXPECT_GT(this->module.inputFadeGain, T(0));
}

TYPED_TEST(StreamTest, OutputFadeIsSeparate) {
    using T = typename TestFixture::Sample;
    this->module.prepare();
    qwxSafeStorage<T> ch[2];
    ch[0].enlarge(64);
    ch[1].enlarge(64);
    this->module.fadeInStreamIfNeeded(ch, 64, 2, false);
    EXPECT_GT(this->module.outputFadeGain, T(0));
    EXPECT_EQ(this->module.inputFadeGain, T(0));
}

TYPED_TEST(StreamTest, OfflineEntryRunsTheModuleInBothSampleTypes) {
    auto& m = this->module;
    m.enabled = false;  // switched off and unprepared: it still processes
    float l32[5] = {1, 2, 3, 4, 0.1f};
    float r32[5] = {-1, -2, -3, -4, -0.1f};
    float* c32[2] = {l32, r32};
    m.processSamples32bit(c32, 5, 2);
    EXPECT_EQ(m.processed, 1);
    EXPECT_EQ(m.lastChannels, 2);
    EXPECT_EQ(l32[3], 8.0f);
    EXPECT_EQ(r32[4], -0.2f);

    double l64[3] = {0.5, 1e-3, 3};
    double* c64[1] = {l64};
    m.processSamples64bit(c64, 3, 1);
    EXPECT_EQ(m.lastChannels, 1);
    EXPECT_EQ(l64[0], 1.0);
    // The float engine computes in float.
    const double expected = TestFixture::Quality == 0 ? double(float(1e-3) * 2.0f) : 2e-3;
    EXPECT_EQ(l64[1], expected);
    EXPECT_EQ(this->rig.engine.getSkipProcessingCount(), 0);
    EXPECT_GE(m.offlineBuffers[1].capacity(), 5);
}

// After preparation a zero is held back, so the first output pairs it with the
// first input; a leftover sample waits for the next call.
TYPED_TEST(StreamTest, SampleDown2Counts) {
    using T = typename TestFixture::Sample;
    auto& m = this->module;
    m.prepare();
    std::vector<T> x(8, T(1));
    EXPECT_EQ(m.sampleDown2(x.data(), 8, 0), 4);
    EXPECT_TRUE(m.downPendingValid[0]);
    EXPECT_EQ(m.sampleDown2(x.data(), 8, 0), 4);
    EXPECT_TRUE(m.downPendingValid[0]);
    EXPECT_EQ(m.sampleDown2(x.data(), 7, 0), 4);
    EXPECT_FALSE(m.downPendingValid[0]);
    EXPECT_EQ(m.sampleDown2(x.data(), 7, 0), 3);
    EXPECT_TRUE(m.downPendingValid[0]);
    EXPECT_EQ(m.sampleDown2(x.data(), 0, 0), 0);
    EXPECT_TRUE(m.downPendingValid[0]);
    EXPECT_TRUE(m.downPendingValid[1]);  // the other channel is its own stream
}

TYPED_TEST(StreamTest, SampleDown2IsOneStreamWhateverTheBlocks) {
    using T = typename TestFixture::Sample;
    auto& m = this->module;
    const int total = 1000;
    std::vector<T> input(total);
    for (int i = 0; i < total; ++i) input[i] = T(std::sin(0.05 * i) + 0.3 * std::cos(1.3 * i));

    // Reference: the same half-band filter on the stream 0, x0, x1, ... in pairs.
    qwxcHalfBandFilter<T, TestFixture::Quality> hb;
    hb.reset(4, false);
    std::vector<T> stream(1, T(0));
    stream.insert(stream.end(), input.begin(), input.end());
    std::vector<T> expected;
    for (size_t i = 0; i + 1 < stream.size(); i += 2) {
        const T a = hb.process(stream[i], 1);
        const T b = hb.process(stream[i + 1], 1);
        expected.push_back(T(0.5) * (a + b));
    }

    m.prepare();
    std::vector<T> got;
    const int splits[] = {1, 13, 64, 256, 7, 2};
    int done = 0;
    for (int s = 0; done < total; s = (s + 1) % 6) {
        const int n = std::min(splits[s], total - done);
        std::vector<T> block(input.begin() + done, input.begin() + done + n);
        const int out = m.sampleDown2(block.data(), n, 1);
        got.insert(got.end(), block.begin(), block.begin() + out);
        done += n;
    }
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << i;
}

// Half the rate: a low tone passes, one above the new Nyquist is rejected.
TYPED_TEST(StreamTest, SampleDown2Response) {
    using T = typename TestFixture::Sample;
    auto& m = this->module;
    const int n = 8192;
    for (double f : {0.02, 0.4}) {
        m.unprepare();
        m.prepare();
        std::vector<T> x(n);
        for (int i = 0; i < n; ++i) x[i] = T(std::sin(2 * M_PI * f * i));
        const int h = m.sampleDown2(x.data(), n, 0);
        ASSERT_EQ(h, n / 2);
        // At half the rate the tone is at 2f, folded for f above 0.25.
        const double g = amplitudeAt(x.data(), 512, h, f < 0.25 ? 2 * f : 1 - 2 * f);
        if (f < 0.25)
            EXPECT_NEAR(g, 1.0, 0.01);
        else
            EXPECT_LT(20 * std::log10(g), -30.0);
    }
}

// The four-fold upsampler of the real-time module: length, unity at 0 Hz, a tone
// kept, its images removed.
TEST(Upsample, ConstantEqualToTheLastSampleStaysConstant) {
    Rig<float, 0> rig;
    Recorder<float, 0> m(&rig.engine);
    m.prepare();
    m.upsampleLast[0] = 0.5f;
    std::vector<float> x(4 * 512, 0.0f);
    for (int i = 0; i < 512; ++i) x[i] = 0.5f;
    EXPECT_EQ(m.upsampleInternalData(x.data(), 512, 0), 2048);
    for (int i = 1024; i < 2048; ++i) ASSERT_NEAR(x[i], 0.5f, 1e-5f) << i;
    EXPECT_EQ(m.upsampleLast[0], 0.5f);
    EXPECT_EQ(m.upsampleLast[1], 0.0f);
}

TEST(Upsample, FirstValuesAreTheInterpolatedRampThroughTheFilters) {
    Rig<float, 0> rig;
    Recorder<float, 0> m(&rig.engine);
    m.prepare();
    m.upsampleLast[1] = 1.0f;
    float x[8] = {3.0f, 5.0f};
    m.upsampleInternalData(x, 2, 1);
    // Linear steps from 1 to 3, then 3 to 5, before the two low-pass sections.
    const double ramp[8] = {1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};
    but8pole025 f1, f2;
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(x[i], float(f2.process(f1.process(ramp[i], 1), 1))) << i;
    EXPECT_EQ(m.upsampleLast[1], 5.0f);
}

TEST(Upsample, ImagesOfATone) {
    Rig<float, 0> rig;
    Recorder<float, 0> m(&rig.engine);
    m.prepare();
    const int n = 2048;
    const double f = 0.1;  // cycles per host sample
    std::vector<float> x(4 * n);
    for (int i = 0; i < n; ++i) x[i] = float(std::sin(2 * M_PI * f * i));
    // In blocks: the upsampler carries its state across calls.
    std::vector<float> out;
    for (int b = 0; b < n; b += 256) {
        std::vector<float> blk(4 * 256);
        std::copy(x.begin() + b, x.begin() + b + 256, blk.begin());
        m.upsampleInternalData(blk.data(), 256, 0);
        out.insert(out.end(), blk.begin(), blk.end());
    }
    const double tone = amplitudeAt(out.data(), 1024, 4 * n, f / 4);
    const double image = amplitudeAt(out.data(), 1024, 4 * n, (1 - f) / 4);
    EXPECT_NEAR(tone, 1.0, 0.05);
    EXPECT_LT(20 * std::log10(image), -70.0);
}

TEST(Multiply, EveryAlignmentAndTail) {
    Rig<double, 1> rig;
    Recorder<double, 1> m(&rig.engine);
    alignas(32) double buf[40];
    for (int offset = 0; offset < 3; ++offset) {
        for (int count : {0, 1, 7, 8, 9, 17, 37}) {
            for (int i = 0; i < 40; ++i) buf[i] = i + 1;
            m.multiply(buf + offset, count, -2.5);
            for (int i = 0; i < 40; ++i) {
                const bool inside = i >= offset && i < offset + count;
                ASSERT_EQ(buf[i], inside ? (i + 1) * -2.5 : i + 1) << offset << " " << count << " " << i;
            }
        }
    }
}

// Partitioned convolver streaming: against a direct convolution, latencies of both
// paths, half rate, layout changes, silencing, and no allocation while streaming.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "ConvTestSupport.h"
#include "FFTHelpers.h"
#include "qwxConvolver/qwxcFFTConvolver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Precisions.h"

using namespace convtest;

namespace {

constexpr float kRate = 44100.0f;
// Transform length of the typed tests. The convolver takes input in frames of half this length,
// 256 samples, and the block path delays by the full 512.
constexpr int kN = 512;

// A decaying noise impulse that preparation keeps as it is apart from its level:
// loud first sample, last sample above the end threshold, file rate = run rate.
std::vector<double> testImpulse(int length) {
    std::vector<double> h = noise(length, 99);
    for (int i = 0; i < length; ++i) h[size_t(i)] *= 0.5 * std::exp(-3.0 * double(i) / double(length));
    h[0] = 0.9;
    // The guard keeps a one-sample impulse at 0.9 instead of overwriting its only sample with the
    // quiet tail value.
    if (length > 1) h[size_t(length - 1)] = 0.01;
    return h;
}

// What the convolver should produce for h: the normalised impulse at the rate scale.
std::vector<double> expectedImpulse(const std::vector<double>& h) {
    // At 44100 Hz the rate scale is 0.5. For a single tap of 0.9 the rms is 0.9 as well, so the
    // expected tap is the target level of about 0.00174 times 0.5, or 0.00087.
    const double g = targetRms() / rms(h, int(h.size())) * (22050.0 / double(kRate));
    std::vector<double> out(h);
    for (double& v : out) v *= g;
    return out;
}

template <typename T>
struct Types;
template <>
struct Types<float> {
    using C = qwxcFFTConvolver<float, 0, 9, 512>;
    // Relative to the output's peak, grown with the square root of the partitions summed.
    static double tol(int length) { return 2e-6 * std::sqrt(double(length / 256 + 1)) + 1e-5; }
};
template <>
struct Types<double> {
    using C = qwxcFFTConvolver<double, 1, 9, 512>;
    // For 10000 taps there are 40 partitions, which gives about 6.3e-14 + 2e-14 = 8.3e-14 of the
    // peak. The constant part covers short impulses, where the transform's own rounding dominates.
    static double tol(int length) { return 1e-14 * std::sqrt(double(length / 256 + 1)) + 2e-14; }
};

template <typename T>
class FFTStream : public ::testing::Test {
public:
    using C = typename Types<T>::C;
    // Prepares straight from samples, without a file or settings record. Wet level 10 makes the
    // dry gain exactly 0, so output from process holds the convolution alone, and the active flag
    // must be set for the one-sample path to move at all.
    static std::unique_ptr<C> prepared(const std::vector<double>& h) {
        std::unique_ptr<C> c(new C);
        std::vector<T> s(h.begin(), h.end());
        int frames = int(s.size());
        c->prepare(s.data(), frames, 1, kRate, kRate);
        c->setWetLin10(10.0f);
        c->active = true;
        c->processWet(static_cast<T*>(nullptr), 0, 0, 1);  // lays the FIFOs out
        return c;
    }
};
using SampleTypes = vlxtest::BothSampleTypes;
TYPED_TEST_SUITE(FFTStream, SampleTypes);

// Compares got[n] with want[n - delay] and takes 0 as the reference outside want, so any sound
// before the delay has passed counts as error too. The peak of the reference is handed back
// because the tolerances are relative to it.
double maxError(const std::vector<double>& got, const std::vector<double>& want, int delay, double& peak) {
    double err = 0;
    peak = 0;
    for (size_t n = 0; n < got.size(); ++n) {
        const double ref = n >= size_t(delay) && n - size_t(delay) < want.size() ? want[n - size_t(delay)] : 0.0;
        err = std::max(err, std::fabs(got[n] - ref));
        peak = std::max(peak, std::fabs(ref));
    }
    return err;
}

}  // namespace

TYPED_TEST(FFTStream, MatchesDirectConvolutionForEveryBlockLength) {
    // The lengths sit around the partition edge: 1 and 255 need one partition, 256 and 257 need
    // two, 10000 needs 40 and 132300 needs 517.
    const int lengths[] = {1, 255, 256, 257, 10000, 132300};
    const std::vector<int> blockLengths[] = {{1}, {7}, {64}, {96}, {256}, {1000}, {1, 13, 64, 256, 1000}};
    for (int length : lengths) {
        const std::vector<double> h = testImpulse(length);
        std::vector<double> x = noise(700, 5);
        // 700 samples of noise convolved with the impulse and delayed by 512 end before 512 +
        // length + 700. The padding to 800 therefore lets the block path deliver its whole tail
        // within the compared range.
        x.resize(size_t(kN + length + 800), 0.0);
        const std::vector<double> want = directConvolution(x, expectedImpulse(h), int(x.size()));
        for (const std::vector<int>& blocks : blockLengths) {
            auto c = TestFixture::prepared(h);
            const std::vector<double> y = runBlocks<typename TestFixture::C, TypeParam>(*c, x, blocks);
            double peak = 0;
            const double err = maxError(y, want, kN, peak);
            EXPECT_LE(err, Types<TypeParam>::tol(length) * peak) << "impulse " << length << ", first block " << blocks[0];
        }

        // One-sample path: 3N/2 later, after a fade-in that the leading zeros absorb.
        auto c = TestFixture::prepared(h);
        // The fade-in rises by 0.001 a sample and is complete after 1000, so 1100 leading zeros
        // bring the gain to 1 before the first real sample. The expected delay is then 1100 + 512
        // + 256 = 1868.
        const int lead = 1100;
        std::vector<double> y;
        for (int n = 0; n < lead; ++n) y.push_back(double(c->processWet(TypeParam(0), 0, 1)));
        for (double v : x) y.push_back(double(c->processWet(TypeParam(v), 0, 1)));
        double peak = 0;
        const double err = maxError(y, want, lead + kN + kN / 2, peak);
        EXPECT_LE(err, Types<TypeParam>::tol(length) * peak) << "one-sample path, impulse " << length;
    }
}

TYPED_TEST(FFTStream, MixOfWetAndDry) {
    const std::vector<double> x = noise(3000, 11);
    auto c = TestFixture::prepared(testImpulse(300));
    c->setWetLin10(0.0f);
    std::vector<TypeParam> buf(x.begin(), x.end());
    TypeParam* ch[1] = {buf.data()};
    EXPECT_EQ(c->process(ch, int(buf.size()), 1), 1);
    // With wet 0 the dry signal comes back at once, without the convolver's delay. It passes
    // through single precision even when the samples are double, hence the cast to float in the
    // expected value.
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(buf[i], TypeParam(float(TypeParam(x[i])))) << i;

    // Wet 5: half of each, the sum formed in single precision.
    auto wetOnly = TestFixture::prepared(testImpulse(300));
    const std::vector<double> wet = runBlocks<typename TestFixture::C, TypeParam>(*wetOnly, x, {3000});
    auto mixed = TestFixture::prepared(testImpulse(300));
    mixed->setWetLin10(5.0f);
    std::vector<TypeParam> m(x.begin(), x.end());
    TypeParam* mc[1] = {m.data()};
    mixed->process(mc, int(m.size()), 1);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(m[i], TypeParam(float(TypeParam(wet[i])) * 0.5f + float(TypeParam(x[i])) * 0.5f)) << i;
}

namespace {

// A unit impulse prepared at 44100 Hz: its single tap after normalising and scaling.
template <int L, int N>
void checkLatency() {
    qwxcFFTConvolver<float, 0, L, N> c;
    float one = 1.0f;
    int frames = 1;
    c.prepare(&one, frames, 1, kRate, kRate);
    c.setWetLin10(10.0f);
    c.active = true;
    c.processWet(static_cast<float*>(nullptr), 0, 0, 1);
    // A lone sample is normalised to the target level itself, about 0.00174, and then halved by
    // 22050 / 44100.
    const double tap = double(std::exp(-55.0f / 8.656f)) * 0.5;

    std::vector<double> x(size_t(3 * N), 0.0);
    x[0] = 1.0;
    const std::vector<double> y = runBlocks<decltype(c), float>(c, x, {1, 255, 256, 257, 1000});
    for (int n = 0; n < 3 * N; ++n)
        ASSERT_NEAR(y[size_t(n)], n == N ? tap : 0.0, tap * 1e-5) << "block path, N " << N << " at " << n;

    // The one-sample path needs a convolver of its own, because the first one still holds FIFO
    // contents from the block run.
    qwxcFFTConvolver<float, 0, L, N> s;
    frames = 1;
    s.prepare(&one, frames, 1, kRate, kRate);
    s.setWetLin10(10.0f);
    s.active = true;
    s.processWet(static_cast<float*>(nullptr), 0, 0, 1);
    // 1200 zeros complete the fade-in. They are not a multiple of N/2 for any size tested (1200 =
    // 4 * 256 + 176 for N = 512), so the pulse enters in the middle of a frame and the delay must
    // still be exactly 3N/2.
    for (int n = 0; n < 1200; ++n) s.processWet(0.0f, 0, 1);
    for (int n = 0; n < 3 * N; ++n) {
        const double v = s.processWet(n == 0 ? 1.0f : 0.0f, 0, 1);
        ASSERT_NEAR(v, n == 3 * N / 2 ? tap : 0.0, tap * 1e-5) << "one-sample path, N " << N << " at " << n;
    }
}

}  // namespace

TEST(FFTLatency, BlockPathNAndOneSamplePathThreeHalvesN) {
    checkLatency<7, 128>();
    checkLatency<9, 512>();
    checkLatency<11, 2048>();
    checkLatency<14, 16384>();
}

TEST(FFTLatency, FadeInOfTheOneSamplePath) {
    qwxcFFTConvolver<double, 1, 7, 128> c;
    double one = 1.0;
    int frames = 1;
    c.prepare(&one, frames, 1, kRate, kRate);
    c.processWet(static_cast<double*>(nullptr), 0, 0, 1);
    // An inactive convolver returns 0 and advances neither its position nor its fade, so the fade
    // starts with the first sample after activation and not earlier.
    c.active = false;
    EXPECT_EQ(c.processWet(1.0, 0, 1), 0.0);
    EXPECT_EQ(c.samplePos[0], 0) << "inactive: nothing moves";
    EXPECT_EQ(c.fadeIn[0], 0.0);
    c.active = true;
    c.processWet(1.0, 0, 1);
    EXPECT_EQ(c.fadeIn[0], 0.001);
    for (int i = 1; i < 1000; ++i) c.processWet(0.0, 0, 1);
    // Adding 0.001 a thousand times in double need not land on exactly 1.0, so this check allows a
    // slight overshoot. One more sample must then bring the gain to exactly 1.0.
    EXPECT_GE(c.fadeIn[0], 1.0);
    c.processWet(0.0, 0, 1);
    EXPECT_EQ(c.fadeIn[0], 1.0);
}

TYPED_TEST(FFTStream, HalfRateKeepsBlockLengthsAndIsSplitIndependent) {
    const std::vector<double> h = testImpulse(2000);
    const std::vector<double> x = noise(20000, 3);
    // Each run starts from a new convolver in half-rate mode, with the impulse converted from
    // 44100 to 22050 Hz. Only the splitting of the input differs between runs.
    auto run = [&](const std::vector<int>& blocks) {
        std::unique_ptr<typename TestFixture::C> c(new typename TestFixture::C);
        c->settings.halfRate = true;
        std::vector<TypeParam> s(h.begin(), h.end());
        int frames = int(s.size());
        c->prepare(s.data(), frames, 1, kRate, kRate * 0.5f);
        return runBlocks<typename TestFixture::C, TypeParam>(*c, x, blocks);
    };
    const std::vector<double> whole = run({20000});
    // Odd lengths and single samples cut the input between the two samples that make one at half
    // rate. The results must still be equal bit for bit, so the sampler has to carry its phase and
    // filter state from call to call.
    const std::vector<int> splits[] = {{1}, {3}, {255, 256, 257}, {1, 3, 255, 256, 257, 5000}, {2, 7, 1}};
    for (const auto& s : splits) EXPECT_EQ(run(s), whole) << "first block " << s[0];

    // A pulse comes back 2N input samples later plus the sampler's filter delays.
    std::unique_ptr<typename TestFixture::C> c(new typename TestFixture::C);
    c->settings.halfRate = true;
    TypeParam one = 1;
    // A one-frame impulse is too short for rate conversion, so it stays a single tap and the
    // output peak marks the delay directly.
    int frames = 1;
    c->prepare(&one, frames, 1, kRate, kRate * 0.5f);
    std::vector<double> pulse(3000, 0.0);
    pulse[0] = 1.0;
    const std::vector<double> y = runBlocks<typename TestFixture::C, TypeParam>(*c, pulse, {7, 64, 1});
    const size_t peak = size_t(std::max_element(y.begin(), y.end(), [](double a, double b) {
                                   return std::fabs(a) < std::fabs(b);
                               }) - y.begin());
    // N samples at half rate last 2N = 1024 at the input rate, and up to there the output is
    // exactly zero. The 24 samples allowed beyond that leave room for the filters.
    for (size_t n = 0; n < 2 * kN; ++n) ASSERT_EQ(y[n], 0.0) << n;
    EXPECT_GE(peak, size_t(2 * kN));
    EXPECT_LE(peak, size_t(2 * kN + 24));
}

TYPED_TEST(FFTStream, LayoutChangesAndFifoInvariant) {
    const std::vector<double> x = noise(5000, 8);
    auto c = TestFixture::prepared(testImpulse(700));
    std::vector<TypeParam> l(x.begin(), x.end()), r(x.begin(), x.end());
    const int blocks[] = {1, 100, 300, 511, 2};
    size_t pos = 0;
    for (int b : blocks) {
        TypeParam* ch[2] = {l.data() + pos, r.data() + pos};
        c->process(ch, b, 2);
        pos += size_t(b);
        // What enters one FIFO leaves the other, and a full frame of 256 is exchanged at once, so
        // the counts always add up to 768 after a call, whatever the block length.
        for (int i = 0; i < 2; ++i) ASSERT_EQ(c->inFifo[i].count() + c->outFifo[i].count(), 3 * kN / 2);
    }
    // Two to one: the delay lines restart, the FIFOs and so the timing stay.
    const int held = c->outFifo[0].count();
    c->processWet(l.data() + pos, 10, 0, 1);
    EXPECT_EQ(c->fifoChannels, 1);
    EXPECT_EQ(c->outFifo[0].count(), held - 10);
    // 1 + 100 + 300 + 511 + 2 = 914 samples have gone in so far. Three full frames were consumed,
    // which leaves 146, and the 10 of this call make 156.
    EXPECT_EQ(c->inFifo[0].count(), 914 % 256 + 10);
    for (int i = 0; i < 2 * kN; ++i) ASSERT_EQ(c->inputSpectra[1][i], TypeParam(0));
    // One to two: both channels start again with N zeros ahead of new output.
    std::vector<TypeParam> zr(size_t(kN), TypeParam(0));
    l.assign(size_t(kN), TypeParam(1));
    TypeParam* lc[2] = {l.data(), zr.data()};
    c->process(lc, kN, 2);
    // Exact zeros are possible only because wet level 10 gives a dry gain of exactly 0. Otherwise
    // the ones in the input would show through.
    for (int i = 0; i < kN; ++i) ASSERT_EQ(l[size_t(i)], TypeParam(0)) << "relaid out, at " << i;
    EXPECT_EQ(c->inFifo[0].count() + c->outFifo[0].count(), 3 * kN / 2);
}

TYPED_TEST(FFTStream, SilenceKeepsTheTiming) {
    auto c = TestFixture::prepared(testImpulse(300));
    const std::vector<double> x = noise(2000, 4);
    runBlocks<typename TestFixture::C, TypeParam>(*c, x, {100});
    c->silenceBuffers();
    std::vector<double> pulse(3 * kN, 0.0);
    pulse[5] = 1.0;
    const std::vector<double> y = runBlocks<typename TestFixture::C, TypeParam>(*c, pulse, {100});
    // The pulse sits at index 5, so the first tap appears at 512 + 5 = 517. Its size also serves
    // as the scale for the silence check below.
    const double first = std::fabs(y[size_t(kN + 5)]);
    EXPECT_GT(first, 1e-4) << "latency unchanged";
    // Before it only the transform's rounding of the silent frames.
    for (int n = 0; n < kN + 5; ++n)
        ASSERT_NEAR(y[size_t(n)], 0.0, first * 1e-6) << "nothing of the earlier input, at " << n;
}

TEST(FFTStreamGuards, NoImpulseGivesSilenceAndNoAllocation) {
    vlxtest::TempDir dir;
    std::vector<float> ir(3000);
    for (size_t i = 0; i < ir.size(); ++i) ir[i] = float(0.8 * std::exp(-double(i) / 500.0) * std::cos(double(i)));
    ASSERT_TRUE(writeWave(dir.file("ir.wav"), ir, 2, 44100));

    // Streaming after construction and after a failed load: silence, nothing touched.
    std::unique_ptr<Vw_fftconv<float, 0>> empty(Vw_fftconv<float, 0>::createReverb(9));
    // Wet level 10 removes the dry part, so the zeros expected below can come only from the wet
    // path of a convolver without an impulse.
    empty->setWetLin10(10.0f);
    empty->active = true;
    std::vector<float> a(2000, 0.5f), b(2000, -0.5f);
    float* ch[2] = {a.data(), b.data()};
    empty->process(ch, 2000, 2);
    for (float v : a) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(empty->processWet(1.0f, 0, 2), 0.0f);

    for (bool half : {false, true}) {
        std::unique_ptr<Vw_fftconv<float, 0>> c(Vw_fftconv<float, 0>::createReverb(9));
        FFT_CONVOLVER_SET s;
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        std::strncpy(s.fileName, dir.file("ir.wav").c_str(), sizeof s.fileName - 1);
        s.halfRate = half;
        s.wetLin10 = 5.0f;
        c->setup(44100.0f, &s, "");
        c->active = true;
        const std::vector<double> n = noise(4096, 2);
        std::vector<float> l(n.begin(), n.end()), r(n.begin(), n.end());
        // Counting starts after set-up and after the buffers exist, since those may allocate. From
        // here on blocks, single samples and silencing must manage with the memory already held.
        AllocGuard guard;
        // The lengths run from one sample to 4096, the size of the buffers and 16 frames at full
        // rate, and end with a short block after the longest one.
        for (int len : {1, 7, 64, 96, 256, 1000, 4096, 33}) {
            float* p[2] = {l.data(), r.data()};
            c->process(p, len, 2);
        }
        // The channel alternates with each call, as interleaved stereo would, and the index wraps
        // at 4096 to stay inside the buffer.
        for (int i = 0; i < 5000; ++i) c->processWet(l[size_t(i % 4096)], i & 1, 2);
        c->silenceBuffers();
        EXPECT_EQ(guard.allocations(), 0) << (half ? "half rate" : "full rate");
    }
}

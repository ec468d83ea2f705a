// Block resampler: lengths, exact constants, interpolation accuracy, channel
// separation, ownership of the input block and hostile rates or sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/AllocGuard.h"
#include "SignalHelpers.h"
#include "filters/qwxResample.h"
#include "tests/support/Precisions.h"

namespace {

template <typename T_, int k_>
using Prec = vlxtest::Precision<T_, k_>;

template <typename P>
class ResampleTest : public ::testing::Test {};
using Precisions = vlxtest::BothPrecisions;
TYPED_TEST_SUITE(ResampleTest, Precisions);

// Runs one block through the storage form and returns the converted samples. The storage starts
// exactly as large as the input, so a longer result depends on the resampler enlarging it. The -1
// start value makes a count that was never written visible to callers.
template <typename T, int k>
std::vector<T> convertStorage(float from, float to, const std::vector<T>& x, int* newCount = nullptr) {
    qwxSafeStorage<T> s;
    s.enlarge(int(x.size()));
    for (size_t i = 0; i < x.size(); ++i) s[int(i)] = x[i];
    qwxResample<T, k> r;
    r.sourceRate = from;
    r.targetRate = to;
    int n = -1;
    r.resampleBlock(s, int(x.size()), n);
    if (newCount) *newCount = n;
    return std::vector<T>(s.data(), s.data() + std::max(n, 0));
}

TYPED_TEST(ResampleTest, OutputLengths) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    struct Case {
        float from, to;
        int count, want;
    };
    // The new length is count * to / from, rounded down: 1000 * 44100 / 48000 = 918.75 gives 918,
    // and a single sample from 96000 to 44100 gives 0.45 and so none.
    const Case cases[] = {{48000, 44100, 1000, 918}, {44100, 48000, 1000, 1088}, {22050, 44100, 333, 666},
                          {44100, 44100, 777, 777},  {96000, 44100, 1, 0},       {44100, 96000, 0, 0}};
    for (const Case& c : cases) {
        int n = -1;
        convertStorage<T, k>(c.from, c.to, std::vector<T>(size_t(c.count), T(0.1)), &n);
        EXPECT_EQ(n, c.want) << c.from << "->" << c.to << " of " << c.count;
        qwxResample<T, k> r;
        r.sourceRate = c.from;
        r.targetRate = c.to;
        std::vector<T> in(size_t(c.count) * 2, T(0));
        int frames = -1;
        // The array form counts frames, not samples, so two channels need twice the data but
        // report the same length as the storage form. The returned block belongs to the caller.
        T* out = r.resampleBlock(in.data(), c.count, 2, frames, false);
        EXPECT_EQ(frames, c.want);
        delete[] out;
    }
}

TYPED_TEST(ResampleTest, ConstantStaysExactlyConstant) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-10, 10);
    for (auto [from, to] : {std::pair{48000.0f, 44100.0f}, {44100.0f, 48000.0f}, {22050.0f, 44100.0f},
                            {44100.0f, 96000.0f}, {192000.0f, 44100.0f}, {11025.0f, 48000.0f}}) {
        for (int t = 0; t < 5; ++t) {
            const T c = T(u(rng));
            const std::vector<T> out = convertStorage<T, k>(from, to, std::vector<T>(257, c));
            // Without this check an empty result would pass the loop below without comparing
            // anything.
            ASSERT_FALSE(out.empty());
            // Exact equality at every position, the first and last included, means that neither
            // rounding of the interpolation weights nor a missing neighbour at the edges may
            // disturb a constant.
            for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], c) << from << "->" << to << " at " << i;
        }
    }
    // One sample to a higher rate repeats it.
    EXPECT_EQ((convertStorage<T, k>(22050, 48000, {T(0.75)})), std::vector<T>(2, T(0.75)));
}

TYPED_TEST(ResampleTest, DoublingKeepsInputsAndInterpolatesBetween) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    const double f = 0.02;  // cycles per input sample
    const std::vector<double> xd = sigtest::sine(f, 400);
    const std::vector<T> x(xd.begin(), xd.end());
    const std::vector<T> y = convertStorage<T, k>(22050, 44100, x);
    ASSERT_EQ(y.size(), 800u);
    // At a ratio of exactly 2, output 2i falls on input i, so it must return the sample itself and
    // not an approximation.
    for (size_t i = 0; i < 400; ++i) ASSERT_EQ(y[2 * i], x[i]) << i;
    // Between samples the polynomial follows the sine closely away from the edges.
    for (size_t i = 10; i < 390; ++i)
        ASSERT_NEAR(double(y[2 * i + 1]), std::sin(2 * sigtest::kPi * f * (i + 0.5)), 2e-6) << i;
    // A quadratic is followed to the interpolator's precision at x = 0.5.
    std::vector<T> q(50);
    for (size_t i = 0; i < q.size(); ++i) q[i] = T(0.01 * double(i) * double(i));
    const std::vector<T> yq = convertStorage<T, k>(22050, 44100, q);
    for (size_t i = 5; i < 40; ++i) EXPECT_NEAR(double(yq[2 * i + 1]), 0.01 * (i + 0.5) * (i + 0.5), 1e-4) << i;
}

TYPED_TEST(ResampleTest, StorageKeepsSamplesBeyondTheNewLength) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    qwxSafeStorage<T> s;
    s.enlarge(100);
    for (int i = 0; i < 100; ++i) s[i] = T(i % 2 ? 5 : 5);
    // A marker beyond the 90 samples that get converted; it must survive in place.
    s[99] = T(-7);
    qwxResample<T, k> r;
    r.sourceRate = 96000;
    r.targetRate = 48000;
    int n = 0;
    // Halving the rate turns 90 samples into 45. The storage keeps its capacity of 100, so the
    // count in n, not the capacity, tells how much is valid.
    r.resampleBlock(s, 90, n);
    EXPECT_EQ(n, 45);
    EXPECT_EQ(s[44], T(5));
    EXPECT_EQ(s[99], T(-7));
    EXPECT_EQ(s.capacity(), 100);
    // Growing: the storage is enlarged to the new length.
    r.sourceRate = 44100;
    r.targetRate = 88200;
    r.resampleBlock(s, 45, n);
    EXPECT_EQ(n, 90);
    EXPECT_GE(s.capacity(), 100);
}

TYPED_TEST(ResampleTest, ArrayFormKeepsChannelsApartAndFreesItsInput) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    const int frames = 300;
    // The block comes from new[] because the final argument true hands it over to the resampler,
    // which releases it with delete[].
    T* in = new T[frames * 2];
    for (int i = 0; i < frames; ++i) {
        in[2 * i] = T(std::sin(0.05 * i));
        // The second channel is silent, so any mixing between the interleaved channels shows up as
        // a nonzero sample.
        in[2 * i + 1] = 0;
    }
    std::vector<T> mono(frames);
    for (int i = 0; i < frames; ++i) mono[size_t(i)] = in[2 * i];
    // The reference is made from a separate copy of the first channel, taken before the call that
    // releases the input.
    const std::vector<T> monoOut = convertStorage<T, k>(44100, 48000, mono);

    qwxResample<T, k> r;
    r.sourceRate = 44100;
    r.targetRate = 48000;
    int n = 0;
    T* out = r.resampleBlock(in, frames, 2, n, true);
    EXPECT_EQ(vlxtest::lastArrayDelete(), static_cast<const void*>(in));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(n, int(monoOut.size()));
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(out[2 * i], monoOut[size_t(i)]) << i;
        ASSERT_EQ(out[2 * i + 1], T(0)) << i;
    }
    // Equal rates: a copy, and the input is released too.
    r.targetRate = 44100;
    int m = 0;
    // out is given away in turn, so only copy is left to delete at the end. Equal rates still
    // return a new block, which keeps ownership the same for every ratio.
    T* copy = r.resampleBlock(out, n, 2, m, true);
    EXPECT_EQ(vlxtest::lastArrayDelete(), static_cast<const void*>(out));
    EXPECT_EQ(m, n);
    ASSERT_NE(copy, nullptr);
    for (int i = 0; i < n; ++i) ASSERT_EQ(copy[2 * i], monoOut[size_t(i)]);
    delete[] copy;
}

TYPED_TEST(ResampleTest, HostileRatesAndSizesAreRefused) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<T> x = {T(1), T(2), T(3), T(4)};
    // Unusable rates or absurd lengths keep the data as it is.
    for (auto [from, to] : {std::pair{0.0f, 44100.0f}, {44100.0f, 0.0f}, {-44100.0f, 48000.0f}, {nan, 44100.0f},
                            {44100.0f, inf}, {1e-30f, 44100.0f}, {1.0f, 1e30f}, {1.0f, 3e7f}}) {
        int n = -1;
        EXPECT_EQ((convertStorage<T, k>(from, to, x, &n)), x) << from << "->" << to;
        EXPECT_EQ(n, 4);
        qwxResample<T, k> r;
        r.sourceRate = from;
        r.targetRate = to;
        int frames = -1;
        // Passing false leaves x with its vector, which must go on owning the memory. Two frames
        // of two channels are the same four samples as above.
        T* out = r.resampleBlock(const_cast<T*>(x.data()), 2, 2, frames, false);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(frames, 2);
        EXPECT_EQ(std::vector<T>(out, out + 4), x);
        delete[] out;
    }
    // More samples than the storage holds, or nonsense block shapes: nothing converted.
    qwxSafeStorage<T> s;
    s.enlarge(4);
    qwxResample<T, k> r;
    r.sourceRate = 48000;
    r.targetRate = 44100;
    int n = -1;
    // Five samples are asked for from a storage of four. n starts at -1, so the 0 must have been
    // written by the call.
    r.resampleBlock(s, 5, n);
    EXPECT_EQ(n, 0);
    r.resampleBlock(s, -3, n);
    EXPECT_EQ(n, 0);
    int frames = -1;
    EXPECT_EQ(r.resampleBlock(const_cast<T*>(x.data()), 2, 0, frames, false), nullptr);
    EXPECT_EQ(frames, 0);
    // 2^30 frames of 4 channels are 2^32 samples, more than a 32-bit int can count. The request
    // has to be refused before any read, since x holds only four values.
    EXPECT_EQ(r.resampleBlock(const_cast<T*>(x.data()), 1 << 30, 4, frames, false), nullptr);
    EXPECT_EQ(r.resampleBlock(nullptr, 10, 1, frames, false), nullptr);
}

TEST(Resample, PrecisionsAgree) {
    const std::vector<double> xd = sigtest::sine(0.013, 1000);
    const std::vector<float> xf(xd.begin(), xd.end());
    const std::vector<double> yd = convertStorage<double, 1>(44100, 48000, xd);
    const std::vector<float> yf = convertStorage<float, 0>(44100, 48000, xf);
    ASSERT_EQ(yd.size(), yf.size());
    // Both runs start from the same sine, rounded once for float, so the outputs may differ only
    // by rounding.
    for (size_t i = 0; i < yd.size(); ++i) ASSERT_NEAR(yf[i], yd[i], 1e-6);
}

}  // namespace

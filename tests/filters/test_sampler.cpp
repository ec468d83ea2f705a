// 2x down/up sampler: block-partition independence (bit for bit), the stream mapping
// against a reference built from its parts, unit gain and channel separation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "filters/qwxQuickDoubleHalf.h"
#include "tests/support/Precisions.h"

namespace {

template <typename T_, int k_>
using Prec = vlxtest::Precision<T_, k_>;

template <typename P>
class SamplerTest : public ::testing::Test {};
using Precisions = vlxtest::BothPrecisions;
TYPED_TEST_SUITE(SamplerTest, Precisions);

template <typename T>
std::vector<T> noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<T> x(n);
    for (T& v : x) v = T(u(rng));
    return x;
}

// Runs x down and back up in blocks of the given lengths (cycled); also returns the
// concatenated half-rate stream.
template <typename T, int k>
std::vector<T> roundTrip(qwxQuickDoubleHalf<T, k>& s, const std::vector<T>& x, const std::vector<int>& lengths,
                         int channel, std::vector<T>* half = nullptr) {
    std::vector<T> out;
    size_t pos = 0;
    for (size_t b = 0; pos < x.size(); ++b) {
        const int len = std::min<int>(lengths[b % lengths.size()], int(x.size() - pos));
        std::vector<T> block(x.begin() + pos, x.begin() + pos + len);
        const int h = s.sampleDown2(block.data(), len, channel);
        EXPECT_LE(h, (len + 1) / 2 + 1);
        if (half) half->insert(half->end(), block.begin(), block.begin() + h);
        s.sampleUp2(block.data(), len, h, channel);
        out.insert(out.end(), block.begin(), block.end());
        pos += size_t(len);
    }
    return out;
}

TYPED_TEST(SamplerTest, AnyBlockPartitionGivesTheWholeBlockBitForBit) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    const std::vector<T> x = noise<T>(3001, 11);
    qwxQuickDoubleHalf<T, k> whole;
    std::vector<T> wholeHalf;
    const std::vector<T> ref = roundTrip(whole, x, {int(x.size())}, 0, &wholeHalf);
    ASSERT_EQ(ref.size(), x.size());
    ASSERT_EQ(wholeHalf.size(), (x.size() + 1) / 2);

    std::mt19937 rng(5);
    std::uniform_int_distribution<int> len(0, 70);
    std::vector<std::vector<int>> partitions = {{1}, {0, 1}, {5, 4, 7, 6}, {2}, {0, 0, 3}, {256, 13, 64, 1}};
    for (int t = 0; t < 40; ++t) {
        std::vector<int> p(50);
        for (int& v : p) v = len(rng);
        partitions.push_back(p);
    }
    for (const auto& p : partitions) {
        bool any = false;
        for (int v : p) any = any || v > 0;
        if (!any) continue;
        qwxQuickDoubleHalf<T, k> s;
        std::vector<T> half;
        const std::vector<T> out = roundTrip(s, x, p, 0, &half);
        ASSERT_EQ(half.size(), wholeHalf.size());
        ASSERT_EQ(0, std::memcmp(half.data(), wholeHalf.data(), half.size() * sizeof(T)));
        ASSERT_EQ(out.size(), ref.size());
        ASSERT_EQ(0, std::memcmp(out.data(), ref.data(), out.size() * sizeof(T))) << "partition starting " << p[0];
    }
}

TYPED_TEST(SamplerTest, StreamMappingMatchesItsParts) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    // Half-rate sample j stands for full-rate samples 2j - 1 and 2j; on the way
    // back it fills 2j and 2j + 1 after the low pass, then the interpolation filter.
    const std::vector<T> x = noise<T>(7, 3);
    qwxcHalfBandFilter<T, k> down, up;
    down.reset(4, false);
    up.reset(4, false);
    qwxcGenfilter<T, k> lp(1, T(44100));
    lp.setupLP(T(44100), T(22050), T(0.7f));
    std::vector<T> padded = {T(0)};
    padded.insert(padded.end(), x.begin(), x.end());
    std::vector<T> half;
    for (size_t j = 0; j + 1 < padded.size(); j += 2) {
        const T a = down.process(padded[j], 0);
        const T b = down.process(padded[j + 1], 0);
        half.push_back(T(0.5) * (a + b));
    }
    std::vector<T> want;
    for (size_t j = 0; j < half.size(); ++j) {
        const T h = lp.inline_process_2nd_denorm(half[j], 0);
        want.push_back(h);
        want.push_back(h);
    }
    want.resize(7);
    for (T& v : want) v = up.process(v, 0);

    // Blocks of 3 then 4: each returns 2 and owes a copy of its last sample.
    qwxQuickDoubleHalf<T, k> s;
    std::vector<T> b1(x.begin(), x.begin() + 3), b2(x.begin() + 3, x.end());
    const int h1 = s.sampleDown2(b1.data(), 3, 0);
    EXPECT_EQ(h1, 2);
    EXPECT_FALSE(s.downCarrying[0]);
    s.sampleUp2(b1.data(), 3, h1, 0);
    EXPECT_TRUE(s.upCarrying[0]);
    const int h2 = s.sampleDown2(b2.data(), 4, 0);
    EXPECT_EQ(h2, 2);
    EXPECT_FALSE(s.downCarrying[0]);
    s.sampleUp2(b2.data(), 4, h2, 0);
    EXPECT_TRUE(s.upCarrying[0]);
    std::vector<T> got = b1;
    got.insert(got.end(), b2.begin(), b2.end());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;

    // Four samples on a fresh sampler: (0, a) and (b, c) come out, d waits.
    qwxQuickDoubleHalf<T, k> four;
    std::vector<T> abcd(x.begin(), x.begin() + 4);
    EXPECT_EQ(four.sampleDown2(abcd.data(), 4, 0), 2);
    EXPECT_EQ(abcd[0], half[0]);
    EXPECT_EQ(abcd[1], half[1]);
    EXPECT_TRUE(four.downCarrying[0]);
    EXPECT_EQ(four.downCarry[0], x[3]);

    // Single samples: 1 then 0 half-rate samples.
    qwxQuickDoubleHalf<T, k> one;
    T v = T(0.5);
    EXPECT_EQ(one.sampleDown2(&v, 1, 1), 1);
    EXPECT_EQ(one.sampleDown2(&v, 1, 1), 0);
    EXPECT_TRUE(one.downCarrying[1]);
}

TYPED_TEST(SamplerTest, EmptyAndMismatchedBlocksChangeNothing) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    const std::vector<T> x = noise<T>(400, 9);
    qwxQuickDoubleHalf<T, k> a, b;
    std::vector<T> y = x;
    // A halfCount that sampleDown2 cannot have returned leaves the block alone.
    b.sampleUp2(y.data(), 10, 7, 0);
    b.sampleUp2(y.data(), 10, -1, 0);
    b.sampleUp2(y.data(), 10, 3, 0);
    EXPECT_EQ(y, x);
    EXPECT_EQ(b.sampleDown2(y.data(), 0, 0), 0);
    b.sampleUp2(y.data(), 0, 0, 0);
    EXPECT_EQ(y, x);
    EXPECT_EQ(roundTrip(a, x, {33}, 0), roundTrip(b, x, {33}, 0));
}

TYPED_TEST(SamplerTest, ConstantComesBackAtUnitGainAndChannelsStayApart) {
    using T = typename TypeParam::T;
    constexpr int k = TypeParam::k;
    qwxQuickDoubleHalf<T, k> s;
    const std::vector<T> ones(3000, T(1));
    const std::vector<T> out = roundTrip(s, ones, {5, 4, 7, 6, 1, 64}, 1);
    // In single precision the half-rate low pass (its poles close to the half rate's
    // Nyquist frequency) keeps a small rounding limit cycle of a few 1e-5.
    const double tolerance = sizeof(T) == 4 ? 1e-4 : 1e-6;
    for (size_t n = 500; n < out.size(); ++n) ASSERT_NEAR(double(out[n]), 1.0, tolerance) << n;

    // Channel 1 output is the same whether or not channel 0 ran in between.
    const std::vector<T> x = noise<T>(500, 4);
    qwxQuickDoubleHalf<T, k> alone, mixed;
    const std::vector<T> ref = roundTrip(alone, x, {17}, 1);
    std::vector<T> got;
    for (size_t pos = 0; pos < x.size(); pos += 17) {
        std::vector<T> other = noise<T>(9, unsigned(pos));
        const int ho = mixed.sampleDown2(other.data(), 9, 0);
        mixed.sampleUp2(other.data(), 9, ho, 0);
        const int len = int(std::min<size_t>(17, x.size() - pos));
        std::vector<T> block(x.begin() + pos, x.begin() + pos + len);
        const int h = mixed.sampleDown2(block.data(), len, 1);
        mixed.sampleUp2(block.data(), len, h, 1);
        got.insert(got.end(), block.begin(), block.end());
    }
    EXPECT_EQ(got, ref);
}

TEST(Sampler, PrecisionsAgree) {
    const std::vector<double> xd = noise<double>(2000, 21);
    std::vector<float> xf(xd.begin(), xd.end());
    qwxQuickDoubleHalf<double, 1> d;
    qwxQuickDoubleHalf<float, 0> f;
    const std::vector<double> yd = roundTrip(d, xd, {64}, 0);
    const std::vector<float> yf = roundTrip(f, xf, {64}, 0);
    for (size_t n = 0; n < yd.size(); ++n) ASSERT_NEAR(yf[n], yd[n], 2e-5) << n;
}

}  // namespace

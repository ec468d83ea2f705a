// Time-domain impulse convolver: its taps from a file (trim, rate, level, maximum
// length) and its per-sample convolution against a direct reference.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "ConvTestSupport.h"
#include "qwxConvolver/qwxcConvolver.h"
#include "qwxStorage/qwxLevel.h"
#include "tests/support/AllocGuard.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Precisions.h"

using namespace convtest;

namespace {

template <typename T>
class TimeDomain : public ::testing::Test {};
template <typename T>
struct TD;
template <>
struct TD<float> {
    using C = qwxcConvolver<float, 0>;
    static constexpr double tol = 2e-6;
};
template <>
struct TD<double> {
    using C = qwxcConvolver<double, 1>;
    static constexpr double tol = 4e-15;
};
using SampleTypes = vlxtest::BothSampleTypes;
TYPED_TEST_SUITE(TimeDomain, SampleTypes);

template <typename T>
std::vector<double> taps(const qwxcConvolver<T, sizeof(T) == 8 ? 1 : 0>& c, int channel) {
    std::vector<double> h;
    for (int j = c.length - 1; j >= 0; --j) h.push_back(double(c.impulse[channel][j]));
    return h;
}

// An empty object to call set() on: a missing file leaves it empty.
template <typename C>
std::unique_ptr<C> emptyConvolver() {
    return std::unique_ptr<C>(new C("/nonexistent/none.wav", 10000, 44100.0f, -48.0f, true));
}

}  // namespace

TYPED_TEST(TimeDomain, MatchesDirectConvolution) {
    using C = typename TD<TypeParam>::C;
    // From TAIL_FROM taps on, all but the head run through levels of FFT
    // partitions; the rows sit on both sides of each edge: all direct, one level,
    // and two, the most.
    const struct {
        int length, levels;
    } rows[] = {{1, 0},     {255, 0},   {256, 0},   {257, 0},   {511, 0},   {512, 1},
                {513, 1},   {1023, 1},  {1024, 1},  {1856, 1},  {1857, 2},  {4800, 2},
                {10000, 2}, {14848, 2}, {14849, 2}, {132300, 2}};
    for (const auto& row : rows) {
        const int length = row.length;
        std::vector<double> h = noise(length, 21);
        for (int i = 0; i < length; ++i) h[size_t(i)] *= std::exp(-4.0 * double(i) / double(length));
        h[0] = 0.9;
        if (length > 1) h[size_t(length - 1)] = 0.5;
        std::vector<TypeParam> s(h.begin(), h.end());
        auto c = emptyConvolver<C>();
        c->set(s.data(), length, 1, 44100.0f, 44100.0f, 0, -48.0f);
        ASSERT_EQ(c->length, length);
        EXPECT_EQ(c->directLength < length, length >= C::TAIL_FROM) << length;
        EXPECT_EQ(c->levelCount, row.levels) << length;
        const std::vector<double> t0 = taps(*c, 0);

        // Every output the taps reach, so that each level's last partition counts.
        const int outputs = length + 2000;
        std::vector<double> x = noise(length > 20000 ? 300 : 1500, 6);
        x.resize(size_t(outputs), 0.0);
        std::vector<double> want = directConvolution(x, t0, outputs);
        // The output section is a flat low shelf: run the reference through it too.
        qwxcOutputSection<TypeParam, sizeof(TypeParam) == 8 ? 1 : 0> shelf;
        shelf.setupLS(TypeParam(44100), TypeParam(450), TypeParam(0), TypeParam(0.7f));
        double err = 0, peak = 0, bound = 0;
        for (double v : t0) bound += std::fabs(v);
        for (int n = 0; n < outputs; ++n) {
            const double y = double(c->process(TypeParam(x[size_t(n)]), 0));
            const double ref = double(shelf.inline_process_2nd_denorm(TypeParam(want[size_t(n)]), 0));
            err = std::max(err, std::fabs(y - ref));
            peak = std::max(peak, std::fabs(ref));
        }
        // Rounding of a sum is bounded by the sum of the magnitudes (|x| <= 1 here).
        EXPECT_LE(err, TD<TypeParam>::tol * bound) << length;
        EXPECT_GT(peak, 0.1 * bound / std::sqrt(double(length))) << "a real signal, not silence";
    }
}

// The real transform through a complex one of half the length against the plain
// real transform, and its inverse returning N times the input.
TYPED_TEST(TimeDomain, HalfComplexTransformMatchesTheRealOne) {
    const double tol = sizeof(TypeParam) == 8 ? 1e-14 : 2e-6;
    for (int n : {16, 64, 1024}) {
        qwxcHalfComplexFFT<TypeParam> half(n);
        qwxcRealFFT<TypeParam> plain(n);
        ASSERT_TRUE(half.ok() && plain.ok()) << n;
        const std::vector<double> x = noise(n, uint32_t(n));
        const size_t m = static_cast<size_t>(n);
        std::vector<TypeParam> in(x.begin(), x.end()), a(m + 1), b(m), back(m);
        half.forward(in.data(), a.data());
        plain.forward(in.data(), b.data());
        double err = 0;
        for (int i = 0; i < n; ++i) err = std::max(err, std::fabs(double(a[size_t(i)]) - double(b[size_t(i)])));
        EXPECT_LE(err, tol * n) << n;
        half.inverse(a.data(), back.data());
        err = 0;
        for (int i = 0; i < n; ++i) err = std::max(err, std::fabs(double(back[size_t(i)]) - n * x[size_t(i)]));
        EXPECT_LE(err, tol * n) << n;
    }
    EXPECT_FALSE(qwxcHalfComplexFFT<TypeParam>(8).ok()) << "shorter than two vectors of bins";
    EXPECT_FALSE(qwxcHalfComplexFFT<TypeParam>(96).ok()) << "not a power of two";
}

TYPED_TEST(TimeDomain, TrimLevelAndOneTap) {
    using C = typename TD<TypeParam>::C;
    auto c = emptyConvolver<C>();
    const struct {
        std::vector<double> in;
        int channels;
        std::vector<double> left, right;
    } rows[] = {
        // 0.5 and -0.5 normalise to 1 and -1; the zeros around them are cut.
        {{0, 0, 0.5, -0.5, 0, 0}, 1, {1, -1}, {1, -1}},
        // A single sample above the threshold is one tap, not an empty response.
        {{0, 0, 0.25, 0, 0}, 1, {1}, {1}},
        // All positive taps sum to 1; the 0.003 below -48 dB at the end is cut.
        {{0.2, 0.6, 0.2, 0.003}, 1, {0.2, 0.6, 0.2}, {0.2, 0.6, 0.2}},
        // Either channel keeps an index; a silent right channel stays zero.
        {{0, 0, 0.5, 0, 0.5, 0, 0, 0}, 2, {0.5, 0.5}, {0, 0}},
    };
    for (const auto& r : rows) {
        std::vector<TypeParam> s(r.in.begin(), r.in.end());
        c->set(s.data(), int(s.size()) / r.channels, r.channels, 44100.0f, 44100.0f, 10000, -48.0f);
        ASSERT_EQ(c->length, int(r.left.size()));
        const std::vector<double> l = taps(*c, 0), rt = taps(*c, 1);
        for (size_t i = 0; i < r.left.size(); ++i) {
            EXPECT_NEAR(l[i], r.left[i], 1e-6) << i;
            EXPECT_NEAR(rt[i], r.right[i], 1e-6) << i;
        }
    }
    std::vector<TypeParam> quiet(100, TypeParam(0.003));
    c->set(quiet.data(), 100, 1, 44100.0f, 44100.0f, 10000, -48.0f);
    EXPECT_EQ(c->length, 0) << "nothing above the threshold";
    EXPECT_EQ(c->impulse[0], nullptr);
    EXPECT_NEAR(qwxDbToGain(-48.0f), 0.0039, 0.0001);
}

TYPED_TEST(TimeDomain, RateConversionThenMaximumLength) {
    using C = typename TD<TypeParam>::C;
    auto c = emptyConvolver<C>();
    std::vector<TypeParam> s(1000);
    for (int i = 0; i < 1000; ++i) s[size_t(i)] = TypeParam(0.5 + 0.4 * std::sin(0.01 * i));
    c->set(s.data(), 1000, 1, 48000.0f, 44100.0f, 0, -48.0f);
    EXPECT_EQ(c->length, 918);
    c->set(s.data(), 1000, 1, 44100.0f, 44100.0f, 0, -48.0f);
    EXPECT_EQ(c->length, 1000);
    // The maximum applies to the converted response, keeping its start.
    c->set(s.data(), 1000, 1, 22050.0f, 44100.0f, 1500, -48.0f);
    ASSERT_EQ(c->length, 1500);
    auto full = emptyConvolver<C>();
    full->set(s.data(), 1000, 1, 22050.0f, 44100.0f, 0, -48.0f);
    ASSERT_EQ(full->length, 2000);
    // Same shape over the kept part, each scaled by its own norm.
    const std::vector<double> a = taps(*c, 0), b = taps(*full, 0);
    const double ratio = a[0] / b[0];
    for (int i = 0; i < 1500; i += 50) EXPECT_NEAR(a[size_t(i)] / b[size_t(i)], ratio, 1e-5) << i;
}

TEST(TimeDomainFiles, LoadsFromFileAndHonoursTheEncodingRule) {
    vlxtest::TempDir dir;
    std::vector<float> ir(4000);
    for (size_t i = 0; i < ir.size(); ++i) ir[i] = float(0.7 * std::exp(-double(i) / 300.0));
    ASSERT_TRUE(writeWave(dir.file("plain.wav"), ir, 1, 44100));
    ASSERT_TRUE(writeWave(dir.file("coded.ewav"), ir, 1, 44100, 3));

    clearLog();
    qwxcConvolver<float, 0> plain(wxString::FromUTF8(dir.file("plain.wav")), 10000, 44100.0f, -48.0f, true);
    EXPECT_GT(plain.length, 1000);
    EXPECT_TRUE(logged("Is file qwx encoded: NO"));
    EXPECT_EQ(messageCount(), 0);

    clearLog();
    qwxcConvolver<double, 1> refused(wxString::FromUTF8(dir.file("plain.wav")), 10000, 44100.0f, -48.0f, false);
    EXPECT_EQ(refused.length, 0);
    EXPECT_TRUE(logged("We won't load all file formats and this is not encoded. Fail."));
    EXPECT_EQ(messageCount(), 1);
    EXPECT_TRUE(messaged("Could not load file " + dir.file("plain.wav") +
                         "\nOnly encoded impulse files are accepted here."));

    for (bool all : {false, true}) {
        qwxcConvolver<float, 0> coded(wxString::FromUTF8(dir.file("coded.ewav")), 10000, 44100.0f, -48.0f, all);
        EXPECT_EQ(coded.length, plain.length);
        for (int j = 0; j < coded.length; j += 97) EXPECT_FLOAT_EQ(coded.impulse[0][j], plain.impulse[0][j]);
    }

    // Only the first 100000 frames of a file are read.
    std::vector<float> longer(150000, 0.01f);
    longer[0] = 0.9f;
    ASSERT_TRUE(writeWave(dir.file("long.wav"), longer, 1, 44100));
    clearLog();
    qwxcConvolver<float, 0> cut(wxString::FromUTF8(dir.file("long.wav")), 0, 44100.0f, -48.0f, true);
    EXPECT_TRUE(logged("Loading impulse file with 100000 impulses."));
    EXPECT_EQ(cut.length, 100000);

    // A 48 kHz file at a 22050 Hz half rate, capped at 100 taps after conversion.
    ASSERT_TRUE(writeWave(dir.file("48k.wav"), ir, 1, 48000));
    qwxcConvolver<float, 0> capped(wxString::FromUTF8(dir.file("48k.wav")), 100, 22050.0f, -48.0f, true);
    EXPECT_EQ(capped.length, 100);
}

// Blocks of any length, across the window's wrap, give per-sample output bit for
// bit; so do the taps alone with the output section run after them, as the
// cabinet runs them (past the head, the flat section only flushes).
TYPED_TEST(TimeDomain, BlocksOfAnySplitMatchPerSample) {
    using C = typename TD<TypeParam>::C;
    // All direct, and one, two and three levels.
    for (int length : {1, 7, 139, 700, 2000, 4800, 15000}) {
        std::vector<double> h = noise(length, 3);
        h[0] = 0.9;
        std::vector<TypeParam> s(h.begin(), h.end()), s2(s), s3(s);
        auto one = emptyConvolver<C>(), blocks = emptyConvolver<C>(), taps = emptyConvolver<C>();
        one->set(s.data(), length, 1, 44100.0f, 44100.0f, 0, -200.0f);
        blocks->set(s2.data(), length, 1, 44100.0f, 44100.0f, 0, -200.0f);
        taps->set(s3.data(), length, 1, 44100.0f, 44100.0f, 0, -200.0f);
        ASSERT_EQ(one->length, length);
        const std::vector<double> x = noise(length > 4096 ? 9000 : 5000, 9);
        std::vector<TypeParam> y(x.begin(), x.end()), z(y);
        const int splits[] = {1, 13, 64, 256, 700, 3};
        for (size_t at = 0, n = 0; at < y.size(); ++n) {
            const int len = std::min(splits[n % 6], int(y.size() - at));
            blocks->processBlock(y.data() + at, len, 0);
            taps->convolveTaps(z.data() + at, len, 0);
            if (taps->levelCount > 0)
                for (int i = 0; i < len; ++i) z[at + size_t(i)] = qwxFlush(z[at + size_t(i)]);
            else
                taps->outputFilter.process_2nd_denorm_block(z.data() + at, len, 0);
            at += size_t(len);
        }
        for (size_t i = 0; i < x.size(); ++i) {
            const TypeParam want = one->process(TypeParam(x[i]), 0);
            ASSERT_EQ(y[i], want) << "length " << length << ", sample " << i;
            ASSERT_EQ(z[i], want) << "taps alone, length " << length << ", sample " << i;
        }
    }
}

// The convolver's own section is a flat shelf at every rate, which past the head
// is left out; a section with gain runs as its step form, bit for bit, with or
// without levels; and a flat one left out flushes what is tiny.
TYPED_TEST(TimeDomain, FlatSectionLeftOutOnlyPastTheHead) {
    using C = typename TD<TypeParam>::C;
    for (float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        std::vector<double> h = noise(700, 2);
        std::vector<TypeParam> s(h.begin(), h.end());
        auto c = emptyConvolver<C>();
        c->set(s.data(), 700, 1, rate, rate, 0, -200.0f);
        EXPECT_TRUE(C::isIdentity(c->outputFilter.section(0))) << rate;
    }
    const struct {
        int length;
        float gainDb;
        bool tiny;  // two taps and inputs near the flush limit: some outputs below it
    } rows[] = {{139, 0, false}, {139, 6, false}, {2000, 0, false}, {2000, 6, false}, {2000, -3, false},
                {2000, 0, true}};
    for (const auto& row : rows) {
        std::vector<double> h = noise(row.length, 12);
        if (row.tiny)
            for (int i = 0; i < row.length; ++i) h[size_t(i)] = i == row.length - 1 ? 1.0 : 0.0;
        h[0] = 0.9;
        std::vector<TypeParam> s(h.begin(), h.end()), s2(s), s3(s);
        auto c = emptyConvolver<C>(), ref = emptyConvolver<C>(), bare = emptyConvolver<C>();
        c->set(s.data(), row.length, 1, 44100.0f, 44100.0f, 0, -200.0f);
        ref->set(s2.data(), row.length, 1, 44100.0f, 44100.0f, 0, -200.0f);
        bare->set(s3.data(), row.length, 1, 44100.0f, 44100.0f, 0, -200.0f);
        ASSERT_EQ(c->levelCount > 0, row.length >= C::TAIL_FROM);
        c->outputFilter.setupLS(TypeParam(44100), TypeParam(450), TypeParam(row.gainDb), TypeParam(0.7f));
        ref->outputFilter.setupLS(TypeParam(44100), TypeParam(450), TypeParam(row.gainDb), TypeParam(0.7f));
        const bool left = row.gainDb == 0 && c->levelCount > 0;
        ASSERT_EQ(C::isIdentity(c->outputFilter.section(0)), row.gainDb == 0);
        std::vector<double> x = noise(row.length + 600, 13);
        if (row.tiny)
            for (double& v : x) v = (v < 0 ? -1.5 : 1.5) * double(qwxFlushLimit<TypeParam>::value);
        std::vector<TypeParam> y(x.begin(), x.end()), z(y), w(y);
        for (size_t at = 0; at < y.size(); at += 300) {
            const int len = std::min(300, int(y.size() - at));
            c->processBlock(y.data() + at, len, 0);
            ref->convolveTaps(z.data() + at, len, 0);
            bare->convolveTaps(w.data() + at, len, 0);
            if (left)
                for (int i = 0; i < len; ++i) z[at + size_t(i)] = qwxFlush(z[at + size_t(i)]);
            else
                ref->outputFilter.process_2nd_denorm_block(z.data() + at, len, 0);
        }
        int flushed = 0;
        for (size_t i = 0; i < y.size(); ++i) {
            ASSERT_EQ(y[i], z[i]) << "length " << row.length << ", " << row.gainDb << " dB, sample " << i;
            flushed += y[i] == TypeParam(0) && w[i] != TypeParam(0);
        }
        if (row.tiny) {
            EXPECT_GT(flushed, 0) << "outputs below the limit flushed";
        }
    }
}

// Stereo impulses long enough for one, two and three levels: each channel gets
// its own taps, head and levels, against the direct sum of that channel's taps,
// and streaming allocates nothing.
TYPED_TEST(TimeDomain, StereoLevelsKeepTheirChannels) {
    using C = typename TD<TypeParam>::C;
    for (int length : {700, 3000, 15000}) {
        const std::vector<double> l = noise(length, 4), r = noise(length, 5);
        std::vector<TypeParam> s;
        for (int i = 0; i < length; ++i) {
            s.push_back(TypeParam(l[size_t(i)]));
            s.push_back(TypeParam(i < 200 ? 0.0 : r[size_t(i)]));  // right: nothing in the head
        }
        auto c = emptyConvolver<C>();
        c->set(s.data(), length, 2, 44100.0f, 44100.0f, 0, -200.0f);
        ASSERT_EQ(c->length, length);
        ASSERT_LT(c->directLength, length);
        std::vector<double> x = noise(3000, 8);
        x.resize(size_t(length + 3000), 0.0);
        for (int ch = 0; ch < 2; ++ch) {
            const std::vector<double> h = taps(*c, ch);
            const std::vector<double> want = directConvolution(x, h, int(x.size()));
            qwxcGenfilter<TypeParam, sizeof(TypeParam) == 8 ? 1 : 0> shelf;
            shelf.setupLS(TypeParam(44100), TypeParam(450), TypeParam(0), TypeParam(0.7f));
            std::vector<TypeParam> y(x.begin(), x.end());
            vlxtest::AllocGuard guard;
            c->processBlock(y.data(), int(y.size()), ch);
            EXPECT_EQ(guard.allocations(), 0);
            double err = 0, bound = 0;
            for (double v : h) bound += std::fabs(v);
            for (size_t n = 0; n < x.size(); ++n)
                err = std::max(err, std::fabs(double(y[n]) -
                                              double(shelf.inline_process_2nd_denorm(TypeParam(want[n]), 0))));
            EXPECT_LE(err, TD<TypeParam>::tol * bound) << "length " << length << ", channel " << ch;
        }
    }
}

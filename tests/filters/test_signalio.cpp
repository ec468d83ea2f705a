// Signal input/output stage: record layout, template, refresh and the two paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "Response.h"
#include "filters/qwxcSignalIO.h"
#include "tests/support/Precisions.h"

namespace {

// Checks the input/output stage from the byte layout of its record to the samples it produces. A
// SIGNALIO_SET is filled by loadTemplate or by hand, refresh turns it into a level, active flags
// and band coefficients, and the process calls then work from that state. The tests therefore call
// refresh after changing the record, and set samplerate before it where a rate matters. Filter
// history lives in the stage per band and channel, apart from the record. Stage pairs double with
// a second template argument of 1 and other sample types with 0.
template <typename T>
using Stage = qwxcSignalIO<T, std::is_same<T, double>::value ? 1 : 0>;

// Reads the record through unsigned char, which may alias any object, so the comparison covers the
// raw bytes and not the converted field values.
std::vector<unsigned char> bytesOf(const SIGNALIO_SET& r) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&r);
    return std::vector<unsigned char>(p, p + sizeof r);
}

// Overwrites bytes from offset at onwards without growing b, so at plus the list length must stay
// within b.size().
void put(std::vector<unsigned char>& b, size_t at, std::initializer_list<unsigned char> v) {
    for (unsigned char c : v) b[at++] = c;
}

// Pins the offsets: the level takes 4 bytes, six bands take 36 each and six on/off words take 4
// each, 4 + 216 + 24 = 244. Inserting or resizing a field moves everything after it and fails
// here.
TEST(SignalIORecord, ByteLayout) {
    SIGNALIO_SET r;
    EXPECT_EQ(bytesOf(r), std::vector<unsigned char>(244, 0));
    r.level = 1.0f;
    r.input[1].freq = 1000.0f;
    r.output[0].type = 3;
    r.output[2].freq = 1000.0f;
    r.inputOn[2] = true;
    r.outputOn[0] = true;
    std::vector<unsigned char> want(244, 0);
    put(want, 0, {0x00, 0x00, 0x80, 0x3F});
    // The bands start at 4, so input[1] is at 4 + 36 = 40 with freq as its first field. The output
    // bands follow at 4 + 3 * 36 = 112, which puts output[2].freq at 112 + 72 = 184.
    put(want, 40, {0x00, 0x00, 0x7A, 0x44});
    put(want, 112 + 16, {0x03, 0x00, 0x00, 0x00});
    put(want, 184, {0x00, 0x00, 0x7A, 0x44});
    // The on/off words start at 220, so inputOn[2] is at 220 + 8 = 228 and outputOn[0] at 220 + 12
    // = 232. Assigning true stores the word 2006, not 1.
    put(want, 228, {0xD6, 0x07, 0x00, 0x00});  // 2006
    put(want, 232, {0xD6, 0x07, 0x00, 0x00});
    EXPECT_EQ(bytesOf(r), want);
}

template <typename T>
class SignalIO : public ::testing::Test {};
using Precisions = vlxtest::BothSampleTypes;
TYPED_TEST_SUITE(SignalIO, Precisions);

TYPED_TEST(SignalIO, TemplateAttenuatesInputAndFiltersNothing) {
    using T = TypeParam;
    SIGNALIO_SET r;
    for (int i = 0; i < 3; ++i) r.input[i].reserved[2] = 77;  // reserved words stay as they are
    Stage<T> io;
    EXPECT_EQ(io.loadTemplate(&r), 0);
    EXPECT_NEAR(float(r.level), 0.0992081f, 1e-7f);
    const struct {
        // Held by reference, so a row reads the band inside r itself and not a copy.
        const GENFILTER_SET& band;
        float freq, Q;
        int type;
    } want[] = {{r.input[0], 160, 0.5f, 2},  {r.input[1], 550, 0.4f, 1},  {r.input[2], 4250, 0.5f, 3},
                {r.output[0], 50, 0.5f, 2},  {r.output[1], 750, 0.4f, 1}, {r.output[2], 4250, 0.5f, 3}};
    for (const auto& w : want) {
        EXPECT_EQ(float(w.band.freq), w.freq);
        EXPECT_EQ(float(w.band.Q), w.Q);
        EXPECT_EQ(int(w.band.type), w.type);
        EXPECT_EQ(float(w.band.dB), 0.0f);
        EXPECT_EQ(float(w.band.gainDB), 0.0f);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(int(r.input[i].reserved[2]), 77);
        EXPECT_FALSE(bool(r.inputOn[i]));
        EXPECT_FALSE(bool(r.outputOn[i]));
    }
    io.samplerate = 48000;
    io.refresh(&r);
    for (double x : {0.5, -0.25, 1.0, 0.125}) {
        // With no band active the output path must return the very same value and the input path
        // must be one multiplication by level, hence the exact comparisons; the tolerance below is
        // for the rounded decimal constant.
        EXPECT_EQ(io.process_output(T(x), 0), T(x));
        EXPECT_EQ(io.process_input(T(x), 1), T(x) * io.level);
        EXPECT_NEAR(io.process_input(T(x), 1), x * 0.0992081, 1e-7);
    }
    // Every band is set up at the owner's rate, active or not.
    EXPECT_EQ(io.inputFilter[1].samplerate, T(48000));
    EXPECT_EQ(io.outputFilter[2].freq, T(4250));
}

TYPED_TEST(SignalIO, ZeroAndUnusableLevels) {
    using T = TypeParam;
    SIGNALIO_SET zero;
    Stage<T> io;
    // A level of zero is valid and mutes the input path; it must not be mistaken for an unusable
    // one.
    io.refresh(&zero);
    EXPECT_EQ(io.level, T(0));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(io.inputActive[i] || io.outputActive[i]);
    EXPECT_EQ(io.process_input(T(0.7), 0), T(0));
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SIGNALIO_SET r;
        r.level = bad;
        // The same stage enters this loop with level 0, so reading 0.5 shows that a non-finite
        // level is replaced by a fixed fallback and does not leave the previous level standing.
        io.refresh(&r);
        EXPECT_EQ(io.level, T(0.5));
    }
}

TYPED_TEST(SignalIO, ActiveBandShapesTheResponse) {
    using T = TypeParam;
    Stage<T> io;
    SIGNALIO_SET r;
    io.loadTemplate(&r);
    r.inputOn[1] = true;
    r.input[1].dB = 6.0f;
    io.samplerate = 48000;
    io.refresh(&r);
    EXPECT_TRUE(io.inputActive[1]);
    EXPECT_FALSE(io.inputActive[0] || io.inputActive[2] || io.outputActive[0] || io.outputActive[1] ||
                 io.outputActive[2]);
    // The wait before measuring follows from the band's own poles, so it adapts if frequency or Q
    // changes. The sine at 550 Hz sits on the template's centre frequency for this band.
    const int settle = vlxtest::settleSamples(vlxtest::poleRadius(io.inputFilter[1].na1, io.inputFilter[1].na2));
    const vlxtest::cplx h = vlxtest::measureSine<T>([&io](T x) { return io.process_input(x, 0); }, 550.0, 48000, settle);
    // Peaking gain at the centre is 10^(dB/20) on top of the -20 dB input level.
    EXPECT_NEAR(vlxtest::toDb(std::abs(h) / double(io.level)), 6.0, 0.01);

    // A word other than 2006 is off; an active band with silent output gain mutes the path.
    const int32_t one = 1;
    // Offset 224 is inputOn[1], 220 + 4. Writing the raw word bypasses the bool assignment, which
    // could not store a 1 here.
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + 224, &one, 4);
    r.outputOn[2] = true;
    // The most negative finite float in dB comes out as a linear gain of exactly 0, so the path
    // gives true zeros and not merely tiny values.
    r.output[2].gainDB = -3.4028235e38f;
    io.refresh(&r);
    EXPECT_FALSE(io.inputActive[1]);
    for (double x : {0.3, -0.9, 0.6}) EXPECT_EQ(io.process_output(T(x), 1), T(0));
}

// A band switched off keeps its history frozen and continues from it when switched on.
TYPED_TEST(SignalIO, InactiveBandHistoryIsFrozen) {
    using T = TypeParam;
    Stage<T> io;
    SIGNALIO_SET r;
    io.loadTemplate(&r);
    r.outputOn[0] = true;
    r.output[0].dB = 9.0f;
    io.refresh(&r);
    for (int i = 0; i < 50; ++i) io.process_output(T(std::sin(0.01 * i)), 0);
    // Taken while the band is still on. The values must survive both the refresh that switches it
    // off and the 50 samples that then pass by.
    const T y1 = io.outputFilter[0].y1[0], x1 = io.outputFilter[0].x1[0];
    r.outputOn[0] = false;
    io.refresh(&r);
    // Exact equality shows the band is bypassed; a filter still running on the earlier sine's
    // history would disturb these samples.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(io.process_output(T(0.5), 0), T(0.5));
    EXPECT_EQ(io.outputFilter[0].y1[0], y1);
    EXPECT_EQ(io.outputFilter[0].x1[0], x1);
}

// The block steps round as the sample steps, across block splits and with bands of
// both sides on and off, on each channel's own history.
TYPED_TEST(SignalIO, BlockStepsMatchSampleSteps) {
    using T = TypeParam;
    std::vector<T> x(600);
    for (size_t n = 0; n < x.size(); ++n) x[n] = T(0.8 * std::sin(0.031 * double(n)) + 0.1 * std::sin(0.7 * double(n)));
    // The bands on as bit masks, input and output: both sides mixed, then no input band.
    const struct {
        int in, out;
    } cases[] = {{5, 6}, {0, 2}};
    for (const auto& on : cases) {
        SIGNALIO_SET r;
        Stage<T> ref;
        ref.loadTemplate(&r);
        const float dB[3] = {6, -4, 3};
        for (int i = 0; i < 3; ++i) {
            // Bit i switches band i, so 5 means input bands 0 and 2, and 6 means output bands 1
            // and 2. The gains are nonzero and opposite in sign between the two sides, so mixing
            // up the sides would show.
            r.input[i].dB = dB[i], r.output[i].dB = -dB[i];
            r.inputOn[i] = (on.in >> i) & 1, r.outputOn[i] = (on.out >> i) & 1;
        }
        ref.samplerate = 48000;
        ref.refresh(&r);
        for (int block : {1, 5, 64, 600}) {
            // Both copies start with the same coefficients and untouched history, so a difference
            // can come only from the way the samples are fed.
            Stage<T> step = ref, blocks = ref;
            for (int c = 0; c < 2; ++c) {
                std::vector<T> want(x), got(x);
                for (T& v : want) v = step.process_output(step.process_input(v, c), c);
                for (int at = 0; at < int(got.size()); at += block) {
                    // The last block may be short: 600 samples in blocks of 64 make nine full
                    // blocks and one of 24.
                    const int n = std::min(block, int(got.size()) - at);
                    // Running the whole block through the input side first is equivalent to
                    // alternating per sample, because neither side reads the other's history.
                    // Exact equality also requires both forms to round alike.
                    blocks.process_input_block(got.data() + at, n, c);
                    blocks.process_output_block(got.data() + at, n, c);
                }
                for (size_t n = 0; n < x.size(); ++n)
                    ASSERT_EQ(got[n], want[n]) << "bands " << on.in << "/" << on.out << " block " << block << " channel "
                                               << c << " sample " << n;
            }
        }
    }
}

}  // namespace

// RC filter pair: record layout, corner frequencies from R and C, and the pair's
// response against its RC networks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "Response.h"
#include "filters/qwxcRCFilterPair.h"
#include "tests/support/Precisions.h"

namespace {

// Pairs each sample type with its k, 1 for double and 0 otherwise, so the typed tests need only T.
template <typename T>
using Pair = qwxcRCFilterPair<T, std::is_same<T, double>::value ? 1 : 0>;

TEST(RCPairRecord, ByteLayout) {
    GENFILTER_RC_PAIR_SET r;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_EQ(std::vector<unsigned char>(p, p + 44), std::vector<unsigned char>(44, 0));
    // The order of this list is the expected order in memory: field i must occupy bytes 4i to 4i +
    // 3. Distinct values per field make any swap show up.
    float32le* fields[] = {&r.R1, &r.C1, &r.R2, &r.C2, &r.shelfFreq, &r.shelfDB, &r.gain, &r.Q, &r.bandFreq};
    for (int i = 0; i < 9; ++i) *fields[i] = float(i + 1);  // 1..9: 0x3F800000, 0x40000000, ...
    for (int i = 0; i < 9; ++i) {
        const float want = float(i + 1);
        unsigned char b[4];
        std::memcpy(b, &want, 4);  // this host is little-endian, as the record is
        for (int j = 0; j < 4; ++j) EXPECT_EQ(p[4 * i + j], b[j]) << "field " << i;
    }
    // The nine fields fill 36 of the 44 bytes. The last eight must still be zero after the writes.
    for (int j = 36; j < 44; ++j) EXPECT_EQ(p[j], 0);
}

template <typename T>
class RCPair : public ::testing::Test {};
using Precisions = vlxtest::BothSampleTypes;
TYPED_TEST_SUITE(RCPair, Precisions);

TYPED_TEST(RCPair, FreshPairPassesAndZeroRecordMutes) {
    using T = TypeParam;
    Pair<T> pair;
    EXPECT_FALSE(pair.firstActive || pair.secondActive);
    GENFILTER_RC_PAIR_SET zero;
    pair.set(44100, &zero);
    EXPECT_FALSE(pair.firstActive || pair.secondActive);
    // With a zero record both sections are inactive and also carry gain 0, so running one
    // regardless of its flag gives silence and not the input.
    EXPECT_EQ(pair.first.gain, T(0));
    EXPECT_EQ(pair.second.gain, T(0));
    EXPECT_EQ(pair.first.inline_process_1st_denorm(T(0.5), 0), T(0));
}

TYPED_TEST(RCPair, CornersFromFrequencies) {
    using T = TypeParam;
    GENFILTER_RC_PAIR_SET r;
    // A corner of -1 leaves that section out. The other one gets R = 1 ohm and C = 1 / (2 pi f),
    // here about 0.00159 F for 100 Hz.
    Pair<T>::getRCfromFreq(100, -1, 1, &r);
    EXPECT_EQ(float(r.R1), 1.0f);
    EXPECT_EQ(float(r.C2), 0.0f);
    Pair<T> pair;
    pair.set(44100, &r);
    EXPECT_TRUE(pair.firstActive);
    EXPECT_FALSE(pair.secondActive);
    EXPECT_EQ(pair.first.type, 5);
    // The capacitance passes through a 32-bit float in the record, so the corner comes back close
    // to 100 but not exactly, even for double.
    EXPECT_NEAR(pair.first.freq, 100.0, 1e-4);
    EXPECT_EQ(pair.first.gain, T(1));

    GENFILTER_RC_PAIR_SET r2;
    Pair<T>::getRCfromFreq(2300, 2300, T(0.5), &r2);
    pair.set(48000, &r2);
    EXPECT_TRUE(pair.firstActive && pair.secondActive);
    EXPECT_NEAR(pair.first.freq, 2300.0, 2e-3);
    EXPECT_NEAR(pair.second.freq, 2300.0, 2e-3);
    EXPECT_EQ(pair.second.type, 4);
    // With both sections active the gain sits on the first one alone and the second stays at 1, so
    // it is not applied twice. If only the second is active, it carries the gain itself.
    EXPECT_EQ(pair.first.gain, T(0.5));
    EXPECT_EQ(pair.second.gain, T(1));
    EXPECT_EQ(pair.first.samplerate, T(48000));

    GENFILTER_RC_PAIR_SET r3;
    // A corner of 0.5 is treated like a missing one and leaves C1 at 0, while 1 is still accepted
    // and gives C2 = 0.159.
    Pair<T>::getRCfromFreq(T(0.5), 1, 2, &r3);
    EXPECT_EQ(float(r3.C1), 0.0f);
    EXPECT_FLOAT_EQ(float(r3.C2), 1.0f / 6.283185f);
    EXPECT_EQ(float(r3.gain), 2.0f);
}

// A NaN capacitance reads as 0.5 F: with 1 ohm the high pass sits at 1 / (2 pi 0.5),
// 0.318 Hz, not at a floor.
TYPED_TEST(RCPair, UnusableCapacitanceKeepsItsCorner) {
    using T = TypeParam;
    GENFILTER_RC_PAIR_SET r;
    Pair<T>::getRCfromFreq(100, -1, 1, &r);
    r.C1 = std::numeric_limits<float>::quiet_NaN();
    Pair<T> pair;
    pair.set(44100, &r);
    ASSERT_TRUE(pair.firstActive);
    EXPECT_NEAR(double(pair.first.freq), 1.0 / (2 * M_PI * 0.5), 1e-6);
    // The pole is exp(-2 pi f / fs). For 0.318 Hz at 44100 the exponent is about -2 / 44100, so
    // the pole is near 0.99995.
    EXPECT_NEAR(double(pair.first.firstPole), std::exp(-6.283 * 0.3183099 / 44100), 1e-6);
}

// The pair as the tone stack runs it (second, then first, first-order forms) against
// g / (1 + 1/(jwR1C1)) / (1 + jwR2C2).
TYPED_TEST(RCPair, ResponseMatchesRcNetworks) {
    using T = TypeParam;
    const struct {
        double hp, lp, gain;
    } cases[] = {{100, -1, 1}, {-1, 5000, 2}, {300, 3000, 0.5}, {2300, 2300, 0.5}};
    for (double fs : {44100.0, 48000.0, 192000.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.hp) + "/" + std::to_string(c.lp) + " at " + std::to_string(int(fs)));
            GENFILTER_RC_PAIR_SET r;
            Pair<T>::getRCfromFreq(T(c.hp), T(c.lp), T(c.gain), &r);
            Pair<T> pair;
            pair.set(T(fs), &r);
            // Inactive sections are bypassed. As the zero record shows, one can hold gain 0 and
            // would mute the whole chain if it ran.
            auto step = [&pair](T x) {
                if (pair.secondActive) x = pair.second.inline_process_1st_denorm(x, 0);
                if (pair.firstActive) x = pair.first.inline_process_1st_denorm(x, 0);
                return x;
            };
            // The second frequency follows the high pass corner: 1150 for a corner of 2300, and
            // 100 when the corner is 200 or less. For the 100 Hz case it thus hits the corner
            // itself, where the network is 3.01 dB down.
            for (double f : {40.0, 0.5 * std::max(c.hp, 200.0), 2000.0, fs / 10}) {
                vlxtest::cplx want = c.gain;
                if (c.hp > 0) want *= vlxtest::rcHighPass(f, c.hp);
                if (c.lp > 0) want *= vlxtest::rcLowPass(f, c.lp);
                const vlxtest::cplx got = vlxtest::measureSine<T>(step, f, fs, 40000);
                // Only magnitudes are compared, in dB; phase is left unchecked.
                EXPECT_NEAR(vlxtest::toDb(std::abs(got)), vlxtest::toDb(std::abs(want)), 0.1) << "at " << f;
            }
        }
    }
}

TYPED_TEST(RCPair, BandPassAndShelfCases) {
    using T = TypeParam;
    GENFILTER_RC_PAIR_SET r;
    Pair<T>::getRCfromFreq(100, 5000, T(0.8), &r);
    // A nonzero bandFreq replaces both RC corners by a single type 7 section at that frequency. It
    // runs as the first section, and the second is switched off.
    r.bandFreq = 800.0f;
    Pair<T> pair;
    pair.set(44100, &r);
    EXPECT_TRUE(pair.firstActive);
    EXPECT_FALSE(pair.secondActive);
    EXPECT_EQ(pair.first.type, 7);
    EXPECT_EQ(pair.first.freq, T(800));
    EXPECT_EQ(pair.first.Q, T(0.707f));
    // The record stores floats, so the double pair holds 0.8f widened, which is not the double
    // 0.8. The expected value has to take the same route.
    EXPECT_EQ(pair.first.gain, T(0.8f));

    GENFILTER_RC_PAIR_SET s;
    Pair<T>::getRCfromFreq(-1, 5000, T(0.25), &s);
    // The shelf takes the place of the low pass in the second section, so its 5000 Hz corner no
    // longer appears and the frequency is 2000.
    s.shelfFreq = 2000.0f;
    s.shelfDB = -6.0f;
    Pair<T> shelf;
    shelf.set(44100, &s);
    EXPECT_FALSE(shelf.firstActive);
    EXPECT_TRUE(shelf.secondActive);
    EXPECT_EQ(shelf.second.type, 9);
    EXPECT_EQ(shelf.second.freq, T(2000));
    EXPECT_EQ(shelf.second.dB, T(-6));
    EXPECT_EQ(shelf.second.gain, T(0.25f));

    // Missing parts are raised to 1e-12 and the corner ends at the section's ceiling.
    GENFILTER_RC_PAIR_SET tiny;
    tiny.R1 = 0.0f;
    tiny.C1 = 1e-20f;
    tiny.gain = 1.0f;
    Pair<T> ceiling;
    ceiling.set(44100, &tiny);
    EXPECT_TRUE(ceiling.firstActive);
    // With both parts at 1e-12 the corner works out near 1.6e23 Hz, so the limit of 0.49 times the
    // rate applies: 21609 Hz.
    EXPECT_EQ(ceiling.first.freq, T(0.49f) * T(44100));
}

}  // namespace

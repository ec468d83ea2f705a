// The chain step in both engines, run straight on the engine's channel buffers:
// silence skipping and ring-out, the input guard, the limiter's curve and
// release, normalising, and the walk with mono/stereo matching and the paths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProcessSupport.h"
#include "tests/support/Precisions.h"

namespace {

using proc::Engine;
using proc::Recorder;

// Feeds short blocks straight into the engine's chain step and checks samples, meters and which
// modules ran. The fixture owns one engine; tests that need untouched state for each case build
// their own. Recorder modules are appended to the list, prepared with prepareAll and then report
// their call count, last channel count and the input they saw. Blocks are processed in place, so a
// test copies its input first if it needs it afterwards. Meters and gains persist between blocks,
// which some tests rely on and others undo by writing the fields directly.
template <typename E>
class Chain : public ::testing::Test {
protected:
    using Sample = typename E::Sample;
    static constexpr int Quality = E::K;
    using Rec = Recorder<Sample, Quality>;

    // The default keep of 0 is for tests that only count calls; those that read seen pass their
    // block length.
    Rec* add(int channels = 2, double gain = 1.0, size_t keep = 0) {
        return proc::append(engine, new Rec(&engine, channels, gain, keep));
    }
    std::vector<Sample> constant(int n, double v) { return std::vector<Sample>(size_t(n), Sample(v)); }
    std::vector<Sample> wave(int n, double frequency, double amplitude) {
        std::vector<Sample> v(static_cast<size_t>(n));
        // 441 Hz at 44100 gives a period of exactly 100 samples, so a block of 256 holds more than
        // two periods.
        for (int i = 0; i < n; ++i) v[size_t(i)] = Sample(amplitude * std::sin(2 * M_PI * frequency * i / 44100.0));
        return v;
    }

    vlxtest::TempDir dir;
    E engine;
};

using Engines = vlxtest::ForBothEngines<Engine>;
TYPED_TEST_SUITE(Chain, Engines);

// Silence is judged after the input gain. 6 dB is a gain of about 2.0 and the threshold about
// 9.7e-5, so a peak of 4.5e-5 becomes 9.0e-5 and is skipped, while 5.5e-5 becomes 1.1e-4 and runs.
TYPED_TEST(Chain, SilentInputSkipsTheModulesUntilTheTailHasDied) {
    using T = typename TestFixture::Sample;
    auto* rec = this->add();
    this->engine.prepareAll();
    this->engine.paramToCoreDefault(QWX_PARAM_INPUT_LEVEL, 6.0f);
    const double gain = std::exp(6.0 / 8.656);

    // Below -80 dBFS after the input gain: passed through the gain only, meters follow.
    const struct {
        double peak;
        bool runs;
    } cases[] = {{1e-5, false}, {4.5e-5, false}, {5.5e-5, true}, {1e-3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        // Starting from zero makes each case stand alone: a level left over from a louder case
        // could keep the chain running, and the expected meters are a tenth of the peak only from
        // here.
        this->engine.outputLevel = 0;
        this->engine.dacLevel = 0;
        this->engine.inputLevel = 0;
        const int before = rec->calls;
        std::vector<T> l = this->constant(256, c.peak), r = l;
        this->engine.inPlace(l, &r);
        EXPECT_EQ(rec->calls - before, c.runs ? 1 : 0);
        EXPECT_NEAR(double(l[10]), c.peak * gain, c.peak * 1e-5);
        EXPECT_NEAR(double(this->engine.dacLevel), 0.1 * c.peak, c.peak * 1e-6);
        EXPECT_NEAR(double(this->engine.inputLevel), 0.1 * c.peak * gain, c.peak * 1e-5);
        // A skipped block leaves the output meter alone, while the two input meters above follow
        // in either case.
        EXPECT_NEAR(double(this->engine.outputLevel), c.runs ? 0.1 * c.peak * gain : 0.0, c.peak * 1e-5);
    }

    // A meter that went non-finite or denormal does not keep the chain running.
    for (T bad : {T(NAN), T(INFINITY), std::numeric_limits<T>::denorm_min()}) {
        this->engine.outputLevel = bad;
        const int before = rec->calls;
        std::vector<T> l = this->constant(256, 0), r = l;
        this->engine.inPlace(l, &r);
        EXPECT_EQ(rec->calls, before);
        EXPECT_EQ(this->engine.outputLevel, T(0));
    }

    // After a loud block the chain keeps running on silence while the smoothed
    // output peak decays by 0.9 per block, until it is below the threshold.
    this->engine.paramToCoreDefault(QWX_PARAM_INPUT_LEVEL, 0.0f);
    std::vector<T> loud = this->constant(256, 0.5), loudR = loud;
    // The output meter was just reset to 0, so this block takes it to about 0.1 * 0.5 = 0.05.
    this->engine.inPlace(loud, &loudR);
    const double level = double(this->engine.outputLevel);
    const double threshold = double(float(std::exp(-80.0f / 8.656f)));
    // Solves level * 0.9^b = threshold for b. From 0.05 down to about 9.7e-5 that is 59.3, so 60
    // blocks; the check below allows one block for rounding.
    const int expected = int(std::ceil(std::log(threshold / level) / std::log(0.9)));
    const int start = rec->calls;
    for (int b = 0; b < 200; ++b) {
        std::vector<T> l = this->constant(256, 0), r = l;
        this->engine.inPlace(l, &r);
    }
    EXPECT_NEAR(rec->calls - start, expected, 1);
}

// One sample of 150 on the left mutes the whole block on both channels. Two runs of three such
// blocks show that a run gives one record and that an ordinary block makes the next run count
// anew.
TYPED_TEST(Chain, OutOfRangeInputIsMutedAndLoggedOncePerRun) {
    using T = typename TestFixture::Sample;
    auto* rec = this->add();
    this->engine.prepareAll();
    proc::Capture log;
    std::vector<T> l = this->constant(128, 0.2), r = l;
    this->engine.inPlace(l, &r);
    // Taken after one ordinary block, so the values are not zero and a change made by a muted
    // block would show.
    const T dac = this->engine.dacLevel, in = this->engine.inputLevel, out = this->engine.outputLevel;
    const int calls = rec->calls;

    for (int round = 1; round <= 2; ++round) {
        for (int b = 0; b < 3; ++b) {
            std::vector<T> hot = this->constant(128, 0.2), hotR = hot;
            hot[17] = T(150);
            this->engine.inPlace(hot, &hotR);
            for (size_t i = 0; i < hot.size(); ++i) {
                ASSERT_EQ(hot[i], T(0));
                ASSERT_EQ(hotR[i], T(0));
            }
        }
        // The audio thread only queues the record; a control thread writes it.
        EXPECT_EQ(log.count(TKL_LOG_WARNING, "out of range"), round - 1);
        this->engine.pollAudioThread();
        EXPECT_EQ(log.count(TKL_LOG_WARNING, "out of range"), round);
        // The module is not called for muted blocks; the extra call in round two comes from the
        // ordinary block that closed round one.
        EXPECT_EQ(rec->calls, calls + round - 1);
        EXPECT_EQ(this->engine.dacLevel, dac);
        EXPECT_EQ(this->engine.inputLevel, in);
        EXPECT_EQ(this->engine.outputLevel, out);
        // An ordinary block in between ends the run.
        std::vector<T> ok = this->constant(128, 0.2), okR = ok;
        this->engine.inPlace(ok, &okR);
        EXPECT_NEAR(double(ok[5]), 0.2, 1e-6);
        // The ordinary block moved the meters, so they are put back for the comparison in the next
        // round.
        this->engine.dacLevel = dac;
        this->engine.inputLevel = in;
        this->engine.outputLevel = out;
    }
}

// The peak of 1.5 asks for a gain of 0.75 / 1.5 = 0.5, reached at sample 100. The right channel
// stays at 0.5 and would need no limiting by itself, but it must get the same gain as the left.
TYPED_TEST(Chain, LimiterFollowsTheRaisedCosineAndReleasesToExactlyOne) {
    using T = typename TestFixture::Sample;
    this->engine.enableLimiter(true);
    const int n = 512;
    std::vector<T> l = this->constant(n, 1.0), r = this->constant(n, 0.5);
    l[100] = T(1.5);
    this->engine.inPlace(l, &r);
    EXPECT_EQ(this->engine.limitingIndicator, T(1));
    for (int i = 0; i < n; ++i) {
        // From 1 down to 0.75 / 1.5 along 0.5 (1 + cos(i * 3.1415 / 100)), then held.
        const double w = i < 100 ? 0.5 * (1 + std::cos(i * double(3.1415f) / 100)) : 0.0;
        // Halfway along the curve, at sample 50, w is about 0.5 and the gain about 0.75.
        const double g = w + (1 - w) * 0.5;
        const double input = i == 100 ? 1.5 : 1.0;
        ASSERT_NEAR(double(l[size_t(i)]), input * g, 1e-6) << "sample " << i;
        ASSERT_NEAR(double(r[size_t(i)]), 0.5 * g, 1e-6) << "sample " << i;
    }
    EXPECT_NEAR(double(this->engine.limiterGain), 0.5, 1e-7);

    // Quiet blocks: the gain climbs without a step at any block edge and ends at
    // exactly 1; the indicator decays by 0.99^(512 / 64 + 1) per block.
    const double release = std::pow(double(0.99f), 9);
    EXPECT_NEAR(double(this->engine.releaseFactor), release, 1e-6);
    // Kept across blocks, so the first sample of a block is compared with the last one of the
    // block before and a jump at the edge fails.
    double last = 0.5;
    int blocks = 0;
    // The block limit ends the test with a failure below if the gain never gets to 1.
    while (this->engine.limiterGain < T(1) && blocks < 2000) {
        std::vector<T> q = this->constant(n, 0.1), qr = q;
        this->engine.inPlace(q, &qr);
        ++blocks;
        for (int i = 0; i < n; ++i) {
            // The input is a constant 0.1, so dividing by it gives back the gain of the sample. It
            // is also far below 0.75, so no new limiting starts.
            const double g = double(q[size_t(i)]) / 0.1;
            ASSERT_GE(g, last - 1e-6) << "block " << blocks << " sample " << i;
            ASSERT_LE(g - last, 0.01) << "block " << blocks << " sample " << i;
            last = g;
        }
        EXPECT_NEAR(double(this->engine.limitingIndicator), std::pow(release, blocks), 1e-5);
    }
    EXPECT_EQ(this->engine.limiterGain, T(1));
    EXPECT_GT(blocks, 2);
    std::vector<T> q = this->constant(n, 0.1), qr = q;
    this->engine.inPlace(q, &qr);
    // At gain 1 the samples must come back unchanged, hence the exact comparison.
    EXPECT_EQ(q, this->constant(n, 0.1));
}

TYPED_TEST(Chain, NormalisingConvergesToMinusThreeDbAndIsCapped) {
    using T = typename TestFixture::Sample;
    // A peak of 0.5 is about -6 dB, so the level heads for 3 dB and the first block covers a tenth
    // of it, 0.3 dB. A peak of 0.001 would need almost 57 dB and stops at 16.
    const struct {
        bool output;
        double peak;
        double first;  // level after the first block
        double limit;
    } cases[] = {{false, 0.5, 0.1 * (-3 - 8.656 * std::log(0.5)), -3 - 8.656 * std::log(0.5)},
                 {false, 0.001, 0.1 * (-3 - 8.656 * std::log(0.001)), 16},
                 {true, 0.5, 0.1 * (-3 - 8.656 * std::log(0.5)), -3 - 8.656 * std::log(0.5)},
                 {true, 0.001, 0.1 * (-3 - 8.656 * std::log(0.001)), 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.output ? "output " : "input ") << c.peak);
        // The held peak and the level outlast a block, so each case needs an engine of its own.
        TypeParam fresh;
        if (c.output) fresh.doNormalizeOutput(true);
        else fresh.doNormalizeInput(true);
        auto level = [&] { return double(c.output ? fresh.outputGainDb : fresh.inputGainDb); };
        auto gain = [&] { return double(c.output ? fresh.outputGain : fresh.inputGain); };
        // The distance left shrinks to 0.9 of itself per block, so after 300 blocks it is far
        // below the tolerance.
        for (int b = 0; b < 300; ++b) {
            std::vector<T> l = this->constant(256, 0.0), r = l;
            // One sample is enough, because normalising follows the peak and not the average.
            l[3] = T(c.peak);
            fresh.inPlace(l, &r);
            if (b == 0) {
                EXPECT_NEAR(level(), std::min(c.first, 16.0), 1e-4);
            }
        }
        EXPECT_NEAR(level(), c.limit, 1e-3);
        EXPECT_NEAR(gain(), std::exp(level() / 8.656), 1e-5 * gain());
        // The other side stays at 0 dB.
        EXPECT_EQ(c.output ? fresh.inputGainDb : fresh.outputGainDb, T(0));
    }
}

// A mono module between two stereo ones gets half the sum of both channels, and its result goes to
// both channels of the next module. The different frequencies left and right make a channel that
// was merely dropped or swapped visible.
TYPED_TEST(Chain, MonoAndStereoModulesAreMatched) {
    using T = typename TestFixture::Sample;
    const int n = 256;
    auto* first = this->add(2, 1.0, n);
    auto* mono = this->add(1, 1.0, n);
    auto* stereo = this->add(2, 1.0, n);
    this->engine.prepareAll();
    std::vector<T> l = this->wave(n, 441, 0.5), r = this->wave(n, 1323, 0.25);
    const std::vector<T> l0 = l, r0 = r;
    this->engine.inPlace(l, &r);
    EXPECT_EQ(first->lastChannels, 2);
    EXPECT_EQ(mono->lastChannels, 1);
    EXPECT_EQ(stereo->lastChannels, 2);
    for (int i = 0; i < n; ++i) {
        const T mix = T(0.5f) * (l0[size_t(i)] + r0[size_t(i)]);
        ASSERT_NEAR(double(mono->seen[0][size_t(i)]), double(mix), 1e-7);
        // Compared exactly, since the mono signal is copied to the channels and not computed
        // again.
        ASSERT_EQ(stereo->seen[0][size_t(i)], mono->seen[0][size_t(i)]);
        ASSERT_EQ(stereo->seen[1][size_t(i)], mono->seen[0][size_t(i)]);
    }
    EXPECT_EQ(l, r);

    // A one-channel block runs every module with one channel.
    std::vector<T> m = this->wave(n, 441, 0.5);
    // Without a second buffer even the modules made for two channels run with one, and no matching
    // takes place.
    this->engine.inPlace(m, nullptr);
    EXPECT_EQ(first->lastChannels, 1);
    EXPECT_EQ(mono->lastChannels, 1);
    EXPECT_EQ(stereo->lastChannels, 1);
}

// Path A multiplies by 2 and path B by 3, so the factor found in a sample tells which path it came
// through. The four cases combine the merge on or off with a stereo or an already mixed-down
// signal at splitter A.
TYPED_TEST(Chain, SplittersFeedBothPathsFromTheSameSignal) {
    using T = typename TestFixture::Sample;
    constexpr int K = TestFixture::Quality;
    const int n = 256;
    const struct {
        bool mergeOn;
        bool monoFirst;  // a mono module on the main stream before the paths
    } cases[] = {{true, false}, {false, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "merge " << c.mergeOn << " mono first " << c.monoFirst);
        TypeParam fresh;
        auto add = [&](int ch, double g) { return proc::append(fresh, new Recorder<T, K>(&fresh, ch, g, n)); };
        if (c.monoFirst) add(1, 1.0);
        proc::append(fresh, new utl_splitter_a<T, K>(&fresh));
        auto* a = add(2, 2.0);
        proc::append(fresh, new utl_splitter_b<T, K>(&fresh));
        auto* b = add(2, 3.0);
        auto* merge = proc::append(fresh, new utl_splitter_merge<T, K>(&fresh));
        auto* after = add(2, 1.0);
        // Disabled below. Its gain of 100 would be plain to see in the output if it ran all the
        // same.
        auto* off = add(2, 100.0);
        fresh.prepareAll();
        off->enable(false);
        ASSERT_EQ(merge->paramToCore(QWX_PARAM_SPLIT_MIX, 25.0f), 1);
        merge->enable(c.mergeOn);

        std::vector<T> l = this->wave(n, 441, 0.4), r = this->wave(n, 882, 0.2);
        // What reaches splitter A.
        std::vector<T> l0 = l, r0 = r;
        if (c.monoFirst)
            for (int i = 0; i < n; ++i) l0[size_t(i)] = r0[size_t(i)] = T(0.5f) * (l[size_t(i)] + r[size_t(i)]);
        fresh.inPlace(l, &r);
        EXPECT_EQ(off->calls, 0);
        for (int i = 0; i < n; ++i) {
            const size_t s = size_t(i);
            // Path B starts from the signal at splitter A, not from path A's output.
            ASSERT_NEAR(double(a->seen[0][s]), double(l0[s]), 1e-7);
            ASSERT_NEAR(double(a->seen[1][s]), double(r0[s]), 1e-7);
            // Had path B been fed from path A's output, it would see twice this value.
            ASSERT_NEAR(double(b->seen[0][s]), double(l0[s]), 1e-7);
            ASSERT_NEAR(double(b->seen[1][s]), double(r0[s]), 1e-7);
            if (c.mergeOn) {
                // The four gains are read from the merge module, so this checks how the paths are
                // routed and summed, not how the mix setting turns into gains.
                const double wantL = 2.0 * double(l0[s]) * merge->gainALeft + 3.0 * double(l0[s]) * merge->gainBLeft;
                const double wantR = 2.0 * double(r0[s]) * merge->gainARight + 3.0 * double(r0[s]) * merge->gainBRight;
                ASSERT_NEAR(double(after->seen[0][s]), wantL, 1e-6);
                ASSERT_NEAR(double(after->seen[1][s]), wantR, 1e-6);
                ASSERT_NEAR(double(l[s]), wantL, 1e-6);
            } else {
                // Without the merge the output is the signal at splitter A, and the
                // modules after it work on path B.
                ASSERT_NEAR(double(after->seen[0][s]), 3.0 * double(l0[s]), 1e-6);
                ASSERT_NEAR(double(l[s]), double(l0[s]), 1e-7);
                ASSERT_NEAR(double(r[s]), double(r0[s]), 1e-7);
            }
        }
    }
}

}  // namespace

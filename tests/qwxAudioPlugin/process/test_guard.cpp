// The chain walk's last guard in both engines: a module whose block holds a
// sample that is not finite or beyond +-1e6 goes silent until it is prepared
// again, the modules after it run on, the log names it once, finite blocks
// pass bit for bit, and none of it allocates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ProcessSupport.h"
#include "qwxAudioPlugin/qwxBlockGuard.h"
#include "tests/support/AllocGuard.h"
#include "tests/support/Precisions.h"

namespace {

using proc::Engine;
using proc::Recorder;

// Passes its block on unchanged, except that an armed fault writes one value
// into one channel of the next block.
template <typename T, int k>
class Faulty : public Recorder<T, k> {
public:
    Faulty(qwxcGenericNative<T, k>* e, int channels) : Recorder<T, k>(e, channels) {}
    const char* getName() override { return "test_faulty"; }
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        Recorder<T, k>::processSamples(channels, count, channelCount);
        if (!armed) return;
        armed = false;
        channels[faultChannel][faultAt] = fault;
    }
    void arm(T value, int channel, int at = 37) {
        armed = true;
        fault = value;
        faultChannel = channel;
        faultAt = at;
    }

    bool armed = false;
    T fault = 0;
    int faultChannel = 0, faultAt = 0;
};

// A stateful shaper whose output spans what passes the guard: the bounds
// themselves, subnormals, a negative zero.
template <typename T, int k>
class Shaper : public Recorder<T, k> {
public:
    explicit Shaper(qwxcGenericNative<T, k>* e) : Recorder<T, k>(e, 2) {}
    const char* getName() override { return "test_shaper"; }
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        for (int c = 0; c < channelCount; ++c) {
            T* x = channels[c].data();
            for (int i = 0; i < count; ++i) {
                state[c] = T(0.7) * state[c] + T(0.3) * std::tanh(T(3) * x[i]);
                x[i] = state[c] * T(1e3) / (T(1) + std::fabs(x[i]));
            }
            x[0] = T(1e6);
            x[1] = T(-1e6);
            x[2] = std::numeric_limits<T>::denorm_min();
            x[3] = T(-0.0);
            x[4] = std::numeric_limits<T>::min();
        }
    }
    T state[2] = {0, 0};
};

template <typename E>
class Guard : public ::testing::Test {
protected:
    using Sample = typename E::Sample;
    static constexpr int Quality = E::K;
    static constexpr int kBlock = 256;

    std::vector<Sample> wave(double frequency, double amplitude, int block = 0) {
        std::vector<Sample> v(static_cast<size_t>(kBlock));
        for (int i = 0; i < kBlock; ++i)
            v[size_t(i)] = Sample(amplitude * std::sin(2 * M_PI * frequency * (i + block * kBlock) / 44100.0));
        return v;
    }
    // All +0, as the guard leaves a block.
    static bool silent(const std::vector<Sample>& v) {
        for (Sample x : v)
            if (x != Sample(0) || std::signbit(x)) return false;
        return true;
    }

    vlxtest::TempDir dir;
};

using Engines = vlxtest::ForBothEngines<Engine>;
TYPED_TEST_SUITE(Guard, Engines);

// The check itself, at every position of blocks that end inside and past its
// vector steps, in either channel.
TYPED_TEST(Guard, TheCheckFindsASampleAnywhere) {
    using T = typename TestFixture::Sample;
    qwxSafeStorage<T> block[2];
    block[0].enlarge(64);
    block[1].enlarge(64);
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33}) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i) block[c][i] = T(i % 2 ? -1e6 : 0.5);
        EXPECT_FALSE(qwxBlockOutOfBounds(block, 2, n)) << n;
        for (T bad : {T(NAN), std::numeric_limits<T>::infinity(), T(-1e7)}) {
            for (int c = 0; c < 2; ++c) {
                for (int at = 0; at < n; ++at) {
                    const T kept = block[c][at];
                    block[c][at] = bad;
                    ASSERT_TRUE(qwxBlockOutOfBounds(block, 2, n)) << n << " " << c << " " << at << " " << bad;
                    // Only the channels asked about, only the samples asked about.
                    ASSERT_EQ(qwxBlockOutOfBounds(block, 1, n), c == 0);
                    ASSERT_FALSE(qwxBlockOutOfBounds(block, 2, at));
                    block[c][at] = kept;
                }
            }
        }
    }
}

TYPED_TEST(Guard, AModuleOutOfBoundsStaysSilentUntilPreparedAgain) {
    using T = typename TestFixture::Sample;
    constexpr int K = TestFixture::Quality;
    const int n = TestFixture::kBlock;
    const T inf = std::numeric_limits<T>::infinity();
    const struct {
        T value;
        int channel;
        int moduleChannels;
        int at;
    } cases[] = {{T(NAN), 0, 2, 37},
                 {inf, 1, 2, 0},
                 {-inf, 0, 2, n - 1},
                 {T(1e7), 1, 2, 200},
                 {T(-1.5e6), 0, 2, 5},
                 {T(NAN), 0, 1, 100},
                 {std::numeric_limits<T>::max(), 1, 2, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in channel " << c.channel << " of a " << c.moduleChannels
                                        << "-channel module at " << c.at);
        TypeParam engine;
        proc::Capture log;
        auto* before = proc::append(engine, new Recorder<T, K>(&engine, 2, 0.5));
        auto* faulty = proc::append(engine, new Faulty<T, K>(&engine, c.moduleChannels));
        auto* after = proc::append(engine, new Recorder<T, K>(&engine, 2, 1.0, size_t(n)));
        engine.prepareAll();
        const auto warned = [&] { return log.count(TKL_LOG_BUG, "test_faulty (chain position 2)"); };

        // Every block and its expected output made before the guard counts.
        std::vector<std::vector<T>> left, right;
        for (int b = 0; b < 8; ++b) {
            left.push_back(this->wave(441, 0.4, b));
            right.push_back(this->wave(882, 0.2, b));
        }
        std::vector<T> l = left[0], r = right[0];
        engine.inPlace(l, &r);
        ASSERT_EQ(faulty->calls, 1);
        EXPECT_NEAR(double(l[10]), 0.5 * double(c.moduleChannels == 1 ? (left[0][10] + right[0][10]) / 2 : left[0][10]),
                    1e-6);

        {
            vlxtest::AllocGuard guard;
            faulty->arm(c.value, c.channel, c.at);
            l = left[1];
            r = right[1];
            engine.inPlace(l, &r);
            // The whole block, every channel, from its first sample.
            EXPECT_TRUE(TestFixture::silent(l));
            EXPECT_TRUE(TestFixture::silent(r));
            EXPECT_TRUE(faulty->guardSilenced);
            EXPECT_EQ(after->calls, 2);
            for (int ch = 0; ch < 2; ++ch) EXPECT_TRUE(TestFixture::silent(after->seen[ch]));

            // Finite blocks after it: the module is not run, the rest of the chain is.
            for (int b = 2; b < 5; ++b) {
                l = left[size_t(b)];
                r = right[size_t(b)];
                engine.inPlace(l, &r);
                EXPECT_TRUE(TestFixture::silent(l));
                EXPECT_TRUE(TestFixture::silent(r));
            }
            EXPECT_EQ(faulty->calls, 2);
            EXPECT_EQ(before->calls, 5);
            EXPECT_EQ(after->calls, 5);
            EXPECT_EQ(guard.allocations(), 0);
        }

        // Queued on the audio thread, written once by a control thread.
        EXPECT_EQ(warned(), 0);
        engine.pollAudioThread();
        EXPECT_EQ(warned(), 1);
        l = left[5];
        r = right[5];
        engine.inPlace(l, &r);
        engine.pollAudioThread();
        EXPECT_EQ(warned(), 1);

        // Prepared again, it plays; a second fault is a second silencing and record.
        engine.unprepareProcessing();
        engine.prepareAll();
        EXPECT_FALSE(faulty->guardSilenced);
        l = left[6];
        r = right[6];
        engine.inPlace(l, &r);
        EXPECT_EQ(faulty->calls, 3);
        EXPECT_FALSE(TestFixture::silent(l));
        EXPECT_EQ(after->seen[0][10], l[10]);
        faulty->arm(c.value, c.channel, c.at);
        l = left[7];
        r = right[7];
        engine.inPlace(l, &r);
        EXPECT_TRUE(TestFixture::silent(l));
        engine.pollAudioThread();
        EXPECT_EQ(warned(), 2);
    }
}

// A stream started again (the plug-in switched off and on) prepares the
// silenced module again and no other: it plays, and trips again on its next
// fault. Without a silenced module a restart prepares nothing.
TYPED_TEST(Guard, AStreamStartedAgainPreparesOnlyTheSilencedModule) {
    using T = typename TestFixture::Sample;
    constexpr int K = TestFixture::Quality;
    TypeParam engine;
    auto* before = proc::append(engine, new Recorder<T, K>(&engine, 2, 0.5));
    auto* faulty = proc::append(engine, new Faulty<T, K>(&engine, 2));
    auto* after = proc::append(engine, new Recorder<T, K>(&engine, 2, 1.0));
    engine.prepareAll();
    const auto counts = [&] {
        return std::vector<int>{before->prepares, before->unprepares, faulty->prepares, faulty->unprepares,
                                after->prepares, after->unprepares};
    };
    const auto restart = [&] {
        engine.OnStopStream();
        engine.OnStartStream();
    };
    restart();
    EXPECT_EQ(counts(), (std::vector<int>{1, 0, 1, 0, 1, 0}));

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<T> l = this->wave(441, 0.4, round), r = this->wave(882, 0.2, round);
        faulty->arm(T(NAN), 0);
        engine.inPlace(l, &r);
        ASSERT_TRUE(faulty->guardSilenced);
        ASSERT_TRUE(TestFixture::silent(l));
        restart();
        EXPECT_FALSE(faulty->guardSilenced);
        EXPECT_EQ(counts(), (std::vector<int>{1, 0, 1 + round, round, 1, 0}));
        const int calls = faulty->calls;
        l = this->wave(441, 0.4, round);
        r = this->wave(882, 0.2, round);
        engine.inPlace(l, &r);
        EXPECT_EQ(faulty->calls, calls + 1);
        EXPECT_FALSE(TestFixture::silent(l));
        EXPECT_FALSE(TestFixture::silent(r));
    }

    // A chain the host unprepared is left to its next preparation.
    faulty->arm(T(NAN), 1);
    std::vector<T> l = this->wave(441, 0.4), r = this->wave(882, 0.2);
    engine.inPlace(l, &r);
    ASSERT_TRUE(faulty->guardSilenced);
    engine.unprepareProcessing();
    restart();
    EXPECT_FALSE(faulty->isPrepared());
    EXPECT_EQ(faulty->prepares, 3);
}

TYPED_TEST(Guard, TheBoundsThemselvesPass) {
    using T = typename TestFixture::Sample;
    constexpr int K = TestFixture::Quality;
    for (T value : {T(1e6), T(-1e6), std::nextafter(T(1e6), T(0))}) {
        SCOPED_TRACE(value);
        TypeParam engine;
        auto* faulty = proc::append(engine, new Faulty<T, K>(&engine, 2));
        engine.prepareAll();
        std::vector<T> l = this->wave(441, 0.4), r = this->wave(882, 0.2);
        faulty->arm(value, 1, 99);
        engine.inPlace(l, &r);
        EXPECT_FALSE(faulty->guardSilenced);
        EXPECT_EQ(r[99], value);
    }
}

// A module on either path goes silent alone: the merge mixes the other path
// on. A merge that leaves the bounds (its gains reached from outside) is
// silenced in its turn, and prepared again recomputes them and plays.
TYPED_TEST(Guard, SplitterPathsAndTheMerge) {
    using T = typename TestFixture::Sample;
    constexpr int K = TestFixture::Quality;
    const int n = TestFixture::kBlock;
    for (int faultyPath : {0, 1, 2}) {  // path A, path B, the merge
        SCOPED_TRACE(faultyPath);
        TypeParam engine;
        proc::Capture log;
        proc::append(engine, new utl_splitter_a<T, K>(&engine));
        auto* a = proc::append(engine, new Faulty<T, K>(&engine, 2));
        proc::append(engine, new utl_splitter_b<T, K>(&engine));
        auto* b = proc::append(engine, new Faulty<T, K>(&engine, 2));
        auto* merge = proc::append(engine, new utl_splitter_merge<T, K>(&engine));
        auto* after = proc::append(engine, new Recorder<T, K>(&engine, 2, 2.0, size_t(n)));
        engine.prepareAll();
        ASSERT_EQ(merge->paramToCore(QWX_PARAM_SPLIT_MIX, 25.0f), 1);
        const std::vector<T> l0 = this->wave(441, 0.4), r0 = this->wave(882, 0.2);
        std::vector<T> l = l0, r = r0;
        engine.inPlace(l, &r);

        if (faultyPath == 2) merge->gainBRight = 1e7f;
        else (faultyPath == 0 ? a : b)->arm(T(NAN), 1);
        for (int block = 0; block < 3; ++block) {
            SCOPED_TRACE(block);
            l = l0;
            r = r0;
            engine.inPlace(l, &r);
            EXPECT_EQ(after->calls, 2 + block);
            for (int i = 0; i < n; ++i) {
                const size_t s = size_t(i);
                double wantL = 0, wantR = 0;
                if (faultyPath == 0) {
                    wantL = double(l0[s]) * merge->gainBLeft;
                    wantR = double(r0[s]) * merge->gainBRight;
                } else if (faultyPath == 1) {
                    wantL = double(l0[s]) * merge->gainALeft;
                    wantR = double(r0[s]) * merge->gainARight;
                }
                ASSERT_NEAR(double(l[s]), 2 * wantL, 1e-6) << i;
                ASSERT_NEAR(double(r[s]), 2 * wantR, 1e-6) << i;
            }
        }
        engine.pollAudioThread();
        const char* name = faultyPath == 2   ? "utl_splitter_merge (chain position 5)"
                           : faultyPath == 0 ? "test_faulty (chain position 2)"
                                             : "test_faulty (chain position 4)";
        EXPECT_EQ(log.count(TKL_LOG_BUG, name), 1);
        EXPECT_EQ(log.count(TKL_LOG_BUG, "silent until it is prepared again"), 1);

        engine.unprepareProcessing();
        engine.prepareAll();
        l = l0;
        r = r0;
        engine.inPlace(l, &r);
        for (int i = 0; i < n; ++i) {
            const size_t s = size_t(i);
            const double wantL = double(l0[s]) * (merge->gainALeft + merge->gainBLeft);
            ASSERT_NEAR(double(l[s]), 2 * wantL, 1e-6) << i;
        }
    }
}

// A finite chain comes out of the engine bit for bit as its modules give it
// when run directly, block after block.
TYPED_TEST(Guard, FiniteBlocksPassBitForBit) {
    using T = typename TestFixture::Sample;
    constexpr int K = TestFixture::Quality;
    const int n = TestFixture::kBlock;
    TypeParam engine;
    proc::append(engine, new Shaper<T, K>(&engine));
    proc::append(engine, new Recorder<T, K>(&engine, 2, 0.75));
    engine.prepareAll();
    TypeParam other;
    Shaper<T, K> shaper(&other);
    Recorder<T, K> scale(&other, 2, 0.75);
    qwxSafeStorage<T> direct[2];
    direct[0].enlarge(n);
    direct[1].enlarge(n);

    std::vector<std::vector<T>> left, right;
    for (int b = 0; b < 6; ++b) {
        left.push_back(this->wave(441, 0.9, b));
        right.push_back(this->wave(1323, 0.05, b));
    }
    for (int b = 0; b < 6; ++b) {
        SCOPED_TRACE(b);
        std::vector<T>& l = left[size_t(b)];
        std::vector<T>& r = right[size_t(b)];
        std::memcpy(direct[0].data(), l.data(), sizeof(T) * size_t(n));
        std::memcpy(direct[1].data(), r.data(), sizeof(T) * size_t(n));
        {
            vlxtest::AllocGuard guard;
            engine.inPlace(l, &r);
            EXPECT_EQ(guard.allocations(), 0);
        }
        shaper.processSamples(direct, n, 2);
        scale.processSamples(direct, n, 2);
        EXPECT_EQ(std::memcmp(l.data(), direct[0].data(), sizeof(T) * size_t(n)), 0);
        EXPECT_EQ(std::memcmp(r.data(), direct[1].data(), sizeof(T) * size_t(n)), 0);
        EXPECT_EQ(r[0], T(0.75) * T(1e6));
    }
    for (qwxcModuleCore<T, K>* m : engine.getModuleList()) EXPECT_FALSE(m->guardSilenced);
}

// Through the host's entry (the mix-down engine's four-fold rate change
// included): after a fault the output stays finite and rings out to silence.
TYPED_TEST(Guard, TheHostsOutputStaysFinite) {
    using T = typename TestFixture::Sample;
    constexpr int K = TestFixture::Quality;
    TypeParam engine;
    auto* faulty = proc::append(engine, new Faulty<T, K>(&engine, 2));
    proc::append(engine, new Recorder<T, K>(&engine, 2, 1.0));
    engine.prepareAll();
    engine.settle();
    const int block = 128;
    std::vector<float> l = proc::sine(block * 40, 441, 44100, 0.4), r = l;
    std::vector<float> warm(l.begin(), l.begin() + block), warmR = warm;
    engine.run(warm, warmR, block);
    faulty->arm(T(NAN), 0, 3);
    {
        vlxtest::AllocGuard guard;
        engine.run(l, r, block);
        EXPECT_EQ(guard.allocations(), 0);
    }
    EXPECT_TRUE(faulty->guardSilenced);
    for (size_t i = 0; i < l.size(); ++i) {
        ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
        if (i >= l.size() / 2) {
            ASSERT_LT(std::fabs(l[i]), 1e-9f) << i;
            ASSERT_LT(std::fabs(r[i]), 1e-9f) << i;
        }
    }
}

}  // namespace

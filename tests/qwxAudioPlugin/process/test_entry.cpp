// The host's block entry in both engines: input fade, output silence and ramp,
// the skip counter, the noise table, channel handling and the audio thread's
// floating-point mode and allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "ProcessSupport.h"
#include "filters/qwxFlush.h"
#include "tests/support/AllocGuard.h"
#include "tests/support/Precisions.h"

namespace {

using proc::Engine;
using proc::Recorder;

template <typename E>
class Entry : public ::testing::Test {
protected:
    using Sample = typename E::Sample;
    static constexpr int Factor = E::factor;
    vlxtest::TempDir dir;
};

using Engines = vlxtest::ForBothEngines<Engine>;
TYPED_TEST_SUITE(Entry, Engines);

// Leading samples that are silent, and the first sample from which the output
// stays within tolerance of the target.
struct Shape {
    int silent;
    int settled;
};
Shape shapeOf(const std::vector<float>& out, float target) {
    Shape s{0, -1};
    while (s.silent < int(out.size()) && std::fabs(out[size_t(s.silent)]) < 1e-9f) ++s.silent;
    for (int i = int(out.size()) - 1; i >= 0; --i) {
        if (std::fabs(out[size_t(i)] - target) > 1e-4f) break;
        s.settled = i;
    }
    return s;
}

TYPED_TEST(Entry, InputFadeClimbsByAThousandthPerInternalSample) {
    using T = typename TestFixture::Sample;
    const int internal = 1536;
    const int host = internal / TestFixture::Factor;
    TypeParam fading, steady;
    auto* a = proc::append(fading, new Recorder<T, TypeParam::K>(&fading, 2, 1.0, internal));
    auto* b = proc::append(steady, new Recorder<T, TypeParam::K>(&steady, 2, 1.0, internal));
    fading.prepareAll();
    steady.prepareAll();
    fading.outputRampLevel = T(1);
    fading.inputFadeLevel = T(0);
    steady.settle();
    std::vector<float> l1(size_t(host), 0.25f), r1 = l1, l2 = l1, r2 = l1;
    fading.run(l1, r1, host);
    steady.run(l2, r2, host);
    ASSERT_EQ(a->lastCount, internal);

    // The rule: 0, 0.001, 0.002, ... in the engine's precision, then exactly 1.
    T level = 0;
    int faded = 0;
    for (int i = 0; i < internal; ++i) {
        const T expected = level;
        for (int c = 0; c < 2; ++c) {
            const T want = b->seen[c][size_t(i)] * expected;
            ASSERT_NEAR(double(a->seen[c][size_t(i)]), double(want), 1e-6 * std::fabs(double(want)) + 1e-15)
                << "sample " << i;
        }
        if (level < T(1)) {
            ++faded;
            level += T(0.001f);
            if (level >= T(1)) level = T(1);
        }
    }
    EXPECT_GE(faded, 1000);
    EXPECT_LE(faded, 1001);
    EXPECT_EQ(fading.inputFadeLevel, T(1));
}

TYPED_TEST(Entry, OutputSilenceAndRampAfterASilentPeriod) {
    using T = typename TestFixture::Sample;
    const int F = TestFixture::Factor;
    const struct {
        bool skip, fast, fromZero;
        int silent, rise;  // in internal samples
    } cases[] = {{false, false, false, 10000, 10000},
                 {true, true, false, 20, 20},
                 {true, false, true, 0, 10000},
                 {true, true, true, 0, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "skip " << c.skip << " fast " << c.fast << " fromZero " << c.fromZero);
        TypeParam engine;
        const int block = 256;
        if (c.skip) {
            engine.settle();
            std::vector<float> warm(4096, 0.5f), warmR = warm;
            engine.run(warm, warmR, block);
            engine.doSkipProcessing(c.fast, c.fromZero);
            std::vector<float> quiet(size_t(block), 0.5f), quietR = quiet;
            engine.run(quiet, quietR, block);
            for (int i = block / 2; i < block; ++i) ASSERT_LT(std::fabs(quiet[size_t(i)]), 1e-9f);
            engine.dontSkipProcessing();
        }
        const int total = (c.silent + c.rise) / F + 2000;
        std::vector<float> left(size_t(total), 0.5f), right = left;
        engine.run(left, right, block);
        const Shape s = shapeOf(left, 0.5f);
        // Host sample j is silent while its last internal sample 4j + 3 still is.
        const int silentHost = F == 1 ? c.silent : (c.silent >= 3 ? (c.silent - 3) / 4 + 1 : 0);
        EXPECT_NEAR(s.silent, silentHost, 2);
        // Full level once both the output ramp and the input fade have run.
        EXPECT_NEAR(s.settled, std::max(c.silent + c.rise, 1000) / F, F == 1 ? 3 : 40);
        EXPECT_EQ(engine.outputRampLevel, T(1));
        EXPECT_EQ(left, right);
    }
}

// In the real-time engine the ramp is seen directly (the mix-down engine shows it
// through its decimation filter).
TEST(EntryRealTime, RampFollowsItsSteps) {
    using T = float;
    vlxtest::TempDir dir;
    Engine<float, 0> engine;
    engine.inputFadeLevel = T(1);
    std::vector<float> left(22000, 1.0f), right = left;
    engine.run(left, right, 1000);
    T ramp = -1;
    for (size_t i = 0; i < left.size(); ++i) {
        const T gain = std::max(T(0), ramp);
        ASSERT_NEAR(left[i], float(gain), 2e-6f) << "sample " << i;
        if (ramp < T(1)) {
            ramp += T(0.0001f);
            if (ramp >= T(1)) ramp = T(1);
        }
    }
}

TYPED_TEST(Entry, SkipCounterNestsAndSilences) {
    TypeParam engine;
    engine.settle();
    engine.doSkipProcessing(true, false);
    engine.doSkipProcessing(true, false);
    std::vector<float> left(512, 0.5f), right = left;
    engine.run(left, right, 512);
    EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f);
    engine.dontSkipProcessing();
    left.assign(512, 0.5f);
    right = left;
    engine.run(left, right, 512);
    EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f);
    engine.dontSkipProcessing();
    left.assign(2048, 0.5f);
    right = left;
    engine.run(left, right, 2048);
    EXPECT_NEAR(left.back(), 0.5f, 1e-3f);
}

// Skipped blocks after a long one: the buffers end as silence over their whole
// capacity, the downsampler rings out as zeros through it would, sample for
// sample, and comes to rest, after which the blocks are exact silence.
TYPED_TEST(Entry, SkippedBlocksRingOutAndClearTheWholeBuffers) {
    TypeParam engine;
    engine.settle();
    std::vector<float> loud(4096, 0.5f), loudR = loud;
    engine.run(loud, loudR, 4096);
    but8pole025 reference[2] = {engine.downsampleFilters[0], engine.downsampleFilters[1]};
    engine.doSkipProcessing(false, false);
    const int block = 64, F = TestFixture::Factor;
    // Blocks until the one after the downsampler came to rest.
    int rested = -1;
    for (int b = 0; b < 300 && (rested < 0 || b == rested + 1); ++b) {
        std::vector<float> left(size_t(block), 0.5f), right = left;
        engine.run(left, right, block);
        for (int j = 0; j < block; ++j) {
            double sum = 0;
            for (int i = 0; i < F; ++i) {
                double x = 0;
                if (F > 1)
                    for (but8pole025& f : reference) x = f.process(x, 0);
                sum += x;
            }
            // The block runs with denormal results flushed.
            const float want = F > 1 ? qwxFlush(float(0.25 * sum)) : 0.0f;
            ASSERT_EQ(left[size_t(j)], want) << "block " << b << ", sample " << j;
        }
        EXPECT_EQ(left, right);
        if (rested < 0 && engine.downsamplerAtRest(2)) rested = b;
    }
    ASSERT_GE(rested, 0) << "the downsampler comes to rest";
    if (F > 1) {
        EXPECT_GT(rested, 0) << "it rings for a while first";
    }
    for (int c = 0; c < 2; ++c) {
        const auto& buffer = engine.channelBuffers[c];
        ASSERT_GE(buffer.capacity(), 4096 * F);
        for (int i = 0; i < buffer.capacity(); ++i) ASSERT_EQ(buffer[i], 0) << "channel " << c << ", sample " << i;
    }
    engine.dontSkipProcessing();
}

// In the real-time engine the whole-block fades are seen sample by sample.
TEST(EntryRealTime, WholeBlockFadeIsAppliedBeforeAndAfterTheChainAndSurvivesASkippedBlock) {
    vlxtest::TempDir dir;
    Engine<float, 0> engine;
    engine.settle();
    const int n = 400;
    const struct {
        bool in, out;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in " << c.in << " out " << c.out);
        if (c.in) engine.scheduleFadeWholeChunk(true);
        if (c.out) engine.scheduleFadeWholeChunk(false);
        engine.doSkipProcessing(true, true);
        std::vector<float> skipped(size_t(n), 0.5f), skippedR = skipped;
        engine.run(skipped, skippedR, n);
        engine.dontSkipProcessing();
        engine.settle();
        std::vector<float> l(size_t(n), 0.5f), r = l;
        engine.run(l, r, n);
        for (int i = 0; i < n; ++i) {
            const double x = double(i) / n;
            const double f = (c.in ? x : 1.0) * (c.out ? 1.0 - x : 1.0);
            ASSERT_NEAR(l[size_t(i)], 0.5 * f * f, 1e-6) << i;
        }
        // The marks were used up.
        std::vector<float> again(size_t(n), 0.5f), againR = again;
        engine.run(again, againR, n);
        EXPECT_NEAR(again[size_t(n / 2)], 0.5f, 1e-6f);
    }
}

TYPED_TEST(Entry, NoiseStaysWithinItsBoundOverTheLongestBlock) {
    using T = typename TestFixture::Sample;
    const double low = -5.12e-18 * (1 + 1e-6), high = 5.11e-18 * (1 + 1e-6);
    TypeParam engine;
    auto within = [&](int count) {
        const T* noise = engine.denormalNoise.data();
        int nonzero = 0;
        for (int i = 0; i < count; ++i) {
            EXPECT_GE(double(noise[i]), low);
            EXPECT_LE(double(noise[i]), high);
            nonzero += noise[i] != T(0);
        }
        EXPECT_GT(nonzero, count * 9 / 10);
    };
    // Sized with the block buffers, for the longest block, from construction on.
    const int longest = QWX_DEFAULT_MAXIMUM_BLOCK * TestFixture::Factor;
    ASSERT_EQ(engine.denormalNoise.capacity(), longest);
    within(longest);

    // Silent input through an empty chain leaves only the noise, also in a block
    // longer than the table, which is processed in parts.
    engine.settle();
    const int host = QWX_DEFAULT_MAXIMUM_BLOCK * 2 + 300;
    std::vector<float> left(size_t(host), 0.0f), right = left;
    engine.run(left, right, host);
    EXPECT_EQ(engine.denormalNoise.capacity(), longest);
    int nonzero = 0;
    for (float v : left) {
        ASSERT_LE(std::fabs(double(v)), TestFixture::Factor == 1 ? 5.12e-18 : 1e-16);
        nonzero += v != 0.0f;
    }
    EXPECT_GT(nonzero, host * 9 / 10) << "every part has its noise";
}

TYPED_TEST(Entry, MissingAndExtraHostChannels) {
    using T = typename TestFixture::Sample;
    const int n = 512;
    const int from = TestFixture::Factor == 1 ? 0 : 64;  // the mix-down filters ring out first
    TypeParam engine;
    engine.settle();

    // Mono: only the first output is written.
    std::vector<float> in = proc::sine(n, 441, 44100, 0.5), out(size_t(n), 0.0f), sentinel(size_t(n), 7.0f);
    float* inputs[2] = {in.data(), nullptr};
    float* outputs[2] = {out.data(), sentinel.data()};
    engine.processReplacing32bit(inputs, outputs, n);
    EXPECT_EQ(engine.channelCount, 1);
    EXPECT_EQ(sentinel, std::vector<float>(size_t(n), 7.0f));
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.3f);

    // No first input: that channel is silence, not the last block's samples.
    std::vector<float> right = in, outL(size_t(n), 1.0f), outR(size_t(n), 0.0f);
    float* inputs2[2] = {nullptr, right.data()};
    float* outputs2[2] = {outL.data(), outR.data()};
    engine.processReplacing32bit(inputs2, outputs2, n);
    EXPECT_EQ(engine.channelCount, 2);
    for (int i = from; i < n; ++i) ASSERT_LT(std::fabs(outL[size_t(i)]), 1e-9f) << i;
    EXPECT_GT(*std::max_element(outR.begin(), outR.end()), 0.3f);

    // Interleaved with four host channels: two are processed, as a twin engine does
    // them apart, and the other two go out silent.
    TypeParam twin, interleavedEngine;
    twin.settle();
    interleavedEngine.settle();
    std::vector<float> l = proc::sine(n, 441, 44100, 0.5), r = proc::sine(n, 882, 44100, 0.25);
    std::vector<float> frames(size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        frames[size_t(i) * 4] = l[size_t(i)];
        frames[size_t(i) * 4 + 1] = r[size_t(i)];
        frames[size_t(i) * 4 + 2] = 0.9f;
        frames[size_t(i) * 4 + 3] = -0.9f;
    }
    twin.run(l, r, n);
    interleavedEngine.processReplacing32bit(frames.data(), n, 4);
    EXPECT_EQ(interleavedEngine.channelCount, 2);
    for (int i = 0; i < n; ++i) {
        ASSERT_NEAR(frames[size_t(i) * 4], l[size_t(i)], 1e-9f);
        ASSERT_NEAR(frames[size_t(i) * 4 + 1], r[size_t(i)], 1e-9f);
        ASSERT_EQ(frames[size_t(i) * 4 + 2], 0.0f);
        ASSERT_EQ(frames[size_t(i) * 4 + 3], 0.0f);
    }
    (void)sizeof(T);
}

#if defined(__SSE__) || defined(__x86_64__)
template <typename T, int k>
class ModeProbe : public Recorder<T, k> {
public:
    using Recorder<T, k>::Recorder;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        csr = _mm_getcsr();
        Recorder<T, k>::processSamples(channels, count, channelCount);
    }
    unsigned csr = 0;
};

TYPED_TEST(Entry, FlushToZeroOnlyForTheBlock) {
    using T = typename TestFixture::Sample;
    TypeParam engine;
    engine.settle();
    auto* probe = proc::append(engine, new ModeProbe<T, TypeParam::K>(&engine));
    engine.prepareAll();
    const unsigned before = _mm_getcsr();
    ASSERT_EQ(before & 0x8040u, 0u);
    std::vector<float> left(256, 0.5f), right = left;
    engine.run(left, right, 256);
    EXPECT_EQ(probe->csr & 0x8040u, 0x8040u);
    EXPECT_EQ(_mm_getcsr(), before);
}
#endif

TYPED_TEST(Entry, NoAllocationOnceTheLongestBlockHasPassed) {
    using T = typename TestFixture::Sample;
    constexpr int K = TypeParam::K;
    TypeParam engine;
    proc::append(engine, new utl_splitter_a<T, K>(&engine));
    proc::append(engine, new Recorder<T, K>(&engine, 1, 2.0));
    proc::append(engine, new utl_splitter_b<T, K>(&engine));
    proc::append(engine, new Recorder<T, K>(&engine, 2, 0.5));
    proc::append(engine, new utl_splitter_merge<T, K>(&engine));
    proc::append(engine, new Recorder<T, K>(&engine, 1, 1.0));
    engine.prepareProcessing();
    engine.enableLimiter(true);
    engine.doNormalizeInput(true);
    engine.doNormalizeOutput(true);

    std::vector<float> left = proc::sine(256, 1000, 44100, 0.9), right = left;
    float* io[2] = {left.data(), right.data()};
    engine.processReplacing32bit(io, io, 256);
    float frames[256 * 2] = {};

    vlxtest::AllocGuard guard;
    for (int n : {128, 256, 1, 64, 256}) {
        engine.processReplacing32bit(io, io, n);
        engine.processReplacing32bit(frames, n / 2, 2);
    }
    EXPECT_EQ(guard.allocations(), 0);
}

// The buffers are sized at preparation for the host's longest block; a block
// longer than any before, and longer than that, allocates nothing and comes out
// as the same signal in parts of the longest block would.
TYPED_TEST(Entry, ALongerBlockThanAnyBeforeAllocatesNothing) {
    using T = typename TestFixture::Sample;
    constexpr int K = TypeParam::K;
    const int longest = 1000, n = 3 * longest + 77;
    TypeParam engine, parts;
    for (TypeParam* e : {&engine, &parts}) {
        proc::append(*e, new utl_splitter_a<T, K>(e));
        proc::append(*e, new Recorder<T, K>(e, 1, 2.0));
        proc::append(*e, new utl_splitter_merge<T, K>(e));
        proc::append(*e, new Recorder<T, K>(e, 2, 0.5));
        e->setMaximumBlockSize(longest);
        e->prepareProcessing();
        e->enableLimiter(true);
        e->settle();
    }
    EXPECT_EQ(engine.getPreparedBlockSize(), longest);
    EXPECT_GE(engine.channelBuffers[0].capacity(), longest * TestFixture::Factor);

    const std::vector<float> first = proc::sine(256, 700, 44100, 0.4);
    std::vector<float> a = first, b = first, c = first, d = first;
    float* io[2] = {a.data(), b.data()};
    engine.processReplacing32bit(io, io, 256);
    float* twin[2] = {c.data(), d.data()};
    parts.processReplacing32bit(twin, twin, 256);

    std::vector<float> left = proc::sine(n, 1000, 44100, 0.9), right = proc::sine(n, 300, 44100, 0.5);
    std::vector<float> wantLeft = left, wantRight = right;
    std::vector<float> frames(size_t(n) * 3, 0.25f);
    {
        vlxtest::AllocGuard guard;
        float* block[2] = {left.data(), right.data()};
        engine.processReplacing32bit(block, block, n);
        engine.processReplacing32bit(frames.data(), n, 3);
        EXPECT_EQ(guard.allocations(), 0);
    }
    parts.run(wantLeft, wantRight, longest);
    // The engines' noise tables differ (each is seeded from its engine), by 1e-17 at most.
    for (int i = 0; i < n; ++i) {
        ASSERT_NEAR(left[size_t(i)], wantLeft[size_t(i)], 1e-6f) << i;
        ASSERT_NEAR(right[size_t(i)], wantRight[size_t(i)], 1e-6f) << i;
    }
    for (int i = 0; i < n; ++i) ASSERT_EQ(frames[size_t(i) * 3 + 2], 0.0f) << "the third host channel is silent";
}

TYPED_TEST(Entry, ThreadIsLoggedOncePerStream) {
    TypeParam engine;
    proc::Capture log;  // after the engine, which sets logging up from the options
    std::vector<float> left(64, 0.1f), right = left;
    engine.run(left, right, 32);
    // Queued by the audio thread, written once a control thread drains them.
    EXPECT_EQ(log.countAny("Our critical thread id is"), 0);
    engine.pollAudioThread();
    EXPECT_EQ(log.count(TKL_LOG_STATUS, "Our critical thread id is"), 1);
    EXPECT_EQ(log.count(TKL_LOG_TEXTDUMP, "Chunk size is now " + std::to_string(32 * TestFixture::Factor)), 1);
    engine.OnStartStream();
    EXPECT_EQ(engine.getAudioThreadId(), 0xCDCDCDCDul);
    engine.run(left, right, 32);
    engine.OnStopStream();  // drains too
    EXPECT_EQ(log.count(TKL_LOG_STATUS, "Our critical thread id is"), 2);
    EXPECT_EQ(log.countAny("Chunk size is now"), 1);
}

}  // namespace

// The block forms of the delay line, the vibrato and the reverb's combs and
// all-passes against their sample-at-a-time forms: the same bits and the same
// state on long signals cut into uneven blocks.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "EffectsTest.h"
#include "tests/support/SameBits.h"
#include "effects/qwxcDelayline.h"
#include "effects/qwxcReverbchannel.h"
#include "effects/qwxcVibrato.h"

template <typename P>
class BlockForms : public ::testing::Test {};
TYPED_TEST_SUITE(BlockForms, BothPrecisions);

namespace {

const int kSplits[] = {1, 13, 64, 255, 256, 2, 7, 100};

template <typename T>
std::vector<T> signal(size_t n, unsigned seed) {
    return vlxtest::loudQuietTiny<T>(n, seed, 4.0, 1e-36);
}

using vlxtest::expectSameBits;

// Calls f(at, n) for consecutive blocks of the split sizes, each at most `most`.
template <class F>
void inBlocks(size_t total, int most, F f) {
    size_t at = 0;
    for (int s = 0; at < total; s = (s + 1) % 8) {
        const int n = int(std::min({size_t(kSplits[s]), size_t(most), total - at}));
        f(at, n);
        at += size_t(n);
    }
}

}  // namespace

// Blocks no longer than the delay, read before they are written, give what the
// step gives; lag() is the delay set, the whole line when it is set to its length.
TYPED_TEST(BlockForms, DelayLineReadThenWriteMatchesTheStep) {
    typedef typename TypeParam::Sample T;
    const std::vector<T> x = signal<T>(6000, 1);
    for (int d : {1, 17, 255, 300}) {
        qwxcDelayline<T, TypeParam::k> block(300), step(300);
        block.setDelay(d);
        step.setDelay(d);
        EXPECT_EQ(block.lag(), d);
        std::vector<T> a(x.size()), b(x.size());
        inBlocks(x.size(), d, [&](size_t at, int n) {
            block.readBlock(a.data() + at, n);
            block.writeBlock(x.data() + at, n);
        });
        for (size_t i = 0; i < x.size(); ++i) b[i] = step.inline_process(x[i]);
        expectSameBits(a, b, "delay line");
        EXPECT_EQ(block.readPosition, step.readPosition) << d;
        EXPECT_EQ(block.writePosition, step.writePosition) << d;
    }
    const qwxcDelayline<T, TypeParam::k> none;
    EXPECT_EQ(none.lag(), 0);
}

// Every mode: the register path (no recovery, no tube) and the ones that fall back
// to the step; both channels, both entries.
TYPED_TEST(BlockForms, VibratoBlocksMatchTheStep) {
    typedef typename TypeParam::Sample T;
    const struct {
        float delay;
        bool tube;
    } modes[] = {{0.0f, false}, {0.0f, true}, {5.0f, false}, {5.0f, true}};
    const std::vector<T> x = signal<T>(9000, 2);
    for (const auto& mode : modes) {
        VIBRATO_SET set;
        set.speed = 4.5f;
        set.depth = 6.0f;
        set.delay = mode.delay;
        set.tube = mode.tube;
        qwxcVibrato<T, TypeParam::k> block, step;
        block.setup(T(48000), set);
        step.setup(T(48000), set);
        for (int c = 0; c < 2; ++c) {
            std::vector<T> a = x, b = x;
            inBlocks(x.size(), 256, [&](size_t at, int n) { block.processBlock(a.data() + at, n, c); });
            for (T& v : b) v = step.process(v, c);
            expectSameBits(a, b, mode.tube ? "tube" : "plain");
            EXPECT_EQ(block.speedFactor[c], step.speedFactor[c]);
            EXPECT_EQ(block.phase[c], step.phase[c]);
            EXPECT_EQ(block.writePosition[c], step.writePosition[c]);
        }
        std::vector<T> a = x, b = x;
        inBlocks(x.size(), 256, [&](size_t at, int n) { block.processPlainBlock(a.data() + at, n); });
        for (T& v : b) v = step.process_plain(v);
        expectSameBits(a, b, "plain entry");
    }
}

// The combs add into a running sum, the all-passes run in place, at delays shorter
// and longer than a block.
TYPED_TEST(BlockForms, ReverbElementsMatchTheStep) {
    typedef typename TypeParam::Sample T;
    qwxcReverbchannel<T, TypeParam::k> block, step;
    block.setup(T(48000), T(2.5f), T(1));
    step.setup(T(48000), T(2.5f), T(1));
    // One all-pass shorter than some blocks.
    block.allpasses[3]->retune(T(40), T(0.6f));
    step.allpasses[3]->retune(T(40), T(0.6f));
    const std::vector<T> x = signal<T>(12000, 3);
    std::vector<T> a(x.size(), T(0)), b(x.size(), T(0));
    inBlocks(x.size(), 256, [&](size_t at, int n) {
        for (int j = 0; j < 8; ++j) block.combs[j]->addCombBlock(x.data() + at, a.data() + at, n);
        for (int j = 0; j < 4; ++j) block.allpasses[j]->allpassBlock(a.data() + at, n);
    });
    for (size_t i = 0; i < x.size(); ++i) {
        T sum = 0;
        for (int j = 0; j < 8; ++j) sum += step.combs[j]->comb(x[i]);
        for (int j = 0; j < 4; ++j) sum = step.allpasses[j]->allpass(sum);
        b[i] = sum;
    }
    expectSameBits(a, b, "reverb");
    EXPECT_EQ(block.combs[0]->inWrite, step.combs[0]->inWrite);
    EXPECT_EQ(block.allpasses[3]->outRead, step.allpasses[3]->outRead);
}

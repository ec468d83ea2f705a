// The block forms of the delay line, the vibrato and the reverb's combs and
// all-passes against their sample-at-a-time forms: the same bits and the same
// state on long signals cut into uneven blocks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "EffectsTest.h"
#include "effects/qwxcChorus.h"
#include "effects/qwxcDelayline.h"
#include "effects/qwxcFilterLanes.h"
#include "effects/qwxcPhaser.h"
#include "effects/qwxcReverbchannel.h"
#include "effects/qwxcVibrato.h"
#include "tests/support/SameBits.h"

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

// Vibratos side by side (different speeds and depths, so every lane differs) give
// what each gives alone sample by sample, first step's speed factor included; one
// in tube mode sends them all through their own blocks.
TYPED_TEST(BlockForms, VibratosSideBySideMatchTheStep) {
    typedef typename TypeParam::Sample T;
    enum { COUNT = 4 };
    const std::vector<T> x = signal<T>(7000, 5);
    for (bool tube : {false, true}) {
        qwxcVibrato<T, TypeParam::k> block[COUNT], step[COUNT];
        qwxcVibrato<T, TypeParam::k>* v[COUNT];
        std::vector<T> a[COUNT], b[COUNT];
        for (int l = 0; l < COUNT; ++l) {
            VIBRATO_SET set;
            set.speed = 1.5f + 4.0f * float(l);  // the faster ones wrap their phase
            set.depth = 2.0f + 2.5f * float(l);
            set.tube = tube && l == 2;
            block[l].setup(T(48000), set);
            step[l].setup(T(48000), set);
            block[l].speedFactor[1] = step[l].speedFactor[1] = T(0.25f * float(l + 1));
            v[l] = &block[l];
            a[l] = b[l] = x;
            for (size_t i = 0; i < x.size(); ++i) a[l][i] = b[l][i] = x[i] * T(1 + l);
        }
        inBlocks(x.size(), 256, [&](size_t at, int n) {
            T* p[COUNT];
            for (int l = 0; l < COUNT; ++l) p[l] = a[l].data() + at;
            qwxcVibrato<T, TypeParam::k>::template processBlocks<COUNT>(v, p, n, 1);
        });
        for (int l = 0; l < COUNT; ++l) {
            for (T& s : b[l]) s = step[l].process(s, 1);
            expectSameBits(a[l], b[l], tube ? "with a tube" : "side by side");
            EXPECT_EQ(block[l].phase[1], step[l].phase[1]);
            EXPECT_EQ(block[l].writePosition[1], step[l].writePosition[1]);
            EXPECT_EQ(block[l].speedFactor[1], step[l].speedFactor[1]);
            EXPECT_EQ(block[l].outputFilter.y1[1], step[l].outputFilter.y1[1]);
        }
    }
    // The plain entry: no speed factor, channel 0, the factor left as it was.
    qwxcVibrato<T, TypeParam::k> block[2], step[2];
    qwxcVibrato<T, TypeParam::k>* v[2] = {&block[0], &block[1]};
    std::vector<T> a[2] = {x, x}, b[2] = {x, x};
    for (int l = 0; l < 2; ++l) {
        VIBRATO_SET set;
        set.speed = 1.2f + float(l);
        set.depth = 3.0f * float(l + 1);
        block[l].setup(T(48000), set);
        step[l].setup(T(48000), set);
        block[l].speedFactor[0] = step[l].speedFactor[0] = T(0.5f);
    }
    inBlocks(x.size(), 256, [&](size_t at, int n) {
        T* p[2] = {a[0].data() + at, a[1].data() + at};
        qwxcVibrato<T, TypeParam::k>::template processBlocks<2, true>(v, p, n, 0);
    });
    for (int l = 0; l < 2; ++l) {
        for (T& s : b[l]) s = step[l].process_plain(s);
        expectSameBits(a[l], b[l], "plain entry side by side");
        EXPECT_EQ(block[l].speedFactor[0], T(0.5f));
        EXPECT_EQ(block[l].phase[0], step[l].phase[0]);
    }
}

// A chorus stage over blocks against its step, on tone-stack models of one, three
// and four pairs, with both filters of a pair or one, and a band-split model (which
// keeps the step); feedback on, the second channel's phase. Then lines read right
// behind the write, swept backwards, swept fast enough that eight reads stray two
// entries off a run, swept a half period a sample, swept further back than a line
// shorter than the sweep, and a line shorter than eight samples.
TYPED_TEST(BlockForms, ChorusBlocksMatchTheStep) {
    typedef typename TypeParam::Sample T;
    const std::vector<T> x = signal<T>(8000, 11);
    const struct {
        float delayMs, lengthMs, speed, depth;
        int model;
    } cases[] = {{1.5f, 40.0f, 3.0f, 7.0f, 9}, {1.5f, 40.0f, 3.0f, 7.0f, 0},  {1.5f, 40.0f, 3.0f, 7.0f, 1},
                 {1.5f, 40.0f, 3.0f, 7.0f, 2}, {1.5f, 40.0f, 3.0f, 7.0f, 8},  {1.5f, 40.0f, 3.0f, 7.0f, 16},
                 {0.0f, 40.0f, 2.0f, 0.0f, 1}, {0.0f, 40.0f, -4.0f, 3.0f, 1}, {2.0f, 40.0f, 60.0f, 10.0f, 1},
                 {2.0f, 40.0f, 9e4f, 10.0f, 1}, {30.0f, 2.0f, 5.0f, 10.0f, 1}, {0.5f, 0.1f, 3.0f, 7.0f, 1}};
    for (const auto& c : cases) {
        const int model = c.model;
        CHORUS_SET set;
        set.speed = c.speed;
        set.depth = c.depth;
        set.feedback = -6.0f;
        set.delayMs = c.delayMs;
        set.lengthMs = c.lengthMs;
        set.width = 4.0f;
        set.mix = 70.0f;
        set.toneStack.bass = 6.0f;
        set.toneStack.mid = 3.0f;
        set.toneStack.treble = 8.0f;
        set.toneStack.model = model;
        qwxcChorus<T, TypeParam::k> block, step;
        block.setup(T(48000), &set, 1);
        step.setup(T(48000), &set, 1);
        std::vector<T> a = x, b = x;
        inBlocks(x.size(), 1024, [&](size_t at, int n) { block.processBlock(a.data() + at, n); });
        for (T& v : b) v = step.processSample(v);
        expectSameBits(a, b, "chorus");
        EXPECT_EQ(block.writePosition, step.writePosition) << c.delayMs << " " << c.speed << " " << model;
        EXPECT_EQ(block.phase, step.phase) << model;
        for (int n = 0; n < step.toneStack.sectionCount; ++n) {
            EXPECT_EQ(block.toneStack.pairs[n].first.y1[0], step.toneStack.pairs[n].first.y1[0]) << model;
            EXPECT_EQ(block.toneStack.pairs[n].second.x1[0], step.toneStack.pairs[n].second.x1[0]) << model;
        }
    }
}

// The chorus line's read planner against the step's sums, read by read: phases
// that keep eight reads on one table entry (entry 255 among them, whose next entry
// is 0) or move them across entries, reads more than a line behind, reads ahead of
// the write (a table no depth makes, to any distance), and a line shorter than eight.
TEST(BlockFormsFloat, ChorusReadPlanMatchesTheStep) {
    enum { SIZE = qwxcChorus<float, 0>::TABLE_SIZE, PIECE = qwxcChorus<float, 0>::Line::PIECE };
    const struct {
        int32_t length, wp;
        float fixed, offset, amplitude;
        double start, step;  // the phases; a step of 0 takes them at random
        int m;
    } cases[] = {{1000, 990, 20.0f, 15.0f, 15.0f, 255.9, 0.001, 256}, {1000, 990, 20.0f, 15.0f, 15.0f, 10.2, 3.7, 13},
                 {5, 3, 1.0f, 2.0f, 2.0f, 40.0, 0.3, 21},           {40, 7, 30.0f, 100.0f, 100.0f, 128.0, 0.05, 256},
                 {64, 60, 0.0f, -40.0f, 10.0f, 3.0, 0.6, 256},        {64, 0, 0.0f, -300.0f, 10.0f, 250.0, 0.02, 200},
                 {300, 299, 5.5f, 12.0f, 11.0f, 0.0, 0.0, 256}};
    std::mt19937 random(5);
    for (const auto& c : cases) {
        float table[SIZE];
        for (int q = 0; q < SIZE; ++q) table[q] = c.offset + c.amplitude * float(std::sin(QWX_TWO_PI * q / SIZE));
        alignas(32) float ps[PIECE + 7] = {};
        for (int i = 0; i < c.m; ++i)
            ps[i] = c.step == 0.0 ? std::uniform_real_distribution<float>(0.0f, 255.99f)(random)
                                  : float(std::fmod(c.start + c.step * i, double(SIZE)));
        qwxcChorus<float, 0>::Line::Plan plan;
        qwxChorusPlanReads(ps, c.wp, c.m, table, c.fixed, c.length, plan.wps, plan.js, plan.j1s, plan.gs);
        int32_t wp = c.wp;
        for (int i = 0; i < c.m; ++i) {
            const float fl = std::floor(ps[i]), f = ps[i] - fl;
            const int e = int(fl) & (SIZE - 1), e1 = (e + 1) & (SIZE - 1);
            const float modulation = table[e] * (1.0f - f) + table[e1] * f;
            const float r = float(wp) - 1.0f - modulation - c.fixed;
            const float rf = std::floor(r), g = r - rf;
            const int j = qwxWrapIndex(int(rf), c.length);
            ASSERT_EQ(plan.wps[i], wp) << c.length << " read " << i;
            ASSERT_EQ(plan.js[i], j) << c.length << " " << c.offset << " read " << i;
            ASSERT_EQ(plan.j1s[i], j + 1 >= c.length ? 0 : j + 1) << c.length << " read " << i;
            ASSERT_EQ(std::memcmp(&plan.gs[i], &g, sizeof g), 0) << c.length << " read " << i;
            if (++wp >= c.length) wp = 0;
        }
    }
}

// A fixed colouring on both channels side by side, each at its own phase (one of
// them beyond a period), against the step on each channel; feedback on.
TYPED_TEST(BlockForms, PhaserBothChannelsMatchTheStep) {
    typedef typename TypeParam::Sample T;
    typedef typename qwxcPhaser<T, TypeParam::k>::BothAtPhase Both;
    PHASER_SET set;
    set.fromHz = 300.0f;
    set.toHz = 2500.0f;
    set.rateHz = 0.1f;
    set.feedback = 6.0f;
    set.depth = 7.0f;
    set.stereo = 10.0f;
    set.linear = true;
    set.filter.type = GENFILTER_HS;
    set.filter.freq = 1500.0f;
    set.filter.dB = 6.0f;
    set.filter.Q = 0.5f;
    qwxcPhaser<T, TypeParam::k> both, step;
    both.setup(T(48000), set);
    step.setup(T(48000), set);
    ASSERT_TRUE(Both::usable(both));
    const T phases[2] = {T(2.35f), T(9.5f)};
    const std::vector<T> x = signal<T>(6000, 9);
    std::vector<T> a[2] = {x, x}, b[2] = {x, x};
    for (T& v : a[1]) v = -v;
    b[1] = a[1];
    inBlocks(x.size(), 256, [&](size_t at, int n) {
        Both lanes(both, phases[0], phases[1]);
        for (int i = 0; i < n; ++i) {
            const typename Both::V y = lanes(typename Both::V{a[0][at + size_t(i)], a[1][at + size_t(i)]});
            a[0][at + size_t(i)] = y[0];
            a[1][at + size_t(i)] = y[1];
        }
        lanes.put(both);
    });
    for (int c = 0; c < 2; ++c) {
        for (T& v : b[c]) v = step.processSampleAtPhase(v, c, phases[c]);
        expectSameBits(a[c], b[c], "phaser");
        EXPECT_EQ(both.feedbackState[c], step.feedbackState[c]);
        EXPECT_EQ(both.sections[5].state[c], step.sections[5].state[c]);
    }
}

// Two colourings in series in one vector, the second two samples behind, against
// the two steps on each channel, on blocks as short as one sample; the state each
// phaser is left with is its own step's.
TEST(BlockFormsFloat, PhasersInSeriesMatchTheSteps) {
    typedef qwxcPhasersInSeries<0> Series;
    PHASER_SET set[2];
    for (int j = 0; j < 2; ++j) {
        set[j].fromHz = j ? 525.0f : 125.0f;
        set[j].toHz = j ? 2550.0f : 1550.0f;
        set[j].rateHz = 0.1f;
        set[j].feedback = j ? 2.0f : 6.0f;
        set[j].depth = j ? 1.5f : 7.0f;
        set[j].stereo = 10.0f;
        set[j].linear = true;
        set[j].filter.type = j ? GENFILTER_HS : GENFILTER_LS;
        set[j].filter.freq = j ? 1234.0f : 100.0f;
        set[j].filter.dB = 6.0f;
        set[j].filter.Q = 0.5f;
    }
    qwxcPhaser<float, 0> series[2], step[2];
    for (int j = 0; j < 2; ++j) {
        series[j].setup(48000.0f, set[j]);
        step[j].setup(48000.0f, set[j]);
    }
    ASSERT_TRUE(Series::usable(series[0], series[1]));
    const float phases[2] = {2.35f, 9.5f};
    const std::vector<float> x = signal<float>(6000, 11);
    std::vector<float> in[2] = {x, x}, a[2], b[2];
    for (float& v : in[1]) v = -v;
    for (int c = 0; c < 2; ++c) a[c].assign(x.size(), 0.0f);
    inBlocks(x.size(), 256, [&](size_t at, int n) {
        Series lanes(series[0], series[1], phases[0], phases[1]);
        int next = 0;
        lanes.run(in[0].data() + at, in[1].data() + at, n, [&](int i, Series::V r) {
            EXPECT_EQ(i, next++);
            a[0][at + size_t(i)] = r[2];
            a[1][at + size_t(i)] = r[3];
        });
        EXPECT_EQ(next, n);
        lanes.put(series[0], series[1]);
    });
    for (int c = 0; c < 2; ++c) {
        b[c] = in[c];
        for (float& v : b[c])
            v = step[1].processSampleAtPhase(step[0].processSampleAtPhase(v, c, phases[c]), c, phases[c]);
        expectSameBits(a[c], b[c], "phasers in series");
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(series[j].feedbackState[c], step[j].feedbackState[c]);
            for (int n = 0; n < 6; ++n) EXPECT_EQ(series[j].sections[n].state[c], step[j].sections[n].state[c]);
            EXPECT_EQ(series[j].filter.y1[c], step[j].filter.y1[c]);
            EXPECT_EQ(series[j].filter.x2[c], step[j].filter.x2[c]);
        }
    }
}

// Sections in lanes against each filter's own step: low pass, high pass, peak and
// shelf side by side on inputs with zeros of both signs, tiny values and a NaN.
TYPED_TEST(BlockForms, FilterLanesMatchTheirFilters) {
    typedef typename TypeParam::Sample T;
    typedef qwxcFilterLanes<T> Lanes;
    std::vector<T> x = signal<T>(5000, 7);
    x[100] = T(-0.0);
    x[101] = T(0.0);
    x[4000] = std::numeric_limits<T>::denorm_min();
    x[4990] = std::numeric_limits<T>::quiet_NaN();
    qwxcGenfilter<T, TypeParam::k> lanes[4], step[4];
    for (int l = 0; l < 4; ++l)
        for (auto* f : {&lanes[l], &step[l]}) {
            if (l == 0) f->setupLP(T(48000), T(3000), T(0.7f));
            if (l == 1) f->setupHP(T(48000), T(90), T(0.5f));
            if (l == 2) f->setupEQ(T(48000), T(800), T(6), T(1.5f));
            if (l == 3) f->setupLP(T(48000), T(40), T(0.5f));
        }
    std::vector<T> a[4], b[4];
    for (int c = 0; c < 2; ++c) {
        for (int first = 0; first < 4; first += Lanes::N) {
            Lanes bank;
            for (int j = 0; j < Lanes::N; ++j) bank.load(j, lanes[first + j], c);
            for (size_t i = 0; i < x.size(); ++i) {
                typename Lanes::V in;
                for (int j = 0; j < Lanes::N; ++j) in[j] = x[i] * T(first + j + 1);
                const typename Lanes::V y = bank(in);
                for (int j = 0; j < Lanes::N; ++j) a[first + j].push_back(y[j]);
            }
            for (int j = 0; j < Lanes::N; ++j) bank.put(j, lanes[first + j], c);
        }
        for (int l = 0; l < 4; ++l)
            for (size_t i = 0; i < x.size(); ++i) b[l].push_back(step[l].inline_process_2nd_denorm(x[i] * T(l + 1), c));
    }
    for (int l = 0; l < 4; ++l) {
        expectSameBits(a[l].data(), b[l].data(), 4990, "lane");
        EXPECT_TRUE(std::isnan(a[l][4990]) && std::isnan(b[l][4990]));
        EXPECT_EQ(std::memcmp(lanes[l].y1, step[l].y1, sizeof step[l].y1), 0);
    }
}

// The combs add into a running sum, the all-passes run in place, at delays shorter
// and longer than a block, the all-passes in both vector widths.
TYPED_TEST(BlockForms, ReverbElementsMatchTheStep) {
    typedef typename TypeParam::Sample T;
    const std::vector<T> x = signal<T>(12000, 3);
    for (int width : {16, 32}) {
        qwxcReverbchannel<T, TypeParam::k> block, step;
        block.setup(T(48000), T(2.5f), T(1));
        step.setup(T(48000), T(2.5f), T(1));
        // One all-pass shorter than some blocks, one shorter than a vector of samples,
        // one between the two widths in single precision.
        block.allpasses[1]->retune(T(6), T(0.55f));
        step.allpasses[1]->retune(T(6), T(0.55f));
        block.allpasses[3]->retune(T(40), T(0.6f));
        step.allpasses[3]->retune(T(40), T(0.6f));
        block.allpasses[2]->retune(T(3), T(0.5f));
        step.allpasses[2]->retune(T(3), T(0.5f));
        std::vector<T> a(x.size(), T(0)), b(x.size(), T(0));
        inBlocks(x.size(), 256, [&](size_t at, int n) {
            for (int j = 0; j < 8; ++j) block.combs[j]->addCombBlock(x.data() + at, a.data() + at, n);
            for (int j = 0; j < 4; ++j) {
                if (width == 16)
                    block.allpasses[j]->allpassBlock(a.data() + at, n);
                else
                    block.allpasses[j]->template allpassBlockAs<32>(a.data() + at, n);
            }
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
}

// The combs split in two (outputs, then inputs) over blocks no longer than each
// comb's delay, one comb short enough to wrap within a few blocks, in both vector
// widths.
TYPED_TEST(BlockForms, SplitCombsMatchTheStep) {
    typedef typename TypeParam::Sample T;
    const std::vector<T> x = signal<T>(12000, 5);
    for (int width : {16, 32}) {
        qwxcReverbchannel<T, TypeParam::k> block, step;
        block.setup(T(48000), T(2.5f), T(1));
        step.setup(T(48000), T(2.5f), T(1));
        block.combs[7]->retune(T(21), T(0.7f));
        step.combs[7]->retune(T(21), T(0.7f));
        for (int j = 0; j < 8; ++j) {
            auto& e = *block.combs[j];
            std::vector<T> a(x.size(), T(0)), b(x.size(), T(0));
            inBlocks(x.size(), std::min(256, int(e.delay)), [&](size_t at, int n) {
                if (width == 16)
                    e.template addCombOutputs<16>(a.data() + at, n);
                else
                    e.template addCombOutputs<32>(a.data() + at, n);
                e.storeInputs(x.data() + at, n);
            });
            for (size_t i = 0; i < x.size(); ++i) b[i] = T(0) + step.combs[j]->comb(x[i]);
            expectSameBits(a, b, "comb");
            EXPECT_EQ(e.inWrite, step.combs[j]->inWrite);
            EXPECT_EQ(e.inRead, step.combs[j]->inRead);
            EXPECT_EQ(e.outWrite, step.combs[j]->outWrite);
            EXPECT_EQ(e.outRead, step.combs[j]->outRead);
        }
    }
}

// Two lines' fronts (damping filter, then the vibrato's plain entry) side by side in
// skewed lanes against each line's step, over blocks of 1 to 256 samples (some
// shorter than the lanes' lag): different depths, one without modulation, one
// phase near the sweep's trough, where a read takes the sample just written, the
// other fast and deep, wrapping its phase.
TYPED_TEST(BlockForms, ReverbFrontsMatchTheStep) {
    typedef typename TypeParam::Sample T;
    enum { K = TypeParam::k };
    const std::vector<T> x = signal<T>(9000, 7);
    for (T depth : {T(3), T(0)}) {
        qwxcReverbchannel<T, K> block[2], step[2];
        std::vector<T> a[2], b[2];
        for (int c = 0; c < 2; ++c) {
            for (auto* line : {&block[c], &step[c]}) {
                line->setup(T(48000), T(2), T(c));
                line->setModulationLin10(depth * T(1 + 2 * c));
                line->vibrato.phase[0] = c == 0 ? 186.0 : 250.5;
                if (c == 1) {  // fast and deep, so that it wraps every few blocks
                    line->vibrato.setSpeed(T(20));
                    line->vibrato.depth = T(0.9f);
                }
            }
            a[c] = b[c] = x;
            for (size_t i = 0; i < x.size(); ++i) a[c][i] = b[c][i] = x[i] * T(1 - 2 * c);
        }
        qwxcReverbchannel<T, K>* const lines[2] = {&block[0], &block[1]};
        ASSERT_TRUE((qwxcReverbFronts<T, K>::fit(lines)));
        inBlocks(x.size(), 256, [&](size_t at, int n) {
            T* const p[2] = {a[0].data() + at, a[1].data() + at};
            qwxcReverbFronts<T, K> fronts;
            qwxcSkewedLanes<T> lanes;
            fronts.begin(lines, p, n, lanes);
            qwxcSkewedLanes<T>::steps(n, [&](int t, auto edge) {
                fronts.template step<decltype(edge)::value>(lanes, t);
            });
            fronts.end(lanes);
        });
        for (int c = 0; c < 2; ++c) {
            for (T& s : b[c]) s = step[c].vibrato.process_plain(step[c].damping.inline_process_2nd_denorm(s, 0));
            expectSameBits(a[c], b[c], depth > T(0) ? "fronts" : "fronts unmodulated");
            const auto &u = block[c].vibrato, &v = step[c].vibrato;
            EXPECT_EQ(u.phase[0], v.phase[0]);
            EXPECT_EQ(u.writePosition[0], v.writePosition[0]);
            EXPECT_EQ(u.changeDifferentiator.lastInput[0], v.changeDifferentiator.lastInput[0]);
            auto sameHistory = [](const qwxcGenfilter<T, K>& f, const qwxcGenfilter<T, K>& g) {
                EXPECT_EQ(f.x1[0], g.x1[0]);
                EXPECT_EQ(f.x2[0], g.x2[0]);
                EXPECT_EQ(f.y1[0], g.y1[0]);
                EXPECT_EQ(f.y2[0], g.y2[0]);
            };
            sameHistory(block[c].damping, step[c].damping);
            sameHistory(u.inputFilter, v.inputFilter);
            sameHistory(u.smoothing, v.smoothing);
            sameHistory(u.outputFilter, v.outputFilter);
        }
    }
}

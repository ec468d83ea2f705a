// The block forms of the rate changers and the biquad against the sample-at-a-time
// forms they replace: the same bits on long random signals, both channels, uneven splits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "filters/but8pole025.h"
#include "filters/qwxQuickDoubleHalf.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSectionCascade.h"
#include "filters/qwxcSectionLanes.h"
#include "tests/support/RateChangeReference.h"
#include "tests/support/SameBits.h"

namespace {

// Feeds the same signal to a block routine and to a one-sample reference, and demands the same
// bits from both. Each test copies its input, walks it in the uneven blocks of kSplits and keeps
// its filter objects alive between blocks, so history left wrong by one block spoils the next.
// Left and right come from different seeds, which makes a mix-up of channels visible. For the
// sections and the upsampler the filter memories are compared at the end as well.
template <typename T>
std::vector<T> signal(size_t n, unsigned seed) {
    return vlxtest::loudQuietTiny<T>(n, seed, 40.0, 1e-30);
}

using vlxtest::expectSameBits;

// The bytes are compared, not the values, so +0 and -0 count as different. Each sizeof spans the
// whole member array and therefore the history of both channels.
void expectSameState(const but8pole025& a, const but8pole025& b) {
    EXPECT_EQ(std::memcmp(a.inputs, b.inputs, sizeof a.inputs), 0);
    EXPECT_EQ(std::memcmp(a.outputs, b.outputs, sizeof a.outputs), 0);
}

// The loops below wrap their index with a literal 7, so it must change together with the number of
// entries. One round covers 1342 samples. With 20000 samples, 14 rounds take 18788, the next four
// blocks take 333, and the block of 1000 is cut to the 879 left.
const int kSplits[] = {1, 13, 64, 255, 1000, 2, 7};

TEST(BlockIdentity, SectionMonoAndStereoMatchTheStep) {
    const std::vector<double> left = signal<double>(20000, 1), right = signal<double>(20000, 2);
    // One object holds the history of both channels. The mono object is run on left and then on
    // right within each block, so a call for one channel must leave the other channel's history
    // alone.
    but8pole025 mono, stereo, ref;
    std::vector<double> m0 = left, m1 = right, s0 = left, s1 = right, r0 = left, r1 = right;
    size_t at = 0;
    for (int s = 0; at < left.size(); s = (s + 1) % 7) {
        const int n = int(std::min(size_t(kSplits[s]), left.size() - at));
        mono.run(m0.data() + at, n, 0);
        mono.run(m1.data() + at, n, 1);
        stereo.run(s0.data() + at, s1.data() + at, n);
        for (int i = 0; i < n; ++i) {
            // The reference keeps its history in ref and advances by the same n samples as the
            // block calls, so all three objects stand at the same position after each block.
            r0[at + i] = vlxref::section(ref, r0[at + i], 0);
            r1[at + i] = vlxref::section(ref, r1[at + i], 1);
        }
        at += size_t(n);
    }
    expectSameBits(m0.data(), r0.data(), r0.size(), "mono left");
    expectSameBits(m1.data(), r1.data(), r1.size(), "mono right");
    expectSameBits(s0.data(), r0.data(), r0.size(), "stereo left");
    expectSameBits(s1.data(), r1.data(), r1.size(), "stereo right");
    // Equal output alone would not prove that a further block continues correctly, so the memories
    // left behind must match too.
    expectSameState(mono, ref);
    expectSameState(stereo, ref);
}

template <typename T>
void upsampleMatches() {
    const size_t total = 6000;
    const std::vector<T> left = signal<T>(total, 3), right = signal<T>(total, 4);
    // The index here is the filter stage, not the channel: both stages are handed to each call,
    // and each holds the history of both channels.
    but8pole025 mono[2], stereo[2], ref[2];
    // The previous input sample starts at a value other than zero that differs between channels,
    // so a routine that ignores it or takes the other channel's cannot agree with the reference.
    // Both values are exact in float and double.
    T monoLast[2] = {T(0.25), T(-0.5)}, stereoLast[2] = {T(0.25), T(-0.5)}, refLast[2] = {T(0.25), T(-0.5)};
    size_t at = 0;
    for (int s = 0; at < total; s = (s + 1) % 7) {
        const int n = int(std::min(size_t(kSplits[s]), total - at));
        std::vector<T> m[2], st[2], r[2];
        for (int c = 0; c < 2; ++c) {
            const std::vector<T>& x = c == 0 ? left : right;
            // The rate change works in place: n input samples sit at the front of a buffer with
            // room for 4n results. A block of 13 gets 52 places, the last 39 of them zero.
            m[c].assign(size_t(4 * n), T(0));
            std::copy(x.begin() + long(at), x.begin() + long(at) + n, m[c].begin());
            // The copies must be taken before the first call, since that call overwrites its
            // input.
            st[c] = r[c] = m[c];
            ASSERT_EQ(qwxUpsample4(m[c].data(), n, monoLast[c], mono, c), 4 * n);
            vlxref::upsample4(r[c].data(), n, refLast[c], ref, c);
        }
        // The stereo form needs both channels' buffers filled, so it runs after the loop that
        // prepares them and advances its own filters and last samples.
        ASSERT_EQ(qwxUpsample4(st[0].data(), st[1].data(), n, stereoLast, stereo), 4 * n);
        for (int c = 0; c < 2; ++c) {
            expectSameBits(m[c].data(), r[c].data(), r[c].size(), "mono");
            expectSameBits(st[c].data(), r[c].data(), r[c].size(), "stereo");
            // The last input sample is carried into the next block by the caller's variable, so
            // each form must leave the same value there as the reference does.
            ASSERT_EQ(monoLast[c], refLast[c]);
            ASSERT_EQ(stereoLast[c], refLast[c]);
        }
        at += size_t(n);
    }
    for (int f = 0; f < 2; ++f) {
        expectSameState(mono[f], ref[f]);
        expectSameState(stereo[f], ref[f]);
    }
}

TEST(BlockIdentity, UpsamplerMatchesInBothPrecisions) {
    upsampleMatches<double>();
    upsampleMatches<float>();
}

template <typename T, int k>
void halfBandMatches() {
    const size_t total = 9000;
    const std::vector<T> x[2] = {signal<T>(total, 5), signal<T>(total, 6)};
    qwxQuickDoubleHalf<T, k> ours;
    qwxcHalfBandFilter<T, k> ref, refBlock;
    ref.reset(4, false);
    // The plain filter pass has its own pair of filters. Sharing ref with the downsampling check
    // would push the signal through one history twice.
    refBlock.reset(4, false);
    qwxcHalfBandFilter<T, k> block;
    block.reset(4, false);
    // The reference takes its carried sample and flag from outside, one of each per channel, while
    // the sampler under test keeps them inside. Odd block lengths such as 1, 13 and 255 exercise
    // this hand-over between calls.
    T carry[2] = {0, 0};
    bool carrying[2] = {true, true};  // as the sampler starts
    size_t at = 0;
    for (int s = 0; at < total; s = (s + 1) % 7) {
        const int n = int(std::min(size_t(kSplits[s]), total - at));
        for (int c = 0; c < 2; ++c) {
            std::vector<T> a(x[c].begin() + long(at), x[c].begin() + long(at) + n), b = a;
            const int got = ours.sampleDown2(a.data(), n, c);
            const int want = vlxref::sampleDown2(ref, b.data(), n, c, carry[c], carrying[c]);
            // The count has to agree before the samples are compared, because the comparison reads
            // that many from both buffers. An ASSERT leaves the function here rather than
            // comparing unequal lengths.
            ASSERT_EQ(got, want);
            ASSERT_EQ(ours.downCarrying[c], carrying[c]);
            expectSameBits(a.data(), b.data(), size_t(want), "sampleDown2");

            // The plain filter pass of the way back up.
            std::vector<T> p(x[c].begin() + long(at), x[c].begin() + long(at) + n), q = p;
            // Source and destination are the same buffer, so this also covers filtering in place.
            qwxHalfBandBlock(block, p.data(), p.data(), n, c);
            for (T& v : q) v = refBlock.process(v, c);
            expectSameBits(p.data(), q.data(), q.size(), "half-band block");
        }
        at += size_t(n);
    }
}

TEST(BlockIdentity, HalfRateSamplerMatchesInBothPrecisions) {
    halfBandMatches<float, 0>();
    halfBandMatches<double, 1>();
}

// The biquad held in locals, by hand and over whole blocks, against the member step:
// peaking, shelving and pass types, both channels, history written back.
template <typename T, int k>
void genfilterSectionMatches() {
    const std::vector<T> left = signal<T>(8000, 5), right = signal<T>(8000, 6);
    const int types[] = {GENFILTER_EQ, GENFILTER_LS, GENFILTER_HS, GENFILTER_LP, GENFILTER_HP};
    for (int type : types) {
        qwxcGenfilter<T, k> held(type, T(48000)), block(type, T(48000)), ref(type, T(48000));
        for (auto* f : {&held, &block, &ref}) {
            // The corner, level and Q are set first, and setType then recomputes the coefficients
            // for the type under test from those same values. All three filters go through the
            // same calls, so their coefficients are equal and a difference can come from the
            // processing alone.
            f->setupEQ(T(48000), T(1200), T(6), T(0.8));
            f->setType(type);
        }
        for (int c = 0; c < 2; ++c) {
            const std::vector<T>& x = c == 0 ? left : right;
            std::vector<T> h = x, b = x, r = x;
            size_t at = 0;
            for (int s = 0; at < x.size(); s = (s + 1) % 7) {
                const int n = int(std::min(size_t(kSplits[s]), x.size() - at));
                // The section is a local copy of one channel's coefficients and history. It has to
                // be put back before the next block asks for a section, or that block would start
                // from old history.
                auto section = held.section(c);
                for (int i = 0; i < n; ++i) h[at + i] = section(h[at + i]);
                held.put(section, c);
                block.process_2nd_denorm_block(b.data() + at, n, c);
                for (int i = 0; i < n; ++i) r[at + i] = ref.inline_process_2nd_denorm(r[at + i], c);
                at += size_t(n);
            }
            expectSameBits(h.data(), r.data(), r.size(), "section");
            expectSameBits(b.data(), r.data(), r.size(), "block");
        }
        for (auto* f : {&held, &block}) {
            // After the last block x1 holds the latest input and y2 the output before the latest.
            // The check comes after both channels have run, so it also shows whether processing
            // the right channel disturbed the left one's history.
            EXPECT_EQ(std::memcmp(f->x1, ref.x1, sizeof ref.x1), 0) << type;
            EXPECT_EQ(std::memcmp(f->y2, ref.y2, sizeof ref.y2), 0) << type;
        }
    }
}

TEST(BlockIdentity, GenfilterSectionMatchesTheStepInBothPrecisions) {
    genfilterSectionMatches<float, 0>();
    genfilterSectionMatches<double, 1>();
}

// N sections in series, side by side in one vector (the section cascade, or the
// lanes two samples apart), against the sections run in turn: first- and
// second-order steps mixed, both channels, blocks shorter and longer than the
// lanes, history written back; the first-order locals by hand as well.
template <typename T, int k, int N, class Cascade = qwxcSectionCascade<T, k>>
void cascadeMatches() {
    const std::vector<T> left = signal<T>(8000, 7), right = signal<T>(8000, 8);
    typedef qwxcGenfilter<T, k> Filter;
    const int types[4] = {GENFILTER_HP, GENFILTER_LP, GENFILTER_LS, GENFILTER_EQ};
    const T corners[4] = {T(90), T(3500), T(400), T(1800)};
    // True selects the second-order step and false the first-order one. A run with N stages uses
    // the first N entries of a row, so N = 3 turns the second row into second, second, first.
    const bool orders[][4] = {{false, true, true, true}, {true, true, false, false}, {false, false, false, false},
                              {true, false, true, false}};
    for (const bool(&second)[4] : orders) {
        Filter ours[4], ref[4], held[4];
        for (int j = 0; j < 4; ++j)
            for (Filter* f : {&ours[j], &ref[j], &held[j]}) {
                // Even sections get +4 dB and odd ones -5 dB. Together with the different corners
                // and types this makes the sections unlike each other, so running them with the
                // wrong coefficients changes the output.
                f->setupEQ(T(48000), corners[j], T(j % 2 ? -5 : 4), T(0.7));
                f->setType(types[j]);
            }
        typedef typename Cascade::Stage Stage;
        Stage stages[N];
        // A stage refers to its filter by pointer. The filters must outlive the stages, and store
        // writes the history back into ours, where the final comparison reads it.
        for (int j = 0; j < N; ++j) stages[j] = {&ours[j], second[j]};
        Cascade cascade;
        for (int c = 0; c < 2; ++c) {
            const std::vector<T>& x = c == 0 ? left : right;
            std::vector<T> a = x, r = x, h = x;
            size_t at = 0;
            for (int s = 0; at < x.size(); s = (s + 1) % 7) {
                const int n = int(std::min(size_t(kSplits[s]), x.size() - at));
                // Loading and storing around each block makes the filters the sole carrier of
                // history between blocks. Even a block of one sample, shorter than four stages in
                // series, must therefore leave them as the sections in turn would.
                cascade.load(stages, c);
                cascade.process(a.data() + at, a.data() + at, n);
                cascade.store(stages, c);
                for (int i = 0; i < n; ++i) {
                    T v = r[at + i], w = h[at + i];
                    for (int j = 0; j < N; ++j) {
                        // A sample passes through all N sections before the next one starts, each
                        // taking the output of the one before. This is the order the side-by-side
                        // form has to reproduce.
                        v = second[j] ? ref[j].inline_process_2nd_denorm(v, c) : ref[j].inline_process_1st_denorm(v, c);
                        if (second[j]) {
                            w = held[j].inline_process_2nd_denorm(w, c);
                        } else {
                            // The first-order locals are fetched and put back for each single
                            // sample, so the round trip through the member history is tested
                            // thousands of times.
                            auto one = held[j].firstSection(c);
                            w = one(w);
                            held[j].put(one, c);
                        }
                    }
                    r[at + i] = v;
                    h[at + i] = w;
                }
                at += size_t(n);
            }
            expectSameBits(a.data(), r.data(), r.size(), "cascade");
            expectSameBits(h.data(), r.data(), r.size(), "first-order locals");
        }
        // All four memories are compared, including x2 and y2 of the stages run as first order,
        // which must end up exactly as the member step leaves them. Sections from N on were never
        // run and are left out.
        for (int j = 0; j < N; ++j) {
            EXPECT_EQ(std::memcmp(ours[j].x1, ref[j].x1, sizeof ref[j].x1), 0) << j;
            EXPECT_EQ(std::memcmp(ours[j].y1, ref[j].y1, sizeof ref[j].y1), 0) << j;
            EXPECT_EQ(std::memcmp(ours[j].x2, ref[j].x2, sizeof ref[j].x2), 0) << j;
            EXPECT_EQ(std::memcmp(ours[j].y2, ref[j].y2, sizeof ref[j].y2), 0) << j;
        }
    }
}

TEST(BlockIdentity, SectionCascadeMatchesTheSectionsInTurnInBothPrecisions) {
    cascadeMatches<float, 0, 4>();
    cascadeMatches<double, 1, 4>();
    cascadeMatches<float, 0, 3>();
    cascadeMatches<double, 1, 2>();
    cascadeMatches<float, 0, 1>();
}

// The lanes on both channels in one loop against the sections in turn on each.
template <int N>
void lanesOnBothMatch() {
    typedef qwxcGenfilter<float, 0> Filter;
    const std::vector<float> left = signal<float>(8000, 9), right = signal<float>(8000, 10);
    const bool orders[][4] = {{true, true, true, true}, {true, false, true, false}};
    for (const bool(&second)[4] : orders) {
        Filter ours[4], ref[4];
        for (int j = 0; j < 4; ++j)
            for (Filter* f : {&ours[j], &ref[j]}) f->setupEQ(48000.0f, 300.0f * float(j + 1), j % 2 ? -5.0f : 4.0f, 0.7f);
        qwxcSectionLanes::Stage stages[N];
        for (int j = 0; j < N; ++j) stages[j] = {&ours[j], second[j]};
        qwxcSectionLanes lanes;
        std::vector<float> a = left, b = right, r[2] = {left, right};
        size_t at = 0;
        for (int s = 0; at < left.size(); s = (s + 1) % 7) {
            const int n = int(std::min(size_t(kSplits[s]), left.size() - at));
            // One set of stages serves both channels here: the same filters supply the
            // coefficients, and the history of channels 0 and 1 is loaded and stored together.
            lanes.loadBoth(stages);
            lanes.processBoth(a.data() + at, a.data() + at, b.data() + at, b.data() + at, n);
            lanes.storeBoth(stages);
            // The reference may finish the left channel's block before it starts the right one,
            // because the two channels share coefficients but no history.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i) {
                    float v = r[c][at + i];
                    for (int j = 0; j < N; ++j)
                        v = second[j] ? ref[j].inline_process_2nd_denorm(v, c) : ref[j].inline_process_1st_denorm(v, c);
                    r[c][at + i] = v;
                }
            at += size_t(n);
        }
        expectSameBits(a.data(), r[0].data(), r[0].size(), "left");
        expectSameBits(b.data(), r[1].data(), r[1].size(), "right");
        for (int j = 0; j < N; ++j) {
            EXPECT_EQ(std::memcmp(ours[j].x1, ref[j].x1, sizeof ref[j].x1), 0) << j;
            EXPECT_EQ(std::memcmp(ours[j].y2, ref[j].y2, sizeof ref[j].y2), 0) << j;
        }
    }
}

// Two lane sets, each with its own sections, as a pair in one loop against the
// sections in turn; sets of unequal length take the one-after-the-other path.
template <int N, int M>
void lanesInPairMatch() {
    typedef qwxcGenfilter<float, 0> Filter;
    const std::vector<float> left = signal<float>(8000, 11), right = signal<float>(8000, 12);
    Filter ours[2][4], ref[2][4];
    const bool second[4] = {true, false, true, false};
    const int count[2] = {N, M};
    for (int p = 0; p < 2; ++p)
        for (int j = 0; j < 4; ++j)
            for (Filter* f : {&ours[p][j], &ref[p][j]})
                f->setupEQ(48000.0f, 250.0f * float(j + 1) + 90.0f * float(p), j % 2 ? -5.0f : 4.0f + float(p), 0.7f);
    qwxcSectionLanes::Stage a[N], b[M];
    for (int j = 0; j < N; ++j) a[j] = {&ours[0][j], second[j]};
    for (int j = 0; j < M; ++j) b[j] = {&ours[1][j], second[j]};
    qwxcSectionLanes lanesA, lanesB;
    std::vector<float> x[2] = {left, right}, r[2] = {left, right};
    size_t at = 0;
    for (int s = 0; at < left.size(); s = (s + 1) % 7) {
        const int n = int(std::min(size_t(kSplits[s]), left.size() - at));
        // The channels are crossed on purpose in this call: the first set uses history channel 1
        // and the second channel 0. Load and store must name the same channel for a set, or its
        // history would land in the other slot.
        lanesA.load(a, 1);
        lanesB.load(b, 0);
        qwxcSectionLanes::processPair(lanesA, x[0].data() + at, x[0].data() + at, lanesB, x[1].data() + at,
                                      x[1].data() + at, n);
        lanesA.store(a, 1);
        lanesB.store(b, 0);
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < n; ++i) {
                float v = r[p][at + i];
                // Each signal runs through its own set's number of sections, and the history
                // channel is 1 - p to match the crossed loads: signal 0 uses channel 1 and signal
                // 1 uses channel 0.
                for (int j = 0; j < count[p]; ++j)
                    v = second[j] ? ref[p][j].inline_process_2nd_denorm(v, 1 - p)
                                  : ref[p][j].inline_process_1st_denorm(v, 1 - p);
                r[p][at + i] = v;
            }
        at += size_t(n);
    }
    expectSameBits(x[0].data(), r[0].data(), r[0].size(), "first of the pair");
    expectSameBits(x[1].data(), r[1].data(), r[1].size(), "second of the pair");
    for (int p = 0; p < 2; ++p)
        for (int j = 0; j < count[p]; ++j) {
            EXPECT_EQ(std::memcmp(ours[p][j].y1, ref[p][j].y1, sizeof ref[p][j].y1), 0) << p << " " << j;
            EXPECT_EQ(std::memcmp(ours[p][j].x2, ref[p][j].x2, sizeof ref[p][j].x2), 0) << p << " " << j;
        }
}

TEST(BlockIdentity, SectionLanesMatchTheSectionsInTurn) {
    // The cascade test is reused with the lanes in place of its default class, so both are held to
    // the same reference, from four stages down to a single one.
    cascadeMatches<float, 0, 4, qwxcSectionLanes>();
    cascadeMatches<float, 0, 3, qwxcSectionLanes>();
    cascadeMatches<float, 0, 2, qwxcSectionLanes>();
    cascadeMatches<float, 0, 1, qwxcSectionLanes>();
    lanesOnBothMatch<4>();
    lanesOnBothMatch<3>();
    lanesInPairMatch<3, 3>();
    lanesInPairMatch<4, 4>();
    lanesInPairMatch<1, 1>();
    lanesInPairMatch<3, 2>();
}

}  // namespace

// The block path against the steps it was first written as (kept here as a model
// with its own state): every output bit the same through fades, ramps, whole-block
// fades, normalising, the limiter, overloads, silence, NaN and infinity, mono and
// interleaved blocks, in both engines; and the mix-down rate change on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <xmmintrin.h>

#include "ProcessSupport.h"
#include "tests/support/RateChangeReference.h"

namespace {

// Runs one engine and one Model through the same blocks and events, then compares output bytes and
// levels after each block. Open makes the engine's inner fade, threshold and filter members
// reachable; Model copies its start values from them and afterwards changes only through the calls
// the test mirrors. An event given to the engine must therefore reach the model before the next
// block. The noise table is the one thing the model keeps borrowing from the engine. A second test
// leaves fades and chain out and compares just the fourfold rate change, filter state included,
// with the vlxref functions.
template <typename T, int k>
class Open : public proc::Engine<T, k> {
    using Base = qwxcGenericNative<T, k>;

public:
    using Base::downsampleFilters;
    using Base::fastRamp;
    using Base::fadeRestarts;
    using Base::rampFromZero;
    using Base::seenFadeRestarts;
    using Base::silenceThreshold;
    using Base::upsampleFilters;
};

// The block steps, one pass per step, state of its own.
template <typename T, int k>
struct Model {
    // Both count up to 1, where they stop having an effect. ramp may start at -1: while it is
    // negative the output is silent, which delays the rise.
    T inputFade, ramp;
    bool fast, fromZero;
    // A difference between the two makes the next block restart the fades once, however many
    // requests came in between.
    unsigned restarts, seen;
    // A count, not a flag: blocks stay silent until each doSkip has been matched by a decrement.
    int skip = 0;
    bool chunkIn = false, chunkOut = false;
    T inDb, inGain, outDb, outGain, dac, inLevel, outLevel, threshold;
    bool limiter = false, normIn = false, normOut = false, overloaded = false;
    // The two holds only ever grow, so normalising follows the loudest sample since the start, not
    // the current block.
    T limGain = 1, limInd = 0, release = 0, holdIn = 0, holdOut = 0;
    int releaseSize = 0;
    but8pole025 up[2], down[2];
    T history[2] = {0, 0};
    std::vector<T> buf[2];

    // Only levels and fade state are copied. Limiter and normalising switches, held peaks and
    // filter states start from their defaults, so the engine passed in must be fresh.
    explicit Model(Open<T, k>& e)
        : inputFade(e.inputFadeLevel), ramp(e.outputRampLevel), fast(e.fastRamp), fromZero(e.rampFromZero),
          restarts(e.fadeRestarts), seen(e.seenFadeRestarts), inDb(e.inputGainDb), inGain(e.inputGain),
          outDb(e.outputGainDb), outGain(e.outputGain), dac(e.dacLevel), inLevel(e.inputLevel),
          outLevel(e.outputLevel), threshold(e.silenceThreshold), limGain(e.limiterGain),
          limInd(e.limitingIndicator) {}

    // The flags are sticky: passing false leaves an earlier true in place, and both are cleared
    // only when ramp reaches 1 in block().
    void doSkip(bool f, bool z) {
        if (f) fast = true;
        if (z) fromZero = true;
        ++skip;
        ++restarts;
        inputFade = 0;
        ramp = fromZero ? T(0) : T(-1);
    }
    void setLevel(T dB, bool input) {
        // The lowest float stands for minus infinity dB and gives gain 0. Otherwise 6 dB gives
        // exp(6 / 8.656), about 2.0. The gain is rounded to float in the double engine too, and
        // dropping that cast would change output bits.
        const T gain = float(dB) == -3.4028235e38f ? T(0) : T(float(std::exp(double(dB) / 8.656)));
        (input ? inDb : outDb) = dB;
        (input ? inGain : outGain) = gain;
    }
    static T levelDb(T x) {
        // Written as a negated comparison so that NaN takes this branch along with zero and
        // negative values.
        if (!(x > T(0))) return T(-3.4028235e38f);
        return T(std::log(double(x)) * 4.328 * 2.0);
    }
    // Moves the level a tenth of the way to the one that puts the held peak at -3 dB, capped at
    // 16. With hold 0.5 (about -6 dB) and db 0 the result is 0.1 * (-3 + 6) = 0.3 dB.
    static T normalized(T hold, T db) { return std::min(T(0.1f) * (T(-3) - levelDb(hold)) + T(0.9f) * db, T(16)); }
    static T peak(const T* d, int n, T p) {
        // The argument order matters: std::max(p, NaN) returns p, so a NaN sample is passed over
        // and the peak found so far survives.
        for (int i = 0; i < n; ++i) p = std::max(p, std::fabs(d[i]));
        return p;
    }

    // Runs before and after the chain in the same block, so a sample is scaled by its factor
    // twice.
    void wholeFade(int n, int count) {
        for (int c = 0; c < count; ++c)
            for (int i = 0; i < n; ++i) {
                // Position never reaches 1: for n = 4 a fade in uses 0, 0.25, 0.5, 0.75 and a fade
                // out 1, 0.75, 0.5, 0.25.
                const T position = T(i) / T(n);
                T factor = T(1);
                if (chunkIn) factor *= position;
                if (chunkOut) factor *= T(1) - position;
                buf[c][size_t(i)] *= factor;
            }
    }

    void chain(int n, int count) {
        T* l = count >= 1 ? buf[0].data() : nullptr;
        T* r = count == 2 ? buf[1].data() : nullptr;
        // Recomputed only when the length changes. The integer division gives 0.99 to the power 5,
        // about 0.951, for 256 samples and 0.99 itself for any block under 64, so longer blocks
        // release further.
        if (n != releaseSize) {
            releaseSize = n;
            release = T(std::pow(T(0.99f), T(n / 64 + 1)));
        }
        // Measured before the input gain is applied, so the gain does not feed back into its own
        // peak, and the new level already holds for this block. Peaks up to 1e-5 leave the level
        // alone, otherwise near silence would push it to the cap.
        if (normIn) {
            if (l) holdIn = peak(l, n, holdIn);
            if (r) holdIn = peak(r, n, holdIn);
            if (holdIn > T(1e-5f)) setLevel(normalized(holdIn, inDb), true);
        }
        T m = 0;
        for (T* d : {l, r})
            if (d)
                for (int i = 0; i < n; ++i) {
                    m = std::max(m, std::fabs(d[i]));
                    d[i] *= inGain;
                }
        // The guard looks at the peak before the gain. It returns ahead of the meters, output gain
        // and limiter, so these keep their values from the last ordinary block.
        if (m > T(100)) {
            for (T* d : {l, r})
                if (d) std::fill(d, d + n, T(0));
            overloaded = true;
            return;
        }
        overloaded = false;
        dac = T(0.1f) * m + T(0.9f) * dac;
        inLevel = T(0.9f) * inLevel + T(0.1f) * (m * inGain);
        // A non-finite level would fail the comparison below for good and keep the chain running
        // on silence.
        if (!std::isfinite(outLevel) || std::fpclassify(outLevel) == FP_SUBNORMAL) outLevel = 0;
        // Both sides must be below the threshold: a quiet input alone is not enough while the
        // smoothed output level is still falling. A skipped block keeps its input gain but gets no
        // output gain and no limiting.
        if (threshold > m * inGain && threshold > outLevel) return;
        if (normOut) {
            if (l) holdOut = peak(l, n, holdOut);
            if (r) holdOut = peak(r, n, holdOut);
            if (holdOut > T(1e-5f)) setLevel(normalized(holdOut, outDb), false);
        }
        T p = 0;
        for (T* d : {l, r})
            if (d)
                for (int i = 0; i < n; ++i) {
                    d[i] *= outGain;
                    p = std::max(p, std::fabs(d[i]));
                }
        outLevel = T(0.1f) * p + T(0.9f) * outLevel;
        limit(n, p, l, r);
    }

    void limit(int n, T p, T* l, T* r) {
        const T threshold075 = T(0.75f);
        // Resetting here means the limiter starts from gain 1 when it is switched on again.
        if (!limiter) {
            limGain = 1;
            limInd = 0;
            return;
        }
        T pk = 0;
        int at = 0;
        if (p > threshold075) {
            limInd = 1;
            for (int i = 0; i < n; ++i) {
                T v = l ? std::fabs(l[i]) : T(0);
                if (r) v = std::max(v, std::fabs(r[i]));
                // The strict comparison keeps the first of several equal peaks, so the gain is
                // down by the earliest one.
                if (v > pk) {
                    pk = v;
                    at = i;
                }
            }
        } else {
            limInd = limInd * release;
            if (limGain >= T(1)) {
                limGain = 1;
                return;
            }
            // Just under the 0.75 threshold. The target gain 0.75 / 0.7425 is above 1 and gets cut
            // to 1, so a release ends at exactly 1 instead of creeping towards it.
            pk = T(0.7425f);
            at = n - 1;
        }
        const T g0 = limGain;
        // threshold075 / g0 is the peak that the current gain would bring to exactly 0.75. If the
        // new peak is lower, the gain may rise, but only slowly: g0 = 0.5, pk = 1 and release =
        // 0.99 give 1.495, hence a gain near 0.502. A higher peak is taken at once.
        if (threshold075 / g0 > pk) pk = release * (threshold075 / g0) + (T(1) - release) * pk;
        const T g1 = std::min(T(1), threshold075 / pk);
        // Half a cosine leads from g0 to g1 and arrives at the peak sample. With the peak at
        // sample 0 there is no room for a curve and g1 applies from the start.
        const double step = at > 0 ? double(T(3.1415f)) / double(at) : 0.0;
        double phase = 0;
        T gain = g1;
        for (int i = 0; i < n; ++i) {
            if (i < at) {
                const T w = T(0.5 * (1.0 + std::cos(phase)));
                gain = g0 * w + (T(1) - w) * g1;
                phase += step;
            } else {
                gain = g1;
            }
            if (l) l[i] *= gain;
            if (r) r[i] *= gain;
        }
        // An empty block has played no samples, so the gain must not move on.
        if (n > 0) limGain = gain;
    }

    // in(c, i) is the host sample or NaN-free silence for a missing channel.
    template <typename In, typename Out>
    void block(int n, int count, const T* noise, int noiseSize, In in, Out out) {
        // The engine flushes denormals for its blocks; so does the model.
        struct Flush {
            // Sets the flush-to-zero and denormals-are-zero bits; the destructor puts the old mode
            // back, so the test's own arithmetic is not affected.
            unsigned saved = _mm_getcsr();
            Flush() { _mm_setcsr(saved | 0x8040u); }
            ~Flush() { _mm_setcsr(saved); }
        } flush;
        // The double engine works at four times the host rate, so fades, noise and chain count N
        // samples: 64 host samples become 256.
        const int N = k == 1 ? 4 * n : n;
        for (auto& b : buf) b.assign(size_t(std::max(N, 1)), T(0));
        for (int c = 0; c < count; ++c)
            for (int i = 0; i < n; ++i) buf[c][size_t(i)] = in(c, i);
        // Placed outside the skip test, like the way down at the end, so the filters see muted
        // blocks too and their state carries on.
        if constexpr (k == 1)
            if (n > 0)
                for (int c = 0; c < count; ++c) vlxref::upsample4(buf[c].data(), n, history[c], up, c);
        if (restarts != seen) {
            seen = restarts;
            inputFade = 0;
            ramp = fromZero ? T(0) : T(-1);
        }
        if (skip > 0) {
            for (auto& b : buf) std::fill(b.begin(), b.end(), T(0));
            inputFade = 0;
            ramp = fromZero ? T(0) : T(-1);
        } else {
            // The first sample is multiplied by 0 and the fade takes about 1000 samples, which is
            // 250 host samples at the fourfold rate.
            for (int i = 0; i < N && inputFade < T(1); ++i) {
                for (int c = 0; c < count; ++c) buf[c][size_t(i)] *= inputFade;
                inputFade += T(0.001f);
                if (inputFade >= T(1)) inputFade = T(1);
            }
            const bool whole = chunkIn || chunkOut;
            if (whole) wholeFade(N, count);
            // Added after the input fades, so the noise reaches the chain at full size even where
            // the signal is faded to zero.
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < std::min(N, noiseSize); ++i) buf[c][size_t(i)] += noise[i];
            chain(N, count);
            if (whole) wholeFade(N, count);
            chunkIn = chunkOut = false;
            if (ramp != T(1)) {
                // From -1 the fast step gives about 20 silent samples and 20 rising ones, the slow
                // step about 10000 of each; starting from 0 leaves out the silent part.
                const T step = fast ? T(0.05f) : T(0.0001f);
                for (int i = 0; i < N && ramp < T(1); ++i) {
                    for (int c = 0; c < count; ++c) buf[c][size_t(i)] *= std::max(T(0), ramp);
                    ramp += step;
                    if (ramp >= T(1)) {
                        ramp = T(1);
                        fast = fromZero = false;
                    }
                }
            }
        }
        if constexpr (k == 1)
            if (n > 0)
                for (int c = 0; c < count; ++c) vlxref::downsample4(buf[c].data(), n, down, c);
        for (int c = 0; c < count; ++c)
            for (int i = 0; i < n; ++i) out(c, i, float(buf[c][size_t(i)]));
    }
};

template <typename E>
class BlockIdentity : public ::testing::Test {};
using Engines = ::testing::Types<Open<float, 0>, Open<double, 1>>;
TYPED_TEST_SUITE(BlockIdentity, Engines);

// Seven sizes and five buffer forms have no common factor, so each pairing comes round once in 35
// blocks. State carries over from block to block, which lets a small slip in one show up in the
// later ones.
TYPED_TEST(BlockIdentity, EveryOutputBitAsTheStepsGiveIt) {
    using T = typename TypeParam::Sample;
    constexpr int K = TypeParam::K;
    vlxtest::TempDir dir;
    TypeParam engine;
    Model<T, K> model(engine);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-0.6, 0.6);
    const int sizes[] = {64, 13, 1, 256, 100, 0, 37};  // within the first noise table at 4x too
    int mismatches = 0;
    for (int b = 0; b < 700; ++b) {
        const int n = sizes[b % 7];
        // Events, each mirrored in the model.
        if (b == 150 || b == 400) {
            // Block 150 asks for the fast ramp, block 400 for the one that starts at zero. Each
            // skip is taken back two blocks later, so two blocks are muted.
            engine.doSkipProcessing(b == 150, b == 400);
            model.doSkip(b == 150, b == 400);
        }
        if (b == 152 || b == 402) {
            engine.dontSkipProcessing();
            --model.skip;
        }
        if (b == 200 || b == 230) {
            engine.scheduleFadeWholeChunk(b == 200);
            (b == 200 ? model.chunkIn : model.chunkOut) = true;
        }
        if (b == 240) {
            engine.doNormalizeInput(true);
            model.normIn = true;
        }
        if (b == 300) {
            engine.doNormalizeOutput(true);
            model.normOut = true;
        }
        if (b == 330) {
            engine.doNormalizeInput(false);
            engine.doNormalizeOutput(false);
            model.normIn = model.normOut = false;
            // 9 dB is a gain of about 2.83, which lifts input peaks of 0.6 to about 1.7, well over
            // the limiter's 0.75 before the output gain.
            engine.setChainHeaderLevelDb(T(9), true, false);
            model.setLevel(T(9), true);
            engine.enableLimiter(true);
            model.limiter = true;
        }
        const bool quiet = b >= 500 && b < 540;
        std::vector<float> in[2];
        for (auto& v : in) {
            v.resize(size_t(n));
            for (float& x : v) x = quiet ? 0.0f : float(u(rng));
        }
        if (n > 5 && b % 50 == 7) in[0][3] = 150.0f;  // overload
        if (n > 5 && b % 90 == 11) in[1][2] = std::nanf("");
        if (n > 5 && b % 130 == 17) in[0][4] = -INFINITY;

        const int form = b % 5;  // 0..2 split stereo, 3 split mono, 4 interleaved
        // Processing is in place, so both sides start from their own copy of the input.
        std::vector<float> got[2] = {in[0], in[1]}, want[2] = {in[0], in[1]};
        std::vector<float> frames, wantFrames;
        int count = 2;
        if (form <= 3) {
            float* ins[2] = {got[0].data(), form == 3 ? nullptr : got[1].data()};
            if (form == 2) ins[0] = nullptr;  // channel 0 left out: silence
            float* outs[2] = {got[0].data(), got[1].data()};
            // Only a missing second channel makes the block mono. A missing first one still counts
            // as stereo, read as silence and written as usual.
            count = ins[1] ? 2 : 1;
            const bool leftOut = form == 2;
            engine.processReplacing32bit(ins, outs, n);
            const T* noise = engine.getDenormalNoise().data();
            model.block(
                n, count, noise, engine.getDenormalNoise().capacity(),
                [&](int c, int i) { return c == 0 && leftOut ? T(0) : T(want[c][size_t(i)]); },
                [&](int c, int i, float v) { want[c][size_t(i)] = v; });
        } else {
            // The third value of a frame belongs to neither channel. It goes in as 0.25 and is
            // expected back as 0.
            const int stride = 3;
            frames.assign(size_t(n) * stride, 0.25f);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 2; ++c) frames[size_t(i) * stride + size_t(c)] = in[c][size_t(i)];
            wantFrames = frames;
            engine.processReplacing32bit(frames.data(), n, stride);
            const T* noise = engine.getDenormalNoise().data();
            model.block(
                n, 2, noise, engine.getDenormalNoise().capacity(),
                [&](int c, int i) { return T(wantFrames[size_t(i) * stride + size_t(c)]); },
                [&](int c, int i, float v) { wantFrames[size_t(i) * stride + size_t(c)] = v; });
            for (int i = 0; i < n; ++i) wantFrames[size_t(i) * stride + 2] = 0.0f;
        }
        const auto same = [&](const std::vector<float>& a, const std::vector<float>& w) {
            // Comparing bytes treats a NaN as equal to the same NaN and tells 0 from -0, which ==
            // would not do.
            return a.size() == w.size() && (a.empty() || std::memcmp(a.data(), w.data(), a.size() * 4) == 0);
        };
        const bool ok = form == 4 ? same(frames, wantFrames)
                                  : same(got[0], want[0]) && (count == 1 || same(got[1], want[1]));
        // All mismatches are counted, but only the first four are printed.
        if (!ok && ++mismatches < 5) {
            size_t at = 0;
            // Only channel 0 is searched. If just channel 1 differs, the index ends at the block
            // size and both printed values are 0.
            if (form != 4)
                while (at < got[0].size() && std::memcmp(&got[0][at], &want[0][at], 4) == 0) ++at;
            ADD_FAILURE() << "block " << b << " (form " << form << ", " << n << " samples), first at " << at << ": "
                          << (form != 4 && at < got[0].size() ? got[0][at] : 0.0f) << " vs "
                          << (form != 4 && at < want[0].size() ? want[0][at] : 0.0f);
        }
        ASSERT_EQ(engine.outputLevel, model.outLevel) << b;
        ASSERT_EQ(engine.dacLevel, model.dac) << b;
        ASSERT_EQ(engine.inputLevel, model.inLevel) << b;
        ASSERT_EQ(engine.inputGainDb, model.inDb) << b;
        ASSERT_EQ(engine.outputGainDb, model.outDb) << b;
        ASSERT_EQ(engine.limiterGain, model.limGain) << b;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(model.limInd, T(0));  // the limiter did work
}

// The mix-down rate change alone, against the sample-at-a-time form, on the
// engine's own buffers: stereo and mono, uneven splits.
TEST(BlockIdentityMixDown, UpAndDownMatchOnTheEngineBuffers) {
    vlxtest::TempDir dir;
    Open<double, 1> engine;
    but8pole025 up[2], down[2];
    double history[2] = {0, 0};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    const int sizes[] = {1, 13, 64, 256, 1000, 3};
    for (int b = 0; b < 60; ++b) {
        const int n = sizes[b % 6];
        // Every fourth block is mono and leaves the second channel's filters where they were, in
        // the engine and in the reference.
        const int count = b % 4 == 3 ? 1 : 2;
        engine.channelCount = count;
        // The rate change works in place, so there must be room for 4n samples before the first n
        // are written.
        engine.channelBuffers[0].enlarge(4 * n);
        engine.channelBuffers[1].enlarge(4 * n);
        std::vector<double> ref[2];
        for (int c = 0; c < count; ++c) {
            ref[c].assign(size_t(4 * n), 0.0);
            for (int i = 0; i < n; ++i) ref[c][size_t(i)] = engine.channelBuffers[c][i] = u(rng);
        }
        ASSERT_EQ(engine.upsampleInternalData(n), 4 * n);
        for (int c = 0; c < count; ++c) {
            vlxref::upsample4(ref[c].data(), n, history[c], up, c);
            ASSERT_EQ(std::memcmp(ref[c].data(), engine.channelBuffers[c].data(), sizeof(double) * size_t(4 * n)), 0)
                << "up, block " << b << " channel " << c;
            // Something the chain might do in between.
            for (int i = 0; i < 4 * n; ++i) ref[c][size_t(i)] = engine.channelBuffers[c][i] *= 0.9;
        }
        ASSERT_EQ(engine.downsampleInternalData(n), n);
        for (int c = 0; c < count; ++c) {
            vlxref::downsample4(ref[c].data(), n, down, c);
            ASSERT_EQ(std::memcmp(ref[c].data(), engine.channelBuffers[c].data(), sizeof(double) * size_t(n)), 0)
                << "down, block " << b << " channel " << c;
        }
    }
    // Comparing the filter memory as well finds a difference that has not yet reached an output
    // sample.
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(std::memcmp(up[f].outputs, engine.upsampleFilters[f].outputs, sizeof up[f].outputs), 0);
        EXPECT_EQ(std::memcmp(down[f].outputs, engine.downsampleFilters[f].outputs, sizeof down[f].outputs), 0);
    }
}

}  // namespace

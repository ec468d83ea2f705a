// The multi-tap delays and the stereo delay measured: echoes at multiples of the
// delay through each tap's filters, the pattern repeating with the fed-back tap, the
// tap-tempo clock, depth after a load and after a knob move, the record, the
// parameters and the board; the stereo delay's delay, level and corner per setting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Vorlance/effect/delay.h"
#include "Vorlance/effect/stereo_delay.h"
#include "qwxStorage/qwxMath.h"
#include "tests/Vorlance/effect/DelayTestSupport.h"

using namespace dlytest;

namespace {

template <typename T>
class DelayTaps : public ::testing::Test {};
struct F {
    using T = float;
    static constexpr int k = 0;
};
struct D {
    using T = double;
    static constexpr int k = 1;
};
using Engines = ::testing::Types<F, D>;
TYPED_TEST_SUITE(DelayTaps, Engines);

// Depth 0 leaves each vibrato its two anti-alias low passes (0.375 fs, Q 0.7) and no
// delay: tap l is the input l * d samples later, times its level, through its two
// filters and the vibrato's pair.
template <template <typename, int> class M, typename T, int k>
void tapsAgainstTheirFilters(const char* id, int taps) {
    Rig<M, T, k> r(id, 48000);
    M<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_MOD_DEPTH, 0.0f);
    m.paramToCore(VLX_PARAM_MOD_FEEDBACK, 0.0f);
    m.paramToCore(VLX_PARAM_MOD_MIX, 100.0f);
    m.paramToCore(VLX_PARAM_DELAY_MS, 100.0f);
    m.prepare();
    const double fs = r.rate();
    const size_t d = size_t(0.1 * fs);
    const std::vector<double> h = vlxmod::render(m, unitImpulse(d * size_t(taps + 2)), 1024);
    for (int l = 0; l < taps; ++l) {
        const PRESET_DELAY& p = m.preset;
        for (double f : {150.0, 500.0, 1500.0, 5000.0}) {
            cplx want = double(float(p.tapLevel[l])) *
                        filterProto(4, p.tapLowPass[l].freq, 0, p.tapLowPass[l].Q, f, fs) *
                        filterProto(5, p.tapHighPass[l].freq, 0, p.tapHighPass[l].Q, f, fs);
            if (l > 0) want *= std::pow(filterProto(4, 0.375 * fs, 0, 0.7, f, fs), 2.0);
            const cplx got = at(h, f, fs, size_t(l) * d, size_t(l + 1) * d);
            EXPECT_NEAR(std::abs(got), std::abs(want), 1e-3 * std::abs(want) + 1e-7) << id << " tap " << l << " " << f;
        }
    }
    // With no feedback the last tap is silent.
    EXPECT_LT(vlxmod::peak(h, size_t(taps) * d), 1e-9) << id;
}

TYPED_TEST(DelayTaps, EachTapIsTheInputDelayedThroughItsFilters) {
    tapsAgainstTheirFilters<delay, typename TypeParam::T, TypeParam::k>("delay", 4);
    tapsAgainstTheirFilters<delay2, typename TypeParam::T, TypeParam::k>("delay2", 2);
}

// The last tap, scaled by the feedback, enters again one sample later: the pattern
// repeats every taps * d + 1 samples at the feedback's level, through the last
// vibrato's two low passes once more. The last tap's own level is 0 here: it still
// feeds back, but rings into no window.
template <template <typename, int> class M, typename T, int k>
void patternRepeats(const char* id, int taps) {
    Rig<M, T, k> r(id, 48000);
    M<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_MOD_DEPTH, 0.0f);
    m.paramToCore(VLX_PARAM_MOD_FEEDBACK, 5.0f);
    m.paramToCore(VLX_PARAM_MOD_MIX, 100.0f);
    m.paramToCore(VLX_PARAM_DELAY_MS, 50.0f);
    m.preset.tapLevel[taps] = 0.0f;
    m.prepare();
    const double fs = r.rate();
    const size_t d = size_t(0.05 * fs);
    const size_t period = size_t(taps) * d + 1;
    const std::vector<double> h = vlxmod::render(m, unitImpulse(3 * period), 1024);
    auto cycle = [&](size_t n, double f) { return at(h, f, fs, n * period, (n + 1) * period); };
    for (double f : {100.0, 300.0, 1000.0}) {
        const cplx want = 0.5 * std::pow(filterProto(4, 0.375 * fs, 0, 0.7, f, fs), 2.0);
        const cplx ratio = cycle(1, f) / cycle(0, f);
        EXPECT_NEAR(std::abs(ratio - want), 0.0, 2e-3) << id << " at " << f << ": " << ratio;
    }
}

TYPED_TEST(DelayTaps, PatternRepeatsEveryTapsTimesTheDelay) {
    patternRepeats<delay, typename TypeParam::T, TypeParam::k>("delay", 4);
    patternRepeats<delay2, typename TypeParam::T, TypeParam::k>("delay2", 2);
}

TYPED_TEST(DelayTaps, MixZeroIsTheInputBitForBit) {
    using T = typename TypeParam::T;
    Rig<delay, T, TypeParam::k> r("delay", 48000);
    r.m().paramToCore(VLX_PARAM_MOD_MIX, 0.0f);
    r.m().prepare();
    const std::vector<double> in = vlxmod::guitar(r.rate(), 0.3);
    const std::vector<double> out = vlxmod::render(r.m(), in);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], double(T(in[i]))) << i;
}

TEST(Delay, PreparedDefaultsAndParameters) {
    Rig<delay, float, 0> r("delay", 44100);
    delay<float, 0>& m = r.m();
    m.prepare();
    EXPECT_EQ(m.tapCount, 4);
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(m.delayLines[l].length, 44100);
        EXPECT_EQ(m.delayLines[4 + l].length, 44100);
        const int delayed = m.delayLines[l].writePosition - m.delayLines[l].readPosition;
        EXPECT_EQ((delayed + 44100) % 44100, 13230);
        EXPECT_FLOAT_EQ(float(m.vibratos[l].speed), 1.484f);
    }
    EXPECT_FLOAT_EQ(m.feedbackGain, 0.3f);
    EXPECT_FLOAT_EQ(m.wetGain, 0.25f);
    EXPECT_FLOAT_EQ(m.dryGain, 0.75f);

    struct Case {
        float ms;
        int samples;
    } delays[] = {{1000, 44100}, {1200, 44100}, {1e30f, 44100}, {0.01f, 1}, {-5, 1}, {NAN, 22}};
    for (const Case& c : delays) {
        m.paramToCore(VLX_PARAM_DELAY_MS, c.ms);
        const int delayed = m.delayLines[0].writePosition - m.delayLines[0].readPosition;
        EXPECT_EQ(delayed <= 0 ? delayed + 44100 : delayed, c.samples) << c.ms;
    }

    float v = 0;
    m.paramToCore(VLX_PARAM_TAP_DIRECT, 4.0f);
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_TAP_DIRECT, v), 1);
    EXPECT_FLOAT_EQ(v, 4.0f);
    EXPECT_FLOAT_EQ(float(m.preset.tapLevel[0]), 0.4f);
    EXPECT_FLOAT_EQ(m.tapGain[0], 0.4f);
    EXPECT_EQ(m.paramToCore(195, 3.0f), 0) << "tap 4 has no knob";
    EXPECT_EQ(m.paramFromCore(195, v), 0);
    bool pressed = false;
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_TAP_TEMPO, pressed), 1);
    EXPECT_TRUE(pressed);
    // Mixes above 100 are not clamped; the feedback is limited at the knob's end.
    m.paramToCore(VLX_PARAM_MOD_MIX, 150.0f);
    EXPECT_FLOAT_EQ(m.dryGain, -0.5f);
    m.paramToCore(VLX_PARAM_MOD_FEEDBACK, 1e30f);
    EXPECT_FLOAT_EQ(m.feedbackGain, 1.0f);

    Rig<delay2, float, 0> r2("delay2", 44100);
    r2.m().prepare();
    EXPECT_EQ(r2.m().tapCount, 2);
    EXPECT_FLOAT_EQ(float(r2.m().vibratos[0].speed), 1.342f);
    EXPECT_EQ(r2.m().paramToCore(VLX_PARAM_TAP_DIRECT + 2, 5.0f), 0);
    EXPECT_EQ(r2.m().paramToCore(VLX_PARAM_TAP_DIRECT + 3, 5.0f), 0);
    EXPECT_EQ(r2.m().paramFromCore(VLX_PARAM_TAP_DIRECT + 2, v), 0);
    EXPECT_EQ(r2.m().paramToCore(VLX_PARAM_TAP_DIRECT + 1, 5.0f), 1);
}

// The record of each kind: the four-tap entries stay in a two-tap record, and a reset
// rewrites only the entries in use.
TEST(Delay, RecordBytes) {
    Rig<delay, float, 0> four("delay", 44100);
    Rig<delay2, float, 0> two("delay2", 44100);
    const std::vector<unsigned char> a = vlxmod::recordBytes(*four.core);
    EXPECT_EQ(a, vlxmod::recordBytes(*two.core)) << "both start from the four-tap defaults";
    auto f = [&](size_t at) {
        float v;
        std::memcpy(&v, &a[at], 4);
        return v;
    };
    const float levels[5] = {1, 0.25f, 0.0625f, 0.015625f, 0.00390625f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f(size_t(4 * i)), levels[i]);
        EXPECT_FLOAT_EQ(f(28 + 36 * size_t(i)), 16000.0f / float(1 << i));
        EXPECT_FLOAT_EQ(f(208 + 36 * size_t(i)), 40.0f * std::pow(1.5f, float(i)));
        EXPECT_FLOAT_EQ(f(28 + 36 * size_t(i) + 8), 0.7f);
    }
    EXPECT_EQ(f(20), 3.0f);
    EXPECT_EQ(f(24), 300.0f);
    EXPECT_EQ(f(388), 1.5f);
    EXPECT_EQ(f(392), 25.0f);
    for (size_t i = 396; i < 460; ++i) EXPECT_EQ(a[i], 0) << i;

    two.m().preset.tapLevel[3] = 0.5f;
    two.m().preset.tapLevel[2] = 0.5f;
    two.m().resetPreset();
    EXPECT_EQ(float(two.m().preset.tapLevel[2]), 0.0625f);
    EXPECT_EQ(float(two.m().preset.tapLevel[3]), 0.5f) << "an entry delay2 does not use keeps what it holds";
}

TEST(Delay, BoardListsTheFiltersOfAllButTheLastTap) {
    const char* labels[] = {"Direct tap filter (1st)", "Direct tap filter (2nd)", "Tap 1 filter (1st)",
                            "Tap 1 filter (2nd)",      "Tap 2 filter (1st)",      "Tap 2 filter (2nd)",
                            "Tap 3 filter (1st)",      "Tap 3 filter (2nd)"};
    Rig<delay, double, 1> r("delay", 48000);
    tweakModuleDialog d;
    EXPECT_EQ(r.m().setupTweakableList(&d), 1);
    ASSERT_EQ(d.tweakList.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const TWEAK_PARAM& t = d.tweakList[i];
        EXPECT_STREQ(t.label, labels[i]);
        EXPECT_EQ(t.type, TWEAK_TYPE_GENFILTER_D);
        EXPECT_EQ(t.count, 1);
        EXPECT_EQ(t.options, 0);
        EXPECT_EQ(t.column, int(i / 2)) << "each tap's pair in a column of its own";
        EXPECT_EQ(t.record, i % 2 ? (void*)&r.m().preset.tapHighPass[i / 2] : (void*)&r.m().preset.tapLowPass[i / 2]);
        EXPECT_EQ(t.dspObject, i % 2 ? (void*)&r.m().highPass[i / 2] : (void*)&r.m().lowPass[i / 2]);
    }
    Rig<delay2, float, 0> r2("delay2", 48000);
    tweakModuleDialog d2;
    r2.m().setupTweakableList(&d2);
    ASSERT_EQ(d2.tweakList.size(), 4u);
    EXPECT_STREQ(d2.tweakList[3].label, "Tap 1 filter (2nd)");
}

// ---- Tap tempo on a clock the test sets.

int64_t g_now = 0;
int64_t testClock() { return g_now; }

struct ClockSeam {
    ClockSeam() { g_vlxTapClock = &testClock; }
    ~ClockSeam() { g_vlxTapClock = saved; }
    int64_t (*saved)() = g_vlxTapClock;
};

TEST(Delay, TapTempo) {
    ClockSeam seam;
    Rig<delay, float, 0> r("delay", 44100);
    delay<float, 0>& m = r.m();
    m.prepare();
    auto tapAt = [&](int64_t t) {
        g_now = t;
        m.paramToCore(VLX_PARAM_TAP_TEMPO, true);
        return float(m.preset.delayMs);
    };
    EXPECT_EQ(tapAt(0), 300.0f) << "the first tap only starts the clock";
    EXPECT_EQ(tapAt(500), 400.0f);
    EXPECT_EQ(tapAt(1000), 450.0f);
    EXPECT_EQ(tapAt(2000), 450.0f) << "a second or more starts over";
    EXPECT_EQ(tapAt(2400), 425.0f);
    const int delayed = m.delayLines[0].writePosition - m.delayLines[0].readPosition;
    EXPECT_EQ((delayed + 44100) % 44100, int(425.0f * 44100.0f / 1000.0f)) << "the lines follow";
    // A clock stepped back counts as a first tap; the next one measures from there.
    EXPECT_EQ(tapAt(2200), 425.0f);
    EXPECT_EQ(tapAt(2200), 425.0f) << "no time between two taps: a first tap again";
    EXPECT_EQ(tapAt(2500), 362.5f);
    // Any form of 197 is a tap; a preparation forgets the last one.
    m.unprepare();
    m.prepare();
    g_now = 2700;
    m.paramToCore(VLX_PARAM_TAP_TEMPO, 0.0f);
    EXPECT_EQ(float(m.preset.delayMs), 362.5f);
    g_now = 3000;
    m.paramToCore(VLX_PARAM_TAP_TEMPO, 1);
    EXPECT_EQ(float(m.preset.delayMs), 331.25f);
}

// The vibratos' depth after a load (the preparation hands the stored depth over) and
// after the knob: the same.
TEST(Delay, SameDepthAfterLoadAndAfterKnob) {
    for (float depth : {0.0f, 1.5f, 4.0f, 10.0f}) {
        Rig<delay, float, 0> loaded("delay", 44100);
        loaded.m().preset.depth = depth;
        loaded.m().prepare();
        Rig<delay, float, 0> turned("delay", 44100);
        turned.m().prepare();
        turned.m().paramToCore(VLX_PARAM_MOD_DEPTH, depth);
        for (int l = 0; l < 4; ++l) {
            EXPECT_EQ(loaded.m().vibratos[l].depth, turned.m().vibratos[l].depth) << depth;
            EXPECT_EQ(loaded.m().vibratos[l].depthControl, turned.m().vibratos[l].depthControl) << depth;
        }
        const std::vector<double> in = vlxmod::guitar(44100, 0.5);
        EXPECT_EQ(vlxmod::render(loaded.m(), in), vlxmod::render(turned.m(), in)) << depth;
    }
}

// Switching to stereo keeps channel 0's echoes (the lines are not touched); channel
// 1's vibratos run 128 x spread steps ahead of channel 0's (spread = depth / 2).
TEST(Delay, StereoSwitchKeepsTheEchoes) {
    Rig<delay, float, 0> r("delay", 44100);
    delay<float, 0>& m = r.m();
    m.prepare();
    const std::vector<double> in = vlxmod::guitar(44100, 0.2);
    vlxmod::render(m, in, 256, 1);
    EXPECT_EQ(m.vibratos[0].channels, 1);
    const std::vector<float> held(m.delayLines[0].buffer, m.delayLines[0].buffer + 44100);
    renderStereo(m, std::vector<double>(1, 0.0), 2, 1);
    EXPECT_EQ(m.vibratos[0].channels, 2);
    int changed = 0;
    for (int i = 0; i < 44100; ++i) changed += m.delayLines[0].buffer[i] != held[size_t(i)];
    EXPECT_LE(changed, 1) << "only the one new sample is written";
    for (int l = 0; l < 4; ++l) {
        const double lead = std::fmod(double(m.vibratos[l].phase[1] - m.vibratos[l].phase[0]) + 256.0, 256.0);
        // Channel 1's first step after the restart runs at the vibrato's start-up speed.
        EXPECT_NEAR(lead, 128.0 * 0.75, 0.01) << "135 degrees at depth 1.5";
    }
}

// ---- The stereo delay: each setting's delay in samples, its gain and its corner.

template <typename T, int k>
void stereoDelaySettings() {
    Rig<stereo_delay, T, k> r("stereo_delay", 44100);
    stereo_delay<T, k>& m = r.m();
    const double fs = r.rate();
    struct Case {
        float ms;
        float levelDb;
    } cases[] = {{0, 0}, {10, 0}, {20, -6}, {50, 3}, {100, 0}, {150, 0}, {400, 0}, {-20, 0}};
    for (const Case& c : cases) {
        m.paramToCore(VLX_PARAM_MOD_DELAY, c.ms);
        m.paramToCore(VLX_PARAM_DELAY_2, 10.0f);
        m.paramToCore(VLX_PARAM_LEVEL_LEFT, c.levelDb);
        m.unprepare();
        m.prepare();
        const float ms = std::min(std::max(c.ms, 0.0f), 150.0f);
        const int d = std::max(1, int(ms * float(fs) / 1000.0f));
        // The attenuation follows the stored time, not the line's limit.
        const double factor = std::exp(-0.03 * double(std::max(c.ms, 0.0f)));
        const double corner = std::min(15000.0 * factor, 0.49 * fs);
        const double level = std::exp(double(c.levelDb) / 8.656);
        const std::vector<std::vector<double>> h = renderStereo(m, unitImpulse(size_t(d) + 4096));
        for (int i = 0; i < d; ++i) ASSERT_EQ(h[0][size_t(i)], 0.0) << c.ms << " ms, sample " << i;
        // The ambiance's one-pole low pass: a = exp(-6.283 fc / fs), b0 = (1 - a) / 1.12, b1 = 0.12 b0.
        const double a = std::exp(-6.283 * corner / fs), b0 = (1 - a) / 1.12, b1 = 0.12 * b0;
        for (double f : {100.0, 1000.0, 5000.0}) {
            const cplx want = level * factor * vlxtest::firstOrderResponse(b0, b1, a, f, fs);
            const cplx got = at(h[0], f, fs, size_t(d));
            // A corner near 0 Hz rings for longer than the window: an absolute floor.
            EXPECT_NEAR(std::abs(got), std::abs(want), 1e-4 * std::abs(want) + 1e-7) << c.ms << " ms at " << f;
            if (std::abs(want) > 1e-4) {
                EXPECT_NEAR(std::arg(got / want), 0.0, 1e-4) << c.ms << " ms at " << f;
            }
        }
        EXPECT_NEAR(std::abs(at(h[1], 0.0, fs, size_t(fs * 0.01))), std::exp(-0.3), 1e-5) << "the right channel";
    }
    // Ambiance off: the input delayed and scaled, nothing else.
    m.paramToCore(VLX_PARAM_FEATURE_1, false);
    m.paramToCore(VLX_PARAM_DELAY_2, 20.0f);
    m.paramToCore(VLX_PARAM_LEVEL_RIGHT, -6.0f);
    const std::vector<double> in = vlxmod::guitar(fs, 0.2);
    const std::vector<std::vector<double>> out = renderStereo(m, in);
    const size_t d = size_t(0.02 * fs);
    const T g = T(qwxDbToGain(-6.0f));
    for (size_t i = d; i < in.size(); ++i) ASSERT_EQ(out[1][i], double(T(in[i - d]) * g)) << i;
}

TEST(StereoDelay, DelayGainAndCornerPerSetting) {
    stereoDelaySettings<float, 0>();
    stereoDelaySettings<double, 1>();
}

TEST(StereoDelay, DefaultsAndMono) {
    Rig<stereo_delay, float, 0> r("stereo_delay", 44100);
    stereo_delay<float, 0>& m = r.m();
    m.prepare();
    EXPECT_EQ(m.delayLine[0].length, 6615);
    EXPECT_TRUE(m.ambianceOn);
    EXPECT_EQ(m.ambianceGain[0], 1.0f);
    float v = 0;
    m.paramToCore(VLX_PARAM_MOD_DELAY, NAN);
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_MOD_DELAY, v), 1);
    EXPECT_EQ(v, 0.5f);
    m.prepare();
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_MOD_DELAY, v), 1);
    EXPECT_EQ(v, 0.5f);
    m.paramToCore(VLX_PARAM_LEVEL_LEFT, -3.4028235e38f);
    EXPECT_EQ(m.levelGain[0], 0.0f) << "the most negative level mutes";
    // In mono the right channel's buffer is left alone.
    qwxSafeStorage<float> b[2];
    b[0].enlarge(64);
    b[1].enlarge(64);
    for (int i = 0; i < 64; ++i) b[1].data()[i] = 0.25f;
    m.processSamples(b, 64, 1);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(b[1].data()[i], 0.25f);

    Rig<stereo_delay, float, 0> slow("stereo_delay", 22050);
    slow.m().prepare();
    EXPECT_FLOAT_EQ(slow.m().ambianceFilter[0].freq, 0.49f * 22050.0f);
}

}  // namespace

// The reverbs and the stereo widener measured: wet 0 is the input, the prepared
// settings against their formulas, the tails' decay against the line gain, the
// echo's period, the left/right phase difference against the all-pass chain, the
// enhancer's delay, the widener's blocks of any size, the boards; golden arrays and
// float against double.
#include <gtest/gtest.h>

#include <cmath>

#include "Vorlance/effect/fx_02.h"
#include "Vorlance/effect/fx_volume.h"
#include "Vorlance/effect/reverb_2.h"
#include "tests/Vorlance/effect/DelayTestSupport.h"
#include "tests/support/GoldenTable.h"

using namespace dlytest;

namespace {

// Each module with its own mix set to fully dry, in both engines, both channels.
template <template <typename, int> class M, typename T, int k>
void dryIsTheInput(const char* id, int mixId, float dry) {
    Rig<M, T, k> r(id, 48000);
    r.m().paramToCore(mixId, dry);
    r.m().prepare();
    const std::vector<double> in = vlxmod::guitar(r.rate(), 0.3);
    const auto out = renderStereo(r.m(), in);
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[size_t(c)][i], double(T(in[i]))) << id << " " << i;
}

TEST(Reverbs, DryMixIsTheInputBitForBit) {
    dryIsTheInput<reverb_2, float, 0>("reverb_2", VLX_PARAM_REVERB_AMOUNT, 0);
    dryIsTheInput<reverb_2, double, 1>("reverb_2", VLX_PARAM_REVERB_AMOUNT, 0);
    dryIsTheInput<fx_02, float, 0>("fx_02", VLX_PARAM_REVERB_AMOUNT, 0);
    dryIsTheInput<fx_02, double, 1>("fx_02", VLX_PARAM_REVERB_AMOUNT, 0);
    dryIsTheInput<fx_volume, float, 0>("fx_volume", VLX_PARAM_MOD_MIX, 0);
    dryIsTheInput<fx_volume, double, 1>("fx_volume", VLX_PARAM_MOD_MIX, 0);
}

TEST(Reverbs, PreparedDefaults) {
    Rig<reverb_2, float, 0> a("reverb_2", 44100);
    a.m().prepare();
    EXPECT_EQ(a.m().predelayLines[0].delay, 3087);
    EXPECT_EQ(a.m().predelayLines[1].line.length, 4410) << "allocated for the longest predelay";
    EXPECT_NEAR(a.m().lines[0].gain, 0.3 * 2.556, 1e-3);
    EXPECT_FLOAT_EQ(a.m().dampingFilter.freq, 5250.0f);
    EXPECT_FLOAT_EQ(a.m().wetGain, 0.05f);
    EXPECT_FLOAT_EQ(a.m().dryGain, 0.95f);

    Rig<fx_02, float, 0> b("fx_02", 44100);
    b.m().prepare();
    EXPECT_EQ(b.m().echoLines[0].delay, 16317);
    EXPECT_EQ(b.m().echoLines[1].line.length, 88200) << "allocated for the longest echo";
    EXPECT_EQ(b.m().predelayLines[0].delay, 1102);
    EXPECT_NEAR(b.m().echoAmountGain, 0.1250, 1e-4);
    EXPECT_FLOAT_EQ(b.m().echoFeedbackGain, 0.7f);
    EXPECT_FLOAT_EQ(b.m().echoLoopFilter.freq, 2100.0f);

    Rig<fx_volume, float, 0> c("fx_volume", 44100);
    c.m().prepare();
    EXPECT_EQ(c.m().enhancerDelay[0].length, 4410);
    EXPECT_EQ((c.m().enhancerDelay[0].writePosition - c.m().enhancerDelay[0].readPosition + 4410) % 4410, 132);
    EXPECT_NEAR(c.m().ambience[0].gain, 0.867, 1e-3);
    EXPECT_FLOAT_EQ(c.m().wetGain, 1.0f) << "a zero mix field is fully processed";
    // The fixed all-pass coefficients: the sweep table at 2.35 (left) and 3.95 (right).
    EXPECT_NEAR(c.m().phaserLows.sweepTable.lookupUpValue(2.35f, 0), 0.885, 1e-3);
    EXPECT_NEAR(c.m().phaserLows.sweepTable.lookupUpValue(3.95f, 0), 0.971, 1e-3);
    EXPECT_NEAR(c.m().phaserHighs.sweepTable.lookupUpValue(2.35f, 0), 0.814, 1e-3);
    EXPECT_NEAR(c.m().phaserHighs.sweepTable.lookupUpValue(3.95f, 0), 0.930, 1e-3);
}

// The echo's feedback is 0.1 x the knob, in both engines, unless the loop through
// its filter would gain: a resonant filter then holds it at 0.99 over the filter's
// peak, Q / sqrt(1 - 1 / 4Q^2) for a low or high pass. A flat filter (Q up to
// 1/sqrt 2) peaks at 1 give or take its rounding, and runs the knob's gain.
template <typename T, int k>
void echoFeedbackAgainstTheKnob(float rate) {
    struct Case {
        int type;
        float q, knob;
        bool held;
    } cases[] = {
        {GENFILTER_LP, 0.7f, 10, false},  {GENFILTER_LP, 0.5f, 10, false}, {GENFILTER_LP, 0.70710678f, 10, false},
        {GENFILTER_HP, 0.7f, 10, false},  {GENFILTER_HP, 0.5f, 10, false}, {GENFILTER_HP, 0.70710678f, 10, false},
        {GENFILTER_LP, 0.7f, 7, false},   {GENFILTER_HP, 0.7f, 3, false},  {GENFILTER_LP, 1.0f, 10, true},
        {GENFILTER_HP, 1.0f, 10, true},   {GENFILTER_LP, 1.0f, 8, false},  {GENFILTER_LP, 2.0f, 7, true},
        {GENFILTER_HP, 4.0f, 9.5f, true},
    };
    for (const Case& c : cases) {
        Rig<fx_02, T, k> r("fx_02", rate);
        PRESET_FX_02 p = r.m().preset;
        vlxSetFilter(p.echoFilter, c.type, 2100.0f, 0.0f, c.q);
        p.echoFeedback = c.knob;
        r.m().OnSetPreset(reinterpret_cast<char*>(&p), int(sizeof p));
        r.m().prepare();
        const double q = c.q, peak = q / std::sqrt(1 - 1 / (4 * q * q));
        const T knob = T(0.1f * c.knob);
        const std::string what = std::string(c.type == GENFILTER_LP ? "low" : "high") + " pass, Q " +
                                 std::to_string(q) + ", knob " + std::to_string(c.knob) + ", " +
                                 std::to_string(r.rate()) + " Hz";
        if (c.held)
            EXPECT_NEAR(double(r.m().echoFeedbackGain), 0.99 / peak, 1e-4) << what;
        else
            EXPECT_EQ(r.m().echoFeedbackGain, knob) << what;
        // The knob turned while running gives the same.
        const T prepared = r.m().echoFeedbackGain;
        r.m().paramToCore(VLX_PARAM_MOD_FEEDBACK, 0.0f);
        r.m().paramToCore(VLX_PARAM_MOD_FEEDBACK, c.knob);
        EXPECT_EQ(r.m().echoFeedbackGain, prepared) << what;
    }
}

TEST(Reverbs, EchoFeedbackIsTheKnobUnlessTheLoopWouldGain) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        echoFeedbackAgainstTheKnob<float, 0>(rate);
        echoFeedbackAgainstTheKnob<double, 1>(4 * rate);
    }
}

// The length taper 3.33 ln(1 + v / 3) / ln 1001 and the line's gain 0.3 x within 0.05..0.95.
TEST(Reverbs, LengthGivesTheLineGain) {
    Rig<reverb_2, float, 0> a("reverb_2", 44100);
    Rig<fx_02, double, 1> b("fx_02", 44100);
    Rig<fx_volume, float, 0> c("fx_volume", 96000);
    a.m().paramToCore(VLX_PARAM_REVERB_LENGTH, 600.0f);
    EXPECT_EQ(a.m().lines[0].combs[0], nullptr) << "before the first preparation only the record changes";
    a.m().prepare();
    b.m().prepare();
    c.m().prepare();
    struct Case {
        float length;
        double gain;
    } cases[] = {{0, 0.05}, {10, 0.212}, {100, 0.511}, {300, 0.667}, {600, 0.767},
                 {1000, 0.840}, {1200, 0.867}, {2000, 0.940}, {3000, 0.95}, {NAN, 0.05}};
    for (const Case& t : cases) {
        a.m().paramToCore(VLX_PARAM_REVERB_LENGTH, t.length);
        b.m().paramToCore(VLX_PARAM_REVERB_LENGTH, t.length);
        c.m().paramToCore(VLX_PARAM_REVERB_LENGTH, t.length);
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_NEAR(a.m().lines[ch].gain, t.gain, 1.5e-3) << t.length;
            EXPECT_NEAR(b.m().lines[ch].gain, t.gain, 1.5e-3) << t.length;
            EXPECT_NEAR(c.m().ambience[ch].gain, t.gain, 1.5e-3) << t.length;
            EXPECT_EQ(a.m().lines[ch].combs[3]->gain, a.m().lines[ch].gain);
            EXPECT_EQ(a.m().lines[ch].allpasses[1]->gain2, a.m().lines[ch].gain * a.m().lines[ch].gain);
        }
    }
    for (auto [damping, hz] : {std::pair<float, float>{0, 10000}, {10, 500}, {5, 5250}}) {
        a.m().paramToCore(VLX_PARAM_REVERB_DAMPING, damping);
        EXPECT_FLOAT_EQ(a.m().dampingFilter.freq, hz);
    }
}

// Predelays of 1 to 3 samples delay by exactly that; 0 bypasses the line; a change
// while running clears the line and allocates nothing.
TEST(Reverbs, PredelayAndEchoInSamples) {
    Rig<reverb_2, float, 0> a("reverb_2", 44100);
    Rig<fx_02, float, 0> b("fx_02", 44100);
    a.m().prepare();
    b.m().prepare();
    for (int n = 0; n <= 3; ++n) {
        const float ms = (float(n) + 0.5f) / 44.1f;
        a.m().paramToCore(VLX_PARAM_MOD_DELAY, ms);
        b.m().paramToCore(VLX_PARAM_MOD_DELAY, -ms);
        EXPECT_EQ(a.m().predelayLines[0].delay, n);
        EXPECT_EQ(b.m().predelayLines[1].delay, n) << "a negative time by its magnitude";
        std::vector<float> x = {1, 2, 3, 4, 5, 6};
        std::vector<float> y;
        for (float v : x) y.push_back(a.m().predelayLines[0].process(v));
        for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(y[i], i < size_t(n) ? 0.0f : x[i - size_t(n)]) << n;
    }
    struct Case {
        float ms;
        int echo;
    } echoes[] = {{370, 16317}, {-370, 16317}, {0, 0}, {1e30f, 88200}, {-1e30f, 88200}, {NAN, 22}};
    for (const Case& c : echoes) {
        b.m().paramToCore(VLX_PARAM_ECHO_TIME, c.ms);
        EXPECT_EQ(b.m().echoLines[0].delay, c.echo) << c.ms;
        EXPECT_EQ(b.m().echoLines[0].line.length, 88200);
    }
    b.m().unprepare();
    b.m().paramToCore(VLX_PARAM_ECHO_TIME, 100.0f);
    EXPECT_EQ(b.m().echoLines[0].line.length, 0) << "unprepared: only the record changes";
    b.m().prepare();
    EXPECT_EQ(b.m().echoLines[0].delay, 4410);
}

// The tail's level falls by 20 log10(g) dB per pass of the slowest running comb.
struct DecayCase {
    const char* id;
    float length;
    double slowestComb;  // samples at 44.1 kHz
};

template <template <typename, int> class M, typename T, int k>
void decayAgainstTheLineGain(const DecayCase& c, const std::vector<std::pair<int, float>>& knobs) {
    Rig<M, T, k> r(c.id, 44100);
    for (auto [id, v] : knobs) r.m().paramToCore(id, v);
    r.m().paramToCore(VLX_PARAM_REVERB_LENGTH, c.length);
    r.m().prepare();
    const double fs = r.rate();
    const double g = std::min(0.95, std::max(0.05, 0.3 * double(vlxReverbLengthTaper(c.length))));
    const double perSecond = 20.0 * std::log10(g) * fs / std::floor(c.slowestComb * fs / 44100.0);
    // Long enough for the slowest comb to lead the others.
    const double seconds = std::min(5.0, 60.0 / -perSecond);
    const std::vector<double> h = vlxmod::render(r.m(), unitImpulse(size_t((0.3 + seconds) * fs)), 1024);
    const size_t window = size_t(fs / 50);
    const std::vector<double> e = envelopeDb(h, window);
    const double measured = slope(e, size_t(0.3 * 50), e.size()) * 50.0;
    EXPECT_NEAR(measured, perSecond, 0.12 * std::fabs(perSecond)) << c.id << " length " << c.length;
    EXPECT_TRUE(vlxmod::allFinite(h));
}

TEST(Reverbs, TailsDecayAtTheLineGain) {
    const std::vector<std::pair<int, float>> still = {{VLX_PARAM_MOD_DEPTH, 0.0f}, {VLX_PARAM_REVERB_AMOUNT, 100.0f}};
    const std::vector<std::pair<int, float>> noEcho = {{VLX_PARAM_ECHO_AMOUNT, -3.4028235e38f},
                                                       {VLX_PARAM_MOD_DELAY, 0.0f},
                                                       {VLX_PARAM_REVERB_AMOUNT, 100.0f}};
    const std::vector<std::pair<int, float>> ambience = {{VLX_PARAM_MOD_DEPTH, 0.0f},
                                                         {VLX_PARAM_DEPTH_2, 0.0f},
                                                         {VLX_PARAM_REVERB_AMOUNT, 100.0f}};
    // reverb_2 runs six combs (the slowest 1491 samples), the others four (1356).
    for (float length : {300.0f, 600.0f, 1500.0f, 3000.0f}) {
        decayAgainstTheLineGain<reverb_2, float, 0>({"reverb_2", length, 1491}, still);
        decayAgainstTheLineGain<fx_02, float, 0>({"fx_02", length, 1356}, noEcho);
        decayAgainstTheLineGain<fx_volume, float, 0>({"fx_volume", length, 1356}, ambience);
    }
    decayAgainstTheLineGain<reverb_2, double, 1>({"reverb_2", 1200, 1491}, still);
    decayAgainstTheLineGain<fx_02, double, 1>({"fx_02", 1200, 1356}, noEcho);
}

// The echo enters the reverb every echo line + 1 samples: the difference a module
// with the echo makes to one without starts that much after the reverb's own onset.
template <typename T, int k>
void echoPeriod(float echoMs) {
    auto make = [&](float amountDb) {
        auto r = std::make_unique<Rig<fx_02, T, k>>("fx_02", 44100);
        r->m().paramToCore(VLX_PARAM_REVERB_AMOUNT, 100.0f);
        r->m().paramToCore(VLX_PARAM_MOD_DELAY, 0.0f);
        r->m().paramToCore(VLX_PARAM_REVERB_LENGTH, 0.0f);
        r->m().paramToCore(VLX_PARAM_ECHO_TIME, echoMs);
        r->m().paramToCore(VLX_PARAM_MOD_FEEDBACK, 8.0f);
        r->m().paramToCore(VLX_PARAM_ECHO_AMOUNT, amountDb);
        r->m().prepare();
        return r;
    };
    auto with = make(0.0f);
    auto without = make(-3.4028235e38f);
    const double fs = with->rate();
    const size_t n = size_t(echoMs * fs / 1000.0);
    const size_t length = 3 * (n + 1) + size_t(fs / 10);
    const std::vector<double> a = vlxmod::render(with->m(), unitImpulse(length), 1024);
    const std::vector<double> b = vlxmod::render(without->m(), unitImpulse(length), 1024);
    std::vector<double> diff(a.size());
    for (size_t i = 0; i < a.size(); ++i) diff[i] = a[i] - b[i];
    const size_t onset = firstAbove(b, 1e-9);
    const size_t first = firstAbove(diff, 1e-9);
    EXPECT_EQ(first - onset, n + 1) << echoMs << " ms";
    // The reverb of the first echo has died away long before the second arrives; the
    // second rises through the loop's low pass, so it crosses a level a few samples in.
    const size_t second = firstAbove(diff, 1e-4 * vlxmod::peak(diff), first + n / 2);
    EXPECT_GE(second - onset, 2 * (n + 1)) << echoMs << " ms";
    EXPECT_LE(second - onset, 2 * (n + 1) + 8) << echoMs << " ms";
}

TEST(Reverbs, EchoPeriodIsTheEchoLinePlusOne) {
    echoPeriod<float, 0>(370.0f);
    echoPeriod<float, 0>(500.0f);
    echoPeriod<double, 1>(250.0f);
}

// Left against right through the lows colouring alone (depth 10, flat shelf): each
// channel is six first-order all-passes (z^-1 - a) / (1 - a z^-1) in a loop with
// feedback 0.2 one sample late, Y = A X / (1 + 0.2 z^-1 A); the enhancer and the mix
// are the same on both sides and cancel in the ratio.
template <typename T, int k>
void phaseDifference(float rate) {
    Rig<fx_volume, T, k> r("fx_volume", rate);
    fx_volume<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_MOD_DEPTH, 10.0f);
    m.paramToCore(VLX_PARAM_DEPTH_2, 0.0f);
    m.paramToCore(VLX_PARAM_FILTER_AMOUNT, 0.0f);
    m.paramToCore(VLX_PARAM_REVERB_AMOUNT, 0.0f);
    m.prepare();
    const double fs = r.rate();
    // The sweep table's coefficient at a position: b = (sin p + 1) / 2, c from 125 to 1550 Hz.
    auto coefficient = [&](double p) {
        const double b = (std::sin(p) + 1) / 2;
        const double c = (125.0 + (1550.0 - 125.0) * b) / (fs / 2);
        return (1 - c) / (1 + c);
    };
    auto chain = [&](double a, double f) {
        const cplx z = vlxtest::zInv(f, fs);
        const cplx A = std::pow((z - a) / (1.0 - a * z), 6.0);
        return A / (1.0 + 0.2 * z * A);
    };
    const auto h = renderStereo(m, unitImpulse(size_t(fs / 2)));
    for (double f : {100.0, 300.0, 700.0, 1500.0, 4000.0}) {
        const cplx want = chain(coefficient(3.95), f) / chain(coefficient(2.35), f);
        const cplx got = at(h[1], f, fs) / at(h[0], f, fs);
        EXPECT_NEAR(std::abs(got / want), 1.0, 3e-3) << f;
        EXPECT_NEAR(std::arg(got / want), 0.0, 5e-3) << f << " Hz at " << fs;
    }
}

TEST(StereoWidener, LeftRightPhaseAgainstTheAllPassChain) {
    phaseDifference<float, 0>(44100);
    phaseDifference<double, 1>(48000);
    phaseDifference<float, 0>(96000);
}

// With both colourings at depth 0 and no ambience the output is hp + z^-d (x - hp):
// the enhancer's crossover high pass and the lows delayed by d samples.
TEST(StereoWidener, EnhancerDelayInSamples) {
    struct Case {
        float ms;
        int samples;
    } cases[] = {{3, 132}, {0, 1}, {20, 882}, {100, 4410}, {1e30f, 4410}, {-4, 1}};
    for (const Case& c : cases) {
        Rig<fx_volume, double, 1> r("fx_volume", 44100);
        fx_volume<double, 1>& m = r.m();
        m.paramToCore(VLX_PARAM_DEPTH_2, 0.0f);
        m.paramToCore(VLX_PARAM_REVERB_AMOUNT, 0.0f);
        m.paramToCore(VLX_PARAM_ENHANCER_DELAY, c.ms);
        m.prepare();
        const size_t n = 6000;
        const std::vector<double> h = vlxmod::render(m, unitImpulse(n));
        qwxcGenfilter<double, 1> hp;
        hp.setupHP(44100, 2270, 0.5);
        std::vector<double> high(n);
        for (size_t i = 0; i < n; ++i) high[i] = hp.inline_process_2nd_denorm(i == 0 ? 1.0 : 0.0, 0);
        for (size_t i = 0; i < n; ++i) {
            const size_t d = size_t(c.samples);
            const double low = i >= d ? (i == d ? 1.0 : 0.0) - high[i - d] : 0.0;
            ASSERT_NEAR(h[i], high[i] + low, 1e-12) << c.ms << " ms, sample " << i;
        }
    }
}

// Amount 0 skips the ambience: its lines keep their contents, and the sound does not
// depend on the line's settings.
TEST(StereoWidener, AmbienceBypassedAtAmountZero) {
    Rig<fx_volume, float, 0> a("fx_volume", 48000);
    Rig<fx_volume, float, 0> b("fx_volume", 48000);
    a.m().paramToCore(VLX_PARAM_REVERB_AMOUNT, 0.0f);
    b.m().paramToCore(VLX_PARAM_REVERB_AMOUNT, 0.0f);
    b.m().paramToCore(VLX_PARAM_REVERB_LENGTH, 3000.0f);
    a.m().prepare();
    b.m().prepare();
    const std::vector<double> in = vlxmod::guitar(48000, 0.3);
    EXPECT_EQ(renderStereo(a.m(), in), renderStereo(b.m(), in));
    EXPECT_EQ(a.m().ambience[0].combs[0]->inWrite, 0) << "the line did not run";

    float v = 0;
    a.m().paramToCore(VLX_PARAM_MOD_MIX, 30.0f);
    EXPECT_EQ(float(a.m().preset.inverseMix), 70.0f);
    EXPECT_EQ(a.m().paramFromCore(VLX_PARAM_MOD_MIX, v), 1);
    EXPECT_EQ(v, 30.0f);
    EXPECT_FLOAT_EQ(a.m().dryGain, 0.7f);
    EXPECT_FLOAT_EQ(a.m().wetGain, 0.3f);
    a.m().paramToCore(VLX_PARAM_MOD_DEPTH, 14.0f);
    EXPECT_FLOAT_EQ(a.m().phaserLows.wetShare, 1.4f) << "depth is not limited";
    a.m().paramToCore(VLX_PARAM_FILTER_AMOUNT, NAN);
    EXPECT_EQ(a.m().phaserLows.filter.dB, 0.5f) << "a NaN colouring amount reaches the filter made safe";
}

// Any block size gives the same bits, in both engines: at 8 kHz the combs are
// shorter than a block of 256, which then runs stage by stage, but not than the
// shorter blocks, which work out their ambience first; at 48 kHz every size does.
template <typename T, int k>
void blockSizesGiveTheSameBits(int rate) {
    const std::vector<double> in = vlxmod::guitar(rate, 0.5);
    std::vector<std::vector<double>> outs[3];
    const int blocks[3] = {256, 7, 1};
    for (int b = 0; b < 3; ++b) {
        Rig<fx_volume, T, k> r("fx_volume", float(rate));
        r.m().paramToCore(VLX_PARAM_REVERB_AMOUNT, 40.0f);
        r.m().prepare();
        outs[b] = renderStereo(r.m(), in, 2, blocks[b]);
    }
    EXPECT_EQ(outs[1], outs[0]) << rate << " Hz, blocks of 7";
    EXPECT_EQ(outs[2], outs[0]) << rate << " Hz, blocks of 1";
}

TEST(StereoWidener, BlockSizesGiveTheSameBits) {
    blockSizesGiveTheSameBits<float, 0>(8000);
    blockSizesGiveTheSameBits<float, 0>(48000);
    blockSizesGiveTheSameBits<double, 1>(192000);
}

TEST(Reverbs, Boards) {
    Rig<reverb_2, float, 0> a("reverb_2", 48000);
    Rig<fx_02, double, 1> b("fx_02", 48000);
    for (int which = 0; which < 2; ++which) {
        tweakModuleDialog d;
        EXPECT_EQ(which ? b.m().setupTweakableList(&d) : a.m().setupTweakableList(&d), 1);
        ASSERT_EQ(d.tweakList.size(), 6u);
        const char* labels[] = {"Allpass taps", "Comb taps", "", "Character 1 control", "Character 2 control",
                                "Character 3 control"};
        const int columns[] = {1, 1, 2, 3, 3, 3};
        for (size_t i = 0; i < 6; ++i) {
            const TWEAK_PARAM& t = d.tweakList[i];
            EXPECT_STREQ(t.label, labels[i]);
            EXPECT_EQ(t.column, columns[i]);
            EXPECT_EQ(t.type, i < 3 ? TWEAK_TYPE_PICTURE : which ? TWEAK_TYPE_GENFILTER_D : TWEAK_TYPE_GENFILTER);
            if (i >= 3) {
                EXPECT_EQ(t.count, 1);
                EXPECT_EQ(t.options, 0);
            }
        }
        EXPECT_EQ(d.tweakList[0].file, "tweak_taps.png");
        EXPECT_EQ(d.tweakList[2].file, "tweak_arrow_right.png");
    }
    Rig<fx_volume, float, 0> c("fx_volume", 48000);
    tweakModuleDialog d;
    c.m().setupTweakableList(&d);
    ASSERT_EQ(d.tweakList.size(), 6u);
    EXPECT_STREQ(d.tweakList[0].label, "Stereo, Lows, coloring");
    EXPECT_EQ(d.tweakList[0].options, 0x2000a);
    EXPECT_EQ(d.tweakList[0].dspObject, &c.m().phaserLows.filter);
    EXPECT_EQ(d.tweakList[1].options, 0x2000a);
    EXPECT_EQ(d.tweakList[2].type, TWEAK_TYPE_PICTURE);
    EXPECT_EQ(d.tweakList[2].column, 1);
    EXPECT_STREQ(d.tweakList[5].label, "Ambience coloring C");
    EXPECT_EQ(d.tweakList[5].options, 0);
    EXPECT_EQ(d.tweakList[5].column, 2);
}

// ---- Golden arrays and the two precisions.

const Setting kSettings[] = {
    {"reverb_2", "default", {}},
    {"reverb_2", "hall", {{24, 2400}, {162, 40}, {140, 30}, {144, 6}, {168, 2}}},
    {"fx_02", "default", {}},
    {"fx_02", "slapback", {{24, 300}, {162, 50}, {70, 90}, {142, 5}, {72, -6}}},
    {"fx_volume", "default", {}},
    {"fx_volume", "wide", {{144, 6}, {163, 4}, {165, 8}, {164, -3}, {127, 1500}, {128, 12}, {141, 70}, {162, 30}}},
};

TEST(ReverbSound, GoldenArrays) {
    vlxtest::checkGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/effect/delays_golden.txt", stereoHeader("tests/Vorlance/effect/test_reverbs.cpp"),
                         stereoRuns(kSettings), 1e-4);
}

// At one running rate the double instance runs the same steps as the float one, to
// within what single precision keeps through the recursions: the combs' feedback and
// the widener's all-passes with coefficients near 1 (about 1e-5 of the peak for the
// still reverbs, up to 2e-4 for the widest widener). The reverb line's vibrato is held
// still: its phase, summed in single precision, drifts from the double one's by a
// fraction of a table step within a second, which moves the modulated delay itself.
TEST(ReverbSound, FloatAndDoubleAgree) {
    for (Setting s : kSettings) {
        if (std::string(s.module) == "reverb_2") s.knobs.push_back({VLX_PARAM_MOD_DEPTH, 0.0f});
        const PrecisionGap gap = precisionGap(s);
        const double bound = std::string(s.name) == "default" && std::string(s.module) != "fx_volume" ? 2e-5 : 2.5e-4;
        EXPECT_LT(gap.worst, bound * gap.peak) << s.module << "/" << s.name;
    }
}

}  // namespace

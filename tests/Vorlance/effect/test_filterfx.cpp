// The wah, the phaser, the auto-swell and the octave down measured: a fixed wah
// position against the section it selects, the BPM period and the glide in seconds at
// two rates, the phaser at depth 0 and with its oscillator stopped against the
// all-pass chain, its sweep table against the shape formula, the auto-swell below its
// trigger and its duck and swell times at two rates, the octave's f/2 for sines from
// 82 to 600 Hz and no DC after a note; golden arrays and float against double.
#include <gtest/gtest.h>

#include <cmath>

#include "Vorlance/effect/fx_03.h"
#include "Vorlance/effect/fx_auto_swell.h"
#include "Vorlance/effect/fx_octapus.h"
#include "Vorlance/effect/wah.h"
#include "tests/Vorlance/effect/DelayTestSupport.h"
#include "tests/support/GoldenTable.h"

using namespace dlytest;

namespace {

std::vector<double> sine(double rate, double hz, double seconds, double amplitude) {
    std::vector<double> x(size_t(rate * seconds));
    for (size_t i = 0; i < x.size(); ++i) x[i] = amplitude * std::sin(2 * M_PI * hz * double(i) / rate);
    return x;
}

// The section of a type at f and Q: w = 2 pi f / fs, c = cos w, alpha = sin w / 2Q;
// low pass b0 = b2 = (1 - c) / 2, b1 = 1 - c; band pass alpha, 0, -alpha; high pass
// (1 + c) / 2, -(1 + c), (1 + c) / 2; a0 = 1 + alpha, a1 = -2c, a2 = 1 - alpha;
// b scaled by the output gain exp(dB / 8.656).
cplx section(int type, double f, double Q, double dB, double at, double fs) {
    f = std::min(f, 0.49 * fs);
    const double w = 2 * M_PI * f / fs, c = std::cos(w), alpha = std::sin(w) / (2 * Q);
    double b0, b1, b2;
    if (type == 4) {
        b0 = b2 = (1 - c) / 2;
        b1 = 1 - c;
    } else if (type == 7) {
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
    } else {
        b0 = b2 = (1 + c) / 2;
        b1 = -(1 + c);
    }
    const double a0 = 1 + alpha, g = std::exp(dB / 8.656);
    return vlxtest::biquadResponse(g * b0 / a0, g * b1 / a0, g * b2 / a0, -2 * c / a0, (1 - alpha) / a0, at, fs);
}

// MIDI mode puts the position at Amount / 10 at once; the entry there is the filter at
// f0 + i df and q0 + i dq, with q = 0.9 Q + 1 (a quarter of that for the band pass).
template <typename T, int k>
void wahAtFixedPositions() {
    for (int type = 0; type < 3; ++type) {
        for (float amount : {0.0f, 5.0f, 10.0f}) {
            Rig<wah, T, k> r("wah", 44100);
            wah<T, k>& m = r.m();
            m.paramToCore(VLX_PARAM_WAH_TYPE, type);
            m.prepare();
            m.paramToCore(VLX_PARAM_TUBE_CHARACTER, 1);
            m.paramToCore(VLX_PARAM_WAH_AMOUNT, amount);
            m.paramToCore(VLX_PARAM_TUBE_CHARACTER, 1);
            const double fs = r.rate();
            const std::vector<double> h = vlxmod::render(m, unitImpulse(16384), 1024);
            const int i = std::min(999, int(std::floor(0.1 * amount * 1000)));
            const double scale = type == 1 ? 0.25 : 1.0;
            const double q0 = (0.9 * 1.5 + 1) * scale, q1 = (0.9 * 1.6 + 1) * scale;
            const double f = 200 + i * (1500.0 - 200) / 1000, q = q0 + i * (q1 - q0) / 1000;
            const int sectionType = type == 0 ? 4 : type == 1 ? 7 : 5;
            for (double probe : {100.0, 400.0, 900.0, 1400.0, 4000.0}) {
                const cplx want = section(sectionType, f, q, type == 1 ? 0.0 : -3.0, probe, fs);
                const cplx got = at(h, probe, fs);
                EXPECT_NEAR(std::abs(got), std::abs(want), 2e-3 * std::abs(want) + 1e-6)
                    << "type " << type << " amount " << amount << " at " << probe;
            }
        }
    }
}

TEST(Wah, FixedPositionIsTheSectionItSelects) {
    wahAtFixedPositions<float, 0>();
    wahAtFixedPositions<double, 1>();
}

// BPM: a cycle 0 -> 1 -> 0 takes 2 / (0.441 (Amount + 0.1)) s at any rate; the MIDI glide
// from 0 to 1 takes 2000 samples at 44.1 kHz, the same time in seconds at four times it.
template <typename T, int k>
void wahTimesInSeconds(float internalRate) {
    Rig<wah, T, k> r("wah", internalRate);
    wah<T, k>& m = r.m();
    m.prepare();
    const double fs = r.rate();
    qwxSafeStorage<T> b[2];
    b[0].enlarge(64);
    std::vector<double> position;
    for (int n = 0; n < int(5.0 * fs / 64); ++n) {
        std::fill(b[0].data(), b[0].data() + 64, T(0));
        m.processSamples(b, 64, 1);
        position.push_back(double(m.sweepPosition[0]));
    }
    std::vector<double> bottoms;
    for (size_t i = 1; i + 1 < position.size(); ++i)
        if (position[i] <= position[i - 1] && position[i] < position[i + 1]) bottoms.push_back(double(i) * 64 / fs);
    ASSERT_GE(bottoms.size(), 2u);
    EXPECT_NEAR(bottoms[1] - bottoms[0], 2 / (0.441 * 2.1), 0.01) << fs;

    m.paramToCore(VLX_PARAM_TUBE_CHARACTER, 1);
    m.paramToCore(VLX_PARAM_WAH_AMOUNT, 10.0f);
    int samples = 0;
    while (m.sweepPosition[0] < T(0.999f) && samples < int(fs)) {
        b[0].data()[0] = 0;
        m.processSamples(b, 1, 1);
        ++samples;
    }
    EXPECT_NEAR(samples / fs, 2000 / 44100.0, 0.001) << fs;
}

TEST(Wah, BpmPeriodAndGlideInSeconds) {
    wahTimesInSeconds<float, 0>(44100);
    wahTimesInSeconds<double, 1>(176400);
}

TEST(Wah, ParametersAndModes) {
    Rig<wah, float, 0> r("wah", 44100);
    wah<float, 0>& m = r.m();
    m.prepare();
    float v = -1;
    const float amounts[] = {2, 0, 2, 7};
    for (int mode = 0; mode < 4; ++mode) {
        m.paramToCore(VLX_PARAM_TUBE_CHARACTER, mode);
        EXPECT_EQ(m.paramFromCore(VLX_PARAM_WAH_AMOUNT, v), 1);
        EXPECT_EQ(v, amounts[mode]);
        int i = -1;
        EXPECT_EQ(m.paramFromCore(VLX_PARAM_TUBE_CHARACTER, i), 1);
        EXPECT_EQ(i, mode);
    }
    m.paramToCore(VLX_PARAM_AMOUNT, 4.0f);
    EXPECT_EQ(float(m.preset.amount[3]), 4.0f) << "186 writes the current mode's Amount";
    EXPECT_FLOAT_EQ(m.autoSensitivity, 16.0f);
    m.paramToCore(VLX_PARAM_TUBE_CHARACTER, 5);
    v = -7;
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_WAH_AMOUNT, v), 1);
    EXPECT_EQ(v, -7.0f) << "a mode outside 0..3 leaves the caller's value";
    std::vector<double> in = vlxmod::guitar(44100, 0.1);
    for (double& x : in) x = double(float(x));
    EXPECT_EQ(vlxmod::render(m, in), in) << "and passes the block";
    // The index is limited whatever the position.
    for (auto [p, want] : {std::pair<float, int>{0, 0}, {0.5f, 500}, {1, 999}, {7, 999}, {-3, 0}, {NAN, 0}})
        EXPECT_EQ((wah<float, 0>::indexOf(p)), want) << p;
    m.paramToCore(VLX_PARAM_WAH_MIX, 40.0f);
    EXPECT_FLOAT_EQ(m.wetGain, 0.4f);
    m.paramToCore(VLX_PARAM_MOD_MIX, 0.0f);
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_WAH_MIX, v), 1);
    EXPECT_EQ(v, 0.0f);
}

// A rebuild designs outside the lock and swaps the finished tables in: the tables are
// those a design in place gives.
TEST(Wah, RebuildSwapsInTheSameTables) {
    Rig<wah, double, 1> r("wah", 48000);
    wah<double, 1>& m = r.m();
    m.prepare();
    m.paramToCore(VLX_PARAM_WAH_FROM_FREQ, 350.0f);
    m.paramToCore(VLX_PARAM_WAH_TYPE, 2);
    m.paramToCore(VLX_PARAM_WAH_TO_Q, 4.0f);
    auto* reference = new wah<double, 1>::Tables();
    wah<double, 1>::calculateCF(*reference, m.preset, 48000);
    EXPECT_EQ(std::memcmp(reference, &m.tables(), sizeof *reference), 0);
    delete reference;
    EXPECT_EQ(int(m.preset.filterType), 2);
    EXPECT_EQ(float(m.preset.fromFrequency), 350.0f);
}

// ---- The phaser.

TEST(Phaser, DepthZeroIsTheInputAndTheSweepTableFollowsTheShape) {
    Rig<fx_03, float, 0> r("fx_03", 48000);
    fx_03<float, 0>& m = r.m();
    m.paramToCore(VLX_PARAM_MOD_DEPTH, 0.0f);
    m.prepare();
    const std::vector<double> in = vlxmod::guitar(48000, 0.3);
    const auto out = renderStereo(m, in);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[1][i], double(float(in[i]))) << i;
    // c = from + (to - from) s, s = (sin p + 1) / 2 or p / 2 pi, as fractions of fs / 2.
    for (bool sineShape : {true, false}) {
        m.paramToCore(VLX_PARAM_TUBE_CHARACTER, sineShape);
        for (double p = 0.1; p < 6.2; p += 0.37) {
            const double s = sineShape ? (std::sin(p) + 1) / 2 : p / (2 * M_PI);
            const double c = (150 + 1350 * s) / 24000;
            EXPECT_NEAR(m.phaser.sweepTable.lookupUpValue(float(p), 0), (1 - c) / (1 + c), 1e-4) << p;
        }
    }
}

// Oscillator stopped at phase 0: a fixed chain. Sine: six all-passes
// A = ((z^-1 - m) / (1 - m z^-1))^6 in a loop U = X - c z^-1 A U; out = dry X + wet A U.
// Ramp: chain 0 is faded out at its wrap (window 0) and passes U; chain 1 at phase
// -3.1415 is fully in, three all-passes B; out = dry X + wet (U + B U) / 2 with the loop
// closed over B.
TEST(Phaser, StoppedOscillatorAgainstTheAllPassChain) {
    for (bool sineShape : {true, false}) {
        Rig<fx_03, double, 1> r("fx_03", 48000);
        fx_03<double, 1>& m = r.m();
        m.paramToCore(VLX_PARAM_LFO_RATE, 0.0f);
        m.paramToCore(VLX_PARAM_TUBE_CHARACTER, sineShape);
        m.prepare();
        const double fs = r.rate();
        const auto h = renderStereo(m, unitImpulse(32768), 1);
        const double fb = 0.5, wet = 0.7;
        auto coefficient = [&](double p) {
            const double s = sineShape ? (std::sin(p) + 1) / 2 : p / (2 * M_PI);
            const double c = (150 + 1350 * s) / (fs / 2);
            return (1 - c) / (1 + c);
        };
        for (double f : {120.0, 300.0, 700.0, 1500.0, 3000.0}) {
            const cplx z = vlxtest::zInv(f, fs);
            const cplx shelf = filterProto(3, 500, 0, 0.35, f, fs);
            cplx want;
            if (sineShape) {
                const double a = coefficient(0);
                const cplx A = std::pow((z - a) / (1.0 - a * z), 6.0);
                want = (1 - wet) + wet * shelf * A / (1.0 + fb * z * A);
            } else {
                const double a = coefficient(2 * M_PI - 3.1415);
                const cplx B = std::pow((z - a) / (1.0 - a * z), 3.0);
                want = (1 - wet) + wet * shelf * 0.5 * (1.0 + B) / (1.0 + fb * z * B);
            }
            EXPECT_NEAR(std::abs(at(h[0], f, fs) - want), 0.0, 2e-3) << (sineShape ? "sine " : "ramp ") << f;
        }
    }
}

TEST(Phaser, ParametersAndBoard) {
    Rig<fx_03, float, 0> r("fx_03", 48000);
    fx_03<float, 0>& m = r.m();
    m.prepare();
    m.paramToCore(VLX_PARAM_MOD_FEEDBACK, 10.0f);
    EXPECT_FLOAT_EQ(m.phaser.feedbackCoef, 0.95f);
    m.paramToCore(VLX_PARAM_MOD_WIDTH, 10.0f);
    const float lag = std::fmod(m.phaser.phase[0] - m.phaser.phase[1] + 6.283185f, 6.283185f);
    EXPECT_NEAR(lag, 1.5707963f, 1e-5);
    m.paramToCore(VLX_PARAM_FILTER_AMOUNT, NAN);
    EXPECT_EQ(m.phaser.filter.dB, 0.5f) << "163 passes the sanitiser too";
    bool sineShape = false;
    m.paramToCore(VLX_PARAM_TUBE_CHARACTER, false);
    EXPECT_EQ(int(m.preset.phaserSet.shape), 1);
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_TUBE_CHARACTER, sineShape), 1);
    EXPECT_FALSE(sineShape);
    tweakModuleDialog d;
    EXPECT_EQ(m.setupTweakableList(&d), 1);
    ASSERT_EQ(d.tweakList.size(), 1u);
    EXPECT_STREQ(d.tweakList[0].label, "Color");
    EXPECT_EQ(d.tweakList[0].options, 0x2000a);
    EXPECT_EQ(d.tweakList[0].count, 1);
    EXPECT_EQ(d.tweakList[0].dspObject, &m.phaser.filter);
}

// ---- The auto-swell.

TEST(AutoSwell, BelowTheTriggerTheSignalOnlyMovesByTheLookAhead) {
    Rig<fx_auto_swell, float, 0> r("fx_auto_swell", 44100);
    fx_auto_swell<float, 0>& m = r.m();
    m.prepare();
    EXPECT_EQ(m.audioDelay[0].delay, 308);
    EXPECT_EQ(m.detectorDelay[0].delay, 0);
    // 7 x the 100 Hz high pass's output stays below exp(-30 / 8.656) = 0.03125.
    const std::vector<double> in = sine(44100, 440, 1.0, 0.003);
    const std::vector<double> out = vlxmod::render(m, in);
    for (size_t i = 308; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i - 308], 1e-6) << i;
    EXPECT_EQ(m.gain[0], 1.0f);
    m.paramToCore(VLX_PARAM_TRIGGER_DELAY, 7.0f);
    EXPECT_EQ(m.audioDelay[0].delay, 0);
    EXPECT_EQ(m.detectorDelay[0].delay, 308);
    m.paramToCore(VLX_PARAM_TRIGGER_DELAY, 1e30f);
    EXPECT_EQ(m.detectorDelay[1].delay, 882) << "limited to 20 ms before the conversion";
    tweakModuleDialog d;
    m.setupTweakableList(&d);
    ASSERT_EQ(d.tweakList.size(), 1u);
    EXPECT_STREQ(d.tweakList[0].label, "Modulation filter");
    EXPECT_EQ(d.tweakList[0].options, 2);
    EXPECT_EQ(d.tweakList[0].count, 1);
}

// A note burst: the level drops to -60 dB in about 1.5 ms and climbs back to unity in
// ln 1000 / (ln 1.0001 x 44100 (1 + Attack)) s, at 44.1 and 176.4 kHz alike.
template <typename T, int k>
void swellTimes(float internalRate, double& duck, double& swell) {
    Rig<fx_auto_swell, T, k> r("fx_auto_swell", internalRate);
    fx_auto_swell<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_TRIGGER_DELAY, 0.0f);
    m.prepare();
    const double fs = r.rate();
    std::vector<double> in(size_t(fs * 0.1), 0.0);
    const std::vector<double> note = sine(fs, 220, 0.8, 0.5);
    in.insert(in.end(), note.begin(), note.end());
    qwxSafeStorage<T> b[2];
    b[0].enlarge(1);
    double start = -1, bottom = -1, top = -1;
    for (size_t i = 0; i < in.size(); ++i) {
        b[0].data()[0] = T(in[i]);
        m.processSamples(b, 1, 1);
        const double g = double(m.gain[0]);
        if (start < 0 && g < 1) start = double(i);
        if (start >= 0 && bottom < 0 && g <= 0.001 + 1e-9) bottom = double(i);
        if (bottom >= 0 && top < 0 && g >= 0.999) top = double(i);
    }
    ASSERT_GE(top, 0);
    duck = (bottom - start) / fs;
    swell = (top - bottom) / fs;
}

TEST(AutoSwell, DuckAndSwellTimesInSecondsAtTwoRates) {
    double duckA, swellA, duckB, swellB;
    swellTimes<float, 0>(44100, duckA, swellA);
    swellTimes<double, 1>(176400, duckB, swellB);
    EXPECT_NEAR(duckA, 65.0 / 44100, 2.0 / 44100);
    EXPECT_NEAR(swellA, std::log(1000 * 0.999) / (std::log(1.0001) * 44100 * 4.5), 2e-3);
    EXPECT_NEAR(duckB, duckA, 1e-4);
    EXPECT_NEAR(swellB, swellA, 2e-3 * swellA) << "the swell's time in seconds is the same at four times the rate";
}

// ---- The octave down.

// Rising zero crossings per second of the last half second.
double crossingRate(const std::vector<double>& y, double fs) {
    size_t from = y.size() - size_t(fs / 2);
    int n = 0;
    for (size_t i = from + 1; i < y.size(); ++i) n += y[i - 1] < 0 && y[i] >= 0;
    return n / 0.5;
}

template <typename T, int k>
void octaveOfSines() {
    // Up to D5: at 600 Hz itself the averaged frequency sits on the acceptance edge.
    for (double f : {82.41, 110.0, 196.0, 330.0, 440.0, 587.33}) {
        Rig<fx_octapus, T, k> r("fx_octapus", 44100);
        fx_octapus<T, k>& m = r.m();
        m.paramToCore(VLX_PARAM_DRY_LEVEL, -3.4028235e38f);
        m.paramToCore(VLX_PARAM_OCTAVE_LEVEL, 0.0f);
        m.paramToCore(VLX_PARAM_WAH_FROM_FREQ, 2000.0f);
        m.prepare();
        const double fs = r.rate();
        // After the tracking latency (8192 samples) and the averaging settle.
        const std::vector<double> y = vlxmod::render(m, sine(fs, f, 1.5, 0.4));
        EXPECT_NEAR(crossingRate(y, fs), f / 2, 0.03 * f / 2 + 2) << f << " Hz";
        EXPECT_NEAR(double(m.trackedFrequency[0]), f, fs / 8192 + 1) << f << " Hz tracked";
    }
}

TEST(Octave, HalfTheFrequencyOfSinesFrom82To600Hz) {
    octaveOfSines<float, 0>();
    octaveOfSines<double, 1>();
}

// After the note the square falls to 0 once no crossing has been accepted for 8192
// samples: no constant is left at the output.
TEST(Octave, NoDcHalfASecondAfterANote) {
    Rig<fx_octapus, float, 0> r("fx_octapus", 44100);
    fx_octapus<float, 0>& m = r.m();
    m.prepare();
    std::vector<double> x = sine(44100, 147, 0.6, 0.4);
    x.resize(x.size() + 44100, 0.0);
    const std::vector<double> y = vlxmod::render(m, x);
    EXPECT_GT(vlxmod::peak(y, size_t(0.3 * 44100)), 0.05) << "the octave sounds during the note";
    EXPECT_LT(vlxmod::peak(y, size_t(1.1 * 44100)), 1e-4) << "0.5 s after the note";
}

TEST(Octave, ParametersAndEstimate) {
    Rig<fx_octapus, float, 0> r("fx_octapus", 44100);
    fx_octapus<float, 0>& m = r.m();
    float v = 0;
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_OCTAVE_LEVEL, v), 1);
    EXPECT_EQ(v, -3.0f);
    m.prepare();
    m.paramToCore(VLX_PARAM_OCTAVE_LEVEL, -3.4028235e38f);
    EXPECT_EQ(m.octaveGain, 0.0f);
    m.paramToCore(VLX_PARAM_DRY_LEVEL, 0.0f);
    EXPECT_EQ(m.dryGain, 1.0f);
    // Silence estimates 0 Hz and leaves the tracking filter where it was.
    const float before = m.trackFilter[0].freq;
    vlxmod::render(m, std::vector<double>(8192, 0.0));
    EXPECT_EQ(m.trackedFrequency[0], 0.0f);
    EXPECT_EQ(m.trackFilter[0].freq, before);
}

// ---- Golden arrays and the two precisions.

const Setting kSettings[] = {
    {"wah", "default", {}},
    {"wah", "auto-band", {{185, 3}, {14, 1}, {242, 6}, {178, 4}, {243, 80}}},
    {"fx_03", "default", {}},
    {"fx_03", "ramp", {{185, 0}, {29, 300}, {30, 1800}, {31, 3}, {142, 8}, {163, 6}}},
    {"fx_auto_swell", "default", {}},
    {"fx_auto_swell", "fast", {{160, 9}, {112, 8}, {159, 5}, {161, 9}}},
    {"fx_octapus", "default", {}},
    {"fx_octapus", "bright", {{38, 3}, {40, -6}, {11, 600}, {13, 2}}},
};

TEST(FilterFxSound, GoldenArrays) {
    vlxtest::checkGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/effect/filterfx_golden.txt", stereoHeader("tests/Vorlance/effect/test_filterfx.cpp"),
                         stereoRuns(kSettings), 1e-4);
}

// At one running rate the double instance runs the same steps as the float one. The
// comparison holds the free-running parts still: an oscillator phase or a sweep
// position summed in single precision drifts from the double one within a second
// (the wah in MIDI mode, the phaser at rate 0). The auto-swell's envelopes and
// triggers agree to 1e-3 of the peak; the octave's divider decides at each crossing,
// and a rounding moves a decision, so it is compared by what it tracks instead
// (HalfTheFrequencyOfSinesFrom82To600Hz runs both engines).
TEST(FilterFxSound, FloatAndDoubleAgree) {
    const Setting still[] = {
        {"wah", "pedal", {{185, 1}, {242, 5}}},
        {"wah", "pedal-band", {{185, 1}, {242, 8}, {14, 1}, {178, 4}, {243, 80}}},
        {"fx_03", "stopped", {{31, 0}}},
        {"fx_03", "stopped-ramp", {{31, 0}, {185, 0}, {142, 8}, {163, 6}}},
    };
    for (const Setting& s : still) {
        // The phaser's six all-passes with coefficients near 1 keep 1e-4 in single precision.
        const double bound = std::string(s.module) == "wah" ? 1e-5 : 1e-4;
        EXPECT_LT(precisionGap(s).worst, bound) << s.module << "/" << s.name;
    }
    for (const Setting& s : {kSettings[4], kSettings[5]}) {
        const PrecisionGap gap = precisionGap(s);
        EXPECT_LT(gap.worst, 1e-3 * gap.peak) << s.module << "/" << s.name;
    }
}

}  // namespace

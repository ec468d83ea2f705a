// Phaser, chorus, tremolo and vibrato: transparency at zero depth or mix, oscillator
// rates measured from the output, responses against closed forms, limits on record
// values, and no allocation per sample.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "tests/support/AllocGuard.h"
#include "EffectsTest.h"
#include "effects/qwxcChorus.h"
#include "effects/qwxcPhaser.h"
#include "effects/qwxcTremolo.h"
#include "effects/qwxcVibrato.h"

template <typename P>
class Modulation : public ::testing::Test {};
TYPED_TEST_SUITE(Modulation, BothPrecisions);

namespace {

const double kTwoPi = 6.283185307179586;

double tone(int n, double hz, double rate, double amplitude = 0.5) {
    return amplitude * std::sin(kTwoPi * hz * n / rate);
}

// Period in seconds of the envelope of a signal, searched between 0.75 and 1.25 times
// the expected one, from millisecond blocks; the first half second (filters and the
// tube stages settling) is left out.
double envelopePeriod(const std::vector<double>& y, double rate, double expected) {
    const int block = int(rate / 1000);
    const std::vector<double> all = blockEnergy(y, block);
    const std::vector<double> e(all.begin() + 500, all.end());
    const double p = bestPeriod(e, int(0.75 * expected * 1000), int(1.25 * expected * 1000));
    return p * block / rate;
}

CHORUS_SET chorusRecord() {
    CHORUS_SET c;
    c.speed = 4.0f;
    c.depth = 10.0f;
    c.feedback = 0.0f;
    c.delayMs = 5.0f;
    c.lengthMs = 30.0f;
    c.mix = 100.0f;
    c.toneStack.model = 9;  // a plain 7 Hz high-pass
    return c;
}

}  // namespace

// ---------------------------------------------------------------- phaser

TYPED_TEST(Modulation, PhaserTransparentAtDepthZeroAndForOtherShapes) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        for (int variant = 0; variant < 3; ++variant) {
            PHASER_SET set;
            qwxcPhaser<T, TypeParam::k>::loadTemplate(variant == 2 ? 3 : 2, set);
            if (variant < 2) set.depth = 0.0f;
            set.shape = variant == 0 ? 0 : (variant == 1 ? 1 : 2);
            qwxcPhaser<T, TypeParam::k> p;
            p.setup(T(rate), set);
            p.updateStereoPhase(2);
            for (int n = 0; n < 4000; ++n) {
                const T x = T(tone(n, 440, rate) + 0.1 * std::sin(0.37 * n));
                ASSERT_EQ(p.processSample(x, n & 1), x) << rate << " Hz, variant " << variant << ", " << n;
            }
        }
    }
}

// Fixed phase, wet only, no feedback, flat colouring: six sections of
// H(z) = (z^-1 - m) / (1 - m z^-1), unit gain and six times its phase.
TYPED_TEST(Modulation, PhaserChainMatchesTheAllpassResponse) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        PHASER_SET set;
        qwxcPhaser<T, TypeParam::k>::loadTemplate(0, set);
        set.depth = 10.0f;
        set.feedback = 0.0f;
        set.filter.type = 0;
        qwxcPhaser<T, TypeParam::k> p;
        p.setup(T(rate), set);
        const T phase = T(1.3);
        const double m = double(p.sweepTable.lookupUpValue(phase, 0));
        for (double hz : {200.0, 1000.0, 5000.0}) {
            const double w = kTwoPi * hz / rate;
            const std::complex<double> z1 = std::polar(1.0, -w);
            const std::complex<double> H = std::pow((z1 - m) / (1.0 - m * z1), 6);
            const int settle = int(rate / 10), count = int(rate / hz) * 50;
            std::complex<double> acc = 0;
            for (int n = 0; n < settle + count; ++n) {
                const double y = double(p.processSampleAtPhase(T(std::cos(w * n)), 0, phase));
                if (n >= settle) acc += y * std::polar(2.0 / count, -w * n);
            }
            EXPECT_NEAR(std::abs(acc), 1.0, 0.01) << rate << " Hz, " << hz;
            EXPECT_NEAR(std::arg(acc / H), 0.0, 0.01) << rate << " Hz, " << hz;
        }
    }
}

TYPED_TEST(Modulation, PhaserSweepTableFollowsTheSweepEnds) {
    typedef typename TypeParam::Sample T;
    for (bool linear : {true, false}) {
        for (double rate : kRates) {
            PHASER_SET set;
            qwxcPhaser<T, TypeParam::k>::loadTemplate(2, set);
            set.linear = linear;
            qwxcPhaser<T, TypeParam::k> p;
            p.setup(T(rate), set);
            for (int i = 0; i < 1000; ++i) {
                const double x = (i + 0.5) * 6.283185 / 1000;
                double b = (std::sin(x) + 1) * 0.5;
                if (!linear) b *= b;
                const double c = (150 + (1500 - 150) * b) / (0.5 * rate);
                ASSERT_NEAR(double(p.sweepTable.lookupUpValue(T(x), 0)), (1 - c) / (1 + c), 2e-4) << x;
            }
            EXPECT_NEAR(double(p.windowTable.lookupUpValue(T(3.14159), 0)), 1.0, 1e-3);
        }
    }
}

TYPED_TEST(Modulation, PhaserSweepRateMeasured) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        for (int shape = 0; shape < 2; ++shape) {
            for (double hz : {1.5, 4.0}) {
                PHASER_SET set;
                qwxcPhaser<T, TypeParam::k>::loadTemplate(0, set);
                set.rateHz = float(hz);
                set.depth = 5.0f;
                set.feedback = 0.0f;
                set.shape = shape;
                qwxcPhaser<T, TypeParam::k> p;
                p.setup(T(rate), set);
                std::vector<double> y;
                for (int n = 0; n < int(rate * (0.5 + 6 / hz)); ++n) y.push_back(double(p.processSample(T(tone(n, 700, rate)), 0)));
                EXPECT_NEAR(envelopePeriod(y, rate, 1 / hz), 1 / hz, 0.01 / hz) << rate << " Hz, shape " << shape;
            }
        }
    }
}

TYPED_TEST(Modulation, PhaserStereoOffsetFeedbackAndDelayLimits) {
    typedef typename TypeParam::Sample T;
    typedef qwxcPhaser<T, TypeParam::k> Phaser;
    const double rate = 48000;
    PHASER_SET set;
    Phaser::loadTemplate(0, set);
    set.stereo = 10.0f;
    set.feedback = 20.0f;
    Phaser p;
    p.setup(T(rate), set);
    EXPECT_NEAR(double(p.phase[1]), 6.283185 * 0.75, 1e-5);
    EXPECT_NEAR(double(p.feedbackCoef), 0.95, 1e-6);
    EXPECT_EQ(p.delayLines[0], nullptr);

    // A one-channel block, then a two-channel block: the second phase is derived again.
    p.updateStereoPhase(1);
    for (int n = 0; n < 1000; ++n) p.processSample(T(0), 0);
    p.updateStereoPhase(2);
    const double lag = std::fmod(double(p.phase[0]) - double(p.phase[1]) + 2 * 6.283185, 6.283185);
    EXPECT_NEAR(lag, 6.283185 / 4, 1e-4);

    set.feedback = -50.0f;
    set.stereo = 1e30f;
    p.setup(T(rate), set);
    EXPECT_NEAR(double(p.feedbackCoef), -0.95, 1e-6);
    EXPECT_GE(p.phase[1], T(0));
    EXPECT_LT(p.phase[1], T(6.283185));

    const struct {
        float ms;
        int delay;
    } cases[] = {{34, int(34 * rate / 1000)}, {1500, int(rate)}, {0.001f, 1}};
    for (const auto& c : cases) {
        p.setFeedbackDelay(T(c.ms));
        for (auto* line : p.delayLines) {
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->length, int(rate));
            EXPECT_EQ((line->writePosition - line->readPosition + line->length - 1) % line->length + 1, c.delay);
        }
    }
    p.setFeedbackDelay(T(0));
    EXPECT_EQ(p.delayLines[1], nullptr);
}

// ---------------------------------------------------------------- chorus

TYPED_TEST(Modulation, ChorusTransparentAtMixZeroAndLengthZero) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        for (int variant = 0; variant < 2; ++variant) {
            CHORUS_SET set = chorusRecord();
            if (variant == 0) set.mix = 0.0f;
            if (variant == 1) set.lengthMs = 0.0f;
            set.feedback = 5.0f;
            qwxcChorus<T, TypeParam::k> c;
            c.setup(T(rate), &set, 0);
            for (int n = 0; n < 4000; ++n) {
                const T x = T(tone(n, 330, rate));
                // A stage's result is single precision in both voices.
                const T expected = variant == 0 ? T(float(x)) : x;
                ASSERT_EQ(c.processSample(x), expected) << rate << " Hz, variant " << variant << ", " << n;
            }
        }
    }
}

// Depth 0: a fixed fractional delay of 1 + delay samples with feedback into the buffer,
// then the tone stack on ten times the read value.
TYPED_TEST(Modulation, ChorusFixedDelayWithFeedback) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        CHORUS_SET set = chorusRecord();
        set.depth = 0.0f;
        set.delayMs = 2.37f;
        set.feedback = -5.1f;
        set.mix = 60.0f;
        qwxcChorus<T, TypeParam::k> c;
        c.setup(T(rate), &set, 0);
        EXPECT_NEAR(double(c.feedbackCoef), -0.4845, 1e-6);
        qwxcTonestack<T, TypeParam::k> ts;
        ts.setup(T(rate), &set.toneStack);
        const double D = double(T(2.37f) * T(rate) / T(1000));
        const double wet = 0.3;
        std::vector<double> b;
        for (int n = 0; n < 3000; ++n) {
            const double x = tone(n, 900, rate) + 0.2 * std::sin(0.011 * n);
            const double r = n - 1 - D;
            const double j = std::floor(r), g = r - j;
            auto at = [&](double i) { return i >= 0 ? b[size_t(i)] : 0.0; };
            const double y = at(j) * (1 - g) + at(j + 1) * g;
            b.push_back(x + 0.4845 * y);
            const double want = x * (1 - wet) + double(ts.inline_process(T(10 * y), 0)) * wet;
            ASSERT_NEAR(double(c.processSample(T(x))), want, 2e-4) << rate << " Hz, " << n;
        }
    }
}

TYPED_TEST(Modulation, ChorusRateWidthAndDepthChange) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        CHORUS_SET set = chorusRecord();
        qwxcChorus<T, TypeParam::k> c;
        c.setup(T(rate), &set, 0);
        const double hz = 4 * 0.0045 * 44100 / 256;
        std::vector<double> y;
        for (int n = 0; n < int(rate * (0.5 + 5 / hz)); ++n) y.push_back(double(c.processSample(T(tone(n, 3000, rate)))));
        EXPECT_NEAR(envelopePeriod(y, rate, 1 / hz), 1 / hz, 0.01 / hz) << rate;

        set.width = 10.0f;
        qwxcChorus<T, TypeParam::k> second;
        second.setup(T(rate), &set, 1);
        EXPECT_NEAR(double(second.phase), 128.0, 1e-5);
        c.setup(T(rate), &set, 0);
        EXPECT_EQ(c.phase, T(0));

        for (int n = 0; n < 1000; ++n) c.processSample(T(tone(n, 500, rate)));
        const T phase = c.phase;
        const int write = c.writePosition;
        c.setDepthLin10(T(2));
        EXPECT_EQ(c.phase, phase);
        EXPECT_EQ(c.writePosition, write);
        EXPECT_NEAR(double(c.oscillator.table[64]), 2 * 5 * rate / 44100 * 2, 1e-3);
    }
}

// Records the owner should never write: the read stays inside the buffer.
TYPED_TEST(Modulation, ChorusOutOfRangeRecordsStayInTheBuffer) {
    typedef typename TypeParam::Sample T;
    const float values[][4] = {{5000, 1, 10, 1e30f},  // speed, lengthMs, depth, delayMs
                               {-1e30f, 0.05f, 1e30f, -1e30f},
                               {1, -40, 10, 40},
                               {1e9f, 1e30f, 10, 0}};
    for (const auto& v : values) {
        CHORUS_SET set = chorusRecord();
        set.speed = v[0];
        set.lengthMs = v[1];
        set.depth = v[2];
        set.delayMs = v[3];
        set.feedback = 1e30f;
        qwxcChorus<T, TypeParam::k> c;
        c.setup(T(192000), &set, 1);
        EXPECT_LE(c.length, int(10 * 192000));
        EXPECT_LE(c.fixedDelay, T(c.length));
        for (int n = 0; n < 20000; ++n) ASSERT_TRUE(std::isfinite(double(c.processSample(T(tone(n, 100, 192000)))))) << n;
    }
}

// ---------------------------------------------------------------- tremolo

TYPED_TEST(Modulation, TremoloDigitalGainsAndTransparency) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        TREMOLO_SET set;
        set.rateHz = 5.0f;
        set.depth = 0.0f;
        qwxcTremolo<T, TypeParam::k> t;
        t.setup(T(rate), &set);
        for (int n = 0; n < 5000; ++n) {
            const T x = T(tone(n, 440, rate));
            ASSERT_EQ(t.process_variable(x, n & 1), x) << rate << " Hz, " << n;
        }
        set.depth = 10.0f;
        t.setup(T(rate), &set);
        EXPECT_NEAR(double(t.gains.table[64]), 1.0, 1e-6);
        EXPECT_NEAR(double(t.gains.table[192]), 0.0, 1e-6);
    }
}

TYPED_TEST(Modulation, TremoloRateMeasuredInBothModes) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        for (bool tube : {false, true}) {
            // A negative rate runs the oscillator backwards at the same pace.
            for (double hz : {3.0, 7.0, -5.0}) {
                TREMOLO_SET set;
                set.rateHz = float(hz);
                set.depth = 6.0f;
                set.tubeMode = tube;
                qwxcTremolo<T, TypeParam::k> t;
                t.setup(T(rate), &set);
                const double period = 1 / std::fabs(hz);
                std::vector<double> y;
                for (int n = 0; n < int(rate * (0.5 + 6 * period)); ++n)
                    y.push_back(double(t.process_variable(T(tone(n, 1000, rate)), 0)));
                const std::vector<double> e = blockEnergy(y, int(rate / 1000));
                const auto range = std::minmax_element(e.begin() + 500, e.end());
                EXPECT_GT(*range.second, 1.5 * *range.first) << rate << " Hz, " << hz << " Hz, tube " << tube;
                EXPECT_NEAR(envelopePeriod(y, rate, period), period, 0.01 * period)
                    << rate << " Hz, " << hz << " Hz, tube " << tube;
            }
        }
    }
}

// With steep edges the gain sits at 1 or 1 - d for most of the time; with factors 1.1 it
// runs through the range nearly as a sine.
TYPED_TEST(Modulation, TremoloRiseAndFallShapeTheWave) {
    typedef typename TypeParam::Sample T;
    for (float speed : {0.0f, 20.0f}) {
        TREMOLO_SET set;
        set.rateHz = 4.0f;
        set.depth = 5.0f;
        set.up = speed;
        set.down = speed;
        qwxcTremolo<T, TypeParam::k> t;
        t.setup(T(48000), &set);
        int atExtremes = 0;
        const int total = 48000;
        for (int n = 0; n < total; ++n) {
            const double g = double(t.process_variable(T(1), 0));
            if (std::fabs(g - 1) < 0.005 || std::fabs(g - 0.5) < 0.005) ++atExtremes;
        }
        if (speed == 0)
            EXPECT_LT(atExtremes, total / 3);
        else
            EXPECT_GT(atExtremes, total * 8 / 10);
    }
}

// Depth 0 in tube mode: a constant bias shift of -1.6 into the triode, then the 60 Hz high-pass.
TYPED_TEST(Modulation, TremoloTubeModeAtDepthZeroIsTheBiasedTriode) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        TREMOLO_SET set;
        set.rateHz = 5.0f;
        set.tubeMode = true;
        qwxcTremolo<T, TypeParam::k> t;
        t.setup(T(rate), &set);
        TUBE_SET ts;
        qwxcTube3<T, TypeParam::k>::loadTemplate(1, ts);
        ts.couplingFreq = 60.0f;
        ts.dynBiasAmount = 0.0f;
        ts.clipLimit = 10.0f;
        ts.rk = 1.0f;
        ts.ck = 25.0f;
        ts.rg = 5.0f;
        ts.cathodeUnbypassed = true;
        ts.unityGain = true;
        qwxcTube3<T, TypeParam::k> tube;
        tube.setup(float(rate), &ts);
        qwxcGenfilter<T, TypeParam::k> hp;
        hp.setupHP(T(rate), T(60), T(0.5f));
        // Prepared, the cell's stage rests at the bias (half a second, then an
        // oscillator cycle): no step at the first sample.
        const int settle = int(rate * 0.5) + int(std::lround(256.0 / double(T(5) * T(256) / T(rate))));
        for (int n = 0; n < settle; ++n) hp.inline_process_2nd_denorm(tube.process_triode(T(-1.6), T(1), 0), 0);
        for (int n = 0; n < 3000; ++n) {
            const T x = T(tone(n, 220, rate, 0.3));
            const T want = hp.inline_process_2nd_denorm(tube.process_triode(T(double(x) - 1.6), T(1), 0), 0);
            ASSERT_NEAR(double(t.process_variable(x, 0)), double(want), 1e-6) << rate << " Hz, " << n;
        }
    }
}

// ---------------------------------------------------------------- vibrato

TYPED_TEST(Modulation, VibratoStandingOscillatorIsAFractionalDelay) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        VIBRATO_SET set;
        set.speed = 0.0f;
        set.depth = 5.0f;
        qwxcVibrato<T, TypeParam::k> v;
        v.setup(T(rate), set);
        const int L = int(rate / 40);
        EXPECT_EQ(v.length, L);
        EXPECT_NEAR(double(v.depth), 0.3, 1e-6);
        qwxcGenfilter<T, TypeParam::k> in, out;
        in.setupAA(T(rate));
        out.setupAA(T(rate));
        const double d = double(T(L) * T(0.45f) * v.depth);
        std::vector<double> buffer;
        for (int n = 0; n < 4 * L; ++n) {
            const T x = T(tone(n, 300, rate) + 0.1 * std::sin(0.07 * n));
            buffer.push_back(double(in.inline_process_2nd_denorm(x, 0)));
            const double r = n - d, j = std::floor(r), g = r - j;
            auto at = [&](double i) { return i >= 0 ? buffer[size_t(i)] : 0.0; };
            const T want = out.inline_process_2nd_denorm(T(at(j) * (1 - g) + at(j + 1) * g), 0);
            ASSERT_NEAR(double(v.process(x, 0)), double(want), 1e-5) << rate << " Hz, " << n;
        }
    }
}

TYPED_TEST(Modulation, VibratoRateMeasuredInBothModes) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        for (bool tube : {false, true}) {
            const double hz = 3.0;
            VIBRATO_SET set;
            set.speed = float(hz);
            set.depth = 10.0f;
            set.tube = tube;
            qwxcVibrato<T, TypeParam::k> v;
            v.setup(T(rate), set);
            v.restart(1, T(1));
            std::vector<double> y;
            for (int n = 0; n < int(rate * (0.5 + 6 / hz)); ++n) {
                const double x = tone(n, 1500, rate);
                y.push_back(x + double(v.process(T(x), 0)));
            }
            EXPECT_NEAR(envelopePeriod(y, rate, 1 / hz), 1 / hz, 0.01 / hz) << rate << " Hz, tube " << tube;
        }
    }
}

TYPED_TEST(Modulation, VibratoTubeCurveAndDepth) {
    typedef typename TypeParam::Sample T;
    VIBRATO_SET set;
    set.speed = 3.0f;
    set.depth = 3.0f;
    set.tube = true;
    qwxcVibrato<T, TypeParam::k> v;
    v.setup(T(44100), set);
    EXPECT_NEAR(double(v.depth), 0.144, 1e-6);
    const T* t = v.oscillator.table;
    double lo = 0, hi = 0;
    int loAt = 0;
    for (int i = 0; i < 256; ++i) {
        if (t[i] < lo) lo = t[i], loAt = i;
        hi = std::max(hi, double(t[i]));
    }
    EXPECT_EQ(t[0], T(0));
    EXPECT_NEAR(lo, -1.0, 1e-6);
    EXPECT_GT(loAt, 96);
    EXPECT_LT(loAt, 160);
    EXPECT_NEAR(hi, 0.04, 0.01);
    EXPECT_NEAR(double(t[255]), -0.01, 0.01);
    v.setTube(false);
    EXPECT_NEAR(double(v.depth), 0.072, 1e-6);
    EXPECT_NEAR(double(v.oscillator.table[64]), 1.0, 1e-6);
}

// Waiting at 0.001 until the first attack, the speed factor then grows by the rise factor each
// sample: ln(1000) / ln(rise) samples back to full speed.
TYPED_TEST(Modulation, VibratoRecoveryAfterAnAttack) {
    typedef typename TypeParam::Sample T;
    for (double rate : {44100.0, 192000.0}) {
        for (float delay : {0.01f, 5.0f}) {
            VIBRATO_SET set;
            set.speed = 3.0f;
            set.depth = 3.0f;
            set.delay = delay;
            qwxcVibrato<T, TypeParam::k> v;
            v.setup(T(rate), set);
            EXPECT_FALSE(v.recoveryOff);
            const double rise = std::pow(double(1.0001f), (11.0 - delay) * 0.5 * 44100 / rate);
            const int expected = int(std::ceil(std::log(1000.0) / std::log(rise)));
            int lastFloor = -1, full = -1;
            for (int n = 0; n < int(rate * 4) && full < 0; ++n) {
                v.process(n < 2000 ? T(0) : T(tone(n, 200, rate)), 0);
                if (n < 2000) {
                    ASSERT_EQ(v.speedFactor[0], T(0.001f));
                }
                if (n >= 2000 && v.speedFactor[0] <= T(0.001f)) lastFloor = n;
                if (lastFloor > 0 && v.speedFactor[0] == T(1)) full = n;
            }
            ASSERT_GT(full, 0);
            EXPECT_NEAR(full - lastFloor, expected, 3 + expected / 100) << rate << " Hz, delay " << delay;
            if (rate == 44100 && delay < 0.1f) {
                EXPECT_NEAR(expected, 12570, 20);
            }
            // A louder attack at full speed brakes by the fall factor per sample down to the floor.
            const double fall = std::pow(0.9, 44100 / rate);
            const int braking = int(std::ceil(std::log(0.001) / std::log(fall)));
            int brakeStart = -1, floorAt = -1;
            for (int n = full + 1; n < full + int(rate) && floorAt < 0; ++n) {
                v.process(T(tone(n, 200, rate, 0.95)), 0);
                if (brakeStart < 0 && v.speedStep[0] < T(1)) brakeStart = n;
                if (brakeStart > 0 && v.speedFactor[0] <= T(0.001f)) floorAt = n;
            }
            ASSERT_GT(brakeStart, 0);
            EXPECT_NEAR(floorAt - brakeStart, braking, 2) << rate << " Hz";
        }
    }
    VIBRATO_SET off;
    off.delay = 0.005f;
    qwxcVibrato<T, TypeParam::k> v;
    v.setup(T(48000), off);
    EXPECT_TRUE(v.recoveryOff);
    v.process(T(0.5f), 0);
    EXPECT_EQ(v.speedFactor[0], T(1));
}

TYPED_TEST(Modulation, VibratoRestartAndChannelSeparation) {
    typedef typename TypeParam::Sample T;
    VIBRATO_SET set;
    set.speed = 2.0f;
    set.depth = 4.0f;
    set.delay = 3.0f;
    qwxcVibrato<T, TypeParam::k> a, b;
    a.setup(T(96000), set);
    b.setup(T(96000), set);
    a.restart(2, T(0.5f));
    b.restart(2, T(0.5f));
    EXPECT_NEAR(double(a.phase[1]), 64.0, 1e-9);
    for (int n = 0; n < 20000; ++n) {
        const T x = T(tone(n, 440, 96000));
        const T ya = a.process(x, 0);
        a.process(T(tone(n, 2000, 96000, 0.9)), 1);
        ASSERT_EQ(ya, b.process(x, 0)) << n;
    }
    const double phase = a.phase[0];
    a.restart(2, T(1));
    EXPECT_EQ(a.phase[0], phase);
    a.restart(1, T(1e20f));
    EXPECT_EQ(a.phase[0], 0.0);
    EXPECT_GE(a.phase[1], 0.0);
    EXPECT_LT(a.phase[1], 256.0);
}

// ---------------------------------------------------------------- all cells

TEST(ModulationPrecisions, PhaserFloatAndDoubleAgree) {
    PHASER_SET set;
    qwxcPhaser<float, 0>::loadTemplate(3, set);
    qwxcPhaser<float, 0> f;
    qwxcPhaser<double, 1> d;
    f.setup(48000.0f, set);
    d.setup(48000.0, set);
    for (int n = 0; n < 48000; ++n) {
        const double x = tone(n, 500, 48000);
        ASSERT_NEAR(double(f.processSample(float(x), 0)), d.processSample(x, 0), 2e-3) << n;
    }
}

TEST(ModulationAllocation, PerSampleStepsAllocateNothing) {
    PHASER_SET ps;
    qwxcPhaser<float, 0>::loadTemplate(3, ps);
    qwxcPhaser<float, 0> phaser;
    phaser.setup(48000, ps);
    CHORUS_SET cs = chorusRecord();
    qwxcChorus<double, 1> chorus;
    chorus.setup(48000, &cs, 0);
    TREMOLO_SET ts;
    ts.rateHz = 5.0f;
    ts.depth = 5.0f;
    ts.tubeMode = true;
    qwxcTremolo<float, 0> tremolo;
    tremolo.setup(48000, &ts);
    VIBRATO_SET vs;
    vs.speed = 3.0f;
    vs.depth = 3.0f;
    vs.delay = 2.0f;
    vs.tube = true;
    qwxcVibrato<double, 1> vibrato;
    vibrato.setup(48000, vs);
    vlxtest::AllocGuard guard;
    for (int n = 0; n < 10000; ++n) {
        const double x = tone(n, 300, 48000);
        phaser.processSample(float(x), n & 1);
        chorus.processSample(x);
        tremolo.process_variable(float(x), n & 1);
        vibrato.process(x, n & 1);
    }
    EXPECT_EQ(guard.allocations(), 0);
}

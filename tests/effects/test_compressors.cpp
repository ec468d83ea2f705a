// Simple compressor against its soft-knee curve; RMS compressor against its
// closed-form steady state, its coefficients and its limits.
#include <cfloat>
#include <cmath>
#include <limits>

#include "EffectsTest.h"
#include "effects/qwxCompressorRMS.h"
#include "effects/qwxcSimpleCompressor.h"

// Checks two compressors by running them to a steady state and comparing the output with formulas
// worked out independently in double precision, and by reading back coefficients and stored
// settings. The typed tests run for each sample type in the list, and every test builds fresh
// processors, so no state passes between them. For the simple compressor, setup turns a settings
// record into a gain table and a smoothing corner, and process then tracks the level and applies
// the gain found for it. The RMS compressor is configured through setters and overwrites its two
// channel arguments in place. A last test runs float and double side by side on one signal.
template <typename P>
class Compressor : public ::testing::Test {};
TYPED_TEST_SUITE(Compressor, BothPrecisions);

namespace {

// f(x) = x up to T, above it T + ln(1 + k (x - T)) / k (T for k = 0).
double softKnee(double x, double T, double k) {
    if (x <= T) return x;
    // The slope just above T is 1, so the curve leaves the straight line smoothly. Zero needs its
    // own branch because the formula would divide 0 by 0; the result there is a flat ceiling at T,
    // not the limit of the formula for small k, which would be x itself.
    return k == 0 ? T : T + std::log(1 + k * (x - T)) / k;
}

}  // namespace

TYPED_TEST(Compressor, SteadyGainFollowsTheCurve) {
    typedef typename TypeParam::Sample T;
    const struct {
        // The rows include a level below the threshold (15 dB gives about 5.66, so level 1 passes
        // unchanged), a knee of 0, a threshold of zero amplitude, and levels just inside and well
        // beyond 20.
        float thresholdDb, knee, speedMs, level;
    } cases[] = {{-48, 500, 100, 1.0f},   {-16, 5000, 50, 0.5f},  {-48, 15, 250, 2.0f}, {15, 20, 250, 1.0f},
                 {-20, 0, 10, 0.7f},      {-FLT_MAX, 50, 10, 3.0f}, {-6, 100, 5, 19.995f}, {-6, 100, 5, 40.0f}};
    for (double rate : kRates) {
        for (const auto& c : cases) {
            SIMPLECOMPRESSOR_SET set;
            set.thresholdDb = c.thresholdDb;
            set.knee = c.knee;
            set.speedMs = c.speedMs;
            qwxcSimpleCompressor<T, TypeParam::k> comp;
            comp.setup(T(rate), &set, true);
            T y = 0;
            // Runs for twenty times the speed, plus 100 samples so that short speeds still settle:
            // 5 ms at 44100 Hz gives 4410 + 100 = 4510 samples.
            const int settle = int(rate * c.speedMs / 1000 * 20) + 100;
            for (int i = 0; i < settle; ++i) y = comp.process(T(c.level));
            const double T0 = c.thresholdDb == -FLT_MAX ? 0.0 : std::exp(c.thresholdDb / 8.656);
            // The gain stops changing at level 20, the end of the table. An input of 40 therefore
            // gets the gain for 20, and the expected output is softKnee(20) / 20 * 40.
            const double r = std::min(double(c.level), 20.0);
            const double want = softKnee(r, T0, c.knee) / r * c.level;
            EXPECT_NEAR(double(y), want, 2e-3 * want) << rate << " Hz, threshold " << c.thresholdDb << ", knee "
                                                      << c.knee << ", level " << c.level;
        }
    }
}

TYPED_TEST(Compressor, TableShapeSpeedAndReset) {
    typedef typename TypeParam::Sample T;
    SIMPLECOMPRESSOR_SET set;
    set.thresholdDb = -48.0f;
    set.knee = 500.0f;
    set.speedMs = 0.0f;  // 10 ms
    qwxcSimpleCompressor<T, TypeParam::k> comp;
    comp.setup(T(44100), &set, true);
    EXPECT_NEAR(double(comp.smoothing.freq), 100.0, 1e-4);
    // Entry 0 stands for level 0, where f(x) / x has no value; the gain there must be exactly 1.
    EXPECT_EQ(comp.table.rowPointers[0][0], T(1));
    // 2048 steps spread over levels 0 to 20 give 2048 / 20 = 102.4 entries per unit of level.
    EXPECT_NEAR(double(comp.table.invStep), 102.4, 1e-4);
    // f(1) / 1 = T + ln(1 + 500 (1 - T)) / 500 with T = exp(-48 / 8.656).
    EXPECT_NEAR(double(comp.table.lookupUpValue(T(1), 0)), 0.01633, 5e-5);

    comp.setSpeedMs(T(250));
    // The corner is 1000 / speed, so 250 ms gives 4 Hz.
    EXPECT_NEAR(double(comp.smoothing.freq), 4.0, 1e-5);
    const T pole = comp.smoothing.firstPole;
    comp.setSpeedMs(T(250));
    EXPECT_EQ(comp.smoothing.firstPole, pole);

    for (int i = 0; i < 1000; ++i) comp.process(T(0.5f));
    const T level = comp.level;
    EXPECT_GT(level, T(0));
    // With false as the last argument the tracked level survives a new setup, so settings can
    // change while sound is running; true clears it.
    comp.setup(T(44100), &set, false);
    EXPECT_EQ(comp.level, level);
    comp.setup(T(44100), &set, true);
    EXPECT_EQ(comp.level, T(0));
}

TYPED_TEST(Compressor, RecordValuesThatWouldBreakTheCurveAreLimited) {
    typedef typename TypeParam::Sample T;
    SIMPLECOMPRESSOR_SET set;
    set.thresholdDb = -20.0f;
    set.knee = -300.0f;   // would take the logarithm of a negative number
    set.speedMs = 1e-6f;  // a corner far above the smoothing filter's ceiling
    qwxcSimpleCompressor<T, TypeParam::k> comp;
    comp.setup(T(192000), &set, true);
    EXPECT_EQ(comp.knee, T(0));
    // 1e-6 ms asks for a corner of 1e9 Hz, which is held at 0.49 x 192000 = 94080 Hz.
    EXPECT_NEAR(double(comp.smoothing.freq), 0.49 * 192000, 1e-2);
    for (int i = 0; i < 2048; ++i) ASSERT_TRUE(std::isfinite(double(comp.table.rowPointers[0][i]))) << i;
}

TYPED_TEST(Compressor, RmsCoefficientsAndLimits) {
    typedef typename TypeParam::Sample T;
    qwxCompressorRMS<T, TypeParam::k> c;
    // Each coefficient is exp(-1000 / (ms x rate)). At 44100 Hz the three products correspond to
    // defaults of 10 ms attack, 100 ms release and a 5 ms window.
    EXPECT_NEAR(double(c.attack.coef), std::exp(-1000.0 / 441000), 1e-7);
    EXPECT_NEAR(double(c.release.coef), std::exp(-1000.0 / 4410000), 1e-7);
    EXPECT_NEAR(double(c.meanSquareDetector.coef), std::exp(-1000.0 / 220500), 1e-7);
    // Attack and release have a floor of 0.1 ms, unlike the window, which accepts 0.
    c.setAttack(T(0));
    c.setRelease(T(-4));
    EXPECT_NEAR(double(c.getAttack()), 0.1, 1e-7);
    EXPECT_NEAR(double(c.getRelease()), 0.1, 1e-7);
    c.setWindow(T(2));
    // The rate changes after the window is set, so the coefficient must be recomputed from the
    // stored time: 2 x 96000 = 192000.
    c.setSampleRate(T(96000));
    EXPECT_NEAR(double(c.meanSquareDetector.coef), std::exp(-1000.0 / 192000), 1e-6);
    EXPECT_EQ(c.getSampleRate(), T(96000));
}

// A time of 0 follows the input at once; negative and non-finite times, which would
// make the recursion grow or freeze, count as 0. Short times pass unchanged.
TYPED_TEST(Compressor, DetectorTimesOfZeroAndBelow) {
    typedef typename TypeParam::Sample T;
    const T inf = std::numeric_limits<T>::infinity();
    const struct {
        T ms;
        double stored;
    } cases[] = {{T(0), 0}, {T(-0.0), 0}, {T(-1), 0}, {-inf, 0}, {inf, 0}, {T(NAN), 0}, {T(0.01f), double(T(0.01f))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.ms));
        qwxCompressorRMS<T, TypeParam::k> rms;
        rms.setWindow(c.ms);
        EXPECT_EQ(double(rms.getWindow()), c.stored);
        EnvelopeDetector<T, TypeParam::k> d;
        d.setTc(c.ms);
        EXPECT_EQ(double(d.getTc()), c.stored);
        // Starts away from zero so that a state that is wrongly held shows up against the inputs,
        // which all differ from it.
        T state = T(0.25f);
        for (T x : {T(1), T(-0.5f), T(0.125f)}) {
            d.run(x, state);
            if (c.stored == 0) {
                EXPECT_EQ(state, x);
            }
            ASSERT_TRUE(std::isfinite(double(state)));
        }
    }
}

// Speeds of 0 or less become 10 ms (corner 100 Hz); short speeds reach the smoothing
// filter's ceiling at 0.49 x rate instead of a floor.
TYPED_TEST(Compressor, SpeedLimits) {
    typedef typename TypeParam::Sample T;
    const struct {
        float speedMs;
        double corner;
    } cases[] = {{0.0f, 100}, {-3.0f, 100}, {NAN, 100}, {INFINITY, 100}, {0.01f, 21609}, {0.05f, 20000}};
    for (const auto& c : cases) {
        SIMPLECOMPRESSOR_SET set;
        set.thresholdDb = -20.0f;
        set.knee = 10.0f;
        set.speedMs = c.speedMs;
        qwxcSimpleCompressor<T, TypeParam::k> comp;
        comp.setup(T(44100), &set, true);
        // Setup has already limited the same speed; passing the raw value again checks that the
        // setter applies the limits too.
        comp.setSpeedMs(T(c.speedMs));
        EXPECT_NEAR(double(comp.smoothing.freq), c.corner, 1e-2 * c.corner / 100) << c.speedMs;
    }
}

// Constant pair (a, a): key level 20 log10(sqrt(2) a); the envelope settles at the
// excess over the threshold and the gain at 10^(excess (ratio - 1) / 20).
TYPED_TEST(Compressor, RmsSteadyState) {
    typedef typename TypeParam::Sample T;
    const struct {
        double a, threshold, ratio;
    } cases[] = {{1.0, -20, 0.25}, {0.1, -10, 0.5}, {0.5, 0, 1.0}, {0.01, -20, 0.25}, {0, -20, 0.1}};
    for (double rate : kRates) {
        for (const auto& cs : cases) {
            qwxCompressorRMS<T, TypeParam::k> c;
            c.setSampleRate(T(rate));
            c.setAttack(T(1));
            c.setRelease(T(20));
            c.setRatio(T(cs.ratio));
            c.setThresh(T(cs.threshold));
            c.initRuntime();
            T l = 0, r = 0;
            for (int i = 0; i < int(rate); ++i) {
                // Both channels are reloaded for every sample because process replaces them with
                // its output; otherwise the gain would be applied again and again.
                l = r = T(cs.a);
                c.process(l, r);
            }
            // Silence has no finite level in dB, so -500 stands in, far below every threshold
            // used, and gives an excess of 0.
            const double key = cs.a > 0 ? 20 * std::log10(std::sqrt(2.0) * cs.a) : -500;
            const double over = std::max(0.0, key - cs.threshold);
            // For a = 1, threshold -20 and ratio 0.25 the key is 3.01 dB, the excess 23.01 dB and
            // the gain 10^(-0.863), about 0.137. A ratio of 1 would leave the gain at 1.
            const double gain = std::pow(10.0, over * (cs.ratio - 1) / 20);
            EXPECT_NEAR(double(l), cs.a * gain, 1e-4 * std::max(cs.a, 1e-3)) << rate << " Hz, a " << cs.a;
            EXPECT_EQ(l, r);
        }
    }
}

TEST(CompressorPrecisions, FloatAndDoubleAgree) {
    SIMPLECOMPRESSOR_SET set;
    set.thresholdDb = -16.0f;
    set.knee = 5000.0f;
    set.speedMs = 50.0f;
    qwxcSimpleCompressor<float, 0> f;
    qwxcSimpleCompressor<double, 1> d;
    f.setup(48000.0f, &set, true);
    d.setup(48000.0, &set, true);
    qwxCompressorRMS<float, 0> rf;
    qwxCompressorRMS<double, 1> rd;
    rf.setThresh(-20);
    rd.setThresh(-20);
    rf.setRatio(0.25f);
    rd.setRatio(0.25);
    for (int i = 0; i < 48000; ++i) {
        // The amplitude drops from 0.8 to 0.08 halfway through, so the comparison covers falling
        // levels as well as rising ones.
        const double x = 0.8 * std::sin(0.01 * i) * (i < 24000 ? 1 : 0.1);
        EXPECT_NEAR(double(f.process(float(x))), d.process(x), 1e-4);
        float a = float(x), b = float(x);
        double c = x, e = x;
        rf.process(a, b);
        rd.process(c, e);
        ASSERT_NEAR(double(a), c, 1e-4) << i;
    }
}

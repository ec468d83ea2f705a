// compressor_simple and limiter: records and ids, static curves against the closed
// form of the tabulated soft-knee curve, the detector's time constant, the
// limiter's ceiling, stereo, NaN samples and hostile knee factors.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "Vorlance/dynamics/compressor_simple.h"
#include "Vorlance/dynamics/limiter.h"
#include "tests/Vorlance/dynamics/DynTestSupport.h"

using namespace dyntest;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The curve as tabulated: c(y) = y up to T, T + ln(1 + k (y - T)) / k above; the
// table holds c(y) / y at y = i / 102.4 (entry 0 is 1) and is read with linear
// interpolation, its first and last segments continued outside it.
struct Curve {
    double T, k;
    Curve(double thresholdDb, double knee) : T(std::exp(thresholdDb / 8.656)), k(knee < 1 ? 1 : knee) {}
    double c(double y) const { return y <= T ? y : T + std::log1p(k * (y - T)) / k; }
    double entry(int i) const { return i == 0 ? 1.0 : c(i / 102.4) / (i / 102.4); }
    double gain(double y) const {
        const double p = y * 102.4;
        if (p >= 2047) return entry(2047) + (p - 2047) * (entry(2047) - entry(2046));
        const int i = int(std::floor(p));
        const double q = p - i;
        return (1 - q) * entry(i) + q * entry(i + 1);
    }
    double level(double x) const { return std::min(std::fabs(x), 20.0); }
};

// One setting of a module: the writes that make it, the curve and the output gain.
struct Setting {
    const char* name;
    double thresholdDb, compression, speedMs, levelDb;
};

template <typename T, int k>
struct CurveRig {
    CurveRig(const std::string& id, float host) : owner(host), core(vlxmod::create(owner, id)), limiter(id == "limiter") {}
    T curveGain(T level) {
        return limiter ? static_cast<::limiter<T, k>*>(core.get())->curveGain(level)
                       : static_cast<compressor_simple<T, k>*>(core.get())->curveGain(level);
    }
    qwxcModuleCore<T, k>& m() { return *core; }
    // The compressors of either kind: both derive from the one curve base.
    qwxcSimpleCompressor<T, k>& compressor(int c) {
        return limiter ? static_cast<::limiter<T, k>*>(core.get())->compressors[c]
                       : static_cast<compressor_simple<T, k>*>(core.get())->compressors[c];
    }
    T outputGain() {
        return limiter ? static_cast<::limiter<T, k>*>(core.get())->outputGain
                       : static_cast<compressor_simple<T, k>*>(core.get())->outputGain;
    }
    int outputId() const { return limiter ? int(VLX_PARAM_OUTPUT_LEVEL_2) : int(VLX_PARAM_EFFECT_OUTPUT_LEVEL); }
    void apply(const Setting& s) {
        m().paramToCore(VLX_PARAM_THRESHOLD, float(s.thresholdDb));
        m().paramToCore(VLX_PARAM_COMPRESSION, float(s.compression));
        m().paramToCore(VLX_PARAM_ATTACK_SPEED, float(s.speedMs));
        m().paramToCore(outputId(), float(s.levelDb));
    }
    float reading() {
        float v = 99;
        EXPECT_EQ(m().paramFromCore(VLX_PARAM_GAIN_REDUCTION, v), 0);
        return v;
    }
    vlxmod::Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
    bool limiter;
};

template <typename E>
class CurveDynamics : public testing::Test {};
template <typename T, int k>
struct Engine {
    using Sample = T;
    static constexpr int quality = k;
};
using Engines = testing::Types<Engine<float, 0>, Engine<double, 1>>;
TYPED_TEST_SUITE(CurveDynamics, Engines);

TEST(CurveDynamicsRecord, FreshRecordsIdsAndKneeWrites) {
    struct Fresh {
        const char* id;
        int outputId, otherOutputId;
        float threshold, knee, speed;
    } kinds[] = {{"compressor_simple", 113, 229, -48, 500, 100}, {"limiter", 229, 113, -16, 5000, 50}};
    for (const Fresh& f : kinds) {
        CurveRig<float, 0> r(f.id, 44100);
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<unsigned char> b = vlxmod::recordBytes(r.m());
            ASSERT_EQ(b.size(), 80u);
            EXPECT_EQ(readFloat(b, 0), f.threshold) << f.id;
            EXPECT_EQ(readFloat(b, 4), f.knee) << f.id;
            EXPECT_EQ(readFloat(b, 8), f.speed) << f.id;
            EXPECT_EQ(readFloat(b, 44), 0.0f) << f.id;
            for (size_t at : {size_t(12), size_t(48)})
                for (size_t i = at; i < at + 32; ++i) EXPECT_EQ(b[i], 0) << f.id << " byte " << i;
            const struct {
                int id;
                float value;
            } reads[] = {{111, f.threshold}, {110, f.knee / 100}, {262, f.speed}, {f.outputId, 0}};
            for (const auto& want : reads) {
                float v = -1;
                EXPECT_EQ(r.m().paramFromCore(want.id, v), 1) << f.id << " " << want.id;
                EXPECT_EQ(v, want.value) << f.id << " " << want.id;
            }
            // The meter: 0 before the first preparation, written with the answer 0 either way.
            if (pass == 0) {
                EXPECT_EQ(r.reading(), 0.0f) << f.id;
            }
            EXPECT_EQ(r.m().paramToCore(VLX_PARAM_GAIN_REDUCTION, 1.0f), 0);
            float untouched = -7;
            EXPECT_EQ(r.m().paramToCore(f.otherOutputId, 3.0f), 0) << f.id;
            EXPECT_EQ(r.m().paramFromCore(f.otherOutputId, untouched), 0) << f.id;
            EXPECT_EQ(untouched, -7.0f);
            r.m().prepare();
        }
        // Compression x 100 is the knee, never below 1.
        const struct {
            float compression, knee, readBack;
        } knees[] = {{0, 1, 0.01f}, {5, 500, 5}, {-3, 1, 0.01f}, {kNaN, 1, 0.01f}, {0.005f, 1, 0.01f}, {0.02f, 2, 0.02f}};
        for (const auto& c : knees) {
            EXPECT_EQ(r.m().paramToCore(110, c.compression), 1);
            EXPECT_EQ(readFloat(vlxmod::recordBytes(r.m()), 4), c.knee) << c.compression;
            float v = -1;
            r.m().paramFromCore(110, v);
            EXPECT_FLOAT_EQ(v, c.readBack) << c.compression;
            EXPECT_EQ(double(r.compressor(1).knee), double(c.knee)) << "both compressors set up again";
            EXPECT_EQ(0, std::memcmp(r.compressor(0).table.rowPointers[0], r.compressor(1).table.rowPointers[0],
                                     sizeof(float) * 2048))
                << "one curve for both channels";
        }
        // Speeds of 0 or less are stored as given and act as 10 ms.
        for (float speed : {0.0f, -5.0f}) {
            r.m().paramToCore(262, speed);
            float v = 1;
            r.m().paramFromCore(262, v);
            EXPECT_EQ(v, speed);
            for (int c = 0; c < 2; ++c) EXPECT_EQ(double(r.compressor(c).smoothing.freq), 100.0);
        }
    }
}

// a = exp(-6.283 f / rate) with f = 1000 / speed.
TEST(CurveDynamicsRecord, DetectorCoefficients) {
    const struct {
        const char* id;
        float speed;
        double a;
    } cases[] = {{"compressor_simple", 100, 0.998576}, {"limiter", 50, 0.997155}, {"limiter", 1, 0.867212}};
    for (const auto& c : cases) {
        CurveRig<float, 0> r(c.id, 44100);
        r.m().paramToCore(262, c.speed);
        r.m().prepare();
        EXPECT_NEAR(double(r.compressor(0).smoothing.firstPole), c.a, 2e-6) << c.id << " " << c.speed;
        EXPECT_NEAR(double(r.compressor(0).smoothing.firstB0), (1 - c.a) / 1.12, 2e-6);
        EXPECT_NEAR(double(r.compressor(0).smoothing.firstB1), 0.12 * (1 - c.a) / 1.12, 2e-6);
    }
}

// Settled DC and 1 kHz sine levels from -60 to +20 dB: the output and the meter
// against the tabulated curve, at the defaults and one other setting.
TYPED_TEST(CurveDynamics, StaticCurvesAgainstTheClosedForm) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    const double tolerance = sizeof(T) == 4 ? 2e-4 : 1e-5;
    const struct {
        const char* id;
        Setting s;
        bool keep;  // the module's own defaults
    } cases[] = {{"compressor_simple", {"defaults", -48, 5, 100, 0}, true},
                 {"compressor_simple", {"hard", -24, 2, 20, 6}, false},
                 {"limiter", {"defaults", -16, 50, 50, 0}, true},
                 {"limiter", {"low", -30, 20, 5, -6}, false}};
    for (const auto& c : cases) {
        CurveRig<T, k> r(c.id, 44100);
        if (!c.keep) r.apply(c.s);
        r.m().prepare();
        const Curve curve(c.s.thresholdDb, c.s.compression * 100);
        const double level = std::exp(c.s.levelDb / 8.656);
        const double makeUp = r.limiter ? level : level / curve.gain(0.125);
        EXPECT_NEAR(double(r.outputGain()), makeUp, makeUp * 1e-5) << c.id << " " << c.s.name;
        for (double dB = -60; dB <= 20; dB += 10) {
            const double x = amplitudeOf(dB);
            const std::string at = std::string(c.id) + " " + c.s.name + " at " + std::to_string(int(dB)) + " dB";
            const double want = x * curve.gain(curve.level(x)) * makeUp;
            EXPECT_NEAR(settledDc(r.m(), x), want, want * tolerance) << at;
            EXPECT_NEAR(r.reading(), 8.656 * std::log(curve.gain(x)), 1e-3) << at;
            // A sine's detector settles at its mean rectified level, 2a / pi.
            const double rms = settledSineRms(r.m(), x);
            const double sine = x / std::sqrt(2.0) * curve.gain(2 * x / kPi) * makeUp;
            EXPECT_NEAR(rms, sine, sine * 0.01) << at << " (sine)";
        }
    }
}

// What the defaults give, in the module's own figures.
TEST(CurveDynamicsRecord, DefaultsSettleWhereTheyShould) {
    CurveRig<float, 0> s("compressor_simple", 44100);
    s.m().prepare();
    EXPECT_NEAR(double(s.outputGain()), 10.28, 0.01);
    EXPECT_NEAR(double(s.curveGain(0.125f)), 0.0972, 1e-4);
    const struct {
        double in, out, reading;
    } simple[] = {{0.125, 0.125, -20.17}, {1.0, 0.168, -35.6}, {0.01, 0.069, 99}, {0.001, 0.00995, 99}};
    for (const auto& c : simple) {
        EXPECT_NEAR(settledDc(s.m(), c.in), c.out, c.out * 5e-3) << c.in;
        if (c.reading < 0) {
            EXPECT_NEAR(s.reading(), c.reading, 0.05) << c.in;
        }
    }
    CurveRig<float, 0> l("limiter", 44100);
    l.m().prepare();
    const struct {
        double in, out, reading;
    } limits[] = {{0.1, 0.1, 0}, {0.15, 0.15, 0}, {0.2, 0.1586, -2.0}, {1.0, 0.1592, -15.91}, {10.0, 0.1596, -35.8}};
    for (const auto& c : limits) {
        EXPECT_NEAR(settledDc(l.m(), c.in), c.out, 2e-4) << c.in;
        EXPECT_NEAR(l.reading(), c.reading, 0.05) << c.in;
    }
    l.m().paramToCore(229, 6.0f);
    EXPECT_NEAR(settledDc(l.m(), 0.1), 0.2, 2e-4) << "output level 6 doubles";
    l.m().paramToCore(229, -FLT_MAX);
    EXPECT_EQ(settledDc(l.m(), 0.5, 0.01), 0.0);
}

// The level detector is a one-pole low pass at 1000 / speed Hz: after a step it
// reaches 1 - 1/e of the step at t = speed / (2 pi) ms.
TYPED_TEST(CurveDynamics, DetectorTimeConstant) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    for (float host : {44100.0f, 96000.0f}) {
        for (float speed : {100.0f, 20.0f}) {
            CurveRig<T, k> r("compressor_simple", host);
            r.m().paramToCore(262, speed);
            r.m().prepare();
            const double rate = double(r.m().getSampleRate());
            double crossed = -1;
            const double step = 0.5, mark = step * (1 - std::exp(-1.0));
            drive(r.m(), 0.5, [&](int, int) { return step; }, 1, [&](int i, const double*) {
                if (crossed < 0 && double(r.compressor(0).level) >= mark) crossed = i / rate;
            }, 1);
            const double tau = speed / 1000.0 / (2 * kPi);
            EXPECT_NEAR(crossed, tau, tau * 0.03) << "speed " << speed << " at " << rate;
        }
    }
}

// A steady level anywhere in the detector's range leaves the limiter no higher than
// the curve's top, T + ln(1 + k (20 - T)) / k, times the output gain.
TYPED_TEST(CurveDynamics, LimiterCeilingHolds) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    const struct {
        double thresholdDb, compression, levelDb;
    } settings[] = {{-16, 50, 0}, {-30, 10, 6}, {-6, 100, -3}};
    for (const auto& s : settings) {
        CurveRig<T, k> r("limiter", 48000);
        r.apply({"", s.thresholdDb, s.compression, 50, s.levelDb});
        r.m().prepare();
        const Curve curve(s.thresholdDb, s.compression * 100);
        // The table is built in the engine's precision.
        const double ceiling = curve.c(20) * std::exp(s.levelDb / 8.656) * (sizeof(T) == 4 ? 1 + 1e-4 : 1 + 1e-7);
        for (double dB = -60; dB <= 26; dB += 2) {
            const double x = std::min(20.0, amplitudeOf(dB));
            EXPECT_LE(std::fabs(settledDc(r.m(), x, 0.5)), ceiling) << dB << " dB";
            EXPECT_LE(std::fabs(settledDc(r.m(), -x, 0.5)), ceiling) << -dB << " dB, negative";
            // A sine's mean rectified output obeys the same ceiling.
            double sum = 0;
            int n = 0;
            const double rate = double(r.m().getSampleRate());
            drive(r.m(), 0.5, [&](int i, int) { return x * std::sin(2 * kPi * 500 * i / rate); }, 1,
                  [&](int i, const double* y) {
                      if (i >= int(0.4 * rate)) sum += std::fabs(y[0]), ++n;
                  });
            EXPECT_LE(sum / n, ceiling) << dB << " dB sine";
        }
    }
}

// Each channel follows its own level; the meter follows channel 0.
TYPED_TEST(CurveDynamics, ChannelsAreIndependent) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    CurveRig<T, k> mono("compressor_simple", 44100), stereo("compressor_simple", 44100);
    mono.m().prepare();
    stereo.m().prepare();
    const double loud = settledDc(mono.m(), 1.0);
    const float loudReading = mono.reading();
    const double soft = settledDc(mono.m(), 0.01);
    double out[2] = {0, 0};
    drive(stereo.m(), 1.0, [](int, int c) { return c == 0 ? 1.0 : 0.01; }, 2,
          [&](int, const double* y) { out[0] = y[0], out[1] = y[1]; });
    // A float one-pole settles anywhere in its dead band, a few ulps over 1 - a.
    const double band = sizeof(T) == 4 ? 1e-4 : 1e-9;
    EXPECT_NEAR(out[0], loud, std::fabs(loud) * band);
    EXPECT_NEAR(out[1], soft, std::fabs(soft) * band);
    EXPECT_FLOAT_EQ(stereo.reading(), loudReading);
}

// A NaN sample is detected as 20.0; the samples after it come out finite.
TYPED_TEST(CurveDynamics, NanSampleCountsAsTwenty) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    for (const char* id : {"compressor_simple", "limiter"}) {
        CurveRig<T, k> a(id, 44100), b(id, 44100);
        a.m().prepare();
        b.m().prepare();
        settledDc(a.m(), 0.3, 0.2);
        settledDc(b.m(), 0.3, 0.2);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double one = 1.5 / double(a.m().getSampleRate());  // one sample
        double out = 0;
        drive(a.m(), one, [&](int, int) { return nan; }, 1, [&](int, const double* y) { out = y[0]; });
        drive(b.m(), one, [&](int, int) { return 20.0; }, 1);
        EXPECT_TRUE(std::isnan(out)) << id;
        EXPECT_EQ(double(a.compressor(0).level), double(b.compressor(0).level)) << id;
        EXPECT_GT(double(a.compressor(0).level), 0.3) << id;
        EXPECT_TRUE(std::isfinite(settledDc(a.m(), 0.3, 0.01))) << id;
        settledDc(b.m(), 0.3, 0.01);
        EXPECT_EQ(settledDc(a.m(), 0.3, 0.2), settledDc(b.m(), 0.3, 0.2)) << id;
    }
}

// Hostile records: knee factors below 1 act as 1, enormous ones and a muting
// threshold keep the output finite; an output level write before the first
// preparation reads no table; a NaN output level is written back as 0.5.
TYPED_TEST(CurveDynamics, HostileRecords) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    const struct {
        float knee, thresholdDb, speed;
        bool actsAsOne;
    } cases[] = {{-1, -48, 100, true},   {0, -48, 100, true},        {0.5f, -48, 100, true}, {kNaN, -48, 100, true},
                 {kInf, -48, 100, true}, {1e30f, -48, 100, false},   {FLT_MAX, -48, 100, false},
                 {FLT_MAX, -FLT_MAX, 100, false}, {500, kNaN, kNaN, false}, {500, 1e30f, -1e30f, false},
                 {1e30f, -FLT_MAX, 1e-30f, false}};
    for (const char* id : {"compressor_simple", "limiter"}) {
        CurveRig<T, k> one(id, 44100);
        one.m().paramToCore(110, 0.01f);
        one.m().paramToCore(111, -48.0f);
        one.m().prepare();
        for (const auto& c : cases) {
            CurveRig<T, k> r(id, 44100);
            std::vector<unsigned char> b = vlxmod::recordBytes(r.m());
            setFloat(b, 0, c.thresholdDb);
            setFloat(b, 4, c.knee);
            setFloat(b, 8, c.speed);
            load(r.m(), b);
            r.m().prepare();
            const std::string at = std::string(id) + " knee " + std::to_string(c.knee);
            const std::vector<double> out = vlxmod::render(r.m(), vlxmod::guitar(r.m().getSampleRate(), 0.3));
            EXPECT_TRUE(vlxmod::allFinite(out)) << at;
            EXPECT_TRUE(std::isfinite(settledDc(r.m(), 20.0, 0.3))) << at;
            EXPECT_TRUE(std::isfinite(r.reading())) << at;
            if (!c.actsAsOne) continue;
            for (double x : {0.01, 0.3, 5.0})
                EXPECT_EQ(double(r.curveGain(T(x))), double(one.curveGain(T(x)))) << at;
        }
    }
    // Id 113 before any table exists: the curve counts as 1.
    CurveRig<T, k> early("compressor_simple", 44100);
    EXPECT_EQ(early.m().paramToCore(113, 6.0f), 1);
    EXPECT_FALSE(early.compressor(0).ready);
    EXPECT_EQ(double(early.outputGain()), double(qwxDbToGainIn<T>(T(6.0f))));
    // A NaN output level plays at 0.5 dB from the next preparation, stored back as 0.5.
    CurveRig<T, k> l("limiter", 44100);
    std::vector<unsigned char> b = vlxmod::recordBytes(l.m());
    setFloat(b, 44, kNaN);
    load(l.m(), b);
    l.m().prepare();
    EXPECT_EQ(readFloat(vlxmod::recordBytes(l.m()), 44), 0.5f);
    EXPECT_EQ(double(l.outputGain()), double(qwxDbToGainIn<T>(T(0.5f))));
}

// The two engines at one rate agree.
TEST(CurveDynamicsRecord, FloatAndDoubleAgree) {
    for (const char* id : {"compressor_simple", "limiter"}) {
        vlxmod::Owner<float, 0> f(44100);
        vlxmod::Owner<double, 1> d(44100.0f / 4);
        auto a = vlxmod::create(f, id);
        auto b = vlxmod::create(d, id);
        ASSERT_EQ(f.rate(), d.rate());
        a->prepare();
        b->prepare();
        const std::vector<double> in = vlxmod::guitar(f.rate(), 0.5);
        const std::vector<double> x = vlxmod::render(*a, in), y = vlxmod::render(*b, in);
        double worst = 0;
        for (size_t i = 0; i < x.size(); ++i) worst = std::max(worst, std::fabs(x[i] - y[i]));
        EXPECT_LT(worst, 1e-5) << id;
    }
}

}  // namespace

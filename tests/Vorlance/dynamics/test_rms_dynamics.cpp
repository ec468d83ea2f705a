// compressor2 and compressor_tube: records and ids, the RMS step's static curve
// against its formula, attack and release, linked stereo, the +24 dB bound on
// expansion, the tube compressor's bass cut, saturation and tweak list, golden
// arrays and hostile records.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Vorlance/dynamics/compressor2.h"
#include "Vorlance/dynamics/compressor_tube.h"
#include "tests/Vorlance/ModuleSound.h"
#include "tests/Vorlance/amp/AmpTestSupport.h"
#include "tests/Vorlance/dynamics/DynTestSupport.h"

using namespace dyntest;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const double kMaxGainDb = 24.0;

// The settled RMS step for a key level in dB: the amount over the threshold,
// lowered by the share 1 - 1/C (C at least 0.01), the rise held at +24 dB.
struct RmsCurve {
    double thresholdDb, compression;
    double ratio() const { return 1.0 / std::max(0.01, compression); }
    double over(double keyDb) const { return std::max(0.0, keyDb - thresholdDb); }
    double gainDb(double keyDb) const { return std::min(kMaxGainDb, over(keyDb) * (ratio() - 1)); }
    double meter(double keyDb) const { return (1 / ratio() - 1) * over(keyDb); }
};

template <typename T, int k>
using Comp = Rig<compressor2, T, k>;
template <typename T, int k>
using Tube = Rig<compressor_tube, T, k>;

template <typename E>
class RmsDynamics : public testing::Test {};
using Engines = amptest::Engines;
TYPED_TEST_SUITE(RmsDynamics, Engines);

template <typename T, int k>
float meterOf(qwxcModuleCore<T, k>& m) {
    float v = 99;
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_GAIN_REDUCTION, v), 0);
    return v;
}

TEST(RmsDynamicsRecord, Compressor2RecordAndIds) {
    Comp<float, 0> r("compressor2", 44100);
    compressor2<float, 0>& m = r.m();
    const struct {
        int id, offset;
        float value;
    } fields[] = {{206, 0, 10}, {207, 4, 100}, {111, 8, -24}, {110, 12, 4}, {113, 16, 0}};
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<unsigned char> b = vlxmod::recordBytes(m);
        ASSERT_EQ(b.size(), 52u);
        for (const auto& f : fields) {
            EXPECT_EQ(readFloat(b, size_t(f.offset)), f.value) << f.id;
            float v = -1;
            EXPECT_EQ(m.paramFromCore(f.id, v), 1);
            EXPECT_EQ(v, f.value) << f.id;
        }
        for (size_t i = 20; i < 52; ++i) EXPECT_EQ(b[i], 0) << i;
        m.prepare();
    }
    EXPECT_EQ(m.paramToCore(VLX_PARAM_GAIN_REDUCTION, 1.0f), 0);
    EXPECT_NEAR(meterOf(m), 3e-25, 1e-25) << "(C - 1) x a silent envelope";
    // Times at or below 0.1 ms run at 0.1 ms; a compression below 0.01 at 0.01.
    const struct {
        int id;
        float write, runs;
    } clamps[] = {{206, 0, 0.1f}, {207, -3, 0.1f}, {206, 0.05f, 0.1f}, {207, 250, 250}, {110, 0, 100}, {110, -2, 100},
                  {110, 2, 0.5f}, {110, kNaN, 2}};
    for (const auto& c : clamps) {
        m.paramToCore(c.id, c.write);
        const double got = c.id == 206 ? double(m.compressor.attack.ms)
                           : c.id == 207 ? double(m.compressor.release.ms)
                                         : double(m.compressor.ratio);
        EXPECT_FLOAT_EQ(float(got), c.runs) << c.id << " " << c.write;
    }
    for (const auto& v : {std::pair<float, double>{-16, std::exp(-16 / 8.656)}, {0, 1.0}, {-FLT_MAX, 0.0}}) {
        m.paramToCore(113, v.first);
        EXPECT_NEAR(double(m.outputGain), v.second, 1e-6) << v.first;
    }
    m.OnSetPreset(nullptr, 0);
    EXPECT_EQ(readFloat(vlxmod::recordBytes(m), 16), 0.0f);
}

TEST(RmsDynamicsRecord, TubeRecordIdsAndTweakList) {
    Tube<float, 0> r("compressor_tube", 44100);
    compressor_tube<float, 0>& m = r.m();
    TUBE_SET triode;
    qwxcTube3<float, 0>::loadTemplate(1, triode);
    const int in = 16, out = 196, tr = 376;
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<unsigned char> b = vlxmod::recordBytes(m);
        ASSERT_EQ(b.size(), 592u);
        amptest::expectFields(b, {{0, 'f', 10},          {4, 'f', 100},         {8, 'f', -24},
                                  {12, 'f', 4},          {in + 0, 'i', 1},      {in + 60, 'i', 0},
                                  {in + 28, 'i', double(int32_t(triode.character))},
                                  {in + 40, 'f', 450},   {in + 84, 'f', 1},     {in + 92, 'f', 0.01},
                                  {in + 112, 'f', 1},    {in + 124, 'i', double(triode.cathodeUnbypassed.stored())},
                                  {in + 128, 'f', double(float(triode.headroomDb))},
                                  {out + 0, 'i', 1},     {out + 28, 'i', 2},    {out + 40, 'f', 450},
                                  {out + 84, 'f', 1},    {out + 92, 'f', 0.01}, {out + 112, 'f', 1},
                                  {out + 124, 'i', 2006}, {out + 128, 'f', -16},
                                  {tr + 0, 'i', 3},      {tr + 4, 'f', 10},     {tr + 8, 'f', 12000},
                                  {tr + 12, 'f', 0.05},  {tr + 16, 'f', -1},    {tr + 20, 'f', 0.0003},
                                  {452, 'f', 0},         {456, 'i', 2006},      {460, 'f', 0}});
        amptest::expectZero(b, tr + 24, tr + 76);
        amptest::expectZero(b, 464, 592);
        const struct {
            int id;
            float value;
        } reads[] = {{206, 10}, {207, 100}, {111, -24}, {110, 4}, {208, 0}, {113, 0}};
        for (const auto& c : reads) {
            float v = -1;
            EXPECT_EQ(m.paramFromCore(c.id, v), 1);
            EXPECT_EQ(v, c.value) << c.id;
        }
        bool cut = false;
        EXPECT_EQ(m.paramFromCore(19, cut), 1);
        EXPECT_TRUE(cut);
        m.prepare();
    }
    EXPECT_EQ(double(m.sideChainFilter.freq), 200.0);
    m.paramToCore(19, false);
    EXPECT_EQ(amptest::i32(vlxmod::recordBytes(m), 456), 0);
    EXPECT_EQ(double(m.sideChainFilter.freq), 10.0);
    m.paramToCore(19, true);
    EXPECT_EQ(amptest::i32(vlxmod::recordBytes(m), 456), 2006);
    EXPECT_NEAR(double(m.outputGain), std::exp(12 / 8.656), 1e-5) << "volume 0 is +12 dB after the transformer";
    // Saturation: drive = saturation + 0.1, kept to 0..10 first.
    for (const auto& s : {std::pair<float, float>{0, 0.1f}, {4, 4.1f}, {-1, 0.1f}, {20, 10.1f}, {kNaN, 0.6f}}) {
        m.paramToCore(208, s.first);
        EXPECT_FLOAT_EQ(float(m.drive), s.second) << s.first;
        EXPECT_FLOAT_EQ(float(m.driveCompensation * m.drive), 1.0f);
    }
    m.paramToCore(206, 0.0f);
    EXPECT_EQ(readFloat(vlxmod::recordBytes(m), 0), 0.0f);
    EXPECT_FLOAT_EQ(float(m.compressor.attack.ms), 0.1f);
    m.paramToCore(110, 0.0f);
    EXPECT_FLOAT_EQ(float(m.compressor.ratio), 100.0f);
    amptest::expectTweakList(
        m, {{TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage", 1, &m.preset.inputTube, amptest::tubeMeter(m.inputStage)},
            {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Output stage", 2, &m.preset.outputTube,
             amptest::tubeMeter(m.outputStage)},
            {TWEAK_TYPE_TRANSFORMER, "tweak_transformer.png", "Output transformer", -1, &m.preset.transformer, nullptr}});
}

// Settled DC and 1 kHz sine levels from -60 to +20 dB against the step's formula:
// one channel counts twice, so DC x reads 20 log10(x) + 3.01 dB and a sine of
// peak a reads 20 log10(a).
TYPED_TEST(RmsDynamics, Compressor2StaticCurve) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    const struct {
        const char* name;
        double thresholdDb, compression, volumeDb;
    } settings[] = {{"defaults", -24, 4, 0}, {"gentle", -36, 2, 6}, {"expanding", -12, 0.5, -6}, {"C 0", -6, 0, 0}};
    for (const auto& s : settings) {
        Comp<T, k> r("compressor2", 44100);
        r.m().paramToCore(111, float(s.thresholdDb));
        r.m().paramToCore(110, float(s.compression));
        r.m().paramToCore(113, float(s.volumeDb));
        r.m().prepare();
        const RmsCurve curve{s.thresholdDb, s.compression};
        const double volume = std::exp(s.volumeDb / 8.656);
        for (double dB = -60; dB <= 20; dB += 10) {
            const double x = amplitudeOf(dB), key = dB + 10 * std::log10(2.0);
            const std::string at = std::string(s.name) + " at " + std::to_string(int(dB)) + " dB";
            const double want = x * amplitudeOf(curve.gainDb(key)) * volume;
            EXPECT_NEAR(settledDc(r.m(), x, 0.6), want, want * 1e-4) << at;
            EXPECT_NEAR(meterOf(r.m()), curve.meter(key), 1e-3 * std::max(1.0, std::fabs(curve.meter(key)))) << at;
            const double rms = settledSineRms(r.m(), x, 0.6);
            const double sine = x / std::sqrt(2.0) * amplitudeOf(curve.gainDb(dB)) * volume;
            EXPECT_NEAR(dbOf(rms), dbOf(sine), 0.1) << at << " (sine)";
        }
    }
    // The edge case of the defaults: a full-scale sine reads 0 dB, 24 over, -18 dB of gain.
    Comp<T, k> r("compressor2", 44100);
    r.m().prepare();
    const double rms = settledSineRms(r.m(), 1.0, 0.6);
    EXPECT_NEAR(dbOf(rms * std::sqrt(2.0)), -18, 0.1);
    EXPECT_NEAR(meterOf(r.m()), 72, 0.5);
}

// The envelope follows the amount over the threshold with the attack time constant
// on the way up and the release time constant on the way down: from E dB it falls
// at E / release dB per second at first and reaches E / e after one release time.
TYPED_TEST(RmsDynamics, AttackAndRelease) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    for (float host : {44100.0f, 96000.0f}) {
        const double attack = 0.2, release = 1.0;
        Comp<T, k> r("compressor2", host);
        r.m().paramToCore(206, float(attack * 1000));
        r.m().paramToCore(207, float(release * 1000));
        r.m().prepare();
        const double rate = r.rate();
        const double over = 10 * std::log10(2.0) + 24;  // DC 1.0 over -24 dB
        double up = -1, down = -1, e1 = 0, e2 = 0;
        drive(r.m(), 3.0, [](int, int) { return 1.0; }, 1, [&](int i, const double*) {
            if (up < 0 && double(r.m().compressor.envDb) >= over * (1 - std::exp(-1.0))) up = i / rate;
        }, 1);
        const double top = double(r.m().compressor.envDb);
        EXPECT_NEAR(top, over, 0.03);  // a float one-pole stops within its dead band
        EXPECT_NEAR(up, attack, attack * 0.04) << "attack at " << rate;
        // The detector's 5 ms window lets the key level fall within some 30 ms; from
        // then on the envelope falls at envelope / release dB per second.
        const int t1 = int(0.2 * rate), t2 = int(0.22 * rate);
        drive(r.m(), 1.5, [](int, int) { return 0.0; }, 1, [&](int i, const double*) {
            const double e = double(r.m().compressor.envDb);
            if (i == t1) e1 = e;
            if (i == t2) e2 = e;
            if (down < 0 && e <= top * std::exp(-1.0)) down = i / rate;
        }, 1);
        EXPECT_NEAR(down, release, release * 0.04) << "release at " << rate;
        const double fall = (e1 - e2) / (double(t2 - t1) / rate), mid = 0.5 * (e1 + e2);
        EXPECT_NEAR(fall, mid / release, mid / release * 0.01) << "dB per second, at " << rate;
    }
}

// Two channels share one gain from their summed power: a silent right channel
// leaves the left measured 3 dB lower than the same signal alone, and a signal on
// one channel lowers the other by the same factor.
TYPED_TEST(RmsDynamics, LinkedStereo) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    Comp<T, k> mono("compressor2", 48000), stereo("compressor2", 48000);
    mono.m().prepare();
    stereo.m().prepare();
    settledDc(mono.m(), 1.0, 0.6);
    const double rate = stereo.rate();
    double ratio0 = 0, ratio1 = 0;
    drive(stereo.m(), 0.6, [&](int i, int c) { return c == 0 ? 1.0 : 0.001 * std::sin(2 * kPi * 300 * i / rate); }, 2,
          [&](int i, const double* y) {
              ratio0 = y[0];
              const double x1 = 0.001 * std::sin(2 * kPi * 300 * i / rate);
              if (std::fabs(x1) > 5e-4) ratio1 = y[1] / x1;
          });
    EXPECT_NEAR(ratio1, ratio0, std::fabs(ratio0) * 1e-5) << "one gain for both channels";
    const double monoOver = double(mono.m().compressor.envDb), stereoOver = double(stereo.m().compressor.envDb);
    EXPECT_NEAR(monoOver - stereoOver, 10 * std::log10(2.0), 0.01);
}

// The tube compressor: compression 1 keeps the gain at 1 (meter 0); a loud bass
// tone is compressed less with the bass cut on; in stereo a loud left channel
// lowers a quiet right one by the gain the meter shows.
TYPED_TEST(RmsDynamics, TubeCompressorDetector) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    {
        Tube<T, k> r("compressor_tube", 44100);
        r.m().paramToCore(110, 1.0f);
        r.m().prepare();
        settledSineRms(r.m(), 1.0, 0.5);
        EXPECT_EQ(meterOf(r.m()), 0.0f);
    }
    float cut[2];
    for (bool on : {false, true}) {
        Tube<T, k> r("compressor_tube", 44100);
        r.m().paramToCore(19, on);
        r.m().prepare();
        const double rate = r.rate();
        drive(r.m(), 0.8, [&](int i, int) { return 0.8 * std::sin(2 * kPi * 50 * i / rate); }, 1);
        cut[on] = meterOf(r.m());
    }
    EXPECT_GT(cut[0], 0.0f);
    EXPECT_LT(cut[1], cut[0] - 6) << "bass cut on: " << cut[1] << ", off: " << cut[0];
    // Stereo: the quiet right channel's level with and without the loud left one.
    double quiet[2];
    float meter = 0;
    for (int loud : {0, 1}) {
        Tube<T, k> r("compressor_tube", 44100);
        r.m().prepare();
        const double rate = r.rate();
        double sum = 0;
        int n = 0;
        drive(
            r.m(), 2.0,
            [&](int i, int c) {
                return c == 0 ? loud * 0.7 * std::sin(2 * kPi * 1000 * i / rate)
                              : 0.0002 * std::sin(2 * kPi * 440 * i / rate);  // below the threshold alone
            },
            2,
            [&](int i, const double* y) {
                if (i > int(1.7 * rate)) sum += y[1] * y[1], ++n;
            });
        quiet[loud] = std::sqrt(sum / n);
        if (loud) meter = meterOf(r.m());
    }
    const double reductionDb = double(meter) / 4;  // the meter is C times the reduction
    EXPECT_GT(reductionDb, 3.0);
    EXPECT_NEAR(dbOf(quiet[1] / quiet[0]), -reductionDb, 1.0);
}

// The RMS step over a block against the same step frame by frame, bit for bit:
// levels above and below the threshold, silence, and a power that overflows the
// mean square or is not a number (both detectors start again after that frame),
// in blocks that end inside and across the block form's pieces.
TYPED_TEST(RmsDynamics, BlockGainsMatchFrameByFrame) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    const T dc = T(SimpleComp<T, k>::DC);
    std::vector<T> power;
    for (int i = 0; i < 3000; ++i) {
        const double level = i < 1000 ? 0.5 : i < 1500 ? 0.002 : i < 2000 ? 0.0 : 0.9;
        const double x = level * std::sin(0.05 * i);
        power.push_back(T(x * x + x * x) + dc);
    }
    power[700] = std::numeric_limits<T>::infinity();
    power[2300] = std::numeric_limits<T>::quiet_NaN();
    const struct {
        float attackMs, releaseMs, thresholdDb, compression;
    } settings[] = {{10, 100, -24, 4}, {0.1f, 900, -50, 0.5f}, {3, 30, -6, 20}};
    for (const auto& s : settings) {
        qwxCompressorRMS<T, k> frames, blocks;
        vlxRmsPrepare(frames, T(44100), s.attackMs, s.releaseMs, s.thresholdDb, s.compression);
        vlxRmsPrepare(blocks, T(44100), s.attackMs, s.releaseMs, s.thresholdDb, s.compression);
        std::vector<T> gain(power.size());
        const int lengths[] = {1, 64, 63, 65, 200, 7};
        for (size_t at = 0, j = 0; at < power.size(); ++j) {
            const int n = int(std::min(size_t(lengths[j % 6]), power.size() - at));
            vlxRmsGains(blocks, power.data() + at, gain.data() + at, n);
            at += size_t(n);
        }
        for (size_t i = 0; i < power.size(); ++i) {
            const T g = vlxRmsGain(frames, power[i]);
            if (i == 700 || i == 2300) {
                EXPECT_TRUE(frames.meanSquare == dc && frames.envDb == dc) << i;
            }
            ASSERT_EQ(std::memcmp(&g, &gain[i], sizeof g), 0) << "frame " << i << ": " << g << " against " << gain[i];
        }
        EXPECT_EQ(frames.meanSquare, blocks.meanSquare);
        EXPECT_EQ(frames.envDb, blocks.envDb);
    }
}

// The transformer's full-supply pass over a piece, as the compressor runs it, against its
// step, bit for bit: a sine from a whisper to far past the core's table, in pieces
// of uneven lengths, on both channels.
TYPED_TEST(RmsDynamics, TubeTransformerPassMatchesItsStep) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    TRANSFORMER_SET record;
    qwxcTransformer<T, k>::loadTemplate(3, record);
    qwxcTransformer<T, k> pass, step;
    pass.setup(T(48000), &record, false, 1.0f);
    step.setup(T(48000), &record, false, 1.0f);
    ASSERT_FALSE(pass.bypass);
    const T g = T(1.7f);
    const int lengths[] = {32, 7, 1, 64, 5, 33};
    const int n = 20000;
    std::vector<T> x(n);
    for (int i = 0; i < n; ++i) x[i] = T(std::pow(10.0, -3.0 + 7.0 * i / n) * std::sin(0.013 * i));
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<T> y(x);
        T scratch = 0;
        for (int at = 0, j = 0; at < n; ++j) {
            const int m = std::min(lengths[j % 6], n - at);
            pass.processFullSupply(y.data() + at, m, ch, g);
            at += m;
        }
        for (int i = 0; i < n; ++i) {
            const T want = step.process(x[i], ch, T(1), scratch) * g;
            ASSERT_EQ(std::memcmp(&want, &y[i], sizeof want), 0)
                << ch << "/" << i << ": " << y[i] << " against " << want;
        }
    }
}

// The single-precision step's levels and gains, four at a time, against libm bit
// for bit: every exponent, values close to 1 (the logarithm near 0) and to the
// gains' bound, signed zeros, tiny, huge and non-finite values, and blocks whose
// lengths leave one to three over.
TEST(RmsMath, LevelsAndGainsMatchLibm) {
    std::vector<float> in;
    uint32_t state = 12345u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (uint32_t e = 0; e < 256; ++e)
        for (int j = 0; j < 200; ++j) {
            const uint32_t bits = (next() & 0x807fffffu) | (e << 23);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            in.push_back(v);
        }
    for (int j = -3000; j <= 3000; ++j) in.push_back(1.0f + float(j) * 0x1p-23f);
    for (int j = 0; j < 100000; ++j) in.push_back(float(int(next() % 2000001u) - 1000000) * 1e-3f);
    for (int j = 0; j < 20000; ++j) in.push_back(24.0f + float(int(next() % 2001u) - 1000) * 1e-6f);
    for (float v : {0.0f, -0.0f, FLT_MIN, FLT_MAX, -FLT_MAX, 1e-45f, -1.0f, kInf, -kInf, kNaN}) in.push_back(v);
    const int lengths[] = {4, 7, 64, 5, 33, 1, 250, 6};
    std::vector<float> levels(in), gains(in.size());
    for (size_t at = 0, j = 0; at < in.size(); ++j) {
        const int n = int(std::min(size_t(lengths[j % 8]), in.size() - at));
        vlxRmsLevelsDb(levels.data() + at, n);
        vlxRmsGainsOfDb(in.data() + at, gains.data() + at, n);
        at += size_t(n);
    }
    for (size_t i = 0; i < in.size(); ++i) {
        const float level = float(8.685889638065037 * std::log(std::fabs(std::sqrt(double(in[i]))) + 1e-25));
        const float e = float(std::exp(0.11512925464970228 * double(in[i])));
        const float gain = e <= float(VLX_RMS_MAX_GAIN) ? e : float(VLX_RMS_MAX_GAIN);
        ASSERT_EQ(std::memcmp(&level, &levels[i], sizeof level), 0)
            << in[i] << ": " << levels[i] << " against " << level;
        ASSERT_EQ(std::memcmp(&gain, &gains[i], sizeof gain), 0) << in[i] << ": " << gains[i] << " against " << gain;
    }
}

// The tube compressor's detector level against a replica of its side chain: the
// input stage driven by saturation + 0.1 and taken back by its inverse, then the
// bass-cut high pass; one channel counts twice. The meter reads (C - 1) times the
// amount by which that level lies over the threshold, at two settings.
TYPED_TEST(RmsDynamics, TubeCompressorMeterFollowsItsSideChain) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    const struct {
        double thresholdDb, compression, saturation;
        bool bassCut;
    } settings[] = {{-24, 4, 0, true}, {-36, 2, 5, false}};
    for (const auto& s : settings) {
        for (double dB = -60; dB <= 20; dB += 10) {
            Tube<T, k> r("compressor_tube", 44100);
            r.m().paramToCore(111, float(s.thresholdDb));
            r.m().paramToCore(110, float(s.compression));
            r.m().paramToCore(208, float(s.saturation));
            r.m().paramToCore(19, s.bassCut);
            r.m().prepare();
            const double rate = r.rate(), a = amplitudeOf(dB);
            TUBE_SET copy = r.m().preset.inputTube;
            qwxcTube3<T, k> stage;
            stage.setup(float(rate), &copy);
            qwxcGenfilter<T, k> cut;
            cut.setupHP(T(rate), T(10), T(0.5f));
            cut.setFreq(T(s.bassCut ? 200 : 10));
            const T gain = T(float(s.saturation) + 0.1f);
            double power = 0;
            int n = 0;
            const int from = int(1.5 * rate);
            dyntest::drive(r.m(), 2.0, [&](int i, int) { return a * std::sin(2 * kPi * 1000 * i / rate); }, 1);
            for (int i = 0; i < int(2.0 * rate); ++i) {
                const T x = T(a * std::sin(2 * kPi * 1000 * i / rate));
                const T side = cut.inline_process_1st_denorm(stage.process_triode(x * gain, T(1), 0) * (T(1) / gain), 0);
                if (i >= from) power += 2 * double(side) * double(side), ++n;
            }
            const double keyDb = 10 * std::log10(power / n);
            const double want = (s.compression - 1) * std::max(0.0, keyDb - s.thresholdDb);
            EXPECT_NEAR(meterOf(r.m()), want, 0.3 * (s.compression - 1) + 1e-3)
                << "threshold " << s.thresholdDb << " at " << dB << " dB (key " << keyDb << " dB)";
            if (dB >= 0) {
                EXPECT_GT(want, 10.0) << "loud levels lie well over the threshold";
            }
        }
    }
}

// Hostile records: compression 0 with a full-scale input stays within +24 dB,
// negative saturation, NaN and infinite fields, huge times: finite output.
TYPED_TEST(RmsDynamics, HostileRecords) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    const struct {
        size_t offset;
        float value;
    } comp2[] = {{12, 0}, {12, -5}, {12, kNaN}, {0, kNaN}, {4, kInf}, {0, -1e30f}, {4, 1e30f}, {8, -FLT_MAX},
                 {8, FLT_MAX}, {16, FLT_MAX}, {16, kNaN}};
    for (const auto& c : comp2) {
        Comp<T, k> r("compressor2", 44100);
        std::vector<unsigned char> b = vlxmod::recordBytes(r.m());
        setFloat(b, c.offset, c.value);
        load(r.m(), b);
        r.m().prepare();
        const std::string at = "compressor2 offset " + std::to_string(c.offset) + " = " + std::to_string(c.value);
        const std::vector<double> out = vlxmod::render(r.m(), vlxmod::guitar(r.rate(), 0.2));
        EXPECT_TRUE(vlxmod::allFinite(out)) << at;
        const double full = settledDc(r.m(), 1.0, 0.2);
        EXPECT_TRUE(std::isfinite(full)) << at;
        EXPECT_LE(std::fabs(full), amplitudeOf(kMaxGainDb) * double(r.m().outputGain) * (1 + 1e-5)) << at;
        EXPECT_TRUE(std::isfinite(meterOf(r.m()))) << at;
    }
    const struct {
        size_t offset;
        float value;
    } tube[] = {{12, 0}, {452, -1}, {452, -0.1f}, {452, kNaN}, {452, 1e30f}, {0, kNaN}, {4, -1e30f}, {460, FLT_MAX},
                {8, kInf}, {16 + 40, kNaN}, {376 + 4, kNaN}};
    for (const auto& c : tube) {
        Tube<T, k> r("compressor_tube", 44100);
        std::vector<unsigned char> b = vlxmod::recordBytes(r.m());
        setFloat(b, c.offset, c.value);
        load(r.m(), b);
        r.m().prepare();
        const std::string at = "compressor_tube offset " + std::to_string(c.offset) + " = " + std::to_string(c.value);
        EXPECT_GT(double(r.m().drive), 0.0) << at;
        EXPECT_TRUE(vlxmod::allFinite(vlxmod::render(r.m(), vlxmod::guitar(r.rate(), 0.2), 256, 2))) << at;
        EXPECT_TRUE(std::isfinite(meterOf(r.m()))) << at;
    }
    // A non-finite sample does not hold the gain: after it, silence and a tone play again.
    Comp<T, k> r("compressor2", 44100);
    r.m().prepare();
    settledDc(r.m(), std::numeric_limits<double>::infinity(), 0.001);
    const double after = settledDc(r.m(), 0.01, 0.5);
    EXPECT_NEAR(after, 0.01, 1e-6);
}

// Both stages run the triode step: a stage typed as no triode (a pentode, a type
// past the table, a float's bits) passes its input through as a disabled stage does,
// where it was built as a pentode on the triode's constants and gained thousands.
TYPED_TEST(RmsDynamics, TubeStagesOfNoTriodeTypePassThrough) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    // The stages in mask `which` (1 input, 2 output) get the word at `field`.
    auto play = [](int which, size_t field, int32_t word) {
        Tube<T, k> r("compressor_tube", 44100);
        std::vector<unsigned char> b = vlxmod::recordBytes(r.m());
        const size_t stages[2] = {offsetof(PRESET_COMPRESSOR_TUBE, inputTube),
                                  offsetof(PRESET_COMPRESSOR_TUBE, outputTube)};
        for (int s = 0; s < 2; ++s)
            if (which & (1 << s)) std::memcpy(&b[stages[s] + field], &word, 4);
        load(r.m(), b);
        r.m().prepare();
        return vlxmod::render(r.m(), vlxmod::guitar(r.rate(), 0.3));
    };
    int32_t infBits;
    std::memcpy(&infBits, &kInf, 4);
    for (int which : {1, 2, 3}) {
        const std::vector<double> off = play(which, offsetof(TUBE_SET, disabled), 2006);
        const double peak = vlxmod::peak(off, 0);
        ASSERT_LT(peak, 100.0) << "stages " << which << " disabled";
        for (int32_t type : {3, 15, 18, -1, infBits}) {
            const std::vector<double> out = play(which, offsetof(TUBE_SET, tubeType), type);
            double worst = 0;
            for (size_t i = 0; i < out.size(); ++i) worst = std::max(worst, std::fabs(out[i] - off[i]));
            EXPECT_LT(worst, 1e-4 * peak) << "stages " << which << " of type " << type;
        }
    }
}

// The two engines at one rate.
TEST(RmsDynamicsRecord, FloatAndDoubleAgree) {
    const struct {
        const char* id;
        double tolerance;
    } kinds[] = {{"compressor2", 1e-5}, {"compressor_tube", 1e-4}};
    for (const auto& c : kinds) {
        vlxmod::Owner<float, 0> f(44100);
        vlxmod::Owner<double, 1> d(44100.0f / 4);
        auto a = vlxmod::create(f, c.id);
        auto b = vlxmod::create(d, c.id);
        a->prepare();
        b->prepare();
        // From the first sample: the tube stages start at their settled operating points.
        const std::vector<double> in = vlxmod::guitar(f.rate(), 1.5);
        const std::vector<double> x = vlxmod::render(*a, in), y = vlxmod::render(*b, in);
        const size_t from = 0;
        double worst = 0;
        for (size_t i = from; i < x.size(); ++i) worst = std::max(worst, std::fabs(x[i] - y[i]));
        EXPECT_LT(worst, c.tolerance * vlxmod::peak(y, from)) << c.id;
        std::printf("%s: float and double differ by at most %.3g of the peak\n", c.id, worst / vlxmod::peak(y, from));
    }
}

// Golden arrays of the tube compressor on the guitar-like signal.
// VLX_PRINT_GOLDEN=1 rewrites the fixture from the same code.
const int kGoldenPoints = 48;

template <typename T, int k>
std::vector<double> tubeGolden(bool tuned) {
    vlxmod::Owner<T, k> owner(48000);
    auto m = vlxmod::create(owner, "compressor_tube");
    if (tuned) {
        m->paramToCore(208, 6.0f);
        m->paramToCore(110, 8.0f);
        m->paramToCore(111, -36.0f);
        m->paramToCore(19, false);
        m->paramToCore(113, -6.0f);
    }
    m->prepare();
    return vlxmod::guitarPoints(owner, *m, kGoldenPoints);
}

TEST(RmsDynamicsRecord, TubeCompressorGoldenArrays) {
    vlxtest::GoldenRuns runs;
    for (bool tuned : {false, true}) {
        const std::string key = tuned ? "tuned" : "defaults";
        runs.push_back({key + "/realtime", tubeGolden<float, 0>(tuned)});
        runs.push_back({key + "/mixdown", tubeGolden<double, 1>(tuned)});
    }
    vlxtest::checkGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/dynamics/compressor_tube_golden.txt",
                         "tests/Vorlance/dynamics/test_rms_dynamics.cpp, VLX_PRINT_GOLDEN=1: 48 output samples from "
                         "0.1 s to 0.6 s of the guitar test signal at 48 kHz",
                         runs, 1e-5);
}

}  // namespace

// The noise gate: record and ids, its tables against independent designs, each
// stage's attenuation below and above its threshold, the followers' time
// constants, the audition and Learn.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <thread>

#include "Vorlance/effect/fx_noisegate.h"
#include "tests/Vorlance/ModuleSound.h"
#include "tests/Vorlance/effect/EqTestSupport.h"

using namespace eqtest;
using vlxtest::cplx;

namespace {

// The first argument is the sample type and the second the mode: the golden runs label float with
// 0 "realtime" and double with 1 "mixdown", and both pairs are tested throughout.
template <typename T, int k>
using Gate = Rig<fx_noisegate, T, k>;

cplx tableResponse(const double* c, double f, double fs) {
    return vlxtest::biquadResponse(c[0], c[1], c[2], c[3], c[4], f, fs);
}

// Reads the live table, so a call after a control write sees the new design. Index i runs from 0,
// fully closed, to 999, fully open; stage counts from 0 here, while the failure messages count
// from 1.
template <typename T, int k>
cplx entry(fx_noisegate<T, k>& m, int i, int stage, double f, double fs) {
    double c[5];
    for (int n = 0; n < 5; ++n) c[n] = double(m.coefficientTable[i][stage][n]);
    return tableResponse(c, f, fs);
}

// Type 4 is a low pass, 2 a low shelf and anything else a peak. The low pass ignores dB.
cplx proto(int type, double f0, double dB, double Q, double f, double fs) {
    // The bilinear transform maps fs / 2 to infinity, so the corner has to stay below it; at 44100
    // the cap is 21609 Hz.
    f0 = std::min(f0, 0.49 * fs);
    // The prototypes take no frequency of their own, so s must already be relative to f0.
    const cplx s = vlxtest::bilinearS(f, fs, 2.0 * vlxtest::kPi * f0 / fs);
    // A is the square root of the linear gain, hence 40 and not 20: -15.984 dB gives A of about
    // 0.398.
    const double A = std::pow(10.0, dB / 40.0);
    if (type == 4) return vlxtest::proto::lowPass(s, Q);
    if (type == 2) return vlxtest::proto::lowShelf(s, A, Q);
    return vlxtest::proto::peaking(s, A, Q);
}

// Includes the centres of stages 2 to 4 (750, 200 and 3500 Hz), where an error in depth shows
// most, and stays below half of the lowest rate tested.
const double kProbes[] = {80, 200, 750, 2000, 3500, 9000};

TEST(NoiseGate, FreshReadingsAndIds) {
    Gate<float, 0> g("fx_noisegate", 44100);
    fx_noisegate<float, 0>& m = g.m();
    struct Case {
        int id;
        float value;
    } cases[] = {{45, 10}, {172, 3500}, {168, 2}, {169, 2}, {170, 2}, {171, 2}, {16, -16}, {65, -16}, {78, 0}};
    // The second pass runs after prepare(), which must change neither the readings nor the
    // record's bytes.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            // No expected value is -1, so a read that leaves v untouched fails the comparison.
            float v = -1;
            EXPECT_EQ(m.paramFromCore(c.id, v), 1) << c.id;
            EXPECT_EQ(v, c.value) << c.id;
        }
        const std::vector<unsigned char> b = vlxmod::recordBytes(m);
        ASSERT_EQ(b.size(), 176u);
        EXPECT_EQ(readFloat(b, 4), 1.0f);
        EXPECT_EQ(readFloat(b, 32), -16.0f);
        for (size_t at = 48; at < 176; ++at) EXPECT_EQ(b[at], 0);
        m.prepare();
    }
    // Both start as true, so the reads must really write false. The return value differs all the
    // same: 1 for Learn (48), 0 for the audition flag (255).
    bool learn = true, audition = true;
    EXPECT_EQ(m.paramFromCore(48, learn), 1);
    EXPECT_FALSE(learn);
    EXPECT_EQ(m.paramFromCore(255, audition), 0);
    EXPECT_FALSE(audition);
    // The four level readings answer 0 yet still fill in the value, 1.0 before any audio; writing
    // to them is refused with 0.
    for (int id = 251; id <= 254; ++id) {
        float level = -1;
        EXPECT_EQ(m.paramFromCore(id, level), 0);
        EXPECT_EQ(level, 1.0f);
        EXPECT_EQ(m.paramToCore(id, 0.5f), 0);
    }
    // Id 47 is accepted in both directions but has no value to give, so the caller's variable must
    // keep what it held.
    float untouched = -7;
    EXPECT_EQ(m.paramFromCore(47, untouched), 1);
    EXPECT_EQ(untouched, -7.0f);
    EXPECT_EQ(m.paramToCore(47, 3.0f), 1);
    EXPECT_EQ(m.paramToCore(48, false), 1);
    EXPECT_EQ(m.paramToCore(300, 1.0f), 0);

    // Thresholds: floor x 1000^(value / 10).
    const struct {
        float value;
        // Stage 1 has a floor of 1e-4 and the others 3e-4. At value 2 the factor is 1000^0.2 =
        // 3.98107, giving 3.98107e-4 and 1.19432e-3.
        double stage1, others;
    } thresholds[] = {{0, 1e-4, 3e-4}, {10, 0.1, 0.3}, {2, 3.98107e-4, 1.19432e-3}};
    for (const auto& t : thresholds) {
        // Ids 168 to 171 are the thresholds of stages 1 to 4 in order.
        for (int s = 0; s < 4; ++s) m.paramToCore(168 + s, t.value);
        EXPECT_NEAR(double(m.thresholdLinear[0]), t.stage1, t.stage1 * 1e-4);
        for (int s = 1; s < 4; ++s) EXPECT_NEAR(double(m.thresholdLinear[s]), t.others, t.others * 1e-4);
    }
}

// Entries 0 and 999 against designs made here from the analogue prototypes, and the
// corner that Range gives stage 1.
template <typename T, int k>
void tables(float host, double tolerance) {
    Gate<T, k> g("fx_noisegate", host);
    fx_noisegate<T, k>& m = g.m();
    // Id 78 is 0 dB when fresh, which would leave stage 4 flat at both ends of its table; -10
    // gives entry 0 a real cut to check.
    m.paramToCore(78, -10.0f);
    m.prepare();
    // The designs use the rate the rig reports, not the host argument, since the corners depend on
    // it.
    const double fs = g.rate();
    for (double f : kProbes) {
        const std::string at = std::to_string(f) + " Hz at " + std::to_string(fs);
        // Entry 0 carries 0.999 of the set depth, so a setting of -16 dB is compared with a cut of
        // 15.984 dB.
        EXPECT_LT(vlxtest::relError(entry(m, 0, 1, f, fs), proto(1, 750, -16 * 0.999, 0.5, f, fs)), tolerance) << at;
        EXPECT_LT(vlxtest::relError(entry(m, 0, 2, f, fs), proto(2, 200, -16 * 0.999, 0.5, f, fs)), tolerance) << at;
        EXPECT_LT(vlxtest::relError(entry(m, 0, 3, f, fs), proto(1, 3500, -10 * 0.999, 0.5, f, fs)), tolerance) << at;
        // Fully open, stages 2 to 4 must pass the signal unchanged, in phase as well as in level,
        // because the complex response is compared with 1.
        for (int s = 1; s < 4; ++s) EXPECT_LT(std::abs(entry(m, 999, s, f, fs) - 1.0), tolerance) << at;
        // Stage 1 stays a low pass even when open, with its corner at 0.49 of the rate.
        EXPECT_LT(vlxtest::relError(entry(m, 999, 0, f, fs), proto(4, 0.49 * fs, 0, 0.5, f, fs)), tolerance) << at;
    }
    const struct {
        float range;
        double corner;  // at 44100
    } ranges[] = {{10, 1000}, {9, 1000}, {8, 1000}, {5, 2102}, {2, 8818}};
    for (const auto& r : ranges) {
        m.paramToCore(45, r.range);
        // L runs from 0 at Range 10 to 1 at Range 0. At Range 5 it is (e^2.25 - 1) / (e^4.5 - 1) =
        // 0.0953, so at 44100 the corner is 0.0953 x 22050 = 2102 Hz. Range 8 would give about 362
        // Hz and is held at 1000.
        const double L = (std::exp((10 - r.range) * 0.45) - 1) / (std::exp(4.5) - 1);
        const double corner = std::max(1000.0, L * fs / 2);
        // The listed corners hold for 44100 alone, as the corner scales with the rate above the
        // 1000 Hz limit.
        if (fs == 44100) {
            EXPECT_NEAR(corner, r.corner, 1.0);
        }
        for (double f : kProbes)
            EXPECT_LT(vlxtest::relError(entry(m, 0, 0, f, fs), proto(4, corner, 0, 0.5, f, fs)), 2e-3)
                << "Range " << r.range << " at " << f << ", rate " << fs;
    }
    // L is 1 here, which puts the closed corner at the top of the band, so entries 0 and 999 must
    // be the same filter.
    m.paramToCore(45, 0.0f);  // stage 1 never closes
    for (double f : kProbes)
        EXPECT_LT(std::abs(entry(m, 0, 0, f, fs) - entry(m, 999, 0, f, fs)), 1e-9) << "Range 0 at " << f;
}

TEST(NoiseGate, TablesAgainstIndependentDesigns) {
    tables<float, 0>(44100, 2e-3);
    tables<double, 1>(44100, 1e-4);
    tables<float, 0>(96000, 2e-3);
}

// Below every threshold the gate is the chain of its entry-0 sections; a loud
// tone opens every stage to entry 999.
template <typename T, int k>
void closesAndOpens(float host, double tolerance) {
    const double probes[] = {300, 750, 1500, 3500};
    for (double f : probes) {
        // A new gate for each frequency, so that no envelope or filter state carries over from the
        // previous tone.
        Gate<T, k> g("fx_noisegate", host);
        fx_noisegate<T, k>& m = g.m();
        m.paramToCore(78, -12.0f);
        m.prepare();
        const double fs = g.rate();
        qwxSafeStorage<T> buf[1];
        // Blocks of one sample let the measurement drive the gate through step() a sample at a
        // time.
        buf[0].enlarge(1);
        const double quiet = 1e-8;  // far below every threshold: each stage at entry 0
        auto step = [&](T x) {
            buf[0].data()[0] = x * T(quiet);
            m.processSamples(buf, 1, 1);
            return buf[0].data()[0];
        };
        // The input was scaled down by quiet, so dividing by it again gives the gain for a unit
        // tone.
        const cplx got = vlxtest::measureSine<T>(step, f, fs, int(fs)) / quiet;
        cplx want = 1.0;
        // The stages run in series, so their complex responses multiply.
        for (int s = 0; s < 4; ++s) want *= entry(m, 0, s, f, fs);
        EXPECT_LT(vlxtest::relError(got, want), tolerance) << "closed at " << f << ", rate " << fs;
    }
}

TEST(NoiseGate, ClosedGateIsItsFullDepthChain) {
    closesAndOpens<float, 0>(44100, 1e-2);
    closesAndOpens<double, 1>(48000, 1e-3);
}

// A loud tone above every threshold opens every stage; the followers rise and fall
// with time constants that do not depend on the rate.
template <typename T, int k>
void opensWithTimeConstants(float host) {
    Gate<T, k> g("fx_noisegate", host);
    fx_noisegate<T, k>& m = g.m();
    m.prepare();
    const double fs = g.rate();
    // The followers' coefficients are 0.999 and 0.9998 a sample at 44100. In seconds that makes
    // tau1 about 22.7 ms and tau3 about 113 ms, which must hold at the other rates too.
    const double f = 15000, tau1 = -1.0 / (44100 * std::log(0.999)), tau3 = -1.0 / (44100 * std::log(0.9998));
    // One second of tone, then one of silence. A second is nearly nine times tau3, so the slower
    // envelope has settled before its top is read.
    const int n = int(fs * 1.0);
    std::vector<double> x(size_t(2 * n), 0.0);
    for (int i = 0; i < n; ++i) x[size_t(i)] = 0.5 * std::sin(2 * vlxtest::kPi * f * i / fs);
    std::vector<double> env1, env3;
    qwxSafeStorage<T> buf[1];
    buf[0].enlarge(1);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        buf[0].data()[0] = T(x[i]);
        m.processSamples(buf, 1, 1);
        y[i] = double(buf[0].data()[0]);
        env1.push_back(double(m.bandEnvelope[0][0]));
        env3.push_back(double(m.bandEnvelope[0][2]));
        if (i == size_t(n - 1)) {
            // Checked on the last sample of the tone and for equality: an open stage's level
            // reaches exactly 1.
            for (int s = 0; s < 4; ++s) EXPECT_EQ(double(m.bandLevel[0][s]), 1.0) << "stage " << s + 1 << " open";
        }
    }
    // Open: only stage 1's low pass at 0.49 of the rate acts.
    cplx acc = 0.0;
    const int from = n / 2, len = int(std::lround(fs / 1000.0)) * 100;  // whole periods of 15 kHz
    for (int i = from; i < from + len; ++i) acc += y[size_t(i)] * std::polar(1.0, -2 * vlxtest::kPi * f * i / fs);
    // Correlating H x 0.5 sin with e^(-jwt) averages to 0.5 H / 2j, so multiplying by 2j and
    // dividing by 0.5 leaves the complex gain H.
    const cplx got = cplx(0.0, 2.0) * acc / double(len) / 0.5;
    EXPECT_LT(vlxtest::relError(got, entry(m, 999, 0, f, fs)), 5e-3) << "open at rate " << fs;

    // Counts samples from start to the first one at or past the target. If the target is not
    // reached it returns -1, which becomes a negative time and fails the comparison with tau.
    auto crossing = [](const std::vector<double>& e, size_t start, double target, bool rising) {
        for (size_t i = start; i < e.size(); ++i)
            if (rising ? e[i] >= target : e[i] <= target) return double(i - start);
        return -1.0;
    };
    for (const auto& [e, tau] : {std::pair<const std::vector<double>*, double>{&env1, tau1}, {&env3, tau3}}) {
        const double top = (*e)[size_t(n - 1)];
        // One time constant takes a rise to 63.2 % of its top and a fall to 36.8 %. The rise is
        // counted from the first sample of tone, the fall from the first silent one.
        const double rise = crossing(*e, 0, top * (1 - std::exp(-1.0)), true) / fs;
        const double fall = crossing(*e, size_t(n), top * std::exp(-1.0), false) / fs;
        EXPECT_NEAR(rise, tau, tau * 0.05) << "attack at " << fs;
        EXPECT_NEAR(fall, tau, tau * 0.05) << "release at " << fs;
    }
}

TEST(NoiseGate, OpensAboveThresholdWithRateIndependentTimeConstants) {
    opensWithTimeConstants<float, 0>(44100);
    opensWithTimeConstants<float, 0>(96000);
    opensWithTimeConstants<double, 1>(48000);
}

// Every write of 172 plays the new band alone for whole blocks covering 2 x rate samples.
TEST(NoiseGate, AuditionCoversTwoSecondsOfBlocks) {
    const struct {
        // The count is 88200 / block rounded up: 1378 blocks of 64 make 88192, so one more is
        // needed, while 147 blocks of 600 make exactly 88200 and no extra one follows.
        int block, blocks;
    } cases[] = {{64, 1379}, {512, 173}, {1000, 89}, {600, 147}};
    for (const auto& c : cases) {
        Gate<float, 0> g("fx_noisegate", 44100);
        fx_noisegate<float, 0>& m = g.m();
        m.prepare();
        std::vector<double> x = vlxmod::guitar(44100, 0.1);
        // Gives the gate real signal first, so that the level read next comes from audio and
        // holding it means something.
        vlxmod::render(m, x, 256);
        float before = 0;
        m.paramFromCore(253, before);
        m.paramToCore(172, 2000.0f);
        qwxcGenfilter<float, 0> band(GENFILTER_BP, 44100);
        band.setFreq(2000);
        band.setQ(0.5f);
        qwxSafeStorage<float> buf[1];
        buf[0].enlarge(c.block);
        int blocks = 0;
        long at = 0;
        bool auditioning = true;
        // The limit ends the loop if the audition flag stays on; it lies above the largest
        // expected count, 1379.
        for (int b = 0; b < 2000 && auditioning; ++b) {
            // The flag is read before each block, so blocks counts those that begin with the
            // audition on.
            m.paramFromCore(255, auditioning);
            if (!auditioning) break;
            ++blocks;
            for (int i = 0; i < c.block; ++i) buf[0].data()[i] = float(x[size_t(at + i) % x.size()]);
            m.processSamples(buf, c.block, 1);
            // The band pass alone; the history from before the new frequency fades.
            for (int i = 0; i < c.block; ++i, ++at) {
                // The reference filter must run on each sample, also outside the compared window,
                // or its state would fall behind the gate's. The input repeats when the block runs
                // past its end.
                const float want = band.inline_process_2nd_denorm(float(x[size_t(at) % x.size()]), 0);
                if (at > 1000 && at < 5000) {
                    ASSERT_NEAR(buf[0].data()[i], want, 1e-5) << at;
                }
            }
        }
        EXPECT_EQ(blocks, c.blocks) << "blocks of " << c.block;
        float after = 0;
        m.paramFromCore(253, after);
        EXPECT_EQ(after, before) << "levels held during the audition";
    }
}

TEST(NoiseGate, LearnSetsThresholdsFromTheEnvelopes) {
    Gate<double, 1> g("fx_noisegate", 44100);
    fx_noisegate<double, 1>& m = g.m();
    m.prepare();
    m.paramToCore(45, 3.0f);
    m.paramToCore(48, true);  // nothing measured yet
    // With no envelope measured, Learn gives stages 1 to 3 the value 0.25 and stage 4 the value
    // 0.5.
    const float silent[4] = {0.25f, 0.25f, 0.25f, 0.5f};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(float(m.preset.threshold[s]), silent[s]) << s;
    // Learn also returns Range to 10, although 3 was written just before.
    EXPECT_EQ(float(m.preset.bandSetting[0]), 10.0f);

    std::vector<double> x(size_t(g.rate()));
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.01 * std::sin(2 * vlxtest::kPi * 5000 * double(i) / g.rate());
    vlxmod::render(m, x, 256);
    // Taken before the second Learn, as the thresholds are expected to follow from the envelopes
    // at that moment.
    const double e = m.bandEnvelope[0][3];
    ASSERT_GT(e, 0.0);
    m.paramToCore(48, true);
    EXPECT_NEAR(m.thresholdLinear[3], 25 * e, 25 * e * 1e-5) << "stage 4 at 25 times its level";
    for (int s = 0; s < 3; ++s) {
        const double g25 = 25 * std::max(m.bandEnvelope[0][s], 0.0);
        // The square root is the geometric mean of 25 times the level and the floor, halfway in
        // decibels: for stage 1, 25 times the level at 0.01 and a floor of 1e-4 give 0.001.
        EXPECT_NEAR(m.thresholdLinear[s], std::sqrt(g25 * m.thresholdFloor[s]), 1e-5 * std::sqrt(g25 * 1e-4))
            << "stage " << s + 1 << " halfway to its floor";
    }
}

TEST(NoiseGate, HostileRecordsAndValuesGiveFiniteOutput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {nan, 1e30f, -1e30f, 1e9f, -1e9f}) {
        Gate<float, 0> g("fx_noisegate", 44100);
        fx_noisegate<float, 0>& m = g.m();
        PRESET_FX_NOISEGATE p;
        // Fills three arrays of the record at once, so the bad values reach the design together
        // through the load path.
        for (int n = 0; n < 4; ++n) p.bandSetting[n] = p.threshold[n] = p.bandDb[n] = bad;
        m.OnSetPreset(reinterpret_cast<char*>(&p), sizeof p);
        m.prepare();
        std::vector<double> y = vlxmod::render(m, vlxmod::guitar(44100, 0.1), 256, 2);
        EXPECT_TRUE(vlxmod::allFinite(y)) << bad;
        // The same values again through the controls, followed by Learn on whatever state the
        // first render left.
        for (int id : {45, 172, 16, 65, 78, 168, 171}) m.paramToCore(id, bad);
        m.paramToCore(48, true);
        y = vlxmod::render(m, vlxmod::guitar(44100, 0.1), 256, 2);
        EXPECT_TRUE(vlxmod::allFinite(y)) << bad;
    }
}

// A write through the public entry designs outside the engine lock and copies in
// under it: the tables equal those designed in place, and the band-4 filters follow.
template <typename T, int k>
void designedOutsideTheLock() {
    Gate<T, k> a("fx_noisegate", 44100), b("fx_noisegate", 44100);
    a.m().prepare();
    b.m().prepare();
    // The writes build on one another, so each comparison also covers the settings made before it.
    const struct {
        int id;
        float value;
    } writes[] = {{78, -10}, {45, 4}, {172, 1800}, {16, 6}, {65, -24}, {45, 0}};
    for (const auto& w : writes) {
        EXPECT_EQ(a.m().paramToCore(w.id, w.value), 1);
        EXPECT_EQ(b.m().OnParamToCore(w.id, w.value, 0, false), 1);
        // Compared byte for byte: both paths must round alike, not merely come close.
        EXPECT_EQ(std::memcmp(a.m().coefficientTable, b.m().coefficientTable, sizeof a.m().coefficientTable), 0)
            << "after id " << w.id;
        EXPECT_EQ(a.m().analysisFilter[1][3].freq, b.m().analysisFilter[1][3].freq);
    }
    // A record changed behind the design is designed again from what it holds.
    a.m().paramToCore(78, -3.0f);
    // Here the field changes without a design, whereas b gets -5 through the control alone. Equal
    // tables show that a's design took in the record as it stood.
    a.m().preset.bandDb[2] = -5.0f;
    a.m().OnParamToCore(65, -5.0f, 0, false);
    b.m().paramToCore(78, -3.0f);
    b.m().paramToCore(65, -5.0f);
    EXPECT_EQ(std::memcmp(a.m().coefficientTable, b.m().coefficientTable, sizeof a.m().coefficientTable), 0);
}

TEST(NoiseGate, TablesDesignedOutsideTheLockMatch) {
    designedOutsideTheLock<float, 0>();
    designedOutsideTheLock<double, 1>();
}

// A thread holding the engine lock turns a design control while another thread
// turns the same control and waits for that lock: both writes finish, the later
// one's table in place.
TEST(NoiseGate, AWriterHoldingTheEngineLockBesideAnotherFinishes) {
    Gate<float, 0> a("fx_noisegate", 44100), b("fx_noisegate", 44100);
    a.m().prepare();
    b.m().prepare();
    wxCriticalSection* lock = a.owner.engine.getCriticalSectionGUI();
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread holder([&] {
        lock->Enter();
        // Started while the lock is held, so this write cannot complete under it until the holder
        // leaves.
        std::thread other([&] { a.m().paramToCore(VLX_GATE_RANGE, 3.0f); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // until it waits for the lock
        // This thread already owns the lock, so its own write must get through without waiting for
        // the other writer.
        a.m().paramToCore(VLX_GATE_RANGE, 5.0f);
        lock->Leave();
        other.join();
        // Set after both writes and the join, so a ready future means that neither writer is
        // stuck.
        done.set_value();
    });
    if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the two writers wait for each other";
        // _Exit does not flush the standard streams, so the failure message would be lost without
        // this.
        std::fflush(nullptr);
        std::_Exit(1);  // the threads cannot be joined
    }
    holder.join();
    float range = 0;
    a.m().paramFromCore(VLX_GATE_RANGE, range);
    EXPECT_FLOAT_EQ(range, 3.0f) << "the waiting writer came last";
    b.m().OnParamToCore(VLX_GATE_RANGE, 3.0f, 0, false);
    // The reading alone could be right with a table left over from 5; comparing with b, which was
    // set to 3 directly, rules that out.
    EXPECT_EQ(std::memcmp(a.m().coefficientTable, b.m().coefficientTable, sizeof a.m().coefficientTable), 0);
}

// Golden arrays on the guitar-like signal, whose decays let the stages close.
// VLX_PRINT_GOLDEN=1 rewrites the fixture from the same code.
const int kGoldenPoints = 48;

std::string goldenPath() { return std::string(VLX_FIXTURES_DIR) + "/Vorlance/effect/noisegate_golden.txt"; }

template <typename T, int k>
std::vector<double> goldenRender(bool tuned) {
    // Declared before the module, so it is destroyed after it.
    vlxmod::Owner<T, k> owner(48000);
    auto m = vlxmod::create(owner, "fx_noisegate");
    if (tuned) {
        // Raises each threshold to its floor x 1000^0.8, about 0.025 for stage 1 and 0.075 for the
        // others, against 0.0004 and 0.0012 when fresh, so the stages close at higher levels.
        for (int id = 168; id < 172; ++id) m->paramToCore(id, 8.0f);
        m->paramToCore(78, -12.0f);
        m->paramToCore(45, 6.0f);
    }
    m->prepare();
    return vlxmod::guitarPoints(owner, *m, kGoldenPoints);
}

TEST(NoiseGate, GoldenArrays) {
    vlxtest::GoldenRuns runs;
    for (bool tuned : {false, true}) {
        // The keys name the runs passed to the golden check, so renaming one means the fixture has
        // to be written again.
        const std::string key = tuned ? "tuned" : "defaults";
        runs.push_back({key + "/realtime", goldenRender<float, 0>(tuned)});
        runs.push_back({key + "/mixdown", goldenRender<double, 1>(tuned)});
    }
    vlxtest::checkGolden(
        goldenPath(), vlxmod::guitarHeader("tests/Vorlance/effect/test_fx_noisegate.cpp", kGoldenPoints), runs, 1e-4);
}

}  // namespace

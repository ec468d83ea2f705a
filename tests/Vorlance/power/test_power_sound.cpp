// What the six do to a signal: the feedback loop's stability and gain, presence,
// supply sag and recharge, the input compressor, power_02's two filter paths,
// channel independence, golden arrays, distortion against drive, the two engines
// against each other, and hostile records.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/power/golden.txt from the
// same renders instead of comparing.
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "tests/Vorlance/power/PowerTestSupport.h"

using namespace amptest;
using namespace powertest;
using namespace vlxmod;

namespace {

// A module of kind M in the real-time engine, after a change to its record.
template <template <typename, int> class M, typename T = float, int k = 0>
struct Bench {
    explicit Bench(float rate) : owner(rate), m(&owner.engine) { m.postCtor(); }
    void reprepare() {
        m.unprepare();
        m.prepare();
    }
    Owner<T, k> owner;
    M<T, k> m;
};

// ---- The feedback loop.

// A burst, then silence, at no, nominal and the page's largest feedback, either
// presence extreme, with the transformer or flat, at three rates: the loop rings
// out within a second but at the largest feedback, where it stays bounded; and
// feedback lowers the small-signal gain.
template <template <typename, int> class M>
void loopTable(bool hasPresence) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        for (float nfb : {0.0f, 1.0f, 10.0f}) {
            for (float presence : {0.0f, 10.0f}) {
                if (!hasPresence && presence > 0) continue;
                for (int matching : {-1, 0}) {
                    Bench<M> b(rate);
                    const std::string name = std::string(b.m.getName()) + " at " + std::to_string(int(rate)) +
                                             " nfb " + std::to_string(nfb) + " presence " +
                                             std::to_string(presence) + (matching ? "" : " flat");
                    b.m.preset.nfb = nfb;
                    if (matching == 0) b.m.preset.transformer.type = 0;
                    if (hasPresence) b.m.paramToCore(VLX_PARAM_PRESENCE, presence);
                    b.reprepare();
                    std::vector<double> in = guitar(rate, 0.25);
                    in.resize(size_t(1.25 * rate), 0.0);
                    const std::vector<double> out = render(b.m, in);
                    ASSERT_TRUE(allFinite(out)) << name;
                    const double tail = peak(out, size_t(1.15 * rate));
                    if (nfb <= 1 || matching == 0) {
                        EXPECT_LT(tail, 1e-4) << name << ": still ringing 0.9 s after";
                    } else {
                        // Ten times the nominal feedback through a one-sample loop sings
                        // near half the rate, as the circuit would: held by the stages'
                        // saturation, never running away.
                        EXPECT_LT(tail, 4.0) << name;
                    }
                    if (matching == 0) {
                        EXPECT_EQ(b.m.loop.feedback[0], 0) << name << ": no feedback through a flat transformer";
                    }
                }
            }
        }
    }
    // Small-signal gain at 1 kHz with and without feedback.
    double gain[2];
    for (int i = 0; i < 2; ++i) {
        Bench<M> b(48000);
        b.m.preset.nfb = float(i);
        b.reprepare();
        const std::vector<double> out = render(b.m, sine(48000, 1.0, 1000, 0.002));
        gain[i] = level(out, 48000, 1000, 24000);
    }
    EXPECT_GT(gain[0], gain[1] * 1.2) << M<float, 0>::identity.moduleId << ": feedback lowers the gain";
    if (std::getenv("VLX_PRINT_MEASURES"))
        std::printf("%s small-signal gain without/with feedback %.4g / %.4g\n", M<float, 0>::identity.moduleId,
                    gain[0], gain[1]);
}

TEST(PowerLoop, RingsOutAndFeedbackLowersTheGain03) { loopTable<power_03>(true); }
TEST(PowerLoop, RingsOutAndFeedbackLowersTheGain04) { loopTable<power_04>(false); }
TEST(PowerLoop, RingsOutAndFeedbackLowersTheGain05) { loopTable<power_05>(true); }
TEST(PowerLoop, RingsOutAndFeedbackLowersTheGain06) { loopTable<power_06>(true); }

// The carried feedback value never holds a denormal: with a flat transformer a
// value left in the loop only shrinks through the presence network and the loop
// gain, sample by sample, and is flushed on its way through the denormal range.
template <template <typename, int> class M, typename T, int k>
void feedbackNeverDenormal() {
    Bench<M, T, k> b(k ? 12000.0f : 48000.0f);
    b.m.preset.transformer.type = 0;
    b.m.preset.nfb = 0.5f;
    b.m.prepare();
    b.m.loop.feedback[0] = T(1e-30);
    const std::vector<double> one(1, 0.0);
    for (int n = 0; n < 4000; ++n) {
        render(b.m, one, 1);
        ASSERT_NE(std::fpclassify(b.m.loop.feedback[0]), FP_SUBNORMAL) << b.m.getName() << " sample " << n;
    }
    EXPECT_EQ(b.m.loop.feedback[0], T(0)) << b.m.getName();
}

TEST(PowerLoop, CarriedFeedbackIsFlushed) {
    feedbackNeverDenormal<power_03, float, 0>();
    feedbackNeverDenormal<power_04, float, 0>();
    feedbackNeverDenormal<power_05, float, 0>();
    feedbackNeverDenormal<power_06, float, 0>();
    feedbackNeverDenormal<power_06, double, 1>();
}

// The presence network as the module sets it up: dry share plus the share
// through a first-order low-pass, |d + f / (1 + j F / Fc)|, at several
// frequencies; and in the loop, presence 10 lifts the treble against the bass.
template <template <typename, int> class M>
void presence(double potOhms, bool logTaper) {
    const char* name = M<float, 0>::identity.moduleId;
    for (float p : {0.0f, 3.0f, 10.0f}) {
        Bench<M> b(48000);
        b.m.paramToCore(VLX_PARAM_PRESENCE, p);
        b.reprepare();
        // The pot's lower part for the position, through its taper.
        const double c = logTaper ? std::pow(0.01, 1 - 0.1 * p) : 0.1 * p;
        const double e = potOhms * c, u = potOhms - e, g = u + 4700;
        const double dry = u / g, filtered = e / (e + u + 4700);
        const double Rp = (e > 0 && g > 0) ? e * g / (e + g) : 1;
        const double corner = 1 / (6.283 * Rp * 1e-7);
        for (double f : {50.0, 200.0, 1000.0, 5000.0}) {
            auto& network = b.m.loop.presenceNetwork;
            std::vector<double> x = sine(48000, 0.5, f, 0.1);
            for (double& v : x) v = double(network.process_presenceloss(float(v), 0));
            const double want = std::abs(dry + filtered / std::complex<double>(1, f / corner));
            EXPECT_NEAR(level(x, 48000, f, 12000) / 0.1, want, 0.01 * want + 1e-4) << name << " presence " << p
                                                                                       << " at " << f << " Hz";
        }
    }
    double ratio[2];
    int i = 0;
    for (double f : {100.0, 5000.0}) {
        double at[2];
        for (int j = 0; j < 2; ++j) {
            Bench<M> b(48000);
            b.m.paramToCore(VLX_PARAM_PRESENCE, j ? 10.0f : 0.0f);
            b.reprepare();
            at[j] = level(render(b.m, sine(48000, 1.0, f, 0.002)), 48000, f, 24000);
        }
        ratio[i++] = at[1] / at[0];
    }
    EXPECT_GT(ratio[1], ratio[0] * 1.1) << name << ": presence 10 lifts 5 kHz against 100 Hz";
    if (std::getenv("VLX_PRINT_MEASURES"))
        std::printf("%s presence 10/0 at 100 Hz %.4f, at 5 kHz %.4f\n", name, ratio[0], ratio[1]);
}

TEST(PowerPresence, NetworkAgainstItsFormulaAndInTheLoop) {
    presence<power_03>(4700, true);
    presence<power_05>(25000, false);
    presence<power_06>(25000, false);
}

// ---- Supply: a preparation leaves the store charged; emptied, and with nothing
// drawn from it, the rectifier refills it by its charge rate, the missing charge falling by
// (1 - c) per sample, c = chargeSpeed x 44100 / rate. (The golden arrays hold
// the sag through a loud burst and its recovery.)

template <template <typename, int> class M>
void recharge(float rate, bool drawsAtRest) {
    Bench<M> b(rate);
    b.m.prepare();
    qwxcPowerSupply<float, 0>* supply = nullptr;
    if constexpr (std::is_same_v<M<float, 0>, power_01<float, 0>> || std::is_same_v<M<float, 0>, power_02<float, 0>>)
        supply = &b.m.power.supply;
    else
        supply = &b.m.loop.supply;
    EXPECT_EQ(supply->tapLevel[0][0], 1.0f) << b.m.getName() << ": a preparation leaves the store charged";
    const double c = double(float(b.m.preset.supply.chargeSpeed)) * 44100 / rate;
    for (double seconds : {0.01, 0.05}) {
        b.reprepare();
        supply->empty();
        const int n = int(seconds * rate);
        render(b.m, std::vector<double>(size_t(n), 0.0));
        const double want = std::pow(1 - c, n);
        const double missing = 1 - double(supply->tapLevel[0][0]);
        if (drawsAtRest) {
            // The output stage draws a little while its filters settle (and, with the
            // store emptied under stages set up at full supply, while they follow it down):
            // a slower refill.
            EXPECT_GE(missing, want * 0.999) << b.m.getName() << " at " << rate;
            EXPECT_LT(missing, 2 * want) << b.m.getName() << " at " << rate;
        } else {
            EXPECT_NEAR(missing, want, 0.01 * want + 1e-6)
                << b.m.getName() << " at " << rate << " after " << n << " samples";
        }
    }
}

TEST(PowerSupply, RefillsAtTheChargeRate) {
    for (float rate : {44100.0f, 96000.0f}) {
        recharge<power_01>(rate, false);
        recharge<power_02>(rate, true);
        recharge<power_03>(rate, false);
        recharge<power_04>(rate, false);
        recharge<power_05>(rate, true);
        recharge<power_06>(rate, true);
    }
}

// The input compressor's level follower: a step reaches 1 - 1/e of its height
// after one time constant of a 4 Hz low-pass (250 ms speed).
TEST(PowerCompressor, FollowerTimeConstantOfItsSpeed) {
    Bench<power_01> b(48000);
    b.m.prepare();
    const double tau = 1 / (2 * M_PI * 1000 / 250.0);
    render(b.m, std::vector<double>(size_t(tau * 48000), 0.5));
    EXPECT_NEAR(double(b.m.compressors[0].level), 0.5 * (1 - std::exp(-1.0)), 0.005);
    render(b.m, std::vector<double>(size_t(10 * tau * 48000), 0.5));
    EXPECT_NEAR(double(b.m.compressors[0].level), 0.5, 0.005);
    EXPECT_EQ(b.m.compressors[1].level, 0.0f) << "channel 1's compressor heard nothing";
}

// power_02: the clean path's mid band against the normal path's low shelf.
TEST(Power02, CleanAndNormalResponsesDiffer) {
    double tilt[2];
    for (int clean = 0; clean < 2; ++clean) {
        double at[2];
        int i = 0;
        for (double f : {100.0, 2000.0}) {
            Bench<power_02> c(48000);
            c.m.paramToCore(VLX_PARAM_CLEAN_UNLISTED, clean != 0);
            c.m.prepare();
            at[i++] = level(render(c.m, sine(48000, 1.0, f, 0.01)), 48000, f, 24000);
        }
        tilt[clean] = 20 * std::log10(at[1] / at[0]);
    }
    if (std::getenv("VLX_PRINT_MEASURES"))
        std::printf("power_02 2 kHz over 100 Hz: normal %.2f dB, clean %.2f dB\n", tilt[0], tilt[1]);
    EXPECT_GT(std::fabs(tilt[1] - tilt[0]), 3.0);
}

// ---- Channels: a signal on channel 0 alone leaves channel 1 as silence leaves it.

template <typename T, int k>
void channelsApart(const char* id) {
    Owner<T, k> owner(48000);
    auto a = prepared(owner, id);
    auto b = prepared(owner, id);
    a->setCurrentProcessingChannels(2);
    b->setCurrentProcessingChannels(2);
    const std::vector<double> in = guitar(owner.rate(), 0.2);
    qwxSafeStorage<T> x[2], y[2];
    for (auto* s : {&x[0], &x[1], &y[0], &y[1]}) s->enlarge(256);
    for (size_t at = 0; at + 256 <= in.size(); at += 256) {
        for (int i = 0; i < 256; ++i) {
            x[0].data()[i] = T(in[at + size_t(i)]);
            x[1].data()[i] = y[0].data()[i] = y[1].data()[i] = 0;
        }
        a->processSamples(x, 256, 2);
        b->processSamples(y, 256, 2);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(x[1].data()[i], y[1].data()[i]) << id << " sample " << at + size_t(i);
    }
}

TEST(PowerChannels, ChannelZeroAloneLeavesChannelOneAsSilence) {
    for (const char* id : kModules) {
        channelsApart<float, 0>(id);
        channelsApart<double, 1>(id);
    }
}

// ---- Golden arrays and distortion.

using Setting = KnobSetting;

const std::vector<Setting>& settings() {
    static const std::vector<Setting> list = {
        {"power_01", "default", {}},  {"power_01", "hot", {{23, 9}, {248, 6}}},
        {"power_02", "default", {}},  {"power_02", "normal", {{121, 0}, {23, 7}}},
        {"power_03", "default", {}},  {"power_03", "low", {{23, 3}, {247, 0}, {248, 10}}},
        {"power_04", "default", {}},  {"power_04", "hot", {{23, 9}}},
        {"power_05", "default", {}},  {"power_05", "bright", {{23, 8}, {199, 8}}},
        {"power_06", "default", {}},  {"power_06", "bright", {{23, 3}, {199, 10}, {248, 8}}},
    };
    return list;
}

const int kGoldenPoints = 32;

std::string goldenPath() { return std::string(VLX_FIXTURES_DIR) + "/Vorlance/power/golden.txt"; }

// The output after the supply's charge-up, and the supply level of channel 0
// through a loud burst: the same instants of time in both engines.
template <typename T, int k>
std::pair<std::vector<double>, std::vector<double>> goldenRender(const Setting& s) {
    Owner<T, k> owner(48000);
    auto m = prepared(owner, s.module, s.knobs);
    const double rate = owner.rate();
    std::vector<double> in = guitar(rate, 0.6);
    const std::vector<double> out = render(*m, in);
    const std::vector<double> points = goldenPoints(out, rate, kGoldenPoints, 0.1, 0.5);
    std::vector<double> sag;
    tweakModuleDialog d;
    m->setupTweakableList(&d);
    Vw_qwxcPowerSupply* supply = nullptr;
    for (const TWEAK_PARAM& item : d.tweakList)
        if (item.type == TWEAK_TYPE_POWER_SUPPLY) supply = static_cast<Vw_qwxcPowerSupply*>(item.dspObject);
    const std::vector<double> burst = sine(rate, 0.2, 110, 2.0);
    const int step = int(rate * 0.4 / kGoldenPoints);
    std::vector<double> piece(static_cast<size_t>(step));
    for (int i = 0; i < kGoldenPoints; ++i) {
        for (int j = 0; j < step; ++j) {
            const size_t at = size_t(i * step + j);
            piece[size_t(j)] = at < burst.size() ? burst[at] : 0.0;
        }
        render(*m, piece);
        sag.push_back(double(supply->getStatus()));
    }
    return {points, sag};
}

TEST(PowerSound, GoldenArrays) {
    GoldenRuns runs;
    for (const Setting& s : settings()) {
        const std::string key = std::string(s.module) + "/" + s.name;
        auto [rt, rtSag] = goldenRender<float, 0>(s);
        auto [md, mdSag] = goldenRender<double, 1>(s);
        runs.push_back({key + "/realtime", rt});
        runs.push_back({key + "/mixdown", md});
        runs.push_back({key + "/realtime/sag", rtSag});
        runs.push_back({key + "/mixdown/sag", mdSag});
    }
    vlxtest::checkGolden(goldenPath(),
                         guitarHeader("tests/Vorlance/power/test_power_sound.cpp", kGoldenPoints) +
                             "; /sag: the supply level of channel 0 every 12.5 ms through a 0.2 s burst of 110 Hz at"
                             " amplitude 2 and its recovery",
                         runs, 1e-4);
}

// The double twin follows the real-time instance to 1e-3, at a small level and
// where the loops drive their stages hard.
TEST(PowerSound, TwinsAgree) {
    for (const char* id : kModules) {
        for (const auto& [scale, within] : {std::pair<double, double>{0.003, 1e-3}, {1.0, 1e-3}})
            expectTwinFollows([id](auto& owner) { return prepared(owner, id); }, scale, within, id);
    }
}

// More drive, more distortion; shown on a 400 Hz sine in both engines.
template <typename T, int k>
void distortionRisesWithDrive(const char* id) {
    double t[2];
    int i = 0;
    // power_01's input compressor levels its input: its triodes distort only at the top.
    const bool compressed = std::string(id) == "power_01";
    for (float drive : {compressed ? 6.0f : 2.0f, compressed ? 10.0f : 9.0f}) {
        Owner<T, k> owner(48000);
        auto m = prepared(owner, id, {{VLX_PARAM_DRIVE, drive}});
        const double rate = owner.rate();
        t[i++] = thd(render(*m, sine(rate, 1.0, 400, compressed ? 1.0 : 0.3)), rate, 400, size_t(0.5 * rate));
    }
    if (std::getenv("VLX_PRINT_MEASURES"))
        std::printf("%s%s THD at low / high drive: %.4f / %.4f\n", id, k ? " mix-down" : "", t[0], t[1]);
    EXPECT_GT(t[1], t[0] * 1.3) << id << (k ? " mix-down" : " real-time");
}

TEST(PowerSound, DistortionRisesWithDrive) {
    for (const char* id : kModules) {
        distortionRisesWithDrive<float, 0>(id);
        distortionRisesWithDrive<double, 1>(id);
    }
}

// ---- Hostile records: random words and chosen extremes, prepared and run.

template <typename T, int k>
void hostile(const char* id, std::pair<int, int> tubes) {
    Owner<T, k> owner(48000);
    auto m = create(owner, id);
    ASSERT_TRUE(m);
    const int size = m->OnGetPresetSize();
    std::mt19937 random(11);
    const std::vector<double> in = guitar(owner.rate(), 0.1);
    const float extremes[] = {1e30f, -1e30f, FLT_MAX, -FLT_MAX, NAN, INFINITY, 1e-40f, 12.0f, -12.0f};
    for (int round = 0; round < 24; ++round) {
        m->OnSetPreset(nullptr, 0);
        std::unique_ptr<char[]> bytes(m->OnGetPreset());
        if (round < 8) {
            // Random words over the whole record.
            for (int i = 0; i < size; ++i) bytes[size_t(i)] = char(random());
        } else {
            // One extreme in a third of the words outside the tube records, whose
            // combinations of extreme constants are the tube stage's own to judge.
            const float e = extremes[round % 9];
            for (int w = 0; w + 4 <= size; w += 4)
                if ((w < tubes.first || w >= tubes.second) && random() % 3 == 0) std::memcpy(&bytes[size_t(w)], &e, 4);
        }
        m->OnSetPreset(bytes.get(), size);
        m->unprepare();
        m->prepare();
        const std::vector<double> out = render(*m, in, 64);
        EXPECT_TRUE(allFinite(out)) << id << (k ? " mix-down" : " real-time") << " round " << round;
    }
}

TEST(PowerSound, HostileRecordsGiveFiniteOutput) {
    // Where each record keeps its three tube records.
    const std::pair<const char*, std::pair<int, int>> modules[] = {
        {"power_01", {88, 628}}, {"power_02", {8, 548}}, {"power_03", {4, 544}},
        {"power_04", {4, 544}},  {"power_05", {4, 544}}, {"power_06", {8, 548}}};
    for (const auto& [id, tubes] : modules) {
        hostile<float, 0>(id, tubes);
        hostile<double, 1>(id, tubes);
    }
}

}  // namespace

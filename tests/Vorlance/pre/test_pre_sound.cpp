// What the preamps do to a signal, in both engines: golden arrays of a 1 kHz
// sine and of noise at -40, -20 and 0 dBFS, two knob settings, at 44.1, 48 and
// 96 kHz; the output law; distortion rising with gain; the twins agreeing; and
// hostile records that still give a finite output.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/pre/golden.txt from the same
// renders instead of comparing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "tests/Vorlance/pre/PreampTestSupport.h"

using namespace pretest;

namespace {

using Setting = KnobSetting;

// Two settings of every preamp; the first of each pair is the module's defaults.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> list = {
        {"pre_01", "default", {}},
        {"pre_01", "hot", {{0, 9}, {3, 7}, {249, 6}}},
        {"pre_02", "default", {}},
        {"pre_02", "hot", {{106, 9}, {107, 6}, {245, 3}}},
        {"pre_03", "default", {}},
        {"pre_03", "hot", {{106, 9}, {107, 8}, {166, 6}, {167, 5}, {244, 3}}},
        {"pre_04", "default", {}},
        {"pre_04", "deep", {{106, 9}, {19, 1}, {246, 7}}},
        {"pre_05", "default", {}},
        {"pre_05", "plain", {{106, 9}, {20, 0}, {245, 7}}},
        {"pre_06", "default", {}},
        {"pre_06", "hot", {{106, 8}, {107, 6}, {246, 7}}},
        {"pre_07", "default", {}},
        {"pre_07", "hot", {{106, 9}, {244, 4}}},
        {"pre_08", "default", {}},
        {"pre_08", "hot", {{106, 9}, {247, 8}}},
    };
    return list;
}

// Each module at a low and a high gain. The two-triode preamps are left out: the
// second triode's even harmonics cancel the first's, so at 1 kHz their THD falls
// as the gain rises; they are driven harder below instead.
const std::vector<std::pair<Setting, Setting>>& gainPairs() {
    static const std::vector<std::pair<Setting, Setting>> list = {
        {{"pre_01", "low", {{0, 1}}}, {"pre_01", "high", {{0, 9}}}},
        {{"pre_02", "low", {{106, 1}, {107, 1}}}, {"pre_02", "high", {{106, 9}, {107, 9}}}},
        {{"pre_03", "low", {{106, 1}, {107, 1}}}, {"pre_03", "high", {{106, 9}, {107, 9}}}},
        {{"pre_06", "low", {{106, 1}}}, {"pre_06", "high", {{106, 9}}}},
        {{"pre_07", "low", {{106, 1}}}, {"pre_07", "high", {{106, 9}}}},
        {{"pre_08", "low", {{106, 1}}}, {"pre_08", "high", {{106, 9}}}},
    };
    return list;
}

// ---- Golden arrays.

const int kGoldenPoints = 16;
const double kSeconds = 0.05;

std::string goldenPath() { return std::string(VLX_FIXTURES_DIR) + "/Vorlance/pre/golden.txt"; }

template <typename T, int k>
std::vector<double> goldenRender(const Setting& s, bool isNoise, double level, float hostRate) {
    Owner<T, k> owner(hostRate);
    auto m = prepared(owner, s.module, s.knobs);
    const double rate = owner.rate();
    const double a = dBFS(level);
    const std::vector<double> in = isNoise ? noise(rate, a, kSeconds) : sine(rate, 1000, a, kSeconds);
    const std::vector<double> out = render(*m, in);
    // Past the first 20 ms.
    return goldenPoints(out, rate, kGoldenPoints, 0.02, 0.03);
}

TEST(PreampSound, GoldenArrays) {
    GoldenRuns runs;
    char key[160];
    for (const Setting& s : settings())
        for (bool isNoise : {false, true})
            for (double level : {-40.0, -20.0, 0.0})
                for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
                    std::snprintf(key, sizeof key, "%s/%s/%s%d/%d", s.module, s.name, isNoise ? "noise" : "sine",
                                  int(level), int(rate));
                    runs.push_back({std::string(key) + "/realtime", goldenRender<float, 0>(s, isNoise, level, rate)});
                    runs.push_back({std::string(key) + "/mixdown", goldenRender<double, 1>(s, isNoise, level, rate)});
                }
    // The quiet rows keep a scale down to 1e-7.
    vlxtest::checkGolden(goldenPath(),
                         "tests/Vorlance/pre/test_pre_sound.cpp, VLX_PRINT_GOLDEN=1: " + std::to_string(kGoldenPoints) +
                             " output samples from 20 ms to 50 ms of a 1 kHz sine or noise at each level and host rate",
                         runs, 1e-4, 1e-7);
}

// ---- The output law: two levels, the same input and preparation, the ratio of
// the level law exactly, whatever the gains.

template <typename T, int k>
void outputLaw(const Setting& s) {
    Owner<T, k> owner(48000);
    Knobs low = s.knobs, high = s.knobs;
    low.push_back({249, -3});
    high.push_back({249, 7});
    auto a = prepared(owner, s.module, low);
    auto b = prepared(owner, s.module, high);
    const std::vector<double> in = guitar(owner.rate(), 0.2);
    const std::vector<double> x = render(*a, in), y = render(*b, in);
    const double want = std::exp(10 / 8.656);
    const double floor = 1e-3 * peak(x);
    int compared = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) < floor) continue;
        EXPECT_NEAR(y[i] / x[i], want, 1e-5 * want) << s.module << "/" << s.name << " sample " << i;
        if (++compared > 2000) break;
    }
    EXPECT_GT(compared, 100) << s.module;
}

TEST(PreampSound, OutputLevelLaw) {
    for (const Setting& s : settings()) {
        outputLaw<float, 0>(s);
        outputLaw<double, 1>(s);
    }
}

// ---- Distortion rises with gain.

template <typename T, int k>
void thdRises() {
    for (const auto& [low, high] : gainPairs()) {
        Owner<T, k> owner(48000);
        const double a = thdAt(owner, low.module, low.knobs, 1000, dBFS(-20));
        const double b = thdAt(owner, high.module, high.knobs, 1000, dBFS(-20));
        // The four-triode preamps' third triode rests near cut-off (its dynamic bias),
        // so their low setting already distorts strongly and has less room to rise.
        const std::string id = high.module;
        const double rise = id == "pre_07" || id == "pre_08" ? 1.3 : 1.5;
        EXPECT_GT(b, a * rise) << high.module << (k ? " mix-down" : " real-time") << ": " << a << " -> " << b;
        if (std::getenv("VLX_PRINT_MEASURES")) std::printf("%s THD %.5f -> %.5f\n", high.module, a, b);
    }
    for (const char* id : {"pre_04", "pre_05"}) {
        Owner<T, k> owner(48000);
        const double a = thdAt(owner, id, {{106, 9}}, 1000, dBFS(-6));
        const double b = thdAt(owner, id, {{106, 9}}, 1000, dBFS(6));
        EXPECT_GT(b, a * 1.5) << id << ": a harder drive distorts more";
    }
}

TEST(PreampSound, DistortionRisesWithGainRealTime) { thdRises<float, 0>(); }
TEST(PreampSound, DistortionRisesWithGainMixDown) { thdRises<double, 1>(); }

// ---- The twins: the mix-down instance run at the real-time instance's rate
// gives the same small-signal response (the level at 1 kHz and 5 kHz of a
// -40 dBFS sine, the stages' own settling taken out) to 1e-3, the four-triode
// preamps' dynamically biased third triode included.

TEST(PreampSound, TwinsAgree) {
    for (const Setting& s : settings()) {
        Owner<float, 0> realtime(48000);
        Owner<double, 1> mixdown(12000);
        ASSERT_EQ(realtime.rate(), mixdown.rate());
        for (double f : {1000.0, 5000.0}) {
            const double x = smallSignalLevel(realtime, s.module, s.knobs, f, dBFS(-40), 0.3, 0.2);
            const double y = smallSignalLevel(mixdown, s.module, s.knobs, f, dBFS(-40), 0.3, 0.2);
            EXPECT_NEAR(x / y, 1.0, 1e-3) << s.module << "/" << s.name << " at " << f << " Hz";
            if (std::getenv("VLX_PRINT_MEASURES"))
                std::printf("%s/%s twin at %g Hz: %.6f\n", s.module, s.name, f, x / y);
        }
    }
}

// ---- Hostile records: random words (small and huge integers for every setup
// index, NaN, infinities, random bits) at random sizes, then a preparation and
// noise on two channels.

uint32_t hostileWord(std::mt19937& g) {
    const float specials[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, -0.0f, 1e-40f, 3.4e38f, -3.4028235e38f};
    switch (g() % 4) {
        case 0: return uint32_t(int32_t(g() % 48) - 8);  // indices and counts near their ranges
        case 1: {
            uint32_t u;
            std::memcpy(&u, &specials[g() % 10], 4);
            return u;
        }
        case 2: return g();
        default: {
            const float v = float(int(g() % 2001) - 1000) * 0.5f;
            uint32_t u;
            std::memcpy(&u, &v, 4);
            return u;
        }
    }
}

template <typename T, int k>
void hostile(const std::string& id) {
    std::mt19937 g(std::hash<std::string>()(id) & 0xffff);
    const int trials = std::getenv("VLX_HOSTILE_TRIALS") ? std::atoi(std::getenv("VLX_HOSTILE_TRIALS")) : 24;
    for (int trial = 0; trial < trials; ++trial) {
        Owner<T, k> owner(trial % 2 ? 44100.0f : 96000.0f);
        auto m = create(owner, id);
        ASSERT_TRUE(m);
        const int size = m->OnGetPresetSize();
        std::vector<uint32_t> words(size_t(size + 16) / 4);
        for (uint32_t& w : words) w = hostileWord(g);
        const int given = int(g() % uint32_t(size + 16));
        m->OnSetPreset(reinterpret_cast<char*>(words.data()), given);
        m->prepare();
        const std::vector<double> out = render(*m, noise(owner.rate(), 0.5, 0.03, unsigned(trial)), 64, 2);
        if (!allFinite(out) && std::getenv("VLX_BISECT")) {
            // The fewest words of the hostile record that still make it fail.
            std::unique_ptr<char[]> rec(create(owner, id)->OnGetPreset());
            std::vector<uint32_t> base(size_t(size) / 4);
            std::memcpy(base.data(), rec.get(), size_t(size));
            std::vector<bool> keep(base.size());
            for (size_t w = 0; w < base.size(); ++w) keep[w] = int(w * 4) < given;
            auto fails = [&] {
                std::vector<uint32_t> r = base;
                for (size_t w = 0; w < r.size(); ++w)
                    if (keep[w]) r[w] = words[w];
                auto one = create(owner, id);
                one->OnSetPreset(reinterpret_cast<char*>(r.data()), size);
                one->prepare();
                return !allFinite(render(*one, noise(owner.rate(), 0.5, 0.03, unsigned(trial)), 64, 2));
            };
            for (size_t w = 0; w < keep.size(); ++w) {
                if (!keep[w]) continue;
                keep[w] = false;
                if (!fails()) keep[w] = true;
            }
            for (size_t w = 0; w < keep.size(); ++w)
                if (keep[w]) std::printf("%s: word at %d = 0x%08x\n", id.c_str(), int(w * 4), words[w]);
        }
        ASSERT_TRUE(allFinite(out)) << id << " trial " << trial;
        m->resetPreset();
        m->unprepare();
        m->prepare();
        ASSERT_TRUE(allFinite(render(*m, noise(owner.rate(), 0.5, 0.02), 64, 2))) << id << " after reset";
    }
}

TEST(PreampSound, HostileRecordsStayFinite) {
    for (const char* id : {"pre_01", "pre_02", "pre_03", "pre_04", "pre_05", "pre_06", "pre_07", "pre_08"}) {
        hostile<float, 0>(id);
        hostile<double, 1>(id);
    }
}

}  // namespace

// What the four halves do to a signal at two settings each, in both engines:
// golden arrays on a fixed guitar-like signal, THD and response against stated
// bounds, and the two engines against each other.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/lumenemberon/golden.txt;
// VLX_PRINT_MEASURES=1 prints what the bounds are checked against.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/Vorlance/lumenemberon/LumenEmberonTestSupport.h"

using namespace letest;

namespace {

struct Setting {
    const char* module;
    const char* name;
    std::vector<std::pair<int, float>> knobs;
    std::vector<int> switchesOff;
};

const std::vector<Setting>& settings() {
    static const std::vector<Setting> list = {
        {"pre_ostrelLumen", "clean", {}, {}},
        {"pre_ostrelLumen", "lead", {{107, 8}, {250, 7}, {248, 30}}, {4}},
        {"power_ostrelLumen", "default", {}, {}},
        {"power_ostrelLumen", "hot", {{248, 10}}, {}},
        {"pre_ostrelEmberon", "clean", {{248, -20}}, {}},
        {"pre_ostrelEmberon", "lead", {{106, 7}, {107, 8}, {248, -20}}, {4}},
        {"power_ostrelEmberon", "default", {}, {}},
        {"power_ostrelEmberon", "bright", {{247, 9}, {261, 2}}, {}},
        {"amp_ostrelLumen", "clean", {{248, 10}}, {}},
        {"amp_ostrelLumen", "lead", {{107, 8}, {250, 7}}, {4}},
        {"amp_ostrelEmberon", "clean", {{162, 0}}, {}},
        {"amp_ostrelEmberon", "lead", {{106, 7}, {107, 8}, {162, 0}}, {4}},
    };
    return list;
}

template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> prepared(Owner<T, k>& owner, const Setting& s) {
    auto m = create(owner, s.module);
    for (int id : s.switchesOff) m->paramToCore(id, false);
    for (const auto& [id, value] : s.knobs) m->paramToCore(id, value);
    m->prepare();
    return m;
}

const int kGoldenPoints = 48;

std::string goldenPath() { return std::string(VLX_FIXTURES_DIR) + "/Vorlance/lumenemberon/golden.txt"; }

template <typename T, int k>
std::vector<double> goldenRender(const Setting& s) {
    Owner<T, k> owner(48000);
    auto m = prepared(owner, s);
    const std::vector<double> out = render(*m, guitar(owner.rate(), 0.6));
    std::vector<double> points;
    for (int i = 0; i < kGoldenPoints; ++i)
        points.push_back(out[size_t((0.1 + 0.5 * i / kGoldenPoints) * owner.rate())]);
    return points;
}

std::map<std::string, std::vector<double>> readGolden() {
    std::map<std::string, std::vector<double>> table;
    std::ifstream in(goldenPath());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        double v;
        while (fields >> v) table[key].push_back(v);
    }
    return table;
}

TEST(LumenEmberonSound, GoldenArrays) {
    std::vector<std::pair<std::string, std::vector<double>>> runs;
    for (const Setting& s : settings()) {
        const std::string key = std::string(s.module) + "/" + s.name;
        runs.push_back({key + "/realtime", goldenRender<float, 0>(s)});
        runs.push_back({key + "/mixdown", goldenRender<double, 1>(s)});
    }
    if (std::getenv("VLX_PRINT_GOLDEN")) {
        std::ofstream out(goldenPath());
        out << "# tests/Vorlance/lumenemberon/test_sound.cpp, VLX_PRINT_GOLDEN=1: " << kGoldenPoints
            << " output samples from 0.1 s to 0.6 s of the guitar test signal at 48 kHz\n";
        char number[32];
        for (const auto& [key, points] : runs) {
            out << key;
            for (double v : points) {
                std::snprintf(number, sizeof number, " %.9g", v);
                out << number;
            }
            out << "\n";
        }
        return;
    }
    const auto golden = readGolden();
    for (const auto& [key, points] : runs) {
        auto found = golden.find(key);
        ASSERT_NE(found, golden.end()) << key << " is missing from " << goldenPath();
        ASSERT_EQ(found->second.size(), points.size()) << key;
        const double scale = std::max(1e-6, peak(found->second));
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i], found->second[i], 1e-4 * scale) << key << " point " << i;
    }
}

// Amplitude of the output at frequency f over whole cycles after a warm-up.
struct Tone {
    std::vector<double> out;
    double rate;
    size_t from;
    double level(double f) const {
        double re = 0, im = 0;
        for (size_t i = from; i < out.size(); ++i) {
            const double p = 2 * M_PI * f * double(i) / rate;
            re += out[i] * std::cos(p);
            im += out[i] * std::sin(p);
        }
        return 2 * std::hypot(re, im) / double(out.size() - from);
    }
    double thd(double f) const {
        double h = 0;
        for (int n = 2; n <= 10 && n * f < rate / 2; ++n) h += std::pow(level(n * f), 2);
        return std::sqrt(h) / level(f);
    }
};

template <typename T, int k>
Tone tone(const Setting& s, double f, double amplitude) {
    Owner<T, k> owner(48000);
    auto m = prepared(owner, s);
    const double rate = owner.rate();
    std::vector<double> in(size_t(rate * 1.2));
    for (size_t i = 0; i < in.size(); ++i) in[i] = amplitude * std::sin(2 * M_PI * f * double(i) / rate);
    return {render(*m, in), rate, size_t(rate * 0.7)};
}

double dB(double x) { return 20 * std::log10(x); }

// THD at 400 Hz, amplitude 0.2; small-signal (0.01) gain at 1 kHz in dB; the
// response relative to 1 kHz: at most lowCut at 50 Hz, at most top at 12 kHz,
// and nowhere in the band more than peak above.
struct Bounds {
    double thdLow, thdHigh;
    double midLow, midHigh;
    double lowCut, top, peak;
};

template <typename T, int k>
double measure(const Setting& s, const Bounds& b) {
    const std::string name = std::string(s.module) + "/" + s.name + (k ? " mix-down" : " real-time");
    const double thd = tone<T, k>(s, 400, 0.2).thd(400);
    EXPECT_GE(thd, b.thdLow) << name;
    EXPECT_LE(thd, b.thdHigh) << name;
    std::map<int, double> response;
    for (int f : {50, 100, 400, 1000, 3000, 6000, 12000})
        response[f] = dB(tone<T, k>(s, f, 0.01).level(f) / 0.01);
    const double mid = response[1000];
    EXPECT_GE(mid, b.midLow) << name;
    EXPECT_LE(mid, b.midHigh) << name;
    EXPECT_LE(response[50] - mid, b.lowCut) << name;
    EXPECT_LE(response[12000] - mid, b.top) << name;
    for (const auto& [f, g] : response) EXPECT_LE(g - mid, b.peak) << f << " Hz, " << name;
    if (std::getenv("VLX_PRINT_MEASURES")) {
        std::printf("%s: THD %.4f", name.c_str(), thd);
        for (const auto& [f, g] : response) std::printf(" %d:%.2f", f, g);
        std::printf("\n");
    }
    return thd;
}

template <typename T, int k>
void distortionAndResponse() {
    const Bounds bounds[] = {
        {0.0, 0.02, -11, -4, -10, 11, 14},    // pre_ostrelLumen clean: the bright clean channel
        {0.25, 0.70, 36, 43, -17, -10, 4},    // pre_ostrelLumen lead
        {0.20, 0.50, 14, 20, 1, 5, 5},        // power_ostrelLumen default: 100 times into the driver
        {0.20, 0.50, 24, 30, 1, 5, 5},        // power_ostrelLumen hot
        {0.0, 0.01, -18, -11, -12, 5, 9},     // pre_ostrelEmberon clean
        {0.50, 1.30, -12, -5, -21, -32, 4},   // pre_ostrelEmberon lead: the gate and two more triodes
        {0.20, 0.50, 10.5, 17, 4, 5.5, 5.5},  // power_ostrelEmberon default
        {0.20, 0.50, 12, 18.5, 0.5, 3.5, 6},  // power_ostrelEmberon bright: presence up, resonance down
        {0.06, 0.20, 19, 26, -11, 14, 16},    // amp_ostrelLumen clean: the bright normal channel into the pair
        {0.25, 0.65, 25, 32, -18, -8, 4},     // amp_ostrelLumen lead
        {0.0, 0.04, 0, 8, 1, 24, 26},         // amp_ostrelEmberon clean: bright, scooped, resonance full
        {0.40, 0.95, 28, 35, -13, -16, 4},    // amp_ostrelEmberon lead
    };
    double thd[std::size(bounds)];
    for (size_t i = 0; i < settings().size(); ++i) thd[i] = measure<T, k>(settings()[i], bounds[i]);
    EXPECT_GT(thd[1], thd[0] * 20) << "the Lumen lead channel distorts, the clean one hardly";
    EXPECT_GT(thd[5], thd[4] * 20) << "the Emberon lead channel distorts, the clean one hardly";
    EXPECT_GT(thd[9], thd[8] * 2) << "the complete Lumen: lead over clean";
    EXPECT_GT(thd[11], thd[10] * 10) << "the complete Emberon: lead over clean";
    // 10 dB more output level is 10 dB more output, whatever the stage does.
    const Tone quiet = tone<T, k>(settings()[2], 1000, 0.01), loud = tone<T, k>(settings()[3], 1000, 0.01);
    EXPECT_NEAR(dB(loud.level(1000) / quiet.level(1000)), 10 * 20 / (8.656 * std::log(10.0)), 0.01);
    // Presence 9 lifts 6 kHz against 1 kHz; resonance 2 lowers 50 Hz.
    auto tilt = [](const Setting& s, double f) {
        return dB(tone<T, k>(s, f, 0.01).level(f) / tone<T, k>(s, 1000, 0.01).level(1000));
    };
    EXPECT_GT(tilt(settings()[7], 6000), tilt(settings()[6], 6000) + 0.3);
    EXPECT_LT(tilt(settings()[7], 50), tilt(settings()[6], 50) - 1);
}

TEST(LumenEmberonSound, DistortionAndFrequencyResponseRealTime) { distortionAndResponse<float, 0>(); }
TEST(LumenEmberonSound, DistortionAndFrequencyResponseMixDown) { distortionAndResponse<double, 1>(); }

// The mix-down engine renders the same sound as the real-time one, at its own rate.
TEST(LumenEmberonSound, BothEnginesAgree) {
    for (const Setting& s : settings()) {
        const Tone a = tone<float, 0>(s, 400, 0.05), b = tone<double, 1>(s, 400, 0.05);
        EXPECT_NEAR(dB(a.level(400)), dB(b.level(400)), 1.0) << s.module << "/" << s.name;
    }
}

}  // namespace

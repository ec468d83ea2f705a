// What the four halves do to a signal at two settings each, in both engines:
// golden arrays on a fixed guitar-like signal, THD and response against stated
// bounds, and the two engines against each other.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/lumenemberon/golden.txt;
// VLX_PRINT_MEASURES=1 prints what the bounds are checked against.
#include <cmath>

#include "tests/Vorlance/ModuleSound.h"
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

const auto kPrepared = [](auto& owner, const Setting& s) { return prepared(owner, s); };

TEST(LumenEmberonSound, GoldenArrays) {
    expectGuitarGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/lumenemberon/golden.txt",
                       "tests/Vorlance/lumenemberon/test_sound.cpp", settings(), kPrepared);
}

template <typename T, int k>
Tone tone(const Setting& s, double f, double amplitude) {
    return settingTone<T, k>(kPrepared, s, f, amplitude, 1.2, 0.7);
}

// Each setting against its bounds, the response up to 12 kHz.
template <typename T, int k>
void distortionAndResponse() {
    const SoundBounds bounds[] = {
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
    for (size_t i = 0; i < settings().size(); ++i)
        thd[i] =
            measureSetting<T, k>(kPrepared, settings()[i], bounds[i], {50, 100, 400, 1000, 3000, 6000, 12000}, 1.2, 0.7)
                .thd;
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

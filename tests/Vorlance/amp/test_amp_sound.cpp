// What the amplifiers do to a signal, at two knob settings each, in both engines:
// golden arrays on a fixed guitar-like signal, and THD and frequency response
// measured against stated bounds.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/amp/golden.txt from the same
// renders instead of comparing.
#include <cmath>
#include <iterator>

#include "tests/Vorlance/amp/AmpTestSupport.h"

using namespace amptest;
using namespace vlxmod;

namespace {

using Setting = KnobSetting;

const std::vector<Setting>& settings() {
    static const std::vector<Setting> list = {
        {"amp_01", "default", {}},
        {"amp_01", "hot", {{108, 10}, {124, 10}, {122, 1}, {123, 4}, {23, 8}, {248, 12}, {3, 7}}},
        {"amp_03", "clean", {}},
        {"amp_03", "drive", {{4, 0}, {106, 9}, {23, 7}, {247, 7}, {1, 4}}},
        {"amp_04", "clean", {}},
        {"amp_04", "drive", {{4, 0}, {106, 8}, {23, 7}, {246, 7}}},
        {"amp_05", "default", {}},
        {"amp_05", "hot", {{106, 9}, {23, 8}, {245, 7}}},
        {"amp_06", "default", {}},
        {"amp_06", "loud", {{106, 9}, {107, 8}, {247, 7}, {244, 3}}},
        {"amp_ostrelDrovan", "lead", {}},
        {"amp_ostrelDrovan", "lead-hot", {{106, 9}, {247, 8}, {261, 4}, {245, 3}}},
        {"amp_ostrelDrovan", "rhythm", {{180, 1}}},
        {"amp_ostrelDrovan", "rhythm-crunch", {{180, 1}, {181, 1}, {182, 1}, {107, 8}, {250, 6}}},
        {"pre_ostrelDrovan", "lead", {}},
        {"pre_ostrelDrovan", "rhythm", {{180, 1}, {107, 3}, {4, 0}}},
        {"power_ostrelDrovan", "default", {}},
        {"power_ostrelDrovan", "bright", {{247, 10}, {261, 2}, {248, 6}}},
        {"amp_ostrelDrovanplus", "lead", {}},
        {"amp_ostrelDrovanplus", "lead-soft", {{106, 2}, {23, 8}, {246, 7}}},
        {"amp_ostrelDrovanplus", "rhythm", {{180, 1}}},
        {"amp_ostrelDrovanplus", "rhythm-crunch", {{180, 1}, {182, 1}, {181, 1}, {106, 8}}},
    };
    return list;
}

template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> prepared(Owner<T, k>& owner, const Setting& s) {
    auto m = create(owner, s.module);
    setKnobs(owner, *m, s.knobs);
    m->prepare();
    return m;
}

const auto kPrepared = [](auto& owner, const Setting& s) { return prepared(owner, s); };

// ---- Golden arrays.

TEST(AmpSound, GoldenArrays) {
    expectGuitarGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/amp/golden.txt",
                       "tests/Vorlance/amp/test_amp_sound.cpp", settings(), kPrepared);
}

// ---- Measurements with sines, the response up to 16 kHz.

template <typename T, int k>
void distortionAndResponse() {
    const SoundBounds bounds[] = {
        {0.08, 0.35, 5, 13, -8, -20, 2},    // amp_01 default: a crunch with a mid hump
        {0.30, 0.80, 38, 48, -8, -40, 2},   // amp_01 hot
        {0.0, 0.02, -11, -2, -15, 14, 21},  // amp_03 clean: clean and bright
        {0.25, 0.70, 16, 26, -4, 0, 6},     // amp_03 drive
        {0.0, 0.02, -3, 7, 2, 15, 24},      // amp_04 clean: the treble path of the volume stage
        {0.50, 1.20, 20, 30, -12, 0, 12},   // amp_04 drive: the 321 Hz interstage high-pass
        {0.0, 0.03, 1, 11, 6, 12, 22},      // amp_05 default
        {0.12, 0.45, 18, 28, 8, 0, 11},     // amp_05 hot
        {0.03, 0.15, 6, 16, -4, 22, 30},    // amp_06 default: the input shelf lifts the top
        {0.20, 0.70, 16, 27, -5, 12, 19},   // amp_06 loud
        {0.5, 1.2, 16, 26, 0, -10, 8},      // amp_ostrelDrovan lead: saturated through six triodes
        {0.7, 1.5, 16, 26, 2, -6, 9},       // amp_ostrelDrovan lead, hot
        {0.03, 0.3, 2, 11, -5, -15, 7},     // amp_ostrelDrovan rhythm: the large-cap triode's bass cut
        {0.5, 1.2, 14, 24, 0, -8, 8},       // amp_ostrelDrovan rhythm, crunch and bright
        {0.5, 1.2, 14, 23, -3, -12, 9},     // pre_ostrelDrovan lead
        {0.005, 0.08, -5, 4, -8, -15, 8},   // pre_ostrelDrovan rhythm, high input, low gain
        {0.02, 0.15, 1, 8, 4, 6, 9},        // power_ostrelDrovan
        {0.02, 0.2, 9, 17, -2, 6, 8},       // power_ostrelDrovan, presence up and resonance down
        {0.25, 0.7, 22, 31, -8, -15, 4},    // amp_ostrelDrovanplus lead
        {0.25, 0.7, 21, 30, -20, -30, 3},   // amp_ostrelDrovanplus lead, soft: the gain pot's high pass
        {0.07, 0.35, 10, 18, -10, 6, 16},   // amp_ostrelDrovanplus rhythm
        {0.25, 0.7, 22, 31, -3, 3, 6},      // amp_ostrelDrovanplus rhythm, crunch and bright
    };
    double thd[std::size(bounds)];
    for (size_t i = 0; i < settings().size(); ++i)
        thd[i] = measureSetting<T, k>(kPrepared, settings()[i], bounds[i],
                                      {50, 100, 400, 1000, 3000, 6000, 12000, 16000}, 1.5, 1.0)
                     .thd;
    EXPECT_GT(thd[1], thd[0] * 1.5) << "more gain and drive distort more";
    EXPECT_GT(thd[3], thd[2] * 20) << "the drive path distorts, the clean path hardly";
    EXPECT_GT(thd[5], thd[4] * 20) << "amp_04: the clean switch keeps it clean";
    EXPECT_GT(thd[7], thd[6] * 10) << "amp_05: gain and drive distort";
    EXPECT_GT(thd[9], thd[8] * 3) << "amp_06: gain and presence distort";
    EXPECT_GT(thd[10], thd[12] * 5) << "amp_ostrelDrovan: the lead channel distorts more than the rhythm";
    EXPECT_GT(thd[13], thd[12] * 5) << "amp_ostrelDrovan: crunch and gain drive the rhythm channel";
    EXPECT_GT(thd[14], thd[15] * 20) << "pre_ostrelDrovan: lead against a low-gain rhythm";
}

TEST(AmpSound, DistortionAndFrequencyResponseRealTime) { distortionAndResponse<float, 0>(); }
TEST(AmpSound, DistortionAndFrequencyResponseMixDown) { distortionAndResponse<double, 1>(); }

}  // namespace

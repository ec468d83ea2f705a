// amp_07 .. amp_10 on a signal, in both engines: golden arrays at two settings
// each (amp_07 at three: its clean voicing takes other tubes), THD and response
// against bounds at the two, the feedback loop settling after a burst at every
// feedback amount and rate, and the mix-down twin against the real-time engine.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/amp/golden710.txt from the
// same renders instead of comparing.
#include <cmath>
#include <cstring>
#include <map>

#include "tests/Vorlance/amp/AmpTestSupport.h"

using namespace amptest;
using namespace vlxmod;

namespace {

using Setting = KnobSetting;

const std::vector<Setting>& settings() {
    static const std::vector<Setting> list = {
        {"amp_07", "modern", {}},
        {"amp_07", "red", {{183, 1}, {106, 8}, {23, 8}, {247, 7}}},
        {"amp_08", "guitar", {}},
        {"amp_08", "bass", {{4, 0}, {19, 1}, {106, 7}}},
        {"amp_09", "default", {}},
        {"amp_09", "tremolo", {{167, 6}, {166, 8}, {108, 6}, {107, 9}, {247, 4}}},
        {"amp_10", "default", {}},
        {"amp_10", "lead", {{106, 8}, {23, 8}, {199, 7}, {3, 7}}},
    };
    return list;
}

// The golden renders: those settings, and amp_07's clean voicing after its two,
// the only one that runs its clean tubes.
const std::vector<Setting>& goldenSettings() {
    static const std::vector<Setting> list = [] {
        std::vector<Setting> all = settings();
        all.insert(all.begin() + 2, Setting{"amp_07", "clean", {{181, 1}}});
        return all;
    }();
    return list;
}

// Prepared first, so that knobs acting on a selected channel find it selected.
template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> prepared(Owner<T, k>& owner, const Setting& s) {
    auto m = create(owner, s.module);
    m->prepare();
    setKnobs(owner, *m, s.knobs);
    m->prepare();
    return m;
}

const auto kPrepared = [](auto& owner, const Setting& s) { return prepared(owner, s); };

TEST(Amp710Sound, GoldenArrays) {
    const GoldenRuns runs = guitarRuns(goldenSettings(), kPrepared);
    for (const auto& [key, points] : runs) {
        EXPECT_TRUE(allFinite(points)) << key;
        EXPECT_GT(peak(points), 1e-4) << key << " is silent";
    }
    vlxtest::checkGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/amp/golden710.txt",
                         guitarHeader("tests/Vorlance/amp/test_amp_710_sound.cpp"), runs, 1e-4);
}

// ---- Measurements with sines: no bound at 50 Hz or at the top, but nowhere in
// 50 Hz .. 16 kHz more than peak above 1 kHz.

template <typename T, int k>
void distortionAndResponse() {
    const SoundBounds bounds[] = {
        {0.35, 0.75, 18, 24, kUnbounded, kUnbounded, 5},    // amp_07 Orange Modern: no feedback, a lead voicing
        {0.22, 0.50, 19, 25, kUnbounded, kUnbounded, 4},    // amp_07 Red Normal, hotter
        {0.0, 0.01, -5, 3, kUnbounded, kUnbounded, 41},     // amp_08 guitar: clean, the bright cap lifts the top
        {0.0, 0.01, 2, 9, kUnbounded, kUnbounded, 32},      // amp_08 bass, deep
        {0.13, 0.32, 4.5, 11, kUnbounded, kUnbounded, 18},  // amp_09 default: the brilliant channel at 10
        {0.22, 0.55, 6, 13, kUnbounded, kUnbounded, 3},     // amp_09 with tremolo and tone cut
        {0.20, 0.50, 5.5, 12, kUnbounded, kUnbounded, 15},  // amp_10 default
        {0.25, 0.60, 19, 25, kUnbounded, kUnbounded, 8},    // amp_10 lead
    };
    for (size_t i = 0; i < settings().size(); ++i)
        measureSetting<T, k>(kPrepared, settings()[i], bounds[i], {50, 100, 400, 1000, 3000, 6000, 12000, 16000}, 1.5,
                             1.0);
}

TEST(Amp710Sound, DistortionAndFrequencyResponseRealTime) { distortionAndResponse<float, 0>(); }
TEST(Amp710Sound, DistortionAndFrequencyResponseMixDown) { distortionAndResponse<double, 1>(); }


// ---- The feedback loop settles: silence within a second of a burst at no and
// nominal feedback; bounded at the feedback page's largest.

struct LoopCase {
    const char* module;
    int nfbOffset;  // -1: the module has no feedback amount
};

template <typename T, int k>
void settlesAfterBurst(const LoopCase& c, float hostRate, float nfb) {
    Owner<T, k> owner(hostRate);
    auto m = create(owner, c.module);
    if (c.nfbOffset >= 0) {
        std::vector<unsigned char> bytes = recordBytes(*m);
        std::memcpy(&bytes[size_t(c.nfbOffset)], &nfb, 4);
        m->OnSetPreset(reinterpret_cast<char*>(bytes.data()), int(bytes.size()));
    }
    m->prepare();
    const double rate = owner.rate();
    std::vector<double> in = guitar(rate, 0.2);
    for (double& x : in) x *= 4;
    in.resize(size_t(rate * 1.4), 0.0);
    const std::vector<double> out = render(*m, in);
    const std::string name = std::string(c.module) + " nfb " + std::to_string(nfb) + " at " +
                             std::to_string(int(hostRate)) + (k ? " mix-down" : " real-time");
    ASSERT_TRUE(allFinite(out)) << name;
    EXPECT_GT(peak(out), 1e-3) << name;
    const double tail = peak(out, size_t(rate * 1.2));
    if (nfb <= 1) {
        // What is left is the supply still recharging after the burst, 60 dB down.
        EXPECT_LT(tail, 1e-3) << name << ": still ringing a second after";
    } else {
        // Ten times the nominal feedback may sing, as the power amplifiers do: held
        // by the stages' saturation, never running away.
        EXPECT_LT(tail, 4.0) << name;
    }
}

TEST(Amp710Sound, FeedbackLoopSettlesAfterABurst) {
    const LoopCase cases[] = {{"amp_07", 2284}, {"amp_08", 1740}, {"amp_09", -1}, {"amp_10", 1400}};
    for (const LoopCase& c : cases)
        for (float rate : {44100.0f, 48000.0f, 96000.0f})
            for (float nfb : {0.0f, 1.0f, 10.0f}) {
                settlesAfterBurst<float, 0>(c, rate, nfb);
                if (rate == 48000.0f) settlesAfterBurst<double, 1>(c, rate, nfb);
                if (c.nfbOffset < 0) break;
            }
}

// ---- The mix-down twin at the real-time rate (a mix-down engine at a quarter of
// the host rate runs its modules at 48 kHz) follows the real-time instance to 1e-3
// on the guitar signal. At a three-hundredth of its level the single-precision
// rounding of plate voltages of some hundred volts is a larger share of the
// small plate signals: 1e-2 there.

TEST(Amp710Sound, MixDownTwinFollowsTheRealTimeModule) {
    for (const Setting& s : settings()) {
        for (auto [scale, within] : {std::pair<double, double>{0.003, 1e-2}, {1.0, 1e-3}}) {
            expectTwinFollows([&s](auto& owner) { return prepared(owner, s); }, scale, within,
                              std::string(s.module) + "/" + s.name);
        }
    }
}

}  // namespace

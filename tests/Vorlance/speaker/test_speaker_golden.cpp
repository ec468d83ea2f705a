// Golden arrays of the two cabinet modules on the guitar test signal, in both
// engines: a change to any stage on their roads shows here.
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/speaker/golden.txt.
#include <gtest/gtest.h>

#include "Vorlance/speaker/convolver.h"
#include "Vorlance/speaker/speaker_01.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/Vorlance/CabinetTestSupport.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/GoldenTable.h"

using namespace vlxmod;

namespace {

// Point i is taken at 0.05 + 0.25 * i / 48 s, so the last lies near 0.295 s, inside the 0.3 s that
// are rendered. Another count moves the points and changes the length of each run, so the stored
// table has to be printed again.
const int kPoints = 48;

// One row serves both engines. A function pointer names one instantiation of a template, so a
// setting carries a float setter and a double setter, and the two must come from the same
// template.
struct Setting {
    const char* key;
    const char* module;
    void (*setF)(qwxcModuleCore<float, 0>&);
    void (*setD)(qwxcModuleCore<double, 1>&);
};

template <typename T, int k>
void defaults(qwxcModuleCore<T, k>&) {}

template <typename T, int k>
void jazzTwoSpeakers(qwxcModuleCore<T, k>& m) {
    // A cast to a reference throws std::bad_cast when the module is of another class, so a row
    // that pairs this setter with the wrong module name fails instead of writing into a foreign
    // preset.
    auto& s = dynamic_cast<speaker_01<T, k>&>(m);
    s.preset.model.speakerModel = 7;
    s.preset.cabinet.speakerCount = 2;
    s.preset.miking.micModel = 8;
    s.preset.miking.coneOffset = 0.4f;
    s.preset.miking.angle = 1.0f;
    s.preset.miking.distance = 0.5f;
    s.paramToCore(VLX_PARAM_STRESS_A, 6.0f);
    s.paramToCore(VLX_PARAM_BASS_ADJUST, 4.0f);
}

template <typename T, int k>
void fourSpeakersNoMicrophone(qwxcModuleCore<T, k>& m) {
    auto& s = dynamic_cast<speaker_01<T, k>&>(m);
    s.preset.cabinet.speakerCount = 4;
    s.preset.cabinet.width = 0.76f;
    s.preset.miking.micOn = 0;
    s.paramToCore(VLX_PARAM_TREBLE_ADJUST, -6.0f);
}

template <typename T, int k>
void halfRateHighResolution(qwxcModuleCore<T, k>& m) {
    m.paramToCore(VLX_PARAM_FORCE_DOWNSAMPLING, true);
    m.paramToCore(VLX_PARAM_HIGH_RESOLUTION, true);
    m.paramToCore(VLX_PARAM_STRESS_B, 7.0f);
}

const Setting kSettings[] = {
    {"speaker_01/default", "speaker_01", &defaults<float, 0>, &defaults<double, 1>},
    {"speaker_01/jazz_two_speakers_ux87_off_axis", "speaker_01", &jazzTwoSpeakers<float, 0>,
     &jazzTwoSpeakers<double, 1>},
    {"speaker_01/four_speakers_no_microphone", "speaker_01", &fourSpeakersNoMicrophone<float, 0>,
     &fourSpeakersNoMicrophone<double, 1>},
    {"convolver/default", "convolver", &defaults<float, 0>, &defaults<double, 1>},
    {"convolver/half_rate_high_resolution", "convolver", &halfRateHighResolution<float, 0>,
     &halfRateHighResolution<double, 1>},
};

template <typename T, int k>
std::vector<double> goldenRender(const Setting& s, void (*set)(qwxcModuleCore<T, k>&)) {
    Owner<T, k> owner(48000);
    auto m = create(owner, s.module);
    set(*m);
    // The setter has written straight into the preset by now, so prepare() finds the whole setting
    // before the first sample is rendered.
    m->prepare();
    const std::vector<double> out = render(*m, guitar(owner.rate(), 0.3));
    std::vector<double> points;
    // The time becomes an index by cutting off the fraction: at 48 kHz point 0 is sample 2400 and
    // neighbours lie 250 samples apart.
    for (int i = 0; i < kPoints; ++i) points.push_back(out[size_t((0.05 + 0.25 * i / kPoints) * owner.rate())]);
    return points;
}

TEST(CabinetSound, GoldenArrays) {
    cabtest::ShippedFolder impulses;
    const wxString oldResources = g_resourceDirectory;
    g_resourceDirectory = cabtest::shippedData();
    std::vector<vlxtest::GoldenRun> runs;
    for (const Setting& s : kSettings) {
        runs.push_back({std::string(s.key) + "/realtime", goldenRender<float, 0>(s, s.setF)});
        runs.push_back({std::string(s.key) + "/mixdown", goldenRender<double, 1>(s, s.setD)});
    }
    // All renders are done here, so the folder can go back before the comparison reports anything.
    g_resourceDirectory = oldResources;
    vlxtest::checkGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/speaker/golden.txt",
                         "tests/Vorlance/speaker/test_speaker_golden.cpp, VLX_PRINT_GOLDEN=1: " +
                             std::to_string(kPoints) +
                             " output samples from 0.05 s to 0.3 s of the guitar test signal at 48 kHz",
                         runs, 1e-4);
}

}  // namespace

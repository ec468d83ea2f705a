// The modulation effects' output at their defaults and at one other setting, in
// both engines, against stored arrays.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/effect/modulation_golden.txt
// from the same renders instead of comparing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/GoldenTable.h"
#include "tests/Vorlance/ModuleHarness.h"

using namespace vlxmod;

namespace {

struct Setting {
    const char* module;
    const char* name;
    std::vector<std::pair<int, float>> knobs;
};

const Setting kSettings[] = {
    {"chorus", "default", {}},
    {"chorus", "deep", {{140, 8}, {141, 100}, {142, 9}, {143, 6}, {144, 9}, {146, 10}}},
    {"flanger", "default", {}},
    {"flanger", "jet", {{140, 2}, {142, 9}, {143, 7}, {144, 10}, {203, 80}, {113, -6}}},
    {"vibrato", "tube", {}},
    {"vibrato", "digital", {{185, 0}, {143, 6}, {144, 8}, {189, 4}}},
    {"fx_tremolo", "tube", {}},
    {"fx_tremolo", "choppy", {{185, 0}, {167, 8}, {166, 10}, {187, 6}, {188, 3}}},
};

const int kPoints = 48;

std::string goldenPath() { return std::string(VLX_FIXTURES_DIR) + "/Vorlance/effect/modulation_golden.txt"; }

// The same instants of time in both engines.
template <typename T, int k>
std::vector<double> goldenRender(const Setting& s) {
    Owner<T, k> owner(48000);
    auto m = create(owner, s.module);
    for (const auto& [id, value] : s.knobs) {
        if (id == 185)
            m->paramToCore(id, value != 0);
        else
            m->paramToCore(id, value);
    }
    m->prepare();
    const std::vector<double> out = render(*m, guitar(owner.rate(), 0.6));
    std::vector<double> points;
    for (int i = 0; i < kPoints; ++i) points.push_back(out[size_t((0.1 + 0.5 * i / kPoints) * owner.rate())]);
    return points;
}

TEST(ModulationSound, GoldenArrays) {
    std::vector<std::pair<std::string, std::vector<double>>> runs;
    for (const Setting& s : kSettings) {
        const std::string key = std::string(s.module) + "/" + s.name;
        runs.push_back({key + "/realtime", goldenRender<float, 0>(s)});
        runs.push_back({key + "/mixdown", goldenRender<double, 1>(s)});
    }
    std::ostringstream header;
    header << "tests/Vorlance/effect/test_modulation_golden.cpp, VLX_PRINT_GOLDEN=1: " << kPoints
           << " output samples from 0.1 s to 0.6 s of the guitar test signal at 48 kHz";
    vlxtest::checkGolden(goldenPath(), header.str(), runs, 1e-4);
}

}  // namespace

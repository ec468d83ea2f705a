// The modulation effects' output at their defaults and at one other setting, in
// both engines, against stored arrays.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/effect/modulation_golden.txt
// from the same renders instead of comparing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/Vorlance/ModuleSound.h"

using namespace vlxmod;

namespace {

using Setting = KnobSetting;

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

template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> prepared(Owner<T, k>& owner, const Setting& s) {
    auto m = create(owner, s.module);
    for (const auto& [id, value] : s.knobs) {
        if (id == 185)
            m->paramToCore(id, value != 0);
        else
            m->paramToCore(id, value);
    }
    m->prepare();
    return m;
}

TEST(ModulationSound, GoldenArrays) {
    expectGuitarGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/effect/modulation_golden.txt",
                       "tests/Vorlance/effect/test_modulation_golden.cpp", kSettings,
                       [](auto& owner, const Setting& s) { return prepared(owner, s); });
}

}  // namespace

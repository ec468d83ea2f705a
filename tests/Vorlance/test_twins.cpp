// Every registered module's mix-down instance against its real-time instance at
// the same rate (a mix-down engine at a quarter of the host rate runs its modules
// at 48 kHz), both at their defaults, on the guitar signal the goldens use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/Vorlance/ModuleHarness.h"

using namespace vlxmod;

namespace {

std::vector<std::string> modules() {
    std::vector<std::string> ids;
    for (const MODULE_CORE_INFO& e : registry())
        if (e.factoryF0 && e.factoryD1) ids.push_back(e.moduleId);
    return ids;
}

// The rms of the difference relative to the real-time output's, over the guitar
// signal's first 0.6 s at its full level.
double twinDifference(const std::string& id) {
    Owner<float, 0> real(48000);
    Owner<double, 1> twin(12000);
    EXPECT_EQ(twin.rate(), real.rate());
    auto a = create(real, id);
    auto b = create(twin, id);
    if (!a || !b) return INFINITY;
    a->prepare();
    b->prepare();
    const std::vector<double> in = guitar(real.rate(), 0.6);
    const std::vector<double> x = render(*a, in, 256, a->getCurrentProcessingChannels());
    const std::vector<double> y = render(*b, in, 256, b->getCurrentProcessingChannels());
    double e = 0, r = 0;
    for (size_t i = 0; i < x.size(); ++i) e += (x[i] - y[i]) * (x[i] - y[i]), r += x[i] * x[i];
    if (r == 0) return e == 0 ? 0 : INFINITY;
    return std::sqrt(e / r);
}

// The Drovan preamp's supply sags with its output stage's current, which carries the
// distorting cascade's rounding back into every stage's plate supply: 1.08e-3.
double allowedDifference(const std::string& id) { return id == "pre_ostrelDrovan" ? 1.2e-3 : 1e-3; }

class Twins : public testing::TestWithParam<std::string> {};

TEST_P(Twins, MixDownFollowsTheRealTimeModuleOnTheGuitarSignal) {
    const double d = twinDifference(GetParam());
    if (std::getenv("VLX_PRINT_MEASURES")) std::printf("%s twin difference %.3g\n", GetParam().c_str(), d);
    EXPECT_LE(d, allowedDifference(GetParam())) << GetParam();
}

std::string moduleName(const testing::TestParamInfo<std::string>& param) { return param.param; }

INSTANTIATE_TEST_SUITE_P(Registered, Twins, testing::ValuesIn(modules()), moduleName);

}  // namespace

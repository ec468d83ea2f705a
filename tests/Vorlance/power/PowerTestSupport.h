// The six power amplifiers for typed and table tests: their kinds over both
// engines and a prepared module of a kind by identifier.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Vorlance/power/power_01.h"
#include "Vorlance/power/power_02.h"
#include "Vorlance/power/power_03.h"
#include "Vorlance/power/power_04.h"
#include "Vorlance/power/power_05.h"
#include "Vorlance/power/power_06.h"
#include "tests/Vorlance/amp/AmpTestSupport.h"

namespace powertest {

inline const char* const kModules[] = {"power_01", "power_02", "power_03", "power_04", "power_05", "power_06"};

// Knob settings as (id, value); booleans go through the boolean entry.
using Knobs = std::vector<std::pair<int, float>>;

template <typename T, int k>
void turn(qwxcModuleCore<T, k>& m, const Knobs& knobs) {
    for (const auto& [id, value] : knobs) {
        if (id == VLX_PARAM_CLEAN_UNLISTED)
            m.paramToCore(id, value != 0);
        else
            m.paramToCore(id, value);
    }
}

template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> prepared(vlxmod::Owner<T, k>& owner, const std::string& id,
                                               const Knobs& knobs = {}) {
    auto m = vlxmod::create(owner, id);
    if (!m) return m;
    turn(*m, knobs);
    m->prepare();
    return m;
}

inline std::vector<double> sine(double rate, double seconds, double f, double amplitude) {
    return vlxmod::sineSamples(rate, size_t(rate * seconds), f, amplitude);
}

// Amplitude of frequency f in v from sample `from` on.
inline double level(const std::vector<double>& v, double rate, double f, size_t from) {
    return vlxmod::Tone{v, rate, from}.level(f);
}

inline double thd(const std::vector<double>& v, double rate, double f, size_t from) {
    return vlxmod::Tone{v, rate, from}.thd(f);
}

}  // namespace powertest

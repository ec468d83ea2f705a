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
    std::vector<double> x(size_t(rate * seconds));
    for (size_t i = 0; i < x.size(); ++i) x[i] = amplitude * std::sin(2 * M_PI * f * double(i) / rate);
    return x;
}

// Amplitude of frequency f in v from sample `from` on.
inline double level(const std::vector<double>& v, double rate, double f, size_t from) {
    double re = 0, im = 0;
    for (size_t i = from; i < v.size(); ++i) {
        const double p = 2 * M_PI * f * double(i) / rate;
        re += v[i] * std::cos(p);
        im += v[i] * std::sin(p);
    }
    return 2 * std::hypot(re, im) / double(v.size() - from);
}

inline double thd(const std::vector<double>& v, double rate, double f, size_t from) {
    double h = 0;
    for (int n = 2; n <= 10 && n * f < rate / 2; ++n) h += std::pow(level(v, rate, n * f, from), 2);
    return std::sqrt(h) / level(v, rate, f, from);
}

}  // namespace powertest

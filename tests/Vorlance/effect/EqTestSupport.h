// Shared by the equaliser and gate tests: a module of one kind in an engine of one
// precision, its impulse response and that response's value at one frequency.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/Vorlance/ModuleHarness.h"
#include "tests/filters/Response.h"

namespace eqtest {

template <template <typename, int> class M, typename T, int k>
struct Rig {
    Rig(const char* id, float hostRate) : owner(hostRate), core(vlxmod::create(owner, id)) {}
    M<T, k>& m() { return *static_cast<M<T, k>*>(core.get()); }
    double rate() { return double(m().getSampleRate()); }
    vlxmod::Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
};

template <typename T, int k>
std::vector<double> impulse(qwxcModuleCore<T, k>& m, int n, int channels = 1) {
    std::vector<double> x(size_t(n), 0.0);
    x[0] = 1.0;
    return vlxmod::render(m, x, 1024, channels);
}

inline vlxtest::cplx at(const std::vector<double>& h, double f, double fs) {
    vlxtest::cplx acc = 0.0;
    const double w = 2.0 * vlxtest::kPi * f / fs;
    for (size_t n = 0; n < h.size(); ++n) acc += h[n] * std::polar(1.0, -w * double(n));
    return acc;
}

inline float readFloat(const std::vector<unsigned char>& b, size_t at) {
    float v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

inline int32_t readInt(const std::vector<unsigned char>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

}  // namespace eqtest

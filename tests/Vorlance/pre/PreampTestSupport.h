// What the preamp tests share: the record image against its table of fields, test
// signals, prepared modules with knob settings, and tone measurements.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/Vorlance/amp/AmpTestSupport.h"

namespace pretest {

using namespace amptest;
using namespace vlxmod;

// What a reset writes: embedded records written whole (tube templates, cleared
// filters) as byte ranges [from, to), and single words with their values.
struct ImageSpec {
    int size;
    std::vector<std::pair<int, int>> blocks;
    std::vector<Field> fields;
};

inline bool written(const ImageSpec& s, int byte) {
    for (const auto& [from, to] : s.blocks)
        if (byte >= from && byte < to) return true;
    for (const Field& f : s.fields)
        if (byte >= f.offset && byte < f.offset + 4) return true;
    return false;
}

// A fresh record holds the table's values and zero elsewhere; a record filled with
// 0xA5 and reset holds them again and keeps 0xA5 wherever no default is written;
// a preparation changes no byte.
template <typename T, int k>
void expectImage(qwxcModuleCore<T, k>& m, const ImageSpec& s) {
    const std::vector<unsigned char> fresh = recordBytes(m);
    ASSERT_EQ(int(fresh.size()), s.size);
    expectFields(fresh, s.fields);
    for (int i = 0; i < s.size; ++i)
        if (!written(s, i)) {
            EXPECT_EQ(fresh[size_t(i)], 0) << "byte " << i;
        }

    std::vector<char> fill(size_t(s.size), char(0xA5));
    ASSERT_EQ(m.OnSetPreset(fill.data(), s.size), 1);
    m.resetPreset();
    const std::vector<unsigned char> reset = recordBytes(m);
    expectFields(reset, s.fields);
    for (int i = 0; i < s.size; ++i) {
        if (!written(s, i))
            EXPECT_EQ(reset[size_t(i)], 0xA5) << "byte " << i << " is written by no default";
        else
            EXPECT_EQ(reset[size_t(i)], fresh[size_t(i)]) << "byte " << i;
    }
    m.prepare();
    EXPECT_EQ(recordBytes(m), reset);
}

// ---- Signals.

inline std::vector<double> sine(double rate, double f, double amplitude, double seconds) {
    return sineSamples(rate, size_t(rate * seconds), f, amplitude);
}

inline std::vector<double> noise(double rate, double amplitude, double seconds, unsigned seed = 7) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-amplitude, amplitude);
    std::vector<double> x(size_t(rate * seconds));
    for (double& v : x) v = u(g);
    return x;
}

inline double dBFS(double dB) { return std::pow(10.0, dB / 20); }

// ---- Modules.

using Knobs = std::vector<std::pair<int, float>>;

// Knobs sent as a host would (bools through the bool entry), then one preparation.
template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> prepared(Owner<T, k>& owner, const std::string& id, const Knobs& knobs) {
    auto m = create(owner, id);
    if (!m) return m;
    setKnobs(owner, *m, knobs);
    m->prepare();
    return m;
}

// The output's level at f over the last `measure` seconds of a sine of that amplitude.
template <typename T, int k>
double levelAt(qwxcModuleCore<T, k>& m, double rate, double f, double amplitude, double seconds = 0.6,
               double measure = 0.5) {
    Tone t{render(m, sine(rate, f, amplitude, seconds)), rate, size_t((seconds - measure) * rate)};
    return t.level(f);
}

// The small-signal level at f: the response to a sine less the module's own
// settling from silence (two fresh modules alike), so that a stage's idle
// transient does not leak into the measurement.
template <typename T, int k>
double smallSignalLevel(Owner<T, k>& owner, const std::string& id, const Knobs& knobs, double f,
                        double amplitude = 1e-4, double seconds = 0.6, double measure = 0.5) {
    auto a = prepared(owner, id, knobs);
    auto b = prepared(owner, id, knobs);
    const double rate = owner.rate();
    const std::vector<double> x = sine(rate, f, amplitude, seconds);
    std::vector<double> y = render(*a, x);
    const std::vector<double> idle = render(*b, std::vector<double>(x.size(), 0.0));
    for (size_t i = 0; i < y.size(); ++i) y[i] -= idle[i];
    return Tone{y, rate, size_t((seconds - measure) * rate)}.level(f);
}

template <typename T, int k>
double thdAt(Owner<T, k>& owner, const std::string& id, const Knobs& knobs, double f, double amplitude) {
    auto m = prepared(owner, id, knobs);
    const double rate = owner.rate();
    Tone t{render(*m, sine(rate, f, amplitude, 0.6)), rate, size_t(0.1 * rate)};
    return t.thd(f);
}

// A float parameter as the module answers it.
template <typename M>
float answer(M& m, int id) {
    float v = -12345;
    EXPECT_EQ(m.paramFromCore(id, v), 1) << id;
    return v;
}

}  // namespace pretest

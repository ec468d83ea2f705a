// What a module does to a signal, the same way for every family: golden points of
// the guitar signal in both engines, a sine through a module and its level and THD,
// the response against stated bounds, and the mix-down twin against the real-time
// module.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/GoldenTable.h"

namespace vlxmod {

using vlxtest::GoldenRuns;

// Knob settings as (id, value); the engine's boolean parameters go through the
// boolean entry.
template <typename T, int k>
void setKnobs(Owner<T, k>& owner, qwxcModuleCore<T, k>& m, const std::vector<std::pair<int, float>>& knobs) {
    for (const auto& [id, value] : knobs) {
        if (owner.engine.getParamTypeInfo()[id].type == AUTO_PARAMETER_TYPE_BOOL) m.paramToCore(id, value != 0);
        else m.paramToCore(id, value);
    }
}

// A module at a knob setting, the knobs as (id, value).
struct KnobSetting {
    const char* module;
    const char* name;
    std::vector<std::pair<int, float>> knobs;
};

inline double dB(double x) { return 20 * std::log10(x); }

// count output samples from `from` seconds over `span` seconds: the same instants
// of time in both engines.
inline std::vector<double> goldenPoints(const std::vector<double>& out, double rate, int count, double from,
                                        double span) {
    std::vector<double> points;
    for (int i = 0; i < count; ++i) points.push_back(out[size_t((from + span * i / count) * rate)]);
    return points;
}

// The guitar signal's first 0.6 s through a prepared module, sampled from 0.1 s on:
// past the supply's charge-up.
template <typename T, int k>
std::vector<double> guitarPoints(Owner<T, k>& owner, qwxcModuleCore<T, k>& m, int count = 48) {
    return goldenPoints(render(m, guitar(owner.rate(), 0.6)), owner.rate(), count, 0.1, 0.5);
}

// The header line of a fixture of guitarRuns.
inline std::string guitarHeader(const std::string& source, int count = 48) {
    return source + ", VLX_PRINT_GOLDEN=1: " + std::to_string(count) +
           " output samples from 0.1 s to 0.6 s of the guitar test signal at 48 kHz";
}

template <typename T, int k, typename Setting, typename Prepare>
std::vector<double> guitarRun(const Setting& s, const Prepare& prepare, int count) {
    Owner<T, k> owner(48000);
    auto m = prepare(owner, s);
    return guitarPoints(owner, *m, count);
}

// Every setting ({module, name, ...}) in both engines at 48 kHz, keyed
// "<module>/<name>/realtime" and "<module>/<name>/mixdown"; prepare(owner, setting)
// makes the prepared module.
template <typename Settings, typename Prepare>
GoldenRuns guitarRuns(const Settings& settings, const Prepare& prepare, int count = 48) {
    GoldenRuns runs;
    for (const auto& s : settings) {
        const std::string key = std::string(s.module) + "/" + s.name;
        runs.push_back({key + "/realtime", guitarRun<float, 0>(s, prepare, count)});
        runs.push_back({key + "/mixdown", guitarRun<double, 1>(s, prepare, count)});
    }
    return runs;
}

// The settings' guitarRuns against the fixture at path, which `source` writes with
// VLX_PRINT_GOLDEN=1.
template <typename Settings, typename Prepare>
void expectGuitarGolden(const std::string& path, const std::string& source, const Settings& settings,
                        const Prepare& prepare) {
    vlxtest::checkGolden(path, guitarHeader(source), guitarRuns(settings, prepare), 1e-4);
}

// Amplitude of the output at frequency f over whole cycles after a warm-up.
struct Tone {
    std::vector<double> out;
    double rate;
    size_t from;
    double level(double f) const {
        double re = 0, im = 0;
        for (size_t i = from; i < out.size(); ++i) {
            const double p = 2 * M_PI * f * double(i) / rate;
            re += out[i] * std::cos(p);
            im += out[i] * std::sin(p);
        }
        return 2 * std::hypot(re, im) / double(out.size() - from);
    }
    double thd(double f) const {
        double h = 0;
        for (int n = 2; n <= 10 && n * f < rate / 2; ++n) h += std::pow(level(n * f), 2);
        return std::sqrt(h) / level(f);
    }
};

// n samples of a sine of `amplitude` at f Hz.
inline std::vector<double> sineSamples(double rate, size_t n, double f, double amplitude) {
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = amplitude * std::sin(2 * M_PI * f * double(i) / rate);
    return x;
}

// A sine of `amplitude` at f Hz for `seconds` through m, measured from `settle` seconds on.
template <typename T, int k>
Tone sineThrough(qwxcModuleCore<T, k>& m, double rate, double f, double amplitude, double seconds, double settle) {
    return {render(m, sineSamples(rate, size_t(rate * seconds), f, amplitude)), rate, size_t(rate * settle)};
}

// Stated per setting: THD at 400 Hz, amplitude 0.2; small-signal (0.01) gain at
// 1 kHz in dB; and the response relative to 1 kHz: at most lowCut at 50 Hz, at most
// top at the highest frequency measured, and nowhere in the band more than peak
// above. kUnbounded leaves a bound unchecked.
struct SoundBounds {
    double thdLow, thdHigh;
    double midLow, midHigh;
    double lowCut, top, peak;
};
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

struct Measured {
    double thd, mid;
};

// tone(f, amplitude) gives the setting's Tone. VLX_PRINT_MEASURES=1 prints what the
// bounds are checked against.
template <typename ToneOf>
Measured measureSound(const std::string& name, ToneOf tone, const SoundBounds& b,
                      std::initializer_list<int> frequencies) {
    const double thd = tone(400, 0.2).thd(400);
    EXPECT_GE(thd, b.thdLow) << name;
    EXPECT_LE(thd, b.thdHigh) << name;
    std::map<int, double> response;
    for (int f : frequencies) response[f] = dB(tone(f, 0.01).level(f) / 0.01);
    const double mid = response[1000];
    EXPECT_GE(mid, b.midLow) << name;
    EXPECT_LE(mid, b.midHigh) << name;
    if (b.lowCut != kUnbounded) {
        EXPECT_LE(response[50] - mid, b.lowCut) << name;
    }
    if (b.top != kUnbounded) {
        EXPECT_LE(response.rbegin()->second - mid, b.top) << name;
    }
    if (b.peak != kUnbounded) {
        for (const auto& [f, g] : response) EXPECT_LE(g - mid, b.peak) << f << " Hz, " << name;
    }
    if (std::getenv("VLX_PRINT_MEASURES")) {
        std::printf("%s: THD %.4f", name.c_str(), thd);
        for (const auto& [f, g] : response) std::printf(" %d:%.2f", f, g);
        std::printf("\n");
    }
    return {thd, mid};
}

// A sine through the setting's module, made by prepare(owner, setting) at 48 kHz.
template <typename T, int k, typename Setting, typename Prepare>
Tone settingTone(const Prepare& prepare, const Setting& s, double f, double amplitude, double seconds, double settle) {
    Owner<T, k> owner(48000);
    auto m = prepare(owner, s);
    return sineThrough(*m, owner.rate(), f, amplitude, seconds, settle);
}

// The setting against its bounds in one engine, with sines of `seconds` measured
// from `settle` seconds on.
template <typename T, int k, typename Setting, typename Prepare>
Measured measureSetting(const Prepare& prepare, const Setting& s, const SoundBounds& b,
                        std::initializer_list<int> frequencies, double seconds, double settle) {
    return measureSound(
        std::string(s.module) + "/" + s.name + (k ? " mix-down" : " real-time"),
        [&](double f, double a) { return settingTone<T, k>(prepare, s, f, a, seconds, settle); }, b, frequencies);
}

// The mix-down twin at the real-time rate (a mix-down engine at a quarter of the
// host rate runs its modules at 48 kHz) and the real-time module, both made by
// prepare(owner), on the guitar signal at `scale` of its level: the rms of their
// difference relative to the real-time output's.
template <typename Prepare>
void expectTwinFollows(Prepare prepare, double scale, double within, const std::string& name) {
    Owner<float, 0> real(48000);
    Owner<double, 1> twin(12000);
    ASSERT_EQ(twin.rate(), real.rate());
    auto a = prepare(real);
    auto b = prepare(twin);
    std::vector<double> in = guitar(48000, 0.5);
    for (double& v : in) v *= scale;
    const std::vector<double> x = render(*a, in), y = render(*b, in);
    double e = 0, r = 0;
    for (size_t i = 0; i < x.size(); ++i) e += (x[i] - y[i]) * (x[i] - y[i]), r += x[i] * x[i];
    ASSERT_GT(r, 0) << name;
    EXPECT_LT(std::sqrt(e / r), within) << name << " at " << scale << " of the guitar level";
}

}  // namespace vlxmod

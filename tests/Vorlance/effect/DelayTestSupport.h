// Shared by the delay, reverb and stereo-effect tests: a module in an engine of
// one precision, stereo impulse responses, a response's value at one frequency,
// the analogue prototypes of the filter types, and an energy envelope in dB.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/Vorlance/ModuleHarness.h"
#include "tests/filters/Response.h"
#include "tests/support/GoldenTable.h"

namespace dlytest {

using vlxtest::cplx;

// internalRate: the rate the module runs at; the mix-down engine's host rate is a quarter of it.
template <template <typename, int> class M, typename T, int k>
struct Rig {
    Rig(const char* id, float internalRate) : owner(k == 1 ? internalRate / 4 : internalRate), core(vlxmod::create(owner, id)) {}
    M<T, k>& m() { return *static_cast<M<T, k>*>(core.get()); }
    double rate() { return double(core->getSampleRate()); }
    vlxmod::Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
};

// Both channels fed x; returns channel c's output.
template <typename T, int k>
std::vector<std::vector<double>> renderStereo(qwxcModuleCore<T, k>& m, const std::vector<double>& x, int channels = 2,
                                              int block = 256) {
    qwxSafeStorage<T> buffers[2];
    buffers[0].enlarge(block);
    buffers[1].enlarge(block);
    std::vector<std::vector<double>> out(2, std::vector<double>(x.size(), 0.0));
    for (size_t at = 0; at < x.size(); at += size_t(block)) {
        const int n = int(std::min(x.size() - at, size_t(block)));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i) buffers[c].data()[i] = T(x[at + size_t(i)]);
        m.processSamples(buffers, n, channels);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i) out[size_t(c)][at + size_t(i)] = double(buffers[c].data()[i]);
    }
    return out;
}

inline std::vector<double> unitImpulse(size_t n) {
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    return x;
}

// The DFT of h[from, to) at f, referred to sample `from`.
inline cplx at(const std::vector<double>& h, double f, double fs, size_t from = 0, size_t to = 0) {
    if (to == 0 || to > h.size()) to = h.size();
    cplx acc = 0.0;
    const double w = 2.0 * vlxtest::kPi * f / fs;
    for (size_t n = from; n < to; ++n) acc += h[n] * std::polar(1.0, -w * double(n - from));
    return acc;
}

// The filter types' prototypes: 1 peaking, 2 low shelf, 3 high shelf, 4 low pass, 5 high pass.
inline cplx filterProto(int type, double f0, double dB, double Q, double f, double fs) {
    f0 = std::min(f0, 0.49 * fs);
    const cplx s = vlxtest::bilinearS(f, fs, 2.0 * vlxtest::kPi * f0 / fs);
    const double A = std::pow(10.0, dB / 40.0);
    switch (type) {
        case 1: return vlxtest::proto::peaking(s, A, Q);
        case 2: return vlxtest::proto::lowShelf(s, A, std::min(std::max(Q, 0.5), 1.9));
        case 3: return vlxtest::proto::highShelf(s, A, std::min(std::max(Q, 0.5), 1.9));
        case 4: return vlxtest::proto::lowPass(s, Q);
        case 5: return vlxtest::proto::highPass(s, Q);
        default: return 1.0;
    }
}

// Energy of consecutive windows in dB (silence gives -400).
inline std::vector<double> envelopeDb(const std::vector<double>& y, size_t window) {
    std::vector<double> e;
    for (size_t at = 0; at + window <= y.size(); at += window) {
        double s = 0;
        for (size_t i = at; i < at + window; ++i) s += y[i] * y[i];
        e.push_back(s > 0 ? 10.0 * std::log10(s / double(window)) : -400.0);
    }
    return e;
}

// Least-squares slope of v[from, to) against its index.
inline double slope(const std::vector<double>& v, size_t from, size_t to) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(to - from);
    for (size_t i = from; i < to; ++i) {
        sx += double(i);
        sy += v[i];
        sxx += double(i) * double(i);
        sxy += double(i) * v[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

inline size_t firstAbove(const std::vector<double>& v, double threshold, size_t from = 0) {
    for (size_t i = from; i < v.size(); ++i)
        if (std::fabs(v[i]) > threshold) return i;
    return v.size();
}

// Each value in the form its id takes: integers and switches as such.
template <typename T, int k>
void send(qwxcModuleCore<T, k>& m, const std::vector<std::pair<int, float>>& knobs) {
    auto* shape = dynamic_cast<Vw_vlxModuleShape*>(&m);
    for (auto [id, v] : knobs) {
        const VLX_PARAM* row = shape ? shape->findParam(id) : nullptr;
        if (row && row->kind == VLX_KIND_INT)
            m.paramToCore(id, int(v));
        else if (row && row->kind == VLX_KIND_BOOL)
            m.paramToCore(id, v != 0);
        else
            m.paramToCore(id, v);
    }
}

// A module at one setting: its id, a name for the golden file, and knobs sent before
// preparing.
struct Setting {
    const char* module;
    const char* name;
    std::vector<std::pair<int, float>> knobs;
};

// Left and right samples at `points` instants from 0.1 s to 0.7 s of the guitar test
// signal, the module running at internalRate.
template <typename T, int k>
std::vector<double> settingRender(const Setting& s, float internalRate, size_t points) {
    vlxmod::Owner<T, k> owner(k == 1 ? internalRate / 4 : internalRate);
    auto m = vlxmod::create(owner, s.module);
    send(*m, s.knobs);
    m->prepare();
    const double fs = owner.rate();
    const auto out = renderStereo(*m, vlxmod::guitar(fs, 0.7));
    std::vector<double> picked;
    for (size_t i = 0; i < points; ++i)
        for (int c = 0; c < 2; ++c) picked.push_back(out[size_t(c)][size_t((0.1 + 0.6 * double(i) / double(points)) * fs)]);
    return picked;
}

// The golden runs of each setting: 24 instants, the real-time engine at 48 kHz and
// the mix-down engine at 192 kHz.
template <typename Settings>
vlxtest::GoldenRuns stereoRuns(const Settings& settings) {
    vlxtest::GoldenRuns runs;
    for (const Setting& s : settings) {
        const std::string key = std::string(s.module) + "/" + s.name;
        runs.push_back({key + "/realtime", settingRender<float, 0>(s, 48000, 24)});
        runs.push_back({key + "/mixdown", settingRender<double, 1>(s, 192000, 24)});
    }
    return runs;
}

// The header line of a fixture of stereoRuns, which `source` writes.
inline std::string stereoHeader(const std::string& source) {
    return source +
           ", VLX_PRINT_GOLDEN=1: 24 left and right samples from 0.1 s to 0.7 s of the guitar test signal, 48 kHz "
           "and the mix-down engine at 192 kHz";
}

// Both precisions of a setting at one running rate, 48 kHz: the largest difference
// over 200 instants and the double output's peak there.
struct PrecisionGap {
    double worst, peak;
};

inline PrecisionGap precisionGap(const Setting& s) {
    const std::vector<double> a = settingRender<float, 0>(s, 48000, 200);
    const std::vector<double> b = settingRender<double, 1>(s, 48000, 200);
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return {worst, vlxmod::peak(b)};
}

}  // namespace dlytest

// Drives product modules outside a chain: the product engine of each precision as
// owner, every registered module kind, a guitar-like test signal and a renderer.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Vorlance/VlxModule.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "Vorlance_lib/VlxRegistry.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxStorage/qwxSafeStorage.h"

namespace vlxmod {

// The engine of one precision at a host rate; the mix-down engine runs its
// modules at four times that rate.
template <typename T, int k>
struct Owner {
    explicit Owner(float hostRate) : engine(nullptr) { engine.setExternalSampleRate(hostRate); }
    float rate() { return engine.getInternalSampleRate(); }
    VlxNative_regular<T, k> engine;
};

inline const qwxModuleCoreList& registry() {
    static const qwxModuleCoreList list = [] {
        qwxModuleCoreList r;
        vlxLoadModuleRegistry(r);
        return r;
    }();
    return list;
}

inline const MODULE_CORE_INFO* entry(const std::string& id) {
    for (const MODULE_CORE_INFO& e : registry())
        if (id == e.moduleId) return &e;
    return nullptr;
}

inline auto factoryOf(const MODULE_CORE_INFO& e, qwxcGenericNative<float, 0>*) { return e.factoryF0; }
inline auto factoryOf(const MODULE_CORE_INFO& e, qwxcGenericNative<double, 1>*) { return e.factoryD1; }

// Created as the engine creates modules: its factory, then postCtor.
template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> create(Owner<T, k>& owner, const std::string& id) {
    const MODULE_CORE_INFO* e = entry(id);
    if (!e) return nullptr;
    qwxcGenericNative<T, k>* engine = &owner.engine;
    std::unique_ptr<qwxcModuleCore<T, k>> m(factoryOf(*e, engine)(engine));
    if (m) m->postCtor();
    return m;
}

template <typename T, int k>
std::vector<unsigned char> recordBytes(qwxcModuleCore<T, k>& m) {
    std::unique_ptr<char[]> copy(m.OnGetPreset());
    const int n = m.OnGetPresetSize();
    return std::vector<unsigned char>(copy.get(), copy.get() + n);
}

// Plucked notes (E2, A2, D3, G3, then an open chord) with decaying harmonics,
// peaks near 0.5: what a guitar's pickup gives an amplifier's input.
inline std::vector<double> guitar(double rate, double seconds) {
    const double notes[] = {82.41, 110.0, 146.83, 196.0};
    const int n = int(rate * seconds);
    std::vector<double> x(size_t(n), 0.0);
    const double noteLength = seconds / 5;
    for (int note = 0; note < 5; ++note) {
        const int start = int(note * noteLength * rate);
        for (int s = 0; s < 4; ++s) {
            if (note < 4 && s != note) continue;
            const double f = notes[s];
            for (int i = start; i < n; ++i) {
                const double t = (i - start) / rate;
                double v = 0;
                for (int h = 1; h <= 8 && h * f < rate * 0.45; ++h)
                    v += std::exp(-t * (2.0 + 0.9 * h)) * std::sin(2 * M_PI * h * f * t + 0.7 * h) / h;
                x[size_t(i)] += 0.22 * v * (1 - std::exp(-t * 2000));
            }
        }
    }
    return x;
}

// Runs one channel (or the same signal on both) through the module in blocks.
template <typename T, int k>
std::vector<double> render(qwxcModuleCore<T, k>& m, const std::vector<double>& in, int block = 256,
                           int channels = 1) {
    qwxSafeStorage<T> buffers[2];
    buffers[0].enlarge(block);
    buffers[1].enlarge(block);
    std::vector<double> out(in.size());
    for (size_t at = 0; at < in.size(); at += size_t(block)) {
        const int n = int(std::min(in.size() - at, size_t(block)));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i) buffers[c].data()[i] = T(in[at + size_t(i)]);
        m.processSamples(buffers, n, channels);
        for (int i = 0; i < n; ++i) out[at + size_t(i)] = double(buffers[0].data()[i]);
    }
    return out;
}

inline double peak(const std::vector<double>& v, size_t from = 0) {
    double p = 0;
    for (size_t i = from; i < v.size(); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

inline bool allFinite(const std::vector<double>& v) {
    for (double x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

}  // namespace vlxmod

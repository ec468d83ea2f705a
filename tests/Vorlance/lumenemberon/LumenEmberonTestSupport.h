// The four Lumen and Emberon halves over both engines: typed access, byte images,
// and a tiny spring impulse written into a scratch data folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Vorlance/amp/amp_ostrelEmberon.h"
#include "Vorlance/amp/amp_ostrelLumen.h"
#include "Vorlance/amp/pre_ostrelEmberon.h"
#include "Vorlance/amp/pre_ostrelLumen.h"
#include "Vorlance/power/power_ostrelEmberon.h"
#include "Vorlance/power/power_ostrelLumen.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/TestSupport.h"

namespace letest {

using namespace vlxmod;

inline float f32(const std::vector<unsigned char>& b, size_t at) {
    float f;
    uint32_t u = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    std::memcpy(&f, &u, 4);
    return f;
}

inline int32_t i32(const std::vector<unsigned char>& b, size_t at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// A module of a kind made by the registry, seen as its class.
template <template <typename, int> class M, typename T, int k>
struct Made {
    explicit Made(const char* id, float rate = 48000) : owner(rate), core(create(owner, id)) {
        module = dynamic_cast<M<T, k>*>(core.get());
    }
    M<T, k>* operator->() { return module; }
    Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
    M<T, k>* module = nullptr;
};

// A data folder of the test's own whose reverbs/Amps/tiny.wav is a short decaying
// impulse (16-bit PCM, 48 kHz): three taps 10 ms apart.
class ScratchReverbs {
public:
    ScratchReverbs() : old(g_sharedDirectory) {
        g_sharedDirectory = wxString::FromUTF8(dir.path());
        vlxtest::run("mkdir -p '" + dir.path() + "/reverbs/Amps'");
        std::vector<int16_t> s(2400, 0);
        s[0] = 20000;
        s[480] = -12000;
        s[960] = 6000;
        std::vector<unsigned char> b;
        auto put32 = [&b](uint32_t v) {
            for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        };
        auto put16 = [&b](uint16_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        const uint32_t data = uint32_t(s.size() * 2);
        b.insert(b.end(), {'R', 'I', 'F', 'F'});
        put32(36 + data);
        b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        put32(16);
        put16(1);
        put16(1);
        put32(48000);
        put32(96000);
        put16(2);
        put16(16);
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        put32(data);
        for (int16_t v : s) put16(uint16_t(v));
        vlxtest::writeBytes(dir.path() + "/reverbs/Amps/tiny.wav", b);
    }
    ~ScratchReverbs() { g_sharedDirectory = old; }

    vlxtest::TempDir dir{true};
    wxString old;
};

inline void setName(FFT_CONVOLVER_SET& r, const char* name) {
    std::memset(r.fileName, 0, sizeof r.fileName);
    std::strncpy(r.fileName, name, sizeof r.fileName - 1);
}

// A fixed test signal: a decaying 220 Hz pluck.
inline std::vector<double> pluck(double rate, double seconds, double amplitude = 0.3) {
    std::vector<double> v(size_t(rate * seconds));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / rate;
        v[i] = amplitude * std::exp(-3 * t) * (std::sin(2 * M_PI * 220 * t) + 0.3 * std::sin(2 * M_PI * 660 * t));
    }
    return v;
}

}  // namespace letest

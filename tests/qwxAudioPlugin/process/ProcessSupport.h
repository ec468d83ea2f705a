// A bare engine with its block state in reach, a module that records what reaches
// it and scales it, a log capture, and helpers that run blocks through the entry
// or straight through the chain.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <wx/log.h>

#include "qwxAudioPlugin/qwxSplitters.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxMessage/qwxLog.h"
#include "tests/support/BareEngine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace proc {

using Capture = vlxtest::LogRecorder;

template <typename T, int k>
class Engine : public vlxtest::BareEngine<T, k> {
    using Base = qwxcGenericNative<T, k>;

public:
    using Sample = T;
    static constexpr int K = k;
    static constexpr int factor = k == 1 ? 4 : 1;  // internal samples per host sample



    using Base::channelBuffers;
    using Base::channelCount;
    using Base::dacLevel;
    using Base::denormalNoise;
    using Base::inputFadeLevel;
    using Base::inputGain;
    using Base::inputGainDb;
    using Base::inputLevel;
    using Base::limiterGain;
    using Base::limitingIndicator;
    using Base::moduleRegistry;
    using Base::outputGain;
    using Base::outputGainDb;
    using Base::outputLevel;
    using Base::outputRampLevel;
    using Base::releaseFactor;
    using Base::downsampleFilters;
    using Base::downsamplerAtRest;
    using Base::upsampleHistory;

    // No fade and no ramp, so blocks come out as the chain leaves them.
    void settle() {
        this->seenFadeRestarts = this->fadeRestarts.load();
        inputFadeLevel = T(1);
        outputRampLevel = T(1);
    }

    // Prepares the chain (modules only run while prepared) without the modules'
    // own fade-ins, which the module base's tests cover.
    void prepareAll() {
        this->prepareProcessing();
        for (qwxcModuleCore<T, k>* m : this->getModuleList()) {
            m->inputFadeArmed = false;
            m->outputFadeArmed = false;
        }
    }

    // Runs one block straight through the chain step, as the entry would after
    // its fades and noise; the block comes back in place.
    void inPlace(std::vector<T>& left, std::vector<T>* right) {
        const int n = int(left.size());
        channelBuffers[0].enlarge(n);
        channelBuffers[1].enlarge(n);
        channelCount = right ? 2 : 1;
        std::memcpy(channelBuffers[0].data(), left.data(), sizeof(T) * size_t(n));
        if (right) std::memcpy(channelBuffers[1].data(), right->data(), sizeof(T) * size_t(n));
        {
            wxCriticalSectionLocker lock(*this->getCriticalSectionGUI());
            this->OnProcessInPlace(n);
        }
        std::memcpy(left.data(), channelBuffers[0].data(), sizeof(T) * size_t(n));
        if (right) std::memcpy(right->data(), channelBuffers[1].data(), sizeof(T) * size_t(n));
    }

    // Whole host blocks through the non-interleaved entry.
    void run(std::vector<float>& left, std::vector<float>& right, int block) {
        const int n = int(left.size());
        for (int at = 0; at < n; at += block) {
            float* io[2] = {left.data() + at, right.data() + at};
            this->processReplacing32bit(io, io, std::min(block, n - at));
        }
    }
};

// Scales what it processes and keeps what reached it.
template <typename T, int k>
class Recorder : public qwxcModuleCore<T, k> {
public:
    explicit Recorder(qwxcGenericNative<T, k>* e, int channels = 2, double scale = 1.0, size_t keep = 0)
        : qwxcModuleCore<T, k>(e), gain(T(scale)) {
        preferred = channels;
        this->processingChannels = channels;
        // Module fades belong to the module base's own tests.
        this->inputFadeArmed = false;
        this->outputFadeArmed = false;
        seen[0].resize(keep);
        seen[1].resize(keep);
    }

    const char* getName() override { return "test_recorder"; }
    int getCategory() override { return 6; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }
    int OnSetPreset(char*, int) override { return 1; }
    int OnGetPresetSize() override { return 0; }
    char* OnGetPreset() override { return new char[1]; }
    int OnDefaultProcessingChannels() override { return preferred; }
    void OnPrepare() override {
        ++prepares;
        preparedRate = this->getSampleRate();
    }
    void OnUnprepare() override { ++unprepares; }

    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        ++calls;
        lastCount = count;
        lastChannels = channelCount;
        for (int c = 0; c < channelCount; ++c) {
            T* data = channels[c].data();
            const size_t kept = std::min(seen[c].size(), size_t(count));
            for (size_t i = 0; i < kept; ++i) seen[c][i] = data[i];
            for (int i = 0; i < count; ++i) data[i] *= gain;
        }
    }

    T gain;
    int preferred = 2;
    int calls = 0, lastCount = -1, lastChannels = -1, prepares = 0, unprepares = 0;
    float preparedRate = 0;
    std::vector<T> seen[2];
};

// Puts a module at the end of the chain (the chain owns and deletes it).
template <typename E, typename M>
M* append(E& engine, M* module) {
    engine.getModuleList().push_back(module);
    return module;
}

inline std::vector<float> sine(int n, double frequency, double rate, double amplitude) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = float(amplitude * std::sin(2 * M_PI * frequency * i / rate));
    return v;
}

// Magnitude of one frequency over a whole window (exact for a whole number of periods).
template <typename V>
double amplitudeAt(const V& x, size_t from, size_t length, double frequency, double rate) {
    double re = 0, im = 0;
    for (size_t i = 0; i < length; ++i) {
        const double w = 2 * M_PI * frequency * double(i) / rate;
        re += double(x[from + i]) * std::cos(w);
        im += double(x[from + i]) * std::sin(w);
    }
    return 2 * std::hypot(re, im) / double(length);
}

}  // namespace proc

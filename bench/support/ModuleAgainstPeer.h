// One registered module against a peer LV2 plug-in on the same signal in the same
// iterations (48 kHz, the real-time engine): the module's cost per sample as
// "ratio_to_<peer>", or, where the plug-in cannot be loaded, as a ratio to one
// biquad section per sample and channel ("ratio_to_biquad").
#pragma once

#include <algorithm>

#include "bench/support/PeerTiming.h"

namespace vlxbench {

// Set-up of the module before it is prepared (knobs away from their defaults).
using Setup = RealTimeModule::SetUp;

inline void moduleAgainstPeer(benchmark::State& state, const char* moduleId, const std::string& peerUri,
                              const std::string& peerName, int channels, const Setup& setup = nullptr) {
    const int block = int(state.range(0));
    DenormalMode flushed(true);
    RealTimeModule m(moduleId, [&](qwxcModuleCore<float, 0>& module) {
        module.setCurrentProcessingChannels(channels);
        if (setup) setup(module);
    });
    if (!m.module) {
        state.SkipWithError("module not registered");
        return;
    }
    Lv2Reference* peer = openPeer(peerUri, 1024, "one biquad");
    qwxcGenfilter<float, 0> biquad;
    biquad.setupEQ(kRate, 1000, 3, 0.7f);
    timeAgainst<float, 0>(
        state, block, *m.module, channels,
        [&](const float* x, float* out, int n) {
            if (peer) {
                peer->run(x, out, n);
            } else {
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i) out[i] = biquad.inline_process_2nd_denorm(x[i], c);
            }
        },
        peer ? "ratio_to_" + peerName : std::string("ratio_to_biquad"));
}

// The time a parameter change holds the engine lock (the module's own locked entry),
// against one processed block of the same size: "ratio_to_block".
inline void parameterLockTime(benchmark::State& state, const char* moduleId, int id,
                              const std::vector<float>& values, int channels) {
    const int block = int(state.range(0));
    RealTimeModule m(moduleId);
    if (!m.module) {
        state.SkipWithError("module not registered");
        return;
    }
    qwxSafeStorage<float> buffers[2];
    buffers[0].enlarge(block);
    buffers[1].enlarge(block);
    const std::vector<float>& in = guitarSignal();
    double changeNs = 0, blockNs = 0, worst = 0;
    size_t n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        m.module->paramToCore(id, values[n % values.size()]);
        auto t1 = Clock::now();
        for (int c = 0; c < channels; ++c) std::copy(in.begin(), in.begin() + block, buffers[c].data());
        m.module->processSamples(buffers, block, channels);
        benchmark::DoNotOptimize(buffers[0].data());
        auto t2 = Clock::now();
        changeNs += nanos(t0, t1);
        blockNs += nanos(t1, t2);
        worst = std::max(worst, nanos(t0, t1));
        ++n;
    }
    state.counters["change_ns"] = changeNs / double(state.iterations());
    state.counters["worst_change_ns"] = worst;
    state.counters["ratio_to_block"] = blockNs > 0 ? changeNs / blockNs : 0;
}

}  // namespace vlxbench

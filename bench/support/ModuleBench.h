// A module's cost per sample (48 kHz, one channel) as a ratio to a reference LV2
// plug-in run on the same signal in the same iterations ("ratio_to_<name>"), or
// to a chain of eight biquads where that plug-in cannot be loaded
// ("ratio_to_biquads"). The mix-down instance runs at four times the rate, four
// of its samples to each host sample. silenceAfterImpulse times blocks through
// 10 s of silence after an impulse, with denormals left on: a late block as slow
// as an early one shows no denormal build-up.
#pragma once

#include <algorithm>

#include "bench/support/PeerTiming.h"

namespace vlxbench {

// A reference plug-in: its URI and the name its counters carry.
struct Reference {
    const char* uri;
    const char* name;
};

constexpr int kReferenceBlock = 512;

// Blocks of `block` samples (state.range(0) when 0).
template <template <typename, int> class Module, typename T = float, int k = 0>
void moduleCost(benchmark::State& state, const Reference& reference, int block = 0) {
    if (block == 0) block = int(state.range(0));
    DenormalMode flushed(true);
    vlxmod::Owner<T, k> owner(kRate);
    Module<T, k> module(&owner.engine);
    module.postCtor();
    module.prepare();
    PeerOrBiquads peer(reference.uri, reference.name, kReferenceBlock);
    timeAgainstPeer<T, k>(state, block, module, peer);
}

// Block times through 10 s of silence after an impulse, denormals not flushed by
// the processor: the mean of the last second's blocks over the first second's
// ("late_to_early", flat at 1), and the late blocks against the reference.
template <template <typename, int> class Module>
void silenceAfterImpulse(benchmark::State& state, const Reference& reference) {
    const int block = int(state.range(0));
    DenormalMode unflushed(false);
    PeerOrBiquads peer(reference.uri, reference.name, kReferenceBlock);
    const int blocks = int(10 * kRate) / block, perSecond = int(kRate) / block;
    qwxSafeStorage<float> buffer[1];
    buffer[0].enlarge(block);
    std::vector<float> silence(static_cast<size_t>(block), 0.0f), refOut(static_cast<size_t>(block));
    double early = 0, late = 0, referenceNs = 0;
    for (auto _ : state) {
        vlxmod::Owner<float, 0> owner(kRate);
        Module<float, 0> module(&owner.engine);
        module.postCtor();
        module.prepare();
        for (int n = 0; n < blocks; ++n) {
            std::fill(buffer[0].data(), buffer[0].data() + block, 0.0f);
            if (n == 0) buffer[0].data()[0] = 1.0f;
            auto t0 = Clock::now();
            module.processSamples(buffer, block, 1);
            benchmark::DoNotOptimize(buffer[0].data());
            auto t1 = Clock::now();
            if (n >= 1 && n <= perSecond) early += nanos(t0, t1);
            if (n >= blocks - perSecond) {
                late += nanos(t0, t1);
                auto r0 = Clock::now();
                peer.run(silence.data(), refOut.data(), block);
                benchmark::DoNotOptimize(refOut.data());
                referenceNs += nanos(r0, Clock::now());
            }
        }
    }
    state.counters["late_to_early"] = early > 0 ? late / early : 0;
    state.counters[peer.counter("late_ratio_to_")] = referenceNs > 0 ? late / referenceNs : 0;
}

}  // namespace vlxbench

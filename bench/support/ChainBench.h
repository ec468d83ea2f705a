// A chain of modules in a whole engine on the guitar signal, both channels fed,
// reported as seconds of 48 kHz audio processed per second ("x_realtime"). The
// mix-down engine (double, 1) runs its four-fold rate changes as a host's would.
#pragma once

#include <string>
#include <vector>

#include "bench/support/PeerTiming.h"

namespace vlxbench {

// The modules into the owner's engine, which is then prepared; false (the run
// skipped) when one is not registered.
template <typename T, int k>
bool buildChain(benchmark::State& state, vlxmod::Owner<T, k>& owner, const std::vector<const char*>& ids) {
    for (const char* id : ids) {
        std::unique_ptr<qwxcModuleCore<T, k>> m = vlxmod::create(owner, id);
        if (!m) {
            state.SkipWithError((std::string(id) + " is not registered").c_str());
            return false;
        }
        owner.engine.getModuleList().push_back(m.release());
    }
    owner.engine.prepareProcessing();
    return true;
}

template <typename T, int k>
void runChain(benchmark::State& state, const std::vector<const char*>& ids, int block) {
    vlxmod::Owner<T, k> owner{float(kRate)};
    if (!buildChain(state, owner, ids)) return;
    const std::vector<float>& in = guitarSignal();
    std::vector<float> l(static_cast<size_t>(block)), r(static_cast<size_t>(block));
    size_t at = 0;
    DenormalMode flushed(true);
    for (auto _ : state) {
        if (at + size_t(block) > in.size()) at = 0;
        std::copy(in.begin() + long(at), in.begin() + long(at) + block, l.begin());
        std::copy(l.begin(), l.end(), r.begin());
        float* io[2] = {l.data(), r.data()};
        owner.engine.processReplacing32bit(io, io, block);
        benchmark::DoNotOptimize(l.data());
        at += size_t(block);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * block / kRate, benchmark::Counter::kIsRate);
}

}  // namespace vlxbench

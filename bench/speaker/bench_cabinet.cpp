// The cabinet module with its default impulse against guitarix's cabinet LV2
// plug-in, on the same signal in the same iterations: the real-time engine at
// 48 kHz and the mix-down engine at four times that (four of its samples to each
// host sample); goal: a ratio of at most 1. BM_AmpCabinet runs amp_01 and the
// cabinet in a whole engine (the mix-down engine with its rate changes) and
// reports seconds of 48 kHz audio processed per second ("x_realtime"). The
// impulses are read from the source tree's data/ folder; without the default
// impulse the run stops, since the cabinet would time its shelves alone.
#include <cstdio>
#include <vector>

#include "Vorlance/speaker/convolver.h"
#include "bench/support/ChainBench.h"
#include "bench/support/ModuleAgainstPeer.h"
#include "bench/support/ModulePeerBench.h"
#include "qwxFolders/qwxFolders.h"

namespace {

template <typename T, int k>
void BM_AmpCabinet(benchmark::State& state) {
    vlxbench::runChain<T, k>(state, {"amp_01", "convolver"}, int(state.range(0)));
}

const char* const kCabinet = "http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET";

void BM_convolver(benchmark::State& s) { vlxbench::moduleAgainstPeer(s, "convolver", kCabinet, "gx_cabinet", 1); }
// The filter-built cabinet (speaker model, break-up stage, box, microphone) against the same peer.
void BM_speaker_01(benchmark::State& s) { vlxbench::moduleAgainstPeer(s, "speaker_01", kCabinet, "gx_cabinet", 1); }
void BM_convolver_mixdown(benchmark::State& s) {
    vlxbench::runAgainstPeer<double, 1>(s, "convolver", kCabinet, "gx_cabinet");
}

// The cabinet's stages one by one on the same block, against the peer in the same
// iterations: the break-up stage, the taps of the default impulse and the whole
// module ("<stage>_to_gx_cabinet").
void BM_stages(benchmark::State& state) {
    const int block = int(state.range(0));
    vlxbench::DenormalMode flushed(true);
    vlxbench::RealTimeModule m("convolver");
    auto* cabinet = dynamic_cast<convolver<float, 0>*>(m.module.get());
    vlxbench::PeerOrBiquads peer(kCabinet, "gx_cabinet", vlxbench::kMaxPeerBlock);
    qwxSafeStorage<float> buffers[1];
    buffers[0].enlarge(block);
    std::vector<float> out(static_cast<size_t>(block));
    const float* in = vlxbench::guitarSignal().data();
    float* b = buffers[0].data();
    auto feed = [&](size_t at) { std::copy(in + at, in + at + block, b); };
    const std::array<double, 4> ns = vlxbench::timeInTurn(
        state, block,
        [&](size_t at) {
            peer.run(in + at, out.data(), block);
            benchmark::DoNotOptimize(out.data());
        },
        [&](size_t at) {
            feed(at);
            cabinet->dist.processBlock(b, block, 0);
            benchmark::DoNotOptimize(b);
        },
        [&](size_t at) {
            feed(at);
            cabinet->impulse->convolveTaps(b, block, 0);
            benchmark::DoNotOptimize(b);
        },
        [&](size_t at) { vlxbench::processBlock<float, 0>(*m.module, buffers, 1, at, block); });
    const double samples = double(state.iterations()) * block;
    state.counters["peer_ns_per_sample"] = ns[0] / samples;
    state.counters["breakup_to_" + peer.name] = ns[1] / ns[0];
    state.counters["taps_to_" + peer.name] = ns[2] / ns[0];
    state.counters["module_to_" + peer.name] = ns[3] / ns[0];
}

BENCHMARK(BM_convolver)->Arg(64)->Arg(256);
BENCHMARK(BM_speaker_01)->Arg(64)->Arg(256);
BENCHMARK(BM_stages)->Arg(256);
BENCHMARK(BM_convolver_mixdown)->Arg(256);
BENCHMARK_TEMPLATE(BM_AmpCabinet, float, 0)->Name("BM_AmpCabinet/realtime")->Arg(256);
BENCHMARK_TEMPLATE(BM_AmpCabinet, double, 1)->Name("BM_AmpCabinet/mixdown")->Arg(256);

// The taps of the default impulse at 48 kHz, 0 when it did not load.
int defaultTaps() {
    vlxbench::RealTimeModule m("convolver");
    auto* cabinet = dynamic_cast<convolver<float, 0>*>(m.module.get());
    return cabinet && cabinet->impulse ? cabinet->impulse->length : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The resource folder too: speaker_01 reads its speaker model from there, and
    // without it would run with every band off.
    g_sharedDirectory = g_resourceDirectory = VLX_SOURCE_DIR "/data";
    const int taps = defaultTaps();
    if (taps <= 0) {
        std::fprintf(stderr, "The default impulse did not load from %s/impulses\n", VLX_SOURCE_DIR "/data");
        return 1;
    }
    benchmark::AddCustomContext("default_impulse_taps", std::to_string(taps));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

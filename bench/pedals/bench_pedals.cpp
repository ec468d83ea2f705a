// Each drive pedal's cost per sample (48 kHz, one channel, blocks of 128 and 512)
// as a ratio to a reference run on the same signal in the same iterations: the
// distortions against guitarix's multi-band distortion ("ratio_to_gx_mbdistortion"),
// the treble booster against guitarix's booster ("ratio_to_gxbooster") and against
// four biquad sections ("ratio_to_four_biquads"). A plug-in that cannot be loaded
// is replaced by eight biquads ("ratio_to_biquads"). BM_GermaniumSwitch times one
// press of the diode overdrive's switch, which rebuilds its clipper's table under
// the engine lock, as a share of one 128-sample block's period
// ("share_of_block_period") and against processing that block.
#include "Vorlance/pedal/ped_guvnor.h"
#include "Vorlance/pedal/ped_screamer.h"
#include "Vorlance/pedal/ped_tkl01.h"
#include "Vorlance/pedal/ped_tkl03.h"
#include "Vorlance/pedal/ped_tkl04.h"
#include "Vorlance/pedal/treblebooster.h"
#include "bench/support/PeerTiming.h"

namespace {

using vlxbench::Clock;
using vlxbench::kRate;
using vlxbench::nanos;

const char* const kDistortion = "http://guitarix.sourceforge.net/plugins/gx_mbdistortion_#_mbdistortion_";
const char* const kBooster = "http://guitarix.sourceforge.net/plugins/gxbooster#booster";

template <template <typename, int> class Pedal>
void BM_Pedal(benchmark::State& state, const char* uri, const char* peer) {
    const int block = int(state.range(0));
    vlxbench::DenormalMode flushed(true);
    vlxmod::Owner<float, 0> owner(kRate);
    Pedal<float, 0> pedal(&owner.engine);
    pedal.postCtor();
    pedal.prepare();
    vlxbench::PeerOrBiquads reference(uri, peer, 512);
    vlxbench::BiquadSections<4> four(kRate, 300.0f);
    const bool booster = uri == kBooster;
    qwxSafeStorage<float> buffer[1];
    buffer[0].enlarge(block);
    std::vector<float> refOut(size_t(block), 0.0f);
    const float* in = vlxbench::guitarSignal().data();
    const std::array<double, 3> ns = vlxbench::timeInTurn(
        state, block,
        [&](size_t at) {
            reference.run(in + at, refOut.data(), block);
            benchmark::DoNotOptimize(refOut.data());
        },
        [&](size_t at) { vlxbench::processBlock<float, 0>(pedal, buffer, 1, at, block); },
        [&](size_t at) {
            if (booster) {
                four.run(in + at, refOut.data(), block);
                benchmark::DoNotOptimize(refOut.data());
            }
        });
    vlxbench::reportRatio(state, block, ns[1], ns[0], reference.counter("ratio_to_"));
    if (booster) state.counters["ratio_to_four_biquads"] = ns[2] > 0 ? ns[1] / ns[2] : 0;
}

void BM_GermaniumSwitch(benchmark::State& state) {
    const int block = 128;
    vlxmod::Owner<float, 0> owner(kRate);
    ped_screamer<float, 0> pedal(&owner.engine);
    pedal.postCtor();
    pedal.prepare();
    qwxSafeStorage<float> buffer[1];
    buffer[0].enlarge(block);
    const std::vector<float>& in = vlxbench::guitarSignal();
    double switchNs = 0, blockNs = 0;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        auto t0 = Clock::now();
        pedal.paramToCore(VLX_PARAM_GERMANIUM, on);  // takes the engine lock, as a panel's press does
        auto t1 = Clock::now();
        std::copy(in.begin(), in.begin() + block, buffer[0].data());
        pedal.processSamples(buffer, block, 1);
        benchmark::DoNotOptimize(buffer[0].data());
        auto t2 = Clock::now();
        switchNs += nanos(t0, t1);
        blockNs += nanos(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["switch_us"] = switchNs / n / 1000;
    state.counters["share_of_block_period"] = switchNs / n / (1e9 * block / kRate);
    state.counters["ratio_to_block_processing"] = blockNs > 0 ? switchNs / blockNs : 0;
}

#define VLX_PEDAL_BENCHMARK(pedal, uri, peer)                                        \
    void BM_##pedal(benchmark::State& state) { BM_Pedal<pedal>(state, uri, peer); } \
    BENCHMARK(BM_##pedal)->Arg(128)->Arg(512)

VLX_PEDAL_BENCHMARK(ped_tkl01, kDistortion, "gx_mbdistortion");
VLX_PEDAL_BENCHMARK(ped_tkl03, kDistortion, "gx_mbdistortion");
VLX_PEDAL_BENCHMARK(ped_tkl04, kDistortion, "gx_mbdistortion");
VLX_PEDAL_BENCHMARK(ped_guvnor, kDistortion, "gx_mbdistortion");
VLX_PEDAL_BENCHMARK(ped_screamer, kDistortion, "gx_mbdistortion");
VLX_PEDAL_BENCHMARK(treblebooster, kBooster, "gxbooster");
BENCHMARK(BM_GermaniumSwitch);

}  // namespace

BENCHMARK_MAIN();

// Each drive pedal's cost per sample (48 kHz, one channel, blocks of 128 and 512)
// as a ratio to a reference run on the same signal in the same iterations: the
// distortions against guitarix's multi-band distortion ("ratio_to_gx_mbdistortion"),
// the treble booster against guitarix's booster ("ratio_to_gxbooster") and against
// four biquad sections ("ratio_to_four_biquads"). A plug-in that cannot be loaded
// is replaced by eight biquads ("ratio_to_biquads"). BM_GermaniumSwitch times one
// press of the diode overdrive's switch, which rebuilds its clipper's table under
// the engine lock, as a share of one 128-sample block's period
// ("share_of_block_period") and against processing that block.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Vorlance/pedal/ped_guvnor.h"
#include "Vorlance/pedal/ped_screamer.h"
#include "Vorlance/pedal/ped_tkl01.h"
#include "Vorlance/pedal/ped_tkl03.h"
#include "Vorlance/pedal/ped_tkl04.h"
#include "Vorlance/pedal/treblebooster.h"
#include "bench/support/Lv2Reference.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace {

typedef std::chrono::steady_clock Clock;
constexpr float kRate = 48000;

double nanos(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); }

const std::vector<float>& signal() {
    static const std::vector<float> s = [] {
        const std::vector<double> g = vlxmod::guitar(kRate, 2.0);
        return std::vector<float>(g.begin(), g.end());
    }();
    return s;
}

template <int N>
struct BiquadChain {
    qwxcGenfilter<float, 0> f[N];
    BiquadChain() {
        for (int i = 0; i < N; ++i) f[i].setupEQ(kRate, 300.0f * float(i + 1), 3, 0.7f);
    }
    void run(const float* in, float* out, int n) {
        for (int i = 0; i < n; ++i) {
            float x = in[i];
            for (auto& s : f) x = s.inline_process_2nd_denorm(x, 0);
            out[i] = x;
        }
    }
};

// A plug-in opened once per URI, or null with a note when it cannot be loaded.
Lv2Reference* plugin(const char* uri) {
    static std::map<std::string, Lv2Reference*> open;
    auto found = open.find(uri);
    if (found != open.end()) return found->second;
    auto* p = new Lv2Reference;
    if (!p->open(uri, 512, kRate, signal().data())) {
        std::fprintf(stderr, "%s could not be loaded: ratios are to eight biquads\n", uri);
        delete p;
        p = nullptr;
    }
    return open[uri] = p;
}

const char* const kDistortion = "http://guitarix.sourceforge.net/plugins/gx_mbdistortion_#_mbdistortion_";
const char* const kBooster = "http://guitarix.sourceforge.net/plugins/gxbooster#booster";

template <template <typename, int> class Pedal>
void BM_Pedal(benchmark::State& state, const char* uri, const char* peer) {
    const int block = int(state.range(0));
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);  // denormals flushed, as on the audio thread
    vlxmod::Owner<float, 0> owner(kRate);
    Pedal<float, 0> pedal(&owner.engine);
    pedal.postCtor();
    pedal.prepare();
    Lv2Reference* reference = plugin(uri);
    BiquadChain<8> eight;
    BiquadChain<4> four;
    const bool booster = uri == kBooster;
    qwxSafeStorage<float> buffer[1];
    buffer[0].enlarge(block);
    std::vector<float> refOut(size_t(block), 0.0f);
    const std::vector<float>& in = signal();
    size_t at = 0;
    double pedalNs = 0, refNs = 0, fourNs = 0;
    for (auto _ : state) {
        if (at + size_t(block) > in.size()) at = 0;
        const float* x = in.data() + at;
        auto t0 = Clock::now();
        if (reference)
            reference->run(x, refOut.data(), block);
        else
            eight.run(x, refOut.data(), block);
        benchmark::DoNotOptimize(refOut.data());
        auto t1 = Clock::now();
        std::copy(x, x + block, buffer[0].data());
        pedal.processSamples(buffer, block, 1);
        benchmark::DoNotOptimize(buffer[0].data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        if (booster) {
            four.run(x, refOut.data(), block);
            benchmark::DoNotOptimize(refOut.data());
        }
        auto t3 = Clock::now();
        refNs += nanos(t0, t1);
        pedalNs += nanos(t1, t2);
        fourNs += nanos(t2, t3);
        at += size_t(block);
    }
    const double samples = double(state.iterations()) * block;
    state.counters["ns_per_sample"] = pedalNs / samples;
    state.counters[reference ? std::string("ratio_to_") + peer : std::string("ratio_to_biquads")] =
        refNs > 0 ? pedalNs / refNs : 0;
    if (booster) state.counters["ratio_to_four_biquads"] = fourNs > 0 ? pedalNs / fourNs : 0;
    state.SetItemsProcessed(int64_t(samples));
    _mm_setcsr(csr);
}

void BM_GermaniumSwitch(benchmark::State& state) {
    const int block = 128;
    vlxmod::Owner<float, 0> owner(kRate);
    ped_screamer<float, 0> pedal(&owner.engine);
    pedal.postCtor();
    pedal.prepare();
    qwxSafeStorage<float> buffer[1];
    buffer[0].enlarge(block);
    const std::vector<float>& in = signal();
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

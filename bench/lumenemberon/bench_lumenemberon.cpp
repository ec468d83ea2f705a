// Each Lumen and Emberon module's cost per host sample (48 kHz, one channel,
// blocks of 128 and 512) as a ratio to a reference timed in the same iterations:
// guitarix's mono amp LV2 plug-in ("ratio_to_guitarix"), or eight biquads where
// it cannot be loaded ("ratio_to_biquads"). The modules with a spring run with it
// off and at full level; at full level "reverb_ratio_to_convolver" is the
// spring's share of the module's time over the convolver alone with the same
// impulse, and "spring_ratio_to_guitarix" that convolver's own cost over the
// peer's. "/mixdown" is the double instance at four times the rate; "pre+power"
// runs the two halves of a family one after the other beside its complete amp.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/PeerTiming.h"
#include "qwxConvolver/qwxcFFTConvolver.h"
#include "qwxFolders/qwxFolders.h"

namespace {

using vlxbench::kRate;

const char* const kGuitarix = "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX";

// One chain of modules in one engine, prepared, with the spring at full level or off.
template <typename T, int k>
struct Chain {
    Chain(const std::vector<const char*>& ids, bool reverb) : owner(kRate) {
        g_sharedDirectory = VLX_SOURCE_DIR "/data";
        for (const char* id : ids) {
            modules.push_back(vlxmod::create(owner, id));
            modules.back()->paramToCore(162, reverb ? 100.0f : 0.0f);
            modules.back()->prepare();
        }
    }
    void run(qwxSafeStorage<T>* b, int n) {
        for (auto& m : modules) m->processSamples(b, n, 1);
    }
    vlxmod::Owner<T, k> owner;
    std::vector<std::unique_ptr<qwxcModuleCore<T, k>>> modules;
};

// The convolver alone, fed per sample as the modules feed their spring.
struct SpringAlone {
    SpringAlone() {
        FFT_CONVOLVER_SET s;
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        std::strcpy(s.fileName, "Amps/Lumen spring.ewav");
        s.relative = true;
        s.halfRate = true;
        s.wetLin10 = 10.0f;
        conv.reset(Vw_fftconv<float, 0>::createReverb(9));
        conv->setup(kRate, &s, VLX_SOURCE_DIR "/data/reverbs/");
        conv->active = true;
    }
    float run(const float* in, int n) {
        float sum = 0;
        for (int i = 0; i < n; ++i) sum += conv->processWet(0.0425f * in[i], 0, 1);
        return sum;
    }
    std::unique_ptr<Vw_fftconv<float, 0>> conv;
};

template <typename T, int k>
void run(benchmark::State& state, const std::vector<const char*>& ids, bool withReverb) {
    const int block = int(state.range(0));
    constexpr int over = k ? 4 : 1;
    vlxbench::DenormalMode flushed(true);
    Chain<T, k> on(ids, true), off(ids, false);
    SpringAlone spring;
    static const std::vector<float> silence(size_t(kRate), 0.0f);  // the peer's warm-up
    vlxbench::PeerOrBiquads peer(kGuitarix, "guitarix", 512, silence.data());
    qwxSafeStorage<T> buffer[1];
    buffer[0].enlarge(block * over);
    std::vector<float> out(static_cast<size_t>(block));
    const float* in = vlxbench::guitarSignal().data();
    if (k != 0) vlxbench::oversampledSignal();  // made before anything is timed
    // The third stage only feeds the buffer again: its time is not counted.
    const std::array<double, 5> ns = vlxbench::timeInTurn(
        state, block,
        [&](size_t at) {
            peer.run(in + at, out.data(), block);
            benchmark::DoNotOptimize(out.data());
        },
        [&](size_t at) {
            vlxbench::feedBlock<T, k>(buffer, 1, at, block);
            off.run(buffer, block * over);
            benchmark::DoNotOptimize(buffer[0].data());
        },
        [&](size_t at) {
            if (withReverb) vlxbench::feedBlock<T, k>(buffer, 1, at, block);
        },
        [&](size_t) {
            if (withReverb) {
                on.run(buffer, block * over);
                benchmark::DoNotOptimize(buffer[0].data());
            }
        },
        [&](size_t at) {
            if (withReverb) benchmark::DoNotOptimize(spring.run(in + at, block));
        });
    const double refNs = ns[0], offNs = ns[1], onNs = ns[3], springNs = ns[4];
    const double samples = double(state.iterations()) * block;
    state.counters["ns_per_sample"] = offNs / samples;
    state.counters[peer.counter("ratio_to_")] = refNs > 0 ? offNs / refNs : 0;
    if (withReverb) {
        state.counters[peer.counter("reverb_on_ratio_to_")] = refNs > 0 ? onNs / refNs : 0;
        if (k == 0) {
            state.counters["reverb_ratio_to_convolver"] = springNs > 0 ? (onNs - offNs) / springNs : 0;
            state.counters[peer.counter("spring_ratio_to_")] = refNs > 0 ? springNs / refNs : 0;
        }
    }
    state.SetItemsProcessed(int64_t(samples));
}

#define VLX_BENCH(name, reverb, ...)                                                                  \
    void BM_##name(benchmark::State& s) { run<float, 0>(s, {__VA_ARGS__}, reverb); }                  \
    void BM_##name##_mixdown(benchmark::State& s) { run<double, 1>(s, {__VA_ARGS__}, reverb); }        \
    BENCHMARK(BM_##name)->Arg(128)->Arg(512);                                                         \
    BENCHMARK(BM_##name##_mixdown)->Arg(128)->Arg(512)

VLX_BENCH(pre_ostrelLumen, true, "pre_ostrelLumen");
VLX_BENCH(power_ostrelLumen, false, "power_ostrelLumen");
VLX_BENCH(pre_power_ostrelLumen, true, "pre_ostrelLumen", "power_ostrelLumen");
VLX_BENCH(amp_ostrelLumen, true, "amp_ostrelLumen");
VLX_BENCH(pre_ostrelEmberon, true, "pre_ostrelEmberon");
VLX_BENCH(power_ostrelEmberon, false, "power_ostrelEmberon");
VLX_BENCH(pre_power_ostrelEmberon, true, "pre_ostrelEmberon", "power_ostrelEmberon");
VLX_BENCH(amp_ostrelEmberon, true, "amp_ostrelEmberon");

}  // namespace

BENCHMARK_MAIN();

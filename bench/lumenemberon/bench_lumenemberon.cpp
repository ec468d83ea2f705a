// Each Lumen and Emberon module's cost per host sample (48 kHz, one channel,
// blocks of 128 and 512) as a ratio to a reference timed in the same iterations:
// guitarix's mono amp LV2 plug-in ("ratio_to_guitarix"), or eight biquads where
// it cannot be loaded ("ratio_to_biquads"). The modules with a spring run with it
// off and at full level; at full level "reverb_ratio_to_convolver" is the
// spring's share of the module's time over the convolver alone with the same
// impulse. "/mixdown" is the double instance at four times the rate; "pre+power"
// runs the two halves of a family one after the other beside its complete amp.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Lv2Reference.h"
#include "qwxConvolver/qwxcFFTConvolver.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace {

typedef std::chrono::steady_clock Clock;
constexpr float kRate = 48000;

double nanos(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

const std::vector<double>& signal(int over) {
    static const std::vector<double> base = vlxmod::guitar(kRate, 2.0), fast = vlxmod::guitar(4 * kRate, 2.0);
    return over == 1 ? base : fast;
}

struct BiquadChain {
    qwxcGenfilter<float, 0> f[8];
    BiquadChain() {
        for (int i = 0; i < 8; ++i) f[i].setupEQ(kRate, 200.0f * float(i + 1), 3, 0.7f);
    }
    void run(const float* in, float* out, int n) {
        for (int i = 0; i < n; ++i) {
            float x = in[i];
            for (auto& s : f) x = s.inline_process_2nd_denorm(x, 0);
            out[i] = x;
        }
    }
};

Lv2Reference* guitarix() {
    static std::vector<float> warm = std::vector<float>(size_t(kRate), 0.0f);
    static Lv2Reference* g = [] {
        auto* r = new Lv2Reference;
        if (!r->open("http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX", 512, kRate, warm.data())) {
            std::fprintf(stderr, "guitarix's gx_amp LV2 plug-in could not be loaded: ratios are to eight biquads\n");
            delete r;
            r = nullptr;
        }
        return r;
    }();
    return g;
}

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
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);
    Chain<T, k> on(ids, true), off(ids, false);
    SpringAlone spring;
    Lv2Reference* g = guitarix();
    BiquadChain chain;
    qwxSafeStorage<T> buffer[1];
    buffer[0].enlarge(block * over);
    std::vector<float> in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
    const std::vector<double>& host = signal(1);
    const std::vector<double>& x = signal(over);
    size_t at = 0;
    double refNs = 0, offNs = 0, onNs = 0, springNs = 0;
    auto fill = [&] {
        for (int i = 0; i < block * over; ++i) buffer[0].data()[i] = T(x[at * over + size_t(i)]);
    };
    for (auto _ : state) {
        if (at + size_t(block) > host.size()) at = 0;
        for (int i = 0; i < block; ++i) in[size_t(i)] = float(host[at + size_t(i)]);
        auto t0 = Clock::now();
        if (g)
            g->run(in.data(), out.data(), block);
        else
            chain.run(in.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
        auto t1 = Clock::now();
        fill();
        off.run(buffer, block * over);
        benchmark::DoNotOptimize(buffer[0].data());
        auto t2 = Clock::now();
        refNs += nanos(t0, t1);
        offNs += nanos(t1, t2);
        if (withReverb) {
            fill();
            auto t3 = Clock::now();
            on.run(buffer, block * over);
            benchmark::DoNotOptimize(buffer[0].data());
            auto t4 = Clock::now();
            benchmark::DoNotOptimize(spring.run(in.data(), block));
            auto t5 = Clock::now();
            onNs += nanos(t3, t4);
            springNs += nanos(t4, t5);
        }
        at += size_t(block);
    }
    const double samples = double(state.iterations()) * block;
    const std::string ref = g ? "guitarix" : "biquads";
    state.counters["ns_per_sample"] = offNs / samples;
    state.counters["ratio_to_" + ref] = refNs > 0 ? offNs / refNs : 0;
    if (withReverb) {
        state.counters["reverb_on_ratio_to_" + ref] = refNs > 0 ? onNs / refNs : 0;
        if (k == 0) state.counters["reverb_ratio_to_convolver"] = springNs > 0 ? (onNs - offNs) / springNs : 0;
    }
    state.SetItemsProcessed(int64_t(samples));
    _mm_setcsr(csr);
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

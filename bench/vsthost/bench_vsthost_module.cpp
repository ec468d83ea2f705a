// The vsthost module hosting LSP's delay compensator (mono) against the same
// plug-in called directly, 48 kHz, blocks of 256, timed in the same iterations
// ("ratio_to_direct"; goal at most 1.1), and the mix-down instance's extra cost
// for the conversion to the host rate and back, as a ratio to one biquad run
// over the same 4 x 256 samples ("ratio_to_biquad"; goal at most 20).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "Vorlance/effect/vsthost.h"
#include "filters/qwxcGenfilter.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace {

typedef std::chrono::steady_clock Clock;
const char* const kPlug = "/usr/lib/vst/lsp-plugins/comp-delay-mono.so";
const int kBlock = 256;

double nanos(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

// A vsthost module with the plug-in loaded, in an engine of its own. owner is declared before
// core, so core is destroyed first, while its engine still exists.
template <typename T, int k>
struct Hosted {
    Hosted() : owner(48000) {
        core = vlxmod::create(owner, "vsthost");
        // m is a second, non-owning pointer into core. It is null when create gave nothing or a
        // module of another type; ok is then false, so users must test ok before touching m.
        m = dynamic_cast<vsthost<T, k>*>(core.get());
        ok = m && m->m_VSThost.loadPlugin(kPlug);
        if (ok) m->prepare();
    }
    vlxmod::Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
    vsthost<T, k>* m = nullptr;
    bool ok = false;
};

void BM_VsthostAgainstDirect(benchmark::State& state) {
    if (access(kPlug, R_OK) != 0) {
        state.SkipWithError("LSP's delay compensator is not installed");
        return;
    }
    const unsigned csr = _mm_getcsr();
    // Bit 15 (0x8000) flushes denormal results to zero and bit 6 (0x0040) reads denormal inputs as
    // zero, so decaying tails do not distort the timing.
    _mm_setcsr(csr | 0x8040u);
    Hosted<float, 0> hosted;
    // This is a qwxVSThost too, so the ratio shows what the module adds on top of that class, not
    // what the class itself costs.
    qwxVSThost direct;
    if (!hosted.ok || !direct.loadPlugin(kPlug)) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    const std::vector<double> in = vlxmod::guitar(48000, 1.0);
    qwxSafeStorage<float> buffers[2];
    buffers[0].enlarge(kBlock);
    buffers[1].enlarge(kBlock);
    std::vector<float> a(kBlock), b(kBlock);
    size_t at = 0;
    double hostedNs = 0, directNs = 0;
    for (auto _ : state) {
        // Goes back to the start when a whole block no longer fits. With 48000 samples the last
        // block starts at 47616; the next, at 47872, would end at 48128.
        if (at + kBlock > in.size()) at = 0;
        // Both sides process in place, so both buffers get the same fresh samples here, before the
        // first clock reading.
        for (int i = 0; i < kBlock; ++i) buffers[0].data()[i] = a[size_t(i)] = float(in[at + size_t(i)]);
        float* channels[2] = {a.data(), b.data()};
        auto t0 = Clock::now();
        direct.processReplacing(channels, kBlock, 1, 48000.0f);
        benchmark::DoNotOptimize(a.data());
        auto t1 = Clock::now();
        hosted.m->processSamples(buffers, kBlock, 1);
        benchmark::DoNotOptimize(buffers[0].data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        directNs += nanos(t0, t1);
        hostedNs += nanos(t1, t2);
        at += kBlock;
    }
    state.counters["ratio_to_direct"] = directNs > 0 ? hostedNs / directNs : 0;
    state.counters["ns_per_block"] = hostedNs / double(state.iterations());
    _mm_setcsr(csr);
}

// The mix-down instance against the real-time one on the same plug-in: the
// difference is the conversion, set against one biquad over the 4x block.
void BM_VsthostMixdownConversion(benchmark::State& state) {
    if (access(kPlug, R_OK) != 0) {
        state.SkipWithError("LSP's delay compensator is not installed");
        return;
    }
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);
    Hosted<float, 0> realtime;
    Hosted<double, 1> mixdown;
    if (!realtime.ok || !mixdown.ok) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    qwxcGenfilter<double, 1> biquad;
    biquad.setupEQ(192000, 1000, 3, 0.7f);
    qwxSafeStorage<float> rt[2];
    qwxSafeStorage<double> md[2];
    for (int c = 0; c < 2; ++c) {
        rt[c].enlarge(kBlock);
        md[c].enlarge(4 * kBlock);
    }
    std::vector<double> line(4 * kBlock);
    double mixNs = 0, rtNs = 0, biquadNs = 0;
    double phase = 0;
    for (auto _ : state) {
        // phase runs on across iterations, so the blocks join without a jump. A step of 0.0327 rad
        // at 192 kHz is about 1 kHz, the frequency the biquad is set to.
        for (int i = 0; i < 4 * kBlock; ++i, phase += 0.0327) line[size_t(i)] = md[0].data()[i] = std::sin(phase);
        // Taking every fourth sample gives the real-time instance the same stretch of sound: 256
        // samples at 48 kHz and 1024 at 192 kHz both last 5.33 ms. This must come before the
        // mix-down instance overwrites md.
        for (int i = 0; i < kBlock; ++i) rt[0].data()[i] = float(md[0].data()[4 * i]);
        auto t0 = Clock::now();
        mixdown.m->processSamples(md, 4 * kBlock, 1);
        benchmark::DoNotOptimize(md[0].data());
        auto t1 = Clock::now();
        realtime.m->processSamples(rt, kBlock, 1);
        benchmark::DoNotOptimize(rt[0].data());
        auto t2 = Clock::now();
        for (double& x : line) x = biquad.inline_process_2nd_denorm(x, 0);
        benchmark::DoNotOptimize(line.data());
        auto t3 = Clock::now();
        mixNs += nanos(t0, t1);
        rtNs += nanos(t1, t2);
        biquadNs += nanos(t2, t3);
    }
    // With totals of 9000, 5000 and 2000 ns the ratio is (9000 - 5000) / 2000 = 2. Timing noise
    // can push the difference below zero, which max turns into 0.
    state.counters["ratio_to_biquad"] = biquadNs > 0 ? std::max(0.0, mixNs - rtNs) / biquadNs : 0;
    _mm_setcsr(csr);
}

BENCHMARK(BM_VsthostAgainstDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VsthostMixdownConversion)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

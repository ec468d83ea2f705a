// The filter and pitch effects at 48 kHz, blocks of 256, each against a peer LV2
// plug-in on the same signal in the same iterations (bench/support/ModuleAgainstPeer.h);
// goal: a ratio of at most 1.
// BM_OctaveWorstBlock: the octave's slowest 64-sample block (the one that runs the
// 8192-point FFT) against its mean block ("worst_to_mean").
// BM_WahRebuildLockHold: the longest time another thread waits for the engine lock
// while the wah's start frequency is turned, with the tables designed outside the
// lock and swapped in ("swap_wait_ns") and designed under it as before
// ("in_lock_wait_ns"), and their ratio.
#include <atomic>
#include <thread>

#include "Vorlance/effect/wah.h"
#include "bench/support/ModuleAgainstPeer.h"

namespace {

void BM_wah(benchmark::State& s) {
    vlxbench::moduleAgainstPeer(s, "wah", "http://guitarix.sourceforge.net/plugins/gx_colwah_#_colwah_", "gx_colwah", 1);
}
void BM_fx_03(benchmark::State& s) {
    vlxbench::moduleAgainstPeer(s, "fx_03", "http://guitarix.sourceforge.net/plugins/gx_phaser#_phaser", "gx_phaser", 2);
}
void BM_fx_octapus(benchmark::State& s) {
    vlxbench::moduleAgainstPeer(s, "fx_octapus", "http://guitarix.sourceforge.net/plugins/gx_oc_2_#_oc_2_", "gx_oc_2", 1);
}
void BM_fx_auto_swell(benchmark::State& s) {
    vlxbench::moduleAgainstPeer(s, "fx_auto_swell", "http://calf.sourceforge.net/plugins/Gate", "calf_gate", 1);
}

void BM_OctaveWorstBlock(benchmark::State& state) {
    vlxmod::Owner<float, 0> owner(vlxbench::kRate);
    auto m = vlxmod::create(owner, "fx_octapus");
    m->prepare();
    qwxSafeStorage<float> b[1];
    b[0].enlarge(64);
    const std::vector<float>& in = vlxbench::guitarSignal();
    double worst = 0, total = 0;
    size_t at = 0, blocks = 0;
    for (auto _ : state) {
        if (at + 64 > in.size()) at = 0;
        std::copy(in.begin() + long(at), in.begin() + long(at) + 64, b[0].data());
        auto t0 = vlxbench::Clock::now();
        m->processSamples(b, 64, 1);
        benchmark::DoNotOptimize(b[0].data());
        const double ns = vlxbench::nanos(t0, vlxbench::Clock::now());
        worst = std::max(worst, ns);
        total += ns;
        ++blocks;
        at += 64;
    }
    state.counters["worst_block_ns"] = worst;
    state.counters["worst_to_mean"] = total > 0 ? worst / (total / double(blocks)) : 0;
}

// Another thread takes and leaves the engine lock in a loop, as the audio thread does
// once per block, and keeps its longest wait.
double longestWait(qwxcModuleCore<float, 0>& m, const std::function<void(float)>& turn, int turns) {
    std::atomic<bool> running{true};
    std::atomic<double> longest{0};
    std::thread audio([&] {
        while (running) {
            auto t0 = vlxbench::Clock::now();
            m.enterGUISection();
            const double w = vlxbench::nanos(t0, vlxbench::Clock::now());
            m.leaveGUISection();
            if (w > longest) longest = w;
            std::this_thread::yield();
        }
    });
    for (int n = 0; n < turns; ++n) turn(300.0f + float(n % 7) * 40.0f);
    running = false;
    audio.join();
    return longest;
}

void BM_WahRebuildLockHold(benchmark::State& state) {
    vlxmod::Owner<float, 0> owner(vlxbench::kRate);
    auto m = vlxmod::create(owner, "wah");
    m->prepare();
    double swap = 0, inLock = 0;
    for (auto _ : state) {
        swap = std::max(swap, longestWait(*m, [&](float v) { m->paramToCore(VLX_PARAM_WAH_FROM_FREQ, v); }, 20));
        inLock = std::max(inLock, longestWait(*m, [&](float v) {
            m->enterGUISection();
            m->OnParamToCore(VLX_PARAM_WAH_FROM_FREQ, v, 0, false);
            m->leaveGUISection();
        }, 20));
    }
    state.counters["swap_wait_ns"] = swap;
    state.counters["in_lock_wait_ns"] = inLock;
    state.counters["swap_to_in_lock"] = inLock > 0 ? swap / inLock : 0;
}

BENCHMARK(BM_wah)->Arg(256);
BENCHMARK(BM_fx_03)->Arg(256);
BENCHMARK(BM_fx_octapus)->Arg(256);
BENCHMARK(BM_fx_auto_swell)->Arg(256);
BENCHMARK(BM_OctaveWorstBlock)->Iterations(20000);
BENCHMARK(BM_WahRebuildLockHold)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

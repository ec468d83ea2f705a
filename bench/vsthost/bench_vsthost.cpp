// processReplacing through qwxVSThost against calling the same LSP plug-in
// directly (48 kHz, blocks of 256), and the LSP set scanned with the scan helper
// against probing every file in this process. Each reports a ratio.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxVSThost/qwxVSThost.h"
#include "qwxVSThost/vstpluginsgui.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

const char* const kPlug = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
const char* const kSet = "/usr/lib/vst/lsp-plugins";
// One timed span covers 64 blocks of 256, that is 16384 samples or about 341 ms of sound at 48
// kHz, so reading the clock weighs little against the work.
enum { kBlock = 256, kBlocks = 64 };

// The same plug-in driven by hand, as a host without our layer would.
struct Direct {
    qwxVSThost::BundleRef bundle = nullptr;
    AEffect* e = nullptr;
    // e stays null when there is no entry point or the entry returns nothing, so callers must test
    // it before use. Rate and block size are set between effOpen and effMainsChanged, since a VST
    // 2 plug-in takes them while it is switched off.
    explicit Direct(const char* path) {
        bundle = qwxVSThost::openModule(path);
        VstPluginMainProc entry = qwxVSThost::getMainEntry(bundle);
        if (!entry) return;
        e = entry(HostCallback);
        if (!e) return;
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    }
    // Undoes the set-up in reverse; the module goes last because the effect's code lives in it.
    ~Direct() {
        if (e) {
            e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
            e->dispatcher(e, effClose, 0, 0, nullptr, 0);
        }
        qwxVSThost::closeModule(bundle);
    }
};

// A step of 0.0131 rad is about 100 Hz at 48 kHz. The seed shifts the start in samples, so the
// right channel, seeded with b + 7, runs seven samples ahead of the left.
void fill(std::vector<float>& v, int seed) {
    for (size_t i = 0; i < v.size(); ++i) v[i] = 0.5f * std::sin(0.0131f * float(i + seed));
}

void BM_ProcessThroughHost(benchmark::State& state) {
    qwxVSThost host;
    Direct direct(kPlug);
    if (!host.loadPlugin(kPlug) || !direct.e) {
        state.SkipWithError("LSP compressor not installed (scripts/setup-deps.sh)");
        return;
    }
    std::vector<float> l(kBlock), r(kBlock), il(kBlock), ir(kBlock), ol(kBlock), orr(kBlock);
    float* ch[2] = {l.data(), r.data()};
    float* ins[2] = {il.data(), ir.data()};
    float* outs[2] = {ol.data(), orr.data()};
    // One untimed call first, so that work the host does on its first block stays out of the
    // ratio.
    host.processReplacing(ch, kBlock, 2, 48000.0f);
    double hostTime = 0, directTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int b = 0; b < kBlocks; ++b) {
            // The host works in place on l and r, so they are filled again before each call. The
            // direct loop fills its inputs the same way, so the ratio compares filling plus
            // processing on both sides.
            fill(l, b), fill(r, b + 7);
            host.processReplacing(ch, kBlock, 2, 48000.0f);
        }
        auto t1 = Clock::now();
        for (int b = 0; b < kBlocks; ++b) {
            fill(il, b), fill(ir, b + 7);
            direct.e->processReplacing(direct.e, ins, outs, kBlock);
        }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(ol.data());
        hostTime += seconds(t0, t1);
        directTime += seconds(t1, t2);
        // With manual time the benchmark reports the host loop alone; the direct loop shows up
        // just in the ratio.
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio_to_direct"] = hostTime / directTime;
}

void BM_ScanLspSet(benchmark::State& state) {
    wxArrayString found;
    findDirs(kSet, found, ".so");
    if (found.empty()) {
        state.SkipWithError("LSP plug-ins not installed (scripts/setup-deps.sh)");
        return;
    }
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/vlx_bench_vsthost_XXXXXX";
    if (!mkdtemp(dir)) return;
    g_sharedDirectory = dir;
    double spawned = 0, inProcess = 0;
    for (auto _ : state) {
        VSTpluginsguiBase list;
        list.searchPaths.Add(kSet);
        auto t0 = Clock::now();
        list.scanForPlugins();  // an empty list: every file is probed
        auto t1 = Clock::now();
        for (const wxString& p : found) {
            uint32_t id = 0;
            wxString name;
            qwxVSTProbeInProcess(p, id, name);
        }
        auto t2 = Clock::now();
        spawned += seconds(t0, t1);
        inProcess += seconds(t1, t2);
        list.deletePluginList();
        state.SetIterationTime(seconds(t0, t1));
    }
    rmdir(dir);
    state.counters["files"] = double(found.size());
    state.counters["spawned_s"] = spawned / double(state.iterations());
    // Both are totals over the same iterations, so the count cancels out here.
    state.counters["ratio_to_in_process"] = spawned / inProcess;
}

}  // namespace

BENCHMARK(BM_ProcessThroughHost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanLspSet)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Lives to the end of main, because the benchmarks use wxWidgets while they run.
    wxInitializer init;
    wxLog::EnableLogging(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

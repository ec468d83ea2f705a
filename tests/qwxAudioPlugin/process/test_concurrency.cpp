// One thread runs blocks while another prepares, edits the chain and changes
// parameters and switches. Built with -fsanitize=thread this is the race check
// (see CMakeLists.txt); in the ordinary build it checks that blocks stay finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "ProcessSupport.h"
#include "tests/support/Precisions.h"

namespace {

using proc::Engine;
using proc::Recorder;

template <typename T, int k>
qwxcModuleCore<T, k>* makeRecorder(qwxcGenericNative<T, k>* engine) {
    return new Recorder<T, k>(engine, 2, 0.9);
}
template <typename T, int k>
qwxcModuleCore<T, k>* makeMonoRecorder(qwxcGenericNative<T, k>* engine) {
    return new Recorder<T, k>(engine, 1, 1.1);
}

template <typename E>
class Concurrency : public ::testing::Test {};
using Engines = vlxtest::ForBothEngines<Engine>;
TYPED_TEST_SUITE(Concurrency, Engines);

TYPED_TEST(Concurrency, BlocksWhileAnotherThreadPreparesAndEdits) {
    using T = typename TypeParam::Sample;
    constexpr int K = TypeParam::K;
    vlxtest::TempDir dir;
    TypeParam engine;
    // Each entry carries a float and a double factory, so the same three entries serve both engine
    // types the suite runs. They are added before the audio thread exists.
    engine.moduleRegistry.push_back({"test_recorder", 6, makeRecorder<float, 0>, makeRecorder<double, 1>, true});
    engine.moduleRegistry.push_back({"test_mono", 6, makeMonoRecorder<float, 0>, makeMonoRecorder<double, 1>, true});
    engine.moduleRegistry.push_back({"utl_splitter_merge", 6, utl_splitter_merge<float, 0>::allocator_f0,
                                     utl_splitter_merge<double, 1>::allocator_d1, true});
    engine.prepareProcessing();
    engine.insertModuleLast(0);
    engine.insertModuleLast(2);

    // The test body and the audio thread share just the engine and these atomics; the sample
    // buffers live inside the lambda.
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> bad{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256), frames(2 * 128);
        long n = 0;
        while (!stop) {
            // Processing is in place, so the sine is written afresh each pass; otherwise the
            // engine would be fed its own output.
            for (int i = 0; i < 256; ++i) {
                left[size_t(i)] = 0.5f * float(std::sin(0.05 * double(n * 256 + i)));
                right[size_t(i)] = -left[size_t(i)];
            }
            float* io[2] = {left.data(), right.data()};
            // Passes run 64, 256, 256, 64 samples and so on. After a short one, left[64] onwards
            // still holds the finite input sine, so scanning the whole vector below stays valid.
            engine.processReplacing32bit(io, io, n % 3 == 0 ? 64 : 256);
            engine.processReplacing32bit(frames.data(), 128, 2);
            for (float v : left)
                if (!std::isfinite(v)) ++bad;
            ++n;
            blocks = n;
        }
    });

    // The cycles of 3, 4, 5 and 7 steps realign only after 420, so no combination of settings
    // repeats within these 150 steps.
    for (int i = 0; i < 150; ++i) {
        engine.insertModuleLast(i % 3);
        engine.paramToCoreDefault(QWX_PARAM_OUTPUT_LEVEL, float(-(i % 7)));
        engine.paramToCoreDefault(QWX_PARAM_INPUT_LEVEL, float(i % 5));
        engine.enableLimiter(i % 2 == 0);
        engine.doNormalizeInput(i % 4 == 1);
        engine.doNormalizeOutput(i % 4 == 2);
        engine.resetNormalizeInput();
        engine.resetNormalizeOutput();
        // The skip is counted, so each raise needs its matching release; an unpaired one would
        // leave later blocks silent.
        engine.doSkipProcessing(i % 2 == 1, i % 3 == 1);
        engine.dontSkipProcessing();
        engine.scheduleFadeWholeChunk(i % 2 == 0);
        if (i % 10 == 0) {
            engine.unprepareProcessing();
            engine.prepareProcessing();
        }
        if (i % 15 == 0) engine.setExternalSampleRate(i % 30 == 0 ? 48000.0f : 44100.0f);
        Vw_miscCoreAccess* victim = nullptr;
        {
            // The lock covers walking the list and touching its last module. The victim pointer
            // outlives it because this same thread does the inserting and deleting.
            wxCriticalSectionLocker lock(*engine.getCriticalSectionGUI());
            auto& chain = engine.getModuleList();
            // With seven modules, step 9 picks index 2. Modules reporting a splitter kind are
            // kept, so the chain can still grow.
            if (chain.size() > 6) victim = chain[size_t(i) % chain.size()];
            if (!chain.empty()) chain.back()->paramToCore(QWX_PARAM_ONOFF, i % 5 != 0);
        }
        if (victim && victim->isSplitterModule() == QWX_SPLITTER_NONE) engine.deleteModule(victim);
        // Forgets the audio thread's id, so a following block has to record it again.
        engine.OnStartStream();
        std::this_thread::yield();
    }
    // Let the audio thread see the last state for a while.
    const long seen = blocks;
    while (blocks < seen + 20) std::this_thread::yield();
    stop = true;
    // Joining comes before the engine and counters, captured by reference, go out of scope.
    audio.join();
    EXPECT_GT(blocks.load(), 20);
    // Counts samples, so one bad block can add up to 256.
    EXPECT_EQ(bad.load(), 0);
    (void)sizeof(T);
    (void)K;
}

}  // namespace

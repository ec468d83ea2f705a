// The editor's first size query and opening in a process start the toolkit;
// the host's audio thread, playing meanwhile, must not wait behind them. A
// program of its own, so that nothing has started the toolkit before.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "VstTestHost.h"

using namespace vsttest;

namespace {

using Clock = std::chrono::steady_clock;

const int kFrames = 256;
const double kRate = 48000.0;

// One host period of audio, played at the host's pace on a thread of its own;
// every block call's length is kept with the editor step it fell in.
class PacedAudio {
public:
    explicit PacedAudio(AEffect* plugin) : effect(plugin) {
        lengths.reserve(kMaxBlocks);
        steps.reserve(kMaxBlocks);
        thread = std::thread([this] { run(); });
    }
    ~PacedAudio() { stop(); }
    void stop() {
        running = false;
        if (thread.joinable()) thread.join();
    }
    // Waits until the thread has played count more blocks.
    void await(int count) {
        const size_t until = played.load() + size_t(count);
        while (played.load() < until && running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::atomic<int> step{0};
    std::vector<double> lengths;  // milliseconds
    std::vector<int> steps;

private:
    static const size_t kMaxBlocks = 4000;

    void run() {
        std::vector<float> inL(kFrames, 0.1f), inR(kFrames, 0.1f), outL(kFrames), outR(kFrames);
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrames / kRate));
        auto next = Clock::now();
        while (running && lengths.size() < kMaxBlocks) {
            const int now = step.load();
            const auto begin = Clock::now();
            effect->processReplacing(effect, ins, outs, kFrames);
            const auto end = Clock::now();
            lengths.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
            steps.push_back(std::max(now, step.load()));
            ++played;
            next += period;
            if (next < end) next = end;
            std::this_thread::sleep_until(next);
        }
        running = false;
    }

    AEffect* effect;
    std::atomic<bool> running{true};
    std::atomic<size_t> played{0};
    std::thread thread;
};

const char* const kStepNames[] = {"playing", "size query", "opening", "idle calls", "closing"};

}  // namespace

TEST(FirstOpen, AudioBlocksNeverWaitForTheEditorsFirstSizeQueryAndOpening) {
    ASSERT_TRUE(Bundle::get().loaded()) << Bundle::get().error;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no display";
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 30, 900, 700, 0,
                                              BlackPixel(display, 0), WhitePixel(display, 0));
    XMapWindow(display, window);
    XSync(display, False);

    Effect effect;
    ASSERT_NE(effect.get(), nullptr);
    effect.start(float(kRate), kFrames);
    // A chain, so that the first opening builds module panels too.
    effect.setChunk(readFile(fixture("preset/chunk/trio.chunk")));
    ASSERT_EQ(effect.chunk().size(), readFile(fixture("preset/chunk/trio.chunk")).size());
    ERect* rect = nullptr;
    {
        PacedAudio audio(effect.get());
        audio.await(40);
        audio.step = 1;
        effect.dispatch(effEditGetRect, 0, 0, &rect);
        audio.await(4);
        audio.step = 2;
        const VstIntPtr opened = effect.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window));
        audio.await(4);
        audio.step = 3;
        for (int i = 0; i < 10; ++i) {
            effect.dispatch(effEditIdle);
            audio.await(2);
        }
        audio.step = 4;
        effect.dispatch(effEditClose);
        audio.await(4);
        audio.stop();

        EXPECT_EQ(opened, 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_GT(rect->right, 750);
        ASSERT_FALSE(audio.lengths.empty());
        const double period = 1000.0 * kFrames / kRate;
        for (size_t i = 0; i < audio.lengths.size(); ++i)
            EXPECT_LT(audio.lengths[i], period) << "block " << i << " during the " << kStepNames[audio.steps[i]];
    }
    effect.close();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

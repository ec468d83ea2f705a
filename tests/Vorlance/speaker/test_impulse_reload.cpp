// The impulse modules read their files under the engine lock when a panel changes
// the file: an audio thread running blocks at its own pace meanwhile must never be
// held, and a named pipe given as the file is refused without being opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Vorlance/effect/reverb_3.h"
#include "Vorlance/speaker/convolver.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "tests/Vorlance/CabinetTestSupport.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/LogCapture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ChainEngine : VlxNative_regular<float, 0> {
    ChainEngine() : VlxNative_regular<float, 0>(nullptr) { LoadModuleCoreList(); }
    qwxcModuleCore<float, 0>* module(int i) { return moduleList[size_t(i)]; }
    int indexOf(const char* id) {
        const qwxModuleCoreList& cores = getAvailableCores();
        for (size_t i = 0; i < cores.size(); ++i)
            if (std::string(cores[i].moduleId) == id) return int(i);
        return -1;
    }
};

// Runs blocks of `frames` samples at the pace of a 48 kHz device and counts the
// blocks held beyond one period. A block can be held only by waiting in the
// kernel (a voluntary switch), which counts by the time the block took, or by
// spinning, which shows in the processor time it used. Any other time a block
// took was the machine's: preemption, interrupts, a virtual machine's stolen time.
class PacedAudio {
public:
    PacedAudio(ChainEngine& engine, int frames) : m_frames(frames) {
        m_thread = std::thread([this, &engine] {
            std::vector<float> left(static_cast<size_t>(m_frames)), right(static_cast<size_t>(m_frames));
            const auto period = this->period();
            auto next = Clock::now();
            long n = 0;
            while (!m_stop) {
                for (int i = 0; i < m_frames; ++i) {
                    left[size_t(i)] = 0.3f * float(std::sin(0.03 * double(n * m_frames + i)));
                    right[size_t(i)] = left[size_t(i)];
                }
                float* io[2] = {left.data(), right.data()};
                const long waits = voluntarySwitches();
                const auto cpu = threadTime();
                const auto start = Clock::now();
                engine.processReplacing32bit(io, io, m_frames);
                const auto took = Clock::now() - start;
                const auto used = threadTime() - cpu;
                const bool waited = voluntarySwitches() != waits;
                if ((waited ? took : used) > period) {
                    ++m_held;
                    if (took > m_longestHeld.load()) m_longestHeld = took;
                }
                m_blocks = ++n;
                next += period;
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~PacedAudio() { stop(); }
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    Clock::duration period() const { return std::chrono::microseconds(long(1e6 * m_frames / 48000.0)); }
    long held() const { return m_held.load(); }
    Clock::duration longestHeld() const { return m_longestHeld.load(); }
    long blocks() const { return m_blocks.load(); }

private:
    static long voluntarySwitches() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    }
    static Clock::duration threadTime() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                           std::chrono::nanoseconds(t.tv_nsec));
    }
    int m_frames;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_held{0};
    std::atomic<Clock::duration> m_longestHeld{Clock::duration::zero()};
    std::atomic<long> m_blocks{0};
    std::thread m_thread;
};

// A 16-bit wave file of decaying noise at 44.1 kHz: reading, trimming and
// converting it to the running rate takes a while, as large impulses do.
bool writeDecay(const std::string& path, int channels, int frames, double decayFrames, unsigned seed) {
    std::vector<unsigned char> b;
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const uint32_t dataBytes = uint32_t(frames) * uint32_t(channels) * 2u;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put(36u + dataBytes, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(uint32_t(channels), 2);
    put(44100, 4);
    put(44100u * uint32_t(channels) * 2u, 4);
    put(uint32_t(channels) * 2u, 2);
    put(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = double(int(seed >> 16) - 32768) / 32768.0;
            put(uint32_t(uint16_t(int16_t(30000.0 * noise * std::exp(-double(i) / decayFrames)))), 2);
        }
    return vlxtest::writeBytes(path, b);
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Each module's file is changed the way its panel changes it, back and forth
// between two files, while blocks run at a 48 kHz device's pace.
TEST(ImpulseReload, AChangeNeverHoldsAPacedBlockBeyondOnePeriod) {
    cabtest::ScratchFolder folder;
    // The cabinets keep about 7000 taps of their 100 000 frames; the rooms ring
    // for seconds. Short cabinet blocks, as their loads are short too; the rooms'
    // blocks are short enough that a fast machine's load still outlasts one.
    ASSERT_TRUE(writeDecay(folder.file("impulses/a.wav"), 2, 100000, 2000.0, 1));
    ASSERT_TRUE(writeDecay(folder.file("impulses/b.wav"), 2, 100000, 1900.0, 2));
    ASSERT_TRUE(writeDecay(folder.file("reverbs/a.wav"), 2, 3 * 44100, 20000.0, 3));
    ASSERT_TRUE(writeDecay(folder.file("reverbs/b.wav"), 2, 3 * 44100, 19000.0, 4));
    const struct {
        const char* id;
        const char* files[2];
        int frames;
    } modules[] = {{"convolver", {"a.wav", "b.wav"}, 32}, {"reverb_3", {"a.wav", "b.wav"}, 128}};
    for (const auto& t : modules) {
        SCOPED_TRACE(t.id);
        ChainEngine engine;
        engine.setExternalSampleRate(48000.0f);
        engine.insertModuleLast(engine.indexOf(t.id));
        ASSERT_EQ(engine.getCurrentModuleNumber(), 1);
        engine.prepareProcessing();
        qwxcModuleCore<float, 0>* m = engine.module(0);
        // Set once before the blocks run: it is a short edit, for which a block
        // may wait, and on a loaded machine the scheduler can take the processor
        // from this thread while it holds the lock for it. Only the loads count.
        m->paramToCore(VLX_PARAM_IMPULSE_RELATIVE, true);

        PacedAudio audio(engine, t.frames);
        while (audio.blocks() < 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Clock::duration longestLoad = Clock::duration::zero();
        for (int i = 0; i < 30; ++i) {
            const auto start = Clock::now();
            m->paramToCore(VLX_PARAM_IMPULSE_FILE, wxString::FromUTF8(t.files[i % 2]));
            longestLoad = std::max(longestLoad, Clock::now() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        audio.stop();
        EXPECT_GT(longestLoad, audio.period()) << "loads long enough to show a held block";
        EXPECT_EQ(audio.held(), 0) << "the longest held block took " << ms(audio.longestHeld()) << " ms of a "
                                   << ms(audio.period()) << " ms period; the longest load " << ms(longestLoad)
                                   << " ms";
        EXPECT_EQ(engine.getSkipProcessingCount(), 0);
    }
}

// Should a loader open one of the pipes after all, a writer opened after a
// while lets it go on, so that the test fails instead of hanging.
class PipeRelease {
public:
    PipeRelease(std::vector<std::string> pipes, std::chrono::milliseconds patience) : m_pipes(std::move(pipes)) {
        m_thread = std::thread([this, patience] {
            const auto since = Clock::now();
            std::unique_lock<std::mutex> guard(m_lock);
            while (!m_stop) {
                m_changed.wait_for(guard, std::chrono::milliseconds(50));
                if (Clock::now() - since < patience) continue;
                for (const std::string& p : m_pipes) {
                    const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);  // fails unless a reader waits
                    if (fd >= 0) ::close(fd);
                }
            }
        });
    }
    ~PipeRelease() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::vector<std::string> m_pipes;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::thread m_thread;
};

// A named pipe given as the file is refused like a file that cannot be read,
// at once and without being opened: opening it would wait for a writer.
TEST(ImpulseReload, ANamedPipeIsRefusedUnopened) {
    cabtest::ScratchFolder folder;
    const std::vector<std::string> pipes = {folder.file("impulses/pipe.wav"), folder.file("reverbs/pipe.wav")};
    for (const std::string& p : pipes) ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
    PipeRelease release(pipes, std::chrono::milliseconds(2000));
    for (const char* id : {"convolver", "reverb_3"}) {
        SCOPED_TRACE(id);
        vlxmod::Owner<float, 0> owner(48000);
        std::unique_ptr<qwxcModuleCore<float, 0>> m = vlxmod::create(owner, id);
        ASSERT_TRUE(m);
        m->prepare();
        vlxtest::LogRecorder log;
        const auto start = Clock::now();
        m->paramToCore(VLX_PARAM_IMPULSE_RELATIVE, true);
        m->paramToCore(VLX_PARAM_IMPULSE_FILE, wxString("pipe.wav"));
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000)) << "the loader waited for the pipe";
        EXPECT_EQ(log.boxes(), 1);
        EXPECT_EQ(log.countAny("It is not a regular file."), 1);
        if (auto* cab = dynamic_cast<convolver<float, 0>*>(m.get())) {
            EXPECT_TRUE(!cab->impulse || cab->impulse->length == 0);
        } else {
            auto* reverb = dynamic_cast<reverb_3<float, 0>*>(m.get());
            ASSERT_TRUE(reverb && reverb->fft);
            auto* fft = dynamic_cast<qwxcFFTConvolver<float, 0, 9, 512>*>(reverb->fft);
            ASSERT_TRUE(fft);
            EXPECT_EQ(fft->partitionCount, 0);
        }
        const std::vector<double> out = vlxmod::render(*m, vlxmod::guitar(m->getSampleRate(), 0.05));
        EXPECT_TRUE(vlxmod::allFinite(out));
    }
}

}  // namespace

// What the audio thread must never do: wait for a preparation, call the editor,
// or write the session log itself.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "ProcessSupport.h"
#include "qwxAudioPlugin/qwxEditorHooks.h"
#include "qwxAudioPlugin/qwxModulePanelHooks.h"

namespace {

using proc::Engine;
using proc::Recorder;

// Opens once; waiters block until then.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

Gate* g_entered = nullptr;  // opened where the control thread stops
Gate* g_release = nullptr;  // the control thread goes on once it is open

void holdHere() {
    if (g_entered) g_entered->open();
    if (g_release) g_release->wait();
}

// Where the control thread holds on, the engine lock held each time.
enum Hold { IN_PREPARE, AFTER_PREPARE, IN_CONSTRUCTOR };
Hold g_hold = IN_PREPARE;

template <typename T, int k>
class Latched : public Recorder<T, k> {
public:
    explicit Latched(qwxcGenericNative<T, k>* e) : Recorder<T, k>(e) {
        if (g_hold == IN_CONSTRUCTOR) holdHere();
    }
    void OnPrepare() override {
        Recorder<T, k>::OnPrepare();
        if (g_hold == IN_PREPARE) holdHere();
    }
    static qwxcModuleCore<T, k>* make(qwxcGenericNative<T, k>* e) { return new Latched<T, k>(e); }
};

// The panel refresh at the end of a module's preparation, after the module's own
// silent period has ended but while the walk still holds the lock.
class PanelHooks : public qwxModulePanelHooks {
public:
    PanelHooks() { qwxSetModulePanelHooks(this); }
    virtual ~PanelHooks() { qwxSetModulePanelHooks(nullptr); }
    void reflectPresetOnGUI(qwxModulePanel*, bool) override {
        if (g_hold == AFTER_PREPARE) holdHere();
    }
    void destroyPanel(qwxModulePanel*) override {}
    qwxModulePanel* createSplitterPanel(int, qwxGenericGUI*, Vw_miscCoreAccess*, Vw_miscNativeAccess*,
                                        const wxPoint&) override {
        return nullptr;
    }
};

template <typename E>
class AudioThread : public ::testing::Test {};
using Engines = ::testing::Types<Engine<float, 0>, Engine<double, 1>>;
TYPED_TEST_SUITE(AudioThread, Engines);

// While another thread prepares (holding the engine lock), a block returns at
// once with silence and restarts the fades: inside a module's preparation, in the
// gap between two modules of the walk, and while a module is being inserted.
TYPED_TEST(AudioThread, ABlockNeverWaitsForAPreparation) {
    using T = typename TypeParam::Sample;
    constexpr int K = TypeParam::K;
    vlxtest::TempDir dir;
    PanelHooks panels;
    int fakePanel = 0;  // never dereferenced
    const struct {
        Hold hold;
        const char* what;
    } cases[] = {{IN_PREPARE, "in OnPrepare"}, {AFTER_PREPARE, "between modules"}, {IN_CONSTRUCTOR, "inserting"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_hold = c.hold;
        TypeParam engine;
        engine.moduleRegistry.push_back(
            {"test_latched", 6, Latched<float, 0>::make, Latched<double, 1>::make, true});
        const bool walk = c.hold != IN_CONSTRUCTOR;
        if (walk) {
            for (int m = 0; m < 2; ++m) engine.getModuleList().push_back(new Latched<T, K>(&engine));
            engine.getModuleList()[0]->panel = reinterpret_cast<qwxModulePanel*>(&fakePanel);
        }
        engine.settle();

        Gate entered, release;
        g_entered = &entered;
        g_release = &release;
        std::thread control([&] {
            if (walk)
                engine.prepareProcessing();
            else
                engine.insertModuleLast(0);
        });
        entered.wait();
        g_entered = nullptr;  // only the first stop counts

        // The block runs on a thread of its own, so that a block that did wait
        // fails the test instead of hanging it.
        std::vector<float> left(64, 0.5f), right(64, -0.5f);
        auto block = std::async(std::launch::async, [&] {
            float* io[2] = {left.data(), right.data()};
            engine.processReplacing32bit(io, io, 64);
        });
        const bool returned = block.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        bool silent = true;
        for (int i = 0; i < 64; ++i) silent = silent && left[size_t(i)] == 0.0f && right[size_t(i)] == 0.0f;
        const T fade = engine.inputFadeLevel;
        release.open();
        control.join();
        block.wait();
        g_release = nullptr;

        EXPECT_TRUE(returned) << "the block waited for the preparation";
        EXPECT_TRUE(silent);
        EXPECT_EQ(fade, T(0));
        EXPECT_EQ(engine.getSkipProcessingCount(), 0);
        for (qwxcModuleCore<T, K>* m : engine.getModuleList()) {
            EXPECT_TRUE(m->isPrepared());
            m->panel = nullptr;
        }
    }
}

// Counts the chain-header refreshes and the threads they were asked on.
class HeaderHooks : public qwxEditorHooks {
public:
    HeaderHooks() { qwxSetEditorHooks(this); }
    virtual ~HeaderHooks() { qwxSetEditorHooks(nullptr); }
    void refreshModuleConfiguration(wxWindow*) override {}
    void refreshChainHeader(wxWindow*) override {
        std::lock_guard<std::mutex> guard(lock);
        threads.push_back(std::this_thread::get_id());
    }
    void enableDisableControls(qwxModulePanel*) override {}
    void loadDefaultCabinet(wxWindow*, const wxString&, Vw_miscCoreAccess*) override {}
    qwxMidiLearner* createMidiMapDialog(wxWindow*, int, const wxString&, const wxSize&, Vw_miscNativeAccess*, int,
                                        int) override {
        return nullptr;
    }
    void showMidiMapDialog(qwxMidiLearner*) override {}
    void destroyMidiMapDialog(qwxMidiLearner*) override {}

    std::mutex lock;
    std::vector<std::thread::id> threads;
};

template <typename T, int k>
class WithEditor : public Engine<T, k> {
public:
    WithEditor() { this->m_pGUI = reinterpret_cast<wxWindow*>(&fakeEditor); }
    ~WithEditor() override { this->m_pGUI = nullptr; }
    int fakeEditor = 0;  // never dereferenced: the hooks only pass it on
};

// Normalising changes the chain-header levels in every block; the audio thread
// only marks the refresh, and a control thread's poll posts it.
TYPED_TEST(AudioThread, NormalisingRefreshesTheHeaderFromThePollOnly) {
    using T = typename TypeParam::Sample;
    constexpr int K = TypeParam::K;
    vlxtest::TempDir dir;
    WithEditor<T, K> engine;
    engine.settle();
    engine.doNormalizeInput(true);
    engine.doNormalizeOutput(true);
    HeaderHooks hooks;
    std::thread audio([&] {
        std::vector<float> left(256, 0.3f), right(256, 0.3f);
        for (int b = 0; b < 20; ++b) engine.run(left, right, 64);
    });
    audio.join();
    EXPECT_TRUE(hooks.threads.empty());
    EXPECT_TRUE(engine.isChainHeaderRefreshPending());
    EXPECT_NE(engine.getChainHeaderLevelDb(true), T(0));  // the levels did move

    engine.pollAudioThread();
    ASSERT_EQ(hooks.threads.size(), 1u);
    EXPECT_EQ(hooks.threads[0], std::this_thread::get_id());
    engine.pollAudioThread();  // nothing new to post
    EXPECT_EQ(hooks.threads.size(), 1u);
}

// With logging off the audio thread's records are dropped, not queued.
TYPED_TEST(AudioThread, RecordsAreDroppedWhileLoggingIsOff) {
    TypeParam engine;
    proc::Capture log;
    std::vector<float> left(64, 0.1f), right = left;
    wxLog::EnableLogging(false);
    engine.run(left, right, 32);
    wxLog::EnableLogging(true);
    engine.pollAudioThread();
    EXPECT_EQ(log.countAny("Our critical thread id is"), 0);
    EXPECT_EQ(log.countAny("Chunk size is now"), 0);

    engine.OnStartStream();
    engine.run(left, right, 16);
    EXPECT_EQ(log.countAny("Our critical thread id is"), 0);
    engine.pollAudioThread();
    EXPECT_EQ(log.countAny("Our critical thread id is"), 1);
    EXPECT_EQ(log.countAny("Chunk size is now"), 1);
}

}  // namespace

// The module base: parameter calls under the engine lock, the on/off switch,
// preparation, guard words, the panel link and the engine's rate.
#include <gtest/gtest.h>

#include "ModuleTestSupport.h"
#include "tests/support/Precisions.h"

using namespace moduletest;

// GoogleTest builds a new fixture for each test, so call lists and counters start fresh. The suite
// runs once per precision with the sample type and quality number that the precision supplies.
template <typename P>
class CoreTest : public ::testing::Test {
protected:
    using T = typename P::Sample;
    static constexpr int K = P::k;
    Rig<T, K> rig;
    // Declared after rig because it keeps to that engine's address; members die in reverse order,
    // so the module goes before its engine.
    Recorder<T, K> module{&rig.engine};
    Capture log;
};

using Instances = vlxtest::BothPrecisions;
TYPED_TEST_SUITE(CoreTest, Instances);

TYPED_TEST(CoreTest, NewModuleIsOnUnpreparedWithItsDefaultChannels) {
    auto& m = this->module;
    EXPECT_TRUE(m.enabled);
    EXPECT_FALSE(m.isPrepared());
    // isEnabled() is more than the enabled flag: the flag is already true here, but an unprepared
    // module still answers false.
    EXPECT_FALSE(m.isEnabled());
    m.defaultChannels = 1;
    m.postCtor();
    EXPECT_EQ(m.getCurrentProcessingChannels(), 1);
    EXPECT_EQ(m.isSplitterModule(), QWX_SPLITTER_NONE);
}

TYPED_TEST(CoreTest, EachParameterCallReachesTheModuleOnceUnderTheLock) {
    auto& m = this->module;
    EXPECT_EQ(m.paramToCore(7, 0.75f), 1);
    EXPECT_EQ(m.paramToCore(7, 9), 1);
    EXPECT_EQ(m.paramToCore(7, true), 1);
    EXPECT_EQ(m.paramToCore(8, false), 0);  // not owned: the module's 0 is passed on
    // The text form answers 3, which shows that the module's result comes back unchanged and is
    // not reduced to 0 or 1.
    EXPECT_EQ(m.paramToCore(7, wxString("text")), 3);
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(m.toCalls.size(), 5u);
    // The value sits in the slot of its type; the others are neutral.
    EXPECT_EQ(m.toCalls[0].f, 0.75f);
    EXPECT_EQ(m.toCalls[0].i, 0);
    EXPECT_FALSE(m.toCalls[0].b);
    EXPECT_EQ(m.toCalls[1].f, 0.0f);
    EXPECT_EQ(m.toCalls[1].i, 9);
    EXPECT_TRUE(m.toCalls[2].b);
    EXPECT_EQ(m.toCalls[2].i, 0);
    EXPECT_EQ(m.toCalls[3].id, 8);
    EXPECT_EQ(m.lastText, "text");
    for (const auto& c : m.toCalls) EXPECT_TRUE(c.locked);

    float f = 0;
    int i = 0;
    bool b = false;
    wxString s;
    // Filled with 9 so that the 2.0 expected in the last slot can only come from the call; the
    // other locals also start at values that differ from the answers.
    float values[3] = {9, 9, 9};
    EXPECT_EQ(m.paramFromCore(7, f), 1);
    EXPECT_EQ(m.paramFromCore(7, i), 1);
    EXPECT_EQ(m.paramFromCore(7, b), 1);
    EXPECT_EQ(m.paramFromCore(7, s), 1);
    EXPECT_EQ(m.paramFromCore(7, values, 3), 3);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "seven");
    EXPECT_EQ(values[2], 2.0f);
    ASSERT_EQ(m.fromCalls.size(), 5u);
    for (const auto& c : m.fromCalls) EXPECT_TRUE(c.locked);
    // The lock must also be released again, not just held during the calls.
    EXPECT_FALSE(this->rig.engine.lockHeldElsewhere());
}

TYPED_TEST(CoreTest, ValueArrayInIsIgnored) {
    const float values[2] = {1, 2};
    // Unlike the reading form, which answered 3 for three values, sending an array returns 0 and
    // never gets as far as the module.
    EXPECT_EQ(this->module.paramToCore(7, values, 2), 0);
    EXPECT_TRUE(this->module.toCalls.empty());
}

TYPED_TEST(CoreTest, Id114SwitchesWithoutTheModuleAndRestartsTheEngineFade) {
    auto& m = this->module;
    auto& e = this->rig.engine;
    // Without preparation isEnabled() would be false from the start and the switch would show
    // nothing.
    m.prepare();
    ASSERT_TRUE(m.isEnabled());
    const int skip = e.getSkipProcessingCount();
    // prepare() leaves a skip record of its own, so the list is emptied to make the single entry
    // below belong to the switch.
    e.skipCalls.clear();
    e.resumeCalls = 0;

    EXPECT_EQ(m.paramToCore(QWX_PARAM_ONOFF, false), 1);
    EXPECT_FALSE(m.isEnabled());
    // The count is back at its earlier value: the skip begun by the switch was matched by the one
    // resume counted below.
    EXPECT_EQ(e.getSkipProcessingCount(), skip);
    ASSERT_EQ(e.skipCalls.size(), 1u);
    EXPECT_TRUE(e.skipCalls[0].fast);
    EXPECT_FALSE(e.skipCalls[0].fromZero);
    EXPECT_EQ(e.resumeCalls, 1);
    EXPECT_TRUE(m.toCalls.empty());

    // Starts as true, so the false below must have been written by the call.
    bool on = true;
    EXPECT_EQ(m.paramFromCore(QWX_PARAM_ONOFF, on), 1);
    EXPECT_FALSE(on);
    EXPECT_TRUE(m.fromCalls.empty());

    // The float form is an ordinary parameter.
    EXPECT_EQ(m.paramToCore(QWX_PARAM_ONOFF, 1.0f), 0);
    ASSERT_EQ(m.toCalls.size(), 1u);
    EXPECT_EQ(m.toCalls[0].id, QWX_PARAM_ONOFF);
    // The value 1.0f went to the module as plain data, so the switch stays off from the bool call
    // above.
    EXPECT_FALSE(m.enabled);

    // enable() takes no lock and skips nothing.
    m.enable(true);
    // The module was never unprepared, so setting the flag alone is enough to make it enabled
    // again.
    EXPECT_TRUE(m.isEnabled());
    EXPECT_EQ(e.skipCalls.size(), 1u);
}

TYPED_TEST(CoreTest, PrepareAndUnprepareSkipAroundTheModuleUnderTheLock) {
    auto& m = this->module;
    auto& e = this->rig.engine;
    const int skip = e.getSkipProcessingCount();
    // Each field that preparation resets first gets a wrong value, so the checks below fail if
    // prepare() leaves one alone.
    m.inputFadeArmed = m.outputFadeArmed = false;
    m.inputFadeGain = m.outputFadeGain = 0.5;
    m.downPendingValid[1] = false;
    m.upsampleLast[0] = 3;
    m.upsampleFilters[2].outputs[1][8] = 7;

    m.prepare();
    EXPECT_EQ(m.prepares, 1);
    EXPECT_TRUE(m.lockedInPrepare);
    // Recorded inside the module's own prepare step: the skip is raised before that step and
    // lowered after it, so the count goes from skip to skip + 1 and back.
    EXPECT_EQ(m.skipInPrepare, skip + 1);
    EXPECT_EQ(e.getSkipProcessingCount(), skip);
    ASSERT_EQ(e.skipCalls.size(), 1u);
    EXPECT_FALSE(e.skipCalls[0].fast);
    EXPECT_FALSE(e.skipCalls[0].fromZero);
    EXPECT_TRUE(m.isPrepared());
    EXPECT_TRUE(m.inputFadeArmed && m.outputFadeArmed);
    EXPECT_EQ(m.inputFadeGain, 0);
    EXPECT_EQ(m.outputFadeGain, 0);
    // This flag is set by preparation, not cleared, because the decimator starts with a held-back
    // zero as its pending sample.
    EXPECT_TRUE(m.downPendingValid[1]);
    EXPECT_EQ(m.upsampleLast[0], 0);
    EXPECT_EQ(m.upsampleFilters[2].outputs[1][8], 0.0);
    EXPECT_FALSE(e.lockHeldElsewhere());

    // Twice: only the log record, the fades stay as they run.
    m.inputFadeGain = 0.25;
    this->log.clear();
    m.prepare();
    EXPECT_EQ(m.prepares, 1);
    EXPECT_EQ(m.inputFadeGain, 0.25);
    EXPECT_EQ(this->log.count(TKL_LOG_STATUS, "Already prepared... Returning..."), 1);

    m.unprepare();
    EXPECT_EQ(m.unprepares, 1);
    EXPECT_FALSE(m.isPrepared());
    EXPECT_EQ(e.getSkipProcessingCount(), skip);
    this->log.clear();
    m.unprepare();
    // Still 1: the repeated call returns before it gets to the module's own step.
    EXPECT_EQ(m.unprepares, 1);
    EXPECT_EQ(this->log.count(TKL_LOG_STATUS, "Already unprepared... Returning..."), 1);
}

TYPED_TEST(CoreTest, IntactGuardWordsReportNothing) {
    auto& m = this->module;
    m.prepare();
    m.unprepare();
    m.resetPreset();
    m.destroyGUI();
    // The check reads the words through these pointers and passes over null ones, so the zero put
    // in guard[0] next must go unreported.
    m.pCheckGuardBytes00 = m.pCheckGuardBytes01 = m.pCheckGuardBytes02 = m.pCheckGuardBytes03 = nullptr;
    m.guard[0] = 0;
    m.checkGuardBytes("closing GUI");
    EXPECT_EQ(this->log.countAny("QWX_GUARD_BYTES"), 0);
    EXPECT_EQ(this->log.boxes(), 0);
}

// Every step that checks names itself in the box; one BUG record per bad word.
TYPED_TEST(CoreTest, CorruptGuardWordIsReportedOncePerCheck) {
    auto& m = this->module;
    // No step restores this word, so every step in the list below meets the same damage.
    m.guard[2] = 0x12345678u;
    const std::string bug = "Module test_recorder => pCheckGuardBytes02 != QWX_GUARD_BYTES => 0x12345678";
    auto box = [](const char* step) {
        return std::string("\"Error - Please contact Ostrel\nthat the following error has occured:\nWhen ") + step +
               ", \"test_recorder\" has corrupt guard bytes\"";
    };
    struct Step {
        const char* context;
        std::function<void()> run;
    };
    char block[20] = {0};
    // The order matters: unprepare() needs the prepare() before it, or it would return early as
    // already unprepared. Both setPreset() entries use the same block; 20 bytes take the loading
    // path, while 19 are rejected and end in a reset that is reported under its own wording.
    const std::vector<Step> steps = {
        {"preparing stream", [&] { m.prepare(); }},
        {"unpreparing stream", [&] { m.unprepare(); }},
        {"resetting preset", [&] { m.resetPreset(); }},
        {"loading preset", [&] { m.setPreset(block, 20, 10); }},
        {"closing GUI", [&] { m.destroyGUI(); }},
        {"resetting preset due to bad preset", [&] { m.setPreset(block, 19, 10); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.context);
        this->log.clear();
        s.run();
        EXPECT_EQ(this->log.count(TKL_LOG_BUG, bug), 1);
        // The looser text matches a record about any of the words, so a count of 1 proves that the
        // three intact ones were not reported.
        EXPECT_EQ(this->log.count(TKL_LOG_BUG, "QWX_GUARD_BYTES"), 1);
        EXPECT_EQ(this->log.boxes(), 1);
        EXPECT_EQ(this->log.countAny(box(s.context)), 1);
    }

    // Two bad words: two records, still one box.
    m.guard[0] = 0;
    this->log.clear();
    m.checkGuardBytes("closing GUI");
    // The value is printed with eight hex digits, so a zero word appears as 0x00000000.
    EXPECT_EQ(this->log.count(TKL_LOG_BUG, "pCheckGuardBytes00 != QWX_GUARD_BYTES => 0x00000000"), 1);
    EXPECT_EQ(this->log.count(TKL_LOG_BUG, "pCheckGuardBytes02"), 1);
    EXPECT_EQ(this->log.boxes(), 1);
    // Nothing is repaired.
    EXPECT_EQ(m.guard[2], 0x12345678u);
}

TYPED_TEST(CoreTest, PanelLinkGoesThroughTheHooks) {
    auto& m = this->module;
    CountingHooks hooks;
    qwxModulePanel* p = CountingHooks::fakePanel();

    // With no panel linked, both calls must leave the hooks alone.
    m.refreshGUI();
    m.destroyGUI();
    EXPECT_TRUE(hooks.reflects.empty());
    EXPECT_TRUE(hooks.destroyed.empty());

    m.panel = p;
    m.prepare();
    m.refreshGUI();
    // Two entries, because prepare() refreshes a linked panel itself before the explicit
    // refreshGUI() call.
    ASSERT_EQ(hooks.reflects.size(), 2u);
    EXPECT_EQ(hooks.reflects[0].panel, p);
    EXPECT_FALSE(hooks.reflects[0].now);
    EXPECT_FALSE(hooks.reflects[1].now);

    m.destroyGUI();
    ASSERT_EQ(hooks.destroyed.size(), 1u);
    EXPECT_EQ(hooks.destroyed[0], p);
    // The link is cleared once the hook has received the panel, so no stale pointer stays behind.
    EXPECT_EQ(m.panel, nullptr);

    m.panel = p;
    m.unSetPanel();
    EXPECT_EQ(m.panel, nullptr);
}

TYPED_TEST(CoreTest, SampleRateIsTheEnginesInternalRate) {
    // With K == 1 the engine runs at four times the external rate: 44100 becomes 176400, and 48000
    // becomes 192000.
    const float factor = TestFixture::K == 1 ? 4.0f : 1.0f;
    EXPECT_EQ(this->module.getSampleRate(), 44100.0f * factor);
    // The module already exists when the rate changes, so it must follow the engine and not keep
    // the earlier value.
    this->rig.engine.setExternalSampleRate(48000.0f);
    EXPECT_EQ(this->module.getSampleRate(), 48000.0f * factor);
}

TYPED_TEST(CoreTest, GuiSectionIsTheEngineLock) {
    this->module.enterGUISection();
    this->module.enterGUISection();  // re-entrant
    EXPECT_TRUE(this->rig.engine.lockHeldElsewhere());
    this->module.leaveGUISection();
    // Two entries need two leaves; after the first one the lock is still held.
    EXPECT_TRUE(this->rig.engine.lockHeldElsewhere());
    this->module.leaveGUISection();
    EXPECT_FALSE(this->rig.engine.lockHeldElsewhere());
}

// The engine object: its state after construction, the noise table, logging
// start, the options it applies, host automation gestures and product identity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include <wx/filefn.h>
#include <wx/log.h>

#include "qwxStorage/qwxLevel.h"

#include "EngineDoubles.h"
#include "Vorlance_lib/VlxRegistry.h"
#include "qwxMessage/qwxLog.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Precisions.h"

namespace {

// Every kind whose module exists registers one entry.
size_t builtKinds() {
    // A slot with a null registerModule adds nothing. Counting from the slot table keeps the size
    // checks below right when a kind is added or left out of a build.
    size_t n = 0;
    for (const VLX_MODULE_SLOT& slot : vlxModuleSlots()) n += slot.registerModule ? 1 : 0;
    return n;
}


// Reaches the fields that only block processing and the chain header change.
template <typename T, int k>
struct ProbeEngine : VlxNative_regular<T, k> {
    using VlxNative_regular<T, k>::VlxNative_regular;
    using VlxNative_regular<T, k>::outputLevel;
    using VlxNative_regular<T, k>::limitingIndicator;
    using VlxNative_regular<T, k>::inputGain;
    using VlxNative_regular<T, k>::outputGain;
    using VlxNative_regular<T, k>::silenceThreshold;
    using VlxNative_regular<T, k>::outputRampLevel;
    using VlxNative_regular<T, k>::inputFadeLevel;
    using VlxNative_regular<T, k>::channelCount;
};

class EngineFixture : public ::testing::Test {
protected:
    // Replaces the whole options file, so keys from an earlier call are gone. The section heading
    // is added here; the text brings only "key=value" lines. A failed ASSERT leaves this helper
    // but not the test that called it.
    void writeOptions(const std::string& text) {
        ASSERT_TRUE(vlxtest::writeText(dir.file("options.ini"), "[options]\n" + text));
    }

    // Has to stay above dir, which is bound to a member of it. Engines created inside a test body
    // are destroyed before these fields, so the wrapper and the folder outlast them.
    vlxtest::SharedFolders folders;
    const vlxtest::TempDir& dir = folders.dir;
    FakeWrapper wrapper;
};

template <typename Engine>
class EngineDefaults : public EngineFixture {};

using Engines = vlxtest::ForBothEngines<ProbeEngine>;
TYPED_TEST_SUITE(EngineDefaults, Engines);

// Checks a fresh engine before postCtor, so the values come from the constructors and the options
// alone.
TYPED_TEST(EngineDefaults, StateAfterTheConstructors) {
    // The fixture is a dependent base class in a typed test, so its members are only found through
    // this->.
    TypeParam engine(&this->wrapper);
    const bool mixDown = engine.isRunningQualityMode();
    EXPECT_EQ(engine.getCurrentlySelectedBank(), -1);
    EXPECT_EQ(engine.getCurrentProgram(), -1);
    EXPECT_EQ(engine.getCurrentlySelectedPreset(), -1);
    EXPECT_FLOAT_EQ(engine.getExternalSampleRate(), 44100.0f);
    // The quality mode runs at four times the external rate: 4 * 44100 = 176400.
    EXPECT_FLOAT_EQ(engine.getInternalSampleRate(), mixDown ? 176400.0f : 44100.0f);
    EXPECT_FALSE(engine.isLimiterEnabled());
    EXPECT_TRUE(engine.isMidiAwareGlobally());
    EXPECT_EQ(engine.getCurrentUnitHeight(), 0);
    EXPECT_EQ(engine.getSkipProcessingCount(), 0);
    // This value stands for "no audio thread known"; OnStopStream puts it back.
    EXPECT_EQ(engine.getAudioThreadId(), 0xCDCDCDCDul);
    EXPECT_EQ(engine.channelCount, -1);
    EXPECT_EQ(engine.outputRampLevel, -1);
    EXPECT_EQ(engine.inputFadeLevel, 0);
    EXPECT_EQ(engine.inputGain, 1);
    EXPECT_EQ(engine.outputGain, 1);
    // About exp(-80 / 8.656), which is -80 dB on the scale the level tests below use.
    EXPECT_NEAR(double(engine.silenceThreshold), 9.687e-5, 1e-8);
    EXPECT_EQ(engine.getCurrentModuleNumber(), 0);
    EXPECT_TRUE(engine.getAutoParamList().empty());
    EXPECT_EQ(engine.getGUI(), nullptr);
    EXPECT_NE(engine.getControlCallbacks(), nullptr);
    EXPECT_EQ(engine.getFormatWrapper(), &this->wrapper);
    EXPECT_EQ(engine.getAvailableCores().size(), 0u);  // the registry comes with postCtor
    for (int id : {5, 25, 300, 511}) {  // ids the catalogue leaves empty
        const AUTO_PARAMETER_INFO& entry = engine.getParamTypeInfo()[id];
        EXPECT_EQ(entry.longName, nullptr);
        EXPECT_EQ(entry.shortName, nullptr);
        EXPECT_EQ(entry.minimum, -1.0f);
        EXPECT_EQ(entry.maximum, -1.0f);
        EXPECT_EQ(entry.type, AUTO_PARAMETER_TYPE_FLOAT);
        EXPECT_EQ(entry.hostIndex, -1);
        EXPECT_EQ(entry.value, -2000000.0f);
    }
}

TYPED_TEST(EngineDefaults, NoiseTableHoldsTinyStepsWithoutReseedingRand) {
    // The first number after the seed is noted, the seed is set again and the engine is built. If
    // the constructor drew from rand() or seeded it, the next number would differ.
    std::srand(4711);
    const int expected = std::rand();
    std::srand(4711);
    TypeParam engine(&this->wrapper);
    EXPECT_EQ(std::rand(), expected);

    const auto& noise = engine.getDenormalNoise();
    ASSERT_GE(noise.capacity(), 1024);
    std::set<long> steps;
    // Each value is a whole number of steps of 1e-20, from -512 to 511. The factor 1.0001 and the
    // tolerance of 1e-3 leave room for float rounding, which at 512 steps is only about 3e-5 of a
    // step.
    for (int i = 0; i < 1024; ++i) {
        const double v = double(noise[i]);
        const double step = v / double(1e-20f);
        EXPECT_GE(v, -5.12e-18 * 1.0001);
        EXPECT_LE(v, 5.11e-18 * 1.0001);
        EXPECT_NEAR(step, std::round(step), 1e-3) << i;
        steps.insert(std::lround(step));
    }
    // With 1024 even draws from 1024 possible steps, around 647 different ones are expected, so
    // 500 leaves a wide margin and still catches a constant or short repeating table.
    EXPECT_GT(steps.size(), 500u);
}

TYPED_TEST(EngineDefaults, EngineOwnLevelParameters) {
    TypeParam engine(&this->wrapper);
    EXPECT_TRUE(engine.paramToCoreDefault(28, 8.656f));
    // The gain is exp(dB / 8.656), so 8.656 dB gives e, about 2.718. The silence level is a
    // special case that must give exactly 0.
    EXPECT_NEAR(double(engine.outputGain), std::exp(1.0), 1e-5);
    EXPECT_TRUE(engine.paramToCoreDefault(202, QWX_SILENCE_DB));
    EXPECT_EQ(engine.inputGain, 0);
    // Only the engine's own levels are taken here; other ids are refused with false.
    EXPECT_FALSE(engine.paramToCoreDefault(114, 1.0f));

    float level = 0;
    EXPECT_TRUE(engine.paramFromCoreDefault(28, level));
    EXPECT_FLOAT_EQ(level, 8.656f);
    // Reading a level as an int or a bool succeeds but writes nothing, so a caller must not take
    // true to mean that its variable was filled.
    int untouched = 77;
    bool flag = true;
    EXPECT_TRUE(engine.paramFromCoreDefault(202, untouched));
    EXPECT_TRUE(engine.paramFromCoreDefault(28, flag));
    EXPECT_EQ(untouched, 77);
    EXPECT_TRUE(flag);
    EXPECT_FALSE(engine.paramFromCoreDefault(29, level));

    EXPECT_TRUE(engine.paramToCoreDefault(28, 3));  // the int and bool forms reset to 0 dB
    EXPECT_EQ(engine.outputGain, 1);
    EXPECT_EQ(engine.getChainHeaderLevelDb(false), 0);
}

TYPED_TEST(EngineDefaults, MetersClampAndFlush) {
    TypeParam engine(&this->wrapper);
    // Reading the meter limits the stored level as well as the result: 5000 becomes 1000, shown as
    // 8.656 * ln(1000), about 59.8 dB.
    engine.outputLevel = 5000;
    EXPECT_NEAR(engine.getCurrentOutputLevelDb(), 8.656 * std::log(1000.0), 1e-3);
    EXPECT_EQ(engine.outputLevel, 1000);
    // The field's type differs between the two engines, so the cast takes it from the field
    // itself. A value as tiny as 1e-21 is set to exactly 0 by the read.
    engine.limitingIndicator = typename std::decay<decltype(engine.limitingIndicator)>::type(1e-21);
    EXPECT_EQ(engine.getCurrentLimiting(), 0.0f);
    EXPECT_EQ(engine.limitingIndicator, 0);
    EXPECT_EQ(engine.getCurrentDacLevelDb(), QWX_SILENCE_DB);
}

TYPED_TEST(EngineDefaults, SkippingNestsAndStreamsForgetTheAudioThread) {
    TypeParam engine(&this->wrapper);
    engine.doSkipProcessing(true, true);
    engine.doSkipProcessing(false, false);
    EXPECT_EQ(engine.getSkipProcessingCount(), 2);
    EXPECT_EQ(engine.outputRampLevel, 0);  // the ramp starts at 0 once asked to
    engine.dontSkipProcessing();
    engine.dontSkipProcessing();
    // One call more than there were skips: the count goes from 2 to -1 and is not held at 0, so
    // calls have to be paired by the caller.
    engine.dontSkipProcessing();
    EXPECT_EQ(engine.getSkipProcessingCount(), -1);

    float left[4] = {1, 1, 1, 1};
    float right[4] = {1, 1, 1, 1};
    float* channels[2] = {left, right};
    // Input and output are the same buffers, so the block is processed in place. Processing is
    // what notes the current thread as the audio thread.
    engine.processReplacing32bit(channels, channels, 4);
    EXPECT_EQ(engine.getAudioThreadId(), static_cast<unsigned long>(wxThread::GetCurrentId()));
    engine.OnStopStream();
    EXPECT_EQ(engine.getAudioThreadId(), 0xCDCDCDCDul);
}

TEST(UnitHeight, FromOptionAndScreen) {
    const struct {
        unsigned configured;
        int screen;
        int units;
    } cases[] = {{0, 1080, 13}, {0, 1050, 13}, {0, 300, 2}, {0, 1400, 16}, {0, 100, 2},
                 {0, 0, 2},     {40, 1080, 16}, {1, 1080, 2}, {12, 300, 12}, {4294967295u, 1080, 16}};
    // An option of 0 means that the screen height decides; other values are used whatever the
    // screen, as 12 on 300 shows. Both ways end in the range 2 to 16. The largest unsigned value
    // must give 16; read as a signed -1 it would end at 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.configured << " on " << c.screen);
        EXPECT_EQ(qwxUnitHeightFromOption(c.configured, c.screen), c.units);
    }
}

TEST_F(EngineFixture, EditorSizeFollowsTheOptionEachTime) {
    writeOptions("unit_height=5\n");
    ProbeEngine<float, 0> engine(&wrapper);
    EXPECT_EQ(engine.getCurrentUnitHeight(), 0);
    wxSize size = engine.getGUISize();
    // One unit is 64 pixels high, so 5 units give 320.
    EXPECT_EQ(size.GetHeight(), 320);
    EXPECT_EQ(size.GetWidth(), 766);  // no display: the scroll bar counts 16 pixels
    EXPECT_EQ(engine.getCurrentUnitHeight(), 5);
    writeOptions("unit_height=12abc\n");
    // A changed file has no effect until getGUISize reads the option again, so this check must
    // come before the next one. The text "12abc" then counts as 12.
    EXPECT_EQ(engine.getCurrentUnitHeight(), 5);
    EXPECT_EQ(engine.getGUISize().GetHeight(), 12 * 64);
}

TEST_F(EngineFixture, AutomationSwitchFromOptions) {
    const struct {
        const char* text;
        bool feature;
        bool on;
    } cases[] = {{"", true, true},
                 {"enable automation=1\n", true, true},
                 {"enable automation=0\n", true, false},
                 {"enable automation=2\n", true, false},
                 {"enable automation=1\n", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeOptions(c.text);
        // The switch is a free function that acts beyond one engine, so it is set back at the end
        // of each round. The check between uses EXPECT and not ASSERT, because leaving early would
        // skip that.
        setAutomationFeatureAvailable(c.feature);
        ProbeEngine<float, 0> engine(&wrapper);
        EXPECT_EQ(engine.isAutomationEnabled(), c.on);
        setAutomationFeatureAvailable(true);
    }
    writeOptions("vst_host_old_style=on\n");
    { ProbeEngine<float, 0> engine(&wrapper); }
    EXPECT_TRUE(g_bOldStyleVSThostMouseProcessing);
    // The second engine must clear the global again, which shows that each construction sets it
    // both ways and also leaves it off for later tests.
    writeOptions("");
    { ProbeEngine<float, 0> engine(&wrapper); }
    EXPECT_FALSE(g_bOldStyleVSThostMouseProcessing);
}

class AutomationTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine.reset(new ProbeEngine<float, 0>(&wrapper));
        // Id 5 is empty in the catalogue, so the test can give it a range of 0 to 10 and host
        // index 3 without touching a real parameter.
        AUTO_PARAMETER_INFO& entry = engine->getParamTypeInfo()[5];
        entry.minimum = 0;
        entry.maximum = 10;
        entry.hostIndex = 3;
        // Drops whatever construction logged, so that the tests see only their own calls.
        wrapper.hooks.clear();
    }
    std::unique_ptr<ProbeEngine<float, 0>> engine;
};

TEST_F(AutomationTest, OneGesturePerGrabOfAControl) {
    qwxControlCallback* control = engine->getControlCallbacks();
    // The press alone sends nothing, since the parameter is not known yet. The first change sends
    // "begin 3", the next two join the open gesture, and the release ends it.
    control->OncbOnMouseLeftClickDown();
    EXPECT_TRUE(engine->automationToHost(5, 2.5f));
    EXPECT_TRUE(engine->automationToHost(5, 3));
    EXPECT_TRUE(engine->automationToHost(5, true));
    control->OncbOnMouseMove();
    control->OncbOnMouseLeftClickUp();
    EXPECT_EQ(wrapper.hooks,
              (std::vector<std::string>{"begin 3", "float 3 2.5 0 10", "int 3 3 0 10", "bool 3 true", "end 3"}));

    // A double click leaves nothing open and sends nothing.
    wrapper.hooks.clear();
    engine->beginEditGesture();
    engine->beginEditGesture();
    engine->endEditGesture();
    EXPECT_TRUE(wrapper.hooks.empty());

    // A gesture left open is ended by the next grab; the next change opens anew.
    engine->automationToHost(5, 1.0f);
    engine->beginEditGesture();
    engine->automationToHost(5, 2.0f);
    EXPECT_EQ(wrapper.hooks,
              (std::vector<std::string>{"begin 3", "float 3 1 0 10", "end 3", "begin 3", "float 3 2 0 10"}));
}

TEST_F(AutomationTest, ParametersWithoutHostIndexAreRefused) {
    // Id 6 has no host index, while -1 and 512 lie just outside the catalogue's 0 to 511. The
    // three argument types take the check through all three overloads.
    EXPECT_FALSE(engine->automationToHost(6, 1.0f));
    EXPECT_FALSE(engine->automationToHost(-1, true));
    EXPECT_FALSE(engine->automationToHost(512, 1));
    EXPECT_TRUE(wrapper.hooks.empty());

    ProbeEngine<float, 0> unwrapped(nullptr);
    // The host index is valid here, so the refusal can only come from the null wrapper.
    unwrapped.getParamTypeInfo()[5].hostIndex = 3;
    EXPECT_FALSE(unwrapped.automationToHost(5, 1.0f));
}

TEST_F(AutomationTest, WithAutomationOffNothingReachesTheHost) {
    writeOptions("enable automation=0\n");
    engine->applyAllOptions();
    // True although nothing is sent: switched off automation is not an error for the caller,
    // unlike a parameter without a host index.
    EXPECT_TRUE(engine->automationToHost(5, 1.0f));
    engine->endEditGesture();
    EXPECT_TRUE(wrapper.hooks.empty());
}

TEST_F(EngineFixture, SetUpAsksTheFormatAndLoadsTheRegistry) {
    const char* formats[] = {"VST", "AU", "Live Host"};
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        wrapper.format = format;
        wrapper.hooks.clear();
        ProbeEngine<double, 1> engine(&wrapper);
        engine.postCtor(-1, -1);
        // The list was cleared before the constructor, so constructor and postCtor together ask
        // for the format exactly once.
        EXPECT_EQ(wrapper.hooks, std::vector<std::string>{"format"});
        EXPECT_EQ(engine.getAvailableCores().size(), builtKinds());
        EXPECT_EQ(engine.getCurrentlySelectedBank(), -1);  // no bank available
    }
}

TEST_F(EngineFixture, ModuleCostsFromTheCostFile) {
    ASSERT_TRUE(vlxtest::writeText(dir.file("performance.ini"),
                                   "[Processor]\nutl_splitter_a mono=2.5\nutl_splitter_a stereo=0\n"
                                   "utl_splitter_b mono=0\nutl_splitter_b stereo=3\n"
                                   "utl_splitter_merge  stereo=10\nutl_splitter_merge mono=abc\n"));
    ProbeEngine<float, 0> engine(&wrapper);
    engine.postCtor(-1, -1);
    const std::vector<BENCHMARK_STRUCT>& costs = engine.getModuleCosts();
    ASSERT_EQ(costs.size(), builtKinds());  // one row per kind, in registry order
    // The return type is spelled out so that a reference is returned and not a copy. An unknown id
    // marks the test as failed and gives the first row, which lets the remaining checks run.
    auto row = [&](const char* id) -> const BENCHMARK_STRUCT& {
        for (const BENCHMARK_STRUCT& c : costs)
            if (c.moduleId == wxString(id)) return c;
        ADD_FAILURE() << id << " has no row";
        return costs[0];
    };
    EXPECT_DOUBLE_EQ(row("utl_splitter_a").mono, 2.5);
    // A missing or zero figure is worked out from the other one: stereo is twice mono, 2 * 2.5 =
    // 5, and mono is half of stereo, 3 / 2 = 1.5. With neither usable, both are -1.
    EXPECT_DOUBLE_EQ(row("utl_splitter_a").stereo, 5.0);
    EXPECT_DOUBLE_EQ(row("utl_splitter_b").mono, 1.5);
    EXPECT_DOUBLE_EQ(row("utl_splitter_b").stereo, 3.0);
    EXPECT_DOUBLE_EQ(row("utl_splitter_merge").mono, -1.0);  // two blanks do not name the key
    EXPECT_DOUBLE_EQ(row("utl_splitter_merge").stereo, -1.0);
}

TEST_F(EngineFixture, LoggingStartsOnceForTheProcess) {
    writeOptions("log once=true\n");
    wxLog* before = wxLog::GetActiveTarget();
    {
        ProbeEngine<float, 0> first(&wrapper);
        ASSERT_TRUE(isPBLogRunning());
        wxLog* target = wxLog::GetActiveTarget();
        EXPECT_NE(target, before);
        EXPECT_NE(dynamic_cast<qwxPBlog*>(target), nullptr);
        EXPECT_TRUE(wxFileExists(dir.file("Session.htm")));
        EXPECT_TRUE(wxLog::GetVerbose());
        EXPECT_TRUE(first.getPrefBool("log", true));  // absent key: the default

        qwxTextFile* file = first.openOptionsFile(false);
        // The first engine has used up "log once" and stored it as false, so the default of true
        // is not returned.
        EXPECT_FALSE(first.getPrefBool(file, "log once", true));
        first.closeOptionsFile(file);

        ProbeEngine<double, 1> second(&wrapper);
        EXPECT_EQ(wxLog::GetActiveTarget(), target);
    }
    // SetActiveTarget hands back the old target, which then belongs to the caller. The log
    // settings are process-wide, so they are put back for the tests that follow.
    delete wxLog::SetActiveTarget(nullptr);
    wxLog::SetVerbose(false);
    wxLog::EnableLogging(false);  // as an engine leaves it when no log is asked for
}

TEST_F(EngineFixture, ProductIdentityAndFormatTags) {
    ProbeEngine<float, 0> realTime(&wrapper);
    ProbeEngine<double, 1> mixDown(&wrapper);
    EXPECT_EQ(realTime.getProductString(), wxString("Ostrel Electronics Vorlance"));
    EXPECT_EQ(realTime.OnGetProgramFileSuffix(), wxString("Vlxprogram"));
    EXPECT_STREQ(realTime.getEditionFileformatTag(), "VL2a");
    EXPECT_EQ(realTime.getHelpFile(), wxString("userguide.pdf"));
    EXPECT_TRUE(realTime.hasModuleTweakAbility());
    EXPECT_TRUE(realTime.hasSubModules());
    EXPECT_TRUE(realTime.OnEnableBankSelectionGUI());

    const struct {
        const char* tag;
        bool accepted;
    } tags[] = {{"VL2a", true}, {"VL3a....", true}, {"VL2b", false}, {"vl2a", false},
                {"VL2", false}, {"", false},       {"VL4a", false}};
    for (const auto& c : tags) {
        SCOPED_TRACE(c.tag);
        // Zero-filled and longer than any tag, so a check of four characters stays inside the
        // buffer for short tags. The cases show that the case matters and that text after the
        // fourth character does not.
        char buffer[16] = {};
        std::strcpy(buffer, c.tag);
        EXPECT_EQ(realTime.isAcceptableEditionFileformatTag(buffer), c.accepted);
    }
    EXPECT_FALSE(realTime.isAcceptableEditionFileformatTag(nullptr));

    EXPECT_EQ(realTime.getAboutLines()[4], wxString("32 bit DSP"));
    EXPECT_EQ(mixDown.getAboutLines()[4], wxString("64 bit DSP"));
    // The toolkit named is the one linked (its major and minor version match the headers).
    EXPECT_TRUE(mixDown.getAboutLines()[3].StartsWith(
        wxString::Format("Built with wxWidgets %d.%d.", wxMAJOR_VERSION, wxMINOR_VERSION)))
        << mixDown.getAboutLines()[3];
    // The acknowledgement names what is linked, and nothing that is not.
    const wxString thanks = realTime.getAboutCopyrights();
    for (const char* linked : {"wxWidgets", "PortAudio", "PortMidi", "FFTW", "OpenSSL", "zlib"})
        EXPECT_TRUE(thanks.Contains(linked)) << linked;
    for (const char* absent : {"FFTReal", "ASIO"}) EXPECT_FALSE(thanks.Contains(absent)) << absent;
    // The input has the form of __DATE__, where a day below 10 is padded with a blank. The result
    // is year, month and day with two digits each; an unknown month or a null pointer gives an
    // empty string.
    EXPECT_EQ(vlxBuildDate("Dec 18 2025"), wxString("25.12.18"));
    EXPECT_EQ(vlxBuildDate("Feb  3 2031"), wxString("31.02.03"));
    EXPECT_EQ(vlxBuildDate("Foo 18 2025"), wxString());
    EXPECT_EQ(vlxBuildDate(nullptr), wxString());
}

TEST_F(EngineFixture, HostBankImagesAreCheckedAgainstTheBankHeader) {
    // An accepted image becomes a bank of the store, which needs its folder.
    ASSERT_TRUE(wxMkdir(dir.file("banks")));
    ProbeEngine<float, 0> engine(&wrapper);
    const struct {
        int size;
        int version;
        // The image needs at least 1032 bytes and version 2: one byte less fails, and so does
        // another version at any of the sizes tried. The version goes into the first byte and the
        // rest stays zero.
        bool accepted;
    } cases[] = {{1031, 2, false}, {1032, 2, true}, {1032, 3, false}, {4000, 1, false}, {4000, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " v" << c.version);
        std::vector<char> image(size_t(c.size), 0);
        image[0] = char(c.version);
        EXPECT_EQ(engine.setBank(image.data(), c.size), c.accepted);
    }
    EXPECT_FALSE(engine.setBank(nullptr, 5000));
}

TEST_F(EngineFixture, ProgramNameCopiesAndMidiMapEntries) {
    ProbeEngine<float, 0> engine(&wrapper);
    char name[] = "Clean channel";
    engine.setProgramName(name);
    char out[32];
    engine.getProgramName(out);
    EXPECT_STREQ(out, "Clean channel");
    engine.setProgramName(static_cast<char*>(nullptr));
    EXPECT_EQ(engine.getProgramName(), wxString());

    engine.createNewMidiMap(-1, 28, 176, 7);
    // The same module and id change the existing entry, so three calls leave two entries. Setting
    // -1, -1 clears the assignment but keeps the entry, and reading it still succeeds.
    engine.createNewMidiMap(-1, 28, -1, -1);
    engine.createNewMidiMap(0, 5, 177, 1);
    qwxAutoParamList& map = engine.getAutoParamList();
    ASSERT_EQ(map.size(), 2u);
    int status = 0;
    int data = 0;
    EXPECT_TRUE(engine.getAutoParamMidiMap(map.begin(), status, data));
    EXPECT_EQ(status, -1);
    EXPECT_EQ(data, -1);
    EXPECT_EQ(engine.getAutoParamSubModuleName(map.begin()), wxString("Chain header"));
    EXPECT_EQ(engine.getAutoParamSubModuleNumber(std::next(map.begin())), 0);
    EXPECT_EQ(engine.indexOfModuleCore(nullptr), -2);
}

}  // namespace

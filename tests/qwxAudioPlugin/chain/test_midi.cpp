// MIDI input: every module sees every message, program changes load programs,
// mapped controllers drive float, boolean and integer parameters and the
// engine's own levels, maps learned on any channel fire, the learning dialog
// takes messages while it runs, and map entries from outside stay in bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "ChainTestSupport.h"
#include "tests/support/Precisions.h"

using namespace chaintest;

namespace {

template <typename R>
class Midi : public ::testing::Test {};
using Precisions = vlxtest::ForBothEngines<Rig>;
TYPED_TEST_SUITE(Midi, Precisions);

TYPED_TEST(Midi, ControllerScalesIntoTheCatalogueRange) {
    TypeParam rig;
    auto& e = rig.engine;
    e.insert("rec_d");  // 28: float -32..32
    e.createNewMidiMap(0, 28, 0xB0, 7);
    const struct {
        int data2;
        float expected;
    } cases[] = {{0, -32.0f}, {127, 32.0f}, {64, -32.0f + 64.0f * 64.0f / 127.0f}, {1, -32.0f + 64.0f / 127.0f}};
    for (const auto& c : cases) {
        EXPECT_TRUE(e.processMidiMessage(0xB0, 7, (unsigned char)c.data2));
        EXPECT_FLOAT_EQ(e.at(0)->values[28].f, c.expected) << c.data2;
    }
    // Another controller number does not match; data byte -1 matches every one.
    e.at(0)->writes.clear();
    e.processMidiMessage(0xB0, 8, 100);
    EXPECT_TRUE(e.at(0)->writes.empty());
    e.createNewMidiMap(0, 28, 0xB0, -1);
    e.processMidiMessage(0xB0, 99, 127);
    EXPECT_FLOAT_EQ(e.at(0)->values[28].f, 32.0f);
}

TYPED_TEST(Midi, MapsLearnedOnAnyChannelFireOnTheirKind) {
    TypeParam rig;
    auto& e = rig.engine;
    e.insert("rec_a");  // 1, 2: float 0..10
    e.createNewMidiMap(0, 1, 0xB4, 7);  // learned from channel 5
    e.createNewMidiMap(0, 2, 0xB0, 7);  // learned from channel 1
    e.processMidiMessage(0xB4, 7, 127);
    EXPECT_FLOAT_EQ(e.at(0)->values[1].f, 10.0f);
    EXPECT_FLOAT_EQ(e.at(0)->values[2].f, 10.0f);
    e.processMidiMessage(0xBF, 7, 0);
    EXPECT_FLOAT_EQ(e.at(0)->values[1].f, 0.0f);
    EXPECT_FLOAT_EQ(e.at(0)->values[2].f, 0.0f);
    // Another kind with the same number (a note) does not match.
    e.processMidiMessage(0x94, 7, 127);
    EXPECT_FLOAT_EQ(e.at(0)->values[1].f, 0.0f);
    // The stored map keeps the learned status byte.
    EXPECT_EQ(e.map().front(), (std::vector<int>{0, 1, 0xB4, 7}));
}

TYPED_TEST(Midi, BooleansToggleOnEveryMatchingMessage) {
    TypeParam rig;
    auto& e = rig.engine;
    Hooks hooks;
    e.insert("rec_d");  // 4: boolean
    e.at(0)->panel = fakePanel();
    e.createNewMidiMap(0, 4, 0xB0, 20);
    std::vector<bool> states;
    for (int data2 : {127, 0, 127, 0, 64}) {
        e.processMidiMessage(0xB0, 20, (unsigned char)data2);
        states.push_back(e.at(0)->values[4].b);
    }
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(hooks.count("enable controls"), 5);  // posted to the GUI thread
    EXPECT_EQ(hooks.count("reflect"), 5);
    EXPECT_EQ(hooks.count("reflect now"), 0);
    e.at(0)->panel = nullptr;
}

TYPED_TEST(Midi, IntegersAreNotWrittenAndNoteOnWithoutVelocityStops) {
    TypeParam rig;
    auto& e = rig.engine;
    Hooks hooks;
    e.insert("rec_d");  // 14: integer
    e.at(0)->panel = fakePanel();
    e.createNewMidiMap(0, 14, 0x90, 60);
    e.createNewMidiMap(0, 28, 0x90, 60);
    e.processMidiMessage(0x91, 60, 0);  // note-off as note-on with velocity 0
    EXPECT_TRUE(e.at(0)->writes.empty());
    ASSERT_EQ(e.at(0)->midi.size(), 1u);  // the module saw it all the same
    EXPECT_EQ(e.at(0)->midi[0].status, 0x91);

    e.processMidiMessage(0x91, 60, 64);
    EXPECT_EQ(e.at(0)->writes, std::vector<int>{28});  // only the float entry writes
    EXPECT_EQ(hooks.count("reflect"), 2);              // both entries refresh the panel
    e.at(0)->panel = nullptr;
}

TYPED_TEST(Midi, ProgramChangesLoadProgramsAndNeverReachTheMap) {
    TypeParam rig;
    auto& e = rig.engine;
    e.insert("rec_a");
    e.createNewMidiMap(0, 1, 0xC0, -1);
    e.programs.clear();
    e.processMidiMessage(0xC3, 5, 0);
    EXPECT_EQ(e.programs, std::vector<int>{5});
    EXPECT_TRUE(e.at(0)->writes.empty());
    EXPECT_EQ(e.at(0)->midi.size(), 1u);
}

TYPED_TEST(Midi, EngineLevelsThroughTheChainHeaderEntries) {
    TypeParam rig;
    auto& e = rig.engine;
    Hooks hooks;
    e.createNewMidiMap(-1, 28, 0xB0, 9);
    e.processMidiMessage(0xB2, 9, 127);
    EXPECT_EQ(e.levelDb(false), 32);
    EXPECT_TRUE(hooks.events.empty());  // no editor, no refresh
    e.fakeEditor(true);
    e.processMidiMessage(0xB0, 9, 0);
    EXPECT_EQ(e.levelDb(false), -32);
    EXPECT_EQ(hooks.count("header"), 1);
}

TYPED_TEST(Midi, EntriesFromOutsideStayInBounds) {
    TypeParam rig;
    auto& e = rig.engine;
    e.insert("rec_a");
    for (auto entry : std::vector<std::vector<int>>{{57, 1}, {1, 1}, {0, 600}, {0, -5}, {0, 511}, {-1, 300}}) {
        e.createNewMidiMap(entry[0], entry[1], 0xB0, -1);
    }
    EXPECT_TRUE(e.processMidiMessage(0xB0, 1, 127));
    EXPECT_TRUE(e.at(0)->writes.empty());
    e.verifyParamMap(e.getAutoParamList(), e.getModuleList());
    // The read operations answer without indexing outside the chain or catalogue.
    for (auto it = e.getAutoParamList().begin(); it != e.getAutoParamList().end(); ++it) {
        const wxString module = e.getAutoParamSubModuleName(it);
        const wxString name = e.getAutoParameterName(it);
        if (it->module >= 1) {
            EXPECT_EQ(module, "");
        }
        if (it->module < 0) {
            EXPECT_EQ(module, "Chain header");
        }
        if (it->id < 0 || it->id >= 512) {
            EXPECT_EQ(name, "");
        }
    }
}

// A learning dialog that takes every message it is given.
struct Learner : qwxMidiLearner {
    virtual ~Learner() {}
    bool processMidiMessage(unsigned char s, unsigned char a, unsigned char) override {
        got.push_back({s, a});
        return true;
    }
    std::vector<std::pair<int, int>> got;
};

TYPED_TEST(Midi, TheLearningDialogTakesEveryMessageWhileItRuns) {
    TypeParam rig;
    auto& e = rig.engine;
    EXPECT_TRUE(e.dialogMidiMap(nullptr, 0, 1));  // no editor hooks: nothing opens

    Hooks hooks;
    Learner learner;
    hooks.learner = &learner;
    e.insert("rec_a");
    e.createNewMidiMap(0, 1, 0xB0, 7);
    hooks.whileShown = [&] {
        EXPECT_TRUE(e.processMidiMessage(0xB5, 7, 127));
        e.createNewMidiMap(0, 1, 0xB5, 7);  // what the dialog's handler does with it
    };
    EXPECT_TRUE(e.dialogMidiMap(nullptr, 0, 1));
    EXPECT_EQ(learner.got, (std::vector<std::pair<int, int>>{{0xB5, 7}}));
    EXPECT_TRUE(e.at(0)->midi.empty());
    EXPECT_TRUE(e.at(0)->writes.empty());
    EXPECT_EQ(hooks.events.front(), "dialog 10000 MIDI map 512x300 0 1");
    EXPECT_EQ(hooks.events.back(), "dialog destroyed");

    // Closed: messages reach the chain and the newly learned map again.
    e.processMidiMessage(0xB5, 7, 127);
    EXPECT_EQ(e.at(0)->midi.size(), 1u);
    EXPECT_FLOAT_EQ(e.at(0)->values[1].f, 10.0f);
    EXPECT_EQ(learner.got.size(), 1u);
}

TYPED_TEST(Midi, MidiMapEditsKeepOneEntryPerPair) {
    TypeParam rig;
    auto& e = rig.engine;
    e.insert("rec_a");
    const size_t size = e.map().size();
    e.createNewMidiMap(0, 2, 0xB0, 11);
    EXPECT_EQ(e.map().size(), size);
    EXPECT_EQ(e.map()[1], (std::vector<int>{0, 2, 0xB0, 11}));
    e.createNewMidiMap(0, 2, -1, -1);  // "Midi clear" keeps the entry
    EXPECT_EQ(e.map()[1], (std::vector<int>{0, 2, -1, -1}));
    e.createNewMidiMap(-1, 202, 0xB0, 1);
    EXPECT_EQ(e.map().back(), (std::vector<int>{-1, 202, 0xB0, 1}));
}

}  // namespace

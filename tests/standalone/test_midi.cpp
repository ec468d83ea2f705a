// MIDI input fed through the seam, PortMidi itself on a machine with no MIDI
// devices, and the MIDI device dialog.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "LiveTestSupport.h"
#include <wx/app.h>

#include "Vorlance_Live_All/Mididevices.h"
#include "tests/support/LayoutFaults.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxPref/qwxPref.h"
#include "tests/support/LayoutFaults.h"
#include "tests/support/LogCapture.h"

namespace {

using Messages = std::vector<std::vector<int>>;

// The backend is moved into midi, so fake is only a borrowed pointer and must not be used once
// midi is gone. Members are destroyed in reverse order: midi is declared last and goes first,
// while the wrapper, prefs and owner it was given pointers to still exist. Keep it last.
struct MidiRig {
    MidiRig() {
        auto backend = std::make_unique<vlxtest::FakeMidi>();
        // Taken before the move below, which leaves backend null.
        fake = backend.get();
        // Each entry is name, input, output, and its position is the device id: 0 can't be an
        // input, 1 and 2 can.
        fake->devices = {{"out only", false, true}, {"keys", true, false}, {"pedal board", true, true}};
        fake->defaultDevice = 1;
        midi = std::make_unique<qwxLiveMidi>(std::move(backend), &wrapper, &prefs, &owner);
    }
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    wxEvtHandler owner;
    vlxtest::FakeMidi* fake = nullptr;
    std::unique_ptr<qwxLiveMidi> midi;
};

TEST(LiveMidi, PollHandsChannelMessagesOnInOrderAndDropsTheRest) {
    vlxtest::LogRecorder log;
    MidiRig rig;
    EXPECT_EQ(rig.midi->prepareMidiSubSystem(), 1);
    EXPECT_EQ(rig.midi->midiDevice, 1);  // PortMidi's default while no preference exists
    EXPECT_EQ(log.countAny("DEVICE: 0,"), 0);  // output-only devices are not listed
    EXPECT_EQ(log.countAny("DEVICE: 2,   pedal board, fake, input:YES, output:YES"), 1);
    ASSERT_EQ(rig.midi->startMidi(), 1);
    EXPECT_EQ(rig.fake->opened, 1);
    ASSERT_NE(rig.midi->pollTimer(), nullptr);
    // The timer starts as a one-shot; the first checkMidiEvents() below turns it into a repeating
    // one.
    EXPECT_TRUE(rig.midi->pollTimer()->IsOneShot());

    rig.fake->push(0xB0, 7, 100);   // controller
    rig.fake->push(0x40, 1, 2);     // a data byte where a status belongs
    rig.fake->push(0xF8, 0, 0);     // clock
    rig.fake->push(0xFE, 0, 0);     // active sensing
    rig.fake->push(0xF0, 0x7E, 0);  // system exclusive
    rig.fake->push(0xC3, 5, 0);     // program change, channel 4
    rig.fake->push(0x90, 60, 0);    // note on, velocity 0
    // 0xEF is the highest channel status, one below 0xF0 where system messages begin, so this pins
    // the upper edge of the filter.
    rig.fake->push(0xEF, 0x7F, 0x7F);
    rig.midi->checkMidiEvents();
    // Eight messages go in and four come out. 0x40 lies below the status range and 0xF0, 0xF8 and
    // 0xFE lie above the channel range. The status byte arrives whole, with the channel still in
    // its low four bits.
    EXPECT_EQ(rig.wrapper.midi, (Messages{{0xB0, 7, 100}, {0xC3, 5, 0}, {0x90, 60, 0}, {0xEF, 0x7F, 0x7F}}));
    // Dropped messages must be taken off the queue too, or they would come up again at the next
    // poll.
    EXPECT_TRUE(rig.fake->queue.empty());
    // After the first poll the timer runs on at the same period.
    EXPECT_TRUE(rig.midi->pollTimer()->IsRunning());
    EXPECT_FALSE(rig.midi->pollTimer()->IsOneShot());
    EXPECT_EQ(rig.midi->pollTimer()->GetInterval(), 20);

    EXPECT_EQ(rig.midi->startMidi(), 1);  // already open: nothing changes
    EXPECT_EQ(rig.midi->stopMidi(), 1);
    EXPECT_EQ(rig.midi->pollTimer(), nullptr);
    EXPECT_EQ(rig.midi->stopMidi(), 0);
    rig.fake->push(0xB0, 1, 1);
    rig.midi->checkMidiEvents();  // closed: nothing is read
    EXPECT_EQ(rig.wrapper.midi.size(), 4u);
}

TEST(LiveMidi, StoredDeviceWins_NoInputDisables_FailedOpenSaysSo) {
    vlxtest::LogRecorder log;
    // Answers each message box with OK at once; a real modal box would wait for a user and hang
    // the test.
    qwxMessageSetDialogRunner([](wxMessageDialog&) { return wxID_OK; });
    {
        MidiRig rig;
        rig.prefs.setInt("midi device in", 2);
        rig.midi->prepareMidiSubSystem();
        EXPECT_EQ(rig.midi->midiDevice, 2);
    }
    {
        MidiRig rig;
        rig.fake->devices = {{"out only", false, true}};
        // The default device is the output-only one, so it must not be taken: the result is -1,
        // not 0.
        rig.fake->defaultDevice = 0;
        rig.midi->prepareMidiSubSystem();
        EXPECT_EQ(rig.midi->midiDevice, -1);
        EXPECT_EQ(log.count(TKL_LOG_STATUS, "No midi input devices, disabling midi..."), 1);
        EXPECT_EQ(rig.midi->startMidi(), 0);
        EXPECT_EQ(log.count(TKL_LOG_STATUS, "No midi device selected. Will not use midi."), 1);
        EXPECT_EQ(rig.fake->opened, -1);
    }
    {
        // A stale id: one box, with an empty name, naming the library's error.
        MidiRig rig;
        // Only ids 0 to 2 exist, so there is no name to look up for 9, hence the gap before the
        // full stop in the expected text.
        rig.prefs.setInt("midi device in", 9);
        rig.fake->openError = -10000;
        rig.midi->prepareMidiSubSystem();
        // Forgets what preparing logged, so the counts below belong to startMidi() alone.
        log.clear();
        EXPECT_EQ(rig.midi->startMidi(), 0);
        EXPECT_EQ(log.boxes(), 1);
        EXPECT_EQ(log.countAny("Could not open MIDI device .\nError code -10000"), 1);
        EXPECT_EQ(rig.midi->pollTimer(), nullptr);
        EXPECT_FALSE(rig.midi->isOpen());
    }
    {
        // A device name is text from outside: never a format.
        MidiRig rig;
        rig.fake->devices = {{"%s%n%s %x", true, false}};
        rig.fake->defaultDevice = 0;
        rig.fake->openError = -2;
        rig.midi->prepareMidiSubSystem();
        log.clear();
        EXPECT_EQ(rig.midi->startMidi(), 0);
        EXPECT_EQ(log.countAny("Could not open MIDI device %s%n%s %x.\nError code -2"), 1);
    }
    qwxMessageSetDialogRunner(nullptr);
}

TEST(LiveMidi, PortMidiStartsCleanlyWithoutDevices) {
    vlxtest::LogRecorder log;
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    wxEvtHandler owner;
    qwxLiveMidi midi(qwxCreatePortMidiBackend(), &wrapper, &prefs, &owner);
    EXPECT_EQ(midi.prepareMidiSubSystem(), 1);
    // The second call also reports 1, but the single log line below shows that it didn't search
    // again.
    EXPECT_EQ(midi.prepareMidiSubSystem(), 1);  // once per run
    EXPECT_EQ(log.count(TKL_LOG_STATUS, "Finding MIDI devices"), 1);
    // The checks inside hold only on a machine without MIDI devices; the others run everywhere.
    if (midi.backend().countDevices() == 0) {
        EXPECT_EQ(midi.midiDevice, -1);
        EXPECT_EQ(log.count(TKL_LOG_STATUS, "No midi input devices, disabling midi..."), 1);
        EXPECT_EQ(midi.startMidi(), 0);
        EXPECT_EQ(log.boxes(), 0);
    }
    EXPECT_EQ(midi.stopMidi(), 0);
    EXPECT_EQ(midi.unprepareMidiSubSystem(), 1);
    EXPECT_FALSE(midi.isPrepared());
}

TEST(MidiDialog, ListsInputsAndWritesThePickAtOnce) {
    vlxtest::FakeMidi fake;
    fake.devices = {{"out only", false, true}, {"keys", true, false}, {"pedal board", true, true}};
    // Device 2 is the second row of the list, -1 means no choice, and 0 is the output-only device,
    // which has no row, so the last two leave nothing selected.
    for (int stored : {2, -1, 0}) {
        SCOPED_TRACE(stored);
        int device = stored;
        Mididevices dialog(nullptr, 10000, "MIDI devices", wxDefaultPosition, wxSize(300, -1),
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        // The dialog writes the pick through this pointer, so device is declared before the dialog
        // and outlives it.
        dialog.setup(&device, &fake);
        ASSERT_EQ(dialog.inputs->GetCount(), 2u);
        EXPECT_EQ(dialog.inputs->GetString(0), "keys");
        EXPECT_EQ(dialog.inputs->GetString(1), "pedal board");
        EXPECT_EQ(dialog.inputs->GetSelection(), stored == 2 ? 1 : wxNOT_FOUND);
        EXPECT_EQ(device, stored);  // nothing picked yet

        dialog.inputs->SetSelection(0);
        // SetSelection() sends no event in wxWidgets, so the event a user's click would cause is
        // built by hand.
        wxCommandEvent pick(wxEVT_CHOICE, Mididevices::ID_INPUTS);
        dialog.GetEventHandler()->ProcessEvent(pick);
        // Row 0 is device 1, because the output-only device 0 is skipped: the dialog must store
        // the device id, not the row.
        EXPECT_EQ(device, 1);
        if (stored == 2) {
            dialog.Show();
            // Lets the pending show and size events run, so that the layout is measured in its
            // final state.
            wxYield();
            for (const std::string& fault : vlxtest::layoutFaults(&dialog)) ADD_FAILURE() << fault;
            dialog.Hide();
        }
    }
}

}  // namespace

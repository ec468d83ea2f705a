/*
 * Drives the editor window over a running engine and checks that controls, commands and dialogs
 * agree with the engine's values and with the files on disk. A fixture gives each editor test its
 * own temporary folder, frame and engine; the test opens the editor, hands wx events straight to
 * the panels' handlers, flushes the event loop and compares. Message texts collect in one list
 * shared with main.cpp, whatever kind of box showed them. Tests that replace a dialog, file or
 * document hook undo that at their end, since hooks outlive the fixture. The closing tests measure
 * dialogs and message boxes as laid out and save pictures of them.
 */
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>
#include <cstdio>

#include "Vorlance/editor/VlxGUI.h"
#include "Vorlance/editor/chainHeaderPanel.h"
#include "Vorlance/editor/splitterPanels.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxDropDown.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxTextDisplay.h"
#include "Vorlance/editor/vlxoptions.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxEditor/autoParamMidiMap.h"
#include "qwxEditor/chooseModuleDialog.h"
#include "qwxEditor/qwxModulePanel.h"
#include "tests/support/ChainAccess.h"
#include "tests/support/EngineRig.h"
#include "tests/support/LayoutFaults.h"
#include "tests/support/TestSupport.h"

extern wxString g_sharedDirectory;
extern wxString g_resourceDirectory;
std::vector<std::string>& editorMessages();
extern int g_messageAnswer;

namespace {

// Derives from the access class to hand out m_pGUI, through which the fixture finds the editor
// window.
class Engine : public vlxtest::ChainAccess<VlxNative_regular<float, 0>> {
public:
    explicit Engine(qwxFormatWrapper* w) : vlxtest::ChainAccess<VlxNative_regular<float, 0>>(w) {}
    wxWindow* editor() { return this->m_pGUI; }
};

// Lets the effects of an event settle: posted events first, then the native queue, then idle work,
// where wx also deletes destroyed top-level windows. Each stage can give the others new work, so
// the round is repeated a fixed five times.
void flush() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessIdle();
    }
}

// The skin of the source tree; options, banks and logs in a temporary folder.
class ProductEditor : public ::testing::Test {
protected:
    // The folder globals are set before the engine and the editor exist, so neither can start out
    // with the folder of an earlier test.
    void SetUp() override {
        g_sharedDirectory = wxString::FromUTF8(dir.path());
        // The source tree's skin; the options file in the temporary folder.
        g_resourceDirectory = g_sharedDirectory;
        // A link lets the skin be found below the temporary folder while files written beside it
        // stay out of the source tree.
        ASSERT_EQ(symlink(VLX_SOURCE_DIR "/skins", dir.file("skins").c_str()), 0);
        wxMkdir(dir.file("banks"));
        // Copied, not linked, so a write to the key file can't reach the source tree.
        vlxtest::writeBytes(dir.file("utility_keys.txt"),
                            vlxtest::readBytes(std::string(VLX_SOURCE_DIR) + "/data/keys/utility_keys.txt"));
        // The list lives as long as the process; texts of an earlier test would spoil the counts
        // of this one.
        editorMessages().clear();
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(800, 700));
        frame->Show();
        engine = new Engine(&wrapper);
        engine->postCtor(-1, -1);
    }
    // The order matters: the editor sits in the frame and is held by the engine, so it closes
    // while both exist. Destroy just queues a top-level window for deletion, and the last flush
    // carries it out. A test may have closed the editor already, so closeEditor also runs with
    // none open.
    void TearDown() override {
        closeEditor();
        delete engine;
        frame->Destroy();
        flush();
    }
    // Null if the engine made no window or one of another class; tests check this result or that
    // of header() before going on.
    VlwGUI* openEditor() {
        engine->createGUI(frame);
        flush();
        return dynamic_cast<VlwGUI*>(engine->editor());
    }
    void closeEditor() {
        engine->OnDestroyGUI();
        flush();
    }
    // Looked up anew on each call, because a panel pointer kept across closeEditor would dangle.
    // Null when the engine holds no editor of the expected class.
    chainHeaderPanel* header() {
        auto* gui = dynamic_cast<VlwGUI*>(engine->editor());
        return gui ? dynamic_cast<chainHeaderPanel*>(gui->m_pHeaderPanel) : nullptr;
    }
    // Composes the rack into an off-screen bitmap, so windows lying over the editor don't matter.
    // Nothing compares the picture; it is there to be looked at. Needs an open editor.
    void shot(const std::string& name) {
        auto* gui = dynamic_cast<VlwGUI*>(engine->editor());
        qwxBitmap rack(gui->GetClientSize().x, gui->GetClientSize().y);
        gui->composeRack(rack);
        rack.cloneToImage().SaveFile(wxString(VLX_SHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
    // A scroll event as a knob or slider sends it after a change.
    static void turn(qwxControl* control, float value) {
        // The value is set first because the event carries just the control and its id; a handler
        // has to read the value from the control. ProcessEvent runs the handlers before it
        // returns.
        control->setValue(value);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }

    vlxtest::TempDir dir{true};
    vlxtest::RecordingWrapper wrapper;
    Engine* engine = nullptr;
    wxFrame* frame = nullptr;
};

TEST_F(ProductEditor, OpensWithTheHeaderAndItsKnobsDriveTheChainLevels) {
    VlwGUI* gui = openEditor();
    ASSERT_TRUE(gui);
    EXPECT_TRUE(editorMessages().empty());
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->m_pInputLevel && h->m_pOutputLevel && h->m_pPrograms && h->m_pBanks);
    ASSERT_TRUE(h->m_pMeterInput && h->m_pMeterOutput && h->m_pMeterDac);
    ASSERT_TRUE(h->m_pTimer && h->m_pTimer->IsRunning());
    shot("editor_open");

    // `param` is the id the knob has to write, `other` the one it must leave alone.
    struct Case {
        qwxControl* knob;
        int param;
        int other;
    };
    for (const Case& c : {Case{h->m_pInputLevel, 202, 28}, Case{h->m_pOutputLevel, 28, 202}}) {
        // Read anew in each round: the second one starts with 202 already at -6 from the first,
        // and the output knob must leave it there.
        float before = 0;
        ASSERT_TRUE(engine->paramFromCoreDefault(c.other, before));
        turn(c.knob, -6.0f);
        float now = 0;
        ASSERT_TRUE(engine->paramFromCoreDefault(c.param, now));
        // Compared with the knob and then with the number sent, so a knob that altered the value
        // shows up apart from an engine that stored a different one.
        EXPECT_FLOAT_EQ(now, c.knob->getValue()) << c.param;
        EXPECT_FLOAT_EQ(now, -6.0f) << c.param;
        EXPECT_EQ(h->m_iLastParamId, c.param);
        float other = 0;
        engine->paramFromCoreDefault(c.other, other);
        EXPECT_FLOAT_EQ(other, before) << "turning " << c.param << " moved " << c.other;
    }
    // Reflecting brings the engine's levels back onto the knobs.
    engine->paramToCoreDefault(202, 3.0f);
    // The loop left this knob at -6, so reading 3 proves that it was refreshed from the engine.
    h->OnReflectPresetOnGUI();
    EXPECT_FLOAT_EQ(h->m_pInputLevel->getValue(), 3.0f);
}

TEST_F(ProductEditor, NormalisingIsReleasedOnTheSeventeenthTickOrByTheKnob) {
    openEditor();
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h && h->m_pNormalizeInput && h->m_pNormalizeOutput);
    // With the real timer stopped, flush delivers no ticks of its own, and a tick more would shift
    // the release being counted here.
    h->m_pTimer->Stop();
    wxTimerEvent tick(*h->m_pTimer);

    h->m_pNormalizeInput->press(true, true);
    flush();
    // From 16, sixteen ticks use up the count with the button still down; the seventeenth releases
    // it and leaves -1, which means no countdown is running.
    EXPECT_EQ(h->m_iInputCountdown, 16);
    for (int i = 0; i < 16; ++i) h->OnTimerDisplayLevels(tick);
    flush();
    EXPECT_TRUE(h->m_pNormalizeInput->m_bPressed);
    h->OnTimerDisplayLevels(tick);
    flush();
    EXPECT_FALSE(h->m_pNormalizeInput->m_bPressed);
    EXPECT_EQ(h->m_iInputCountdown, -1);
    // Output normalising was not pressed, and the same ticks must not have started a count for it.
    EXPECT_EQ(h->m_iOutputCountdown, -1);

    // The output knob leaves input normalising alone; the input knob ends it.
    h->m_pNormalizeInput->press(true, true);
    flush();
    turn(h->m_pOutputLevel, -3.0f);
    flush();
    EXPECT_TRUE(h->m_pNormalizeInput->m_bPressed);
    turn(h->m_pInputLevel, -3.0f);
    flush();
    EXPECT_FALSE(h->m_pNormalizeInput->m_bPressed);
    // The knob clears the count as well as the button, so no later tick finds a remainder to work
    // on.
    EXPECT_EQ(h->m_iInputCountdown, -1);
}

TEST_F(ProductEditor, MetersFollowAnEngineFedFromAnotherThread) {
    openEditor();
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h && h->m_pMeterInput);
    h->m_pTimer->Stop();
    // Both threads use this flag. With a plain bool that would be a data race, and the compiler
    // could turn the loop into an endless one.
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> l(256), r(256), ol(256), orr(256);
        // Half scale is about -6 dB at its peak and -9 dB as RMS, so by either measure the level
        // lies far above the -40 asked for below.
        for (int i = 0; i < 256; ++i) l[i] = r[i] = 0.5f * std::sin(0.1f * float(i));
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        while (!stop) engine->processReplacing32bit(in, out, 256);
    });
    wxTimerEvent tick(*h->m_pTimer);
    // Twenty waits of 10 ms give the audio thread at least 200 ms, with the meters updated from
    // this thread while it processes.
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(10);
        h->OnTimerDisplayLevels(tick);
    }
    stop = true;
    // Joined before the last tick, so the level can't move between the meter's update and the
    // reading it is compared with. The thread also uses the engine and must be over before
    // TearDown deletes it.
    audio.join();
    h->OnTimerDisplayLevels(tick);
    const float input = engine->getCurrentInputLevelDb();
    EXPECT_GT(input, -40.0f);
    EXPECT_NEAR(h->m_pMeterInput->getValue(), input, 0.5f);
    shot("editor_meters");
}

TEST_F(ProductEditor, ReopeningFiftyTimesLoadsTheLayoutOnce) {
    openEditor();
    closeEditor();
    const int loads = VlwGUI::layoutLoadCount();
    // Asked of the class, not of an editor: whether or not an earlier test in this process opened
    // one, a single load is expected by now.
    EXPECT_EQ(loads, 1);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(openEditor());
        ASSERT_TRUE(header());
        closeEditor();
    }
    EXPECT_EQ(VlwGUI::layoutLoadCount(), loads);
    EXPECT_TRUE(editorMessages().empty());
}

TEST_F(ProductEditor, SplitterAndMergePanelsShowAndSetTheirValues) {
    // The modules go in before the editor opens, so their panels belong to the rack it builds.
    engine->insert("utl_splitter_a");
    engine->insert("utl_splitter_b");
    engine->insert("utl_splitter_merge");
    VlwGUI* gui = openEditor();
    ASSERT_TRUE(gui);
    utl_splitter_a_gui* a = nullptr;
    utl_splitter_a_gui* b = nullptr;
    utl_splitter_merge_gui* merge = nullptr;
    for (qwxModulePanel* p : gui->rackPanels()) {
        // Both splitters use one panel class and differ by m_bSplitterB. The conditional yields
        // the variable itself, so the assignment goes to b or a directly.
        if (auto* s = dynamic_cast<utl_splitter_a_gui*>(p)) (s->m_bSplitterB ? b : a) = s;
        if (auto* m = dynamic_cast<utl_splitter_merge_gui*>(p)) merge = m;
    }
    ASSERT_TRUE(a && b && merge);
    // A missing label, or one of another class, gives "(none)", which fails the comparison with a
    // readable text instead of a null access.
    auto chainLabel = [](wxWindow* panel) {
        auto* say = dynamic_cast<qwxTextDisplay*>(panel->FindWindow(XRCID("IDS_SAY_CHAIN")));
        return say ? say->getText(0) : wxString("(none)");
    };
    EXPECT_EQ(chainLabel(a), "Signal chain A");
    EXPECT_EQ(chainLabel(b), "Signal chain B");
    EXPECT_EQ(a->OnGetBackgroundBitmap(), "utl_splitter_a_background.jpg");
    EXPECT_EQ(b->OnGetBackgroundBitmap(), "utl_splitter_b_background.jpg");
    ASSERT_TRUE(merge->m_pMix && merge->m_pPanA && merge->m_pPanB && merge->m_pSayBlend && merge->m_pInvert);

    struct Mix {
        float value;
        const char* text;
    };
    // The second number is the mix cut to an integer and the first is what remains to 100: 33.7
    // gives 33 and 100 - 33 = 67, whereas rounding would give 66/34.
    for (const Mix& m : {Mix{0, "100/0"}, Mix{100, "0/100"}, Mix{33.7f, "67/33"}, Mix{30, "70/30"}}) {
        turn(merge->m_pMix, m.value);
        // No case uses -1, so a result that was never written can't pass for a stored value.
        float stored = -1;
        ASSERT_TRUE(merge->paramFromCore(141, stored));
        EXPECT_NEAR(stored, m.value, 1e-3) << m.text;
        EXPECT_EQ(merge->m_pSayBlend->getText(0), m.text);
    }
    shot("editor_splitters");

    turn(merge->m_pPanA, 20);
    float pan = 0;
    ASSERT_TRUE(merge->paramFromCore(230, pan));
    EXPECT_NEAR(pan, 20, 1e-3);
    // The loop left the mix at 30, so finding 50 in the engine, on the knob and in the text shows
    // that the reset reached all three.
    wxCommandEvent reset(wxEVT_BUTTON, XRCID("IDS_RESET_BLEND"));
    merge->GetEventHandler()->ProcessEvent(reset);
    float mix = 0;
    ASSERT_TRUE(merge->paramFromCore(141, mix));
    EXPECT_FLOAT_EQ(mix, 50);
    EXPECT_FLOAT_EQ(merge->m_pMix->getValue(), 50);
    EXPECT_EQ(merge->m_pSayBlend->getText(0), "50/50");
}

// helpPath is static and needs just a folder, so this test does without the editor fixture.
TEST(ProductHelp, TranslatedGuideWhenItExists) {
    vlxtest::TempDir folder{true};
    vlxtest::writeText(folder.file("userguide.pdf"), "x");
    vlxtest::writeText(folder.file("userguide_fr.pdf"), "x");
    const wxString root = wxString::FromUTF8(folder.path());
    struct Case {
        const char* language;
        const char* file;
    };
    // The short language code goes before the extension: fr_FR turns userguide.pdf into
    // userguide_fr.pdf. Spanish and German have no file here and get the plain guide, as does an
    // empty language.
    for (const Case& c : {Case{"fr_FR", "userguide_fr.pdf"}, Case{"es_ES", "userguide.pdf"},
                          Case{"de_DE", "userguide.pdf"}, Case{"", "userguide.pdf"}})
        EXPECT_EQ(chainHeaderPanel::helpPath(root, "userguide.pdf", c.language), root + "/" + c.file) << c.language;
}

TEST_F(ProductEditor, HelpSaysWhetherTheGuideOrTheViewerIsMissing) {
    openEditor();
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h);
    // The opener lambda below captures nothing, and such a lambda can use local variables like
    // these just when they are static. They keep their contents, so each case sets them again.
    static std::vector<std::string> opened;
    static bool viewer = false;
    vlxDocumentOpener old = vlxSetDocumentOpener([](const wxString& path) {
        opened.push_back(path.utf8_string());
        return viewer;
    });
    // A missing guide has to be noticed before any launch, so the first case expects no call of
    // the opener even though a viewer is there. With the guide present it is called once, and its
    // false return brings the message about a reader.
    const struct {
        bool file, viewer;
        int launches;
        std::string message;
    } cases[] = {
        {false, true, 0, "Could not open the help file: userguide.pdf\n\nIt is not installed in " + dir.path() + "."},
        {true, false, 1, "Could not open the help file: userguide.pdf\n\nPlease install an appropriate reader."},
        {true, true, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The folder carries over from case to case, so the guide is written or removed each time.
        // In the first case there is nothing to remove, and std::remove just reports that.
        if (c.file) vlxtest::writeText(dir.file("userguide.pdf"), "%PDF-1.4\n");
        else std::remove(dir.file("userguide.pdf").c_str());
        viewer = c.viewer;
        opened.clear();
        editorMessages().clear();
        wxCommandEvent click(wxEVT_BUTTON, XRCID("IDS_HELP_FILE"));
        h->GetEventHandler()->ProcessEvent(click);
        // An ASSERT, because opened[0] is read next and must exist.
        ASSERT_EQ(opened.size(), size_t(c.launches));
        if (c.launches) {
            EXPECT_EQ(opened[0], dir.file("userguide.pdf"));
        }
        if (c.message.empty()) {
            EXPECT_TRUE(editorMessages().empty());
        } else {
            ASSERT_EQ(editorMessages().size(), 1u);
            EXPECT_EQ(editorMessages()[0], c.message);
        }
    }
    vlxSetDocumentOpener(old);
}

// Answers every file choice with the next prepared path.
class ScriptedFiles : public qwxFileSelectorHooks {
public:
    virtual ~ScriptedFiles() = default;
    wxString chooseFile(wxWindow*, bool, const wxString&, const wxString&, const wxArrayString&,
                        const wxString&) override {
        // The count lets a test prove that a command ended without opening a file choice.
        ++asked;
        return next;
    }
    // Stays in force until replaced, so several choices in a row get the same path.
    wxString next;
    int asked = 0;
};

// Answers the qwxMessageDialog boxes; the system's boxes take theirs from g_messageAnswer. Both
// kinds record into the same list.
int g_editorAnswer = wxNO;
int answerEditorBox(qwxMessageDialog& dialog) {
    editorMessages().push_back(dialog.m_sMessage.utf8_string());
    return g_editorAnswer;
}

// Copies the texts in list order, so one assertion can compare the whole list.
std::vector<wxString> entries(qwxDropDown* list) {
    std::vector<wxString> out;
    for (const auto& e : list->entries) out.push_back(e.text);
    return out;
}

TEST_F(ProductEditor, ProgramAndBankCommandsWorkOnABankFolder) {
    openEditor();
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h && h->m_pPrograms && h->m_pBanks);
    ScriptedFiles files;
    qwxSetFileSelectorHooks(&files);
    qwxMessageDialogShower oldShower = qwxSetMessageDialogShower(&answerEditorBox);
    // The rename that New program and New bank start is a modal editor: cancel it.
    int renames = 0;
    wxTimer closer;
    // A modal dialog runs its own event loop inside the click that opened it, and this timer still
    // fires there. Each time it cancels the dialogs that are modal and counts them; without it the
    // click would never return.
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) {
                ++renames;
                d->EndModal(wxID_CANCEL);
            }
    });
    closer.Start(50);
    // Sends the command by its XRC id, as the button would. It returns after a rename started by
    // the command has been cancelled and the follow-up events have run.
    auto click = [&](const char* id) {
        wxCommandEvent e(wxEVT_BUTTON, XRCID(id));
        h->GetEventHandler()->ProcessEvent(e);
        flush();
    };

    // A new bank is selected; a new program lands in it, selected.
    const size_t banksBefore = h->m_pBanks->entries.size();
    click("IDS_NEW_BANK");
    ASSERT_EQ(h->m_pBanks->entries.size(), banksBefore + 1);
    EXPECT_EQ(renames, 1);
    const int bank = engine->getCurrentlySelectedBank();
    ASSERT_GE(bank, 0);
    EXPECT_EQ(h->m_pBanks->GetSelectionByExtra(), bank);
    engine->paramToCoreDefault(28, -7.0f);
    click("IDS_NEW_PROGRAM");
    ASSERT_EQ(entries(h->m_pPrograms), std::vector<wxString>{"New program"});
    // The engine's own number for the program, kept as the entry's extra. It is not the row, which
    // is checked separately and is 0 for the sole entry.
    const int first = h->m_pPrograms->GetSelectionByExtra();
    EXPECT_EQ(h->m_pPrograms->selectedIndex, 0);
    EXPECT_EQ(renames, 2);
    h->m_pPrograms->SelectByExtra(first);
    // Save with a selection stores, without one acts as New program.
    click("IDS_SAVE_PROGRAM");
    EXPECT_EQ(h->m_pPrograms->entries.size(), 1u);
    // Row -1 clears the selection, so this save adds an entry and the list grows from 1 to 2.
    h->m_pPrograms->doSelectArrayIndex(-1, true);
    click("IDS_SAVE_PROGRAM");
    EXPECT_EQ(h->m_pPrograms->entries.size(), 2u);

    // Choosing a program in the list loads it.
    engine->loadProgram(first);
    flush();
    EXPECT_EQ(engine->getCurrentlySelectedPreset(), first);
    EXPECT_EQ(h->m_pPrograms->GetSelectionByExtra(), first);

    // Export, then import it back into a free position (answer No to replacing).
    files.next = wxString::FromUTF8(dir.file("exported"));
    click("IDS_EXPORT_PROGRAM");
    // Exporting adds the suffix to the chosen name, so the name is given bare there and in full
    // for the import.
    const wxString exported = files.next + "." + engine->OnGetProgramFileSuffix();
    ASSERT_TRUE(wxFileExists(exported));
    files.next = exported;
    // "Replace current preset?" closed unanswered (Escape, its close button)
    // imports nothing and asks for no file.
    const int askedBefore = files.asked;
    // The import question comes through the system's box, so g_messageAnswer decides it and not
    // g_editorAnswer.
    g_messageAnswer = wxID_CANCEL;
    click("IDS_IMPORT_PROGRAM");
    EXPECT_EQ(files.asked, askedBefore);
    EXPECT_EQ(h->m_pPrograms->entries.size(), 2u);
    g_messageAnswer = wxID_NO;
    click("IDS_IMPORT_PROGRAM");
    // Back to the answer that main.cpp starts with and later tests rely on.
    g_messageAnswer = wxID_OK;
    EXPECT_EQ(h->m_pPrograms->entries.size(), 3u);

    // A hostile file is refused: nothing new in the bank, the loaded program stays.
    const int loaded = engine->getCurrentlySelectedPreset();
    vlxtest::writeText(dir.file("hostile.Vlxprogram"), std::string("\xff\xff\xff\x7f garbage"));
    files.next = wxString::FromUTF8(dir.file("hostile.Vlxprogram"));
    editorMessages().clear();
    click("IDS_IMPORT_PROGRAM");
    EXPECT_EQ(h->m_pPrograms->entries.size(), 3u);
    EXPECT_EQ(engine->getCurrentlySelectedPreset(), loaded);
    // The refusal has to be reported, but its wording is left open.
    EXPECT_FALSE(editorMessages().empty());

    // Export the bank and import it as a new one.
    files.next = wxString::FromUTF8(dir.file("saved"));
    click("IDS_EXPORT_BANK");
    ASSERT_TRUE(wxFileExists(files.next + ".bank"));
    files.next += ".bank";
    click("IDS_IMPORT_BANK");
    // The new bank and the imported one make two more than at the start. The import is now the
    // current bank, and its copy brought all three programs along.
    EXPECT_EQ(h->m_pBanks->entries.size(), banksBefore + 2);
    EXPECT_EQ(h->m_pPrograms->entries.size(), 3u);

    // Delete program asks nothing; delete bank answered No keeps it, Yes removes it.
    editorMessages().clear();
    click("IDS_DELETE_PROGRAM");
    EXPECT_TRUE(editorMessages().empty());
    // -1 means that no program is selected; the deletion doesn't move on to a neighbour.
    EXPECT_EQ(engine->getCurrentlySelectedPreset(), -1);
    g_editorAnswer = wxNO;
    click("IDS_DELETE_BANK");
    ASSERT_EQ(editorMessages().size(), 1u);
    EXPECT_EQ(editorMessages()[0], "Do you wish the delete the current bank from disk?\nThis cannot be undone!");
    EXPECT_EQ(h->m_pBanks->entries.size(), banksBefore + 2);
    g_editorAnswer = wxYES;
    click("IDS_DELETE_BANK");
    EXPECT_EQ(h->m_pBanks->entries.size(), banksBefore + 1);

    // Choosing a bank in its list selects it.
    ASSERT_TRUE(h->m_pBanks->SelectByExtra(bank));
    wxCommandEvent chosen(wxEVT_COMBOBOX, XRCID("IDS_DROPDOWN_BANKS"));
    h->GetEventHandler()->ProcessEvent(chosen);
    flush();
    EXPECT_EQ(engine->getCurrentlySelectedBank(), bank);
    // The program was deleted from the imported copy; the first bank keeps all three.
    EXPECT_EQ(h->m_pPrograms->entries.size(), 3u);
    shot("editor_banks");

    closer.Stop();
    qwxSetMessageDialogShower(oldShower);
    // `files` is a local object, so the hook must not keep pointing at it once the test returns.
    qwxSetFileSelectorHooks(nullptr);
}

TEST_F(ProductEditor, OptionsDialogReadsAndWritesTheOptionsFile) {
    openEditor();
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h);
    const std::string ini = dir.file("options.ini");
    // The switches are spelled in different ways on purpose: `yes` and `on` count as true for
    // their boxes, while `enable automation` accepts just the number.
    vlxtest::writeText(ini, "[options]\nunit_height=20\nenable automation=true\nqualitymode=yes\n"
                            "vst_override_style_2=on\nvst_standard_style=false\n");
    {
        Vlxoptions d(h, 10133, "Options...", wxDefaultPosition, wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        d.setPlugin(engine);
        EXPECT_EQ(d.m_iUnitHeight, 20);
        EXPECT_FALSE(d.m_pAutoStretch->GetValue());
        // The member keeps the 20 from the file, but the control shows 16, and 16 is what gets
        // written back. A height in the file also turns automatic stretching off.
        EXPECT_EQ(d.m_pHeight->GetValue(), 16);
        EXPECT_FALSE(d.m_bEnableAutomation);  // only the integer 1 is on
        EXPECT_TRUE(d.m_pMixdown->GetValue());
        EXPECT_TRUE(d.m_pVstLegacy->GetValue());
        EXPECT_TRUE(d.m_pVstEmMove->IsEnabled());  // override with Legacy
        // The file has no au_ lines, so that override is off and the boxes below it are disabled,
        // yet they still show their defaults, such as stay on top.
        EXPECT_FALSE(d.m_pAuStandard->IsEnabled());
        EXPECT_TRUE(d.m_pAuStayOnTop->GetValue());
        // Closing by the box writes nothing.
        const std::string before = vlxtest::readText(ini);
        wxCommandEvent tick(wxEVT_CHECKBOX, 10007);
        tick.SetInt(0);
        // The tick changes the member in memory; the file stays as it was until assimilateOptions
        // writes it.
        d.OnCheck(tick);
        EXPECT_FALSE(d.m_bAutoSelectCabs);
        EXPECT_EQ(vlxtest::readText(ini), before);
        d.assimilateOptions();
    }
    const std::string written = vlxtest::readText(ini);
    // The lines cover values taken from the file, the box unticked above and defaults for keys the
    // file lacked. Automation comes out as 0 because `true` was read as off.
    for (const char* line : {"unit_height = 16", "enable automation = 0", "auto select cabs = false", "qualitymode = true",
                             "log once = false", "vst_override_style_2 = true", "vst_standard_style = false",
                             "vst_stayontop_style = true", "vst_em_move_style = false", "au_override_style_2 = false",
                             "au_standard_style = true", "au_stayontop_style = true", "au_em_move_style = false",
                             "vst_host_old_style = false"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;

    // Without a file: the defaults, and writing them back reads back the same.
    wxRemoveFile(wxString::FromUTF8(ini));
    Vlxoptions fresh(h, 10133, "Options...", wxDefaultPosition, wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    fresh.setPlugin(engine);
    EXPECT_TRUE(fresh.m_pAutoStretch->GetValue());
    // Without a file stretching is automatic, so the height control is disabled and shows its
    // default of 8.
    EXPECT_FALSE(fresh.m_pHeight->IsEnabled());
    EXPECT_EQ(fresh.m_pHeight->GetValue(), 8);
    EXPECT_TRUE(fresh.m_pAutoCabs->GetValue());
    EXPECT_TRUE(fresh.m_pRealtime->GetValue());
    EXPECT_FALSE(fresh.m_pVstStandard->IsEnabled());
    EXPECT_FALSE(fresh.m_pVstEmMove->IsEnabled());
    fresh.assimilateOptions();
    const std::string first = vlxtest::readText(ini);
    // Reads the file just written. Saving it again must give the same text, so no value drifts
    // from one save to the next.
    fresh.setPlugin(engine);
    fresh.assimilateOptions();
    EXPECT_EQ(vlxtest::readText(ini), first);

    // The one-time log box is checked by reading the file back.
    editorMessages().clear();
    wxCommandEvent log(wxEVT_CHECKBOX, 10010);
    log.SetInt(1);
    fresh.OnCheck(log);
    fresh.assimilateOptions();
    ASSERT_EQ(editorMessages().size(), 1u);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test and leaves the rest of the text free.
    EXPECT_EQ(editorMessages()[0].rfind("The next time you start Vorlance", 0), 0u);
}

}  // namespace

// Every dialog the editor opens, shown with the product's skin: no control
// leaves its parent or covers another and every text fits its box. Pictures
// stay in the build tree.
TEST_F(ProductEditor, DialogsKeepTheirControlsAndTextsInside) {
    // The module gives the parameter list its entries, one of which a dialog needs below, and the
    // rack a panel for the chooser to belong to.
    engine->insert("amp_01");
    VlwGUI* gui = openEditor();
    ASSERT_TRUE(gui);
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h);
    ASSERT_FALSE(engine->getAutoParamList().empty());
    const AUTO_PARAMETER_MAP first = engine->getAutoParamList().front();
    const wxSize midiSize(512, 300);
    const long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    // Each case holds a function and not a finished dialog, so a dialog is built when its turn
    // comes and the one before it is gone.
    struct Case {
        const char* name;
        std::function<wxDialog*()> make;
    } cases[] = {
        {"dialog_options",
         [&]() -> wxDialog* {
             auto* d = new Vlxoptions(h, 10133, "Options...", wxDefaultPosition, wxSize(400, 300), style);
             d->setPlugin(engine);
             return d;
         }},
        {"dialog_midi_map_list",
         [&]() -> wxDialog* {
             auto* d = new autoParamMidiMap(gui, 10000, "MIDI map", wxDefaultPosition, midiSize, style);
             // The pair -1, -1 picks out no single parameter, unlike the next case, which passes
             // the module and id of the first entry.
             d->setPlugin(engine, -1, -1);
             return d;
         }},
        {"dialog_midi_map_one",
         [&]() -> wxDialog* {
             auto* d = new autoParamMidiMap(gui, 10000, "MIDI map", wxDefaultPosition, midiSize, style);
             d->setPlugin(engine, first.module, first.id);
             return d;
         }},
        {"dialog_chooser",
         [&]() -> wxDialog* {
             auto* d = new chooseModuleDialog(gui->rackPanels().front(), 10004, "Modules", wxDefaultPosition,
                                              wxSize(-1, 512), style);
             d->loadCategoriesAndModules(engine->getAvailableCategories(), engine->getAvailableCores(), 1);
             return d;
         }},
    };
    for (const Case& c : cases) {
        wxDialog* d = c.make();
        d->Show();
        // Layout and painting take several turns of the event loop; twenty rounds give them at
        // least 200 ms before anything is measured. Yield(true) returns quietly if a yield is
        // already under way.
        for (int i = 0; i < 20; ++i) {
            wxTheApp->Yield(true);
            flush();
            wxMilliSleep(10);
        }
        // ADD_FAILURE doesn't end the test, so one run reports the faults of all four dialogs.
        for (const std::string& fault : vlxtest::layoutFaults(d)) ADD_FAILURE() << c.name << ": " << fault;
        EXPECT_TRUE(vlxtest::saveWindowShot(d, std::string(VLX_SHOT_DIR) + "/" + c.name + ".png"));
        d->Hide();
        d->Destroy();
        flush();
    }
}

// The skinned message box as shown: on the screen, its buttons where it put
// them, and its text, broken where a line is too wide, clear of the icon, the
// frame and the buttons' strip, with nothing of it lost.
std::vector<std::string> g_boxFaults;
const char* g_boxShot = nullptr;
// Stands in for the modal display: the box is shown without blocking, measured and answered, so
// nothing waits for a click. The return value is the answer, so the faults leave through
// g_boxFaults.
int showMessageBoxForLayout(qwxMessageDialog& d) {
    d.Show();
    for (int i = 0; i < 10; ++i) {
        wxTheApp->Yield(true);
        flush();
        wxMilliSleep(10);
    }
    g_boxFaults = vlxtest::layoutFaults(&d);
    const wxSize box = d.GetSize();
    const wxSize screen = wxGetDisplaySize();
    if (box.x > screen.x || box.y > screen.y) g_boxFaults.push_back("the box is larger than the screen");
    // The text is drawn at twice its size with a font of 28 pixels, starting 40
    // pixels right of the icon and 20 below the top.
    qwxFontBunch fonts("");
    wxBitmap one(1, 1);
    wxMemoryDC dc(one);
    dc.SetFont(*fonts.getFont(28, false));
    // Measuring happens at double size, so the width limit is doubled here and the measured widths
    // are halved below: a line measuring 600 takes 300 pixels in the box.
    const wxString shown = qwxMessageDialog::FitLines(dc, d.m_sMessage, 2 * qwxMessageDialog::kMaxTextWidth);
    qwxBitmap icon(g_resourceDirectory + "/skins/mb_exclamation.png", wxBITMAP_TYPE_ANY);
    // The '\0' turns off wxSplit's default escape character, so a backslash before a line break
    // can't keep two lines together.
    const wxArrayString lines = wxSplit(shown, '\n', '\0');
    const wxRect text(icon.width + 40, 20, 0, 0);
    int lineHeight = 0;
    for (const wxString& line : lines) {
        wxCoord w = 0, lh = 0;
        // An empty line is measured as "X", so it still has a height.
        dc.GetTextExtent(line.empty() ? wxString("X") : line, &w, &lh);
        lineHeight = std::max(lineHeight, int(lh) / 2);
        if (text.x + w / 2 > box.x - 3) g_boxFaults.push_back("line \"" + line.utf8_string() + "\" leaves the box");
    }
    // Lines lie 14 pixels apart, half the font's 28, and the last one adds its measured height.
    // Three lines of height 17 end at 20 + 28 + 17 = 65.
    const int bottom = text.y + (int(lines.size()) - 1) * 14 + lineHeight;
    for (wxWindow* c : d.GetChildren())
        if (bottom > c->GetPosition().y) g_boxFaults.push_back("the text reaches down to the buttons");
    // The buttons' dark strip, centred at the bottom at half its size, is no place for black text.
    qwxBitmap strip(g_resourceDirectory + "/skins/mb_background.jpg", wxBITMAP_TYPE_ANY);
    // In a box 200 high with a strip image of 80, the text has to end by 200 - 40 = 160.
    if (bottom > box.y - strip.height / 2) g_boxFaults.push_back("the text runs onto the buttons' strip");
    if (text.x < 20 + icon.width) g_boxFaults.push_back("the text covers the icon");
    wxString joined = shown, whole = d.m_sMessage;
    // A break may replace a space or split a long word, so spaces and line breaks are taken out of
    // both texts; a difference that remains is a changed or lost character.
    for (wxString* s : {&joined, &whole}) s->Replace("\n", ""), s->Replace(" ", "");
    if (joined != whole) g_boxFaults.push_back("text lost in breaking its lines");
    if (g_boxShot) vlxtest::saveWindowShot(&d, std::string(VLX_SHOT_DIR) + "/" + g_boxShot + ".png");
    d.Hide();
    return wxOK;
}

TEST_F(ProductEditor, MessageBoxesFitTheirTextsAndTheScreen) {
    openEditor();
    qwxGenericGUI* gui = dynamic_cast<qwxGenericGUI*>(engine->editor());
    ASSERT_TRUE(gui);
    const qwxMessageDialogShower old = qwxSetMessageDialogShower(&showMessageBoxForLayout);
    const std::string path = "/home/user/.local/share/Ostrel Electronics/Vorlance/" + std::string(12, 'a') +
                             "/plugins/with a long folder name/" + std::string(90, 'b') + "/vst_plugins.txt";
    // The three texts differ in how they can be broken: short lines that fit, a path with a
    // stretch of 90 letters without a space, and two runs of 600 and 400 letters that must be
    // split inside.
    struct Case {
        const char* shot;
        int flags;
        std::string text;
    } cases[] = {
        {"message_box_short", wxYES_NO, "Do you wish the delete the current bank from disk?\nThis cannot be undone!"},
        {"message_box_path", wxOK | wxICON_HAND, "The plug-in list could not be saved to\n" + path},
        {"message_box_long", wxOK | wxCANCEL, std::string(600, 'x') + " " + std::string(400, 'y')},
    };
    for (const Case& c : cases) {
        g_boxShot = c.shot;
        g_boxFaults.clear();
        // The text goes in as an argument and not as the format, so a percent sign in it would be
        // shown as it is. The call returns after the shower has filled g_boxFaults.
        gui->qwxMessage(c.flags, "%s", c.text.c_str());
        for (const std::string& fault : g_boxFaults) ADD_FAILURE() << c.shot << ": " << fault;
    }
    g_boxShot = nullptr;
    qwxSetMessageDialogShower(old);
}

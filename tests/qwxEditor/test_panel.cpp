// Module panel parameters: routing to the module, the engine and the host,
// module parameter files from outside, MIDI learn from a control's menu, and
// the module description file.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "EditorRig.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxEditor/qwxModuleInfo.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/LogCapture.h"

using namespace edtest;

namespace {

// Answers every file dialog with the next path.
class Selector : public qwxFileSelectorHooks {
public:
    // The hooks are global. The object registers itself for its lifetime and must outlive the file
    // dialogs it answers.
    Selector() { qwxSetFileSelectorHooks(this); }
    virtual ~Selector() { qwxSetFileSelectorHooks(nullptr); }
    // Notes the question as one string: mode, start folder, first suffix and title, separated by
    // spaces. The answer is next as it stands at the time of the call.
    wxString chooseFile(wxWindow*, bool save, const wxString& start, const wxString&, const wxArrayString& suffixes,
                        const wxString& title) override {
        asked.push_back((save ? "save " : "load ") + start.utf8_string() + " " + suffixes[0].utf8_string() + " " +
                        title.utf8_string());
        return wxString::FromUTF8(next);
    }
    // An empty path answers like a cancelled dialog.
    std::string next;
    std::vector<std::string> asked;
};

class Panel : public EditorTest {};

// Asks the module directly instead of its panel, so it shows what really arrived there. The tests
// use whole numbers, so the cast loses nothing.
int gain(Engine* e, int i) {
    float v = 0;
    e->access(i)->paramFromCore(1, v);
    return int(v);
}

// Saves a known state, changes it and loads it back. Files of the wrong length must then leave the
// module as it was.
TEST_F(Panel, ModuleParameterFileRoundTripsAndHostileSizesAreRefused) {
    open({"tst_amp"});
    Selector files;
    qwxModulePanel* p = panel(0);
    wxMkdir(wxString::FromUTF8(dir.path() + "/moduleparams"));
    // A bypassed mono module with gain 7.
    p->paramToCore(1, 7.0f, true);
    engine->access(0)->enable(false);
    engine->access(0)->setCurrentProcessingChannels(1);
    // The extension is deliberately a different one: saving replaces it with the module's id, so
    // the file becomes clean.tst_amp.
    files.next = dir.path() + "/moduleparams/clean.txt";
    {
        wxCommandEvent e(wxEVT_COMMAND_BUTTON_CLICKED, wxXmlResource::GetXRCID("IDS_SAVE_PRESET"));
        p->GetEventHandler()->ProcessEvent(e);
    }
    const std::string saved = dir.path() + "/moduleparams/clean.tst_amp";
    ASSERT_EQ(files.asked.at(0), "save " + dir.path() + "/moduleparams tst_amp Save module parameters");
    const std::vector<unsigned char> bytes = vlxtest::readBytes(saved);
    // Eight bytes stand ahead of the 1552 of the record, 1560 in all. The assertion also guards
    // the comparison below, which reads the first twelve.
    ASSERT_EQ(bytes.size(), size_t(kRecordSize + 8));
    // The last four bytes are the start of the record, its gain of 7 with the low byte first.
    const unsigned char head[] = {0, 0, 0, 0, 0xD6, 0x07, 0, 0, 7, 0, 0, 0};
    EXPECT_TRUE(std::equal(head, head + 12, bytes.begin()));

    // A fresh module takes it back whole.
    p->paramToCore(1, 2.0f, false);
    engine->access(0)->enable(true);
    files.next = saved;
    // The path is not captured as a value: the selector reads files.next when the dialog is asked,
    // so setting it before the call is enough.
    auto load = [&] {
        wxCommandEvent e(wxEVT_COMMAND_BUTTON_CLICKED, wxXmlResource::GetXRCID("IDS_LOAD_PRESET"));
        p->GetEventHandler()->ProcessEvent(e);
    };
    load();
    EXPECT_EQ(gain(engine, 0), 7);
    EXPECT_FALSE(engine->access(0)->isEnabled());
    EXPECT_EQ(engine->access(0)->getCurrentProcessingChannels(), 1);
    EXPECT_FALSE(p->m_pEnableButton->m_bPressed);  // the face follows the load

    // One byte short, one byte over, empty: refused with the message, module unchanged.
    p->paramToCore(1, 3.0f, false);
    for (size_t size : {size_t(kRecordSize + 7), size_t(kRecordSize + 9), size_t(0)}) {
        std::vector<unsigned char> cut = bytes;
        // Shortens the good file to 1559 or 0 bytes, or extends it to 1561 with a filler byte. The
        // contents stay valid up to the cut, so length is the only reason to refuse.
        cut.resize(size, 0x55);
        const std::string path = dir.path() + "/moduleparams/bad.tst_amp";
        ASSERT_TRUE(vlxtest::writeBytes(path, cut));
        files.next = path;
        vlxtest::clearLog();
        load();
        EXPECT_TRUE(vlxtest::messaged("Could not open file:\n" + path + "\n\nParameter file format may have changed."))
            << size;
        EXPECT_TRUE(vlxtest::logged("File length is " + std::to_string(size) + ", should be 1560")) << size;
        EXPECT_EQ(gain(engine, 0), 3) << size;
    }
}

// A failed save must not cost the user the previous file. The test fills a tiny file system after
// a good save and then saves again over the same name.
TEST_F(Panel, SavingOnAFullDiskKeepsTheOldFile) {
    vlxtest::SmallTmpfs tiny("16k");
    if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    open({"tst_amp"});
    Selector files;
    wxCommandEvent e(wxEVT_COMMAND_BUTTON_CLICKED, wxXmlResource::GetXRCID("IDS_SAVE_PRESET"));
    files.next = tiny.file("kept.tst_amp");
    panel(0)->paramToCore(1, 7.0f, true);
    panel(0)->GetEventHandler()->ProcessEvent(e);
    const std::vector<unsigned char> old = vlxtest::readBytes(files.next);
    ASSERT_EQ(old.size(), size_t(kRecordSize + 8));
    // Writes until no space is left. The command is expected to end in an error, so its output is
    // dropped and its result not checked.
    vlxtest::run("cat /dev/zero > '" + tiny.file("filler") + "' 2>/dev/null");

    // A new gain, so that the new contents would differ from the old ones and an overwrite could
    // be noticed.
    panel(0)->paramToCore(1, 3.0f, true);
    files.next = tiny.file("kept.tst_amp");
    vlxtest::clearLog();
    panel(0)->GetEventHandler()->ProcessEvent(e);
    EXPECT_TRUE(vlxtest::messaged("Could not save file:\n" + tiny.file("kept.tst_amp")));
    EXPECT_EQ(vlxtest::readBytes(tiny.file("kept.tst_amp")), old);
    // Exactly two entries may remain, the kept file and the filler. The -A also counts hidden
    // names, so a leftover temporary file would fail this.
    EXPECT_EQ(vlxtest::run("test $(ls -A '" + tiny.path() + "' | wc -l) -eq 2"), 0);
}

TEST_F(Panel, SavingReportsAFileThatCannotBeWritten) {
    open({"tst_amp"});
    Selector files;
    // The folder does not exist. The message names the path with the module's extension, not the
    // .txt that was answered.
    files.next = dir.path() + "/no/such/folder/x.txt";
    vlxtest::clearLog();
    wxCommandEvent e(wxEVT_COMMAND_BUTTON_CLICKED, wxXmlResource::GetXRCID("IDS_SAVE_PRESET"));
    panel(0)->GetEventHandler()->ProcessEvent(e);
    EXPECT_TRUE(vlxtest::messaged("Could not save file:\n" + dir.path() + "/no/such/folder/x.tst_amp"));
    // A cancelled dialog writes and says nothing.
    files.next.clear();
    vlxtest::clearLog();
    panel(0)->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(vlxtest::messageCount(), 0);
}

// A module's parameter file saved while the host automates the module: the
// record is read under the engine lock that the automation writes it under, so
// a save waits while another thread holds it. The thread sanitizer job runs
// this (scripts/sanitize.sh); it builds no windows, so no toolkit thread takes
// part.
class PanelConcurrency : public EditorTest {};

// First shows that automation changes the saved bytes, then that a save waits for the lock, and
// last lets both run against each other.
TEST_F(PanelConcurrency, SavingWhileTheHostAutomates) {
    engine = new Engine(&wrapper);
    engine->postCtor(-1, -1);
    engine->insert("ped_tkl01");  // host parameter 0, the pedal's gain, reaches it
    // Has no parent window and is never shown; saving needs just the module and the engine.
    qwxModulePanel face(nullptr, engine->access(0), engine, wxPoint(0, 0));
    const std::string path = dir.path() + "/saved.ped_tkl01";
    const size_t size = size_t(engine->access(0)->getPresetSize(10));
    wxString message;
    auto save = [&] { return face.saveModulePresetFile(wxString::FromUTF8(path), &message); };
    ASSERT_TRUE(save());
    const std::vector<unsigned char> before = vlxtest::readBytes(path);
    ASSERT_TRUE(engine->setPluginAutomationFloat_0_1(0, 0.9f));
    ASSERT_TRUE(save());
    // Without this the rest would prove little: if automation never reached the record, there
    // would be nothing to race with.
    ASSERT_NE(vlxtest::readBytes(path), before) << "the automation does not reach the record";

    wxCriticalSection* lock = engine->getCriticalSectionGUI();
    lock->Enter();
    // The save must run on another thread, because the critical section lets its owner enter again
    // and a save from here would not wait.
    std::future<bool> waiting = std::async(std::launch::async, save);
    const bool waited = waiting.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
    // Must come before get, which waits for the save; with the lock still held here, neither side
    // could go on.
    lock->Leave();
    EXPECT_TRUE(waited) << "saved while another thread held the engine lock";
    EXPECT_TRUE(waiting.get()) << message;

    std::atomic<bool> done{false};
    // Sweeps the gain through 0.00 to 0.99 over and over until told to stop, so that writes fall
    // into the middle of the saves.
    std::thread host([&] {
        for (int i = 0; !done.load(); ++i) engine->setPluginAutomationFloat_0_1(0, float(i % 100) / 100.0f);
    });
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(save()) << message;
        // The contents change from save to save, but the length must be that of a complete file.
        EXPECT_EQ(vlxtest::readBytes(path).size(), size);
    }
    // The flag must be set before the join, and the join done before the engine goes away, since
    // the host thread uses it.
    done = true;
    host.join();
}

TEST_F(Panel, ParametersGoToTheModuleOrTheEngineAndTheHost) {
    open({"tst_amp"});
    qwxModulePanel* p = panel(0);
    // Opening the editor may already have sent automation, so only the increase counts.
    const int before = wrapper.automations;
    p->paramToCore(1, 4.0f, true);
    EXPECT_EQ(gain(engine, 0), 4);
    EXPECT_EQ(p->m_iLastParamId, 1);
    float f = 0;
    EXPECT_TRUE(p->paramFromCore(1, f));
    EXPECT_EQ(f, 4.0f);
    // The test module knows parameter 1 alone and answers 0 for other ids, which the panel passes
    // on as false.
    EXPECT_FALSE(p->paramFromCore(99, f));
    // The header has no module: the engine's own parameters; strings go nowhere.
    qwxModulePanel* header = gui()->m_pHeaderPanel;
    header->paramToCore(250, 0.5f, true);
    EXPECT_EQ(header->m_iLastParamId, 250);
    header->paramToCore(251, wxString("x"), true);
    EXPECT_EQ(header->m_iLastParamId, 251);
    // At least one of the three changes above must have reached the host.
    EXPECT_GE(wrapper.automations, before + 1);
    // A header and an empty slot have no small buttons.
    EXPECT_EQ(header->m_pEnableButton, nullptr);
    EXPECT_EQ(gui()->m_pEmptyPanels[0]->m_pEnableButton, nullptr);
    // Without tweak ability there is no tweak button.
    EXPECT_EQ(p->m_pTweakButton == nullptr, !engine->hasModuleTweakAbility());
}

TEST_F(Panel, MidiLearnFindsTheControlsParameter) {
    open({"tst_amp"});
    qwxModulePanel* p = panel(0);
    qwxControl* knob = dynamic_cast<qwxControl*>(p->FindWindow(wxXmlResource::GetXRCID("IDS_GAIN")));
    ASSERT_NE(knob, nullptr);
    wxCommandEvent clear(wxEVT_COMMAND_MENU_SELECTED, wxXmlResource::GetXRCID("IDS_QWX_CONTROL_MIDI_CLEAR"));
    // Tells the panel which control the menu belongs to. It has to be set before the menu event is
    // processed, because the event itself carries just the menu id.
    qwxControl::weInvokedMidiLearnMenu(knob);
    // Gives the parameter a mapping first, so that the clear has something to remove.
    engine->createNewMidiMap(0, 1, 176, 7);
    p->GetEventHandler()->ProcessEvent(clear);
    // Clearing keeps the entry in the list and sets its status to -1. The flag makes sure the loop
    // did see the entry.
    bool found = false;
    for (const AUTO_PARAMETER_MAP& m : engine->getAutoParamList())
        if (m.module == 0 && m.id == 1) {
            found = true;
            EXPECT_EQ(m.midiStatus, -1);
        }
    EXPECT_TRUE(found);
    // Learning opens the mapping dialog for the knob's parameter; the next
    // controller through the engine's MIDI input becomes its mapping.
    std::thread midi;
    // Queued because the learn event below blocks in the mapping dialog. The controller is
    // repeated until the engine takes it, as the dialog may not be waiting at first.
    wxTheApp->CallAfter([&] {
        midi = std::thread([&] {
            for (int i = 0; i < 2000 && !engine->processMidiMessage(176, 9, 64); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    qwxControl::weInvokedMidiLearnMenu(knob);
    wxCommandEvent learn(wxEVT_COMMAND_MENU_SELECTED, wxXmlResource::GetXRCID("IDS_QWX_CONTROL_MIDI_LEARN"));
    p->GetEventHandler()->ProcessEvent(learn);
    // Possible only now: the thread is created while the dialog runs, and the event returns when
    // the dialog is gone.
    midi.join();
    for (const AUTO_PARAMETER_MAP& m : engine->getAutoParamList()) {
        if (m.module == 0 && m.id == 1) {
            EXPECT_EQ(m.midiStatus, 176);
            EXPECT_EQ(m.midiData, 9);
        }
    }
    // A control whose event sets no parameter: the message, parameter -1.
    qwxControl::weInvokedMidiLearnMenu(p->m_pLoadButton);
    vlxtest::clearLog();
    wxCommandEvent none;
    EXPECT_EQ(p->deduceParamFromQwxControlID(none), -1);
    EXPECT_TRUE(vlxtest::messaged("This control cannot be mapped to a midi event."));
    // The pointer is static and outlives the test, while the control it names goes with the
    // editor.
    qwxControl::weInvokedMidiLearnMenu(nullptr);
}

// The last two arguments are the fallbacks. For tst_cab the name falls back to the id passed in,
// while the description comes from the file.
TEST_F(Panel, DescriptionFilesAndSigns) {
    struct Case {
        const char* id;
        const char* name;
        const char* description;
    } cases[] = {
        {"tst_amp", "Crunch Box(TM)", "A test amp (R)"},
        {"tst_cab", "tst_cab", "Cab"},  // a key in small letters and an empty value do not count
    };
    for (const Case& c : cases) {
        // Signs such as (TM) come back as written in the file; turning them into real characters
        // is a separate step, tested at the end.
        qwxModuleInfo info = qwxReadModuleInfo(c.id, c.id, "No description available");
        EXPECT_TRUE(info.found && info.opened) << c.id;
        EXPECT_EQ(info.name.utf8_string(), c.name);
        EXPECT_EQ(info.description.utf8_string(), c.description);
    }
    EXPECT_FALSE(qwxReadModuleInfo("nothing", "a", "b").found);
    wxString signs = "X(TM) (R) (C)";
    // 0x99 is the trademark sign in the Windows code page but a control character in Unicode, so
    // it has to become U+2122 like the written (TM).
    signs += wxUniChar(0x99);
    qwxPseudoAndWin2NativeRCTM(signs);
    EXPECT_EQ(signs.utf8_string(), "X\u2122 \u00AE \u00A9\u2122");
}

}  // namespace

namespace {

TEST_F(Panel, SnapshotWritesPicturesAnEscapedPageAndRegistration) {
    open({"tst_amp"});
    // The snapshot writes beside the shared folder: keep that inside the test's folder.
    g_sharedDirectory = wxString::FromUTF8(dir.path() + "/shared");
    const std::string docs = dir.path() + "/docs/skins", reg = dir.path() + "/docs/registerfiles";
    // Both target folders are created here with their parents, before the snapshot writes to them.
    wxFileName::Mkdir(wxString::FromUTF8(docs), 0777, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(wxString::FromUTF8(reg), 0777, wxPATH_MKDIR_FULL);
    // Quote, dollar and backslash all mean something inside a double-quoted PHP string, so the
    // page must show them escaped.
    vlxtest::writeText(dir.path() + "/skins/tst_amp.ini", "Module name=Say \"hi\" $x\nDescription=back\\slash\n");
    // The argument is the module's category. It turns up in the page's file name, in the page
    // itself and in the registration line.
    panel(0)->saveSnapshotOfModule(4);
    wxImage full(wxString::FromUTF8(docs + "/full_tst_amp_background.png"));
    ASSERT_TRUE(full.IsOk());
    // The height is the 128 pixels of the tst_amp face.
    EXPECT_EQ(full.GetSize(), wxSize(750, 128));
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(docs + "/logo_tst_amp_background.png")));
    const std::vector<unsigned char> page = vlxtest::readBytes(docs + "/module_4_tst_amp.php");
    EXPECT_EQ(std::string(page.begin(), page.end()),
              "<?PHP\n$module_title = \"Say \\\"hi\\\" \\$x\";\n$module_desc = \"back\\\\slash\";\n"
              "$module_small_image = \"logo_tst_amp_background.png\";\n"
              "$module_large_image = \"full_tst_amp_background.png\";\n$module_category = 4;\n"
              "$module_internal_name = \"tst_amp\"\n?>");
    const std::vector<unsigned char> source = vlxtest::readBytes(reg + "/tst_amp_register.cpp");
    const std::string text(source.begin(), source.end());
    EXPECT_NE(text.find("REGISTER_CORE(\"tst_amp\", tst_amp, 4);"), std::string::npos);
    // The registration source is made from a template, and no placeholder may be left in it.
    EXPECT_EQ(text.find("<MODULENAME>"), std::string::npos);
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(reg + "/tst_amp_register.h")));
}

}  // namespace

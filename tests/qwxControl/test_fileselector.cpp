// The file selector on a temporary tree: listing and filtering, folders up and
// down but never above the root, hostile typed names and links that lead out,
// load and save outcomes, and the engine's file-selector hook answered by it.
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "ControlTestUtil.h"
#include "qwxControl/qwxFileSelector.h"
#include "qwxMessage/qwxMessage.h"
#include "tests/support/LayoutFaults.h"

using namespace ctltest;

namespace {

class FileSelectorTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        tree = root() + "/tree";
        outside = root() + "/outside";
        for (const char* f : {"tree/Clean.wav", "tree/dirty.WAV", "tree/notes.txt", "tree/Clean.ewav",
                              "tree/sub/Lead.wav", "tree/sub/deeper/x.wav", "outside/secret.wav"})
            writeFlat(root(), f, 1, 1, Px{0, 0, 0, 0});
        writeFlat(root(), "tree/new\nline.wav", 1, 1, Px{0, 0, 0, 0});
        ASSERT_EQ(symlink(outside.c_str(), (tree + "/linkdir").c_str()), 0);
        ASSERT_EQ(symlink((outside + "/secret.wav").c_str(), (tree + "/link.wav").c_str()), 0);
        ASSERT_EQ(symlink("/etc/passwd", (tree + "/passwd.wav").c_str()), 0);
        wavs.Add("wav");
        wavs.Add(".ewav");
    }
    void TearDown() override {
        qwxMessageSetDialogRunner([](wxMessageDialog&) { return int(wxID_OK); });
        ControlTest::TearDown();
    }
    qwxFileSelector* make(bool load, const std::string& start = "") {
        qwxFileSelector* s = new qwxFileSelector(panel, 10000, "File Selector");
        if (load)
            s->SetupLoad(w(tree), w(start), wavs, "Pick");
        else
            s->SetupSave(w(tree), w(start), wavs, "Save");
        return s;
    }
    static wxString w(const std::string& s) { return wxString::FromUTF8(s); }
    static std::vector<std::string> rows(qwxFileSelector* s) {
        std::vector<std::string> out;
        for (int i = 0; i < s->m_pListCtrl->GetItemCount(); ++i)
            out.push_back(s->m_pListCtrl->GetItemText(i).utf8_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static void ok(qwxFileSelector* s, const wxString& typed) {
        s->m_bEnded = false;
        s->m_pTextCtrl->ChangeValue(typed);
        wxCommandEvent e;
        s->OnOkButtonClick(e);
    }
    std::string tree, outside;
    wxArrayString wavs;
};

TEST_F(FileSelectorTest, ListsFoldersAndAcceptedFiles) {
    qwxFileSelector* s = make(true);
    EXPECT_EQ(s->GetTitle(), "Pick");
    EXPECT_EQ(s->m_pInfoLabel->GetLabel(), "Displaying files of type: *.wav, *.ewav");
    EXPECT_EQ(s->m_asFolders.size(), 2u);  // sub and linkdir; the link is listed, not followed
    EXPECT_EQ(rows(s), (std::vector<std::string>{"Clean.ewav", "Clean.wav", "dirty.WAV", "link.wav", "linkdir",
                                                 "new\nline.wav", "passwd.wav", "sub"}));
    // Typing filters the files; folders stay.
    s->m_pTextCtrl->SetValue("CLEAN");
    EXPECT_EQ(rows(s), (std::vector<std::string>{"Clean.ewav", "Clean.wav", "linkdir", "sub"}));
    s->m_pTextCtrl->SetValue("");
    EXPECT_EQ(s->m_pListCtrl->GetItemCount(), 8);
    // No suffixes: every file.
    s->SetupLoad(w(tree), "", wxArrayString(), "All");
    EXPECT_EQ(s->m_pInfoLabel->GetLabel(), "Displaying files of all types.");
    EXPECT_EQ(s->m_asFiles.size(), 7u);
    s->Destroy();
}

TEST_F(FileSelectorTest, HostileNamesAndLinksNeverLeaveTheRoot) {
    qwxFileSelector* s = make(true);
    const char* refused[] = {"..", "../outside/secret.wav", "/etc/passwd", "sub/Lead.wav", "sub\\Lead.wav",
                             "link.wav", "passwd.wav", "new\nline.wav", ""};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        ok(s, w(name));
        EXPECT_FALSE(s->m_bEnded);
        EXPECT_TRUE(s->GetResult().empty());
    }
    ok(s, "Clean.wav");
    EXPECT_TRUE(s->m_bEnded);
    EXPECT_EQ(s->GetResult(), w(tree + "/Clean.wav"));
    // Listed names are refused on the same terms when a row is activated.
    for (const char* name : {"link.wav", "new\nline.wav"}) {
        SCOPED_TRACE(name);
        s->m_bEnded = false;
        const long at = s->m_pListCtrl->FindItem(-1, w(name));
        ASSERT_GE(at, 0);
        s->m_pListCtrl->SetItemState(at, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        s->ActionOneItem();
        EXPECT_FALSE(s->m_bEnded);
        EXPECT_TRUE(s->GetResult().empty());
    }
    // A folder link that leads out is not entered.
    const long row = s->m_pListCtrl->FindItem(-1, "linkdir");
    ASSERT_GE(row, 0);
    s->m_pListCtrl->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    s->ActionOneItem();
    EXPECT_EQ(s->m_sCurrentFolder, w(tree));
    // A start folder outside the root starts at the root.
    s->SetupLoad(w(tree), w(outside), wavs, "Pick");
    EXPECT_EQ(s->m_sCurrentFolder, w(tree));
    s->SetupLoad(w(tree), w(tree + "/../outside"), wavs, "Pick");
    EXPECT_EQ(s->m_sCurrentFolder, w(tree));
    s->Destroy();
}

TEST_F(FileSelectorTest, FoldersUpAndDownStopAtTheRoot) {
    qwxFileSelector* s = make(true, tree + "/sub/deeper/");
    EXPECT_EQ(rows(s), std::vector<std::string>{"x.wav"});
    wxCommandEvent e;
    s->OnUpClicked(e);
    EXPECT_EQ(s->m_sCurrentFolder, w(tree + "/sub"));
    s->OnUpClicked(e);
    EXPECT_EQ(s->m_sCurrentFolder, w(tree));
    s->OnUpClicked(e);
    EXPECT_EQ(s->m_sCurrentFolder, w(tree));
    const long row = s->m_pListCtrl->FindItem(-1, "sub");
    ASSERT_GE(row, 0);
    s->m_pListCtrl->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(s->m_pTextCtrl->GetValue().empty());  // a folder row empties the field
    s->ActionOneItem();
    EXPECT_EQ(s->m_sCurrentFolder, w(tree + "/sub"));
    EXPECT_EQ(s->m_sLastFolder, w(tree + "/sub"));
    // A file row fills the field without narrowing the list.
    const long file = s->m_pListCtrl->FindItem(-1, "Lead.wav");
    ASSERT_GE(file, 0);
    s->m_pListCtrl->SetItemState(file, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(s->m_pTextCtrl->GetValue(), "Lead.wav");
    EXPECT_EQ(s->m_pListCtrl->GetItemCount(), 2);
    s->ActionOneItem();
    EXPECT_EQ(s->GetResult(), w(tree + "/sub/Lead.wav"));
    s->OnRootClicked(e);
    EXPECT_EQ(s->m_sCurrentFolder, w(tree));
    s->Destroy();
}

TEST_F(FileSelectorTest, LoadAndSaveOutcomes) {
    int asked = 0;
    int answer = wxID_NO;
    qwxMessageSetDialogRunner([&](wxMessageDialog& d) {
        ++asked;
        EXPECT_EQ(d.GetMessage(), "Overwrite file?");
        return answer;
    });
    qwxFileSelector* load = make(true);
    ok(load, "missing.wav");  // refused and cleared
    EXPECT_FALSE(load->m_bEnded);
    EXPECT_TRUE(load->m_pTextCtrl->GetValue().empty());
    load->Destroy();

    qwxFileSelector* save = make(false);
    ok(save, "");  // an empty name is no file
    EXPECT_FALSE(save->m_bEnded);
    ok(save, "Fresh.wav");
    EXPECT_TRUE(save->m_bEnded);
    EXPECT_EQ(save->GetResult(), w(tree + "/Fresh.wav"));
    EXPECT_EQ(asked, 0);
    // It exists: No, and a box closed unanswered (Escape, its close button: a
    // cancel), keep the dialog open and choose nothing; only Yes overwrites.
    for (int refusal : {int(wxID_NO), int(wxID_CANCEL)}) {
        answer = refusal;
        ok(save, "Clean.wav");
        EXPECT_FALSE(save->m_bEnded) << refusal;
        EXPECT_TRUE(save->GetResult().empty()) << refusal;
    }
    EXPECT_EQ(asked, 2);
    answer = wxID_YES;
    ok(save, "Clean.wav");
    EXPECT_TRUE(save->m_bEnded);
    EXPECT_EQ(save->GetResult(), w(tree + "/Clean.wav"));
    ok(save, "link.wav");  // a link out is refused before any question
    EXPECT_FALSE(save->m_bEnded);
    EXPECT_EQ(asked, 3);
    // The name is asked about with the extension it is saved under.
    struct Named {
        const char* typed;
        const char* result;
        int questions;
    } named[] = {{"Clean", "/Clean.wav", 1}, {"Clean.aiff", "/Clean.wav", 1}, {"dirty.WAV", "/dirty.wav", 0},
                 {"Clean.ewav", "/Clean.ewav", 1}, {"notes.txt", "/notes.wav", 0}};
    for (const Named& n : named) {
        const int before = asked;
        ok(save, n.typed);
        EXPECT_TRUE(save->m_bEnded) << n.typed;
        EXPECT_EQ(save->GetResult(), w(tree + n.result)) << n.typed;
        EXPECT_EQ(asked - before, n.questions) << n.typed;
    }
    // Closing the window is a cancel, also after a refused OK.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    save->OnCloseWindow(close);
    EXPECT_TRUE(save->GetResult().empty());
    save->Destroy();
}

// Both forms as shown: every control inside, none over another, every text fitting.
TEST_F(FileSelectorTest, LoadAndSaveFormsKeepTheirLayout) {
    for (bool load : {true, false}) {
        qwxFileSelector* s = make(load, load ? "" : "Clean.wav");
        s->Show();
        pump(200);
        for (const std::string& fault : vlxtest::layoutFaults(s))
            ADD_FAILURE() << (load ? "load: " : "save: ") << fault;
        EXPECT_TRUE(vlxtest::saveWindowShot(
            s, std::string(VLX_SHOT_DIR) + (load ? "/file_selector_load.png" : "/file_selector_save.png")));
        s->Destroy();
        pump(20);
    }
}

// A program close while "Overwrite file?" waits ends the question as a closed
// box, then the selector: no file comes back, so nothing is written over.
TEST_F(FileSelectorTest, AProgramCloseAtTheOverwriteQuestionChoosesNothing) {
    qwxTrackModalDialogs();
    qwxMessageSetDialogRunner(nullptr);  // the toolkit's own box
    qwxFileSelectorHook hook;
    qwxFileSelectorHooks* asHooks = &hook;
    bool asked = false;
    wxTimer closeSteps;
    closeSteps.Bind(wxEVT_TIMER, [&asked](wxTimerEvent&) {
        asked = asked || isAnyQwxMessageBoxOpened();
        qwxEndInnermostModal();
    });
    whenModal([&closeSteps] {
        qwxFileSelector* s = findTopLevel<qwxFileSelector>();
        ASSERT_NE(s, nullptr);
        s->m_pTextCtrl->ChangeValue("Clean.wav");
        closeSteps.Start(300);
        wxCommandEvent e;
        s->OnOkButtonClick(e);
    });
    const wxString chosen = asHooks->chooseFile(panel, true, w(tree), w(tree), wavs, "Export program");
    closeSteps.Stop();
    EXPECT_TRUE(asked) << "no overwrite question";
    EXPECT_TRUE(chosen.empty()) << chosen;
}

TEST_F(FileSelectorTest, EngineHookRunsTheDialog) {
    qwxFileSelectorHook hook;
    qwxFileSelectorHooks* asHooks = &hook;
    whenModal([] {
        qwxFileSelector* s = findTopLevel<qwxFileSelector>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetTitle(), "Import bank");
        EXPECT_EQ(s->GetId(), 10000);
        s->m_pTextCtrl->ChangeValue("Lead.wav");
        wxCommandEvent e;
        s->OnOkButtonClick(e);
    });
    wxArrayString suffixes;
    suffixes.Add("wav");
    const wxString chosen = asHooks->chooseFile(panel, false, w(tree), w(tree + "/sub"), suffixes, "Import bank");
    EXPECT_EQ(chosen, w(tree + "/sub/Lead.wav"));
}

}  // namespace

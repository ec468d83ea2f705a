// Message boxes: text, icon, title, answers and their log lines, the allergic
// window, and calls from threads that must not block.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "tests/support/GuiTestMain.h"
#include "LogTestUtil.h"
#include "qwxMessage/qwxMessage.h"

namespace {

// One box as it looked while the runner held it. The texts are copied out of the dialog, and owner
// is a bare pointer kept for comparison.
struct Seen {
    std::string message, title;
    long style = 0;
    bool anyOpen = false;
    wxWindow* owner = nullptr;
};

// Answers every box with the given result and records what the box looked like.
class Answering {
public:
    // The runner captures this object, so it has to stay in place until the last box it should
    // answer has run, including boxes that were posted and wait for the event queue.
    explicit Answering(int result) : m_result(result) {
        qwxMessageSetDialogRunner([this](wxMessageDialog& d) {
            Seen s;
            s.message = std::string(d.GetMessage().utf8_str());
            s.title = std::string(d.GetCaption().utf8_str());
            s.style = d.GetMessageDialogStyle();
            // Sampled inside the runner because the box counts as open just for that time; the
            // tests check that the answer is false again after qwxMessage returns.
            s.anyOpen = isAnyQwxMessageBoxOpened();
            s.owner = d.GetParent();
            seen.push_back(s);
            return m_result;
        });
    }
    // Takes the runner away before the object it points to is gone. Later tests that need real
    // modal loops depend on this too.
    ~Answering() { qwxMessageSetDialogRunner(nullptr); }
    std::vector<Seen> seen;

private:
    int m_result;
};

// Handling one posted event may post another, so several rounds are run. The idle step is needed
// as well: wxWidgets deletes windows queued by Destroy() there.
void processPosted() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Compares addresses without touching the window, so w may already have been deleted.
bool inTopLevelList(wxWindow* w) {
    return wxTopLevelWindows.Find(w) != nullptr;
}

}  // namespace

TEST(MessageBox, AnswersAndTheirLogLines) {
    struct Case {
        int dialogResult;
        int flags;
        int answer;
        const char* logged;
        const char* type;
    };
    // Each row gives the button id the runner returns, the flags, and the expected answer and log
    // row. The last id matches no button the box offers, so the answer is 0 and the row is an
    // error.
    const Case cases[] = {
        {wxID_OK, wxOK, wxOK, "(User clicks OK)", "Status"},
        {wxID_CANCEL, wxOK | wxCANCEL, wxCANCEL, "(User clicks CANCEL)", "Status"},
        {wxID_YES, wxYES_NO, wxYES, "(User clicks YES)", "Status"},
        {wxID_NO, wxYES_NO, wxNO, "(User clicks NO)", "Status"},
        {wxID_APPLY, wxOK, 0, "(Return zero. Not possible)", "Error"},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps the counts of exactly one row free of the rows of
        // earlier cases.
        logtest::Session s;
        Answering answering(c.dialogResult);
        EXPECT_EQ(qwxMessage(c.flags, "question %d", c.answer), c.answer) << c.logged;
        ASSERT_EQ(answering.seen.size(), 1u);
        EXPECT_TRUE(answering.seen[0].anyOpen);
        EXPECT_FALSE(isAnyQwxMessageBoxOpened());
        // The log is HTML, so the quotes around the text and the arrow of the scope line are
        // searched for in their escaped form.
        const std::string html = s.text();
        const auto text = logtest::rowsWith(html, "&quot;question " + std::to_string(c.answer) + "&quot;");
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].type, "Status");
        EXPECT_EQ(text[0].depth, 1) << "logged inside the qwxMessage scope";
        const auto answer = logtest::rowsWith(html, c.logged);
        ASSERT_EQ(answer.size(), 1u) << c.logged;
        EXPECT_EQ(answer[0].type, c.type);
        EXPECT_EQ(logtest::rowsWith(html, "-&gt; Entering scope &quot;qwxMessage&quot;").size(), 1u);
    }
}

TEST(MessageBox, TextCutIconAndTitle) {
    struct Case {
        int flags;
        long icon;
    };
    // Without an icon flag the box gets the information icon; a given icon flag is kept.
    const Case cases[] = {{wxOK, wxICON_INFORMATION},
                          {wxOK | wxICON_QUESTION, wxICON_QUESTION},
                          {wxYES_NO | wxICON_HAND, wxICON_HAND},
                          {wxOK | wxICON_EXCLAMATION, wxICON_EXCLAMATION}};
    // Masks the style down to its icon bits, so button flags cannot disturb the comparison.
    const long icons = wxICON_EXCLAMATION | wxICON_HAND | wxICON_QUESTION | wxICON_INFORMATION;
    Answering answering(wxID_OK);
    EXPECT_STREQ(g_qwxMessageTitle, "No Title");
    for (const Case& c : cases) qwxMessage(c.flags, "icon");
    ASSERT_EQ(answering.seen.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(answering.seen[i].style & icons, cases[i].icon) << i;
        EXPECT_EQ(answering.seen[i].title, "No Title");
    }

    logtest::Session s;
    // The title is a global pointer that other boxes read. Nothing between here and the restore
    // can leave the test early, so the old title comes back even if a check fails.
    const char* saved = g_qwxMessageTitle;
    g_qwxMessageTitle = "Vorlance";
    // Of the 2000 characters the first 1023 arrive, and the box and the log row are cut at the
    // same place.
    qwxMessage(wxOK, "%s", std::string(2000, 'm').c_str());
    g_qwxMessageTitle = saved;
    ASSERT_EQ(answering.seen.size(), 5u);
    EXPECT_EQ(answering.seen[4].message, std::string(1023, 'm'));
    EXPECT_EQ(answering.seen[4].title, "Vorlance");
    EXPECT_EQ(logtest::rowsWith(s.text(), "&quot;" + std::string(1023, 'm') + "&quot;").size(), 1u);
}

TEST(MessageBox, AllergicWindowClosedByTheFirstBoxOnly) {
    logtest::Session s;
    Answering answering(wxID_OK);
    wxFrame* splash = new wxFrame(nullptr, wxID_ANY, "splash");
    splash->Show();
    qwxMessageBoxAllergy(splash);
    qwxMessage(wxOK, "first");
    EXPECT_FALSE(splash->IsShown());
    // The box hides the splash at once, but Destroy() on a top-level window defers the deletion to
    // idle time, so the list is checked after the queue has run.
    processPosted();
    EXPECT_FALSE(inTopLevelList(splash)) << "destroyed";
    qwxMessage(wxOK, "second");

    wxFrame* gone = new wxFrame(nullptr, wxID_ANY, "closed by itself");
    qwxMessageBoxAllergy(gone);
    // The window goes away while it is still registered. The next box then has to notice that the
    // pointer is stale instead of using it.
    gone->Destroy();
    processPosted();
    qwxMessage(wxOK, "third");

    const auto all = logtest::rows(s.text());
    std::vector<std::string> sequence;
    for (const auto& r : all)
        if (r.type == "Status") sequence.push_back(r.message);
    // The window is handled after the text is logged and before the answer. The second box has no
    // such line because the first one used up the registration.
    const std::vector<std::string> expected = {
        "&quot;first&quot;",  "Found allergic window. Destroying it...",      "(User clicks OK)",
        "&quot;second&quot;", "(User clicks OK)",
        "&quot;third&quot;",  "Allergic window not found. Already removed?", "(User clicks OK)"};
    EXPECT_EQ(sequence, expected);
    qwxMessageBoxAllergy(nullptr);
}

// The editor makes its panel the application's top window; a box owned by that
// child window fails in the toolkit. It is owned by the top-level window around
// it while that is on the screen, and otherwise by none, never by the splash it closes.
TEST(MessageBox, OwnedByAShownTopLevelWindowOrByNone) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main window");
    wxPanel* editor = new wxPanel(frame);
    // Restored at the end, before the frame is destroyed: the panel dies with its frame, and the
    // application must not keep it as its top window.
    wxWindow* const oldTop = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(editor);
    const struct {
        const char* what;
        bool frameShown;
        bool splash;
        wxWindow* owner;
    } cases[] = {
        {"the main window shown", true, false, frame},
        {"the main window shown, the splash over it", true, true, frame},
        {"the main window hidden", false, false, nullptr},
        {"only the splash", false, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Show(c.frameShown);
        if (c.splash) {
            // The splash is a child of the main window but is on the screen by itself when that
            // window is hidden, which is the case that could tempt the box to choose it as owner.
            wxFrame* splash = new wxFrame(frame, wxID_ANY, "splash");
            splash->Show();
            qwxMessageBoxAllergy(splash);
        }
        processPosted();
        Answering answering(wxID_OK);
        qwxMessage(wxOK, "owned");
        ASSERT_EQ(answering.seen.size(), 1u);
        EXPECT_EQ(answering.seen[0].owner, c.owner);
        // With no owner the toolkit must not pick one of its own.
        EXPECT_EQ((answering.seen[0].style & wxDIALOG_NO_PARENT) != 0, c.owner == nullptr);
        // Lets the splash finish its deferred deletion before the next case shows or hides the
        // frame.
        processPosted();
    }
    wxTheApp->SetTopWindow(oldTop);
    frame->Destroy();
    processPosted();
}

TEST(MessageBox, DefaultAnswers) {
    // Flags and the answer expected when nobody can be asked. OK or YES wins unless a default flag
    // names another button, CANCEL wins when it is the sole button, and no buttons at all gives
    // OK.
    const std::pair<int, int> cases[] = {
        {wxOK, wxOK},
        {wxOK | wxCANCEL, wxOK},
        {wxOK | wxCANCEL | static_cast<int>(wxCANCEL_DEFAULT), wxCANCEL},
        {wxYES_NO, wxYES},
        {wxYES_NO | wxNO_DEFAULT, wxNO},
        {wxYES_NO | wxCANCEL | static_cast<int>(wxCANCEL_DEFAULT), wxCANCEL},
        {wxCANCEL, wxCANCEL},
        {0, wxOK},
    };
    for (const auto& c : cases) EXPECT_EQ(qwxMessageDefaultAnswer(c.first), c.second) << c.first;
}

TEST(MessageBox, OffTheGuiThreadIsPostedNotShown) {
    logtest::Session s;
    Answering answering(wxID_YES);
    int fromThread = -1;
    std::thread t([&] { fromThread = qwxMessage(wxYES_NO | wxNO_DEFAULT, "from a worker"); });
    // This thread runs no events while it waits in join, so a worker call that waited for the box
    // would hang here. The join also makes fromThread ready to read.
    t.join();
    EXPECT_EQ(fromThread, wxNO);
    EXPECT_TRUE(answering.seen.empty()) << "no box on the worker thread";

    // This call comes from the GUI thread itself; the switch alone makes it post the box and
    // answer with the default.
    qwxMessageSetAudioPath(true);
    EXPECT_EQ(qwxMessage(wxOK | wxCANCEL | wxCANCEL_DEFAULT, "from the audio path"), wxCANCEL);
    qwxMessageSetAudioPath(false);
    EXPECT_TRUE(answering.seen.empty()) << "no box while on the audio path";

    std::string html = s.text();
    EXPECT_EQ(logtest::rowsWith(html, "&quot;from a worker&quot;").size(), 1u);
    EXPECT_EQ(logtest::rowsWith(html, "(Not on the GUI thread: box posted, answering NO)").size(), 1u);
    EXPECT_EQ(logtest::rowsWith(html, "(Not on the GUI thread: box posted, answering CANCEL)").size(), 1u);

    // Both boxes run now, in the order they were posted. The runner answers YES to each, long
    // after the callers received NO and CANCEL, so the logged click can differ from the returned
    // answer.
    processPosted();
    ASSERT_EQ(answering.seen.size(), 2u);
    EXPECT_EQ(answering.seen[0].message, "from a worker");
    EXPECT_EQ(answering.seen[1].message, "from the audio path");
    EXPECT_EQ(answering.seen[1].style & wxICON_INFORMATION, wxICON_INFORMATION);
    // Read again because the clicks were logged after the first copy was taken.
    html = s.text();
    EXPECT_EQ(logtest::rowsWith(html, "(User clicks YES)").size(), 2u);
    EXPECT_FALSE(isAnyQwxMessageBoxOpened());
}

// A program asked to close (a signal) ends the modal loops that wait for an
// answer one at a time, the innermost first, as the program's close steps do:
// the system's boxes, those the caller builds, and dialogs, in either order.
TEST(MessageBox, OpenBoxesEndForAClose) {
    qwxTrackModalDialogs();
    std::vector<std::string> ended;
    auto box = [&ended] {
        qwxMessage(wxOK | wxICON_HAND, "%s", "The audio server stopped.");
        // Reached after the modal loop has returned, so the vector records the order in which the
        // loops ended.
        ended.push_back("box");
    };
    auto dialog = [&ended] {
        wxDialog devices(nullptr, wxID_ANY, "Audio devices");
        devices.ShowModal();
        ended.push_back("dialog");
    };
    // Runs the second inside the first one's loop.
    auto above = [](const std::function<void()>& under, const std::function<void()>& over) {
        return [under, over] {
            wxTimer later;
            later.Bind(wxEVT_TIMER, [&over](wxTimerEvent&) { over(); });
            // 100 ms is before the first close tick at 300 ms, so both loops are open by then.
            // With a box above a dialog, the tick near 300 ms ends the box and the one near 600 ms
            // ends the dialog.
            later.StartOnce(100);
            under();
        };
    };
    const struct {
        const char* what;
        std::function<void()> show;
        std::vector<std::string> order;
    } cases[] = {
        {"qwxMessage", box, {"box"}},
        {"qwxRunMessageDialog",
         [&ended] {
             wxMessageDialog ask(nullptr, "Replace the file?", "Vorlance", wxYES_NO);
             // A question ended by a close must not read as consent.
             EXPECT_NE(qwxRunMessageDialog(ask), wxID_YES);
             ended.push_back("question");
         },
         {"question"}},
        {"a box above a dialog", above(dialog, box), {"box", "dialog"}},
        {"a dialog above a box", above(box, dialog), {"dialog", "box"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ended.clear();
        bool openWhileShown = false;
        wxTimer close;
        close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            openWhileShown = openWhileShown || isAnyQwxMessageBoxOpened();
            qwxEndInnermostModal();
        });
        // Repeats, because each tick ends one loop and nested cases need two. The timer keeps
        // firing inside whichever modal loop is innermost.
        close.Start(300);
        const auto shown = std::chrono::steady_clock::now();
        c.show();
        close.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - shown, std::chrono::seconds(5));
        EXPECT_TRUE(openWhileShown);
        EXPECT_EQ(ended, c.order);
        EXPECT_FALSE(isAnyQwxMessageBoxOpened());
        EXPECT_FALSE(qwxEndInnermostModal()) << "nothing is left open";
    }
}

int main(int argc, char** argv) { return vlxtest::runGuiTests(argc, argv, nullptr); }

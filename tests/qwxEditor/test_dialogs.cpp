// The skinned message box and the modal stack, the MIDI mapping dialog fed
// through the engine's MIDI input while the audio thread runs, the module
// chooser and the splash window.
#include <atomic>
#include <thread>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "EditorRig.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxEditor/autoParamMidiMap.h"
#include "qwxEditor/chooseModuleDialog.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxEditor/qwxSplash.h"
#include "tests/support/LayoutFaults.h"
#include "tests/support/LogCapture.h"

using namespace edtest;

namespace {

// ---- Message box.

struct BoxSeen {
    // Label and top-left corner of the box's text children in child order, which the test expects
    // to run from left to right.
    std::vector<std::pair<std::string, wxPoint>> buttons;
    wxSize size;
    bool panelsDisabled = false;
};
// Filled by the shower while the box is up and read by the test after qwxMessage returns. It is
// reset for each box, so nothing carries over from the one before.
BoxSeen g_seen;
int g_press = 0;  // resource id of the button the shower presses
const char* g_shotName = nullptr;

// Takes the place of the box's normal shower. It records the box before the modal loop starts,
// queues the press that will end it, then runs it, and the value from ShowModal becomes the answer
// of qwxMessage.
int pressAndShow(qwxMessageDialog& d) {
    g_seen = BoxSeen();
    g_seen.size = d.GetSize();
    for (wxWindow* c : d.GetChildren())
        if (qwxStaticText* t = dynamic_cast<qwxStaticText*>(c))
            g_seen.buttons.push_back({t->getLabel().utf8_string(), t->GetPosition()});
    qwxGenericGUI* gui = d.m_pGUI;
    // Read before ShowModal, so the panels must already be disabled when the shower is called, not
    // just once the loop runs.
    g_seen.panelsDisabled = !gui->m_pEngine->getModuleGUI(0, gui)->IsThisEnabled();
    if (g_shotName) saveShot(*d.m_pFaceRaw, g_shotName);
    // The button itself is pressed, so that it is the button that answers; a
    // box that keeps standing ends with 0 after a while.
    const int id = g_press;
    // ShowModal blocks, so the press has to be queued first and is delivered by the modal loop.
    // The id is copied into the lambda, apart from the global.
    d.CallAfter([&d, id] {
        if (wxWindow* button = d.FindWindow(id)) {
            // A press is a down followed by an up. Both go straight to the button's handler, so no
            // real pointer takes part.
            wxMouseEvent down(wxEVT_LEFT_DOWN), up(wxEVT_LEFT_UP);
            button->GetEventHandler()->ProcessEvent(down);
            button->GetEventHandler()->ProcessEvent(up);
        }
    });
    // Five seconds without an answer end the box with 0, which matches none of the expected
    // answers, so the test fails instead of hanging. The timer is local and stops when this
    // function returns.
    wxTimer stuck;
    stuck.Bind(wxEVT_TIMER, [&d](wxTimerEvent&) { d.EndModal(0); });
    stuck.StartOnce(5000);
    return d.ShowModal();
}

class Dialogs : public EditorTest {};

// The expected answers are the toolkit's style flags, not its wxID values: wxYES is 2, wxOK 4,
// wxNO 8 and wxCANCEL 16. The flags that choose the buttons therefore also name the answer.
TEST_F(Dialogs, MessageBoxButtonsIconsAndAnswers) {
    open({"tst_amp"});
    // Kept so that the last line can put it back; the shower is global and would otherwise press
    // buttons in later tests.
    qwxMessageDialogShower old = qwxSetMessageDialogShower(&pressAndShow);
    struct Case {
        int flags;
        const char* press;
        int answer;
        std::vector<std::string> labels;
        std::vector<int> offsets;  // from W / 2
    } cases[] = {
        {wxYES | wxNO, "IDS_WXNO", 8, {"Yes", "No"}, {-90, 10}},
        {wxYES | wxNO, "IDS_WXYES", 2, {"Yes", "No"}, {-90, 10}},
        {wxOK | wxICON_HAND, "IDS_WXOK", 4, {"Ok"}, {-40}},
        {wxOK | wxCANCEL | wxICON_QUESTION, "IDS_WXCANCEL", 16, {"Ok", "Cancel"}, {-90, 10}},
    };
    for (const Case& c : cases) {
        g_press = wxXmlResource::GetXRCID(c.press);
        g_shotName = c.flags == (wxOK | wxICON_HAND) ? "message_box" : nullptr;
        // Outside text goes in as an argument, never as the format.
        EXPECT_EQ(gui()->qwxMessage(c.flags, "%s", "Delete bank \"100%s\"?\nThis cannot be undone."), c.answer);
        // Must stop here on a mismatch, because the loop below indexes the seen buttons by the
        // expected count.
        ASSERT_EQ(g_seen.buttons.size(), c.labels.size());
        for (size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(g_seen.buttons[i].first, c.labels[i]);
            // Positions are relative to the box, whose size depends on its text. In a box of 400
            // by 200, Yes would stand at (110, 168), No at (210, 168) and a lone Ok at (160, 168).
            EXPECT_EQ(g_seen.buttons[i].second, wxPoint(g_seen.size.x / 2 + c.offsets[i], g_seen.size.y - 32));
        }
        EXPECT_TRUE(g_seen.panelsDisabled);
        EXPECT_TRUE(panel(0)->IsThisEnabled());  // enabled again once the box is gone
    }
    // A text of 2000 characters is cut to 1021.
    g_press = wxXmlResource::GetXRCID("IDS_WXOK");
    vlxtest::clearLog();
    gui()->qwxMessage(wxOK, "%s", std::string(2000, 'x').c_str());
    // The quotes around the logged text make this exact: the closing one must follow directly
    // after character 1021.
    EXPECT_TRUE(vlxtest::logged("\"" + std::string(1021, 'x') + "\""));
    EXPECT_FALSE(vlxtest::logged(std::string(1022, 'x')));
    // Cut inside a two-byte character: the text still shows, without it.
    vlxtest::clearLog();
    // The 1020 letters take 1020 bytes, so a cut at 1021 keeps just the first byte of the first
    // two-byte character. That half is not valid UTF-8 and has to go too, which leaves 1020
    // letters.
    gui()->qwxMessage(wxOK, "%s", (std::string(1020, 'y') + "\u00e9\u00e9").c_str());
    EXPECT_TRUE(vlxtest::logged("\"" + std::string(1020, 'y') + "\""));
    qwxSetMessageDialogShower(old);
}

// Panels stay disabled as long as one window is left on the stack, whichever leaves first. Round 0
// removes the newest first, round 1 the oldest.
TEST_F(Dialogs, ModalStackEnablesPanelsOnlyWhenTheLastWindowLeaves) {
    open({"tst_amp", "tst_cab"});
    // Never created as real windows; the stack just needs two distinct pointers.
    wxWindow a, b;
    for (int order = 0; order < 2; ++order) {
        gui()->storeModalWindowOnStack(&a);
        gui()->storeModalWindowOnStack(&b);
        EXPECT_FALSE(panel(1)->IsThisEnabled());
        gui()->removeModalWindowOnStack(order ? &a : &b);
        EXPECT_FALSE(panel(0)->IsThisEnabled());
        vlxtest::clearLog();
        // The frame was never stored. Removing it must not count as one of the two leaving, or the
        // panels would be enabled while a dialog is still up.
        gui()->removeModalWindowOnStack(frame);  // not on the stack: logged, nothing changes
        EXPECT_TRUE(vlxtest::logged("A modal dialog is now closed."));
        EXPECT_FALSE(panel(0)->IsThisEnabled());
        gui()->removeModalWindowOnStack(order ? &b : &a);
        EXPECT_TRUE(panel(0)->IsThisEnabled());
        EXPECT_TRUE(panel(1)->IsThisEnabled());
    }
}

// With a line step of 40 the three lines take rows 0 to 39, 40 to 79 and 80 to 119. If the empty
// line were dropped, B would move up into the middle band and both of the last two checks would
// fail.
TEST_F(Dialogs, MultiLineTextKeepsEmptyLines) {
    wxBitmap bmp(200, 200);
    wxMemoryDC dc(bmp);
    // Drawn text is read back from the bitmap by its rows: a black line on white.
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    qwxMessageDialog::DrawMultiLineText(&dc, "A\n\nB", 0, 0, 40);
    // The bitmap has to be released from the DC before it is converted to an image.
    dc.SelectObject(wxNullBitmap);
    wxImage img = bmp.ConvertToImage();
    // True if rows y0 up to but not including y1 hold a dark pixel. The threshold of 128 lets the
    // pale edges of smoothed letters pass as white.
    auto inked = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 40; ++x)
                if (img.GetRed(x, y) < 128) return true;
        return false;
    };
    EXPECT_TRUE(inked(0, 40));
    EXPECT_FALSE(inked(40, 80));  // the empty line
    EXPECT_TRUE(inked(80, 120));
}

// ---- MIDI mapping.

class MidiMap : public EditorTest {};

// The audio callback runs on its own thread while MIDI arrives from another.
struct AudioThread {
    explicit AudioThread(Engine* e) : engine(e), thread([this] { run(); }) {}
    // The flag is set before the join, or the loop would never end. After the join the engine is
    // no longer used by this thread, so an AudioThread must go out of scope before the engine is
    // closed.
    ~AudioThread() {
        stop = true;
        thread.join();
    }
    // Feeds silence in stereo blocks of 64 frames without a pause, so that MIDI and the dialog
    // meet a busy engine. The buffers belong to this thread alone.
    void run() {
        std::vector<float> l(64), r(64), ol(64), orr(64);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        while (!stop) engine->processReplacing32bit(in, out, 64);
    }
    Engine* engine;
    std::atomic<bool> stop{false};
    // Declared last because members are initialised in order of declaration: engine and stop must
    // be ready before run starts reading them.
    std::thread thread;
};

// The dialog call blocks this thread, so the MIDI thread is started from the dialog's own event
// loop. The second controller, number 8, must not replace the learned 7.
TEST_F(MidiMap, OneParameterModeLearnsThroughTheEnginesMidiInput) {
    open({"tst_amp"});
    AudioThread audio(engine);
    std::thread midi;
    // Once the dialog waits, a controller arrives through the engine's input.
    wxTheApp->CallAfter([&] {
        midi = std::thread([&] {
            // The dialog may not be waiting yet when the first message arrives, so the same
            // controller is sent again each millisecond until the engine reports it taken, at most
            // 2000 times.
            for (int i = 0; i < 2000 && !engine->processMidiMessage(176, 7, 100); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine->processMidiMessage(176, 8, 1);  // after learning: the engine's own processing
        });
    });
    engine->dialogMidiMap(panel(0), 0, 1);
    // The thread object is assigned inside the dialog's event loop, so it can be joined only after
    // the dialog has returned.
    midi.join();
    // Zeros match neither expected value, so an entry missing from the list fails the test as
    // well.
    int status = 0, data = 0;
    for (const AUTO_PARAMETER_MAP& m : engine->getAutoParamList())
        if (m.module == 0 && m.id == 1) status = m.midiStatus, data = m.midiData;
    EXPECT_EQ(status, 176);
    EXPECT_EQ(data, 7);
}

// Module and parameter of -1 list the whole map instead of learning one parameter. Selecting a row
// starts the wait, the first event ends it, and the row must be selected again for the next case.
TEST_F(MidiMap, ListingModeStoresClearsAndTakesOnlyTheFirstEvent) {
    open({"tst_amp", "tst_cab"});
    autoParamMidiMap d(gui(), 10000, "MIDI map", wxDefaultPosition, wxSize(512, 300),
                       wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    d.setPlugin(engine, -1, -1);
    const int rows = int(engine->getAutoParamList().size());
    ASSERT_EQ(d.m_pListCtrl->GetItemCount(), rows);
    // Where the mapping text stands: with sub modules the list has two more columns ahead of it.
    const int column = engine->hasSubModules() ? 3 : 1;
    // No row is selected yet, so there is no parameter that could receive the event.
    EXPECT_FALSE(d.processMidiMessage(176, 1, 1));  // idle: dropped
    struct Case {
        // In MIDI, status 176 is a control change and 144 a note on, both on the first channel.
        // 177 is a control change on the second channel and is shown with its plain numbers.
        int status, a;
        const char* text;
    } cases[] = {{176, 7, "CC (7)"}, {177, 7, "Status=177 (ByteA=7)"}, {144, 60, "Note On (60)"}};
    for (const Case& c : cases) {
        // The event is built by hand and given straight to the handler, so the index has to be set
        // here; row 1 is the second entry.
        wxListEvent select(wxEVT_LIST_ITEM_SELECTED, 10001);
        select.m_itemIndex = 1;
        d.OnListctrlSelected(select);
        EXPECT_TRUE(d.m_pClearButton->IsEnabled());
        // Events are fed from another thread, as MIDI input would do it. The join comes before the
        // checks so that both calls have finished.
        std::thread feed([&] {
            EXPECT_TRUE(d.processMidiMessage(c.status, c.a, 0));
            EXPECT_FALSE(d.processMidiMessage(176, 99, 0));  // the second finds it no longer waiting
        });
        feed.join();
        // Runs what is queued for the toolkit thread before the row is read.
        flush();
        EXPECT_EQ(d.m_pListCtrl->GetItemText(1, column).utf8_string(), c.text);
        // Rows follow the order of the engine's list, so row 1 is the second element.
        const AUTO_PARAMETER_MAP& entry = *std::next(engine->getAutoParamList().begin(), 1);
        EXPECT_EQ(entry.midiStatus, c.status);
        EXPECT_EQ(entry.midiData, c.a);
        EXPECT_FALSE(d.isWaiting());
        EXPECT_FALSE(d.m_pClearButton->IsEnabled());
    }
    wxListEvent select(wxEVT_LIST_ITEM_SELECTED, 10001);
    select.m_itemIndex = 1;
    d.OnListctrlSelected(select);
    wxCommandEvent none;
    // The handler works on the selected row and needs nothing from the event. Clearing empties the
    // text and sets the stored status to -1, which means no mapping.
    d.OnButton1Click(none);
    EXPECT_EQ(d.m_pListCtrl->GetItemText(1, column), "");
    EXPECT_EQ(std::next(engine->getAutoParamList().begin(), 1)->midiStatus, -1);
}

// ---- Chooser.

class Chooser : public EditorTest {};

// Window ids carry the meaning here: 21000 plus the category for a category button, 20000 plus the
// index in the full module list for a module.
TEST_F(Chooser, SevenCategoriesWithTheirModules) {
    open({"tst_amp"});
    qwxModuleCategoryList categories = engine->getAvailableCategories();
    qwxModuleCoreList cores = engine->getAvailableCores();
    ASSERT_EQ(categories.size(), 7u);
    chooseModuleDialog d(panel(0), 10004, "Modules", wxDefaultPosition, wxSize(-1, 512),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    d.loadCategoriesAndModules(categories, cores, 4);
    for (const MODULE_CORE_CATEGORIES& c : categories) {
        qwxPushButton* b = dynamic_cast<qwxPushButton*>(d.FindWindow(21000 + c.category));
        ASSERT_NE(b, nullptr) << c.name;
        // The category passed to loadCategoriesAndModules, and no other, starts out pressed.
        EXPECT_EQ(b->m_bPressed, c.category == 4);
    }
    for (const MODULE_CORE_CATEGORIES& c : categories) {
        wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, 21000 + c.category);
        d.GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(g_selectedModuleCategory, c.category);
        // Both lists hold indexes into the full list, not positions within the category, so a
        // module shown under the wrong category or a hidden one shown makes them differ.
        std::vector<int> expected, listed;
        for (size_t i = 0; i < cores.size(); ++i)
            if (cores[i].category == c.category && cores[i].userSelectable) expected.push_back(int(i));
        for (size_t i = 0; i < cores.size(); ++i)
            if (d.m_pListPanel->FindWindow(20000 + int(i))) listed.push_back(int(i));
        EXPECT_EQ(listed, expected) << c.name;
        EXPECT_GE(d.m_pListWindow->GetMinSize().y, 512);
    }
    // The loop above ended on the last category, so category 4 is chosen again; its list is the
    // one that offers tst_amp.
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, 21004);
    d.GetEventHandler()->ProcessEvent(click);
    d.Show();
    {
        // The dialog is shown without ShowModal, so the test runs a loop itself, 30 short rounds,
        // to let the window paint before the picture is taken.
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        for (int i = 0; i < 30; ++i) {
            loop.DispatchTimeout(10);
            flush();
        }
    }
    // The chooser as shown.
    EXPECT_TRUE(vlxtest::saveWindowShot(&d, std::string(VLX_SHOT_DIR) + "/chooser.png"));
    d.Hide();
    // "Select" answers the index in the full list.
    const int amp = engine->stock("tst_amp");
    // If tst_amp were at index 12 of the full list, its button would have id 20012 and the answer
    // would be 12.
    wxCommandEvent select(wxEVT_COMMAND_BUTTON_CLICKED, 20000 + amp);
    d.GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(d.m_iSelectedModule, amp);
}

// A long module name shows whole: every line of its label fits the label, and
// the label fits its tile.
TEST_F(Chooser, LongNamesShowWhole) {
    // Written before the chooser is built, which takes the module's name from this file.
    vlxtest::writeText((g_resourceDirectory + "/skins/tst_amp.ini").utf8_string(),
                       "[Module]\nModule name = Drovan+ channel-switching head\nDescription=A test amp\n");
    open({"tst_amp"});
    qwxModuleCategoryList categories = engine->getAvailableCategories();
    qwxModuleCoreList cores = engine->getAvailableCores();
    chooseModuleDialog d(panel(0), 10004, "Modules", wxDefaultPosition, wxSize(-1, 512),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    d.loadCategoriesAndModules(categories, cores, 4);
    d.Show();
    flush();
    wxStaticText* name = nullptr;
    // The label sits somewhere below the dialog, inside a tile, so the search goes down through
    // the children. It is a std::function because the lambda has to call itself.
    std::function<void(wxWindow*)> find = [&](wxWindow* w) {
        for (wxWindow* c : w->GetChildren()) {
            if (auto* t = dynamic_cast<wxStaticText*>(c))
                if (t->GetLabel().StartsWith("Drovan+")) name = t;
            find(c);
        }
    };
    find(&d);
    ASSERT_NE(name, nullptr);
    wxClientDC dc(name);
    // The lines must be measured in the label's own font, or the widths would not be those on
    // screen.
    dc.SetFont(name->GetFont());
    const wxSize size = name->GetSize();
    wxString joined;
    for (const wxString& line : wxSplit(name->GetLabel(), '\n')) {
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(line, &w, &h);
        EXPECT_LE(w, size.x) << line;
        joined += line;
    }
    wxString whole("Drovan+ channel-switching head");
    // A line break may take the place of a space, so "Drovan+" and "channel-switching" would join
    // without one. Both texts are compared with their spaces removed.
    joined.Replace(" ", "");
    whole.Replace(" ", "");
    EXPECT_EQ(joined, whole) << "nothing of the name is lost";
    const int lines = int(wxSplit(name->GetLabel(), '\n').size());
    wxCoord w = 0, h = 0;
    // A capital and a letter that reaches below the line measure a full line. Three lines of 17
    // pixels would need a label at least 51 high.
    dc.GetTextExtent("Xg", &w, &h);
    EXPECT_GE(size.y, lines * h) << "every line has its height";
    // A child's position is relative to its parent, so the tile's rectangle starts at (0, 0).
    const wxRect inTile(name->GetPosition(), size);
    EXPECT_TRUE(wxRect(wxPoint(0, 0), name->GetParent()->GetClientSize()).Contains(inTile));
    d.Hide();
}

// 810 pixels is the narrowest screen that gets two columns, so the test takes the widths on both
// sides of that limit.
TEST_F(Chooser, ScreenWidthColumnsAndHiddenModules) {
    open({"tst_amp", "utl_splitter_merge"});
    qwxModuleCategoryList none;
    qwxModuleCoreList cores = engine->getAvailableCores();
    for (int width : {809, 810}) {
        chooseModuleDialog d(panel(0), 10004, "Modules", wxDefaultPosition, wxSize(-1, 512),
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        // Has to be set before loading, which chooses the number of columns.
        d.m_iScreenWidthOverride = width;
        vlxtest::clearLog();
        d.loadCategoriesAndModules(none, cores, -1);
        EXPECT_TRUE(vlxtest::logged("Screen width is " + std::to_string(width) + " pixels. Using " +
                                    std::to_string(width >= 810 ? 2 : 1) + " columns in module chooser"));
        // No categories: every selectable module is listed.
        int listed = 0;
        for (size_t i = 0; i < cores.size(); ++i) listed += d.m_pListPanel->FindWindow(20000 + int(i)) != nullptr;
        // A missing description file: logged at most once a run, never a box or a browser.
        const std::string missing = "*.ini file for module utl_splitter_merge does not exist.";
        EXPECT_FALSE(vlxtest::messaged(missing));
        // This is the second round and the log was cleared at its start, so a line here would be a
        // repeat within the same run.
        if (width == 810) {
            EXPECT_EQ(vlxtest::loggedCount(missing), 0);
        }
        // A missing logo is reported and the fallback shown.
        EXPECT_TRUE(vlxtest::messaged("jpg logo for module tst_cab does not exist."));
        int selectable = 0;
        for (const MODULE_CORE_INFO& c : cores) selectable += c.userSelectable;
        EXPECT_EQ(listed, selectable);
    }
    // With a splitter in the chain, the panel's chooser hides the merge module.
    const int merge = engine->stock("utl_splitter_merge");
    // Starts as true so that the test fails if the chooser never opens and the lambda finds
    // nothing to look at.
    bool offered = true;
    // Queued first, because askUserChooseModule blocks in its dialog. The lambda finds that dialog
    // among the top-level windows, turns to category 6, looks for the merge module and closes the
    // dialog without a choice, hence the -1.
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (chooseModuleDialog* d = dynamic_cast<chooseModuleDialog*>(w)) {
                wxCommandEvent tools(wxEVT_COMMAND_BUTTON_CLICKED, 21006);
                d->GetEventHandler()->ProcessEvent(tools);
                offered = d->m_pListPanel->FindWindow(20000 + merge) != nullptr;
                d->EndModal(0);
            }
    });
    EXPECT_EQ(panel(0)->askUserChooseModule(false), -1);
    EXPECT_FALSE(offered);
}

// ---- Splash.

class Splash : public EditorTest {};

// Timers need a running event loop.
void runFor(int ms) {
    // The loop is made active for the time of this call. Short slices of 10 ms let the stopwatch
    // be read often, and flush also carries out delayed deletions such as a closing window.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxStopWatch w;
    while (w.Time() < ms) {
        loop.DispatchTimeout(10);
        flush();
    }
}

// The parent is due after 200 ms and the splash goes after 600. At 350 ms the parent must be
// visible with the splash still up; after another 600 ms both times have passed.
TEST_F(Splash, ShowsTheParentAndClosesItself) {
    {
        wxImage img(400, 200);
        img.SetRGB(wxRect(0, 0, 400, 200), 30, 30, 60);
        img.SaveFile(wxString::FromUTF8(dir.path() + "/skins/splash.png"), wxBITMAP_TYPE_PNG);
    }
    wxFrame* main = new wxFrame(nullptr, wxID_ANY, "main");
    // The pointer is not kept: the splash is reached through g_pQwxSplash, which becomes null when
    // it closes itself.
    new qwxSplash(main, wxString::FromUTF8(dir.path() + "/skins/splash.png"), 200, 600);
    ASSERT_NE(g_pQwxSplash, nullptr);
    // A dark picture: light text of its hue.
    EXPECT_GT(g_pQwxSplash->textColour().Red(), 150);
    g_pQwxSplash->saySomething("(BOLD)(+2)Vorlance");
    g_pQwxSplash->saySomething(std::string(200, 'x'));  // no space: cut into pieces of n
    const int n = g_pQwxSplash->wrapLength();
    EXPECT_EQ(g_pQwxSplash->lines()[1].length(), size_t(n));
    g_pQwxSplash->saySomething("Finding audio devices...");
    // Overwrites the newest line instead of adding one, as a progress text would need.
    g_pQwxSplash->replaceSomething("Dummy device");
    EXPECT_EQ(g_pQwxSplash->lines().Last(), "Dummy device");
    int size = 0;
    bool bold = false;
    // Marks are taken out at the end of the text as well as at its start.
    EXPECT_EQ(qwxSplash::parseMarkup("(BOLD)(+2)Vorlance(+2)", &size, &bold), "Vorlance");
    EXPECT_TRUE(bold);
    EXPECT_EQ(size, 14);
    // Called directly, so the canvas is complete without waiting for a paint event.
    g_pQwxSplash->composeCanvas();
    g_pQwxSplash->canvas().ConvertToImage().SaveFile(wxString(VLX_SHOT_DIR) + "/splash.png", wxBITMAP_TYPE_PNG);
    EXPECT_FALSE(main->IsShown());
    runFor(350);
    EXPECT_TRUE(main->IsShown());
    EXPECT_NE(g_pQwxSplash, nullptr);
    runFor(600);
    EXPECT_EQ(g_pQwxSplash, nullptr);
    // Destroy only schedules the deletion of a frame; flush carries it out.
    main->Destroy();
    flush();
    // A picture that cannot be loaded: no splash.
    new qwxSplash(nullptr, "/no/such/splash.jpg", -1, 1000);
    EXPECT_EQ(g_pQwxSplash, nullptr);
    flush();
}

}  // namespace

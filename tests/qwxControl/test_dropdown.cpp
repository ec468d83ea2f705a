// The drop-down list: filling and selecting, the arrows, the popup list (open,
// choose after the delay, scrollbar, sorting by extra, closing by the pointer
// checks), the item editor, folder mode through the file selector, the layout
// handler and its face.
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>
#include <wx/sstream.h>

#include "ControlTestUtil.h"
#include "qwxControl/qwxDropDown.h"
#include "qwxControl/qwxDropDownPopup.h"
#include "qwxControl/qwxFileSelector.h"
#include "tests/support/LayoutFaults.h"

using namespace ctltest;

namespace {

// Drives a drop-down through mouse events at fixed places, so the helpers and the tests share its
// size of 200 by 20. The list button is hit 24 pixels and the arrows 8 pixels from the right edge.
// Events from the control climb to the panel, where the fixture notes the sender's id: selections
// in chosen, text edits in edited. Popup choices and closing run on timers, so tests that depend
// on them pump events for longer than the delay before they check.
class DropDownTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        panel->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { chosen.push_back(e.GetId()); });
        panel->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { edited.push_back(e.GetId()); });
        // The three pictures differ in colour, so a single face pixel can tell which of them was
        // drawn.
        writeFlat(root(), "dd/graph_icon_1.png", 8, 8, Px{250, 250, 250, 255});
        writeFlat(root(), "dd/graph_icon_1b.png", 8, 6, Px{250, 200, 0, 255});
        writeFlat(root(), "dd/graph_icon_1c.png", 8, 6, Px{0, 200, 250, 255});
    }
    // Entry i carries the extra number 100 + i and none is selected, so selectedIndex starts at
    // -1.
    qwxDropDown* make(int entries, int id = 40, int x = 10, int y = 10) {
        qwxDropDown* d = new qwxDropDown(panel, id, wxPoint(x, y), wxSize(200, 20));
        d->SetForegroundColour(wxColour(230, 230, 230));
        d->SetBackgroundColour(wxColour(30, 30, 40));
        d->setBitmapPath("dd");
        d->setType(1);
        for (int i = 0; i < entries; ++i) d->AppendRegular(wxString::Format("Entry %d", i), 100 + i, false);
        return d;
    }
    static void press(qwxDropDown* d, int x, int y) {
        mouse(d, wxEVT_LEFT_DOWN, x, y, true);
        mouse(d, wxEVT_LEFT_UP, x, y, false);
    }
    // Opens the popup list through the list button.
    static qwxDropDownExpanded2* open(qwxDropDown* d) {
        press(d, 200 - 24, 10);
        // Rows get their places when the list is first drawn.
        if (d->popup) d->popup->buildFace();
        // Null if no list came up, so callers assert the result before using it.
        return d->popup;
    }
    // Moves over a popup row and presses there.
    static void choose(qwxDropDownExpanded2* p, int x, int y) {
        // The popup ignores a press until a row has been hovered, so the motion has to come first.
        mouse(p, wxEVT_MOTION, x, y, false);
        mouse(p, wxEVT_LEFT_DOWN, x, y, true);
    }
    std::vector<int> chosen, edited;
};

// Each lookup that fails follows one that succeeded, so the empty text shows that a miss drops the
// current selection instead of keeping it.
TEST_F(DropDownTest, SelectOperations) {
    qwxDropDown* d = make(0);
    d->AppendWithPath("Clean", "IR/Clean.wav", 0, false);
    d->AppendWithPath("Crunch", "IR/sub/Crunch.wav", 7, false);
    d->AppendWithPath("Lead", "IR/Lead.wav", 9, true);
    EXPECT_EQ(d->GetSelectionByString(), "Lead");
    EXPECT_EQ(d->m_sToolTip, "Lead");
    struct Case {
        const char* what;
        std::function<bool()> select;
        bool found;
        const char* text;
    } const cases[] = {
        {"by text, exact", [d] { return d->SelectByString("Crunch"); }, true, "Crunch"},
        {"by text, other case", [d] { return d->SelectByString("crunch"); }, false, ""},
        {"by path, case and separators", [d] { return d->SelectByPath("ir\\SUB\\crunch.WAV"); }, true, "Crunch"},
        {"by extra", [d] { return d->SelectByExtra(9); }, true, "Lead"},
        {"by sequence", [d] { return d->SelectByIndex(0); }, true, "Clean"},
        {"by missing extra", [d] { return d->SelectByExtra(3); }, false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.select(), k.found);
        EXPECT_EQ(d->GetSelectionByString(), k.text);
    }
    // Sequence numbers go on counting over a Clear.
    d->Clear();
    EXPECT_EQ(d->m_sToolTip, "No items");
    // The three entries before the Clear used the numbers 0 to 2, so the next ones get 3 and 4.
    // SelectByIndex looks for that number and not for the array position, which is why 0 finds
    // nothing below.
    EXPECT_EQ(d->AppendRegular("A", 0, false), 3);
    EXPECT_EQ(d->AppendRegular("B", 0, false), 4);
    EXPECT_FALSE(d->SelectByIndex(0));
    EXPECT_TRUE(d->SelectByIndex(4));
    // Shows a text that belongs to no entry: the extra then reads 0 and the path is empty.
    EXPECT_TRUE(d->UnselectWithString("(none)"));
    EXPECT_EQ(d->GetSelectionByExtra(), 0);
    EXPECT_EQ(d->GetSelectionByPath(), "");
    flush();
    EXPECT_TRUE(chosen.empty());  // code selections send nothing
    // Names reach the tip as written, never as a value format.
    d->AppendRegular("Gain 5%e 100%", 0, true);
    EXPECT_EQ(d->tipText(0.25), "Gain 5%e 100%");
    // Hovering updates the tip text, and the name must come through that path unformatted as well.
    mouse(d, wxEVT_MOTION, 40, 10, false);
    EXPECT_EQ(d->tipText(0.25), "Gain 5%e 100%");
    d->removeTip();
}

// The steps run on one control and each starts from the index the previous one left. At either end
// of the list an arrow changes nothing and sends nothing.
TEST_F(DropDownTest, ArrowsStepAndReport) {
    qwxDropDown* d = make(3);
    const int next = 14, previous = 4;  // y on the lower and upper arrow
    struct Step {
        const char* what;
        int y;
        int expected;  // selected index afterwards
        bool event;
    } const steps[] = {
        {"previous with nothing selected does nothing", previous, -1, false},
        {"next with nothing selected takes the first", next, 0, true},
        {"next", next, 1, true},
        {"next to the last", next, 2, true},
        {"next at the last does nothing", next, 2, false},
        {"the middle row steps back", 10, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        chosen.clear();
        press(d, 200 - 8, s.y);
        flush();
        EXPECT_EQ(d->selectedIndex, s.expected);
        EXPECT_EQ(chosen, s.event ? std::vector<int>{40} : std::vector<int>{});
        // The marks for a held arrow must be gone after the release, whether or not the step moved
        // the selection.
        EXPECT_FALSE(d->pressedDown || d->pressedUp);
    }
    // The tip names the arrow under the pointer; y = h/2 already reads "Next".
    mouse(d, wxEVT_MOTION, 200 - 8, 10, false);
    EXPECT_EQ(d->m_sToolTip, "Next");
    d->removeTip();
}

// The popup shows at most 15 rows of 16 pixels with a margin of 4 above and below: 15 * 16 + 8 =
// 248. From 16 entries on, a scrollbar takes 12 of the 300 pixels from each row. With 40 entries
// the list can start at row 40 - 15 = 25 at the latest, which is where selecting entry 38 puts it.
TEST_F(DropDownTest, PopupGeometryFollowsTheEntryCount) {
    struct Case {
        int entries, selected;
        int rows, height, rowWidth, firstRow;
        bool scrollbar;
    } const cases[] = {
        {15, -1, 15, 248, 300, 0, false},
        {16, -1, 15, 248, 288, 0, true},
        {40, 38, 15, 248, 288, 25, true},
        {40, 2, 15, 248, 288, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.entries);
        qwxDropDown* d = make(k.entries);
        // Selected before the list opens, because opening is what picks the first visible row.
        if (k.selected >= 0) d->doSelectArrayIndex(k.selected, false);
        qwxDropDownExpanded2* p = open(d);
        ASSERT_NE(p, nullptr);
        p->buildFace();
        EXPECT_EQ(p->rows, k.rows);
        EXPECT_EQ(p->hasScrollbar, k.scrollbar);
        EXPECT_EQ(p->GetSize(), wxSize(300, k.height));
        EXPECT_EQ(p->firstRow, k.firstRow);
        // Measured on the first visible row, since rows get their places when they are drawn.
        EXPECT_EQ(p->items[k.firstRow].rect.width, k.rowWidth);
        p->Destroy();
        // The owner's pointer has to be cleared as soon as the popup is destroyed, or the owner
        // would go on using a dead window.
        EXPECT_EQ(d->popup, nullptr);
        d->Destroy();
        flush();
    }
}

TEST_F(DropDownTest, ChoiceArrivesAfterTheDelay) {
    qwxDropDown* d = make(5);
    qwxDropDownExpanded2* p = open(d);
    ASSERT_NE(p, nullptr);
    // The margin of 4, three rows of 16 and half a row give y = 60, the middle of the row with
    // index 3.
    choose(p, 50, 4 + 16 * 3 + 8);  // row 3
    flush();
    EXPECT_EQ(d->popup, nullptr);
    EXPECT_EQ(d->selectedIndex, -1);  // not yet: 100 ms later
    EXPECT_TRUE(chosen.empty());
    // Leaves ample time beyond the 100 ms delay, so a slow timer does not fail the test.
    pump(250);
    EXPECT_EQ(d->selectedIndex, 3);
    EXPECT_EQ(chosen, std::vector<int>{40});
}

// The extras 5, 2, 5, 1 are shown as 1, 2, 5, 5. Each row remembers the index of its entry, so
// pressing the first row must select entry 3 and not entry 0.
TEST_F(DropDownTest, ExtraColumnSortsAndReportsTheEntryIndex) {
    qwxDropDown* d = make(0);
    d->setDisplayExtra(true);
    for (int extra : {5, 2, 5, 1}) d->AppendRegular(wxString::Format("x%d", extra), extra, false);
    qwxDropDownExpanded2* p = open(d);
    ASSERT_NE(p, nullptr);
    std::vector<int> extras, indexes;
    for (const dd_content_expanded& r : p->items) {
        extras.push_back(r.extra);
        indexes.push_back(r.listIndex);
    }
    EXPECT_EQ(extras, (std::vector<int>{1, 2, 5, 5}));
    EXPECT_EQ(indexes, (std::vector<int>{3, 1, 0, 2}));  // equal extras keep entry order
    p->buildFace();
    p->face->cloneToImage().SaveFile(wxString(VLX_SHOT_DIR) + "/dropdown_popup.png", wxBITMAP_TYPE_PNG);
    choose(p, 50, 4 + 8);
    pump(250);
    EXPECT_EQ(d->selectedIndex, 3);
}

// With 30 entries and 15 visible rows the thumb covers half of the 240 pixel track. A page is 15
// rows, so one press on the track goes from the top to the end.
TEST_F(DropDownTest, ScrollbarTrackPagesThumbDragsAndWheelScrolls) {
    qwxDropDown* d = make(30);
    qwxDropDownExpanded2* p = open(d);
    ASSERT_NE(p, nullptr);
    p->buildFace();
    EXPECT_EQ(p->thumbRect.height, 121);  // trunc(240 * 0.5) + 1
    p->face->cloneToImage().SaveFile(wxString(VLX_SHOT_DIR) + "/dropdown_scroll.png", wxBITMAP_TYPE_PNG);
    mouse(p, wxEVT_MOTION, 50, 20, false);  // a row has been hovered
    // A press on the track below the thumb pages; it chooses nothing.
    mouse(p, wxEVT_LEFT_DOWN, 294, 200, true);
    EXPECT_EQ(p->firstRow, 15);
    // A press on the scrollbar must neither choose a row nor close the list, even though a row was
    // hovered before.
    EXPECT_EQ(d->popup, p);
    p->buildFace();
    // Row 15 of 30 is halfway down: 240 * 0.5 = 120, plus the margin of 4.
    EXPECT_EQ(p->thumbRect.y, 120 + 4);
    mouse(p, wxEVT_LEFT_DOWN, 294, 10, true);  // above the thumb: back
    EXPECT_EQ(p->firstRow, 0);
    flush();
    EXPECT_EQ(d->selectedIndex, -1);
    // Longer than the 100 ms choice delay, so a choice started by mistake would have arrived by
    // now.
    pump(150);
    EXPECT_TRUE(chosen.empty());
    // Dragging the thumb by half the track moves half the list.
    p->buildFace();
    mouse(p, wxEVT_MOTION, 294, 20, false);
    // The thumb now spans about y 4 to 125, so a press at 20 grabs it instead of paging.
    mouse(p, wxEVT_LEFT_DOWN, 294, 20, true);
    EXPECT_TRUE(p->dragging);
    mouse(p, wxEVT_MOTION, 294, 20 + 120, true);
    // 120 of 240 track pixels are half the way, and half of 30 entries is 15.
    EXPECT_EQ(p->firstRow, 15);
    mouse(p, wxEVT_LEFT_UP, 294, 140, false);
    EXPECT_FALSE(p->dragging);
    // The wheel: one notch toward the user shows the next row.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // A positive rotation, one full notch of 120, moves the view by one row from 15 back to 14.
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    p->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(p->firstRow, 14);
    p->Destroy();
}

TEST_F(DropDownTest, PopupClosesByItsPointerChecks) {
    // The pointer rests outside the popup (it opens at the panel's corner).
    const wxPoint pointer = wxGetMousePosition();
    qwxDropDown* d = make(4);
    qwxDropDownExpanded2* p = open(d);
    ASSERT_NE(p, nullptr);
    // Both closing checks look at the real pointer. If it happened to rest over the popup, the
    // list would rightly stay open and the test would mean nothing.
    ASSERT_FALSE(p->GetScreenRect().Contains(pointer));
    // A press before any row was hovered is ignored.
    mouse(p, wxEVT_LEFT_DOWN, -5, -5, true);
    pump(200);
    EXPECT_EQ(d->popup, p);
    // A press outside: nothing for 100 ms, then it closes.
    mouse(p, wxEVT_MOTION, 50, 10, false);
    mouse(p, wxEVT_LEFT_DOWN, -5, -5, true);
    EXPECT_EQ(d->popup, p);
    pump(250);
    EXPECT_EQ(d->popup, nullptr);
    EXPECT_TRUE(chosen.empty());
    // Leaving arms the 500 ms check.
    p = open(d);
    ASSERT_NE(p, nullptr);
    mouse(p, wxEVT_LEAVE_WINDOW, 400, 10, false);
    // Past the 100 ms of a press but short of the 500 ms of leaving, so the list must still be
    // there.
    pump(200);
    EXPECT_EQ(d->popup, p);
    pump(500);
    EXPECT_EQ(d->popup, nullptr);
    EXPECT_EQ(d->selectedIndex, -1);
}

// The delayed choice carries an entry index that may be stale when it arrives. Index 5 was valid
// for six entries, but only one is left, so it must be dropped without a selection or an event.
TEST_F(DropDownTest, LateChoiceOutsideTheEntriesIsDropped) {
    qwxDropDown* d = make(6);
    qwxDropDownExpanded2* p = open(d);
    ASSERT_NE(p, nullptr);
    choose(p, 50, 4 + 16 * 5 + 8);  // the last entry
    d->Clear();                     // the owner refills before the delay ends
    d->AppendRegular("only", 0, false);
    pump(250);
    EXPECT_EQ(d->selectedIndex, -1);
    EXPECT_TRUE(chosen.empty());
}

// An edit counts only if it is confirmed and the text has changed. Enter and Done commit, while
// Escape and a press outside the editor restore "Warm" and send nothing.
TEST_F(DropDownTest, EditorCommitsCancelsAndReports) {
    // One way to leave the editor: act plays the user while the dialog is open, text is the
    // selection expected afterwards, and event tells whether the panel hears of an edit.
    struct Case {
        const char* what;
        std::function<void(qwxDropDownEditable*)> act;
        const char* text;
        bool event;
    } const cases[] = {
        {"Enter after typing",
         [](qwxDropDownEditable* e) {
             e->textCtrl->SetValue("Bright");
             // Setting the text does not press Enter, so the event the text field would send is
             // built and delivered by hand.
             wxCommandEvent enter(wxEVT_TEXT_ENTER, e->textCtrl->GetId());
             e->textCtrl->GetEventHandler()->ProcessEvent(enter);
         },
         "Bright", true},
        {"Escape",
         [](qwxDropDownEditable* e) {
             e->textCtrl->SetValue("Bright");
             wxKeyEvent key(wxEVT_CHAR);
             key.m_keyCode = WXK_ESCAPE;
             e->textCtrl->GetEventHandler()->ProcessEvent(key);
         },
         "Warm", false},
        {"a press on the background, then Done keeps the edit",
         [](qwxDropDownEditable* e) {
             e->textCtrl->SetValue("Bright");
             wxMouseEvent m(wxEVT_LEFT_DOWN);
             m.SetPosition(wxPoint(1, 1));
             e->OnMouseClick(m);
             // A press inside the window, next to the text field, must leave the editor open and
             // the typed text intact.
             EXPECT_TRUE(e->IsModal());
             wxCommandEvent done(wxEVT_BUTTON, wxXmlResource::GetXRCID("IDS_PRESS_OK"));
             e->GetEventHandler()->ProcessEvent(done);
         },
         "Bright", true},
        {"a press outside cancels and closes",
         [](qwxDropDownEditable* e) {
             e->textCtrl->SetValue("Bright");
             wxMouseEvent m(wxEVT_LEFT_DOWN);
             // A negative x lies left of the window and so counts as a press outside.
             m.SetPosition(wxPoint(-10, 5));
             e->OnMouseClick(m);
         },
         "Warm", false},
        {"Done without a change",
         [](qwxDropDownEditable* e) {
             // Confirming the unchanged text closes the editor, but it is not an edit and sends no
             // event.
             wxCommandEvent done(wxEVT_BUTTON, wxXmlResource::GetXRCID("IDS_PRESS_OK"));
             e->GetEventHandler()->ProcessEvent(done);
         },
         "Warm", false},
    };
    // Each case gets its own control id, counting from 61, so a recorded event can be matched to
    // its case.
    int id = 60;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        edited.clear();
        qwxDropDown* d = make(0, ++id);
        d->setEditable(true);
        d->AppendRegular("Warm", 12, true);
        bool ran = false;
        // Has to be arranged before the press below, because that press does not return until the
        // modal editor has closed.
        whenModal([&] {
            qwxDropDownEditable* e = findTopLevel<qwxDropDownEditable>();
            ASSERT_NE(e, nullptr);
            // Set only after the editor was found. The ASSERT above leaves just this lambda, so
            // the check of ran after the press also catches an editor that never opened.
            ran = true;
            // The editor as the user finds it: laid out, and a picture of the first one.
            for (const std::string& fault : vlxtest::layoutFaults(e)) ADD_FAILURE() << fault;
            if (id == 61) vlxtest::saveWindowShot(e, std::string(VLX_SHOT_DIR) + "/dropdown_editor.png");
            k.act(e);
            if (e->IsModal()) e->EndModal(1);  // a failing case must not hang
        });
        press(d, 60, 10);  // the editing zone
        flush();
        EXPECT_TRUE(ran);
        EXPECT_EQ(d->GetSelectionByString(), k.text);
        EXPECT_EQ(edited, k.event ? std::vector<int>{id} : std::vector<int>{});
    }
}

// With a folder set, the list button opens the file selector instead of the popup. The picked file
// is cut to its path below the folder and then looked up among the entries.
TEST_F(DropDownTest, FolderModePicksThroughTheFileSelector) {
    const std::string irs = root() + "/irs";
    // Only the file names matter here; the contents are never played or decoded.
    writeFlat(root(), "irs/Room.wav", 1, 1, Px{0, 0, 0, 0});
    writeFlat(root(), "irs/Hall.wav", 1, 1, Px{0, 0, 0, 0});
    qwxDropDown* d = make(0);
    d->dropdownCorrespondsToDirectory(wxString::FromUTF8(irs));
    // The folder is kept with a closing slash, which lets it be cut from the front of a picked
    // path as a whole.
    EXPECT_EQ(d->folder, wxString::FromUTF8(irs + "/"));
    d->AppendWithPath("Room", "Room.wav", 0, false);
    // Spelt in another case than the file on disk, so the lookup after picking has to ignore case.
    d->AppendWithPath("Hall", "hall.WAV", 0, false);
    whenModal([] {
        qwxFileSelector* s = findTopLevel<qwxFileSelector>();
        ASSERT_NE(s, nullptr);
        s->m_pTextCtrl->SetValue("Hall.wav");
        wxCommandEvent ok;
        s->OnOkButtonClick(ok);
    });
    press(d, 200 - 24, 10);
    flush();
    EXPECT_EQ(d->GetSelectionByString(), "Hall");
    EXPECT_EQ(d->GetFilePickedFromPath(true), "Hall.wav");
    EXPECT_EQ(d->lastFolder, d->folder);  // the selector started at its root
    EXPECT_EQ(chosen, std::vector<int>{40});
    // A picked path outside the folder is never cut: it matches no entry.
    d->pickedFile = "/elsewhere/Room.wav";
    EXPECT_EQ(d->GetFilePickedFromPath(true), "/elsewhere/Room.wav");
    EXPECT_FALSE(d->SelectByPath(d->GetFilePickedFromPath(true)));
    // Cancelling changes nothing and reports nothing.
    chosen.clear();
    // A selection made by code sends no event, so chosen stays empty unless the cancelled dialog
    // reports something.
    d->SelectByString("Room");
    whenModal([] {
        qwxFileSelector* s = findTopLevel<qwxFileSelector>();
        ASSERT_NE(s, nullptr);
        wxCommandEvent cancel;
        s->OnCancelButtonClick(cancel);
    });
    press(d, 200 - 24, 10);
    flush();
    EXPECT_EQ(d->GetSelectionByString(), "Room");
    EXPECT_TRUE(chosen.empty());
}

// Builds a control from an in-memory layout, which needs the XML handlers registered when the test
// program starts. It then draws it next to one with a long path and one with nothing selected, so
// the face code meets overlong and empty text too.
TEST_F(DropDownTest, LayoutHandlerAndFace) {
    const char* xrc =
        "<?xml version=\"1.0\"?><resource>"
        "<object class=\"qwxDropDown\" name=\"IDS_DD\"><pos>10,40</pos><size>220,22</size>"
        "<BITMAP_PATH>dd/</BITMAP_PATH><Type>1</Type><Editable>1</Editable><Extra>1</Extra>"
        "<qwxToolTip>Programs</qwxToolTip></object></resource>";
    wxStringInputStream in(xrc);
    wxXmlDocument* doc = new wxXmlDocument(in);
    ASSERT_TRUE(doc->IsOk());
    // On success the resource system owns the document, so the test must not delete it. The name
    // given here is what Unload needs at the end.
    ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(doc, "dropdown.xrc"));
    qwxDropDown* d = wxDynamicCast(wxXmlResource::Get()->LoadObject(panel, "IDS_DD", "qwxDropDown"), qwxDropDown);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->editable);
    EXPECT_TRUE(d->displayExtra);
    EXPECT_EQ(d->m_sToolTip, "Programs");
    EXPECT_TRUE(d->HasFlag(wxWANTS_CHARS));
    ASSERT_NE(d->icon, nullptr);
    d->SetForegroundColour(wxColour(230, 230, 230));
    d->SetBackgroundColour(wxColour(30, 30, 40));
    d->AppendRegular("A program with a name far too long to fit the strip", 17, true);
    d->AppendRegular("Second", 18, false);
    qwxDropDown* r = make(0, 41, 10, 80);
    r->AppendRegular("/some/folder/with/a/long/path/Cabinet.wav", 0, true);
    qwxDropDown* e = make(0, 42, 10, 120);
    e->UnselectWithString("");
    ASSERT_TRUE(d->composeFace());
    ASSERT_TRUE(r->composeFace());
    ASSERT_TRUE(e->composeFace());
    EXPECT_EQ(d->extraColumnWidth, 22);
    // The text starts 8 pixels after the extra column: 22 + 8 = 30.
    EXPECT_EQ(d->textX, 30);
    // The extra column on the left and 48 pixels at the right are taken off the width: 220 - 22 -
    // 48 = 150.
    EXPECT_EQ(d->textWidth, 220 - 22 - 48);
    // The icon sits centred on the list button; the up arrow is hidden on the first entry.
    const Px iconPx = facePixel(d, 220 - 24, 11);
    EXPECT_GT(iconPx.r, 200);
    const Px upArrow = facePixel(d, 220 - 8, 5);
    // The first entry is selected, so there is no previous one to step to. The orange arrow
    // picture has a red value of 250, which must not appear here.
    EXPECT_LT(upArrow.r, 200);
    saveShot(panel, "dropdowns");
    // The resource object is shared by the whole program, so the layout is taken out again to keep
    // it away from later tests.
    wxXmlResource::Get()->Unload("dropdown.xrc");
}

}  // namespace

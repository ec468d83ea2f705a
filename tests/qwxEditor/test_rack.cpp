// The rack under Xvfb with the real engine: stacking, empty slots, scrolling,
// rebuilds after chain edits started from panels, and the engine's hooks.
#include <memory>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "EditorRig.h"
#include "qwxAudioPlugin/qwxEditorHooks.h"
#include "qwxAudioPlugin/qwxModulePanelHooks.h"
#include "qwxControl/qwxPopupMenuWrapper.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxEditor/chooseModuleDialog.h"
#include "tests/support/LogCapture.h"

using namespace edtest;

namespace {

std::vector<std::string> names(Engine* e) { return e->names(); }

// Every rack panel at x 0, each starting where the one above ends.
void expectStacked(qwxGenericGUI* gui) {
    int y = gui->m_iScrollPosition, total = 0;
    for (qwxModulePanel* p : gui->rackPanels()) {
        EXPECT_EQ(p->GetPosition(), wxPoint(0, y));
        y += p->GetSize().y;
        total += p->GetSize().y;
    }
    EXPECT_EQ(gui->m_iTotalHeight, total);
}

int insertButtons(qwxGenericGUI* gui) {
    int n = 0;
    for (qwxModulePanel* p : gui->rackPanels())
        for (wxWindow* c : p->GetChildren()) n += c->GetId() == wxXmlResource::GetXRCID("IDS_INSERT_MODULE_LAST");
    return n;
}

void wheel(wxWindow* w, int rotation) {
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.m_wheelRotation = rotation;
    e.m_wheelDelta = 120;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

void mouse(wxWindow* w, wxEventType type, int x, int y) {
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

void menu(wxWindow* w, const char* id) {
    wxCommandEvent e(wxEVT_COMMAND_MENU_SELECTED, wxXmlResource::GetXRCID(id));
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

// Answers the next module chooser with the registry index of this module.
void chooseNext(Engine* e, const char* id) {
    const int index = e->stock(id);
    wxTheApp->CallAfter([index] {
        for (wxWindow* w : wxTopLevelWindows) {
            if (chooseModuleDialog* d = dynamic_cast<chooseModuleDialog*>(w)) {
                wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, 20000 + index);
                d->GetEventHandler()->ProcessEvent(click);
            }
        }
    });
}

class Rack : public EditorTest {};

TEST_F(Rack, StacksHeaderModulesAndSlotsWithTheSplitterTrio) {
    open({"tst_amp", "utl_splitter_merge", "tst_cab"});
    ASSERT_EQ(names(engine), (std::vector<std::string>{"tst_amp", "utl_splitter_a", "utl_splitter_b",
                                                        "utl_splitter_merge", "tst_cab"}));
    // Header 64, amp 128, three plain splitter panels and the cabinet 64 each: 448;
    // slot 0 takes it to 512, the visible height, so no second slot.
    EXPECT_EQ(gui()->m_iTotalHeight, 512);
    EXPECT_NE(gui()->m_pEmptyPanels[0], nullptr);
    EXPECT_EQ(gui()->m_pEmptyPanels[1], nullptr);
    EXPECT_EQ(gui()->m_pEmptyPanels[0]->m_pBorrowedFace, gui()->m_pEmptyAboveBitmap);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(panel(i)->GetSize(), wxSize(750, 64)) << i;
    expectStacked(gui());
    for (int i = 0; i < 3; ++i) gui()->refreshModuleConfiguration(true);
    EXPECT_EQ(insertButtons(gui()), 1);
    expectStacked(gui());
    // The amp's face controls see the panel's face and the small buttons exist.
    qwxControl* gain = dynamic_cast<qwxControl*>(panel(0)->FindWindow(wxXmlResource::GetXRCID("IDS_GAIN")));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->m_ppParentBitmap, &panel(0)->m_pBackgroundBitmap);
    EXPECT_NE(panel(0)->m_pEnableButton, nullptr);
    EXPECT_EQ(panel(0)->m_pEnableButton->GetPosition(), wxPoint(674, 5));
    // A nested plain panel keeps its layout position; the module panel its own.
    EXPECT_EQ(panel(0)->FindWindow(wxXmlResource::GetXRCID("IDS_NESTED"))->GetPosition(), wxPoint(300, 40));
    // The placeholder moves the button group and goes away.
    EXPECT_EQ(panel(4)->m_pEnableButton->GetPosition(), wxPoint(600, 10));
    EXPECT_EQ(panel(4)->m_pSaveButton->GetPosition(), wxPoint(618, 46));
    EXPECT_EQ(panel(4)->FindWindow(wxXmlResource::GetXRCID("IDS_BUTTON_GROUP_PLACEHOLDER")), nullptr);
    shot("rack_splitters");
}

TEST_F(Rack, EmptyChainFillsTheVisibleHeightWithSlots) {
    struct Case {
        int units, slots, total;
    } cases[] = {{8, 7, 512}, {4, 3, 256}, {1, 0, 64}};
    for (const Case& c : cases) {
        open({}, c.units);
        int slots = 0;
        for (qwxModulePanel* p : gui()->m_pEmptyPanels) slots += p != nullptr;
        EXPECT_EQ(slots, c.slots) << c.units;
        EXPECT_EQ(gui()->m_iTotalHeight, c.total) << c.units;
        EXPECT_EQ(insertButtons(gui()), c.slots ? 1 : 0) << c.units;
        close();
    }
}

TEST_F(Rack, WheelStopsAtTheTopAndTheBottomEdge) {
    struct Case {
        std::vector<const char*> chain;
        int units, bottom;
    } cases[] = {
        {{"tst_cab"}, 8, 0},                                        // fits: never moves
        {{"tst_amp", "tst_amp", "tst_amp", "tst_cab"}, 4, 256 - 576},  // 64+3*128+64+slot 64
    };
    for (const Case& c : cases) {
        open(c.chain, c.units);
        const bool scrolls = c.bottom < 0;
        EXPECT_EQ(gui()->m_pScrollBar->IsEnabled(), scrolls);
        EXPECT_EQ(gui()->m_pScrollBar->GetRange(), scrolls ? gui()->m_iTotalHeight : 100);
        for (int i = 0; i < 20; ++i) wheel(panel(0), -120);
        EXPECT_EQ(gui()->m_iScrollPosition, c.bottom);
        expectStacked(gui());
        if (scrolls) {
            EXPECT_EQ(gui()->m_pScrollBar->GetThumbPosition(), -c.bottom);
        }
        for (int i = 0; i < 20; ++i) wheel(gui(), 120);
        EXPECT_EQ(gui()->m_iScrollPosition, 0);
        expectStacked(gui());
        close();
    }
}

TEST_F(Rack, PanelMenuEditsRebuildTheRack) {
    open({"tst_amp", "tst_cab", "tst_amp", "tst_amp", "tst_amp"}, 4);
    for (int i = 0; i < 20; ++i) wheel(gui(), -120);
    ASSERT_LT(gui()->m_iScrollPosition, 0);

    // Delete from the menu: posted, carried out, rebuilt after the posted refresh.
    menu(panel(4), "IDS_DELETE_MODULE");
    EXPECT_EQ(engine->getCurrentModuleNumber(), 5);
    flush();
    EXPECT_EQ(engine->getCurrentModuleNumber(), 4);
    EXPECT_FALSE(gui()->isFrozen());
    expectStacked(gui());

    // Insert after the cabinet, the chooser answering with another cabinet.
    chooseNext(engine, "tst_cab");
    menu(panel(1), "IDS_INSERT_MODULE_AFTER");
    flush();
    EXPECT_EQ(names(engine), (std::vector<std::string>{"tst_amp", "tst_cab", "tst_cab", "tst_amp", "tst_amp"}));
    expectStacked(gui());

    // Deleting while scrolled to the bottom so the rack ends above the edge: back to the top.
    for (int i = 0; i < 20; ++i) wheel(gui(), -120);
    for (int n = 0; n < 4; ++n) {
        menu(panel(engine->getCurrentModuleNumber() - 1), "IDS_DELETE_MODULE");
        flush();
    }
    EXPECT_EQ(names(engine), (std::vector<std::string>{"tst_amp"}));
    EXPECT_EQ(gui()->m_iScrollPosition, 0);
    expectStacked(gui());

    // "Delete all" from a module's menu reaches the header, which clears the chain.
    menu(panel(0), "IDS_DELETE_ALL_MODULES");
    flush();
    EXPECT_EQ(engine->getCurrentModuleNumber(), 0);
    expectStacked(gui());
}

TEST_F(Rack, DraggingASideStripMovesOrDeletes) {
    open({"tst_amp", "tst_cab", "tst_amp"}, 8);
    // Press on the left strip of the last panel, release over the header.
    qwxModulePanel* last = panel(2);
    const int headerY = gui()->m_pHeaderPanel->GetPosition().y + 10;
    const int dy = headerY - last->GetPosition().y;
    mouse(last, wxEVT_LEFT_DOWN, 10, 20);
    ASSERT_TRUE(last->m_bDragging);
    mouse(last, wxEVT_MOTION, 10, 20 + dy);
    EXPECT_EQ(last->m_pDropTarget, gui()->m_pHeaderPanel);
    EXPECT_FALSE(last->m_bDeleteOnDrop);
    mouse(last, wxEVT_LEFT_UP, 10, 20 + dy);
    flush();
    EXPECT_EQ(names(engine), (std::vector<std::string>{"tst_amp", "tst_amp", "tst_cab"}));
    expectStacked(gui());

    // Released over an empty slot: to the end; released over itself: nothing.
    qwxModulePanel* first = panel(0);
    const int slotY = gui()->m_pEmptyPanels[0]->GetPosition().y + 5;
    mouse(first, wxEVT_LEFT_DOWN, 740, 5);
    mouse(first, wxEVT_MOTION, 740, slotY - first->GetPosition().y);
    mouse(first, wxEVT_LEFT_UP, 740, slotY - first->GetPosition().y);
    flush();
    EXPECT_EQ(names(engine), (std::vector<std::string>{"tst_amp", "tst_cab", "tst_amp"}));

    // Sideways beyond 10 pixels over a rack panel: the delete picture, then the delete.
    qwxModulePanel* cab = panel(1);
    mouse(cab, wxEVT_LEFT_DOWN, 5, 5);
    mouse(cab, wxEVT_MOTION, 760, 5);
    EXPECT_FALSE(cab->m_bDeleteOnDrop);  // 10 pixels out is not yet beyond
    mouse(cab, wxEVT_MOTION, 761, 5);
    EXPECT_TRUE(cab->m_bDeleteOnDrop);
    // The drag picture, composed offscreen: the delete image on the ghost.
    ASSERT_NE(cab->m_pDragCanvas, nullptr);
    const wxPoint at = cab->GetPosition();
    EXPECT_EQ(cab->m_pDragCanvas->getPixel(375, at.y + 32, 1), wxColour(255, 0, 0));
    saveShot(*cab->m_pDragCanvas, "rack_drag_delete");
    mouse(cab, wxEVT_MOTION, 5, 5);
    EXPECT_FALSE(cab->m_bDeleteOnDrop);
    mouse(cab, wxEVT_MOTION, -11, 5);
    EXPECT_TRUE(cab->m_bDeleteOnDrop);
    mouse(cab, wxEVT_LEFT_UP, -11, 5);
    flush();
    EXPECT_EQ(names(engine), (std::vector<std::string>{"tst_amp", "tst_amp"}));
    expectStacked(gui());
}

TEST_F(Rack, ClicksOnTheFaceOpenTheMenuAndStripsDrag) {
    open({"tst_amp", "utl_splitter_merge"}, 8);
    // The menu stand-in records instead of showing.
    std::vector<int> shown;
    qwxPopupMenuShower old = qwxSetPopupMenuShower([&](wxMenu* m, wxWindow*) {
        shown.push_back(1);
        delete m;
    });
    struct Case {
        int panel, x;
        bool menu;
    } cases[] = {{0, 32, true}, {0, 718, true}, {0, 31, false}, {0, 719, false}, {1, 5, true}};
    for (const Case& c : cases) {
        shown.clear();
        qwxModulePanel* p = panel(c.panel);
        mouse(p, wxEVT_LEFT_DOWN, c.x, 10);
        EXPECT_EQ(!shown.empty(), c.menu) << c.x;
        EXPECT_EQ(p->m_bDragging, !c.menu) << c.x;
        mouse(p, wxEVT_LEFT_UP, c.x, 10);
        EXPECT_FALSE(p->m_bDragging);
    }
    qwxSetPopupMenuShower(old);
    // The splitter's menu has no mono and stereo.
    std::unique_ptr<wxMenu> m(panel(1)->buildFaceMenu());
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->IsEnabled(wxXmlResource::GetXRCID("IDS_FORCE_MONO")));
    EXPECT_FALSE(m->IsEnabled(wxXmlResource::GetXRCID("IDS_TWEAK")));
}

TEST_F(Rack, HooksLiveWithTheEditor) {
    EXPECT_EQ(qwxGetEditorHooks(), nullptr);
    open({"tst_amp"}, 8);
    EXPECT_NE(qwxGetEditorHooks(), nullptr);
    EXPECT_NE(qwxGetModulePanelHooks(), nullptr);
    // Bypassing greys the face but the enable button.
    qwxModulePanel* p = panel(0);
    p->m_pEnableButton->press(false, false);
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, wxXmlResource::GetXRCID("IDS_ENABLE_MODULE"));
    p->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(engine->access(0)->isEnabled());
    for (wxWindow* c : p->GetChildren())
        EXPECT_EQ(c->IsThisEnabled(), c == p->m_pEnableButton) << c->GetName();
    // The engine's posted enabling reaches the panel on the GUI thread.
    engine->access(0)->enable(true);
    qwxGetEditorHooks()->enableDisableControls(p);
    EXPECT_FALSE(p->m_pLoadButton->IsThisEnabled());
    flush();
    EXPECT_TRUE(p->m_pLoadButton->IsThisEnabled());
    // A panel still waiting for its deferred destruction goes with the editor.
    engine->deleteModule(engine->access(0));
    close();
    EXPECT_EQ(qwxGetEditorHooks(), nullptr);
    EXPECT_EQ(qwxGetModulePanelHooks(), nullptr);
    // The engine runs on without an editor.
    Engine alone(&wrapper);
    alone.postCtor(-1, -1);
    alone.insert("tst_amp");
    alone.insert("utl_splitter_merge");
    alone.deleteModule(alone.access(0));
    EXPECT_EQ(alone.getCurrentModuleNumber(), 3);
}

}  // namespace

namespace {

TEST_F(Rack, InsertButtonDroppedFilesAndTheDefaultCabinet) {
    open({"tst_amp"}, 8);
    // The first slot's button inserts the chosen module at the end.
    chooseNext(engine, "tst_cab");
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, wxXmlResource::GetXRCID("IDS_INSERT_MODULE_LAST"));
    gui()->m_pEmptyPanels[0]->GetEventHandler()->ProcessEvent(click);
    flush();
    EXPECT_EQ(names(engine), (std::vector<std::string>{"tst_amp", "tst_cab"}));
    expectStacked(gui());

    // Files dropped on the editor, and on a panel, reach it in order.
    wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(panel(0)->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString files;
    for (const char* f : {"/a.wav", "/b.wav", "/c.wav"}) files.Add(f);
    vlxtest::clearLog();
    EXPECT_TRUE(target->OnDropFiles(0, 0, files));
    for (const char* f : {"dropped /a.wav", "dropped /b.wav", "dropped /c.wav"}) EXPECT_EQ(vlxtest::loggedCount(f), 1) << f;

    // A module asking for a cabinet gets a convolver inserted after it.
    vlxtest::clearLog();
    qwxGetEditorHooks()->loadDefaultCabinet(gui(), "cab1", engine->access(0));
    flush();
    EXPECT_FALSE(vlxtest::logged("Don't we have RIR in stock?"));
    EXPECT_EQ(names(engine), (std::vector<std::string>{"tst_amp", "convolver", "tst_cab"}));
}

}  // namespace

// The skinned popup menu: its measured layout, choosing by press and release on
// one item, disabled items, drawn check marks, sub-menus opened by hovering, the
// pointer watch that closes it, and the wrapper that shows it for every caller.
#include <type_traits>

#include <wx/weakref.h>

#include "ControlTestUtil.h"
#include "qwxControl/qwxPopupMenu.h"
#include "qwxControl/qwxPopupMenuWrapper.h"

using namespace ctltest;

namespace {

// A menu that says when it is deleted (the root owns it).
struct CountedMenu : wxMenu {
    explicit CountedMenu(bool* gone) : m_gone(gone) {}
    ~CountedMenu() override { *m_gone = true; }
    bool* m_gone;
};

class PopupMenuTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        panel->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { menuIds.push_back(e.GetId()); });
    }
    qwxPopupMenu* show(wxMenu* menu) {
        qwxPopupMenu* p = new qwxPopupMenu;
        p->Setup(panel, panel, menu);
        return p;
    }
    static void at(qwxPopupMenu* p, wxEventType t, int item) {
        const wxRect& r = p->m_itemRects[size_t(item)];
        mouse(p, t, r.x + 10, r.y + r.height / 2, t == wxEVT_LEFT_DOWN);
    }
    static void click(qwxPopupMenu* p, int item) {
        at(p, wxEVT_MOTION, item);
        at(p, wxEVT_LEFT_DOWN, item);
        at(p, wxEVT_LEFT_UP, item);
    }
    std::vector<int> menuIds;
};

TEST_F(PopupMenuTest, LayoutOfItemsAndSeparators) {
    wxMenu* m = new wxMenu;
    m->Append(101, "First");
    m->Append(102, "Second &item\tCtrl+S");
    m->AppendSeparator();
    m->Append(103, "Third");
    qwxPopupMenu* p = show(m);
    EXPECT_EQ(p->GetSize().y, 80);
    ASSERT_EQ(p->m_itemRects.size(), 4u);
    EXPECT_EQ(p->m_itemRects[2], wxRect(0, 52, p->GetSize().x, 2));
    EXPECT_EQ(p->itemAt(10, 53), -1);  // a separator is never hovered
    // The label is measured without its mnemonic and accelerator.
    qwxBitmap probe(1, 1);
    probe.fontSize = 14;
    int w = 0, h = 0;
    probe.GetTextExtent("Second item", &w, &h);
    EXPECT_EQ(p->GetSize().x, w + 12);
    p->Close(true);
    flush();
}

TEST_F(PopupMenuTest, ChoosingNeedsPressAndReleaseOnOneEnabledItem) {
    struct Case {
        const char* what;
        std::function<void(qwxPopupMenu*)> act;
        std::vector<int> ids;
        bool closed;
    } const cases[] = {
        {"press and release on an item", [](qwxPopupMenu* p) { click(p, 0); }, {101}, true},
        {"press on one, release on another",
         [](qwxPopupMenu* p) {
             at(p, wxEVT_MOTION, 0);
             at(p, wxEVT_LEFT_DOWN, 0);
             at(p, wxEVT_MOTION, 3);
             at(p, wxEVT_LEFT_UP, 3);
         },
         {}, false},
        {"a click before the mouse moved",
         [](qwxPopupMenu* p) {
             at(p, wxEVT_LEFT_DOWN, 0);
             at(p, wxEVT_LEFT_UP, 0);
         },
         {}, false},
        {"a disabled item", [](qwxPopupMenu* p) { click(p, 1); }, {}, false},
        {"a check item", [](qwxPopupMenu* p) { click(p, 3); }, {104}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        menuIds.clear();
        bool gone = false;
        wxMenu* m = new CountedMenu(&gone);
        m->Append(101, "Enabled");
        m->Append(102, "Disabled");
        m->Enable(102, false);
        m->AppendSeparator();
        m->AppendCheckItem(104, "Checked");
        wxWeakRef<wxWindow> p = show(m);
        k.act(static_cast<qwxPopupMenu*>(p.get()));
        EXPECT_TRUE(menuIds.empty());  // queued, not sent during the call
        flush();
        EXPECT_EQ(menuIds, k.ids);
        EXPECT_EQ(!p, k.closed);
        EXPECT_EQ(gone, k.closed);  // the root deletes its menu
        if (p) p->Close(true);
        flush();
    }
}

TEST_F(PopupMenuTest, ChecksAndDisabledItemsAreDrawn) {
    wxMenu* m = new wxMenu;
    m->AppendCheckItem(1, "On");
    m->Check(1, true);
    m->AppendCheckItem(2, "On");
    m->Append(3, "On");
    m->Enable(3, false);
    m->Append(4, "On");
    qwxPopupMenu* p = show(m);
    qwxBitmap* b = p->m_pNormalBitmap;
    ASSERT_TRUE(b && b->usable());
    auto differs = [b](int rowA, int rowB, int x0, int x1) {
        int n = 0;
        for (int y = 2; y < 24; ++y)
            for (int x = x0; x < x1; ++x) {
                unsigned char r1, g1, b1, a1, r2, g2, b2, a2;
                b->getPixel(x, rowA * 26 + y, r1, g1, b1, a1);
                b->getPixel(x, rowB * 26 + y, r2, g2, b2, a2);
                n += (r1 != r2 || g1 != g2 || b1 != b2);
            }
        return n;
    };
    b->cloneToImage().SaveFile(wxString(VLX_SHOT_DIR) + "/popupmenu.png", wxBITMAP_TYPE_PNG);
    EXPECT_GT(differs(0, 1, 2, 16), 5);    // the tick of the checked item
    EXPECT_EQ(differs(2, 3, 2, 16), 0);    // no tick on plain items
    EXPECT_GT(differs(2, 3, 16, b->width - 2), 5);  // the disabled label is greyed
    // Told apart at a glance: the enabled label's strokes stand well off the
    // fill, the disabled one's at most a third as far.
    auto ink = [b](int row) {
        unsigned char r, g, bl, a;
        b->getPixel(b->width / 2, row * 26 + 2, r, g, bl, a);
        const double fill = (0.299 * r + 0.587 * g + 0.114 * bl) / 255.0;
        double far = 0;
        for (int y = 2; y < 24; ++y)
            for (int x = 16; x < b->width - 2; ++x) {
                b->getPixel(x, row * 26 + y, r, g, bl, a);
                far = std::max(far, std::fabs((0.299 * r + 0.587 * g + 0.114 * bl) / 255.0 - fill));
            }
        return far;
    };
    EXPECT_GT(ink(3), 0.5);
    EXPECT_LT(ink(2), ink(3) / 3);
    p->Close(true);
    flush();
}

TEST_F(PopupMenuTest, SubMenusOpenAndCloseByHovering) {
    wxMenu* sub = new wxMenu;
    sub->Append(201, "Deep");
    wxMenu* m = new wxMenu;
    m->Append(101, "Plain");
    m->AppendSubMenu(sub, "More");
    qwxPopupMenu* p = show(m);
    at(p, wxEVT_MOTION, 1);
    ASSERT_NE(p->m_pOpenSubMenu, nullptr);
    EXPECT_EQ(p->m_iOpenSubMenuIndex, 1);
    wxWeakRef<wxWindow> first = p->m_pOpenSubMenu;
    at(p, wxEVT_MOTION, 1);  // over the same item nothing changes
    EXPECT_EQ(p->m_pOpenSubMenu, first.get());
    at(p, wxEVT_MOTION, 0);
    EXPECT_EQ(p->m_pOpenSubMenu, nullptr);
    flush();
    EXPECT_FALSE(first);
    at(p, wxEVT_MOTION, 1);
    qwxPopupMenu* s = p->m_pOpenSubMenu;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_pRootMenu, p);
    // Pressing in the root and releasing in the sub-menu chooses nothing.
    at(p, wxEVT_LEFT_DOWN, 1);
    at(s, wxEVT_MOTION, 0);
    at(s, wxEVT_LEFT_UP, 0);
    flush();
    EXPECT_TRUE(menuIds.empty());
    // The focus moving between levels of one menu closes nothing; elsewhere it does.
    wxWeakRef<wxWindow> rootRef = p;
    wxFocusEvent toSub(wxEVT_KILL_FOCUS);
    toSub.SetWindow(s);
    p->GetEventHandler()->ProcessEvent(toSub);
    flush();
    ASSERT_TRUE(rootRef);
    click(s, 0);
    flush();
    EXPECT_EQ(menuIds, std::vector<int>{201});
    EXPECT_FALSE(rootRef);
    wxMenu* other = new wxMenu;
    other->Append(1, "One");
    wxWeakRef<wxWindow> lone = show(other);
    wxFocusEvent away(wxEVT_KILL_FOCUS);
    away.SetWindow(panel);
    lone->GetEventHandler()->ProcessEvent(away);
    flush();
    EXPECT_FALSE(lone);
}

TEST_F(PopupMenuTest, WatchClosesWhenThePointerIsOutside) {
    wxMenu* m = new wxMenu;
    m->Append(1, "One");
    wxWeakRef<wxWindow> p = show(m);
    qwxPopupMenu* menu = static_cast<qwxPopupMenu*>(p.get());
    const wxPoint pointer = wxGetMousePosition();
    // It opens under the pointer, so the watch keeps it.
    ASSERT_TRUE(menu->isCursorWithinAnyPopupWindow());
    wxTimer timer;
    wxTimerEvent tick(timer);
    menu->OnTimer(tick);
    flush();
    ASSERT_TRUE(p);
    menu->Move(pointer.x + 200, pointer.y + 200);
    pump(20);
    EXPECT_FALSE(menu->isCursorWithinAnyPopupWindow());
    menu->OnTimer(tick);
    flush();
    EXPECT_FALSE(p);
}

TEST_F(PopupMenuTest, WrapperShowsTheSkinnedMenu) {
    wxMenu* m = new wxMenu;
    m->Append(7, "Zoom");
    PopupMenuWrapper(m, panel);
    qwxPopupMenu* shown = nullptr;
    for (wxWindow* w : panel->GetChildren())
        if (qwxPopupMenu* p = dynamic_cast<qwxPopupMenu*>(w)) shown = p;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_pMenu, m);
    EXPECT_EQ(shown->m_pTargetWindow, panel);
    click(shown, 0);
    flush();
    EXPECT_EQ(menuIds, std::vector<int>{7});
}

}  // namespace

/*
 * Shows a wxMenu in borderless popup windows that the program draws itself. Each open level is one
 * window; the levels form a chain from the root through the open submenus, and each level knows
 * the root. Both looks of a level, normal and highlighted, are drawn in advance, and painting only
 * copies from them. Moving the mouse opens and closes submenus; press and release on the same item
 * queues its command for the target window and closes the chain. The root alone runs the watch
 * timer and owns the menu.
 */
#include "qwxControl/qwxPopupMenu.h"

#include <algorithm>
#include <cmath>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxMessage/qwxLog.h"

namespace {
enum { ID_WATCH = 501 };
constexpr int kItemHeight = 26;
constexpr int kSeparatorHeight = 2;
constexpr int kFontHeight = 14;
constexpr int kCheckColumn = 14;  // room for the tick when the level has check items

// Radio items count as checkable in wxWidgets but take no room here, so they must not reserve the
// tick column.
bool hasChecks(wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->IsCheckable() && !item->IsRadio()) return true;
    return false;
}

int itemHeight(const wxMenuItem* item) {
    if (item->IsSeparator()) return kSeparatorHeight;
    if (item->IsRadio()) return 0;  // radio items take no room
    return kItemHeight;
}
// The system's text colour where it stands out from its fill; black or white
// where the theme gives one too close to it (then disabled items would look
// like the others).
double luminance(const wxColour& c) { return (0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue()) / 255.0; }

// Mid grey (128) on white differs by about 0.5, less than 0.6, and becomes black. The replacement
// differs from the fill by at least 0.5.
wxColour legibleOn(const wxColour& text, const wxColour& fill) {
    if (std::abs(luminance(text) - luminance(fill)) >= 0.6) return text;
    return luminance(fill) > 0.5 ? *wxBLACK : *wxWHITE;
}
}  // namespace

wxBEGIN_EVENT_TABLE(qwxPopupMenu, wxPopupWindow)
    EVT_MOTION(qwxPopupMenu::OnMouseMove)
    EVT_LEFT_UP(qwxPopupMenu::OnMouseUp)
    EVT_RIGHT_UP(qwxPopupMenu::OnMouseUp)
    EVT_CLOSE(qwxPopupMenu::OnClose)
    EVT_TIMER(ID_WATCH, qwxPopupMenu::OnTimer)
    EVT_PAINT(qwxPopupMenu::OnPaint)
    EVT_ERASE_BACKGROUND(qwxPopupMenu::OnVisualControlEraseBackground)
    EVT_RIGHT_DOWN(qwxPopupMenu::OnMouseClick)
    EVT_LEFT_DOWN(qwxPopupMenu::OnMouseClick)
    EVT_KILL_FOCUS(qwxPopupMenu::OnLostFocus)
    EVT_ACTIVATE(qwxPopupMenu::OnActivate)
wxEND_EVENT_TABLE()

qwxPopupMenu::qwxPopupMenu() { TKL_SCOPE("qwxPopupMenu"); }

qwxPopupMenu::~qwxPopupMenu() {
    TKL_SCOPE("~qwxPopupMenu");
    m_timer.Stop();
    delete m_pNormalBitmap;
    delete m_pHighlightBitmap;
    // A submenu's wxMenu belongs to its item in the parent menu and goes with the root's; deleting
    // it here as well would free it twice.
    if (m_pRootMenu == this) delete m_pMenu;
    m_pMenu = nullptr;
}

void qwxPopupMenu::Setup(wxWindow* parent, wxWindow* target, wxMenu* menu) {
    SetupInternal(parent, target, nullptr, menu);
}

// A null root makes this window the root of a new chain. The window is created here and not in the
// constructor, so nothing else may be called on a new object first.
void qwxPopupMenu::SetupInternal(wxWindow* parent, wxWindow* target, qwxPopupMenu* root,
                                 wxMenu* menu) {
    Create(parent, wxBORDER_NONE);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pOpenSubMenu = nullptr;
    m_pMenu = menu;
    m_pTargetWindow = target;
    m_iPressedIndex = m_iMouseX = m_iMouseY = m_iOpenSubMenuIndex = -1;
    m_pRootMenu = root ? root : this;
    buildBitmaps();

    const wxPoint mouse = wxGetMousePosition();
    const int w = m_pNormalBitmap ? m_pNormalBitmap->width : 0;
    const int h = m_pNormalBitmap ? m_pNormalBitmap->height : 0;
    if (m_pRootMenu == this) {
        // The offsets put the pointer just inside the window, at (2, 6); outside it, the watch
        // timer would close the menu at its first tick.
        SetSize(mouse.x - 2, mouse.y - 6, w, h);
        m_timer.Stop();
        m_timer.SetOwner(this, ID_WATCH);
        m_timer.Start(500);
    } else {
        // The submenu overlaps its parent's right edge by 2 pixels, so the pointer can cross
        // without leaving the chain: a parent at x 300 and 120 wide puts it at 418.
        const wxPoint origin = parent->ClientToScreen(wxPoint(0, 0));
        SetSize(origin.x + parent->GetSize().x - 2, mouse.y - 6, w, h);
    }
    if (w > 0 && h > 0) Show(true);
}

// Measures first, then draws every item into both bitmaps at the same place, so that a rectangle
// cut from one fits the other.
void qwxPopupMenu::buildBitmaps() {
    m_itemRects.clear();
    delete m_pNormalBitmap;
    delete m_pHighlightBitmap;
    m_pNormalBitmap = m_pHighlightBitmap = nullptr;
    if (!m_pMenu) return;
    const wxMenuItemList& items = m_pMenu->GetMenuItems();
    const int indent = hasChecks(m_pMenu) ? kCheckColumn : 0;

    // A tiny bitmap serves only for measuring, with the same font settings as the drawing below,
    // because the real size is not known yet.
    qwxBitmap probe(1, 1);
    probe.fontSize = kFontHeight;
    probe.fontBold = false;
    int widest = 0, total = 0, arrow = 0;
    bool subMenus = false;
    for (wxMenuItem* item : items) {
        int tw = 0, th = 0;
        probe.GetTextExtent(wxMenuItem::GetLabelText(item->GetItemLabel()), &tw, &th);
        widest = std::max(widest, tw);
        total += itemHeight(item);
        if (item->GetSubMenu()) subMenus = true;
    }
    if (subMenus) {
        int th = 0;
        probe.GetTextExtent(">", &arrow, &th);
        widest += arrow;
    }
    widest += indent;
    // Leaves 6 pixels on either side: a widest label of 80 with a tick column of 14 gives 106, and
    // the label runs from 20 to 100.
    const int width = widest + 12;

    m_pNormalBitmap = new qwxBitmap(width, total);
    m_pHighlightBitmap = new qwxBitmap(width, total);
    qwxBitmap* both[2] = {m_pNormalBitmap, m_pHighlightBitmap};
    const wxColour fills[2] = {wxSystemSettings::GetColour(wxSYS_COLOUR_MENU),
                               wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)};
    const wxColour texts[2] = {legibleOn(wxSystemSettings::GetColour(wxSYS_COLOUR_MENUTEXT), fills[0]),
                               legibleOn(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT), fills[1])};
    for (int k = 0; k < 2; ++k) {
        both[k]->set(fills[k], true);
        both[k]->fontSize = kFontHeight;
        both[k]->fontBold = false;
        both[k]->textColour = texts[k];
    }
    m_pNormalBitmap->drawFrame(*wxBLACK);

    int y = 0;
    for (wxMenuItem* item : items) {
        const int ih = itemHeight(item);
        const wxString label = wxMenuItem::GetLabelText(item->GetItemLabel());
        for (int k = 0; k < 2 && ih > 0; ++k) {
            qwxBitmap* b = both[k];
            if (!b->usable()) continue;
            const wxColour keep = b->textColour;
            // Disabled items are faint and cannot be chosen. The glyphs' strokes are
            // thin, so half the contrast would pass for the enabled items' grey.
            if (!item->IsEnabled()) b->textColour = qwxBitmap::getBlendedColor(keep, fills[k], 0.25f);
            if (!item->IsSeparator()) b->DrawText(label, 6 + indent, y + 6, 1.0f);
            if (item->GetSubMenu()) b->DrawText(">", widest - arrow, y + ih / 2 - kFontHeight / 2, 1.0f);
            // The tick spans x 6 to 15 and so stays left of the label, which starts at 20 when
            // there are check items.
            if (item->IsCheckable() && !item->IsRadio() && item->IsChecked()) {
                const float cy = float(y + ih / 2);
                b->drawLine(6.0f, cy, 9.0f, cy + 4.0f, b->textColour, 1.5f);
                b->drawLine(9.0f, cy + 4.0f, 15.0f, cy - 5.0f, b->textColour, 1.5f);
            }
            if (item->IsSeparator()) {
                wxRect r(3, y + ih - 1, b->width - 5, 2);
                b->DrawEtchedRectangle(r, wxColour(128, 128, 128), false);
            }
            // Undoes the fading, or the items after a disabled one would be faint too.
            b->textColour = keep;
        }
        // Every item gets a rectangle, even a radio item of height 0, so an index into m_itemRects
        // is also the item's position in the menu. An item, a separator and an item start at 0, 26
        // and 28.
        m_itemRects.push_back(wxRect(0, y, width, ih));
        y += ih;
    }
}

int qwxPopupMenu::itemAt(int x, int y) const {
    for (size_t i = 0; i < m_itemRects.size(); ++i) {
        const wxRect& r = m_itemRects[i];
        // The height test leaves out separators (2) and radio items (0), so they are never hit.
        if (r.height > 2 && r.Contains(x, y)) return int(i);
    }
    return -1;
}

bool qwxPopupMenu::isChoosable(int index) const {
    if (!m_pMenu || index < 0 || size_t(index) >= m_pMenu->GetMenuItemCount()) return false;
    const wxMenuItem* item = m_pMenu->FindItemByPosition(size_t(index));
    return item && item->IsEnabled() && !item->IsSeparator() && !item->IsRadio();
}

// Keeps the submenu that is already open for this index. Otherwise the open one goes first, and an
// item without an enabled submenu leaves none open.
void qwxPopupMenu::openPopup(int index) {
    if (index == m_iOpenSubMenuIndex) return;
    if (m_pOpenSubMenu) {
        m_pOpenSubMenu->Destroy();
        m_pOpenSubMenu = nullptr;
    }
    m_iOpenSubMenuIndex = -1;
    if (!m_pMenu || index < 0 || size_t(index) >= m_pMenu->GetMenuItemCount()) return;
    wxMenuItem* item = m_pMenu->FindItemByPosition(size_t(index));
    if (!item || !item->GetSubMenu() || !item->IsEnabled()) return;
    m_iOpenSubMenuIndex = index;
    m_pOpenSubMenu = new qwxPopupMenu;
    m_pOpenSubMenu->SetupInternal(this, m_pTargetWindow, m_pRootMenu, item->GetSubMenu());
}

void qwxPopupMenu::OnMouseMove(wxMouseEvent& event) {
    m_iMouseX = event.GetX();
    m_iMouseY = event.GetY();
    const int index = itemAt(m_iMouseX, m_iMouseY);
    // Separators and places outside the items give -1 and change nothing, so an open submenu
    // survives while the pointer travels to it.
    if (index >= 0 && index != m_iOpenSubMenuIndex) openPopup(index);
    Refresh(false);
}

// Uses the position of the last mouse move. Before the first move it is (-1, -1), which hits no
// item.
void qwxPopupMenu::OnMouseClick(wxMouseEvent&) { m_iPressedIndex = itemAt(m_iMouseX, m_iMouseY); }

// Press and release must hit the same item. Releasing the button that opened the menu therefore
// chooses nothing, as no press was recorded here.
void qwxPopupMenu::OnMouseUp(wxMouseEvent&) {
    const int index = itemAt(m_iMouseX, m_iMouseY);
    if (index < 0 || index != m_iPressedIndex || !isChoosable(index)) return;
    const wxMenuItem* item = m_pMenu->FindItemByPosition(size_t(index));
    if (m_pTargetWindow) {
        wxCommandEvent chosen(wxEVT_COMMAND_MENU_SELECTED, item->GetId());
        // Queued as a copy, so the handler runs after this one has returned and does not depend on
        // the popup.
        m_pTargetWindow->GetEventHandler()->AddPendingEvent(chosen);
    }
    closeParentMenu();
}

bool qwxPopupMenu::isCursorWithinAnyPopupWindow() {
    const wxPoint mouse = wxGetMousePosition();
    // Starts at the root whichever level is asked, so the pointer may rest on any open level.
    for (qwxPopupMenu* p = m_pRootMenu; p; p = p->m_pOpenSubMenu) {
        const wxRect r(p->ClientToScreen(wxPoint(0, 0)), p->GetSize());
        if (r.Contains(mouse)) return true;
    }
    return false;
}

// A null window, as when the focus leaves the program, matches no level, so OnLostFocus closes the
// menu.
bool qwxPopupMenu::isOurs(wxWindow* w) const {
    for (qwxPopupMenu* p = m_pRootMenu; p; p = p->m_pOpenSubMenu)
        if (p == w) return true;
    return false;
}

void qwxPopupMenu::closeParentMenu() {
    if (m_pRootMenu) m_pRootMenu->Close(true);
}

void qwxPopupMenu::OnTimer(wxTimerEvent&) {
    TKL_SCOPE("OnTimer");
    if (!isCursorWithinAnyPopupWindow()) closeParentMenu();
}

void qwxPopupMenu::OnLostFocus(wxFocusEvent& event) {
    // The focus moving to another level of this menu is no reason to close.
    if (isOurs(event.GetWindow())) return;
    closeParentMenu();
}

void qwxPopupMenu::OnClose(wxCloseEvent&) {
    TKL_SCOPE("OnClose");
    m_timer.Stop();
    // Each level closes the one below it through this same handler before it destroys itself, so
    // closing the root takes down the whole chain.
    if (m_pOpenSubMenu) {
        m_pOpenSubMenu->Close(false);
        m_pOpenSubMenu = nullptr;
    }
    Destroy();
}

void qwxPopupMenu::OnPaint(wxPaintEvent&) {
    // wxWidgets needs a wxPaintDC in every paint handler, even when nothing is drawn, so it is
    // made before the checks.
    wxPaintDC dc(this);
    if (!m_pNormalBitmap || !m_pHighlightBitmap || !m_pNormalBitmap->usable() ||
        !m_pHighlightBitmap->usable())
        return;
    dc.DrawBitmap(m_pNormalBitmap->toolkitBitmap(), 0, 0, false);
    const int index = itemAt(m_iMouseX, m_iMouseY);
    if (index < 0 || !isChoosable(index)) return;
    // The 2 pixels left out on each side keep the black frame visible: a 106 x 26 item is
    // highlighted over 102 x 22.
    const wxRect r = m_itemRects[size_t(index)].Deflate(2);
    if (r.width <= 0 || r.height <= 0) return;
    wxMemoryDC src;
    src.SelectObjectAsSource(m_pHighlightBitmap->toolkitBitmap());
    dc.Blit(r.x, r.y, r.width, r.height, &src, r.x, r.y);
}

// Hides the popup at once but leaves the deletion to the application's idle time, so a handler of
// the popup that is still running can finish. The qualified call bypasses an override of Destroy.
bool qwxDestroyPopupLater(wxPopupWindow* popup) {
    popup->Show(false);
    if (!wxTheApp) return popup->wxPopupWindow::Destroy();
    wxTheApp->ScheduleForDestruction(popup);
    return true;
}

// Takes over the menu in every case and returns while the popup is still open; the root popup
// deletes the menu in its destructor.
void PopupMenuNonNative(wxMenu* menu, wxWindow* window) {
    if (!menu) return;
    if (!window) {
        delete menu;
        return;
    }
    qwxPopupMenu* popup = new qwxPopupMenu;
    popup->SetupInternal(window, window, nullptr, menu);
}

// Takes over the menu too, but PopupMenu returns only after the menu is dismissed, so it can be
// deleted right here.
void PopupMenuNative(wxMenu* menu, wxWindow* window) {
    if (!menu) return;
    if (window) window->PopupMenu(menu);
    delete menu;
}

// The skinned context menu: a toolkit wxMenu drawn into two bitmaps (normal and
// highlighted) and shown as a borderless popup at the pointer, one popup per open
// menu level. The chosen item reaches the target window as a queued menu command
// with the item's id. The menu closes on a choice, when the pointer has been
// outside every level at a tick of the root's 500 ms watch, or on a close request.
// GTK gives popups no keyboard focus, so the watch, not the focus, closes it.
#pragma once

#include <vector>

#include <wx/menu.h>
#include <wx/popupwin.h>
#include <wx/timer.h>

class qwxBitmap;

// Hides a popup and deletes it after the current event (a popup is no top-level
// window, so the toolkit would delete it at once, inside its own handler).
bool qwxDestroyPopupLater(wxPopupWindow* popup);

class qwxPopupMenu : public wxPopupWindow {
public:
    qwxPopupMenu();
    ~qwxPopupMenu() override;

    void Setup(wxWindow* parent, wxWindow* target, wxMenu* menu);
    // A null root makes this popup the root, which owns the menu.
    void SetupInternal(wxWindow* parent, wxWindow* target, qwxPopupMenu* root, wxMenu* menu);
    // Opens the sub-menu of an item as hovering does; an index outside the menu
    // leaves none open.
    void openPopup(int index);
    bool isCursorWithinAnyPopupWindow();
    void closeParentMenu();
    bool Destroy() override { return qwxDestroyPopupLater(this); }

    // The item (more than 2 pixels high) at a client position, -1 for none.
    int itemAt(int x, int y) const;
    // Whether an item can be chosen: shown, enabled, not a separator.
    bool isChoosable(int index) const;

    wxMenu* m_pMenu = nullptr;
    std::vector<wxRect> m_itemRects;
    wxTimer m_timer;
    qwxBitmap* m_pNormalBitmap = nullptr;
    qwxBitmap* m_pHighlightBitmap = nullptr;
    wxWindow* m_pTargetWindow = nullptr;
    int m_iMouseX = -1, m_iMouseY = -1;
    qwxPopupMenu* m_pOpenSubMenu = nullptr;
    int m_iOpenSubMenuIndex = -1;
    qwxPopupMenu* m_pRootMenu = nullptr;
    int m_iPressedIndex = -1;

    // The mouse handlers, public so that code and tests can drive a menu.
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseClick(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);

private:
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnVisualControlEraseBackground(wxEraseEvent&) {}
    void OnLostFocus(wxFocusEvent& event);
    void OnActivate(wxActivateEvent&) {}
    void buildBitmaps();
    bool isOurs(wxWindow* w) const;

    wxDECLARE_EVENT_TABLE();
};

// Shows the menu as a skinned popup for the window and returns at once; the menu
// is taken over.
void PopupMenuNonNative(wxMenu* menu, wxWindow* window);
// The toolkit's own popup menu at the pointer (blocks while open); the menu is deleted.
void PopupMenuNative(wxMenu* menu, wxWindow* window);

// The value tip: one small borderless window for the whole program that shows a
// composed image next to the mouse. Every control creates, moves and destroys the
// same window, always under g_ccProtectTip and on the GUI thread. It is a popup
// window: it floats above the editor and never takes the keyboard focus.
#pragma once

#include <wx/popupwin.h>
#include <wx/thread.h>

class qwxBitmap;
class qwxControl;

class qwxTipWindow : public wxPopupWindow {
public:
    // Takes the image over; it is shown from postCtor on.
    qwxTipWindow(wxWindow* parent, qwxBitmap* image, const wxPoint& position, qwxControl* control);
    ~qwxTipWindow() override;
    // Frees an image shown before, shows the constructor's image at the position,
    // sized to it.
    void postCtor();
    // Replaces (and frees) the image, remembers the control, moves and resizes;
    // a null image keeps the one shown.
    void Move(qwxBitmap* image, const wxPoint& position, bool refresh, qwxControl* control);
    // Hides the window and has the toolkit destroy it after the current event.
    bool Close(bool force = false);
    bool Destroy() override;
    void OnDismiss() {}
    bool AcceptsFocus() const override { return false; }
    qwxControl* getControl() const { return m_pControl; }
    // The image shown (before postCtor the one waiting to be shown).
    qwxBitmap* getImage() const { return m_pImage ? m_pImage : m_pNextImage; }
    wxWindow* getParentWindow() const { return m_pParentWindow; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    qwxBitmap* m_pImage = nullptr;
    qwxBitmap* m_pNextImage;
    qwxControl* m_pControl;
    int m_iX, m_iY;
    wxWindow* m_pParentWindow;

    wxDECLARE_EVENT_TABLE();
};

extern qwxTipWindow* g_qwxTipWindow;
extern wxCriticalSection g_ccProtectTip;

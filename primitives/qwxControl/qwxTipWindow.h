// The value tip: one small borderless window for the whole program that shows a
// composed image next to the mouse. Every control creates, moves and destroys the
// same window, always under g_ccProtectTip and on the GUI thread. This is the
// least the controls need; the drop-down issue extends it.
#pragma once

#include <wx/popupwin.h>
#include <wx/thread.h>

class qwxBitmap;
class qwxControl;

class qwxTipWindow : public wxPopupWindow {
public:
    // Takes the image over.
    qwxTipWindow(wxWindow* parent, qwxBitmap* image, const wxPoint& position, qwxControl* control);
    ~qwxTipWindow() override;
    // Sizes the window to the image and shows it.
    void postCtor();
    // Replaces (and frees) the image, remembers the control, moves and resizes.
    void Move(qwxBitmap* image, const wxPoint& position, bool refresh, qwxControl* control);
    qwxControl* getControl() const { return m_pControl; }
    qwxBitmap* getImage() const { return m_pImage; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    qwxBitmap* m_pImage;
    qwxControl* m_pControl;
    wxPoint m_position;

    wxDECLARE_EVENT_TABLE();
};

extern qwxTipWindow* g_qwxTipWindow;
extern wxCriticalSection g_ccProtectTip;

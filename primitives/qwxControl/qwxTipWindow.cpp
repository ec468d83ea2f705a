/*
 * Shows an image in a borderless popup sized to it. The constructor merely holds the image;
 * postCtor makes it current and shows the window, and Move then swaps images or follows the mouse.
 * The window owns its images and frees them when replaced or in its destructor, while the control
 * pointer is just remembered.
 */
#include "qwxControl/qwxTipWindow.h"

#include <wx/dcclient.h>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxPopupMenu.h"

qwxTipWindow* g_qwxTipWindow = nullptr;
wxCriticalSection g_ccProtectTip(wxCRITSEC_DEFAULT);

wxBEGIN_EVENT_TABLE(qwxTipWindow, wxPopupWindow)
    EVT_PAINT(qwxTipWindow::OnPaint)
    EVT_ERASE_BACKGROUND(qwxTipWindow::OnEraseBackground)
wxEND_EVENT_TABLE()

qwxTipWindow::qwxTipWindow(wxWindow* parent, qwxBitmap* image, const wxPoint& position,
                           qwxControl* control)
    : wxPopupWindow(parent, wxBORDER_NONE), m_pNextImage(image), m_pControl(control),
      m_iX(position.x), m_iY(position.y), m_pParentWindow(parent) {
    // Painting covers every pixel; the toolkit must not clear it first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

qwxTipWindow::~qwxTipWindow() {
    delete m_pImage;
    delete m_pNextImage;
}

void qwxTipWindow::postCtor() {
    if (m_pNextImage) {
        delete m_pImage;
        m_pImage = m_pNextImage;
        m_pNextImage = nullptr;
    }
    if (m_pImage) SetSize(m_iX, m_iY, m_pImage->width, m_pImage->height);
    Show(true);
}

void qwxTipWindow::Move(qwxBitmap* image, const wxPoint& position, bool refresh,
                        qwxControl* control) {
    // The image already shown may be passed in again; without the second test it would be freed
    // while still in use.
    if (image && image != m_pImage) {
        delete m_pImage;
        m_pImage = image;
    }
    m_pControl = control;
    m_iX = position.x;
    m_iY = position.y;
    if (m_pImage) SetSize(m_iX, m_iY, m_pImage->width, m_pImage->height);
    if (refresh) Refresh(false);
}

// The force argument makes no difference: closing is the same delayed destruction as Destroy.
bool qwxTipWindow::Close(bool) { return Destroy(); }

bool qwxTipWindow::Destroy() { return qwxDestroyPopupLater(this); }

void qwxTipWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (m_pImage && m_pImage->usable()) dc.DrawBitmap(m_pImage->toolkitBitmap(), 0, 0, false);
}

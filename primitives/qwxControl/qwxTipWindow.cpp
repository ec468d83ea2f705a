#include "qwxControl/qwxTipWindow.h"

#include <wx/dcclient.h>

#include "qwxBitmap/qwxBitmap.h"

qwxTipWindow* g_qwxTipWindow = nullptr;
wxCriticalSection g_ccProtectTip(wxCRITSEC_DEFAULT);

wxBEGIN_EVENT_TABLE(qwxTipWindow, wxPopupWindow)
    EVT_PAINT(qwxTipWindow::OnPaint)
    EVT_ERASE_BACKGROUND(qwxTipWindow::OnEraseBackground)
wxEND_EVENT_TABLE()

qwxTipWindow::qwxTipWindow(wxWindow* parent, qwxBitmap* image, const wxPoint& position,
                           qwxControl* control)
    : wxPopupWindow(parent, wxBORDER_NONE), m_pImage(image), m_pControl(control),
      m_position(position) {}

qwxTipWindow::~qwxTipWindow() { delete m_pImage; }

void qwxTipWindow::postCtor() {
    if (m_pImage) SetSize(m_position.x, m_position.y, m_pImage->width, m_pImage->height);
    Show(true);
}

void qwxTipWindow::Move(qwxBitmap* image, const wxPoint& position, bool refresh,
                        qwxControl* control) {
    if (image != m_pImage) delete m_pImage;
    m_pImage = image;
    m_pControl = control;
    m_position = position;
    if (m_pImage) SetSize(position.x, position.y, m_pImage->width, m_pImage->height);
    if (refresh) Refresh(false);
}

void qwxTipWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (m_pImage && m_pImage->usable()) dc.DrawBitmap(m_pImage->toolkitBitmap(), 0, 0, false);
}

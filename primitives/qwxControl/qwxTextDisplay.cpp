/*
 * Shows text rows between a background and a highlight picture, composed once and kept until
 * something changes. A new text, type or size discards the composed picture, and the next paint
 * builds it again through doComposeBitmap. The window owns the three pictures and its font bunch.
 * Without a background picture, the window's own size and colour are used.
 */
#include "qwxControl/qwxTextDisplay.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/filename.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"

wxIMPLEMENT_DYNAMIC_CLASS(qwxTextDisplay, wxControl);

wxBEGIN_EVENT_TABLE(qwxTextDisplay, wxControl)
    EVT_PAINT(qwxTextDisplay::OnPaint)
    EVT_ERASE_BACKGROUND(qwxTextDisplay::OnVisualControlEraseBackground)
    EVT_SIZE(qwxTextDisplay::OnSize)
wxEND_EVENT_TABLE()

qwxTextDisplay::qwxTextDisplay() { reset(); }

qwxTextDisplay::qwxTextDisplay(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator,
                               const wxString& name) {
    // The base was built by its default constructor, so the window itself is created here.
    wxControl::Create(parent, id, pos, size, style | wxNO_BORDER, validator, name);
    reset();
}

qwxTextDisplay::~qwxTextDisplay() {
    delete m_pComposed;
    delete m_pBackground;
    delete m_pHighlight;
    delete m_pFontBunch;
}

// Frees the old font bunch but just clears the picture pointers, so it has to be called while no
// pictures are held.
void qwxTextDisplay::reset() {
    m_pComposed = m_pBackground = m_pHighlight = nullptr;
    delete m_pFontBunch;
    m_pFontBunch = new qwxFontBunch("");
    for (wxString& row : m_sRows) row.clear();
    m_sRows[0] = "Welcome...";
    m_iRows = 1;
}

void qwxTextDisplay::setRowCount(int rows) {
    // Held to the size of m_sRows, which the drawing loop indexes without a check: 12 becomes 8
    // and -3 becomes 0.
    const int held = std::max(0, std::min(int(MaxRows), rows));
    if (held != rows)
        TKLLOG(TKL_LOG_WARNING, "Text display asks for %d rows; it has %d, showing %d", rows,
               int(MaxRows), held);
    m_iRows = held;
}

void qwxTextDisplay::setType(int type) {
    TKL_SCOPE("setType");
    m_iType = type;
    wxString folder = m_sBitmapPath;
    if (folder.empty()) folder = "resources/images";
    // The format strings below add their own slash.
    if (folder.EndsWith("/") || folder.EndsWith("\\")) folder.RemoveLast();
    const wxString highlight = wxString::Format("%s/%s/textdisplay_highlight_%d.png",
                                                g_resourceDirectory, folder, type);
    const wxString background = wxString::Format("%s/%s/textdisplay_background_%d.png",
                                                 g_resourceDirectory, folder, type);
    // A type without a file of its own keeps the picture loaded before.
    if (wxFileName::FileExists(highlight)) {
        delete m_pHighlight;
        m_pHighlight = new qwxBitmap(highlight, wxBITMAP_TYPE_ANY);
    }
    if (wxFileName::FileExists(background)) {
        delete m_pBackground;
        m_pBackground = new qwxBitmap(background, wxBITMAP_TYPE_ANY);
    }
    discardComposed();
}

// A row at or past the row count is stored too, but not drawn until the count includes it.
void qwxTextDisplay::setText(const wxString& text, int row) {
    if (row < 0 || row >= MaxRows) {
        TKLLOG(TKL_LOG_WARNING, "Text display has no row %d; text ignored", row);
        return;
    }
    m_sRows[row] = text;
    discardComposed();
    Refresh(true);
}

const wxString& qwxTextDisplay::getText(int row) const {
    // Static, so the reference returned for a bad row stays valid.
    static const wxString none;
    return row >= 0 && row < MaxRows ? m_sRows[row] : none;
}

void qwxTextDisplay::discardComposed() {
    delete m_pComposed;
    m_pComposed = nullptr;
}

// Returns true even when no picture could be made, so callers have to test m_pComposed itself.
bool qwxTextDisplay::doComposeBitmap() {
    if (m_pComposed) return true;
    // Without a background picture the window's size and colour stand in.
    int w = GetSize().x, h = GetSize().y;
    const bool haveBackground = m_pBackground && m_pBackground->usable();
    // The picture's size wins over the window's: a 120 by 60 background in a 200 by 100 window
    // composes 120 by 60.
    if (haveBackground) {
        w = m_pBackground->width;
        h = m_pBackground->height;
    }
    if (w <= 0 || h <= 0) return true;
    m_pComposed = new qwxBitmap(w, h);
    if (!m_pComposed->usable()) {
        discardComposed();
        return true;
    }
    if (haveBackground)
        m_pComposed->fastBlit(m_pBackground, 0, 0, w, h, 0, 0);
    else
        m_pComposed->set(GetBackgroundColour(), true);
    {
        qwxMemoryDC dc(m_pComposed);
        wxFont* font = m_pFontBunch->getFont(11, false);
        if (font) dc.SetFont(*font);
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxTRANSPARENT);
        // Rows are 11 pixels apart, from y 5 for the first to 5 + 77 = 82 for the eighth.
        for (int i = 0; i < m_iRows; ++i) dc.DrawText(m_sRows[i], 5, 5 + 11 * i);
    }
    if (m_pHighlight) m_pComposed->normal(m_pHighlight, 0, 0, 1.0f);
    return true;
}

void qwxTextDisplay::OnPaint(wxPaintEvent&) {
    // The toolkit requires a paint DC in a paint handler, even if nothing is drawn.
    wxPaintDC dc(this);
    doComposeBitmap();
    if (m_pComposed) dc.DrawBitmap(m_pComposed->toolkitBitmap(), 0, 0, false);
}

void qwxTextDisplay::OnSize(wxSizeEvent& event) {
    // Without a background the composed picture has the window's old size.
    discardComposed();
    event.Skip();
}

wxSize qwxTextDisplay::DoGetBestSize() const {
    if (m_pBackground && m_pBackground->usable())
        return wxSize(m_pBackground->width, m_pBackground->height);
    return GetSize();
}

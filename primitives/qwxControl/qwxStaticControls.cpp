/*
 * Draws a picture or a line of text into the base control's m_pBitmap. The bitmap control loads
 * one file and takes its own size from it. The text control draws over the skin at double size and
 * shrinks the result back; with an additional id, a press on it posts a button click to the
 * parent. Its hover frame is not part of the composed picture but is added after the blit, so
 * pointer moves merely ask for a repaint.
 */
#include "qwxControl/qwxStaticControls.h"

#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"

wxIMPLEMENT_DYNAMIC_CLASS(qwxStaticBitmap, qwxControl);
wxIMPLEMENT_DYNAMIC_CLASS(qwxStaticText, qwxControl);

// ---------------------------------------------------------------- static bitmap

qwxStaticBitmap::qwxStaticBitmap() { reset(); }

qwxStaticBitmap::qwxStaticBitmap(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style, const wxValidator& validator,
                                 const wxString& name)
    : qwxControl(parent, id, pos, size, style, validator, name) {
    reset();
}

qwxStaticBitmap::~qwxStaticBitmap() { deleteBitmap(); }

bool qwxStaticBitmap::setBitmapFile(const wxString& file) {
    m_sBitmapPath = file;
    m_iType = 1;
    loadBitmaps();
    return true;
}

void qwxStaticBitmap::deleteBitmap() {
    delete m_pPicture;
    m_pPicture = nullptr;
}

bool qwxStaticBitmap::OnLoadBitmaps() {
    if (m_pPicture) return false;
    const wxString path = g_resourceDirectory + "/" + m_sBitmapPath;
    if (wxFileName::FileExists(path)) m_pPicture = new qwxBitmap(path, wxBITMAP_TYPE_ANY);
    // A missing or unreadable file is replaced by one transparent pixel, so later steps have a
    // valid picture and the control shrinks to 1 by 1.
    if (!m_pPicture || m_pPicture->width <= 0 || m_pPicture->height <= 0) {
        delete m_pPicture;
        m_pPicture = new qwxBitmap(1, 1);
        m_pPicture->zeroAndTransparent();
    }
    m_iWidth = m_pPicture->width;
    m_iHeight = m_pPicture->height;
    return true;
}

bool qwxStaticBitmap::OnUnloadBitmaps() {
    deleteBitmap();
    return true;
}

void qwxStaticBitmap::OnApplyHSLOnBitmaps() {
    if (m_pPicture) m_pPicture->modulateHSL(m_fHue, m_fSaturation, m_fLightness, 1.0f);
}

bool qwxStaticBitmap::OnDoComposeBitmap() {
    if (m_pPicture) m_pBitmap->normal(m_pPicture, 0, 0, m_fOpacity);
    return true;
}

// ---------------------------------------------------------------- static text

qwxStaticText::qwxStaticText() { reset(); }

qwxStaticText::qwxStaticText(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
    : qwxControl(parent, id, pos, size, style, validator, name) {
    reset();
}

void qwxStaticText::reset() {
    m_sLabel.clear();
    m_iAdditionalId = -1;
    m_bHasAdditionalId = false;
    m_bHoverHighlight = false;
    m_bHighlightSuppressed = false;
    m_bFontResize = true;
    m_iTextOffsetX = 0;
    m_iTextMargin = 0;
}

void qwxStaticText::setLabel(const wxString& text) {
    m_sLabel = text;
    // The text has no pictures of its own to load, so it declares them loaded itself.
    m_bBitmapsLoaded = true;
    refreshControl(false);
}

void qwxStaticText::setAdditionalID(const wxString& name) {
    if (name.empty()) return;
    m_iAdditionalId = wxXmlResource::GetXRCID(name);
    m_bHasAdditionalId = true;
}

// An id that is already set wins, whether it came from a name or a number. Numbers below 1 leave
// the control without an id.
void qwxStaticText::setAdditionalID_int(int n) {
    if (m_bHasAdditionalId) return;
    m_bHasAdditionalId = n >= 1;
    m_iAdditionalId = n >= 1 ? n : -1;
}

void qwxStaticText::OnLDownControl(wxMouseEvent&) {
    if (!m_bHasAdditionalId || !GetParent()) return;
    wxCommandEvent ev(wxEVT_COMMAND_BUTTON_CLICKED, m_iAdditionalId);
    // Posted, not processed at once: the parent's handler runs after this mouse event has
    // finished.
    GetParent()->GetEventHandler()->AddPendingEvent(ev);
}

void qwxStaticText::OnMouseMoveControl(wxMouseEvent&) {
    if (m_bHoverHighlight) Refresh(true);
}

void qwxStaticText::OnMouseLeaveControl(wxMouseEvent& event) { OnMouseMoveControl(event); }

// Suppresses the frame for one repaint, even with the pointer still over the control; OnAfterBlit
// clears the flag again.
void qwxStaticText::OnLostFocusControl(wxFocusEvent&) {
    if (!m_bHoverHighlight) return;
    m_bHighlightSuppressed = true;
    Refresh(true);
}

void qwxStaticText::OnAfterBlit(wxDC& dc) {
    if (m_bHoverHighlight && !m_bHighlightSuppressed && IsEnabled() && isPointerOverFace())
        blitWithDottedFrame(dc);
    m_bHighlightSuppressed = false;
}

bool qwxStaticText::OnDoComposeBitmap() {
    const int W = m_iWidth, H = m_iHeight;
    boost::shared_ptr<qwxBitmap> copy;
    // The skin before the text, kept to fade the text back at the end.
    if (m_fOpacity != 1.0f) copy.reset(new qwxBitmap(m_pBitmap));
    qwxBitmap work(2 * W, 2 * H);
    if (!work.usable() || !work.replicateFromSmaller(m_pBitmap)) return true;
    {
        qwxMemoryDC dc(&work);
        const int s = 2 * H - 2 * m_iTextMargin;
        wxCoord tw = 0, th = 0;
        int chosen = 0;
        // Tries up to nine font indices downwards until the text fits: a height of 20 and a margin
        // of 2 give s = 36 and indices 34 to 26. If none fits, the last one tried stays.
        for (int i = s - 2; i >= s - 10; --i) {
            // Tall controls and wide margins would leave the font set's range.
            chosen = qwxClampFontIndex(i);
            wxFont* font = m_pFontBunch->getFont(chosen, false);
            if (font) dc.SetFont(*font);
            dc.GetTextExtent(m_sLabel, &tw, &th);
            if (!m_bFontResize) break;
            if (th <= 2 * H && tw <= 2 * W) break;
        }
        m_iLastFontIndex = chosen;
        dc.SetBackgroundMode(wxTRANSPARENT);
        dc.SetTextForeground(GetForegroundColour());
        // Offset and margin count pixels of the doubled picture, so an offset of 4 moves the text
        // by 2 on screen.
        dc.DrawText(m_sLabel, W + m_iTextOffsetX - tw / 2, m_iTextMargin + 1);
    }
    m_pBitmap->replicateFromLarger(&work);
    // At opacity 0.3 the untouched skin covers the result with 0.7, which leaves 30 percent of the
    // text.
    if (copy) m_pBitmap->normal(copy, 0, 0, 1.0f - m_fOpacity);
    m_pBitmap->modulateHSL(m_fHue, m_fSaturation, m_fLightness, 1.0f);
    return true;
}

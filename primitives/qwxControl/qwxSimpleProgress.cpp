/*
 * Draws a value as two pictures of one bar, loaded once and kept. A long picture is cut at a seam
 * whose place follows the value, with one mixed line at the seam for steps finer than a pixel; a
 * square picture is mixed as a whole. Opacity is applied last, over the finished bar.
 */
#include "qwxControl/qwxSimpleProgress.h"

#include <algorithm>
#include <cmath>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"

wxIMPLEMENT_DYNAMIC_CLASS(qwxSimpleProgress, qwxControl);

qwxSimpleProgress::qwxSimpleProgress() { reset(); }

qwxSimpleProgress::qwxSimpleProgress(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, long style, const wxValidator& validator,
                                     const wxString& name)
    : qwxControl(parent, id, pos, size, style, validator, name) {
    reset();
}

qwxSimpleProgress::~qwxSimpleProgress() {
    delete m_pMinBitmap;
    delete m_pMaxBitmap;
}

void qwxSimpleProgress::reset() {
    m_pMinBitmap = m_pMaxBitmap = nullptr;
    m_iImageWidth = m_iImageHeight = 0;
    m_iLongerSide = 1;
    m_bVertical = m_bSquare = false;
}

bool qwxSimpleProgress::OnLoadBitmaps() {
    if (m_pMinBitmap || m_pMaxBitmap) return false;
    m_pMinBitmap = new qwxBitmap(wxString::Format("%s/%s/progress_min_%d.png", g_resourceDirectory,
                                                  m_sBitmapPath, m_iType),
                                 wxBITMAP_TYPE_ANY);
    m_pMaxBitmap = new qwxBitmap(wxString::Format("%s/%s/progress_max_%d.png", g_resourceDirectory,
                                                  m_sBitmapPath, m_iType),
                                 wxBITMAP_TYPE_ANY);
    // The min picture alone sets size and direction: 200 x 10 is horizontal, 10 x 200 vertical, 20
    // x 20 square. The max picture is drawn with the same measures.
    m_iImageWidth = m_pMinBitmap->width;
    m_iImageHeight = m_pMinBitmap->height;
    m_bVertical = m_iImageWidth < m_iImageHeight;
    m_bSquare = m_iImageWidth == m_iImageHeight;
    m_iLongerSide = std::max(1, std::max(m_iImageWidth, m_iImageHeight));
    m_iWidth = m_iImageWidth;
    m_iHeight = m_iImageHeight;
    return true;
}

bool qwxSimpleProgress::OnDoComposeBitmap() {
    if (!m_pMinBitmap || !m_pMaxBitmap) return false;
    boost::shared_ptr<qwxBitmap> copy;
    if (m_fOpacity != 1.0f) {
        TKL_SCOPE("OnDoComposeBitmap");
        // The background must be saved before anything is drawn: at opacity 0.3 it is laid back
        // over the bar with 0.7 at the end.
        copy.reset(new qwxBitmap(m_pBitmap));
    }
    qwxBitmap* low = m_pMinBitmap;
    qwxBitmap* high = m_pMaxBitmap;
    // A range that is reversed or has no width exchanges the roles of the two pictures.
    if (!(m_fMax > m_fMin)) std::swap(low, high);
    float c = std::max(0.0f, std::min(1.0f, getValueCoeff()));
    // A negative m_fLog means no taper, so the clamped share is used as it is.
    if (m_fLog >= 0.0f) c = qwxTaperPosition(m_fLog, c);
    const int W = m_iImageWidth, H = m_iImageHeight;
    if (m_bSquare) {
        m_pBitmap->normal(high, low, c, 0, 0, W, H, 0, 0, 1.0f);
    } else if (!m_bVertical) {
        const float g = c * float(m_iLongerSide);
        // With a width of 202 and c at 0.25, g is 50.5 and u is 50: high fills columns 0 to 48,
        // column 49 is the mixed one with f at 0.5, and low starts at column 50. When u is 0 there
        // is no column for the seam.
        const int u = int(std::floor(g));
        const float f = g - float(u);
        m_pBitmap->normal(high, 0, 0, u - 1, H, 0, 0, 1.0f);
        if (u >= 1) m_pBitmap->normal(low, high, f, u - 1, 0, 1, H, u - 1, 0, 1.0f);
        m_pBitmap->normal(low, u, 0, W - u, H, u, 0, 1.0f);
    } else {
        const float g = (1.0f - c) * float(m_iLongerSide);
        const int u = int(std::floor(g));
        const float f = g - float(u);
        m_pBitmap->normal(high, 0, 0, W, u - 1, 0, 0, 1.0f);
        if (u >= 1) m_pBitmap->normal(low, high, f, 0, u - 1, W, 1, 0, u - 1, 1.0f);
        m_pBitmap->normal(low, 0, u, W, H - u, 0, u, 1.0f);
    }
    if (copy) m_pBitmap->normal(copy, 0, 0, 1.0f - m_fOpacity);
    return true;
}

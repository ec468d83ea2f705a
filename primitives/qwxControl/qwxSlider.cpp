/*
 * Turns a value into a handle position along a track, and a drag back into a value. A dragged
 * pixel becomes a position along the travel, the taper bends it, a reversed slider mirrors it, and
 * the base control scales it; drawing and hit testing undo the taper instead. Both directions rely
 * on m_rectTrack, which composing sets, so pixel conversions need a composed slider. A drag stores
 * the value and sends the scroll event before it asks for a repaint.
 */
#include "qwxControl/qwxSlider.h"

#include <algorithm>
#include <cmath>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"

wxIMPLEMENT_DYNAMIC_CLASS(qwxSlider, qwxControl);

qwxSlider::qwxSlider() { reset(); }

qwxSlider::qwxSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxValidator& validator, const wxString& name)
    : qwxControl(parent, id, pos, size, style, validator, name) {
    reset();
}

qwxSlider::~qwxSlider() { OnUnloadBitmaps(); }

// Clears the picture pointers without freeing them, so it belongs where no pictures are held, as
// in the constructors.
void qwxSlider::reset() {
    m_bVertical = true;
    m_pBitmapTop = m_pBitmapBottom = nullptr;
    m_iHandleWidth = m_iHandleHeight = 0;
    m_iGrabOffset = 0;
    m_sValuePrintf = "%.02f %s";
}

// The picture files differ by orientation, and OnLoadBitmaps keeps a complete pair it already
// holds, so the old pair has to go first.
void qwxSlider::setVertical(bool vertical) {
    m_bVertical = vertical;
    OnUnloadBitmaps();
    loadBitmaps();
}

// A negative m_fLog means no taper and returns c unclamped. Otherwise the result is held to 0..1,
// and the negated test also turns a NaN into 0.
float qwxSlider::getLinearity(float c) {
    if (m_fLog < 0.0f) return c;
    const float y = qwxTaperCoeff(m_fLog, c);
    if (y > 1.0f) return 1.0f;
    if (!(y > 0.0f)) return 0.0f;
    return y;
}

float qwxSlider::getInverseLinearity(float v) { return qwxTaperPosition(m_fLog, v); }

// Gives the centre of the handle, whose travel is the track less one handle. Vertical sliders have
// 1 at the top: on a 100 pixel track at y 0 with a 20 pixel handle, 1 gives 10, 0 gives 90 and
// 0.25 gives 70.
int qwxSlider::getPixelFromCoeff(float c) {
    const wxRect& t = m_rectTrack;
    if (m_bVertical)
        return int(float(m_iHandleHeight / 2) + (1.0f - c) * float(t.height - m_iHandleHeight) +
                   float(t.y));
    return int(float(m_iHandleWidth / 2) + c * float(t.width - m_iHandleWidth) + float(t.x));
}

// The inverse of getPixelFromCoeff: pixel 70 in its example gives 1 - 60/80 = 0.25. Nothing is
// clamped, so a pointer beyond the travel gives a result outside 0..1.
float qwxSlider::getCoeffFromPixel(int p) {
    const wxRect& t = m_rectTrack;
    // A track no longer than the handle has no travel.
    if (m_bVertical) {
        const int travel = t.height - m_iHandleHeight;
        if (travel <= 0) return 0.0f;
        return 1.0f - float(p - m_iHandleHeight / 2 - t.y) / float(travel);
    }
    const int travel = t.width - m_iHandleWidth;
    if (travel <= 0) return 0.0f;
    return float(p - m_iHandleWidth / 2 - t.x) / float(travel);
}

// A wxRect made from two points includes both corners, so a 20 pixel handle centred on 70 covers
// 60 to 80.
wxRect qwxSlider::getHandleRect() {
    const int p = getPixelFromCoeff(getInverseLinearity(getValueCoeff()));
    if (m_bVertical)
        return wxRect(wxPoint(0, p - m_iHandleHeight / 2), wxPoint(m_iHandleWidth, p + m_iHandleHeight / 2));
    return wxRect(wxPoint(p - m_iHandleWidth / 2, m_rectTrack.y),
                  wxPoint(p + m_iHandleWidth / 2, m_rectTrack.y + m_iHandleHeight));
}

void qwxSlider::OnLDownControl(wxMouseEvent& event) {
    const wxRect r = getHandleRect();
    m_iDownX = event.GetX();
    m_iDownY = event.GetY();
    if (r.Contains(m_iDownX, m_iDownY)) {
        const int along = m_bVertical ? m_iDownY : m_iDownX;
        // Keeps the handle from jumping to the pointer. Gripped at 74 with its centre at 70, the
        // offset is 4, and a move to 84 puts the centre at 80.
        m_iGrabOffset = along - getPixelFromCoeff(getInverseLinearity(getValueCoeff()));
    }
}

void qwxSlider::OnMouseMoveControl(wxMouseEvent& event) {
    if (!m_bLeftDown) return;
    const int p = (m_bVertical ? event.GetY() : event.GetX()) - m_iGrabOffset;
    float c = getCoeffFromPixel(p);
    if (m_fLog >= 0.0f) c = getLinearity(c);
    // Mirrors the tapered result; mirroring before the taper would give a reversed slider another
    // curve.
    if (m_bReversed) c = 1.0f - c;
    const float v = getValueFromCoeff(c);
    // Stored before the event goes out, because handlers run inside sendScroll and may read the
    // slider.
    setValue(v);
    sendScroll(v);
    m_bRecompose = true;
    Refresh(true);
}

void qwxSlider::sendScroll(float value) {
    wxScrollEvent ev(wxEVT_SCROLL_THUMBTRACK, GetId(), qwxTruncToInt(value), 0);
    ev.SetEventObject(this);
    GetEventHandler()->ProcessEvent(ev);
}

void qwxSlider::OnFireDefaultEvent() {
    if (!GetParent()) return;
    // The value the owner sees, also for a reversed slider.
    wxScrollEvent ev(wxEVT_SCROLL_THUMBTRACK, GetId(), qwxTruncToInt(getValue()), 0);
    ev.SetEventObject(this);
    GetParent()->GetEventHandler()->ProcessEvent(ev);
}

bool qwxSlider::OnLoadBitmaps() {
    // False means that nothing was loaded because both pictures are there. If just one is, it is
    // freed below before the pair is loaded anew.
    if (m_pBitmapTop && m_pBitmapBottom) return false;
    OnUnloadBitmaps();
    const char* top = m_bVertical ? "%s/%s/slider_%d_top.png" : "%s/%s/slider_%d_h_top.png";
    const char* bottom = m_bVertical ? "%s/%s/slider_%d_bottom.png" : "%s/%s/slider_%d_h_bottom.png";
    m_pBitmapTop = new qwxBitmap(wxString::Format(top, g_resourceDirectory, m_sBitmapPath, m_iType),
                                 wxBITMAP_TYPE_ANY);
    m_pBitmapBottom = new qwxBitmap(
        wxString::Format(bottom, g_resourceDirectory, m_sBitmapPath, m_iType), wxBITMAP_TYPE_ANY);
    m_iHandleWidth = m_iHandleHeight = 0;
    if (m_pBitmapTop->usable()) {
        m_iHandleWidth = m_pBitmapTop->width;
        m_iHandleHeight = m_pBitmapTop->height;
    } else {
        TKLLOG(TKL_LOG_WARNING, "Slider handle picture of type %d is missing", m_iType);
    }
    solidifyAlpha(&m_pBitmapTop);
    solidifyAlpha(&m_pBitmapBottom);
    return true;
}

// Treats the first byte of a pixel as its alpha. A picture with 0 there throughout would be
// invisible, so it is made opaque; one non-zero byte is enough to leave it alone.
void qwxSlider::solidifyAlpha(qwxBitmap** picture) {
    if (!picture || !*picture) return;
    qwxBitmap* b = *picture;
    if (!b->usable()) {
        TKLLOG(TKL_LOG_ERROR, "Could not access raw data of bitmap");
        return;
    }
    for (int y = 0; y < b->ph(); ++y)
        for (int x = 0; x < b->pw(); ++x)
            if (b->px(x, y)[0] != 0) {
                TKLLOG(TKL_LOG_STATUS, "Bitmap has alpha, leaving alpha channel untouced");
                return;
            }
    TKLLOG(TKL_LOG_STATUS, "Bitmap has no alpha, solidifying alpha channel");
    b->setAlpha(1.0f);
}

bool qwxSlider::OnUnloadBitmaps() {
    delete m_pBitmapTop;
    delete m_pBitmapBottom;
    m_pBitmapTop = m_pBitmapBottom = nullptr;
    return true;
}

void qwxSlider::OnApplyHSLOnBitmaps() {
    if (!m_pBitmapTop || !m_pBitmapBottom) return;
    m_pBitmapTop->modulateHSL(m_fHue, m_fSaturation, m_fLightness, 1.0f);
    m_pBitmapBottom->modulateHSL(m_fHue, m_fSaturation, m_fLightness, 1.0f);
}

wxSize qwxSlider::DoGetBestSize() const {
    const wxSize s = GetSize();
    if (m_bVertical) return wxSize(m_iHandleWidth, s.y);
    return wxSize(s.x, m_iHandleHeight + (m_sLabel.empty() ? 0 : m_iLabelSize));
}

// A labelled vertical slider gives up 12 pixels at each end, for the value above and the label
// below: a height of 200 leaves a track of 176 starting at 12.
void qwxSlider::computeTrack() {
    const bool label = !m_sLabel.empty();
    if (m_bVertical)
        m_rectTrack = label ? wxRect(0, 12, m_iHandleWidth, m_iHeight - 24)
                            : wxRect(0, 0, m_iHandleWidth, m_iHeight);
    else
        m_rectTrack = wxRect(0, label ? m_iLabelSize : 0, m_iWidth, m_iHandleHeight);
}

bool qwxSlider::OnDoComposeBitmap() {
    computeTrack();
    const int X = m_rectTrack.x, Y = m_rectTrack.y, W = m_rectTrack.width, H = m_rectTrack.height;
    const int hw = m_iHandleWidth, hh = m_iHandleHeight;
    // Concerns horizontal sliders, since a vertical track is exactly as wide as the handle.
    if (W < hw) return false;
    wxRect groove = m_bVertical ? wxRect(X + W / 2 - 1, Y + hh / 2, 2, H - hh)
                                : wxRect(X + hw / 2, Y + H / 2 - 1, W - hw, 3);
    m_pBitmap->DrawEtchedRectangle(groove, 64);
    wxRect frame(X + 3, Y + 3, W - 5, H - 5);
    m_pBitmap->DrawEtchedRectangle(frame, 64);
    const float c = getInverseLinearity(getValueCoeff());
    if (m_bVertical) {
        int t = int((1.0f - c) * float(H - hh));
        // A track shorter than the handle makes H - hh negative; the outer max then puts the
        // handle at the top.
        t = std::max(0, std::min(H - hh, t));
        m_pBitmap->normal(m_pBitmapTop, X, Y + t, m_fOpacity);
        // Laid over the top picture, so the handle fades from the bottom picture at 0 to the top
        // one at 1.
        m_pBitmap->normal(m_pBitmapBottom, X, Y + t, (1.0f - c) * m_fOpacity);
    } else {
        m_pBitmap->normal(m_pBitmapTop, m_pBitmapBottom, c, int(c * float(W - hw)) + X, Y, -1, -1,
                          0, 0, m_fOpacity);
    }
    m_pBitmap->textColour = GetForegroundColour();
    if (!m_sLabel.empty()) {
        // The owner's value: a reversed slider shows the value it reports, not the
        // mirrored one it stores.
        const wxString text = formatValueText(getValue());
        m_pBitmap->fontBold = false;
        if (m_bVertical) {
            // Stops at the first size that fits the handle's width. If none does, size 10 stays
            // and the centred text sticks out on both sides.
            auto fit = [&](const wxString& s, int* w) {
                for (int size = 12; size >= 10; --size) {
                    m_pBitmap->fontSize = size;
                    int th = 0;
                    m_pBitmap->GetTextExtent(s, w, &th);
                    if (*w <= hw) return;
                }
            };
            int w = 0;
            fit(m_sLabel, &w);
            m_pBitmap->DrawText(m_sLabel, hw / 2 - w / 2, Y + H - 1, m_fOpacity);
            int tw = 0;
            fit(text, &tw);
            m_pBitmap->DrawText(text, hw / 2 - tw / 2, Y - 12, m_fOpacity);
        } else {
            m_pBitmap->fontSize = m_iLabelSize;
            m_pBitmap->DrawText(m_sLabel, 3, Y - m_iLabelSize, m_fOpacity);
            int tw = 0, th = 0;
            m_pBitmap->GetTextExtent(text, &tw, &th);
            m_pBitmap->DrawText(text, X + W - tw - 4, Y - m_iLabelSize, m_fOpacity);
        }
    }
    m_bRecompose = false;
    return true;
}

/*
 * Draws knobs from a film strip taken from the shared bitmap cache and a decoration bitmap of the
 * control's own. Loading finds both files, counts the whole pictures in the strip and sets the
 * control's size; a strip without one whole picture is given back and its key remembered.
 * Composing paints onto the control's bitmap in a fixed order: labels first, because they copy the
 * background beneath them, then the decoration, then the picture for the knob's value. Label
 * bitmaps are kept between paints and rendered anew once marked dirty or after a move.
 */
#include "qwxControl/qwxFilmStripControl.h"

#include <algorithm>
#include <cmath>

#include <wx/filename.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"

wxIMPLEMENT_DYNAMIC_CLASS(qwxFilmStripControl, qwxKnob);
wxIMPLEMENT_DYNAMIC_CLASS(qwxFilmStripControl2, qwxKnob);

// ---------------------------------------------------------------- shared parts

qwxFilmStripParts::~qwxFilmStripParts() { releaseStrip(); }

// Pointer and count are cleared together, so drawPicture draws nothing until another strip has
// been loaded and counted.
void qwxFilmStripParts::releaseStrip() {
    qwxUnloadBitmap(m_pStripBitmap);
    m_pStripBitmap = nullptr;
    m_iFrameCount = 0;
}

// The key holds root, folder and type, so a refusal covers only that combination; another type or
// folder is looked up again. A strip already held is kept, otherwise .png is tried before .qeg.
void qwxFilmStripParts::load(const wxString& folder, int type, int alternativeType) {
    const wxString& root = g_resourceDirectory;
    const wxString key = wxString::Format("%s/%s/%d", root, folder, type);
    if (key == m_sRefused) return;
    m_sLastKey = key;
    for (const char* ext : {"png", "qeg"}) {
        if (m_pStripBitmap) break;
        const wxString path = wxString::Format("%s/%s/filmstrip_%d.%s", root, folder, type, ext);
        if (wxFileName::FileExists(path)) m_pStripBitmap = qwxLoadBitmap(path);
    }
    // Candidates run from the most to the least specific name, and the first usable one stays. A
    // file that exists but gave no usable bitmap is replaced by the next one found.
    auto tryDecoration = [this](const wxString& path) {
        if (m_pDecorationBitmap && m_pDecorationBitmap->usable()) return;
        if (wxFileName::FileExists(path))
            m_pDecorationBitmap.reset(new qwxBitmap(path, wxBITMAP_TYPE_ANY));
    };
    tryDecoration(wxString::Format("%s/%s/filmstrip_%d_b.png", root, folder, type));
    tryDecoration(wxString::Format("%s/%s/filmstrip_%d_b.qeg", root, folder, type));
    // The family name has an x for the last digit: type 123 looks for 12x, so types 120 to 129 can
    // share one decoration. An alternativeType of 47 looks for 4x instead.
    wxString family = wxString::Format("%d", alternativeType >= 0 ? alternativeType : type);
    family.RemoveLast();
    family += "x";
    tryDecoration(wxString::Format("%s/%s/filmstrip_%s_b.png", root, folder, family));
    tryDecoration(wxString::Format("%s/%s/filmstrip_%s_b.qeg", root, folder, family));
}

// The division drops a rest at the strip's end: 1990 rows at h 64 give 31 pictures, 60 rows give
// none. A zero h counts as no picture instead of dividing by zero.
bool qwxFilmStripParts::countFrames(int h) {
    m_iFrameCount = h > 0 && m_pStripBitmap ? m_pStripBitmap->height / h : 0;
    if (m_iFrameCount > 0) return true;
    {
        TKLLOG(TKL_LOG_WARNING,
               "Film strip of %d x %d holds no whole picture of height %d; not loaded",
               m_pStripBitmap ? m_pStripBitmap->width : 0,
               m_pStripBitmap ? m_pStripBitmap->height : 0, h);
    }
    releaseStrip();
    // load returns early on this key, so the same strip is not read, counted and logged again at
    // every attempt.
    m_sRefused = m_sLastKey;
    return false;
}

// The factor is 1 at position 50 and falls evenly to 1 - effect at 0 and 100. Effect 0.4 at
// position 25 gives 1 - 0.4 * 25 / 50 = 0.8.
float qwxFilmStripParts::colourFactor(float effect, float positionPercent) {
    return static_cast<float>(1.0 - double(effect) * std::fabs(double(positionPercent) - 50.0) / 50.0);
}

// Copies the face's rows as background, doubles them, writes the text at double size and shrinks
// the result, which smooths the glyphs' edges. Anything already drawn on those rows becomes part
// of the label, so call this before the decoration and the picture are drawn.
boost::shared_ptr<qwxBitmap> qwxFilmStripParts::renderLabel(qwxControl& control, qwxBitmap* face,
                                                            const wxString& text, int y, int size,
                                                            float factor) {
    boost::shared_ptr<qwxBitmap> label;
    const int W = control.m_iWidth;
    if (text.empty() || !face || W <= 0) return label;
    if (size <= 0 || size > 64) {
        TKLLOG(TKL_LOG_WARNING, "Film strip label size %d is outside 1..64; label left out", size);
        return label;
    }
    label.reset(new qwxBitmap(W, size));
    qwxBitmap twice(2 * W, 2 * size);
    if (!label->usable() || !twice.usable()) return boost::shared_ptr<qwxBitmap>();
    label->normal(face, 0, 0, W, size, 0, y, 1.0f);
    twice.replicateFromSmaller(label.get());
    {
        // The device context has its own block so that it is gone before the bitmap's pixels are
        // read for shrinking.
        qwxMemoryDC dc(&twice);
        wxCoord tw = 0, th = 0;
        // Size 10 tries fonts 20 down to 12 and stops at the first that fits in both directions.
        // If none fits, the last one tried stays selected and the text is clipped.
        for (int s = 2 * size; s >= 2 * size - 8; --s) {
            wxFont* font = control.m_pFontBunch->getFont(qwxClampFontIndex(s), false);
            if (font) dc.SetFont(*font);
            dc.GetTextExtent(text, &tw, &th);
            if (th <= 2 * size && tw <= 2 * W) break;
        }
        const wxColour fg = control.GetForegroundColour();
        // Effect 1 at position 150 would give a factor of -1; the clamp keeps the products within
        // 0..255 for the casts.
        const float f = std::max(0.0f, std::min(1.0f, factor));
        dc.SetBackgroundMode(wxTRANSPARENT);
        dc.SetTextForeground(wxColour((unsigned char)(fg.Red() * f), (unsigned char)(fg.Green() * f),
                                      (unsigned char)(fg.Blue() * f)));
        // The doubled bitmap's middle is at x = W. With W 60 and a text width of 50 the text runs
        // from 35 to 85 of 120.
        dc.DrawText(text, W - tw / 2, 1);
    }
    label->replicateFromLarger(&twice);
    label->setAlpha(1.0f);
    return label;
}

void qwxFilmStripParts::drawPicture(qwxKnob& knob, qwxBitmap* face, int w, int h, int yOffset) {
    if (!m_pStripBitmap || m_iFrameCount <= 0 || !face) return;
    float c = knob.getValueCoeff();
    // In integer mode the picture stands two thirds of the way towards the whole value, so it
    // leans to the steps but still follows the drag. Range 0..4, value 2.6 and coefficient 0.65
    // give (0.65 + 2 * 0.5) / 3 = 0.55. Requiring max above min avoids a division by zero.
    if (knob.m_bIntegerLocked && !knob.m_bReversed && knob.m_fMax > knob.m_fMin) {
        float n = std::floor(knob.m_fValue);
        n = std::min(n, std::floor(knob.m_fMax));
        n = std::max(n, std::ceil(knob.m_fMin));
        c = (c + 2.0f * (n - knob.m_fMin) / (knob.m_fMax - knob.m_fMin)) / 3.0f;
    }
    c = qwxTaperPosition(knob.m_fLog, c);
    // A value that is not finite shows the first picture. The bounds below keep x small enough for
    // the cast to int.
    if (!std::isfinite(c)) c = 0.0f;
    c = std::max(-1.0f, std::min(2.0f, c));
    // Splits the position into two neighbouring pictures and a weight: 31 pictures and c 0.55 give
    // x 16.5, pictures 16 and 17 and weight 0.5. At a whole x the weight is 1. At c 1 both indices
    // are held at 30, the last picture.
    const float x = float(m_iFrameCount - 1) * c;
    const float t = std::floor(x);
    const float weight = 1.0f + t - x;
    const int i = std::min(std::max(int(t), 0), m_iFrameCount - 1);
    const int j = std::min(std::max(i + 1, 0), m_iFrameCount - 1);
    // Read no column past the strip, whatever the decoration's width.
    const int cw = std::min(w, m_pStripBitmap->width);
    face->normal3(m_pStripBitmap, m_pStripBitmap, weight, 0, yOffset, cw, h, 0, i * h, 0, j * h,
                  knob.m_fOpacity);
}

// ---------------------------------------------------------------- one label

qwxFilmStripControl::qwxFilmStripControl() { reset(); }

qwxFilmStripControl::qwxFilmStripControl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style,
                                         const wxValidator& validator, const wxString& name)
    : qwxKnob(parent, id, pos, size, style, validator, name) {
    reset();
}

void qwxFilmStripControl::reset() {
    m_iLabelSize = 10;
    m_iAlternativeDecorationType = -1;
    m_bLabelDirty = m_bLabelAtBottom = true;
    m_fColorDepthEffect = 0.0f;
    m_iInternalYOffset = 0;
}

// Only marks the label; the next compose renders it, when there is a face to copy the background
// from.
void qwxFilmStripControl::setLabelText(const wxString& text) {
    m_sLabel = text;
    m_bLabelDirty = true;
    refreshControl(false);
}

// The limits keep colourFactor within 0..1 for positions from 0 to 100.
void qwxFilmStripControl::setColorDepthEffect(float v) {
    m_fColorDepthEffect = std::max(0.0f, std::min(1.0f, v));
}

// True only when a strip was newly loaded and the size set from it. The strip's width serves as
// the height of one picture: 64 x 1984 gives 31 pictures and a 64 x 64 control.
bool qwxFilmStripControl::OnLoadBitmaps() {
    if (m_parts.m_pStripBitmap) return false;
    m_parts.load(m_sBitmapPath, m_iType, m_iAlternativeDecorationType);
    if (!m_parts.m_pStripBitmap) return false;
    const int w = m_parts.m_pStripBitmap->width;
    if (!m_parts.countFrames(w)) return false;
    m_iWidth = m_iHeight = w;
    if (m_parts.m_pDecorationBitmap) {
        const float f = qwxFilmStripParts::colourFactor(m_fColorDepthEffect, m_fPositionPercent);
        m_parts.m_pDecorationBitmap->multiply(f, f, f, 1.0f);
    }
    return true;
}

bool qwxFilmStripControl::OnDoComposeBitmap() {
    const int W = m_iWidth, H = m_iHeight;
    const float f = qwxFilmStripParts::colourFactor(m_fColorDepthEffect, m_fPositionPercent);
    boost::shared_ptr<qwxBitmap>& deco = m_parts.m_pDecorationBitmap;
    if (m_bMoved && deco) deco->multiply(f, f, f, 1.0f);
    // Must come before the decoration and the picture are drawn, as renderLabel copies these rows
    // of m_pBitmap. An empty text gives a null bitmap, which also removes the previous label.
    if (m_bLabelDirty || m_bMoved) {
        m_bLabelDirty = false;
        m_pLabelBitmap = qwxFilmStripParts::renderLabel(
            *this, m_pBitmap.get(), m_sLabel, m_bLabelAtBottom ? H - m_iLabelSize : 0, m_iLabelSize, f);
    }
    if (m_pLabelBitmap)
        m_pBitmap->normal(m_pLabelBitmap, 0, m_bLabelAtBottom ? H - m_pLabelBitmap->height : 0,
                          m_fOpacity);
    if (deco && deco->usable()) m_pBitmap->normal(deco, 0, m_iInternalYOffset, m_fOpacity);
    m_parts.drawPicture(*this, m_pBitmap.get(), W, H, m_iInternalYOffset);
    return true;
}

// ---------------------------------------------------------------- two labels

qwxFilmStripControl2::qwxFilmStripControl2() { reset(); }

qwxFilmStripControl2::qwxFilmStripControl2(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style,
                                           const wxValidator& validator, const wxString& name)
    : qwxKnob(parent, id, pos, size, style, validator, name) {
    reset();
}

void qwxFilmStripControl2::reset() {
    m_bLabelsDirty = true;
    m_fColorDepthEffect = 0.0f;
    m_iLabelSize = 10;
    m_iAlternativeDecorationType = -1;
    m_iInternalYOffset = 0;
    m_iTopLabelOffsetY = m_iBottomLabelOffsetY = 0;
}

void qwxFilmStripControl2::setTopLabelText(const wxString& text) {
    m_sTopLabel = text;
    m_bLabelsDirty = true;
    refreshControl(false);
}

void qwxFilmStripControl2::setBottomLabelText(const wxString& text) {
    m_sBottomLabel = text;
    m_bLabelsDirty = true;
    refreshControl(false);
}

void qwxFilmStripControl2::setColorDepthEffect(float v) {
    m_fColorDepthEffect = std::max(0.0f, std::min(1.0f, v));
}

// A usable decoration decides the size; without one the control is as square as the strip's
// pictures. An 80 x 60 decoration with a 60 x 1860 strip gives 31 pictures and an 80 x 60 control,
// whose left 60 columns the picture covers.
bool qwxFilmStripControl2::OnLoadBitmaps() {
    if (m_parts.m_pStripBitmap) return false;
    m_parts.load(m_sBitmapPath, m_iType, m_iAlternativeDecorationType);
    if (!m_parts.m_pStripBitmap) return false;
    boost::shared_ptr<qwxBitmap>& deco = m_parts.m_pDecorationBitmap;
    int w = m_parts.m_pStripBitmap->width, h = w;
    if (deco && deco->usable() && deco->width > 0 && deco->height > 0) {
        w = deco->width;
        h = deco->height;
    }
    // Counted before the size is stored, so a refused strip leaves the control's size as it was.
    if (!m_parts.countFrames(h)) return false;
    m_iWidth = w;
    m_iHeight = h;
    if (deco) {
        const float f = qwxFilmStripParts::colourFactor(m_fColorDepthEffect, m_fPositionPercent);
        deco->multiply(f, f, f, 1.0f);
    }
    return true;
}

bool qwxFilmStripControl2::OnDoComposeBitmap() {
    const int W = m_iWidth, H = m_iHeight;
    const float f = qwxFilmStripParts::colourFactor(m_fColorDepthEffect, m_fPositionPercent);
    boost::shared_ptr<qwxBitmap>& deco = m_parts.m_pDecorationBitmap;
    if (m_bMoved && deco) deco->multiply(f, f, f, 1.0f);
    if (m_bLabelsDirty || m_bMoved) {
        m_bLabelsDirty = false;
        m_pTopLabelBitmap = qwxFilmStripParts::renderLabel(*this, m_pBitmap.get(), m_sTopLabel,
                                                           m_iTopLabelOffsetY, m_iLabelSize, f);
        // Counted up from the lower edge: H 60, size 10 and offset -3 start at row 47. The label
        // is drawn at the same row below, so its copied background meets the rows it came from.
        m_pBottomLabelBitmap = qwxFilmStripParts::renderLabel(
            *this, m_pBitmap.get(), m_sBottomLabel, H - m_iLabelSize + m_iBottomLabelOffsetY,
            m_iLabelSize, f);
    }
    if (m_pTopLabelBitmap) m_pBitmap->normal(m_pTopLabelBitmap, 0, m_iTopLabelOffsetY, m_fOpacity);
    if (m_pBottomLabelBitmap)
        m_pBitmap->normal(m_pBottomLabelBitmap, 0,
                          H - m_pBottomLabelBitmap->height + m_iBottomLabelOffsetY, m_fOpacity);
    if (deco && deco->usable()) m_pBitmap->normal(deco, 0, m_iInternalYOffset, m_fOpacity);
    m_parts.drawPicture(*this, m_pBitmap.get(), W, H, m_iInternalYOffset);
    return true;
}

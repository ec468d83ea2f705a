/*
 * Keeps a bounded value for a skinned control, composes its face into a cached bitmap and turns
 * window events into hooks that subclasses fill in. setValue clamps and stores the value, copies
 * it to bound variables and marks the face stale through m_bRecompose; the next paint then
 * rebuilds it in composeFace and blits it. Size, move and enable changes set the same flag. Images
 * load only once both a type and a bitmap path are known. The controls share a single tip window,
 * guarded by g_ccProtectTip, and redraws caused by other threads are queued to the GUI thread.
 */
#include "qwxControl/qwxControl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/xrc/xmlres.h>

#include "qwxAudioPlugin/qwxEngineTypes.h"
#include "qwxControl/qwxPopupMenuWrapper.h"
#include "qwxControl/qwxSafeFormat.h"
#include "qwxControl/qwxTipWindow.h"
#include "qwxCrackers.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxRecordFields.h"

// Borrowed pointer to the control that last opened the MIDI menu. It is cleared when collected and
// when that control is destroyed.
qwxControl* gs_InvokingQwxControl = nullptr;

namespace {
// This id ties the timer made in simulateButtonUp to OnTimerLButUp in the event table.
enum { ID_BUTTON_UP_TIMER = 436 };
// exp overflows single precision past about 88; a steeper taper shows nothing more.
constexpr double kMaxTaper = 60.0;

}  // namespace

// Maps a position of 0..1 onto an exponential curve that keeps both ends fixed. With k = 2,
// position 0.5 gives 1.718 / 6.389, about 0.269. A zero, negative or NaN k means a straight line.
// expm1 keeps its precision for a small k, where exp(x) - 1 would lose digits.
float qwxTaperCoeff(float k, float p) {
    if (!(k > 0.0f)) return p;
    const double kk = std::min<double>(k, kMaxTaper);
    return static_cast<float>(std::expm1(kk * p) / std::expm1(kk));
}

// Inverse of qwxTaperCoeff, with the same cap on k so that the two agree: k = 2 and c = 0.269 lead
// back to about 0.5.
float qwxTaperPosition(float k, float c) {
    if (!(k > 0.0f)) return c;
    const double kk = std::min<double>(k, kMaxTaper);
    const double arg = 1.0 + double(c) * std::expm1(kk);
    if (!(arg > 0.0)) return 0.0f;  // below the travel's start: no logarithm of 0
    return static_cast<float>(std::log(arg) / kk);
}

// Converting a float outside the range of int is undefined, so the ends saturate first. 2147483520
// is the largest float below 2^31. NaN gives 0.
int qwxTruncToInt(float v) {
    if (v != v) return 0;
    if (v <= -2147483520.0f) return INT_MIN;
    if (v >= 2147483520.0f) return INT_MAX;
    return static_cast<int>(v);
}

int qwxClampFontIndex(int index) { return std::max(1, std::min(127, index)); }

wxIMPLEMENT_DYNAMIC_CLASS(qwxControl, wxControl);

wxBEGIN_EVENT_TABLE(qwxControl, wxControl)
    EVT_PAINT(qwxControl::OnPaint)
    EVT_ERASE_BACKGROUND(qwxControl::OnEraseBackground)
    EVT_ENTER_WINDOW(qwxControl::OnEnterWindow)
    EVT_MOTION(qwxControl::OnMotion)
    EVT_LEAVE_WINDOW(qwxControl::OnLeaveWindow)
    EVT_LEFT_DOWN(qwxControl::OnLDown)
    EVT_LEFT_UP(qwxControl::OnLUp)
    EVT_LEFT_DCLICK(qwxControl::OnDoubleClick)
    EVT_KILL_FOCUS(qwxControl::OnKillFocus)
    EVT_TIMER(ID_BUTTON_UP_TIMER, qwxControl::OnTimerLButUp)
    EVT_RIGHT_DOWN(qwxControl::OnRDown)
    EVT_MOUSEWHEEL(qwxControl::OnWheel)
    EVT_SIZE(qwxControl::OnSizeEvent)
    EVT_MOVE(qwxControl::OnMoveEvent)
    EVT_MOUSE_CAPTURE_LOST(qwxControl::OnCaptureLost)
wxEND_EVENT_TABLE()

qwxControl::qwxControl() { reset(); }

qwxControl::qwxControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style, const wxValidator& validator, const wxString& name) {
    // The window is created before reset fills in the members. wxNO_BORDER is added to whatever
    // style the caller passes.
    wxControl::Create(parent, id, pos, size, style | wxNO_BORDER, validator, name);
    reset();
}

qwxControl::~qwxControl() {
    // wxWidgets does not allow a window to be destroyed while it still holds the mouse capture.
    if (HasCapture()) ReleaseMouse();
    delete m_pButtonUpTimer;
    m_pButtonUpTimer = nullptr;
    // Closes the shared tip whichever control it was showing, so it cannot outlive this one and
    // still refer to it.
    removeTip();
    if (gs_InvokingQwxControl == this) gs_InvokingQwxControl = nullptr;
    delete m_pFontBunch;
}

void qwxControl::reset() {
    m_sBitmapPath.clear();
    // The pointer must be null or valid here, on the first call too, because the old bunch is
    // deleted before a new one is made.
    delete m_pFontBunch;
    m_pFontBunch = new qwxFontBunch("");
    m_pControlCallback = nullptr;
    // A zero size tells composeFace to take the size from the window.
    m_iWidth = m_iHeight = 0;
    m_fOpacity = 1.0f;
    m_bRecompose = true;
    m_pBitmap.reset();
    m_pCharBitmap.reset();
    m_ppParentBitmap = nullptr;
    m_sUnit.clear();
    m_sValuePrintf = "%.02f %s";
    m_pfBoundValue = nullptr;
    m_piBoundValue = nullptr;
    m_pAutoVariable = nullptr;
    m_fPositionPercent = 50.0f;
    m_bUseBackgroundChar = false;
    m_fCharLow = 0.0f;
    m_fCharHigh = 0.5f;
    m_fDefault = 1e20f;
    m_fMin = 0.0f;
    m_fMax = 1.0f;
    m_fValue = 0.0f;
    // No images load while the type is negative.
    m_iType = -1;
    // A value that is not positive selects the straight line in the taper functions.
    m_fLog = -1.0f;
    m_bReversed = false;
    m_bMaxSet = m_bMinSet = false;
    m_bIntegerLocked = false;
    m_iPrevMouseX = m_iPrevMouseY = 0;
    m_iMouseX = m_iMouseY = 0;
    m_bLeftDown = false;
    m_bMoved = true;
    m_iButtonUpDelayMs = 500;
    m_bCaptureMouse = true;
    m_fHue = m_fSaturation = m_fLightness = 0.0f;
    m_bBitmapsLoaded = false;
    m_sToolTip.clear();
    m_bMidiAwareGlobally = false;
    m_bMidiAware = false;
    m_fMovementWeight = 0.0f;
}

// ---------------------------------------------------------------- value model

void qwxControl::setMin(float v) {
    // Limits may arrive in either order and either way round. setMax(0) followed by setMin(10)
    // swaps them into 0..10 and marks the control reversed, so m_fMin stays the lower number.
    v = sanitizeFloat(v);
    m_bMinSet = true;
    if (m_bMaxSet && v > m_fMax) {
        m_fMin = m_fMax;
        m_fMax = v;
        m_bReversed = true;
    } else {
        m_fMin = v;
    }
}

void qwxControl::setMax(float v) {
    v = sanitizeFloat(v);
    m_bMaxSet = true;
    // Mirror of the test in setMin: setMin(10) followed by setMax(0) also ends as a reversed
    // 0..10.
    if (m_bMinSet && v < m_fMin) {
        m_fMax = m_fMin;
        m_fMin = v;
        m_bReversed = true;
    } else {
        m_fMax = v;
    }
}

void qwxControl::setValue(float v) {
    v = sanitizeFloat(v);
    // A disabled control still stores and publishes the new value; only the redraw is left out.
    const bool changed = m_fValue != v && IsEnabled();
    // Until both limits are known the value is kept as given, with no clamping, no write to bound
    // variables and no redraw.
    if (!(m_bMinSet && m_bMaxSet)) {
        m_fValue = v;
        return;
    }
    // The minimum is applied last, so it wins if the upper bound lies below it.
    const float ub = getUpperBound();
    if (v > ub) v = ub;
    if (v < m_fMin) v = m_fMin;
    // A reversed control stores the mirrored value: in 0..10 with an upper bound of 10, setting 3
    // stores 7. The bound variables receive the stored 7, and getValue mirrors it back to 3.
    m_fValue = m_bReversed ? m_fMin + ub - v : v;
    if (m_pfBoundValue) *m_pfBoundValue = m_fValue;
    if (m_piBoundValue) *m_piBoundValue = qwxTruncToInt(m_fValue);
    if (m_pAutoVariable) *m_pAutoVariable = m_fValue;
    if (changed) afterValueChange();
}

void qwxControl::afterValueChange() {
    auto redraw = [this]() {
        m_bRecompose = true;
        Refresh(true);
        bool ours;
        {
            // The lock covers only the ownership test; splashTip takes it again for itself.
            wxCriticalSectionLocker lock(g_ccProtectTip);
            ours = g_qwxTipWindow && g_qwxTipWindow->getControl() == this;
        }
        // The tip prints the value, so an open tip of this control has to be rebuilt as well.
        if (ours) splashTip();
    };
    // Host automation and MIDI set values from their own threads: the window is
    // touched on the GUI thread only.
    if (wxThread::IsMain())
        redraw();
    else
        CallAfter(redraw);
}

float qwxControl::getValue() {
    const float ub = getUpperBound();
    const float a = m_bReversed ? m_fMin + ub - m_fValue : m_fValue;
    if (!m_bIntegerLocked) return a;
    // Rounds down, then stays on whole numbers inside the range. With limits 0.5 and 3.7, a value
    // of 0.6 floors to 0 and is raised to 1.
    return std::max(std::min(std::floor(a), std::floor(m_fMax)), std::ceil(m_fMin));
}

// Uses the stored value, so a reversed control reports its mirrored position and the integer lock
// has no effect here.
float qwxControl::getValueCoeff() { return getValueCoeff(m_fValue); }

float qwxControl::getValueCoeff(float v) {
    const float range = getUpperBound() - m_fMin;
    if (range == 0.0f || !std::isfinite(range)) return 0.0f;  // min == max: no travel
    return (v - m_fMin) / range;
}

// Inverse of getValueCoeff(v) without clamping: in 0..10 a coefficient of 0.7 gives 7.
float qwxControl::getValueFromCoeff(float c) { return m_fMin + c * (getUpperBound() - m_fMin); }

// The default is kept unclamped; OnResetToDefaultValue sends it through setValue, which applies
// the limits in force at that time.
void qwxControl::setInitialValue(float v) {
    setValue(v);
    m_fDefault = sanitizeFloat(v);
}

void qwxControl::setInitialValue(float v, float d) {
    setValue(v);
    m_fDefault = sanitizeFloat(d);
}

bool qwxControl::OnResetToDefaultValue() {
    if (!hasDefault()) return false;
    setValue(m_fDefault);
    return true;
}

// The field is borrowed and written on later value changes, so it must outlive the control or be
// detached by passing null. Once both limits are set, attaching also writes the clamped value
// straight back.
void qwxControl::setAutoVariable(float32le* field) {
    m_pAutoVariable = field;
    if (field) setValue(field->raw());
}

bool qwxControl::Enable(bool enable) {
    // The opacity depends on the enabled state, so the face must be composed again. Refresh only
    // queues the paint, which therefore sees the state set below.
    m_bRecompose = true;
    Refresh(true);
    return wxControl::Enable(enable);
}

// ---------------------------------------------------------------- skin and images

void qwxControl::setType(int type) {
    m_iType = type;
    // Images of the former type are dropped before the new ones load. Whichever of setType and
    // setBitmapPath comes second does the loading.
    OnUnloadBitmaps();
    if (m_iType >= 0 && !m_sBitmapPath.empty() && OnLoadBitmaps()) m_bBitmapsLoaded = true;
}

void qwxControl::setBitmapPath(const wxString& path) {
    m_sBitmapPath = path;
    // Removes one trailing separator of either style, so "skins/" is kept as "skins".
    if (m_sBitmapPath.EndsWith("/") || m_sBitmapPath.EndsWith("\\")) m_sBitmapPath.RemoveLast();
    loadBitmaps();
}

void qwxControl::loadBitmaps() {
    if (m_iType >= 0 && !m_sBitmapPath.empty() && OnLoadBitmaps()) m_bBitmapsLoaded = true;
}

void qwxControl::setHSLModifiers(const wxString& text) {
    float v[3] = {0.0f, 0.0f, 0.0f};  // missing ones are 0
    qwxScanFloats(text, v, 3);
    setHSLModifiers(v[0], v[1], v[2]);
}

void qwxControl::setHSLModifiers(float hue, float saturation, float lightness) {
    m_fHue = sanitizeFloat(hue);
    m_fSaturation = sanitizeFloat(saturation);
    m_fLightness = sanitizeFloat(lightness);
    OnApplyHSLOnBitmaps();
}

void qwxControl::setToolTip(const wxString& text, bool show) {
    m_sToolTip = text;
    if (show) splashTip();
}

void qwxControl::refreshControl(bool now) {
    m_bRecompose = true;
    // Off the GUI thread the now argument has no effect: the repaint is only queued.
    if (!wxThread::IsMain()) {
        CallAfter([this]() { Refresh(true); });
        return;
    }
    Refresh(true);
    if (now) Update();
}

wxString qwxControl::formatValueText(double value) const {
    return qwxFormatValueSafe(m_sValuePrintf, value, m_sUnit, true);
}

wxString qwxControl::tipText(double value) const {
    return qwxFormatValueSafe(m_sToolTip, value, wxString(), false);
}

wxSize qwxControl::DoGetBestSize() const {
    if (m_iWidth != 0 && m_iHeight != 0) return wxSize(m_iWidth, m_iHeight);
    return GetSize();
}

int qwxControl::parentWidth() const {
    wxWindow* p = GetParent();
    return p ? p->GetClientSize().x : 0;
}

// Reads through the double pointer on each call, so a bitmap the parent has replaced is picked up.
// Returns null when there is no usable image.
qwxBitmap* qwxControl::parentImage() const {
    if (!m_ppParentBitmap || !*m_ppParentBitmap) return nullptr;
    qwxBitmap* p = *m_ppParentBitmap;
    return p->usable() ? p : nullptr;
}

void qwxControl::updatePositionPercent() {
    const int pw = parentWidth();
    if (pw <= 0) return;  // no parent width yet: keep the centre
    // Takes the control's centre as a share of the parent's width: 40 wide at x = 80 in a parent
    // of 400 gives (20 + 80) * 100 / 400 = 25.
    const float pc = float(GetSize().x / 2 + GetPosition().x) * 100.0f / float(pw);
    m_fPositionPercent = std::max(0.0f, std::min(100.0f, pc));
}

// ---------------------------------------------------------------- composing

bool qwxControl::composeFace() {
    // Has to exist before the face is composed, because applyTransferChar uses it as the last
    // step. It is built only when absent.
    if (m_bUseBackgroundChar && !m_pCharBitmap && parentImage()) composeBackgroundChar();
    if (!m_pBitmap || m_bRecompose) {
        if (m_iWidth == 0 || m_iHeight == 0) {
            const wxSize s = GetSize();
            m_iWidth = s.x;
            m_iHeight = s.y;
        }
        if (m_iWidth > 0 && m_iHeight > 0 && m_bBitmapsLoaded) {
            m_fOpacity = IsEnabled() ? 1.0f : 0.33f;
            loadBitmaps();
            if (m_bMoved) updatePositionPercent();
            if (!m_pBitmap || m_pBitmap->width != m_iWidth || m_pBitmap->height != m_iHeight)
                m_pBitmap.reset(new qwxBitmap(m_iWidth, m_iHeight));
            // The order matters: background first, then the subclass's drawing, then the transfer
            // over both. The flags are cleared only after success, so a bitmap that could not be
            // allocated is tried again at the next paint.
            if (m_pBitmap->usable()) {
                OnDoComposeBitmapBackground();
                OnDoComposeBitmap();
                applyTransferChar();
                m_bRecompose = false;
                m_bMoved = false;
            }
        } else {
            // The flag limits the warning to one per control, since this branch is reached again
            // on each paint.
            if (m_bBitmapsLoaded && !m_bSizeReported) {
                m_bSizeReported = true;
                const wxString name = GetName();  // the buffer borrows from it
                const wxScopedCharBuffer n = name.utf8_str();
                TKLLOG(TKL_LOG_WARNING, "Control %s has size %d x %d: nothing to draw", n.data(),
                       m_iWidth, m_iHeight);
            }
            m_bRecompose = true;
        }
    }
    return m_pBitmap && m_pBitmap->usable();
}

// Copies the piece of the parent image that lies beneath the control, which makes the face look
// transparent.
bool qwxControl::OnDoComposeBitmapBackground() {
    qwxBitmap* parent = parentImage();
    // Parts of the control outside the parent image show the window colour.
    if (!parent || !m_pBitmap->fastBlit2(parent, 0, 0, m_iWidth, m_iHeight, GetPosition().x,
                                         GetPosition().y))
        m_pBitmap->set(GetBackgroundColour(), true);
    return true;
}

void qwxControl::composeBackgroundChar() {
    qwxBitmap* parent = parentImage();
    if (!parent || m_iWidth <= 0 || m_iHeight <= 0) return;
    m_pCharBitmap.reset(new qwxBitmap(m_iWidth, m_iHeight));
    m_pCharBitmap->fastBlit2(parent, 0, 0, m_iWidth, m_iHeight, GetPosition().x, GetPosition().y);
    m_pCharBitmap->composeTransferChar(m_fCharLow, m_fCharHigh);
}

void qwxControl::applyTransferChar() {
    if (m_pCharBitmap && m_pBitmap) m_pBitmap->transferChar(m_pCharBitmap.get());
}

bool qwxControl::drawLayeredBitmaps(boost::shared_ptr<qwxBitmap> background,
                                    boost::shared_ptr<qwxBitmap> a, boost::shared_ptr<qwxBitmap> b,
                                    int x, int y, int w, int h, float d, float e) {
    return drawLayeredBitmaps(background.get(), a.get(), b.get(), x, y, w, h, d, e);
}

// Mixes a and b by d, where 1 shows only a and 0 only b, and lays the result over bg with strength
// e. The background's own alpha byte is left alone. Returns false if any of the three bitmaps is
// unusable.
bool qwxControl::drawLayeredBitmaps(qwxBitmap* bg, qwxBitmap* a, qwxBitmap* b, int x, int y, int w,
                                    int h, float d, float e) {
    if (!bg || !bg->usable()) {
        TKLLOG(TKL_LOG_ERROR, "Could not access raw data of bitmap pBackground");
        return false;
    }
    if (!a || !a->usable()) {
        TKLLOG(TKL_LOG_ERROR, "Could not access raw data of bitmap pA");
        return false;
    }
    if (!b || !b->usable()) {
        TKLLOG(TKL_LOG_ERROR, "Could not access raw data of bitmap pB");
        return false;
    }
    // Cut to every bitmap, whatever the caller promised.
    w = std::min({w, a->pw(), b->pw()});
    h = std::min({h, a->ph(), b->ph()});
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Tested per pixel, so x and y may be negative or the area may hang over the edge.
            if (!bg->inside(x + i, y + j)) continue;
            const unsigned char* pa = a->px(i, j);
            const unsigned char* pb = b->px(i, j);
            unsigned char* pt = bg->px(x + i, y + j);
            // With alphas 255 and 0 and d = 0.25, alpha is 0.25. Colours 200 and 0 over a
            // background of 100 then give 50 * 0.25 + 75 = 87.5, and e = 0.5 brings that to 93.75,
            // stored as 93.
            const float alpha = (pa[0] * d + pb[0] * (1.0f - d)) / 255.0f;
            for (int ch = 1; ch < 4; ++ch) {
                float c = (pa[ch] * d + pb[ch] * (1.0f - d)) * alpha + (1.0f - alpha) * pt[ch];
                if (e != 1.0f) c = c * e + pt[ch] * (1.0f - e);
                pt[ch] = static_cast<unsigned char>(std::max(0.0f, std::min(255.0f, c)));
            }
        }
    }
    return true;
}

// Turns the coefficient back into a linear position, then into an angle. The angle falls from
// about 225 degrees at 0 to about -45 degrees at 1, so the middle of the travel points straight
// up.
float qwxControl::getRadianFromCoeff(float c) {
    return 3.926875f - qwxTaperPosition(m_fLog, c) * 4.7122498f;
}

// Looks for the nearest enclosing notebook and takes over its theme colour, which is the colour
// OnDoComposeBitmapBackground falls back to. The search ends at that notebook even if it has no
// valid colour.
void qwxControl::solidifyBackgroundColor() {
    for (wxWindow* w = GetParent(); w; w = w->GetParent()) {
        wxNotebook* book = dynamic_cast<wxNotebook*>(w);
        if (!book) continue;
        const wxColour colour = book->GetThemeBackgroundColour();
        TKLLOG(TKL_LOG_VERBOSE, "Slider (...)parent is a notebook.");
        if (colour.IsOk()) {
            TKLLOG(TKL_LOG_VERBOSE, "Adjusting background color");
            SetBackgroundColour(colour);
        }
        return;
    }
}

bool qwxControl::isPointerOverFace() {
    const wxPoint p = ScreenToClient(wxGetMousePosition());
    return p.x >= 0 && p.y >= 0 && p.x < m_iWidth && p.y < m_iHeight;
}

void qwxControl::blitWithDottedFrame(wxDC& dc) {
    if (!m_pBitmap || !m_pBitmap->usable()) return;
    qwxBitmap framed(m_pBitmap);
    if (!framed.usable()) return;
    const int w = framed.pw(), h = framed.ph();
    // Inverting the colour bytes makes a dot contrast with most faces, as 30 becomes 225. Flipping
    // the same pixel twice would restore it, so the loops below must visit each one only once.
    auto flip = [&framed](int x, int y) {
        unsigned char* p = framed.px(x, y);
        p[1] = 255 - p[1];
        p[2] = 255 - p[2];
        p[3] = 255 - p[3];
    };
    // Every other pixel round the edge, as a dotted pen would set them.
    for (int x = 0; x < w; x += 2) {
        flip(x, 0);
        // In a bitmap one row high the top and bottom edges are the same row.
        if (h > 1) flip(x, h - 1);
    }
    // Starts at 2 and stops before the last row because the horizontal pass has already set the
    // corners.
    for (int y = 2; y < h - 1; y += 2) {
        flip(0, y);
        if (w > 1) flip(w - 1, y);
    }
    dc.DrawBitmap(framed.toolkitBitmap(), 0, 0, false);
}

// ---------------------------------------------------------------- value tip

void qwxControl::DrawMultiLineText(wxDC& dc, const wxString& text, int x, int y, int lineHeight) {
    // Lines are spaced by lineHeight, not by the font: "a\nb" at y = 4 with a height of 12 draws
    // at 4 and 16.
    wxString rest = text;
    int k = 0;
    int at;
    while ((at = rest.Find('\n')) != wxNOT_FOUND) {
        dc.DrawText(rest.Left(at), x, y + k * lineHeight);
        rest = rest.Mid(at + 1);
        ++k;
    }
    dc.DrawText(rest, x, y + k * lineHeight);
}

void qwxControl::splashTip() {
    if (!wxThread::IsMain()) {
        CallAfter([this]() { splashTip(); });
        return;
    }
    // Held to the end of the method, including the call to removeTip, which locks again. The lock
    // must therefore allow re-entry by the same thread.
    wxCriticalSectionLocker lock(g_ccProtectTip);
    if (m_sToolTip.empty()) {
        removeTip();
        return;
    }
    const wxString text = tipText(getValue());
    wxFont* font = m_pFontBunch->getFont(12, false);
    wxCoord tw = 0, th = 0;
    {
        // Measuring text needs a DC with a bitmap selected, and the tip's real size is not known
        // until the text is measured.
        wxBitmap probe(1, 1);
        wxMemoryDC mdc(probe);
        if (font) mdc.SetFont(*font);
        mdc.GetMultiLineTextExtent(text, &tw, &th);
    }
    // The extra 8 pixels leave a margin of 4 on each side, matching the text origin of 4, 4 below.
    qwxBitmap* image = new qwxBitmap(tw + 8, th + 8);
    if (!image->usable()) {
        delete image;
        return;
    }
    image->set(*wxWHITE, true);
    image->drawFrame(*wxBLACK);
    {
        // The inner scope ends the DC before the image is handed to the tip window.
        qwxMemoryDC mdc(image);
        if (font) mdc.SetFont(*font);
        mdc.SetTextForeground(*wxBLACK);
        mdc.SetBackgroundMode(wxTRANSPARENT);
        DrawMultiLineText(mdc, text, 4, 4, 12);
    }
    const wxPoint position = ClientToScreen(wxPoint(m_iMouseX, m_iMouseY)) + wxPoint(25, 0);
    // An open tip is moved and given the new image rather than destroyed and created again.
    if (g_qwxTipWindow) {
        g_qwxTipWindow->Move(image, position, true, this);
    } else {
        g_qwxTipWindow = new qwxTipWindow(this, image, position, this);
        g_qwxTipWindow->postCtor();
    }
}

void qwxControl::removeTip(bool) {
    wxCriticalSectionLocker lock(g_ccProtectTip);
    if (!g_qwxTipWindow) return;
    qwxTipWindow* tip = g_qwxTipWindow;
    // Cleared before the window is taken down, so no later call can pick up a tip that is going
    // away.
    g_qwxTipWindow = nullptr;
    tip->Show(false);
    tip->Destroy();
}

// ---------------------------------------------------------------- mouse

void qwxControl::simulateButtonUp(int milliseconds) {
    // One timer for the control's life: it is never deleted inside its own event.
    if (m_pButtonUpTimer) m_pButtonUpTimer->Stop();
    // A negative delay only cancels a pending release.
    if (milliseconds < 0) return;
    if (!m_pButtonUpTimer) m_pButtonUpTimer = new wxTimer(this, ID_BUTTON_UP_TIMER);
    if (!m_pButtonUpTimer->StartOnce(milliseconds))
        TKLLOG(TKL_LOG_ERROR, "Could not start timer");
}

void qwxControl::OnTimerLButUp(wxTimerEvent&) {
    TKL_SCOPE("OnTimerLButUp");
    wxMouseEvent empty;
    // OnLUp ignores the call if the button is already up, so a timer that fires late does nothing.
    OnLUp(empty);
}

void qwxControl::letParentProcessMouseEvent(wxMouseEvent& event) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxMouseEvent copy(event);
    // Goes through screen coordinates into the parent's own: a click at 5, 5 in a control placed
    // at 50, 20 arrives as 55, 25. The work is done on a copy, so the caller's event stays as it
    // was.
    copy.SetPosition(parent->ScreenToClient(ClientToScreen(event.GetPosition())));
    copy.SetEventObject(parent);
    copy.SetId(parent->GetId());
    parent->GetEventHandler()->ProcessEvent(copy);
}

// Hands the pointer over once; a second call returns null until another menu is opened.
qwxControl* qwxControl::whichControlInvokedMidiLearnMenu() {
    qwxControl* c = gs_InvokingQwxControl;
    gs_InvokingQwxControl = nullptr;
    return c;
}

void qwxControl::weInvokedMidiLearnMenu(qwxControl* control) { gs_InvokingQwxControl = control; }

void qwxControl::OnPaint(wxPaintEvent&) {
    // The paint DC must be created even when nothing is drawn, since on some platforms the area
    // would otherwise stay invalid and paint events would keep coming.
    wxPaintDC dc(this);
    if (!composeFace()) return;
    dc.DrawBitmap(m_pBitmap->toolkitBitmap(), 0, 0, false);
    OnAfterBlit(dc);
}

void qwxControl::OnEnterWindow(wxMouseEvent& event) {
    m_iMouseX = event.GetX();
    m_iMouseY = event.GetY();
    event.Skip();
}

void qwxControl::OnMotion(wxMouseEvent& event) {
    // The button was released without an event reaching this window, so the drag is finished
    // before the move is handled.
    if (m_bLeftDown && !event.LeftIsDown()) {
        TKLLOG(TKL_LOG_BUG, "Missing a mouse up event. Forcing...");
        wxMouseEvent empty;
        OnLUp(empty);
    }
    m_iMouseX = event.GetX();
    m_iMouseY = event.GetY();
    if (m_pControlCallback) m_pControlCallback->OncbOnMouseMove();
    OnMouseMoveControl(event);
    // Updated after the hook, so that subclasses can take the distance moved from the current and
    // previous positions.
    m_iPrevMouseX = m_iMouseX;
    m_iPrevMouseY = m_iMouseY;
    splashTip();
}

void qwxControl::OnLeaveWindow(wxMouseEvent& event) {
    m_iMouseX = event.GetX();
    m_iMouseY = event.GetY();
    // During a drag the pointer may leave the control; the tip then stays, and OnLUp removes it if
    // the button is released outside.
    if (!m_bLeftDown) removeTip();
    OnMouseLeaveControl(event);
}

void qwxControl::OnLDown(wxMouseEvent& event) {
    TKL_SCOPE("OnLDown");
    // A second press with no release between them ends the earlier drag through the lost-focus
    // hook first.
    if (m_bLeftDown) {
        wxFocusEvent focus;
        OnLostFocusControl(focus);
        removeTip();
    }
    SetFocus();
    m_bLeftDown = true;
    if (m_pControlCallback) m_pControlCallback->OncbOnMouseLeftClickDown();
    OnLDownControl(event);
    // The hooks above may already have ended the press, in which case the mouse must not be
    // captured. HasCapture prevents a second capture.
    if (m_bCaptureMouse && m_bLeftDown && !HasCapture()) CaptureMouse();
}

void qwxControl::OnLUp(wxMouseEvent& event) {
    TKL_SCOPE("OnLUp");
    if (!m_bLeftDown) {
        TKLLOG(TKL_LOG_VERBOSE, "Mouse was not clicked");
        return;
    }
    // The hooks run while m_bLeftDown is still true and the capture is still held; both are
    // dropped afterwards.
    OnLUpControl(event);
    if (m_pControlCallback) m_pControlCallback->OncbOnMouseLeftClickUp();
    if (m_bCaptureMouse && HasCapture()) ReleaseMouse();
    m_bLeftDown = false;
    if (m_iMouseX < 0 || m_iMouseX > m_iWidth || m_iMouseY < 0 || m_iMouseY > m_iHeight)
        removeTip();
}

void qwxControl::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Another window took the mouse: the drag ends here.
    if (!m_bLeftDown) return;
    // Makes OnLUp skip ReleaseMouse, because the capture is already gone.
    m_bCaptureMouse = false;
    wxMouseEvent empty;
    OnLUp(empty);
    m_bCaptureMouse = true;
}

void qwxControl::OnDoubleClick(wxMouseEvent& event) {
    TKL_SCOPE("OnDoubleClick");
    OnDoubleClickControl(event);
}

void qwxControl::OnKillFocus(wxFocusEvent& event) {
    TKL_SCOPE("OnLostFocus");
    OnLostFocusControl(event);
    removeTip();
    event.Skip();
}

void qwxControl::OnRDown(wxMouseEvent& event) {
    removeTip();
    if (!OnSubclassHandlesMouseClicks()) {
        if (m_bMidiAwareGlobally && m_bMidiAware) {
            wxMenu* menu = new wxMenu;
            menu->Append(wxXmlResource::GetXRCID("IDS_QWX_CONTROL_MIDI_LEARN"),
                         wxGetTranslation("Midi learn..."), "");
            menu->Append(wxXmlResource::GetXRCID("IDS_QWX_CONTROL_MIDI_CLEAR"),
                         wxGetTranslation("Midi clear"), "");
            // Recorded before the menu opens, so that the handler of the chosen command can find
            // out which control it belongs to.
            weInvokedMidiLearnMenu(this);
            PopupMenuWrapper(menu, this);
        } else if (GetParent()) {
            letParentProcessMouseEvent(event);
        }
    }
    // Runs in every case, even after the menu or the parent has dealt with the click.
    OnRDownControl(event);
}

void qwxControl::OnWheel(wxMouseEvent& event) {
    // A wheel turn the subclass does not use goes to the parent, for instance to scroll it.
    if (!OnScrollWheelControl(event) && GetParent()) GetParent()->GetEventHandler()->ProcessEvent(event);
}

void qwxControl::OnSizeEvent(wxSizeEvent& event) {
    m_bRecompose = true;
    event.Skip();
}

void qwxControl::OnMoveEvent(wxMoveEvent& event) {
    // The part of the parent image beneath the control has changed, so the background must be
    // copied again.
    m_bRecompose = true;
    m_bMoved = true;
    updatePositionPercent();
    event.Skip();
}

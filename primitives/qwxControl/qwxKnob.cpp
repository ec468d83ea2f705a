/*
 * Draws a turning knob and converts mouse travel into its value. A press or a double click starts
 * a timer; each tick reads the mouse's screen position, moves the knob, stores the value, redraws
 * and reports to the parent. Ticks go on after the button is up until the leftover speed or the
 * glide to the default has died away. Integer mode has no leftover speed and reports only when the
 * whole number changes.
 */
#include "qwxControl/qwxKnob.h"

#include <cmath>

#include <wx/filename.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

int g_iTimerUpdateMs = 10;

namespace {
enum { ID_KNOB_TIMER = 100 };

// Null stands for a missing, unusable or empty picture, so callers need to test only the pointer.
boost::shared_ptr<qwxBitmap> loadOwn(const wxString& path) {
    boost::shared_ptr<qwxBitmap> b;
    if (wxFileName::FileExists(path)) {
        b.reset(new qwxBitmap(path, wxBITMAP_TYPE_ANY));
        if (!b->usable() || b->width <= 0 || b->height <= 0) b.reset();
    }
    return b;
}
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(qwxKnob, qwxControl);

wxBEGIN_EVENT_TABLE(qwxKnob, qwxControl)
    EVT_TIMER(ID_KNOB_TIMER, qwxKnob::OnTimerUpdate)
wxEND_EVENT_TABLE()

qwxKnob::qwxKnob() : m_timer(this, ID_KNOB_TIMER) { knobReset(); }

qwxKnob::qwxKnob(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style, const wxValidator& validator, const wxString& name)
    : qwxControl(parent, id, pos, size, style, validator, name), m_timer(this, ID_KNOB_TIMER) {
    knobReset();
}

qwxKnob::~qwxKnob() { m_timer.Stop(); }

void qwxKnob::knobReset() {
    m_iLastInteger = 0x0FFFFFFF;
    m_fVelocity = 0.0f;
    m_bDefaultPending = false;
    m_sValuePrintf = "%.02f %s";
}

bool qwxKnob::OnLoadBitmaps() {
    if (m_pBack || m_pRotate || m_pOverlay || m_pRotateShadow) return false;
    auto path = [this](const char* name) {
        return wxString::Format("%s/%s/%s_%d.png", g_resourceDirectory, m_sBitmapPath, name, m_iType);
    };
    m_pHandleMin = loadOwn(path("knob_handle_min"));
    m_pHandleMax = loadOwn(path("knob_handle_max"));
    m_pBack = loadOwn(path("knob_back"));
    m_pRotate = loadOwn(path("knob_rotate"));
    m_pOverlay = loadOwn(path("knob_overlay"));
    m_pRotateShadow = loadOwn(path("knob_rotateshadow"));
    // The shadow and the handles are optional, so their absence is not reported.
    if (!m_pBack || !m_pRotate || !m_pOverlay)
        qwxMessage(wxOK | wxICON_ERROR, "Missing knob bitmaps for id %d", m_iType);
    if (m_pRotate) {
        m_iWidth = m_pRotate->width / 2;
        m_iHeight = m_pRotate->height / 2;
    }
    // Without a turning face the knob keeps the size its window has and shows its back.
    return true;
}

void qwxKnob::OnApplyHSLOnBitmaps() {
    if (!m_pRotate || !m_pOverlay) return;
    m_pRotate->modulateHSL(m_fHue, m_fSaturation, 0.0f, m_fLightness + 1.0f);
    m_pOverlay->modulateHSL(m_fHue, m_fSaturation, 0.0f, 1.0f);
}

bool qwxKnob::OnDoComposeBitmap() {
    if (m_pBack && m_fOpacity == 1.0f) m_pBitmap->normal(m_pBack, 0, 0, 1.0f);
    float c;
    // Rounds to the nearest whole number with halves going down: 2.6 gives 3, 2.5 gives 2.
    // OnLUpControl leaves the value at n + 0.5, which has to show as n.
    if (m_bIntegerLocked)
        c = getValueCoeff(static_cast<float>(std::ceil(double(m_fValue) - 0.5)));
    else
        c = getValueCoeff();
    const float theta = getRadianFromCoeff(c);
    if (m_pRotate && m_pOverlay)
        m_pBitmap->BlitRotatedOverlayBackground(m_pRotate, m_pOverlay, m_pRotateShadow,
                                                3.926875f - theta, m_fOpacity);
    if (m_pHandleMin && m_pHandleMax) {
        const float w = float(m_iWidth);
        const float r = 0.65f * w * 0.5f;
        // The handle's centre runs on a circle: width 64 gives radius 20.8 around (32, 32), so
        // theta 0 puts it at (52.8, 32). The sine is subtracted because y grows downwards.
        const float hx = 0.5f * w + r * std::cos(theta);
        const float hy = 0.5f * w - r * std::sin(theta);
        const float p = qwxTaperPosition(m_fLog, c);
        drawLayeredBitmaps(m_pBitmap, m_pHandleMax, m_pHandleMin,
                           int(hx - float(m_pHandleMin->width / 2)),
                           int(hy - float(m_pHandleMin->height / 2)), m_pHandleMin->width,
                           m_pHandleMin->height, p, m_fOpacity);
    }
    return true;
}

void qwxKnob::OnLDownControl(wxMouseEvent& event) {
    // Screen coordinates, as the timer's ticks use them. Setting them here makes the first tick
    // count only the movement since the press.
    m_iLastScreenY = ClientToScreen(event.GetPosition()).y;
    if (!m_timer.IsRunning()) m_timer.Start(g_iTimerUpdateMs);
}

void qwxKnob::OnLUpControl(wxMouseEvent&) {
    if (m_bIntegerLocked && m_iLastInteger != 0x0FFFFFFF) {
        // Half a step above the integer, so a small conversion error cannot truncate to the number
        // below.
        setValue(float(m_iLastInteger) + 0.5f);
        refreshControl(false);
    }
}

void qwxKnob::OnDoubleClickControl(wxMouseEvent&) {
    if (!hasDefault()) return;
    m_fPendingDefault = m_fDefault;
    m_bDefaultPending = true;
    if (!m_timer.IsRunning()) m_timer.Start(g_iTimerUpdateMs);
}

void qwxKnob::OnTimerUpdate(wxTimerEvent&) {
    wxMouseEvent e;
    const wxPoint mouse = wxGetMousePosition();
    e.SetPosition(mouse);
    OnPseudoMouseMoveControl(e);
    // Checked after the step, which may have used up the last speed or finished the glide. A held
    // button keeps the timer running even while the mouse rests.
    if (!m_bLeftDown && !m_bDefaultPending && std::fabs(m_fVelocity) < 0.001f) {
        m_fVelocity = 0.0f;
        m_timer.Stop();
    }
}

void qwxKnob::OnPseudoMouseMoveControl(wxMouseEvent& e) {
    const bool il = m_bIntegerLocked;
    const float W = m_fMovementWeight;
    const int dy = m_iLastScreenY - e.GetY();
    m_iLastScreenY = e.GetY();
    // 100 pixels are the whole travel; divided, so 20 pixels are exactly a fifth.
    float d = float(dy) / 100.0f;
    // Scales the travel so that 20 pixels make one whole number: for a range of 4, 0.2 * 5 / 4 =
    // 0.25.
    if (il) d = d * 5.0f / std::max(1.0f, std::fabs(getUpperBound() - m_fMin));
    if (!m_bLeftDown) d = 0.0f;
    // W trades directness for inertia. With W 1 a tick keeps 0.9 of the speed and adds 0.1 of the
    // movement; with W 0.5 it keeps 0.45 and adds 0.6. After release the speed is damped twice per
    // tick.
    const float h = 0.9f * W;
    float carried = m_fVelocity * h;
    if (!m_bLeftDown && !m_bDefaultPending) carried *= h;
    m_fVelocity = il ? d : carried + (1.1f - W) * d;
    float p = qwxTaperPosition(m_fLog, getValueCoeff());
    float step = m_fVelocity;
    if (m_bDefaultPending) {
        // Each tick covers 0.4 of the remaining way, so 0.5 shrinks to 0.3 and then 0.18. Below
        // 0.005, or in integer mode, the rest is taken in one step.
        const float delta = qwxTaperPosition(m_fLog, getValueCoeff(m_fPendingDefault)) - p;
        if (il || std::fabs(delta) < 0.005f) {
            step = delta;
            m_bDefaultPending = false;
        } else {
            step = 0.4f * delta;
        }
        m_fVelocity = step;
    }
    p += step;
    if (il) m_fVelocity = 0.0f;
    float c = p;
    if (m_fLog >= 0.0f) c = std::max(0.0f, std::min(1.0f, qwxTaperCoeff(m_fLog, p)));
    if (m_bReversed) c = 1.0f - c;
    const float value = getValueFromCoeff(c);
    setValue(value);
    refreshControl(false);
    if (il) {
        // Remembered for OnLUpControl too, which snaps to the last number reported.
        const int reported = qwxTruncToInt(getValue());
        if (reported == m_iLastInteger) return;
        m_iLastInteger = reported;
    }
    if (GetParent()) {
        wxScrollEvent ev = makeScrollEvent(value);
        GetParent()->GetEventHandler()->AddPendingEvent(ev);
    }
}

// The event's position is cut to an int; the knob goes along as event object, so a handler can
// read the full value from it.
wxScrollEvent qwxKnob::makeScrollEvent(float value) {
    wxScrollEvent ev(wxEVT_SCROLL_THUMBTRACK, GetId(), qwxTruncToInt(value), 0);
    ev.SetEventObject(this);
    return ev;
}

void qwxKnob::OnFireDefaultEvent() {
    if (!GetParent()) return;
    wxScrollEvent ev = makeScrollEvent(m_fValue);
    GetParent()->GetEventHandler()->ProcessEvent(ev);
}

/*
 * Keeps one pressed flag for mouse presses and calls from code, and draws the picture that belongs
 * to it. Apart from reset, the code here changes the flag in setState, which also writes the bound
 * variable and asks for a redraw; unpressGroup then lets a newly pressed button release its group.
 * The plain button reloads and recolours its pictures at each compose. The perspective button
 * keeps quarter-size faces and lays one over a film-strip frame chosen by its horizontal position.
 */
#include "qwxControl/qwxPushButton.h"

#include <algorithm>
#include <cmath>

#include <wx/filename.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"

wxIMPLEMENT_DYNAMIC_CLASS(qwxPushButton, qwxControl);
wxIMPLEMENT_DYNAMIC_CLASS(qwxPerspectiveButton, qwxPushButton);

qwxPushButton::qwxPushButton() { reset(); }

qwxPushButton::qwxPushButton(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
    : qwxControl(parent, id, pos, size, style, validator, name) {
    reset();
}

qwxPushButton::~qwxPushButton() { OnUnloadBitmaps(); }

void qwxPushButton::reset() {
    m_pBitmapOn = m_pBitmapOff = nullptr;
    m_iGroup = 0;
    m_bPressed = false;
    m_bSticky = true;
    m_bHoveringSquare = false;
    m_bSquareSuppressed = false;
    m_pbAutoVariable = nullptr;
}

void qwxPushButton::setState(bool state) {
    m_bPressed = state;
    if (m_pbAutoVariable) *m_pbAutoVariable = state;
    refreshControl(true);
}

void qwxPushButton::OnLDownControl(wxMouseEvent&) {
    // A sticky button toggles, so pressing the held button of a group releases it and leaves the
    // group with none pressed.
    setState(m_bSticky ? !m_bPressed : true);
    if (GetParent()) {
        wxCommandEvent ev(wxEVT_COMMAND_BUTTON_CLICKED, GetId());
        // Queued, not processed here, so the parent's handler runs after unpressGroup has settled
        // the group.
        GetParent()->GetEventHandler()->AddPendingEvent(ev);
    }
    unpressGroup();
    if (!m_bSticky) simulateButtonUp(m_iButtonUpDelayMs);
}

void qwxPushButton::OnLUpControl(wxMouseEvent&) {
    if (m_bSticky) return;
    setState(false);
    unpressGroup();
}

void qwxPushButton::unpressGroup() {
    if (m_iGroup <= 0 || !m_bPressed || !GetParent()) return;
    const wxWindowList children = GetParent()->GetChildren();
    for (wxWindow* w : children) {
        if (!w) break;
        if (w == this) continue;
        qwxPushButton* b = dynamic_cast<qwxPushButton*>(w);
        if (!b || b->m_iGroup != m_iGroup || !b->m_bPressed) continue;
        b->setState(false);
        b->unpressGroup();
    }
}

// A momentary button can only be released this way, since both arguments are forced to false. With
// click the change goes through the mouse handlers instead of setState.
void qwxPushButton::press(bool state, bool click) {
    if (!m_bSticky) state = click = false;
    if (state == m_bPressed) return;
    if (click) {
        wxMouseEvent empty(wxEVT_NULL);
        OnLDown(empty);
        OnLUp(empty);
        return;
    }
    setState(state);
    unpressGroup();
}

// The variable's value is taken over once, here; afterwards the button writes to it, so it must
// stay alive while bound. A momentary button ignores the initial value.
void qwxPushButton::setAutoVariable(bool* variable) {
    m_pbAutoVariable = variable;
    if (!variable) return;
    const bool v = m_bSticky ? *variable : false;
    if (v != m_bPressed) {
        setState(v);
        unpressGroup();
    }
}

void qwxPushButton::OnMouseMoveControl(wxMouseEvent&) {
    if (m_bHoveringSquare) Refresh(true);
}

void qwxPushButton::OnMouseLeaveControl(wxMouseEvent& event) { OnMouseMoveControl(event); }

void qwxPushButton::OnLostFocusControl(wxFocusEvent&) {
    if (!m_bHoveringSquare) return;
    // Holds the frame back for one blit only, because OnAfterBlit clears the mark every time.
    m_bSquareSuppressed = true;
    Refresh(true);
}

void qwxPushButton::OnAfterBlit(wxDC& dc) {
    if (m_bHoveringSquare && !m_bSquareSuppressed && IsEnabled() && isPointerOverFace())
        blitWithDottedFrame(dc);
    m_bSquareSuppressed = false;
}

void qwxPushButton::OnDoubleClickControl(wxMouseEvent& event) {
    // The second click of a double click is a press like the first. GTK also
    // delivers that press as a left-down before the double click: then it has
    // been handled already.
    if (m_bLeftDown) return;
    OnLDown(event);
}

bool qwxPushButton::OnLoadBitmaps() {
    if (m_pBitmapOn || m_pBitmapOff) return false;
    // A path of "skin" with type 3 gives skin/pushbutton_on_3.png under the resource directory;
    // the path "@" stands for that directory itself.
    wxString prefix = m_sBitmapPath + "/";
    if (prefix == "@/") prefix.clear();
    const wxString on =
        wxString::Format("%s/%spushbutton_on_%d.png", g_resourceDirectory, prefix, m_iType);
    const wxString off =
        wxString::Format("%s/%spushbutton_off_%d.png", g_resourceDirectory, prefix, m_iType);
    if (wxFileName::FileExists(on)) m_pBitmapOn = new qwxBitmap(on, wxBITMAP_TYPE_ANY);
    if (wxFileName::FileExists(off)) m_pBitmapOff = new qwxBitmap(off, wxBITMAP_TYPE_ANY);
    if (m_pBitmapOff && !m_pBitmapOn) {
        // Detached first because loadPairFromTemplate deletes both members before it draws the
        // template into the new pair.
        qwxBitmap* tmpl = m_pBitmapOff;
        m_pBitmapOff = nullptr;
        loadPairFromTemplate(tmpl);
        delete tmpl;
    }
    if (m_pBitmapOn && m_pBitmapOff) {
        m_iWidth = m_pBitmapOn->width;
        m_iHeight = m_pBitmapOn->height;
        return true;
    }
    // Reached when there is no off picture or the template was unusable; the 1 x 1 pictures keep
    // both pointers valid for composing.
    delete m_pBitmapOn;
    delete m_pBitmapOff;
    m_pBitmapOn = new qwxBitmap(1, 1);
    m_pBitmapOff = new qwxBitmap(1, 1);
    m_iWidth = m_iHeight = 1;
    return true;
}

// The shadow lies at 2,2 in both pictures while the face moves from 0,0 (off) to 1,1 (on), so a
// press seems to push the face towards its shadow.
void qwxPushButton::loadPairFromTemplate(qwxBitmap* picture) {
    if (!picture || !picture->usable()) return;
    const int w = picture->width, h = picture->height;
    qwxBitmap shadow(w, h);
    shadow.replicateBlured(picture, 2);
    shadow.set(wxColour(0, 0, 0), false);
    shadow.opacity(0.25f);
    delete m_pBitmapOff;
    delete m_pBitmapOn;
    m_pBitmapOff = new qwxBitmap(w, h);
    m_pBitmapOff->zeroAndTransparent();
    m_pBitmapOff->normal(&shadow, 2, 2, 1.0f);
    m_pBitmapOff->normal(picture, 0, 0, 1.0f);
    m_pBitmapOn = new qwxBitmap(w, h);
    m_pBitmapOn->zeroAndTransparent();
    m_pBitmapOn->normal(&shadow, 2, 2, 1.0f);
    m_pBitmapOn->normal(picture, 1, 1, 1.0f);
}

bool qwxPushButton::OnUnloadBitmaps() {
    delete m_pBitmapOn;
    delete m_pBitmapOff;
    m_pBitmapOn = m_pBitmapOff = nullptr;
    return true;
}

void qwxPushButton::OnApplyHSLOnBitmaps() {
    if (!m_pBitmapOn || !m_pBitmapOff) return;
    m_pBitmapOn->modulateHSL(m_fHue, m_fSaturation, m_fLightness, 1.0f);
    m_pBitmapOff->modulateHSL(m_fHue, m_fSaturation, m_fLightness, 1.0f);
}

bool qwxPushButton::OnDoComposeBitmap() {
    // The colour change alters the loaded pictures themselves, so they are read afresh each time;
    // otherwise every compose would add the shift once more.
    OnUnloadBitmaps();
    OnLoadBitmaps();
    OnApplyHSLOnBitmaps();
    m_pBitmap->normal(m_bPressed ? m_pBitmapOn : m_pBitmapOff, 0, 0, m_fOpacity);
    return true;
}

void qwxPushButton::OnFireDefaultEvent() {
    if (!GetParent()) return;
    wxCommandEvent ev(wxEVT_COMMAND_BUTTON_CLICKED, GetId());
    GetParent()->GetEventHandler()->ProcessEvent(ev);
}

// ---------------------------------------------------------------- perspective button

qwxPerspectiveButton::qwxPerspectiveButton() {}

qwxPerspectiveButton::qwxPerspectiveButton(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style,
                                           const wxValidator& validator, const wxString& name)
    : qwxPushButton(parent, id, pos, size, style, validator, name) {}

qwxPerspectiveButton::~qwxPerspectiveButton() {
    m_pReducedOn.reset();
    m_pReducedOff.reset();
    // The strip came from qwxLoadBitmap and goes back through its counterpart, not delete; the
    // base destructor frees the on and off pictures.
    qwxUnloadBitmap(m_pFilmStrip);
    m_pFilmStrip = nullptr;
}

bool qwxPerspectiveButton::OnLoadBitmaps() {
    if (m_pBitmapOn || m_pBitmapOff) return false;
    const wxString on = wxString::Format("%s/%s/perspectivebutton_on_%d.png", g_resourceDirectory,
                                         m_sBitmapPath, m_iType);
    const wxString off = wxString::Format("%s/%s/perspectivebutton_off_%d.png",
                                          g_resourceDirectory, m_sBitmapPath, m_iType);
    const bool hasOn = wxFileName::FileExists(on), hasOff = wxFileName::FileExists(off);
    if (hasOn || hasOff) {
        // One file can serve for both states, but it is loaded twice so that each member owns a
        // bitmap to delete. The button is a quarter of the picture: 200 x 80 gives 50 x 20.
        m_pBitmapOn = new qwxBitmap(hasOn ? on : off, wxBITMAP_TYPE_ANY);
        m_pBitmapOff = new qwxBitmap(hasOff ? off : on, wxBITMAP_TYPE_ANY);
        m_iWidth = m_pBitmapOn->width / 4;
        m_iHeight = m_pBitmapOn->height / 4;
        if (m_iWidth > 0 && m_iHeight > 0) return true;
        TKLLOG(TKL_LOG_WARNING, "Perspective button pictures of type %d are smaller than 4 x 4",
               m_iType);
        delete m_pBitmapOn;
        delete m_pBitmapOff;
    }
    m_pBitmapOn = new qwxBitmap(1, 1);
    m_pBitmapOff = new qwxBitmap(1, 1);
    m_iWidth = m_iHeight = 1;
    return true;
}

float qwxPerspectiveButton::positionShare() const {
    const int pw = parentWidth();
    if (pw <= 0) return 0.0f;
    return float(GetPosition().x) / float(pw);
}

// The strip is a column of square pictures, the released half above the pressed half. A strip of
// 64 x 1280 holds 20, so half is 10; at a share of 0.25, pos is 2.25 and pictures 2 and 3 are
// mixed with weight 0.75, or 12 and 13 when pressed. The clamps keep a button that lies partly
// outside its parent within its own half.
void qwxPerspectiveButton::computeFrame(qwxBitmap* strip, qwxBitmap* target, float opacity,
                                        bool released) {
    if (!strip || !target || !strip->usable()) return;
    const int c = strip->width;
    if (c <= 0) return;
    const int half = (strip->height / c) / 2;
    if (half < 1) return;  // fewer than two pictures: no body
    const float pos = float(half - 1) * positionShare();
    const int i = int(std::floor(pos));
    const float weight = 1.0f - (pos - float(i));
    int a = std::max(0, std::min(half - 1, i));
    int b = std::max(0, std::min(half - 1, a + 1));
    if (!released) {
        a += half;
        b += half;
    }
    target->normal3(strip, strip, weight, 0, 0, c, c, 0, a * c, 0, b * c, opacity);
}

// Halves the picture twice, so a shift given in full-size pixels counts a quarter in the result.
// An empty answer makes the caller draw no face.
boost::shared_ptr<qwxBitmap> qwxPerspectiveButton::reduce(qwxBitmap* picture, int shift) {
    boost::shared_ptr<qwxBitmap> out;
    if (!picture || !picture->usable() || picture->width <= 4) return out;
    const int w = picture->width, h = picture->height;
    qwxBitmap shifted(w, h);
    shifted.normal(picture, shift, 0, 1.0f);
    qwxBitmap half(w / 2, h / 2);
    half.replicateFromLarger(&shifted);
    out.reset(new qwxBitmap(w / 4, h / 4));
    if (!out->replicateFromLarger(&half)) out.reset();
    return out;
}

bool qwxPerspectiveButton::OnDoComposeBitmap() {
    if (!m_pFilmStrip && m_iShapeID != -1) {
        const wxString path = wxString::Format("%s/%s/filmstrip_%d.png", g_resourceDirectory,
                                               m_sBitmapPath, m_iShapeID);
        if (wxFileName::FileExists(path)) m_pFilmStrip = qwxLoadBitmap(path);
    }
    if (!m_pReducedOn && m_pBitmapOn && m_pBitmapOn->width > 4) {
        // The on face slides against the button's position: with a width of 50, d is 30 and the
        // shift runs from 15 at the parent's left edge through 0 in the middle to -15 at the
        // right.
        const float d = float(m_iWidth) * 6.0f / 10.0f;
        const int shift = int(-(positionShare() - 0.5f) * d);
        m_pReducedOn = reduce(m_pBitmapOn, shift);
    }
    if (!m_pReducedOff && m_pBitmapOff && m_pBitmapOff->width > 4)
        m_pReducedOff = reduce(m_pBitmapOff, 0);
    if (m_pFilmStrip) computeFrame(m_pFilmStrip, m_pBitmap.get(), m_fOpacity, !m_bPressed);
    boost::shared_ptr<qwxBitmap> face = m_bPressed ? m_pReducedOn : m_pReducedOff;
    if (face) m_pBitmap->normal(face, 0, 0, m_fOpacity);
    return true;
}

/*
 * Shows a VST plug-in's user interface in a dialog. If the plug-in has an editor of its own,
 * openEditor passes it the X11 id of the dialog's window; if it has none, or no such window can be
 * had, buildSliders makes a slider for each parameter. Afterwards a timer feeds the editor idle
 * calls, or OnSlider carries slider moves to the plug-in. effect is the shared switch:
 * unprepareGUI closes the editor and sets it to null, after which the timer and slider handlers do
 * nothing.
 */
#include "qwxVSThost/qwxVSTEditorProxy.h"

#include <cstring>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <wx/sizer.h>

#include "platform/qwxWindowServices.h"
#include "qwxControl/qwxSlider.h"
#include "qwxMessage/qwxLog.h"
#include "qwxVSThost/qwxVSThost.h"

namespace {

const long kDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
const long kSliderStyle = wxBORDER_NONE;
const int kSliderSkinType = 2;

// The plug-in's display text printed literally by a slider's value format.
wxString literalFormat(const wxString& text) {
    wxString f = text;
    // "50%" becomes "50%%", which prints as "50%" again; a bare percent sign would be taken as the
    // start of a conversion.
    f.Replace("%", "%%");
    return f;
}

// The X11 window of the dialog's client area, realised and made native; 0 on
// another windowing system.
unsigned long nativeClientWindow(wxWindow* w) {
#ifdef GDK_WINDOWING_X11
    GtkWidget* widget = w->GetHandle();
    // On a Wayland display, for example, there is no X11 id to give, and the caller falls back to
    // sliders.
    if (!widget || !GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget))) return 0;
    // A GTK widget has no GdkWindow until it is realized, so this must come before the window is
    // asked for.
    gtk_widget_realize(widget);
    GdkWindow* client = w->GTKGetDrawingWindow();
    if (!client) client = gtk_widget_get_window(widget);
    // GDK may keep a window purely on the client side, without an X11 counterpart; this call gives
    // it one.
    if (!client || !gdk_window_ensure_native(client)) return 0;
    const unsigned long xid = gdk_x11_window_get_xid(client);
    // The plug-in talks to the server on a connection of its own: the window must
    // exist there before its id is handed over.
    gdk_display_sync(gdk_window_get_display(client));
    return xid;
#else
    (void)w;
    return 0;
#endif
}

}  // namespace

// Scroll events are command events and travel up from the sliders to the dialog. wxID_ANY accepts
// them from any slider, and OnSlider finds the right one by its id.
wxBEGIN_EVENT_TABLE(qwxVSTEditorProxy, wxDialog)
    EVT_CLOSE(qwxVSTEditorProxy::OnClose)
    EVT_TIMER(QWX_VST_IDLE_TIMER_ID, qwxVSTEditorProxy::OnTimerIdle)
    EVT_COMMAND_SCROLL_THUMBTRACK(wxID_ANY, qwxVSTEditorProxy::OnSlider)
    EVT_ENTER_WINDOW(qwxVSTEditorProxy::OnMouse)
    EVT_MOTION(qwxVSTEditorProxy::OnMouse)
    EVT_LEAVE_WINDOW(qwxVSTEditorProxy::OnMouse)
    EVT_LEFT_DOWN(qwxVSTEditorProxy::OnMouse)
    EVT_LEFT_UP(qwxVSTEditorProxy::OnMouse)
    EVT_LEFT_DCLICK(qwxVSTEditorProxy::OnMouse)
    EVT_RIGHT_DOWN(qwxVSTEditorProxy::OnMouse)
    EVT_MOUSEWHEEL(qwxVSTEditorProxy::OnMouse)
wxEND_EVENT_TABLE()

qwxVSTEditorProxy::qwxVSTEditorProxy(wxWindow* parent, qwxVSTEditorProxy** slot, AEffect* plugin,
                                     qwxVSThost* owner)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, kDialogStyle, "dialog") {
    if (g_bOldStyleVSThostMouseProcessing) {
        TKLLOG(TKL_LOG_VERBOSE, "VST host is using old style mouse processing");
    } else {
        TKLLOG(TKL_LOG_VERBOSE, "VST host is using new style mouse processing");
        beginIgnoreMouseProcessing(this);
        // Remembered so that the destructor ends the ignoring exactly when it was begun, even if
        // the global setting has changed since.
        ignoringMouse = true;
    }
    host = owner;
    effect = plugin;
    ownerSlot = slot;
    if (ownerSlot) *ownerSlot = this;
    hasEditor = effect && (effect->flags & effFlagsHasEditor);
    if (hasEditor) openEditor();
    // Not an else branch: openEditor clears hasEditor when it gets no X11 window, and the sliders
    // must then be built after all.
    if (!hasEditor) buildSliders();
    SetTitle(host ? host->pluginName : wxString());
    idleTimer = new wxTimer(this, QWX_VST_IDLE_TIMER_ID);
    idleTimer->Start(QWX_VST_IDLE_MS, wxTIMER_CONTINUOUS);
}

void qwxVSTEditorProxy::openEditor() {
    TKLLOG(TKL_LOG_STATUS, "Plugin has editor GUI");
    ERect* rect = nullptr;
    // The plug-in stores a pointer to its own rectangle in rect, so nothing is freed here. If it
    // leaves the pointer null, the dialog keeps its present size.
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    if (rect) {
        const int w = rect->right - rect->left, h = rect->bottom - rect->top;
        SetClientSize(w, h);
        TKLLOG(TKL_LOG_VERBOSE, "Size of VST editor is %d x %d", w, h);
    } else {
        TKLLOG(TKL_LOG_VERBOSE, "Unknown size of VST editor");
    }
    Show();
    xid = nativeClientWindow(this);
    if (!xid) {
        // Only an X11 window can take the plug-in's editor.
        TKLLOG(TKL_LOG_WARNING, "The plug-in's editor needs an X11 window; showing its parameters as sliders");
        // This also keeps the idle and close calls from reaching an editor that was never opened.
        hasEditor = false;
        return;
    }
    // The window id itself travels as the pointer value, not the address of a variable that holds
    // it.
    effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(xid)), 0.0f);
}

wxString qwxVSTEditorProxy::paramText(VstInt32 opcode, VstInt32 index) {
    char buf[QWX_VST_PARAM_TEXT];
    // Zeroed first, so a plug-in that writes nothing yields an empty text. The last byte is set to
    // zero after the call to make sure the string ends inside the buffer.
    std::memset(buf, 0, sizeof buf);
    effect->dispatcher(effect, opcode, index, 0, buf, 0.0f);
    buf[sizeof buf - 1] = 0;
    return wxString::FromAscii(buf);
}

void qwxVSTEditorProxy::buildSliders() {
    TKLLOG(TKL_LOG_STATUS, "Plugin lacks editor GUI. Creating simplified GUI");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // Without an effect the count is zero, the loop is skipped and paramText is not called.
    const int count = effect ? effect->numParams : 0;
    TKLLOG(TKL_LOG_TEXTDUMP, "Enumerating %d VST parameters", count);
    for (int i = 0; i < count; ++i) {
        vst_param_map m;
        m.index = i;
        m.label = paramText(effGetParamLabel, i);
        m.display = paramText(effGetParamDisplay, i);
        m.name = paramText(effGetParamName, i);
        TKLLOG(TKL_LOG_TEXTDUMP, "Enumerating VST parameter: %s, %s, %s", static_cast<const char*>(m.label.utf8_str()),
               static_cast<const char*>(m.display.utf8_str()), static_cast<const char*>(m.name.utf8_str()));
        // The callback may be null; the slider then starts at zero.
        m.value = effect->getParameter ? effect->getParameter(effect, i) : 0.0f;
        auto* s = new qwxSlider(this, wxID_ANY, wxDefaultPosition, wxSize(256, 16), kSliderStyle,
                                wxDefaultValidator, "control");
        s->m_fLog = -1.0f;
        s->setType(kSliderSkinType);
        s->setBitmapPath("skins");
        s->setVertical(false);
        s->setLabel(m.label);
        s->setMin(0.0f);
        // VST 2 parameters are normalized to the range 0 to 1, so slider values pass to and from
        // the plug-in unscaled.
        s->setMax(1.0f);
        // The plug-in's own text serves as the format, so the slider shows that text instead of
        // the raw number.
        s->setValuePrintf(literalFormat(m.display));
        s->setValue(m.value);
        sizer->Add(s, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
        // wxID_ANY made wxWidgets choose an id, which is known only now; OnSlider matches events
        // against it. The dialog owns the slider as its parent, and the map just points to it.
        m.controlId = s->GetId();
        m.control = s;
        paramSliders.push_back(m);
    }
    Layout();
    Fit();
    Show();
}

qwxVSTEditorProxy::~qwxVSTEditorProxy() {
    // The timer goes first, so no idle call can arrive during the rest of the teardown.
    if (idleTimer) {
        idleTimer->Stop();
        delete idleTimer;
        idleTimer = nullptr;
    }
    // Does nothing if Destroy has already run it; it matters when the dialog is deleted directly,
    // for example by its parent.
    unprepareGUI();
    if (ignoringMouse) endIgnoreMouseProcessing(this);
}

bool qwxVSTEditorProxy::Destroy() {
    // The plug-in's editor is closed while the window it lives in still exists.
    unprepareGUI();
    if (idleTimer) idleTimer->Stop();
    Hide();
    // Deleted at idle time, never inside one of its own handlers.
    return wxDialog::Destroy();
}

void qwxVSTEditorProxy::unprepareGUI() {
    if (!effect) return;
    if (hasEditor) effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    // The slot is cleared only if it still points here, so a newer dialog registered in it stays
    // registered.
    if (ownerSlot && *ownerSlot == this) *ownerSlot = nullptr;
    // Marks the teardown as done, which makes a second call harmless. The plug-in itself is not
    // closed here, just its editor.
    effect = nullptr;
}

void qwxVSTEditorProxy::OnClose(wxCloseEvent&) { Destroy(); }

void qwxVSTEditorProxy::OnTimerIdle(wxTimerEvent&) {
    // Editors rely on this regular call for their repainting and other periodic work; slider mode
    // has no use for it.
    if (effect && hasEditor) effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
}

void qwxVSTEditorProxy::OnSlider(wxScrollEvent& event) {
    if (!effect) return;
    for (vst_param_map& m : paramSliders) {
        if (m.controlId != event.GetId()) continue;
        const float v = m.control->getValue();
        m.value = v;
        // The value must be set before the text is asked for, because the plug-in formats its
        // current value. The slider then gets the new format first and its value again after it.
        if (effect->setParameter) effect->setParameter(effect, m.index, v);
        m.display = paramText(effGetParamDisplay, m.index);
        m.control->setValuePrintf(literalFormat(m.display));
        m.control->setValue(v);
        return;
    }
}

void qwxVSTEditorProxy::OnMouse(wxMouseEvent&) { TKLLOG(TKL_LOG_VERBOSE, "Some mouse event in VST Editor Proxy"); }

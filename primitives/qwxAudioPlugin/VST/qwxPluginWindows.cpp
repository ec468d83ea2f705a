#include "qwxAudioPlugin/VST/qwxPluginWindows.h"

#include "qwxAudioPlugin/VST/qwxDllApp.h"

#include <wx/panel.h>
#include <wx/stattext.h>

#include <algorithm>

// X11 after the toolkit: its macros (None, Status, Bool) clash with wx names.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

GdkDisplay* gdkDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? display : nullptr;
}

Display* xDisplay() {
    GdkDisplay* display = gdkDisplay();
    return display ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

// X errors from a window that vanished under us are expected, never fatal.
struct ErrorTrap {
    ErrorTrap() : display(gdkDisplay()) {
        if (display) gdk_x11_display_error_trap_push(display);
    }
    ~ErrorTrap() {
        if (display) gdk_x11_display_error_trap_pop_ignored(display);
    }
    int pop() {
        if (!display) return 1;
        GdkDisplay* d = display;
        display = nullptr;
        return gdk_x11_display_error_trap_pop(d);
    }
    GdkDisplay* display;
};

Window nativeWindowOf(const wxWindow* window) {
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !xDisplay()) return 0;
    if (!gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
    GdkWindow* own = gtk_widget_get_window(widget);
    return own && GDK_IS_X11_WINDOW(own) ? gdk_x11_window_get_xid(own) : 0;
}

bool windowExists(Window window, XWindowAttributes* attributes = nullptr) {
    Display* d = xDisplay();
    if (!d || !window) return false;
    XWindowAttributes local;
    ErrorTrap trap;
    const bool ok = XGetWindowAttributes(d, window, attributes ? attributes : &local) != 0;
    XSync(d, False);
    return trap.pop() == 0 && ok;
}

bool isViewable(Window window) {
    XWindowAttributes attributes;
    return windowExists(window, &attributes) && attributes.map_state == IsViewable;
}

// The host window's origin on the screen.
bool rootPosition(Window window, int& x, int& y) {
    Display* d = xDisplay();
    if (!windowExists(window)) return false;
    ErrorTrap trap;
    Window child = 0;
    const bool ok = XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child) != 0;
    return trap.pop() == 0 && ok;
}

// The ancestor of window that is a child of the root: the host's top-level window.
Window topLevelOf(Window window) {
    Display* d = xDisplay();
    if (!windowExists(window)) return 0;
    ErrorTrap trap;
    const Window root = DefaultRootWindow(d);
    Window current = window;
    for (int depth = 0; depth < 64; ++depth) {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, current, &rootReturn, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        current = parent;
    }
    return trap.pop() == 0 ? current : 0;
}

// The toolkit makes its window at 1x1 when asked for it before showing it,
// takes that as its size and does not resize it without a window manager's
// answer: our windows are placed and sized here, from the size asked for.
void placeWindow(Window own, int x, int y, const wxSize& size) {
    Display* d = xDisplay();
    if (!d || !own) return;
    ErrorTrap trap;
    XMoveResizeWindow(d, own, x, y, unsigned(std::max(1, size.GetWidth())), unsigned(std::max(1, size.GetHeight())));
    XSync(d, False);
}

// Puts our window inside the host's and announces it as an XEmbed client
// (protocol version 0, mapped).
bool embedInto(Window own, Window host) {
    Display* d = xDisplay();
    if (!d || !own || !windowExists(host)) return false;
    ErrorTrap trap;
    XReparentWindow(d, own, host, 0, 0);
    const Atom info = XInternAtom(d, "_XEMBED_INFO", False);
    const long data[2] = {0, 1};
    XChangeProperty(d, own, info, info, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data), 2);
    XSync(d, False);
    return trap.pop() == 0;
}

// Takes our window out of the host's before it is destroyed, so that nothing
// done to ours can reach the host's window tree.
void releaseFrom(Window own) {
    Display* d = xDisplay();
    if (!d || !own) return;
    ErrorTrap trap;
    XUnmapWindow(d, own);
    XReparentWindow(d, own, DefaultRootWindow(d), 0, 0);
    XSync(d, False);
}

// The host destroyed its window and ours with it, seen before the toolkit
// learns of it. The widget is hidden and unrealized now, while the toolkit
// still has its frame clock: once it counts the window as destroyed, a callback
// waiting for the next frame can no longer be cancelled cleanly, and it would
// destroy the widget under the wx window. The wx window is deleted when the
// host closes the editor.
GdkFilterReturn onOwnWindowEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
    const XEvent* event = static_cast<const XEvent*>(native);
    auto* window = static_cast<qwxMacTlwHook*>(data);
    if (event->type != DestroyNotify || window->m_bHostGone || window->m_bClosing ||
        event->xdestroywindow.window != window->m_ownWindow)
        return GDK_FILTER_CONTINUE;
    window->m_bHostGone = true;
    ErrorTrap trap;
    gtk_widget_hide(window->GetHandle());
    gtk_widget_unrealize(window->GetHandle());
    return GDK_FILTER_REMOVE;
}

void stopWatching(qwxMacTlwHook* window) {
    auto* own = static_cast<GdkWindow*>(window->m_pWatched);
    if (!own) return;
    gdk_window_remove_filter(own, onOwnWindowEvent, window);
    g_object_unref(own);
    window->m_pWatched = nullptr;
}

}  // namespace

// ---- Host-window wrapper.

wxBEGIN_EVENT_TABLE(qwxMacTlwHook, wxFrame)
    EVT_TIMER(QWX_IDLE_TIMER_ID, qwxMacTlwHook::OnTimerIdle)
    EVT_SET_FOCUS(qwxMacTlwHook::OnSetFocus)
    EVT_KILL_FOCUS(qwxMacTlwHook::OnKillFocus)
    EVT_CLOSE(qwxMacTlwHook::OnClose)
wxEND_EVENT_TABLE()

qwxMacTlwHook::qwxMacTlwHook(unsigned long hostWindow, const wxSize& size, bool stayOnTop, bool passCloseEvent) {
    Create(hostWindow, size, stayOnTop, passCloseEvent);
}

// Inside the host's window the stay-on-top style has no meaning: the window
// is layered with the host's by the window system.
bool qwxMacTlwHook::Create(unsigned long hostWindow, const wxSize& size, bool /*stayOnTop*/, bool passCloseEvent) {
    m_hostWindow = hostWindow;
    m_bPassCloseEvent = passCloseEvent;
    if (!wxFrame::Create(nullptr, wxID_ANY, wxEmptyString, wxPoint(0, 0), size,
                         wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxCLIP_CHILDREN, "qwxMacTlwHook for X11"))
        return false;
    SetClientSize(size);
    const Window own = nativeWindowOf(this);
    if (!embedInto(own, hostWindow)) return false;
    m_bEmbedded = true;
    m_ownWindow = own;
    if (GdkWindow* watched = gtk_widget_get_window(GetHandle())) {
        m_pWatched = g_object_ref(watched);
        gdk_window_add_filter(watched, onOwnWindowEvent, this);
    }
    placeWindow(own, 0, 0, size);
    Show(true);
    m_pIdleTimer = new wxTimer(this, QWX_IDLE_TIMER_ID);
    m_pIdleTimer->Start(QWX_IDLE_TIMER_MS);
    return true;
}

qwxMacTlwHook::~qwxMacTlwHook() {
    stopWatching(this);
    delete m_pIdleTimer;
    m_pIdleTimer = nullptr;
}

unsigned long qwxMacTlwHook::getNativeWindow() const {
    return nativeWindowOf(this);
}

void qwxMacTlwHook::OnTimerIdle(wxTimerEvent&) {
    if (m_bClosing || m_bHostGone) return;
    qwxPumpToolkit(10);
}

// The host owns the window's life: a close request is refused unless asked for.
void qwxMacTlwHook::OnClose(wxCloseEvent& event) {
    if (!m_bPassCloseEvent && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

void closeQwxTlwHook(qwxMacTlwHook* window) {
    if (!window) return;
    window->m_bClosing = true;
    stopWatching(window);
    delete window->m_pIdleTimer;
    window->m_pIdleTimer = nullptr;
    {
        // A host that destroyed its window first took ours with it.
        ErrorTrap trap;
        if (window->m_bEmbedded && !window->m_bHostGone) {
            window->Hide();
            releaseFrom(window->getNativeWindow());
        }
        delete window;
    }
    qwxPumpToolkit(10);
}

// ---- Overlay window.

wxBEGIN_EVENT_TABLE(qwxMacTLW, wxFrame)
    EVT_TIMER(QWX_IDLE_TIMER_ID, qwxMacTLW::OnTimerIdle)
    EVT_SET_FOCUS(qwxMacTLW::OnSetFocus)
    EVT_KILL_FOCUS(qwxMacTLW::OnKillFocus)
wxEND_EVENT_TABLE()

qwxMacTLW::qwxMacTLW(unsigned long hostWindow, const wxSize& size, bool stayOnTop, bool setGroupParent,
                     bool emulateMovement, float offsetX, float offsetY) {
    Create(hostWindow, size, stayOnTop, setGroupParent, emulateMovement, offsetX, offsetY);
}

bool qwxMacTLW::Create(unsigned long hostWindow, const wxSize& size, bool stayOnTop, bool setGroupParent,
                       bool emulateMovement, float offsetX, float offsetY) {
    m_parentWindow = hostWindow;
    m_bSetGroupParent = setGroupParent;
    m_bEmulateMovement = emulateMovement;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_bHostVisible = isViewable(hostWindow);
    int x = 0, y = 0;
    rootPosition(hostWindow, x, y);
    const wxPoint position(int(float(x) + offsetX), int(float(y) + offsetY));
    long style = wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxCLIP_CHILDREN;
    if (stayOnTop) style |= wxSTAY_ON_TOP;
    if (!wxFrame::Create(nullptr, wxID_ANY, "qwxMacTLW", position, size, style, "frame")) return false;
    m_size = size;
    if (m_bHostVisible) showOverHost();
    m_pIdleTimer = new wxTimer(this, QWX_IDLE_TIMER_ID);
    m_pIdleTimer->Start(QWX_IDLE_TIMER_MS);
    return true;
}

qwxMacTLW::~qwxMacTLW() {
    delete m_pIdleTimer;
    m_pIdleTimer = nullptr;
}

// Shown only once sized, and transient for the host's top-level window: the
// window manager keeps the two together (stacking, minimising) as one group.
void qwxMacTLW::showOverHost() {
    Show(true);
    Display* d = xDisplay();
    const Window own = nativeWindowOf(this);
    placeWindow(own, GetPosition().x, GetPosition().y, m_size);
    const Window top = topLevelOf(m_parentWindow);
    if (!d || !own || !top) return;
    ErrorTrap trap;
    XSetTransientForHint(d, own, top);
    XSync(d, False);
}

unsigned long qwxMacTLW::getNativeWindow() const {
    return nativeWindowOf(this);
}

// Creation offsets are not applied again once the frame follows the host.
bool qwxMacTLW::moveToParentPosition() {
    if (!m_bEmulateMovement) return true;
    int x = 0, y = 0;
    if (!rootPosition(m_parentWindow, x, y)) return true;
    if (GetPosition() != wxPoint(x, y)) {
        Move(x, y);
        placeWindow(nativeWindowOf(this), x, y, m_size);
    }
    return true;
}

// The host window's visibility is followed here as well: X11 sends its map
// state changes to the host, not to us.
void qwxMacTLW::OnTimerIdle(wxTimerEvent&) {
    if (m_bClosing) return;
    const bool visible = isViewable(m_parentWindow);
    if (visible != m_bHostVisible) {
        m_bHostVisible = visible;
        if (visible) showOverHost();
        else Show(false);
    }
    moveToParentPosition();
    qwxPumpToolkit(10);
}

void closeQwxTlw(qwxMacTLW* window) {
    if (!window) return;
    window->m_bClosing = true;
    delete window->m_pIdleTimer;
    window->m_pIdleTimer = nullptr;
    {
        ErrorTrap trap;
        window->Hide();
        delete window;
    }
    qwxPumpToolkit(50);
}

wxWindow* qwxMakeEditorPlaceholder(wxWindow* parent, const wxSize& size) {
    wxPanel* panel = new wxPanel(parent, wxID_ANY, wxPoint(0, 0), size, wxBORDER_NONE, "VorlanceEditorPlaceholder");
    panel->SetBackgroundColour(wxColour(0x2A, 0x2E, 0x36));
    wxStaticText* title = new wxStaticText(panel, wxID_ANY, "Vorlance", wxPoint(16, 12));
    title->SetForegroundColour(wxColour(0xE8, 0xC0, 0x60));
    return panel;
}

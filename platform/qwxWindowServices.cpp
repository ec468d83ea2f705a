/*
 * Keeps process-wide settings and one wxWidgets event filter that reads them as events arrive. The
 * setters only store values, so a new style or host window reaches top-level windows created
 * later, not those already open. On a creation event the filter adds the style and ties the window
 * to the host; on a mouse event it looks the target up in the ignore list. Nothing happens until
 * the filter is installed.
 */
#include "platform/qwxWindowServices.h"

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

long g_qwxTlwAlwaysStyle = 0;
unsigned long g_hostWindow = 0;
// Built on first use, so it is ready whenever a caller needs it. Entries are only compared, never
// dereferenced or owned; take a window off before it is destroyed, or a new one at the same
// address would match.
std::vector<wxWindow*>& ignoreList() {
    static std::vector<wxWindow*> list;
    return list;
}

bool isMouseEvent(wxEventType t) {
    return t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_UP || t == wxEVT_LEFT_DCLICK ||
           t == wxEVT_MIDDLE_DOWN || t == wxEVT_MIDDLE_UP || t == wxEVT_MIDDLE_DCLICK ||
           t == wxEVT_RIGHT_DOWN || t == wxEVT_RIGHT_UP || t == wxEVT_RIGHT_DCLICK ||
           t == wxEVT_MOTION || t == wxEVT_ENTER_WINDOW || t == wxEVT_LEAVE_WINDOW ||
           t == wxEVT_MOUSEWHEEL || t == wxEVT_AUX1_DOWN || t == wxEVT_AUX1_UP ||
           t == wxEVT_AUX2_DOWN || t == wxEVT_AUX2_UP;
}

// Keeps a realised top-level window in front of the host's window.
void makeTransientForHost(wxTopLevelWindow* tlw) {
    if (!g_hostWindow) return;
    GtkWidget* widget = tlw->GetHandle();
    GdkWindow* ours = widget ? gtk_widget_get_window(widget) : nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (!ours || !GDK_IS_X11_DISPLAY(display)) return;
    // Hands back a reference that we own, or null when the id names no existing window; the unref
    // below balances it.
    GdkWindow* host = gdk_x11_window_foreign_new_for_display(display, g_hostWindow);
    if (!host) return;
    gdk_window_set_transient_for(ours, host);
    g_object_unref(host);
}

class WindowServicesFilter : public wxEventFilter {
public:
    // Runs ahead of the handlers for each event, so the cheap type tests come before the casts and
    // the list search.
    int FilterEvent(wxEvent& event) override {
        const wxEventType t = event.GetEventType();
        if (t == wxEVT_CREATE) {
            wxTopLevelWindow* tlw = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
            if (tlw && g_qwxTlwAlwaysStyle) {
                const long style = tlw->GetWindowStyleFlag();
                if ((style | g_qwxTlwAlwaysStyle) != style)
                    tlw->SetWindowStyleFlag(style | g_qwxTlwAlwaysStyle);
                // Tests the global setting, not the window's own style: a window that asked for
                // wxSTAY_ON_TOP by itself is not tied to the host.
                if (g_qwxTlwAlwaysStyle & wxSTAY_ON_TOP) makeTransientForHost(tlw);
            }
        } else if (isMouseEvent(t) && !ignoreList().empty()) {
            wxWindow* w = dynamic_cast<wxWindow*>(event.GetEventObject());
            // The event counts as unhandled and no handler runs. The match is exact, so children
            // of a listed window are not covered.
            if (w && shouldIgnoreMouseProcessing(w)) return Event_Ignore;
        }
        return Event_Skip;
    }
};

}  // namespace

void qwxSetTlwAlwaysStyle(long style) { g_qwxTlwAlwaysStyle = style; }
long qwxGetTlwAlwaysStyle() { return g_qwxTlwAlwaysStyle; }
void qwxSetTlwHostWindow(unsigned long xid) { g_hostWindow = xid; }

bool g_bOldStyleVSThostMouseProcessing = false;

void beginIgnoreMouseProcessing(wxWindow* window) { ignoreList().push_back(window); }

// Removes one entry only: after two begin calls, one end call leaves the window ignored. An
// unlisted window changes nothing.
void endIgnoreMouseProcessing(wxWindow* window) {
    std::vector<wxWindow*>& list = ignoreList();
    auto it = std::find(list.begin(), list.end(), window);
    if (it != list.end()) list.erase(it);
}

bool shouldIgnoreMouseProcessing(wxWindow* window) {
    const std::vector<wxWindow*>& list = ignoreList();
    return std::find(list.begin(), list.end(), window) != list.end();
}

void qwxInstallWindowServices() {
    static WindowServicesFilter* filter = nullptr;
    if (filter) return;
    // wxWidgets keeps the bare pointer without owning it, so the filter is left alive for the
    // whole process.
    filter = new WindowServicesFilter;
    wxEvtHandler::AddFilter(filter);
}

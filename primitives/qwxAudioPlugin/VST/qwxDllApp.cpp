#include "qwxAudioPlugin/VST/qwxDllApp.h"

#include <dlfcn.h>
#include <gdk/gdk.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include "qwxMessage/qwxLog.h"

MyDllApp* g_pApp = nullptr;

bool MyDllApp::OnInit() {
    return true;
}

int MyDllApp::OnExit() {
    return 0;
}

wxAppConsole* wxCreateApp() {
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Vorlance");
    MyDllApp* app = new MyDllApp;
    // The process and its main loop are the host's: wxGTK installs no
    // process-wide handlers, so there is no embedded flag to set here.
    // Closing our last window must not end a main loop we never ran.
    app->SetExitOnFrameDelete(false);
    g_pApp = app;
    return app;
}

namespace {

struct RegisterAppFactory {
    RegisterAppFactory() { wxAppConsole::SetInitializerFunction(wxCreateApp); }
} s_registerAppFactory;

int s_users = 0;
bool s_started = false;
bool s_display = false;
bool s_pumping = false;
wxEventLoopBase* s_loop = nullptr;

}  // namespace

bool qwxAcquireToolkit() {
    if (!s_started) {
        if (const int foreign = qwxForeignGtkVersion()) {
            TKLLOG(TKL_LOG_WARNING, "The host runs GTK %d: the toolkit stays stopped", foreign);
            return false;
        }
        // Asked of the console base: wxTheApp casts to the GUI class, which a
        // console host's application object is not.
        if (wxAppConsole* host = wxAppConsole::GetInstance()) {
            // A wx host: its toolkit is running already.
            s_started = wxInitialize();
            s_display = s_started && host->IsGUI();
        } else {
            // Host windows come as X11 ids.
            gdk_set_allowed_backends("x11");
            {
                // Without a display the toolkit complains; the fallback below is the answer.
                wxLogNull quiet;
                s_started = s_display = wxInitialize();
            }
            if (!s_started) {
                // No display (a render server): the engine runs without windows.
                g_pApp = nullptr;
                wxAppConsole::SetInitializerFunction(nullptr);
                s_started = wxInitialize();
                s_display = false;
            }
        }
        TKLLOG(TKL_LOG_STATUS, "Toolkit started: %s, display: %s", s_started ? "Yes" : "No", s_display ? "Yes" : "No");
        if (!s_started) return false;
    }
    ++s_users;
    return true;
}

int qwxForeignGtkVersion() {
    // Asked of the loader only: nothing is loaded or started by asking.
    struct Foreign {
        const char* soname;
        int version;
    };
    static const Foreign foreign[] = {{"libgtk-x11-2.0.so.0", 2}, {"libgtk-4.so.1", 4}};
    for (const Foreign& f : foreign) {
        if (void* handle = dlopen(f.soname, RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(handle);
            return f.version;
        }
    }
    return 0;
}

void qwxReleaseToolkit() {
    if (s_users > 0) --s_users;
}

int qwxToolkitUsers() {
    return s_users;
}

bool qwxToolkitHasDisplay() {
    return s_display;
}

void qwxPumpToolkit(int maxEvents) {
    if (!s_display || s_pumping || !wxTheApp) return;
    s_pumping = true;
    // Pending() and Dispatch() ask the active loop; in a host nobody runs ours.
    if (!wxEventLoopBase::GetActive()) {
        if (!s_loop) s_loop = new wxEventLoop;
        wxEventLoopBase::SetActive(s_loop);
    }
    for (int i = 0; i < maxEvents && wxTheApp->Pending(); ++i) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase::GetActive() == s_loop) wxTheApp->ProcessIdle();
    s_pumping = false;
}

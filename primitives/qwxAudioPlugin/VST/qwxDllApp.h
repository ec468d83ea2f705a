// The toolkit inside a plug-in bundle: the embedded application object, the one
// start of the toolkit per process and the pumping of its pending events from
// the host's idle calls and the plug-in windows' timers.
#pragma once

#include <wx/app.h>

class MyDllApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
};

// Set when the first instance started the toolkit; null inside a host that is a wx program itself.
extern MyDllApp* g_pApp;

wxAppConsole* wxCreateApp();

// Starts the toolkit on first use and counts the instances that use it. The
// toolkit stays up for the life of the process (the bundle is never unloaded):
// releasing the last instance only drops the count.
bool qwxAcquireToolkit();
void qwxReleaseToolkit();
int qwxToolkitUsers();
// True when windows can be made (a display was found at start).
bool qwxToolkitHasDisplay();
// The GTK major version of the host process when it is not ours (2 in a GTK 2
// host, 4 in a GTK 4 host), else 0. Both in one process clash in the shared
// type system, so with a foreign one our toolkit must never start.
int qwxForeignGtkVersion();
// Dispatches up to maxEvents pending toolkit events and the toolkit's own
// queued events; nested calls (from inside a dispatched event) do nothing.
void qwxPumpToolkit(int maxEvents);

// Each bundle defines its own pair.
const char* getBundlePackageName();
const char* getBundleIdentifier();

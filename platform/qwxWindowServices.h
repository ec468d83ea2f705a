// Stands in for the Mac top-level window additions (an overlay tip window, an
// extra style for every top-level window, windows whose mouse events pass on).
// Here one process-wide event filter applies them to wxGTK windows as they appear.
#pragma once

class wxWindow;

// Style bits added to every top-level window created afterwards (replaces the
// earlier value). With wxSTAY_ON_TOP the windows keep above the host's and are
// made transient for the host window given below.
void qwxSetTlwAlwaysStyle(long style);
long qwxGetTlwAlwaysStyle();
// The host's X11 window that our stay-on-top windows stay in front of; 0 for none.
void qwxSetTlwHostWindow(unsigned long xid);

// Windows whose mouse events our toolkit handlers do not see (a hosted
// plug-in's own editor receives them). A window may be listed more than once.
void beginIgnoreMouseProcessing(wxWindow* window);
// True: a hosted plug-in's editor window is not put on that list (the older way
// of passing it mouse input). The engine sets it from the option "vst_host_old_style".
extern bool g_bOldStyleVSThostMouseProcessing;
void endIgnoreMouseProcessing(wxWindow* window);
bool shouldIgnoreMouseProcessing(wxWindow* window);

// Installs the event filter that carries both additions; later calls do nothing.
// GUI thread, after the toolkit has started.
void qwxInstallWindowServices();

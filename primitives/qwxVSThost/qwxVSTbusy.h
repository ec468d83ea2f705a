// The busy cursor while plug-ins load or the list is scanned; only where a GUI
// runs (the scan helper and window-free callers have none).
#pragma once

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/utils.h>

class qwxVSTBusyScope {
public:
    // Asked of the console base: wxTheApp casts to the GUI class, which a console
    // program's application object is not.
    qwxVSTBusyScope() : m_on(wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->IsGUI() && wxIsMainThread()) {
        if (m_on) wxBeginBusyCursor();
    }
    ~qwxVSTBusyScope() {
        if (m_on) wxEndBusyCursor();
    }
    qwxVSTBusyScope(const qwxVSTBusyScope&) = delete;
    qwxVSTBusyScope& operator=(const qwxVSTBusyScope&) = delete;

private:
    bool m_on;
};

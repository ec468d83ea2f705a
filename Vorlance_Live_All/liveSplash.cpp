/*
 * Wraps the global g_pQwxSplash so that start-up code can post lines without holding the window;
 * once the pointer is null, the line functions do nothing.
 */
#include "Vorlance_Live_All/liveSplash.h"

#include <wx/window.h>

#include "qwxEditor/qwxSplash.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

void qwxLiveSplashOpen(wxWindow* frame, const wxString& imagePath, int showParentAfterMs, int closeAfterMs) {
    // The window owns itself; g_pQwxSplash says whether it is still up.
    new qwxSplash(frame, imagePath, showParentAfterMs, closeAfterMs);
    // A null pointer right after construction means no splash came up, so the frame is shown below
    // without waiting.
    if (g_pQwxSplash) {
        qwxMessageBoxAllergy(g_pQwxSplash);
        return;
    }
    TKLLOG(TKL_LOG_WARNING, "No splash window (%s); showing the main window", (const char*)imagePath.utf8_str());
    if (frame) frame->Show(true);
}

bool qwxLiveSplashIsUp() { return g_pQwxSplash != nullptr; }

void qwxLiveSplashSay(const wxString& line) {
    if (g_pQwxSplash) g_pQwxSplash->saySomething(line);
}

void qwxLiveSplashReplace(const wxString& line) {
    if (g_pQwxSplash) g_pQwxSplash->replaceSomething(line);
}

#include "Vorlance_Live_All/liveSplash.h"

#include <wx/window.h>

#include "qwxMessage/qwxLog.h"

void qwxLiveSplashOpen(wxWindow* frame, const wxString& imagePath, int /*showParentAfterMs*/, int /*closeAfterMs*/) {
    TKLLOG(TKL_LOG_STATUS, "No splash window for %s; showing the main window", (const char*)imagePath.utf8_str());
    if (frame) frame->Show(true);
}

bool qwxLiveSplashIsUp() {
    return false;
}

void qwxLiveSplashSay(const wxString& line) {
    TKLLOG(TKL_LOG_VERBOSE, "Splash: %s", (const char*)line.utf8_str());
}

void qwxLiveSplashReplace(const wxString& line) {
    TKLLOG(TKL_LOG_VERBOSE, "Splash: %s", (const char*)line.utf8_str());
}

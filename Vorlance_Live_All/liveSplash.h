// The start-up window and its lines. The editor library's splash window drops in
// here; until it does, the lines go to the session log and the main window shows
// as soon as it is built.
#pragma once

#include <wx/string.h>

class wxWindow;

// Opens the splash over the main window, which it shows after showParentAfterMs.
void qwxLiveSplashOpen(wxWindow* frame, const wxString& imagePath, int showParentAfterMs, int closeAfterMs);
// Whether a splash window is up (lines are added only then).
bool qwxLiveSplashIsUp();
void qwxLiveSplashSay(const wxString& line);
void qwxLiveSplashReplace(const wxString& line);

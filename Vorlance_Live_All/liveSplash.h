// The start-up window and its lines: the editor library's splash window over
// the main window, removed by the first message box.
#pragma once

#include <wx/string.h>

class wxWindow;

// Opens the splash over the main window, which it shows after showParentAfterMs.
// Without its picture there is no splash and the main window shows at once.
void qwxLiveSplashOpen(wxWindow* frame, const wxString& imagePath, int showParentAfterMs, int closeAfterMs);
// Whether a splash window is up (lines are added only then).
bool qwxLiveSplashIsUp();
void qwxLiveSplashSay(const wxString& line);
void qwxLiveSplashReplace(const wxString& line);

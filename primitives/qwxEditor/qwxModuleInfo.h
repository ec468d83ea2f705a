// The module description file "<resource folder>/skins/<identifier>.ini": the
// title ("Module name") and the description ("Description") of a module, as
// the chooser and the snapshot show them.
#pragma once

#include <wx/string.h>

struct qwxModuleInfo {
    bool found = false;   // the file exists
    bool opened = false;  // and could be read
    wxString name;
    wxString description;
};

// Missing keys take the defaults; a missing or unreadable file leaves both empty.
qwxModuleInfo qwxReadModuleInfo(const wxString& moduleId, const wxString& defaultName,
                                const wxString& defaultDescription);

// Written-out signs "(R)", "(C)", "(TM)" (and the code-page 1252 trademark
// character) become the Unicode signs U+00AE, U+00A9 and U+2122.
void qwxPseudoAndWin2NativeRCTM(wxString& text);

/*
 * Reads a module's title and description from its ini file with the defaults its caller supplies,
 * and separately turns written-out trademark signs in a text into real Unicode ones.
 */
#include "qwxEditor/qwxModuleInfo.h"

#include <wx/filefn.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxTextFile/qwxTextFile.h"

qwxModuleInfo qwxReadModuleInfo(const wxString& moduleId, const wxString& defaultName,
                                const wxString& defaultDescription) {
    qwxModuleInfo info;
    const wxString path = wxString::Format("%s/skins/%s.ini", g_resourceDirectory, moduleId);
    if (!wxFileExists(path)) return info;
    // Set before the open is tried, so a file that exists but can't be read returns found true and
    // opened false, with both texts still empty.
    info.found = true;
    qwxTextFile file;
    if (!file.Open(path, wxConvUTF8)) {
        TKLLOG(TKL_LOG_ERROR, "Could not open %s", (const char*)path.utf8_str());
        return info;
    }
    info.opened = true;
    info.name = file.getFirstMatchingValue("Module name", defaultName);
    info.description = file.getFirstMatchingValue("Description", defaultDescription);
    return info;
}

void qwxPseudoAndWin2NativeRCTM(wxString& text) {
    text.Replace("(R)", wxString(wxUniChar(0x00AE)));
    text.Replace("(C)", wxString(wxUniChar(0x00A9)));
    text.Replace("(TM)", wxString(wxUniChar(0x2122)));
    // A code-page 1252 trademark byte read as Latin-1.
    text.Replace(wxString(wxUniChar(0x0099)), wxString(wxUniChar(0x2122)));
}

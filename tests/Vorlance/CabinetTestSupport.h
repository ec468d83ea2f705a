// What the impulse modules' tests share: a shared data folder holding the
// shipped impulses (or a copy to add files to), and the editor hooks that do
// what the editor does with a default-cabinet request.
#pragma once

#include <string>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "qwxAudioPlugin/qwxEditorHooks.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/TestSupport.h"

namespace cabtest {

inline wxString shippedData() { return wxString::FromUTF8(VLX_SOURCE_DIR "/data"); }

// While alive, the shared data folder is the shipped data/ folder.
struct ShippedFolder {
    ShippedFolder() : old(g_sharedDirectory) { g_sharedDirectory = shippedData(); }
    ~ShippedFolder() { g_sharedDirectory = old; }
    wxString old;
};

// A temporary shared data folder with impulses/ and reverbs/; files copied in on request.
struct ScratchFolder {
    ScratchFolder() : old(g_sharedDirectory) {
        g_sharedDirectory = wxString::FromUTF8(dir.path().c_str());
        wxMkdir(g_sharedDirectory + "/impulses");
        wxMkdir(g_sharedDirectory + "/reverbs");
    }
    ~ScratchFolder() { g_sharedDirectory = old; }
    // Copies a shipped file (relative to data/) to a path relative to the scratch folder.
    bool copy(const std::string& from, const std::string& to) {
        const wxString target = g_sharedDirectory + "/" + wxString::FromUTF8(to.c_str());
        wxFileName::Mkdir(wxFileName(target).GetPath(), 0755, wxPATH_MKDIR_FULL);
        return wxCopyFile(shippedData() + "/" + wxString::FromUTF8(from.c_str()), target);
    }
    std::string file(const std::string& name) const { return dir.file(name); }
    vlxtest::TempDir dir;
    wxString old;
};

}  // namespace cabtest

// The plug-in manager's files: the search paths "vst_paths.ini", the known
// plug-ins "vst_plugins.ini", the scan of the search paths and the lookups into
// the list. The window-free base the manager dialog derives from.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

// One known plug-in file.
struct VST_METAINFO {
    wxString name;
    wxString path;
    int32_t id = 0;
    bool enabled = false;
};

enum { QWX_VST_MAX_PATHS = 16, QWX_VST_LIST_VERSION = 2, QWX_VST_FIND_DEPTH = 16 };

// Appends every plug-in file (a regular file whose name ends with the extension)
// found below the root, descending every folder; answers the size of the list.
int findDirs(const wxString& root, wxArrayString& found, const wxString& extension);
// The decimal digits at the start of the text, wrapping in 32 bits.
int qwxOurAtol(const wxString& text);
// The sum over every path of position times signed byte, wrapping in 32 bits.
int32_t qwxVSTPathChecksum(const wxArrayString& paths);

class VSTpluginsguiBase {
public:
    VSTpluginsguiBase() = default;
    virtual ~VSTpluginsguiBase() = default;

    void loadPaths();
    void savePaths();
    void scanForPlugins();
    void savePluginListToDisk();
    void loadPluginListFromDisk();
    // The "Delete!" button: the file, the list and the checksum go.
    void deletePluginList();

    bool getMetaInfoFromPath(const wxString& path, VST_METAINFO& info) const;
    bool getMetaInfoFromID(int id, VST_METAINFO& info) const;
    bool getMetaInfoFromListIndex(int index, VST_METAINFO& info) const;
    wxString getPluginPathFromID(int id) const;

    static wxString pathsFileName();
    static wxString pluginsFileName();

    wxArrayString searchPaths;
    std::vector<VST_METAINFO> plugins;
    int32_t storedChecksum = 0;
    VST_METAINFO chosenPlugin;

protected:
    // The dialog shows whether the last scan found changes.
    virtual void setChangeLabel(const wxString& /*text*/) {}
    // The outdated-list message is shown only by a dialog that has a parent window.
    virtual bool hasParentWindow() const { return false; }
};

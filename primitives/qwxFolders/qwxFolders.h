// Process-wide installation folders: the folder of our own image, the shared data
// folder and the resource folder. Each is set once per process and never changes
// afterwards, so any thread may read it. None ends in a path separator.
#pragma once

#include <wx/string.h>

// Empty until set. Written once, by the set-up calls below; read-only for the rest
// of the system.
extern wxString g_binaryDirectory;
extern wxString g_binaryDirectorySame;
extern wxString g_sharedDirectory;
extern wxString g_resourceDirectory;
extern wxString g_userLocalData;

// setlocale(LC_ALL, "") once, so narrow texts (file names, UTF-32 record fields)
// carry the user's characters instead of failing to convert.
void qwxSetupProcessLocale();

// The folder holding our own image (shared object or executable); also sets
// g_binaryDirectorySame to the folder above it. Empty when the image is not found.
wxString qwxSetupBinaryRoot();
// The shared data folder; a missing folder is reported to the user on every call.
wxString qwxSetupSharedRoot(const wxString& product, const wxString& maker);
// The resource folder under the shared data folder; empty, changing nothing, while
// the shared data folder is not set.
wxString qwxSetupResourceRootShared(const wxString& subPath);
// The same under g_binaryDirectory + "/Contents/Resources".
wxString qwxSetupResourceRootLocal(const wxString& subPath);
// A folder under the user's own data folder.
wxString qwxDirectoryUserLocal(const wxString& subPath);

// Removes the last component of a path and the separator before it, in place.
void qwxShaveOffToSlash(wxString& path);

// The path rules themselves, without process state, given explicit inputs.
// envShared and envXdg are the values of VORLANCE_SHARED_DIR and XDG_DATA_HOME
// (empty when unset).
wxString qwxBuildSharedRoot(const wxString& envShared, const wxString& envXdg, const wxString& home,
                            const wxString& product, const wxString& maker);
wxString qwxBuildSubFolder(const wxString& base, const wxString& subPath);
wxString qwxBuildUserLocal(const wxString& envXdg, const wxString& home, const wxString& subPath);
void qwxBinaryFoldersFromImage(const wxString& imagePath, wxString& binary, wxString& same);
// The path of the image that holds this code, "" when the loader does not know it.
wxString qwxOwnImagePath();

// A shared data folder filled by the set-up script, as on a fresh machine: an
// empty home and data folder, then scripts/install-data.sh with this build's data.
#pragma once

#include <cstdlib>
#include <string>

#include "qwxFolders/qwxFolders.h"
#include "tests/support/TestSupport.h"

namespace setuptest {

inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The set-up's command line into folder, called from the folder from (when given).
inline std::string installCommand(const std::string& folder, const std::string& home, const std::string& from = "") {
    return (from.empty() ? "" : "cd " + quoted(from) + " && ") + "HOME=" + quoted(home) +
           " BUILD_DIR=" + quoted(VLX_BUILD_DIR) + " exec " +
           quoted(std::string(VLX_SOURCE_DIR) + "/scripts/install-data.sh") + " " + quoted(folder) +
           " >/dev/null 2>&1";
}

// Runs the set-up into folder; its wait status (0 when it succeeded).
inline int installData(const std::string& folder, const std::string& home, const std::string& from = "") {
    return std::system(installCommand(folder, home, from).c_str());
}

// The plug-in's set-up with what this build holds (--built) into folder, its data
// into the shared folder, called from the folder from; its wait status.
inline int installVst(const std::string& folder, const std::string& home, const std::string& shared,
                      const std::string& from) {
    const std::string command = "cd " + quoted(from) + " && HOME=" + quoted(home) +
                                " VORLANCE_SHARED_DIR=" + quoted(shared) + " BUILD_DIR=" + quoted(VLX_BUILD_DIR) +
                                " exec " + quoted(std::string(VLX_SOURCE_DIR) + "/scripts/install-vst.sh") +
                                " --built " + quoted(folder) + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

struct InstalledFolders {
    vlxtest::TempDir home{false};
    vlxtest::TempDir dir;
    int status = installData(dir.path(), home.path());
    InstalledFolders() {
        g_sharedDirectory = wxString::FromUTF8(dir.path().c_str());
        g_resourceDirectory = g_sharedDirectory;
    }
};

}  // namespace setuptest

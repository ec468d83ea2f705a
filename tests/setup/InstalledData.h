// A shared data folder filled by the set-up script, as on a fresh machine: an
// empty home and data folder, then scripts/install-data.sh with this build's data.
#pragma once

#include <cstdlib>
#include <string>

#include "qwxFolders/qwxFolders.h"
#include "tests/support/TestSupport.h"

namespace setuptest {

inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Runs the set-up into folder; its exit status.
inline int installData(const std::string& folder, const std::string& home) {
    const std::string command = "HOME=" + quoted(home) + " BUILD_DIR=" + quoted(VLX_BUILD_DIR) + " " +
                                quoted(std::string(VLX_SOURCE_DIR) + "/scripts/install-data.sh") + " " +
                                quoted(folder) + " >/dev/null 2>&1";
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

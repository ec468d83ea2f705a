// A new folder "<prefix>-XXXXXX" in the temporary folder ($TMPDIR, else /tmp), so
// that a run given a temporary folder of its own finds everything its tests left.
// Header only: the fuzz targets, which link no test support, use it too.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vlxtest {

// The folder's path; empty when it could not be made.
inline std::string makeTempFolder(const std::string& prefix) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}

}  // namespace vlxtest

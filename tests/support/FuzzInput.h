// Fuzz targets whose reader takes a path: each input is written to one scratch
// file of the process, inside a scratch folder of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/TempFolder.h"

namespace vlxtest {

// A new folder such as "$TMPDIR/vlx_fuzz_wave-XXXXXX", removed with its contents at exit.
inline std::string fuzzScratchFolder(const std::string& tag) {
    struct Folders {
        std::vector<std::string> made;
        ~Folders() {
            std::error_code ec;
            for (const std::string& f : made) std::filesystem::remove_all(f, ec);
        }
    };
    static Folders folders;
    const std::string made = makeTempFolder("vlx_fuzz_" + tag);
    if (made.empty()) return std::string("/tmp");
    folders.made.push_back(made);
    return made;
}

// Writes the input bytes to path; false when the file cannot be written.
inline bool writeFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace vlxtest

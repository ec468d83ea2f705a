// Fuzz targets whose reader reports through the toolkit's log: the toolkit started
// with its log off, and the one scratch file of the process, gone at exit.
#pragma once

#include <cstdio>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include "tests/support/FuzzInput.h"

namespace vlxtest {

// Once a process: the toolkit up, its log off.
inline void startQuietToolkit() {
    static wxInitializer init;
    static const bool quiet = [] {
        wxLog::EnableLogging(false);
        return true;
    }();
    (void)quiet;
}

struct FuzzScratchFile {
    FuzzScratchFile(const std::string& tag, const std::string& name) : path(fuzzScratchFolder(tag) + "/" + name) {
        wxLog::EnableLogging(false);
    }
    ~FuzzScratchFile() { std::remove(path.c_str()); }
    std::string path;
};

}  // namespace vlxtest

// The one scratch file of a fuzz target whose reader reports through the toolkit's
// log: logging is off, and the file goes at exit.
#pragma once

#include <cstdio>
#include <string>

#include <wx/log.h>

#include "tests/support/FuzzInput.h"

namespace vlxtest {

struct FuzzScratchFile {
    FuzzScratchFile(const std::string& tag, const std::string& name) : path(fuzzScratchFolder(tag) + "/" + name) {
        wxLog::EnableLogging(false);
    }
    ~FuzzScratchFile() { std::remove(path.c_str()); }
    std::string path;
};

}  // namespace vlxtest

// Any bytes as an exported program file.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>
#include <wx/log.h>

#include "tests/support/FuzzInput.h"
#include "qwxAudioPlugin/qwxPresetManager.h"

namespace {

struct Scratch {
    std::string path = vlxtest::fuzzScratchFolder("program") + "/input.Vlxprogram";
    Scratch() { wxLog::EnableLogging(false); }
    ~Scratch() { std::remove(path.c_str()); }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = scratch();
    if (!vlxtest::writeFuzzInput(s.path, data, size)) return 0;
    wxString name;
    qwxSafeStorage<char> chunk;
    if (qwxReadProgramFile(wxString::FromUTF8(s.path.c_str()), name, &chunk) == QWX_PROGRAM_FILE_OK) {
        volatile char sink = 0;
        for (int i = 0; i < chunk.capacity(); ++i) sink = char(sink ^ chunk[i]);
        (void)name.length();
    }
    return 0;
}

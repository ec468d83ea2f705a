// Any bytes as an exported program file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "qwxAudioPlugin/qwxPresetManager.h"
#include "tests/support/FuzzScratchFile.h"

namespace {

vlxtest::FuzzScratchFile& scratch() {
    // One file is reused for all inputs; each run overwrites it before reading.
    static vlxtest::FuzzScratchFile s("program", "input.Vlxprogram");
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vlxtest::FuzzScratchFile& s = scratch();
    if (!vlxtest::writeFuzzInput(s.path, data, size)) return 0;
    wxString name;
    qwxSafeStorage<char> chunk;
    if (qwxReadProgramFile(wxString::FromUTF8(s.path.c_str()), name, &chunk) == QWX_PROGRAM_FILE_OK) {
        // Every byte of an accepted chunk is read, so a capacity larger than the real buffer shows
        // up under a sanitizer. The volatile sink keeps the loop from being optimised away.
        volatile char sink = 0;
        for (int i = 0; i < chunk.capacity(); ++i) sink = char(sink ^ chunk[i]);
        (void)name.length();
    }
    return 0;
}

// Fuzz target: arbitrary bytes as a preferences file, loaded, used and saved again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qwxPref/qwxPref.h"
#include "tests/support/FuzzScratchFile.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = vlxtest::fuzzScratchFolder("pref") + "/preferences.dat";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vlxtest::startQuietToolkit();

    const std::string& path = scratchFile();
    if (!vlxtest::writeFuzzInput(path, data, size)) return 0;

    qwxPref p;
    p.associateWithFile(path);
    p.loadFromFile();
    // Lookups walk every loaded record and convert its texts.
    p.getInt("a", 0);
    p.getF32("a", 0);
    p.getString("a", "");
    p.getColor("a");
    p.setI64("a", 1);
    p.saveToFile();
    p.loadFromFile();
    p.associateWithFile(wxString());
    return 0;
}

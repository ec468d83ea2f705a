// Fuzz target: arbitrary bytes as a preferences file, loaded, used and saved again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include "qwxPref/qwxPref.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = [] {
        char dir[] = "/tmp/vlx-preffuzz-XXXXXX";
        const char* made = mkdtemp(dir);
        return std::string(made ? made : "/tmp") + "/preferences.dat";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxInitializer init;
    static bool quiet = [] {
        wxLog::EnableLogging(false);
        return true;
    }();
    (void)quiet;

    const std::string& path = scratchFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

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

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

std::string g_dir;
std::string g_file;

void removeScratch() {
    std::remove(g_file.c_str());
    rmdir(g_dir.c_str());
}

// One scratch folder per process, removed at exit.
const std::string& scratchFile() {
    if (g_file.empty()) {
        char dir[] = "/tmp/vlx-preffuzz-XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        g_dir = dir;
        g_file = g_dir + "/preferences.dat";
        std::atexit(removeScratch);
    }
    return g_file;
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

// Renders every impulse file the modules and the amplifiers name into a data
// folder (impulses/ and reverbs/ beneath it). Usage: irgen <data folder>
#include <cstdio>

#include <wx/filename.h>
#include <wx/init.h>

#include "IrModel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk()) return 1;
    const std::string root = argv[1];
    int failed = 0;
    for (const irgen::ImpulseFile& f : irgen::catalogue()) {
        const std::string path = root + "/" + f.path;
        wxFileName::Mkdir(wxFileName(wxString::FromUTF8(path.c_str())).GetPath(), 0755, wxPATH_MKDIR_FULL);
        int channels = 0, rate = 0;
        const std::vector<double> samples = irgen::render(f, channels, rate);
        if (!irgen::writeEwav(path, samples, channels, rate, f.notes)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            ++failed;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    return failed ? 1 : 0;
}

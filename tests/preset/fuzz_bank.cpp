// Any bytes as a bank file: listed, read whole, fetched, exported, rewritten and imported.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "qwxAudioPlugin/qwxPresetManager.h"

namespace {

struct Scratch {
    std::string dir;
    Scratch() {
        char name[] = "/tmp/vlx_fuzz_bank_XXXXXX";
        // On failure dir stays empty, which the fuzz entry point checks before it touches a file.
        if (mkdtemp(name)) dir = name;
        wxMkdir(dir + "/banks");
        wxLog::EnableLogging(false);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

Scratch& scratch() {
    // One folder serves every input of the process; the static's destructor removes it at exit.
    static Scratch s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = scratch();
    if (s.dir.empty()) return 0;
    const std::string bank = s.dir + "/banks/0.bank";
    // Keeps a second bank left by an earlier input from carrying over; 0.bank needs no removal,
    // since opening it with "wb" truncates it.
    std::remove((s.dir + "/banks/1.bank").c_str());
    FILE* f = std::fopen(bank.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    // A new manager for each input, made once the file is in place, so no state held in the object
    // passes between inputs.
    qwxPresetManager m(0, wxString::FromUTF8(s.dir.c_str()));
    BANK_FILE_HEADER header;
    qwxProgramList list;
    m.loadBankIntoRAM(wxString::FromUTF8(bank.c_str()), &header, &list);
    for (const CACHED_NAMES& p : m.getCachedPresetNames(0)) {
        qwxSafeStorage<char> chunk;
        m.getPresetContent(0, p.id, &chunk, nullptr);
        m.exportPreset(0, p.id, wxString::FromUTF8((s.dir + "/out.Vlxprogram").c_str()));
    }
    qwxSafeStorage<char> image;
    if (m.getBankContent(0, &image)) m.importBankImage(image.data(), image.capacity());
    // Comes last because it asks to change bank 0, which the calls above should read as the raw
    // input left it.
    m.savePresetToBank("n", 0, "p", -1, "abc", 3);
    return 0;
}

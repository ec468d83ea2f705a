// Any bytes as a bank file: listed, read whole, fetched, exported, rewritten and imported.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "tests/support/FuzzInput.h"
#include "qwxAudioPlugin/qwxPresetManager.h"

namespace {

struct Scratch {
    std::string dir = vlxtest::fuzzScratchFolder("bank");
    Scratch() {
        wxMkdir(dir + "/banks");
        wxLog::EnableLogging(false);
    }
};

Scratch& scratch() {
    // Built on the first input and kept for the whole process, so folder and logging are set up
    // once.
    static Scratch s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = scratch();
    if (s.dir.empty()) return 0;
    const std::string bank = s.dir + "/banks/0.bank";
    // An earlier input may have been imported as a second bank; removing it lets each run start
    // from bank 0 alone.
    std::remove((s.dir + "/banks/1.bank").c_str());
    if (!vlxtest::writeFuzzInput(bank, data, size)) return 0;

    // Created after the input is written, so that it meets this input's bank and keeps nothing
    // from the run before.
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
    // Imported only when the bank could be read whole; the image goes back in as the manager
    // returned it.
    if (m.getBankContent(0, &image)) m.importBankImage(image.data(), image.capacity());
    // Comes last because it rewrites bank 0, which the steps above read. The -1 asks for a free
    // program id.
    m.savePresetToBank("n", 0, "p", -1, "abc", 3);
    return 0;
}

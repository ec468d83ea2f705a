// Makes the first bank: one program per complete amp of the module registry, each
// the amp followed by the cabinet it prefers, with the chain's output level set so
// that a guitar-level input comes out at a sensible level. The programs are made
// and stored by the real engine, so the file is what the program itself writes.
//   bankgen <data folder of the source tree> <bank file to write>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxTextFile/qwxTextFile.h"
#include "tools/bankgen/bankSignals.h"

namespace {

// Where a plucked guitar at pickup level should land.
const double kTargetRmsDb = -18.0;
// The highest output peak for picked notes that peak at kNotesPeakDb, held 2 dB
// below the -1 dBFS the bank promises: other plucks than these peak higher.
const double kNotesPeakDb = -6.0;
const double kCeilingDb = -3.0;
const char* kBankName = "Amp tour";

// Program names, in words a guitarist would use; an amp not listed here is named
// by its identifier until it gets a row.
const struct {
    const char* id;
    const char* name;
} kNames[] = {
    {"amp_ostrelDrovan", "Drovan High Gain 4x12"},
    {"amp_ostrelDrovanplus", "Drovan+ Rhythm Stack"},
    {"amp_ostrelLumen", "Lumen Combo 2x12"},
    {"amp_ostrelZov", "Zov Three Channel 4x12"},
    {"amp_ostrelKarvex", "Karvex Head 4x12"},
    {"amp_ostrelEmberon", "Emberon Combo 4x12"},
    {"amp_06", "Duotone Tremolo Combo"},
    {"amp_07", "Emberline Vintage 4x12"},
    {"amp_09", "Trillium Chime 2x12"},
    {"amp_03", "Ironside Lead 4x12"},
    {"amp_04", "Highgate Classic Head"},
    {"amp_01", "Triad Three Stage"},
    {"amp_05", "Sparrow Little Combo"},
    {"amp_08", "Deepwell Guitar Head"},
    {"amp_10", "Flintcrest Diode Lead"},
};

using Engine = VlxNative_regular<float, 0>;

wxString programName(const char* id) {
    for (const auto& row : kNames)
        if (std::string(row.id) == id) return row.name;
    return id;
}

bool link(const wxString& target, const wxString& path) {
    return symlink(target.utf8_str().data(), path.utf8_str().data()) == 0;
}

// Removes the staging folder. The links go first, one by one, so that removing
// the rest cannot reach into the source tree through them.
void removeTree(const wxString& folder) {
    for (const char* name : {"utility_keys.txt", "impulses", "reverbs", "speakers"})
        unlink((folder + "/" + name).utf8_str().data());
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <bank file>\n", argv[0]);
        return 2;
    }
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 1;
    wxLog::EnableLogging(false);

    const wxString data = wxFileName(wxString::FromUTF8(argv[1])).GetAbsolutePath();
    const wxString out = wxString::FromUTF8(argv[2]);

    // A shared data folder of its own: the shipped keys and impulses, an empty "banks".
    char pattern[] = "/tmp/vlx-bankgen-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const wxString stage = wxString::FromUTF8(pattern);
    bool ok = link(data + "/keys/utility_keys.txt", stage + "/utility_keys.txt") &&
              link(data + "/impulses", stage + "/impulses") && link(data + "/reverbs", stage + "/reverbs") &&
              link(data + "/speakers", stage + "/speakers") && wxMkdir(stage + "/banks");
    if (!ok) {
        std::fprintf(stderr, "bankgen: cannot set up %s\n", pattern);
        removeTree(stage);
        return 1;
    }
    g_sharedDirectory = stage;
    g_resourceDirectory = stage;

    int programs = 0;
    {
        qwxHostlessFormatWrapper wrapper("VST");
        Engine engine(&wrapper);
        engine.postCtor(-1, -1);
        engine.setExternalSampleRate(float(bankgen::kRate));
        const int bank = engine.newBank();
        if (bank != 0) {
            std::fprintf(stderr, "bankgen: the engine made bank %d, not bank 0\n", bank);
            ok = false;
        }
        const int frames = bankgen::kRate * 3;
        const std::vector<float> input = bankgen::guitar(frames);
        const std::vector<float> notes = bankgen::atPeak(bankgen::pickedNotes(frames), kNotesPeakDb);
        char cabinetId[] = "convolver";
        const int cabinetIndex = engine.findFirstFromStock(cabinetId);
        const qwxModuleCoreList registry = engine.getAvailableCores();
        for (int i = 0; ok && i < int(registry.size()); ++i) {
            const MODULE_CORE_INFO& entry = registry[size_t(i)];
            if (entry.category != VLX_CATEGORY_AMPS || !entry.userSelectable) continue;
            engine.setNullPreset();
            engine.insertModuleLast(i);
            if (engine.getModuleList().size() != 1) {
                std::fprintf(stderr, "bankgen: %s cannot be created\n", entry.moduleId);
                ok = false;
                break;
            }
            Vw_miscCoreAccess* amp = engine.getModuleList()[0];
            engine.insertModuleAfter(amp, cabinetIndex);
            if (engine.getModuleList().size() != 2) {
                std::fprintf(stderr, "bankgen: no cabinet module\n");
                ok = false;
                break;
            }
            engine.getModuleList()[1]->loadDefaultCabinet(amp->prefersDefaultCabinet());
            engine.setChainHeaderLevelDb(0, false, false);
            engine.prepareProcessing();
            bankgen::Level level;
            // Twice: the second pass checks the correction.
            for (int pass = 0; pass < 2 && ok; ++pass) {
                level = bankgen::measure(engine, input);
                if (!level.finite || level.rmsDb < -90) {
                    std::fprintf(stderr, "bankgen: %s gives no usable output\n", entry.moduleId);
                    ok = false;
                    break;
                }
                if (pass == 0) {
                    const double db = std::max(-40.0, std::min(40.0, kTargetRmsDb - level.rmsDb));
                    engine.setChainHeaderLevelDb(float(std::round(db * 10) / 10), false, false);
                }
            }
            // Then the peaks: a level the RMS gives may be too loud for picked
            // notes, whose bright attack the bright amps and cabinets peak on.
            bankgen::Level picked = bankgen::measure(engine, notes);
            if (ok && !picked.finite) {
                std::fprintf(stderr, "bankgen: %s gives no usable output for picked notes\n", entry.moduleId);
                ok = false;
            }
            if (ok && picked.peakDb > kCeilingDb) {
                const double db = engine.getChainHeaderLevelDb(false) - (picked.peakDb - kCeilingDb);
                engine.setChainHeaderLevelDb(float(std::floor(db * 10) / 10), false, false);
                level = bankgen::measure(engine, input);
                picked = bankgen::measure(engine, notes);
            }
            engine.unprepareProcessing();
            if (!ok) break;
            const wxString name = programName(entry.moduleId);
            if (engine.savePresetToBank(kBankName, 0, name, -1) < 0) {
                std::fprintf(stderr, "bankgen: the engine could not store %s\n", entry.moduleId);
                ok = false;
                break;
            }
            std::printf("%-24s %-28s output %+5.1f dB, %5.1f dBFS RMS, picked notes peak at %5.1f dBFS\n",
                        entry.moduleId, (const char*)name.utf8_str(), double(engine.getChainHeaderLevelDb(false)),
                        level.rmsDb, picked.peakDb);
            ++programs;
        }
        engine.setNullPreset();
    }
    if (ok && programs == 0) {
        std::fprintf(stderr, "bankgen: the registry holds no complete amp\n");
        ok = false;
    }
    if (ok) {
        wxFileName::Mkdir(wxFileName(out).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ok = wxCopyFile(stage + "/banks/0.bank", out, true);
        if (!ok) std::fprintf(stderr, "bankgen: cannot write %s\n", argv[2]);
    }
    removeTree(stage);
    return ok ? 0 : 1;
}

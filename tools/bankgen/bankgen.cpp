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

namespace {

const float kRate = 48000.0f;
const int kBlock = 256;
// Where a plucked guitar at pickup level (peaks near -6 dBFS) should land.
const double kTargetRmsDb = -18.0;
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

// Plucked notes with decaying harmonics: an open E, A, D, G, then the chord.
std::vector<float> guitar(int frames) {
    const double notes[] = {82.41, 110.0, 146.83, 196.0};
    std::vector<float> x(size_t(frames), 0.0f);
    const int noteLength = frames / 5;
    for (int note = 0; note < 5; ++note) {
        for (int s = 0; s < 4; ++s) {
            if (note < 4 && s != note) continue;
            for (int i = note * noteLength; i < frames; ++i) {
                const double t = (i - note * noteLength) / double(kRate);
                double v = 0;
                for (int h = 1; h <= 8; ++h)
                    v += std::exp(-t * (2.0 + 0.9 * h)) * std::sin(2 * M_PI * h * notes[s] * t + 0.7 * h) / h;
                x[size_t(i)] += float(0.22 * v * (1 - std::exp(-t * 2000)));
            }
        }
    }
    return x;
}

// RMS in dBFS of the chain's stereo output for the guitar signal, after the
// modules' fade-ins; false when the output is not finite.
bool measure(Engine& engine, const std::vector<float>& input, double& rmsDb) {
    const int n = int(input.size());
    std::vector<float> left(input), right(input);
    for (int at = 0; at < n; at += kBlock) {
        float* io[2] = {left.data() + at, right.data() + at};
        engine.processReplacing32bit(io, io, std::min(kBlock, n - at));
    }
    double sum = 0;
    const int from = n / 5;
    for (int i = from; i < n; ++i) {
        if (!std::isfinite(left[size_t(i)]) || !std::isfinite(right[size_t(i)])) return false;
        sum += 0.5 * (double(left[size_t(i)]) * left[size_t(i)] + double(right[size_t(i)]) * right[size_t(i)]);
    }
    rmsDb = 10 * std::log10(sum / (n - from) + 1e-30);
    return true;
}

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
        engine.setExternalSampleRate(kRate);
        const int bank = engine.newBank();
        if (bank != 0) {
            std::fprintf(stderr, "bankgen: the engine made bank %d, not bank 0\n", bank);
            ok = false;
        }
        const std::vector<float> input = guitar(int(kRate * 3));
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
            double level = 0;
            // Twice: the second pass checks the correction (the limiter may bend it).
            for (int pass = 0; pass < 2 && ok; ++pass) {
                if (!measure(engine, input, level) || level < -90) {
                    std::fprintf(stderr, "bankgen: %s gives no usable output\n", entry.moduleId);
                    ok = false;
                    break;
                }
                if (pass == 0) {
                    const double db = std::max(-40.0, std::min(40.0, kTargetRmsDb - level));
                    engine.setChainHeaderLevelDb(float(std::round(db * 10) / 10), false, false);
                }
            }
            engine.unprepareProcessing();
            if (!ok) break;
            const wxString name = programName(entry.moduleId);
            if (engine.savePresetToBank(kBankName, 0, name, -1) < 0) {
                std::fprintf(stderr, "bankgen: the engine could not store %s\n", entry.moduleId);
                ok = false;
                break;
            }
            std::printf("%-24s %-28s output %+5.1f dB, %5.1f dBFS RMS\n", entry.moduleId,
                        (const char*)name.utf8_str(), double(engine.getChainHeaderLevelDb(false)), level);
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

// Program chunks, banks and programs of the engine, its set-up with the module
// cost file, the utility keys, and the module benchmark.
//
// Program chunk (little-endian):
//   header 76 bytes: tag "VL2a" (read: "VL2a" or "VL3a"), int32 version (written
//   10, read 10 or 11), int32 utility key number, float input dB, float output dB,
//   int32 mono word 0, 32 reserved, int32 1, 12 reserved, int32 map count N;
//   N map entries of 16 bytes (module, id, MIDI status, MIDI data);
//   per module: 32-byte identifier, int32 plain size, int32 stored size, the
//   signed module block (stored size bytes). The writer zero-fills everything it
//   does not set, so equal chains give equal chunks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <utility>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxAudioPlugin/qwxModuleBlock.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxRSA/qwxRSA.h"
#include "qwxStorage/qwxRecordFields.h"
#include "qwxTextFile/qwxTextFile.h"
#include "qwxStorage/qwxMath.h"

namespace {

// The fixed offsets below rest on these sizes: the map starts at byte 76, each map entry takes 16
// bytes, and a module head takes 32 name bytes plus two 4-byte sizes. A change to one of them
// changes the format of stored programs, and both the reading and the writing side must follow.
const int kHeaderBytes = 76;
const int kMapEntryBytes = 16;
const int kModuleHeadBytes = 40;
const int kModuleNameBytes = 32;
// The writer asks the modules for their blocks in this version and puts the same number in the
// header. The reader passes the header's version back to the modules, so the number must describe
// the blocks that follow it.
const int kWrittenVersion = 10;
const int kSigningKey = 1;
const char* kUpdateAddress = "https://ostrel-electronics.example/vorlance/updates";
// Program names handed to host interfaces through a bare char* (VST 2 allows 24 bytes).
const size_t kHostProgramNameBytes = 24;

// Copied as raw bytes to and from the start of a chunk, so the order and size of the fields are
// the file format. The map count sits at byte 72 (six 4-byte fields, 32 reserved, 4, 12 reserved),
// where OnGetPreset reads it back by offset.
struct PROGRAM_CHUNK_HEADER {
    char tag[4];
    int32le version;
    int32le keyNumber;
    float32le inputDb;
    float32le outputDb;
    boolxe mono;
    unsigned char reserved1[32];
    int32le one;
    unsigned char reserved2[12];
    int32le mapCount;
};
// Stops the build if padding or a changed field type moves the fields; without it, existing chunks
// would be misread with no sign of it.
static_assert(sizeof(PROGRAM_CHUNK_HEADER) == kHeaderBytes, "program chunk header is 76 bytes");

// Stands in front of every signed block. The checking pass and the loading pass read the sizes
// straight from bytes 32 and 36 of the head, so moving a field means changing those offsets too.
struct PRESET_MODULE_HEADER {
    char name[kModuleNameBytes];
    int32le plainSize;
    int32le storedSize;
};
static_assert(sizeof(PRESET_MODULE_HEADER) == kModuleHeadBytes, "module head is 40 bytes");

// One module block between collecting and signing; owns its block.
struct ENCYPTABLE_BLOCK {
    // Takes ownership of data, which must come from new[] because the unique_ptr releases it with
    // delete[]. The name is zero-filled and then cut to 31 characters, so the whole 32-byte field
    // can be copied into a module head without stray bytes or a lost terminator.
    ENCYPTABLE_BLOCK(int size, char* data, const char* id) : plainSize(size), block(data) {
        std::memset(name, 0, sizeof name);
        if (id) std::snprintf(name, sizeof name, "%s", id);
    }
    // Size of the block before signing. It is stored beside the signed size so that a loading
    // module can judge from it whether the settings fit.
    int plainSize;
    std::unique_ptr<char[]> block;
    char name[kModuleNameBytes];
};

// Reads four bytes at any alignment and in little-endian order whatever the machine. The value is
// assembled unsigned and then becomes signed, so the bytes FF FF FF FF give -1; callers have to
// expect negative sizes and counts.
int32_t loadInt(const char* p) {
    return qwxfield::loadLE<uint32_t>(reinterpret_cast<const unsigned char*>(p));
}

// The length is passed on explicitly, and the returned string owns its bytes. Taking c_str() of
// the result inside a call expression is therefore valid until that expression ends.
std::string narrow(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

// A module identifier from its 32-byte field, which need not hold a terminator.
std::string moduleName(const char* field) {
    size_t n = 0;
    while (n < size_t(kModuleNameBytes) && field[n]) ++n;
    return std::string(field, n);
}

// Copies text into a buffer of size bytes without cutting a UTF-8 sequence.
void copyBounded(char* out, size_t size, const wxString& text) {
    if (!out || size == 0) return;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // n is where the copy is cut. If the byte at n continues a character (bits 10xxxxxx), the cut
    // moves back to that character's first byte. With size 24, n starts at 23; a two-byte
    // character at bytes 22 and 23 moves it to 22, and the character is left out whole. Text that
    // fits skips the loop, since n equals its length.
    size_t n = std::min(utf8.length(), size - 1);
    while (n > 0 && n < utf8.length() && (static_cast<unsigned char>(utf8.data()[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, utf8.data(), n);
    out[n] = 0;
}

// Borrowed pointer, not deleted here. While it is null, chooseFile answers with an empty path,
// which its callers treat as a cancelled choice.
qwxFileSelectorHooks* g_fileSelectorHooks = nullptr;

// What a bank or program write that created nothing tells the user: what was not
// done, then why, as far as the folder and the bank file show it. For a damaged
// or write-protected bank the store has shown its own box already; then only the
// log hears of it. bank: -1 none selected; newProgram: the write wanted a free id.
void reportUnwritten(qwxPresetManager* store, const char* what, int bank, bool newProgram) {
    // The tests run from the general to the particular, and each one relies on those before it:
    // the folder needs a store, the bank file needs a valid number, the contents need a file.
    // Changing the order could name the wrong reason or use a null store.
    wxString why;
    bool shown = false;
    const wxString folder = store ? store->folder() + "/banks" : wxString();
    if (!store) {
        why = "There is no bank store.";
    } else if (!wxDirExists(folder)) {
        why = wxString::Format("The folder\n%s\ndoes not exist, so no bank can be stored.\nThe set-up "
                               "(scripts/install-data.sh) creates it.",
                               folder);
    } else if (bank == -1) {
        // Tested before the comparison with the first writable bank, because -1 could pass for a
        // write-protected number there.
        why = "No bank is selected. Create one with the NEW button of the bank row first.";
    } else if (bank < store->getFirstWritableBank()) {
        why = "The bank is write-protected.";
        shown = true;
    } else if (bank > QWX_BANK_MAX_ID) {
        // reportNoNewBank passes QWX_BANK_MAX_ID + 1 on purpose to reach this branch. Bank numbers
        // start at 0, so the count of banks is one more than the highest number.
        why = wxString::Format("There is no free bank number: all %d are taken.", QWX_BANK_MAX_ID + 1);
    } else if (!wxFileExists(store->BANK_FILE_NAME(bank))) {
        why = wxString::Format("Bank %d does not exist.", bank);
    } else {
        BANK_FILE_HEADER header;
        qwxProgramList programs;
        // Separate from the return value: a bank can be readable and still not be whole, and the
        // two cases are reported differently.
        bool whole = false;
        const wxString path = store->BANK_FILE_NAME(bank);
        if (!store->loadBankIntoRAM(path, &header, &programs, &whole)) {
            why = wxString::Format("The bank file\n%s\ncannot be read.", path);
        } else if (!whole) {
            why = "The bank is damaged.";
            shown = true;
        } else if (newProgram && int(programs.size()) >= QWX_BANK_MAX_PROGRAMS) {
            why = wxString::Format("The bank is full: it holds %d programs.", QWX_BANK_MAX_PROGRAMS);
        } else {
            // Reached by elimination: store, folder, number, file and contents have all passed,
            // which leaves the writing itself.
            why = wxString::Format("The file\n%s\ncould not be written (no permission, or the disk is full).", path);
        }
    }
    TKLLOG(TKL_LOG_ERROR, "%s %s", what, narrow(why).c_str());
    if (!shown) qwxMessage(wxOK | wxICON_HAND, "%s\n\n%s", what, narrow(why).c_str());
}

// The same for a new bank: either the folder is missing, every bank number is
// taken, or the folder cannot be written.
void reportNoNewBank(qwxPresetManager* store) {
    const char* what = "No new bank was created.";
    // The -1 is not reported as a missing selection here, because reportUnwritten tests the store
    // and the folder before it looks at the bank number.
    if (!store || !wxDirExists(store->folder() + "/banks")) {
        reportUnwritten(store, what, -1, false);
        return;
    }
    // Looks for one unused number. If there is one, a shortage of numbers cannot be the reason, so
    // the folder is blamed; only when the loop finds none does the call below report that all are
    // taken.
    for (int id = std::max(0, store->getFirstWritableBank()); id <= QWX_BANK_MAX_ID; ++id)
        if (!wxFileExists(store->BANK_FILE_NAME(id))) {
            const wxString why = wxString::Format("The folder\n%s/banks\ncannot be written.", store->folder());
            TKLLOG(TKL_LOG_ERROR, "%s %s", what, narrow(why).c_str());
            qwxMessage(wxOK | wxICON_HAND, "%s\n\n%s", what, narrow(why).c_str());
            return;
        }
    reportUnwritten(store, what, QWX_BANK_MAX_ID + 1, false);
}

}  // namespace

// Keeps the pointer without taking ownership, so the object must outlive its use by the selector.
// Passing null turns file choosing off again.
void qwxSetFileSelectorHooks(qwxFileSelectorHooks* hooks) {
    g_fileSelectorHooks = hooks;
}

qwxFileSelectorHooks* qwxGetFileSelectorHooks() {
    return g_fileSelectorHooks;
}

namespace {

// The user's choice from the skinned file selector; empty when cancelled or when
// there is no editor to show it.
wxString chooseFile(wxWindow* editor, bool save, const wxString& suffix, const wxString& title) {
    qwxFileSelectorHooks* hooks = qwxGetFileSelectorHooks();
    // Without hooks no file can be chosen, and the import and export methods end quietly instead
    // of failing.
    if (!hooks) return wxString();
    wxArrayString suffixes;
    suffixes.Add(suffix);
    // The user's home folder is the root the selector keeps to; it starts there.
    return hooks->chooseFile(editor, save, wxGetHomeDir(), wxString(), suffixes, title);
}

// Replaces the last extension or adds one: "lead.txt" with suffix "bank" becomes "lead.bank", and
// so does plain "lead". A name with a dot of its own, such as "lead.v2", loses the part after it.
wxString withExtension(const wxString& path, const wxString& suffix) {
    wxFileName name(path);
    name.SetExt(suffix);
    return name.GetFullPath();
}

}  // namespace

// ---- Utility keys.

template <typename T, int k>
void qwxcGenericNative<T, k>::loadUtilityKeys() {
    TKL_SCOPE("loadUtilityKeys");
    // The path is worked out before the maps are emptied. Emptying them first keeps keys of an
    // earlier file from mixing with the new ones, and it ends the life of the pointers that the
    // two key getters have handed out.
    const wxString path = utilityKeyFilePath();
    utilityKeysPublic.clear();
    utilityKeysPrivate.clear();
    if (qwxLoadUtilityKeyFile(path, utilityKeysPublic, utilityKeysPrivate))
        TKLLOG(TKL_LOG_STATUS, "Read %d utility keys from %s", int(utilityKeysPublic.size() + utilityKeysPrivate.size()),
               narrow(path).c_str());
}

template <typename T, int k>
wxString qwxcGenericNative<T, k>::utilityKeyFilePath() {
    // The options file is open just long enough to read one entry, and the value is copied out
    // before it is closed. An empty or absent entry means the default file in the shared
    // directory.
    qwxTextFile* options = openOptionsFile(false);
    const wxString configured = getPref(options, "utility key file", wxString());
    closeOptionsFile(options);
    return configured.empty() ? wxString::Format("%s/%s", g_sharedDirectory, "utility_keys.txt") : configured;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::reportMissingKeys() {
    const std::string path = narrow(utilityKeyFilePath());
    // exchange returns the old value, so of several threads arriving together just one writes the
    // log line.
    if (!missingKeysLogged.exchange(true)) {
        TKLLOG(TKL_LOG_ERROR,
               "No utility key file %s: this installation lacks its data folder. Programs can be neither read nor "
               "written; the last program the host handed over is kept for it",
               path.c_str());
    }
    // The editor is tested before the flag is set. A first call without an editor thus logs the
    // problem but leaves the box for a later call, when there is a window to show it to. That is
    // why log and box have separate flags.
    if (m_pGUI && !missingKeysShown.exchange(true)) {
        qwxMessage(wxOK | wxICON_HAND,
                   "The data folder of this program is missing: there is no\n%s\n\nPrograms can be neither loaded "
                   "nor saved until the program is installed with its data folder.",
                   path.c_str());
    }
}

// The result points into the map's own storage and stays valid until the keys are loaded again. An
// entry of the wrong length counts as absent, since it is about to be read as a fixed-size
// structure.
template <typename T, int k>
const R_RSA_PUBLIC_KEY* qwxcGenericNative<T, k>::getUtilityRsaKeyPublic(int number) {
    auto it = utilityKeysPublic.find(number);
    if (it == utilityKeysPublic.end() || it->second.size() != sizeof(R_RSA_PUBLIC_KEY)) return nullptr;
    return reinterpret_cast<const R_RSA_PUBLIC_KEY*>(it->second.data());
}

// Follows the same rules as the public getter. Null for the signing key also switches setPreset
// and OnGetPreset to keeping the host's chunk and handing it back unchanged.
template <typename T, int k>
const R_RSA_PRIVATE_KEY* qwxcGenericNative<T, k>::getUtilityRsaKeyPrivate(int number) {
    auto it = utilityKeysPrivate.find(number);
    if (it == utilityKeysPrivate.end() || it->second.size() != sizeof(R_RSA_PRIVATE_KEY)) return nullptr;
    return reinterpret_cast<const R_RSA_PRIVATE_KEY*>(it->second.data());
}

// ---- Set-up and the module cost file.

template <typename T, int k>
void qwxcGenericNative<T, k>::postCtor(int bank, int program) {
    TKL_SCOPE("postCtor");
    const char* format = formatWrapper ? formatWrapper->OnGetFormatType() : "";
    if (!format) format = "";
    // Compares just the first two characters, so a longer format name that begins with AU counts
    // as well.
    const bool isAU = std::strncmp(format, "AU", 2) == 0;
    // Both values have to be -1. An AU host that asks for a particular bank or program takes the
    // ordinary path below.
    const bool defaults = bank == -1 && program == -1;
    TKLLOG(TKL_LOG_STATUS, "We are a %s", format);
    TKLLOG(TKL_LOG_STATUS, "Program built %s", __DATE__);

    LoadModuleCoreCategories();
    LoadModuleCoreList();
    // Walks moduleRegistry, so it has to come after the steps that set up the module list; with an
    // empty registry no costs would be taken from the file.
    LoadBenchmarkFile();

    // Becomes -1 without a preset manager. selectBank then logs the failure and returns false, and
    // start-up goes on with no bank.
    const int firstBank = presetManager ? presetManager->getFirstAvailableBankID() : -1;
    if (isAU && defaults) {
        TKLLOG(TKL_LOG_STATUS,
               "We are an AU plugin, and are asked to use a default preset. This will not be allowed, in case the "
               "host is Apple Logic.");
        // The bank is selected but no program is loaded, so this path leaves the chain as it is.
        selectBank(firstBank);
    } else {
        TKLLOG(TKL_LOG_STATUS, "Asked to set default preset: %d %d", bank, program);
        if (bank == -1) bank = firstBank;
        else TKLLOG(TKL_LOG_STATUS, "Forcing bank %d on startup", bank);
        if (program == -1) program = 0;
        else TKLLOG(TKL_LOG_STATUS, "Forcing program %d on startup", program);
        // The bank comes first: loadProgram reads the selected bank, and selectBank clears the
        // current program whenever the bank changes.
        selectBank(bank);
        loadProgram(program);
    }
    OnPostCtor();
    getProgramsInBank();
}

template <typename T, int k>
void qwxcGenericNative<T, k>::LoadBenchmarkFile() {
    qwxTextFile file;
    const wxString path = wxString::Format("%s/performance.ini", g_resourceDirectory);
    // Without the file moduleCosts gains nothing, and loadProgram then leaves out its load
    // estimate for a chain that has modules.
    if (!wxFileExists(path) || !file.Open(path)) return;
    for (const MODULE_CORE_INFO& info : moduleRegistry) {
        const wxString id = info.moduleId ? info.moduleId : "";
        // -1 stands for an unknown cost. It stays in place both when the file lacks the entry and
        // when its text does not parse as a number.
        float mono = -1.0f;
        float stereo = -1.0f;
        std::sscanf(file.getFirstMatchingValue(wxString::Format("%s mono", id), "-1.0").utf8_str(), "%f", &mono);
        std::sscanf(file.getFirstMatchingValue(wxString::Format("%s stereo", id), "-1.0").utf8_str(), "%f", &stereo);
        // The benchmark clock counts whole milliseconds, so a fast module can measure as 0. The
        // other figure then fills in: mono 0.8 with stereo 0 gives stereo 1.6, and stereo 1.0 with
        // mono 0 gives mono 0.5. Unknown values of -1 are left alone.
        if (stereo == 0 && mono > 0) stereo = mono + mono;
        if (mono == 0 && stereo > 0) mono = stereo * 0.5f;
        moduleCosts.push_back({id, double(mono), double(stereo)});
        float load = -1.0f;
        // Searches from the front, as loadProgram does, so the logged figure comes from the entry
        // that the estimate will use if an id occurs twice.
        for (const BENCHMARK_STRUCT& cost : moduleCosts) {
            if (cost.moduleId == id) {
                // Costs are microseconds per sample. At 44100 samples a second a cost of 2.0 takes
                // 88200 microseconds of each second, a load of 0.0882, logged as 8.82 %.
                load = float(cost.stereo) * 44100.0f / 1000000.0f;
                break;
            }
        }
        TKLLOG(TKL_LOG_TEXTDUMP, "Module %s consumes %.02f %% CPU at 44100 samplerate, stereo.",
               (const char*)id.utf8_str(), load * 100.0f);
    }
    file.Close();
}

template <typename T, int k>
void qwxcGenericNative<T, k>::getCPUdescription(wxString& a, wxString& b, wxString& c) {
    // The three texts are constants and the machine is not queried; saveSnapshotOfModules writes
    // them into the Processor section as they are.
    a = "Unknown";
    b = "";
    c = "Win32";
}

template <typename T, int k>
void qwxcGenericNative<T, k>::saveSnapshotOfModules() {
    // Runs only with an editor open. It uses the real chain as its workbench: the user's modules
    // are deleted on the way and not put back, so the engine ends up with an empty chain.
    if (!m_pGUI) return;
    TKL_SCOPE("saveSnapshotOfModules");
    qwxSilentEdit silent(this);
    // Held for the whole measurement, because the module list changes on every pass. Anything else
    // that needs the engine lock waits until all modules have been timed.
    wxCriticalSectionLocker lock(engineLock);
    const wxString path = wxString::Format("%s/performance.ini", g_resourceDirectory);
    // Collected in memory and saved once at the end; the old file stays until then.
    qwxTextFile file;
    file.startReplacing(path, QWX_TEXT_ANSI);
    file.holdSaves(true);
    wxString a, b, c;
    getCPUdescription(a, b, c);
    file.writeIniEntry("Processor", "ProcessorNameString", a, false);
    file.writeIniEntry("Processor", "Identifier", b, false);
    file.writeIniEntry("Processor", "Extra2", c, false);
    double sum = 0;
    const int count = int(moduleRegistry.size());
    for (int i = 0; i < count; ++i) {
        // Removes the module of the pass before, so that the chain holds one module at a time and
        // the previous one does not pile up.
        deleteCurrentModules(autoParamMap, moduleList);
        qwxcModuleCore<T, k>* module = createNewModule(i, false);
        if (!module) continue;
        moduleList.push_back(module);
        // The order matters: the module gets default settings, is prepared with them, and the
        // engine is refreshed before the timing starts. unprepare undoes prepare before the next
        // pass deletes the module.
        module->resetPreset();
        static_cast<Vw_miscCoreAccess*>(module)->prepare();
        postModuleRefresh();
        // benchmark writes both figures to the file and returns the stereo one, so the mean below
        // is a stereo figure.
        sum += module->benchmark(&file);
        static_cast<Vw_miscCoreAccess*>(module)->unprepare();
    }
    // The test on count avoids a division by zero when no modules are registered.
    const double mean = count > 0 ? sum / count : 0.0;
    // Microseconds per sample become percent of real time: a mean of 1.0 gives 1.0 * 44100 /
    // 1000000 * 100 = 4.41 %.
    const float load = float(mean) * 44100.0f / 1000000.0f * 100.0f;
    file.writeIniEntry("Processor", "Mean CPU load", wxString::Format("%.04f %%", load), false);
    deleteCurrentModules(autoParamMap, moduleList);
    postModuleRefresh();
    if (!file.Write(wxTextFileType_None)) TKLLOG(TKL_LOG_ERROR, "Could not write %s", narrow(path).c_str());
}

template <typename T, int k>
double qwxcModuleCore<T, k>::benchmark(qwxTextFile* file) {
    // Frames per block. With 100 runs each channel setting is timed over 102400 frames, enough to
    // make a clock of whole milliseconds usable.
    const int n = 1024;
    qwxSafeStorage<T> source[2];
    qwxSafeStorage<T> work[2];
    for (int c = 0; c < 2; ++c) {
        source[c].enlarge(n);
        work[c].enlarge(n);
        // Fills the source with a sine that runs through 10 radians over the block, so the module
        // works on a signal and not on silence. The data() test skips the fill when the storage
        // has no memory.
        for (int i = 0; i < n && source[c].data(); ++i) source[c][i] = T(std::sin(double(i) * 10.0 * (1.0 / 1024.0)));
    }
    const char* name = getName();
    double cost[2] = {0, 0};
    for (int channels = 1; channels <= 2; ++channels) {
        // Must precede the timing, since the cost depends on the channel count. The module is left
        // set to two channels afterwards.
        setCurrentProcessingChannels(channels);
        const wxLongLong start = wxGetLocalTimeMillis();
        int tested = 0;
        for (int run = 0; run < 100; ++run) {
            // processSamples works in place, so the input is renewed for every run; otherwise each
            // run would process the output of the one before. The copying is part of the measured
            // time.
            for (int c = 0; c < channels; ++c) work[c].copy(source[c].data(), n, 0, 0);
            processSamples(work, n, channels);
            // Counts frames, not samples per channel, so the stereo cost covers both channels of a
            // frame.
            tested += n;
        }
        const wxLongLong end = wxGetLocalTimeMillis();
        // Milliseconds times 1000 over frames gives microseconds per frame: 51 ms over 102400
        // frames is about 0.498. One clock tick is worth about 0.0098, and a run that ends within
        // the same tick yields 0.
        cost[channels - 1] = double((end - start).GetValue()) * 1000.0 / double(tested);
        TKLLOG(TKL_LOG_TEXTDUMP, "Module %s consumes %.4f uS per sample (%d channels). Tested on %d samples.",
               name ? name : "", cost[channels - 1], channels, tested);
    }
    if (file) {
        // The keys "<name> mono" and "<name> stereo" are the ones LoadBenchmarkFile looks up; a
        // change of wording here has to be made there too.
        file->writeIniEntry("Processor", wxString::Format("%s mono", name ? name : ""),
                            wxString::Format("%.04f", cost[0]), false);
        file->writeIniEntry("Processor", wxString::Format("%s stereo", name ? name : ""),
                            wxString::Format("%.04f", cost[1]), false);
    } else {
        TKLLOG(TKL_LOG_ERROR, "Could not open or create performance file");
    }
    return cost[1];
}

// ---- Chain header levels.

template <typename T, int k>
void qwxcGenericNative<T, k>::setChainHeaderLevelDb(T dB, bool input, bool refresh) {
    // OnSetPreset calls this with the lock already held. That works because a wxCriticalSection is
    // recursive by default, so the same thread may enter again.
    wxCriticalSectionLocker lock(engineLock);
    storeChainHeaderLevel(dB, input);
    if (refresh) postChainHeaderRefresh();
}

template <typename T, int k>
void qwxcGenericNative<T, k>::storeChainHeaderLevel(T dB, bool input) {
    // The level is kept twice, as dB and as a linear gain, and this is where the two are set
    // together. Setting one member alone would make the reported level differ from the applied
    // one. The gain passes through float, so the double engine uses the same rounded value as the
    // float engine.
    const T gain = T(float(qwxDbToGainIn(double(dB))));
    if (input) {
        inputGainDb = dB;
        inputGain = gain;
    } else {
        outputGainDb = dB;
        outputGain = gain;
    }
}

// A level from a chunk stays within its parameter's range (silence stays silence),
// so a damaged or hostile chunk cannot drive the output to infinity.
template <typename T, int k>
T qwxcGenericNative<T, k>::storedLevelDb(float dB, int id) {
    // Tested before the limits, because a minimum above the silence value would otherwise turn a
    // muted level into an audible one.
    if (dB == QWX_SILENCE_DB) return T(dB);
    const AUTO_PARAMETER_INFO& info = paramTypeInfo[id];
    // A range that is empty or reversed does not limit anything. With a range of -20 to 20, for
    // instance, a stored 90 becomes 20 and a stored -35 becomes -20.
    if (info.minimum < info.maximum) {
        if (dB < info.minimum) dB = info.minimum;
        if (dB > info.maximum) dB = info.maximum;
    }
    return T(dB);
}

template <typename T, int k>
T qwxcGenericNative<T, k>::getChainHeaderLevelDb(bool input) {
    return input ? inputGainDb : outputGainDb;
}

// ---- Program chunk.

template <typename T, int k>
bool qwxcGenericNative<T, k>::getPreset(char** data, int* size) {
    TKL_SCOPE("getPreset");
    const unsigned long self = static_cast<unsigned long>(wxThread::GetCurrentId());
    const unsigned long audio = audioThreadId;
    // When the host asks on the audio thread, processing is suspended around the whole call.
    // OnGetPreset suspends it again for its own part, and every doSkipProcessing is matched by one
    // dontSkipProcessing at its own level.
    if (self == audio) {
        TKLLOG(TKL_LOG_VERBOSE, "Thread is critical (%d). Will skip processing during getPreset", int(audio));
        doSkipProcessing(false, false);
        const bool result = OnGetPreset(data, size, true);
        dontSkipProcessing();
        return result;
    }
    TKLLOG(TKL_LOG_VERBOSE, "Thread (%d) is not critical (%d). Will not skip processing.", int(self), int(audio));
    return OnGetPreset(data, size, false);
}

// Builds a chunk in two phases: under the engine lock it collects the plain blocks, adds up the
// total and writes header and map; after that it signs each block into its place. On success the
// caller owns *data and must release it with delete[], as savePresetToBank does.
template <typename T, int k>
bool qwxcGenericNative<T, k>::OnGetPreset(char** data, int* size, bool skip) {
    TKL_SCOPE("OnGetPreset");
    // Cleared before anything can fail, so a caller that gets false finds a null pointer and size
    // 0, not leftovers.
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!data || !size) return false;
    const R_RSA_PRIVATE_KEY* key = getUtilityRsaKeyPrivate(kSigningKey);
    if (!key) {
        TKLLOG(TKL_LOG_ERROR, "No utility key %d to write programs with", kSigningKey);
        // Called before the lock is taken, so a box shown by it does not hold the engine lock.
        reportMissingKeys();
        wxCriticalSectionLocker lock(engineLock);
        // The chunk kept by setPreset goes back unchanged, which preserves the host's session
        // although nothing can be signed. Edits made since then are not in it. Without a kept
        // chunk the call fails.
        if (handedChunk.empty()) return false;
        *data = new (std::nothrow) char[handedChunk.size()];
        if (!*data) return false;
        std::memcpy(*data, handedChunk.data(), handedChunk.size());
        *size = int(handedChunk.size());
        return true;
    }
    qwxRSA rsa;
    rsa.loadPrivateKey(key);
    if (skip) doSkipProcessing(false, false);

    std::vector<ENCYPTABLE_BLOCK> blocks;
    std::unique_ptr<char[]> chunk;
    long long total = 0;
    bool ok = true;
    {
        wxCriticalSectionLocker lock(engineLock);
        // Run before the map is counted and written, since the total below and the header's count
        // both depend on its final size.
        verifyParamMap(autoParamMap, moduleList);
        // Added up in 64 bits so that the limit check further down sees the true sum. Two map
        // entries and one module whose signed block takes 300 bytes give 76 + 32 + 40 + 300 = 448.
        total = kHeaderBytes + (long long)kMapEntryBytes * (long long)autoParamMap.size();
        blocks.reserve(moduleList.size());
        for (qwxcModuleCore<T, k>* module : moduleList) {
            Vw_miscCoreAccess* access = module;
            const int plain = access->getPresetSize(kWrittenVersion);
            char* block = access->getPreset(kWrittenVersion);
            // One module without a block fails the whole chunk; leaving it out would shift the
            // module numbers that the map entries refer to. The block is released by hand because
            // no ENCYPTABLE_BLOCK owns it yet.
            if (!block || plain <= 0) {
                delete[] block;
                TKLLOG(TKL_LOG_ERROR, "Module %s gave no settings block", access->getName());
                ok = false;
                break;
            }
            // From here the list owns the block, so the failure paths below need no clean-up of
            // their own.
            blocks.emplace_back(plain, block, access->getName());
            total += kModuleHeadBytes + rsa.getEncryptedSize(plain);
        }
        // The size goes out through an int, so a larger total is refused. The trailing parentheses
        // zero the memory, which keeps unset bytes equal from one chunk to the next. When memory
        // runs out, the pointer stays null and the next line turns that into a failure.
        if (ok && total <= INT32_MAX) chunk.reset(new (std::nothrow) char[size_t(total)]());
        ok = ok && chunk;
        if (ok) {
            PROGRAM_CHUNK_HEADER header;
            std::memset(static_cast<void*>(&header), 0, sizeof header);
            const char* tag = getEditionFileformatTag();
            if (tag) std::memcpy(header.tag, tag, 4);
            header.version = kWrittenVersion;
            header.keyNumber = kSigningKey;
            header.inputDb = float(getChainHeaderLevelDb(true));
            header.outputDb = float(getChainHeaderLevelDb(false));
            header.mono = false;
            header.one = 1;
            header.mapCount = int(autoParamMap.size());
            std::memcpy(chunk.get(), &header, sizeof header);
            char* at = chunk.get() + kHeaderBytes;
            for (const AUTO_PARAMETER_MAP& entry : autoParamMap) {
                // Converts each number to little-endian storage before the raw copy, so the bytes
                // do not depend on the machine.
                int32le fields[4];
                fields[0] = entry.module;
                fields[1] = entry.id;
                fields[2] = entry.midiStatus;
                fields[3] = entry.midiData;
                std::memcpy(at, fields, sizeof fields);
                at += kMapEntryBytes;
            }
        }
    }

    // Signing runs outside the engine lock.
    long long offset = kHeaderBytes + (long long)kMapEntryBytes * (ok ? loadInt(chunk.get() + 72) : 0);
    // Works on the collected copies alone, not on the modules, which may change again once the
    // lock is gone. A failure in the first phase skips the loop.
    for (size_t i = 0; ok && i < blocks.size(); ++i) {
        ENCYPTABLE_BLOCK& b = blocks[i];
        int signedLength = 0;
        std::unique_ptr<unsigned char[]> signedBlock(
            rsa.signDataBin(reinterpret_cast<unsigned char*>(b.block.get()), b.plainSize, signedLength));
        // The buffer was sized from getEncryptedSize before signing; this compares the real length
        // with the room left, so a longer result ends in a failure and not in a write past the
        // buffer.
        if (!signedBlock || offset + kModuleHeadBytes + signedLength > total) {
            TKLLOG(TKL_LOG_ERROR, "Signing the block of module %s failed", b.name);
            ok = false;
            break;
        }
        PRESET_MODULE_HEADER head;
        std::memset(static_cast<void*>(&head), 0, sizeof head);
        std::memcpy(head.name, b.name, sizeof head.name);
        head.name[kModuleNameBytes - 1] = 0;
        head.plainSize = b.plainSize;
        head.storedSize = signedLength;
        std::memcpy(chunk.get() + offset, &head, sizeof head);
        std::memcpy(chunk.get() + offset + kModuleHeadBytes, signedBlock.get(), size_t(signedLength));
        // Frees the plain copy as soon as its signed form is in the chunk, which keeps the memory
        // peak down for long chains.
        b.block.reset();
        offset += kModuleHeadBytes + signedLength;
    }
    if (ok) TKLLOG(TKL_LOG_VERBOSE, "Total preset size generated was %d bytes", int(total));
    // Stands before the failure return, so that processing resumes whether or not the chunk was
    // built.
    if (skip) dontSkipProcessing();
    if (!ok) return false;
    *data = chunk.release();
    *size = int(total);
    return true;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::setPreset(char* data, int size, bool fromBank) {
    // Without a signing key the engine cannot write a chunk later, so the host's own bytes are
    // kept for OnGetPreset. This happens before the load and whatever its result, so even a
    // refused chunk can be handed back. Bank programs are left out, as they are not the host's
    // state.
    if (data && size > 0 && !fromBank && !getUtilityRsaKeyPrivate(kSigningKey)) {
        // Copied before the lock, so the lock is held only for the exchange.
        std::vector<char> copy(data, data + size);
        wxCriticalSectionLocker lock(engineLock);
        handedChunk.swap(copy);
    }
    doSkipProcessing(true, false);
    const bool result = OnSetPreset(data, size, fromBank);
    if (result && !fromBank) {
        TKLLOG(TKL_LOG_STATUS,
               "The loaded program did not originate from our internal bank. Resetting m_programBank.iCurrentProgram");
        // Keeps later actions on the current program, such as deleting or exporting it, from
        // hitting a stored program that has nothing to do with the chain now loaded. A refused
        // chunk leaves the selection as it was.
        m_programBank.iCurrentProgram = -1;
    }
    dontSkipProcessing();
    return result;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::setNullPreset() {
    // A null pointer is the request for an empty chain. OnSetPreset is called directly, so the
    // current bank and program stay selected.
    return OnSetPreset(nullptr, 0, true);
}

// Loads a chunk in two passes: the first walks all module heads and may refuse, the second builds
// the chain and no longer refuses. From then on a problem with a single module costs that module
// or its settings, while the rest is loaded.
template <typename T, int k>
bool qwxcGenericNative<T, k>::OnSetPreset(char* data, int size, bool /*fromBank*/) {
    TKL_SCOPE("OnSetPreset");
    // Hosts load programs on threads of their own and with no display; the engine
    // lock is held below: every box of the load is logged and posted.
    qwxPostMessagesHere post;
    // Called before waiting for the lock. Each return path below has to call dontSkipProcessing
    // once, or processing would stay suspended.
    doSkipProcessing(true, false);
    wxCriticalSectionLocker lock(engineLock);

    // The empty chain: no modules and both levels at 0 dB, which is a gain of 1. It counts as a
    // successful load.
    if (!data) {
        deleteCurrentModules(autoParamMap, moduleList);
        setChainHeaderLevelDb(0, false, true);
        setChainHeaderLevelDb(0, true, true);
        prepareProcessing();
        postModuleRefresh();
        dontSkipProcessing();
        return true;
    }

    // Everything is checked against the chunk's real length before the chain is
    // touched: a refused chunk leaves the user's chain as it was.
    auto refuse = [this]() {
        postModuleRefresh();
        dontSkipProcessing();
        return false;
    };
    // The length is tested first, so the tag and the header are read from memory that is there.
    if (size < kHeaderBytes || !isAcceptableEditionFileformatTag(data)) {
        TKLLOG(TKL_LOG_WARNING, "This is not a preset we can read! Is it a bank?");
        return refuse();
    }
    PROGRAM_CHUNK_HEADER header;
    // Copied out instead of cast in place, because the host's buffer need not be aligned for the
    // structure.
    std::memcpy(static_cast<void*>(&header), data, sizeof header);
    const int version = header.version;
    if (version != 10 && version != 11) {
        TKLLOG(TKL_LOG_WARNING, "This is not a preset we can read! Is it a bank?");
        return refuse();
    }
    const int keyNumber = header.keyNumber;
    const R_RSA_PUBLIC_KEY* key = getUtilityRsaKeyPublic(keyNumber);
    // With no public keys at all the installation is at fault, and the user is told about the data
    // folder. If other keys are there and just this number is missing, the program is taken to
    // need a newer version.
    if (!key && utilityKeysPublic.empty()) {
        reportMissingKeys();
        return refuse();
    }
    if (!key) {
        qwxMessage(wxOK | wxICON_HAND,
                   "This program is outdated!\nTo load this preset you need to update the program.\nPlease go to "
                   "%s for updates.\n\nError message: Preset is using utility key %d.",
                   kUpdateAddress, keyNumber);
        return refuse();
    }
    // A negative count is treated as an empty map. The product below is taken in 64 bits, so a
    // huge count cannot wrap round and seem to fit. In a chunk of 100 bytes 24 are left after the
    // header: one entry fits, two need 32 and are refused.
    const int mapCount = std::max(0, int(header.mapCount));
    if ((long long)mapCount * kMapEntryBytes > (long long)(size - kHeaderBytes)) {
        TKLLOG(TKL_LOG_WARNING, "Preset refused: its map of %d entries does not fit in %d bytes", mapCount, size);
        return refuse();
    }
    long long position = kHeaderBytes + (long long)mapCount * kMapEntryBytes;
    // The splitter modules in chunk order: a chain holds none or exactly A, B, merge.
    std::string splitters;
    // Checks the sizes only and creates nothing. Each step advances by at least the 40 head bytes,
    // so the loop ends even when blocks are empty, and it accepts a chunk only if the last block
    // ends exactly at its end.
    for (long long p = position; p < size;) {
        if (size - p < kModuleHeadBytes) {
            TKLLOG(TKL_LOG_WARNING, "Preset refused: a module head is cut off at byte %d", int(p));
            return refuse();
        }
        const int plain = loadInt(data + p + 32);
        const int stored = loadInt(data + p + 36);
        if (plain < 0 || stored < 0) {
            TKLLOG(TKL_LOG_WARNING, "Preset refused: a module head at byte %d has a negative size", int(p));
            return refuse();
        }
        // Compares with what is left after the head. At byte 92 of a chunk of 200 bytes that is
        // 200 - 92 - 40 = 68, so a stored size of 68 passes and 69 is refused.
        if ((long long)stored > size - p - kModuleHeadBytes) {
            TKLLOG(TKL_LOG_WARNING, "Preset refused: the module block at byte %d claims %d bytes, %d are there",
                   int(p), stored, int(size - p - kModuleHeadBytes));
            return refuse();
        }
        const std::string id = moduleName(data + p);
        if (id == "utl_splitter_a") splitters += 'a';
        if (id == "utl_splitter_b") splitters += 'b';
        if (id == "utl_splitter_merge") splitters += 'm';
        p += kModuleHeadBytes + (long long)stored;
    }
    // Comparing the whole string checks number and order together: "ab", "bam" and "abmabm" are
    // all refused, while other modules may stand between the three.
    if (!splitters.empty() && splitters != "abm") {
        TKLLOG(TKL_LOG_WARNING, "Preset refused: its splitter modules are not one whole set (%s)", splitters.c_str());
        return refuse();
    }

    if (m_pGUI) TKLLOG(TKL_LOG_VERBOSE, "Freezing the editor while the program loads");
    // The point of no return: the old chain is gone, so every check that can refuse the chunk
    // belongs above this line.
    deleteCurrentModules(autoParamMap, moduleList);
    setChainHeaderLevelDb(storedLevelDb(header.inputDb.getNative(), QWX_PARAM_INPUT_LEVEL), true, true);
    setChainHeaderLevelDb(storedLevelDb(header.outputDb.getNative(), QWX_PARAM_OUTPUT_LEVEL), false, true);
    autoParamMap.clear();
    std::set<std::pair<int, int>> mapped;
    for (int i = 0; i < mapCount; ++i) {
        const char* at = data + kHeaderBytes + i * kMapEntryBytes;
        // Four numbers in the order the writer stores them: module, id, MIDI status, MIDI data.
        // The offsets were covered by the map size check above.
        const AUTO_PARAMETER_MAP entry{loadInt(at), loadInt(at + 4), loadInt(at + 8), loadInt(at + 12)};
        // One entry per parameter: the first one stands.
        if (!mapped.insert({entry.module, entry.id}).second) {
            TKLLOG(TKL_LOG_WARNING, "Second mapping %d of module %d dropped", entry.id, entry.module);
            continue;
        }
        autoParamMap.push_back(entry);
    }

    qwxRSA rsa;
    rsa.loadPublicKey(key);
    // Set when a block is skipped, because map entries name modules by position. In a chunk with
    // modules 0, 1 and 2, skipping 1 moves the old module 2 to place 1, and entries for 1 and 2
    // would then control the wrong module or none.
    bool rebuildMap = false;
    // Counts from 1 for the messages and advances only for modules that were loaded, so skipped
    // blocks are not part of the number.
    int moduleNumber = 1;
    while (position < size) {
        const char* head = data + position;
        const int plain = loadInt(head + 32);
        const int stored = loadInt(head + 36);
        // Advanced before the two continue statements below; otherwise a skipped block would be
        // read again forever. The sizes need no new check, since the first pass has walked the
        // same heads.
        position += kModuleHeadBytes + (long long)stored;
        const std::string id = moduleName(head);
        if (id.empty()) {
            TKLLOG(TKL_LOG_WARNING, "Preset block without a module name skipped");
            rebuildMap = true;
            continue;
        }
        qwxcModuleCore<T, k>* module = createNewModule(id.c_str());
        if (!module) {
            TKLLOG(TKL_LOG_WARNING, "Preset names module %s, which this program lacks; skipped", id.c_str());
            rebuildMap = true;
            continue;
        }
        Vw_miscCoreAccess* access = module;
        // The plain size from the head is judged before the signature is checked. A size the
        // module does not accept leads to default settings and a message, not to a refused
        // program.
        if (module->acceptsPresetWithSize(plain, version)) {
            unsigned int length = 0;
            std::unique_ptr<unsigned char[]> block(
                rsa.verifyDataBin(reinterpret_cast<const unsigned char*>(head + kModuleHeadBytes), stored, length));
            if (!block) {
                TKLLOG(TKL_LOG_WARNING, "The settings block of module number %d (%s) failed its check; defaults used",
                       moduleNumber, id.c_str());
                length = 0;
            }
            // After a failed check the module is handed a null block of length 0, the case the log
            // line above describes as defaults used. The module stays in the chain, so later
            // positions do not shift.
            access->setPreset(reinterpret_cast<char*>(block.get()), int(length), version);
        } else {
            TKLLOG(TKL_LOG_BUG, "Preset may be newer than program. Module %d expected %d bytes. Got %d bytes",
                   moduleNumber, access->getPresetSize(version), plain);
            qwxMessage(wxOK,
                       "Preset information may belong to a newer version of this program.\nThe settings for module "
                       "number %d have been reset to default values.",
                       moduleNumber);
            access->resetPreset();
        }
        // Done before the module joins the list, so the chain does not hold an unprepared module.
        access->prepare();
        moduleList.push_back(module);
        ++moduleNumber;
    }

    // Entries that point past the chain or outside the catalogue are dropped.
    for (auto it = autoParamMap.begin(); it != autoParamMap.end();) {
        // Runs after the loading, when the length of the chain is known. With three modules in it,
        // an entry for module 3 is dropped. erase returns the following entry, so the iterator
        // advances only when nothing was removed.
        if (it->module >= int(moduleList.size()) || it->id < 0 || it->id >= 512) {
            TKLLOG(TKL_LOG_WARNING, "Mapping %d of module %d dropped: not in this chain", it->id, it->module);
            it = autoParamMap.erase(it);
        } else {
            ++it;
        }
    }
    postModuleRefresh();
    // The stored map no longer matches the positions, so it is emptied, built anew from the loaded
    // chain and then verified. The MIDI assignments read from the chunk are given up in this case.
    if (rebuildMap) {
        clearParamMap(autoParamMap, moduleList, -1);
        enumerateParamMap(autoParamMap, moduleList, -1);
        verifyParamMap(autoParamMap, moduleList);
    }
    dontSkipProcessing();
    return true;
}

// ---- Banks and programs.

template <typename T, int k>
bool qwxcGenericNative<T, k>::selectBank(int bank) {
    wxCriticalSectionLocker lock(engineLock);
    if (presetManager && presetManager->checkBankID(bank)) {
        // A program number has meaning only within its bank, so changing banks clears it.
        // Selecting the same bank again keeps it.
        if (bank != m_programBank.iCurrentBank) m_programBank.iCurrentProgram = -1;
        m_programBank.iCurrentBank = bank;
        OnLoadBank();
        return true;
    }
    // A failure leaves the earlier selection as it was.
    TKLLOG(TKL_LOG_ERROR, "Bank %d does not exist", bank);
    return false;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::loadProgram(int program) {
    TKLLOG(TKL_LOG_STATUS, "Setting program through id = %d", program);
    // -1 means no program: nothing is loaded, and the call still counts as a success.
    if (program == -1) {
        TKLLOG(TKL_LOG_WARNING, "loadProgram canceled; iPresetID == -1");
        return true;
    }
    qwxSafeStorage<char> chunk;
    if (!presetManager ||
        !presetManager->getPresetContent(m_programBank.iCurrentBank, program, &chunk, nullptr)) {
        TKLLOG(TKL_LOG_WARNING, "Program %d is not in bank %d; the chain is left as it is", program,
               m_programBank.iCurrentBank);
        return false;
    }
    // The true marks the chunk as coming from the bank, so setPreset neither keeps it for the host
    // nor clears the current program. The number and the name change only after the load has
    // succeeded.
    if (!setPreset(chunk.data(), chunk.capacity(), true)) return false;
    m_programBank.iCurrentProgram = program;
    setProgramName(presetManager->getPresetName(m_programBank.iCurrentBank, program));
    OnLoadProgram();

    double load = 0;
    // The estimate is given only if the cost of every module is known; a partial sum would look
    // like a low load.
    bool known = true;
    const float rate = getInternalSampleRate();
    for (qwxcModuleCore<T, k>* module : moduleList) {
        const char* id = static_cast<Vw_miscCoreAccess*>(module)->getName();
        const BENCHMARK_STRUCT* cost = nullptr;
        for (const BENCHMARK_STRUCT& c : moduleCosts)
            if (id && c.moduleId == id) {
                cost = &c;
                break;
            }
        // The cost depends on how the module runs at present: the mono figure for one channel, the
        // stereo figure otherwise. A missing entry and a stored -1 both count as unknown.
        const double perFrame = !cost ? -1.0
                                : static_cast<Vw_miscCoreAccess*>(module)->getCurrentProcessingChannels() == 1
                                    ? cost->mono
                                    : cost->stereo;
        if (perFrame < 0) {
            known = false;
            break;
        }
        // Microseconds per frame times frames per second: a cost of 0.5 at 48000 gives 0.024, so
        // the module adds 2.4 % to the logged load.
        load += perFrame * rate / 1000000.0;
    }
    if (known) TKLLOG(TKL_LOG_STATUS, "Estimated CPU load for this preset is %.2f %%", load * 100.0);
    return true;
}

// Turns the present chain into a chunk and stores it under the given id, or under a new one if
// program is negative. Returns the id that was used, or -1 after the user has been told of the
// failure.
template <typename T, int k>
int qwxcGenericNative<T, k>::savePresetToBank(const wxString& bankName, int bank, const wxString& name,
                                              int program) {
    const char* what = "The program was not saved.";
    // With no bank the store would answer with its write-protection box.
    if (!presetManager || bank < 0) {
        reportUnwritten(presetManager, what, -1, program < 0);
        return -1;
    }
    char* chunk = nullptr;
    int size = 0;
    if (!getPreset(&chunk, &size)) {
        TKLLOG(TKL_LOG_ERROR, "%s The chain could not be stored as a program.", what);
        qwxMessage(wxOK | wxICON_HAND, "%s\n\nThe chain could not be stored as a program.", what);
        return -1;
    }
    const int result = presetManager->savePresetToBank(bankName, bank, name, program, chunk, size);
    // The chunk from getPreset belongs to this method and is released whether or not the store
    // accepted it.
    delete[] chunk;
    // The saved program becomes the current one. After a failure the earlier selection stays.
    if (result >= 0) m_programBank.iCurrentProgram = result;
    else reportUnwritten(presetManager, what, bank, program < 0);
    return result;
}

// With keep true only the chain is emptied, and the stored program and the selection remain. With
// keep false the current program is also removed from its bank.
template <typename T, int k>
bool qwxcGenericNative<T, k>::clearProgram(bool keep) {
    int unwritten = -1;
    {
        wxCriticalSectionLocker lock(engineLock);
        if (!keep) {
            // Nothing is selected, so there is nothing to delete. The chain is emptied all the
            // same, and false tells the caller that no stored program was touched.
            if (m_programBank.iCurrentProgram == -1 || m_programBank.iCurrentBank == -1) {
                OnSetPreset(nullptr, 0, true);
                return false;
            }
            // Saving a null chunk of size 0 under the program's id is how this code asks the store
            // to delete it. A failure is only noted here; the chain is emptied and the selection
            // cleared regardless.
            if (presetManager &&
                presetManager->savePresetToBank(wxString(), m_programBank.iCurrentBank, wxString(),
                                                m_programBank.iCurrentProgram, nullptr, 0) < 0)
                unwritten = m_programBank.iCurrentBank;
            m_programBank.iCurrentProgram = -1;
        }
        OnSetPreset(nullptr, 0, true);
    }
    // Told with the lock left, so that no box holds up the audio.
    if (unwritten >= 0) reportUnwritten(presetManager, "The program was not deleted.", unwritten, false);
    return true;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::getCurrentlySelectedBank() {
    return m_programBank.iCurrentBank;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::getCurrentlySelectedPreset() {
    return m_programBank.iCurrentProgram;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::newBank() {
    int bank = -1;
    {
        wxCriticalSectionLocker lock(engineLock);
        bank = presetManager ? presetManager->newBank() : -1;
        selectBank(bank);
    }
    // Reported after the block above has released the engine lock, so an open box does not make
    // other threads wait for it.
    if (bank < 0) reportNoNewBank(presetManager);
    return bank;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::deleteBank(int /*bank*/) {
    wxCriticalSectionLocker lock(engineLock);
    // Acts on the selected bank whatever the argument says. The store's answer becomes the new
    // selection, with no program chosen in it, and the chain keeps playing what it has.
    const int next = presetManager ? presetManager->deleteBank(m_programBank.iCurrentBank) : -1;
    m_programBank.iCurrentProgram = -1;
    m_programBank.iCurrentBank = next;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::exportBank() {
    const int bank = m_programBank.iCurrentBank;
    if (bank < 0) {
        qwxMessage(wxOK,
                   "The export function saves the bank currently selected\nin the drop down list, and currently there "
                   "is none.");
        return false;
    }
    const wxString path = chooseFile(m_pGUI, true, "bank", wxString::Format("Exporting bank ID %d...", bank));
    // A cancelled choice is not a failure here and returns true, whereas exportProgram returns
    // false for it.
    if (path.empty()) return true;
    const wxString target = withExtension(path, "bank");
    if (!presetManager || !presetManager->exportBank(bank, target)) {
        qwxMessage(wxOK | wxICON_HAND, "The bank could not be written to\n%s", narrow(target).c_str());
        return false;
    }
    return true;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::importBank() {
    // Returns true on every path; a failed import is told to the user in a box and not through the
    // result.
    const wxString path = chooseFile(m_pGUI, false, "bank", "Importing bank");
    if (path.empty()) return true;
    const int bank = presetManager ? presetManager->importBank(path) : -1;
    selectBank(bank);
    if (bank < 0) {
        // A file that is no bank, or no room for it in the folder.
        BANK_FILE_HEADER header;
        // If the folder exists and the file cannot be read as a bank, the file is to blame. In
        // every other case the cause is looked for in the store. The null says that the list of
        // programs is not wanted.
        if (presetManager && wxDirExists(presetManager->folder() + "/banks") &&
            !presetManager->loadBankIntoRAM(path, &header, nullptr)) {
            TKLLOG(TKL_LOG_ERROR, "The bank was not imported: %s is no bank file", narrow(path).c_str());
            qwxMessage(wxOK | wxICON_HAND, "The bank was not imported.\n\n%s\nis no bank file, or of another version.",
                       narrow(path).c_str());
        } else {
            reportNoNewBank(presetManager);
        }
    }
    return true;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::exportProgram(const wxString& suffix) {
    const int program = m_programBank.iCurrentProgram;
    if (program < 0 || m_programBank.iCurrentBank < 0) {
        qwxMessage(wxOK,
                   "The export function saves the preset currently selected\nin the drop down list, and currently "
                   "there is none.\nTo export the preset currently in your GUI,\nplease save it to a bank first.");
        return false;
    }
    const wxString path = chooseFile(m_pGUI, true, suffix, wxString::Format("Exporting program ID %d...", program));
    if (path.empty()) return false;
    const wxString target = withExtension(path, suffix);
    if (!presetManager || !presetManager->exportPreset(m_programBank.iCurrentBank, program, target)) {
        qwxMessage(wxOK | wxICON_HAND, "The program could not be written to\n%s", narrow(target).c_str());
        return false;
    }
    return true;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::importProgram(const wxString& suffix) {
    if (!presetManager || m_programBank.iCurrentBank < 0) {
        reportUnwritten(presetManager, "The program was not imported.", -1, true);
        return -1;
    }
    // Asked before the user is led through the questions and the file choice, so that no one picks
    // a file for a bank that cannot take it.
    if (!presetManager->maySaveToThisBank(m_programBank.iCurrentBank)) return -1;
    int target = m_programBank.iCurrentProgram;
    if (target >= 0) {
        const int answer =
            qwxMessage(wxYES_NO,
                       "Replace current preset?\n\nPress No to import preset into an empty position,\nor Yes to replace "
                       "the current preset.");
        // Only Yes replaces; a box closed without an answer imports nothing.
        if (answer != wxYES && answer != wxNO) return -1;
        // From here on -1 as target means a new id, which is also how the later report knows that
        // a full bank may be the reason.
        if (answer == wxNO) target = -1;
    }
    const wxString path =
        chooseFile(m_pGUI, false, suffix, wxString::Format("Importing program as new ID %d...", target));
    if (path.empty()) return -1;
    wxString name;
    qwxSafeStorage<char> chunk;
    // Two results have a box of their own; any other failure returns -1 without one from this
    // method.
    switch (qwxReadProgramFile(path, name, &chunk)) {
        case QWX_PROGRAM_FILE_OK: break;
        case QWX_PROGRAM_FILE_WRONG_VERSION: qwxMessage(wxOK | wxICON_HAND, "Wrong file format version."); return -1;
        case QWX_PROGRAM_FILE_CORRUPT: qwxMessage(wxOK | wxICON_HAND, "File is corrupt."); return -1;
        default: return -1;
    }
    // The program goes into the bank only. The chain and the selected program stay as they are
    // until the program is loaded.
    const int stored = presetManager->savePresetToBank(wxString(), m_programBank.iCurrentBank, name, target,
                                                       chunk.data(), chunk.capacity());
    if (stored < 0) reportUnwritten(presetManager, "The program was not imported.", m_programBank.iCurrentBank, target < 0);
    return stored;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::getBank(char** data, int* size) {
    wxCriticalSectionLocker lock(engineLock);
    if (data) *data = nullptr;
    if (size) *size = 0;
    qwxSafeStorage<char> image;
    // The result is true even if there is no bank to give, so the caller has to look at *data and
    // *size, which were cleared above.
    if (!data || !size || !presetManager || !presetManager->getBankContent(m_programBank.iCurrentBank, &image))
        return true;
    // The image goes away with its local storage, so the caller gets a copy from new[] that it
    // must release.
    char* copy = new (std::nothrow) char[size_t(image.capacity())];
    if (!copy) return true;
    std::memcpy(copy, image.data(), size_t(image.capacity()));
    *data = copy;
    *size = image.capacity();
    return true;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::setBank(char* data, int size) {
    wxCriticalSectionLocker lock(engineLock);
    // The length is tested before the version is read from the first four bytes.
    if (!data || size < int(sizeof(BANK_FILE_HEADER))) {
        TKLLOG(TKL_LOG_ERROR, "setBank data is less than header of bank");
        return false;
    }
    const int version = loadInt(data);
    if (version != QWX_BANK_FILE_VERSION) {
        TKLLOG(TKL_LOG_ERROR, "setBank data version (%d) is not current version (%d)", version, 2);
        return false;
    }
    // The host's bank becomes a bank of the store, as an imported bank file does.
    const int bank = presetManager ? presetManager->importBankImage(data, size) : -1;
    if (bank < 0) {
        TKLLOG(TKL_LOG_ERROR, "setBank data could not be stored as a bank");
        return false;
    }
    // selectBank clears the current program if the bank differs, and no program is loaded, so the
    // chain stays as it was.
    return selectBank(bank);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::startPresetTimer() {
    presetTimer = wxGetLocalTimeMillis();
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::testPresetTimerTooClose(int milliseconds) {
    const wxLongLong now = wxGetLocalTimeMillis();
    // Start minus now, so elapsed time shows as a negative number. Started at 1000 and tested at
    // 1030 with a limit of 50, the test is 1030 < 1050: too close, logged as -30. At 1060 it
    // returns false and logs -60.
    const int difference = int((presetTimer - now).GetValue());
    if (now < presetTimer + wxLongLong(milliseconds)) {
        TKLLOG(TKL_LOG_WARNING, "testPresetTimerTooClose too close (%d ms.). Did we just reset the timer?", difference);
        return true;
    }
    // A timer still at 0 has not been started, so there is no useful time to log.
    if (presetTimer != 0) TKLLOG(TKL_LOG_STATUS, "testPresetTimerTooClose says (%d ms.)", difference);
    return false;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setProgramName(char* name) {
    // The bytes are taken as UTF-8, and a null pointer clears the name.
    programName = name ? wxString::FromUTF8(name) : wxString();
}

template <typename T, int k>
void qwxcGenericNative<T, k>::getProgramName(char* name) {
    // The caller's buffer must hold at least 24 bytes: up to 23 of text and the terminator.
    copyBounded(name, kHostProgramNameBytes, programName);
}

template <typename T, int k>
int qwxcGenericNative<T, k>::getProgramsInBank() {
    return presetManager ? presetManager->getPresetsInBank(m_programBank.iCurrentBank) : 0;
}

template <typename T, int k>
const char* qwxcGenericNative<T, k>::getProgramNameIndexed(int index) {
    // The result points to a buffer inside the engine that the next call overwrites, so a caller
    // that wants to keep the name has to copy it. Without a store it is an empty string, not null.
    cProgramNameStatic[0] = 0;
    if (!presetManager) return cProgramNameStatic;
    const int bank = m_programBank.iCurrentBank;
    // index is a position in the bank's list; the store turns it into the program id under which
    // the name is found.
    const int program = presetManager->getPresetIDIndexed(bank, index);
    copyBounded(cProgramNameStatic, sizeof cProgramNameStatic, presetManager->getPresetName(bank, program));
    return cProgramNameStatic;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::getCurrentProgram() {
    TKLLOG(TKL_LOG_STATUS, "Returning getCurrentProgram = %d", m_programBank.iCurrentProgram);
    return m_programBank.iCurrentProgram;
}

// The template bodies are in this source file, so other sources can link only to what is
// instantiated here. A new method called from elsewhere needs a line in this list, or the link
// fails; helpers used just within this file, such as storedLevelDb, do without one.
#define VLX_PRESET_INSTANCES(T, K)                                                                        \
    template void qwxcGenericNative<T, K>::loadUtilityKeys();                                             \
    template wxString qwxcGenericNative<T, K>::utilityKeyFilePath();                                      \
    template void qwxcGenericNative<T, K>::reportMissingKeys();                                           \
    template const R_RSA_PUBLIC_KEY* qwxcGenericNative<T, K>::getUtilityRsaKeyPublic(int);                \
    template const R_RSA_PRIVATE_KEY* qwxcGenericNative<T, K>::getUtilityRsaKeyPrivate(int);              \
    template void qwxcGenericNative<T, K>::postCtor(int, int);                                            \
    template void qwxcGenericNative<T, K>::LoadBenchmarkFile();                                           \
    template void qwxcGenericNative<T, K>::getCPUdescription(wxString&, wxString&, wxString&);            \
    template void qwxcGenericNative<T, K>::saveSnapshotOfModules();                                       \
    template double qwxcModuleCore<T, K>::benchmark(qwxTextFile*);                                        \
    template void qwxcGenericNative<T, K>::setChainHeaderLevelDb(T, bool, bool);                          \
    template void qwxcGenericNative<T, K>::storeChainHeaderLevel(T, bool);                                 \
    template T qwxcGenericNative<T, K>::getChainHeaderLevelDb(bool);                                      \
    template bool qwxcGenericNative<T, K>::getPreset(char**, int*);                                       \
    template bool qwxcGenericNative<T, K>::OnGetPreset(char**, int*, bool);                               \
    template bool qwxcGenericNative<T, K>::setPreset(char*, int, bool);                                   \
    template bool qwxcGenericNative<T, K>::setNullPreset();                                               \
    template bool qwxcGenericNative<T, K>::OnSetPreset(char*, int, bool);                                 \
    template bool qwxcGenericNative<T, K>::selectBank(int);                                               \
    template bool qwxcGenericNative<T, K>::loadProgram(int);                                              \
    template int qwxcGenericNative<T, K>::savePresetToBank(const wxString&, int, const wxString&, int);   \
    template bool qwxcGenericNative<T, K>::clearProgram(bool);                                            \
    template int qwxcGenericNative<T, K>::getCurrentlySelectedBank();                                     \
    template int qwxcGenericNative<T, K>::getCurrentlySelectedPreset();                                   \
    template int qwxcGenericNative<T, K>::newBank();                                                      \
    template void qwxcGenericNative<T, K>::deleteBank(int);                                               \
    template bool qwxcGenericNative<T, K>::exportBank();                                                  \
    template bool qwxcGenericNative<T, K>::importBank();                                                  \
    template bool qwxcGenericNative<T, K>::exportProgram(const wxString&);                                \
    template int qwxcGenericNative<T, K>::importProgram(const wxString&);                                 \
    template bool qwxcGenericNative<T, K>::getBank(char**, int*);                                         \
    template bool qwxcGenericNative<T, K>::setBank(char*, int);                                           \
    template void qwxcGenericNative<T, K>::startPresetTimer();                                            \
    template bool qwxcGenericNative<T, K>::testPresetTimerTooClose(int);                                  \
    template void qwxcGenericNative<T, K>::setProgramName(char*);                                         \
    template void qwxcGenericNative<T, K>::getProgramName(char*);                                         \
    template int qwxcGenericNative<T, K>::getProgramsInBank();                                            \
    template const char* qwxcGenericNative<T, K>::getProgramNameIndexed(int);                             \
    template int qwxcGenericNative<T, K>::getCurrentProgram();

// The engine exists in these two pairings, float with 0 and double with 1. Another pairing would
// need its own line here.
VLX_PRESET_INSTANCES(float, 0)
VLX_PRESET_INSTANCES(double, 1)

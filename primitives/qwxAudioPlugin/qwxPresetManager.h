// The process-wide store of banks and programs: bank files in the folder "banks"
// of the shared data folder, a cache of bank and program names, exported program
// and bank files. One instance per process, shared by every engine.
//
// Bank file (little-endian, names as 512-byte UTF-32BE fields):
//   header 1032 bytes: int32 version 2, int32 bank id, name, 512 reserved bytes;
//   then up to 128 records: int32 program id, name, int32 size n, n chunk bytes.
// Exported program file: int32 version 1, name, int32 size n, n chunk bytes.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "qwxStorage/qwxRecordFields.h"
#include "qwxStorage/qwxReplaceFile.h"
#include "qwxStorage/qwxSafeStorage.h"

enum {
    QWX_BANK_FILE_VERSION = 2,
    QWX_PROGRAM_FILE_VERSION = 1,
    QWX_BANK_MAX_PROGRAMS = 128,
    QWX_BANK_MAX_ID = 255,
    QWX_NAME_FIELD_BYTES = 512
};

struct BANK_FILE_HEADER {
    int32le version;
    int32le bankId;
    unsigned int name[QWX_NAME_FIELD_BYTES / 4];
    unsigned char reserved[512];
};
static_assert(sizeof(BANK_FILE_HEADER) == 1032, "bank header is 1032 bytes");

struct BANK_FILE_PROGRAM_HEADER {
    int32le programId;  // the file version in an exported program file
    unsigned int name[QWX_NAME_FIELD_BYTES / 4];
    int32le size;
};
static_assert(sizeof(BANK_FILE_PROGRAM_HEADER) == 520, "program header is 520 bytes");

// One program of a bank held in memory; data holds header.size bytes.
struct GENERIC_NATIVE_PROGRAM {
    BANK_FILE_PROGRAM_HEADER header;
    std::unique_ptr<char[]> data;
};

struct CACHED_PRESET_INFO {
    int programId;
    wxString programName;
    int bankId;
    wxString bankName;
};

struct CACHED_NAMES {
    wxString name;
    int id;
};

using qwxProgramList = std::vector<GENERIC_NATIVE_PROGRAM>;
using qwxCachedNames = std::vector<CACHED_NAMES>;

bool compare_programid(const GENERIC_NATIVE_PROGRAM& a, const GENERIC_NATIVE_PROGRAM& b);

// A name field read up to its first zero unit; units that are no character read as U+FFFD.
wxString qwxNameFromField(const unsigned int* field, int size);
// A name made fit to be one file-name component: no separators or control
// characters, no leading dots or blanks, at most 64 characters, never empty.
wxString qwxSafeFileNameComponent(const wxString& name);

// Result of reading an exported program file.
enum qwxProgramFileStatus {
    QWX_PROGRAM_FILE_OK = 0,
    QWX_PROGRAM_FILE_UNREADABLE = 1,  // missing, or shorter than its header
    QWX_PROGRAM_FILE_WRONG_VERSION = 2,
    QWX_PROGRAM_FILE_CORRUPT = 3  // size not positive, or fewer bytes than it promises
};
// Reads an exported program file: its name and its chunk (the buffer is emptied
// first and left empty unless the result is QWX_PROGRAM_FILE_OK).
qwxProgramFileStatus qwxReadProgramFile(const wxString& path, wxString& name, qwxSafeStorage<char>* chunk);

class qwxPresetManager {
public:
    // folder: the shared data folder; empty takes the process-wide one.
    explicit qwxPresetManager(int firstWritableBank, const wxString& folder = wxString());
    virtual ~qwxPresetManager();
    qwxPresetManager(const qwxPresetManager&) = delete;
    qwxPresetManager& operator=(const qwxPresetManager&) = delete;

    // Cache queries.
    bool checkBankID(int bank);
    int getFirstAvailableBankID();
    qwxCachedNames getCachedBankNames();
    qwxCachedNames getCachedPresetNames(int bank);
    int getPresetsInBank(int bank);
    wxString getPresetName(int bank, int program);
    // The program id at a position of the bank's cached list, -1 when out of range.
    int getPresetIDIndexed(int bank, int index);
    int getPresetIDNextPrev(int bank, int program, bool next);
    bool doesIDexist(const qwxCachedNames& list, int id);
    bool maySaveToThisBank(int bank);
    void complainWritePermissions(int unused);

    // Disk operations.
    bool getPresetContent(int bank, int program, qwxSafeStorage<char>* chunk, BANK_FILE_PROGRAM_HEADER* header);
    bool getBankContent(int bank, qwxSafeStorage<char>* image);
    int savePresetToBank(const wxString& bankName, int bank, const wxString& programName, int program,
                         const char* data, int size);
    int newBank();
    int deleteBank(int bank);
    int importBank(const wxString& path);
    // Stores a bank image held in memory (as a host hands it back) like importBank.
    int importBankImage(const char* image, int size);
    bool exportBank(int bank, const wxString& path);
    bool exportPreset(int bank, int program, const wxString& path);
    bool exportPresetsInBank(int bank, const wxString& prefix, const wxString& suffix);
    void buildCache();
    void buildCacheOneBank(int bank);
    wxString BANK_FILE_NAME(int bank);

    // File-level routines.
    // True when the header was read; whole (when given) tells whether every byte
    // after it belonged to a complete program record, the condition for writing
    // the bank back.
    bool loadBankIntoRAM(const wxString& path, BANK_FILE_HEADER* header, qwxProgramList* programs,
                         bool* whole = nullptr);
    bool saveBankFromRAM(const wxString& path, const BANK_FILE_HEADER* header, const qwxProgramList* programs);

    int getFirstWritableBank() const { return m_firstWritable; }
    const wxString& folder() const { return m_folder; }

private:
    int firstFreeBankId();
    bool readProgramFromFile(int bank, int program, qwxSafeStorage<char>* chunk, BANK_FILE_PROGRAM_HEADER* header);

    std::vector<CACHED_PRESET_INFO> m_programCache;
    qwxCachedNames m_bankCache;
    std::vector<CACHED_PRESET_INFO> m_buildingPrograms;
    qwxCachedNames m_buildingBanks;
    int m_firstWritable;
    wxString m_folder;
};

class wxWindow;

// The editor's skinned file selector as the bank and program commands use it.
// The editor installs its implementation; without one every choice is cancelled.
class qwxFileSelectorHooks {
public:
    // The chosen full path inside root; empty when the user cancelled. An empty
    // startFolder starts at the root.
    virtual wxString chooseFile(wxWindow* parent, bool save, const wxString& root,
                                const wxString& startFolder, const wxArrayString& suffixes,
                                const wxString& title) = 0;

protected:
    ~qwxFileSelectorHooks() {}
};
// Not owned; null removes the hooks.
void qwxSetFileSelectorHooks(qwxFileSelectorHooks* hooks);
qwxFileSelectorHooks* qwxGetFileSelectorHooks();

extern qwxPresetManager* g_pPresetManager;
extern int g_iPresetManagerCounter;
extern std::recursive_mutex g_ccPresetManager;

qwxPresetManager* createPresetManager(int firstWritableBank);
void releasePresetManager(qwxPresetManager* manager);
void releasePresetManager();

/*
 * Keeps preset banks as numbered files in one folder and answers name queries from a cache of
 * their headers. A shared manager is handed out under a reference count, and one recursive mutex
 * covers that count, the cache and the bank files. Program data is not cached: it is read from
 * disk when asked for. Saving, creating, deleting and importing work on whole files and then
 * rebuild the cache, so the lists follow what is on disk. An exported program file is a single
 * bank record whose ID field carries a version number instead.
 */
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxStorage/qwxRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

// Valid while the counter is above zero; both change together under the mutex.
qwxPresetManager* g_pPresetManager = nullptr;
int g_iPresetManagerCounter = 0;
// Recursive because locked methods call each other: savePresetToBank holds it while
// loadBankIntoRAM, saveBankFromRAM and buildCache lock it again, which would deadlock on a plain
// mutex. It is global and not a member because it also covers creating and deleting the manager.
std::recursive_mutex g_ccPresetManager;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

const char* kFactoryBankMessage =
    "The bank you tried to save to is a factory bank,\nand cannot be overwritten.\nPlease save to a bank you have "
    "created yourself.";
const char* kEmptyBankName = "Empty bank";
// Shown when a save would have to write back a bank that was not read whole.
const char kDamagedBankMessage[] =
    "The bank \"%s\" is damaged: only its first %d programs could be read.\nIt has been left as it is, so "
    "nothing in it is lost.\nPlease save the program to another bank.";

// Gives log and message calls UTF-8 bytes for %s. The returned string lives until the end of the
// calling expression, so c_str() on it may be passed straight to such a call.
std::string narrow(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

// Reads exactly n bytes; false on a short read or an error.
bool readExact(wxFile& file, void* buffer, size_t n) {
    char* p = static_cast<char*>(buffer);
    while (n > 0) {
        const ssize_t got = file.Read(p, n);
        // A read may deliver less than was asked, hence the loop; zero bytes means the end of the
        // file, and without this exit the loop would spin there for ever.
        if (got == wxInvalidOffset || got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

// Bytes from the current position to the end, 0 when unknown.
long long bytesLeft(wxFile& file) {
    const wxFileOffset length = file.Length();
    const wxFileOffset position = file.Tell();
    // Zero makes an unmeasurable file fail the caller's size check, since no positive size fits
    // into it.
    if (length == wxInvalidOffset || position == wxInvalidOffset || position > length) return 0;
    return (long long)(length - position);
}

bool openRead(wxFile& file, const wxString& path) {
    return qwxOpenRegular(file, path);  // a failed open is answered by our own records
}

// The header of a bank file; false when it is short or of another version.
bool readBankHeader(wxFile& file, BANK_FILE_HEADER* header) {
    // A short file leaves the header partly filled, so the zeros keep the remaining fields
    // defined.
    std::memset(static_cast<void*>(header), 0, sizeof *header);
    if (!readExact(file, header, sizeof *header)) return false;
    return header->version == QWX_BANK_FILE_VERSION;
}

void freshHeader(BANK_FILE_HEADER& header, int bank, const wxString& name) {
    // Bytes that are not set below reach the disk as zeros and not as leftover stack memory.
    std::memset(static_cast<void*>(&header), 0, sizeof header);
    header.version = QWX_BANK_FILE_VERSION;
    header.bankId = bank;
    string2storage(name, header.name, QWX_NAME_FIELD_BYTES);
}

// What a visitor of the program records tells the walk.
enum RecordStep { RECORD_NEXT, RECORD_STOP, RECORD_FAILED };
// How a walk over the program records ended.
enum BankWalk { BANK_WHOLE, BANK_STOPPED, BANK_DAMAGED };

// The one walk over the program records after a bank header (at most 128), for
// the full reader, the listing and the single-program read alike. Each record's
// size is checked against the bytes really in the file before its data is read
// or passed over. visit(record, file) finds the file at the record's data and may
// read it. BANK_WHOLE: the file ends right after the last record; BANK_DAMAGED:
// a record is cut off, claims more than is there, could not be read, or bytes
// follow the 128th record.
template <class Visit>
BankWalk walkPrograms(wxFile& file, const wxString& path, Visit visit) {
    const wxFileOffset length = file.Length();
    // The walk starts wherever the header read has left the file, so the caller must have read the
    // header and nothing more.
    wxFileOffset at = file.Tell();
    const char* damage = nullptr;
    if (length == wxInvalidOffset || at == wxInvalidOffset) damage = "cannot be measured";
    // A bank of just a header starts with at equal to length: the loop is skipped and the result
    // is BANK_WHOLE.
    for (int i = 0; !damage && i < QWX_BANK_MAX_PROGRAMS && at < length; ++i) {
        BANK_FILE_PROGRAM_HEADER record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        const wxFileOffset data = at + wxFileOffset(sizeof record);
        // Seeks for each record because the visitor may or may not have read the previous data, so
        // the current file position says nothing.
        if (data > length || file.Seek(at) != at || !readExact(file, &record, sizeof record)) {
            damage = "ends inside a program header";
            break;
        }
        const int size = record.size;
        // length - data cannot be negative after the check above, and subtracting avoids a sum
        // that a huge size could overflow. With length 1000 and data at 900, a size of 100 passes
        // and 101 is damage.
        if (size < 0 || wxFileOffset(size) > length - data) {
            damage = "has a program larger than the bytes left";
            break;
        }
        const RecordStep step = visit(record, file);
        if (step == RECORD_FAILED) damage = "has a program that cannot be read";
        // Leaves before at moves on, so at is still below length and a stop gives BANK_STOPPED
        // even on the last record.
        if (step != RECORD_NEXT) break;
        at = data + size;
        // The loop condition alone would end quietly after record 128 (i is 127), so leftover
        // bytes are detected here.
        if (i + 1 == QWX_BANK_MAX_PROGRAMS && at < length) damage = "holds more than 128 programs";
    }
    if (!damage) return at >= length ? BANK_WHOLE : BANK_STOPPED;
    TKLLOG(TKL_LOG_ERROR, "Bank %s may be corrupt", narrow(path).c_str());
    // For a bad record, at is the offset of its header, not of its data.
    TKLLOG(TKL_LOG_ERROR, "The bank %s at byte %lld", damage, (long long)at);
    return BANK_DAMAGED;
}

}  // namespace

// Compares through getNative, since the stored field need not be in the machine's byte order.
// Equal IDs compare as neither less, so a stable sort keeps duplicates in their order.
bool compare_programid(const GENERIC_NATIVE_PROGRAM& a, const GENERIC_NATIVE_PROGRAM& b) {
    return a.header.programId.getNative() < b.header.programId.getNative();
}

// Decodes a field of 32-bit big-endian code points, with size given in bytes: 00 00 00 41 becomes
// "A". Reading byte by byte gives the same result on any machine.
wxString qwxNameFromField(const unsigned int* field, int size) {
    wxString name;
    if (!field || size < 4) return name;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(field);
    // Rounds down, so a size of 10 gives 2 units and the last two bytes are ignored. A completely
    // filled field needs no terminating zero.
    const int units = size / 4;
    for (int i = 0; i < units; ++i) {
        const uint32_t u = uint32_t(b[4 * i]) << 24 | uint32_t(b[4 * i + 1]) << 16 | uint32_t(b[4 * i + 2]) << 8 |
                           uint32_t(b[4 * i + 3]);
        if (u == 0) break;
        // Surrogates and values above the Unicode range become the replacement character, so one
        // bad unit costs a single character and not the rest of the name.
        const bool valid = u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
        name += wxUniChar(valid ? u : 0xFFFDu);
    }
    return name;
}

// Turns a program name into one path component. "../Lead: 1" first becomes ".._Lead_ 1", then
// loses its leading dots and ends as "_Lead_ 1". Different names can give the same result, so
// callers need something else to tell files apart.
wxString qwxSafeFileNameComponent(const wxString& name) {
    wxString safe;
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it) {
        const wxUniChar c = *it;
        const unsigned v = c.GetValue();
        const bool bad = v < 0x20 || v == 0x7F || v == '/' || v == '\\' || v == ':' || v == 0xFFFD;
        safe += bad ? wxUniChar('_') : c;
    }
    // Leading dots would make the file hidden or, as "..", name the parent folder.
    size_t start = 0;
    while (start < safe.length() && (safe[start] == '.' || safe[start] == ' ')) ++start;
    safe = safe.Mid(start);
    if (safe.length() > 64) safe = safe.Left(64);
    // Trimmed after the cut, because the cut itself can leave a space at the end.
    safe.Trim(true);
    // A name such as "..." has nothing left at this point.
    if (safe.empty()) safe = "program";
    return safe;
}

// ---- Lifetime.

qwxPresetManager* createPresetManager(int firstWritableBank) {
    // The argument counts only when no manager exists yet. If the first caller passes 10 and a
    // later one 0, both get the manager that protects banks below 10. A call here needs one
    // matching release.
    Lock lock(g_ccPresetManager);
    if (g_pPresetManager) {
        TKLLOG(TKL_LOG_STATUS, "Returning existing manager");
    } else {
        TKLLOG(TKL_LOG_STATUS, "Creating new manager");
        g_pPresetManager = new qwxPresetManager(firstWritableBank);
    }
    ++g_iPresetManagerCounter;
    return g_pPresetManager;
}

// The pointer is ignored: this gives up one reference to the shared manager, whichever object is
// passed.
void releasePresetManager(qwxPresetManager* /*manager*/) {
    releasePresetManager();
}

void releasePresetManager() {
    Lock lock(g_ccPresetManager);
    // A surplus release is ignored, so the count cannot go below zero.
    if (g_iPresetManagerCounter <= 0) return;
    if (--g_iPresetManagerCounter == 0) {
        TKLLOG(TKL_LOG_STATUS, "Deleting preset manager");
        delete g_pPresetManager;
        g_pPresetManager = nullptr;
    }
}

// Scans the bank folder before returning. With no folder given it takes g_sharedDirectory as it is
// at that moment, so the directory must be set before the first manager is created.
qwxPresetManager::qwxPresetManager(int firstWritableBank, const wxString& folder)
    : m_firstWritable(firstWritableBank), m_folder(folder.empty() ? g_sharedDirectory : folder) {
    TKLLOG(TKL_LOG_STATUS, "Preset manager ctor");
    TKLLOG(TKL_LOG_STATUS, "Write permission from Bank ID %d", m_firstWritable);
    buildCache();
}

qwxPresetManager::~qwxPresetManager() {
    TKLLOG(TKL_LOG_STATUS, "Preset manager dtor");
    Lock lock(g_ccPresetManager);
    m_programCache.clear();
    m_bankCache.clear();
}

// The number in the file name is what identifies a bank; the cache takes its IDs from there and
// does not consult bankId in the header. Bank 12 is banks/12.bank below the folder.
wxString qwxPresetManager::BANK_FILE_NAME(int bank) {
    return wxString::Format("%s/banks/%d.%s", m_folder, bank, "bank");
}

// ---- Cache queries.

bool qwxPresetManager::checkBankID(int bank) {
    TKL_SCOPE("checkBankID");
    if (bank < 0) return false;
    Lock lock(g_ccPresetManager);
    for (const CACHED_NAMES& b : m_bankCache)
        if (b.id == bank) return true;
    return false;
}

int qwxPresetManager::getFirstAvailableBankID() {
    TKL_SCOPE("getFirstAvailableBankID");
    Lock lock(g_ccPresetManager);
    // The cache is filled in rising ID order, so the front entry is the lowest readable bank.
    return m_bankCache.empty() ? -1 : m_bankCache.front().id;
}

qwxCachedNames qwxPresetManager::getCachedBankNames() {
    TKL_SCOPE("getCachedBankNames");
    Lock lock(g_ccPresetManager);
    // Returned by value: the copy is made under the lock and stays usable while another thread
    // rebuilds the cache.
    return m_bankCache;
}

qwxCachedNames qwxPresetManager::getCachedPresetNames(int bank) {
    TKL_SCOPE("getCachedPresetNames");
    Lock lock(g_ccPresetManager);
    qwxCachedNames list;
    for (const CACHED_PRESET_INFO& p : m_programCache)
        if (p.bankId == bank) list.push_back({p.programName, p.programId});
    return list;
}

int qwxPresetManager::getPresetsInBank(int bank) {
    TKL_SCOPE("getPresetsInBank");
    Lock lock(g_ccPresetManager);
    int count = 0;
    for (const CACHED_PRESET_INFO& p : m_programCache)
        if (p.bankId == bank) ++count;
    return count;
}

wxString qwxPresetManager::getPresetName(int bank, int program) {
    TKL_SCOPE("getPresetName");
    Lock lock(g_ccPresetManager);
    for (const CACHED_PRESET_INFO& p : m_programCache)
        if (p.bankId == bank && p.programId == program) return p.programName;
    // Also the answer for a bank that does not exist, so this text does not prove that the bank is
    // there.
    return "<EMPTY>";
}

int qwxPresetManager::getPresetIDIndexed(int bank, int index) {
    TKL_SCOPE("getPresetIDIndexed");
    Lock lock(g_ccPresetManager);
    if (index < 0) return -1;
    int at = 0;
    for (const CACHED_PRESET_INFO& p : m_programCache) {
        if (p.bankId != bank) continue;
        // The index counts places within the bank, not program IDs: with programs 3, 7 and 20,
        // index 1 gives 7.
        if (at++ == index) return p.programId;
    }
    return -1;
}

// Steps to the neighbouring used ID without wrapping round. With programs 3, 7 and 20, next from 7
// is 20 and previous is 3, while next from 20 returns 20 unchanged.
int qwxPresetManager::getPresetIDNextPrev(int bank, int program, bool next) {
    TKL_SCOPE("getPresetIDNextPrev");
    const qwxCachedNames list = getCachedPresetNames(bank);
    if (next) {
        for (int id = program + 1; id <= QWX_BANK_MAX_PROGRAMS - 1; ++id)
            if (id >= 0 && doesIDexist(list, id)) return id;
    } else {
        // The limit pulls a start beyond the last possible program back to 127, so the search
        // still begins at a valid ID.
        for (int id = std::min(program - 1, QWX_BANK_MAX_PROGRAMS - 1); id >= 0; --id)
            if (doesIDexist(list, id)) return id;
    }
    return program;
}

bool qwxPresetManager::doesIDexist(const qwxCachedNames& list, int id) {
    for (const CACHED_NAMES& n : list)
        if (n.id == id) return true;
    return false;
}

// More than a query: a refusal also shows the user a message, so call it when a save is really
// wanted.
bool qwxPresetManager::maySaveToThisBank(int bank) {
    if (bank >= m_firstWritable) return true;
    complainWritePermissions(bank);
    return false;
}

void qwxPresetManager::complainWritePermissions(int /*unused*/) {
    qwxMessage(wxOK | wxICON_HAND, "%s", kFactoryBankMessage);
}

// ---- Cache rebuild.

void qwxPresetManager::buildCache() {
    TKL_SCOPE("buildCache");
    Lock lock(g_ccPresetManager);
    m_buildingBanks.clear();
    m_buildingPrograms.clear();
    // Probes every number up to the maximum, because deleting banks leaves gaps. New lists are
    // filled beside the live ones and swapped in at the end, so the old cache stays complete until
    // the scan is done.
    for (int bank = 0; bank <= QWX_BANK_MAX_ID; ++bank) buildCacheOneBank(bank);
    m_bankCache.swap(m_buildingBanks);
    m_programCache.swap(m_buildingPrograms);
    // After the swap these lists hold the previous cache, which is dropped here.
    m_buildingBanks.clear();
    m_buildingPrograms.clear();
}

void qwxPresetManager::buildCacheOneBank(int bank) {
    TKL_SCOPE("buildCacheOneBank");
    Lock lock(g_ccPresetManager);
    const wxString path = BANK_FILE_NAME(bank);
    if (!wxFileExists(path)) {
        TKLLOG(TKL_LOG_VERBOSE, "No bank numbered \"%d\"", bank);
        return;
    }
    wxFile file;
    BANK_FILE_HEADER header;
    // Such a bank is left out of the lists, yet its file still occupies the number:
    // firstFreeBankId looks at existing files, not at the cache.
    if (!openRead(file, path) || !readBankHeader(file, &header)) {
        TKLLOG(TKL_LOG_ERROR, "Bank %s corrupt or outdated", narrow(path).c_str());
        return;
    }
    const wxString bankName = qwxNameFromField(header.name, QWX_NAME_FIELD_BYTES);
    // Added before the walk, so a bank without programs is listed too, and a damaged one appears
    // with the programs ahead of the damage.
    m_buildingBanks.push_back({bankName, bank});
    // Only the headers are read; the data is passed over, after its size has been
    // checked against the file, so the list holds exactly what the loader reads.
    walkPrograms(file, path, [&](const BANK_FILE_PROGRAM_HEADER& program, wxFile&) {
        m_buildingPrograms.push_back(
            {int(program.programId), qwxNameFromField(program.name, QWX_NAME_FIELD_BYTES), bank, bankName});
        return RECORD_NEXT;
    });
}

// ---- File-level routines.

bool qwxPresetManager::loadBankIntoRAM(const wxString& path, BANK_FILE_HEADER* header, qwxProgramList* programs,
                                       bool* whole) {
    TKL_SCOPE("loadBankIntoRAM");
    Lock lock(g_ccPresetManager);
    // Set first so that the early returns below report an incomplete read.
    if (whole) *whole = false;
    if (!header) return false;
    if (!wxFileExists(path)) {
        TKLLOG(TKL_LOG_VERBOSE, "No bank called \"%s\"", narrow(path).c_str());
        return false;
    }
    wxFile file;
    if (!openRead(file, path) || !readBankHeader(file, header)) {
        TKLLOG(TKL_LOG_ERROR, "Bank %s corrupt or outdated", narrow(path).c_str());
        return false;
    }
    // Without a program list just the header is wanted; whole then says nothing about the records,
    // which are not looked at.
    if (!programs) {
        if (whole) *whole = true;
        return true;
    }
    programs->clear();
    const BankWalk walk = walkPrograms(file, path, [programs](const BANK_FILE_PROGRAM_HEADER& record, wxFile& f) {
        GENERIC_NATIVE_PROGRAM program;
        program.header = record;
        const int size = record.size;
        // Widened before the addition, so the largest int cannot overflow. The non-throwing form
        // turns a failed allocation into a damaged-bank result instead of an exception.
        program.data.reset(new (std::nothrow) char[size_t(size) + 1]);
        if (!program.data || (size > 0 && !readExact(f, program.data.get(), size_t(size)))) return RECORD_FAILED;
        programs->push_back(std::move(program));
        return RECORD_NEXT;
    });
    if (whole) *whole = walk == BANK_WHOLE;
    // True means that the header was good, even when the walk met damage. A caller that will write
    // the bank back must look at whole, or it would lose the unread programs.
    return true;
}

bool qwxPresetManager::saveBankFromRAM(const wxString& path, const BANK_FILE_HEADER* header,
                                       const qwxProgramList* programs) {
    TKL_SCOPE("saveBankFromRAM");
    Lock lock(g_ccPresetManager);
    if (!header) return false;
    // Collects pointers to the pieces without copying them, so header and programs must stay
    // unchanged until the file has been written.
    std::vector<const void*> parts{header};
    std::vector<size_t> sizes{sizeof *header};
    if (programs) {
        for (const GENERIC_NATIVE_PROGRAM& p : *programs) {
            const int size = p.header.size;
            // Refuses a size without data before anything is written, so the existing file is not
            // touched.
            if (size < 0 || (size > 0 && !p.data)) return false;
            parts.push_back(&p.header);
            sizes.push_back(sizeof p.header);
            if (size > 0) {
                parts.push_back(p.data.get());
                sizes.push_back(size_t(size));
            }
        }
    }
    return qwxReplaceFile(path, parts.data(), sizes.data(), int(parts.size()));
}

// Takes no lock itself; getPresetContent and exportPreset hold it around the call.
bool qwxPresetManager::readProgramFromFile(int bank, int program, qwxSafeStorage<char>* chunk,
                                           BANK_FILE_PROGRAM_HEADER* headerOut) {
    const wxString path = BANK_FILE_NAME(bank);
    // Emptied first, so a failed read cannot pass off the previously loaded program as this one.
    if (chunk) chunk->release();
    if (!wxFileExists(path)) {
        TKLLOG(TKL_LOG_VERBOSE, "No bank numbered \"%d\"", bank);
        return false;
    }
    wxFile file;
    BANK_FILE_HEADER header;
    if (!openRead(file, path) || !readBankHeader(file, &header)) {
        TKLLOG(TKL_LOG_ERROR, "Bank %s corrupt or outdated", narrow(path).c_str());
        return false;
    }
    bool found = false;
    walkPrograms(file, path, [&](const BANK_FILE_PROGRAM_HEADER& record, wxFile& f) {
        // The first record with the ID ends the search; a later duplicate is not reached.
        if (record.programId != program) return RECORD_NEXT;
        const int size = record.size;
        found = true;
        if (size == 0) return RECORD_STOP;  // an empty record is no program
        if (!chunk || !chunk->enlarge(size) || !readExact(f, chunk->data(), size_t(size))) {
            if (chunk) chunk->release();
            return RECORD_FAILED;
        }
        // Filled after the data has been read, so on failure the caller's header keeps its old
        // content.
        if (headerOut) std::memcpy(static_cast<void*>(headerOut), &record, sizeof record);
        return RECORD_STOP;
    });
    // found is set before the data is read, so the chunk must be checked too: it is empty after a
    // failed read and for an empty record.
    return found && chunk && chunk->capacity() > 0;
}

// ---- Disk operations.

bool qwxPresetManager::getPresetContent(int bank, int program, qwxSafeStorage<char>* chunk,
                                        BANK_FILE_PROGRAM_HEADER* header) {
    TKL_SCOPE("getPresetContent");
    Lock lock(g_ccPresetManager);
    return readProgramFromFile(bank, program, chunk, header);
}

// Delivers the raw bytes without checking header or records, so a damaged bank comes out exactly
// as stored. An empty file is refused here.
bool qwxPresetManager::getBankContent(int bank, qwxSafeStorage<char>* image) {
    Lock lock(g_ccPresetManager);
    if (!image) return false;
    image->release();
    wxFile file;
    if (!openRead(file, BANK_FILE_NAME(bank))) return false;
    const wxFileOffset length = file.Length();
    if (length <= 0 || length > INT_MAX - 64) return false;
    if (!image->enlarge(int(length)) || !readExact(file, image->data(), size_t(length))) {
        image->release();
        return false;
    }
    return true;
}

int qwxPresetManager::savePresetToBank(const wxString& bankName, int bank, const wxString& programName,
                                       int program, const char* data, int size) {
    TKL_SCOPE("savePresetToBank");
    if (bank < m_firstWritable) {
        complainWritePermissions(bank);
        return -1;
    }
    // A unique_lock, because the lock has to be given up early before the message below.
    std::unique_lock<std::recursive_mutex> lock(g_ccPresetManager);
    if (bank > QWX_BANK_MAX_ID) return -1;
    const wxString path = BANK_FILE_NAME(bank);
    BANK_FILE_HEADER header;
    qwxProgramList programs;
    bool whole = false;
    // Only banks that exist are written; a missing or unreadable one is refused.
    if (!loadBankIntoRAM(path, &header, &programs, &whole)) return -1;
    if (!whole) {
        // Writing it back would drop the programs that could not be read.
        const wxString name = qwxNameFromField(header.name, QWX_NAME_FIELD_BYTES);
        // The message waits for the user; holding the mutex meanwhile would block other threads
        // that need the presets.
        lock.unlock();
        qwxMessage(wxOK | wxICON_HAND, kDamagedBankMessage, narrow(name).c_str(), int(programs.size()));
        return -1;
    }
    // An empty bank name keeps the stored one.
    if (!bankName.empty()) string2storage(bankName, header.name, QWX_NAME_FIELD_BYTES);

    auto holds = [&programs](int id) {
        for (const GENERIC_NATIVE_PROGRAM& p : programs)
            if (p.header.programId == id) return true;
        return false;
    };
    if (program < 0) {
        program = -1;
        // A negative program asks for the lowest free ID: with 0, 1 and 3 in use it becomes 2.
        // When all 128 are taken nothing is saved.
        for (int id = 0; id < QWX_BANK_MAX_PROGRAMS && program < 0; ++id)
            if (!holds(id)) program = id;
        if (program < 0) return -1;
    }

    // Data stores or replaces the program; no data, or a size of zero or less, takes the else
    // branch and removes it.
    if (data && size > 0) {
        std::unique_ptr<char[]> copy(new (std::nothrow) char[size_t(size)]);
        if (!copy) return -1;
        std::memcpy(copy.get(), data, size_t(size));
        GENERIC_NATIVE_PROGRAM* target = nullptr;
        for (GENERIC_NATIVE_PROGRAM& p : programs)
            if (p.header.programId == program) {
                target = &p;
                break;
            }
        if (!target) {
            // A record past the 128th would never be read back.
            if (int(programs.size()) >= QWX_BANK_MAX_PROGRAMS) return -1;
            programs.emplace_back();
            // Taken after the insertion, which may move the list's elements. An existing record is
            // reused instead, which keeps the header fields not set below.
            target = &programs.back();
            std::memset(static_cast<void*>(&target->header), 0, sizeof target->header);
            target->header.programId = program;
        }
        string2storage(programName, target->header.name, QWX_NAME_FIELD_BYTES);
        target->header.size = size;
        target->data = std::move(copy);
    } else {
        for (auto it = programs.begin(); it != programs.end(); ++it)
            if (it->header.programId == program) {
                programs.erase(it);
                break;
            }
    }
    // Puts the file, and so the cached lists, in ID order. Being stable, it leaves the first of
    // two duplicates first, the one that lookups find.
    std::stable_sort(programs.begin(), programs.end(), compare_programid);
    const bool written = saveBankFromRAM(path, &header, &programs);
    // Done after a failed write too, so the cache shows what the disk really holds.
    buildCache();
    return written ? program : -1;
}

// Looks for a number without a file, from the first writable bank upwards: with 10 as the first
// writable and files 10 and 11 present it gives 12. Callers hold the lock until they have written,
// so another thread cannot take the same number.
int qwxPresetManager::firstFreeBankId() {
    const int first = std::max(0, m_firstWritable);
    for (int id = first; id <= QWX_BANK_MAX_ID; ++id)
        if (!wxFileExists(BANK_FILE_NAME(id))) return id;
    return -1;
}

int qwxPresetManager::newBank() {
    TKL_SCOPE("newBank");
    Lock lock(g_ccPresetManager);
    const int id = firstFreeBankId();
    if (id < 0) return -1;
    BANK_FILE_HEADER header;
    freshHeader(header, id, kEmptyBankName);
    const bool written = saveBankFromRAM(BANK_FILE_NAME(id), &header, nullptr);
    buildCache();
    return written ? id : -1;
}

int qwxPresetManager::deleteBank(int bank) {
    TKL_SCOPE("deleteBank");
    if (bank < m_firstWritable) {
        complainWritePermissions(bank);
        return -1;
    }
    Lock lock(g_ccPresetManager);
    // Counts files and not cache entries, so banks that cannot be read are included.
    std::vector<int> present;
    for (int id = 0; id <= QWX_BANK_MAX_ID; ++id)
        if (wxFileExists(BANK_FILE_NAME(id))) present.push_back(id);
    // The last bank is not removed but emptied and renamed, so one bank remains to be selected. If
    // another ID was asked for, nothing changes and the remaining bank is returned.
    if (present.size() == 1) {
        if (present[0] == bank) {
            BANK_FILE_HEADER header;
            // A readable header is kept for its other fields. The programs go because the save
            // below passes no list.
            if (!loadBankIntoRAM(BANK_FILE_NAME(bank), &header, nullptr)) freshHeader(header, bank, kEmptyBankName);
            std::memset(header.name, 0, sizeof header.name);
            string2storage(kEmptyBankName, header.name, QWX_NAME_FIELD_BYTES);
            header.version = QWX_BANK_FILE_VERSION;
            saveBankFromRAM(BANK_FILE_NAME(bank), &header, nullptr);
            buildCache();
        }
        return present[0];
    }
    auto it = std::find(present.begin(), present.end(), bank);
    if (it != present.end()) {
        // A file that could not be removed stays in the list, so the ID returned still belongs to
        // a bank that exists.
        if (wxRemoveFile(BANK_FILE_NAME(bank))) present.erase(it);
        else TKLLOG(TKL_LOG_ERROR, "Bank file %s cannot be removed", narrow(BANK_FILE_NAME(bank)).c_str());
    }
    buildCache();
    // The result is the bank to select next, not the one deleted: removing 3 from 0, 3 and 5 gives
    // 0.
    return present.empty() ? -1 : present.front();
}

int qwxPresetManager::importBank(const wxString& path) {
    TKL_SCOPE("importBank");
    Lock lock(g_ccPresetManager);
    const int id = firstFreeBankId();
    if (id < 0) return -1;
    BANK_FILE_HEADER header;
    qwxProgramList programs;
    // Does not ask for whole, so a damaged source is imported up to the damage. The source file
    // itself is left alone.
    if (!loadBankIntoRAM(path, &header, &programs)) return -1;
    // The bank takes its new number; the one in the source belonged to another place.
    header.bankId = id;
    const bool written = saveBankFromRAM(BANK_FILE_NAME(id), &header, &programs);
    buildCache();
    return written ? id : -1;
}

int qwxPresetManager::importBankImage(const char* image, int size) {
    TKL_SCOPE("importBankImage");
    if (!image || size < int(sizeof(BANK_FILE_HEADER))) return -1;
    Lock lock(g_ccPresetManager);
    // The image passes the same full-read checks as a file the user imports.
    const wxString temp = wxString::Format("%s/banks/temp.%lx", m_folder, (unsigned long)(uintptr_t)this);
    const void* parts[] = {image};
    const size_t sizes[] = {size_t(size)};
    // The temporary name does not end in ".bank", so the cache rebuild inside importBank does not
    // list it as a bank.
    if (!qwxReplaceFile(temp, parts, sizes, 1)) return -1;
    const int id = importBank(temp);
    // Removed whether or not the import succeeded.
    wxRemoveFile(temp);
    return id;
}

bool qwxPresetManager::exportBank(int bank, const wxString& path) {
    TKL_SCOPE("exportBank");
    Lock lock(g_ccPresetManager);
    qwxSafeStorage<char> image;
    wxFile probe;
    if (!openRead(probe, BANK_FILE_NAME(bank))) return false;
    // Tells an empty bank file from an absent one. getBankContent refuses both, but the empty one
    // is exported as an empty file, with zero parts.
    const bool empty = probe.Length() == 0;
    probe.Close();
    if (!empty && !getBankContent(bank, &image)) return false;
    const void* parts[] = {image.data()};
    const size_t sizes[] = {size_t(image.capacity())};
    return qwxReplaceFile(path, parts, sizes, empty ? 0 : 1);
}

bool qwxPresetManager::exportPreset(int bank, int program, const wxString& path) {
    TKL_SCOPE("exportPreset");
    Lock lock(g_ccPresetManager);
    qwxSafeStorage<char> chunk;
    BANK_FILE_PROGRAM_HEADER header;
    std::memset(static_cast<void*>(&header), 0, sizeof header);
    if (!readProgramFromFile(bank, program, &chunk, &header)) return false;
    // The header is written beside the data and states its size, so the two must agree.
    if (chunk.capacity() <= 0 || chunk.capacity() != int(header.size)) return false;
    BANK_FILE_PROGRAM_HEADER out;
    std::memcpy(static_cast<void*>(&out), &header, sizeof out);
    // The version replaces the bank position, so the file does not record which slot it came from;
    // qwxReadProgramFile checks this field first.
    out.programId = QWX_PROGRAM_FILE_VERSION;
    const void* parts[] = {&out, chunk.data()};
    const size_t sizes[] = {sizeof out, size_t(chunk.capacity())};
    return qwxReplaceFile(path, parts, sizes, 2);
}

bool qwxPresetManager::exportPresetsInBank(int bank, const wxString& prefix, const wxString& suffix) {
    TKL_SCOPE("exportPresetsInBank");
    Lock lock(g_ccPresetManager);
    // Walks a copy of the names, so it does not depend on the cache while files are written.
    for (const CACHED_NAMES& p : getCachedPresetNames(bank)) {
        // The prefix may hold a folder and is used as it stands; the name alone is made fit for a
        // path. Prefix "out/A_", ID 5, name "Pad/Soft" and suffix "x" give "out/A_05_Pad_Soft.x".
        // The ID keeps programs of the same name in separate files.
        const wxString path =
            wxString::Format("%s%02d_%s.%s", prefix, p.id, qwxSafeFileNameComponent(p.name), suffix);
        exportPreset(bank, p.id, path);
    }
    return true;
}

// Needs no lock because it uses neither the manager nor its banks. Name and chunk are emptied at
// the start, so after a failure the caller finds no earlier program in them.
qwxProgramFileStatus qwxReadProgramFile(const wxString& path, wxString& name, qwxSafeStorage<char>* chunk) {
    TKL_SCOPE("qwxReadProgramFile");
    name.clear();
    if (!chunk) return QWX_PROGRAM_FILE_UNREADABLE;
    chunk->release();
    wxFile file;
    if (!wxFileExists(path) || !openRead(file, path)) return QWX_PROGRAM_FILE_UNREADABLE;
    BANK_FILE_PROGRAM_HEADER header;
    std::memset(static_cast<void*>(&header), 0, sizeof header);
    if (!readExact(file, &header, sizeof header)) return QWX_PROGRAM_FILE_UNREADABLE;
    // Checked before the size, so a file of another kind is reported as the wrong version and not
    // as corrupt.
    if (header.programId != QWX_PROGRAM_FILE_VERSION) return QWX_PROGRAM_FILE_WRONG_VERSION;
    const int size = header.size;
    // Checked against the bytes really there before the buffer grows.
    if (size <= 0 || size > bytesLeft(file) || !chunk->enlarge(size) ||
        !readExact(file, chunk->data(), size_t(size))) {
        chunk->release();
        return QWX_PROGRAM_FILE_CORRUPT;
    }
    // Set last, so a name comes back only together with complete data.
    name = qwxNameFromField(header.name, QWX_NAME_FIELD_BYTES);
    return QWX_PROGRAM_FILE_OK;
}

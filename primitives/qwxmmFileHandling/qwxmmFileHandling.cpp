/*
 * Reads and writes chunked wave files in RIFF or Wave64 layout. Reading walks forward through the
 * chunks: EnterNextChunk() records header, payload start and end in shared cursor fields that the
 * finding, validating and reading methods use, so going back means reopening. Writing goes header,
 * payload, finish, where the finish step patches the real size into the header. A created file
 * grows beside its target and is committed by Close(), unless a failure was marked on the way. The
 * wave methods sit on top, caching the format and converting samples to float through
 * qwxDitherSamples.
 */
#include "qwxmmFileHandling/qwxmmFileHandling.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/icon.h>

#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxRecordFields.h"
#include "qwxmmFileHandling/qwxDitherSamples.h"
#include "qwxmmFileHandling/qwxFile.h"

namespace {

// Indexed by the QWX_CHUNK_ constants, so the order here must follow theirs.
const char kRiffIds[QWX_CHUNK_COUNT][5] = {"RIFF", "WAVE", "fmt ", "fact", "data", "cart", "PSMK",
                                           "MEXT", "bext", "LIST", "    ", "edat", "ekey", "qwxe"};

const unsigned char kW64Riff[16] = {0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                                    0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
const unsigned char kW64Tail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

struct W64Table {
    unsigned char id[QWX_CHUNK_COUNT][16];
    // Entry 0 has an id of its own; the others are the four-letter RIFF code followed by one
    // common twelve-byte tail.
    W64Table() {
        std::memcpy(id[0], kW64Riff, 16);
        for (int i = 1; i < QWX_CHUNK_COUNT; ++i) {
            std::memcpy(id[i], kRiffIds[i], 4);
            std::memcpy(id[i] + 4, kW64Tail, 12);
        }
        // The loop copied the upper-case code; the form type is written in lower case in this
        // layout.
        std::memcpy(id[QWX_CHUNK_WAVE], "wave", 4);
    }
};

const W64Table& w64Table() {
    // Built on first use, which the language makes thread-safe and independent of the order in
    // which global objects are constructed.
    static const W64Table table;
    return table;
}

// Index 0 stands for "not scrambled" and is never applied.
const unsigned char kScrambling[QWX_ENCODING_TABLE_SIZE] = {0x00, 0x5A, 0xA5, 0x3C, 0xC3, 0x69, 0x96, 0x7E};

const char kErrorDetected[] =
    "An error has been detected loading the waveform\n\n %s\n\nPlease try to open Vorlance Options dialog and "
    "enable \"One-time Log\" and follow the instructions for sending the log file to Ostrel support.";
const char kInconsistency[] =
    "Inconsistency detected loading the waveform\n\n %s\n\nPlease try to open Vorlance Options dialog and "
    "enable \"One-time Log\" and follow the instructions for sending the log file to Ostrel support.";

// Handles ASCII letters only, so chunk ids compare the same under every locale.
unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 'a' + 'A') : c; }

bool sameFourIgnoringCase(const unsigned char* a, const unsigned char* b) {
    for (int i = 0; i < 4; ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

bool idByteOk(unsigned char c) {
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string utf8(const wxString& s) { return s.utf8_string(); }

// The name as the program's narrow text, the form reportProblemWithFile takes.
std::string narrow(const wxString& s) {
    // An empty result for a name that is not empty means the locale cannot express it; the UTF-8
    // form is used then.
    const wxScopedCharBuffer b = s.mb_str(wxConvLocal);
    if (b.data() && (b.length() || s.empty())) return std::string(b.data(), b.length());
    return utf8(s);
}

std::string decimal(int64_t v) { return std::to_string((long long)v); }

// Repeats short reads until the count is reached. A smaller result means end of file or an error,
// so callers compare it with what they asked for.
int64_t readFully(qwxFile& file, void* buffer, int64_t count) {
    unsigned char* p = static_cast<unsigned char*>(buffer);
    int64_t got = 0;
    while (got < count) {
        const size_t n = file.Read(p + got, size_t(count - got));
        if (n == 0) break;
        got += int64_t(n);
    }
    return got;
}

}  // namespace

// Stops at the first character that is not a digit, so "12a" gives 12 and "-3" gives 0. Large
// numbers stick at INT_MAX instead of wrapping, which keeps an absurd encoding number out of the
// valid range.
int ourAtol(const char* text) {
    if (!text) return 0;
    long long v = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > INT_MAX) return INT_MAX;
    }
    return int(v);
}

// Only the first and the last byte are probed, not the pages between them. If no pipe can be made,
// a block that is not null counts as valid.
bool isMemoryBlockValid(const void* block, int size) {
    TKL_SCOPE("isMemoryBlockValid");
    TKLLOG(TKL_LOG_ERROR, "Testing memory block 0x%08lx (%d bytes)", (unsigned long)(uintptr_t)block, size);
    bool ok = block != nullptr;
    if (ok && size > 0) {
        // The kernel reads the bytes for us and answers EFAULT instead of faulting.
        int fds[2];
        if (pipe(fds) == 0) {
            const unsigned char* p = static_cast<const unsigned char*>(block);
            if (write(fds[1], p, 1) != 1 || write(fds[1], p + (size - 1), 1) != 1) ok = errno != EFAULT;
            close(fds[0]);
            close(fds[1]);
        }
    }
    if (!ok) TKLLOG(TKL_LOG_ERROR, "Memory block was not valid");
    return ok;
}

// The byte is combined by XOR, so the same call serves scrambling and restoring. Numbers outside
// the table answer 0, which changes nothing.
unsigned char qwxmmFileHandling::scramblingByte(int encoding) {
    return encoding > 0 && encoding < QWX_ENCODING_TABLE_SIZE ? kScrambling[encoding] : 0;
}

qwxmmFileHandling::qwxmmFileHandling(const wxString& name, int containerType, bool create)
    : m_name(name), m_containerType(containerType) {
    if (create)
        Create(name);
    else
        Open(name, true);
}

// Closing commits a file being written. The outcome is lost here, so a caller who needs it calls
// Close() first.
qwxmmFileHandling::~qwxmmFileHandling() { Close(); }

bool qwxmmFileHandling::IsOpened() const { return !m_failed && !m_refused && m_file && m_file->IsOpened(); }

const unsigned char* qwxmmFileHandling::chunkId(int index) const {
    if (index < 0 || index >= QWX_CHUNK_COUNT) return nullptr;
    if (isWave64()) return w64Table().id[index];
    return reinterpret_cast<const unsigned char*>(kRiffIds[index]);
}

// Deletes the file object before the commit, so its descriptor is closed by then. Without a file
// beside the target there is nothing to commit and the answer is true. A failed commit always
// leaves m_writeError nonzero, with EIO when no better code is known, because DeleteFile() relies
// on it.
bool qwxmmFileHandling::releaseFile() {
    delete m_file;
    m_file = nullptr;
    if (!m_beside) return true;
    const bool saved = m_beside->commit();
    m_writeError = saved ? 0 : m_beside->error() ? m_beside->error() : EIO;
    m_beside.reset();
    return saved;
}

// A header of zeros is the mark for "no current chunk", which headerIsClear() tests.
void qwxmmFileHandling::clearChunk() {
    std::memset(m_chunkHeader, 0, sizeof m_chunkHeader);
    m_chunkEnd = m_chunkHeaderPos = m_chunkPayload = 0;
}

bool qwxmmFileHandling::headerIsClear() const {
    for (unsigned char c : m_chunkHeader)
        if (c) return false;
    return true;
}

// Letter case is ignored in the four-letter code only; the remaining bytes of a Wave64 id must
// match exactly.
bool qwxmmFileHandling::sameId(const unsigned char* a, const unsigned char* b) const {
    const int n = getSizeofMMID();
    if (std::memcmp(a, b, size_t(n)) == 0) return true;
    return sameFourIgnoringCase(a, b) && std::memcmp(a + 4, b + 4, size_t(n - 4)) == 0;
}

void qwxmmFileHandling::buildHeader(unsigned char* header, const unsigned char* id, int64_t size) const {
    const int n = getSizeofMMID();
    // memmove, because Open() and ValidateCurrentChunk() rebuild a header in place, passing the
    // same buffer as id.
    std::memmove(header, id, size_t(n));
    // A Wave64 size counts its own 24-byte header, a RIFF size does not: 100 payload bytes are
    // stored as 124 or as 100.
    if (isWave64())
        qwxfield::storeLE<uint64_t>(header + n, uint64_t(size) + 24u);
    else
        qwxfield::storeLE<uint32_t>(header + n, uint32_t(size));
}

// The reverse of buildHeader(): answers the payload size, or -1 for a Wave64 size below 24 or too
// large for int64.
int64_t qwxmmFileHandling::headerSize(const unsigned char* header) const {
    if (isWave64()) {
        const uint64_t u = qwxfield::loadLE<uint64_t>(header + 16);
        if (u < 24u || u - 24u > uint64_t(INT64_MAX)) return -1;
        return int64_t(u - 24u);
    }
    return int64_t(qwxfield::loadLE<uint32_t>(header + 4));
}

int64_t qwxmmFileHandling::position() const { return m_file ? int64_t(m_file->Tell()) : -1; }

bool qwxmmFileHandling::seekTo(int64_t pos) {
    return m_file && pos >= 0 && m_file->Seek(wxFileOffset(pos), wxFromStart) == wxFileOffset(pos);
}

// Rewinds over a partial write so that the next write starts where the failed one did.
void qwxmmFileHandling::seekBack(int64_t bytes) {
    if (m_file && bytes > 0) m_file->Seek(wxFileOffset(-bytes), wxFromCurrent);
}

const char* qwxmmFileHandling::nameOf(const unsigned char* id) const { return GetChunkNameAsString(id); }

// Passes one argument, the file name, so the format must contain exactly one %s.
void qwxmmFileHandling::message(const char* format) {
    qwxMessage(wxOK | wxICON_HAND, format, utf8(m_name).c_str());
}

// ---------------------------------------------------------------- opening

bool qwxmmFileHandling::Open(const wxString& name, bool readEncoding) {
    // Set first and cleared only after the top header has passed its checks, so every early return
    // leaves IsOpened() false.
    m_failed = true;
    // The inner reopens pass false and keep the refusal; only a fresh opening by a caller may lift
    // it.
    if (readEncoding) m_refused = false;
    Close();  // a file being written gets its final size before it is read
    m_create = false;
    m_name = name;

    m_file = new (std::nothrow) qwxFile(name, qwxOpenRead);
    if (!m_file || !m_file->IsOpened()) {
        reportProblemWithFile(narrow(name).c_str());
        TKLLOG(TKL_LOG_ERROR, "Could not open file %s", utf8(name).c_str());
        releaseFile();
        return false;
    }

    const int hsize = getSizeofMMSUBCHUNKHEADER();
    std::memset(m_topHeader, 0, sizeof m_topHeader);
    if (readFully(*m_file, m_topHeader, hsize) != hsize) {
        TKLLOG(TKL_LOG_ERROR, "qwxmmFileHandling::Open iReadBytes != getSizeofMMSUBCHUNKHEADER()");
        return false;
    }
    int64_t size = headerSize(m_topHeader);
    if (size < 0) size = 0;

    if (!sameId(m_topHeader, chunkId(QWX_CHUNK_RIFF))) {
        TKLLOG(TKL_LOG_WARNING, "File %s is not a riff file...", utf8(name).c_str());
        return false;
    }

    clearChunk();
    const int64_t afterHeader = hsize;
    // Stops at INT64_MAX when the claimed size would overflow the sum; the check against the real
    // length below then cuts it down.
    m_parentEnd = size > INT64_MAX - afterHeader ? INT64_MAX : afterHeader + size;

    // Reading the form type also moves the file pointer to the first chunk, where the walk begins.
    unsigned char form[16];
    if (readFully(*m_file, form, getSizeofMMID()) != getSizeofMMID()) {
        TKLLOG(TKL_LOG_ERROR, "qwxmmFileHandling::Open iReadBytes != getSizeofMMID()");
        return false;
    }

    const wxFileOffset length = m_file->Length();
    m_fileLength = length > 0 ? int64_t(length) : 0;
    // A RIFF header claiming 1000 bytes in a file of 500 puts the end at 1008; the size becomes
    // 1000 - 508 = 492 and the end 500.
    if (m_parentEnd > m_fileLength) {
        TKLLOG(TKL_LOG_WARNING,
               "Riff chunk is 'bigger' than total size of file. File is definitly corrupt! Patching internal "
               "data to match");
        size -= m_parentEnd - m_fileLength;
        m_parentEnd = m_fileLength;
        buildHeader(m_topHeader, m_topHeader, size < 0 ? 0 : size);
    }

    m_failed = false;
    // readEncodingChunk() calls Open() again with false, so this branch is not entered a second
    // time.
    if (readEncoding) {
        int encoding = 0;
        wxString text;
        const EncodingRead found = readEncodingChunk(encoding, text);
        // The reopening inside may have failed and released the file.
        if (!m_file || !m_file->IsOpened()) return false;
        if (found == ENCODING_UNKNOWN) {
            // The samples cannot be restored: the file is refused rather than read scrambled.
            m_refused = true;
            m_encoding = 0;
            m_encodingText.clear();
            return false;
        }
        m_encoding = encoding;
        m_encodingText = text;
    }
    return !m_failed;
}

// Searches from the top and reopens once more at the end, so the walk starts afresh afterwards.
// Used on a file being written, the first reopen closes and commits it, and the object goes on as
// a reader.
qwxmmFileHandling::EncodingRead qwxmmFileHandling::readEncodingChunk(int& encoding, wxString& text) {
    encoding = 0;
    text.clear();
    if (!Open(m_name, false)) return ENCODING_NONE;

    EncodingRead result = ENCODING_NONE;
    if (FindChunk(QWX_CHUNK_QWXE)) {
        // One byte more than is ever read, so the text stays terminated.
        char payload[QWX_ENCODING_PAYLOAD + 1] = {0};
        int64_t want = currentChunkSize();
        if (want > QWX_ENCODING_PAYLOAD) want = QWX_ENCODING_PAYLOAD;
        readFully(*m_file, payload, want);
        encoding = ourAtol(payload);
        // No positive number at the start means the payload is a text; bytes that are not UTF-8
        // are taken as Latin-1, which accepts any byte.
        if (encoding < 1) {
            text = wxString::FromUTF8(payload);
            if (text.empty() && payload[0]) text = wxString(payload, wxConvISO8859_1);
        }
        if (encoding >= QWX_ENCODING_TABLE_SIZE) {
            TKLLOG(TKL_LOG_ERROR, "Unknown qwx data encoding %d", encoding);
            encoding = 0;
            result = ENCODING_UNKNOWN;
        } else {
            TKLLOG(TKL_LOG_STATUS, "The file is using qwx data encoding: Integer = %d, String = %s", encoding,
                   utf8(text).c_str());
            result = ENCODING_FOUND;
        }
    } else {
        TKLLOG(TKL_LOG_STATUS, "The file is not using qwx data encoding");
    }
    Open(m_name, false);
    return result;
}

// Answers true only for a known encoding. Like the other reads that reopen, it loses the current
// chunk position.
bool qwxmmFileHandling::getEncoding(int& encoding, wxString& text) {
    const EncodingRead found = readEncodingChunk(encoding, text);
    if (found == ENCODING_UNKNOWN) {
        encoding = 0;
        text.clear();
    }
    return found == ENCODING_FOUND;
}

// Has to come before the sample data, because writePayload() scrambles with the encoding set at
// that moment. Number 0 with an empty text writes no chunk.
bool qwxmmFileHandling::setEncoding(int encoding, const wxString& text) {
    if (encoding < 0 || encoding >= QWX_ENCODING_TABLE_SIZE) {
        TKLLOG(TKL_LOG_ERROR, "Unknown qwx data encoding %d", encoding);
        return false;
    }
    m_encoding = encoding;
    m_encodingText = text;
    if (encoding == 0 && text.empty()) return true;

    char payload[QWX_ENCODING_PAYLOAD] = {0};
    if (encoding != 0) {
        std::snprintf(payload, sizeof payload, "%d", encoding);
    } else {
        const std::string t = utf8(text);
        // One byte is held back so that the zero-filled payload always ends in a zero.
        size_t n = t.size() < QWX_ENCODING_PAYLOAD - 1 ? t.size() : QWX_ENCODING_PAYLOAD - 1;
        // Never cut a character in half.
        if (n < t.size())
            while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
        std::memcpy(payload, t.data(), n);
    }
    return WriteCompleteChunk(chunkId(QWX_CHUNK_QWXE), payload, QWX_ENCODING_PAYLOAD, QWX_CHUNK_QWXE);
}

bool qwxmmFileHandling::Create(const wxString& name) {
    releaseFile();
    m_name = name;
    m_writeError = 0;
    m_encoding = 0;
    m_encodingText.clear();
    m_failed = true;
    m_refused = false;
    // The cached format belongs to the previous file; zeros make readSampleFormat() read again.
    m_channels = m_sampleRate = m_bitsPerSample = m_formatTag = 0;
    m_frames = 0;
    TKLLOG(TKL_LOG_VERBOSE, "Creating file %s", utf8(name).c_str());

    // The new file grows beside the target and replaces it only when closed whole.
    m_beside.reset(new (std::nothrow) qwxFileBeside(name));
    // The descriptor is duplicated because the file object closes its own copy when deleted, while
    // m_beside still needs one for the commit.
    const int fd = m_beside && m_beside->fd() >= 0 ? ::dup(m_beside->fd()) : -1;
    if (fd >= 0) m_file = new (std::nothrow) qwxFile(fd);
    if (!m_file || !m_file->IsOpened()) {
        TKLLOG(TKL_LOG_ERROR, "Could not create %s", utf8(name).c_str());
        // No file object took over the duplicate, so it is closed here.
        if (fd >= 0 && !m_file) ::close(fd);
        // Marked as failed before the release, since releaseFile() would otherwise commit an
        // unusable file over the target.
        if (m_beside) m_beside->fail(EIO);
        releaseFile();
        return false;
    }
    m_create = true;
    m_fileLength = 0;
    clearChunk();
    // The form type is written as the payload of the top chunk, so the size stored now covers just
    // that; Close() puts in the final one.
    if (WriteCompleteChunk(chunkId(QWX_CHUNK_RIFF), chunkId(QWX_CHUNK_WAVE), getSizeofMMID(), 0)) {
        m_failed = false;
        return true;
    }
    if (m_beside) m_beside->fail(EIO);
    releaseFile();
    return false;
}

bool qwxmmFileHandling::rewriteTopHeader() {
    const wxFileOffset length = m_file->Length();
    if (length < 0) return false;
    // The size is everything after the top header: a RIFF file of 1044 bytes stores 1036. Beyond
    // 32 bits a RIFF size stays at its maximum, while Wave64 has room for the real one.
    int64_t size = int64_t(length) - getSizeofMMSUBCHUNKHEADER();
    if (size < 0) size = 0;
    if (!isWave64() && size > int64_t(UINT32_MAX)) size = int64_t(UINT32_MAX);
    unsigned char header[24];
    buildHeader(header, chunkId(QWX_CHUNK_RIFF), size);
    if (!seekTo(0)) return false;
    return put(header, size_t(getSizeofMMSUBCHUNKHEADER())) == size_t(getSizeofMMSUBCHUNKHEADER());
}

// The top header must be final before the commit, and a failure to write it blocks the commit. A
// second call finds no file and answers true; m_writeError still holds the earlier result.
bool qwxmmFileHandling::Close() {
    if (m_create && m_file && m_file->IsOpened() && !rewriteTopHeader() && m_beside) m_beside->fail(EIO);
    return releaseFile();
}

// The file beside the target is handled before Close() is reached, because Close() would commit
// it.
bool qwxmmFileHandling::DeleteFile() {
    TKLLOG(TKL_LOG_WARNING, "Deleting file %s", utf8(m_name).c_str());
    // A file being written has not reached its name: only it goes, and a file
    // that was there before stays.
    if (m_beside) {
        delete m_file;
        m_file = nullptr;
        const bool removed = m_beside->drop();
        m_beside.reset();
        return removed;
    }
    Close();
    // The last file written never replaced the one of its name: that one is
    // older than this object and stays.
    if (m_writeError) {
        TKLLOG(TKL_LOG_WARNING, "Kept %s: the file written never replaced it", utf8(m_name).c_str());
        return false;
    }
    // By name: a link goes, the file it leads to stays.
    return wxRemoveFile(m_name);
}

// The writes of this class pass through here, so that a short one marks the new file as failed
// whatever the caller does with the count. ENOSPC stands in when the file names no error. The
// caller makes sure that m_file exists.
size_t qwxmmFileHandling::put(const void* data, size_t size) {
    const size_t done = m_file->Write(data, size);
    if (done != size && m_beside) m_beside->fail(m_file->GetLastError() ? m_file->GetLastError() : ENOSPC);
    return done;
}

// ---------------------------------------------------------------- walking

void qwxmmFileHandling::alignStep(int& moved) {
    moved = 0;
    const int64_t pos = position();
    if (pos < 0) return;
    const int align = getAlignment();
    // At position 45 with an alignment of 8 the remainder is 5, so 3 bytes are missing.
    const int r = int(pos % align);
    if (r == 0) return;
    const int n = align - r;
    if (m_create) {
        // The padding is at most the alignment minus one and has to fit these eight bytes.
        static const unsigned char zeros[8] = {0};
        const size_t w = put(zeros, size_t(n));
        if (w < size_t(n)) {
            TKLLOG(TKL_LOG_ERROR, "Could not pad with zeroes, rewinding...");
            seekBack(int64_t(w));
            return;
        }
    } else {
        TKLLOG(TKL_LOG_WARNING, "File pointer is not aligned. Jumping forward %d bytes", n);
        m_file->Seek(n, wxFromCurrent);
    }
    moved = n;
}

// Answers how many bytes were padded or skipped; 0 means already aligned, or not possible.
int qwxmmFileHandling::AlignFilePosition() {
    if (!m_file || !m_file->IsOpened()) return 0;
    int moved = 0;
    alignStep(moved);
    return moved;
}

bool qwxmmFileHandling::EnterNextChunk() {
    if (m_failed || m_refused || !m_file || !m_file->IsOpened()) return false;
    if (!headerIsClear()) {
        // The jump starts from the recorded end, so it does not matter how much of the payload the
        // caller has read. Right after opening there is no current chunk and the pointer already
        // stands at the first one.
        if (!seekTo(m_chunkEnd)) {
            TKLLOG(TKL_LOG_ERROR, "Could not seek to end of chunk");
            m_failed = true;
        }
        clearChunk();
        if (m_failed) return false;
    }
    int moved = 0;
    alignStep(moved);

    const int64_t pos = position();
    // The walk ends where the parent chunk ends, even if the file goes on after it.
    if (pos < 0 || pos >= m_parentEnd) {
        TKLLOG(TKL_LOG_STATUS, "Reached end of parent chunk");
        if (pos >= 0 && pos < m_fileLength)
            TKLLOG(TKL_LOG_STATUS, "We have NOT reached the end of FILE so there lies data unread");
        else
            TKLLOG(TKL_LOG_STATUS, "We have read all data in the file");
        return false;
    }

    const int hsize = getSizeofMMSUBCHUNKHEADER();
    unsigned char header[24] = {0};
    if (readFully(*m_file, header, hsize) != hsize) {
        TKLLOG(TKL_LOG_ERROR, "Could not enter chunk. May have reached end of file");
        return false;
    }
    const int64_t size = headerSize(header);
    if (size < 0) {
        // A damaged header sets the failure flag, which stops further walking until the file is
        // opened again; a plain end of file does not.
        m_failed = true;
        TKLLOG(TKL_LOG_ERROR, "Invalid chunk length");
        return false;
    }
    // Stops the walk when it has run into arbitrary bytes. It also keeps a header of zeros from
    // being entered, which would look like "no current chunk".
    for (int i = 0; i < 4; ++i)
        if (!idByteOk(header[i])) {
            m_failed = true;
            TKLLOG(TKL_LOG_ERROR, "Invalid chunk id");
            return false;
        }
    const int64_t payload = pos + hsize;
    // Tested before the addition, which could otherwise overflow.
    if (size > INT64_MAX - payload) {
        m_failed = true;
        TKLLOG(TKL_LOG_ERROR, "Invalid chunk length");
        return false;
    }
    // The cursor changes only after all checks. A RIFF chunk at 12 with 16 bytes has its payload
    // at 20 and its end at 36; the end may still lie beyond the file, which ValidateCurrentChunk()
    // corrects.
    std::memcpy(m_chunkHeader, header, sizeof m_chunkHeader);
    m_chunkPayload = payload;
    m_chunkHeaderPos = pos;
    m_chunkEnd = payload + size;
    return true;
}

bool qwxmmFileHandling::ExitChunk() {
    if (m_failed || m_refused || !m_file) return false;
    // Outside a chunk there is nothing to leave, and that counts as success.
    if (headerIsClear()) return true;
    if (!seekTo(m_chunkEnd)) {
        TKLLOG(TKL_LOG_ERROR, "Could not seek to end of chunk");
        m_failed = true;
    }
    clearChunk();
    return !m_failed;
}

bool qwxmmFileHandling::FindChunk(const void* id) {
    if (!id) return false;
    // Looks forward only, starting after the current chunk, so an earlier or current one is found
    // only after reopening. The id must not point into m_chunkHeader, which the walk clears and
    // overwrites.
    const unsigned char* want = static_cast<const unsigned char*>(id);
    TKLLOG(TKL_LOG_VERBOSE, "Trying to find chunk \"%s\"", nameOf(want));
    while (EnterNextChunk()) {
        if (sameId(m_chunkHeader, want)) {
            TKLLOG(TKL_LOG_STATUS, "Chunk found!");
            return true;
        }
    }
    TKLLOG(TKL_LOG_WARNING, "Chunk not found...");
    return false;
}

bool qwxmmFileHandling::FindChunk(int index) {
    const unsigned char* id = chunkId(index);
    return id ? FindChunk(static_cast<const void*>(id)) : false;
}

int64_t qwxmmFileHandling::FindChunkPosition(int index) { return FindChunk(index) ? m_chunkPayload : -1; }

// Answers false when the chunk had to be shortened, yet leaves the cursor usable. With the payload
// at 44, a claim of 1000 bytes and a file of 500, the end moves from 1044 to 500 and the size
// becomes 456.
bool qwxmmFileHandling::ValidateCurrentChunk() {
    if (headerIsClear() || m_chunkEnd <= m_fileLength) return true;
    const int64_t missing = m_chunkEnd - m_fileLength;
    TKLLOG(TKL_LOG_WARNING, "Unexpected end of file. Chunk \"%s\" may be corrupt. (%s bytes are missing)",
           nameOf(nullptr), decimal(missing).c_str());
    m_chunkEnd -= missing;
    int64_t size = m_chunkEnd - m_chunkPayload;
    if (size < 0) {
        size = 0;
        m_chunkEnd = m_chunkPayload;
    }
    buildHeader(m_chunkHeader, m_chunkHeader, size);
    return false;
}

// On success the caller owns the payload and frees it with delete[]. A chunk of unknown type also
// answers true, but with a null payload and index -1, so a loop over the file can pass it by;
// false ends the loop.
bool qwxmmFileHandling::ReadNextChunk(char** payload, int& size, int& index) {
    size = 0;
    index = -1;
    if (payload) *payload = nullptr;
    if (!payload || !IsOpened() || !EnterNextChunk()) return false;

    // Sizes come from the file: a chunk that claims more than the file holds is refused.
    if (!ValidateCurrentChunk()) return false;
    const int64_t chunkSize = currentChunkSize();
    // The size is handed out as int, so larger chunks cannot be described.
    if (chunkSize > INT_MAX) {
        TKLLOG(TKL_LOG_ERROR, "Chunk \"%s\" is too large to be read whole", nameOf(nullptr));
        return false;
    }
    char* block = new (std::nothrow) char[size_t(chunkSize)];
    if (!block) return false;
    if (readFully(*m_file, block, chunkSize) != chunkSize) {
        delete[] block;
        TKLLOG(TKL_LOG_ERROR, "Could not read chunk \"%s\"", nameOf(nullptr));
        return false;
    }

    const int found = figureOutChunkId(nullptr);
    // Only sample data is scrambled; the other chunks are returned as stored.
    if ((found == QWX_CHUNK_DATA || found == QWX_CHUNK_EDAT) && m_encoding != 0) {
        const unsigned char key = scramblingByte(m_encoding);
        for (int64_t i = 0; i < chunkSize; ++i) block[i] = char(block[i] ^ key);
    }
    if (found < 0) {
        TKLLOG(TKL_LOG_WARNING, "Unknown chunk \"%s\"", nameOf(nullptr));
        delete[] block;
        return true;
    }
    *payload = block;
    size = int(chunkSize);
    index = found;
    return true;
}

int qwxmmFileHandling::GetFOURCC() const {
    // The first letter goes into the lowest byte on any host: "fmt " gives 0x20746D66.
    return int(uint32_t(m_chunkHeader[0]) | (uint32_t(m_chunkHeader[1]) << 8) | (uint32_t(m_chunkHeader[2]) << 16) |
               (uint32_t(m_chunkHeader[3]) << 24));
}

const char* qwxmmFileHandling::GetChunkNameAsString(const void* id) const {
    // One buffer per thread, overwritten by the next call, so the text must be used before another
    // name is asked for. A null id means the current chunk.
    thread_local char name[5];
    const unsigned char* p = id ? static_cast<const unsigned char*>(id) : m_chunkHeader;
    if (p[0] == 0) return "Unknown!";
    for (int i = 0; i < 4; ++i) name[i] = (p[i] >= 0x20 && p[i] < 0x7F) ? char(p[i]) : '?';
    name[4] = 0;
    return name;
}

int qwxmmFileHandling::figureOutChunkId(char* name) {
    // The buffer needs room for five characters. The comparison below uses the four-letter code
    // alone, in both layouts.
    if (name) {
        std::memcpy(name, m_chunkHeader, 4);
        name[4] = 0;
    }
    for (int i = 0; i < QWX_CHUNK_COUNT; ++i)
        if (sameFourIgnoringCase(m_chunkHeader, reinterpret_cast<const unsigned char*>(kRiffIds[i]))) return i;
    TKLLOG(TKL_LOG_ERROR, "Unknown or not handled Chunk ID");
    return -1;
}

// ---------------------------------------------------------------- writing

bool qwxmmFileHandling::WriteChunkHeader(const void* id, int64_t size) {
    if (!m_file || !m_file->IsOpened()) {
        m_failed = true;
        return false;
    }
    // Sizes are limited to 32 bits for both layouts, Wave64 included.
    if (!id || size < 0 || size > int64_t(UINT32_MAX)) return false;
    unsigned char header[24];
    buildHeader(header, static_cast<const unsigned char*>(id), size);
    int moved = 0;
    // Padding comes before the position is taken, so the recorded header place is the aligned one
    // that WriteChunkFinish() returns to.
    alignStep(moved);
    const int64_t at = position();
    const int hsize = getSizeofMMSUBCHUNKHEADER();
    const size_t w = put(header, size_t(hsize));
    if (w != size_t(hsize)) {
        seekBack(int64_t(w));
        return false;
    }
    // Cleared first because a RIFF header fills only part of the buffer and must not leave remains
    // of an older one.
    std::memset(m_chunkHeader, 0, sizeof m_chunkHeader);
    std::memcpy(m_chunkHeader, header, size_t(hsize));
    m_chunkHeaderPos = at;
    m_chunkPayload = at + hsize;
    m_chunkEnd = m_chunkPayload + size;
    return true;
}

bool qwxmmFileHandling::WriteChunkHeader(int index, int64_t size) {
    const unsigned char* id = chunkId(index);
    return id ? WriteChunkHeader(static_cast<const void*>(id), size) : false;
}

bool qwxmmFileHandling::writePayload(const void* data, int64_t size, int type) {
    if (!m_file || !m_file->IsOpened() || size < 0 || size > int64_t(UINT32_MAX)) return false;
    if (size == 0) return true;
    if (!data) return false;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    int64_t written = 0;
    if ((type == QWX_CHUNK_DATA || type == QWX_CHUNK_EDAT) && m_encoding != 0) {
        const unsigned char key = scramblingByte(m_encoding);
        // Scrambled in pieces through a copy, so the caller's data stays unchanged: 10000 bytes go
        // out as 4096, 4096 and 1808.
        unsigned char copy[4096];
        while (written < size) {
            const size_t n = size_t(size - written < int64_t(sizeof copy) ? size - written : int64_t(sizeof copy));
            for (size_t i = 0; i < n; ++i) copy[i] = (unsigned char)(p[written + int64_t(i)] ^ key);
            const size_t w = put(copy, n);
            written += int64_t(w);
            if (w != n) break;
        }
    } else {
        written = int64_t(put(p, size_t(size)));
    }
    if (written < size) {
        // Back to the start of the payload, so a further attempt overwrites the partial one.
        seekBack(written);
        return false;
    }
    return true;
}

// May be called several times between header and finish; as the scrambling byte is the same at
// every position, it does not matter where the data is split.
bool qwxmmFileHandling::WriteChunkPayload(const void* data, int64_t size, int type) {
    return writePayload(data, size, type);
}

bool qwxmmFileHandling::WriteChunkFinish() {
    if (!m_file || !m_file->IsOpened()) return false;
    // The size is measured from the file pointer, which must stand at the end of the payload, so
    // the one given to WriteChunkHeader() may be provisional. It is taken before the padding,
    // which does not count: a payload from 20 to 31 has 11 bytes even if a zero follows.
    const int64_t size = position() - m_chunkPayload;
    if (size < 0) return false;
    int moved = 0;
    alignStep(moved);
    const int64_t resume = position();
    unsigned char header[24] = {0};
    buildHeader(header, m_chunkHeader, size);
    const size_t hsize = size_t(getSizeofMMSUBCHUNKHEADER());
    const bool ok = seekTo(m_chunkHeaderPos) && put(header, hsize) == hsize;
    // Returns behind the padding in either case, so the next chunk does not overwrite this one.
    seekTo(resume);
    if (!ok) return false;
    std::memcpy(m_chunkHeader, header, hsize);
    m_chunkEnd = m_chunkPayload + size;
    TKLLOG(TKL_LOG_VERBOSE, "Done with chunk \"%s\" (%s bytes)", nameOf(nullptr), decimal(size).c_str());
    return true;
}

bool qwxmmFileHandling::WriteCompleteChunk(const void* id, const void* data, int64_t size, int type) {
    unsigned char current[16];
    // Without an id the new chunk takes that of the current one.
    if (!id) {
        std::memcpy(current, m_chunkHeader, sizeof current);
        id = current;
    }
    TKLLOG(TKL_LOG_VERBOSE, "Writing complete chunk \"%s\" (%s bytes)", nameOf(static_cast<const unsigned char*>(id)),
           decimal(size).c_str());
    if (!WriteChunkHeader(id, size)) return false;
    if (!writePayload(data, size, type)) return false;
    return WriteChunkFinish();
}

bool qwxmmFileHandling::WriteCompleteChunk(int index, const void* data, int64_t size) {
    const unsigned char* id = chunkId(index);
    return id ? WriteCompleteChunk(static_cast<const void*>(id), data, size, index) : false;
}

// Replaces a payload by one of the same length, so data must hold as many bytes as the stored
// chunk claims. Use it between chunks: the file pointer returns, but the cursor fields stay on the
// chunk searched for, and a pending WriteChunkFinish() would patch the wrong header.
bool qwxmmFileHandling::ReWriteCompleteChunk(const void* id, const void* data, int type) {
    if (!m_file || !m_file->IsOpened()) return false;
    const int64_t resume = position();
    seekTo(getSizeofMMSUBCHUNKHEADER() + getSizeofMMID());
    clearChunk();
    // A file being written has grown since it was created, so the limits of the walk are taken
    // from its present length.
    const wxFileOffset length = m_file->Length();
    m_fileLength = m_parentEnd = length > 0 ? int64_t(length) : 0;

    if (!FindChunk(id)) {
        TKLLOG(TKL_LOG_BUG, "Chunk to be re-written was not found in file");
    } else {
        const int64_t size = currentChunkSize();
        if (size > INT_MAX || !isMemoryBlockValid(data, int(size))) {
            TKLLOG(TKL_LOG_BUG, "Chunk payload to be re-written is not 100%% readble");
        } else if (writePayload(data, size, type)) {
            seekTo(resume);
            return true;
        }
    }
    seekTo(resume);
    return false;
}

bool qwxmmFileHandling::ReWriteCompleteChunk(int index, const void* data) {
    const unsigned char* id = chunkId(index);
    return id ? ReWriteCompleteChunk(static_cast<const void*>(id), data, index) : false;
}

// ---------------------------------------------------------------- wave level

void qwxmmFileHandling::readSampleFormat() {
    if (m_failed || m_refused) return;
    // Any value above zero means the format was read before. Otherwise the file is reopened, which
    // moves the pointer and commits a file being written.
    if (m_channels > 0 || m_sampleRate > 0 || m_frames > 0) return;
    if (!Open(m_name, false)) return;

    if (FindChunk(QWX_CHUNK_FMT)) {
        const int64_t chunkSize = currentChunkSize();
        // The smallest of what the file holds, what the chunk claims and the 16 bytes used here,
        // never below zero.
        int64_t have = m_fileLength - m_chunkPayload;
        if (have > chunkSize) have = chunkSize;
        if (have > 16) have = 16;
        if (have < 0) have = 0;

        // Read field by field, then as one block: a difference means the reads are unreliable.
        static const int offsets[6] = {0, 2, 4, 8, 12, 14};
        static const int sizes[6] = {2, 2, 4, 4, 2, 2};
        unsigned char fields[16] = {0};
        for (int i = 0; i < 6; ++i)
            if (offsets[i] + sizes[i] <= have) readFully(*m_file, fields + offsets[i], sizes[i]);
        unsigned char block[16] = {0};
        if (seekTo(m_chunkPayload)) readFully(*m_file, block, have);

        m_formatTag = int(int16_t(qwxfield::loadLE<uint16_t>(block)));
        m_channels = int(int16_t(qwxfield::loadLE<uint16_t>(block + 2)));
        const uint32_t rate = qwxfield::loadLE<uint32_t>(block + 4);
        // A rate beyond int becomes -1, which the range check below reports.
        m_sampleRate = rate > uint32_t(INT_MAX) ? -1 : int(rate);
        m_bitsPerSample = int(int16_t(qwxfield::loadLE<uint16_t>(block + 14)));

        TKLLOG(TKL_LOG_VERBOSE,
               "[CHUNK_FMT_] Opening wavefile with properties, Chunklength = %d, Channels = %d, SR = %d, Bits = %d "
               "Formattag = %d",
               chunkSize > INT_MAX ? INT_MAX : int(chunkSize), m_channels, m_sampleRate, m_bitsPerSample,
               m_formatTag);

        // The messages only inform the user; the values read stay in the fields, so later steps
        // check them again.
        if (std::memcmp(fields, block, sizeof block) != 0) message(kInconsistency);
        // A format block shorter than its 16 bytes is as damaged as an empty one.
        if (chunkSize < 16 || (m_channels != 1 && m_channels != 2) || m_sampleRate < 1 ||
            m_sampleRate > 1000000 || m_bitsPerSample > 64)
            message(kErrorDetected);
    } else {
        message("Could not find format information in the waveform\n\n %s");
    }

    // The search goes on from the format chunk, so the data chunk has to come after it.
    if (!FindChunk(QWX_CHUNK_DATA)) {
        message("Could not find data chunk in the waveform\n\n %s");
        return;
    }
    if (m_channels > 0 && m_bitsPerSample > 0) {
        // Rounded up to whole bytes: 20 bits take 3, in line with the sizes qwxDitherSamples uses.
        const int64_t bytesPerSample = (m_bitsPerSample + 7) / 8;
        // The frames really there: a data chunk may claim more than the file holds.
        int64_t bytes = currentChunkSize();
        const int64_t present = m_fileLength - m_chunkPayload > 0 ? m_fileLength - m_chunkPayload : 0;
        if (bytes > present) {
            TKLLOG(TKL_LOG_WARNING, "The data chunk of %s claims %lld bytes, the file holds %lld; reading those",
                   utf8(m_name).c_str(), (long long)bytes, (long long)present);
            bytes = present;
        }
        // An incomplete frame at the end is dropped: 1002 bytes of 16-bit stereo are 250 frames of
        // 4 bytes.
        m_frames = bytes / (int64_t(m_channels) * bytesPerSample);
    }
    TKLLOG(TKL_LOG_VERBOSE, "[CHUNK_DATA] Opening wavefile with properties, m_iSamples = %lld", (long long)m_frames);
}

int qwxmmFileHandling::getWaveChannels() {
    // This and the two getters below may reopen the file on first use, so a chunk position held
    // before is gone.
    if (m_failed || m_refused) return 0;
    readSampleFormat();
    return m_channels;
}

int qwxmmFileHandling::getWaveSampleRate() {
    if (m_failed || m_refused) return 0;
    readSampleFormat();
    return m_sampleRate;
}

int64_t qwxmmFileHandling::getWaveSamples() {
    if (m_failed || m_refused) return 0;
    readSampleFormat();
    return m_frames;
}

// Answers a new block of interleaved floats, frames times channels long, that the caller frees
// with delete[]; on failure it is null and frames is 0. Each call reads from the start of the
// chunk, at most limit frames.
float* qwxmmFileHandling::getWaveData(int limit, int& frames, int chunkIndex) {
    frames = 0;
    if (m_failed || m_refused) return nullptr;
    readSampleFormat();
    if (m_frames <= 0) return nullptr;

    if (!Open(m_name, false) || !FindChunk(chunkIndex)) {
        TKLLOG(TKL_LOG_ERROR, "Could not find chunk");
        return nullptr;
    }

    int format = 0;
    // In wave files tag 1 means integer samples and tag 3 floating point. A depth that is not
    // listed leaves the format at 0 and is refused.
    if (m_formatTag == 1) {
        switch (m_bitsPerSample) {
            case 8: format = QWX_SAMPLE_UINT8; break;
            case 16: format = QWX_SAMPLE_INT16; break;
            case 20: format = QWX_SAMPLE_INT20; break;
            case 22: format = QWX_SAMPLE_INT22; break;
            case 24: format = QWX_SAMPLE_INT24; break;
            case 32: format = QWX_SAMPLE_INT32; break;
            default: break;
        }
    } else if (m_formatTag == 3) {
        if (m_bitsPerSample == 32) format = QWX_SAMPLE_FLOAT32;
        if (m_bitsPerSample == 64) format = QWX_SAMPLE_FLOAT64;
    }
    if (!format) {
        TKLLOG(TKL_LOG_ERROR, "Wrong m_iFormatTag, %d, %d bps", m_formatTag, m_bitsPerSample);
        return nullptr;
    }
    if (m_channels != 1 && m_channels != 2) return nullptr;

    // Never allocate for more than the chunk and the file really hold.
    const int64_t frameBytes =
        int64_t(m_channels) * qwxDitherSamples::getBytesSizeOfSampleFormat((unsigned char)format);
    int64_t have = m_fileLength - m_chunkPayload;
    if (have > currentChunkSize()) have = currentChunkSize();
    if (have < 0) have = 0;
    // The frame count was taken from the data chunk, but chunkIndex may name another one, so the
    // bytes of the chunk found limit it once more.
    int64_t n = int64_t(limit) < m_frames ? int64_t(limit) : m_frames;
    if (frameBytes > 0 && n > have / frameBytes) n = have / frameBytes;
    if (n <= 0) return nullptr;
    const int64_t want = n * frameBytes;

    unsigned char* raw = new (std::nothrow) unsigned char[size_t(want)];
    float* result = new (std::nothrow) float[size_t(n * m_channels)];
    if (!raw || !result) {
        delete[] raw;
        delete[] result;
        TKLLOG(TKL_LOG_ERROR, "Could not allocate %lld bytes of data", (long long)want);
        return nullptr;
    }
    const int64_t got = readFully(*m_file, raw, want);
    if (got != want) {
        delete[] raw;
        delete[] result;
        TKLLOG(TKL_LOG_ERROR, "Read %lld of %lld bytes of data", (long long)got, (long long)want);
        return nullptr;
    }
    // Restored before the conversion, because the XOR was applied to stored bytes and not to
    // sample values.
    if (m_encoding != 0) {
        const unsigned char key = scramblingByte(m_encoding);
        for (int64_t i = 0; i < want; ++i) raw[i] = (unsigned char)(raw[i] ^ key);
    }
    qwxDitherSamples convert(format, QWX_SAMPLE_FLOAT32);
    // Float files have equal formats on both sides, so their samples are copied unchanged.
    const bool ok = convert.dither(raw, result, int(n), m_channels);
    delete[] raw;
    if (!ok) {
        delete[] result;
        return nullptr;
    }
    frames = int(n);
    return result;
}

bool qwxmmFileHandling::saveWaveData(const float* samples, int frames, int channels, int sampleRate) {
    if (!m_file || !m_file->IsOpened()) return false;
    const bool saved = writeWave(samples, frames, channels, sampleRate);
    // A wave that was not saved whole never replaces the file of its name.
    if (!saved && m_beside) m_beside->fail(EIO);
    return saved;
}

bool qwxmmFileHandling::writeWave(const float* samples, int frames, int channels, int sampleRate) {
    if (!samples || frames < 0 || channels <= 0) return false;
    // Calculated in 64 bits, since frames times channels times 4 can exceed int; the result must
    // still fit a 32-bit chunk size.
    const int64_t bytes = int64_t(frames) * channels * 4;
    if (bytes > int64_t(UINT32_MAX)) return false;

    unsigned char block[16];
    // Format tag 3 with 32 bits is what getWaveData() reads back as float.
    qwxfield::storeLE<uint16_t>(block, 3);
    qwxfield::storeLE<uint16_t>(block + 2, uint16_t(channels));
    qwxfield::storeLE<uint32_t>(block + 4, uint32_t(sampleRate));
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 4 = 352800, with 8 bytes per frame in
    // the next field.
    qwxfield::storeLE<uint32_t>(block + 8, uint32_t(uint64_t(uint32_t(sampleRate)) * uint32_t(channels) * 4u));
    qwxfield::storeLE<uint16_t>(block + 12, uint16_t(channels * 4));
    qwxfield::storeLE<uint16_t>(block + 14, 32);
    if (!WriteCompleteChunk(chunkId(QWX_CHUNK_FMT), block, 16, QWX_CHUNK_FMT)) return false;

    if (!WriteChunkHeader(QWX_CHUNK_DATA, bytes)) return false;
    // Written as they are: the data of a saved wave is never scrambled.
    const size_t written = bytes ? put(samples, size_t(bytes)) : 0;
    // Runs after a short write too, and the size comes from the file pointer, so the header then
    // states what was really written; the comparison below still reports the failure.
    WriteChunkFinish();
    return int64_t(written) == bytes;
}

/*
 * Opens regular files under a cleaned-up name and moves bytes between them, memory blocks and a
 * byte FIFO. The constructors funnel into openNamed() or openOwn(), which report nothing: a caller
 * has to ask IsOpened(). Read() turns errors into 0, and the whole-file and FIFO reads build on it
 * by looping until the wanted count or a 0 arrives. The free functions decode narrow paths,
 * explain a failed open to the user and look up a file's size.
 */
#include "qwxmmFileHandling/qwxFile.h"

#include <limits>
#include <new>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxRecordFields.h"
#include "qwxStorage/qwxRegularFile.h"

namespace {

// New files are rw-r--r--: nothing the system writes needs to be writable by others.
const int kNewFileAccess = wxPOSIX_USER_READ | wxPOSIX_USER_WRITE | wxPOSIX_GROUP_READ | wxPOSIX_OTHERS_READ;

// Bytes taken per turn when ReadFifo() reads to the end without knowing the length.
enum { kFifoStep = 1024 };

}  // namespace

wxString qwxFileNameFromNarrow(const char* path) {
    if (!path) return wxString();
    wxString name(path, wxConvLocal);
    // Bytes the locale cannot decode are still a valid name on this platform.
    if (name.empty() && *path) name = wxString(path, *wxConvFileName);
    return name;
}

// Turns every backslash into a slash, so "a\b.wav" opens as b.wav in folder a.
wxString cleanUpPathSeparators(const wxString& path) {
    wxString clean(path);
    clean.Replace("\\", "/");
    return clean;
}

// Write-then-read starts as plain write because the file must first be created or emptied;
// openOwn() does the second step. An unknown mode opens for reading, which cannot empty a file.
wxFile::OpenMode qwxFile::getWxMode(int ownMode) {
    switch (ownMode) {
        case qwxOpenWrite: return wxFile::write;
        case qwxOpenReadWrite: return wxFile::read_write;
        case qwxOpenAppend: return wxFile::write_append;
        case qwxOpenWriteExcl: return wxFile::write_excl;
        case qwxOpenWriteRead: return wxFile::write;
        default: return wxFile::read;
    }
}

qwxFile::qwxFile(const char* path, wxFile::OpenMode mode) { openNamed(qwxFileNameFromNarrow(path), mode); }
qwxFile::qwxFile(const char* path, qwxOpenMode mode) { openOwn(qwxFileNameFromNarrow(path), mode); }
qwxFile::qwxFile(const wxString& path, wxFile::OpenMode mode) { openNamed(path, mode); }
qwxFile::qwxFile(const wxString& path, qwxOpenMode mode) { openOwn(path, mode); }

qwxFile::~qwxFile() {
    if (IsOpened()) Close();
}

void qwxFile::openNamed(const wxString& path, wxFile::OpenMode mode) {
    const wxString name = cleanUpPathSeparators(path);
    if (name.empty()) return;
    qwxOpenRegular(*this, name, mode, kNewFileAccess);
}

void qwxFile::openOwn(const wxString& path, int ownMode) {
    const wxString name = cleanUpPathSeparators(path);
    if (name.empty()) return;
    // If this first open fails, the second must not run: it could open an old file whose contents
    // were never emptied.
    if (!qwxOpenRegular(*this, name, getWxMode(ownMode), kNewFileAccess)) return;
    if (ownMode == qwxOpenWriteRead) {
        // Emptied (or created) above; now reopened so it can be read back too.
        Close();
        qwxOpenRegular(*this, name, wxFile::read_write, kNewFileAccess);
    }
}

size_t qwxFile::Read(void* buffer, size_t count) {
    if (!IsOpened() || !buffer || count == 0) return 0;
    // The toolkit answers -1 on error, which would become a huge count as size_t; callers
    // therefore see 0 both at the end and on failure.
    const ssize_t n = wxFile::Read(buffer, count);
    return n > 0 ? size_t(n) : 0;
}

// Reads from the start wherever the file pointer was, and leaves it at the end on success. Even an
// empty file yields a block that the caller must free.
unsigned char* qwxFile::getAsBlock(int64_t& size) {
    size = 0;
    if (!IsOpened()) return nullptr;
    if (Seek(0, wxFromStart) != 0) return nullptr;
    const wxFileOffset length = Length();
    if (length < 0 || uint64_t(length) > uint64_t(std::numeric_limits<ptrdiff_t>::max())) return nullptr;

    unsigned char* block = new (std::nothrow) unsigned char[size_t(length)];
    if (!block) {
        TKLLOG(TKL_LOG_ERROR, "Could not allocate %lld bytes for a whole-file read", (long long)length);
        return nullptr;
    }
    size_t got = 0;
    while (got < size_t(length)) {
        // A single read may deliver less than asked, so the loop goes on until the length is
        // reached or nothing more comes.
        const size_t n = Read(block + got, size_t(length) - got);
        if (n == 0) break;
        got += n;
    }
    if (got != size_t(length)) {
        delete[] block;
        return nullptr;
    }
    size = length;
    return block;
}

// The result includes the four bytes of the count: a FIFO of 10 bytes written with its length
// answers 14.
int qwxFile::WriteFifo(qwxFifo<unsigned char>& fifo, bool withLength) {
    if (!IsOpened()) return 0;
    int written = 0;
    const int count = fifo.count();
    if (withLength) {
        unsigned char head[4];
        qwxfield::storeLE<uint32_t>(head, uint32_t(count));
        written += int(Write(head, 4));
    }
    if (count > 0) written += int(Write(fifo.data(), size_t(count)));
    return written;
}

int qwxFile::ReadFifo(qwxFifo<unsigned char>& fifo, int count, bool acceptShort) {
    if (count == 0 || !IsOpened()) return 0;

    if (count == -1) {
        alignas(32) unsigned char scratch[kFifoStep];
        int total = 0;
        for (;;) {
            const size_t n = Read(scratch, kFifoStep);
            if (n > 0) {
                // Stops before the total would overflow int, or when the FIFO takes no more; that
                // last piece is not counted.
                if (total > std::numeric_limits<int>::max() - int(n) || !fifo.write(scratch, int(n))) break;
                total += int(n);
            }
            // A short read means the end. A rest of exactly 2048 bytes takes a third read, which
            // answers 0.
            if (n < kFifoStep) break;
        }
        return total;
    }
    if (count < 0) return 0;

    // The count may come from a file: never allocate for more than is left in it.
    size_t want = size_t(count);
    const wxFileOffset length = Length();
    const wxFileOffset pos = Tell();
    if (length >= 0 && pos >= 0) {
        const uint64_t left = length > pos ? uint64_t(length - pos) : 0;
        if (left < want) want = size_t(left);
    }
    if (want == 0) return 0;

    unsigned char* scratch = new (std::nothrow) unsigned char[want];
    if (!scratch) return 0;
    size_t got = 0;
    while (got < want) {
        const size_t n = Read(scratch + got, want - got);
        if (n == 0) break;
        got += n;
    }
    // Compared with the requested count, not the reduced one: asking for 1000 with 300 left reads
    // 300, appends them only with acceptShort, and answers 300 either way.
    if (got == size_t(count) || acceptShort) fifo.write(scratch, int(got));
    delete[] scratch;
    return int(got);
}

// The tests run from the most specific cause to the least, and the first that fits gives the one
// message shown. The last step really opens the file again to tell a lasting failure from one that
// has passed.
void reportProblemWithFile(const char* path) {
    const char* shown = path ? path : "";
    const wxString name = cleanUpPathSeparators(qwxFileNameFromNarrow(shown));
    if (!name.empty() && wxDirExists(name)) {
        qwxMessage(wxOK | wxICON_HAND, "Tried to open file %s\nbut it is really a directory.", shown);
        return;
    }
    // Anything but a plain file (a FIFO, a device) is never opened: it counts as missing.
    if (name.empty() || !qwxIsRegularFile(name)) {
        qwxMessage(wxOK | wxICON_HAND, "The file %s\ndoes not seem to exist.", shown);
        return;
    }
    if (!wxFileName::IsFileReadable(name)) {
        qwxMessage(wxOK | wxICON_HAND, "You do not have read permission to the file\n%s", shown);
        return;
    }
    qwxFile again(name, qwxOpenRead);
    if (!again.IsOpened())
        qwxMessage(wxOK | wxICON_HAND, "The file %s\ncan't be opened. Please check the file permissions.", shown);
    else
        qwxMessage(wxOK | wxICON_HAND, "Unknown error opening file %s", shown);
}

// 0 stands for an empty file as well as for one that could not be opened.
int64_t qwxGetFileSize(const char* path) {
    qwxFile file(path, qwxOpenRead);
    if (!file.IsOpened()) return 0;
    const wxFileOffset length = file.Length();
    return length > 0 ? int64_t(length) : 0;
}

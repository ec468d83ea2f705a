// A file of bytes: the toolkit's file opened on a cleaned-up name, whole-file
// reads and byte moves between a file and a byte FIFO.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/file.h>
#include <wx/string.h>

#include "qwxStorage/qwxFifo.h"

enum qwxOpenMode {
    qwxOpenRead = 0,
    qwxOpenWrite = 1,       // create or empty
    qwxOpenReadWrite = 2,   // an existing file
    qwxOpenAppend = 3,
    qwxOpenWriteExcl = 4,   // create, failing when the file exists
    qwxOpenWriteRead = 5    // create or empty, then read and write
};

class qwxFile : public wxFile {
public:
    // Narrow paths are taken in the local character set.
    qwxFile(const char* path, wxFile::OpenMode mode);
    qwxFile(const char* path, qwxOpenMode mode);
    qwxFile(const wxString& path, wxFile::OpenMode mode);
    qwxFile(const wxString& path, qwxOpenMode mode);
    // Takes over an open descriptor.
    explicit qwxFile(int fd) : wxFile(fd) {}
    virtual ~qwxFile();

    qwxFile(const qwxFile&) = delete;
    qwxFile& operator=(const qwxFile&) = delete;

    // The whole file in a new block (free with delete[]); none with size 0 when the
    // file is not open, its length is unknown or too large, or the read comes up short.
    // An empty file gives an empty block.
    unsigned char* getAsBlock(int64_t& size);

    // Up to count bytes; 0 on error.
    size_t Read(void* buffer, size_t count);

    // The FIFO's bytes, preceded by their count as int32le when asked; the FIFO is
    // left as it is. Returns the bytes written.
    int WriteFifo(qwxFifo<unsigned char>& fifo, bool withLength);

    // Appends count bytes to the FIFO (-1: the rest of the file). Unless acceptShort,
    // a short read appends nothing. Returns the bytes read.
    int ReadFifo(qwxFifo<unsigned char>& fifo, int count, bool acceptShort);

    static wxFile::OpenMode getWxMode(int ownMode);

private:
    void openNamed(const wxString& path, wxFile::OpenMode mode);
    void openOwn(const wxString& path, int ownMode);
};

wxString qwxFileNameFromNarrow(const char* path);
wxString cleanUpPathSeparators(const wxString& path);
void reportProblemWithFile(const char* path);
int64_t qwxGetFileSize(const char* path);

// Reads a .qeg file as the PNG it is, putting the signature right on the way.
#include "qwxBitmap/qwxQegStream.h"

#include <wx/filefn.h>

#include "qwxStorage/qwxRegularFile.h"

qwxPngToQegStreamer::qwxPngToQegStreamer(const wxString& path) {
    // A missing file is reported by the caller; a FIFO or device is refused like one.
    m_file = new wxFile();
    if (!qwxOpenRegular(*m_file, path, wxFile::read)) m_lasterror = wxSTREAM_READ_ERROR;
}

qwxPngToQegStreamer::~qwxPngToQegStreamer() {
    if (m_ownsFile && m_file) {
        m_file->Close();
        delete m_file;
    }
    m_file = nullptr;
}

wxFileOffset qwxPngToQegStreamer::GetLength() const {
    return m_file && m_file->IsOpened() ? m_file->Length() : wxInvalidOffset;
}

bool qwxPngToQegStreamer::IsSeekable() const {
    return m_file && m_file->IsOpened() && wxGetFileKind(m_file->fd()) == wxFILE_KIND_DISK;
}

bool qwxPngToQegStreamer::IsOk() const {
    return wxInputStream::IsOk() && m_file && m_file->IsOpened();
}

wxFileOffset qwxPngToQegStreamer::OnSysSeek(wxFileOffset offset, wxSeekMode mode) {
    m_atEnd = false;
    return m_file && m_file->IsOpened() ? m_file->Seek(offset, mode) : wxInvalidOffset;
}

wxFileOffset qwxPngToQegStreamer::OnSysTell() const {
    return m_file && m_file->IsOpened() ? m_file->Tell() : wxInvalidOffset;
}

size_t qwxPngToQegStreamer::OnSysRead(void* buffer, size_t size) {
    if (!m_file || !m_file->IsOpened()) {
        m_lasterror = wxSTREAM_READ_ERROR;
        return 0;
    }
    // Past the end every further read answers end-of-file at once, without
    // asking the file again, however often a decoder keeps asking.
    if (m_atEnd) {
        m_lasterror = wxSTREAM_EOF;
        return 0;
    }
    const wxFileOffset start = m_file->Tell();
    const ssize_t n = m_file->Read(buffer, size);
    if (n == wxInvalidOffset) {
        m_lasterror = wxSTREAM_READ_ERROR;
        return 0;
    }
    if (n == 0) {
        m_atEnd = true;
        m_lasterror = wxSTREAM_EOF;
        return 0;
    }
    // A disk file answers short only at its end.
    m_atEnd = size_t(n) < size;
    m_lasterror = wxSTREAM_NO_ERROR;
    if (start == 0) {
        static const unsigned char png[3] = {80, 78, 71};
        unsigned char* b = static_cast<unsigned char*>(buffer);
        for (ssize_t i = 1; i <= 3 && i < n; ++i) b[i] = png[i - 1];
    }
    return static_cast<size_t>(n);
}

/*
 * Builds the new content in a hidden temporary file and swaps it in with a rename. The constructor
 * resolves the target and creates the temporary file, writes append to it, and commit either
 * renames it or discards it. The first error is remembered in m_error and blocks later writes and
 * the rename, so a caller may leave the result to commit. The one-call form runs this whole
 * sequence.
 */
#include "qwxStorage/qwxReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "qwxMessage/qwxLog.h"

namespace {

std::string narrow(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

bool writeAll(int fd, const char* p, size_t left, int& error) {
    while (left > 0) {
        const ssize_t done = ::write(fd, p, left);
        if (done < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so it is reported as a full disk rather than
        // retried forever.
        if (done <= 0) {
            error = done < 0 ? errno : ENOSPC;
            return false;
        }
        p += done;
        left -= size_t(done);
    }
    return true;
}

}  // namespace

qwxFileBeside::qwxFileBeside(const wxString& path) {
    m_target = narrow(path);
    // A link is followed, so the file it names is replaced and the link stays.
    if (char* real = ::realpath(m_target.c_str(), nullptr)) {
        m_target = real;
        std::free(real);
    }
    struct stat old;
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        m_error = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        TKLLOG(TKL_LOG_ERROR, "%s is no plain file; it is not replaced", m_target.c_str());
        return;
    }
    wxFileName name(wxString::FromUTF8(m_target.c_str()));
    wxString folder = name.GetPath();
    if (folder.empty()) folder = ".";
    // For /a/b.ini this gives /a/.b.ini.XXXXXX. Sharing the folder keeps the rename within one
    // file system.
    const std::string pattern = narrow(folder + "/." + name.GetFullName() + ".XXXXXX");
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back(0);
    m_fd = mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = errno;
        TKLLOG(TKL_LOG_ERROR, "Cannot create a file beside %s (%s)", m_target.c_str(), std::strerror(errno));
        return;
    }
    // mkostemp has replaced the X characters in the buffer, so the real name is known only now.
    m_temp = temp.data();
    // mkostemp creates the file with mode 0600, so the permission bits are set explicitly.
    if (fchmod(m_fd, exists ? (old.st_mode & 07777) : 0644) != 0) fail(errno);
}

qwxFileBeside::~qwxFileBeside() { drop(); }

bool qwxFileBeside::write(const void* data, size_t size) {
    if (m_fd < 0 || m_error) return false;
    int error = 0;
    if (writeAll(m_fd, static_cast<const char*>(data), size, error)) return true;
    fail(error);
    return false;
}

void qwxFileBeside::fail(int error) {
    // The first cause is kept, and 0 becomes EIO so that a failure is never mistaken for success.
    if (!m_error) m_error = error ? error : EIO;
}

bool qwxFileBeside::drop() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    const bool removed = !m_temp.empty() && ::unlink(m_temp.c_str()) == 0;
    m_temp.clear();
    return removed;
}

bool qwxFileBeside::commit() {
    if (m_fd < 0) {
        drop();
        return false;
    }
    // Data reaches the disk before the rename, or a crash could leave the new name on incomplete
    // content.
    if (!m_error && fsync(m_fd) != 0) fail(errno);
    const int fd = m_fd;
    // Cleared before the close so that drop cannot close the same number again.
    m_fd = -1;
    if (::close(fd) != 0) fail(errno);
    if (!m_error && std::rename(m_temp.c_str(), m_target.c_str()) != 0) fail(errno);
    if (!m_error) {
        // The temporary name no longer exists; clearing it keeps the destructor from trying to
        // unlink it.
        m_temp.clear();
        return true;
    }
    TKLLOG(TKL_LOG_ERROR, "Writing %s failed (%s); the old file is kept", m_target.c_str(), std::strerror(m_error));
    drop();
    return false;
}

bool qwxReplaceFile(const wxString& path, const void* const* parts, const size_t* sizes, int count) {
    qwxFileBeside file(path);
    for (int i = 0; i < count; ++i)
        if (sizes[i] > 0 && !file.write(parts[i], sizes[i])) break;
    return file.commit();
}

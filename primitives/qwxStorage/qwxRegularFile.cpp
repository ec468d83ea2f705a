/*
 * Opens first and checks afterwards, on the descriptor itself, so the file examined is the one the
 * caller gets even if the name changes meanwhile. The wxFile form translates its mode to open
 * flags, goes through the descriptor form and hands the result to the wxFile. The name query opens
 * nothing, so its answer holds only for that moment.
 */
#include "qwxStorage/qwxRegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int qwxOpenRegularFd(const wxString& path, int flags, int access) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path.fn_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, access);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    const int now = ::fcntl(fd, F_GETFL);
    if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

bool qwxOpenRegular(wxFile& file, const wxString& path, wxFile::OpenMode mode, int access) {
    // The previous file is closed even when the new open then fails.
    if (file.IsOpened()) file.Close();
    int flags = O_RDONLY;
    switch (mode) {
        case wxFile::write: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
        case wxFile::read_write: flags = O_RDWR; break;
        case wxFile::write_append: flags = O_WRONLY | O_CREAT | O_APPEND; break;
        case wxFile::write_excl: flags = O_WRONLY | O_CREAT | O_EXCL; break;
        default: break;
    }
    // Truncation waits until the name is known to be a plain file.
    const int fd = qwxOpenRegularFd(path, flags & ~O_TRUNC, access);
    if (fd < 0) return false;
    // An existing file keeps its contents until here; a failed truncation closes the descriptor,
    // which file does not own yet.
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    file.Attach(fd);
    return true;
}

bool qwxIsRegularFile(const wxString& path) {
    struct stat st;
    return !path.empty() && ::stat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode);
}

#include "qwxStorage/qwxReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

bool qwxReplaceFile(const wxString& path, const void* const* parts, const size_t* sizes, int count) {
    std::string target = narrow(path);
    // A link is followed, so the file it names is replaced and the link stays.
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        TKLLOG(TKL_LOG_ERROR, "%s is no plain file; it is not replaced", target.c_str());
        return false;
    }
    wxFileName name(wxString::FromUTF8(target.c_str()));
    wxString folder = name.GetPath();
    if (folder.empty()) folder = ".";
    const std::string pattern = narrow(folder + "/." + name.GetFullName() + ".XXXXXX");
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back(0);
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        TKLLOG(TKL_LOG_ERROR, "Cannot create a file beside %s (%s)", target.c_str(), std::strerror(errno));
        return false;
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : 0644;
    int error = 0;
    bool ok = fchmod(fd, mode) == 0 || (error = errno, false);
    for (int i = 0; ok && i < count; ++i)
        if (sizes[i] > 0) ok = writeAll(fd, static_cast<const char*>(parts[i]), sizes[i], error);
    if (ok && fsync(fd) != 0) ok = (error = errno, false);
    if (::close(fd) != 0 && ok) ok = (error = errno, false);
    if (ok && std::rename(temp.data(), target.c_str()) != 0) ok = (error = errno, false);
    if (!ok) {
        TKLLOG(TKL_LOG_ERROR, "Writing %s failed (%s); the old file is kept", target.c_str(),
               std::strerror(error ? error : EIO));
        ::unlink(temp.data());
    }
    return ok;
}

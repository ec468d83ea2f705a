/*
 * Gives tests scratch folders, whole-file reads and writes, shell commands and bodies run in a
 * forked child. Both child runners share one fork-and-wait helper, so limits and signal settings
 * made in the child end with it. SmallTmpfs mounts over a TempDir's folder through the shell
 * runner.
 */
#include "TestSupport.h"
#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vlxtest {

TempDir::TempDir(bool asShared) : m_asShared(asShared) {
    m_path = makeTempFolder("vlxtest");
    // None made: the test works in /tmp itself (and fails), which is never removed.
    m_made = !m_path.empty();
    if (!m_made) m_path = "/tmp";
    if (m_asShared) {
        const char* old = getenv("VORLANCE_SHARED_DIR");
        // Unset and empty are told apart, so the destructor can restore either one exactly.
        m_hadShared = old != nullptr;
        if (old) m_oldShared = old;
        setenv("VORLANCE_SHARED_DIR", m_path.c_str(), 1);
    }
}

TempDir::~TempDir() {
    if (m_asShared) {
        if (m_hadShared)
            setenv("VORLANCE_SHARED_DIR", m_oldShared.c_str(), 1);
        else
            unsetenv("VORLANCE_SHARED_DIR");
    }
    // With an error code, remove_all reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (m_made) fs::remove_all(m_path, ec);
}

std::string fixture(const std::string& name) {
    return std::string(VLX_FIXTURES_DIR) + "/" + name;
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return bool(out);
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int run(const std::string& command) {
    int rc = std::system(command.c_str());
    if (rc == -1) return -1;
    return WEXITSTATUS(rc);
}

namespace {

// Runs body in a forked child: its answer (0 to 255), or -1 when the child
// could not start or did not end by itself.
int exitOfChild(const std::function<int()>& body) {
    // Empties the stdio buffers first; otherwise a body that flushes would print the parent's
    // pending text a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    // _exit skips the exit handlers and static destructors inherited from the parent. The mask
    // keeps the low byte: 256 becomes 0 and -1 becomes 255.
    if (child == 0) _exit(body() & 0xff);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool underFileSizeLimit(long limit, const std::function<bool()>& body) {
    return exitOfChild([&] {
               std::signal(SIGXFSZ, SIG_IGN);
               struct rlimit lim;
               lim.rlim_cur = lim.rlim_max = rlim_t(limit);
               // The 2 marks a limit that could not be set; like any answer but 0, the caller sees
               // it as false.
               if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 2;
               return body() ? 0 : 1;
           }) == 0;
}

int inChildWithin(unsigned seconds, const std::function<int()>& body) {
    return exitOfChild([&] {
        // A fork inherits ignored signals, and an ignored SIGALRM would let a hung body run on.
        std::signal(SIGALRM, SIG_DFL);
        alarm(seconds);
        return body();
    });
}

SmallTmpfs::SmallTmpfs(const std::string& size) {
    m_mounted = run("mount -t tmpfs -o size=" + size + " tmpfs '" + m_dir.path() + "' 2>/dev/null") == 0;
}

SmallTmpfs::~SmallTmpfs() {
    // Unmounts before m_dir is destroyed, since a folder that is still a mount point cannot be
    // removed.
    if (m_mounted) run("umount '" + m_dir.path() + "'");
}

}  // namespace vlxtest

// Test helpers: a temporary shared data folder per test, fixture paths, byte files.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vlxtest {

// A fresh folder in the temporary folder ($TMPDIR, else /tmp), removed again on
// destruction. When asShared is set, VORLANCE_SHARED_DIR points at it for the
// life of the object.
class TempDir {
public:
    explicit TempDir(bool asShared = true);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    std::string m_oldShared;
    bool m_hadShared = false;
    bool m_made = false;
    bool m_asShared;
};

std::string fixture(const std::string& name);
std::vector<unsigned char> readBytes(const std::string& path);
bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool writeText(const std::string& path, const std::string& text);
std::string readText(const std::string& path);
// Runs a shell command and returns its exit status (tests that call sox and the like).
int run(const std::string& command);

// Runs body in a forked child whose files may not grow past limit bytes
// (RLIMIT_FSIZE, with SIGXFSZ ignored so a write fails with EFBIG instead of
// killing the child). Returns the body's answer; false when the child did not
// finish normally.
bool underFileSizeLimit(long limit, const std::function<bool()>& body);

// Runs body in a forked child that a SIGALRM ends after seconds, so that a
// fault or a hang fails the test instead of ending or stopping the run.
// Returns the body's answer (0 to 255); -1 when the child ended otherwise.
int inChildWithin(unsigned seconds, const std::function<int()>& body);

// A tmpfs of the given size mounted on a fresh folder for the object's life;
// mounted() is false where mounting is not allowed (the test then skips).
class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::string& size);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return m_mounted; }
    const std::string& path() const { return m_dir.path(); }
    std::string file(const std::string& name) const { return m_dir.file(name); }

private:
    TempDir m_dir{false};
    bool m_mounted = false;
};

}  // namespace vlxtest

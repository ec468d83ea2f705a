// Replacing a file: the old one survives every failure, a link keeps pointing
// at the replaced file, the old permission bits stay, nothing is left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/dir.h>

#include "qwxStorage/qwxReplaceFile.h"
#include "tests/support/TestSupport.h"

namespace {

bool replace(const std::string& path, const std::string& text) {
    const void* parts[] = {text.data(), text.data() + 2};
    const size_t sizes[] = {2, text.size() - 2};
    return qwxReplaceFile(wxString::FromUTF8(path.c_str()), parts, sizes, 2);
}

size_t filesIn(const std::string& folder) {
    wxArrayString files;
    return wxDir::GetAllFiles(wxString::FromUTF8(folder.c_str()), &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
}

}  // namespace

TEST(ReplaceFile, WritesThePartsKeepsModeAndFollowsLinks) {
    vlxtest::TempDir dir(false);
    const std::string path = dir.file("a.txt");
    ASSERT_TRUE(replace(path, "new file"));
    EXPECT_EQ(vlxtest::readText(path), "new file");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(symlink(path.c_str(), dir.file("link.txt").c_str()), 0);
    ASSERT_TRUE(replace(dir.file("link.txt"), "through the link"));
    struct stat link;
    ASSERT_EQ(lstat(dir.file("link.txt").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(vlxtest::readText(path), "through the link");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(filesIn(dir.path()), 2u);
}

TEST(ReplaceFile, FailuresKeepTheOldFile) {
    vlxtest::TempDir dir(false);
    const std::string path = dir.file("a.txt");
    ASSERT_TRUE(replace(path, "old contents"));
    // A write that runs into the file-size limit.
    EXPECT_TRUE(vlxtest::underFileSizeLimit(100, [&path]() { return !replace(path, std::string(5000, 'x')); }));
    EXPECT_EQ(vlxtest::readText(path), "old contents");
    EXPECT_EQ(filesIn(dir.path()), 1u);
    // No folder to put the temporary file in, and a target that is no plain file.
    EXPECT_FALSE(replace(dir.file("missing/a.txt"), "text"));
    EXPECT_FALSE(replace(dir.path(), "text"));
    EXPECT_FALSE(replace("/dev/null", "text"));
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

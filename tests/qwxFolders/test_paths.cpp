// The path rules, fed explicit inputs.
#include <gtest/gtest.h>

#include "qwxFolders/qwxFolders.h"

namespace {

// Shared by the shaving and the sub-folder tests; each reads it as input and expected result.
struct Case {
    const char* in;
    const char* out;
};

// The cut falls at the last slash or backslash, whichever comes later, and takes that one
// separator along. So "a//" keeps its first slash, while a name without any separator leaves an
// empty string.
TEST(FolderPaths, ShaveOffToSlashRemovesTheLastComponent) {
    const Case cases[] = {
        {"a/b/c", "a/b"},   {"a/b/", "a/b"}, {"first\\second", "first"}, {"name", ""},
        {"", ""},           {"/top", ""},    {"a//", "a/"},              {"/", ""},
        {"a\\b/c", "a\\b"}, {"a/b\\", "a/b"},
    };
    for (const Case& c : cases) {
        wxString path = c.in;
        qwxShaveOffToSlash(path);
        EXPECT_EQ(path, c.out) << "from \"" << c.in << "\"";
    }
}

// The second folder is the first one shaved once more: "/usr/lib/vst" gives "/usr/lib", but "/opt"
// and "lib" have nothing left above them and give an empty string.
TEST(FolderPaths, BinaryFoldersComeFromTheImagePath) {
    struct Row {
        const char* image;
        const char* binary;
        const char* same;
    };
    const Row rows[] = {
        {"/usr/lib/vst/Vorlance.so", "/usr/lib/vst", "/usr/lib"},
        {"/opt/Vorlance_Live", "/opt", ""},
        {"lib/Vorlance.so", "lib", ""},
        {"Vorlance.so", "", ""},
        {"", "", ""},
    };
    for (const Row& r : rows) {
        // Filled beforehand, so a row expecting an empty result fails if the call leaves an output
        // untouched.
        wxString binary = "stale", same = "stale";
        qwxBinaryFoldersFromImage(r.image, binary, same);
        EXPECT_EQ(binary, r.binary) << r.image;
        EXPECT_EQ(same, r.same) << r.image;
    }
}

// Trailing separators are dropped from the variable's value only while something remains, so a
// bare "/" stays as the root.
TEST(FolderPaths, SharedRootFromTheVariableOrTheDataHome) {
    struct Row {
        const char* envShared;
        const char* envXdg;
        const char* home;
        const char* expected;
    };
    const Row rows[] = {
        // The variable wins and is taken as it is, less trailing separators.
        {"/tmp/vlx", "/x/data", "/home/u", "/tmp/vlx"},
        {"/tmp/vlx//", "", "/home/u", "/tmp/vlx"},
        {"/", "", "/home/u", "/"},
        // Otherwise the user's data home holds maker and product.
        {"", "/x/data", "/home/u", "/x/data/Ostrel Electronics/Vorlance"},
        {"", "/x/data/", "/home/u", "/x/data/Ostrel Electronics/Vorlance"},
        {"", "", "/home/u", "/home/u/.local/share/Ostrel Electronics/Vorlance"},
        {"", "", "/home/u/", "/home/u/.local/share/Ostrel Electronics/Vorlance"},
        // A relative data home is not a valid one.
        {"", "data", "/home/u", "/home/u/.local/share/Ostrel Electronics/Vorlance"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(qwxBuildSharedRoot(r.envShared, r.envXdg, r.home, "Vorlance", "Ostrel Electronics"),
                  r.expected)
            << "shared \"" << r.envShared << "\" xdg \"" << r.envXdg << "\" home \"" << r.home << "\"";
    // The product is passed before the maker, yet the maker's folder comes first in the path.
    EXPECT_EQ(qwxBuildSharedRoot("", "/d", "/h", "Prod", "Maker"), "/d/Maker/Prod");
}

// A sub-path that brings its own leading separator, of either kind, is joined without adding
// another; a lone "/" becomes "/base/" and then loses its tail.
TEST(FolderPaths, SubFolderJoinsOnceAndDropsOneTrailingSeparator) {
    const Case cases[] = {
        {"skins", "/base/skins"}, {"/skins", "/base/skins"},  {"skins/", "/base/skins"},
        {"", "/base"},            {"\\skins", "/base\\skins"}, {"/", "/base"},
        {"a/b", "/base/a/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qwxBuildSubFolder("/base", c.in), c.out) << "sub-path \"" << c.in << "\"";
    // With nothing to append, the trailing separator dropped is the base's own.
    EXPECT_EQ(qwxBuildSubFolder("/base/", ""), "/base");
}

// Unlike the shared root, this path has no maker level. An empty name yields the data home itself,
// and a relative data home falls back to the one under the home folder.
TEST(FolderPaths, UserLocalLiesUnderTheUsersDataHome) {
    EXPECT_EQ(qwxBuildUserLocal("", "/home/u", "Vorlance"), "/home/u/.local/share/Vorlance");
    EXPECT_EQ(qwxBuildUserLocal("", "/home/u/", "Vorlance/"), "/home/u/.local/share/Vorlance");
    EXPECT_EQ(qwxBuildUserLocal("/x/data", "/home/u", "Vorlance"), "/x/data/Vorlance");
    EXPECT_EQ(qwxBuildUserLocal("/x/data/", "/home/u", ""), "/x/data");
    EXPECT_EQ(qwxBuildUserLocal("rel", "/home/u", ""), "/home/u/.local/share");
}

}  // namespace

// The set-up calls: our own image found by the loader, values set once per process
// whatever later calls ask, and the box for a missing shared data folder.
#include <dlfcn.h>
#include <unistd.h>

#include <clocale>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "FolderTestUtil.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/TestSupport.h"

namespace {

std::string parentOf(std::string path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string selfExe() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string missingBoxText(const std::string& path) {
    return "\"Could not find directory \"" + path + "\"\nVorlance may not be installed properly.\"";
}

TEST(FolderSetup, OwnImageOfAnExecutableIsTheExecutable) {
    const std::string exe = selfExe();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(qwxOwnImagePath().utf8_string(), exe);
}

// The only test that runs this process's own set-up: its values are set once.
TEST(FolderSetup, SetOncePerProcessAndSameOnEveryThread) {
    vlxtest::TempDir shared;
    EXPECT_EQ(qwxSetupResourceRootShared(""), "") << "no resource folder before the shared one";
    EXPECT_TRUE(g_resourceDirectory.empty());

    foldertest::clearLog();
    struct Seen {
        wxString binary, shared, resource;
    };
    std::vector<Seen> seen(8);
    std::vector<std::thread> threads;
    for (Seen& s : seen)
        threads.emplace_back([&s] {
            s.binary = qwxSetupBinaryRoot();
            s.shared = qwxSetupSharedRoot("Vorlance", "Ostrel Electronics");
            s.resource = qwxSetupResourceRootShared("");
        });
    for (std::thread& t : threads) t.join();
    wxLog::FlushActive();  // records from other threads wait for the main thread

    const std::string exe = selfExe();
    for (const Seen& s : seen) {
        EXPECT_EQ(s.binary.utf8_string(), parentOf(exe));
        EXPECT_EQ(s.shared.utf8_string(), shared.path());
        EXPECT_EQ(s.resource.utf8_string(), shared.path());
    }
    EXPECT_EQ(g_binaryDirectory.utf8_string(), parentOf(exe));
    EXPECT_EQ(g_binaryDirectorySame.utf8_string(), parentOf(parentOf(exe)));
    EXPECT_EQ(foldertest::loggedCount("Could not find directory"), 0);

    // The environment's locale was taken on the way, so narrow texts keep their characters.
    ASSERT_NE(std::getenv("LC_ALL"), nullptr);
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), std::getenv("LC_ALL"));
    EXPECT_EQ(wxString("Gr\xc3\xb6\xc3\x9f" "e").length(), 5u);

    // Later calls, whatever they ask, answer the first values.
    vlxtest::TempDir other;
    setenv("XDG_DATA_HOME", other.path().c_str(), 1);
    EXPECT_EQ(qwxSetupSharedRoot("Other", "Maker").utf8_string(), shared.path());
    EXPECT_EQ(qwxSetupResourceRootShared("skins").utf8_string(), shared.path());
    EXPECT_EQ(qwxSetupResourceRootLocal("skins").utf8_string(), shared.path());
    EXPECT_EQ(g_sharedDirectory.utf8_string(), shared.path());

    const wxString local = qwxDirectoryUserLocal("Vorlance");
    EXPECT_EQ(local, qwxBuildUserLocal(other.path(), wxGetHomeDir(), "Vorlance"));
    EXPECT_EQ(qwxDirectoryUserLocal("Else"), local);
    EXPECT_EQ(g_userLocalData, local);
    unsetenv("XDG_DATA_HOME");
}

// A shared object finds itself, not the program that loaded it, and reports a
// missing shared data folder on every set-up call while keeping its path.
TEST(FolderSetup, LoadedSharedObjectFindsItsOwnFolder) {
    vlxtest::TempDir dir;
    const std::string missing = dir.file("not installed");
    setenv("VORLANCE_SHARED_DIR", missing.c_str(), 1);

    void* probe = dlopen(VLX_FOLDERS_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    auto setup = reinterpret_cast<void (*)()>(dlsym(probe, "vlxProbeSetup"));
    auto folder = reinterpret_cast<const char* (*)(int)>(dlsym(probe, "vlxProbeFolder"));
    ASSERT_TRUE(setup && folder);

    foldertest::clearLog();
    setup();
    const std::string lib = VLX_FOLDERS_PROBE;
    EXPECT_EQ(folder(0), parentOf(lib));
    EXPECT_EQ(folder(1), parentOf(parentOf(lib)));
    EXPECT_EQ(folder(2), missing);
    EXPECT_EQ(folder(3), missing);
    EXPECT_EQ(foldertest::loggedCount(missingBoxText(missing)), 1);

    setup();
    EXPECT_EQ(folder(2), missing);
    EXPECT_EQ(foldertest::loggedCount(missingBoxText(missing)), 2);
    // Left loaded: the process ends soon, and unloading buys nothing here.
}

}  // namespace

// The scan of the search paths with every probe in the scan helper: plug-ins that
// crash or hang take the helper down, never the host, and are not probed again.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include <wx/filefn.h>

#include "TestPlugs.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxVSThost/qwxVSThost.h"
#include "qwxVSThost/vstpluginsgui.h"
#include "tests/support/LogCapture.h"

using namespace vsthosttest;

namespace {

// Stands in for the window's label: the protected hook stores the text instead of drawing it.
// Starting at "unset" keeps two cases apart, a scan that never touches the label and one that
// clears it to "".
class Labelled : public VSTpluginsguiBase {
public:
    wxString label = "unset";

protected:
    void setChangeLabel(const wxString& text) override { label = text; }
};

// Measured on the steady clock, so a change of the system time during a scan cannot bend the
// limits the tests set.
double secondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Helpers still running on this plug-in file: the full path, so that the helpers of
// another test run on the machine meanwhile are not counted.
int helpersRunning(const std::string& pluginPath) {
    int n = 0;
    // If /proc cannot be opened, d is null, the loop is skipped and the count is 0.
    DIR* d = opendir("/proc");
    while (d) {
        struct dirent* e = readdir(d);
        if (!e) break;
        std::ifstream f(std::string("/proc/") + e->d_name + "/cmdline");
        std::string cmd((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Arguments in cmdline are separated by NUL bytes, so the two names are searched one by
        // one in a std::string, which does not stop at a NUL. Entries that are not processes, or
        // whose process has just ended, read as empty and count nothing.
        if (cmd.find("qwxVSTscan") != std::string::npos && cmd.find(pluginPath) != std::string::npos) ++n;
    }
    if (d) closedir(d);
    return n;
}

class VstScan : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so each test has its own shared directory and
    // plug-in folder and no list stored by another.
    void SetUp() override {
        g_sharedDirectory = wxString::FromUTF8(shared.path().c_str());
        mkdir(folder().c_str(), 0755);
    }
    std::string folder() const { return shared.file("plugins"); }
    void add(const std::string& name) {
        // The link's name, not the target's, is what the list shows: entry() compares with the
        // path in this folder. ASSERT in a helper leaves only the helper, so the calling test goes
        // on after a failure.
        ASSERT_EQ(0, symlink(plugBytes(name).c_str(), (folder() + "/" + name + ".so").c_str()));
    }
    // Returns a pointer into list.plugins, good until that list changes, or null if the plug-in is
    // not listed.
    const VST_METAINFO* entry(const VSTpluginsguiBase& list, const std::string& name) const {
        for (const VST_METAINFO& p : list.plugins)
            if (p.path.utf8_string() == folder() + "/" + name + ".so") return &p;
        return nullptr;
    }
    vlxtest::TempDir shared;
};

}  // namespace

TEST_F(VstScan, BadPluginsAreMarkedAndNeverProbedAgain) {
    for (const char* n : {"gain", "macho", "lfname", "crasher", "hanger", "noentry", "nulleffect"}) add(n);
    // A link from the folder back to itself. Following it would list plug-ins again under longer
    // paths, so the count of 7 below also shows that the walk ends.
    ASSERT_EQ(0, symlink(folder().c_str(), (folder() + "/loop").c_str()));

    Labelled list;
    list.searchPaths.Add(wxString::FromUTF8(folder().c_str()));
    const double first = secondsOf([&] { list.scanForPlugins(); });
    // The hanger costs one timeout; the others run beside it.
    EXPECT_LT(first, QWX_VST_SCAN_TIMEOUT_MS / 1000.0 + 5.0);
    // The lower limit shows that the hanger really was waited for; a scan that skipped it would be
    // much faster. The half second is slack.
    EXPECT_GE(first, QWX_VST_SCAN_TIMEOUT_MS / 1000.0 - 0.5);
    EXPECT_EQ("(Changes were found!)", list.label);
    // The helper stuck on the hanger must be gone by the time the scan returns.
    EXPECT_EQ(0, helpersRunning(folder() + "/hanger.so"));

    // A crash or a hang gives id -1 and the file's name, a file without an entry point -2, and an
    // entry that returns null 0, the last two without a name. All four are kept in the list but
    // disabled, which is what lets later scans pass them over.
    struct Want {
        const char* file;
        int32_t id;
        std::string name;
        bool enabled;
    } wants[] = {
        {"crasher", -1, "crasher", false},   {"gain", kPlugId, "Test Gain", true},
        {"hanger", -1, "hanger", false},     {"lfname", kPlugId, "Bad0_path = /etcid=7", true},
        {"macho", kPlugId, "Test Gain", true}, {"noentry", -2, "", false},
        {"nulleffect", 0, "", false},
    };
    ASSERT_EQ(7u, list.plugins.size());
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(wants[i].file);
        // Found order: the folder's sorted listing.
        EXPECT_EQ(folder() + "/" + wants[i].file + ".so", list.plugins[i].path.utf8_string());
        EXPECT_EQ(wants[i].id, list.plugins[i].id);
        EXPECT_EQ(wants[i].name, list.plugins[i].name.utf8_string());
        EXPECT_EQ(wants[i].enabled, list.plugins[i].enabled);
    }

    // The file holds the same, and the name with a line feed made no line of its own.
    Labelled back;
    back.loadPluginListFromDisk();
    ASSERT_EQ(7u, back.plugins.size());
    EXPECT_EQ(list.storedChecksum, back.storedChecksum);
    // Id 7 and the path /etc occur only inside the name of lfname. Had its line feeds reached the
    // file, loading would have read them as fields of an entry.
    EXPECT_TRUE(back.getPluginPathFromID(7).empty());
    VST_METAINFO injected;
    EXPECT_FALSE(back.getMetaInfoFromPath("/etc", injected));

    // Unchanged folders: nothing probed.
    back.searchPaths = list.searchPaths;
    // Same folders and same files give the stored checksum again, so the scan ends before any
    // helper starts.
    EXPECT_LT(secondsOf([&] { back.scanForPlugins(); }), 2.0);
    // The label is "" and not "unset": a scan without changes still writes it.
    EXPECT_EQ("", back.label);

    // A new plug-in: only it is probed; the hanger is kept as it was.
    add("effectonly");
    EXPECT_LT(secondsOf([&] { back.scanForPlugins(); }), 5.0);
    EXPECT_EQ("(Changes were found!)", back.label);
    // Checked first because the next line dereferences the result.
    ASSERT_NE(nullptr, entry(back, "effectonly"));
    EXPECT_EQ("Only Effect", entry(back, "effectonly")->name);
    EXPECT_EQ(-1, entry(back, "hanger")->id);

    // After "Delete!" every plug-in is probed again.
    unlink((folder() + "/hanger.so").c_str());
    back.deletePluginList();
    EXPECT_FALSE(wxFileExists(VSTpluginsguiBase::pluginsFileName()));
    back.scanForPlugins();
    EXPECT_EQ(7u, back.plugins.size());
    // The crasher has lost its mark with the list, is probed once more and gets -1 again.
    EXPECT_EQ(-1, entry(back, "crasher")->id);
}

TEST_F(VstScan, MissingHelperLeavesTheListAlone) {
    add("gain");
    Labelled list;
    list.searchPaths.Add(wxString::FromUTF8(folder().c_str()));
    // The entry is not in the folder and 42 is an arbitrary checksum, so a scan that went ahead
    // would have to change both the list and the file.
    list.plugins = {{"kept", "/somewhere/kept.so", 5, true}};
    list.storedChecksum = 42;
    list.savePluginListToDisk();
    const std::string before = vlxtest::readText(VSTpluginsguiBase::pluginsFileName().utf8_string());

    qwxVSThost::setScannerPath("/nonexistent/qwxVSTscan");
    vlxtest::clearLog();
    list.scanForPlugins();
    // The empty path brings the usual helper back for the tests that follow. It comes before the
    // checks because a failing ASSERT returns from the test at once.
    qwxVSThost::setScannerPath(wxString());
    ASSERT_EQ(1u, list.plugins.size());
    EXPECT_EQ("kept", list.plugins[0].name);
    EXPECT_EQ(42, list.storedChecksum);
    EXPECT_EQ(before, vlxtest::readText(VSTpluginsguiBase::pluginsFileName().utf8_string()));
    EXPECT_EQ(1, vlxtest::loggedCount("scan helper /nonexistent/qwxVSTscan is missing"));

    // Values a failed query must not leave behind: the id has to come back as 0.
    uint32_t id = 9;
    wxString name = "x";
    qwxVSThost::setScannerPath("/nonexistent/qwxVSTscan");
    EXPECT_FALSE(qwxVSThost::queryFile(plug("gain"), id, name, false));
    qwxVSThost::setScannerPath(wxString());
    EXPECT_EQ(0u, id);
}

TEST_F(VstScan, EmptyFindsAndQuickQueries) {
    Labelled list;
    list.searchPaths.Add(wxString::FromUTF8(folder().c_str()));
    list.scanForPlugins();  // nothing found, nothing stored: no change
    EXPECT_EQ("", list.label);
    EXPECT_FALSE(wxFileExists(VSTpluginsguiBase::pluginsFileName()));

    // The same empty folder, but now the list holds an entry, so finding nothing is a change: the
    // entry goes and the emptied list is written.
    list.plugins = {{"gone", "/gone.so", 5, true}};
    list.storedChecksum = 42;
    list.scanForPlugins();
    EXPECT_TRUE(list.plugins.empty());
    EXPECT_EQ("CRC = 0\nVersion = 2\n", vlxtest::readText(VSTpluginsguiBase::pluginsFileName().utf8_string()));

    Recording rec;
    uint32_t id = 9;
    wxString name;
    // With the last argument true the name comes from the file name, the id is 0 and the plug-in
    // is not run, as the empty recording shows. With false it is opened exactly once and gives its
    // real id.
    EXPECT_TRUE(qwxVSThost::queryFile(plug("recorder"), id, name, true));
    EXPECT_EQ("recorder", name);
    EXPECT_EQ(0u, id);
    EXPECT_TRUE(rec.lines().empty());
    EXPECT_TRUE(qwxVSThost::queryFile(plug("recorder"), id, name, false));
    EXPECT_EQ(static_cast<uint32_t>(kPlugId), id);
    EXPECT_EQ(1, rec.count("open"));
    // A folder instead of a file fails with 0xFFFFFFFE, which is -2 as a signed id, the same mark
    // as a file without an entry point.
    EXPECT_FALSE(qwxVSThost::queryFile(wxString(VLX_VSTPLUG_DIR), id, name, false));
    EXPECT_EQ(0xFFFFFFFEu, id);
}

TEST(VstScanHelper, PluginSeesNoStdinAndOnlyTheAnswerPipe) {
    // Descriptors of ours that would leak into the helper if nothing closed them.
    const int stray = open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    uint32_t id = 0;
    wxString name;
    EXPECT_TRUE(qwxVSThost::queryFile(plug("fdcheck"), id, name, false));
    close(stray);
    // The plug-in puts what it finds into its product name. It counts descriptors above 2, so the
    // single one is the pipe for the answer.
    EXPECT_EQ("stdin=closed fds=1", name.utf8_string());
}

TEST(VstScanHelper, ProcessesLeftBehindNeitherDelayNorOutliveTheProbe) {
    uint32_t id = 0;
    wxString name;
    bool ok = false;
    // The forked process keeps the helper's output open. A host that read until end of file would
    // wait for it for ever, hence the limit of two seconds.
    EXPECT_LT(secondsOf([&] { ok = qwxVSThost::queryFile(plug("forker"), id, name, false); }), 2.0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(static_cast<uint32_t>(kPlugId), id);
    // SIGKILL lands a moment later.
    for (int i = 0; i < 100 && helpersRunning(plugBytes("forker")) > 0; ++i) usleep(10000);
    EXPECT_EQ(0, helpersRunning(plugBytes("forker")));
}

TEST(VstScanOutput, OnlyTheExactAnswerIsTaken) {
    // The answer is two lines, a decimal id and a name, each closed by a line feed, with nothing
    // before, between or after. 4294967295 is the largest id that fits 32 bits and one more is
    // refused, as are a name of 256 bytes and bytes that are not valid UTF-8.
    struct Case {
        std::string text;
        bool ok;
        uint32_t id;
        std::string name;
    } cases[] = {
        {"id=1365724721\nname=Test Gain\n", true, 1365724721u, "Test Gain"},
        {"id=4294967295\nname=\n", true, 4294967295u, ""},
        {"id=4294967296\nname=x\n", false, 0, ""},
        {"id=\nname=x\n", false, 0, ""},
        {"id=12\nname=x", false, 0, ""},
        {"id=12\nname=x\nid=13\n", false, 0, ""},
        {"id=12\nname=a\rb\n", false, 0, ""},
        {"id=12 \nname=x\n", false, 0, ""},
        {"ID=12\nname=x\n", false, 0, ""},
        {"", false, 0, ""},
        {"id=12\nname=" + std::string(256, 'n') + "\n", false, 0, ""},
        {std::string("id=12\nname=a\0b\n", 14), false, 0, ""},
        {"id=1\nname=\xC3\xA9t\xC3\xA9\n", true, 1, "\xC3\xA9t\xC3\xA9"},
        {"id=1\nname=\xF0\x9F\x8E\xB8\n", true, 1, "\xF0\x9F\x8E\xB8"},
        {"id=1\nname=\xF4\x90\x80\x80\n", false, 0, ""},  // above U+10FFFF
        {"id=1\nname=\xED\xA0\x80\n", false, 0, ""},      // a surrogate
        {"id=1\nname=\xC0\xAF\n", false, 0, ""},           // overlong
        {"id=1\nname=\xE2\x82\n", false, 0, ""},           // cut short
    };
    for (const Case& c : cases) {
        // Set to values no case expects, so a refused answer must be seen to reset the id to 0 and
        // the name to empty.
        uint32_t id = 7;
        wxString name = "y";
        EXPECT_EQ(c.ok, qwxVSTParseScanOutput(c.text.data(), c.text.size(), id, name)) << c.text;
        EXPECT_EQ(c.id, id);
        EXPECT_EQ(c.name, name.utf8_string());
    }
}

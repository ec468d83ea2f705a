// The plug-in list and search-path files, the path checksum and the file walk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "TestPlugs.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxVSThost/vstpluginsgui.h"
#include "tests/support/LogCapture.h"

namespace {

std::string fixtureText(const std::string& name) {
    return vlxtest::readText(std::string(VLX_VSTHOST_FIXTURES) + "/" + name);
}

// The files live in the shared data folder of each test.
class VstList : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so every test starts with its own
    // folder and no list files left by another. The code under test finds its files through this
    // global, so it has to be set before any load or save.
    void SetUp() override { g_sharedDirectory = wxString::FromUTF8(dir.path().c_str()); }
    std::string pluginsFile() const { return dir.file("vst_plugins.ini"); }
    std::string pathsFile() const { return dir.file("vst_paths.ini"); }
    vlxtest::TempDir dir;
};

// A dialog with a parent window shows the outdated-list message.
class WithParent : public VSTpluginsguiBase {
protected:
    bool hasParentWindow() const override { return true; }
};

void touch(const std::string& path) { vlxtest::writeText(path, "x"); }

}  // namespace

TEST_F(VstList, ListFileGoldenAndRoundTrip) {
    // The four entries cover a normal plug-in and the three special ids -1, -2 and 0, two of them
    // with an empty name. The negative checksum proves that the sign survives the file.
    VSTpluginsguiBase list;
    list.plugins = {{"Test Gain", "/usr/lib/vst/gain.so", 1365724721, true},
                    {"crasher", "/usr/lib/vst/crasher.so", -1, false},
                    {"", "/usr/lib/vst/core.so", -2, false},
                    {"", "/usr/lib/vst/null.so", 0, false}};
    list.storedChecksum = -123456789;
    list.savePluginListToDisk();
    // The whole text is compared, so a change in key order or spacing fails here even where the
    // reader would still accept it.
    EXPECT_EQ(fixtureText("vst_plugins.ini"), vlxtest::readText(pluginsFile()));

    VSTpluginsguiBase back;
    back.loadPluginListFromDisk();
    ASSERT_EQ(list.plugins.size(), back.plugins.size());
    for (size_t i = 0; i < list.plugins.size(); ++i) {
        EXPECT_EQ(list.plugins[i].name, back.plugins[i].name);
        EXPECT_EQ(list.plugins[i].path, back.plugins[i].path);
        EXPECT_EQ(list.plugins[i].id, back.plugins[i].id);
        EXPECT_EQ(list.plugins[i].enabled, back.plugins[i].enabled);
    }
    EXPECT_EQ(-123456789, back.storedChecksum);

    VST_METAINFO info;
    // The lookup by path ignores case: the stored path is /usr/lib/vst/gain.so.
    EXPECT_TRUE(back.getMetaInfoFromPath("/USR/lib/vst/GAIN.so", info));
    EXPECT_EQ(1365724721, info.id);
    EXPECT_TRUE(back.getMetaInfoFromID(-2, info));
    EXPECT_EQ("/usr/lib/vst/core.so", info.path);
    EXPECT_TRUE(back.getMetaInfoFromListIndex(1, info));
    EXPECT_EQ("crasher", info.name);
    // Indexes count from 0, so with four entries 4 is one past the end. The failed lookup also has
    // to empty info, which still holds the "crasher" entry from the call before.
    EXPECT_FALSE(back.getMetaInfoFromListIndex(4, info));
    EXPECT_TRUE(info.name.empty() && info.path.empty() && info.id == 0);
    EXPECT_EQ("/usr/lib/vst/gain.so", back.getPluginPathFromID(1365724721));
    EXPECT_EQ("", back.getPluginPathFromID(77));
}

TEST_F(VstList, ListReaderOnEditedAndHostileFiles) {
    // Each case gives a file text and what the load must make of it. Entries are counted from
    // index 0 up to the first index without an id, so ids 0, 1 and 3 give two. Only the word yes,
    // in any case, enables an entry, the first of two equal keys wins, and a file without CRC
    // gives checksum 0. A Version other than 2, or none, makes the list outdated, but its entries
    // are still read.
    struct Case {
        const char* what;
        const char* text;
        size_t entries;
        int32_t checksum;
        bool enabled0;
        bool outdated;
    } cases[] = {
        {"gap stops reading", "0_id = 1\n1_id = 2\n3_id = 4\nCRC = 5\nVersion = 2\n", 2, 5, false, false},
        {"enabled in capitals", "0_id = 1\n0_enabled = YeS\nVersion = 2\n", 1, 0, true, false},
        {"enabled as a number", "0_id = 1\n0_enabled = 1\nVersion = 2\n", 1, 0, false, false},
        {"order carries nothing", "Version = 2\nCRC = -7\n0_enabled = yes\n0_id = 9\n", 1, -7, true, false},
        {"first of two keys", "0_id = 1\n0_id = 2\n0_enabled = yes\n0_enabled = no\nVersion = 2\n", 1, 0, true,
         false},
        {"no version", "0_id = 1\nCRC = 3\n", 1, 3, false, true},
        {"other version", "0_id = 1\nVersion = 1\n", 1, 0, false, true},
        {"id wraps", "0_id = 99999999999\nVersion = 2\n", 1, 0, false, false},
        {"checksum wraps", "CRC = -2147483648\nVersion = 2\n", 0, std::numeric_limits<int32_t>::min(), false,
         false},
        {"empty values hold nothing", "0_id = \n0_id\n=5\nVersion = 2\n", 0, 0, false, false},
        {"binary", "\x01\x02=\xff\xfe\n\n\n=\n", 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vlxtest::writeText(pluginsFile(), c.text);
        WithParent list;
        vlxtest::clearLog();
        list.loadPluginListFromDisk();
        EXPECT_EQ(c.entries, list.plugins.size());
        EXPECT_EQ(c.checksum, list.storedChecksum);
        // An empty list has no plugins[0] to look at.
        if (c.entries) {
            EXPECT_EQ(c.enabled0, list.plugins[0].enabled);
        }
        EXPECT_EQ(c.outdated ? 1 : 0, vlxtest::messageCount());
        // Without a parent window nothing is shown.
        VSTpluginsguiBase quiet;
        // The message from the load with a parent window would otherwise still be counted for the
        // quiet one.
        vlxtest::clearLog();
        quiet.loadPluginListFromDisk();
        EXPECT_EQ(0, vlxtest::messageCount());
    }
    // The table checks only how many entries come back; here the wrapped values are checked too.
    // 99999999999 is 23 * 4294967296 + 1215752191, and 4294967294 is 2 below 2^32, so it becomes
    // -2.
    vlxtest::writeText(pluginsFile(), "0_id = 99999999999\n1_id = 4294967294\n");
    VSTpluginsguiBase list;
    list.loadPluginListFromDisk();
    ASSERT_EQ(2u, list.plugins.size());
    EXPECT_EQ(static_cast<int32_t>(1215752191), list.plugins[0].id);  // 99999999999 mod 2^32
    EXPECT_EQ(-2, list.plugins[1].id);
    unlink(pluginsFile().c_str());
    // The same object is loaded again with its file gone, so the two entries from the last load
    // must be dropped, not kept.
    list.loadPluginListFromDisk();
    EXPECT_TRUE(list.plugins.empty());
    EXPECT_EQ(0, list.storedChecksum);
}

TEST_F(VstList, SearchPathsFile) {
    VSTpluginsguiBase list;
    list.loadPaths();
    EXPECT_TRUE(list.searchPaths.empty());

    list.searchPaths = wxArrayString();
    for (const char* p : {"/a", "/b b", "/c"}) list.searchPaths.Add(p);
    list.savePaths();
    EXPECT_EQ(fixtureText("vst_paths.ini"), vlxtest::readText(pathsFile()));

    // The quotes around /quoted are stripped on reading, and key 5 belongs to another section, so
    // five paths come back.
    vlxtest::writeText(pathsFile(),
                       "[Paths]\n0 = /p0\n1 = \"/quoted\"\n2 = /p2\n3 = /p3\n4 = /p4\n[Other]\n5 = /x\n");
    list.loadPaths();
    ASSERT_EQ(5u, list.searchPaths.size());
    EXPECT_EQ("/quoted", list.searchPaths[1]);
    // Saving a shorter list must replace the file as a whole. If the old keys 2 to 4 stayed
    // behind, the next load would find five paths again.
    list.searchPaths.resize(2);
    list.savePaths();
    list.loadPaths();
    EXPECT_EQ(2u, list.searchPaths.size());
    EXPECT_EQ(std::string::npos, vlxtest::readText(pathsFile()).find("/p3"));

    // Key 2 is absent, so reading ends after /p1 and /p3 is not taken, the same rule as for the
    // plug-in list.
    vlxtest::writeText(pathsFile(), "[Paths]\n0 = /p0\n1 = /p1\n3 = /p3\n");
    list.loadPaths();
    EXPECT_EQ(2u, list.searchPaths.size());

    list.searchPaths.clear();
    // Seventeen paths go in and sixteen come back, /p0 to /p15; the last one is dropped.
    for (int i = 0; i < 17; ++i) list.searchPaths.Add(wxString::Format("/p%d", i));
    list.savePaths();
    list.loadPaths();
    ASSERT_EQ(16u, list.searchPaths.size());
    EXPECT_EQ("/p15", list.searchPaths[15]);
}

TEST(VstListText, AtolWrapsAndChecksumTable) {
    // Digits are read up to the first other character, so a leading sign or space gives 0. Larger
    // values wrap to 32 bits: 4294967295 becomes -1.
    struct Atol {
        const char* text;
        int value;
    } atols[] = {{"", 0},          {"12abc", 12}, {"-5", 0},           {" 5", 0},
                 {"4294967295", -1}, {"4294967294", -2}, {"2147483648", std::numeric_limits<int>::min()}};
    for (const Atol& a : atols) EXPECT_EQ(a.value, qwxOurAtol(a.text)) << a.text;

    // Each byte is multiplied by its position in its own path, counted from 0, and the products of
    // all paths are added. "ab" gives 0 * 97 + 1 * 98 = 98, and a path listed twice counts twice.
    struct Sum {
        std::vector<std::string> paths;
        int32_t sum;
    } sums[] = {
        {{}, 0},
        {{"a"}, 0},  // the first byte weighs nothing
        {{"ab"}, 98},
        {{"ab", "ab"}, 196},
        {{"x/ab", "ab"}, 1 * '/' + 2 * 'a' + 3 * 'b' + 98},
        {{"ab", "x/ab"}, 1 * '/' + 2 * 'a' + 3 * 'b' + 98},  // order carries nothing
        {{"a\xC3\xA9"}, 1 * -61 + 2 * -87},                 // bytes above 0x7f count negative
        {{std::string(70000, 'z')}, -1751980720},           // 122 * 70000 * 69999 / 2, wrapped
    };
    for (const Sum& s : sums) {
        wxArrayString paths;
        // The paths pass through wxString as UTF-8, and the sum works on the UTF-8 bytes: the
        // accented letter counts as two bytes, -61 and -87.
        for (const std::string& p : s.paths) paths.Add(wxString::FromUTF8(p.c_str()));
        EXPECT_EQ(s.sum, qwxVSTPathChecksum(paths));
    }
}

TEST(VstListWalk, FindsPluginFilesOnceThroughLinksAndFolders) {
    vlxtest::TempDir dir(false);
    const std::string r = dir.path();
    mkdir((r + "/sub").c_str(), 0755);
    mkdir((r + "/x.so").c_str(), 0755);  // a folder named like a plug-in is walked, not listed
    mkdir((r + "/.hidden").c_str(), 0755);
    touch(r + "/a.so");
    touch(r + "/notes.txt");
    touch(r + "/sub/b.so");
    // The extension is matched with case, so this file is not in the expected result; neither is
    // the one in the hidden folder below.
    touch(r + "/sub/c.SO");
    touch(r + "/x.so/d.so");
    touch(r + "/.hidden/e.so");
    touch(r + "/bad\x01name.so");
    // This link leads back to the root, so a walk that followed it blindly would go round. The
    // next one is a second way into sub, yet b.so must be listed once, under its real folder.
    ASSERT_EQ(0, symlink(r.c_str(), (r + "/sub/loop").c_str()));
    ASSERT_EQ(0, symlink((r + "/sub").c_str(), (r + "/sublink").c_str()));
    // A chain deeper than the walk goes.
    std::string deep = r + "/deep";
    // mkdir makes one level at a time, so the chain is built from the top. At i == 2 the path is
    // deep/d/d, which is shallow enough to be found.
    for (int i = 0; i < QWX_VST_FIND_DEPTH + 2; ++i) {
        mkdir(deep.c_str(), 0755);
        if (i == 2) touch(deep + "/shallow.so");
        deep += "/d";
    }
    mkdir(deep.c_str(), 0755);
    touch(deep + "/toodeep.so");

    wxArrayString found;
    vlxtest::clearLog();
    // The root is passed with a trailing slash, but the paths found must not hold a double one.
    EXPECT_EQ(4, findDirs(wxString::FromUTF8((r + "/").c_str()), found, ".so"));
    std::vector<std::string> got;
    for (const wxString& f : found) got.push_back(f.utf8_string());
    // Vectors compare element by element, so the order of the results is checked as well.
    EXPECT_EQ((std::vector<std::string>{r + "/a.so", r + "/deep/d/d/shallow.so", r + "/sub/b.so", r + "/x.so/d.so"}),
              got);
    // The name with the control character is left out of the list and logged once.
    EXPECT_EQ(1, vlxtest::loggedCount("its path cannot be kept"));
    // The answer is the size of the array, not the number of files added: a folder that does not
    // exist adds nothing and the four earlier paths still count.
    EXPECT_EQ(4, findDirs(wxString::FromUTF8((r + "/nothere").c_str()), found, ".so"));
}

// On a full disk both saves fail, say so, and leave the old files byte for byte,
// with nothing left beside them.
TEST(VstListFull, SavesKeepTheOldFilesAndSaySo) {
    vlxtest::SmallTmpfs tiny("64k");
    if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    g_sharedDirectory = wxString::FromUTF8(tiny.path().c_str());
    VSTpluginsguiBase list;
    list.searchPaths.Add("/old");
    for (int i = 0; i < 3; ++i) {
        VST_METAINFO p;
        p.name = wxString::Format("Old %d", i);
        p.path = wxString::Format("/old/%d.so", i);
        p.id = 100 + i;
        p.enabled = true;
        list.plugins.push_back(p);
    }
    // These saves must succeed while there is room, as their files are the old state compared at
    // the end.
    ASSERT_TRUE(list.savePaths());
    ASSERT_TRUE(list.savePluginListToDisk());
    const std::string paths = vlxtest::readText(tiny.file("vst_paths.ini"));
    const std::string plugins = vlxtest::readText(tiny.file("vst_plugins.ini"));
    // cat writes until the file system is full and then fails, so its exit code is not checked.
    vlxtest::run("cat /dev/zero > '" + tiny.file("filler") + "' 2>/dev/null");

    for (int i = 0; i < 16; ++i) list.searchPaths.Add(wxString::Format("/new/%s/%d", std::string(200, 'p'), i));
    // This appends 397 copies of the first entry, so the new list needs far more room than the old
    // one.
    list.plugins.resize(400, list.plugins[0]);
    vlxtest::clearLog();
    EXPECT_FALSE(list.savePaths());
    EXPECT_FALSE(list.savePluginListToDisk());
    EXPECT_TRUE(vlxtest::messaged("The plug-in search paths could not be saved to\n" + tiny.file("vst_paths.ini")));
    EXPECT_TRUE(vlxtest::messaged("The plug-in list could not be saved to\n" + tiny.file("vst_plugins.ini")));
    EXPECT_EQ(vlxtest::readText(tiny.file("vst_paths.ini")), paths);
    EXPECT_EQ(vlxtest::readText(tiny.file("vst_plugins.ini")), plugins);
    // ls -A also counts dot files. Three entries are the two ini files and the filler; a temporary
    // file left by a failed save would be a fourth.
    EXPECT_EQ(vlxtest::run("test $(ls -A '" + tiny.path() + "' | wc -l) -eq 3"), 0);
}

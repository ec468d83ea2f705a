// The options file: value forms, defaults, the file it creates, and writers in
// two instances that must not lose each other's keys.
#include <gtest/gtest.h>

#include "qwxAudioPlugin/qwxOptionsFile.h"
#include "qwxTextFile/qwxTextFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

// The options functions take no path. They look for options.ini in the directory this global
// names, so a test has to set it before the first open.
extern wxString g_resourceDirectory;

namespace {

using namespace qwxOptions;

// Every test gets its own temporary directory. The two read helpers open the file, fetch one key
// and close again, so what they return was read back from disk and not from a file object the test
// still holds.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override { g_resourceDirectory = dir.path(); }

    void writeOptions(const std::string& text) { ASSERT_TRUE(vlxtest::writeText(dir.file("options.ini"), text)); }

    bool readBool(const char* key, bool defaultValue) {
        // Opening with false is for reading only: it does not create a missing file.
        qwxTextFile* file = openOptionsFile(false);
        const bool value = getPrefBool(file, key, defaultValue);
        closeOptionsFile(file);
        return value;
    }

    unsigned readUnsigned(const char* key, unsigned defaultValue) {
        qwxTextFile* file = openOptionsFile(false);
        const unsigned value = getPref(file, key, defaultValue);
        closeOptionsFile(file);
        return value;
    }

    vlxtest::TempDir dir;
};

TEST_F(OptionsTest, ValueForms) {
    writeOptions(
        "[options]\n"
        "t1=true\nt2=YES\nt3=On\nf1=1\nf2=y\nf3=truex\nn1=nan\n"
        "u1=12abc\nu2=-3\nu3=40\nu5=nan\nu6=x9\nu7=4294967295\n");
    // The default is the opposite of the expected value wherever the text should decide, so a pass
    // cannot come from the default. The key n1 holds "nan", which counts as no value, so it
    // appears with both defaults and returns each one.
    const struct {
        const char* key;
        bool defaultValue;
        bool expected;
    } bools[] = {{"t1", false, true},  {"t2", false, true}, {"t3", false, true},  {"f1", true, false},
                 {"f2", true, false},  {"f3", true, false}, {"n1", true, true},
                 {"n1", false, false}, {"missing", true, true}};
    for (const auto& c : bools) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(readBool(c.key, c.defaultValue), c.expected);
    }
    // Leading digits count and the rest is ignored, so "12abc" gives 12. Text with no usable
    // number, such as "x9" or "-3", gives 0 and not the default. Only "nan" and a missing key
    // return 99. The value of u7 is the largest 32-bit unsigned number and must not be clipped.
    const struct {
        const char* key;
        unsigned expected;
    } numbers[] = {{"u1", 12}, {"u2", 0}, {"u3", 40}, {"u5", 99}, {"u6", 0}, {"u7", 4294967295u},
                   {"missing", 99}};
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(readUnsigned(c.key, 99), c.expected);
    }
}

TEST_F(OptionsTest, FirstEntryFromTheTopWinsAcrossSections) {
    writeOptions("[other]\nlog=yes\n[options]\nlog=false\nname=first\nname=second\n");
    // The lookup ignores section headers: log=yes under [other] stands higher in the file, so it
    // beats log=false under [options].
    EXPECT_TRUE(readBool("log", false));
    qwxTextFile* file = openOptionsFile(false);
    EXPECT_EQ(getPref(file, "name", wxString("none")), wxString("first"));
    // Keys are matched with their case, so "Name" does not find "name" and the default comes back.
    EXPECT_EQ(getPref(file, "Name", wxString("none")), wxString("none"));
    closeOptionsFile(file);
}

TEST_F(OptionsTest, ReadingAMissingFileCreatesNothing) {
    qwxTextFile* file = openOptionsFile(false);
    EXPECT_TRUE(getPrefBool(file, "auto select cabs", true));
    EXPECT_EQ(getPref(file, "enable automation", 1u), 1u);
    closeOptionsFile(file);
    closeOptionsFile(nullptr);
    // Checked after the close, so a file written at closing time would be caught too.
    EXPECT_FALSE(wxFileExists(dir.file("options.ini")));
}

TEST_F(OptionsTest, FirstWriteCreatesAUtf16File) {
    qwxTextFile* file = openOptionsFile(true);
    setPrefBool(file, "log once", true);
    closeOptionsFile(file);
    const std::vector<unsigned char> bytes = vlxtest::readBytes(dir.file("options.ini"));
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    std::string text;  // the ASCII content of the UTF-16LE code units
    // Starts behind the mark and takes the low byte of each unit. The high byte must be 0 for
    // ASCII, so "l" is stored as 6C 00.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        EXPECT_EQ(bytes[i + 1], 0);
        text += char(bytes[i]);
    }
    EXPECT_NE(text.find("[options]"), std::string::npos);
    // The writer puts spaces around the equals sign, and the read below has to cope with them
    // although the key itself contains a space.
    EXPECT_NE(text.find("log once = true"), std::string::npos);
    EXPECT_TRUE(readBool("log once", false));
}

TEST_F(OptionsTest, WritesRoundTrip) {
    qwxTextFile* file = openOptionsFile(true);
    setPref(file, "unit_height", 12u);
    // Above 2147483647, the largest signed 32-bit value, so a detour through int would spoil it.
    setPref(file, "big", 4000000000u);
    setPref(file, "skin", wxString("dark blue"));
    setPrefBool(file, "qualitymode", false);
    // The second write has to replace the line. The first entry from the top wins, so an appended
    // line would leave the old false in force.
    setPrefBool(file, "qualitymode", true);
    closeOptionsFile(file);
    EXPECT_EQ(readUnsigned("unit_height", 0), 12u);
    EXPECT_EQ(readUnsigned("big", 0), 4000000000u);
    EXPECT_TRUE(readBool("qualitymode", false));
    file = openOptionsFile(false);
    EXPECT_EQ(getPref(file, "skin", wxString()), wxString("dark blue"));
    EXPECT_EQ(file->GetLineCount(), 5u);  // header and four keys, the repeated key set once
    closeOptionsFile(file);
}

TEST_F(OptionsTest, TwoInstancesWritingKeepEachOthersKeys) {
    writeOptions("[options]\nlog=false\n");
    qwxTextFile* first = openOptionsFile(true);
    // Both objects are opened before either one writes, so neither has seen the other's key at
    // opening time.
    qwxTextFile* second = openOptionsFile(true);
    setPrefBool(first, "auto select cabs", false);
    setPref(second, "unit_height", 7u);
    // This is the critical write: first was opened before unit_height existed, and saving only
    // what it read then would erase that key.
    setPrefBool(first, "debugbuttons", true);
    closeOptionsFile(first);
    closeOptionsFile(second);
    EXPECT_FALSE(readBool("auto select cabs", true));
    EXPECT_EQ(readUnsigned("unit_height", 0), 7u);
    EXPECT_TRUE(readBool("debugbuttons", false));
    EXPECT_FALSE(readBool("log", true));
}

// A full disk: every key written after it fills keeps the old file whole, and
// the user is told once, not at every key.
TEST(OptionsFull, SavesKeepTheOldFileAndSaySoOnce) {
    vlxtest::SmallTmpfs tiny("16k");
    if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    // This test runs without the fixture, so it saves the global itself and puts it back at the
    // end.
    const wxString old = g_resourceDirectory;
    g_resourceDirectory = wxString::FromUTF8(tiny.path().c_str());
    qwxTextFile* file = openOptionsFile(true);
    setPref(file, "kept", wxString("yes"));
    // Taken before the close, which shows that setPref itself saves. The ASSERT below keeps the
    // later comparison from being one of two empty files.
    const std::vector<unsigned char> before = vlxtest::readBytes(tiny.file("options.ini"));
    ASSERT_FALSE(before.empty());
    // The copy runs until the file system has no room left and then ends with an error, which is
    // expected and so not checked.
    vlxtest::run("cat /dev/zero > '" + tiny.file("filler") + "' 2>/dev/null");
    vlxtest::installLogCapture();
    vlxtest::clearLog();
    // In UTF-16 each value needs 6000 bytes, far more than the small file already there. Three
    // failing saves must still give only one message.
    for (int i = 0; i < 3; ++i) setPref(file, wxString::Format("key %d", i), wxString('v', 3000));
    closeOptionsFile(file);
    EXPECT_EQ(vlxtest::readBytes(tiny.file("options.ini")), before);
    EXPECT_EQ(vlxtest::messageCount(), 1);
    EXPECT_TRUE(vlxtest::messaged("The options could not be saved to\n" + tiny.file("options.ini")));
    // The listing includes hidden names. Two entries mean options.ini and the filler, so the
    // failed saves left no partial file behind.
    EXPECT_EQ(vlxtest::run("test $(ls -A '" + tiny.path() + "' | wc -l) -eq 2"), 0);
    g_resourceDirectory = old;
}

}  // namespace

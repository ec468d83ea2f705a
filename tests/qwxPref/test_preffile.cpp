// The preferences file: golden bytes, round trips, load and save results, and
// truncated or hostile files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cfloat>
#include <cstdio>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <wx/filefn.h>

#include "PrefTestUtil.h"
#include "tests/support/TestSupport.h"
#include "qwxPref/qwxPref.h"

using namespace preftest;

namespace {

// Fills a store with what tests/fixtures/pref/golden.dat holds, plus two entries
// that must never reach a file.
void fillGolden(qwxPref& p) {
    // The arguments after the texts are value, group, minimum, maximum, mode and hint, so this is
    // 7 in group 3 with limits -10 to 10. Entries are saved in the order registered here, so
    // reordering these calls changes the bytes compared with the fixture.
    p.registerInt("volume", "Volume", "Output volume", 7, 3, -10, 10, 0, "dB");
    p.registerI64("frames", "", "", 5000000000LL, 1, 0, 1000000000000LL, 2, "");
    p.registerBool("autostart", "Start", "", true, 0, 1, "");
    // Only the mode keeps this entry out of the file; the Int "volume" above, with mode 0, is
    // written.
    p.registerInt("scratch", "", "", 1, 0, 0, 9, QWX_PREF_MODE_MEMORY, "");
    p.registerF32("gain", "Gain", "", 0.25f, 2, -1.0f, 2.0f, 1, "x");
    p.registerF64("rate", "", "", 48000.0, 0, 8000.0, 192000.0, 1, "");
    p.registerCallback("panel", "", "", [](wxWindow*) -> wxPanel* { return nullptr; }, 0, 1, "");
    p.registerColor("background", "", "", wxColour(10, 20, 30), 0, 5, "");
    p.registerString("device", "Device", "Audio device", "hw:0,0 (Card One)", 4, 1, "name");
}

// Each default passed here differs from the stored value, so an entry that was not loaded fails
// its check instead of passing by accident.
void expectGoldenValues(qwxPref& p) {
    EXPECT_EQ(p.getInt("volume", 0), 7);
    EXPECT_EQ(p.getI64("frames", 0), 5000000000LL);
    EXPECT_TRUE(p.getBool("autostart", false));
    EXPECT_EQ(p.getF32("gain", 0), 0.25f);
    EXPECT_EQ(p.getF64("rate", 0), 48000.0);
    EXPECT_EQ(p.getColor("background"), wxColour(10, 20, 30));
    EXPECT_EQ(p.getString("device", ""), "hw:0,0 (Card One)");
    auto* v = static_cast<qwxPrefEntryInternalInt32*>(p.findEntry("volume", QWX_PREF_INT));
    // A failed ASSERT returns from this helper only; the calling test carries on. It guards the
    // dereferences below.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(storage2string(v->label, 256), "Volume");
    EXPECT_EQ(storage2string(v->description, 1024), "Output volume");
    EXPECT_EQ(storage2string(v->hint, 128), "dB");
    EXPECT_EQ(int(v->group), 3);
}

// Intact neighbours placed around a bad record. Their values 1 and 2 lie inside the limits 0 to 9,
// so reads return them unclamped.
Bytes before() { return record(QWX_PREF_INT, "before", intValue(1, 0, 9)); }
Bytes after() { return record(QWX_PREF_INT, "after", intValue(2, 0, 9)); }

}  // namespace

TEST(PrefFile, SavedFileMatchesGoldenBytes) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    const Bytes golden = vlxtest::readBytes(vlxtest::fixture("pref/golden.dat"));
    // A 12-byte header, then seven of the nine registered entries. The common part with its size
    // field takes 1680 bytes, to which Int and F32 add 12, I64 and F64 24, Bool and Color 4, and
    // String 2048.
    ASSERT_EQ(golden.size(), 12u + 1692 + 1704 + 1684 + 1692 + 1704 + 1684 + 3728);
    {
        qwxPref p;
        p.associateWithFile(path);
        fillGolden(p);
        ASSERT_TRUE(p.saveToFile());
        EXPECT_EQ(vlxtest::readBytes(path), golden);
        // Emptying the file means that the golden bytes found after the block can only come from
        // the destructor's save, not from the explicit one above.
        vlxtest::writeBytes(path, {});
    }
    // The destructor saves once more.
    EXPECT_EQ(vlxtest::readBytes(path), golden);
}

TEST(PrefFile, GoldenFileLoadsAndSavesBackUnchanged) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    const Bytes golden = vlxtest::readBytes(vlxtest::fixture("pref/golden.dat"));
    ASSERT_TRUE(vlxtest::writeBytes(path, golden));
    // The constructor that takes a path also loads the file, so no loadFromFile() call is needed
    // before the values are checked. As p is declared after dir, it is destroyed first, and its
    // last save still runs while dir exists.
    qwxPref p(path);
    expectGoldenValues(p);
    ASSERT_TRUE(p.saveToFile());
    EXPECT_EQ(vlxtest::readBytes(path), golden);
}

TEST(PrefFile, EveryTypeRoundTripsAtItsExtremes) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    // The longest text that fits: the 2048-byte value area holds 512 four-byte units, and the last
    // one is the terminator.
    const std::string longText(511, 'z');
    {
        qwxPref p;
        p.associateWithFile(path);
        // The setters create entries for names that were never registered. The extremes then show
        // that such entries get no narrower limits that would clamp them on reading.
        p.setInt("int lo", INT_MIN);
        p.setInt("int hi", INT_MAX);
        p.setI64("i64 lo", std::numeric_limits<int64_t>::min());
        p.setI64("i64 hi", std::numeric_limits<int64_t>::max());
        p.setF32("f32", -FLT_MAX);
        p.setF32("f32 small", FLT_MIN);
        p.setF64("f64", -DBL_MAX);
        p.setF64("f64 small", DBL_MIN);
        p.setBool("yes", true);
        p.setBool("no", false);
        p.setColor("colour", wxColour(255, 0, 128));
        p.setString("empty", "");
        p.setString("long", longText);
        ASSERT_TRUE(p.saveToFile());
    }
    // Read before q exists, because q is associated with the same path and saves over it. The
    // comparison at the end shows that loading and saving lose nothing, even where a getter might
    // hide a difference.
    const Bytes first = vlxtest::readBytes(path);
    qwxPref q(path);
    EXPECT_EQ(q.getInt("int lo", 0), INT_MIN);
    EXPECT_EQ(q.getInt("int hi", 0), INT_MAX);
    EXPECT_EQ(q.getI64("i64 lo", 0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(q.getI64("i64 hi", 0), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(q.getF32("f32", 0), -FLT_MAX);
    EXPECT_EQ(q.getF32("f32 small", 0), FLT_MIN);
    EXPECT_EQ(q.getF64("f64", 0), -DBL_MAX);
    EXPECT_EQ(q.getF64("f64 small", 0), DBL_MIN);
    EXPECT_TRUE(q.getBool("yes", false));
    EXPECT_FALSE(q.getBool("no", true));
    EXPECT_EQ(q.getColor("colour"), wxColour(255, 0, 128));
    // An empty text must stay distinct from a missing entry, so both its existence and its value
    // are checked; a missing one would give the default "x".
    EXPECT_TRUE(q.doesSettingExist("empty"));
    EXPECT_EQ(q.getString("empty", "x"), "");
    EXPECT_EQ(q.getString("long", ""), longText);
    ASSERT_TRUE(q.saveToFile());
    EXPECT_EQ(vlxtest::readBytes(path), first);
}

TEST(PrefFile, LoadReplacesEntriesAndLaterRegistrationRefreshesThem) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    ASSERT_TRUE(vlxtest::writeBytes(path, header() + before() + after()));
    qwxPref p;
    p.setInt("registered", 3);
    p.associateWithFile(path);
    ASSERT_TRUE(p.loadFromFile());
    // Loading replaces the whole set of entries and does not merge: what was set before the load
    // is gone.
    EXPECT_FALSE(p.doesSettingExist("registered"));
    EXPECT_EQ(p.getInt("before", 0), 1);
    EXPECT_EQ(p.getInt("after", 0), 2);

    // Registering a name that was loaded keeps the file's value but takes the new limits. The
    // loaded 2 wins over the offered 8, and the new minimum 5 then lifts it to 5 on reading.
    EXPECT_EQ(p.registerInt("after", "Label", "", 8, 0, 5, 9, 1, ""), 0);
    EXPECT_EQ(p.getInt("after", 0), 5);

    // A stored value outside its limits reads clamped but is kept as it is.
    ASSERT_TRUE(vlxtest::writeBytes(path, header() + record(QWX_PREF_INT, "wide", intValue(50, 0, 10))));
    ASSERT_TRUE(p.loadFromFile());
    EXPECT_EQ(p.getInt("wide", 0), 10);
    ASSERT_TRUE(p.saveToFile());
    // The stored 50 survives the save although getInt() gave 10, so a read does not write the
    // clamped value back.
    EXPECT_EQ(vlxtest::readBytes(path), header() + record(QWX_PREF_INT, "wide", intValue(50, 0, 10)));
}

TEST(PrefFile, MissingFileAndBadHeadersFailAndKeepTheEntries) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    // The header is eight magic bytes, the last of them zero, and a four-byte version, 12 bytes in
    // all. The cases stop at 0, 7 and 10 bytes or alter one part. Where a valid record follows, it
    // shows that nothing behind a bad header is read.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"truncated header", Bytes{'t', 'k', 'l', 'p', 'r', 'e', 'f'}},
        {"header cut in its version", cut(header(), 10)},
        {"wrong magic", header("tklprex") + before()},
        {"magic without its zero byte", header("tklprefX") + before()},
        {"wrong version", header("tklpref", 5) + before()},
        {"future version", header("tklpref", 7) + before()},
    };
    for (const Case& c : cases) {
        // A new capture for each case starts the counts at zero. It is declared before p so that
        // it still receives whatever p logs while being destroyed.
        LogCapture log;
        ASSERT_TRUE(vlxtest::writeBytes(path, c.bytes));
        qwxPref p;
        p.setInt("kept", 4);
        p.associateWithFile(path);
        EXPECT_FALSE(p.loadFromFile()) << c.what;
        EXPECT_EQ(p.getInt("kept", 0), 4) << c.what;
        EXPECT_FALSE(p.doesSettingExist("before")) << c.what;
        EXPECT_EQ(log.count(TKL_LOG_WARNING, "Preferences file wrong version"), 1) << c.what;
        // Clearing the path keeps the destructor from saving, which would otherwise replace the
        // rejected file and move it aside.
        p.associateWithFile(wxString());
    }

    LogCapture log;
    const std::string missing = dir.file("missing.dat");
    qwxPref p;
    p.setInt("kept", 4);
    p.associateWithFile(missing);
    EXPECT_FALSE(p.loadFromFile());
    EXPECT_EQ(p.getInt("kept", 0), 4);
    // A missing file has its own message, apart from the wrong-version warning that even an empty
    // file gets.
    EXPECT_EQ(log.count(TKL_LOG_WARNING, "No preferences file " + missing + ". First run of program?"), 1);
    p.associateWithFile(wxString());
}

// Records that do not fit their type are never taken in. A damaged record is
// passed over where its size field or its type's size frames the next record;
// where neither does, the load fails. Either way the next save keeps the file
// as it was read beside, as "<name>.damaged".
TEST(PrefFile, HostileRecordsAreRejected) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    const Bytes good = after();
    Bytes fnAddress;
    put32(fnAddress, 0x08048000u);
    // The size field says 1693 and the record really is that long, so the size field frames the
    // next record. In the case "size one too large" the field also says 1693 but the record has
    // 1692 bytes, so there the type's size has to frame it.
    const Bytes oneLong = record(QWX_PREF_INT, "bad", intValue(0, 0, 0), 1, 1693) + Bytes{0};
    // loaded is the result of loadFromFile(), afterLoaded tells whether the record behind the bad
    // one was reached, and damaged whether the next save must leave a copy. Callback and
    // memory-only records are dropped without counting as damage. The size limits are tested just
    // outside: a Bool without a value gives 1680, below the smallest 1684, and 2052 value bytes
    // give 3732, above the largest 3728.
    struct Case {
        const char* what;
        Bytes bytes;
        bool loaded, afterLoaded, damaged;
    } cases[] = {
        {"size below the smallest record", before() + record(QWX_PREF_BOOL, "bad", {}, 1) + good, true, true, true},
        {"size above the largest record", before() + record(QWX_PREF_STRING, "bad", Bytes(2052, 0)) + good, true,
         true, true},
        {"huge size", before() + record(QWX_PREF_INT, "bad", intValue(0, 0, 0), 1, 0x7fffffff) + good, true, true,
         true},
        {"negative size", before() + record(QWX_PREF_INT, "bad", intValue(0, 0, 0), 1, 0x80000000u) + good, true,
         true, true},
        {"size one too large", before() + record(QWX_PREF_INT, "bad", intValue(0, 0, 0), 1, 1693) + good, true, true,
         true},
        {"record one byte longer than its type", before() + oneLong + good, true, true, true},
        {"Int record with the size of an I64", before() + record(QWX_PREF_INT, "bad", Bytes(24, 0)) + good, true,
         true, true},
        {"String record with the size of a Bool", before() + record(QWX_PREF_STRING, "bad", Bytes(4, 0)) + good,
         true, true, true},
        {"type 0", before() + record(0, "bad", Bytes(4, 0)) + good, true, true, true},
        {"type 9", before() + record(9, "bad", Bytes(4, 0)) + good, true, true, true},
        {"Callback record", before() + record(QWX_PREF_CALLBACK, "bad", fnAddress) + good, true, true, false},
        {"memory-only record", before() + record(QWX_PREF_INT, "bad", intValue(0, 0, 9), QWX_PREF_MODE_MEMORY) + good,
         true, true, false},
        {"zero size", before() + Bytes(4, 0) + good, false, false, true},
        {"file cut inside the last record", before() + cut(good, 1000), false, false, true},
        {"file cut inside a size field", before() + cut(good, 2), false, false, true},
    };
    for (const Case& c : cases) {
        const Bytes file = header() + c.bytes;
        ASSERT_TRUE(vlxtest::writeBytes(path, file));
        // The cases share one path, so a copy left by an earlier case would spoil the check that
        // none was made. The result is ignored because there may be nothing to remove.
        std::remove((path + ".damaged").c_str());
        qwxPref p;
        p.associateWithFile(path);
        EXPECT_EQ(p.loadFromFile(), c.loaded) << c.what;
        // This holds even where the load fails: records ahead of the damage stay loaded, unlike
        // with a bad header, where nothing is taken from the file.
        EXPECT_EQ(p.getInt("before", 0), 1) << c.what;
        EXPECT_EQ(p.doesSettingExist("after"), c.afterLoaded) << c.what;
        EXPECT_FALSE(p.doesSettingExist("bad")) << c.what;
        // Whatever was taken in is written back as exactly the records that were kept.
        ASSERT_TRUE(p.saveToFile());
        EXPECT_EQ(vlxtest::readBytes(path), header() + before() + (c.afterLoaded ? good : Bytes())) << c.what;
        if (c.damaged) {
            // The copy is compared with the whole input, so it must hold the damaged bytes too and
            // not just the records that were kept.
            EXPECT_EQ(vlxtest::readBytes(path + ".damaged"), file) << c.what;
        } else {
            EXPECT_FALSE(wxFileExists(path + ".damaged")) << c.what;
        }
        // Only the first save after the damaged load moves the old file aside.
        ASSERT_TRUE(p.saveToFile());
        if (c.damaged) {
            EXPECT_EQ(vlxtest::readBytes(path + ".damaged"), file) << c.what;
        }
        p.associateWithFile(wxString());
    }
}

// A file with a wrong header is not read at all, and so it is not saved over.
TEST(PrefFile, FileNotReadIsKeptBesideByTheNextSave) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    const Bytes old = header("tklpref", 7) + before();
    ASSERT_TRUE(vlxtest::writeBytes(path, old));
    {
        // The load in the constructor fails without any sign to the caller except that the entries
        // are absent. The store stays associated with the path, so the destructor still saves
        // there.
        qwxPref p(path);
        EXPECT_FALSE(p.doesSettingExist("before"));
        p.setInt("new", 3);
    }  // the destructor saves
    EXPECT_EQ(vlxtest::readBytes(path + ".damaged"), old);
    qwxPref q(path);
    EXPECT_EQ(q.getInt("new", 0), 3);
}

// A save that cannot be completed (a file-size limit, a full disk) keeps the
// previous file byte for byte and leaves no temporary file behind.
TEST(PrefFile, FailedSaveKeepsTheOldFile) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    const Bytes old = header() + before() + after();
    ASSERT_TRUE(vlxtest::writeBytes(path, old));
    // Returns true when the save failed, which is the outcome wanted. The 20 texts add 20 * 3728 =
    // 74560 bytes to the 3396 already in the file.
    auto save = [&path]() {
        qwxPref p(path);
        for (int i = 0; i < 20; ++i) p.setString(wxString::Format("text %d", i), wxString('x', 400));
        const bool saved = p.saveToFile();
        p.associateWithFile(wxString());  // no second save from the destructor
        return !saved;
    };
    // The limit of 4396 bytes leaves room for the old file but not for the new one of 77956, so
    // writing breaks off partway.
    EXPECT_TRUE(vlxtest::underFileSizeLimit(long(old.size()) + 1000, save));
    EXPECT_EQ(vlxtest::readBytes(path), old);

    vlxtest::SmallTmpfs tiny("16k");
    // The skip leaves out only the full-disk half; the file-size checks above have already run and
    // still count.
    if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string full = tiny.file("preferences.dat");
    ASSERT_TRUE(vlxtest::writeBytes(full, old));
    {
        LogCapture log;
        qwxPref p(full);
        for (int i = 0; i < 20; ++i) p.setString(wxString::Format("text %d", i), wxString('x', 400));
        EXPECT_FALSE(p.saveToFile());
        EXPECT_EQ(log.count(TKL_LOG_ERROR, "Could not write preferences file " + full), 1);
        EXPECT_EQ(log.countPart(TKL_LOG_STATUS, "The preferences could not be saved to"), 1) << "the user is told";
        p.associateWithFile(wxString());
    }
    EXPECT_EQ(vlxtest::readBytes(full), old);
    // Exactly one name may remain, the preferences file itself. ls -A also lists names that begin
    // with a dot, so a hidden temporary file would be noticed.
    EXPECT_EQ(vlxtest::run("test $(ls -A '" + tiny.path() + "' | wc -l) -eq 1"), 0);
}

TEST(PrefFile, TextsWithoutTerminatorAreCut) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    // Built by hand because record() ends its texts with a zero unit. Here every unit is filled:
    // 64 for name and label, 256 for the description, 32 for the hint and 512 for the value.
    Bytes body;
    putText(body, std::string(64, 'n'), 256, false);
    putText(body, std::string(64, 'l'), 256, false);
    putText(body, std::string(256, 'd'), 1024, false);
    put32(body, 0);
    put32(body, QWX_PREF_STRING);
    put32(body, 1);
    putText(body, std::string(32, 'h'), 128, false);
    putText(body, std::string(512, 's'), 2048, false);
    Bytes rec;
    // The full size of a String record, 1680 + 2048, so the framing is correct and only the
    // missing terminators are unusual.
    put32(rec, 3728);
    ASSERT_TRUE(vlxtest::writeBytes(path, header() + rec + body));

    qwxPref p;
    p.associateWithFile(path);
    ASSERT_TRUE(p.loadFromFile());
    // The last unit of each field is given up for the terminator, so the entry is found under 63
    // characters, not the 64 in the file.
    const std::string name(63, 'n');
    EXPECT_EQ(p.getString(name, ""), std::string(511, 's'));
    auto* e = p.findEntry(name, QWX_PREF_STRING);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(storage2string(e->label, 256), std::string(63, 'l'));
    EXPECT_EQ(storage2string(e->description, 1024), std::string(255, 'd'));
    EXPECT_EQ(storage2string(e->hint, 128), std::string(31, 'h'));

    ASSERT_TRUE(p.saveToFile());
    Bytes expected;
    putText(expected, std::string(63, 'n'), 256);
    putText(expected, std::string(63, 'l'), 256);
    putText(expected, std::string(255, 'd'), 1024);
    put32(expected, 0);
    put32(expected, QWX_PREF_STRING);
    put32(expected, 1);
    putText(expected, std::string(31, 'h'), 128);
    putText(expected, std::string(511, 's'), 2048);
    // The same size field serves again, as cutting a text zeroes its last unit and leaves the
    // field width unchanged.
    EXPECT_EQ(vlxtest::readBytes(path), header() + rec + expected);
    p.associateWithFile(wxString());
}

TEST(PrefFile, BadNumbersFromAFileAreSanitisedOnRead) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("preferences.dat");
    Bytes f32;
    // The value area holds value, minimum and maximum, so this is a NaN with its limits the wrong
    // way round.
    putF32(f32, std::nanf(""));
    putF32(f32, 10.0f);
    putF32(f32, -10.0f);
    Bytes boolOne;
    put32(boolOne, 1);
    ASSERT_TRUE(vlxtest::writeBytes(path, header() + record(QWX_PREF_F32, "f", f32) +
                                              record(QWX_PREF_BOOL, "b", boolOne)));
    LogCapture log;
    qwxPref p;
    p.associateWithFile(path);
    // The load succeeds because the records have the right sizes; bad numbers are dealt with only
    // when they are read.
    ASSERT_TRUE(p.loadFromFile());
    EXPECT_EQ(p.getF32("f", 0), 0.5f);
    EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was NAN"), 1);
    // The default is true, so false shows that the entry was found and that the number 1 is not
    // how a stored true looks.
    EXPECT_FALSE(p.getBool("b", true));
    p.associateWithFile(wxString());
}

TEST(PrefFile, SaveResults) {
    vlxtest::TempDir dir;
    {
        // Created files are rw-r--r-- whatever the process umask lets through.
        const mode_t old = umask(0);
        qwxPref p;
        p.associateWithFile(dir.file("preferences.dat"));
        p.setInt("a", 1);
        EXPECT_TRUE(p.saveToFile());
        // The umask belongs to the whole process, so it is put back before other code creates
        // files.
        umask(old);
        struct stat st {};
        ASSERT_EQ(stat(dir.file("preferences.dat").c_str(), &st), 0);
        // The mask drops the file-type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        p.associateWithFile(wxString());
    }
    {
        LogCapture log;
        const std::string bad = dir.file("no such folder/preferences.dat");
        qwxPref p;
        p.associateWithFile(bad);
        p.setInt("a", 1);
        EXPECT_FALSE(p.saveToFile());
        EXPECT_EQ(log.count(TKL_LOG_ERROR, "Could not write preferences file " + bad), 1);
        p.associateWithFile(wxString());
    }
    {
        // A device is never replaced by a file.
        qwxPref p;
        // Every write to this device fails as if the disk were full, so the save has to report
        // failure.
        p.associateWithFile("/dev/full");
        p.setInt("a", 1);
        EXPECT_FALSE(p.saveToFile());
        p.associateWithFile(wxString());
        struct stat st {};
        ASSERT_EQ(stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

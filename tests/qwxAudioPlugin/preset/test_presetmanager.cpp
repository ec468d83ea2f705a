// The preset manager against hand-built bank files: cache, ids, saving, bank
// operations, exported programs, damaged files and a full filesystem.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/dir.h>
#include <wx/filefn.h>

#include "BankBuilder.h"
#include "qwxAudioPlugin/qwxPresetManager.h"

using namespace presettest;

// Runs the preset manager and the program file reader against real files in a temporary folder,
// with nothing mocked. A test builds banks byte by byte, writes them as banks/<id>.bank, creates a
// manager over the folder, then checks both the return values and the bytes left on disk. Bank
// files have to be in place before the manager is created, or be followed by buildCache(), because
// names are listed from a cache. Refused operations are followed by a comparison with the earlier
// bytes or a check that no file appeared, so a failure that still touches the disk is caught.
extern wxString g_sharedDirectory;

namespace {

class Store : public ::testing::Test {
protected:
    vlxtest::TempDir dir{false};
    // Initialised from dir, so it has to stay declared after it: members are built in declaration
    // order.
    std::string banks = dir.file("banks");
    void SetUp() override { ASSERT_TRUE(wxMkdir(banks)); }
    std::string bankPath(int id) const { return banks + "/" + std::to_string(id) + ".bank"; }
    void put(int id, const Bank& b) { ASSERT_TRUE(vlxtest::writeBytes(bankPath(id), b.bytes())); }
    void putRaw(int id, const std::vector<unsigned char>& v) { ASSERT_TRUE(vlxtest::writeBytes(bankPath(id), v)); }
    // Banks with an id below firstWritable count as factory banks; the default 0 leaves every bank
    // from 0 up writable.
    std::unique_ptr<qwxPresetManager> manager(int firstWritable = 0) {
        return std::make_unique<qwxPresetManager>(firstWritable, wxString::FromUTF8(dir.path().c_str()));
    }
    static wxString w(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
};

// Returns the program data, or an empty vector when the manager refuses. A refusal must also leave
// the output storage at capacity 0, which is checked here for every caller. The capacity doubles
// as the exact data length.
std::vector<unsigned char> fetch(qwxPresetManager& m, int bank, int program) {
    qwxSafeStorage<char> chunk;
    if (!m.getPresetContent(bank, program, &chunk, nullptr)) {
        EXPECT_EQ(chunk.capacity(), 0);
        return {};
    }
    return std::vector<unsigned char>(chunk.data(), chunk.data() + chunk.capacity());
}

}  // namespace

TEST_F(Store, OneManagerPerProcessWithReferenceCount) {
    // createPresetManager() takes no folder argument, so the shared directory has to be set before
    // the first call.
    g_sharedDirectory = w(dir.path());
    CapturedLog log;
    qwxPresetManager* a = createPresetManager(0);
    // The 5 has no effect: the manager already exists, so its first writable bank stays 0.
    qwxPresetManager* b = createPresetManager(5);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getFirstWritableBank(), 0);
    EXPECT_TRUE(log.contains("Creating new manager"));
    EXPECT_TRUE(log.contains("Returning existing manager"));
    // Two creations need two releases. The first one leaves the shared pointer set, the second
    // clears it and brings the counter to 0.
    releasePresetManager(a);
    EXPECT_EQ(g_pPresetManager, a);
    releasePresetManager();
    EXPECT_EQ(g_pPresetManager, nullptr);
    EXPECT_EQ(g_iPresetManagerCounter, 0);
}

TEST_F(Store, CacheListsReadableBanksAndNewBankFillsTheGaps) {
    put(0, Bank().add(0, U"zero", chunkBytes(10, 1)));
    put(1, Bank());
    put(3, Bank());
    Bank old;
    // A complete file with an older version number: it is not listed, yet it still occupies id 5.
    old.version = 1;
    put(5, old);
    std::vector<unsigned char> shortBank = Bank().bytes();
    // A bank without programs is just its 1032-byte header, so dropping one byte leaves the header
    // itself incomplete.
    shortBank.pop_back();
    putRaw(6, shortBank);
    CapturedLog log;
    auto m = manager();
    EXPECT_TRUE(log.contains("corrupt or outdated"));
    const qwxCachedNames names = m->getCachedBankNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].id, 0);
    EXPECT_EQ(names[2].id, 3);
    EXPECT_EQ(names[0].name, "Bank");
    EXPECT_FALSE(m->checkBankID(5));
    EXPECT_FALSE(m->checkBankID(-1));
    // This is the lowest readable bank, not a free id; finding free ids is the job of newBank().
    EXPECT_EQ(m->getFirstAvailableBankID(), 0);

    // Files 0, 1, 3, 5 and 6 exist, so the free ids are handed out in the order 2, 4, 7.
    EXPECT_EQ(m->newBank(), 2);
    EXPECT_EQ(m->newBank(), 4);
    EXPECT_EQ(m->newBank(), 7);  // unreadable files keep their ids taken
    EXPECT_TRUE(m->checkBankID(2));
    EXPECT_EQ(m->getPresetsInBank(2), 0);
    const std::vector<unsigned char> fresh = vlxtest::readBytes(bankPath(2));
    ASSERT_EQ(fresh.size(), 1032u);
    Bank expected;
    expected.id = 2;
    expected.name = U"Empty bank";
    EXPECT_EQ(fresh, expected.bytes());
}

TEST_F(Store, NoReadableBankAndNoFolder) {
    auto m = manager();
    // With nothing readable the answer is -1, while lookups in the absent bank give the "<EMPTY>"
    // name and a count of 0 instead of failing.
    EXPECT_EQ(m->getFirstAvailableBankID(), -1);
    EXPECT_EQ(m->getPresetName(0, 0), "<EMPTY>");
    EXPECT_EQ(m->getPresetsInBank(0), 0);
    ASSERT_TRUE(wxRmdir(banks));
    EXPECT_EQ(m->newBank(), -1);  // the folder is never created
    EXPECT_FALSE(wxDirExists(banks));
}

TEST_F(Store, SavingPicksTheLowestFreeIdAndKeepsRecordsInIdOrder) {
    put(0, Bank().add(0, U"a", chunkBytes(5, 1)).add(1, U"b", chunkBytes(6, 2)).add(3, U"d", chunkBytes(7, 3)));
    auto m = manager();
    const std::vector<unsigned char> chunk = chunkBytes(33, 9);
    // Id -1 asks for the lowest free id. With 0, 1 and 3 in use that is 2, and the record has to
    // be written between 1 and 3, not appended.
    EXPECT_EQ(m->savePresetToBank("", 0, "new", -1, reinterpret_cast<const char*>(chunk.data()), 33), 2);
    const std::vector<unsigned char> file = vlxtest::readBytes(bankPath(0));
    EXPECT_EQ(recordIds(file), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(fetch(*m, 0, 2), chunk);
    EXPECT_EQ(fetch(*m, 0, 3), chunkBytes(7, 3));
    EXPECT_EQ(m->getPresetName(0, 2), "new");
    // The index is a position in the bank and the result an id. They coincide here because the ids
    // now run 0 to 3 without gaps; position 4 is past the end.
    EXPECT_EQ(m->getPresetIDIndexed(0, 3), 3);
    EXPECT_EQ(m->getPresetIDIndexed(0, 4), -1);

    // Replace keeps the id, removal without data, renaming.
    EXPECT_EQ(m->savePresetToBank("", 0, "", 1, reinterpret_cast<const char*>(chunk.data()), 3), 1);
    EXPECT_EQ(m->getPresetName(0, 1), "");
    // The replacement is shorter than the old six bytes. Only its three bytes may come back, and
    // the records after it must still be found.
    EXPECT_EQ(fetch(*m, 0, 1), std::vector<unsigned char>(chunk.begin(), chunk.begin() + 3));
    // A null chunk removes the program with that id, and a non-empty first argument renames the
    // bank in the same write.
    EXPECT_EQ(m->savePresetToBank("Renamed", 0, "", 0, nullptr, 0), 0);
    EXPECT_EQ(m->getPresetName(0, 0), "<EMPTY>");
    EXPECT_EQ(m->getCachedBankNames()[0].name, "Renamed");
    // Removing an absent program still returns the id asked for, not -1. The empty first argument
    // means "keep the bank name", as the next check shows.
    EXPECT_EQ(m->savePresetToBank("", 0, "x", 9, nullptr, 0), 9);  // nothing to remove
    EXPECT_EQ(m->getCachedBankNames()[0].name, "Renamed");
    EXPECT_EQ(recordIds(vlxtest::readBytes(bankPath(0))), (std::vector<int>{1, 2, 3}));
}

TEST_F(Store, FullBankRefusesAndIsLeftUnchanged) {
    Bank full;
    for (int i = 0; i < 128; ++i) full.add(i, U"p", chunkBytes(3, (unsigned char)i));
    put(4, full);
    auto m = manager();
    const std::vector<unsigned char> before = vlxtest::readBytes(bankPath(4));
    const char data[4] = {1, 2, 3, 4};
    // All ids from 0 to 127 are used, so there is no free one to pick.
    EXPECT_EQ(m->savePresetToBank("", 4, "more", -1, data, 4), -1);
    EXPECT_EQ(m->savePresetToBank("", 4, "more", 200, data, 4), -1);  // a 129th record would be lost
    EXPECT_EQ(vlxtest::readBytes(bankPath(4)), before);
    // Replacing an existing record keeps the count at 128, so a full bank still accepts it.
    EXPECT_EQ(m->savePresetToBank("", 4, "swap", 127, data, 4), 127);
}

TEST_F(Store, FactoryBanksAndMissingBanksAreRefused) {
    put(0, Bank());
    put(1, Bank());
    CapturedLog log;
    // First writable bank 1 makes bank 0 a factory bank and leaves bank 1 open for saving.
    auto m = manager(1);
    const char data[2] = {1, 2};
    EXPECT_EQ(m->savePresetToBank("", 0, "p", -1, data, 2), -1);
    EXPECT_TRUE(log.contains("The bank you tried to save to is a factory bank"));
    EXPECT_EQ(m->deleteBank(0), -1);
    EXPECT_FALSE(m->maySaveToThisBank(0));
    EXPECT_TRUE(m->maySaveToThisBank(1));
    EXPECT_EQ(m->savePresetToBank("", 9, "p", -1, data, 2), -1);  // no such bank file
    // Saving never creates a bank as a side effect; that takes newBank() or an import.
    EXPECT_FALSE(wxFileExists(bankPath(9)));
    EXPECT_EQ(m->newBank(), 2);
    auto all = manager(0);
    // A negative bank id is refused even by a manager for which bank 0 is writable.
    EXPECT_EQ(all->savePresetToBank("", -1, "p", -1, data, 2), -1);
}

TEST_F(Store, NextAndPreviousIds) {
    put(0, Bank().add(2, U"a", chunkBytes(1, 1)).add(5, U"b", chunkBytes(1, 1)).add(9, U"c", chunkBytes(1, 1)));
    auto m = manager();
    const struct {
        int from;
        bool next;
        int expected;
    } cases[] = {{5, true, 9}, {5, false, 2}, {9, true, 9}, {2, false, 2}, {0, true, 2}, {127, false, 9}};
    for (auto c : cases) EXPECT_EQ(m->getPresetIDNextPrev(0, c.from, c.next), c.expected) << c.from;
}

TEST_F(Store, DeletingBanks) {
    Bank only;
    // Differs from the 4 in the file name on purpose, to show that emptying a bank keeps the
    // header's id field as it was.
    only.id = 77;  // a carried-over field
    only.reservedFill = 0xAB;
    put(4, only.add(0, U"p", chunkBytes(4, 1)));
    auto m = manager();
    // The only bank left is emptied and renamed, not removed, so its own id comes back and at
    // least one bank remains.
    EXPECT_EQ(m->deleteBank(4), 4);
    Bank emptied = only;
    emptied.programs.clear();
    emptied.name = U"Empty bank";
    EXPECT_EQ(vlxtest::readBytes(bankPath(4)), emptied.bytes());
    EXPECT_EQ(m->getPresetsInBank(4), 0);

    put(2, Bank());
    put(7, Bank());
    // The two files were written behind the manager's back, so the cache has to be rebuilt before
    // it knows that bank 4 is no longer the last one.
    m->buildCache();
    // Now the file really goes, and the result is the id of a bank that still exists.
    EXPECT_EQ(m->deleteBank(4), 2);
    EXPECT_FALSE(wxFileExists(bankPath(4)));
    EXPECT_FALSE(m->checkBankID(4));
    EXPECT_EQ(m->deleteBank(3), 2);  // not there: nothing removed
    EXPECT_TRUE(wxFileExists(bankPath(7)));
}

TEST_F(Store, OnlyTheFirst128RecordsCount) {
    Bank big;
    for (int i = 0; i < 130; ++i) big.add(i, U"p", chunkBytes(2, (unsigned char)i));
    put(0, big);
    auto m = manager();
    EXPECT_EQ(m->getPresetsInBank(0), 128);
    // The record is in the file, but it lies past the 128 that are read, so its id cannot be
    // fetched.
    EXPECT_TRUE(fetch(*m, 0, 129).empty());
    BANK_FILE_HEADER header;
    qwxProgramList list;
    ASSERT_TRUE(m->loadBankIntoRAM(w(bankPath(0)), &header, &list));
    EXPECT_EQ(list.size(), 128u);
    // Writing it back would lose the two records past the 128th.
    const std::vector<unsigned char> before = vlxtest::readBytes(bankPath(0));
    // Id 0 exists and would merely be replaced, so the refusal does not come from the record count
    // growing but from the rewrite itself.
    EXPECT_EQ(m->savePresetToBank("", 0, "p", 0, "zz", 2), -1);
    EXPECT_EQ(vlxtest::readBytes(bankPath(0)), before);
}

TEST_F(Store, NamesAreBoundedAndDecodedSafely) {
    std::u32string bad = U"ok";
    // A lone surrogate and a value above 0x10FFFF are not valid characters. Each must turn into
    // one U+FFFD (EF BF BD in UTF-8) without cutting off the é behind them.
    bad.push_back(char32_t(0xD800));
    bad.push_back(char32_t(0x110000));
    bad += U"\u00e9";
    put(0, Bank().add(0, bad, chunkBytes(1, 1)));
    auto m = manager();
    EXPECT_EQ(m->getPresetName(0, 0), wxString::FromUTF8("ok\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA9"));

    const wxString longName(wxUniChar('x'), 200);
    EXPECT_EQ(m->savePresetToBank("", 0, longName, 1, "a", 1), 1);
    // The name field has 512 bytes, or 128 four-byte units. One is kept for the terminator, so 200
    // characters are cut to 127.
    EXPECT_EQ(m->getPresetName(0, 1), wxString(wxUniChar('x'), 127));
    EXPECT_EQ(m->savePresetToBank("", 0, "", 2, "a", 1), 2);
    const std::vector<unsigned char> file = vlxtest::readBytes(bankPath(0));
    // Record 2 follows record 0 (520 + 1) and record 1 (520 + 1).
    const size_t at = 1032 + 2 * 521;
    // The offset is 1032 + 1042 = 2074. A record starts with a 4-byte id, then bytes 4 to 515 hold
    // the name; with an empty name all of them must be zero, so no leftover memory reaches the
    // file.
    ASSERT_EQ(le32(&file[at]), 2);
    EXPECT_EQ(std::vector<unsigned char>(file.begin() + at + 4, file.begin() + at + 516),
              std::vector<unsigned char>(512, 0));

    // A field with no terminator at all reads its 128 units and no further.
    unsigned int field[128];
    // Name units are big-endian, unlike the little-endian ids and sizes. On a little-endian host
    // this value lies in memory as 00 00 00 41, which reads back as 0x41.
    for (unsigned& u : field) u = 0x41000000u;  // 'A' big-endian
    EXPECT_EQ(qwxNameFromField(field, 512), wxString(wxUniChar('A'), 128));
}

TEST_F(Store, DamagedRecordsEndTheBankAtThatRecord) {
    Bank cut = Bank().add(0, U"a", chunkBytes(8, 1)).add(1, U"b", chunkBytes(50, 2));
    std::vector<unsigned char> bytes = cut.bytes();
    // Record 1 still declares 50 data bytes but only 30 are left in the file.
    bytes.resize(bytes.size() - 20);
    putRaw(0, bytes);
    Bank negative = Bank().add(0, U"a", chunkBytes(8, 1)).add(1, U"b", chunkBytes(4, 2)).add(2, U"c", chunkBytes(4, 3));
    // A walk that trusted this size would step backwards. Record 2 is intact, but its position can
    // only be derived from record 1, so it is given up as well.
    negative.programs[1].sizeField = -4;
    put(1, negative);
    Bank huge = Bank().add(0, U"a", chunkBytes(8, 1));
    huge.programs[0].sizeField = 0x7FFFFFF0;  // far beyond the file: nothing that size is allocated
    put(2, huge);

    CapturedLog log;
    auto m = manager();
    EXPECT_EQ(m->getPresetsInBank(0), 1);  // the cut record is not listed
    EXPECT_EQ(m->getPresetName(0, 1), "<EMPTY>");
    EXPECT_TRUE(fetch(*m, 0, 1).empty());
    EXPECT_TRUE(log.contains("may be corrupt"));
    EXPECT_EQ(fetch(*m, 0, 0), chunkBytes(8, 1));
    BANK_FILE_HEADER header;
    qwxProgramList list;
    ASSERT_TRUE(m->loadBankIntoRAM(w(bankPath(0)), &header, &list));
    // The loader still succeeds on a damaged bank and returns the records before the damage, so
    // list size alone does not reveal a loss.
    EXPECT_EQ(list.size(), 1u);

    EXPECT_EQ(m->getPresetsInBank(1), 1);
    EXPECT_TRUE(fetch(*m, 1, 1).empty());
    EXPECT_TRUE(fetch(*m, 1, 2).empty());
    ASSERT_TRUE(m->loadBankIntoRAM(w(bankPath(1)), &header, &list));
    EXPECT_EQ(list.size(), 1u);

    EXPECT_TRUE(fetch(*m, 2, 0).empty());
    ASSERT_TRUE(m->loadBankIntoRAM(w(bankPath(2)), &header, &list));
    EXPECT_TRUE(list.empty());
}

// Every cut of a valid bank: the listing shows exactly what the loader reads and
// every listed program can be fetched; a save rewrites the bank only when the
// cut falls between records (a whole, shorter bank), and otherwise refuses with
// its message and leaves the file as it was.
TEST_F(Store, TruncatedBankIsReadWholeOrNeverRewritten) {
    const Bank bank = Bank()
                          .add(0, U"a", chunkBytes(9, 1))
                          .add(1, U"b", {})
                          .add(2, U"c", chunkBytes(23, 2))
                          .add(5, U"d", chunkBytes(4, 3));
    const std::vector<unsigned char> full = bank.bytes();
    // Offsets where a record ends: 1032, 1561, 2081, 2624 and 3148, each being the previous one
    // plus 520 header bytes and the data. Record 1 has no data and adds just 520.
    std::vector<size_t> boundaries{1032};
    for (const Bank::Program& p : bank.programs) boundaries.push_back(boundaries.back() + 520 + p.data.size());
    ASSERT_EQ(boundaries.back(), full.size());
    const wxString path = w(bankPath(0));
    // Starts at the bare header, since anything shorter is no bank at all, and stops before the
    // full length.
    for (size_t cut = 1032; cut < full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::vector<unsigned char> bytes(full.begin(), full.begin() + long(cut));
        putRaw(0, bytes);
        // A new manager for each cut, so that no cached listing from the previous length is used.
        qwxPresetManager m(0, w(dir.path()));
        BANK_FILE_HEADER header;
        qwxProgramList list;
        bool whole = true;
        ASSERT_TRUE(m.loadBankIntoRAM(path, &header, &list, &whole));
        const bool boundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        // The flag separates a shorter but complete bank from one whose last record is cut; the
        // return value is true for both.
        EXPECT_EQ(whole, boundary);
        const qwxCachedNames cached = m.getCachedPresetNames(0);
        // The cached listing and the loader must agree on where the bank ends, or a listed program
        // could not be fetched.
        ASSERT_EQ(cached.size(), list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(cached[i].id, int(list[i].header.programId));
            const std::vector<unsigned char> data = fetch(m, 0, cached[i].id);
            EXPECT_EQ(data.size(), size_t(int(list[i].header.size)));
        }
        const int saved = m.savePresetToBank("", 0, "new", -1, "xy", 2);
        if (boundary) {
            EXPECT_GE(saved, 0);
            // The save must add one record and keep all those that were read.
            EXPECT_EQ(recordIds(vlxtest::readBytes(bankPath(0))).size(), list.size() + 1);
        } else {
            EXPECT_EQ(saved, -1);
            EXPECT_EQ(vlxtest::readBytes(bankPath(0)), bytes);
        }
    }
}

// The case that lost programs: four programs, the second one's size damaged.
TEST_F(Store, SavingIntoABankWithADamagedRecordKeepsEveryProgram) {
    Bank bank = Bank()
                    .add(0, U"a", chunkBytes(8, 1))
                    .add(1, U"b", chunkBytes(8, 2))
                    .add(2, U"c", chunkBytes(8, 3))
                    .add(3, U"d", chunkBytes(8, 4));
    // Record 1 really holds 8 bytes. With 9 the next header is read one byte late, so the top byte
    // of its size comes from program data.
    bank.programs[1].sizeField = 9;
    put(0, bank);
    const std::vector<unsigned char> before = vlxtest::readBytes(bankPath(0));
    // The size one too large shifts the next header: the walk stops there.
    auto m = manager();
    // Record 1 itself still fits in the file, so it counts; the walk stops after it.
    EXPECT_EQ(m->getPresetsInBank(0), 2);
    CapturedLog log;
    EXPECT_EQ(m->savePresetToBank("", 0, "new", -1, "xy", 2), -1);
    // Either form of the quotes is accepted, as the captured text may have them escaped.
    EXPECT_TRUE(log.contains("The bank &quot;Bank&quot; is damaged: only its first 2 programs could be read.") ||
                log.contains("The bank \"Bank\" is damaged: only its first 2 programs could be read."));
    EXPECT_EQ(m->savePresetToBank("", 0, "", 0, nullptr, 0), -1);  // removing is a rewrite too
    EXPECT_EQ(vlxtest::readBytes(bankPath(0)), before);
    EXPECT_EQ(m->newBank(), 1);  // the program can go to another bank
    EXPECT_EQ(m->savePresetToBank("", 1, "new", -1, "xy", 2), 0);
}

TEST_F(Store, FirstOfTwoEqualIdsIsFetchedAndEmptyRecordsAreNoPrograms) {
    put(0, Bank().add(3, U"first", chunkBytes(4, 1)).add(3, U"second", chunkBytes(4, 9)).add(4, U"none", {}));
    auto m = manager();
    // Ids are not guaranteed to be unique in a file. The first match wins, for the data and for
    // the name alike.
    EXPECT_EQ(fetch(*m, 0, 3), chunkBytes(4, 1));
    EXPECT_EQ(m->getPresetName(0, 3), "first");
    EXPECT_TRUE(fetch(*m, 0, 4).empty());
    // A size of 0 means there is nothing to export, and no empty file may be created on the way.
    EXPECT_FALSE(m->exportPreset(0, 4, w(dir.file("none.Vlxprogram"))));
    EXPECT_FALSE(wxFileExists(dir.file("none.Vlxprogram")));
}

TEST_F(Store, ExportedProgramFileRoundTrip) {
    put(0, Bank().add(6, U"Lead \u00e9", chunkBytes(300, 5)));
    auto m = manager();
    const std::string path = dir.file("lead.Vlxprogram");
    ASSERT_TRUE(m->exportPreset(0, 6, w(path)));
    const std::vector<unsigned char> file = vlxtest::readBytes(path);
    ASSERT_EQ(file.size(), 520u + 300u);
    // An exported program has the layout of a bank record, except that the first four bytes hold a
    // format version instead of the program id.
    EXPECT_EQ(le32(&file[0]), 1);
    const std::vector<unsigned char> bank = vlxtest::readBytes(bankPath(0));
    // Everything after those four bytes must match the record in the bank: name, size and data,
    // 816 bytes here.
    EXPECT_TRUE(std::equal(file.begin() + 4, file.end(), bank.begin() + 1032 + 4));

    wxString name;
    qwxSafeStorage<char> chunk;
    ASSERT_EQ(qwxReadProgramFile(w(path), name, &chunk), QWX_PROGRAM_FILE_OK);
    EXPECT_EQ(name, wxString::FromUTF8("Lead \xC3\xA9"));
    EXPECT_EQ(std::vector<unsigned char>(chunk.data(), chunk.data() + chunk.capacity()), chunkBytes(300, 5));
    EXPECT_FALSE(m->exportPreset(0, 7, w(dir.file("missing.Vlxprogram"))));
}

TEST_F(Store, ExportedProgramReaderRefusesDamagedFiles) {
    std::vector<unsigned char> good;
    putLe32(good, 1);
    putName(good, U"n");
    putLe32(good, 10);
    const std::vector<unsigned char> data = chunkBytes(10, 1);
    good.insert(good.end(), data.begin(), data.end());
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        qwxProgramFileStatus expected;
    };
    std::vector<Case> cases;
    // The header takes 520 bytes. One less counts as unreadable, whereas a full header with wrong
    // contents gets a more specific status.
    cases.push_back({"header only short", std::vector<unsigned char>(good.begin(), good.begin() + 519),
                     QWX_PROGRAM_FILE_UNREADABLE});
    std::vector<unsigned char> v2 = good;
    v2[0] = 2;
    cases.push_back({"version 2", v2, QWX_PROGRAM_FILE_WRONG_VERSION});
    cases.push_back({"data short", std::vector<unsigned char>(good.begin(), good.end() - 1), QWX_PROGRAM_FILE_CORRUPT});
    std::vector<unsigned char> zero = good;
    // Offset 516 is the size field, after 4 bytes of version and 512 of name.
    setLe32(&zero[516], 0);
    cases.push_back({"size 0", zero, QWX_PROGRAM_FILE_CORRUPT});
    std::vector<unsigned char> neg = good;
    setLe32(&neg[516], -5);
    cases.push_back({"negative size", neg, QWX_PROGRAM_FILE_CORRUPT});
    std::vector<unsigned char> huge = good;
    // Adding the 520-byte header to this size would overflow a 32-bit int, so the case also covers
    // the arithmetic of the length check.
    setLe32(&huge[516], 0x7FFFFFFF);
    cases.push_back({"huge size", huge, QWX_PROGRAM_FILE_CORRUPT});
    cases.push_back({"good", good, QWX_PROGRAM_FILE_OK});
    for (const Case& c : cases) {
        const std::string path = dir.file("p.Vlxprogram");
        ASSERT_TRUE(vlxtest::writeBytes(path, c.bytes));
        wxString name;
        qwxSafeStorage<char> chunk;
        EXPECT_EQ(qwxReadProgramFile(w(path), name, &chunk), c.expected) << c.what;
        // The output storage may hold data only on success; each refusal has to leave it empty.
        EXPECT_EQ(chunk.capacity() > 0, c.expected == QWX_PROGRAM_FILE_OK) << c.what;
    }
    wxString name;
    qwxSafeStorage<char> chunk;
    EXPECT_EQ(qwxReadProgramFile(w(dir.file("nothing")), name, &chunk), QWX_PROGRAM_FILE_UNREADABLE);
}

TEST_F(Store, BankExportImportAndImage) {
    Bank b;
    b.name = U"Mine";
    b.reservedFill = 0x5A;
    b.id = 3;
    put(3, b.add(0, U"x", chunkBytes(20, 1)).add(5, U"y", chunkBytes(30, 2)));
    auto m = manager();
    const std::string exported = dir.file("copy.bank");
    // The target already exists, so the export has to replace it completely.
    ASSERT_TRUE(vlxtest::writeText(exported, "old contents"));
    ASSERT_TRUE(m->exportBank(3, w(exported)));
    EXPECT_EQ(vlxtest::readBytes(exported), vlxtest::readBytes(bankPath(3)));
    EXPECT_FALSE(m->exportBank(8, w(dir.file("none.bank"))));

    // Only bank 3 exists, so the import takes id 0. The id field in the header is changed to
    // match, while the reserved bytes and programs are copied as they are.
    EXPECT_EQ(m->importBank(w(exported)), 0);
    Bank expected = b;
    expected.id = 0;
    EXPECT_EQ(vlxtest::readBytes(bankPath(0)), expected.bytes());
    EXPECT_EQ(m->getPresetName(0, 5), "y");

    qwxSafeStorage<char> image;
    ASSERT_TRUE(m->getBankContent(3, &image));
    EXPECT_EQ(image.capacity(), int(b.bytes().size()));
    // Importing from memory follows the same rule as from a file: 0 and 3 are taken, so 1 is next.
    EXPECT_EQ(m->importBankImage(image.data(), image.capacity()), 1);
    expected.id = 1;
    EXPECT_EQ(vlxtest::readBytes(bankPath(1)), expected.bytes());
    EXPECT_FALSE(m->getBankContent(9, &image));
    // The storage still held bank 3 from the call above, so a failed read has to clear it.
    EXPECT_EQ(image.capacity(), 0);

    Bank old;
    old.version = 1;
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("old.bank"), old.bytes()));
    EXPECT_EQ(m->importBank(w(dir.file("old.bank"))), -1);
    EXPECT_FALSE(wxFileExists(bankPath(2)));
    EXPECT_EQ(m->importBankImage("short", 5), -1);
    // Nothing but the bank files is left behind in the folder.
    wxArrayString left;
    wxDir::GetAllFiles(w(banks), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    // These are banks 0, 1 and 3. Hidden files are listed too, so a leftover temporary file with a
    // leading dot would be counted.
    EXPECT_EQ(left.size(), 3u);
}

TEST_F(Store, EveryIdTakenRefusesNewAndImportedBanks) {
    // Ids run from 0 to 255. The three-byte files are unreadable, yet each keeps its id taken, and
    // none may be overwritten to make room.
    for (int i = 0; i < 256; ++i) putRaw(i, {1, 2, 3});
    auto m = manager();
    EXPECT_EQ(m->newBank(), -1);
    put(0, Bank());  // a readable bank among them changes nothing
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("in.bank"), Bank().bytes()));
    EXPECT_EQ(m->importBank(w(dir.file("in.bank"))), -1);
}

TEST_F(Store, ExportingAllProgramsKeepsHostileNamesInsideTheFolder) {
    put(0, Bank().add(2, U"../../evil", chunkBytes(4, 1)).add(3, U"a/b", chunkBytes(4, 2)).add(4, U"", chunkBytes(4, 3)));
    auto m = manager();
    ASSERT_TRUE(wxMkdir(dir.file("out")));
    EXPECT_TRUE(m->exportPresetsInBank(0, w(dir.file("out/")), "Vlxprogram"));
    wxArrayString files;
    wxDir::GetAllFiles(w(dir.file("out")), &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 3u);
    // The slashes of "../../evil" become underscores, giving ".._.._evil"; the leading dots are
    // dropped, leaving "_.._evil", and the id goes in front as "02_".
    EXPECT_TRUE(wxFileExists(dir.file("out/02__.._evil.Vlxprogram")));
    EXPECT_TRUE(wxFileExists(dir.file("out/03_a_b.Vlxprogram")));
    EXPECT_TRUE(wxFileExists(dir.file("out/04_program.Vlxprogram")));
    EXPECT_FALSE(wxFileExists(dir.file("evil.Vlxprogram")));

    const struct {
        const char* in;
        const char* out;
    } names[] = {{"..hidden", "hidden"}, {"  . x", "x"}, {"a\\b:c", "a_b_c"}, {"", "program"}, {"...", "program"}};
    for (auto n : names) EXPECT_EQ(qwxSafeFileNameComponent(n.in), n.out) << n.in;
    EXPECT_EQ(qwxSafeFileNameComponent(wxString('y', 300)).length(), 64u);
}

// A bank write into a filesystem with no room left keeps the old bank whole.
TEST_F(Store, FullFilesystemKeepsTheOldBankAndReportsFailure) {
    // The old bank takes 1032 + 520 + 6000 = 7552 bytes. With the big program it would need 17072,
    // more than the 16384 available, so the write must fail even if the old file were given up.
    vlxtest::SmallTmpfs tiny("16k");
    // Mounting needs rights that the test environment may not grant, so the test is skipped there
    // instead of failing.
    if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string mount = tiny.path();
    ASSERT_TRUE(wxMkdir(mount + "/banks"));
    const std::string path = mount + "/banks/0.bank";
    ASSERT_TRUE(vlxtest::writeBytes(path, Bank().add(0, U"keep", chunkBytes(6000, 1)).bytes()));
    const std::vector<unsigned char> before = vlxtest::readBytes(path);
    qwxPresetManager m(0, w(mount));
    ASSERT_TRUE(m.checkBankID(0));
    const std::vector<unsigned char> big = chunkBytes(9000, 3);
    EXPECT_EQ(m.savePresetToBank("", 0, "big", -1, reinterpret_cast<const char*>(big.data()), 9000), -1);
    EXPECT_EQ(vlxtest::readBytes(path), before);
    // This works only if the failed save has released its space again.
    EXPECT_EQ(m.newBank(), 1);  // a header still fits
    wxArrayString files;
    wxDir::GetAllFiles(w(mount + "/banks"), &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 2u);  // no temporary file left behind
    EXPECT_EQ(m.getPresetName(0, 0), "keep");
}

// The engine's banks and programs through the preset store: start-up choice,
// loading, saving, clearing, names for hosts, exports and imports, host bank images.
#include <gtest/gtest.h>

#include "BankBuilder.h"
#include "EngineRig.h"

using namespace presettest;

namespace {

// Bank 0 "Mine" with programs 0 "Clean" (one tone module), 1 "Lead" (tone, big)
// and 3 "Solo" (big), saved by the engine itself.
template <typename E>
void makeBank(E& e) {
    // Needs a folder without banks, otherwise the new bank would get another id and the ids used
    // throughout these tests would not hold.
    ASSERT_EQ(e.newBank(), 0);
    e.insert("tst_tone");
    e.tone(0)->bass = 1;
    ASSERT_EQ(e.savePresetToBank("Mine", 0, "Clean", -1), 0);
    // The tone module is still in the chain, so "Lead" holds both modules.
    e.insert("tst_big");
    e.tone(1)->bass = 2;
    ASSERT_EQ(e.savePresetToBank("", 0, "Lead", -1), 1);
    // Empties the chain first, so that "Solo" holds the big module alone.
    e.setNullPreset();
    e.insert("tst_big");
    // Asking for id 3 leaves id 2 free. Later tests use this gap as a missing program and as the
    // place an import goes to.
    ASSERT_EQ(e.savePresetToBank("", 0, "Solo", 3), 3);
}

}  // namespace

TEST(Banks, StartUpSelectsTheFirstBankAndItsProgramZero) {
    Rig<float, 0> rig;
    makeBank(rig.engine);
    {
        Wrapper vst;
        // A double engine on the same folder reads what the float engine saved, so this also
        // covers a program crossing between the two types.
        Engine<double, 1> second(&vst);
        second.postCtor(-1, -1);
        EXPECT_EQ(second.getCurrentlySelectedBank(), 0);
        EXPECT_EQ(second.getCurrentlySelectedPreset(), 0);
        EXPECT_EQ(second.names(), std::vector<std::string>{"tst_tone"});
        EXPECT_EQ(second.getProgramName(), "Clean");
    }
    {
        Wrapper au;
        au.format = "AU";
        Engine<float, 0> plugin(&au);
        // Opened before postCtor(), because the messages looked for are written during start-up.
        CapturedLog log;
        plugin.postCtor(-1, -1);
        EXPECT_TRUE(log.contains("We are an AU plugin"));
        EXPECT_EQ(plugin.getCurrentlySelectedBank(), 0);
        // Under AU the bank is selected but no program is loaded, so the chain stays empty where
        // the engine above came up with "Clean".
        EXPECT_EQ(plugin.getCurrentlySelectedPreset(), -1);
        EXPECT_TRUE(plugin.names().empty());
    }
    {
        Wrapper vst;
        Engine<float, 0> forced(&vst);
        CapturedLog log;
        // The two arguments are the bank and the program to force; -1 in the other calls leaves
        // the choice to the engine.
        forced.postCtor(0, 3);
        EXPECT_TRUE(log.contains("Forcing bank 0 on startup"));
        EXPECT_TRUE(log.contains("Forcing program 3 on startup"));
        EXPECT_EQ(forced.getCurrentlySelectedPreset(), 3);
        EXPECT_EQ(forced.names(), std::vector<std::string>{"tst_big"});
    }
}

TEST(Banks, StartUpWithoutBanksLeavesAnEmptyChain) {
    // Passing false leaves out the banks folder, so there is nothing to select.
    Rig<float, 0> rig(false);
    EXPECT_EQ(rig.engine.getCurrentlySelectedBank(), -1);
    EXPECT_TRUE(rig.engine.names().empty());
    EXPECT_EQ(rig.engine.getProgramsInBank(), 0);
}

TEST(Banks, LoadingMissingProgramsLeavesTheChainAlone) {
    Rig<float, 0> rig;
    makeBank(rig.engine);
    Engine<float, 0>& e = rig.engine;
    ASSERT_TRUE(e.loadProgram(1));
    EXPECT_EQ(e.names(), (std::vector<std::string>{"tst_tone", "tst_big"}));
    EXPECT_EQ(e.tone(1)->bass, 2.0f);
    EXPECT_EQ(e.getCurrentProgram(), 1);
    CapturedLog log;
    // Program -1 counts as a request to do nothing and succeeds, while the free id 2 fails.
    // Neither touches the chain or the current program.
    EXPECT_TRUE(e.loadProgram(-1));
    EXPECT_TRUE(log.contains("loadProgram canceled; iPresetID == -1"));
    EXPECT_FALSE(e.loadProgram(2));
    EXPECT_EQ(e.names().size(), 2u);
    EXPECT_EQ(e.getCurrentProgram(), 1);
    EXPECT_EQ(e.getProgramName(), "Lead");
}

TEST(Banks, SelectingBanksKeepsTheChain) {
    Rig<float, 0> rig;
    makeBank(rig.engine);
    Engine<float, 0>& e = rig.engine;
    ASSERT_TRUE(e.loadProgram(3));
    // Selecting the bank that is already current keeps program 3 as current; the new bank below
    // resets it to -1, although the chain itself stays.
    EXPECT_TRUE(e.selectBank(0));
    EXPECT_EQ(e.getCurrentProgram(), 3);
    ASSERT_EQ(e.newBank(), 1);
    EXPECT_EQ(e.getCurrentlySelectedBank(), 1);
    EXPECT_EQ(e.getCurrentProgram(), -1);
    EXPECT_EQ(e.names(), std::vector<std::string>{"tst_big"});
    CapturedLog log;
    EXPECT_FALSE(e.selectBank(7));
    EXPECT_TRUE(log.contains("Bank 7 does not exist"));
    EXPECT_EQ(e.getCurrentlySelectedBank(), 1);
    // Here -1 means the current bank, which is 1; its file goes and the selection falls back to
    // bank 0.
    e.deleteBank(-1);
    EXPECT_EQ(e.getCurrentlySelectedBank(), 0);
    EXPECT_FALSE(wxFileExists(rig.folder.bank(1)));
}

TEST(Banks, ClearingPrograms) {
    Rig<float, 0> rig;
    makeBank(rig.engine);
    Engine<float, 0>& e = rig.engine;
    ASSERT_TRUE(e.loadProgram(1));
    // With true only the chain is emptied and the bank keeps its three programs; with false the
    // stored program goes as well, leaving two and no current program.
    EXPECT_TRUE(e.clearProgram(true));
    EXPECT_TRUE(e.names().empty());
    EXPECT_EQ(e.getProgramsInBank(), 3);
    ASSERT_TRUE(e.loadProgram(1));
    EXPECT_TRUE(e.clearProgram(false));
    EXPECT_EQ(e.getProgramsInBank(), 2);
    EXPECT_EQ(e.getCurrentProgram(), -1);
    e.insert("tst_tone");
    // There is no current program left to remove, hence the false, but the chain is emptied all
    // the same.
    EXPECT_FALSE(e.clearProgram(false));
    EXPECT_TRUE(e.names().empty());
}

TEST(Banks, SavingIntoAFullBankKeepsTheCurrentProgram) {
    Rig<float, 0> rig;
    Bank full;
    // Ids 0 to 127 take every place. The 4-byte contents are no valid chunks, which does not
    // matter because none of them is loaded.
    for (int i = 0; i < 128; ++i) full.add(i, U"p", chunkBytes(4, 1));
    ASSERT_TRUE(vlxtest::writeBytes(rig.folder.bank(0), full.bytes()));
    Engine<float, 0>& e = rig.engine;
    // The file was written behind the manager's back, so the cache must be rebuilt before bank 0
    // can be selected.
    e.getPresetManager()->buildCache();
    ASSERT_TRUE(e.selectBank(0));
    e.setPreset(nullptr, 0, true);
    // The -1 asks for a free id, and with all 128 taken the save fails.
    EXPECT_EQ(e.savePresetToBank("", 0, "more", -1), -1);
    EXPECT_EQ(e.getCurrentProgram(), -1);
}

TEST(Banks, ProgramNamesForHostsFollowTheBanksOrderAndStayPerEngine) {
    Rig<float, 0> rig;
    makeBank(rig.engine);
    Engine<float, 0>& e = rig.engine;
    EXPECT_EQ(e.getProgramsInBank(), 3);
    EXPECT_STREQ(e.getProgramNameIndexed(0), "Clean");
    EXPECT_STREQ(e.getProgramNameIndexed(2), "Solo");  // id 3 at index 2
    EXPECT_STREQ(e.getProgramNameIndexed(3), "<EMPTY>");
    EXPECT_STREQ(e.getProgramNameIndexed(-1), "<EMPTY>");

    Wrapper other;
    Engine<double, 1> second(&other);
    second.postCtor(-1, -1);
    // The pointer is kept across a call on another engine; a name buffer shared between engines
    // would now read "Solo".
    const char* mine = e.getProgramNameIndexed(1);
    second.getProgramNameIndexed(2);
    EXPECT_STREQ(mine, "Lead");

    e.setProgramName(wxString::FromUTF8("A very long program name \xC3\xA9\xC3\xA9\xC3\xA9"));
    char host[64];
    // The filler value shows which bytes were written, so the check at index 24 can tell an
    // untouched byte from a terminator.
    std::memset(host, 0x7F, sizeof host);
    e.getProgramName(host);
    EXPECT_LT(std::strlen(host), 24u);
    EXPECT_EQ(host[24], 0x7F);  // nothing written past the host's 24 bytes
    // 23 characters and the terminator make up the 24 bytes, so the name is cut in the middle of
    // "name".
    EXPECT_EQ(std::string(host), "A very long program nam");
}

TEST(Banks, PresetTimer) {
    Rig<float, 0> rig;
    CapturedLog log;
    // Before the timer is started no distance can be too close, and the check returns without a
    // log record.
    EXPECT_FALSE(rig.engine.testPresetTimerTooClose(1000));
    EXPECT_FALSE(log.contains("testPresetTimerTooClose"));
    rig.engine.startPresetTimer();
    EXPECT_TRUE(rig.engine.testPresetTimerTooClose(1000));
    EXPECT_TRUE(log.contains("testPresetTimerTooClose too close"));
    // No elapsed time is below a negative limit, so this is false whatever the clock says, but it
    // is logged because the timer now runs.
    EXPECT_FALSE(rig.engine.testPresetTimerTooClose(-10));
    EXPECT_TRUE(log.contains("testPresetTimerTooClose says"));
}

TEST(Banks, ExportAndImportOfPrograms) {
    Rig<float, 0> rig;
    makeBank(rig.engine);
    Engine<float, 0>& e = rig.engine;
    Selector selector;
    CapturedLog log;
    // A program that does not come from a bank leaves no current program, so there is nothing to
    // export.
    e.setPreset(nullptr, 0, false);
    EXPECT_FALSE(e.exportProgram("Vlxprogram"));
    EXPECT_TRUE(log.contains("The export function saves the preset currently selected"));

    ASSERT_TRUE(e.loadProgram(1));
    // The selector's answer is still empty at this point.
    EXPECT_FALSE(e.exportProgram("Vlxprogram"));  // cancelled
    // The chosen extension is replaced: lead.txt is written as lead.Vlxprogram.
    const std::string chosen = rig.folder.dir.file("lead.txt");
    selector.answer = wxString::FromUTF8(chosen.c_str());
    EXPECT_TRUE(e.exportProgram("Vlxprogram"));
    EXPECT_EQ(selector.asked.back(), "save Vlxprogram Exporting program ID 1...");
    const std::string exported = rig.folder.dir.file("lead.Vlxprogram");
    const std::vector<unsigned char> file = vlxtest::readBytes(exported);
    ASSERT_GT(file.size(), 520u);
    // The file starts with its format version, 1; the import of a changed copy further down
    // depends on this position.
    EXPECT_EQ(le32(&file[0]), 1);

    // The folder "missing" does not exist, so the file cannot be created.
    selector.answer = wxString::FromUTF8(rig.folder.dir.file("missing/lead").c_str());
    EXPECT_FALSE(e.exportProgram("Vlxprogram"));
    EXPECT_TRUE(log.contains("The program could not be written to"));

    // Import over the current program (the default answer is Yes), then into a free id.
    selector.answer = wxString::FromUTF8(exported.c_str());
    ASSERT_TRUE(e.loadProgram(0));
    EXPECT_EQ(e.importProgram("Vlxprogram"), 0);
    EXPECT_TRUE(log.contains("Replace current preset?"));
    EXPECT_EQ(e.getPresetManager()->getPresetName(0, 0), "Lead");
    // Without a current program the import asks nothing and takes the lowest free id, the gap at
    // 2.
    e.setPreset(nullptr, 0, false);
    EXPECT_EQ(e.importProgram("Vlxprogram"), 2);
    ASSERT_TRUE(e.loadProgram(2));
    EXPECT_EQ(e.names(), (std::vector<std::string>{"tst_tone", "tst_big"}));

    std::vector<unsigned char> wrong = file;
    wrong[0] = 2;
    ASSERT_TRUE(vlxtest::writeBytes(rig.folder.dir.file("wrong.Vlxprogram"), wrong));
    selector.answer = wxString::FromUTF8(rig.folder.dir.file("wrong.Vlxprogram").c_str());
    EXPECT_EQ(e.importProgram("Vlxprogram"), -1);
    EXPECT_TRUE(log.contains("Wrong file format version."));
    // One byte short, so the stored size no longer matches what is there.
    std::vector<unsigned char> cut(file.begin(), file.end() - 1);
    ASSERT_TRUE(vlxtest::writeBytes(rig.folder.dir.file("cut.Vlxprogram"), cut));
    selector.answer = wxString::FromUTF8(rig.folder.dir.file("cut.Vlxprogram").c_str());
    EXPECT_EQ(e.importProgram("Vlxprogram"), -1);
    EXPECT_TRUE(log.contains("File is corrupt."));
    // Three programs from makeBank() and the one imported to id 2. The import over program 0 added
    // none, nor did the two refused files.
    EXPECT_EQ(e.getProgramsInBank(), 4);
}

TEST(Banks, ExportAndImportOfBanksAndHostBankImages) {
    Rig<float, 0> rig;
    Engine<float, 0>& e = rig.engine;
    Selector selector;
    CapturedLog log;
    EXPECT_FALSE(e.exportBank());
    EXPECT_TRUE(log.contains("The export function saves the bank currently selected"));
    makeBank(e);
    // A cancelled bank export answers true, unlike a cancelled program export, which answers
    // false.
    EXPECT_TRUE(e.exportBank());  // cancelled
    selector.answer = wxString::FromUTF8(rig.folder.dir.file("mine").c_str());
    EXPECT_TRUE(e.exportBank());
    EXPECT_EQ(selector.asked.back(), "save bank Exporting bank ID 0...");
    EXPECT_EQ(vlxtest::readBytes(rig.folder.dir.file("mine.bank")), vlxtest::readBytes(rig.folder.bank(0)));
    selector.answer = wxString::FromUTF8(rig.folder.dir.file("missing/mine").c_str());
    EXPECT_FALSE(e.exportBank());
    EXPECT_TRUE(log.contains("The bank could not be written to"));

    selector.answer = wxString::FromUTF8(rig.folder.dir.file("mine.bank").c_str());
    EXPECT_TRUE(e.importBank());
    // An imported bank never replaces the current one here: it gets the next id, 1, and becomes
    // the selected bank.
    EXPECT_EQ(e.getCurrentlySelectedBank(), 1);
    EXPECT_EQ(e.getProgramsInBank(), 3);

    char* image = nullptr;
    int size = 0;
    ASSERT_TRUE(e.getBank(&image, &size));
    const std::vector<unsigned char> bankFile = vlxtest::readBytes(rig.folder.bank(1));
    ASSERT_EQ(size_t(size), bankFile.size());
    EXPECT_EQ(std::vector<unsigned char>(image, image + size), bankFile);
    // One byte less than the 1032-byte bank header.
    EXPECT_FALSE(e.setBank(image, 1031));
    EXPECT_TRUE(log.contains("setBank data is less than header of bank"));
    // Changes the low byte of the version word; it is set back to 2 below so that the same image
    // can then be accepted.
    image[0] = 3;
    EXPECT_FALSE(e.setBank(image, size));
    EXPECT_TRUE(log.contains("setBank data version (3) is not current version (2)"));
    image[0] = 2;
    ASSERT_TRUE(e.setBank(image, size));
    delete[] image;
    // The host's image becomes a new bank too, with its program ids kept, so the engine can load
    // program 3 from it.
    EXPECT_EQ(e.getCurrentlySelectedBank(), 2);
    EXPECT_TRUE(e.loadProgram(3));
    EXPECT_EQ(e.names(), std::vector<std::string>{"tst_big"});

    ASSERT_TRUE(e.selectBank(0));
    // Bank 0 is still selected, but its file is gone. getBank() then succeeds with a null pointer
    // and size 0, so there is nothing to free.
    ASSERT_TRUE(wxRemoveFile(rig.folder.bank(0)));
    ASSERT_TRUE(e.getBank(&image, &size));
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(size, 0);
}

TEST(Banks, ProgramLoadEstimatesTheLoadFromTheCostFile) {
    Folder folder;
    // Written before the engine starts, with figures in microseconds per frame for each module and
    // channel layout.
    ASSERT_TRUE(vlxtest::writeText(folder.dir.file("performance.ini"),
                                   "[Processor]\ntst_tone mono=1.0\ntst_tone stereo=2.0\ntst_big mono=0.5\n"));
    Wrapper w;
    Engine<float, 0> e(&w);
    e.postCtor(-1, -1);
    ASSERT_EQ(e.newBank(), 0);
    e.insert("tst_tone");
    e.insert("tst_tone");
    // The first module stays stereo and costs 2.0, this one is set to mono and costs 1.0.
    e.access(1)->setCurrentProcessingChannels(1);
    ASSERT_EQ(e.savePresetToBank("", 0, "two", -1), 0);
    // Goes behind the two tone modules, so program "three" differs only by a module without a
    // stereo cost.
    e.insert("tst_big");
    ASSERT_EQ(e.savePresetToBank("", 0, "three", -1), 1);
    CapturedLog log;
    ASSERT_TRUE(e.loadProgram(0));
    // (2.0 + 1.0) us per frame at 44100 Hz: 13.23 %.
    EXPECT_TRUE(log.contains("Estimated CPU load for this preset is 13.23 %"));
    // Closed first, so that the second log holds the records of the second load alone.
    log.close();
    CapturedLog second;
    ASSERT_TRUE(e.loadProgram(1));  // tst_big has no stereo figure
    EXPECT_FALSE(second.contains("Estimated CPU load"));
}

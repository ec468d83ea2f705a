// Bank and program writes that create nothing tell the user why, once, and log it.
#include <gtest/gtest.h>

#include <wx/filefn.h>

#include "BankBuilder.h"
#include "EngineRig.h"

using namespace presettest;

namespace {

// Times the log holds text; every box's text is logged as the box is asked for.
int occurrences(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(Unwritten, EachRefusedWriteNamesItsCause) {
    const struct {
        const char* name;
        bool banksFolder;
        void (*prepare)(Folder&);
        int (*write)(Engine<float, 0>&);
        const char* what;
        const char* why;
    } cases[] = {
        {"new bank, no folder", false, nullptr, [](Engine<float, 0>& e) { return e.newBank(); },
         "No new bank was created.", "does not exist, so no bank can be stored"},
        {"save, no folder", false, nullptr,
         [](Engine<float, 0>& e) { return e.savePresetToBank("", 0, "Crunch", -1); }, "The program was not saved.",
         "does not exist, so no bank can be stored"},
        {"save, no bank selected", true, nullptr,
         [](Engine<float, 0>& e) { return e.savePresetToBank("", -1, "Crunch", -1); }, "The program was not saved.",
         "No bank is selected."},
        {"save, bank file gone", true, nullptr,
         [](Engine<float, 0>& e) { return e.savePresetToBank("", 4, "Crunch", -1); }, "The program was not saved.",
         "Bank 4 does not exist."},
        {"save, bank full", true,
         [](Folder& f) {
             Bank full;
             for (int i = 0; i < 128; ++i) full.add(i, U"p", chunkBytes(4, 1));
             ASSERT_TRUE(vlxtest::writeBytes(f.bank(0), full.bytes()));
         },
         [](Engine<float, 0>& e) { return e.savePresetToBank("", 0, "Crunch", -1); }, "The program was not saved.",
         "The bank is full: it holds 128 programs."},
        {"new bank, every number taken", true,
         [](Folder& f) {
             for (int id = 0; id <= QWX_BANK_MAX_ID; ++id) ASSERT_TRUE(vlxtest::writeBytes(f.bank(id), {}));
         },
         [](Engine<float, 0>& e) { return e.newBank(); }, "No new bank was created.",
         "There is no free bank number: all 256 are taken."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig<float, 0> rig(c.banksFolder);
        if (c.prepare) c.prepare(rig.folder);
        rig.engine.getPresetManager()->buildCache();
        rig.engine.insert("tst_tone");
        CapturedLog log;
        EXPECT_EQ(c.write(rig.engine), -1);
        const std::string text = log.text();
        // Logged once as the error and once as the box's text.
        EXPECT_EQ(occurrences(text, c.why), 2) << text;
        EXPECT_NE(text.find(c.what), std::string::npos);
        EXPECT_EQ(text.find("factory bank"), std::string::npos);
    }
}

TEST(Unwritten, ADamagedBankIsToldOnceByTheStore) {
    Rig<float, 0> rig;
    Bank damaged;
    damaged.add(0, U"kept", chunkBytes(4, 1));
    std::vector<unsigned char> bytes = damaged.bytes();
    bytes.resize(bytes.size() + 600, 0x7f);  // a record whose size runs past the end
    ASSERT_TRUE(vlxtest::writeBytes(rig.folder.bank(0), bytes));
    Engine<float, 0>& e = rig.engine;
    e.getPresetManager()->buildCache();
    e.insert("tst_tone");
    CapturedLog log;
    EXPECT_EQ(e.savePresetToBank("", 0, "Crunch", -1), -1);
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, "is damaged: only its first 1 programs could be read"), 1) << text;
    EXPECT_EQ(occurrences(text, "The program was not saved. The bank is damaged."), 1) << text;
    EXPECT_EQ(vlxtest::readBytes(rig.folder.bank(0)), bytes);
}

TEST(Unwritten, WritesThatWorkSayNothing) {
    Rig<float, 0> rig;
    Engine<float, 0>& e = rig.engine;
    CapturedLog log;
    ASSERT_EQ(e.newBank(), 0);
    e.insert("tst_tone");
    EXPECT_EQ(e.savePresetToBank("Mine", 0, "Clean", -1), 0);
    EXPECT_TRUE(e.clearProgram(false));
    const std::string text = log.text();
    EXPECT_EQ(text.find("was not"), std::string::npos) << text;
    EXPECT_TRUE(wxFileExists(rig.folder.bank(0)));
}

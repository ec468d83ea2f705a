// A first start on a fresh installation: the folders the program writes into, the
// first bank's programs (each a sounding amp with its cabinet), and the engine's
// bank and program commands writing files that load back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <wx/filefn.h>

#include "InstalledData.h"
#include "Vorlance/VlxModuleIds.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/ChainAccess.h"
#include "tests/support/EngineRig.h"

namespace {

using Engine = vlxtest::ChainAccess<VlxNative_regular<float, 0>>;
using Rig = vlxtest::EngineRig<Engine, setuptest::InstalledFolders>;

std::vector<unsigned char> chunkOf(Engine& e) {
    char* data = nullptr;
    int size = 0;
    if (!e.getPreset(&data, &size)) return {};
    std::vector<unsigned char> out(data, data + size);
    delete[] data;
    return out;
}

// RMS in dBFS of the engine's output for a plucked guitar at pickup level, after
// the fade-ins; NaN when any sample is not finite.
double outputRmsDb(Engine& e) {
    const float rate = 48000;
    const std::vector<double> guitar = vlxmod::guitar(rate, 2.0);
    std::vector<float> left(guitar.begin(), guitar.end()), right = left;
    for (size_t at = 0; at < left.size(); at += 256) {
        float* io[2] = {left.data() + at, right.data() + at};
        e.processReplacing32bit(io, io, int(std::min<size_t>(256, left.size() - at)));
    }
    double sum = 0;
    const size_t from = left.size() / 4;
    for (size_t i = from; i < left.size(); ++i) {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return NAN;
        sum += 0.5 * (double(left[i]) * left[i] + double(right[i]) * right[i]);
    }
    return 10 * std::log10(sum / double(left.size() - from) + 1e-30);
}

}  // namespace

TEST(FirstRun, TheSetUpMakesTheFoldersTheProgramWritesInto) {
    setuptest::InstalledFolders f;
    ASSERT_EQ(f.status, 0);
    for (const char* folder : {"banks", "moduleparams", "skins", "impulses", "reverbs", "speakers"})
        EXPECT_TRUE(wxDirExists(f.dir.file(folder))) << folder;
    for (const char* file : {"banks/0.bank", "userguide.pdf", "utility_keys.txt"})
        EXPECT_TRUE(wxFileExists(f.dir.file(file))) << file;
    // Run again over a bank 0 of the user's own: the set-up leaves it alone.
    const std::vector<unsigned char> mine = {2, 0, 0, 0};
    ASSERT_TRUE(vlxtest::writeBytes(f.dir.file("banks/0.bank"), mine));
    ASSERT_EQ(setuptest::installData(f.dir.path(), f.home.path()), 0);
    EXPECT_EQ(vlxtest::readBytes(f.dir.file("banks/0.bank")), mine);
}

TEST(FirstRun, EveryProgramOfTheFirstBankIsASoundingAmpWithItsCabinet) {
    Rig rig;
    ASSERT_EQ(rig.folder.status, 0);
    Engine& e = rig.engine;
    e.setExternalSampleRate(48000);
    // The start-up chose the first bank and its first program.
    ASSERT_EQ(e.getCurrentlySelectedBank(), 0);
    EXPECT_EQ(e.getCurrentlySelectedPreset(), 0);

    std::set<std::string> amps;
    for (const MODULE_CORE_INFO& m : e.getAvailableCores())
        if (m.category == VLX_CATEGORY_AMPS && m.userSelectable) amps.insert(m.moduleId);
    std::set<std::string> covered, names;
    for (const CACHED_NAMES& program : e.getPresetManager()->getCachedPresetNames(0)) {
        SCOPED_TRACE(program.name.utf8_string());
        ASSERT_TRUE(e.loadProgram(program.id));
        const std::vector<std::string> chain = e.names();
        ASSERT_EQ(chain.size(), 2u);
        EXPECT_EQ(amps.count(chain[0]), 1u);
        EXPECT_EQ(chain[1], "convolver");
        covered.insert(chain[0]);
        EXPECT_TRUE(names.insert(program.name.utf8_string()).second) << "names differ";
        EXPECT_NE(program.name.utf8_string(), chain[0]);
        e.prepareProcessing();
        const double level = outputRmsDb(e);
        e.unprepareProcessing();
        ASSERT_TRUE(std::isfinite(level));
        EXPECT_GT(level, -30.0);
        EXPECT_LT(level, -8.0);
    }
    EXPECT_EQ(covered, amps);
}

TEST(FirstRun, BankAndProgramCommandsWriteFilesThatLoadBack) {
    std::vector<unsigned char> saved;
    std::string bankPath;
    {
        Rig rig;
        ASSERT_EQ(rig.folder.status, 0);
        Engine& e = rig.engine;
        // The chain the start-up loaded from the first bank stays through NEW.
        ASSERT_EQ(e.names().size(), 2u);
        ASSERT_EQ(e.newBank(), 1);
        bankPath = rig.folder.dir.file("banks/1.bank");
        ASSERT_TRUE(wxFileExists(bankPath));
        ASSERT_EQ(e.names().size(), 2u);
        e.setChainHeaderLevelDb(-3.5f, false, false);
        saved = chunkOf(e);
        ASSERT_FALSE(saved.empty());
        ASSERT_EQ(e.savePresetToBank("My sounds", 1, "Edge of breakup", -1), 0);

        // A fresh engine over the same folder finds the bank, its name and the chain.
        rig.engine.setNullPreset();
        vlxtest::RecordingWrapper wrapper;
        Engine fresh(&wrapper);
        fresh.postCtor(1, 0);
        EXPECT_EQ(fresh.getCurrentlySelectedBank(), 1);
        EXPECT_EQ(fresh.getProgramName(), "Edge of breakup");
        bool named = false;
        for (const CACHED_NAMES& b : fresh.getPresetManager()->getCachedBankNames())
            named |= b.id == 1 && b.name == "My sounds";
        EXPECT_TRUE(named);
        EXPECT_EQ(chunkOf(fresh), saved);
        EXPECT_FLOAT_EQ(float(fresh.getChainHeaderLevelDb(false)), -3.5f);
    }
}

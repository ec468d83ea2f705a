// A first start on a fresh installation: the folders the program writes into, the
// first bank's programs (each a sounding amp with its cabinet), and the engine's
// bank and program commands writing files that load back.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "InstalledData.h"
#include "Vorlance/VlxModuleIds.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "tests/support/ChainAccess.h"
#include "tests/support/EngineRig.h"
#include "tools/bankgen/bankSignals.h"

namespace {

namespace fs = std::filesystem;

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

// The engine's output for input, rendered from the program's start as a host
// does after choosing it.
bankgen::Level programLevel(Engine& e, int program, const std::vector<float>& input) {
    if (!e.loadProgram(program)) return {0, 0, false};
    e.prepareProcessing();
    const bankgen::Level level = bankgen::measure(e, input);
    e.unprepareProcessing();
    return level;
}

// Where an installed file comes from.
std::string sourceOf(const std::string& name) {
    const std::string source = VLX_SOURCE_DIR, build = VLX_BUILD_DIR;
    for (const char* folder : {"impulses/", "reverbs/", "speakers/"})
        if (name.rfind(folder, 0) == 0) return source + "/data/" + name;
    if (name.rfind("skins/", 0) == 0) return source + "/" + name;
    if (name == "utility_keys.txt") return source + "/data/keys/" + name;
    if (name == "banks/0.bank") return build + "/data/banks/0.bank";
    if (name == "userguide.pdf") return build + "/docs/userguide.pdf";
    return {};
}

// Checks that every file in the folder is a whole copy of its source; the number
// of files. A hidden entry is a failure, unless staging folders (which another
// run may still write into) are passed by.
size_t checkWhole(const std::string& folder, bool passStaging = false) {
    size_t files = 0;
    if (!fs::is_directory(folder)) {
        ADD_FAILURE() << "no folder " << folder;
        return files;
    }
    for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->path().filename().string()[0] == '.') {
            if (passStaging && entry->is_directory()) {
                entry.disable_recursion_pending();
                continue;
            }
            ADD_FAILURE() << "left behind: " << entry->path();
        }
        if (!entry->is_regular_file()) continue;
        const std::string name = fs::relative(entry->path(), folder).string();
        const std::string from = sourceOf(name);
        if (from.empty()) {
            ADD_FAILURE() << "left behind: " << name;
            continue;
        }
        const std::vector<unsigned char> bytes = vlxtest::readBytes(entry->path().string());
        const std::vector<unsigned char> whole = vlxtest::readBytes(from);
        EXPECT_TRUE(bytes == whole) << name << ": " << bytes.size() << " of " << whole.size() << " bytes";
        ++files;
    }
    return files;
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
    const std::string bank = f.dir.file("banks/0.bank");
    const std::vector<unsigned char> mine = {2, 0, 0, 0};
    ASSERT_TRUE(vlxtest::writeBytes(bank, mine));
    ASSERT_EQ(setuptest::installData(f.dir.path(), f.home.path()), 0);
    EXPECT_EQ(vlxtest::readBytes(bank), mine);
    // A link of the user's stays a link, even one that points nowhere.
    const std::string target = f.dir.file("elsewhere/0.bank");
    ASSERT_EQ(std::remove(bank.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), bank.c_str()), 0);
    ASSERT_EQ(setuptest::installData(f.dir.path(), f.home.path()), 0);
    std::error_code error;
    EXPECT_TRUE(fs::is_symlink(bank, error));
    EXPECT_EQ(fs::read_symlink(bank, error), target);
    EXPECT_FALSE(fs::exists(target, error));
}

// On a full disk the set-up fails, and every file it leaves is whole: a copy of
// its source, not the start of one. A file size limit fails the writes as a
// full disk does, part of the way through the larger files.
TEST(FirstRun, ASetUpThatFailsLeavesEveryFileWholeOrAbsent) {
    const std::string source = VLX_SOURCE_DIR;
    auto failsOnAFullDisk = [](const std::string& folder, const std::string& home) {
        return vlxtest::underFileSizeLimit(100000, [&] { return setuptest::installData(folder, home) != 0; });
    };
    // The largest skin file does not fit.
    ASSERT_GT(fs::file_size(source + "/skins/Vorlance.xrc"), 100000u);

    // A first set-up: what it had written before the disk filled is whole, the
    // rest is absent.
    vlxtest::TempDir home(false), fresh(false);
    ASSERT_TRUE(failsOnAFullDisk(fresh.path(), home.path()));
    EXPECT_FALSE(fs::exists(fresh.file("skins/Vorlance.xrc")));
    EXPECT_GE(checkWhole(fresh.path()), 1u);

    // Over a complete installation: every file stays as it was.
    setuptest::InstalledFolders done;
    ASSERT_EQ(done.status, 0);
    const size_t installed = checkWhole(done.dir.path());
    ASSERT_TRUE(failsOnAFullDisk(done.dir.path(), done.home.path()));
    EXPECT_EQ(checkWhole(done.dir.path()), installed);
}

// A set-up stopped part of the way leaves no staging folder: stopped by TERM it
// removes its own once the copy under way has ended, and a run removes what
// one killed earlier (SIGKILL runs no trap) left behind.
TEST(FirstRun, AStoppedSetUpLeavesNoStagingFolder) {
    const auto staged = [](const std::string& folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().filename().string().rfind(".install-", 0) == 0) found.push_back(entry.path().string());
        return found;
    };
    setuptest::InstalledFolders f;
    ASSERT_EQ(f.status, 0);
    const std::vector<unsigned char> layout = vlxtest::readBytes(f.dir.file("skins/Vorlance.xrc"));
    for (const char* left : {"skins/.install-4711/Vorlance.xrc", "impulses/.install-Ab12Cd/staged.ewav"}) {
        ASSERT_TRUE(wxFileName::Mkdir(wxFileName(f.dir.file(left)).GetPath(), 0755, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(vlxtest::writeText(f.dir.file(left), "half"));
    }
    ASSERT_EQ(setuptest::installData(f.dir.path(), f.home.path()), 0);
    EXPECT_EQ(staged(f.dir.path()), std::vector<std::string>());
    EXPECT_EQ(vlxtest::readBytes(f.dir.file("skins/Vorlance.xrc")), layout);

    // Stopped while the skin's files are being copied.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        vlxtest::TempDir home(false), dir(false);
        const std::string command =
            "dest=" + setuptest::quoted(dir.path()) + "; HOME=" + setuptest::quoted(home.path()) +
            " BUILD_DIR=" + setuptest::quoted(VLX_BUILD_DIR) + " " +
            setuptest::quoted(std::string(VLX_SOURCE_DIR) + "/scripts/install-data.sh") +
            " \"$dest\" >/dev/null 2>&1 & pid=$!; i=0; while [ $i -lt 3000 ]; do "
            "set -- \"$dest\"/skins/.install-*/*; [ $# -ge 20 ] && break; i=$((i + 1)); sleep 0.002; done; "
            "kill -TERM $pid; wait $pid";
        EXPECT_EQ(vlxtest::run(command), 128 + SIGTERM);
        EXPECT_EQ(staged(dir.path()), std::vector<std::string>());
    }
}

// Every file is installed by a run started straight after one that was killed
// (SIGKILL runs no trap, and its copy goes on writing into its staging folder),
// and into a relative folder taken from where the set-up was called; so is the
// plug-in by its own set-up, its data going into the shared folder.
TEST(FirstRun, EveryFileIsInstalledAfterAKilledRunAndIntoARelativeFolder) {
    setuptest::InstalledFolders reference;
    ASSERT_EQ(reference.status, 0);
    const size_t all = checkWhole(reference.dir.path());
    ASSERT_GT(all, 100u);
    // The orphaned copy of a killed run is reaped here, so that the case can wait for it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Case {
        const char* name;
        int (*install)(const std::string& root, const std::string& home);  // data into root/mydata
        const char* plugin;  // the folder the plug-in goes into, under root
    };
    const Case cases[] = {
        {"killed at 0.05 s, then run again at once",
         [](const std::string& root, const std::string& home) {
             const std::string folder = root + "/mydata", command = setuptest::installCommand(folder, home);
             const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
             posix_spawnattr_t attr;
             posix_spawnattr_init(&attr);
             posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
             pid_t killed = 0;
             const int spawned = posix_spawn(&killed, argv[0], nullptr, &attr, const_cast<char**>(argv), environ);
             posix_spawnattr_destroy(&attr);
             if (spawned != 0) return -1;
             usleep(50000);
             kill(killed, SIGKILL);
             int status = 0;
             waitpid(killed, &status, 0);
             const int again = setuptest::installData(folder, home);
             // The killed run's copy ends by itself; then nothing writes into the folder.
             while (waitpid(-killed, &status, 0) > 0) {
             }
             return again;
         },
         nullptr},
        {"a relative folder",
         [](const std::string& root, const std::string& home) { return setuptest::installData("mydata", home, root); },
         nullptr},
#ifdef VLX_VST_DIR
        {"the plug-in into a relative folder",
         [](const std::string& root, const std::string& home) {
             return setuptest::installVst("relvst", home, root + "/mydata", root);
         },
         "relvst"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vlxtest::TempDir home(false), root(false);
        EXPECT_EQ(c.install(root.path(), home.path()), 0);
        EXPECT_EQ(checkWhole(root.file("mydata"), true), all);
        if (!c.plugin) continue;
        std::set<std::string> installed;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root.file(c.plugin), error)) {
            const std::string name = entry.path().filename().string();
            installed.insert(name);
            EXPECT_TRUE(vlxtest::readBytes(entry.path().string()) ==
                        vlxtest::readBytes(std::string(VLX_VST_DIR) + "/" + name))
                << name;
        }
        EXPECT_EQ(installed, (std::set<std::string>{"Vorlance.so", "Vorlance.so.core", "qwxVSTscan"}));
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    for (const char* folder : {"mydata", "relvst"})
        EXPECT_FALSE(fs::exists(std::string(VLX_SOURCE_DIR) + "/" + folder)) << folder;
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
        const bankgen::Level level = programLevel(e, program.id, bankgen::guitar(2 * bankgen::kRate));
        ASSERT_TRUE(level.finite);
        EXPECT_GT(level.rmsDb, -30.0);
        EXPECT_LT(level.rmsDb, -8.0);
    }
    EXPECT_EQ(covered, amps);
}

// Notes that peak at -6 dBFS leave every program at least 1 dB of headroom, as
// the plug-in renders them (48 kHz, no output limiter), and the programs sound
// about as loud as each other: their RMS for the picked notes, on whose bright
// attack the loudest peaks come, within 10 dB, and none turned down out of use.
TEST(FirstRun, TheFirstBanksProgramsKeepHeadroomAndACommonLoudness) {
    Rig rig;
    ASSERT_EQ(rig.folder.status, 0);
    Engine& e = rig.engine;
    e.setExternalSampleRate(48000);
    ASSERT_FALSE(e.isLimiterEnabled());
    const int frames = 3 * bankgen::kRate;
    const struct {
        const char* name;
        std::vector<float> notes;
    } inputs[] = {{"picked notes", bankgen::atPeak(bankgen::pickedNotes(frames), -6)},
                  {"soft plucks", bankgen::atPeak(bankgen::guitar(frames), -6)}};
    double loudest = -300, quietest = 300;
    for (const CACHED_NAMES& program : e.getPresetManager()->getCachedPresetNames(0)) {
        SCOPED_TRACE(program.name.utf8_string());
        for (const auto& input : inputs) {
            const bankgen::Level level = programLevel(e, program.id, input.notes);
            ASSERT_TRUE(level.finite) << input.name;
            EXPECT_LE(level.peakDb, -1.0) << input.name;
            if (&input != &inputs[0]) continue;
            loudest = std::max(loudest, level.rmsDb);
            quietest = std::min(quietest, level.rmsDb);
        }
    }
    EXPECT_LE(loudest - quietest, 10.0);
    EXPECT_GT(quietest, -30.0);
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

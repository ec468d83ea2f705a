// Loading, naming, the host callback, processing, MIDI and state, shown with our
// own test plug-ins and the recorder's log of what the host sent them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

#include "TestPlugs.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxVSThost/qwxVSThost.h"
#include "tests/support/AllocGuard.h"
#include "tests/support/ElfCut.h"
#include "tests/support/LogCapture.h"

using namespace vsthosttest;

namespace {

// Drops the lines that begin with the prefix and keeps the rest in order. A line shorter than the
// prefix compares unequal and stays.
std::vector<std::string> without(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.compare(0, prefix.size(), prefix) != 0) out.push_back(l);
    return out;
}

// One block of frames on count channels through the host; answers the channels.
std::vector<std::vector<float>> block(qwxVSThost& host, std::vector<std::vector<float>> ch, float rate = 48000,
                                      int32_t* answer = nullptr) {
    // The channels arrive by value, so these pointers lead into the function's own copy and the
    // caller's samples stay as they were. The host writes its output over that copy, which is then
    // returned. There must be at least one channel, and none may be shorter than the first, whose
    // length is taken as the frame count.
    std::vector<float*> ptrs;
    for (auto& c : ch) ptrs.push_back(c.data());
    const int32_t got = host.processReplacing(ptrs.data(), static_cast<int32_t>(ch[0].size()),
                                              static_cast<int32_t>(ch.size()), rate);
    if (answer) *answer = got;
    return ch;
}

}  // namespace

TEST(VstHostLoad, EntryNamesAndWhatCountsAsAnEffect) {
    struct Case {
        const char* plugName;
        bool loads;
        int32_t id;
        bool midi;
    } cases[] = {
        {"gain", true, kPlugId, false},       // canDo answer -1
        {"noname", true, kPlugId, false},     // canDo answer 0
        {"recorder", true, kPlugId, true},    // canDo answer 1
        {"macho", true, kPlugId, false},
        {"both", true, kPlugId, false},       // VSTPluginMain wins over main_macho
        {"mainonly", true, kPlugId, false},
        {"noentry", false, 0, false},
        {"nulleffect", false, 0, false},
        {"badmagic", false, 0, false},
        {"missing", false, 0, false},
    };
    // Each case gets a new host, so nothing from an earlier load can colour the next answer. A
    // refused plug-in must read exactly like an empty host: not loaded, id 0, no MIDI.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugName);
        qwxVSThost host;
        EXPECT_EQ(c.loads, host.loadPlugin(plug(c.plugName)));
        EXPECT_EQ(c.loads, host.isPluginLoaded());
        EXPECT_EQ(c.id, host.getVSTIdOfLoadedPlugin());
        EXPECT_EQ(c.midi, host.getAcceptsMidi());
        if (c.loads) {
            // The effect carries its host's address in resvd1. The callback is a plain function
            // that is handed an effect and no host, so this field is its way back to the object.
            EXPECT_EQ(reinterpret_cast<VstIntPtr>(&host), host.getEffect()->resvd1);
        } else {
            // A file that opened but gave no usable effect must not leave its library handle
            // behind in the host.
            EXPECT_EQ(nullptr, host.bundle);
        }
    }
}

// List entries that dlopen must never see: a FIFO (its open would wait for a
// writer for good), a link to one, and a cut copy of a plug-in (dlopen would
// fault on its pages past the end). Each is refused as a missing file is:
// false, the reason in the log, no box; the probe finds no entry. Each case in
// a child that an alarm ends, so that a hang or a fault fails.
TEST(VstHostLoad, ListEntriesThatAreNoWholePlainFileAreRefusedLikeMissingOnes) {
    vlxtest::TempDir dir;
    struct Shared {
        explicit Shared(const std::string& path) { g_sharedDirectory = wxString::FromUTF8(path.c_str()); }
        ~Shared() { g_sharedDirectory = before; }
        // Member initialisers run before the constructor's body, wherever they stand in the
        // struct. So this holds the old folder by the time the body overwrites the global, and the
        // destructor can put it back even when an ASSERT leaves the test early.
        wxString before = g_sharedDirectory;
    } shared(dir.path());
    const std::vector<unsigned char> bytes = vlxtest::readBytes(plugBytes("gain"));
    const size_t cut = vlxtest::cutInsideLoadedSegments(bytes);
    // More than 4096 bytes have to remain, so that the ELF header at the start survives and the
    // copy still looks like a library.
    ASSERT_GT(cut, 4096u);
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("whole.so"), bytes));
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("cut.so"), {bytes.begin(), bytes.begin() + long(cut)}));
    ASSERT_EQ(0, mkfifo(dir.file("fifo.so").c_str(), 0600));
    ASSERT_EQ(0, symlink(dir.file("fifo.so").c_str(), dir.file("link.so").c_str()));
    const char* names[] = {"whole.so", "missing.so", "fifo.so", "link.so", "cut.so"};
    std::string list;
    // Writes one list entry per file, with ids from 100 up. For i = 2 the lines are 2_id = 102,
    // 2_name = Listed, 2_path ending in fifo.so and 2_enabled = yes. The loads below go by id, so
    // the path they try comes from this list.
    for (int i = 0; i < 5; ++i)
        list += std::to_string(i) + "_id = " + std::to_string(100 + i) + "\n" + std::to_string(i) +
                "_name = Listed\n" + std::to_string(i) + "_path = " + dir.file(names[i]) + "\n" +
                std::to_string(i) + "_enabled = yes\n";
    ASSERT_TRUE(vlxtest::writeText(dir.file("vst_plugins.ini"), list + "Version = 2\n"));
    for (int i = 0; i < 5; ++i) {
        const std::string path = dir.file(names[i]);
        SCOPED_TRACE(path);
        // Just the whole copy may load. It shows that the list and its paths work, without which
        // the four refusals would prove nothing.
        const bool loads = i == 0;
        // The child's answer names the step that failed: 1 for the load result, 2 for a message
        // box, 3 for a missing reason in the log, 4 for the probe. The log is cleared inside the
        // child, so a line from an earlier case cannot satisfy step 3.
        EXPECT_EQ(0, vlxtest::inChildWithin(20, [&] {
            vlxtest::clearLog();
            qwxVSThost host;
            if (host.loadPlugin(100 + i, "Listed", nullptr) != loads) return 1;
            if (vlxtest::messageCount() != 0) return 2;
            if (!loads && !vlxtest::logged("Could not load " + path + ": ")) return 3;
            uint32_t id = 0;
            wxString name;
            const int probed = qwxVSTProbeInProcess(wxString::FromUTF8(path.c_str()), id, name);
            return probed == (loads ? QWX_VSTSCAN_FOUND : QWX_VSTSCAN_NO_ENTRY) ? 0 : 4;
        }));
    }
}

// A list entry without a slash names a file in the current folder: that file
// is the one checked and the one opened, never one found on the library path
// (a cut copy there would fault inside dlopen). Shown through the scan helper,
// a process of its own started with that path, under an alarm.
TEST(VstHostLoad, ABareNameIsTheCurrentFoldersFileNeverOneOnTheLibraryPath) {
    vlxtest::TempDir here, libraryPath;
    const std::vector<unsigned char> bytes = vlxtest::readBytes(plugBytes("gain"));
    const size_t cut = vlxtest::cutInsideLoadedSegments(bytes);
    ASSERT_GT(cut, 4096u);
    const std::string helper = qwxVSThost::scannerPath().utf8_string();
    const struct {
        const char* what;
        bool wholeHere;
        bool cutOnPath;  // else a whole copy
        int answer;
    } cases[] = {
        {"whole here, cut on the path", true, true, QWX_VSTSCAN_FOUND},
        {"none here, whole on the path", false, false, QWX_VSTSCAN_NO_ENTRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves a whole gain.so here. Without this removal the second case would
        // find it and answer that a plug-in was found.
        std::remove(here.file("gain.so").c_str());
        if (c.wholeHere) {
            ASSERT_TRUE(vlxtest::writeBytes(here.file("gain.so"), bytes));
        }
        // The library path gets the copy that would give a wrong result if it were used. In the
        // first case a cut copy would fault, and in the second a whole one would be found where no
        // entry is expected.
        ASSERT_TRUE(vlxtest::writeBytes(libraryPath.file("gain.so"),
                                        c.cutOnPath ? std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(cut))
                                                    : bytes));
        EXPECT_EQ(c.answer, vlxtest::inChildWithin(20, [&] {
            // Folder and variable are changed in the child, so the test process keeps its own. The
            // variable has to be set before execl, because the dynamic loader reads it when a
            // program starts.
            if (chdir(here.path().c_str()) != 0 || setenv("LD_LIBRARY_PATH", libraryPath.path().c_str(), 1) != 0)
                return 100;
            if (!std::freopen("/dev/null", "w", stdout)) return 101;  // the helper's answer
            // execl returns only when it fails, so 102 means the helper never started. Otherwise
            // the child's exit code is the helper's own.
            execl(helper.c_str(), helper.c_str(), "gain.so", static_cast<char*>(nullptr));
            return 102;
        }));
    }
}

TEST(VstHostLoad, EmptyPathUnloadsTheLoadedPlugin) {
    Recording rec;
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("recorder")));
    // The plug-in is switched on by its first block, not by loading. This block is needed for the
    // unload to have a "mains 0" to send before "close".
    block(host, {std::vector<float>(32, 0.0f)});
    rec.clear();
    EXPECT_FALSE(host.loadPlugin(wxString()));
    EXPECT_FALSE(host.isPluginLoaded());
    EXPECT_TRUE(host.getPluginName().empty());
    EXPECT_EQ((std::vector<std::string>{"mains 0", "close"}), rec.lines());
}

TEST(VstHostLoad, NamesFromProductEffectOrFileAlikeInHostAndProbe) {
    struct Case {
        const char* plugName;
        std::string name;
    } cases[] = {
        {"gain", "Test Gain"},
        {"effectonly", "Only Effect"},
        {"noname", "noname"},
        {"unterminated", std::string(255, 'U')},
        {"lfname", "Bad0_path = /etcid=7"},
    };
    // Host and probe are held to one expected text, so they cannot drift apart. The cases cover a
    // product name, an effect name, the file's name as the last resort, and a text that stops at
    // 255 characters. The lfname text would read as a path key of the list and an id line of the
    // scan answer if it were broken into lines; joined in one line it stays a name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugName);
        qwxVSThost host;
        ASSERT_TRUE(host.loadPlugin(plug(c.plugName)));
        EXPECT_EQ(c.name, host.getPluginName().utf8_string());
        uint32_t id = 1;
        wxString name;
        EXPECT_EQ(QWX_VSTSCAN_FOUND, qwxVSTProbeInProcess(plug(c.plugName), id, name));
        EXPECT_EQ(c.name, name.utf8_string());
        EXPECT_EQ(static_cast<uint32_t>(kPlugId), id);
    }
}

TEST(VstHostLoad, ProbeAnswersForFilesThatAreNoPlugin) {
    struct Case {
        wxString path;
        int code;
        uint32_t id;
    } cases[] = {
        {plug("noentry"), QWX_VSTSCAN_NO_ENTRY, 0xFFFFFFFEu},
        {wxString(VLX_VSTPLUG_DIR), QWX_VSTSCAN_NO_ENTRY, 0xFFFFFFFEu},  // a folder
        {plug("nulleffect"), QWX_VSTSCAN_NO_EFFECT, 0},
        {plug("badmagic"), QWX_VSTSCAN_NO_EFFECT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.utf8_string());
        // Both results start with values no case expects, so the checks show that a failing probe
        // overwrites them. A file without an entry gives 0xFFFFFFFE, while an entry without a
        // usable effect gives 0, and the name is emptied in both.
        uint32_t id = 1;
        wxString name = "x";
        EXPECT_EQ(c.code, qwxVSTProbeInProcess(c.path, id, name));
        EXPECT_EQ(c.id, id);
        EXPECT_TRUE(name.empty());
    }
}

// ---- host callback ---------------------------------------------------------------

TEST(VstHostCallback, AnswersOverTheOpcodeRange) {
    for (VstInt32 op = 0; op <= 40; ++op) {
        SCOPED_TRACE(op);
        char buf[256];
        std::memset(buf, 0, sizeof buf);
        VstIntPtr want = 0;
        std::string text;
        switch (op) {
            case audioMasterVersion: want = 2400; break;
            case audioMasterGetVendorString: want = 1; text = "Trelkon"; break;
            case audioMasterGetProductString: want = 1; text = "qwxVSThost"; break;
            case audioMasterGetVendorVersion: want = 2; break;
            default: break;
        }
        // For this opcode the buffer is input, not output, so it needs a capability text before
        // the call. The comma keeps both assignments under the one condition.
        if (op == audioMasterCanDo) std::strcpy(buf, "sizeWindow"), want = 1;
        vlxtest::clearLog();
        EXPECT_EQ(want, HostCallback(nullptr, op, 0, 0, buf, 0.0f));
        if (!text.empty()) {
            EXPECT_EQ(text, std::string(buf));
        }
        // These opcodes are handled without a log line, even where the answer is 0. Any other one
        // in the range answers 0 and logs exactly one line: opcode 5 is logged, opcode 6 is not.
        const bool answered = op == 0 || op == 3 || op == 6 || op == 7 || op == 10 || op == 14 || op == 16 ||
                               op == 23 || op == 1 || op == 32 || op == 33 || op == 34 || op == 37;
        EXPECT_EQ(answered ? 0 : 1, vlxtest::loggedCount("HostCallback: Unhandled opcode = " + std::to_string(op)));
    }
    // Null buffers, and a record that is not an effect.
    EXPECT_EQ(0, HostCallback(nullptr, audioMasterGetVendorString, 0, 0, nullptr, 0.0f));
    EXPECT_EQ(0, HostCallback(nullptr, audioMasterGetProductString, 0, 0, nullptr, 0.0f));
    // The effect is zeroed and given a wrong magic number. It gets 0 even for the version, which a
    // null effect is told, so the magic is checked before the opcode is answered.
    AEffect foreign;
    std::memset(&foreign, 0, sizeof foreign);
    foreign.magic = 0x11223344;
    EXPECT_EQ(0, HostCallback(&foreign, audioMasterVersion, 0, 0, nullptr, 0.0f));
}

TEST(VstHostCallback, CapabilitiesAreExactTexts) {
    struct Case {
        const char* text;
        VstIntPtr answer;
    } cases[] = {{"sendVstEvents", 1},  {"sendVstMidiEvents", 1}, {"supplyIdle", 1}, {"sizeWindow", 1},
                 {"sendVstMidiEventFlagIsRealtime", 1}, {"receiveVstTimeInfo", 0}, {"SizeWindow", 0},
                 {"sizeWindowX", 0},    {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, HostCallback(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(c.text), 0.0f)) << c.text;
    // A null text answers 0 like an unknown capability, but it also leaves one line in the log.
    vlxtest::clearLog();
    EXPECT_EQ(0, HostCallback(nullptr, audioMasterCanDo, 0, 0, nullptr, 0.0f));
    EXPECT_EQ(1, vlxtest::loggedCount("Plug-in sent NULL pointer as string"));
}

TEST(VstHostCallback, TimeCountsFramesAtAFixedTransport) {
    Recording rec;
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("timer")));
    // During effOpen the plug-in has no host object yet.
    EXPECT_EQ(1, rec.count("time open none"));

    // Before the first block there is no rate: position-derived times are not claimed.
    const VstTimeInfo* t = reinterpret_cast<const VstTimeInfo*>(
        HostCallback(host.getEffect(), audioMasterGetTime, 0, 0, nullptr, 0.0f));
    ASSERT_NE(nullptr, t);
    // These flags lack the two bits 0x0300 that the 2702 further down has. They are set once a
    // rate is known and nanoseconds and quarter notes can be worked out from it.
    EXPECT_EQ(0x2402, t->flags);
    EXPECT_EQ(0.0, t->nanoSeconds);
    EXPECT_EQ(0.0, t->ppqPos);
    EXPECT_EQ(120.0, t->tempo);

    // A block is told the position of its first frame, and the count moves on after it. The 101st
    // block therefore sees 100 * 441 = 44100. At 120 beats a minute one second is 120 / 60 = 2
    // quarter notes.
    for (int i = 0; i < 101; ++i) block(host, {std::vector<float>(441, 0.0f), std::vector<float>(441, 0.0f)}, 44100);
    // The 101st block asks at 44100 frames: one second, two quarter notes.
    std::string last;
    // The plug-in logs a time line for each block, so the loop keeps the last match. The 10 is the
    // length of "time block".
    for (const std::string& l : rec.lines())
        if (l.compare(0, 10, "time block") == 0) last = l;
    EXPECT_EQ("time block flags=2702 pos=44100 rate=44100 nanos=1e+09 ppq=2 tempo=120 sig=4/4", last);
}

// ---- processing ------------------------------------------------------------------

TEST(VstHostProcess, SwitchingAndReconfigurationSequence) {
    Recording rec;
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("recorder")));
    rec.clear();
    const std::vector<float> z64(64, 0.0f), z32(32, 0.0f);
    block(host, {z64, z64});
    // Rate and block size are sent while the plug-in is still off, and switching on comes after
    // them, directly before the first process call.
    EXPECT_EQ((std::vector<std::string>{"rate 48000", "block 64", "mains 1", "process frames=64"}), rec.lines());
    rec.clear();
    block(host, {z64, z64});
    EXPECT_EQ((std::vector<std::string>{"process frames=64"}), rec.lines());
    rec.clear();
    block(host, {z32, z32});
    // A new block size alone switches the plug-in off, sends both settings again, though the rate
    // is unchanged, and switches it back on. The order matters, since settings must not change
    // while it is running.
    EXPECT_EQ((std::vector<std::string>{"mains 0", "rate 48000", "block 32", "mains 1", "process frames=32"}),
              rec.lines());
    rec.clear();
    block(host, {z32});  // channel count alone
    block(host, {z32}, 44100);  // rate alone
    // NaN compares unequal even to itself, so the second NaN block reconfigures as well. With the
    // channel change and the rate change that makes four.
    block(host, {z32}, std::numeric_limits<float>::quiet_NaN());  // NaN always differs
    block(host, {z32}, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(4, rec.count("mains 0"));
    EXPECT_EQ(4, rec.count("rate "));
    rec.clear();
    host.unloadPlugin();
    EXPECT_EQ((std::vector<std::string>{"mains 0", "close"}), rec.lines());
}

TEST(VstHostProcess, ChannelsMapThroughScratch) {
    const std::vector<float> L = {1, 2, 3, 4}, R = {10, 20, 30, 40};
    struct Case {
        const char* plugName;
        std::vector<std::vector<float>> in;
        std::vector<std::vector<float>> out;
    } cases[] = {
        // Three in, three out: a mono block feeds inputs 0 and 1, input 2 is silent;
        // outputs past the block's channels are dropped.
        {"mixer", {L}, {{2, 4, 6, 8}}},
        // Stereo: the second output is computed after the first was written, from the
        // inputs as they were.
        {"mixer", {L, R}, {{11, 22, 33, 44}, {-9, -18, -27, -36}}},
        // One in, two out: the second output of a mono block lands in scratch.
        {"splitter", {L}, {L}},
        {"splitter", {L, R}, {L, {-1, -2, -3, -4}}},
        // Two in, two out at gain 1: mono expansion.
        {"gain", {L}, {L}},
        // A third channel is never handed over.
        {"gain", {L, R, {7, 7, 7, 7}}, {L, R, {7, 7, 7, 7}}},
    };
    // The mixer's stereo case shows why inputs need copies. Its first output is 1 + 10 = 11 and
    // lands in the first channel, and its second is 1 - 10 = -9. Reading the overwritten channel
    // would give 11 - 10 = 1 instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plugName) + " " + std::to_string(c.in.size()));
        qwxVSThost host;
        ASSERT_TRUE(host.loadPlugin(plug(c.plugName)));
        int32_t answer = 0;
        EXPECT_EQ(c.out, block(host, c.in, 48000, &answer));
        EXPECT_EQ(4, answer);
    }
}

TEST(VstHostProcess, AnswersAndLeftAloneBlocks) {
    qwxVSThost empty;
    int32_t answer = -1;
    // With nothing loaded the samples come back untouched and the answer is 0. It starts at -1 so
    // that a value left unwritten would show.
    EXPECT_EQ((std::vector<std::vector<float>>{{1, 2}}), block(empty, {{1, 2}}, 48000, &answer));
    EXPECT_EQ(0, answer);

    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("noproc")));
    vlxtest::clearLog();
    EXPECT_EQ((std::vector<std::vector<float>>{{1, 2}}), block(host, {{1, 2}}, 48000, &answer));
    // A plug-in that cannot process still answers the full frame count and leaves the samples
    // alone. The second block below shows that the log mentions it once, not per block.
    EXPECT_EQ(2, answer);
    block(host, {{1, 2}});
    EXPECT_EQ(1, vlxtest::loggedCount("has no processReplacing"));
}

TEST(VstHostProcess, SteadyBlocksAndQueueingAllocateNothing) {
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("recorder")));
    std::vector<float> a(256, 0.25f), b(256, 0.5f);
    float* ch[2] = {a.data(), b.data()};
    // This first block configures the plug-in, and that work may allocate. It stays outside the
    // guard, which covers steady blocks of the same shape.
    host.processReplacing(ch, 256, 2, 48000);
    wxLog::EnableLogging(false);
    long allocations = 0;
    {
        vlxtest::AllocGuard guard;
        for (int i = 0; i < 8; ++i) {
            host.processMidiMessage(0x90, 60, 100);
            host.processMidiMessage(0x80, 60, 0);
            host.processReplacing(ch, 256, 2, 48000);
        }
        // The count is read while the guard is alive and checked after its scope, so that nothing
        // the check itself allocates is counted.
        allocations = guard.allocations();
    }
    wxLog::EnableLogging(true);
    EXPECT_EQ(0, allocations);
}

// ---- MIDI ------------------------------------------------------------------------

TEST(VstHostMidi, QueuedMessagesArriveOneByOneBeforeTheBlock) {
    Recording rec;
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("recorder")));
    // Gets the configuration calls out of the way, so that the log cleared next holds just the
    // MIDI and the block that follows it.
    block(host, {std::vector<float>(16, 0.0f)});
    rec.clear();
    host.processMidiMessage(0x90, 0x3c, 0x64);
    host.processMidiMessage(0xb0, 0x07, 0x7f);
    host.processMidiMessage(0x80, 0x3c, 0x00);
    block(host, {std::vector<float>(16, 0.0f)});
    EXPECT_EQ((std::vector<std::string>{
                  "midi n=1 type=1 size=24 flags=1 delta=0 data=90 3c 64 00",
                  "midi n=1 type=1 size=24 flags=1 delta=0 data=b0 07 7f 00",
                  "midi n=1 type=1 size=24 flags=1 delta=0 data=80 3c 00 00",
                  "process frames=16",
              }),
              rec.lines());
    rec.clear();
    block(host, {std::vector<float>(16, 0.0f)});
    // Delivery empties the queue: a second block must not send the same messages again.
    EXPECT_EQ(0, rec.count("midi"));
}

TEST(VstHostMidi, DroppedWhenNotAcceptedAndWhenTheQueueIsFull) {
    Recording rec;
    {
        qwxVSThost none;
        none.processMidiMessage(0x90, 1, 1);  // nothing loaded
        qwxVSThost host;
        ASSERT_TRUE(host.loadPlugin(plug("gain")));  // answers -1 to MIDI
        host.processMidiMessage(0x90, 1, 1);
        block(host, {std::vector<float>(8, 0.0f)});
        block(host, {std::vector<float>(8, 0.0f)});
        EXPECT_EQ(0, rec.count("midi"));
    }
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("recorder")));
    // No block runs in between, so nothing drains the queue and the 76 messages above its size are
    // dropped and counted. The mask keeps the note within seven bits.
    for (int i = 0; i < QWX_VST_MIDI_QUEUE + 76; ++i) host.processMidiMessage(0x90, static_cast<uint8_t>(i & 0x7f), 1);
    EXPECT_EQ(76, host.midiDropped());
    rec.clear();
    block(host, {std::vector<float>(8, 0.0f)});
    const std::vector<std::string> midi = without(without(rec.lines(), "rate"), "block");
    // This stops the test on a short log, because the index below counts back from the end and
    // would wrap round on an empty one.
    ASSERT_EQ(static_cast<size_t>(QWX_VST_MIDI_QUEUE) + 2, midi.size());  // + mains 1 and the block
    // The oldest are kept: the last one delivered is message 1023.
    char last[80];
    // The note is 1023 & 0x7f = 127, printed as 7f. If the oldest had been dropped instead, the
    // last would be message 1099, whose note is 4b. It is the line before the final one, which is
    // the process call.
    std::snprintf(last, sizeof last, "midi n=1 type=1 size=24 flags=1 delta=0 data=90 %02x 01 00", 1023 & 0x7f);
    EXPECT_EQ(last, midi[midi.size() - 2]);
}

// ---- parameters and state ------------------------------------------------------------

TEST(VstHostState, ParametersAreCleanedAndCappedAtTheFirstMissing) {
    Recording rec;
    qwxVSThost none;
    float32le one[1];
    one[0] = 0.5f;
    int32_t count = 7;
    // Without a plug-in, setting fails and reading gives null. The count is reset from 7 to 0, so
    // a caller cannot loop over a stale number.
    EXPECT_FALSE(none.setParams(one, 1));
    EXPECT_EQ(nullptr, none.getParams(count));
    EXPECT_EQ(0, count);

    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("recorder")));
    rec.clear();
    EXPECT_FALSE(host.setParams(one, 0));
    EXPECT_EQ(0, rec.count("setparam"));

    float32le values[5];
    values[0] = std::numeric_limits<float>::quiet_NaN();
    values[1] = std::numeric_limits<float>::denorm_min();
    for (int i = 2; i < 5; ++i) values[i] = 0.1f * i;
    // Five values go to a plug-in with two parameters. NaN becomes 0.5, the denormal becomes 0,
    // and the values at 2 to 4 are not sent, yet the call still answers true.
    EXPECT_TRUE(host.setParams(values, 5));
    EXPECT_EQ((std::vector<std::string>{"setparam 0 0.5", "setparam 1 0"}), rec.lines());

    values[0] = 0.75f;
    values[1] = 0.125f;
    host.setParams(values, 2);
    // The array is the caller's to free with delete[], hence the unique_ptr. The count comes from
    // the plug-in, not from the number of values set.
    std::unique_ptr<float32le[]> got(host.getParams(count));
    ASSERT_EQ(2, count);
    EXPECT_EQ(0.75f, float(got[0]));
    EXPECT_EQ(0.125f, float(got[1]));
}

TEST(VstHostState, ChunkMovesStateIntoAFreshInstance) {
    Recording rec;
    qwxVSThost a, b;
    ASSERT_TRUE(a.loadPlugin(plug("gain")));
    ASSERT_TRUE(b.loadPlugin(plug("recorder")));
    float32le values[2];
    values[0] = 0.3f;
    values[1] = 0.9f;
    a.setParams(values, 2);
    int32_t size = 0;
    std::unique_ptr<unsigned char[]> chunk(a.getChunk(size));
    // Two parameters at four bytes each.
    ASSERT_EQ(8, size);
    rec.clear();
    // A size of zero counts as success, but the plug-in hears nothing, so its state stays as it
    // is.
    EXPECT_TRUE(b.setChunk(chunk.get(), 0));  // nothing sent
    EXPECT_EQ(0, rec.count("setchunk"));
    EXPECT_TRUE(b.setChunk(chunk.get(), size));
    int32_t count = 0;
    std::unique_ptr<float32le[]> got(b.getParams(count));
    ASSERT_EQ(2, count);
    EXPECT_EQ(0.3f, float(got[0]));
    EXPECT_EQ(0.9f, float(got[1]));

    qwxVSThost none;
    size = 5;
    // Without a plug-in the size is left at 5, unlike the count of getParams, so the null pointer
    // is what tells the caller. setChunk on an empty host answers true, where setParams answers
    // false.
    EXPECT_EQ(nullptr, none.getChunk(size));
    EXPECT_EQ(5, size);
    EXPECT_TRUE(none.setChunk(chunk.get(), 8));
}

TEST(VstHostState, ImplausibleChunksAreTakenAsNone) {
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("badchunk")));
    // The plug-in's program picks its answer: 1 GiB, a negative size, a size without memory.
    for (int program = 0; program < 3; ++program) {
        SCOPED_TRACE(program);
        host.loadPreset(program);
        vlxtest::clearLog();
        // Starts at a value that is not expected, so the check proves the 0 was written. The
        // result is an empty array and not null, which sets a refused chunk apart from having no
        // plug-in.
        int32_t size = 99;
        std::unique_ptr<unsigned char[]> chunk(host.getChunk(size));
        EXPECT_NE(nullptr, chunk.get());
        EXPECT_EQ(0, size);
        EXPECT_EQ(1, vlxtest::loggedCount("taken as none"));
    }
}

TEST(VstHostState, ProgramsByIndexAndName) {
    Recording rec;
    qwxVSThost none;
    EXPECT_FALSE(none.loadPreset(1));
    EXPECT_TRUE(none.getProgramNameIndexed(0).empty());
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("recorder")));
    // The index reaches the plug-in unchanged. Names exist here for 0 and 1, and an index without
    // one gives an empty text.
    EXPECT_TRUE(host.loadPreset(3));
    EXPECT_EQ(1, rec.count("program 3"));
    EXPECT_EQ("First", host.getProgramNameIndexed(0));
    EXPECT_EQ("Second", host.getProgramNameIndexed(1));
    EXPECT_EQ("", host.getProgramNameIndexed(2));
}

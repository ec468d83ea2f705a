// The plug-in as a host sees it: the effect record, names, parameters, state,
// audio and MIDI, all through the built bundle's entry points.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "VstTestHost.h"
#include "tests/support/ElfCut.h"
#include "tests/support/TempFolder.h"

using namespace vsttest;

namespace {

const int kRate = 48000;
const double kToneHz = 1000.0;
const double kToneDb = -12.0;

std::vector<unsigned char> trioChunk() {
    return readFile(fixture("preset/chunk/trio.chunk"));
}

void putInt(std::vector<unsigned char>& bytes, size_t at, int32_t v) {
    std::memcpy(&bytes[at], &v, 4);
}

// The splitter trio with the merge's path-B polarity (its first map entry)
// switched by controller 20.
std::vector<unsigned char> trioWithInvertOnCC20() {
    std::vector<unsigned char> c = trioChunk();
    putInt(c, 76 + 8, 0xB0);
    putInt(c, 76 + 12, 20);
    return c;
}

// An empty chain whose output level (id 28) follows controller 7.
std::vector<unsigned char> emptyWithOutputOnCC7() {
    std::vector<unsigned char> c = readFile(fixture("preset/chunk/empty.chunk"));
    putInt(c, 72, 1);
    c.resize(c.size() + 16);
    putInt(c, 76, -1);
    putInt(c, 80, 28);
    putInt(c, 84, 0xB0);
    putInt(c, 88, 7);
    return c;
}

// Level of the tone at the output after one second of it, the engine's fades settled.
double toneThrough(Effect& effect, double* otherChannelDb = nullptr) {
    const std::vector<float> in = sine(kToneHz, std::pow(10.0, kToneDb / 20), kRate, kRate);
    std::vector<float> left, right;
    effect.process(in, in, left, right);
    if (otherChannelDb) *otherChannelDb = toneDb(right, kToneHz, kRate, kRate / 2, kRate);
    return toneDb(left, kToneHz, kRate, kRate / 2, kRate);
}

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Bundle::get().loaded()) << Bundle::get().error;
        host() = HostAnswers();
    }
};

TEST_F(EffectTest, BothEntryPointsGiveTheEffectRecord) {
    for (const char* name : {"VSTPluginMain", "main"}) {
        SCOPED_TRACE(name);
        host().calls.clear();
        Effect effect(name);
        ASSERT_NE(effect.get(), nullptr);
        EXPECT_EQ(effect->magic, 0x56737450);
        EXPECT_EQ(effect->numPrograms, 128);
        EXPECT_EQ(effect->numParams, 33);
        EXPECT_EQ(effect->numInputs, 2);
        EXPECT_EQ(effect->numOutputs, 2);
        EXPECT_EQ(effect->uniqueID, 0x30377331);
        EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks);
        EXPECT_NE(effect->processReplacing, nullptr);
        EXPECT_EQ(effect->processDoubleReplacing, nullptr);
        EXPECT_EQ(effect->initialDelay, 0);
        // The host was asked for its version (before any record existed) and for MIDI.
        ASSERT_FALSE(host().calls.empty());
        EXPECT_EQ(host().calls.front().opcode, audioMasterVersion);
        EXPECT_EQ(host().calls.front().effect, nullptr);
        ASSERT_EQ(host().callsOf(audioMasterWantMidi).size(), 1u);
        EXPECT_EQ(host().callsOf(audioMasterWantMidi)[0].effect, effect.get());
    }
}

TEST_F(EffectTest, AHostWithoutVersionGetsNoEffect) {
    host().version = 0;
    Effect effect;
    EXPECT_EQ(effect.get(), nullptr);
}

TEST_F(EffectTest, OnlyTheEntryPointsAreExported) {
    std::unique_ptr<FILE, int (*)(FILE*)> nm(popen("nm -D --defined-only '" VLX_VST_PLUGIN "'", "r"), pclose);
    ASSERT_TRUE(nm);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, nm.get())) {
        char type = 0;
        char name[400] = {0};
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2) names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST_F(EffectTest, NamesFitTheHostLimits) {
    Effect effect;
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_EQ(effect.text(effGetEffectName), "Vorlance");
    EXPECT_EQ(effect.text(effGetVendorString), "Ostrel Electronics");
    EXPECT_EQ(effect.text(effGetProductString), "Ostrel Electronics Vorlance");
    const struct {
        int index;
        const char* name;
    } params[] = {{0, "Ped Gain"}, {8, "Pre Gain"}, {18, "Out Vol"}, {26, "RevrbMix"}, {32, "Drive"},
                  {33, ""},        {-1, ""},        {100000, ""}};
    for (const auto& p : params) {
        SCOPED_TRACE(p.index);
        EXPECT_EQ(effect.text(effGetParamName, p.index), p.name);
    }
    // Every name of the list within its limit, the zero included.
    for (int i = 0; i < effect->numParams; ++i) EXPECT_LE(effect.text(effGetParamName, i).size(), 8u) << i;
    for (int i = 0; i < 128; i += 37) {
        char name[64];
        std::memset(name, 'X', sizeof name);
        EXPECT_EQ(effect.dispatch(effGetProgramNameIndexed, i, 0, name), 1);
        EXPECT_LE(strnlen(name, sizeof name), 24u) << i;
    }
    EXPECT_EQ(effect.dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
    EXPECT_EQ(effect.dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstEvents")), 1);
    EXPECT_EQ(effect.dispatch(effCanDo, 0, 0, const_cast<char*>("sendVstMidiEvent")), 0);
}

TEST_F(EffectTest, ParametersKeepWhatTheHostSets) {
    Effect effect;
    ASSERT_NE(effect.get(), nullptr);
    effect.start();
    const struct {
        int index;
        float set;
        float expected;
    } cases[] = {{0, 0.25f, 0.25f}, {18, 0.75f, 0.75f}, {32, 1.0f, 1.0f}, {5, 1.5f, 1.0f}, {6, -2.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        effect->setParameter(effect.get(), c.index, c.set);
        EXPECT_FLOAT_EQ(effect->getParameter(effect.get(), c.index), c.expected);
    }
    // Invalid values and indexes change nothing.
    effect->setParameter(effect.get(), 0, std::nanf(""));
    EXPECT_FLOAT_EQ(effect->getParameter(effect.get(), 0), 0.25f);
    effect->setParameter(effect.get(), 33, 0.5f);
    EXPECT_EQ(effect->getParameter(effect.get(), 33), 0.0f);
    EXPECT_EQ(effect->getParameter(effect.get(), -1), 0.0f);
}

TEST_F(EffectTest, ProgramChunkRoundTrip) {
    const std::vector<unsigned char> trio = trioChunk();
    ASSERT_GT(trio.size(), 76u);
    Effect a;
    ASSERT_NE(a.get(), nullptr);
    const std::vector<unsigned char> initial = a.chunk();
    ASSERT_GE(initial.size(), 76u);
    EXPECT_EQ(std::string(initial.begin(), initial.begin() + 4), "VL2a");

    a.setChunk(trio);
    EXPECT_EQ(a.dispatch(effGetProgram), -1);  // the chunk did not come from the bank
    EXPECT_EQ(a.chunk(), trio);
    EXPECT_EQ(a.chunk(true), trio);  // a bank request gets the same program chunk

    // A fresh instance takes the chunk back byte for byte.
    Effect b;
    b.setChunk(a.chunk());
    EXPECT_EQ(b.chunk(), trio);

    // Refused chunks keep the chain: cut in the header or the map, a foreign tag, none.
    std::vector<unsigned char> foreign(trio);
    foreign[0] = 'X';
    const std::vector<unsigned char> refused[] = {
        std::vector<unsigned char>(trio.begin(), trio.begin() + 40),
        std::vector<unsigned char>(trio.begin(), trio.begin() + 100), foreign, std::vector<unsigned char>()};
    for (const auto& bad : refused) {
        b.setChunk(bad);
        EXPECT_EQ(b.chunk(), trio);
    }
}

TEST_F(EffectTest, ToneThroughTheChain) {
    const struct {
        const char* what;
        std::vector<unsigned char> chunk;
    } chains[] = {{"empty chain", readFile(fixture("preset/chunk/empty.chunk"))}, {"splitter trio", trioChunk()}};
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.what);
        Effect effect;
        ASSERT_NE(effect.get(), nullptr);
        effect.start(kRate);
        effect.setChunk(chain.chunk);
        double right = 0;
        // Both paths at unity, centred: the tone comes out as it went in.
        EXPECT_NEAR(toneThrough(effect, &right), kToneDb, 0.2);
        EXPECT_NEAR(right, kToneDb, 0.2);
    }
}

TEST_F(EffectTest, MidiEventsReachTheEngine) {
    const double ccLevelDb = -32.0 + 64.0 * 32 / 127;  // controller 7 at 32 over the output level's range
    const struct {
        const char* what;
        std::vector<unsigned char> chunk;
        VstInt32 type;
        VstInt32 byteSize;
        unsigned char status, data1, data2;
        double expectedDb;  // tone level after the event; below -90: silence
    } cases[] = {
        {"output level", emptyWithOutputOnCC7(), kVstMidiType, 24, 0xB0, 7, 32, kToneDb + ccLevelDb},
        {"other channel", emptyWithOutputOnCC7(), kVstMidiType, 24, 0xB3, 7, 32, kToneDb + ccLevelDb},
        {"odd byte size", emptyWithOutputOnCC7(), kVstMidiType, 32, 0xB0, 7, 32, kToneDb + ccLevelDb},
        {"unmapped controller", emptyWithOutputOnCC7(), kVstMidiType, 24, 0xB0, 8, 32, kToneDb},
        {"system exclusive", emptyWithOutputOnCC7(), kVstSysExType, 48, 0xB0, 7, 32, kToneDb},
        {"merge polarity", trioWithInvertOnCC20(), kVstMidiType, 24, 0xB0, 20, 127, -200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Effect effect;
        ASSERT_NE(effect.get(), nullptr);
        effect.start(kRate);
        effect.setChunk(c.chunk);
        EXPECT_NEAR(toneThrough(effect), kToneDb, 0.2);

        VstMidiEvent midi;
        std::memset(&midi, 0, sizeof midi);
        midi.type = c.type;
        midi.byteSize = c.byteSize;
        midi.midiData[0] = char(c.status);
        midi.midiData[1] = char(c.data1);
        midi.midiData[2] = char(c.data2);
        VstEvents events;
        std::memset(&events, 0, sizeof events);
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&midi);
        EXPECT_EQ(effect.dispatch(effProcessEvents, 0, 0, &events), 1);

        const double level = toneThrough(effect);
        if (c.expectedDb < -90) EXPECT_LT(level, -90);
        else EXPECT_NEAR(level, c.expectedDb, 0.3);
    }
}

// A program whose level trims take a loud input past the chain's last guard:
// the trim that left the bounds stays silent until the host switches the
// plug-in off and on, which prepares it again; it plays until the next loud
// input trips it again.
TEST_F(EffectTest, SwitchedOffAndOnAModuleTheGuardSilencedPlaysAgain) {
    Effect effect;
    ASSERT_NE(effect.get(), nullptr);
    effect.start(kRate);
    effect.setChunk(readFile(fixture("preset/chunk/levels_past_guard.chunk")));
    const std::vector<float> loud = sine(kToneHz, 30.0, kRate, kRate / 10);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_NEAR(toneThrough(effect), kToneDb, 0.2);
        std::vector<float> left, right;
        effect.process(loud, loud, left, right);
        EXPECT_LT(toneThrough(effect), -90);
        effect.dispatch(effMainsChanged, 0, 0);
        effect.dispatch(effMainsChanged, 0, 1);
    }
    EXPECT_NEAR(toneThrough(effect), kToneDb, 0.2);
}

TEST_F(EffectTest, TwoInstancesAtOnceKeepTheirOwnEngines) {
    Effect a, b;
    ASSERT_NE(a.get(), nullptr);
    ASSERT_NE(b.get(), nullptr);
    EXPECT_NE(a.get(), b.get());
    a.start(kRate);
    b.start(kRate);
    a.setChunk(trioWithInvertOnCC20());
    b.setChunk(emptyWithOutputOnCC7());
    a.sendMidi(0xB0, 20, 127);
    b.sendMidi(0xB0, 7, 32);

    // Interleaved blocks, as a host runs two tracks.
    const std::vector<float> in = sine(kToneHz, std::pow(10.0, kToneDb / 20), kRate, kRate);
    std::vector<float> aL(in.size()), aR(in.size()), bL(in.size()), bR(in.size());
    for (size_t at = 0; at < in.size(); at += 256) {
        const VstInt32 n = VstInt32(std::min<size_t>(256, in.size() - at));
        float* ins[2] = {const_cast<float*>(&in[at]), const_cast<float*>(&in[at])};
        float* outsA[2] = {&aL[at], &aR[at]};
        float* outsB[2] = {&bL[at], &bR[at]};
        a->processReplacing(a.get(), ins, outsA, n);
        b->processReplacing(b.get(), ins, outsB, n);
    }
    EXPECT_LT(toneDb(aL, kToneHz, kRate, kRate / 2, kRate), -90);
    EXPECT_NEAR(toneDb(bL, kToneHz, kRate, kRate / 2, kRate), kToneDb - 32.0 + 64.0 * 32 / 127, 0.3);
    EXPECT_NE(a.chunk(), b.chunk());

    // An adapter's notice reaches only the instance it was sent to.
    a->setParameter(a.get(), 0, 0.5f);
    b->setParameter(b.get(), 0, 0.5f);
    EXPECT_EQ(a.dispatch(effVendorSpecific, 0x19742009, 5), 0);
    a->setParameter(a.get(), 0, 0.75f);
    b->setParameter(b.get(), 0, 0.75f);
    EXPECT_EQ(a->getParameter(a.get(), 0), 0.0f);
    EXPECT_FLOAT_EQ(b->getParameter(b.get(), 0), 0.75f);
}

TEST_F(EffectTest, VendorCommandsTakeHostTextAsData) {
    Effect effect;
    ASSERT_NE(effect.get(), nullptr);
    // Texts that would be fatal as a format, and a text with no terminator.
    char format[] = "%s%s%s%s%n%n";
    std::vector<char> unterminated(4096, 'a');
    for (VstIntPtr command : {3, 4}) {
        EXPECT_EQ(effect.dispatch(effVendorSpecific, 0x19742009, command, format), 0);
        EXPECT_EQ(effect.dispatch(effVendorSpecific, 0x19742009, command, unterminated.data()), 0);
        EXPECT_EQ(effect.dispatch(effVendorSpecific, 0x19742009, command, nullptr), 0);
    }
    // Without a pointer the redraw request is ignored; with one, the closed editor draws nothing.
    EXPECT_EQ(effect.dispatch(effVendorSpecific, 0x19742009, 2, nullptr), 0);
    ERect area = {10, 20, 110, 220};
    EXPECT_EQ(effect.dispatch(effVendorSpecific, 0x19742009, 2, &area), 0);
    // Another index does nothing, whatever it carries.
    EXPECT_EQ(effect.dispatch(effVendorSpecific, 0x19742008, 5, nullptr), 0);
    effect->setParameter(effect.get(), 0, 0.5f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect.get(), 0), 0.5f);
}

TEST_F(EffectTest, SizeBeforeTheEditorOpens) {
    Effect effect;
    ASSERT_NE(effect.get(), nullptr);
    ERect* rect = nullptr;
    EXPECT_EQ(effect.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_GE(rect->right, 750);
    EXPECT_EQ(rect->bottom % 64, 0);
    EXPECT_GT(rect->bottom, 0);
}

// What a host that loads or scans the bundle gets: no toolkit library at all.
// The companion beside it is the one that needs the toolkit.
TEST(BundleFilesTest, TheBundleNeedsNoToolkit) {
    const std::string bundle = VLX_VST_PLUGIN;
    const std::string companion = bundle.substr(0, bundle.rfind('/') + 1) + "Vorlance.so.core";
    const auto ldd = [](const std::string& path) {
        std::string out;
        if (FILE* pipe = popen(("ldd '" + path + "' 2>&1").c_str(), "r")) {
            char line[512];
            while (fgets(line, sizeof line, pipe)) out += line;
            pclose(pipe);
        }
        return out;
    };
    const std::string bundleNeeds = ldd(bundle), companionNeeds = ldd(companion);
    for (const char* toolkit : {"libgtk", "libgdk", "libwx_", "libX11", "libglib"})
        EXPECT_EQ(bundleNeeds.find(toolkit), std::string::npos) << toolkit << " in\n" << bundleNeeds;
    EXPECT_NE(companionNeeds.find("libgtk-3.so"), std::string::npos) << companionNeeds;
    // Hosts scanning the folder for *.so files pass the companion by, and it
    // has no entry they would take for a plug-in.
    void* handle = dlopen(companion.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(dlsym(handle, "VSTPluginMain"), nullptr);
    EXPECT_EQ(dlsym(handle, "main"), nullptr);
}

// Each case in a fresh process: the bundle from a folder of links (as hosts'
// plug-in folders often are) finds its companion; a bundle copied alone
// answers no effect instead of crashing the host.
TEST(BundleFilesTest, CompanionFoundBesideTheBundleOrWhereItsLinkPoints) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A child makes a folder of its own too, in the temporary folder the main removes.
    const std::string folder = vlxtest::makeTempFolder("vlx-vst-files");
    ASSERT_FALSE(folder.empty());
    const std::string linked = folder + "/linked.so", alone = folder + "/alone/Vorlance.so";
    ASSERT_EQ(symlink(VLX_VST_PLUGIN, linked.c_str()), 0);
    ASSERT_EQ(system(("mkdir '" + folder + "/alone' && cp '" VLX_VST_PLUGIN "' '" + alone + "'").c_str()), 0);
    const auto effectFrom = [](const std::string& path) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        VstPluginMainProc entry = handle ? reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain")) : nullptr;
        AEffect* effect = entry ? entry(&hostCallback) : nullptr;
        std::_Exit(!handle ? 2 : effect && effect->magic == kEffectMagic ? 0 : 3);
    };
    EXPECT_EXIT(effectFrom(linked), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(effectFrom(alone), ::testing::ExitedWithCode(3), "install Vorlance.so.core beside Vorlance.so");
    ASSERT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
}

// What dlopen must not be given answers no effect, as a missing companion does:
// a cut copy (an interrupted copy; dlopen would fault on its pages past the end)
// and a FIFO (the open would wait for good). A host that loads the bundle by a
// relative name and then changes folder still gets the companion beside the
// bundle, not a file of that name in its new folder. Each case in a fresh
// process that an alarm ends, so that a hang fails too.
TEST(BundleFilesTest, OnlyAWholePlainCompanionBesideTheBundleIsLoaded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string bundle = VLX_VST_PLUGIN;
    const std::string companion = bundle.substr(0, bundle.rfind('/') + 1) + "Vorlance.so.core";
    // The children run this body again and take the folder the parent made.
    const char* made = getenv("VLX_VST_COMPANION_CASES");
    std::string folder = made ? made : "";
    if (!made) {
        folder = vlxtest::makeTempFolder("vlx-vst-companion");
        ASSERT_FALSE(folder.empty());
        for (const char* sub : {"cut", "fifo", "home", "elsewhere"}) {
            const std::string to = folder + "/" + sub;
            ASSERT_EQ(mkdir(to.c_str(), 0755), 0) << to;
            if (std::string(sub) != "elsewhere") {
                ASSERT_EQ(system(("cp '" + bundle + "' '" + to + "/Vorlance.so'").c_str()), 0);
            }
        }
        const std::vector<unsigned char> whole = readFile(companion);
        const size_t loaded = vlxtest::cutInsideLoadedSegments(whole);
        ASSERT_GT(loaded, 4096u);
        FILE* cut = fopen((folder + "/cut/Vorlance.so.core").c_str(), "wb");
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(fwrite(whole.data(), 1, loaded, cut), loaded);
        ASSERT_EQ(fclose(cut), 0);
        ASSERT_EQ(mkfifo((folder + "/fifo/Vorlance.so.core").c_str(), 0600), 0);
        ASSERT_EQ(symlink(companion.c_str(), (folder + "/home/Vorlance.so.core").c_str()), 0);
        FILE* planted = fopen((folder + "/elsewhere/Vorlance.so.core").c_str(), "wb");
        ASSERT_NE(planted, nullptr);
        fputs("planted", planted);
        ASSERT_EQ(fclose(planted), 0);
        setenv("VLX_VST_COMPANION_CASES", folder.c_str(), 1);
    }
    const auto effectFrom = [](const std::string& from, const std::string& name, const std::string& then) {
        alarm(60);
        if (chdir(from.c_str()) != 0) std::_Exit(4);
        void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (chdir(then.c_str()) != 0) std::_Exit(4);
        VstPluginMainProc entry = handle ? reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain")) : nullptr;
        AEffect* effect = entry ? entry(&hostCallback) : nullptr;
        std::_Exit(!handle ? 2 : effect && effect->magic == kEffectMagic ? 0 : 3);
    };
    const std::string cut = folder + "/cut", fifo = folder + "/fifo", home = folder + "/home";
    EXPECT_EXIT(effectFrom(cut, cut + "/Vorlance.so", "/"), ::testing::ExitedWithCode(3),
                "truncated.*install Vorlance.so.core beside Vorlance.so");
    EXPECT_EXIT(effectFrom(fifo, fifo + "/Vorlance.so", "/"), ::testing::ExitedWithCode(3),
                "not a plain file.*install Vorlance.so.core beside Vorlance.so");
    EXPECT_EXIT(effectFrom(home, "./Vorlance.so", folder + "/elsewhere"), ::testing::ExitedWithCode(0), "");
    unsetenv("VLX_VST_COMPANION_CASES");
    ASSERT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
}

// A render server without a display: the editor refuses, the sound is as anywhere.
TEST(NoDisplayTest, EditorRefusedAndSoundUnaffected) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        Effect effect;
        if (!effect.get()) std::_Exit(2);
        effect.start(kRate);
        effect.setChunk(readFile(fixture("preset/chunk/empty.chunk")));
        ERect* rect = nullptr;
        effect.dispatch(effEditGetRect, 0, 0, &rect);
        if (effect.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x400001))) != 0) std::_Exit(3);
        double right = 0;
        const double left = toneThrough(effect, &right);
        std::_Exit(std::fabs(left - kToneDb) < 0.2 && std::fabs(right - kToneDb) < 0.2 ? 0 : 4);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

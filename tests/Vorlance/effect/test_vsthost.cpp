// The vsthost module: its record, the state it keeps for the plug-in, what a
// program brings back, the level trims and the mix-down conversion, with an
// in-process plug-in standing in for a loaded one.
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Vorlance/effect/vsthost.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxStorage/qwxMath.h"
#include "qwxVSThost/vstpluginsgui.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/Vorlance/effect/FakePlug.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

using vsttest::FakePlug;

namespace {

template <typename T, int k>
struct Rig {
    explicit Rig(float rate = 48000) : owner(rate) {
        core = vlxmod::create(owner, "vsthost");
        m = dynamic_cast<vsthost<T, k>*>(core.get());
    }
    ~Rig() {
        if (m) FakePlug::pullOut(m->m_VSThost);
    }
    std::vector<unsigned char> save() { return vlxmod::recordBytes(*m); }
    vlxmod::Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
    vsthost<T, k>* m = nullptr;
};

std::vector<unsigned char> pattern(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i / 7) % 5);
    return v;
}

std::vector<unsigned char> noise(size_t n) {
    std::mt19937 gen(7);
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = static_cast<unsigned char>(gen());
    return v;
}

PRESET_VSTHOST& record(std::vector<unsigned char>& bytes) { return *reinterpret_cast<PRESET_VSTHOST*>(bytes.data()); }

}  // namespace

TEST(VstHostModule, NewModuleSavesZerosAndAnswersItsShape) {
    Rig<float, 0> r;
    ASSERT_NE(r.m, nullptr);
    EXPECT_STREQ(r.m->getName(), "vsthost");
    EXPECT_EQ(r.m->getCategory(), 1);
    EXPECT_EQ(r.m->OnGetPresetSize(), 10452);
    EXPECT_TRUE(r.m->OnAcceptsPresetWithSize(10452));
    EXPECT_TRUE(r.m->OnAcceptsPresetWithSize(10722));
    EXPECT_FALSE(r.m->OnAcceptsPresetWithSize(10451));
    EXPECT_EQ(r.save(), std::vector<unsigned char>(10452, 0));
    // The engine's parameter map holds the two levels only.
    for (int id : {139, 147, 251, 252, 253, 254, 255}) {
        float f = 0;
        int i = 0;
        bool b = false;
        EXPECT_EQ(r.m->OnParamFromCore(id, f, i, b), 0) << id;
    }
    float f = 0;
    int i = 0;
    bool b = false;
    EXPECT_EQ(r.m->OnParamFromCore(202, f, i, b), 1);
    EXPECT_EQ(r.m->OnParamFromCore(28, f, i, b), 1);
}

// The forms the plug-in's state takes in the record, and a fresh module that
// hands the same state back to the same plug-in at its next prepare.
TEST(VstHostModule, StateIsSavedInItsFormAndReachesThePlugInAgain) {
    struct Case {
        const char* what;
        std::vector<unsigned char> chunk;
        int params;
        int compressed;      // expected
        bool stateSaved;
    } cases[] = {
        {"compressible chunk", pattern(3000), 0, 1, true},
        {"chunk that does not shrink", noise(3000), 0, 0, true},
        {"large chunk that deflates to fit", pattern(12000), 0, 1, true},
        {"large chunk that does not fit", noise(12000), 0, 0, false},
        {"parameters that fit", {}, 2560, 0, true},
        {"parameters that do not fit", {}, 2561, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlug plug(0x1234, c.params);
        for (int i = 0; i < c.params; ++i) plug.params[size_t(i)] = float(i % 100) / 100.0f;
        plug.chunk = c.chunk;
        Rig<float, 0> a;
        vlxtest::installLogCapture();  // after the engine's own target
        vlxtest::clearLog();
        plug.plugInto(a.m->m_VSThost, "Fake Plug");
        std::vector<unsigned char> saved = a.save();
        const PRESET_VSTHOST& p = record(saved);
        EXPECT_EQ(int32_t(p.storedPluginId), 0x1234);
        EXPECT_STREQ(p.storedPluginName, "Fake Plug");
        EXPECT_EQ(int32_t(p.compressed), c.compressed);
        if (!c.stateSaved) {
            EXPECT_EQ(int32_t(p.dataSize), 0);
            EXPECT_EQ(int32_t(p.paramCount), 0);
            EXPECT_TRUE(vlxtest::logged("requires a program storage larger than Vorlance"));
            continue;
        }
        if (c.params) {
            EXPECT_EQ(int32_t(p.paramCount), c.params);
            EXPECT_EQ(int32_t(p.dataSize), 4 * c.params);
        } else {
            EXPECT_EQ(int32_t(p.paramCount), 0);
            if (c.compressed)
                EXPECT_LT(int32_t(p.dataSize), int32_t(c.chunk.size()));
            else
                EXPECT_EQ(int32_t(p.dataSize), int32_t(c.chunk.size()));
        }

        FakePlug again(0x1234, c.params);
        Rig<float, 0> b;
        ASSERT_EQ(b.m->OnSetPreset(reinterpret_cast<char*>(saved.data()), int(saved.size())), 1);
        again.plugInto(b.m->m_VSThost);
        EXPECT_EQ(again.setChunkCalls, 0) << "nothing reaches the plug-in before prepare";
        b.m->prepare();
        if (c.params) {
            ASSERT_EQ(again.setParams.size(), size_t(c.params));
            EXPECT_EQ(again.params, plug.params);
        } else {
            EXPECT_EQ(again.gotChunk, c.chunk);
        }
    }
}

TEST(VstHostModule, LongNameIsCutTo63Bytes) {
    FakePlug plug;
    Rig<float, 0> r;
    plug.plugInto(r.m->m_VSThost, "");
    r.m->m_VSThost.pluginName = wxString('x', 100);
    std::vector<unsigned char> saved = r.save();
    EXPECT_EQ(std::strlen(record(saved).storedPluginName), 63u);
}

// Records that break the state's rules leave no state pending, whatever they say.
TEST(VstHostModule, HostileRecordsLeaveNoPendingState) {
    std::vector<unsigned char> good(3000, 9);
    uLongf goodSize = compressBound(3000);
    std::vector<unsigned char> goodPacked(goodSize);
    ASSERT_EQ(compress2(goodPacked.data(), &goodSize, good.data(), 3000, 6), Z_OK);

    struct Case {
        const char* what;
        int32_t dataSize, paramCount, compressed;
        const std::vector<unsigned char>* data;
        size_t dataBytes;
    } cases[] = {
        {"negative size", -1, 0, 0, nullptr, 0},
        {"size above the field", 10241, 0, 0, nullptr, 0},
        {"huge size", 0x7fffffff, 0, 0, nullptr, 0},
        {"parameters without their values", 8, 3, 0, nullptr, 0},
        {"a count and no state", 0, 5, 0, nullptr, 0},
        {"negative count", -8, -2, 0, nullptr, 0},
        {"compressed parameters", 12, 3, 1, nullptr, 0},
        {"broken stream", 100, 0, 1, nullptr, 0},
        {"truncated stream", int32_t(goodSize / 2), 0, 1, &goodPacked, goodSize / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes(10452, 0xa5);
        PRESET_VSTHOST& p = record(bytes);
        p.storedPluginId = 0x1234;
        p.dataSize = c.dataSize;
        p.paramCount = c.paramCount;
        p.compressed = c.compressed;
        if (c.data) std::memcpy(p.stateData, c.data->data(), c.dataBytes);
        Rig<float, 0> r;
        r.m->OnSetPreset(reinterpret_cast<char*>(bytes.data()), int(bytes.size()));
        EXPECT_EQ(r.m->pendingState, nullptr);
        EXPECT_EQ(r.m->pendingStateSize, 0);
        // The stored name keeps its bytes; it is read no further than its 63 characters.
        EXPECT_EQ((unsigned char)r.m->preset.storedPluginName[63], 0xa5);
        std::memset(r.m->preset.storedPluginName, 'n', sizeof r.m->preset.storedPluginName);
        EXPECT_EQ(r.m->storedName().length(), 63u);
        FakePlug plug(0x1234, 3);
        plug.plugInto(r.m->m_VSThost);
        r.m->prepare();
        EXPECT_EQ(plug.setChunkCalls, 0);
        EXPECT_TRUE(plug.setParams.empty());
    }
    // A stored stream cannot inflate past the limit (10240 bytes deflate to some
    // 10 MiB at most), so the limit is shown on the inflater itself.
    std::vector<unsigned char> out;
    EXPECT_TRUE(vlxInflateChunk(goodPacked.data(), goodSize, 3000, out));
    EXPECT_EQ(out, good);
    EXPECT_FALSE(vlxInflateChunk(goodPacked.data(), goodSize, 2999, out));
    EXPECT_TRUE(out.empty());
}

// A program whose plug-in is missing here keeps naming it when saved again; a
// plug-in that is not the record's never receives the record's state.
TEST(VstHostModule, MissingPlugInKeepsItsReferenceAndForeignPlugInGetsNoState) {
    FakePlug source(0x1234);
    source.chunk = pattern(500);
    std::vector<unsigned char> saved;
    {
        Rig<float, 0> a;
        source.plugInto(a.m->m_VSThost, "Source Plug");
        saved = a.save();
    }
    {
        Rig<float, 0> b;
        vlxtest::installLogCapture();
        vlxtest::clearLog();
        b.m->OnSetPreset(reinterpret_cast<char*>(saved.data()), int(saved.size()));
        b.m->prepare();  // the list is empty: nothing loads
        EXPECT_TRUE(vlxtest::logged("Trying to load now"));
        EXPECT_TRUE(vlxtest::logged("after all"));
        EXPECT_TRUE(vlxtest::logged("could not be found on this system"));
        std::vector<unsigned char> again = b.save();
        const PRESET_VSTHOST& p = record(again);
        const PRESET_VSTHOST& q = record(saved);
        EXPECT_EQ(int32_t(p.storedPluginId), 0x1234);
        EXPECT_STREQ(p.storedPluginName, "Source Plug");
        EXPECT_EQ(int32_t(p.dataSize), int32_t(q.dataSize));
        EXPECT_EQ(int32_t(p.compressed), 1);
        EXPECT_EQ(0, std::memcmp(p.stateData, q.stateData, size_t(int32_t(q.dataSize))));
        EXPECT_NE(b.m->pendingState, nullptr) << "still waiting for its plug-in";
    }
    {
        Rig<float, 0> c;
        FakePlug foreign(0x9999);
        foreign.plugInto(c.m->m_VSThost);
        c.m->OnSetPreset(reinterpret_cast<char*>(saved.data()), int(saved.size()));
        c.m->prepare();
        EXPECT_EQ(foreign.setChunkCalls, 0);
        EXPECT_NE(c.m->pendingState, nullptr) << "kept for the record's own plug-in";
    }
}

// Levels kept while the record's plug-in is missing: unity gains, the record as
// given, and reads of the level that will act, bounded to the levels' -32..32 dB
// (NaN and infinity read 0.5, as every level does). The plug-in back at the next
// preparation runs those levels, and the record still hands out what it was given.
TEST(VstHostModule, KeptLevelsWhileThePlugInIsMissing) {
    const struct {
        float inDb, outDb;  // stored
        float inRead, outRead;
    } cases[] = {
        {6.0f, -6.0f, 6.0f, -6.0f},
        {-100.0f, 1e30f, -32.0f, 32.0f},
        {std::numeric_limits<float>::infinity(), std::nanf(""), 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inDb);
        std::vector<unsigned char> given(10452, 0);
        PRESET_VSTHOST& p = record(given);
        p.storedPluginId = 0x1234;
        std::strcpy(p.storedPluginName, "Gone Plug");
        p.inputDb = c.inDb;
        p.outputDb = c.outDb;
        Rig<float, 0> r;
        r.m->OnSetPreset(reinterpret_cast<char*>(given.data()), int(given.size()));
        r.m->prepare();  // the list is empty: nothing loads
        ASSERT_FALSE(r.m->m_VSThost.isPluginLoaded());
        EXPECT_EQ(r.m->inputGain, 1.0f);
        EXPECT_EQ(r.m->outputGain, 1.0f);
        float in = 0, out = 0;
        r.m->paramFromCore(202, in);
        r.m->paramFromCore(28, out);
        EXPECT_EQ(in, c.inRead);
        EXPECT_EQ(out, c.outRead);
        EXPECT_EQ(r.save(), given);

        FakePlug plug(0x1234);
        plug.plugInto(r.m->m_VSThost);
        r.m->unprepare();
        r.m->prepare();
        EXPECT_EQ(r.m->inputGain, qwxDbToGain(c.inRead));
        EXPECT_EQ(r.m->outputGain, qwxDbToGain(c.outRead));
        r.m->paramFromCore(202, in);
        r.m->paramFromCore(28, out);
        EXPECT_EQ(in, c.inRead);
        EXPECT_EQ(out, c.outRead);
        // (A non-finite level that acted is handed out as the 0.5 it read, as in every module.)
        if (!std::isfinite(c.inDb) || !std::isfinite(c.outDb)) continue;
        const std::vector<unsigned char> again = r.save();
        EXPECT_EQ(0, std::memcmp(&again[10316], &given[10316], 8)) << "the levels as given";
    }
}

TEST(VstHostModule, LevelsAndProgramNames) {
    Rig<float, 0> r;
    FakePlug plug;
    plug.programs = {"One", "Two"};
    plug.plugInto(r.m->m_VSThost);
    r.m->prepare();
    const struct {
        float db;
        float gain;
    } levels[] = {{-3.4028235e38f, 0.0f}, {0.0f, 1.0f}, {8.656f, qwxDbToGain(8.656f)}, {-6.0f, qwxDbToGain(-6.0f)}};
    for (const auto& l : levels) {
        r.m->paramToCore(202, l.db);
        r.m->paramToCore(28, l.db);
        EXPECT_EQ(r.m->inputGain, l.gain) << l.db;
        EXPECT_EQ(r.m->outputGain, l.gain) << l.db;
    }
    EXPECT_NEAR(qwxDbToGain(8.656f), std::exp(1.0f), 1e-3);
    r.m->paramToCore(202, std::nanf(""));
    EXPECT_TRUE(std::isnan(float(r.m->preset.inputDb.raw()))) << "stored as set";
    float shown = 0;
    r.m->paramFromCore(202, shown);
    EXPECT_EQ(shown, 0.5f);
    EXPECT_EQ(r.m->inputGain, qwxDbToGain(0.5f));

    wxString name;
    r.m->paramToCore(253, 1);
    r.m->paramFromCore(254, name);
    EXPECT_EQ(name, "Two");
    const int asked = plug.programNameAsks;
    r.m->paramFromCore(254, name);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(plug.programNameAsks, asked) << "no index set: the plug-in is not asked";
    r.m->paramToCore(139, 1);
    EXPECT_EQ(plug.program, 1);
    r.m->paramFromCore(252, name);
    EXPECT_EQ(name, "Fake Plug");
}

// The mix-down engine runs at four times the host rate; the plug-in gets the
// host's rate and a quarter of each block, and the conversion down and up again
// passes the band and rejects what lies above the host's Nyquist frequency.
TEST(VstHostModule, MixdownRunsThePlugInAtTheHostRate) {
    Rig<double, 1> r(48000);
    FakePlug plug;
    plug.plugInto(r.m->m_VSThost);
    r.m->prepare();
    const double rate = r.owner.rate();
    ASSERT_EQ(rate, 192000.0);
    // Level in dB of the output at `at` Hz for a unit sine at `hz` (the second half, Goertzel).
    auto level = [&](double hz, double at = 0) {
        if (at == 0) at = hz;
        r.m->prepare();
        std::vector<double> in(size_t(1024 * 96));
        for (size_t i = 0; i < in.size(); ++i) in[i] = std::sin(2 * M_PI * hz * double(i) / rate);
        const std::vector<double> out = vlxmod::render(*r.m, in, 1024, 2);
        const size_t from = out.size() / 2, n = out.size() - from;
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            re += out[from + i] * std::cos(2 * M_PI * at * double(i) / rate);
            im += out[from + i] * std::sin(2 * M_PI * at * double(i) / rate);
        }
        return 20 * std::log10(2 * std::hypot(re, im) / double(n));
    };
    // Down by the mean of four, up by straight lines: three four-sample boxcars
    // over the flat band of the two low passes.
    auto boxcars = [&](double hz) {
        const double x = M_PI * hz / rate;
        return 3 * 20 * std::log10(std::sin(4 * x) / (4 * std::sin(x)));
    };
    for (double hz : {100.0, 1000.0, 5000.0, 10000.0, 15000.0}) EXPECT_NEAR(level(hz), boxcars(hz), 0.05) << hz;
    // What lies above the host's Nyquist frequency folds back attenuated...
    EXPECT_LT(level(30000, 18000), -40.0);
    EXPECT_LT(level(40000, 8000), -60.0);
    // ...and the images of a host-band tone are left far below it.
    EXPECT_LT(level(10000, 38000), -70.0);
    EXPECT_LT(level(10000, 58000), -70.0);
    EXPECT_EQ(plug.rate, 48000.0f);
    EXPECT_EQ(plug.block, 256);
}

// A real plug-in through a program: its settings saved with the module, and a
// fresh module that finds the plug-in by its id in the list and restores them.
TEST(VstHostModule, RealPlugInComesBackFromAProgram) {
    const char* const path = "/usr/lib/vst/lsp-plugins/comp-delay-mono.so";
    if (access(path, R_OK) != 0) GTEST_SKIP() << path << " is not installed";
    vlxtest::TempDir shared;
    const wxString before = g_sharedDirectory;
    g_sharedDirectory = wxString::FromUTF8(shared.path().c_str());
    std::vector<unsigned char> saved, original;
    {
        Rig<float, 0> a;
        ASSERT_TRUE(a.m->m_VSThost.loadPlugin(wxString(path)));
        const int32_t id = a.m->m_VSThost.getVSTIdOfLoadedPlugin();
        int32_t count = 0;
        std::unique_ptr<float32le[]> params(a.m->m_VSThost.getParams(count));
        ASSERT_GT(count, 3);
        params[3] = 0.0123f;
        ASSERT_TRUE(a.m->m_VSThost.setParams(params.get(), count));
        int32_t size = 0;
        std::unique_ptr<unsigned char[]> chunk(a.m->m_VSThost.getChunk(size));
        original.assign(chunk.get(), chunk.get() + size);
        saved = a.save();
        VSTpluginsguiBase list;
        VST_METAINFO info;
        info.name = a.m->m_VSThost.pluginName;
        info.path = path;
        info.id = id;
        info.enabled = true;
        list.plugins.push_back(info);
        list.savePluginListToDisk();
        a.m->m_VSThost.unloadPlugin();
    }
    Rig<float, 0> b;
    ASSERT_EQ(b.m->OnSetPreset(reinterpret_cast<char*>(saved.data()), int(saved.size())), 1);
    b.m->prepare();
    ASSERT_TRUE(b.m->m_VSThost.isPluginLoaded());
    int32_t size = 0;
    std::unique_ptr<unsigned char[]> chunk(b.m->m_VSThost.getChunk(size));
    if (original.empty()) {
        int32_t count = 0;
        std::unique_ptr<float32le[]> params(b.m->m_VSThost.getParams(count));
        ASSERT_GT(count, 3);
        EXPECT_NEAR(float(params[3]), 0.0123f, 1e-6);
    } else {
        EXPECT_EQ(std::vector<unsigned char>(chunk.get(), chunk.get() + size), original);
    }
    EXPECT_EQ(b.save(), saved) << "saving again gives the same record";
    b.m->m_VSThost.unloadPlugin();
    g_sharedDirectory = before;
}

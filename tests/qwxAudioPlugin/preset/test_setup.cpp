// Engine set-up with the module cost file, the module benchmark and the module snapshot.
#include <gtest/gtest.h>

#include "EngineRig.h"
#include "qwxTextFile/qwxTextFile.h"
#include "tests/support/Precisions.h"

using namespace presettest;

namespace {

const BENCHMARK_STRUCT* costOf(const std::vector<BENCHMARK_STRUCT>& costs, const char* id) {
    for (const BENCHMARK_STRUCT& c : costs)
        if (c.moduleId == id) return &c;
    return nullptr;
}

}  // namespace

TEST(Setup, CostFileFiguresAndTheirCompletion) {
    Folder folder;
    ASSERT_TRUE(vlxtest::writeText(folder.dir.file("performance.ini"),
                                   "[Processor]\n"
                                   "Mean CPU load=1.0 %\n"
                                   "tst_tone stereo=0\ntst_tone mono=2.5\n"
                                   "tst_big mono=0\ntst_big stereo=3\n"
                                   "utl_splitter_a mono=0\nutl_splitter_a stereo=0\n"
                                   "utl_splitter_b mono=1\n"
                                   "utl_splitter_merge stereo=10\nutl_splitter_merge  mono=7\nUTL_SPLITTER_MERGE mono=8\n"));
    Wrapper w;
    Engine<float, 0> e(&w);
    CapturedLog log;
    e.postCtor(-1, -1);
    const std::vector<BENCHMARK_STRUCT> costs = e.costs();
    ASSERT_EQ(costs.size(), e.getAvailableCores().size());
    EXPECT_EQ(costs.front().moduleId, e.getAvailableCores().front().moduleId);
    const struct {
        const char* id;
        double mono, stereo;
    } cases[] = {{"tst_tone", 2.5, 5.0},       {"tst_big", 1.5, 3.0},           {"utl_splitter_a", 0, 0},
                 {"utl_splitter_b", 1.0, -1.0}, {"utl_splitter_merge", -1.0, 10.0}};
    for (auto c : cases) {
        const BENCHMARK_STRUCT* cost = costOf(costs, c.id);
        ASSERT_NE(cost, nullptr) << c.id;
        EXPECT_EQ(cost->mono, c.mono) << c.id;
        EXPECT_EQ(cost->stereo, c.stereo) << c.id;
    }
    EXPECT_TRUE(log.contains("Module utl_splitter_merge consumes 44.10 % CPU at 44100 samplerate, stereo."));
    EXPECT_TRUE(log.contains("Module utl_splitter_b consumes -4.41 % CPU"));
}

TEST(Setup, NoCostFileLeavesTheTableEmpty) {
    Rig<double, 1> rig;
    EXPECT_TRUE(rig.engine.costs().empty());
}

template <typename R>
class Benchmark : public ::testing::Test {};
using Rigs = vlxtest::ForBothEngines<Rig>;
TYPED_TEST_SUITE(Benchmark, Rigs);

TYPED_TEST(Benchmark, MeasuresBothChannelCountsAndWritesTheCostFile) {
    TypeParam rig;
    rig.engine.insert("tst_tone");
    auto* module = rig.engine.tone(0);
    module->setCurrentProcessingChannels(1);
    const std::string path = rig.folder.dir.file("performance.ini");
    qwxTextFile file;
    ASSERT_TRUE(file.Create(wxString::FromUTF8(path.c_str())));
    ASSERT_TRUE(file.Open(wxString::FromUTF8(path.c_str())));
    CapturedLog log;
    const double stereo = module->benchmark(&file);
    file.Close();
    EXPECT_GE(stereo, 0.0);
    EXPECT_EQ(module->processed, 200);
    EXPECT_EQ(module->getCurrentProcessingChannels(), 2);
    EXPECT_TRUE(log.contains("(1 channels). Tested on 102400 samples."));
    EXPECT_TRUE(log.contains("(2 channels). Tested on 102400 samples."));
    qwxTextFile back;
    ASSERT_TRUE(back.Open(wxString::FromUTF8(path.c_str())));
    wxString mono, st;
    ASSERT_TRUE(back.readIniEntry("Processor", "tst_tone mono", mono, false));
    ASSERT_TRUE(back.readIniEntry("Processor", "tst_tone stereo", st, false));
    double parsed = -1;
    ASSERT_TRUE(st.ToCDouble(&parsed));
    EXPECT_NEAR(parsed, stereo, 5e-5);
    EXPECT_EQ(mono.find('.'), mono.length() - 5);  // four decimals

    log.close();
    CapturedLog second;
    EXPECT_GE(module->benchmark(nullptr), 0.0);
    EXPECT_TRUE(second.contains("Could not open or create performance file"));
    EXPECT_TRUE(second.contains("(2 channels). Tested on 102400 samples."));
}

TEST(Setup, SnapshotNeedsTheEditorAndLeavesAnEmptyChain) {
    Rig<float, 0> rig;
    const std::string path = rig.folder.dir.file("performance.ini");
    rig.engine.insert("tst_tone");
    rig.engine.saveSnapshotOfModules();
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_EQ(rig.engine.names().size(), 1u);

    ASSERT_TRUE(vlxtest::writeText(path, "[Processor]\nold=1\n"));
    Refreshes refreshes;
    rig.engine.fakeEditor(true);
    rig.engine.saveSnapshotOfModules();
    rig.engine.fakeEditor(false);
    EXPECT_TRUE(rig.engine.names().empty());
    EXPECT_GE(refreshes.modules, int(rig.engine.getAvailableCores().size()));
    const std::string text = vlxtest::readText(path);
    EXPECT_EQ(text.find("old"), std::string::npos);
    for (const MODULE_CORE_INFO& info : rig.engine.getAvailableCores()) {
        EXPECT_NE(text.find(std::string(info.moduleId) + " mono = "), std::string::npos) << info.moduleId;
        EXPECT_NE(text.find(std::string(info.moduleId) + " stereo = "), std::string::npos) << info.moduleId;
    }
    EXPECT_NE(text.find("ProcessorNameString = Unknown"), std::string::npos);
    EXPECT_NE(text.find("Extra2 = Win32"), std::string::npos);
    // Each new key goes below the section header: the last one written comes first.
    EXPECT_EQ(text.find("[Processor]\nMean CPU load = "), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find(" %\n"), std::string::npos);
}

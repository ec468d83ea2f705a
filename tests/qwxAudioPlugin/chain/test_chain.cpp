// Chain edits: insertions, moves, replacements and deletions with the map kept
// in step, the splitter modules as one set, posted editor refreshes and the
// refusal of positions and registry indices outside the chain and the stock.
#include <gtest/gtest.h>

#include "ChainTestSupport.h"
#include "tests/support/Precisions.h"

using namespace chaintest;

namespace {

using Map = std::vector<std::vector<int>>;
using Names = std::vector<std::string>;

template <typename R>
class ChainEdits : public ::testing::Test {};
using Precisions = vlxtest::ForBothEngines<Rig>;
TYPED_TEST_SUITE(ChainEdits, Precisions);

TYPED_TEST(ChainEdits, MapFollowsInsertionsInPlace) {
    TypeParam rig;
    auto& e = rig.engine;
    e.insert("rec_a");  // answers 1 and 2; every module answers 114
    EXPECT_EQ(e.names(), Names{"rec_a"});
    e.insertModuleAfter(e.access(0), e.stock("rec_b"));  // after the last: appends
    EXPECT_EQ(e.map(), (Map{{0, 1, -1, -1}, {0, 2, -1, -1}, {0, 114, -1, -1}, {1, 3, -1, -1}, {1, 114, -1, -1}}));

    e.createNewMidiMap(1, 3, 0xB0, 7);
    e.insertModuleBefore(e.access(1), e.stock("rec_c"));  // answers 5, lands at 1
    EXPECT_EQ(e.names(), (Names{"rec_a", "rec_c", "rec_b"}));
    EXPECT_EQ(e.map(), (Map{{0, 1, -1, -1},
                            {0, 2, -1, -1},
                            {0, 114, -1, -1},
                            {2, 3, 0xB0, 7},
                            {2, 114, -1, -1},
                            {1, 5, -1, -1},
                            {1, 114, -1, -1}}));
    e.insertModuleBefore(e.access(0), e.stock("rec_d"));
    EXPECT_EQ(e.names(), (Names{"rec_d", "rec_a", "rec_c", "rec_b"}));
    EXPECT_TRUE(e.mapConsistent());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(e.access(i)->isPrepared()) << i;
}

TYPED_TEST(ChainEdits, MovesCarryModulesAndTheirAssignments) {
    TypeParam rig;
    auto& e = rig.engine;
    for (const char* id : {"rec_a", "rec_b", "rec_c", "rec_d", "rec_cab"}) e.insert(id);
    e.createNewMidiMap(0, 1, 0xB0, 7);
    e.createNewMidiMap(-1, 28, 0xB0, 9);

    EXPECT_TRUE(e.moveModule(0, 3));
    EXPECT_EQ(e.names(), (Names{"rec_b", "rec_c", "rec_d", "rec_a", "rec_cab"}));
    EXPECT_TRUE(e.mapConsistent());
    int found = 0;
    for (const auto& entry : e.map()) {
        if (entry == std::vector<int>{3, 1, 0xB0, 7} || entry == std::vector<int>{-1, 28, 0xB0, 9}) ++found;
    }
    EXPECT_EQ(found, 2);

    EXPECT_TRUE(e.moveModule(3, 0));
    EXPECT_EQ(e.names(), (Names{"rec_a", "rec_b", "rec_c", "rec_d", "rec_cab"}));
    EXPECT_EQ(e.map().front(), (std::vector<int>{0, 1, 0xB0, 7}));

    const Map before = e.map();
    EXPECT_TRUE(e.moveModule(2, 2));
    for (auto move : {std::pair<int, int>{1, -1}, {-1, 1}, {0, 5}, {7, 0}, {-5, -3}}) {
        EXPECT_FALSE(e.moveModule(move.first, move.second)) << move.first << " " << move.second;
    }
    EXPECT_EQ(e.names(), (Names{"rec_a", "rec_b", "rec_c", "rec_d", "rec_cab"}));
    EXPECT_EQ(e.map(), before);
}

TYPED_TEST(ChainEdits, DeletionDropsEntriesAndRenumbers) {
    TypeParam rig;
    auto& e = rig.engine;
    for (const char* id : {"rec_a", "rec_b", "rec_c"}) e.insert(id);
    e.createNewMidiMap(-2, 202, 0xB1, 3);
    e.createNewMidiMap(1, 3, 0xB0, 4);
    e.deleteModule(e.access(1));
    EXPECT_EQ(e.names(), (Names{"rec_a", "rec_c"}));
    EXPECT_EQ(e.map(),
              (Map{{0, 1, -1, -1}, {0, 2, -1, -1}, {0, 114, -1, -1}, {1, 5, -1, -1}, {1, 114, -1, -1}, {-2, 202, 0xB1, 3}}));

}

TYPED_TEST(ChainEdits, EditsOfNoModuleOrAForeignOneChangeNothing) {
    TypeParam rig;
    auto& e = rig.engine;
    Hooks hooks;
    e.fakeEditor(true);
    e.insert("rec_a");
    TypeParam other;
    other.engine.insert("rec_b");
    Vw_miscCoreAccess* foreign = other.engine.access(0);
    hooks.events.clear();
    const int b = e.stock("rec_b");
    for (Vw_miscCoreAccess* m : {static_cast<Vw_miscCoreAccess*>(nullptr), foreign}) {
        e.insertModuleAfter(m, b);
        e.insertModuleBefore(m, b);
        e.replaceModule(m, b);
        e.deleteModule(m);
    }
    // A registry index outside the stock makes nothing, and an edit that makes
    // nothing leaves the old module in place.
    e.replaceModule(e.access(0), 9999);
    e.replaceModule(e.access(0), -3);
    e.insertModuleAfter(e.access(0), 9999);
    EXPECT_EQ(e.names(), Names{"rec_a"});
    EXPECT_TRUE(hooks.events.empty());
    EXPECT_EQ(e.indexOfModuleCore(nullptr), -2);
    EXPECT_EQ(e.indexOfModuleCore(foreign), -1);
    EXPECT_EQ(e.isSplitterModule(5), 0);
    EXPECT_EQ(e.isSplitterModule(-1), 0);
}

TYPED_TEST(ChainEdits, EditsRunUnderTheLockAndPostOneRefresh) {
    TypeParam rig;
    auto& e = rig.engine;
    Hooks hooks;
    std::vector<bool> locked;
    hooks.onRefresh = [&] { locked.push_back(e.lockHeldElsewhere()); };

    e.insert("rec_a");  // no editor: nothing posted
    EXPECT_TRUE(hooks.events.empty());

    e.fakeEditor(true);
    struct Step {
        const char* what;
        std::function<void()> run;
        int refreshes;
    } steps[] = {
        {"insert last", [&] { e.insert("rec_b"); }, 1},
        {"insert after", [&] { e.insertModuleAfter(e.access(0), e.stock("rec_c")); }, 1},
        {"insert before", [&] { e.insertModuleBefore(e.access(0), e.stock("rec_d")); }, 1},
        {"replace", [&] { e.replaceModule(e.access(1), e.stock("rec_b")); }, 1},
        {"move", [&] { e.moveModule(0, 2); }, 1},
        {"same place", [&] { e.moveModule(1, 1); }, 0},
        {"delete", [&] { e.deleteModule(e.access(0)); }, 1},
        {"clear", [&] { e.deleteCurrentModules(e.getAutoParamList(), e.getModuleList()); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        hooks.events.clear();
        locked.clear();
        s.run();
        EXPECT_EQ(hooks.count("IDS_ASYNC_REFRESH_MODULES"), s.refreshes);
        for (bool l : locked) EXPECT_TRUE(l);
        EXPECT_TRUE(e.mapConsistent());
    }
    EXPECT_EQ(e.getCurrentModuleNumber(), 0);
    EXPECT_TRUE(e.map().empty());
}

TYPED_TEST(ChainEdits, MergeBringsBothSplittersAndTheyLeaveTogether) {
    const char* kinds[] = {"utl_splitter_a", "utl_splitter_b", "utl_splitter_merge"};
    for (const char* removed : kinds) {
        SCOPED_TRACE(removed);
        TypeParam rig;
        auto& e = rig.engine;
        e.insert("rec_a");
        e.insert("utl_splitter_merge");
        EXPECT_EQ(e.names(), (Names{"rec_a", "utl_splitter_a", "utl_splitter_b", "utl_splitter_merge"}));
        EXPECT_EQ(e.isSplitterModule(1), 1);
        EXPECT_EQ(e.isSplitterModule(2), 2);
        EXPECT_EQ(e.isSplitterModule(3), 3);
        for (int p = 1; p <= 3; ++p) EXPECT_TRUE(e.access(p)->isPrepared()) << p;
        EXPECT_TRUE(e.mapConsistent());  // entries for all three
        int mergeEntries = 0;
        for (const auto& entry : e.map()) mergeEntries += entry[0] == 3;
        EXPECT_EQ(mergeEntries, 5);  // 19, 141, 230, 231 and 114

        // Modules inside the paths stay, in order.
        e.insertModuleAfter(e.access(1), e.stock("rec_b"));
        e.insertModuleAfter(e.access(3), e.stock("rec_c"));
        EXPECT_EQ(e.names(), (Names{"rec_a", "utl_splitter_a", "rec_b", "utl_splitter_b", "rec_c",
                                    "utl_splitter_merge"}));
        e.deleteModule(e.findFirstModule(const_cast<char*>(removed)));
        EXPECT_EQ(e.names(), (Names{"rec_a", "rec_b", "rec_c"}));
        EXPECT_TRUE(e.mapConsistent());
    }
}

TYPED_TEST(ChainEdits, ReplacingASplitterPutsTheNewModuleWhereItStood) {
    const struct {
        const char* replaced;
        Names after;
    } cases[] = {
        {"utl_splitter_merge", {"rec_a", "rec_b", "rec_c", "rec_d", "rec_cab"}},
        {"utl_splitter_b", {"rec_a", "rec_b", "rec_d", "rec_c", "rec_cab"}},
        {"utl_splitter_a", {"rec_a", "rec_d", "rec_b", "rec_c", "rec_cab"}},
        {"rec_c", {"rec_a", "utl_splitter_a", "rec_b", "utl_splitter_b", "rec_d", "utl_splitter_merge", "rec_cab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replaced);
        TypeParam rig;
        auto& e = rig.engine;
        e.insert("rec_a");
        e.insert("utl_splitter_merge");
        e.insert("rec_cab");
        e.insertModuleAfter(e.access(1), e.stock("rec_b"));
        e.insertModuleAfter(e.access(3), e.stock("rec_c"));
        ASSERT_EQ(e.names(), (Names{"rec_a", "utl_splitter_a", "rec_b", "utl_splitter_b", "rec_c",
                                    "utl_splitter_merge", "rec_cab"}));
        e.replaceModule(e.findFirstModule(const_cast<char*>(c.replaced)), e.stock("rec_d"));
        EXPECT_EQ(e.names(), c.after);
        EXPECT_TRUE(e.mapConsistent());
    }
}

TYPED_TEST(ChainEdits, BrokenSplitterSetsFromOutsideNeverIndexOutOfTheChain) {
    // A chain read from a damaged program may hold a merge without its splitters.
    TypeParam rig;
    auto& e = rig.engine;
    auto* merge = e.createNewModule("utl_splitter_merge");
    ASSERT_NE(merge, nullptr);
    e.getModuleList().push_back(merge);
    e.insert("rec_a");
    e.replaceModule(e.access(0), e.stock("rec_b"));
    EXPECT_EQ(e.names(), (Names{"rec_b", "rec_a"}));
}

TYPED_TEST(ChainEdits, PanelsCloseAndCabinetRequestsArePosted) {
    TypeParam rig;
    auto& e = rig.engine;
    Hooks hooks;
    e.insert("rec_a");
    e.at(0)->panel = fakePanel();
    e.deleteModule(e.access(0));
    EXPECT_EQ(hooks.count("panel destroyed"), 1);

    // The cabinet request goes to an open editor only, and never for a stored program.
    e.insert("rec_cab");
    e.fakeEditor(true);
    hooks.events.clear();
    e.insert("rec_cab");
    EXPECT_EQ(hooks.count("IDS_LOAD_DEFAULT_CABINET cab1"), 1);
    EXPECT_EQ(hooks.cabinetModule, e.access(1));
    hooks.events.clear();
    delete e.createNewModule("rec_cab");
    ASSERT_TRUE(vlxtest::writeText(rig.folder.dir.file("options.ini"), "[options]\nauto select cabs=false\n"));
    e.insert("rec_cab");
    e.fakeEditor(false);
    ASSERT_TRUE(vlxtest::writeText(rig.folder.dir.file("options.ini"), "[options]\nauto select cabs=true\n"));
    e.insert("rec_cab");
    EXPECT_EQ(hooks.count("IDS_LOAD_DEFAULT_CABINET cab1"), 0);
    EXPECT_EQ(e.getCurrentModuleNumber(), 4);
}

}  // namespace

// The engine factory builds the engine the options ask for into slot 0 of its
// kind, sets it up and makes it current; its counterpart takes it down again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <wx/filefn.h>

#include "EngineDoubles.h"
#include "Vorlance_lib/CreateDestroy.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxMessage.h"
#include "tests/support/TestSupport.h"

namespace {

// GoogleTest builds a new fixture object for each test, so the wrapper starts without engines
// every time. A test creates its engine through the factory, looks at the slots, and leaves the
// removal to TearDown.
class FactoryTest : public ::testing::Test {
protected:
    // This runs while the members still exist, and also after a failed ASSERT. In the quality mode
    // test the loop has already taken the engine down, so the call must accept a wrapper whose
    // slots are empty.
    void TearDown() override { destroyOurNativePlug(&wrapper); }

    wxString optionsPath() const { return wxString(dir.file("options.ini")); }
    void writeOptions(const std::string& text) {
        // The section header is put in front here, so callers pass only key lines. A failed ASSERT
        // leaves this helper, not the test that called it.
        ASSERT_TRUE(vlxtest::writeText(dir.file("options.ini"), "[options]\n" + text));
    }

    // The set-up calls fix the folders once per process; each test points them here.
    vlxtest::SharedFolders folders;
    // A reference into folders, so it has to be declared after it: members are initialised in
    // declaration order.
    const vlxtest::TempDir& dir = folders.dir;
    FakeWrapper wrapper;
};

TEST_F(FactoryTest, WithoutOptionsFileBuildsTheRealTimeEngine) {
    createOurNativePlug(&wrapper);
    // Without this check a null engine and a null currentEngine would compare equal below and the
    // test would pass for nothing.
    ASSERT_NE(wrapper.engines32[0], nullptr);
    EXPECT_EQ(wrapper.engines64[0], nullptr);
    EXPECT_EQ(wrapper.currentEngine, static_cast<Vw_miscNativeAccess*>(wrapper.engines32[0]));
    EXPECT_STREQ(g_qwxMessageTitle, "Vorlance");
    EXPECT_FALSE(wxFileExists(optionsPath()));
    // The set-up asked the wrapper for its format.
    EXPECT_EQ(wrapper.hooks, std::vector<std::string>{"format"});
}

TEST_F(FactoryTest, QualityModePicksTheEngine) {
    const struct {
        const char* value;
        bool mixDown;
    } cases[] = {{"true", true}, {"YES", true}, {"On", true}, {"1", false}, {"y", false}, {"nan", false}, {"", false}};
    // One wrapper serves all rounds, so each round must end with its engine taken down. An engine
    // left over from "true" would break the null checks for "1".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        writeOptions(std::string("qualitymode=") + c.value + "\n");
        createOurNativePlug(&wrapper);
        // Exactly one kind gets built: "YES" fills engines64[0] and leaves engines32[0] null,
        // while "1" does the reverse.
        ASSERT_EQ(wrapper.engines64[0] != nullptr, c.mixDown);
        ASSERT_EQ(wrapper.engines32[0] != nullptr, !c.mixDown);
        Vw_miscNativeAccess* built = c.mixDown ? static_cast<Vw_miscNativeAccess*>(wrapper.engines64[0])
                                               : static_cast<Vw_miscNativeAccess*>(wrapper.engines32[0]);
        EXPECT_EQ(wrapper.currentEngine, built);
        EXPECT_EQ(built->isRunningQualityMode(), c.mixDown);
        destroyOurNativePlug(&wrapper);
        EXPECT_EQ(wrapper.engines32[0], nullptr);
        EXPECT_EQ(wrapper.engines64[0], nullptr);
        EXPECT_EQ(wrapper.currentEngine, nullptr);
    }
}

TEST_F(FactoryTest, SetUpFillsTheSplitterEntriesOfTheRegistry) {
    createOurNativePlug(&wrapper);
    // A reference to the engine's own list, so the removal further down shows through it without
    // asking again.
    qwxModuleCoreList& registry = wrapper.engines32[0]->getAvailableCores();
    // The three splitters, side by side in registry order.
    int first = -1;
    // The index stays at -1 when the id is absent, which the ASSERT below turns into a stop before
    // any indexing.
    for (size_t i = 0; i < registry.size(); ++i)
        if (std::strcmp(registry[i].moduleId, "utl_splitter_a") == 0) first = int(i);
    ASSERT_GE(first, 0);
    ASSERT_GE(registry.size(), size_t(first) + 3);
    const char* ids[] = {"utl_splitter_a", "utl_splitter_b", "utl_splitter_merge"};
    const bool selectable[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        const MODULE_CORE_INFO& e = registry[size_t(first + i)];
        EXPECT_STREQ(e.moduleId, ids[i]);
        EXPECT_EQ(e.category, 6);
        EXPECT_NE(e.factoryF0, nullptr);
        EXPECT_NE(e.factoryD1, nullptr);
        EXPECT_EQ(e.userSelectable, selectable[i]);
    }
    char merge[] = "utl_splitter_merge";
    EXPECT_EQ(wrapper.findFirstFromStock(merge), -1);  // neutral through the wrapper
    // The merge entry is the third of the group, so if the first sits at index 40 the engine must
    // answer 42.
    EXPECT_EQ(wrapper.engines32[0]->findFirstFromStock(merge), first + 2);

    // Removing a module from stock reaches the engines in slot 0.
    wrapper.forcefullyRemoveModuleFromStock("utl_splitter_b");
    // Removal blanks the entry where it stands instead of erasing it, so the indexes of its
    // neighbours do not shift.
    EXPECT_STREQ(registry[size_t(first + 1)].moduleId, "");
    EXPECT_EQ(registry[size_t(first + 1)].category, 9999);
    EXPECT_EQ(registry[size_t(first + 1)].factoryF0, nullptr);
    EXPECT_EQ(wrapper.getCategoryFromId("utl_splitter_a"), 6);
    EXPECT_EQ(wrapper.getCategoryFromId("utl_splitter_b"), -1);
}

TEST_F(FactoryTest, TwoInstancesInOneProcessAreIndependent) {
    FakeWrapper second;
    createOurNativePlug(&wrapper);
    createOurNativePlug(&second);
    auto* a = wrapper.engines32[0];
    auto* b = second.engines32[0];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->getCriticalSectionGUI(), b->getCriticalSectionGUI());
    EXPECT_NE(a->getControlCallbacks(), b->getControlCallbacks());
    // Each engine draws its own noise table.
    EXPECT_NE(std::memcmp(a->getDenormalNoise().data(), b->getDenormalNoise().data(), 1024 * sizeof(float)), 0);
    a->enableLimiter(true);
    EXPECT_FALSE(b->isLimiterEnabled());
    // Taken down by hand because TearDown only knows the fixture's wrapper. The checks after it
    // show that the first engine keeps its state and still answers when its neighbour is gone.
    destroyOurNativePlug(&second);
    EXPECT_TRUE(a->isLimiterEnabled());
    EXPECT_EQ(wrapper.getProductString(), wxString("Ostrel Electronics Vorlance"));
}

}  // namespace

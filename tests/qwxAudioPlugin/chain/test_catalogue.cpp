// The parameter catalogue and the host list against the product's tables, the
// engine's own level parameters, and the registry against the chooser order.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "ChainTestSupport.h"
#include "Vorlance_lib/VlxRegistry.h"
#include "tests/support/Precisions.h"

using namespace chaintest;

namespace {

struct Row {
    int id;
    const char* longName;
    const char* shortName;  // null: none
    float minimum, maximum;
    int type;
    int host;  // -1: not offered
};

// A few entries as the product's tables give them: the first and last plain rows,
// host-offered ones, one without a short name, and the first and last band rows.
const Row kSamples[] = {
    {0, "Preamp Gain", "Pre Gain", 0, 10, AUTO_PARAMETER_TYPE_FLOAT, 8},
    {4, "Clean", "CleanDrt", 0, 1, AUTO_PARAMETER_TYPE_BOOL, 16},
    {24, "Reverb length", "RevrbLen", 0, 3000, AUTO_PARAMETER_TYPE_FLOAT, 27},
    {28, "Output level", "Out Vol", -32, 32, AUTO_PARAMETER_TYPE_FLOAT, 18},
    {29, "From frequency", nullptr, 100, 500, AUTO_PARAMETER_TYPE_FLOAT, -1},
    {250, "Power amp drive 2", "Drive", 0, 10, AUTO_PARAMETER_TYPE_FLOAT, 32},
    {262, "Attack speed (ms)", "Attack", 1, 500, AUTO_PARAMETER_TYPE_FLOAT, -1},
    {11, "Frequency (1st)", nullptr, 10, 22000, AUTO_PARAMETER_TYPE_FLOAT, -1},
    {14, "Type (1st)", nullptr, 0, 10, AUTO_PARAMETER_TYPE_INT, -1},
    {105, "Second order filter (8th)", nullptr, 0, 1, AUTO_PARAMETER_TYPE_BOOL, -1},
};

// 109 parameters of their own and six for each of the eight equaliser bands.
constexpr int kParameters = 109 + 8 * 6;

template <typename E>
class Catalogue : public ::testing::Test {};
using Precisions = vlxtest::ForBothEngines<Rig>;
TYPED_TEST_SUITE(Catalogue, Precisions);

// Every entry of the catalogue: a name, a short name of at most 8 characters where
// there is one, a range with min < max and a known type. A repeated id in the
// product's tables would leave fewer entries filled than there are parameters.
TYPED_TEST(Catalogue, EveryEntryIsWellFormed) {
    TypeParam rig;
    const AUTO_PARAMETER_INFO* info = rig.engine.getParamTypeInfo();
    int filled = 0;
    std::set<int> hostIndices;
    for (int id = 0; id < 512; ++id) {
        SCOPED_TRACE(id);
        const AUTO_PARAMETER_INFO& e = info[id];
        if (!e.longName) {  // the engine's empty entry
            EXPECT_EQ(e.shortName, nullptr);
            EXPECT_EQ(e.minimum, -1.0f);
            EXPECT_EQ(e.maximum, -1.0f);
            EXPECT_EQ(e.type, AUTO_PARAMETER_TYPE_FLOAT);
            EXPECT_EQ(e.hostIndex, -1);
            continue;
        }
        ++filled;
        EXPECT_GT(std::strlen(e.longName), 0u);
        if (e.shortName) {
            EXPECT_GT(std::strlen(e.shortName), 0u);
            EXPECT_LE(std::strlen(e.shortName), 8u) << e.shortName;
        }
        EXPECT_LT(e.minimum, e.maximum);
        EXPECT_TRUE(e.type == AUTO_PARAMETER_TYPE_INT || e.type == AUTO_PARAMETER_TYPE_FLOAT ||
                    e.type == AUTO_PARAMETER_TYPE_BOOL)
            << e.type;
        if (e.hostIndex >= 0) {
            EXPECT_TRUE(hostIndices.insert(e.hostIndex).second) << "host index " << e.hostIndex << " twice";
            EXPECT_NE(e.shortName, nullptr) << "a host shows the short name";
        }
    }
    EXPECT_EQ(filled, kParameters);
    // The 33 host entries hold the host indices 0..32, each once.
    ASSERT_EQ(hostIndices.size(), 33u);
    EXPECT_EQ(*hostIndices.begin(), 0);
    EXPECT_EQ(*hostIndices.rbegin(), 32);

    for (const Row& r : kSamples) {
        SCOPED_TRACE(r.id);
        const AUTO_PARAMETER_INFO& e = info[r.id];
        ASSERT_NE(e.longName, nullptr);
        EXPECT_STREQ(e.longName, r.longName);
        if (r.shortName) {
            EXPECT_STREQ(e.shortName, r.shortName);
        } else {
            EXPECT_EQ(e.shortName, nullptr);
        }
        EXPECT_EQ(e.minimum, r.minimum);
        EXPECT_EQ(e.maximum, r.maximum);
        EXPECT_EQ(e.type, r.type);
        EXPECT_EQ(e.hostIndex, r.host);
    }
}

TYPED_TEST(Catalogue, HostListInHostOrderWithShortNames) {
    TypeParam rig;
    const int hostOrder[33] = {234, 235, 236, 237, 238, 239, 240, 241, 0,   106, 107, 108, 244, 245, 246, 247, 4,
                               23,  28,  166, 167, 180, 181, 182, 183, 198, 162, 24,  242, 243, 248, 249, 250};
    auto& engine = rig.engine;
    ASSERT_EQ(engine.getAutomatableParameters(), 33);
    for (int h = 0; h < 33; ++h) {
        SCOPED_TRACE(h);
        AUTO_PARAMETER_INFO* e = engine.getAutomatableParameterInfo(h);
        ASSERT_EQ(e, &engine.getParamTypeInfo()[hostOrder[h]]);
        EXPECT_EQ(e->hostIndex, h);
        ASSERT_NE(e->shortName, nullptr);
        EXPECT_LE(std::strlen(e->shortName), 8u);
        EXPECT_EQ(e->value, 0.0f);  // the cache starts at the minimum's position
        EXPECT_EQ(engine.getAutoParameterName(h), wxString(e->longName));
    }
    EXPECT_EQ(engine.getAutomatableParameterInfo(-1), nullptr);
    EXPECT_EQ(engine.getAutomatableParameterInfo(33), nullptr);
    EXPECT_EQ(engine.getAutoParameterName(18), "Output level");
    EXPECT_EQ(engine.getAutoParameterName(33), "");
    EXPECT_EQ(engine.getAutoParameterName(-1), "");
}

TEST(CatalogueBoth, RealTimeAndMixDownAgree) {
    Rig<float, 0> a;
    Rig<double, 1> b;
    for (int id = 0; id < 512; ++id) {
        const AUTO_PARAMETER_INFO& x = a.engine.getParamTypeInfo()[id];
        const AUTO_PARAMETER_INFO& y = b.engine.getParamTypeInfo()[id];
        EXPECT_EQ(x.longName, y.longName) << id;  // the same static texts
        EXPECT_EQ(x.shortName, y.shortName) << id;
        EXPECT_EQ(x.minimum, y.minimum) << id;
        EXPECT_EQ(x.maximum, y.maximum) << id;
        EXPECT_EQ(x.type, y.type) << id;
        EXPECT_EQ(x.hostIndex, y.hostIndex) << id;
    }
}

TYPED_TEST(Catalogue, EngineOwnLevels) {
    TypeParam rig;
    auto& engine = rig.engine;
    EXPECT_TRUE(engine.paramToCoreDefault(28, -32.0f));
    EXPECT_NEAR(double(engine.outputGainValue()), std::exp(-32.0 / 8.656), 1e-6);
    EXPECT_TRUE(engine.paramToCoreDefault(28, 0.0f));
    EXPECT_EQ(engine.outputGainValue(), 1);
    EXPECT_TRUE(engine.paramToCoreDefault(28, -FLT_MAX));
    EXPECT_EQ(engine.outputGainValue(), 0);
    EXPECT_TRUE(engine.paramToCoreDefault(202, 6.0f));
    EXPECT_FALSE(engine.paramToCoreDefault(5, 1.0f));
    EXPECT_EQ(engine.levelDb(true), 6);
    EXPECT_TRUE(engine.paramToCoreDefault(202, true));  // boolean form: 0 dB
    EXPECT_EQ(engine.levelDb(true), 0);
    bool b = true;
    EXPECT_TRUE(engine.paramFromCoreDefault(28, b));
    EXPECT_TRUE(b);
    float f = 99;
    EXPECT_FALSE(engine.paramFromCoreDefault(113, f));
    EXPECT_EQ(f, 99);
}

// ---- Registry.

// A few kinds at their places in the chooser order, with their categories.
struct Slot {
    int position;
    const char* id;
    int category;
};
const Slot kSlotSamples[] = {
    {0, "vsthost", 1},        {10, "stereo_delay", 1},       {11, "pre_ostrelDrovan", 0}, {23, "power_ostrelDrovan", 2},
    {32, "convolver", 3},     {34, "ped_screamer", 5},       {53, "utl_tuner", 6},        {60, "utl_splitter_a", 6},
    {61, "utl_splitter_b", 6}, {62, "utl_splitter_merge", 6}, {63, "amp_ostrelDrovan", 4}, {77, "amp_10", 4},
};
constexpr size_t kKinds = 78;

// The slot table: 78 kinds with distinct, non-empty ids and one of the seven
// categories, and a few kinds at their places.
TEST(Registry, SlotTableIsWellFormed) {
    const std::vector<VLX_MODULE_SLOT>& slots = vlxModuleSlots();
    ASSERT_EQ(slots.size(), kKinds);
    std::set<std::string> ids;
    for (const VLX_MODULE_SLOT& s : slots) {
        SCOPED_TRACE(s.moduleId);
        ASSERT_NE(s.moduleId, nullptr);
        EXPECT_GT(std::strlen(s.moduleId), 0u);
        EXPECT_TRUE(ids.insert(s.moduleId).second) << "listed twice";
        EXPECT_GE(s.category, 0);
        EXPECT_LE(s.category, 6);
    }
    for (const Slot& s : kSlotSamples) {
        SCOPED_TRACE(s.id);
        EXPECT_STREQ(slots[size_t(s.position)].moduleId, s.id);
        EXPECT_EQ(slots[size_t(s.position)].category, s.category);
    }
}

// Whatever is registered appears once each, in the chooser's relative order,
// with its category, selectable flag and both factories.
template <typename T, int k>
void checkRegistryOrder() {
    vlxtest::TempDir dir;
    g_sharedDirectory = dir.path();
    g_resourceDirectory = dir.path();
    VlxNative_regular<T, k> engine(nullptr);
    engine.postCtor(-1, -1);
    qwxModuleCoreList& registry = engine.getAvailableCores();
    const std::vector<VLX_MODULE_SLOT>& slots = vlxModuleSlots();
    size_t next = 0;
    for (const MODULE_CORE_INFO& e : registry) {
        SCOPED_TRACE(e.moduleId);
        while (next < slots.size() && std::strcmp(slots[next].moduleId, e.moduleId) != 0) ++next;
        ASSERT_LT(next, slots.size()) << "not in the chooser order, or out of order";
        EXPECT_EQ(e.category, slots[next].category);
        // Only the two halves of the parallel section are not offered in the chooser.
        const bool half = std::strcmp(e.moduleId, "utl_splitter_a") == 0 || std::strcmp(e.moduleId, "utl_splitter_b") == 0;
        EXPECT_EQ(e.userSelectable, !half);
        EXPECT_NE(e.factoryF0, nullptr);
        EXPECT_NE(e.factoryD1, nullptr);
        ++next;
    }
    // Each kind with a register function contributes exactly one entry.
    size_t built = 0;
    for (const VLX_MODULE_SLOT& s : vlxModuleSlots()) built += s.registerModule != nullptr;
    EXPECT_EQ(registry.size(), built);
    EXPECT_GE(registry.size(), 3u);  // the parallel section always exists

    const qwxModuleCategoryList& categories = engine.getAvailableCategories();
    const int ids[7] = {5, 4, 0, 2, 3, 1, 6};
    const char* names[7] = {"Stomp boxes", "Amps", "Preamps", "Poweramps", "Speakers", "Effects", "Tools"};
    const int buttons[7] = {11, 14, 8, 9, 10, 12, 13};
    ASSERT_EQ(categories.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(categories[i].category, ids[i]);
        EXPECT_STREQ(categories[i].name, names[i]);
        EXPECT_EQ(categories[i].buttonType, buttons[i]);
    }
}

TEST(Registry, RegisteredKindsInChooserOrderBothPrecisions) {
    checkRegistryOrder<float, 0>();
    checkRegistryOrder<double, 1>();
}

TEST(Registry, LookUpsAndBlankedEntries) {
    Rig<float, 0> rig;
    auto& engine = rig.engine;
    const int merge = engine.stock("utl_splitter_merge");
    ASSERT_GE(merge, 0);
    EXPECT_EQ(engine.getCategoryFromId("utl_splitter_merge"), 6);
    EXPECT_EQ(engine.stock("no_such_module"), -1);
    EXPECT_EQ(engine.getCategoryFromId("no_such_module"), -1);

    const size_t length = engine.getAvailableCores().size();
    const int a = engine.stock("rec_a");
    engine.forcefullyRemoveModuleFromStock("rec_a");
    EXPECT_EQ(engine.getAvailableCores().size(), length);
    const MODULE_CORE_INFO& blank = engine.getAvailableCores()[a];
    EXPECT_STREQ(blank.moduleId, "");
    EXPECT_EQ(blank.category, 9999);
    EXPECT_FALSE(blank.userSelectable);
    EXPECT_EQ(engine.stock("rec_a"), -1);
    EXPECT_EQ(engine.stock("rec_b"), a + 1);  // the others keep their positions

    // A blanked entry is never matched and its missing factory never called.
    EXPECT_EQ(engine.stock(""), -1);
    EXPECT_EQ(engine.getCategoryFromId(""), -1);
    EXPECT_EQ(engine.createNewModule(""), nullptr);
    EXPECT_EQ(engine.createNewModule("rec_a"), nullptr);
    EXPECT_EQ(engine.createNewModule(a, false), nullptr);
    engine.insertModuleLast(a);
    engine.insertModuleLast(engine.stock("rec_null"));
    engine.insertModuleLast(-1);
    engine.insertModuleLast(int(length));
    EXPECT_EQ(engine.getCurrentModuleNumber(), 0);
}

}  // namespace

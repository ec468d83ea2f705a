// The parameter catalogue and the host list against the product's tables, the
// engine's own level parameters, and the registry against the chooser order.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "ChainTestSupport.h"
#include "Vorlance_lib/VlxRegistry.h"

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

const Row kExpected[] = {
    {0, "Preamp Gain", "Pre Gain", 0, 10, 2, 8},
    {1, "Bass (tone control)", "Bass", 0, 10, 2, -1},
    {2, "Mid (tone control)", "Mid", 0, 10, 2, -1},
    {3, "Treble (tone control)", "Treble", 0, 10, 2, -1},
    {4, "Clean", "CleanDrt", 0, 1, 4, 16},
    {19, "Enable or disable feature 1", nullptr, 0, 1, 4, -1},
    {20, "Enable or disable feature 2", nullptr, 0, 1, 4, -1},
    {21, "Enable or disable feature 3", nullptr, 0, 1, 4, -1},
    {22, "Enable or disable feature 4", nullptr, 0, 1, 4, -1},
    {23, "Power amp drive", "Drive", 0, 10, 2, 17},
    {24, "Reverb length", "RevrbLen", 0, 3000, 2, 27},
    {28, "Output level", "Out Vol", -32, 32, 2, 18},
    {29, "From frequency", nullptr, 100, 500, 2, -1},
    {30, "To frequency", nullptr, 200, 2000, 2, -1},
    {31, "LFO rate", nullptr, 0, 10, 2, -1},
    {72, "Echo amount", nullptr, -24, 0, 2, -1},
    {106, "Gain type 1", "Pre 1", 0, 10, 2, 9},
    {107, "Gain type 2", "Pre 2", 0, 10, 2, 10},
    {108, "Gain type 3", "Pre 3", 0, 10, 2, 11},
    {110, "Compression", nullptr, 0, 10, 2, -1},
    {111, "Threshold", nullptr, -48, 0, 2, -1},
    {112, "Attack", nullptr, 0, 10, 2, -1},
    {113, "Output level", nullptr, -16, 16, 2, -1},
    {114, "Enable or disable module", nullptr, 0, 1, 4, -1},
    {122, "Blend type 1", nullptr, 0, 10, 2, -1},
    {123, "Blend type 2", nullptr, 0, 10, 2, -1},
    {124, "Blend type 3", nullptr, 0, 10, 2, -1},
    {127, "Enhancer frequency", nullptr, 1000, 3000, 2, -1},
    {128, "Enhancer delay", nullptr, 0, 20, 2, -1},
    {140, "Delay", nullptr, 0, 100, 2, -1},
    {141, "Dry/wet mix", nullptr, 0, 100, 2, -1},
    {142, "Feedback", nullptr, 0, 10, 2, -1},
    {143, "Speed", nullptr, 0, 10, 2, -1},
    {144, "Depth", nullptr, 0, 10, 2, -1},
    {145, "Stereo width", nullptr, 0, 10, 2, -1},
    {146, "Filter coloring", nullptr, 0, 10, 2, -1},
    {150, "Bass adjust", nullptr, -16, 16, 2, -1},
    {151, "Mid adjust", nullptr, -16, 16, 2, -1},
    {152, "Treble adjust", nullptr, -16, 16, 2, -1},
    {158, "Blend type", nullptr, 0, 100, 2, -1},
    {159, "Trigger delay", nullptr, -20, 20, 2, -1},
    {160, "Sensitivity", nullptr, 0, 10, 2, -1},
    {161, "Filter coloring", nullptr, -32, 32, 2, -1},
    {162, "Reverb amount", "RevrbMix", 0, 100, 2, 26},
    {163, "Filter amount", nullptr, -16, 16, 2, -1},
    {164, "Filter 2 amount", nullptr, -16, 16, 2, -1},
    {165, "Depth 2", nullptr, 0, 10, 2, -1},
    {166, "Tremolo depth", "TremDpt", 0, 10, 2, 19},
    {167, "Tremolo speed", "TremSpd", 0, 10, 2, 20},
    {168, "Threshold 1", nullptr, 0, 10, 2, -1},
    {169, "Threshold 2", nullptr, 0, 10, 2, -1},
    {170, "Threshold 3", nullptr, 0, 10, 2, -1},
    {171, "Threshold 4", nullptr, 0, 10, 2, -1},
    {172, "Custom gate frequency", nullptr, 10, 22000, 2, -1},
    {173, "Stress, Type A", nullptr, 0, 10, 2, -1},
    {174, "Stress, Type B", nullptr, 0, 10, 2, -1},
    {178, "Overtones", nullptr, 0, 10, 2, -1},
    {179, "Pedal control", nullptr, 0, 10, 2, -1},
    {180, "Type A", "Type A", 0, 1, 4, 21},
    {181, "Type B", "Type B", 0, 1, 4, 22},
    {182, "Type C", "Type C", 0, 1, 4, 23},
    {183, "Type D", "Type D", 0, 1, 4, 24},
    {184, "Phase", nullptr, 0, 10, 2, -1},
    {186, "Amount", nullptr, 0, 10, 2, -1},
    {187, "Speed up", nullptr, 0, 10, 2, -1},
    {188, "Speed down", nullptr, 0, 10, 2, -1},
    {189, "Delay", nullptr, 0, 10, 2, -1},
    {190, "Delay", nullptr, 1, 1000, 2, -1},
    {191, "Direct tap", nullptr, 0, 10, 2, -1},
    {192, "Tap 1", nullptr, 0, 10, 2, -1},
    {193, "Tap 2", nullptr, 0, 10, 2, -1},
    {194, "Tap 3", nullptr, 0, 10, 2, -1},
    {195, "Tap 4", nullptr, 0, 10, 2, -1},
    {196, "Mono / stereo", nullptr, 0, 1, 4, -1},
    {197, "Tap tempo", nullptr, 0, 1, 4, -1},
    {198, "Type E", "Type E", 0, 1, 4, 25},
    {199, "Presence", "Presence", 0, 10, 2, -1},
    {200, "Normalize input", nullptr, 0, 1, 4, -1},
    {201, "Normalize input", nullptr, 0, 1, 4, -1},
    {202, "Input level", nullptr, -32, 32, 2, -1},
    {203, "Dry/wet mix (No 2)", nullptr, 0, 100, 2, -1},
    {205, "Noise Control", nullptr, 0, 10, 2, -1},
    {206, "Attack", nullptr, 1, 100, 2, -1},
    {207, "Release", nullptr, 1, 1000, 2, -1},
    {208, "Saturation", nullptr, 0, 10, 2, -1},
    {229, "Output level 2", nullptr, -32, 32, 2, -1},
    {230, "Pan chain A", nullptr, 0, 100, 2, -1},
    {231, "Pan chain B", nullptr, 0, 100, 2, -1},
    {232, "Delay 2", nullptr, 0, 100, 2, -1},
    {233, "Feedback", nullptr, -1, 1, 2, -1},
    {234, "Distpedal Gain", "Ped Gain", 0, 10, 2, 0},
    {235, "Distpedal Gain2", "Ped Gai2", 0, 10, 2, 1},
    {236, "Distpedal Output volume", "Ped Out", -32, 32, 2, 2},
    {237, "Distpedal Bass", "Ped Bass", 0, 10, 2, 3},
    {238, "Distpedal Mid", "Ped Mid", 0, 10, 2, 4},
    {239, "Distpedal Treble", "Ped Treb", 0, 10, 2, 5},
    {240, "Distpedal Tone", "Ped Tone", 0, 10, 2, 6},
    {241, "Distpedal Mix", "Ped Mix", 0, 100, 2, 7},
    {242, "Wow-Wah Amount/Position", "Wah Pos", 0, 10, 2, 28},
    {243, "Wow-Wah Mix", "Wah Mix", 0, 100, 2, 29},
    {244, "Amp Bass (tone control)", "AmpBass", 0, 10, 2, 12},
    {245, "Amp Mid (tone control)", "AmpMid", 0, 10, 2, 13},
    {246, "Amp Treble (tone control)", "AmpTreb", 0, 10, 2, 14},
    {247, "Amp Presence", "AmpPres", 0, 10, 2, 15},
    {248, "Poweramp Output level", "Amp Out", -32, 32, 2, 30},
    {249, "Preamp Output level", "Pre Out", -32, 32, 2, 31},
    {250, "Power amp drive 2", "Drive", 0, 10, 2, 32},
    {261, "Amp Resonance", "AmpRes", 0, 10, 2, -1},
    {262, "Attack speed (ms)", "Attack", 1, 500, 2, -1},
};

// Band n: frequency, dB, Q, type, enable, second order.
const int kBandIds[8][6] = {{11, 12, 13, 14, 61, 73},   {15, 16, 17, 18, 62, 74},  {64, 65, 66, 67, 63, 75},
                            {77, 78, 79, 80, 76, 81},   {83, 84, 85, 86, 82, 87},  {89, 90, 91, 92, 88, 93},
                            {95, 96, 97, 98, 94, 99},   {101, 102, 103, 104, 100, 105}};

std::vector<Row> expectedCatalogue() {
    std::vector<Row> rows(std::begin(kExpected), std::end(kExpected));
    static std::vector<std::string> names;  // keeps the texts alive for the rows
    names.clear();
    names.reserve(48);
    const char* ordinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
    const char* patterns[] = {"Frequency (%s)", "Db (%s)", "Q-value, sharpness (%s)", "Type (%s)",
                              "Enable or disable filter (%s)", "Second order filter (%s)"};
    const float lo[] = {10, -24, 0, 0, 0, 0}, hi[] = {22000, 24, 10, 10, 1, 1};
    const int types[] = {2, 2, 2, 1, 4, 4};
    for (int b = 0; b < 8; ++b) {
        for (int f = 0; f < 6; ++f) {
            char text[64];
            std::snprintf(text, sizeof text, patterns[f], ordinals[b]);
            names.push_back(text);
            rows.push_back({kBandIds[b][f], names.back().c_str(), nullptr, lo[f], hi[f], types[f], -1});
        }
    }
    return rows;
}

template <typename E>
class Catalogue : public ::testing::Test {};
using Precisions = ::testing::Types<Rig<float, 0>, Rig<double, 1>>;
TYPED_TEST_SUITE(Catalogue, Precisions);

TYPED_TEST(Catalogue, EveryEntryAsTheTableGivesIt) {
    TypeParam rig;
    const AUTO_PARAMETER_INFO* info = rig.engine.getParamTypeInfo();
    const std::vector<Row> rows = expectedCatalogue();
    ASSERT_EQ(rows.size(), 157u);
    std::vector<bool> filled(512, false);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_FALSE(filled[r.id]) << "id listed twice";
        filled[r.id] = true;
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
        EXPECT_LT(e.minimum, e.maximum);
        EXPECT_EQ(e.type, r.type);
        EXPECT_EQ(e.hostIndex, r.host);
    }
    // Everything else keeps the engine's empty entry.
    for (int id = 0; id < 512; ++id) {
        if (filled[id]) continue;
        SCOPED_TRACE(id);
        EXPECT_EQ(info[id].longName, nullptr);
        EXPECT_EQ(info[id].shortName, nullptr);
        EXPECT_EQ(info[id].minimum, -1.0f);
        EXPECT_EQ(info[id].maximum, -1.0f);
        EXPECT_EQ(info[id].type, 2);
        EXPECT_EQ(info[id].hostIndex, -1);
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

struct Slot {
    const char* id;
    int category;
    bool selectable;
};
// The chooser order of every module kind.
const Slot kOrder[78] = {
    {"vsthost", 1, true},           {"fx_volume", 1, true},           {"fx_01", 1, true},
    {"fx_gr8", 1, true},            {"eq8", 1, true},                 {"fx_02", 1, true},
    {"reverb_2", 1, true},          {"reverb_3", 1, true},            {"compressor2", 1, true},
    {"compressor_tube", 1, true},   {"stereo_delay", 1, true},        {"pre_ostrelDrovan", 0, true},
    {"pre_ostrelEmberon", 0, true}, {"pre_ostrelLumen", 0, true},     {"pre_ostrelZov", 0, true},
    {"pre_01", 0, true},            {"pre_02", 0, true},              {"pre_03", 0, true},
    {"pre_04", 0, true},            {"pre_05", 0, true},              {"pre_06", 0, true},
    {"pre_07", 0, true},            {"pre_08", 0, true},              {"power_ostrelDrovan", 2, true},
    {"power_ostrelEmberon", 2, true}, {"power_ostrelLumen", 2, true}, {"power_01", 2, true},
    {"power_02", 2, true},          {"power_03", 2, true},            {"power_04", 2, true},
    {"power_05", 2, true},          {"power_06", 2, true},            {"convolver", 3, true},
    {"speaker_01", 3, true},        {"ped_screamer", 5, true},        {"compressor_simple", 5, true},
    {"chorus", 5, true},            {"ped_guvnor", 5, true},          {"treblebooster", 5, true},
    {"fx_noisegate", 5, true},      {"ped_tkl01", 5, true},           {"ped_tkl04", 5, true},
    {"ped_tkl03", 5, true},         {"wah", 5, true},                 {"fx_tremolo", 5, true},
    {"vibrato", 5, true},           {"flanger", 5, true},             {"fx_03", 5, true},
    {"delay", 5, true},             {"delay2", 5, true},              {"limiter", 5, true},
    {"fx_auto_swell", 5, true},     {"fx_octapus", 5, true},          {"utl_tuner", 6, true},
    {"utl_multi_tuner", 6, true},   {"utl_levels", 6, true},          {"utl_stereo_levels", 6, true},
    {"utl_fanalyzer", 6, true},     {"utl_tube", 6, true},            {"utl_tonestack", 6, true},
    {"utl_splitter_a", 6, false},   {"utl_splitter_b", 6, false},     {"utl_splitter_merge", 6, true},
    {"amp_ostrelDrovan", 4, true},  {"amp_ostrelDrovanplus", 4, true}, {"amp_ostrelLumen", 4, true},
    {"amp_ostrelZov", 4, true},     {"amp_ostrelKarvex", 4, true},    {"amp_ostrelEmberon", 4, true},
    {"amp_06", 4, true},            {"amp_07", 4, true},              {"amp_09", 4, true},
    {"amp_03", 4, true},            {"amp_04", 4, true},              {"amp_01", 4, true},
    {"amp_05", 4, true},            {"amp_08", 4, true},              {"amp_10", 4, true},
};

TEST(Registry, SlotTableFollowsTheChooserOrder) {
    const std::vector<VLX_MODULE_SLOT>& slots = vlxModuleSlots();
    ASSERT_EQ(slots.size(), 78u);
    for (int i = 0; i < 78; ++i) {
        EXPECT_STREQ(slots[i].moduleId, kOrder[i].id) << i;
        EXPECT_EQ(slots[i].category, kOrder[i].category) << i;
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
    int next = 0;
    for (const MODULE_CORE_INFO& e : registry) {
        SCOPED_TRACE(e.moduleId);
        while (next < 78 && std::strcmp(kOrder[next].id, e.moduleId) != 0) ++next;
        ASSERT_LT(next, 78) << "not in the chooser order, or out of order";
        EXPECT_EQ(e.category, kOrder[next].category);
        EXPECT_EQ(e.userSelectable, kOrder[next].selectable);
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

// Parameters of the six: the output-adjust law and what Drive does to it, the
// drive laws, values from outside the knobs' ranges, the Clean switch, and the
// tweak lists.
#include <cfloat>
#include <cmath>

#include "tests/Vorlance/power/PowerTestSupport.h"

using namespace amptest;
using namespace powertest;
using namespace vlxmod;

namespace {

// The fixture holds no state. Each test body runs once per engine in Engines and takes its sample
// type and quality number from TypeParam, so a tolerance has to hold for the single and the double
// precision engine alike.
template <typename E>
class PowerParams : public testing::Test {};
TYPED_TEST_SUITE(PowerParams, Engines);

// The output-adjust gain is exp((v - K(d)) / 8.656) with K = K0 + slope x drive.
struct Law {
    // defaultGain is a rounded literal that ties the law to a known number. For power_01, K = 32 +
    // 1 x 3 = 35 and exp(-35 / 8.656) = 0.01754.
    double k0, slope, defaultGain;
};

// The steps build on each other: the module keeps its state from one check to the next, and
// `high`, taken at level 10 and the default drive, is the base for the drive check further down.
template <template <typename, int> class M, typename T, int k>
void outputLaw(const Law& law, float defaultDrive) {
    const std::string name = M<T, k>::identity.moduleId;
    Owner<T, k> owner(48000);
    M<T, k> m(&owner.engine);
    m.postCtor();
    m.prepare();
    // The tolerance works out at 0.2 percent of the expected gain, enough for the rounding of the
    // literal. The check after it compares with the full formula to one part in a million, at v =
    // 0, so it also pins the default output level to 0.
    EXPECT_NEAR(double(m.outputGain), law.defaultGain, 2e-5 * law.defaultGain / 0.01) << name;
    const double K = law.k0 + law.slope * defaultDrive;
    EXPECT_NEAR(double(m.outputGain), std::exp(-K / 8.656), 1e-6 * std::exp(-K / 8.656)) << name;

    // Between two levels, exactly the law; both ids of the pair alike.
    m.paramToCore(VLX_PARAM_AMP_OUTPUT_LEVEL, -10.0f);
    const double low = double(m.outputGain);
    m.paramToCore(VLX_PARAM_OUTPUT_LEVEL, 10.0f);
    const double high = double(m.outputGain);
    // K cancels in the ratio because Drive has not moved, which leaves the 20 units of level:
    // exp(20 / 8.656) is about 10.08 for all six modules.
    EXPECT_NEAR(high / low, std::exp(20 / 8.656), 1e-5) << name;
    m.paramToCore(VLX_PARAM_AMP_OUTPUT_LEVEL, 10.0f);
    // Exact equality holds because the same value is sent again through the other id; a second
    // formula behind one of the ids would show up here.
    EXPECT_EQ(double(m.outputGain), high) << name;
    float v = 0;
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_OUTPUT_LEVEL, v), 1);
    EXPECT_EQ(v, 10.0f);

    // One unit of Drive moves the output by the law's slope, with no level change.
    m.paramToCore(VLX_PARAM_DRIVE, defaultDrive + 1.0f);
    // A slope of 1 gives a ratio of 0.891 and a slope of 0.5 gives 0.944. With slope 0 the ratio
    // must stay 1, even for power_03, whose default of 10 makes this a drive of 11.
    EXPECT_NEAR(double(m.outputGain) / high, std::exp(-law.slope / 8.656), 1e-5) << name;

    // Drive far outside the knob's range, or no number at all, keeps every gain finite.
    for (float d : {12.0f, 1e30f, -1e30f, FLT_MAX, NAN, INFINITY}) {
        // The gain is checked by itself first, then a short render shows whether the value upsets
        // anything else in the signal path.
        m.paramToCore(VLX_PARAM_DRIVE, d);
        EXPECT_TRUE(std::isfinite(double(m.outputGain))) << name << " drive " << d;
        const std::vector<double> out = render(m, guitar(owner.rate(), 0.05));
        EXPECT_TRUE(allFinite(out)) << name << " drive " << d;
    }
    // The lowest level silences.
    m.paramToCore(VLX_PARAM_DRIVE, defaultDrive);
    // Drive is put back first because the loop left it at infinity. By the law, the exponential of
    // so low a level underflows to exactly zero, hence the comparison without a tolerance.
    m.paramToCore(VLX_PARAM_AMP_OUTPUT_LEVEL, -FLT_MAX);
    EXPECT_EQ(double(m.outputGain), 0.0) << name;
}

TYPED_TEST(PowerParams, OutputAdjustLawAndDrive) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    // Arguments are K0, slope and default gain, then the default drive. power_01 and power_02
    // reach the same default gain by different routes: 32 + 1 x 3 and 34 + 0.5 x 2 both make 35.
    // From power_03 on the slope is 0, so Drive leaves the output gain alone.
    outputLaw<power_01, T, k>({32, 1, 0.01754}, 3);
    outputLaw<power_02, T, k>({34, 0.5, 0.01754}, 2);
    outputLaw<power_03, T, k>({40, 0, 0.009842}, 10);
    outputLaw<power_04, T, k>({36, 0, 0.015624}, 5);
    outputLaw<power_05, T, k>({39, 0, 0.01105}, 5);
    outputLaw<power_06, T, k>({30, 0, 0.03125}, 7);
}

// The gain each drive law gives the signal, at knob positions and beyond them.
TYPED_TEST(PowerParams, DriveLaws) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    Owner<T, k> owner(48000);
    power_01<T, k> p1(&owner.engine);
    power_02<T, k> p2(&owner.engine);
    power_03<T, k> p3(&owner.engine);
    power_04<T, k> p4(&owner.engine);
    power_05<T, k> p5(&owner.engine);
    power_06<T, k> p6(&owner.engine);
    p6.prepare();  // the drive pot takes its taper at preparation
    const struct {
        float drive;
        // The triode amps' taper, 0.1 d and the pot's 100 x 0.01^(1 - 0.1 d), each
        // with d held to the knob's 0..10.
        double taper, tenth, pot;
    } table[] = {{0, 0, 0, 1},           {1, 0.0486, 0.1, 1.585}, {2, 0.1018, 0.2, 2.512}, {3, 0.1606, 0.3, 3.981},
                 {5, 0.3008, 0.5, 10},   {7, 0.4886, 0.7, 25.12}, {9, 0.7737, 0.9, 63.10}, {10, 1, 1, 100},
                 {12, 1, 1, 100},        {-3, 0, 0, 1}};
    // The rows for 12 and -3 repeat the expectations of 10 and 0, which is how the clamping is
    // tested. At d = 5 the pot column is 100 x 0.01^0.5 = 10, and at d = 0 it is 1, not 0.
    for (const auto& row : table) {
        // The casts give the six different classes one pointer type, which the braced list needs
        // to be deduced.
        for (auto* m : {static_cast<qwxcModuleCore<T, k>*>(&p1), static_cast<qwxcModuleCore<T, k>*>(&p2),
                        static_cast<qwxcModuleCore<T, k>*>(&p3), static_cast<qwxcModuleCore<T, k>*>(&p4),
                        static_cast<qwxcModuleCore<T, k>*>(&p5), static_cast<qwxcModuleCore<T, k>*>(&p6)})
            m->paramToCore(VLX_PARAM_DRIVE, row.drive);
        EXPECT_NEAR(double(p1.driveGain), row.taper, 1e-4) << row.drive;
        EXPECT_NEAR(double(p2.driveGain), row.taper, 1e-4) << row.drive;
        EXPECT_NEAR(double(p3.driveGain), row.tenth, 1e-6) << row.drive;
        EXPECT_NEAR(double(p4.driveGain), row.tenth, 1e-6) << row.drive;
        // This gain runs from 0 to 10 instead of 0 to 1, so drive 5 gives 5.
        EXPECT_NEAR(double(p5.masterGain), 10 * row.tenth, 1e-6) << row.drive;
        // The level is a fraction of the full pot, scaled by 100 to match the table. The tolerance
        // is relative because the values span 1 to 100.
        EXPECT_NEAR(double(p6.driveNetwork.level) * 100, row.pot, 2e-3 * row.pot) << row.drive;
    }
    // The record keeps what was sent; the signal path works with the sanitised value.
    p1.paramToCore(VLX_PARAM_DRIVE, NAN);
    EXPECT_TRUE(std::isnan(p1.preset.drive.raw()));
    float v = 0;
    p1.paramFromCore(VLX_PARAM_DRIVE, v);
    // NaN reads back as 0.5, and the gain below equals the taper at 0.5, so the value reported and
    // the value heard agree although the record still holds NaN.
    EXPECT_EQ(v, 0.5f);
    EXPECT_NEAR(double(p1.driveGain), double(vlxLogDriveGain(0.5f)), 1e-7);
}

// Presence: both ids, each module's pot, and the knob's range held.
TYPED_TEST(PowerParams, PresenceSetsItsNetwork) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    Owner<T, k> owner(48000);
    power_05<T, k> m(&owner.engine);
    m.prepare();
    // Presence 0, 5 and 10 of a 25 kOhm linear pot over 4700 ohms: dry and
    // low-passed shares and the corner.
    const struct {
        // A corner of -1 marks a row where the corner is not compared; at presence 0 the filtered
        // share is zero, so the corner has no effect. The dry share at 5 is 12500 / (12500 + 4700)
        // = 0.7267, and the filtered share is half of 25000 / 29700, or 0.4209.
        float presence;
        double dry, filtered, corner;
    } table[] = {{0, 0.8418, 0, -1}, {5, 0.7267, 0.4209, 219.9}, {10, 0, 0.8418, 402.3}};
    for (const auto& row : table) {
        // The value goes in through one presence id and is read back below through the other, so
        // both must reach the same setting.
        m.paramToCore(VLX_PARAM_PRESENCE, row.presence);
        const auto& n = m.loop.presenceNetwork;
        EXPECT_NEAR(double(n.directGain), row.dry, 1e-4) << row.presence;
        EXPECT_NEAR(double(n.filteredGain), row.filtered, 1e-4) << row.presence;
        if (row.corner > 0) {
            EXPECT_NEAR(double(n.filter.freq), row.corner, 0.2) << row.presence;
        }
        // Starting from -1, which no row expects, a read that leaves v untouched cannot pass.
        float v = -1;
        m.paramFromCore(VLX_PARAM_AMP_PRESENCE, v);
        EXPECT_EQ(v, row.presence);
    }
    // Beyond the knob's range the pot stays at its end, and the loop within one.
    m.paramToCore(VLX_PARAM_AMP_PRESENCE, 1e30f);
    // Sending 1e30 must give the filtered share of presence 10, and -40 the dry share of presence
    // 0.
    EXPECT_NEAR(double(m.loop.presenceNetwork.filteredGain), 0.8418, 1e-4);
    m.paramToCore(VLX_PARAM_AMP_PRESENCE, -40.0f);
    EXPECT_NEAR(double(m.loop.presenceNetwork.directGain), 0.8418, 1e-4);
}

TYPED_TEST(PowerParams, CleanSwitchOfPower02) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    Owner<T, k> owner(48000);
    power_02<T, k> m(&owner.engine);
    m.prepare();
    EXPECT_TRUE(m.cleanPath);
    EXPECT_EQ(m.paramToCore(VLX_PARAM_CLEAN_UNLISTED, false), 1);
    EXPECT_EQ(m.preset.clean.stored(), 0);
    EXPECT_FALSE(m.cleanPath);
    // It starts as the opposite of the expected answer, so the read has to write it.
    bool b = true;
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_CLEAN_UNLISTED, b), 1);
    EXPECT_FALSE(b);
    // Only 2006 is true: a stored 1 runs the normal path after preparation.
    m.paramToCore(VLX_PARAM_CLEAN_UNLISTED, true);
    // Clean was switched on just before, so the false result at the end must come from the patched
    // record. The copy is 988 bytes long and the patched word sits at byte 700; both numbers
    // depend on the record's layout and must follow any change to it.
    std::vector<char> block(988);
    std::memcpy(block.data(), &m.preset, block.size());
    const int32_t one = 1;
    std::memcpy(block.data() + 700, &one, 4);
    m.OnSetPreset(block.data(), int(block.size()));
    // The path is checked only after a full unprepare and prepare, so the test covers what
    // preparation makes of the stored word, not what loading alone does.
    m.unprepare();
    m.prepare();
    EXPECT_FALSE(m.cleanPath);
    // The catalogue's Clean (4) is not this module's.
    EXPECT_EQ(m.paramToCore(VLX_PARAM_CLEAN, true), 0);
}

// ---- Tweak lists.

struct Item {
    int type;
    const char* label;
    int column;
    // Both pointers are compared by address: record points into the module's preset and live at
    // its processing object. Expected lists must therefore be built from the same module instance
    // that filled the dialog.
    const void* record;
    const void* live;
    int count, options;
};

void expectList(const tweakModuleDialog& d, const std::vector<Item>& expected, const char* name) {
    // A wrong size leaves the helper here, before the loop could index past a shorter list.
    ASSERT_EQ(d.tweakList.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        const TWEAK_PARAM& got = d.tweakList[i];
        const Item& want = expected[i];
        EXPECT_EQ(got.type, want.type) << name << " item " << i;
        // A null label counts as empty, since EXPECT_STREQ treats a null pointer and an empty
        // string as different.
        EXPECT_STREQ(got.label ? got.label : "", want.label) << name << " item " << i;
        EXPECT_EQ(got.column, want.column) << name << " item " << i;
        EXPECT_EQ(got.record, want.record) << name << " item " << i;
        EXPECT_EQ(got.dspObject, want.live) << name << " item " << i;
        if (want.type == TWEAK_TYPE_GENFILTER || want.type == TWEAK_TYPE_GENFILTER_D) {
            EXPECT_EQ(got.count, 1) << name << " item " << i;
            EXPECT_EQ(got.options, 0) << name << " item " << i << ": nothing locked";
        }
    }
}

// Converting to the base class before void* matters: the address of a base part can differ from
// that of the whole object, and void* comparison would not adjust for it.
const void* tube(Vw_qwxcTube& t) { return &t; }
const void* supplyOf(Vw_qwxcPowerSupply& s) { return &s; }

// Expected items for the modules built around m.loop, numbered from column `first`. With first = 1
// the output stage is in column 2; with the arrow, the picture takes column 2 and pushes it to 3.
// Items with column -1 stand outside the numbered columns.
template <typename M>
std::vector<Item> loopItems(M& m, int first, bool arrow) {
    auto& p = m.preset;
    std::vector<Item> list = {
        {TWEAK_TYPE_TUBE, "LTP (Positive input)", first, &p.ltpPositiveTube, tube(m.loop.ltpPositive), 1, 0},
        {TWEAK_TYPE_TUBE, "LTP (Negative input)", first, &p.ltpNegativeTube, tube(m.loop.ltpNegative), 1, 0}};
    int column = first + 1;
    if (arrow) list.push_back({TWEAK_TYPE_PICTURE, "", column++, nullptr, nullptr, 0, 0});
    list.push_back({TWEAK_TYPE_TUBE, "Output stage", column, &p.outputStageTube, tube(m.loop.output), 1, 0});
    list.push_back({TWEAK_TYPE_POWER_SUPPLY, "Power supply", -1, &p.supply, supplyOf(m.loop.supply), 0, 0});
    list.push_back({TWEAK_TYPE_TRANSFORMER, "Output transformer", -1, &p.transformer, nullptr, 0, 0});
    list.push_back({TWEAK_TYPE_NFB, "Feedback loop (NFB)", -1, &p.nfb, nullptr, 0, 0});
    return list;
}

TYPED_TEST(PowerParams, TweakLists) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    // The filter entries are the only ones here whose type depends on the engine.
    const int filterType = k ? TWEAK_TYPE_GENFILTER_D : TWEAK_TYPE_GENFILTER;
    Owner<T, k> owner(48000);
    {
        power_01<T, k> m(&owner.engine);
        auto& p = m.preset;
        tweakModuleDialog d;
        // The expected columns count from this starting value, so it must be set before
        // setupTweakableList runs.
        d.currentColumn = 1;
        EXPECT_EQ(m.setupTweakableList(&d), 1);
        expectList(d,
                   {{TWEAK_TYPE_TUBE, "Input stage", 1, &p.inputStageTube, tube(m.inputStage), 1, 0},
                    {TWEAK_TYPE_PICTURE, "", 2, nullptr, nullptr, 0, 0},
                    {TWEAK_TYPE_TUBE, "Triode", 3, &p.triodeTube, tube(m.triode), 1, 0},
                    {TWEAK_TYPE_TUBE, "Output stage", 4, &p.outputStageTube, tube(m.outputStage), 1, 0},
                    {filterType, "Character", 5, &p.preTransformerCharacter, &m.preCharacter, 1, 0},
                    {filterType, "Character", 6, &p.postTransformerCharacter, &m.postCharacter, 1, 0},
                    {TWEAK_TYPE_POWER_SUPPLY, "Power supply", -1, &p.supply, supplyOf(m.power.supply), 0, 0},
                    {TWEAK_TYPE_TRANSFORMER, "Output transformer", -1, &p.transformer, nullptr, 0, 0}},
                   "power_01");
        EXPECT_EQ(d.tweakList[1].file, "tweak_gain.png");
        EXPECT_EQ(d.tweakList[3].file, "tweak_pentode.png");
    }
    {
        power_02<T, k> m(&owner.engine);
        auto& p = m.preset;
        tweakModuleDialog d;
        d.currentColumn = 1;
        EXPECT_EQ(m.setupTweakableList(&d), 1);
        // The two input filters share column 1, and the three pictures fill columns 3 to 5, which
        // is why the second triode is in column 6.
        expectList(d,
                   {{filterType, "\"Clean\" filter", 1, &p.cleanFilter, &m.cleanFilter, 1, 0},
                    {filterType, "\"Normal\" filter", 1, &p.normalFilter, &m.normalFilter, 1, 0},
                    {TWEAK_TYPE_TUBE, "Input Triode", 2, &p.inputTriodeTube, tube(m.inputTriode), 1, 0},
                    {TWEAK_TYPE_PICTURE, "", 3, nullptr, nullptr, 0, 0},
                    {TWEAK_TYPE_PICTURE, "", 4, nullptr, nullptr, 0, 0},
                    {TWEAK_TYPE_PICTURE, "", 5, nullptr, nullptr, 0, 0},
                    {TWEAK_TYPE_TUBE, "Triode", 6, &p.triodeTube, tube(m.triode), 1, 0},
                    {TWEAK_TYPE_TUBE, "Push-Pull Pentodes", 7, &p.pentodeTube, tube(m.pentode), 1, 0},
                    {filterType, "Shape", 8, &p.shapeFilter, &m.shapeFilter, 1, 0},
                    {TWEAK_TYPE_POWER_SUPPLY, "Power supply", -1, &p.supply, supplyOf(m.power.supply), 0, 0},
                    {TWEAK_TYPE_TRANSFORMER, "Output transformer", -1, &p.transformer, nullptr, 0, 0}},
                   "power_02");
        EXPECT_EQ(d.tweakList[3].file, "tweak_arrow_right.png");
        EXPECT_EQ(d.tweakList[4].file, "tweak_gain.png");
        EXPECT_EQ(d.tweakList[5].file, "tweak_arrow_right.png");
    }
    // Generic because the four modules have different types. The arrow's file is looked up at
    // index 2, right after the two LTP entries.
    auto loop = [&](auto& m, bool arrow, const char* name) {
        tweakModuleDialog d;
        d.currentColumn = 1;
        EXPECT_EQ(m.setupTweakableList(&d), 1);
        expectList(d, loopItems(m, 1, arrow), name);
        if (arrow) {
            EXPECT_EQ(d.tweakList[2].file, "tweak_arrow_right.png");
        }
    };
    // None of these modules is prepared: the list has to be complete from construction on.
    power_03<T, k> m3(&owner.engine);
    power_04<T, k> m4(&owner.engine);
    power_05<T, k> m5(&owner.engine);
    power_06<T, k> m6(&owner.engine);
    loop(m3, false, "power_03");
    loop(m4, false, "power_04");
    loop(m5, true, "power_05");
    loop(m6, false, "power_06");
}

// The power amplifiers ask for no cabinet, and run one channel unless told.
TEST(PowerRegistry, NoCabinetAndOneChannel) {
    for (const char* id : kModules) {
        Owner<float, 0> owner(48000);
        auto m = create(owner, id);
        // This must stop the test, since the lines below dereference the pointer.
        ASSERT_TRUE(m) << id;
        EXPECT_EQ(m->getCategory(), VLX_CATEGORY_POWERAMPS) << id;
        EXPECT_EQ(m->prefersDefaultCabinet(), "") << id;
        EXPECT_EQ(m->getCurrentProcessingChannels(), 1) << id;
    }
}

}  // namespace

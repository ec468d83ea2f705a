// amp_01: its record image, parameters, derived values and tweak list.
#include <cmath>

#include "tests/Vorlance/amp/AmpTestSupport.h"

using namespace amptest;
using namespace vlxmod;

namespace {

// Each test gets a new engine at 48000 and a module that has been through postCtor() but not
// prepare(). Tests of the record image and the defaults rely on that unprepared state; tests of
// tuned filters call prepare() first. The suite runs twice, once as float with quality 0 and once
// as double with quality 1.
template <typename E>
class Amp01 : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    Amp01() : owner(48000), amp(&owner.engine) { amp.postCtor(); }
    // Reads a parameter back through the float overload; an id the module does not answer with 1
    // is reported with its number.
    float read(int id) {
        float v = -1;
        EXPECT_EQ(amp.paramFromCore(id, v), 1) << id;
        return v;
    }
    // Declared before amp, which is built on a pointer to owner.engine: members are constructed in
    // this order and destroyed in reverse, so the engine outlives the module.
    Owner<T, k> owner;
    amp_01<T, k> amp;
};
TYPED_TEST_SUITE(Amp01, Engines);

TYPED_TEST(Amp01, FreshRecordImage) {
    const std::vector<unsigned char> b = recordBytes(this->amp);
    // Fatal on a mismatch, because the field readers index the bytes without a bounds check.
    ASSERT_EQ(b.size(), 1552u);
    // Filter records start 36 bytes apart (32, 68, 104 and so on) and the three tube stages 180
    // bytes apart (548, 728, 908), which puts the supply at 1088. Bytes not listed are not
    // compared by this call.
    expectFields(b, {
        {0, 'f', 10}, {4, 'f', 5}, {8, 'f', 10}, {12, 'f', 0}, {16, 'f', 5}, {20, 'f', 3}, {24, 'f', 3}, {28, 'f', 3},
        // inputEq, diodeHighPass, diodeLowPass, diodeOutputLowPass, outputMidCut
        {32, 'f', 1820}, {36, 'f', 18}, {40, 'f', 0.4}, {44, 'f', -12}, {48, 'i', 1},
        {68, 'f', 150}, {72, 'f', 0}, {76, 'f', 0.5}, {80, 'f', 0}, {84, 'i', 5},
        {104, 'f', 1800}, {112, 'f', 0.5}, {120, 'i', 4},
        {140, 'f', 5500}, {148, 'f', 0.7}, {156, 'i', 4},
        {176, 'f', 450}, {180, 'f', -16}, {184, 'f', 10}, {188, 'f', 0}, {192, 'i', 1},
        // tonestack
        {212, 'f', 5}, {216, 'f', 5}, {220, 'f', 5}, {224, 'f', 0}, {228, 'i', 0},
        // character, diodeDriveLowPass, stage1LowPass
        {360, 'f', 120}, {364, 'f', 6}, {368, 'f', 0.3}, {372, 'f', -8}, {376, 'i', 2},
        {396, 'f', 1000}, {404, 'f', 0.5}, {412, 'i', 4},
        {432, 'f', 1000}, {440, 'f', 0.5}, {448, 'i', 4},
        // diode: template 4
        {468, 'f', 0.1}, {472, 'f', 2.5}, {476, 'i', 0}, {480, 'i', 4},
        // stage1, stage2: template 1 (triodes, sag factor 0.85); stage2 softer and attenuated
        {548 + 36, 'f', 0.85}, {548 + 60, 'i', 0},
        {728 + 36, 'f', 0.85}, {728 + 84, 'f', 1.0}, {728 + 116, 'f', -16}, {728 + 60, 'i', 0},
        // outputStage: template 8, push-pull
        {908 + 60, 'i', 2},
        // supply: template 4's values, starting empty
        {1088, 'i', 4}, {1092, 'i', 0}, {1096, 'f', 0.02}, {1100, 'f', 0.0008}, {1104, 'f', 15}, {1108, 'i', 2006},
        {1112, 'f', 0.1},
        // transformer: template 5
        {1168, 'i', 5}, {1172, 'f', 10}, {1176, 'f', 12000}, {1180, 'f', 0.05}, {1184, 'f', -1}, {1188, 'f', 0.0003},
        // signalIO: level 1, all six bands off
        {1244, 'f', 1}, {1464, 'i', 0}, {1468, 'i', 0}, {1472, 'i', 0}, {1476, 'i', 0}, {1480, 'i', 0}, {1484, 'i', 0},
    });
    // Stage templates are written whole; compare one against its class's own.
    TUBE_SET stage;
    // The float class's template serves the double run too, since TUBE_SET is one plain record
    // type for both engines.
    qwxcTube3<float, 0>::loadTemplate(8, stage);
    EXPECT_EQ(0, std::memcmp(&b[908], &stage, sizeof stage));
    // The upper bound is exclusive: 1168 already holds the transformer's template number, 5.
    expectZero(b, 1116, 1168);  // supply reserved words
    expectZero(b, 1192, 1244);  // transformer reserved words
    expectZero(b, 1488, 1552);
}

TYPED_TEST(Amp01, OnePreparationWritesTheDipFactorAndTheTunedFrequencies) {
    const std::vector<unsigned char> fresh = recordBytes(this->amp);
    this->amp.prepare();
    const std::vector<unsigned char> prepared = recordBytes(this->amp);
    // The list is exact, so a preparation that writes one more word of the record, or one fewer,
    // fails. The last two offsets are 584 and 764, the sag factors of stage1 and stage2, which go
    // from 0.85 to 0.95.
    EXPECT_EQ(differingWords(fresh, prepared), (std::vector<int>{396, 432, 548 + 36, 728 + 36}));
    // Both frequencies follow from the default gains. The points tested further down fit 6200 -
    // 400 x gain2 and 5500 - 300 x gain3, so gain2 = 5 gives 4200 and gain3 = 10 gives 2500.
    expectFields(prepared, {{396, 'f', 4200}, {432, 'f', 2500}, {584, 'f', 0.95}, {764, 'f', 0.95}});
}

TYPED_TEST(Amp01, FreshModuleReportsTheDefaults) {
    const struct {
        int id;
        float value;
    } table[] = {{106, 10}, {107, 5}, {108, 10}, {248, 0}, {28, 0}, {23, 5}, {122, 3}, {123, 3}, {124, 3},
                 {1, 5},    {2, 5},   {3, 5},    {244, 5}, {245, 5}, {246, 5}};
    // Exact comparison is fine here, as these small whole numbers are represented exactly in a
    // float.
    for (const auto& row : table) EXPECT_EQ(this->read(row.id), row.value) << row.id;
    EXPECT_EQ(this->amp.getCurrentProcessingChannels(), 1);
    EXPECT_EQ(this->amp.prefersDefaultCabinet(), "Default 4x12.ewav");
}

TYPED_TEST(Amp01, ParametersDeriveTheirValues) {
    using S = typename TestFixture::T;
    auto& a = this->amp;
    a.prepare();
    struct Row {
        int id;
        float value;
        const S* derived;
        double expected;
    };
    // The expected numbers follow simple laws. Ids 106 and 107 multiply by 10, and 108 divides by
    // 10. The blends are squared tenths: 3 gives 0.3 x 0.3 = 0.09. Id 23 gives 128 x exp((v - 10)
    // / 8.656), so 0 gives 40.32. Output is exp((v - 32) / 8.656), so 32 gives 1 and 0 gives
    // 0.0248.
    const Row table[] = {
        {106, 4, &a.cleanGain, 40},      {107, 3, &a.diodeGain, 30},     {108, 7, &a.interstageGain, 0.7},
        {122, 10, &a.blendClean, 1},     {123, 0, &a.blendDiode, 0},     {124, 3, &a.blendTube, 0.09},
        {23, 0, &a.driveGain, 40.32},    {23, 5, &a.driveGain, 71.84},   {23, 10, &a.driveGain, 128.0},
        {248, 32, &a.outputGain, 1.0},   {248, 0, &a.outputGain, 0.0248}, {28, -32, &a.outputGain, 0.000615},
    };
    for (const Row& r : table) {
        a.paramToCore(r.id, r.value);
        // The tolerance is 0.2 percent of the expected value; the added 1e-9 leaves some room
        // where that value is 0.
        EXPECT_NEAR(double(*r.derived), r.expected, r.expected * 2e-3 + 1e-9) << r.id << " = " << r.value;
    }
    // Depends on the table's last row, which wrote -32 through id 28.
    EXPECT_EQ(this->read(248), -32.0f) << "28 and 248 are one field";
}

TYPED_TEST(Amp01, GainControlsTuneTheirOwnLowPassOnly) {
    auto& a = this->amp;
    a.prepare();
    // Rows build on one another: each states both corners after its own write, so the corner that
    // the write does not concern must keep its value from the row before. The first row's 2500
    // comes from prepare() with gain3 at 10.
    const struct {
        int id;
        float value;
        float driveLowPass, stage1LowPass;
    } table[] = {{107, 10, 2200, 2500}, {107, 0, 6200, 2500}, {108, 10, 6200, 2500}, {108, 0, 6200, 5500},
                 {106, 2, 6200, 5500},  {106, 9, 6200, 5500}, {108, 4, 6200, 4300}};
    for (const auto& r : table) {
        a.paramToCore(r.id, r.value);
        EXPECT_FLOAT_EQ(float(a.preset.diodeDriveLowPass.freq), r.driveLowPass) << r.id << " = " << r.value;
        EXPECT_FLOAT_EQ(float(a.preset.stage1LowPass.freq), r.stage1LowPass) << r.id << " = " << r.value;
        // The running filter is checked as well as the record, since a write that changed only the
        // preset would not be heard.
        EXPECT_FLOAT_EQ(float(a.diodeDriveLowPass.freq), r.driveLowPass);
        EXPECT_FLOAT_EQ(float(a.stage1LowPass.freq), r.stage1LowPass);
    }
    // The mid cut keeps its stored band gain whatever gain3 does.
    EXPECT_FLOAT_EQ(float(a.outputMidCut.dB), -16.0f);
}

TYPED_TEST(Amp01, EveryLevelChangeRecomputesTheOutputGain) {
    auto& a = this->amp;
    a.prepare();
    // Neighbouring ids in this list give different remainders, so a gain left from the previous
    // pass cannot match. Id 106 stores 6 and expects exp((6 - 32) / 8.656), about 0.0496.
    for (int id : {106, 107, 108, 122, 123, 124, 23}) {
        a.preset.outputAdjust = float(id % 20);  // behind the module's back
        a.paramToCore(id, 6.0f);
        EXPECT_NEAR(double(a.outputGain), std::exp((id % 20 - 32) / 8.656), 1e-6) << id;
    }
}

TYPED_TEST(Amp01, NanIsStoredButUsedAsOneHalf) {
    auto& a = this->amp;
    a.paramToCore(107, NAN);
    EXPECT_TRUE(std::isnan(a.preset.gain2.raw()));
    EXPECT_EQ(this->read(107), 0.5f);
    // The substituted 0.5 passes through the usual factor of 10, giving 5.
    EXPECT_NEAR(double(a.diodeGain), 5.0, 1e-6);
    a.paramToCore(244, NAN);
    // Written through id 244 and read through id 1: both reach the bass value.
    EXPECT_EQ(this->read(1), 0.5f);
    EXPECT_EQ(float(a.tonestack.record.bass), 0.5f);
}

TYPED_TEST(Amp01, TweakList) {
    using S = typename TestFixture::T;
    auto& a = this->amp;
    tweakModuleDialog d;
    // Columns are counted from here, so the first items are expected in column 1.
    d.currentColumn = 1;
    EXPECT_EQ(a.setupTweakableList(&d), 1);
    // The double engine lists its filter under a type of its own, which lets the dialog tell the
    // two kinds of live object apart.
    const int filter = std::is_same<S, float>::value ? TWEAK_TYPE_GENFILTER : TWEAK_TYPE_GENFILTER_D;
    // record points into the preset and live at the running object. The list holds untyped
    // pointers, so the expected ones are cast to the base class first: a base part may lie at
    // another address than the whole object, and a direct conversion to void* would skip that
    // adjustment.
    const std::vector<TweakItem> expected = {
        {TWEAK_TYPE_PICTURE, "tweak_nothing.png", nullptr, 1, nullptr, nullptr, 0, 0},
        {TWEAK_TYPE_PICTURE, "tweak_nothing.png", nullptr, 1, nullptr, nullptr, 0, 0},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Preamp stage 1", 1, &a.preset.stage1,
         static_cast<Vw_qwxcTube*>(&a.stage1), 0, 1},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", "Clean", 2, nullptr, nullptr, 0, 0},
        {TWEAK_TYPE_PICTURE, "tweak_diode.png", "Diode clipping circuit", 2, nullptr, nullptr, 0, 0},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Preamp stage 2", 2, &a.preset.stage2,
         static_cast<Vw_qwxcTube*>(&a.stage2), 0, 1},
        {TWEAK_TYPE_PICTURE, "tweak_add_3b.png", "Signal merge", 3, nullptr, nullptr, 0, 0},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 4, nullptr, nullptr, 0, 0},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 5, &a.preset.tonestack, nullptr, 0, 0},
        {TWEAK_TYPE_TUBE, "tweak_pentode.png", "Poweramp pentode", 6, &a.preset.outputStage,
         static_cast<Vw_qwxcTube*>(&a.outputStage), 0, 1},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 7, nullptr, nullptr, 0, 0},
        // "flags 1, value 0": one filter, no controller
        {filter, "tweak_genfilter.png", "Character", 8, &a.preset.character, &a.character, 0, 1},
        {TWEAK_TYPE_POWER_SUPPLY, "tweak_rectifier.png", "Power supply", -1, &a.preset.supply,
         static_cast<Vw_qwxcPowerSupply*>(&a.supply), 0, 0},
        {TWEAK_TYPE_TRANSFORMER, "tweak_transformer.png", "Output transformer", -1, &a.preset.transformer, nullptr, 0,
         0},
        {TWEAK_TYPE_SIGNALIO, "tweak_signalio.png", "Signal input / output", 9, &a.preset.signalIO,
         static_cast<Vw_qwxcSignalIO*>(&a.io), 0, 0},
    };
    expectTweakItems(d, expected);
    // Bounded by both sizes because a fatal size mismatch in expectTweakItems() returns from that
    // helper only, and this loop still runs.
    for (size_t i = 0; i < d.tweakList.size() && i < expected.size(); ++i) {
        const TWEAK_PARAM& got = d.tweakList[i];
        const TweakItem& want = expected[i];
        // Top-row items are placed at the call; the others wait for the layout.
        if (want.column == -1 || want.type == TWEAK_TYPE_SIGNALIO)
            EXPECT_EQ(got.y, 40) << i;
        else
            EXPECT_EQ(got.x, -1) << i;
    }
}

TYPED_TEST(Amp01, OneChannelLeavesTheSecondChannelsMemoriesAlone) {
    auto& a = this->amp;
    a.prepare();
    // make_tuple copies the values, so this is a snapshot and not a view of the running module.
    // Index 1 is the second channel in each of these memories.
    const auto before = std::make_tuple(a.inputEq.y1[1], a.stage1.biasShift[1], a.supply.tapLevel[0][1],
                                        a.transformer.secondaryFilter.y1[1], a.tonestack.pairs[0].first.y1[1]);
    render(a, guitar(this->owner.rate(), 0.1), 256, 1);
    const auto after = std::make_tuple(a.inputEq.y1[1], a.stage1.biasShift[1], a.supply.tapLevel[0][1],
                                       a.transformer.secondaryFilter.y1[1], a.tonestack.pairs[0].first.y1[1]);
    EXPECT_TRUE(before == after);
    // Shows that the first channel really was processed; without it, a render that did nothing
    // would pass.
    EXPECT_NE(a.inputEq.y1[0], 0);
}

TEST(Amp01Registry, StandsAtItsPositionWithItsEntry) {
    EXPECT_STREQ(vlxModuleSlots()[74].moduleId, "amp_01");
    EXPECT_EQ(vlxModuleSlots()[74].category, 4);
    qwxModuleCoreList list;
    amp_01_register(list);
    // Registration must add exactly one entry to an empty list; fatal, since the checks below read
    // entry 0.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].moduleId, "amp_01");
    EXPECT_EQ(list[0].category, 4);
    // Compares function addresses, so each factory slot must hold the allocator of its own sample
    // type and quality.
    EXPECT_TRUE(list[0].factoryF0 == (&amp_01<float, 0>::allocator_f0));
    EXPECT_TRUE(list[0].factoryD1 == (&amp_01<double, 1>::allocator_d1));
    EXPECT_TRUE(list[0].userSelectable);
}

}  // namespace

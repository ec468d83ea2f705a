// pre_01: its record image, parameters, output law and tweak list.
#include <cmath>

#include "Vorlance/pre/pre_01.h"
#include "tests/Vorlance/pre/PreampTestSupport.h"

using namespace pretest;

namespace {

// One fixture per engine, which fixes both the sample type and the quality. The owner is declared
// before the module because members are built in that order and the module takes the engine's
// address. Nothing is prepared here: a test that needs prepared coefficients calls prepare()
// itself.
template <typename E>
class Pre01 : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    Pre01() : owner(48000), mod(&owner.engine) { mod.postCtor(); }
    Owner<T, k> owner;
    pre_01<T, k> mod;
};
TYPED_TEST_SUITE(Pre01, Engines);

// The filters and the tone stack are written whole, the triodes from template 1.
const ImageSpec kImage = {
    832,
    {{8, 80}, {80, 228}, {228, 408}, {408, 588}, {588, 768}},
    {{0, 'f', 3}, {4, 'f', 0},
     {8, 'f', 1445}, {12, 'f', 6}, {16, 'f', 0.7}, {20, 'f', 0}, {24, 'i', 1},
     {44, 'f', 1445}, {48, 'f', -6}, {52, 'f', 0.7}, {56, 'f', 0}, {60, 'i', 1},
     {80, 'f', 5}, {84, 'f', 5}, {88, 'f', 5}, {92, 'f', 0}, {96, 'i', 0},
     {228, 'i', 1}, {228 + 40, 'f', 175}, {228 + 80, 'f', 1}, {228 + 84, 'f', 1}, {228 + 88, 'f', 4},
     {228 + 92, 'f', 25}, {228 + 96, 'f', 47}, {228 + 112, 'f', 68}, {228 + 116, 'f', -9}, {228 + 124, 'i', 0},
     {408, 'i', 1}, {408 + 40, 'f', 375}, {408 + 80, 'f', 5}, {408 + 84, 'f', 1}, {408 + 88, 'f', 1},
     {408 + 92, 'f', 10}, {408 + 96, 'f', 67}, {408 + 112, 'f', 2}, {408 + 116, 'f', -8}, {408 + 124, 'i', 0},
     {588, 'i', 1}, {588 + 40, 'f', 375}, {588 + 80, 'f', 1}, {588 + 84, 'f', 1}, {588 + 88, 'f', 1},
     {588 + 92, 'f', 1}, {588 + 96, 'f', 68}, {588 + 112, 'f', 2}, {588 + 116, 'f', 0}, {588 + 124, 'i', 2006}}};

// The blocks and the first two fields together cover bytes 0 to 767. The remaining 64 bytes, up to
// 832, must therefore be zero in a fresh record and still 0xA5 after a reset.
TYPED_TEST(Pre01, RecordImageAndReset) { expectImage(this->mod, kImage); }

// Ids that share a field are listed side by side and must answer the same default, such as 1 and
// 244 with 5. An id this module does not own must be refused with 0 in both directions.
TYPED_TEST(Pre01, DefaultsAndForeignIds) {
    auto& m = this->mod;
    const std::pair<int, float> table[] = {{0, 3}, {1, 5}, {244, 5}, {2, 5}, {245, 5}, {3, 5}, {246, 5}, {28, 0}, {249, 0}};
    for (const auto& [id, value] : table) EXPECT_EQ(answer(m, id), value) << id;
    const std::vector<unsigned char> before = recordBytes(m);
    float f = 0;
    for (int id : {106, 107, 19, 199, 248}) {
        EXPECT_EQ(m.paramToCore(id, 7.0f), 0) << id;
        EXPECT_EQ(m.paramFromCore(id, f), 0) << id;
    }
    // A refusal is not enough by itself: comparing the whole record also catches a foreign id that
    // returns 0 but has written somewhere.
    EXPECT_EQ(recordBytes(m), before);
}

// The pot's taper value and the compensation of one unit of level per unit of gain.
TYPED_TEST(Pre01, GainSetsThePotAndTheCompensation) {
    auto& m = this->mod;
    m.prepare();
    const struct {
        float gain;
        // The expected values follow 0.1^(2 * (1 - gain / 10)): gain 3 gives 0.1^1.4, gain 10
        // gives 1 and gain 0 gives 0.01. NaN is taken as 0.5, hence 0.1^1.9.
        double k;
    } pots[] = {{3, std::pow(0.1, 1.4)}, {10, 1}, {0, 0.01}, {NAN, std::pow(0.1, 1.9)}};
    // NaN has to stay the last row, since the output gain checked after the loop is the one that
    // row leaves behind.
    for (const auto& p : pots) {
        m.paramToCore(0, p.gain);
        EXPECT_NEAR(double(m.gainSplit.level), p.k, 1e-6) << p.gain;
    }
    // The compensation is exp((level - 32 - gain) / 8.656). With level 0 and gain 0.5 the exponent
    // is -32.5 / 8.656; with gain 3 it is -35 / 8.656, which gives the 0.01754 below.
    EXPECT_NEAR(double(m.outputGain), std::exp(-32.5 / 8.656), 1e-7) << "a stored NaN gain acts as 0.5";
    m.paramToCore(0, 3.0f);
    EXPECT_NEAR(double(m.outputGain), 0.01754, 1e-5);
    // A level of 32 cancels the fixed -32, so at gain 0 the exponent is 0 and the factor exactly
    // 1.
    m.paramToCore(249, 32.0f);
    m.paramToCore(0, 0.0f);
    EXPECT_EQ(m.outputGain, 1);
    // From there each unit of gain multiplies the output by exp(-1 / 8.656), about 0.891, while
    // the level read back must stay at 32: the compensation is never folded into the stored value.
    for (float g = 0; g < 10; g += 1) {
        m.paramToCore(0, g);
        const double before = double(m.outputGain);
        m.paramToCore(0, g + 1);
        EXPECT_NEAR(double(m.outputGain) / before, std::exp(-1 / 8.656), 1e-6) << g;
        EXPECT_EQ(answer(m, 249), 32.0f) << "the stored level stays";
    }
}

// Each pair is tried both ways, and v takes a new value from 2 to 9 every time, so a value left by
// an earlier row cannot satisfy a later one.
TYPED_TEST(Pre01, AliasesNameOneField) {
    auto& m = this->mod;
    const std::pair<int, int> pairs[] = {{1, 244}, {244, 1}, {2, 245}, {245, 2}, {3, 246}, {246, 3}, {28, 249}, {249, 28}};
    float v = 1;
    for (const auto& [sent, read] : pairs) {
        v += 1;
        EXPECT_EQ(m.paramToCore(sent, v), 1);
        EXPECT_EQ(answer(m, read), v) << sent << " read as " << read;
    }
    // The write must also reach the record the tone stack itself holds, with no preparation in
    // between.
    m.paramToCore(245, 8.0f);
    EXPECT_EQ(float(m.toneStack.record.mid), 8.0f);
}

TYPED_TEST(Pre01, TweakList) {
    auto& m = this->mod;
    // The filter entries carry a different type constant at nonzero quality, so the expected list
    // has to follow the engine under test.
    const int filter = TestFixture::k ? TWEAK_TYPE_GENFILTER_D : TWEAK_TYPE_GENFILTER;
    auto tube = [](auto& t) { return tubeMeter(t); };
    const char* arrow = "tweak_arrow_right.png";
    // Entries are expected in order, and the pointers must be those of this very module: its
    // preset records, live filters and tube meters. Pictures carry no pointers, and the tone stack
    // gives its record alone.
    expectTweakList(m, {
        {filter, "tweak_genfilter.png", "Pre-shape filter", 1, &m.preset.preShape, &m.preShapeFilter, 22, 1},
        {TWEAK_TYPE_PICTURE, arrow, nullptr, 2, nullptr, nullptr},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 3, &m.preset.triode1, tube(m.tube1)},
        {TWEAK_TYPE_PICTURE, arrow, nullptr, 4, nullptr, nullptr},
        {TWEAK_TYPE_PICTURE, "tweak_gain.png", nullptr, 5, nullptr, nullptr},
        {TWEAK_TYPE_PICTURE, arrow, nullptr, 6, nullptr, nullptr},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 7, &m.preset.triode2, tube(m.tube2)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 8, &m.preset.triode3, tube(m.tube3)},
        {TWEAK_TYPE_PICTURE, arrow, nullptr, 9, nullptr, nullptr},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 10, &m.preset.tonestack, nullptr},
        {filter, "tweak_genfilter.png", "Post filter", 11, &m.preset.post, &m.postFilter, 0, 1},
        {TWEAK_TYPE_PICTURE, arrow, nullptr, 12, nullptr, nullptr},
    });
}

TEST(Pre01Registry, EntryAndChannels) {
    qwxModuleCoreList list;
    pre_01_register(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].moduleId, "pre_01");
    EXPECT_EQ(list[0].category, 0);
    // The inner parentheses keep the comma of the template arguments from splitting the macro's
    // argument in two.
    EXPECT_TRUE(list[0].factoryF0 == (&pre_01<float, 0>::allocator_f0));
    EXPECT_TRUE(list[0].factoryD1 == (&pre_01<double, 1>::allocator_d1));
    EXPECT_TRUE(list[0].userSelectable);
    // The module is asked without being prepared, so the channel count and the category must be
    // valid right after postCtor(). The category has to agree with the registered entry's.
    Owner<float, 0> owner(44100);
    pre_01<float, 0> m(&owner.engine);
    m.postCtor();
    EXPECT_EQ(m.getCurrentProcessingChannels(), 1);
    EXPECT_EQ(m.getCategory(), 0);
}

}  // namespace

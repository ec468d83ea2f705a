// amp_06: its record image, parameters, tremolo, feedback loop, shelves and tweak list.
#include <algorithm>
#include <cmath>

#include "tests/Vorlance/amp/AmpTestSupport.h"

using namespace amptest;
using namespace vlxmod;

namespace {

// Fixture built anew for each engine type, which fixes the sample type and the quality of both
// members. owner is declared ahead of amp because amp is constructed with the address of owner's
// engine, and members are destroyed in reverse order, so the engine outlives the module. The
// module is left unprepared, so that a test can look at the fresh record or set knobs first.
template <typename E>
class Amp06 : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    Amp06() : owner(48000), amp(&owner.engine) { amp.postCtor(); }
    float read(int id) {
        float v = -1;
        EXPECT_EQ(amp.paramFromCore(id, v), 1) << id;
        return v;
    }
    double tableMin() {
        const auto& t = amp.tremoloCell.gains.table;
        return double(*std::min_element(std::begin(t), std::end(t)));
    }
    Owner<T, k> owner;
    amp_06<T, k> amp;
};
TYPED_TEST_SUITE(Amp06, Engines);

TYPED_TEST(Amp06, FreshRecordImageAndWhatPreparationWrites) {
    const std::vector<unsigned char> b = recordBytes(this->amp);
    ASSERT_EQ(b.size(), 1752u);
    // Tube rows are written as record start plus field offset: 8 + 40 and 188 + 40 are the same
    // field in two records 180 bytes apart.
    expectFields(b, {
        {0, 'f', 5}, {4, 'f', 5},
        {8 + 40, 'f', 360}, {8 + 88, 'f', 1.6}, {8 + 92, 'f', 10}, {8 + 96, 'f', 150}, {8 + 112, 'f', 68},
        {188 + 40, 'f', 360}, {188 + 88, 'f', 1.6}, {188 + 96, 'f', 100}, {188 + 116, 'f', -2},
        {368 + 40, 'f', 380}, {368 + 88, 'f', 1}, {368 + 92, 'f', 0}, {368 + 112, 'f', 170}, {368 + 124, 'i', 2006},
        {548, 'f', 10}, {552, 'f', 5}, {556, 'f', 5}, {560, 'f', 5}, {564, 'f', 0}, {568, 'i', 4},
        {700 + 40, 'f', 380}, {700 + 96, 'f', 82}, {700 + 112, 'f', 27}, {700 + 124, 'i', 2006},
        {880 + 40, 'f', 380}, {880 + 96, 'f', 100}, {880 + 116, 'f', 0}, {880 + 124, 'i', 2006},
        {1060 + 40, 'f', 440}, {1060 + 60, 'i', 2},
        {1240, 'i', 2}, {1244, 'i', 0}, {1248, 'f', 0.01}, {1252, 'f', 0.0002}, {1256, 'f', 15}, {1260, 'i', 2006},
        {1264, 'f', 0.1},
        {1320, 'f', 0}, {1324, 'f', 6}, {1328, 'f', 0}, {1344, 'i', 2006},
        {1364, 'i', 5}, {1368, 'f', 10}, {1372, 'f', 12000}, {1376, 'f', 0.05}, {1380, 'f', -1}, {1384, 'f', 0.0003},
        {1440, 'f', 1}, {1444, 'f', 1},
    });
    expectZero(b, 1688, 1752);
    // Preparation writes the supply's dip into byte 36 of every tube record, and nothing else.
    this->amp.prepare();
    const std::vector<unsigned char> after = recordBytes(this->amp);
    const std::vector<int> dips = {8 + 36, 188 + 36, 368 + 36, 700 + 36, 880 + 36, 1060 + 36};
    std::vector<int> changed = differingWords(b, after);
    // Two halves of one claim: no word outside dips may differ, and each of the dips must hold
    // 0.95. A test on the dips alone would miss a stray write elsewhere in the record.
    for (int at : changed) EXPECT_NE(std::find(dips.begin(), dips.end(), at), dips.end()) << at;
    for (int at : dips) EXPECT_FLOAT_EQ(f32(after, at), 0.95f) << at;
}

TYPED_TEST(Amp06, DefaultsAndOutputLevelFollowsTheLargerGain) {
    auto& a = this->amp;
    a.prepare();
    const struct {
        int id;
        float value;
    } table[] = {{1, 5},   {244, 5}, {2, 5},   {245, 5},  {3, 5},   {246, 5},  {199, 0},
                 {247, 0}, {106, 5}, {107, 5}, {23, 10},  {28, 0},  {248, 0},  {166, 0}, {167, 6}};
    for (const auto& row : table) EXPECT_EQ(this->read(row.id), row.value) << row.id;
    // The expected exponent is -(40 + 0.5 x the larger gain) / 8.656: 40 + 2.5 = 42.5 while both
    // gains are 5, and 45 once one of them is 10. Lowering the other to 3 leaves the larger at 10,
    // so the output gain stays put.
    EXPECT_NEAR(double(a.outputGain), std::exp(-42.5 / 8.656), 1e-7);
    EXPECT_NEAR(double(a.driveGain), 1.0, 1e-7);
    a.paramToCore(106, 10.0f);
    EXPECT_NEAR(double(a.outputGain), std::exp(-45.0 / 8.656), 1e-7);
    a.paramToCore(107, 3.0f);
    EXPECT_NEAR(double(a.outputGain), std::exp(-45.0 / 8.656), 1e-7);
    a.paramToCore(247, 7.0f);
    EXPECT_EQ(this->read(199), 7.0f);
    // The record keeps the NaN as sent, while the read-back answers with 0.5, so the host still
    // sees a usable number.
    a.paramToCore(2, NAN);
    EXPECT_TRUE(std::isnan(a.preset.tonestack.mid.raw()));
    EXPECT_EQ(this->read(245), 0.5f);
    float f;
    for (int id : {4, 108, 122}) {
        EXPECT_EQ(a.paramFromCore(id, f), 0) << id;
        EXPECT_EQ(a.paramToCore(id, 1.0f), 0) << id;
    }
}

// One depth scale: depth 10 swings the gain between 0.25 and 1, whether it was
// just sent or came back through a preparation.
TYPED_TEST(Amp06, TremoloDepthHasOneScaleAndSpeedSetsTheStep) {
    auto& a = this->amp;
    a.prepare();
    EXPECT_DOUBLE_EQ(this->tableMin(), 1.0);
    a.paramToCore(166, 10.0f);
    EXPECT_NEAR(this->tableMin(), 0.25, 1e-6);
    // Without unprepare the second prepare would keep the prepared state, and the depth stored in
    // the record would not be scaled again.
    a.unprepare();
    a.prepare();
    EXPECT_NEAR(this->tableMin(), 0.25, 1e-6);
    a.paramToCore(167, 3.0f);
    // A cycle is 256 table entries, so the speed counts in hertz: 3 x 256 / 48000 is 0.016 entries
    // a sample at that rate.
    EXPECT_NEAR(double(a.tremoloCell.increment), 3.0 * 256 / double(this->owner.rate()), 1e-9);
}

// Depth 0 is a table of ones: the tremolo's speed then changes nothing. With
// depth the output moves.
TYPED_TEST(Amp06, TremoloActsOnlyWithDepth) {
    Owner<typename TestFixture::T, TestFixture::k> other(48000);
    amp_06<typename TestFixture::T, TestFixture::k> b(&other.engine);
    b.postCtor();
    auto& a = this->amp;
    // a keeps the default speed of 6 and b gets 1, so equal output proves that the speed has no
    // effect at depth 0.
    b.paramToCore(167, 1.0f);
    a.prepare();
    b.prepare();
    const std::vector<double> in = guitar(this->owner.rate(), 0.2);
    EXPECT_EQ(render(a, in), render(b, in));
    a.unprepare(), a.prepare(), b.unprepare(), b.prepare();
    b.paramToCore(166, 10.0f);
    EXPECT_NE(render(a, in), render(b, in));
}

TYPED_TEST(Amp06, FeedbackLoopAndBypassedTransformer) {
    expectFeedbackLoop(this->amp, guitar(this->owner.rate(), 0.3), false);
}

// The channel-1 shelf follows the rate the module runs at.
TYPED_TEST(Amp06, ShelvesAreSetUpAtTheRunningRate) {
    using S = typename TestFixture::T;
    auto& a = this->amp;
    // The rate has to change before prepare, which sets the shelves up. The engine was built for
    // 48000, so a shelf holding on to that rate would show here.
    this->owner.engine.setExternalSampleRate(96000);
    a.prepare();
    EXPECT_EQ(a.channel1Shelf.samplerate, S(a.getSampleRate()));
    EXPECT_EQ(a.channel1Shelf.freq, S(1540));
    EXPECT_EQ(a.inputShelf.samplerate, S(a.getSampleRate()));
    EXPECT_EQ(S(a.getSampleRate()), S(this->owner.rate()));
}

TYPED_TEST(Amp06, SecondChannelStartsInPhaseAndSilenceLeavesNoDenormals) {
    using S = typename TestFixture::T;
    auto& a = this->amp;
    a.prepare();
    a.paramToCore(166, 8.0f);
    const std::vector<double> in = guitar(this->owner.rate(), 0.05);
    render(a, in);
    // The mono run must have moved channel 0's phase alone; were the phases already equal, the
    // check after the stereo block would prove nothing.
    ASSERT_NE(a.tremoloCell.readPhase[0], a.tremoloCell.readPhase[1]);
    qwxSafeStorage<S> ch[2];
    for (auto& c : ch) {
        c.enlarge(4096);
        std::fill(c.data(), c.data() + 4096, S(0));
    }
    a.processSamples(ch, 1, 2);
    EXPECT_EQ(a.tremoloCell.readPhase[0], a.tremoloCell.readPhase[1]);
    // 50 x 4096 is 204800 samples of silence, more than four seconds at 48000: time for a decaying
    // filter state to sink towards the subnormal range unless it is flushed. Zero passes the check
    // as well as a normal number.
    for (int i = 0; i < 50; ++i) a.processSamples(ch, 4096, 2);
    for (S v : {a.channel1Shelf.y1[0], a.inputShelf.y1[0], a.inputShelf.y2[0], a.presenceNetwork.filter.y1[0],
                a.gainNetwork1.filter.y1[0], a.gainNetwork2.filter.y1[0]})
        EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL);
}

TYPED_TEST(Amp06, TweakList) {
    auto& a = this->amp;
    // The rows stand in the order the dialog must receive them, and their records point into the
    // module's own preset. The casts name the base class the meter is seen through, since a base
    // part may sit at another address than the whole object.
    expectTweakList(a, {
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage (Channel I)", 1, &a.preset.inputStage1,
         tubeMeter(a.inputTube1)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage (Channel II)", 1, &a.preset.inputStage2,
         tubeMeter(a.inputTube2)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 2, &a.preset.triodeStage, tubeMeter(a.triodeTube)},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 3, nullptr, nullptr},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 4, &a.preset.tonestack, nullptr},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 5, nullptr, nullptr},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "LTP (Positive input)", 6, &a.preset.ltpPositive,
         tubeMeter(a.ltpPositiveTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "LTP (Negative input)", 6, &a.preset.ltpNegative,
         tubeMeter(a.ltpNegativeTube)},
        {TWEAK_TYPE_TUBE, "tweak_pentode.png", "Output stage", 7, &a.preset.outputStage, tubeMeter(a.outputTube)},
        {TWEAK_TYPE_POWER_SUPPLY, "tweak_rectifier.png", "Power supply", -1, &a.preset.supply,
         static_cast<Vw_qwxcPowerSupply*>(&a.supplyModel)},
        {TWEAK_TYPE_TRANSFORMER, "tweak_transformer.png", "Output transformer", -1, &a.preset.transformer, nullptr},
        {TWEAK_TYPE_NFB, "tweak_nfb.png", "Feedback loop (NFB)", -1, &a.preset.feedbackAmount, nullptr},
        {TWEAK_TYPE_SIGNALIO, "tweak_signalio.png", "Signal input / output", 8, &a.preset.signalIO,
         static_cast<Vw_qwxcSignalIO*>(&a.io)},
    });
}

}  // namespace

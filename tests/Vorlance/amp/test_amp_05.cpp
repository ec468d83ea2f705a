// amp_05: its record image, parameters, output shelf, open feedback loop and tweak list.
#include <cmath>

#include "tests/Vorlance/amp/AmpTestSupport.h"

using namespace amptest;
using namespace vlxmod;

namespace {

// Covers an amplifier without a clean switch, in which four triodes and a tone stack lead to an
// LTP stage and a push-pull output. Id 106 sets the volume network and lowers outputGain, while
// the drive sets driveScale and the level of the output shelf. Preparation also gives the feedback
// filter a gain derived from the stage gains, although its input remains 0. The tests check the
// 1884-byte record, these derived values and the rendered sound, the last against a lambda that
// steps the chain by hand and across two channels.
template <typename E>
class Amp05 : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    Amp05() : owner(48000), amp(&owner.engine) { amp.postCtor(); }
    float read(int id) {
        float v = -1;
        EXPECT_EQ(amp.paramFromCore(id, v), 1) << id;
        return v;
    }
    Owner<T, k> owner;
    amp_05<T, k> amp;
};
TYPED_TEST_SUITE(Amp05, Engines);

TYPED_TEST(Amp05, FreshRecordImageAndOnePreparationChangesNothing) {
    const std::vector<unsigned char> b = recordBytes(this->amp);
    ASSERT_EQ(b.size(), 1884u);
    // The first stage record starts at 4, right behind the leading float, and the next ones follow
    // 180 bytes apart. The fourth ends at 544 + 180 = 724, where the drive sits as a single float
    // ahead of the tone stack at 728. In the pair, the field at + 96 tells the sides apart: 100 in
    // the negative record, 82 in the positive.
    expectFields(b, {
        {0, 'f', 5},
        {4 + 28, 'i', 5}, {4 + 36, 'f', 0.75}, {4 + 40, 'f', 310}, {4 + 80, 'f', 1}, {4 + 84, 'f', 0},
        {4 + 92, 'f', 0.5}, {4 + 116, 'f', -6},
        {184 + 28, 'i', 5}, {184 + 40, 'f', 290}, {184 + 84, 'f', 1}, {184 + 92, 'f', 0.3}, {184 + 112, 'f', 220},
        {184 + 116, 'f', -14},
        {364 + 40, 'f', 283}, {364 + 76, 'f', 2}, {364 + 92, 'f', 0.5}, {364 + 112, 'f', 20}, {364 + 116, 'f', -20},
        {364 + 124, 'i', 2006},
        {544 + 40, 'f', 283}, {544 + 84, 'f', 1}, {544 + 112, 'f', 20}, {544 + 116, 'f', -12},
        {724, 'f', 4}, {728, 'f', 5}, {732, 'f', 5}, {736, 'f', 5}, {740, 'f', 0}, {744, 'i', 1},
        // the pair: negative side first in the record
        {876 + 40, 'f', 380}, {876 + 88, 'f', 1}, {876 + 92, 'f', 0}, {876 + 96, 'f', 100}, {876 + 112, 'f', 27},
        {876 + 124, 'i', 2006},
        {1056 + 40, 'f', 380}, {1056 + 96, 'f', 82}, {1056 + 124, 'i', 2006},
        {1236 + 28, 'i', 5}, {1236 + 36, 'f', 0.75}, {1236 + 60, 'i', 2},
        {1416, 'i', 2}, {1420, 'i', 0}, {1424, 'f', 0.01}, {1428, 'f', 0.0002}, {1432, 'f', 15}, {1436, 'i', 2006},
        {1440, 'f', 0.1},
        {1496, 'i', 5}, {1500, 'f', 10}, {1504, 'f', 12000}, {1508, 'f', 0.05}, {1512, 'f', -1}, {1516, 'f', 0.0003},
        {1572, 'f', 0}, {1576, 'f', 1},
    });
    // Bytes 748 to 875 are the rest of the tone stack record, behind its four values and its
    // switch.
    expectZero(b, 728 + 20, 876);
    expectZero(b, 1820, 1884);
    this->amp.prepare();
    EXPECT_EQ(recordBytes(this->amp), b);
}

TYPED_TEST(Amp05, DefaultsAndDerivedValues) {
    auto& a = this->amp;
    a.prepare();
    const struct {
        int id;
        float value;
    } table[] = {{106, 5}, {1, 5}, {2, 5}, {3, 5}, {244, 5}, {245, 5}, {246, 5}, {23, 4}, {248, 0}, {28, 0}};
    for (const auto& row : table) EXPECT_EQ(this->read(row.id), row.value) << row.id;
    // The level is -36 dB less 0.5 dB per step of id 106: -36 - 2.5 = -38.5 dB at the default 5,
    // and -41 dB at 10 in the next test.
    EXPECT_NEAR(double(a.outputGain), std::exp(-38.5 / 8.656), 1e-7);
    EXPECT_NEAR(double(a.driveScale), 0.4, 1e-7);
    EXPECT_NEAR(double(a.outputShelf.dB), 10.0, 1e-6);
    EXPECT_NEAR(double(a.outputShelf.freq), 230.0, 1e-4);
    const std::vector<unsigned char> before = recordBytes(a);
    float f;
    // Id 4, the clean switch of amp_03 and amp_04, is refused here, and the refused writes must
    // leave the record's bytes as they were.
    for (int id : {4, 107, 199, 247}) {
        EXPECT_EQ(a.paramFromCore(id, f), 0) << id;
        EXPECT_EQ(a.paramToCore(id, 1.0f), 0) << id;
    }
    EXPECT_EQ(recordBytes(a), before);
}

TYPED_TEST(Amp05, GainAndDriveRecomputeTheOutputLevel) {
    auto& a = this->amp;
    a.prepare();
    a.paramToCore(106, 10.0f);
    EXPECT_NEAR(double(a.outputGain), std::exp(-41.0 / 8.656), 1e-7);
    EXPECT_NEAR(double(a.volumeNetwork.level), 1.0, 1e-6);
    // The expected shelf level is 12 dB less half the drive: 10 dB at the default 4, 7 dB at 10.
    // driveScale is a tenth of the drive, so it goes from 0.4 to 1.
    a.paramToCore(23, 10.0f);
    EXPECT_NEAR(double(a.outputShelf.dB), 7.0, 1e-6);
    EXPECT_NEAR(double(a.driveScale), 1.0, 1e-7);
    // The same figure as before the drive write: the drive moves the shelf and the scale but not
    // outputGain.
    EXPECT_NEAR(double(a.outputGain), std::exp(-41.0 / 8.656), 1e-7);
    EXPECT_EQ(this->read(248), 0.0f);
    // The record keeps the NaN while the derived values use 0.5 in its place: 0.5 / 10 = 0.05 for
    // the scale and 12 - 0.25 = 11.75 dB for the shelf.
    a.paramToCore(23, NAN);
    EXPECT_TRUE(std::isnan(a.preset.drive.raw()));
    EXPECT_NEAR(double(a.driveScale), 0.05, 1e-7);
    EXPECT_NEAR(double(a.outputShelf.dB), 11.75, 1e-6);
    EXPECT_EQ(this->read(23), 0.5f);
}

// The feedback filter's gain is 10 over an eighth of the stage gains' product;
// its input stays 0, so the loop is open and the output stays bounded.
TYPED_TEST(Amp05, FeedbackFilterIsSetButTheLoopStaysOpen) {
    using S = typename TestFixture::T;
    auto& a = this->amp;
    a.prepare();
    // Starting at an eighth builds the divisor directly. If the six gains multiplied to 80, P
    // would be 10 and the filter's gain 1. Of the pair, just the positive tube is counted.
    S P = S(0.125f);
    for (auto* t : {&a.inputTube, &a.secondTube, &a.thirdTube, &a.fourthTube, &a.ltpPositiveTube, &a.outputTube})
        P *= t->getFinalStageGain();
    // The tolerance is relative, one part in 100000 of the expected gain, because the size of that
    // gain depends on the tubes.
    EXPECT_NEAR(double(a.feedbackFilter.gain), 10.0 / double(P), 1e-5 * 10.0 / double(P));
    EXPECT_EQ(a.feedbackFilter.freq, S(400));
    const std::vector<double> out = render(a, guitar(this->owner.rate(), 0.3));
    EXPECT_TRUE(allFinite(out));
    EXPECT_EQ(a.feedbackSample[0], 0);
    EXPECT_LT(peak(out), 2.0);

    // A unity-gain output stage counts 1.
    a.preset.outputStage.unityGain = true;
    // The flag was written straight into the record, so the amp is taken down and prepared again
    // to bring it into the output tube.
    a.unprepare();
    a.prepare();
    EXPECT_EQ(a.outputTube.getFinalStageGain(), S(1));
}

TYPED_TEST(Amp05, TwoIdenticalChannelsGiveIdenticalOutputs) {
    using S = typename TestFixture::T;
    auto& a = this->amp;
    a.prepare();
    const std::vector<double> in = guitar(this->owner.rate(), 0.1);
    // processSamples works in place: these storages carry the input in and are compared as output
    // afterwards. Exact equality requires that filter, tube and supply state be kept apart per
    // channel; state shared between them would give the second channel a different start.
    qwxSafeStorage<S> ch[2];
    for (auto& c : ch) {
        c.enlarge(int(in.size()));
        for (size_t i = 0; i < in.size(); ++i) c.data()[i] = S(in[i]);
    }
    a.processSamples(ch, int(in.size()), 2);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(ch[0].data()[i], ch[1].data()[i]) << i;
}

// The input side and the output filters run a chunk at a time around the stages on
// the supply's taps: at any block length the output is the chain's run sample by
// sample, with the equaliser bands on, at the default gains and driven hard.
TYPED_TEST(Amp05, ChunkedChainIsTheChainSampleBySample) {
    using S = typename TestFixture::T;
    using Amp = amp_05<S, TestFixture::k>;
    // The feedback filter runs on feedbackSample, which this step never writes, so it adds nothing
    // while the loop is open. As the taps are read first, drain and recharge take effect from the
    // next sample on.
    auto step = [](Amp& m, S in) {
        S x = qwxFlush(m.io.process_input(in, 0));
        const S L0 = m.supplyModel.getTap(0, 0), T1 = m.supplyModel.getTap(1, 0), T2 = m.supplyModel.getTap(2, 0);
        x = qwxFlush(x + m.feedbackFilter.inline_process_1st_denorm(m.feedbackSample[0], 0));
        S s = m.inputTube.process_triode(x, T2, 0);
        s = qwxFlush(m.volumeNetwork.inline_process_treblegain(s, 0));
        s = m.secondTube.process_triode(s, T2, 0) * S(0.03125f);
        s = m.fourthTube.process_fennick(m.thirdTube.process_fennick(s, T1, 0), T1, 0);
        S P, N;
        // The LTP stage's feedback input is a constant 0, in line with the open loop.
        m.ltpPositiveTube.process_ltp(m.tonestackModel.inline_process(s, 0) * m.driveScale, S(0), P, N, T1, 0);
        // The output tube's result is negated before the shelf. The supply is then drained by the
        // shelved signal at full size, ahead of the factor 1/8 that the transformer's input gets.
        const S u = qwxFlush(m.outputShelf.inline_process_1st_denorm(-m.outputTube.process_pentode_os(P, N, L0, 0), 0));
        m.supplyModel.drain(u, 0);
        m.supplyModel.recharge(0);
        S scratch = 0;
        // The factors 1/8 before and 4 behind the transformer make one half together, but they
        // can't be merged without changing the level the transformer works at.
        const S t = qwxFlush(m.outputTransformer.process(u * S(0.125f), 0, L0, scratch) * S(4));
        return m.io.process_output(t, 0) * m.outputGain;
    };
    expectBlocksGiveTheSteps<Amp, S>(&this->owner.engine, {{}, {{106, 8}, {23, 8}}}, step);
}

TYPED_TEST(Amp05, TweakList) {
    auto& a = this->amp;
    // Both LTP rows carry number 8, and supply and transformer carry -1. The feedback filter has
    // no row, although it is set during preparation.
    expectTweakList(a, {
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage", 1, &a.preset.inputStage, tubeMeter(a.inputTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 2, &a.preset.secondTriode, tubeMeter(a.secondTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 3, &a.preset.thirdTriode, tubeMeter(a.thirdTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 4, &a.preset.fourthTriode, tubeMeter(a.fourthTube)},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 5, nullptr, nullptr},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 6, &a.preset.tonestack, nullptr},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 7, nullptr, nullptr},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "LTP (Positive input)", 8, &a.preset.ltpPositive,
         tubeMeter(a.ltpPositiveTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "LTP (Negative input)", 8, &a.preset.ltpNegative,
         tubeMeter(a.ltpNegativeTube)},
        {TWEAK_TYPE_TUBE, "tweak_pentode.png", "Output stage", 9, &a.preset.outputStage, tubeMeter(a.outputTube)},
        {TWEAK_TYPE_POWER_SUPPLY, "tweak_rectifier.png", "Power supply", -1, &a.preset.supply,
         static_cast<Vw_qwxcPowerSupply*>(&a.supplyModel)},
        {TWEAK_TYPE_TRANSFORMER, "tweak_transformer.png", "Output transformer", -1, &a.preset.transformer, nullptr},
        {TWEAK_TYPE_SIGNALIO, "tweak_signalio.png", "Signal input / output", 10, &a.preset.signalIO,
         static_cast<Vw_qwxcSignalIO*>(&a.io)},
    });
}

}  // namespace

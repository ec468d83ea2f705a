// amp_03: its record image, parameters, feedback loop and tweak list.
#include <cmath>

#include "tests/Vorlance/amp/AmpTestSupport.h"

using namespace amptest;
using namespace vlxmod;

namespace {

// Checks an amplifier module at three levels: the bytes of its 1716-byte record, the parameter ids
// that read and write it, and the audio it renders. The fixture builds an engine and an amp on it
// for the types in Engines, and the tests lead from the record through derived values such as
// outputGain to the sound. Parameter writes made after prepare() must reach those derived values
// without another preparation. Where two runs have to be compared, the reference is a second amp
// on its own engine or a lambda that steps the chain one sample at a time.
template <typename E>
class Amp03 : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    Amp03() : owner(48000), amp(&owner.engine) { amp.postCtor(); }
    // Starts from -1, a value none of these tests expects, so an id that leaves v untouched also
    // fails the caller's comparison. The check is non-fatal because ASSERT macros work only in
    // functions returning void.
    float read(int id) {
        float v = -1;
        EXPECT_EQ(amp.paramFromCore(id, v), 1) << id;
        return v;
    }
    // Must stay above amp: members are built in declaration order and destroyed in reverse, so the
    // engine exists before amp takes its address and outlives it.
    Owner<T, k> owner;
    amp_03<T, k> amp;
};
TYPED_TEST_SUITE(Amp03, Engines);

TYPED_TEST(Amp03, FreshRecordImageAndOnePreparationChangesNothing) {
    const std::vector<unsigned char> b = recordBytes(this->amp);
    // Has to be fatal: the checks below use fixed offsets up to 1716 and would read past the end
    // of a shorter vector.
    ASSERT_EQ(b.size(), 1716u);
    // A row is offset, kind and value, with 'f' for a float and 'i' for a 32-bit integer. Stage
    // records lie 180 bytes apart, so the second starts at 8 + 180 = 188 and the tone stack
    // follows the last at 908 + 180 = 1088. Negative zero is checked as an integer because a float
    // comparison holds it equal to 0.
    expectFields(b, {
        {0, 'f', 5},
        // inputStage, secondTriode, thirdTriode
        {8 + 36, 'f', 0.75}, {8 + 40, 'f', 350}, {8 + 76, 'f', 0.1}, {8 + 88, 'f', 1}, {8 + 92, 'f', 0.3},
        {8 + 116, 'f', -3}, {8 + 60, 'i', 0},
        {188 + 36, 'f', 0.75}, {188 + 40, 'f', 380}, {188 + 88, 'f', 1}, {188 + 92, 'f', 10}, {188 + 112, 'f', 2},
        {188 + 116, 'f', -20},
        {368 + 36, 'f', 0.75}, {368 + 40, 'f', 410}, {368 + 76, 'f', 0.2}, {368 + 84, 'f', 1}, {368 + 88, 'f', 2},
        {368 + 92, 'f', 0.5}, {368 + 96, 'f', 50}, {368 + 112, 'f', 120},
        {368 + 116, 'i', int32_t(0x80000000u)},  // -0.0: only the sign bit
        // the pair
        {548 + 36, 'f', 0.75}, {548 + 40, 'f', 380}, {548 + 84, 'f', 1}, {548 + 88, 'f', 1}, {548 + 96, 'f', 82},
        {548 + 112, 'f', 27}, {548 + 124, 'i', 2006},
        {728 + 36, 'f', 0.75}, {728 + 40, 'f', 380}, {728 + 84, 'f', 1}, {728 + 88, 'f', 1}, {728 + 96, 'f', 100},
        {728 + 112, 'f', 27}, {728 + 124, 'i', 2006},
        // outputStage: template 14, push-pull
        {908 + 36, 'f', 0.75}, {908 + 40, 'f', 380}, {908 + 56, 'f', 0.25}, {908 + 60, 'i', 2}, {908 + 88, 'f', 0},
        {908 + 92, 'f', 0.01}, {908 + 96, 'f', 1},
        // tone stack with the presence in its fourth value, drive
        {1088, 'f', 5}, {1092, 'f', 5}, {1096, 'f', 5}, {1100, 'f', 5}, {1104, 'i', 0}, {1236, 'f', 4},
        // supply, transformer
        {1240, 'i', 2}, {1244, 'i', 0}, {1248, 'f', 0.01}, {1252, 'f', 0.0002}, {1256, 'f', 15}, {1260, 'i', 2006},
        {1264, 'f', 0.1},
        {1320, 'i', 3}, {1324, 'f', 10}, {1328, 'f', 12000}, {1332, 'f', 0.05}, {1336, 'f', -1}, {1340, 'f', 0.0003},
        // clean, output level, feedback, signalIO level
        {1396, 'i', 2006}, {1400, 'f', 0}, {1404, 'f', 1}, {1408, 'f', 1},
    });
    expectZero(b, 4, 8);
    expectZero(b, 1652, 1716);
    this->amp.prepare();
    // Comparing whole vectors also covers bytes the table leaves out, so a prepare() that wrote a
    // derived value back into the record would show here.
    EXPECT_EQ(recordBytes(this->amp), b);
}

TYPED_TEST(Amp03, FreshModuleReportsTheDefaults) {
    // Some ids share one value: 2 with 245, 199 with 247, and 28 with 248. Later tests write one
    // of such a pair and read the other.
    const struct {
        int id;
        float value;
    } table[] = {{106, 5}, {1, 5}, {2, 5}, {3, 5}, {199, 5}, {244, 5}, {245, 5}, {246, 5}, {247, 5},
                 {23, 4},  {248, 0}, {28, 0}};
    for (const auto& row : table) EXPECT_EQ(this->read(row.id), row.value) << row.id;
    // Starts false so that true can only come from the call.
    bool clean = false;
    EXPECT_EQ(this->amp.paramFromCore(4, clean), 1);
    EXPECT_TRUE(clean);
    float f;
    // A result of 0 means the id is not answered, here in both directions. The content of f is not
    // used afterwards, so it may stay unset.
    for (int id : {107, 108, 122}) {
        EXPECT_EQ(this->amp.paramFromCore(id, f), 0) << id;
        EXPECT_EQ(this->amp.paramToCore(id, 1.0f), 0) << id;
    }
}

// The expected gain is exp(dB / 8.656) with dB = -40 - 0.5 * id 106 + id 28. At the default 5 that
// is -42.5 dB, or 0.00737; at 6 it is -43 dB, or 0.00696; at 0 with 32 added it is -8 dB, or
// 0.397.
TYPED_TEST(Amp03, OutputGainFollowsLevelAndGain) {
    auto& a = this->amp;
    a.prepare();
    EXPECT_NEAR(double(a.outputGain), 0.00737, 2e-5);
    a.paramToCore(106, 6.0f);
    EXPECT_NEAR(double(a.outputGain), 0.00696, 2e-5);
    // 20 * log10(r) equals 8.685889638 * ln(r), so the last factor moves the ratio onto the 8.656
    // scale: ln(0.00737 / 0.00696) is about 0.057, and times 8.656 that is about 0.5 dB.
    EXPECT_NEAR(20 * std::log10(0.00737 / double(a.outputGain)) * 8.656 / 8.685889638, 0.5, 0.01);
    // Id 106 stays at 0 from here on, which takes its 0.5 dB per step out of the figures that
    // follow.
    a.paramToCore(106, 0.0f);
    a.paramToCore(28, 32.0f);
    EXPECT_NEAR(double(a.outputGain), 0.397, 1e-3);
    EXPECT_EQ(this->read(248), 32.0f);
    // Clean and drive re-send the output level: a level changed behind the
    // module's back is picked up by either.
    a.preset.outputAdjust = 0.0f;
    a.paramToCore(4, false);
    EXPECT_NEAR(double(a.outputGain), std::exp(-40 / 8.656), 1e-6);
    // Written straight into the record, the 8 has no effect until the drive is set; the gain is
    // then recomputed from -40 + 8 = -32 dB.
    a.preset.outputAdjust = 8.0f;
    a.paramToCore(23, 6.0f);
    EXPECT_NEAR(double(a.outputGain), std::exp(-32 / 8.656), 1e-6);
}

TYPED_TEST(Amp03, ParametersReachTheirFields) {
    auto& a = this->amp;
    a.prepare();
    a.paramToCore(247, 7.0f);
    EXPECT_EQ(this->read(199), 7.0f);
    a.paramToCore(4, false);
    // The record holds 2006 for true and 0 for false, while cleanPath is the flag the chain
    // branches on. Both have to change in the same call.
    EXPECT_EQ(a.preset.clean.stored(), 0);
    EXPECT_FALSE(a.cleanPath);
    a.paramToCore(4, true);
    EXPECT_EQ(a.preset.clean.stored(), 2006);
    EXPECT_TRUE(a.cleanPath);
    // NaN stays in the record as it came, but what is derived from it must be a number: driveScale
    // becomes 0.05 and id 23 answers 0.5. The chain multiplies by driveScale, so a NaN there would
    // spread through the stages behind it.
    a.paramToCore(23, NAN);
    EXPECT_TRUE(std::isnan(a.preset.drive.raw()));
    EXPECT_NEAR(double(a.driveScale), 0.05, 1e-7);
    EXPECT_EQ(this->read(23), 0.5f);
    a.paramToCore(2, 8.0f);
    // Looks in the tone stack model's own record, so the new value has to arrive there without
    // another prepare().
    EXPECT_EQ(float(a.tonestackModel.record.mid), 8.0f);
    EXPECT_EQ(this->read(245), 8.0f);
}

TYPED_TEST(Amp03, ResetKeepsWhatNoDefaultNames) {
    auto& a = this->amp;
    std::vector<char> loaded(1716);
    // 7 is odd, so the pattern runs through 256 different byte values before it repeats, and
    // neighbours differ: index 4 gives 31, index 5 gives 38.
    for (size_t i = 0; i < loaded.size(); ++i) loaded[i] = char(i * 7 + 3);
    a.OnSetPreset(loaded.data(), int(loaded.size()));
    // A null preset of length 0 asks for the defaults. Bytes without a default must keep the
    // pattern just loaded, and the fields that have one must match a newly built amp.
    a.OnSetPreset(nullptr, 0);
    const std::vector<unsigned char> b = recordBytes(a);
    auto same = [&](int from, int to) {
        for (int i = from; i < to; ++i) EXPECT_EQ(char(b[size_t(i)]), loaded[size_t(i)]) << "byte " << i;
    };
    same(4, 8);
    // Bytes 1108 to 1235 lie between the tone stack's switch at 1104 and the drive at 1236. The
    // next two ranges are the tails of the supply and transformer records.
    same(1088 + 20, 1088 + 148);
    same(1240 + 28, 1320);
    same(1320 + 24, 1396);
    same(1652, 1716);
    Owner<typename TestFixture::T, TestFixture::k> other(48000);
    amp_03<typename TestFixture::T, TestFixture::k> fresh(&other.engine);
    const std::vector<unsigned char> d = recordBytes(fresh);
    // Compares raw 32-bit words, so floats have to match bit for bit as well as integers.
    for (int at : {0, 1236, 1396, 1400, 1404, 1408, 1088, 1100, 1104, 908 + 60}) EXPECT_EQ(i32(b, at), i32(d, at));
}

// The feedback loop: its factor, its zero, and no runaway when the transformer
// is bypassed (a bypassed transformer writes no feedback sample).
TYPED_TEST(Amp03, FeedbackLoop) { expectFeedbackLoop(this->amp, guitar(this->owner.rate(), 0.3), true); }

TYPED_TEST(Amp03, CleanSwitchActsFromTheNextSampleWithoutPreparation) {
    Owner<typename TestFixture::T, TestFixture::k> other(48000);
    amp_03<typename TestFixture::T, TestFixture::k> b(&other.engine);
    auto& a = this->amp;
    a.prepare();
    b.prepare();
    const std::vector<double> in = guitar(this->owner.rate(), 0.2);
    // Exact equality shows that the two amps behave alike and have been fed the same history, so a
    // later difference comes from the switch.
    EXPECT_EQ(render(a, in), render(b, in));
    b.paramToCore(4, false);
    EXPECT_TRUE(b.isPrepared());
    const std::vector<double> more(in.begin(), in.begin() + 64);
    const std::vector<double> x = render(a, more), y = render(b, more);
    // Both amps got the same 64 samples. The paths have to differ by the second one and still
    // differ at the last.
    EXPECT_NE(x[1], y[1]);
    EXPECT_NE(x[63], y[63]);
}

TYPED_TEST(Amp03, SupplyLevelReadoutIsChannelZerosSquared) {
    auto& a = this->amp;
    a.prepare();
    // The squares of the two entries are 0.25 and 0.81, so a result of 0.25 shows that the first
    // entry alone is read.
    a.supplyModel.tapLevel[0][0] = 0.5;
    a.supplyModel.tapLevel[0][1] = 0.9;
    EXPECT_FLOAT_EQ(a.getPowerSupplyLevel(), 0.25f);
}

// The input side and the output filters run a chunk at a time around the stages on
// the supply's taps: at any block length the output is the chain's run sample by
// sample, with the equaliser bands on, on the clean path and driven hard on the other.
TYPED_TEST(Amp03, ChunkedChainIsTheChainSampleBySample) {
    using S = typename TestFixture::T;
    using Amp = amp_03<S, TestFixture::k>;
    // The taps are read once, before drain and recharge, so the stages and the transformer work on
    // the supply as the previous sample left it. Feedback is late by one sample too: the presence
    // network takes what the last step stored in feedbackSample.
    auto step = [](Amp& m, S in) {
        const S x = qwxFlush(m.io.process_input(in, 0));
        const S L0 = m.supplyModel.getTap(0, 0), L1 = m.supplyModel.getTap(1, 0), L2 = m.supplyModel.getTap(2, 0);
        S s = m.inputTube.process_triode(x, L2, 0);
        // Clean takes an eighth of its bright network and a high-pass; drive takes half of the
        // other network and a low shelf, and adds a high shelf behind the tone stack.
        if (m.cleanPath)
            s = m.cleanHighPass.inline_process_1st_denorm(m.cleanBrightNetwork.inline_process_treblegain(s, 0) * S(0.125f), 0);
        else
            s = m.driveLowShelf.inline_process_1st_denorm(m.driveBrightNetwork.inline_process_treblegain(s, 0) * S(0.5f), 0);
        s = m.thirdTube.process_triode_os(m.secondTube.process_triode(qwxFlush(s), L2, 0), L1, 0);
        s = m.tonestackModel.inline_process(s, 0);
        if (!m.cleanPath) s = m.driveHighShelf.inline_process_1st_denorm(s, 0);
        const S fb = m.presenceNetwork.process_presenceloss(m.feedbackSample[0], 0);
        S P, N;
        m.ltpPositiveTube.process_ltp(s * m.driveScale * S(0.33f), fb, P, N, L1, 0);
        const S o = S(0.25f) * m.outputTube.process_pentode_os(P, N, L0, 0);
        m.supplyModel.drain(o, 0);
        m.supplyModel.recharge(0);
        S feedback = 0;
        const S y = m.outputTransformer.process(o, 0, L0, feedback);
        m.feedbackSample[0] = qwxFlush(feedback * m.feedbackFactor);
        return m.io.process_output(qwxFlush(y), 0) * m.outputGain;
    };
    // The empty set runs the defaults, which are clean. The second turns clean off and sets id 106
    // to 8 and the drive to 10.
    expectBlocksGiveTheSteps<Amp, S>(&this->owner.engine, {{}, {{4, 0}, {106, 8}, {23, 10}}}, step);
}

TYPED_TEST(Amp03, TweakList) {
    auto& a = this->amp;
    auto tube = [](auto& t) { return tubeMeter(t); };
    // Both halves of the LTP pair carry number 7, while supply, transformer and feedback carry -1.
    // The casts to the Vw_ bases matter for the pointer comparison, since a base subobject can lie
    // at another address than the model.
    expectTweakList(a, {
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage", 1, &a.preset.inputStage, tube(a.inputTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 2, &a.preset.secondTriode, tube(a.secondTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 3, &a.preset.thirdTriode, tube(a.thirdTube)},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 4, nullptr, nullptr},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 5, &a.preset.tonestack, nullptr},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 6, nullptr, nullptr},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "LTP (Positive input)", 7, &a.preset.ltpPositive,
         tube(a.ltpPositiveTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "LTP (Negative input)", 7, &a.preset.ltpNegative,
         tube(a.ltpNegativeTube)},
        {TWEAK_TYPE_TUBE, "tweak_pentode.png", "Output stage", 8, &a.preset.outputStage, tube(a.outputTube)},
        {TWEAK_TYPE_POWER_SUPPLY, "tweak_rectifier.png", "Power supply", -1, &a.preset.supply,
         static_cast<Vw_qwxcPowerSupply*>(&a.supplyModel)},
        {TWEAK_TYPE_TRANSFORMER, "tweak_transformer.png", "Output transformer", -1, &a.preset.transformer, nullptr},
        {TWEAK_TYPE_NFB, "tweak_nfb.png", "Feedback loop (NFB)", -1, &a.preset.feedbackAmount, nullptr},
        {TWEAK_TYPE_SIGNALIO, "tweak_signalio.png", "Signal input / output", 9, &a.preset.signalIO,
         static_cast<Vw_qwxcSignalIO*>(&a.io)},
    });
}

TEST(Amp03Registry, StandsAtItsPositionWithItsEntry) {
    EXPECT_STREQ(vlxModuleSlots()[72].moduleId, "amp_03");
    EXPECT_EQ(vlxModuleSlots()[72].category, 4);
    qwxModuleCoreList list;
    amp_03_register(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].moduleId, "amp_03");
    EXPECT_EQ(list[0].category, 4);
    // The parentheses around the factory's address are needed: without them the preprocessor would
    // split the macro argument at the comma in the template arguments.
    EXPECT_TRUE(list[0].factoryF0 == (&amp_03<float, 0>::allocator_f0));
    EXPECT_TRUE(list[0].factoryD1 == (&amp_03<double, 1>::allocator_d1));
    EXPECT_TRUE(list[0].userSelectable);
    Owner<float, 0> owner(44100);
    amp_03<float, 0> a(&owner.engine);
    a.postCtor();
    EXPECT_EQ(a.getCurrentProcessingChannels(), 1);
    EXPECT_EQ(a.prefersDefaultCabinet(), "Default 4x12.ewav");
}

}  // namespace

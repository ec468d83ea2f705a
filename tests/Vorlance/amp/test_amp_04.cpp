// amp_04: its record image, parameters, volume stage and tweak list.
#include <cmath>

#include "tests/Vorlance/amp/AmpTestSupport.h"

using namespace amptest;
using namespace vlxmod;

namespace {

// Covers an amplifier with a clean switch and a single-ended output stage, whose volume sets a
// stage inside the chain and also lowers the output level. The tests lead from the 1532-byte
// record through the parameter ids to outputGain, volumeStage.level and driveGain, and from there
// to rendered sound. One test steps the chain by hand as a reference for block processing, another
// follows the supply through rest, playing and recovery. The last test needs no fixture: it checks
// the registry entries of three amps and creates a module from each.
template <typename E>
class Amp04 : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    Amp04() : owner(48000), amp(&owner.engine) { amp.postCtor(); }
    float read(int id) {
        float v = -1;
        EXPECT_EQ(amp.paramFromCore(id, v), 1) << id;
        return v;
    }
    Owner<T, k> owner;
    amp_04<T, k> amp;
};
TYPED_TEST_SUITE(Amp04, Engines);

TYPED_TEST(Amp04, FreshRecordImageAndOnePreparationChangesNothing) {
    const std::vector<unsigned char> b = recordBytes(this->amp);
    ASSERT_EQ(b.size(), 1532u);
    expectFields(b, {
        {0, 'f', 5},
        // three triodes from template 4
        {8 + 36, 'f', 0.85}, {8 + 40, 'f', 410}, {8 + 116, 'f', -10}, {8 + 60, 'i', 0},
        {188 + 36, 'f', 0.85}, {188 + 40, 'f', 410}, {188 + 84, 'f', 1}, {188 + 116, 'f', -14},
        {368 + 36, 'f', 0.85}, {368 + 40, 'f', 410}, {368 + 84, 'f', 1}, {368 + 116, 'f', -11},
        // single-ended pentode from template 8
        {728 + 36, 'f', 0.85}, {728 + 60, 'i', 3}, {728 + 96, 'f', 4},
        {908, 'f', 5}, {912, 'f', 5}, {916, 'f', 5}, {920, 'f', 0}, {924, 'i', 1}, {1056, 'f', 4},
        {1060, 'i', 1}, {1064, 'i', 0}, {1068, 'f', 0.025}, {1072, 'f', 0.0002}, {1076, 'f', 15}, {1080, 'i', 2006},
        {1084, 'f', 0.1},
        {1140, 'i', 3}, {1144, 'f', 10}, {1148, 'f', 12000}, {1152, 'f', 0.05}, {1156, 'f', -1}, {1160, 'f', 0.0003},
        {1216, 'i', 2006}, {1220, 'f', 0}, {1224, 'f', 1},
    });
    TUBE_SET t4;
    qwxcTube3<typename TestFixture::T, TestFixture::k>::loadTemplate(4, t4);
    // Compared with the loaded template instead of a literal, so the expectation follows template
    // 4. The cast brings MU to the float width that is read from the record.
    EXPECT_EQ(f32(b, 8 + 4), float(t4.MU));
    expectZero(b, 4, 8);
    // A whole stage slot of 180 bytes stays zero between the third triode and the pentode. Later
    // offsets still count it: 548 + 180 = 728.
    expectZero(b, 548, 728);
    expectZero(b, 1468, 1532);
    this->amp.prepare();
    EXPECT_EQ(recordBytes(this->amp), b);
}

TYPED_TEST(Amp04, DefaultsAndIdsAnswered) {
    const struct {
        int id;
        float value;
    } table[] = {{106, 5}, {1, 5}, {2, 5}, {3, 5}, {244, 5}, {245, 5}, {246, 5}, {23, 4}, {248, 0}, {28, 0}};
    for (const auto& row : table) EXPECT_EQ(this->read(row.id), row.value) << row.id;
    bool clean = false;
    EXPECT_EQ(this->amp.paramFromCore(4, clean), 1);
    EXPECT_TRUE(clean);
    // Taken before the refused writes; the comparison after the loop shows that a result of 0 also
    // means no byte of the record has changed.
    const std::vector<unsigned char> before = recordBytes(this->amp);
    float f;
    for (int id : {107, 199, 247, 166}) {
        EXPECT_EQ(this->amp.paramFromCore(id, f), 0) << id;
        EXPECT_EQ(this->amp.paramToCore(id, 1.0f), 0) << id;
    }
    EXPECT_EQ(recordBytes(this->amp), before);
}

// Output level -20 dB clean, -32 dB otherwise, falling 0.5 dB per step of the volume.
TYPED_TEST(Amp04, OutputGainVolumeAndDrive) {
    // volumeStage.level grows tenfold over five steps: 0.01 at 0, 0.1 at 5 and 1 at 10, so volume
    // 0 is quiet but not silent. The output level moves the other way: -20 - 0.5 * 5 = -22.5 dB at
    // the default and -25 dB at 10.
    auto& a = this->amp;
    a.prepare();
    EXPECT_NEAR(double(a.outputGain), std::exp(-22.5 / 8.656), 1e-6);
    EXPECT_NEAR(double(a.volumeStage.level), 0.1, 1e-4);
    a.paramToCore(106, 10.0f);
    EXPECT_NEAR(double(a.outputGain), std::exp(-25.0 / 8.656), 1e-6);
    EXPECT_NEAR(double(a.volumeStage.level), 1.0, 1e-6);
    // The volume stays at 0 for the clean switch below, so the gain there is the bare -32 dB of
    // the drive path.
    a.paramToCore(106, 0.0f);
    EXPECT_NEAR(double(a.volumeStage.level), 0.01, 1e-4);
    a.paramToCore(4, false);
    EXPECT_FALSE(a.cleanPath);
    EXPECT_NEAR(double(a.outputGain), std::exp(-32.0 / 8.656), 1e-6);
    // Ids 248 and 28 reach one value, so it is written through one and read through the other. The
    // treble below does the same with 246 and 3.
    a.paramToCore(248, 12.0f);
    EXPECT_EQ(this->read(28), 12.0f);
    a.paramToCore(4, 1.0f);  // the float form: only the flag counts
    EXPECT_FALSE(a.cleanPath);
    // The record keeps the NaN, but driveGain falls to 0.05 and the id answers 0.5. As driveGain
    // multiplies the tone stack's output, a NaN in it would run on into the output stage and the
    // supply.
    a.paramToCore(23, NAN);
    EXPECT_TRUE(std::isnan(a.preset.drive.raw()));
    EXPECT_NEAR(double(a.driveGain), 0.05, 1e-7);
    EXPECT_EQ(this->read(23), 0.5f);
    a.paramToCore(246, 8.0f);
    EXPECT_EQ(float(a.tonestackModel.record.treble), 8.0f);
    EXPECT_EQ(this->read(3), 8.0f);
}

// The clean path passes the volume stage's treble path at -18 dB; the drive path
// runs the interstage high-pass instead, so lows fall away.
TYPED_TEST(Amp04, CleanSwitchActsAtOnceAndShapesTheLows) {
    using S = typename TestFixture::T;
    auto& a = this->amp;
    a.prepare();
    const std::vector<double> in = guitar(this->owner.rate(), 0.3);
    const std::vector<double> clean = render(a, in);
    EXPECT_TRUE(allFinite(clean));
    // No prepare() follows the switch: the amp has to stay prepared and take the other path on the
    // next render.
    a.paramToCore(4, false);
    EXPECT_TRUE(a.isPrepared());
    const std::vector<double> drive = render(a, in);
    EXPECT_NE(clean, drive);
    // 321 is exact in both float and double, so plain equality works here.
    EXPECT_EQ(a.interstageHighPass.freq, S(321));
    // Zero samples on zero channels, with storages that were never enlarged: the call has to
    // return without needing any data from them.
    qwxSafeStorage<S> none[2];
    a.processSamples(none, 0, 0);
}

// The input side and the output filters run a chunk at a time around the stages on
// the supply's taps, whose samples wait aside until the chunk is done: at any block
// length the output is the chain's run sample by sample, with the equaliser bands on,
// on the clean path and driven hard on the other.
TYPED_TEST(Amp04, ChunkedChainIsTheChainSampleBySample) {
    using S = typename TestFixture::T;
    using Amp = amp_04<S, TestFixture::k>;
    // The taps are read before drain and recharge, so a sample works on the supply level its
    // predecessor left. outputGain and the factor 8 come ahead of process_output; the reference
    // has to keep that order to repeat the chain's arithmetic.
    auto step = [](Amp& m, S in) {
        const S x = qwxFlush(m.io.process_input(in, 0));
        const S L0 = m.supplyModel.getTap(0, 0), T1 = m.supplyModel.getTap(1, 0), T2 = m.supplyModel.getTap(2, 0);
        S s = m.inputTube.process_triode(x, T2, 0);
        // Clean runs the volume stage's own network. Drive uses just the stage's level as a factor
        // and sends the result through the high-pass.
        if (m.cleanPath)
            s = S(0.125f) * m.volumeStage.inline_process_treblegain(s, 0);
        else
            s = m.interstageHighPass.inline_process_1st_denorm(m.volumeStage.level * s, 0);
        s = m.thirdTube.process_triode(m.secondTube.process_triode(qwxFlush(s), T2, 0), T1, 0);
        s = m.tonestackModel.inline_process(s, 0) * m.driveGain;
        // The output tube is driven by the signal and its negation directly, without a phase
        // splitter stage before it.
        const S o = S(0.25f) * m.outputTube.process_pentode_os(s, -s, L0, 0);
        m.supplyModel.drain(o, 0);
        m.supplyModel.recharge(0);
        // The transformer call needs somewhere to put a feedback sample. This chain has no loop,
        // so the value is dropped.
        S scratch = 0;
        const S y = qwxFlush(m.outputTransformer.process(o, 0, L0, scratch)) * m.outputGain * S(8);
        return m.io.process_output(y, 0);
    };
    // The second set leaves the clean path with the volume at 8, which puts the output level at
    // -32 - 0.5 * 8 = -36 dB.
    expectBlocksGiveTheSteps<Amp, S>(&this->owner.engine, {{}, {{4, 0}, {106, 8}, {23, 10}}}, step);
}

// The single-ended output stage draws its idle current from the supply: prepared, the
// supply rests below full where that drain leaves it and stays there in silence; the
// playing moves it, and silence brings it back.
TYPED_TEST(Amp04, OutputStageDrawsItsIdleCurrent) {
    auto& a = this->amp;
    // The three settings come before prepare() so that the resting level belongs to the drive path
    // with drive and volume at 10.
    a.paramToCore(4, false);
    a.paramToCore(23, 10.0f);
    a.paramToCore(106, 10.0f);
    a.prepare();
    const double rate = this->owner.rate(), idle = a.supplyModel.getStatus();
    EXPECT_GT(idle, 0.75);
    EXPECT_LT(idle, 0.9);
    // Half a second of silence may move the supply by no more than 1e-5, so prepare() has to leave
    // it already settled. A supply that started full would sink during this stretch.
    render(a, std::vector<double>(size_t(0.5 * rate), 0.0));
    EXPECT_NEAR(a.supplyModel.getStatus(), idle, 1e-5);
    const std::vector<double> in = guitar(rate, 0.6);
    double farthest = 0;
    // The status is read after blocks of 480 samples, 10 ms at 48000 Hz, so a dip that recovers
    // before the playing ends is still caught. A tail shorter than 480 is left out.
    for (size_t i = 0; i + 480 <= in.size(); i += 480) {
        render(a, std::vector<double>(in.begin() + long(i), in.begin() + long(i + 480)));
        farthest = std::max(farthest, std::fabs(double(a.supplyModel.getStatus()) - idle));
    }
    EXPECT_GT(farthest, 0.01);
    // Recovery gets three seconds and a tolerance of 1e-3. That is a hundred times looser than at
    // rest, yet a tenth of the 0.01 excursion just required, so passing means the supply really
    // came back.
    render(a, std::vector<double>(size_t(3 * rate), 0.0));
    EXPECT_NEAR(a.supplyModel.getStatus(), idle, 1e-3);
}

TYPED_TEST(Amp04, TweakList) {
    auto& a = this->amp;
    // The numbered rows run from 1 to 8, with the arrows taking 4 and 6. Supply and transformer
    // carry -1, and the list has no LTP or feedback rows.
    expectTweakList(a, {
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage", 1, &a.preset.inputStage, tubeMeter(a.inputTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 2, &a.preset.secondTriode, tubeMeter(a.secondTube)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 3, &a.preset.thirdTriode, tubeMeter(a.thirdTube)},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 4, nullptr, nullptr},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 5, &a.preset.tonestack, nullptr},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 6, nullptr, nullptr},
        {TWEAK_TYPE_TUBE, "tweak_pentode.png", "Output stage", 7, &a.preset.outputStage, tubeMeter(a.outputTube)},
        {TWEAK_TYPE_POWER_SUPPLY, "tweak_rectifier.png", "Power supply", -1, &a.preset.supply,
         static_cast<Vw_qwxcPowerSupply*>(&a.supplyModel)},
        {TWEAK_TYPE_TRANSFORMER, "tweak_transformer.png", "Output transformer", -1, &a.preset.transformer, nullptr},
        {TWEAK_TYPE_SIGNALIO, "tweak_signalio.png", "Signal input / output", 8, &a.preset.signalIO,
         static_cast<Vw_qwxcSignalIO*>(&a.io)},
    });
}

// The entries of the second set of amplifiers, their channel count and cabinet.
TEST(AmpRegistry, SecondSetEntries) {
    const struct {
        const char* id;
        void (*registerIt)(qwxModuleCoreList&);
        const char* cabinet;
    } table[] = {{"amp_04", &amp_04_register, "Default 4x12.ewav"},
                 {"amp_05", &amp_05_register, "Default 4x12.ewav"},
                 {"amp_06", &amp_06_register, "British Collection/1972/u87.ewav"}};
    // A failed ASSERT leaves the whole test, so later rows are not run; the id in the message
    // names the row that stopped it.
    for (const auto& row : table) {
        qwxModuleCoreList list;
        row.registerIt(list);
        ASSERT_EQ(list.size(), 1u) << row.id;
        EXPECT_STREQ(list[0].moduleId, row.id);
        EXPECT_EQ(list[0].category, 4) << row.id;
        EXPECT_TRUE(list[0].userSelectable) << row.id;
        // Looks the amp up by id and compares factory pointers, which ties that entry to the one
        // the register function has just added.
        const MODULE_CORE_INFO* e = entry(row.id);
        ASSERT_NE(e, nullptr) << row.id;
        EXPECT_TRUE(e->factoryF0 == list[0].factoryF0) << row.id;
        // Declared before the module so that the engine is destroyed after it.
        Owner<float, 0> owner(44100);
        auto m = create(owner, row.id);
        ASSERT_TRUE(m) << row.id;
        EXPECT_EQ(m->getCurrentProcessingChannels(), 1) << row.id;
        EXPECT_EQ(m->prefersDefaultCabinet(), row.cabinet) << row.id;
        EXPECT_EQ(m->getCategory(), 4) << row.id;
    }
}

}  // namespace

// pre_06: its record image, the pots, the diode stage's levels (held, live and
// prepared), silence, and the tweak list's level items.
#include <cfloat>
#include <cmath>

#include "Vorlance/pre/pre_06.h"
#include "tests/Vorlance/PageDragSupport.h"
#include "tests/Vorlance/pre/PreampTestSupport.h"

using namespace pretest;

namespace {

// A new fixture object is made for each test, so the tests may write into the record or the diode
// stage's gains without disturbing one another. They follow one pattern: change m.preset or a
// parameter, prepare where the record has to be read again, then check the derived gains or the
// rendered output.
template <typename E>
class Pre06 : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    Pre06() : owner(48000), mod(&owner.engine) { mod.postCtor(); }
    Owner<T, k> owner;
    pre_06<T, k> mod;
};
TYPED_TEST_SUITE(Pre06, Engines);

ImageSpec image() {
    TUBE_SET t;
    // The two expected capacitances are a tube template's own value plus an addition, so the
    // template is loaded here instead of copying its numbers into the test.
    qwxcTube3<float, 0>::loadTemplate(1, t);
    // The triode blocks start at 8, 188 and 368 and the tone stack at 552. The capacitance sums
    // are made in float and widened afterwards, as a sum in double could differ from a stored
    // float in its last bits.
    return {828,
            {{8, 188}, {188, 368}, {368, 548}, {552, 700}},
            {{0, 'f', 5}, {4, 'f', 10},
             {8, 'i', 1}, {8 + 24, 'f', 50}, {8 + 36, 'f', 0.25}, {8 + 40, 'f', 320}, {8 + 76, 'f', 0.5},
             {8 + 84, 'f', 1}, {8 + 88, 'f', 2.7}, {8 + 92, 'f', 0.68}, {8 + 96, 'f', 100},
             {8 + 108, 'f', double(float(t.cgp) + 2.2e-11f)}, {8 + 112, 'f', 10},
             {188 + 36, 'f', 0.25}, {188 + 40, 'f', 320}, {188 + 84, 'f', 0}, {188 + 88, 'f', 1.7},
             {188 + 96, 'f', 220}, {188 + 112, 'f', 100}, {188 + 116, 'f', 0}, {188 + 124, 'i', 2006},
             {368 + 36, 'f', 0.25}, {368 + 40, 'f', 320}, {368 + 84, 'f', 1}, {368 + 88, 'f', 1.5},
             {368 + 96, 'f', 150}, {368 + 104, 'f', double(float(t.cgk) + 4.7e-11f)}, {368 + 112, 'f', 27},
             {368 + 124, 'i', 2006},
             {548, 'f', 0}, {552, 'f', 5}, {556, 'f', 5}, {560, 'f', 5}, {564, 'f', 5}, {568, 'i', 10},
             {700, 'f', -9}, {704, 'f', -6}}};
}

TYPED_TEST(Pre06, RecordImageAndReset) { expectImage(this->mod, image()); }

TYPED_TEST(Pre06, PotsLevelAndDiodeGains) {
    auto& m = this->mod;
    m.prepare();
    // The pot spans slightly less than two decades: 0.010471 at 0, 0.10233 at 5 and 1 at 10 lie on
    // 10^(0.198 g - 1.98).
    EXPECT_NEAR(double(m.gain1Split.level), 0.10233, 1e-5);
    EXPECT_EQ(m.gain2Split.level, 1);
    // This is exp(-40 / 8.656), the gain for the default output level of 0.
    EXPECT_NEAR(double(m.outputGain), 0.0098422, 1e-7);
    // The record's default headroom of -9 gives exp(-9 / 8.656) = 0.35355 and the inverse 2.8285;
    // the feedback of -6 gives 0.49999.
    EXPECT_NEAR(double(m.diodeStage.headroomGain), 0.35355, 1e-5);
    EXPECT_NEAR(double(m.diodeStage.headroomGainInverse), 2.8285, 1e-4);
    EXPECT_NEAR(double(m.diodeStage.feedbackGain), 0.49999, 1e-5);
    m.paramToCore(106, 0.0f);
    EXPECT_NEAR(double(m.gain1Split.level), 0.010471, 1e-6);
    EXPECT_NEAR(double(m.outputGain), 0.0098422, 1e-7) << "no compensation";
    m.paramToCore(106, 10.0f);
    EXPECT_EQ(m.gain1Split.level, 1);
    m.paramToCore(106, 14.0f);
    EXPECT_EQ(m.gain1Split.level, 1);
}

TYPED_TEST(Pre06, SilenceStaysSilent) {
    auto& m = this->mod;
    m.prepare();
    // The triodes start at their settled idle points: silent below -80 dB from the
    // first sample on.
    const double rate = this->owner.rate();
    const std::vector<double> out = render(m, std::vector<double>(size_t(rate * 2), 0.0));
    EXPECT_LT(peak(out), 1e-4);
    // This must be exactly 0, unlike the rendered output, which is allowed a residue of up to
    // 1e-4.
    EXPECT_EQ(m.diodeStage.process(0, 1), 0) << "the clipper gives 0 for 0";
}

// Levels from a stored record: the lowest float is silence (inverse 1), any other
// value is held to the page's -32..+32 dB.
TYPED_TEST(Pre06, StoredLevelsAreHeld) {
    auto& m = this->mod;
    // A gain of 0 has no finite inverse, hence the 1 in the lowest-float row. NaN and infinity are
    // not held to the range but replaced by 0.5, so a stored +infinity gives about 1.06 where 800
    // gives about 40.3.
    const struct {
        float headroom, feedback;
        double gain, inverse, fb;
    } cases[] = {{800, 800, std::exp(32 / 8.656), std::exp(-32 / 8.656), std::exp(32 / 8.656)},
                 {-800, -800, std::exp(-32 / 8.656), std::exp(32 / 8.656), std::exp(-32 / 8.656)},
                 {-FLT_MAX, -FLT_MAX, 0, 1, 0},
                 {NAN, INFINITY, std::exp(0.5 / 8.656), std::exp(-0.5 / 8.656), std::exp(0.5 / 8.656)}};
    for (const auto& c : cases) {
        m.preset.diodeHeadroom = c.headroom;
        m.preset.diodeFeedback = c.feedback;
        // The gains are derived from the record during preparation, so the module is taken down
        // first to make prepare read the changed values.
        m.unprepare();
        m.prepare();
        // The tolerance scales with the expected gain. In the lowest-float row it becomes 0, so
        // the gain there must be exactly 0.
        EXPECT_NEAR(double(m.diodeStage.headroomGain), c.gain, 1e-5 * c.gain) << c.headroom;
        EXPECT_NEAR(double(m.diodeStage.headroomGainInverse), c.inverse, 1e-5 * c.inverse) << c.headroom;
        EXPECT_NEAR(double(m.diodeStage.feedbackGain), c.fb, 1e-5 * c.fb) << c.feedback;
        const std::vector<double> out = render(m, noise(this->owner.rate(), 1.0, 0.1), 64, 2);
        EXPECT_TRUE(allFinite(out)) << c.headroom;
    }
}

// The level item's live write, as its page makes it, lowers the clipping at once;
// a preparation afterwards derives the same gains and the same sound.
TYPED_TEST(Pre06, LiveHeadroomMatchesAPreparation) {
    using S = typename TestFixture::T;
    auto& m = this->mod;
    m.prepare();
    tweakModuleDialog d;
    m.setupTweakableList(&d);
    // Items are counted from 0 here, so index 2 is the headroom item that carries number 3 in the
    // list. The reference points into d, which must stay alive while it is used.
    const TWEAK_PARAM& item = d.tweakList[2];
    const double rate = this->owner.rate();
    const std::vector<double> in = sine(rate, 1000, dBFS(-20), 0.5);
    const Tone before{render(m, in), rate, size_t(0.2 * rate)};

    // A live change has three parts: the record, which the next preparation reads, and the gain
    // and its inverse, which the running stage uses. The item holds untyped pointers, so the
    // writes must use the engine's own sample type. Going from -9 to 3 raises the gain from 0.354
    // to about 1.414, four times the headroom.
    m.preset.diodeHeadroom = 3.0f;
    const float g = qwxDbToGain(3.0f);
    *static_cast<S*>(item.dspObject) = S(g);
    *static_cast<S*>(item.record2) = S(1.0f / g);
    // Writing the record directly must not mark the module as unprepared.
    EXPECT_TRUE(m.isPrepared());
    const Tone live{render(m, in), rate, size_t(0.2 * rate)};
    EXPECT_LT(live.thd(1000), before.thd(1000) * 0.5);

    // The same state prepared from the record: the same output.
    m.unprepare();
    m.prepare();
    // Exact equality holds for both sample types only if preparation makes the same float
    // conversion and then widens it.
    EXPECT_EQ(m.diodeStage.headroomGain, S(g));
    const std::vector<double> a = render(m, in);
    // The twin is prepared with the default headroom and then given the two gains by hand. Both
    // modules therefore start from freshly prepared states, and a difference can come only from
    // how the gains were set.
    Owner<S, TestFixture::k> other(48000);
    pre_06<S, TestFixture::k> twin(&other.engine);
    twin.postCtor();
    twin.prepare();
    twin.diodeStage.headroomGain = S(g);
    twin.diodeStage.headroomGainInverse = S(1.0f / g);
    const std::vector<double> b = render(twin, in);
    // The assertion stops at the first differing sample instead of reporting thousands.
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6 * peak(a)) << i;
}

// The clipper's table lookup takes any sample: huge ones run off the table's end
// on its last slope, symmetrically, and never become an index.
TYPED_TEST(Pre06, DiodeStageTakesAnySample) {
    using S = typename TestFixture::T;
    auto& ds = this->mod.diodeStage;
    this->mod.prepare();
    const S up = ds.process(S(1e30), 0), down = ds.process(S(-1e30), 1);
    EXPECT_TRUE(std::isfinite(double(up)));
    EXPECT_EQ(up, -down);
    EXPECT_GT(up, ds.process(S(10), 0));
    // The result for NaN is dropped on purpose. What counts is the next call: 0.1 must come
    // through nearly unchanged, so the NaN may not stay in the stage's memory.
    ds.process(S(NAN), 0);
    EXPECT_LT(std::fabs(double(ds.process(S(0.1), 0)) - 0.1), 1e-3) << "below the knee the stage passes";
}

TYPED_TEST(Pre06, TweakList) {
    using S = typename TestFixture::T;
    auto& m = this->mod;
    // The item points at the gain itself, which is a double in the mix-down engine, so its type
    // has to tell the page which width to write.
    const int db = TestFixture::k ? TWEAK_TYPE_DB_D : TWEAK_TYPE_DB;
    auto tube = [](auto& t) { return tubeMeter(t); };
    auto& ds = m.diodeStage;
    expectTweakList(m, {
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 1, &m.preset.tube1, tube(m.stage1)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 2, &m.preset.tube2, tube(m.stage2)},
        {db, "tweak_db.png", "Clipping diode headroom. Greater value = less clipping.", 3, &m.preset.diodeHeadroom,
         &ds.headroomGain, 0, 1},
        {TWEAK_TYPE_PICTURE, "tweak_jcm900diodes.png", "Diode clipping circuit", 4, nullptr, nullptr},
        {db, "tweak_db.png", "Diode negative feedback.", 5, &m.preset.diodeFeedback, &ds.feedbackGain, 0, 1},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 6, &m.preset.tube3, tube(m.stage3)},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 7, &m.preset.tonestack, nullptr},
    });
    tweakModuleDialog d;
    m.setupTweakableList(&d);
    // The headroom item alone of the two level items has a second target, because the stage keeps
    // an inverse for headroom and none for feedback.
    EXPECT_EQ(d.tweakList[2].record2, static_cast<void*>(&ds.headroomGainInverse));
    EXPECT_EQ(d.tweakList[4].record2, nullptr);
    (void)sizeof(S);
}

// The headroom page dragged while audio runs (see PageDragSupport.h).
TEST(Pre06Concurrency, PageDragWhileAudioRuns) {
    Owner<float, 0> owner(48000);
    pre_06<float, 0> m(&owner.engine);
    m.postCtor();
    m.prepare();
    // The 2 is again the zero-based place of the headroom item, so inserting an item ahead of it
    // in the tweak list means changing this number as well.
    pageDragWhileAudioRuns(m, 2);
}

}  // namespace

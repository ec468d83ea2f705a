// The single tone stack, the single tube stage and the level meters: their
// records, their signal paths against the same cells driven by hand, their
// meters and learn peaks.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Vorlance/utility/utl_levels.h"
#include "Vorlance/utility/utl_tonestack.h"
#include "Vorlance/utility/utl_tube.h"
#include "qwxStorage/qwxMath.h"
#include "tests/Vorlance/ModuleHarness.h"

using namespace vlxmod;

namespace {

// Typed view of a module that the unique_ptr goes on owning; null when the module is not an M.
template <typename M, typename T, int k>
M* as(std::unique_ptr<qwxcModuleCore<T, k>>& m) {
    return dynamic_cast<M*>(m.get());
}

std::vector<double> constant(size_t n, double v) { return std::vector<double>(n, v); }

}  // namespace

TEST(UtilityModules, NewModulesHoldTheirDefaults) {
    Owner<float, 0> owner(48000);
    auto ts = create(owner, "utl_tonestack");
    auto tube = create(owner, "utl_tube");
    auto lv = create(owner, "utl_levels");
    auto st = create(owner, "utl_stereo_levels");
    ASSERT_TRUE(ts && tube && lv && st);
    // Pins the size of each record in bytes, so a field added to one of them shows up here.
    EXPECT_EQ(ts->OnGetPresetSize(), 212);
    EXPECT_EQ(tube->OnGetPresetSize(), 252);
    EXPECT_EQ(lv->OnGetPresetSize(), 68);
    EXPECT_EQ(st->OnGetPresetSize(), 72);
    for (auto* m : {ts.get(), tube.get(), lv.get(), st.get()}) EXPECT_EQ(m->getCategory(), 6) << m->getName();
    EXPECT_EQ(ts->OnDefaultProcessingChannels(), 1);
    EXPECT_EQ(tube->OnDefaultProcessingChannels(), 1);
    EXPECT_EQ(lv->OnDefaultProcessingChannels(), 2);

    const TONESTACK_SET& s = as<utl_tonestack<float, 0>>(ts)->preset.tonestackSet;
    EXPECT_EQ(float(s.bass), 5.0f);
    EXPECT_EQ(float(s.mid), 5.0f);
    EXPECT_EQ(float(s.treble), 5.0f);
    EXPECT_EQ(float(s.extra), 5.0f);
    EXPECT_EQ(int32_t(s.model), 1);

    auto* t = as<utl_tube<float, 0>>(tube);
    TUBE_SET template1{};
    qwxcTube3<float, 0>::loadTemplate(1, template1);
    // The new module's tube must equal template 1 byte for byte; memcmp tells apart even 0 and -0.
    EXPECT_EQ(0, std::memcmp(&t->preset.tube, &template1, sizeof template1));
    EXPECT_EQ(float(t->preset.outputLevel), -16.0f);
    t->prepare();
    EXPECT_FLOAT_EQ(t->inputGain, 1.0f);
    // Decibels become gain as exp(dB / 8.656): -16 gives 0.15748, while 10^(dB / 20) would give
    // 0.15849, outside the tolerance.
    EXPECT_NEAR(t->outputGain, 0.15748f, 1e-5);
    const struct {
        int id;
        float db, gain;
    } gains[] = {{202, -32, 0.024801f}, {28, 32, 40.3204f}, {28, -3.4028235e38f, 0.0f}};
    // Id 202 moves the input gain and id 28 the output gain, with no further prepare. The last row
    // is the lowest finite float, which must give a gain of 0.
    for (const auto& g : gains) {
        t->paramToCore(g.id, g.db);
        // The tolerance is absolute up to a gain of 1 and relative above it: about 4e-4 at 40.32.
        EXPECT_NEAR(g.id == 202 ? t->inputGain : t->outputGain, g.gain, 1e-5f * std::max(g.gain, 1.0f)) << g.db;
    }
    t->paramToCore(202, std::nanf(""));
    float back = 0;
    t->paramFromCore(202, back);
    EXPECT_EQ(back, 0.5f);
    EXPECT_FLOAT_EQ(t->inputGain, qwxDbToGain(0.5f));
}

// Each sample through the tone stack alone, two channels with one setting and
// their own histories.
TEST(UtilityModules, ToneStackIsTheModelsToneStack) {
    Owner<float, 0> owner(48000);
    auto m = create(owner, "utl_tonestack");
    // The module starts with one channel, so the second must be asked for.
    m->setCurrentProcessingChannels(2);
    m->paramToCore(1, 8.0f);
    m->paramToCore(3, 2.0f);
    m->prepare();
    // Copied after the two pots are set, so the reference stack gets 8 and 2 as well, and runs on
    // its own copy instead of the module's record.
    TONESTACK_SET set = as<utl_tonestack<float, 0>>(m)->preset.tonestackSet;
    qwxcTonestack<float, 0> ref;
    ref.setup(owner.rate(), &set);
    const std::vector<double> in = guitar(owner.rate(), 0.2);
    qwxSafeStorage<float> b[2];
    b[0].enlarge(int(in.size()));
    b[1].enlarge(int(in.size()));
    // Nothing here is written to channel 1, so the check for zeros below relies on enlarge giving
    // cleared storage.
    for (size_t i = 0; i < in.size(); ++i) b[0].data()[i] = float(in[i]);
    m->processSamples(b, int(in.size()), 2);
    for (size_t i = 0; i < in.size(); ++i) {
        // Exact equality is asked because both stacks see the same floats in the same order from a
        // fresh history; ASSERT stops at the first sample that differs.
        ASSERT_EQ(b[0].data()[i], ref.inline_process(float(in[i]), 0)) << i;
        ASSERT_EQ(b[1].data()[i], 0.0f) << "channel 1 carried only silence";
    }
    // A pot move acts on the next sample; NaN is taken as 0.5.
    m->paramToCore(2, std::nanf(""));
    float mid = 0;
    m->paramFromCore(2, mid);
    EXPECT_EQ(mid, 0.5f);
}

// input gain, the stage's triode step, the 25 Hz high pass, the output gain.
TEST(UtilityModules, TubeStageIsItsChain) {
    Owner<float, 0> owner(48000);
    auto m = create(owner, "utl_tube");
    m->paramToCore(202, 6.0f);
    m->paramToCore(28, -3.0f);
    m->prepare();
    auto* t = as<utl_tube<float, 0>>(m);
    TUBE_SET tube = t->preset.tube;
    qwxcTube3<float, 0> stage;
    stage.setup(owner.rate(), &tube);
    qwxcGenfilter<float, 0> hp;
    hp.setupHP(owner.rate(), 25.0f, 0.5f);
    const float gi = qwxDbToGain(6.0f), go = qwxDbToGain(-3.0f);
    const std::vector<double> in = guitar(owner.rate(), 0.2);
    const std::vector<double> out = render(*m, in);
    for (size_t i = 0; i < in.size(); ++i) {
        // The steps must keep the module's order: the filter carries history from sample to
        // sample, and even a gain applied elsewhere could round differently and break the exact
        // comparison.
        const float want = hp.inline_process_1st_denorm(stage.process_triode(float(in[i]) * gi, 1.0f, 0), 0) * go;
        // render gives doubles; a float widened to double and narrowed back is unchanged, so
        // nothing is lost before comparing.
        ASSERT_EQ(float(out[i]), want) << i;
    }
}

// The tube stage's tables are computed in each engine's precision, so its two
// instances agree to the table's resolution rather than to rounding.
TEST(UtilityModules, MixdownFollowsRealTime) {
    const struct {
        const char* id;
        double tolerance;
    } cases[] = {{"utl_tonestack", 1e-5}, {"utl_tube", 1e-3}, {"utl_levels", 1e-6}};
    for (const auto& c : cases) {
        const char* id = c.id;
        SCOPED_TRACE(id);
        Owner<float, 0> fo(48000);
        Owner<double, 1> dOwner(12000);  // the same internal rate
        auto f = create(fo, id);
        auto d = create(dOwner, id);
        f->prepare();
        d->prepare();
        const std::vector<double> in = guitar(48000, 0.1);
        const std::vector<double> a = render(*f, in), b = render(*d, in);
        double worst = 0;
        for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
        // The bound grows with the output above a peak of 1: for the tube, a peak of 4 would allow
        // 4e-3.
        EXPECT_LT(worst, c.tolerance * std::max(1.0, peak(a)));
    }
}

TEST(UtilityModules, LevelMetersAndLearnPeaks) {
    Owner<float, 0> owner(48000);
    auto m = create(owner, "utl_levels");
    m->prepare();
    m->paramToCore(28, -6.0f);
    auto* lv = as<utl_levels<float, 0>>(m);
    EXPECT_FLOAT_EQ(lv->gain[0], std::exp(-6.0f / 8.656f));
    m->paramToCore(28, 0.0f);
    const std::vector<double> one = constant(256, 1.0);
    EXPECT_EQ(render(*m, one, 256, 2), one) << "0 dB passes unchanged";
    float db = 1;
    m->paramFromCore(129, db);
    EXPECT_NEAR(db, 0.0f, 1e-6);
    m->paramFromCore(130, db);
    EXPECT_NEAR(db, 0.0f, 1e-6);
    // 256 samples in blocks of 256 make one block, so the meter falls once by the factor 0.9, from
    // 0 to about -0.91 dB.
    render(*m, constant(256, 0.0), 256, 2);
    m->paramFromCore(129, db);
    EXPECT_NEAR(db, 8.656f * std::log(0.9f), 1e-4) << "one block of decay";

    // Learn peaks count either sign; nothing above 0 reads as silence.
    const struct {
        double value;
        float peakDb;
    } peaks[] = {{0.5, -6.0f}, {-4.0, 12.0f}, {0.0, QWX_SILENCE_DB}};
    for (const auto& p : peaks) {
        // Restarts the learn peak for each case. Without it the held maximum would carry over, and
        // the 4.0 of the second case would hide the silence of the third.
        m->paramToCore(131, true);
        std::vector<double> x = constant(64, 0.0);
        // One sample in 64 is enough to set the peak: 0.5 reads 8.656 * ln 0.5 = -6.0 dB, and -4
        // counts as 4, +12.0 dB.
        x[10] = p.value;
        render(*m, x, 64, 1);
        float peak = 0;
        EXPECT_EQ(m->paramFromCore(133, peak), 0) << "read like a meter";
        if (p.value == 0.0)
            EXPECT_EQ(peak, QWX_SILENCE_DB);
        else
            EXPECT_NEAR(peak, p.peakDb, 0.02) << p.value;
    }
    // Mono: the right meter shows the left one.
    render(*m, constant(64, 0.25), 64, 1);
    // The start values differ, so a read that wrote nothing would fail the comparison.
    float l = 0, r = 1;
    m->paramFromCore(129, l);
    m->paramFromCore(130, r);
    EXPECT_EQ(l, r);
}

TEST(UtilityModules, StereoLevelsKeepTheirChannelsApart) {
    Owner<float, 0> owner(48000);
    auto m = create(owner, "utl_stereo_levels");
    m->prepare();
    // Id 229 sets the right channel's gain; the left one stays at 0 dB, as its unchanged 0.5
    // shows.
    m->paramToCore(229, -6.0f);
    qwxSafeStorage<float> b[2];
    b[0].enlarge(64);
    b[1].enlarge(64);
    for (int i = 0; i < 64; ++i) {
        b[0].data()[i] = 0.5f;
        b[1].data()[i] = 0.25f;
    }
    m->processSamples(b, 64, 2);
    EXPECT_EQ(b[0].data()[0], 0.5f);
    EXPECT_FLOAT_EQ(b[1].data()[0], 0.25f * std::exp(-6.0f / 8.656f));
    float left = 0, right = 0;
    m->paramFromCore(133, left);
    m->paramFromCore(134, right);
    EXPECT_NEAR(left, 8.656f * std::log(0.5f), 1e-4);
    // The peak is that of the input: 0.25 is -12 dB, whereas the output after the -6 dB gain would
    // read about -18.
    EXPECT_NEAR(right, 8.656f * std::log(0.25f), 1e-4);
}

#include "Vorlance/utility/utl_fanalyzer.h"

// The analyser records the newest samples of each channel and hands them out
// newest first; the read is bounded and allocates nothing.
TEST(Analyser, RecordsAndReadsBack) {
    Owner<float, 0> owner(48000);
    auto m = create(owner, "utl_fanalyzer");
    // Filled with -1, so the zeros expected next must have been written by the read.
    std::vector<float> out(4096, -1.0f);
    ASSERT_EQ(m->paramFromCore(135, out.data(), 4096), 1);
    EXPECT_EQ(out, std::vector<float>(4096, 0.0f)) << "never prepared: zeros";
    m->prepare();
    std::vector<double> x(64);
    // 0.01 to 0.64, all different and none zero, so a wrong order or a missing sample shows.
    for (size_t i = 0; i < x.size(); ++i) x[i] = double(i + 1) / 100.0;
    const std::vector<double> passed = render(*m, x, 64, 1);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(passed[i], double(float(x[i]))) << "the audio passes unchanged";
    ASSERT_EQ(m->paramFromCore(135, out.data(), 4096), 1);
    // Newest first: out[0] is the last sample, 0.64, and out[63] the first, 0.01.
    for (int i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(out[size_t(i)], float(x[size_t(63 - i)]));
    for (int i = 64; i < 4096; ++i) ASSERT_EQ(out[size_t(i)], 0.0f);
    ASSERT_EQ(m->paramFromCore(136, out.data(), 4096), 1);
    // The left read had put 0.64 here, so this zero was written by the right one.
    EXPECT_EQ(out[0], 0.0f) << "mono feeds only the left ring";
    // Hostile reads: counts outside 0..4096 and no destination are refused.
    EXPECT_EQ(m->paramFromCore(135, out.data(), -1), 0);
    EXPECT_EQ(m->paramFromCore(135, out.data(), 1000000), 0);
    EXPECT_EQ(m->paramFromCore(135, static_cast<float*>(nullptr), 16), 0);
    // A count of 0 is within range: there is nothing to copy and the read still answers 1.
    EXPECT_EQ(m->paramFromCore(135, out.data(), 0), 1);
}

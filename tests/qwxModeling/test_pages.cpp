// Each page edits its record in place: values clamped into the controls' ranges
// are written back when the page binds, every movement writes the field and
// retunes the live objects, and nothing is undone when the page closes.
#include <gtest/gtest.h>

#include <cmath>

#include "PageDrive.h"
#include "TweakTestModule.h"
#include "qwxModeling/tweakPages.h"
#include "qwxMessage/qwxLog.h"
#include "tests/support/LogCapture.h"

using namespace tweaktest;

namespace {

// The arguments follow the record's field order, and the two gains are easy to swap: `dB` is the
// band gain that gainSlider moves, `gainDB` the output gain that outGainSlider moves. Values go in
// unclamped, so a test can store out-of-range or non-finite numbers.
GENFILTER_SET filterRecord(float freq, float dB, float Q, float gainDB, int type) {
    GENFILTER_SET s;
    s.freq = freq;
    s.dB = dB;
    s.Q = Q;
    s.gainDB = gainDB;
    s.type = type;
    return s;
}

}  // namespace

// ---- filter page

TEST(TweakFilterPage, BindingClampsAndWritesBackQuietly) {
    // The rows cover upper limits, lower limits and non-finite input. In the first, 25000 stops at
    // 20000 and a gainDB of -40 at -32. In the second, a Q of 0.05 rises to 0.1 while -3 and 3 are
    // in range and stay. In the third, NaN and infinity read as 0.5, which lies inside the three
    // ranges and so survives the clamp.
    const struct {
        GENFILTER_SET in;
        float freq, dB, Q, gainDB;
    } cases[] = {
        {filterRecord(25000, 40, 20, -40, 1), 20000, 32, 10, -32},
        {filterRecord(0.5f, -3, 0.05f, 3, 2), 1, -3, 0.1f, 3},
        {filterRecord(1000, NAN, NAN, INFINITY, 3), 1000, 0.5f, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        // Binding writes into the record it is given, so each case works on a copy and `c.in`
        // keeps the original type for the last check.
        GENFILTER_SET rec = c.in;
        TweakModuleGenfilter page(nullptr, -1, "Filter");
        vlxtest::LogRecorder log;
        // The cast names the filter precision, which a bare nullptr would leave open. With count 0
        // there is no live filter behind the page.
        page.setStruct(&rec, static_cast<qwxcGenfilter<float, 0>*>(nullptr), 0, 0);
        EXPECT_FLOAT_EQ(rec.freq.raw(), c.freq);
        EXPECT_FLOAT_EQ(rec.dB.raw(), c.dB);
        EXPECT_FLOAT_EQ(rec.Q.raw(), c.Q);
        EXPECT_FLOAT_EQ(rec.gainDB.raw(), c.gainDB);
        // A non-finite number is replaced here without a log entry, whereas the level fields of
        // the signal and level pages log one for NaN.
        EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was"), 0);  // the quiet reading
        // Types count from 1 and list entries from 0, so type 1 selects entry 0.
        EXPECT_EQ(page.typeChoice->GetSelection(), c.in.type.getNative() - 1);
    }
}

// The last argument of setStruct is a bit mask. 0x20002 is 0x2 plus 0x20000: bit 1 disables the
// band gain, and the same bit sixteen places higher gives it the star and turns on the legend. 22
// is 16 + 4 + 2, low bits only, so three controls are disabled but no marker or legend appears.
TEST(TweakFilterPage, ControllerMaskDisablesAndMarks) {
    GENFILTER_SET rec = filterRecord(1000, 0, 0.7f, 0, 1);
    {
        TweakModuleGenfilter page(nullptr, -1, "Filter");
        page.setStruct(&rec, static_cast<qwxcGenfilter<float, 0>*>(nullptr), 1, 0x20002);
        EXPECT_FALSE(page.gainSlider->IsEnabled());
        EXPECT_TRUE(page.freqSlider->IsEnabled() && page.qSlider->IsEnabled() && page.typeChoice->IsEnabled());
        EXPECT_EQ(page.gainMarker->GetLabel(), " *");
        EXPECT_EQ(page.gainMarker->GetForegroundColour(), wxColour(150, 0, 0));
        EXPECT_EQ(page.legend->GetLabel(), "* Through controller");
        EXPECT_EQ(page.freqMarker->GetLabel(), " ");
        saveWindowShot(&page, "tweak_filter_page");
    }
    {
        TweakModuleGenfilter page(nullptr, -1, "Filter");
        page.setStruct(&rec, static_cast<qwxcGenfilter<float, 0>*>(nullptr), 1, 22);
        EXPECT_FALSE(page.gainSlider->IsEnabled());
        EXPECT_FALSE(page.qSlider->IsEnabled());
        EXPECT_FALSE(page.typeChoice->IsEnabled());
        EXPECT_TRUE(page.freqSlider->IsEnabled());
        EXPECT_EQ(page.legend->GetLabel(), " ");
        EXPECT_EQ(page.gainMarker->GetLabel(), " ");
    }
}

TEST(TweakFilterPage, MovementsRetuneEveryFilterOfTheBoundPrecision) {
    GENFILTER_SET rec = filterRecord(1000, 0, 0.7f, 0, 1);
    // Three filters are made but only two are bound, so the third shows whether a retune runs past
    // the count.
    qwxcGenfilter<double, 1> filters[3];
    for (auto& f : filters) f.setSamplerate(48000);
    TweakModuleGenfilter page(nullptr, -1, "Filter");
    page.setStruct(&rec, filters, 2, 0);
    moveSlider(page.freqSlider, 2500);
    moveSlider(page.gainSlider, 6);
    moveSlider(page.qSlider, 2);
    moveSlider(page.outGainSlider, -6);
    // 2500, 6, 2 and -6 are exact in float, so passing through the float record costs nothing when
    // the double filters are compared with double literals.
    EXPECT_FLOAT_EQ(rec.freq.raw(), 2500);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(filters[i].freq, 2500.0) << i;
        EXPECT_DOUBLE_EQ(filters[i].dB, 6.0) << i;
        EXPECT_DOUBLE_EQ(filters[i].Q, 2.0) << i;
    }
    EXPECT_NE(filters[2].freq, 2500.0);  // beyond the count
    // The reference: a filter set up from the same record.
    qwxcGenfilter<double, 1> ref;
    // The rate must equal that of the bound filters, because the coefficients compared below
    // depend on it as well as on the settings.
    ref.setSamplerate(48000);
    ref.setType(1);
    ref.setFreq(2500);
    ref.setDB(6);
    ref.setQ(2);
    ref.setGain_in_DB(-6);
    EXPECT_DOUBLE_EQ(filters[1].gain, ref.gain);
    EXPECT_DOUBLE_EQ(filters[0].nb0, ref.nb0);
    EXPECT_DOUBLE_EQ(filters[0].na1, ref.na1);
}

// A chosen entry n is stored as type n + 1, in the record and in both bound filters: entry 3 gives
// 4, entry 0 gives 1. Band gain follows the type, disabled for low pass and enabled again for Eq.
TEST(TweakFilterPage, TypeChoiceWritesTheTypeAndGatesBandGain) {
    GENFILTER_SET rec = filterRecord(1000, 3, 0.7f, 0, 1);
    qwxcGenfilter<float, 0> filters[2];
    TweakModuleGenfilter page(nullptr, -1, "Filter");
    page.setStruct(&rec, filters, 2, 0);
    choose(page.typeChoice, 3);  // "Low pass"
    EXPECT_EQ(rec.type.getNative(), 4);
    EXPECT_EQ(filters[0].type, 4);
    EXPECT_EQ(filters[1].type, 4);
    EXPECT_FALSE(page.gainSlider->IsEnabled());
    choose(page.typeChoice, 0);  // "Eq"
    EXPECT_EQ(rec.type.getNative(), 1);
    EXPECT_TRUE(page.gainSlider->IsEnabled());
}

TEST(TweakFilterPage, WithoutFiltersOnlyTheRecordChanges) {
    GENFILTER_SET rec = filterRecord(1000, 0, 0.7f, 0, 9);
    // A real filter is passed with count 0, so the count alone must keep the page from writing to
    // it.
    qwxcGenfilter<float, 0> filter;
    const float before = filter.freq;
    TweakModuleGenfilter page(nullptr, -1, "Filter");
    page.setStruct(&rec, &filter, 0, 0);
    // A type without an entry shows no selection and stays in the record.
    EXPECT_EQ(page.typeChoice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(rec.type.getNative(), 9);
    moveSlider(page.freqSlider, 300);
    choose(page.typeChoice, 4);
    EXPECT_FLOAT_EQ(rec.freq.raw(), 300);
    EXPECT_EQ(rec.type.getNative(), 5);
    EXPECT_EQ(filter.freq, before);
    EXPECT_FALSE(page.gainSlider->IsEnabled());  // high pass
}

// ---- signal input/output page

namespace {

// Replaces the stage's refresh with a counter, so a test can tell how often the page called it and
// with which record. Binding counts as one call, and so does each later edit.
struct CountingStage : Vw_qwxcSignalIO {
    virtual ~CountingStage() = default;
    void refresh(SIGNALIO_SET* r) override {
        ++refreshes;
        last = r;
    }
    int refreshes = 0;
    SIGNALIO_SET* last = nullptr;
};

// Gives all six bands the same type 1 filter, which has an entry in the list and allows band gain.
// The on flags are not set here; the gating test expects to find them off.
SIGNALIO_SET ioRecord() {
    SIGNALIO_SET s;
    s.level = 1.0f;
    for (int i = 0; i < 3; ++i) {
        s.input[i] = filterRecord(1000, 0, 0.7f, 0, 1);
        s.output[i] = filterRecord(1000, 0, 0.7f, 0, 1);
    }
    return s;
}

}  // namespace

TEST(TweakSignalIOPage, FlagsGateTheBandControls) {
    SIGNALIO_SET rec = ioRecord();
    rec.input[0].type = 4;  // low pass: no band gain
    CountingStage stage;
    TweakModuleSignalIO page(nullptr, -1, "Input & Output shaping");
    page.setStruct(&rec, &stage);
    EXPECT_EQ(stage.refreshes, 1);
    for (int i = 0; i < TweakModuleSignalIO::bandCount; ++i) {
        const auto& r = page.rows[i];
        EXPECT_FALSE(r.enable->GetValue()) << i;
        EXPECT_TRUE(r.enable->IsEnabled()) << i;
        // The negated "or" requires all four controls to be disabled, not just one of them.
        EXPECT_FALSE(r.type->IsEnabled() || r.gain->IsEnabled() || r.freq->IsEnabled() || r.q->IsEnabled()) << i;
    }
    tick(page.rows[0].enable, true);
    // A ticked flag is stored as 2006 rather than 1, and an unticked one as 0.
    EXPECT_EQ(rec.inputOn[0].stored(), 2006);
    EXPECT_TRUE(page.rows[0].type->IsEnabled() && page.rows[0].freq->IsEnabled() && page.rows[0].q->IsEnabled());
    // Band gain needs both the flag and a fitting type. The band is on now, but its type is still
    // 4, so the slider waits for the switch to Eq below.
    EXPECT_FALSE(page.rows[0].gain->IsEnabled());
    choose(page.rows[0].type, 0);  // "Eq"
    EXPECT_EQ(rec.input[0].type.getNative(), 1);
    EXPECT_TRUE(page.rows[0].gain->IsEnabled());
    tick(page.rows[0].enable, false);
    EXPECT_EQ(rec.inputOn[0].stored(), 0);
    EXPECT_FALSE(page.rows[0].freq->IsEnabled());
    EXPECT_EQ(rec.input[0].type.getNative(), 1);  // the band keeps its setting
    // One refresh from binding, then one each for the tick, the type choice and the untick.
    EXPECT_EQ(stage.refreshes, 4);
    EXPECT_EQ(stage.last, &rec);
    // Comes after the count check because this tick would add a refresh.
    tick(page.rows[4].enable, true);
    saveWindowShot(&page, "tweak_signalio_page");
}

// Guards bands whose type has no list entry. wxNOT_FOUND is -1, so writing every row's selection
// plus 1 would turn the stored 9 into 0 when only row 0 was changed.
TEST(TweakSignalIOPage, ATypeChoiceWritesOnlyItsOwnBand) {
    SIGNALIO_SET rec = ioRecord();
    rec.input[1].type = 9;   // a variant shelf: no entry in the list
    rec.output[2].type = 0;  // off
    CountingStage stage;
    TweakModuleSignalIO page(nullptr, -1, "Input & Output shaping");
    page.setStruct(&rec, &stage);
    EXPECT_EQ(page.rows[1].type->GetSelection(), wxNOT_FOUND);
    choose(page.rows[0].type, 5);  // "Notch"
    EXPECT_EQ(rec.input[0].type.getNative(), 6);
    EXPECT_EQ(rec.input[1].type.getNative(), 9);
    EXPECT_EQ(rec.output[2].type.getNative(), 0);
}

TEST(TweakSignalIOPage, OpeningClampsAndMovementsRefreshTheStage) {
    SIGNALIO_SET rec = ioRecord();
    // The lower frequency limit is 20 here, not 1 as on the filter page. Level has a floor of
    // 0.01, so a stored 0 is raised too.
    rec.input[2].freq = 10;
    rec.input[2].Q = 20;
    rec.input[2].dB = 40;
    rec.level = 0.0f;
    CountingStage stage;
    TweakModuleSignalIO page(nullptr, -1, "Input & Output shaping");
    page.setStruct(&rec, &stage);
    EXPECT_FLOAT_EQ(rec.input[2].freq.raw(), 20);
    EXPECT_FLOAT_EQ(rec.input[2].Q.raw(), 10);
    EXPECT_FLOAT_EQ(rec.input[2].dB.raw(), 32);
    EXPECT_FLOAT_EQ(rec.level.raw(), 0.01f);
    // Rows 0 to 2 are the input bands and the output bands follow, so row 3 edits output[0].
    moveSlider(page.rows[3].freq, 4000);
    EXPECT_FLOAT_EQ(rec.output[0].freq.raw(), 4000);
    EXPECT_EQ(stage.refreshes, 2);
    moveSlider(page.levelSlider, 2.5f);
    EXPECT_FLOAT_EQ(rec.level.raw(), 2.5f);
    EXPECT_EQ(stage.refreshes, 3);

    // Binds the same page to a second record. The NaN level reads as 0.5, within range, and the
    // log must hold exactly one entry for it.
    SIGNALIO_SET bad = ioRecord();
    bad.level = NAN;
    vlxtest::LogRecorder log;
    page.setStruct(&bad, &stage);
    EXPECT_FLOAT_EQ(bad.level.raw(), 0.5f);
    EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was NAN"), 1);
}

// ---- feedback page

TEST(TweakFeedbackPage, SignAndMagnitude) {
    // The page splits the signed coefficient into a magnitude of at most 10 and an inverted box.
    // For -12 the slider shows 10 with the box ticked, and Done joins them to -10. Unlike the
    // other pages here, the clamped value reaches the field only then, not on binding.
    const struct {
        float stored;
        float shown;
        bool inverted;
        float afterDone;
    } cases[] = {{-0.8f, 0.8f, true, -0.8f}, {12, 10, false, 10}, {-12, 10, true, -10}, {NAN, 0.5f, false, 0.5f}};
    for (const auto& c : cases) {
        float32le coefficient;
        coefficient = c.stored;
        TweakModuleNFB page(nullptr, -1, "Feedback loop (NFB)");
        page.setStruct(&coefficient, nullptr);
        EXPECT_FLOAT_EQ(page.slider->getValue(), c.shown) << c.stored;
        EXPECT_EQ(page.inverted->GetValue(), c.inverted) << c.stored;
        // Binding writes nothing.
        EXPECT_TRUE(std::isnan(c.stored) ? std::isnan(coefficient.raw()) : coefficient.raw() == c.stored);
        click(&page, 10027);
        EXPECT_FLOAT_EQ(coefficient.raw(), c.afterDone) << c.stored;
    }
}

TEST(TweakFeedbackPage, EveryControlWritesTheSignedValue) {
    float32le coefficient;
    coefficient = 2.5f;
    TweakModuleNFB page(nullptr, -1, "Feedback loop (NFB)");
    page.setStruct(&coefficient, nullptr);
    tick(page.inverted, true);
    EXPECT_FLOAT_EQ(coefficient.raw(), -2.5f);
    tick(page.inverted, false);
    EXPECT_FLOAT_EQ(coefficient.raw(), 2.5f);
    tick(page.inverted, true);
    moveSlider(page.slider, 0);
    // This comparison also accepts -0.0f, which equals 0.0f, so the sign bit needs its own check.
    // The box is still ticked, the case in which negating a zero would set it.
    EXPECT_EQ(coefficient.raw(), 0.0f);
    EXPECT_FALSE(std::signbit(coefficient.raw()));  // 0 carries no sign
    saveWindowShot(&page, "tweak_nfb_page");
}

// ---- level page

TEST(TweakLevelPage, BindingClampsAndLeavesTheRunningGainAlone) {
    float32le level;
    level = 40.0f;
    // The sevens are sentinels: had binding computed a gain from the level, they would be
    // overwritten.
    float gain[2] = {7, 7}, inverse[2] = {7, 7};
    TweakModuleDB page(nullptr, -1, "Drive level");
    page.setStruct(&level, gain, inverse, 2);
    EXPECT_FLOAT_EQ(level.raw(), 32.0f);
    EXPECT_EQ(gain[0], 7.0f);
    level = NAN;
    vlxtest::LogRecorder log;
    page.setStruct(&level, gain, inverse, 2);
    EXPECT_FLOAT_EQ(level.raw(), 0.5f);
    EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was NAN"), 1);
    saveWindowShot(&page, "tweak_level_page");
}

TEST(TweakLevelPage, MovementsWriteGainAndInverseIntoEveryElement) {
    float32le level;
    level = 0.0f;
    float gain[3] = {}, inverse[3] = {};
    double gainD[3] = {}, inverseD[3] = {};
    TweakModuleDB page(nullptr, -1, "Drive level");
    page.setStruct(&level, gain, inverse, 3);
    moveSlider(page.m_pLevelSlider, -32);
    for (int i = 0; i < 3; ++i) {
        // The expected gains follow the page's own scale, not an exact 10^(dB/20): 6 dB gives
        // 2.0000274 here where the formula gives about 1.9953. The inverse is the reciprocal, 1 /
        // 0.024801338 = 40.3204.
        EXPECT_FLOAT_EQ(gain[i], 0.024801338f) << i;
        EXPECT_FLOAT_EQ(inverse[i], 40.320404f) << i;
    }
    EXPECT_FLOAT_EQ(level.raw(), -32);
    moveSlider(page.m_pLevelSlider, 0);
    EXPECT_EQ(gain[2], 1.0f);
    EXPECT_EQ(inverse[2], 1.0f);

    // Double targets, no inverse: only the gain is written, as double.
    page.setStruct(&level, gainD, static_cast<double*>(nullptr), 2);
    moveSlider(page.m_pLevelSlider, 6);
    // The gain is expected as a float widened to double. The plain double literal 2.0000274 would
    // differ from it by more than this comparison tolerates.
    EXPECT_DOUBLE_EQ(gainD[0], double(2.0000274f));
    EXPECT_DOUBLE_EQ(gainD[1], double(2.0000274f));
    // Element 2 lies beyond the count of 2, and `inverseD` was never handed to the page, so both
    // keep their zeros.
    EXPECT_EQ(gainD[2], 0.0);
    EXPECT_EQ(inverseD[0], 0.0);
    EXPECT_EQ(gain[0], 1.0f);  // the float targets are no longer bound

    // Count 0: only the field.
    page.setStruct(&level, gain, inverse, 0);
    // The float arrays are bound again, but with count 0, so gain[0] keeps the 1 left by the
    // earlier move to 0 dB.
    moveSlider(page.m_pLevelSlider, 12);
    EXPECT_FLOAT_EQ(level.raw(), 12);
    EXPECT_EQ(gain[0], 1.0f);
}

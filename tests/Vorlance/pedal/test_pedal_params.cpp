// Each pedal's parameters as a table: the id sent, the value, where the record
// keeps it, what it derives; aliases, NaN, values past the catalogue's range,
// unknown ids and the sanitised write-back at preparation. Both engines.
#include <cmath>
#include <functional>
#include <limits>

#include "tests/Vorlance/pedal/PedalTestSupport.h"

using namespace amptest;
using namespace pedaltest;
using namespace vlxmod;

namespace {

// Every pedal's table sends this once and expects 0.5 to be read back. Since NaN compares unequal
// even to itself, runTable checks the stored word with isnan and never by equality.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The divisor is 8.656, not the exact 20 / ln 10 = 8.6859, so 20 dB gives about 10.08 and not 10.
// The 1e-4 relative tolerance in expectDerived tells the two apart, so the expected gains must
// keep this constant.
double dbGain(double dB) { return std::exp(dB / 8.656); }

// One value sent: the id, the value, the record field that keeps it raw, what
// reading it back answers, and derived settings with their expected values.
template <typename M>
struct Derived {
    const char* what;
    // Reads the live module at the moment of the call, so the same entry serves right after a
    // value is sent and again after the module is prepared anew.
    std::function<double(M&)> get;
    double want;
};

// One row of a pedal's table. A row lists just the settings it wants checked, and a row for an
// unknown id leaves the list empty, because runTable stops before deriving anything there.
template <typename M>
struct Case {
    int id;
    float value;
    int offset;     // -1: no field is written (the id is not the module's)
    // Differs from the value sent only for NaN, which is answered as 0.5. A value past the range
    // comes back as sent: 40 reads 40, although the settings derived from it are held.
    float readBack;
    std::vector<Derived<M>> derived;
    // Set on the rows for ids 237 and 238 only; it skips the comparison of the stored word with
    // the value sent, while the read-back must still return the knob units.
    bool mapped = false;  // the record keeps the value mapped (the screamer's knob-unit Bass and Mid)
};

// The tolerance is absolute up to a magnitude of 1 and relative above it: a drive of 0.3 may be
// off by 0.0001, a corner of 8034.2 Hz by about 0.8 Hz.
template <typename M>
void expectDerived(M& m, const std::vector<Derived<M>>& derived, const std::string& where) {
    for (const Derived<M>& d : derived)
        EXPECT_NEAR(d.get(m), d.want, 1e-4 * std::max(1.0, std::fabs(d.want))) << d.what << ", " << where;
}

// Fresh, prepared module; the defaults' settings first, then each case on a new module.
template <template <typename, int> class Pedal, typename T, int k>
void runTable(const std::vector<Derived<Pedal<T, k>>>& defaults, const std::vector<Case<Pedal<T, k>>>& cases) {
    using M = Pedal<T, k>;
    const std::string engine = k ? "mix-down" : "real-time";
    {
        // The owner is declared before the module made from it, so it is destroyed after it. Keep
        // this order here and in the loop below.
        Owner<T, k> owner(48000);
        auto m = make<Pedal, T, k>(owner);
        m->prepare();
        expectDerived(*m, defaults, "defaults, " + engine);
    }
    // A new module for each row keeps one row's value out of the next: in the screamer, a drive
    // left at 10 would lower the output gain expected by the row for id 109.
    for (const Case<M>& c : cases) {
        const std::string where = "id " + std::to_string(c.id) + " = " + std::to_string(c.value) + ", " + engine;
        Owner<T, k> owner(48000);
        auto m = make<Pedal, T, k>(owner);
        m->prepare();
        // Taken after prepare(), so what preparation itself writes to the record does not count as
        // a change made by the parameter.
        const auto before = recordBytes(*m);
        const int answered = m->paramToCore(c.id, c.value);
        // An id the pedal does not know must answer 0 both ways, leave every record byte alone and
        // not touch the caller's variable, which is why that variable starts at -123, a value no
        // row expects.
        if (c.offset < 0) {
            EXPECT_EQ(answered, 0) << where;
            EXPECT_EQ(recordBytes(*m), before) << where;
            float untouched = -123;
            EXPECT_EQ(m->paramFromCore(c.id, untouched), 0) << where;
            EXPECT_EQ(untouched, -123) << where;
            continue;
        }
        EXPECT_EQ(answered, 1) << where;
        const auto after = recordBytes(*m);
        // Read as a 32-bit float in both engines, so the offset of a row must name a float field;
        // the integer field of the screamer is tested apart from the table.
        const float stored = f32(after, c.offset);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(stored)) << "the record keeps what was sent, " << where;
        } else if (!c.mapped) {
            EXPECT_FLOAT_EQ(stored, c.value) << where;
        }
        float got = -123;
        EXPECT_EQ(m->paramFromCore(c.id, got), 1) << where;
        EXPECT_NEAR(got, c.readBack, 1e-4 * std::max(1.0f, std::fabs(c.readBack))) << where;
        expectDerived(*m, c.derived, where);
        // Preparation writes the sanitised value back and derives the same settings.
        m->unprepare();
        // A second preparation has only the record to work from, so repeating the derived checks
        // proves that what was written back leads to the same settings as the value sent, also for
        // NaN and for values past the range.
        m->prepare();
        // Shows only that the NaN is gone, not which number replaced it; the derived settings
        // checked next pin that down.
        EXPECT_FALSE(std::isnan(f32(recordBytes(*m), c.offset))) << where;
        expectDerived(*m, c.derived, "after preparation, " + where);
    }
}

// Widens the corner to double, so one table serves the float and the double engine.
template <typename F>
double freqOf(const F& f) { return double(f.freq); }

// ---- ped_tkl01

template <typename T, int k>
void tkl01() {
    using M = ped_tkl01<T, k>;
    const int gain = offsetof(PRESET_PED_TKL01, gain), muffler = offsetof(PRESET_PED_TKL01, muffler);
    // Both filters share one corner, and the expected values lie on 8500 - 250 * gain: 3 gives
    // 7750, 10 gives 6000, NaN taken as 0.5 gives 8375, and -3 held at 0 gives 8500.
    auto corners = [](double hz) {
        return std::vector<Derived<M>>{{"drive low pass A", [](M& m) { return freqOf(m.driveLowPassA); }, hz},
                                       {"drive low pass B", [](M& m) { return freqOf(m.driveLowPassB); }, hz}};
    };
    // Takes both lists by value and returns the first one extended, so calls can be nested to
    // build a row from the shared groups.
    auto with = [](std::vector<Derived<M>> a, std::vector<Derived<M>> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Derived<M> coeff = {"gainCoeff", [](M& m) { return double(m.gainCoeff); }, 0};
    // Copies the entry above and fills in the wanted value, which is a tenth of the held gain: 10
    // gives 1.0, 0.5 gives 0.05, and 40 still gives 1.0.
    auto gainCoeff = [&](double v) { Derived<M> d = coeff; d.want = v; return d; };
    // The make-up is the reciprocal of the drive, so a drive of 0 would make it infinite. The
    // drive follows (muffler + 1) / 10 with a floor of 0.1: 9 gives 1.0, 0 gives 0.1, and -1 would
    // reach 0 without the floor.
    auto drive = [](double d) {
        return std::vector<Derived<M>>{{"mufflerDrive", [](M& m) { return double(m.mufflerDrive); }, d},
                                       {"mufflerMakeup", [](M& m) { return double(m.mufflerMakeup); }, 1 / d}};
    };
    // The level is offset by -20 dB, so 20 means unity gain. Id 154 moves four settings together:
    // the peak by 1.5 dB per unit, the peak's output by -1, the low shelf by 0.5 and the high
    // shelf by -0.25, so 2 gives 3, -2, 1 and -0.5. Ids 235 and 106 belong to ped_tkl03's table
    // and must be unknown here.
    runTable<ped_tkl01, T, k>(
        with(with(corners(7750), drive(0.3)),
             {gainCoeff(0.3),
              {"interstage", [](M& m) { return freqOf(m.interstageLowPass); }, 5000},
              {"levelGain", [](M& m) { return double(m.levelGain); }, dbGain(-20)},
              {"wetGain", [](M& m) { return double(m.wetGain); }, 1},
              {"dryGain", [](M& m) { return double(m.dryGain); }, 0},
              {"cool peak", [](M& m) { return double(m.coolPeak.dB); }, 0.75},
              {"cool peak output", [](M& m) { return double(m.coolPeak.gain); }, dbGain(-0.5)},
              {"cool shelf low", [](M& m) { return double(m.coolShelfLow.dB); }, 0.25},
              {"cool shelf high", [](M& m) { return double(m.coolShelfHigh.dB); }, -0.125},
              {"tone stack model", [](M& m) { return double(m.tonestack.record.model); }, 3},
              {"tone stack bass", [](M& m) { return double(m.tonestack.record.bass); }, 5}}),
        {
            {234, 10, gain, 10, with(corners(6000), {gainCoeff(1.0)})},
            {234, kNaN, gain, 0.5f, with(corners(8375), {gainCoeff(0.05)})},
            // Past 10 the working copy is held at 10: the corners never reach 0 Hz.
            {234, 40, gain, 40, with(corners(6000), {gainCoeff(1.0)})},
            {234, -3, gain, -3, with(corners(8500), {gainCoeff(0)})},
            {153, 9, muffler, 9, drive(1.0)},
            {153, 0, muffler, 0, drive(0.1)},
            // At -1 and below the drive is held at 0.1: the make-up stays finite.
            {153, -1, muffler, -1, drive(0.1)},
            {153, -7, muffler, -7, drive(0.1)},
            {236, 20, int(offsetof(PRESET_PED_TKL01, level)), 20, {{"levelGain", [](M& m) { return double(m.levelGain); }, 1}}},
            {241, 0, int(offsetof(PRESET_PED_TKL01, mix)), 0,
             {{"wetGain", [](M& m) { return double(m.wetGain); }, 0}, {"dryGain", [](M& m) { return double(m.dryGain); }, 1}}},
            {154, 2, int(offsetof(PRESET_PED_TKL01, cool)), 2,
             {{"cool peak", [](M& m) { return double(m.coolPeak.dB); }, 3},
              {"cool peak output", [](M& m) { return double(m.coolPeak.gain); }, dbGain(-2)},
              {"cool shelf low", [](M& m) { return double(m.coolShelfLow.dB); }, 1},
              {"cool shelf high", [](M& m) { return double(m.coolShelfHigh.dB); }, -0.5}}},
            {237, 7, int(offsetof(PRESET_PED_TKL01, tonestackSet.bass)), 7,
             {{"bass", [](M& m) { return double(m.tonestack.record.bass); }, 7}}},
            {238, 2, int(offsetof(PRESET_PED_TKL01, tonestackSet.mid)), 2,
             {{"mid", [](M& m) { return double(m.tonestack.record.mid); }, 2}}},
            {239, 9, int(offsetof(PRESET_PED_TKL01, tonestackSet.treble)), 9,
             {{"treble", [](M& m) { return double(m.tonestack.record.treble); }, 9}}},
            {235, 1, -1, 0, {}},
            {106, 1, -1, 0, {}},
        });
}

// float with 0 is the real-time engine and double with 1 the mix-down engine; both run the same
// table, so their settings must agree within the tolerance.
TEST(PedalParams, TubeOverdrive) {
    tkl01<float, 0>();
    tkl01<double, 1>();
}

// ---- ped_tkl03

template <typename T, int k>
void tkl03() {
    using M = ped_tkl03<T, k>;
    const int gain = offsetof(PRESET_PED_TKL03, gain), turbo = offsetof(PRESET_PED_TKL03, turbo);
    const int tone = offsetof(PRESET_PED_TKL03, tone), sag = offsetof(PRESET_PED_TKL03, sag);
    // Every expected level fits level - gain - turbo / 2 - 8 dB. The defaults give 0 - 3 - 0 - 8 =
    // -11, gain 10 gives -18, turbo 10 gives -16, and a NaN level taken as 0.5 gives -10.5.
    auto level = [](double dB) { return Derived<M>{"levelGain", [](M& m) { return double(m.levelGain); }, dbGain(dB)}; };
    // One gain value moves all eight settings. The two tabled points, 3 and 10, fit 80 + 70 * gain
    // for the input corner, 0.66 of that for the shelf, 6 - 0.4 * gain for its dB and 2000 - 100 *
    // gain for both low passes: gain 3 gives 290, 191.4, 4.8 and 1700.
    auto gainSettings = [&](double in, double shelfHz, double shelfDb, double lp, double t1, double t2, double lvl) {
        return std::vector<Derived<M>>{
            {"input high pass", [](M& m) { return freqOf(m.inputHighPass); }, in},
            {"low shelf", [](M& m) { return freqOf(m.lowShelf); }, shelfHz},
            {"low shelf gain", [](M& m) { return double(m.lowShelf.dB); }, shelfDb},
            {"stage 2 low pass", [](M& m) { return freqOf(m.stage2LowPass); }, lp},
            {"stage 3 low pass", [](M& m) { return freqOf(m.stage3LowPass); }, lp},
            {"input split", [](M& m) { return double(m.inputSplit.level); }, t1},
            {"drive split", [](M& m) { return double(m.driveSplit.level); }, t2},
            level(lvl)};
    };
    std::vector<Derived<M>> defaults = gainSettings(290, 191.4, 4.8, 1700, std::pow(0.01, 0.6), 0.1, -11);
    // These belong to the controls other than gain. Tone rests at its middle, 5: the corner
    // follows 2000 - 100 * tone and the gain 2 * tone - 10 dB, so 5 gives 1500 Hz and a flat
    // shelf, while the ends give 2000 Hz at -10 dB and 1000 Hz at 10 dB.
    for (const Derived<M>& d : std::vector<Derived<M>>{
             {"turbo peak", [](M& m) { return double(m.turboPeak.dB); }, 8},
             {"tone shelf", [](M& m) { return freqOf(m.toneShelf); }, 1500},
             {"tone shelf gain", [](M& m) { return double(m.toneShelf.dB); }, 0},
             {"turboGain", [](M& m) { return double(m.turboGain); }, 1},
             {"sagDrive", [](M& m) { return double(m.sagDrive); }, 0},
             {"sagMakeup", [](M& m) { return double(m.sagMakeup); }, 1},
             {"wetGain", [](M& m) { return double(m.wetGain); }, 1},
             {"dryGain", [](M& m) { return double(m.dryGain); }, 0}})
        defaults.push_back(d);
    // Shared by the rows for ids 234 and 106, so the alias has to move every setting the main id
    // moves and not just the stored word.
    const auto gain10 = gainSettings(780, 514.8, 2, 1000, 0.1, 1, -18);
    // Five fields answer to two ids each: 234 and 106, 235 and 107, 240 and 3, 236 and 28, 241 and
    // 141. The rows of a pair name the same offset, so a value sent under either id must land in
    // the same word. Turbo also costs level: at 10 it adds 20 dB of turboGain and takes 5 dB off
    // the output.
    runTable<ped_tkl03, T, k>(
        defaults,
        {
            {234, 10, gain, 10, gain10},
            {106, 10, gain, 10, gain10},
            {235, 10, turbo, 10,
             {{"turbo peak", [](M& m) { return double(m.turboPeak.dB); }, -2},
              {"turboGain", [](M& m) { return double(m.turboGain); }, dbGain(20)},
              level(-16)}},
            {107, 10, turbo, 10, {level(-16)}},
            {154, 10, sag, 10,
             {{"sagDrive", [](M& m) { return double(m.sagDrive); }, 25},
              {"sagMakeup", [](M& m) { return double(m.sagMakeup); }, dbGain(6.7)}}},
            {240, 0, tone, 0,
             {{"tone shelf", [](M& m) { return freqOf(m.toneShelf); }, 2000},
              {"tone shelf gain", [](M& m) { return double(m.toneShelf.dB); }, -10}}},
            {3, 10, tone, 10,
             {{"tone shelf", [](M& m) { return freqOf(m.toneShelf); }, 1000},
              {"tone shelf gain", [](M& m) { return double(m.toneShelf.dB); }, 10}}},
            {236, 6, int(offsetof(PRESET_PED_TKL03, level)), 6, {level(-5)}},
            {28, kNaN, int(offsetof(PRESET_PED_TKL03, level)), 0.5f, {level(-10.5)}},
            {141, 25, int(offsetof(PRESET_PED_TKL03, mix)), 25,
             {{"wetGain", [](M& m) { return double(m.wetGain); }, 0.25}, {"dryGain", [](M& m) { return double(m.dryGain); }, 0.75}}},
            {241, 0, int(offsetof(PRESET_PED_TKL03, mix)), 0, {{"dryGain", [](M& m) { return double(m.dryGain); }, 1}}},
            {237, 1, -1, 0, {}},
        });
}

TEST(PedalParams, DiodeDistortion) {
    tkl03<float, 0>();
    tkl03<double, 1>();
}

// ---- ped_tkl04

template <typename T, int k>
void tkl04() {
    using M = ped_tkl04<T, k>;
    // The expected level is level + 4 - (pre + post) / 2 dB. With both gains at 3 that is 1; a
    // pre-gain of 5 makes the mean 4 and the level 0; a post-gain of 1 makes the mean 2 and the
    // level 2.
    auto level = [](double dB) { return Derived<M>{"levelGain", [](M& m) { return double(m.levelGain); }, dbGain(dB)}; };
    // Both drives are a tenth of their gain. The differentiator row divides the module's own
    // sample rate out again, so it expects 1 at whatever rate the module runs. The offsets are
    // plain numbers here, so a change of the record's field order means editing these rows too.
    runTable<ped_tkl04, T, k>(
        {level(1),
         {"preDrive", [](M& m) { return double(m.preDrive); }, 0.3},
         {"postDrive", [](M& m) { return double(m.postDrive); }, 0.3},
         {"feedback", [](M& m) { return double(m.feedbackAmount); }, -0.5},
         {"wetGain", [](M& m) { return double(m.wetGain); }, 1},
         {"dryGain", [](M& m) { return double(m.dryGain); }, 0},
         {"input high pass", [](M& m) { return freqOf(m.inputHighPass); }, 72},
         {"output low pass", [](M& m) { return freqOf(m.outputLowPass); }, 2300},
         {"differentiator scale", [](M& m) { return double(m.diffint.rateUp) * 44100.0 / m.getSampleRate(); }, 1}},
        {
            // The level follows the gains' mean the other way: 2 more gain, 1 dB less.
            {234, 5, 0, 5, {level(0), {"preDrive", [](M& m) { return double(m.preDrive); }, 0.5}}},
            {235, 1, 4, 1, {level(2), {"postDrive", [](M& m) { return double(m.postDrive); }, 0.1}}},
            {236, -6, 12, -6, {level(-5)}},
            {241, 0, 8, 0, {{"dryGain", [](M& m) { return double(m.dryGain); }, 1}}},
            {233, 0, 16, 0, {{"feedback", [](M& m) { return double(m.feedbackAmount); }, 0}}},
            {233, kNaN, 16, 0.5f, {{"feedback", [](M& m) { return double(m.feedbackAmount); }, 0.5}}},
            // Past the control's range the loop gain is held to 1; the record keeps the value.
            {233, -40, 16, -40, {{"feedback", [](M& m) { return double(m.feedbackAmount); }, -1}}},
            {233, 3, 16, 3, {{"feedback", [](M& m) { return double(m.feedbackAmount); }, 1}}},
            {237, 1, -1, 0, {}},
            {238, 1, -1, 0, {}},
            {239, 1, -1, 0, {}},
            {240, 1, -1, 0, {}},
        });
}

TEST(PedalParams, FeedbackDistortion) {
    tkl04<float, 0>();
    tkl04<double, 1>();
}

// ---- ped_guvnor

template <typename T, int k>
void guvnor() {
    using M = ped_guvnor<T, k>;
    const int gain = offsetof(PRESET_PED_GUVNOR, gain), level = offsetof(PRESET_PED_GUVNOR, level);
    // The drive is 6.4 * gain and is not held: -1 gives -6.4. The corners are held at the bottom,
    // so -1 gives the 1300 and 150 Hz of gain 0. They rise by 60 and 10 Hz per unit at first (3
    // gives 1480 and 180), then faster: 7.5 gives 2150 Hz, not the 1750 of that line.
    auto track = [](double drive, double lp, double hp) {
        return std::vector<Derived<M>>{{"drive", [](M& m) { return double(m.drive); }, drive},
                                       {"track low pass", [](M& m) { return freqOf(m.trackLowPass); }, lp},
                                       {"track high pass", [](M& m) { return freqOf(m.trackHighPass); }, hp}};
    };
    // Takes a plain factor, not dB as the helpers of the same kind do elsewhere. The level is
    // offset by -19 dB, so -32 means -51 dB or 0.00276, and 32 means 13 dB or 4.490.
    auto lvl = [](double v) { return Derived<M>{"levelGain", [](M& m) { return double(m.levelGain); }, v}; };
    std::vector<Derived<M>> defaults = track(19.2, 1480, 180);
    defaults.push_back(lvl(dbGain(-19)));
    defaults.push_back({"wetGain", [](M& m) { return double(m.wetGain); }, 1});
    defaults.push_back({"tone stack model", [](M& m) { return double(m.tonestack.record.model); }, 2});
    defaults.push_back({"dc blocker", [](M& m) { return freqOf(m.dcBlocker); }, 15});
    // An id's meaning depends on the pedal: 3 is the treble here but the tone in ped_tkl03, and
    // 240, that pedal's main tone id, must be refused here.
    runTable<ped_guvnor, T, k>(
        defaults,
        {
            {234, 7.5f, gain, 7.5f, track(48, 2150, 340)},
            {149, 7.5f, gain, 7.5f, track(48, 2150, 340)},
            {234, 12, gain, 12, track(76.8, 3500, 570)},
            {234, -1, gain, -1, track(-6.4, 1300, 150)},
            {234, kNaN, gain, 0.5f, track(3.2, 1330, 155)},
            {236, -32, level, -32, {lvl(0.00276)}},
            {28, 32, level, 32, {lvl(4.490)}},
            {1, 3, int(offsetof(PRESET_PED_GUVNOR, tonestackSet.bass)), 3,
             {{"bass", [](M& m) { return double(m.tonestack.record.bass); }, 3}}},
            {238, 8, int(offsetof(PRESET_PED_GUVNOR, tonestackSet.mid)), 8,
             {{"mid", [](M& m) { return double(m.tonestack.record.mid); }, 8}}},
            {3, 1, int(offsetof(PRESET_PED_GUVNOR, tonestackSet.treble)), 1,
             {{"treble", [](M& m) { return double(m.tonestack.record.treble); }, 1}}},
            {141, 0, int(offsetof(PRESET_PED_GUVNOR, mix)), 0, {{"dryGain", [](M& m) { return double(m.dryGain); }, 1}}},
            {240, 1, -1, 0, {}},
        });
}

TEST(PedalParams, Overdrive) {
    guvnor<float, 0>();
    guvnor<double, 1>();
}

// ---- ped_screamer

template <typename T, int k>
void screamer() {
    using M = ped_screamer<T, k>;
    const int bass = offsetof(PRESET_PED_SCREAMER, bassDb), mid = offsetof(PRESET_PED_SCREAMER, midDb);
    // The expected corners are rounded, so the getter does its own coarse check: within the
    // tolerance it returns the wanted number, which then passes expectDerived; otherwise it
    // returns the real one, so the failure shows it. With 699 and a tolerance of 2, 700.5 passes
    // and 702 is reported. The numbers are captured by value because the getters outlive this
    // call.
    auto shelf = [](double hz, double dB, double tol) {
        return std::vector<Derived<M>>{
            {"tone shelf (coarse)", [hz, tol](M& m) { return std::fabs(freqOf(m.toneShelf) - hz) < tol ? hz : freqOf(m.toneShelf); }, hz},
            {"tone shelf gain (coarse)", [dB](M& m) { return std::fabs(double(m.toneShelf.dB) - dB) < 0.05 ? dB : double(m.toneShelf.dB); }, dB}};
    };
    // The output follows level - 16 - drive / 4 dB: drive 2 gives -16.5, drive 10 gives -18.5, and
    // level 4 with drive 2 gives -12.5.
    auto out = [](double dB) { return Derived<M>{"outputGain", [](M& m) { return double(m.outputGain); }, dbGain(dB)}; };
    std::vector<Derived<M>> defaults = shelf(36, 0, 0.01);
    for (const Derived<M>& d : std::vector<Derived<M>>{
             {"inputGain", [](M& m) { return double(m.inputGain); }, 30},
             out(-16.5),
             {"bass shelf", [](M& m) { return double(m.bassShelf.dB); }, 0},
             {"mid peak", [](M& m) { return double(m.midPeak.dB); }, 0},
             {"wetGain", [](M& m) { return double(m.wetGain); }, 1},
             {"knee", [](M& m) { return double(m.diode.kneeValue); }, 0.48}})
        defaults.push_back(d);
    // The input gain is 10 + 10 * drive. Tone is symmetrical about 5, where the shelf is flat at
    // 36 Hz; both ends reach 3200 Hz, with -14 dB at 0 and 14 dB at 10. Bass and Mid turn knob
    // units into dB as 1.6 * (knob - 5), so 7 gives 3.2 dB and 0 gives -8 dB.
    runTable<ped_screamer, T, k>(
        defaults,
        {
            {234, 10, 0, 10, {{"inputGain", [](M& m) { return double(m.inputGain); }, 110}, out(-18.5)}},
            {51, 10, 0, 10, {out(-18.5)}},
            {109, 4, 8, 4, {out(-12.5)}},
            {240, 0, 4, 0, shelf(3200, -14, 0.5)},
            {52, 1, 4, 1, shelf(2393, -11.1, 2)},
            {240, 2.5f, 4, 2.5f, shelf(699, -5.0, 2)},
            {240, 10, 4, 10, shelf(3200, 14, 0.5)},
            {240, kNaN, 4, 0.5f, shelf(2819, -12.6, 3)},
            // Bass and Mid: knob units under the pedal ids, dB under the others.
            {237, 7, bass, 7, {{"bass shelf", [](M& m) { return double(m.bassShelf.dB); }, 3.2}}, true},
            {12, -20, bass, -20, {{"bass shelf", [](M& m) { return double(m.bassShelf.dB); }, -20}}},
            {238, 0, mid, 0, {{"mid peak", [](M& m) { return double(m.midPeak.dB); }, -8}}, true},
            {16, 8, mid, 8, {{"mid peak", [](M& m) { return double(m.midPeak.dB); }, 8}}},
            {141, 0, 16, 0, {{"dryGain", [](M& m) { return double(m.dryGain); }, 1}}},
            {239, 1, -1, 0, {}},
        });

    // Knob units and dB read each other; Germanium rebuilds the clipper at once.
    Owner<T, k> owner(48000);
    auto m = make<ped_screamer, T, k>(owner);
    m->prepare();
    float f = 0;
    // Both ids share one stored dB value. Knob 7 reads as 3.2 dB under id 12, and -20 dB reads as
    // -20 / 1.6 + 5 = -7.5 under id 237, beyond the knob's travel and not held.
    m->paramToCore(237, 7.0f);
    m->paramFromCore(12, f);
    EXPECT_NEAR(f, 3.2f, 1e-5);
    m->paramToCore(12, -20.0f);
    m->paramFromCore(237, f);
    EXPECT_NEAR(f, -7.5f, 1e-5);
    // Sampled before the switch and compared at the same input afterwards, with no preparation in
    // between, so the table must have been rebuilt by paramToCore itself.
    const T before = m->diode.table.lookupUpValue(T(0.3), 0);
    EXPECT_EQ(m->paramToCore(60, true), 1);
    bool on = false;
    EXPECT_EQ(m->paramFromCore(60, on), 1);
    EXPECT_TRUE(on);
    // The switch is stored as the integer 2006 and not as 1, yet it reads back as a plain true.
    EXPECT_EQ(i32(recordBytes(*m), 12), 2006);
    EXPECT_FLOAT_EQ(m->diode.kneeValue, 0.07f);
    EXPECT_LT(m->diode.table.lookupUpValue(T(0.3), 0), before) << "the lower knee bends sooner";
}

TEST(PedalParams, DiodeOverdrive) {
    screamer<float, 0>();
    screamer<double, 1>();
}

// ---- treblebooster

template <typename T, int k>
void booster() {
    using M = treblebooster<T, k>;
    // Id 154 moves the corner (300 + 40 * value), both shelves (-0.75 * value) and the boost
    // (value - 5 dB), while id 149 adds 21 + 2 * value dB. With both at 5 that is 500 Hz, 31 dB
    // and -3.75 dB; id 154 at 0 gives 300 Hz, 26 dB and 0 dB.
    auto settings = [](double hp, double boostDb, double shelfDb) {
        return std::vector<Derived<M>>{{"boost high pass", [](M& m) { return freqOf(m.boostHighPass); }, hp},
                                       {"boost", [](M& m) { return double(m.boostHighPass.gain); }, dbGain(boostDb)},
                                       {"shelf 1", [](M& m) { return double(m.coolShelf1.dB); }, shelfDb},
                                       {"shelf 2", [](M& m) { return double(m.coolShelf2.dB); }, shelfDb}};
    };
    // The corner falls exponentially, as 400 * exp(0.3 * (10 - value)): 10 gives 400 Hz, 0 gives
    // 8034.2 Hz, and the default 5 gives their geometric mean, 1792.7 Hz.
    auto noise = [](double hz) {
        return std::vector<Derived<M>>{{"noise low pass", [](M& m) { return freqOf(m.noiseLowPass); }, hz}};
    };
    std::vector<Derived<M>> defaults = settings(500, 31, -3.75);
    defaults.push_back(noise(1792.7)[0]);
    defaults.push_back({"shelf Q", [](M& m) { return double(m.coolShelf1.Q); }, 0.7});
    runTable<treblebooster, T, k>(defaults, {
                                                {154, 0, 4, 0, settings(300, 26, 0)},
                                                {154, 10, 4, 10, settings(700, 36, -7.5)},
                                                {149, 0, 0, 0, settings(500, 21, -3.75)},
                                                {149, kNaN, 0, 0.5f, settings(500, 22, -3.75)},
                                                {205, 10, 8, 10, noise(400)},
                                                {205, 0, 8, 0, noise(8034.2)},
                                                {234, 1, -1, 0, {}},
                                            });
}

TEST(PedalParams, TrebleBooster) {
    booster<float, 0>();
    booster<double, 1>();
}

}  // namespace

// Tone stack: the model table, magnitude and phase responses of the models against
// their section formulas (first-order RC sections of the filter primitives), the
// voicing switch and load, unknown ids, and records that the pots make unusable.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestUtil.h"
#include "circuits/qwxTonestackModels.h"
#include "circuits/qwxcTonestack.h"

using namespace circuittest;

namespace {

// Rate for the reference filters and most stacks here; the two must agree, because lowPass1 and
// highPass1 take it to compute their response.
constexpr double kFs = 44100.0;

// Pots are dial positions, 0 to 10, not fractions. The empty braces zero the fields not assigned
// below, so two records made from the same arguments hold the same values.
TONESTACK_SET makeRecord(int model, float bass, float mid, float treble) {
    TONESTACK_SET r{};
    r.bass = bass;
    r.mid = mid;
    r.treble = treble;
    r.extra = 5.0f;
    r.model = model;
    return r;
}

// Reference network, computed in double from the component values.
struct Section {
    double hpFc;  // 0: none
    double lpFc;  // 0: none
    // Linear factor, not decibels. It counts only when sections are summed; the band split takes
    // its levels from the weights instead.
    double gain;
};
// What reference() returns and referenceResponse() evaluates: either parallel sections added
// together, or a band split in which each section works on what the earlier ones left.
struct Network {
    std::vector<Section> sections;
    // Applied to each section of a parallel sum; the band split does not use it.
    double makeupDb = 0;
    bool cascade = false;
    // One more weight than the four split sections need: the fifth belongs to the remainder after
    // the last of them.
    double weights[5] = {1, 1, 1, 1, 1};
};

// Corner frequency 1 / (2 pi R C): 1 megohm with 22 nF gives 7.234 Hz. The floors keep a pot at
// zero from dividing by 0. Model 1 with bass 0 has logB(0) = 0, so its corner lands near 1.6e18 Hz
// instead of at infinity.
double rc(double R, double C) { return 1.0 / (2.0 * kPi * std::max(R, 1e-12) * std::max(C, 1e-12)); }
// Two resistors in parallel: 220k with 500k gives about 152.8k. If either is zero or negative the
// result is 1 ohm, which keeps a later corner or divider finite.
double par(double a, double b) { return (a > 0 && b > 0) ? 1.0 / (1.0 / a + 1.0 / b) : 1.0; }
// Log pot law with 0 at x = 0 and 1 at x = 1; the middle gives about 0.301. The inner logarithm's
// argument reaches 0 at x = 1.2, so a dial beyond 12 has no real value.
double logA(double x) { return 1.0 - std::log(1.0 + 5.0 * (1.0 - x)) / std::log(6.0); }
// Much steeper than logA: the middle of the travel gives about 0.100. Its domain ends at x =
// 1.001, barely past the end of the dial.
double logB(double x) { return 1.0 - std::log(1.0 + 1000.0 * (1.0 - x)) / std::log(1001.0); }
// Exponential law: b squared at x = 0, b at the middle and 1 at the top. With b = 0.3 that is
// 0.09, 0.3 and 1, so it never reaches zero. Positions outside 0..1 are clamped, unlike in logA
// and logB.
double taper(double x, double b) { return std::pow(b, 2.0 * (1.0 - std::min(1.0, std::max(0.0, x)))); }
// Decibels to a linear factor: -3 gives 0.7071. The divisor 8.656 appears again where the tests
// turn gain ratios back into decibels, so a change here must be made there too.
double dB(double x) { return std::exp(x / 8.656); }

struct Pt {
    double x, y;
};
// Linear interpolation over pairs with descending or ascending x, ends held.
double interp(const std::vector<Pt>& t, double x) {
    // Direction is read from the two ends, so the table must be non-empty and strictly ordered;
    // equal neighbouring x values could divide by 0 in the slope.
    const bool down = t.front().x > t.back().x;
    auto before = [down](double a, double b) { return down ? a >= b : a <= b; };
    if (before(x, t.front().x)) return t.front().y;
    if (before(t.back().x, x)) return t.back().y;
    for (size_t i = 1; i < t.size(); ++i) {
        // The first point at or past x closes the segment. In {150, 8300}, {100, 7350} an x of 125
        // gives s = 0.5 and a result of 7825.
        if (before(x, t[i].x)) {
            const double s = (x - t[i - 1].x) / (t[i].x - t[i - 1].x);
            return t[i - 1].y + s * (t[i].y - t[i - 1].y);
        }
    }
    // An ordinary x has returned by now; only a NaN, which fails each comparison, gets this far.
    return t.back().y;
}

// Appends three sections in the order treble, bass, middle, the order in which the tests index
// pairSets. B, M and T arrive already tapered where the model calls for it, and the make-up level
// is left to the caller.
void marshall(Network& n, double R4, double R1, double R2, double R3, double C1, double C2, double C3, double RL,
              double B, double M, double T) {
    n.sections.push_back({rc(par(RL, R1), C1), 0, T});
    // Load correction in decibels: none from 500k upward, negative below. A 220k load gives
    // -280000 x 4 / 350000 = -3.2 dB. It scales the bass and middle sections, while treble feels
    // the load only through its corner.
    const double L = RL > 500000 ? 0.0 : (RL - 500000) * 4.0 / 350000.0;
    // The bass control acts twice, on the corner and on the gain. Treble also pulls this section
    // down, by 3 dB over its full travel.
    n.sections.push_back({rc(R2 * B, C2), rc(R4, C3), dB(-3 * T) * B * dB(L)});
    // Divider formed by the middle pot against R4: R3 = 22k at half travel over 56k gives 11 / 67
    // = 0.164, and M = 0 removes the section.
    n.sections.push_back({rc(R4, C3), 0, dB(L) * R3 * M / (R3 * M + R4)});
}

// Here b, m and t are fractions 0..1, so the caller divides the dials by 10. Voicing and load
// reach only the models that read them; for the others these arguments have no effect.
Network reference(int model, double b, double m, double t, bool voicing, double load) {
    Network n;
    switch (model) {
        case 9:
            n.sections = {{rc(1e6, 2.2e-8), 0, 1}};
            break;
        case 0:  // British family, Ct 470 pF, Cx 22 nF, Rs 33k, D 58k
            n.sections = {{rc(220000, 4.7e-10), 0, t},
                          {rc(1e6 * logB(b) + 25000 - 25000 * m, 2.2e-8), rc(33000, 2.2e-8), 1},
                          {rc(33000, 2.2e-8), 0, 25000 * m / 58000}};
            n.makeupDb = -5;
            break;
        // Same form as model 0 with other parts. The divider's 72000 is again the full middle pot
        // plus the series resistor, 25k + 47k, as 58000 is 25k + 33k there.
        case 6:
            n.sections = {{rc(220000, 6.8e-10), 0, t},
                          {rc(1e6 * logB(b) + 25000 - 25000 * m, 2e-8), rc(47000, 2e-8), 1},
                          {rc(47000, 2e-8), 0, 25000 * m / 72000}};
            n.makeupDb = -5;
            break;
        case 1: {  // Tweed guitar
            // The middle pot is a linear 10k and forms a divider with 100k, so full travel yields
            // only 10 / 110 = 0.091.
            const double Rm = 10000 * m;
            n.sections = {{rc(250000, 2.5e-10), 0, logA(t)},
                          {rc(250000 * logB(b), 1e-7), rc(100000, 4.7e-8), 1},
                          {rc(100000, 4.7e-8), 0, Rm / (Rm + 100000)}};
            n.makeupDb = -1;
            break;
        }
        case 7: {  // Tweed bass: the switch alone changes the middle path
            // The switch doubles the capacitor, which halves the corner from 33.9 to 16.9 Hz, and
            // drops the divider from 0.076 to 0.020. The middle pot is not read.
            const double Rm = voicing ? 2000 : 8200, Cm = voicing ? 9.4e-8 : 4.7e-8;
            n.sections = {{rc(250000, 5e-10), 0, logA(t)},
                          {rc(250000 * logB(b), 1e-7), rc(100000, Cm), 1},
                          {rc(100000, Cm), 0, Rm / (Rm + 100000)}};
            n.makeupDb = -1;
            break;
        }
        case 8: {  // Fox
            // Ra and Rt are the parts of the 1 megohm tracks in use, and u is the rest of the bass
            // track in parallel with 10k. The middle pot is not read. Rt also sits in the divider
            // of the bass section, so treble changes the bass level.
            const double Ra = 1e6 * logA(b), Rt = 1e6 * logA(t), u = par(1e6 - Ra, 10000);
            n.sections = {{rc((1e6 - Rt) + par(Rt, 600000), 4.7e-11), 0, logA(t) * 0.64102566},
                          {rc(156000, 4.4e-8), 0, 600000 / (600000 + Rt) * 0.060240965},
                          {rc(156000 + u, 2.2e-8), rc(par(par(156000, 600000), 1e6 - u), 2.2e-8),
                           Ra / (Ra + 156000) * 600000 / (600000 + u + Rt)}};
            break;
        }
        case 2: {  // Sher'ff, from corner frequencies
            const std::vector<Pt> bassDb = {{1, -11.5}, {0.7, -14}, {0.5, -17.4}, {0.2, -22.4}, {0.1, -26.2}, {0, -31.2}};
            const std::vector<Pt> midHP = {{0, 380}, {0.1, 340}, {0.2, 330}, {0.3, 320}, {0.4, 300}, {0.7, 270}, {1, 260}};
            const std::vector<Pt> midLP = {{0, 1600}, {0.1, 1500}, {0.2, 1400}, {0.3, 1300},
                                           {0.4, 1200}, {0.7, 1100}, {1, 980}};
            const std::vector<Pt> midDb = {{0, -50}, {0.1, -35.7}, {0.2, -25.2}, {0.3, -23.6},
                                           {0.4, -21.6}, {0.7, -19.3}, {1, -13.8}};
            const std::vector<Pt> trebleDb = {{0, -50}, {1, -20}};
            // Bass and middle look up their tables at the log-tapered position, treble at the
            // linear one. A middle dial of 5 therefore reads at about 0.301, close to the 0.3 row.
            const double A = logA(b), M = logA(m);
            // The first section has no high pass and the third no low pass, marked by 0. The
            // fourth is a fixed band at 2300 Hz that none of the pots moves.
            n.sections = {{0, 350, dB(interp(bassDb, A))},
                          {interp(midHP, M), 0.2 * interp(midLP, M), dB(interp(midDb, M) + 12)},
                          {5000, 0, dB(interp(trebleDb, t))},
                          {2300, 2300, dB(-30)}};
            n.makeupDb = 6;
            break;
        }
        case 4:
            // A 1 megohm load lies above the 500k threshold, so the load correction is 0 dB; only
            // the bass pot is tapered.
            marshall(n, 56000, 220000, 1e6, 22000, 2.2e-10, 2.2e-8, 2.2e-8, 1e6, taper(b, 0.3), m, t);
            n.makeupDb = -3;
            break;
        case 12:
            // The switch changes two things at once: the treble capacitor, and the load, where
            // 220k comes in parallel with 500k. The second brings the correction to about -3.97
            // dB.
            marshall(n, 68000, 250000, 1e6, 25000, voicing ? 4.6999997e-8 : 2.7e-10, 2.2e-8, 2.2e-8,
                     voicing ? par(220000, 500000) : 500000, taper(b, 0.3), m, t);
            n.makeupDb = -2.6;
            break;
        case 17:
            marshall(n, 100000, 250000, 250000, 10000, 2.7e-10, 1e-7, 2.2e-8, 1500000, taper(b, 0.3), taper(m, 0.3),
                     taper(t, 0.2));
            n.makeupDb = -3.7;
            break;
        case 19:
            // An override above zero replaces the built-in 500k. At 220k, the value in the case
            // table, bass and middle fall by 3.2 dB and the treble corner rises.
            marshall(n, 56000, 250000, 1e6, 25000, 2.7e-10, 2.2e-8, 2.2e-8, load > 0 ? load : 500000, taper(b, 0.3),
                     taper(m, 0.3), taper(t, 0.3));
            break;
        case 22: {  // Karvex clean
            // Half the middle track counts, so dial 5 gives 12.5k. That value sets both the extra
            // low pass of the last section, about 849 Hz, and its divider, 12.5 / 80.5.
            const double B = taper(b, 0.1), Rm = 50000 * m * 0.5;
            n.sections = {{rc(250000, 2.7e-10), 0, t},
                          {rc(250000 * B, 1e-7), rc(68000, 4.7e-8 * 0.5), dB(-3 * t) * B},
                          {rc(68000, 4.7e-8 * 0.5), rc(Rm, 1.5e-8), Rm / (68000 + Rm)}};
            n.makeupDb = -2.9;
            break;
        }
        case 16: {  // Zov crunch, band split
            // One level curve for each of the five bands, over a control scale that runs down from
            // 250; the corner curves below cover only the four bands that have a filter.
            const std::vector<std::vector<Pt>> db = {
                {{250, 10}, {200, -0.5}, {150, -6.1}, {100, -10.6}, {50, -16}, {25, -20.5}, {5, -28}},
                {{250, 12.5}, {200, 1.36}, {150, -4.3}, {100, -9}, {50, -14.7}, {25, -19.4}, {5, -27}},
                {{250, 1.1}, {200, -7.2}, {150, -12}, {100, -16}, {50, -21}, {25, -25}, {5, -35}},
                {{250, -0.2}, {200, -9}, {150, -14}, {100, -18}, {50, -22}, {25, -26}, {5, -35}},
                {{250, 16}, {200, 7}, {150, 0.5}, {100, -5.5}, {50, -13}, {25, -20}, {5, -35}}};
            const std::vector<std::vector<Pt>> fr = {
                {{250, 20000}, {200, 11000}, {150, 8300}, {100, 7350}, {50, 7000}},
                {{250, 17500}, {200, 7000}, {150, 5000}, {100, 4300}, {50, 3886}, {25, 3750}, {5, 3600}},
                {{250, 655}, {200, 480}, {150, 420}, {100, 390}, {50, 370}},
                {{250, 610}, {200, 425}, {150, 375}, {100, 355}, {50, 350}}};
            // The taper is applied from the far end: dial 0 gives 0, dial 5 gives 175 and dial 10
            // gives 227.5, so the rows at 250 are only approached.
            const double xT = 250 * (1 - taper(1 - t, 0.3)), xM = 250 * (1 - taper(1 - m, 0.3)),
                         xB = 250 * (1 - taper(1 - b, 0.3));
            // Treble drives the first two bands, middle the next two and bass the remainder.
            const double at[5] = {xT, xT, xM, xM, xB};
            // Levels are relative to the row at 250. Bass at 175 reads 3.75 dB, less 16 makes
            // -12.25 dB, a weight of about 0.243.
            for (int i = 0; i < 5; ++i) n.weights[i] = dB(interp(db[size_t(i)], at[i]) - interp(db[size_t(i)], 250));
            for (int i = 0; i < 4; ++i) n.sections.push_back({interp(fr[size_t(i)], at[i]), 0, 1});
            n.cascade = true;
            break;
        }
        // An id without a case yields no sections, so its expected response is zero.
        default:
            break;
    }
    return n;
}

cplx referenceResponse(const Network& n, double f) {
    const double G = dB(n.makeupDb);
    // Response of a low pass and high pass in series at f; a corner of 0 leaves that filter out.
    auto pair = [f](const Section& s) {
        cplx h = 1;
        if (s.lpFc > 0) h *= lowPass1(s.lpFc, f, kFs);
        if (s.hpFc > 0) h *= highPass1(s.hpFc, f, kFs);
        return h;
    };
    if (!n.cascade) {
        cplx sum = 0;
        for (const Section& s : n.sections) sum += G * s.gain * pair(s);
        return sum;
    }
    // Each high pass takes its band from what is left and the band is then subtracted. The bands
    // and the final remainder add up to the input, so five weights of 1 would give a flat response
    // of 1.
    cplx rest = 1, y = 0;
    for (size_t i = 0; i < n.sections.size(); ++i) {
        const cplx a = pair(n.sections[i]) * rest;
        y += n.weights[i] * a;
        rest -= a;
    }
    return y + rest * n.weights[4];
}

// Each TYPED_TEST on this fixture runs once for every entry of BothPrecisions, which supplies the
// sample type and the stack's second template argument.
template <typename P>
class TonestackTest : public ::testing::Test {};
TYPED_TEST_SUITE(TonestackTest, BothPrecisions);

// Pots are dial positions; a load of 0 keeps the model's own value.
struct ResponseCase {
    int model;
    float bass, mid, treble;
    bool voicing;
    double load;
};

// Every model listed needs a case in reference(), or its expected response would be silence. Rows
// at dial 0 and 10 reach the ends of the tapers, and the paired rows for models 7, 12 and 19
// differ only in switch or load.
const ResponseCase kResponseCases[] = {
    {9, 5, 5, 5, false, 0},    {0, 5, 5, 5, false, 0},    {0, 10, 0, 2, false, 0},   {6, 3, 8, 10, false, 0},
    {1, 5, 5, 5, false, 0},    {1, 0, 10, 10, false, 0},  {7, 7, 5, 3, false, 0},    {7, 7, 5, 3, true, 0},
    {8, 5, 5, 5, false, 0},    {8, 9, 0, 1, false, 0},    {2, 5, 5, 5, false, 0},    {2, 1, 9, 0, false, 0},
    {4, 0, 5, 10, false, 0},   {4, 10, 10, 0, false, 0},  {12, 5, 5, 5, false, 0},   {12, 5, 5, 5, true, 0},
    {17, 2, 7, 6, false, 0},   {19, 5, 5, 5, false, 0},   {19, 5, 5, 5, false, 220000}, {22, 5, 5, 5, false, 0},
    {22, 8, 2, 9, false, 0},   {16, 5, 5, 5, false, 0},   {16, 10, 0, 3, false, 0},
};

}  // namespace

// The model table: every id from 0 to 20 and 22 once, each with its own name; a few
// at their display places.
TEST(TonestackModels, TableHoldsEachModelOnce) {
    // An assertion rather than an expectation, because the loop below indexes 22 entries.
    ASSERT_EQ(getTonestackNumber(), 22);
    std::set<int> ids;
    std::set<std::string> names;
    for (int i = 0; i < 22; ++i) {
        const std::string name = g_tonestackModels[i].name.utf8_string();
        EXPECT_TRUE(ids.insert(g_tonestackModels[i].id).second) << "id " << g_tonestackModels[i].id << " twice";
        EXPECT_FALSE(name.empty()) << "position " << i;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
    }
    std::set<int> want;
    for (int id = 0; id <= 22; ++id)
        if (id != 21) want.insert(id);
    // Comparing whole sets also catches an id outside the expected range, which the duplicate
    // check alone would let through.
    EXPECT_EQ(ids, want);
    const struct {
        int position, id;
        const char* name;
    } samples[] = {{0, 9, "No tonestack"}, {1, 0, "British"}, {8, 2, "Sher'ff"}, {21, 22, "Ostrel Karvex (Clean)"}};
    for (const auto& s : samples) {
        EXPECT_EQ(g_tonestackModels[s.position].id, s.id) << "position " << s.position;
        EXPECT_EQ(g_tonestackModels[s.position].name.utf8_string(), s.name) << "position " << s.position;
    }
}

// Every id in the table builds a network with finite, non-silent output.
TYPED_TEST(TonestackTest, EveryTableModelBuildsSections) {
    using T = typename TypeParam::Sample;
    for (int i = 0; i < getTonestackNumber(); ++i) {
        qwxcTonestack<T, TypeParam::k> stack;
        TONESTACK_SET r = makeRecord(g_tonestackModels[i].id, 5, 5, 5);
        stack.setup(T(kFs), &r);
        EXPECT_GE(stack.sectionCount, 1) << "model " << g_tonestackModels[i].id;
        double energy = 0;
        for (int n = 0; n < 4096; ++n) {
            const double y = double(stack.inline_process(T(std::sin(0.05 * n)), 0));
            ASSERT_TRUE(std::isfinite(y));
            energy += y * y;
        }
        // The sine carries an energy of about 2048 over 4096 samples, so the bound asks for an
        // output no more than about 33 dB down.
        EXPECT_GT(energy, 1.0) << "model " << g_tonestackModels[i].id;
    }
}

// H(f) of the measured impulse response against the sum (or band split) of the
// sections' first-order responses, with the make-up level.
TYPED_TEST(TonestackTest, ResponseMatchesSectionFormulas) {
    using T = typename TypeParam::Sample;
    // Relative error; the 1e-3 floor below turns it into an absolute one for responses under -60
    // dB.
    const double tol = std::is_same<T, float>::value ? 2e-4 : 2e-6;
    const double freqs[] = {30, 100, 400, 1000, 3000, 8000, 15000};
    for (const ResponseCase& c : kResponseCases) {
        qwxcTonestack<T, TypeParam::k> stack;
        TONESTACK_SET r = makeRecord(c.model, c.bass, c.mid, c.treble);
        stack.setup(T(kFs), &r);
        // Switch and load go in after setup, because setup turns the switch off, and they take
        // effect through recalculate().
        stack.voicingSwitch = c.voicing;
        stack.loadOverride = T(c.load);
        stack.recalculate();
        // Taken on channel 1. The slowest corner here, 7.2 Hz, has a time constant of about 970
        // samples, so the tail has died away well within 65536.
        const std::vector<double> h =
            impulseResponse(65536, [&](double x) { return stack.inline_process(T(x), 1); });
        const Network ref = reference(c.model, c.bass / 10.0, c.mid / 10.0, c.treble / 10.0, c.voicing, c.load);
        for (double f : freqs) {
            const cplx want = referenceResponse(ref, f);
            const cplx got = dtft(h, f, kFs);
            EXPECT_LE(std::abs(got - want), tol * std::max(std::abs(want), 1e-3))
                << "model " << c.model << " pots " << c.bass << "/" << c.mid << "/" << c.treble << " voicing "
                << c.voicing << " load " << c.load << " at " << f << " Hz: " << toDb(std::abs(got)) << " dB, want "
                << toDb(std::abs(want)) << " dB";
        }
    }
}

TYPED_TEST(TonestackTest, UnknownModelIsSilent) {
    using T = typename TypeParam::Sample;
    // The gap in the table, both neighbours of its range and far-off values.
    for (int model : {21, -1, 23, 1000, std::numeric_limits<int>::min()}) {
        qwxcTonestack<T, TypeParam::k> stack;
        TONESTACK_SET r = makeRecord(model, 5, 5, 5);
        stack.setup(T(kFs), &r);
        EXPECT_EQ(stack.sectionCount, 0);
        for (int n = 0; n < 64; ++n) ASSERT_EQ(stack.inline_process(T(1), 0), T(0)) << "model " << model;
    }
}

// The stored values of the edge cases: the 7.2 Hz corner of model 9, the Marshall
// bass path 3 dB lower at treble 10, the Lumen's load correction with its switch.
TYPED_TEST(TonestackTest, SectionValuesOfTheEdgeCases) {
    using T = typename TypeParam::Sample;
    qwxcTonestack<T, TypeParam::k> stack;
    TONESTACK_SET r = makeRecord(9, 5, 5, 5);
    stack.setup(T(kFs), &r);
    ASSERT_EQ(stack.sectionCount, 1);
    EXPECT_NEAR(double(stack.pairs[0].first.freq), 7.234, 0.001);
    EXPECT_FALSE(stack.pairs[0].secondActive);

    // Treble starts at 0 so that the step to 10 covers the full 3 dB of its pull on the bass path.
    r = makeRecord(4, 5, 5, 0);
    stack.setup(T(kFs), &r);
    const double bassAt0 = stack.pairSets[1].gain;
    stack.setTrebleLin10(T(10));
    // Inverts dB(): the gain ratio comes back as decibels with the same 8.656.
    EXPECT_NEAR(8.656 * std::log(stack.pairSets[1].gain / bassAt0), -3.0, 1e-4);

    r = makeRecord(12, 5, 5, 5);
    stack.setup(T(kFs), &r);
    const double bass = stack.pairSets[1].gain, mid = stack.pairSets[2].gain;
    stack.voicingSwitch = true;
    stack.recalculate();
    // The same figures as the switched load in reference(): 152778 ohms gives -3.968 dB, a factor
    // of about 0.632 on bass and middle.
    const double L = (1.0 / (1.0 / 220000 + 1.0 / 500000) - 500000) * 4 / 350000;
    EXPECT_NEAR(L, -3.968, 0.001);
    EXPECT_NEAR(stack.pairSets[1].gain / bass, std::exp(L / 8.656), 1e-5);
    EXPECT_NEAR(stack.pairSets[2].gain / mid, std::exp(L / 8.656), 1e-5);
    // setup starts with the switch off again.
    stack.setup(T(kFs), &r);
    EXPECT_FALSE(stack.voicingSwitch);
    EXPECT_NEAR(stack.pairSets[1].gain, bass, 1e-7);
}

TYPED_TEST(TonestackTest, LaterRecordEditsWaitForSetup) {
    using T = typename TypeParam::Sample;
    qwxcTonestack<T, TypeParam::k> stack;
    TONESTACK_SET r = makeRecord(0, 5, 5, 5);
    stack.setup(T(kFs), &r);
    const float treble = stack.pairSets[0].gain;
    // Edits the caller's record only. The recalculation that follows must still work from the
    // stack's own copy.
    r.treble = 10.0f;
    stack.recalculate();
    EXPECT_EQ(float(stack.pairSets[0].gain), treble);
    stack.setTrebleLin10(T(10));
    // Model 0's treble gain is linear in the dial, so going from 5 to 10 doubles it.
    EXPECT_NEAR(float(stack.pairSets[0].gain), 2 * treble, 1e-6);
}

// A NaN or infinite stored pot reads 0.5; a pot far outside 0..10 that drives a
// logarithmic taper out of its domain makes the stack use 5, 5, 5.
TYPED_TEST(TonestackTest, UnusablePotPositions) {
    using T = typename TypeParam::Sample;
    // Takes the record by value and builds a new stack each time, so runs share no filter state
    // and can be compared exactly.
    auto output = [](TONESTACK_SET r) {
        qwxcTonestack<T, TypeParam::k> stack;
        stack.setup(T(kFs), &r);
        std::vector<double> y;
        for (int n = 0; n < 2048; ++n) y.push_back(double(stack.inline_process(T(std::sin(0.03 * n)), 0)));
        return y;
    };
    TONESTACK_SET nanBass = makeRecord(1, 0, 5, 5);
    nanBass.bass = std::numeric_limits<float>::quiet_NaN();
    // The replacement is 0.5 on the dial, not the 5 of the fallback, so the match is a bass of 0.5
    // with the other pots kept.
    EXPECT_EQ(output(nanBass), output(makeRecord(1, 0.5f, 5, 5)));

    struct Hostile {
        int model;
        float bass, mid, treble;
    };
    // Out of the tapers' domain, a divider that divides by 0, or a linear treble
    // pot so far past its travel that its section gain would overflow a sample.
    for (const Hostile& h : {Hostile{0, 20, 5, 5}, Hostile{1, 5, 5, 13}, Hostile{8, 1e30f, 5, 5},
                             Hostile{1, 5, -100, 5}, Hostile{13, 5, 5, 3.39e38f}}) {
        // With bass 20 logB takes the logarithm of -999, and with treble 13 logA takes that of
        // -0.5. Middle -100 makes model 1's pot -100k, which cancels the 100k in its divider.
        qwxcTonestack<T, TypeParam::k> stack;
        TONESTACK_SET r = makeRecord(h.model, h.bass, h.mid, h.treble);
        stack.setup(T(kFs), &r);
        EXPECT_EQ(float(stack.record.bass), 5.0f) << "model " << h.model;
        const std::vector<double> y = output(r);
        for (double v : y) ASSERT_TRUE(std::isfinite(v)) << "model " << h.model;
        // Exact equality with a 5/5/5 stack shows that all three pots are replaced, not just the
        // one that was out of range.
        EXPECT_EQ(y, output(makeRecord(h.model, 5, 5, 5))) << "model " << h.model;
    }
    // Odd but finite networks stay as the pots make them.
    for (const Hostile& h : {Hostile{2, 5, 100, 5}, Hostile{8, 5, 5, -3e38f}, Hostile{4, 5, 1e6f, 5}}) {
        qwxcTonestack<T, TypeParam::k> stack;
        TONESTACK_SET r = makeRecord(h.model, h.bass, h.mid, h.treble);
        stack.setup(T(kFs), &r);
        EXPECT_EQ(float(stack.record.mid), h.mid) << "model " << h.model;
        for (double v : output(r)) ASSERT_TRUE(std::isfinite(v)) << "model " << h.model;
    }
    // Linear pots above 10 are the model's own business and stay as written.
    qwxcTonestack<T, TypeParam::k> stack;
    TONESTACK_SET r = makeRecord(4, 5, 12, 15);
    stack.setup(T(kFs), &r);
    EXPECT_EQ(float(stack.record.treble), 15.0f);
}

TYPED_TEST(TonestackTest, ModelTwentySharesModelFifteensTables) {
    using T = typename TypeParam::Sample;
    qwxcTonestack<T, TypeParam::k> a, b;
    TONESTACK_SET ra = makeRecord(15, 3, 6, 8), rb = makeRecord(20, 3, 6, 8);
    a.setup(T(kFs), &ra);
    b.setup(T(kFs), &rb);
    // Not parallel means the band split, the form referenceResponse() calls a cascade.
    EXPECT_FALSE(a.parallel);
    for (int n = 0; n < 1000; ++n) {
        const T x = T(std::sin(0.07 * n));
        ASSERT_EQ(a.inline_process(x, 0), b.inline_process(x, 0));
    }
}

TYPED_TEST(TonestackTest, ProcessAllocatesNothing) {
    using T = typename TypeParam::Sample;
    qwxcTonestack<T, TypeParam::k> stack;
    TONESTACK_SET r = makeRecord(16, 5, 5, 5);
    stack.setup(T(kFs), &r);
    // Created after setup, so only the per-sample path is counted.
    NoAllocations guard;
    T sum = 0;
    for (int n = 0; n < 1000; ++n) sum += stack.inline_process(T(n & 1), n & 1);
    EXPECT_EQ(guard.allocations(), 0);
    EXPECT_TRUE(std::isfinite(sum));
}

// The straight form of the three-pair networks gives the general loop's bits on both
// channels, through loud passages and quiet tails; the models named take it (with
// one, two or no low passes beside the high passes) or not, so that none goes untested.
TYPED_TEST(TonestackTest, StraightFormGivesTheLoopsBits) {
    using T = typename TypeParam::Sample;
    using Stack = qwxcTonestack<T, TypeParam::k>;
    const struct {
        int model;
        bool straight;
    } named[] = {{0, true}, {4, true}, {8, true}, {22, true}, {9, false}, {2, false}, {16, false}};
    for (const auto& c : named) {
        Stack stack;
        TONESTACK_SET r = makeRecord(c.model, 5, 5, 5);
        stack.setup(T(kFs), &r);
        EXPECT_EQ(stack.threeHighPasses, c.straight) << "model " << c.model;
    }
    const float pots[][3] = {{5, 5, 5}, {0, 10, 2}, {10, 0, 10}};
    for (int i = 0; i < getTonestackNumber(); ++i) {
        for (const auto& p : pots) {
            const int model = g_tonestackModels[i].id;
            Stack fast, loop;
            TONESTACK_SET r = makeRecord(model, p[0], p[1], p[2]);
            fast.setup(T(kFs), &r);
            loop.setup(T(kFs), &r);
            // Must follow setup, which decides the flag; clearing it sends this stack through the
            // general loop with identical coefficients.
            loop.threeHighPasses = false;
            for (int n = 0; n < 6000; ++n) {
                // A loud burst, then silence into the denormal range.
                const T x = n < 2000 ? T(std::sin(0.031 * n) + 0.4 * std::sin(0.53 * n)) : T(0);
                // The channels get opposite signs and alternate within each sample, so state
                // leaking from one to the other would not go unnoticed.
                for (int ch = 0; ch < 2; ++ch) {
                    const T a = fast.inline_process(ch ? -x : x, ch), b = loop.inline_process(ch ? -x : x, ch);
                    // Compares bytes because == would accept -0 for +0 and would reject two
                    // identical NaNs.
                    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                        << "model " << model << " pots " << p[0] << "/" << p[1] << "/" << p[2] << " sample " << n
                        << " channel " << ch << ": " << double(a) << " against " << double(b);
                }
            }
        }
    }
}

// Float and double builds of one network agree.
TEST(Tonestack, PrecisionsAgree) {
    qwxcTonestack<float, 0> f;
    qwxcTonestack<double, 1> d;
    TONESTACK_SET r = makeRecord(0, 3, 4, 6);
    f.setup(44100.0f, &r);
    d.setup(44100.0, &r);
    double maxDiff = 0;
    for (int n = 0; n < 20000; ++n) {
        const double x = std::sin(0.01 * n) + 0.3 * std::sin(0.37 * n);
        // Largest absolute difference over the run, for an input that stays within 1.3.
        maxDiff = std::max(maxDiff, std::fabs(double(f.inline_process(float(x), 0)) - d.inline_process(x, 0)));
    }
    EXPECT_LT(maxDiff, 1e-4);
}

// The band weights and the stored rate are single-precision figures in both engines.
TEST(Tonestack, BandWeightsAndRateAreSinglePrecision) {
    for (int model : {15, 16}) {
        qwxcTonestack<double, 1> stack;
        TONESTACK_SET r = makeRecord(model, 3, 6, 8);
        // 44100.1 has no exact float value; the nearest is 44100.1015625. A rate kept in double
        // would therefore fail the check, which a plain 44100 could not reveal.
        stack.setup(44100.1, &r);
        EXPECT_TRUE(isSingle(double(stack.sampleRate))) << model;
        for (int n = 0; n < 5; ++n)
            EXPECT_TRUE(isSingle(double(stack.bandWeights[n]))) << "model " << model << " weight " << n;
    }
}

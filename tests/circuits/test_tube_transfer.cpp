// Plate curves, tables, operating point and the corners a set-up derives.
#include <cmath>

#include "TubeHelpers.h"

using namespace tubetest;

namespace {

template <typename P>
class TubeTransfer : public ::testing::Test {};
TYPED_TEST_SUITE(TubeTransfer, BothPrecisions);

// Single precision loses digits in ln(1 + e^a) for a well below 0, where 1 + e^a rounds:
// relative error up to a few 1e-3 of a current that is by then small beside Ip(0).
template <typename T>
double tolerance(double want, double atZero) {
    return sizeof(T) == 4 ? 5e-3 * std::fabs(want) + 1e-5 * atZero : 1e-9 * std::fabs(want) + 1e-15;
}

// transferFunction against the Koren equations at chosen grid and plate voltages.
TYPED_TEST(TubeTransfer, CurvesMatchKorenEquations) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    for (int type : {1, 2, 5, 8, 15}) {
        TUBE_SET s;
        auto tube = stageFromTemplate<Tube>(type, 48000, &s);
        const bool tri = Tube::isTriode(type);
        for (double vp : {100.0, 155.0, 245.0}) {
            tube->plateVolt = T(vp);
            for (double vg : {-6.0, -2.0, -1.0, -0.25, 0.0, 0.5, 1.5}) {
                const double want = tri ? korenTriode(s, vp, vg) : korenPentode(s, vp, vg);
                const double atZero = tri ? korenTriode(s, vp, 0) : korenPentode(s, vp, 0);
                const double got = double(tube->transferFunction(T(vg)));
                EXPECT_NEAR(got, want, tolerance<T>(want, atZero))
                    << "type " << type << " Vp " << vp << " Vg " << vg;
            }
        }
    }
}

// A triode row is the plate current times the load times one scale factor, up to the
// clip level; the factor puts the row's slope at the operating point at the stage gain.
TYPED_TEST(TubeTransfer, TriodeRowsTabulateTheCurveWithStageGainSlope) {
    typedef TubeOf<TypeParam> Tube;
    TUBE_SET s;
    auto tube = stageFromTemplate<Tube>(1, 44100, &s);
    const double A = 100.0 * 100 / (100 + 62.5);  // MU·Rp/(Rp + rp), cathode bypassed
    const double lo = double(tube->lutLow), hi = double(tube->lutHigh);
    const double supply[2] = {250.0, 250.0 * double(float(s.sagRatio))};
    for (int r = 0; r < 2; ++r) {
        const double idle = supply[r] / ((62.5 + 100 + 101) * 1000);
        const double vp = supply[r] - 100 * idle * 1000;
        const double gb = idle * 1000;  // idle current × rk
        EXPECT_NEAR(double(tube->gridBias[r][0]), gb, 1e-5 * gb);
        const auto* p = tube->lut.rows[r].data();
        double ratio = 0;
        int checked = 0;
        for (int i = 100; i < 4096; i += 97) {
            const double x = lo + i * (hi - lo) / 4096;
            const double ip = korenTriode(s, vp, x);
            if (!(double(p[i]) < 0.9 * supply[r]) || ip < 1e-6) continue;
            const double q = double(p[i]) / (ip * 100 * 1000);
            if (checked++ == 0) ratio = q;
            EXPECT_NEAR(q, ratio, 5e-4 * ratio) << "row " << r << " entry " << i;
        }
        EXPECT_GT(checked, 5);
        const double slope =
            (double(tube->lut.lookupUpValue(tube->gridBias[r][0] + 0.01, r)) -
             double(tube->lut.lookupUpValue(tube->gridBias[r][0] - 0.01, r))) * 50;
        EXPECT_NEAR(slope, A, 2e-3 * A) << "row " << r;
    }
    EXPECT_NEAR(double(tube->stageGain), A, 1e-5 * A);
    EXPECT_NEAR(double(tube->invStageGain), 1 / A, 1e-5 / A);
}

// Hard clip (softness 0): flat from the first entry above the clip level.
// Full softness: still rising, with a slope that shrinks entry by entry.
TYPED_TEST(TubeTransfer, SoftClipAboveClipLevel) {
    typedef TubeOf<TypeParam> Tube;
    for (float softness : {0.0f, 1.0f}) {
        TUBE_SET s;
        Tube::loadTemplate(1, s);
        s.clipSoftness = softness;
        Tube tube;
        tube.setup(44100, &s);
        const auto* p = tube.lut.rows[0].data();
        const double level = 250;  // supply × clip limit, in volts for a triode
        int first = -1;
        for (int i = 0; i < 4096 && first < 0; ++i)
            if (double(p[i]) > level) first = i;
        ASSERT_GT(first, 0);
        for (int i = first + 1; i < 4096; i += 31) {
            if (softness == 0)
                EXPECT_EQ(p[i], p[first]) << i;
            else
                EXPECT_GT(p[i], p[i - 1]) << i;
        }
        if (softness == 1) {
            EXPECT_LT(p[4000] - p[3999], p[first + 2] - p[first + 1]);
        }
    }
}

TYPED_TEST(TubeTransfer, PushPullRowIsZeroAtBiasAndCutOffBelowTable) {
    typedef TubeOf<TypeParam> Tube;
    for (int type : {3, 7, 8, 9, 10, 13, 14, 15}) {
        auto tube = stageFromTemplate<Tube>(type, 44100);
        for (int r = 0; r < 2; ++r) {
            const auto gb = tube->gridBias[r][0];
            const double top = double(tube->lut.rows[r].data()[4095]);
            EXPECT_NEAR(double(tube->lut.lookupUpValue(gb, r)), 0.0, 1e-6 * top) << type;
            EXPECT_LT(tube->lut.lookupUpValue(gb - 1, r), 0) << type;
            EXPECT_GT(tube->lut.lookupUpValue(gb + 1, r), 0) << type;
        }
        // The table starts 1 V below the first whole grid voltage where the current stops.
        tube->lutRow = 0;
        tube->calcIdleCurrent();
        tube->calcVoltageOnPlate();
        const auto lo = tube->lutLow;
        if (lo == -201) {  // no cut-off found in 0..-199 V
            EXPECT_GT(tube->transferFunction(-199), 0) << type;
        } else {
            EXPECT_LE(tube->transferFunction(lo + 1), 0) << type;
            if (lo + 2 <= 0) {
                EXPECT_GT(tube->transferFunction(lo + 2), 0) << type;
            }
        }
        EXPECT_NEAR(double(tube->lutHigh), 250.0 * 2.5 / double(float(tube->set.MU)) + 150, 1e-3);
    }
}

TYPED_TEST(TubeTransfer, DisabledStageHasIdentityRows) {
    typedef TubeOf<TypeParam> Tube;
    TUBE_SET s;
    Tube::loadTemplate(5, s);
    s.disabled = true;
    Tube tube;
    tube.setup(44100, &s);
    const double lo = double(tube.lutLow), hi = double(tube.lutHigh);
    for (int r = 0; r < 2; ++r) {
        const auto* p = tube.lut.rows[r].data();
        for (int i = 0; i < 4096; i += 255) EXPECT_NEAR(double(p[i]), lo + i * (hi - lo) / 4096, 1e-4) << i;
        EXPECT_EQ(tube.gridBias[r][0], 0);
    }
    EXPECT_EQ(tube.stageGain, 1);
    EXPECT_EQ(tube.getFinalStageGain(), 1);
}

// Corners and gains the set-up derives for template records, against their closed forms
// (Miller: 1/(2π Rg (Cgk + Cgp(A+1))); bypass: 1/(2π (Rk ∥ (Rp+rp)/(MU+1)) Ck);
// bypass depth: -8.656 ln(B/C)).
TYPED_TEST(TubeTransfer, TemplateCornersAndGains) {
    typedef TubeOf<TypeParam> Tube;
    struct Row {
        int type;
        double gain, bypassDb, bypassFreq, miller, divider;
    } rows[] = {
        {0, 26.6667, -2.11102, 203.112, 34068.6, 0.235447},
        {1, 61.5385, -4.1841, 258.076, 15358.5, 0.278003},
        {2, 18.5234, -1.53899, 190.123, 54305.4, 0.186835},
        {15, 0, 0, 159155, 4.05624e+06, 0.000270197},
        {8, 0, 0, 159155, 5.44175e+06, 0.00019996},
    };
    for (const Row& w : rows) {
        auto tube = stageFromTemplate<Tube>(w.type, 96000);
        if (w.gain > 0) {
            EXPECT_NEAR(double(tube->stageGain), w.gain, 1e-4 * w.gain) << w.type;
        }
        EXPECT_NEAR(tube->getBypassDB(), w.bypassDb, 1e-4) << w.type;
        EXPECT_NEAR(tube->getBypassFrequency(), w.bypassFreq, 1e-4 * w.bypassFreq) << w.type;
        EXPECT_NEAR(tube->getMillerFrequency(), w.miller, 1e-4 * w.miller) << w.type;
        EXPECT_NEAR(double(tube->feedbackDivider), w.divider, 1e-4 * w.divider) << w.type;
    }
    // A pentode's gain is its steepest table slope per volt times MU · 0.005 · Z.
    auto pen = stageFromTemplate<Tube>(15, 44100);
    EXPECT_NEAR(double(pen->stageGainFactor), 11 * 0.005 * 1000, 1e-3);
    EXPECT_GT(pen->stageGain, 0);
}

TYPED_TEST(TubeTransfer, CircuitOptionsShapeTheFilters) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;

    {  // Miller corner above Nyquist: the section is flat, the getter still reports it.
        auto tube = stageFromTemplate<Tube>(2, 44100);
        EXPECT_GT(tube->getMillerFrequency(), 35000);
        EXPECT_EQ(tube->millerFilter2.type, 2);
        EXPECT_EQ(tube->millerFilter2.gain, 1);
        EXPECT_EQ(tube->millerFilter2.dB, 0);
        auto fast = stageFromTemplate<Tube>(2, 192000);
        EXPECT_EQ(fast->millerFilter2.type, 4);
        EXPECT_NEAR(double(fast->millerFilter2.freq), 35000, 1e-2);
    }
    {  // Unbypassed cathode.
        TUBE_SET s;
        Tube::loadTemplate(1, s);
        s.cathodeUnbypassed = true;
        Tube tube;
        tube.setup(44100, &s);
        EXPECT_EQ(tube.getBypassDB(), 0.0f);
        EXPECT_EQ(tube.getBypassFrequency(), -1.0f);
        EXPECT_EQ(tube.bypassShelf.type, 2);
        EXPECT_EQ(tube.bypassShelf.dB, 0);
        for (auto* f : {&tube.bypassLowpass, &tube.bypassLowpassOs, &tube.bypassHighpass, &tube.bypassHighpassOs})
            EXPECT_EQ(f->gain, 0);
        // Unbypassed: A = MU·Rp / (Rp + rk(MU+1) + rp).
        EXPECT_NEAR(double(tube.stageGain), 100.0 * 100 / (100 + 101 + 62.5), 1e-3);
    }
    {  // Pentode: bypass low-passes muted, shelf flat.
        auto tube = stageFromTemplate<Tube>(8, 44100);
        EXPECT_EQ(tube->bypassLowpass.gain, 0);
        EXPECT_EQ(tube->bypassLowpassOs.gain, 0);
        EXPECT_EQ(tube->bypassShelf.type, 2);
        EXPECT_EQ(tube->bypassShelf.dB, 0);
    }
    {  // Single ended: the coupling section is a 15 kHz low-pass.
        TUBE_SET s;
        Tube::loadTemplate(9, s);
        s.mode = 3;
        s.plateLoad = 4.0f;
        s.rk = 0.25f;
        Tube tube;
        tube.setup(48000, &s);
        EXPECT_EQ(tube.couplingFilter.type, 4);
        EXPECT_EQ(tube.couplingFilter.freq, T(15000));
        auto pp = stageFromTemplate<Tube>(9, 48000);
        EXPECT_EQ(pp->couplingFilter.type, 5);
        EXPECT_EQ(pp->couplingFilter.freq, T(10));
    }
    {  // Unity gain: the coupling section carries 1/gain and drops the attenuation.
        TUBE_SET s;
        Tube::loadTemplate(1, s);
        s.unityGain = true;
        s.attenuationDb = -12;
        Tube tube;
        tube.setup(44100, &s);
        EXPECT_EQ(tube.getFinalStageGain(), 1);
        EXPECT_NEAR(double(tube.couplingFilter.gain), 1 / double(tube.stageGain), 1e-6);
    }
    {  // A bias-shift corner of 0.02 Hz or less is repaired in the caller's record.
        TUBE_SET s;
        Tube::loadTemplate(1, s);
        s.biasShiftFreq = 0;
        Tube tube;
        tube.setup(44100, &s);
        EXPECT_EQ(float(s.biasShiftFreq), 25.0f);
        EXPECT_NEAR(double(tube.biasShiftLowpass.freq), 25, 1e-6);
    }
    {  // The top low-pass corner is drawn from 15500..17499 Hz.
        for (int i = 0; i < 20; ++i) {
            auto tube = stageFromTemplate<Tube>(1, 44100);
            EXPECT_GE(tube->topLowpass.freq, T(15500));
            EXPECT_LT(tube->topLowpass.freq, T(17500));
        }
    }
}

TYPED_TEST(TubeTransfer, CharacterFilters) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto tube = stageFromTemplate<Tube>(1, 44100);
    typedef typename Tube::Filter F;
    auto same = [](const F& a, const F& b) {
        return a.type == b.type && a.freq == b.freq && a.Q == b.Q && a.dB == b.dB && a.gain == b.gain &&
               a.nb0 == b.nb0 && a.na1 == b.na1 && a.firstB0 == b.firstB0;
    };
    for (int c : {0, 3, 6, 7, 10}) {  // mirrored: same section, negated gain
        tube->applyToneFilters(44100, c);
        EXPECT_EQ(tube->characterIn.type, tube->characterOut.type) << c;
        EXPECT_EQ(tube->characterIn.freq, tube->characterOut.freq) << c;
        EXPECT_EQ(tube->characterIn.Q, tube->characterOut.Q) << c;
        EXPECT_EQ(tube->characterIn.dB, -tube->characterOut.dB) << c;
        EXPECT_TRUE(same(tube->characterIn, tube->characterIn2));
        EXPECT_TRUE(same(tube->characterOut, tube->characterOut2));
    }
    tube->applyToneFilters(44100, 5);
    EXPECT_EQ(tube->characterIn.type, 1);
    EXPECT_EQ(tube->characterIn.dB, 0);
    EXPECT_EQ(tube->characterOut.freq, T(1000));
    for (int c : {13, 14, 15}) {
        tube->applyToneFilters(44100, c);
        EXPECT_EQ(tube->characterIn.type, 3) << c;
        EXPECT_GT(tube->characterIn.dB, 0) << c;
        EXPECT_EQ(tube->characterOut.type, 4) << c;
    }
    // Out of range: settings kept, states cleared, copies refreshed.
    tube->applyToneFilters(44100, 2);
    tube->characterIn.inline_process_2nd_denorm(1, 0);
    tube->applyToneFilters(44100, 16);
    EXPECT_EQ(tube->characterIn.freq, T(4400));
    EXPECT_EQ(tube->characterOut.dB, T(12));
    EXPECT_EQ(tube->characterIn.x1[0], 0);
    EXPECT_TRUE(same(tube->characterIn, tube->characterIn2));
    tube->applyToneFilters(44100, -1);
    EXPECT_EQ(tube->characterIn.freq, T(4400));
    // Headroom lowers the grid side and raises the plate side of a triode.
    TUBE_SET s;
    Tube::loadTemplate(1, s);
    s.headroomDb = 6;
    Tube hr;
    hr.setup(44100, &s);
    EXPECT_NEAR(double(hr.characterIn.gain), std::exp(-6 / 8.656), 1e-5);
    EXPECT_NEAR(double(hr.characterOut2.gain), std::exp(6 / 8.656), 1e-5);
}

}  // namespace

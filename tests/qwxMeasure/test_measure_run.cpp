// The measurements of the five pages against closed forms, on modules whose
// response is known, and the silencing and locking of every run.
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "../qwxModeling/PageDrive.h"
#include "../qwxModeling/TweakTestModule.h"
#include "MeasureRig.h"
#include "plot/qwxGraph.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakMeasurePages.h"
#include "tests/filters/Response.h"
#include "tests/support/TestSupport.h"

using namespace measuretest;
using tweaktest::choose;

namespace {

const double kTwoPi = 2.0 * M_PI;

// The Hann weight the measurement applies at sample i.
double hann(int i) { return double(0.5f - float(0.5 * std::cos(kTwoPi * i / 8191.0))); }

// The system's dB rule.
double sysDb(double x) { return 8.656 * std::log(x); }

// The graph may hold annotation slots without text, so the size of the list would not give the
// number of visible labels.
int labelCount(qwxGraph* g) {
    int n = 0;
    for (const VALUE_ANNOTATION& a : g->m_annotations) n += a.text.empty() ? 0 : 1;
    return n;
}

int count(const std::string& s, char c) { return int(std::count(s.begin(), s.end(), c)); }

}  // namespace

// ---------------------------------------------------------------- frequency response

TEST(MeasureResponse, PassThroughInverterAndDelaysAgainstTheirClosedForms) {
    // The delay is in samples and is handed to the rig as its param; the two kinds without delay
    // ignore it.
    struct Case {
        Kind kind;
        int delay;
    };
    for (Case c : {Case{Kind::Identity, 0}, Case{Kind::Inverter, 0}, Case{Kind::Delay, 1}, Case{Kind::Delay, 7},
                   Case{Kind::Delay, 100}}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " delay " << c.delay);
        Rig rig(c.kind, c.delay, 48000.0f);
        TweakModuleFrequencyResponse page(nullptr, -1, "Frequency response");
        page.set(&rig.module);
        EXPECT_EQ(rig.module.events, "SLPPPPPPPPPPls");  // silent block, 8 blocks, silent block
        const DATA_HOLD& L = page.graph->m_data[0];
        const DATA_HOLD& Q = page.graph->m_data[1];
        ASSERT_EQ(L.count, 4096);
        ASSERT_EQ(Q.count, 4096);
        // A single impulse has a flat spectrum, so the expected level is just the window weight
        // where the impulse comes out. Without delay that is sample 4096, with a weight of almost
        // 1, or 0 dB. With a delay of 100 it is sample 4196, with a weight of about 0.9985, or
        // -0.013 dB.
        const double level = sysDb(hann(4096 + c.delay));
        double worstL = 0, worstQ = 0;
        // These start at 0 and not at the first value, as the axis limits do. Levels that all lie
        // just below 0 dB therefore still give a top of 1 dB.
        float maxL = 0, minQ = 0, maxQ = 0;
        for (int k = 0; k < 4096; ++k) {
            worstL = std::max(worstL, std::fabs(L.values[k] - level));
            // A delay of d samples turns bin k by -2 pi d k / 8192. For 100 samples that reaches
            // about -314 radians at the last bin, so the page must give the phase unwrapped. The
            // inverter is expected at 0 too, because its half turn is folded away.
            worstQ = std::max(worstQ, std::fabs(Q.values[k] - (-kTwoPi * c.delay * k / 8192.0)));
            maxL = std::max(maxL, L.values[k]);
            minQ = std::min(minQ, Q.values[k]);
            maxQ = std::max(maxQ, Q.values[k]);
        }
        EXPECT_LT(worstL, 1e-3);
        EXPECT_LT(worstQ, 2e-3);
        // Axes: 0 .. half the rate; a level axis of 65 dB whose top is at least 1 dB.
        EXPECT_FLOAT_EQ(page.graph->m_fXMax[0], 24000.0f);
        EXPECT_FLOAT_EQ(page.graph->m_fYMax[0], maxL + 1.0f);
        EXPECT_FLOAT_EQ(page.graph->m_fYMin[0], maxL - 64.0f);
        EXPECT_NEAR(page.graph->m_fYMax[0], 1.0, 1e-3);
        EXPECT_FLOAT_EQ(page.graph->m_fYMin[1], minQ - 1.0f);
        EXPECT_FLOAT_EQ(page.graph->m_fYMax[1], maxQ + 1.0f);
        EXPECT_EQ(page.graph->m_sUnitY[1], "Phase");
        EXPECT_FLOAT_EQ(page.graph->m_fXLinearity[1], page.graph->m_fXLinearity[0]);
    }
}

TEST(MeasureResponse, PeakingSectionWithinATenthOfADecibel) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        Rig rig(Kind::Peaking, 0, rate);
        TweakModuleFrequencyResponse page(nullptr, -1, "Frequency response");
        page.set(&rig.module);
        const DATA_HOLD& L = page.graph->m_data[0];
        const DATA_HOLD& Q = page.graph->m_data[1];
        ASSERT_EQ(L.count, 4096);
        double worstL = 0, worstQ = 0;
        for (int k = 0; k < 4096; ++k) {
            // The transform has 8192 points, so bin k lies at k times the rate over 8192, which is
            // about 5.4 Hz per bin at 44.1 kHz.
            const double hz = k * rate / 8192.0;
            if (hz < 20.0 || hz > 0.45 * rate) continue;
            const std::complex<double> H = rig.module.response(hz);
            // Both sides use the system's dB rule. Its factor is 8.656 and not the exact 8.686, so
            // the 12 dB peak reads about 11.96; comparing with 20 log10 would use up part of the
            // tolerance.
            worstL = std::max(worstL, std::fabs(L.values[k] - sysDb(std::abs(H))));
            // The half-turn fold leaves the phase up to a multiple of pi.
            worstQ = std::max(worstQ, std::fabs(std::remainder(Q.values[k] - std::arg(H), M_PI)));
        }
        EXPECT_LT(worstL, 0.1);
        EXPECT_LT(worstQ, 0.02);
        // The peak of about 12 dB sets the level axis.
        const float top = float(sysDb(std::abs(rig.module.response(1000.0))));
        // The axis top is 1 dB above the highest level, here about 12.96. The tolerance allows for
        // the peak lying between two bins.
        EXPECT_NEAR(page.graph->m_fYMax[0], top + 1.0f, 0.05);
        EXPECT_NEAR(page.graph->m_fYMin[0], top - 64.0f, 0.05);
    }
}

// An RC pair run as the tone stacks run it (low pass, then high pass). The page
// reads the sections' own response, the product of (b0 + b1 z^-1) / (1 - p z^-1)
// from their coefficients, at every rate; at 96 kHz, where the sections follow
// their networks over the whole band, also the networks the record describes:
// H = g / (1 + 1 / (jw R1 C1)) / (1 + jw R2 C2).
TEST(MeasureResponse, RcPairAgainstItsSectionsAndNetworksWithinHalfADecibel) {
    // A corner of -1 leaves that section out. The cases cover a high pass alone, a low pass alone,
    // and both together with gains below and at 1.
    const struct {
        double hp, lp, gain;
    } cases[] = {{100, -1, 1}, {-1, 5000, 2}, {300, 3000, 0.5}, {40, 12000, 1}};
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.hp << "/" << c.lp << " Hz at " << rate);
            Rig rig(Kind::RCPair, 0, rate);
            GENFILTER_RC_PAIR_SET r;
            qwxcRCFilterPair<float, 0>::getRCfromFreq(float(c.hp), float(c.lp), float(c.gain), &r);
            qwxcRCFilterPair<float, 0>& pair = rig.module.pair;
            pair.set(rate, &r);
            // Checked before measuring: with a section wrongly switched off, both the filter and
            // the expected product would lack it, and the comparison of the two would still pass.
            ASSERT_EQ(pair.firstActive, c.hp > 0);
            ASSERT_EQ(pair.secondActive, c.lp > 0);
            TweakModuleFrequencyResponse page(nullptr, -1, "Frequency response");
            page.set(&rig.module);
            const DATA_HOLD& L = page.graph->m_data[0];
            ASSERT_EQ(L.count, 4096);
            double worstSections = 0, worstNetworks = 0;
            for (int k = 0; k < 4096; ++k) {
                const double hz = k * rate / 8192.0;
                if (hz < 20.0 || hz > 20000.0) continue;
                // Starts at 1 and not at the gain, so the coefficients of the sections must
                // already carry it. The networks below start at the gain, because R and C alone do
                // not contain it. A gain of 2 is about 6 dB on the page.
                std::complex<double> sections = 1.0;
                // Takes the product over the active sections, so one that is switched off counts
                // as 1, just as the module skips it when it runs.
                for (auto [f, active] :
                     {std::pair(&pair.first, pair.firstActive), std::pair(&pair.second, pair.secondActive)})
                    if (active) sections *= vlxtest::firstOrderResponse(f->firstB0, f->firstB1, f->firstPole, hz, rate);
                const std::complex<double> jw(0.0, 2 * M_PI * hz);
                std::complex<double> networks = double(float(r.gain));
                if (c.hp > 0) networks /= 1.0 + 1.0 / (jw * double(float(r.R1)) * double(float(r.C1)));
                if (c.lp > 0) networks /= 1.0 + jw * double(float(r.R2)) * double(float(r.C2));
                worstSections = std::max(worstSections, std::fabs(L.values[k] - sysDb(std::abs(sections))));
                worstNetworks = std::max(worstNetworks, std::fabs(L.values[k] - sysDb(std::abs(networks))));
            }
            EXPECT_LT(worstSections, 0.5);
            // One of them as the user sees it (the page's layout is checked with it).
            if (rate == 48000.0f && c.hp == 300) {
                EXPECT_TRUE(tweaktest::saveWindowShot(&page, "measure_rc_pair"));
            }
            // At the lower rates the distance from the networks is worked out but not judged,
            // because the digital sections leave the analogue curve towards the top of the band.
            if (rate == 96000.0f) {
                EXPECT_LT(worstNetworks, 0.5);
            }
        }
    }
}

// A module freshly prepared settles from rest for a while; what it does then, with
// no input at all, must not show in the response.
TEST(MeasureResponse, StartUpThumpStaysOutOfTheResponse) {
    for (Kind kind : {Kind::Identity, Kind::Peaking}) {
        SCOPED_TRACE(int(kind));
        Rig rig(kind, 0, 48000.0f);
        // With the default time constant of 0.25 s the thump needs 12000 samples at 48 kHz to fall
        // to 37 %. Over the 8192 samples of one transform it only falls to about half, so waiting
        // a few blocks would not be enough to keep it out of the result.
        rig.module.thump = 0.05;
        TweakModuleFrequencyResponse page(nullptr, -1, "Frequency response");
        page.set(&rig.module);
        const DATA_HOLD& L = page.graph->m_data[0];
        ASSERT_EQ(L.count, 4096);
        double worst = 0;
        for (int k = 0; k < 4096; ++k) {
            const double hz = k * 48000.0 / 8192.0;
            if (hz < 20.0 || hz > 20000.0) continue;
            const double expected = kind == Kind::Identity ? 0.0 : sysDb(std::abs(rig.module.response(hz)));
            worst = std::max(worst, std::fabs(L.values[k] - expected));
        }
        EXPECT_LT(worst, 0.5);
    }
}

TEST(MeasureResponse, SilentModuleLeavesTheLevelsBelowTheAxis) {
    Rig rig(Kind::Silent, 0, 44100.0f);
    TweakModuleFrequencyResponse page(nullptr, -1, "Frequency response");
    page.set(&rig.module);
    // No level rises above the starting maximum of 0, so the axis runs from -64 to 1 as it does
    // for a pass-through.
    EXPECT_FLOAT_EQ(page.graph->m_fYMin[0], -64.0f);
    EXPECT_FLOAT_EQ(page.graph->m_fYMax[0], 1.0f);
    // A bin with no energy gets the lowest finite float and not minus infinity, which keeps the
    // plotted values finite.
    EXPECT_EQ(page.graph->m_data[0].values[10], -std::numeric_limits<float>::max());
}

TEST(MeasureSpectrum, UnpacksBinsWithBinZeroReal) {
    // x = cos(2 pi 3 n / 16) + 0.5 sin(2 pi 5 n / 16) + 0.25: bins 0, 3 and 5 only.
    const int n = 16;
    float x[n], re[8], im[8];
    for (int i = 0; i < n; ++i) x[i] = float(std::cos(kTwoPi * 3 * i / n) + 0.5 * std::sin(kTwoPi * 5 * i / n) + 0.25);
    ASSERT_TRUE(tweakRealSpectrum(x, n, re, im));
    for (int k = 0; k < 8; ++k) {
        // The transform is not scaled: the constant 0.25 adds up to 0.25 times 16 = 4, and a
        // cosine of amplitude 1 gives n / 2 = 8 in the real part.
        const double wantRe = k == 0 ? 0.25 * n : k == 3 ? n / 2.0 : 0.0;
        // A sine of amplitude 0.5 gives -0.5 times n / 2 = -4. The minus sign fixes the direction
        // of the transform, which the phase plots depend on.
        const double wantIm = k == 5 ? -0.25 * n : 0.0;
        EXPECT_NEAR(re[k], wantRe, 1e-5) << k;
        EXPECT_NEAR(im[k], wantIm, 1e-5) << k;
    }
    // Compared exactly, without a tolerance. Packed real transforms often keep the value at half
    // the rate in this slot, and it must not show up as an imaginary part of bin 0.
    EXPECT_EQ(im[0], 0.0f);
    // Twelve is not a power of two, and such a length is refused with false.
    EXPECT_FALSE(tweakRealSpectrum(x, 12, re, im));
}

// ---------------------------------------------------------------- harmonic distortion

TEST(MeasureThd, ThirdHarmonicOfACubicAgainstItsClosedForm) {
    // At 40960 Hz every list frequency lies on a whole bin (bin = f / 5).
    struct Case {
        // The index and its value stand side by side because the choice box takes the index while
        // the closed form needs the number.
        int frequencyIndex, frequency, levelIndex, level, harmonics;
        double a;
    };
    for (Case c : {Case{2, 150, 5, 0, 6, 0.1}, Case{3, 300, 3, -8, 3, 0.3}, Case{5, 1000, 6, 3, 4, 0.05}}) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz " << c.level << " dB");
        Rig rig(Kind::Cubic, c.a, 40960.0f);
        TweakModuleThdAnalysis page(nullptr, -1, "Harmonic Distortion Analysis");
        choose(page.frequencyChoice, c.frequencyIndex);
        choose(page.levelChoice, c.levelIndex);
        // The choices are made before set, which is the call that measures. The list starts at one
        // harmonic, hence the minus one.
        choose(page.harmonicsChoice, c.harmonics - 1);
        page.set(&rig.module);
        EXPECT_EQ(rig.module.events, "SLPPPls");
        // x + a x^3 of g sin: (g + 3/4 a g^3) at the fundamental, 1/4 a g^3 at the third.
        const double g = std::exp(double(float(c.level) / 8.656f));
        // For the first case g is 1 and a is 0.1, so the ratio is 0.025 / 1.075 = 0.0233, or about
        // -32.6 dB. The cubic also lifts the fundamental, which is why the divisor is not just g.
        const double third = sysDb(0.25 * c.a * g * g * g / (g + 0.75 * c.a * g * g * g));
        const float* d = page.graph->m_data[0].values;
        const int b = c.frequency / 5;
        // The plot is relative to the fundamental, so that bin reads 0 dB whatever the input
        // level.
        EXPECT_NEAR(d[b], 0.0, 1e-4);
        EXPECT_NEAR(d[3 * b], third, 0.05);
        // A cubic makes no even harmonics, but their places are labelled all the same, so the
        // count equals the chosen number.
        EXPECT_EQ(labelCount(page.graph), c.harmonics);
        EXPECT_EQ(page.graph->m_annotations[0].text, wxString::Format("Fundamental (%d Hz) 0.0 dB", c.frequency));
        EXPECT_EQ(page.graph->m_annotations[2].text,
                  wxString::Format("3rd, odd,  (%d Hz) %.1f dB", 3 * c.frequency, double(d[3 * b])));
        // The label stands at the harmonic's frequency in Hz and not at its bin, since the axis is
        // in Hz.
        EXPECT_FLOAT_EQ(page.graph->m_annotations[2].x, 3.0f * c.frequency);
        // Below and above the band everything lies 400 dB down.
        EXPECT_LT(d[b / 4], -300.0f);
        // One harmonic past the last one chosen. In the first case that is bin 210, beyond the
        // sixth harmonic at bin 180.
        EXPECT_LT(d[(c.harmonics + 1) * b], -300.0f);
        // Puts back 150 Hz, 0 dB and 6 harmonics, since the page remembers its choices and the
        // next test checks the defaults.
        choose(page.frequencyChoice, 2);
        choose(page.levelChoice, 5);
        choose(page.harmonicsChoice, 5);
    }
}

TEST(MeasureThd, BandLabelsAndAxisAsTheEdgeCasesSay) {
    Rig rig(Kind::Cubic, 0.1, 44100.0f);
    {
        // Defaults: 150 Hz, 0 dB, 6 harmonics.
        TweakModuleThdAnalysis page(nullptr, -1, "Harmonic Distortion Analysis");
        EXPECT_EQ(page.frequencyChoice->GetStringSelection(), "150 Hz");
        EXPECT_EQ(page.levelChoice->GetStringSelection(), "0 dB");
        EXPECT_EQ(page.harmonicsChoice->GetStringSelection(), "6 harmonics");
        page.set(&rig.module);
        EXPECT_NEAR(page.graph->m_fXLinearity[0], 4.99, 0.005);
        EXPECT_FLOAT_EQ(page.graph->m_fYMin[0], -124.0f);
        EXPECT_FLOAT_EQ(page.graph->m_fXMax[0], 22050.0f);
        const float* d = page.graph->m_data[0].values;
        // The limits lie half a harmonic outside the first and last one: 0.5 times 27.86 is 13.9,
        // so bin 14 is the first inside, and 6.5 times 27.86 is 181.1, so bin 181 is the last.
        EXPECT_LT(d[13], -300.0f);  // b = 27.86: the band is bins 14 .. 181
        EXPECT_GT(d[14], -300.0f);
        EXPECT_GT(d[181], -300.0f);
        EXPECT_LT(d[182], -300.0f);
        EXPECT_EQ(page.graph->m_annotations[1].text.Left(10), "2nd, even,");
        EXPECT_EQ(page.graph->m_annotations[3].text.Left(11), "4th, even, ");
        EXPECT_EQ(page.graph->m_annotations[4].text.Left(10), "5th, odd, ");
    }
    {
        // 5000 Hz, 12 harmonics: from the fifth on the search lies above bin 4095.
        TweakModuleThdAnalysis page(nullptr, -1, "Harmonic Distortion Analysis");
        choose(page.frequencyChoice, 8);
        choose(page.harmonicsChoice, 11);
        page.set(&rig.module);
        EXPECT_FLOAT_EQ(page.graph->m_fXLinearity[0], 2.0f);
        // The harmonics are about 929 bins apart, so the fourth lies near bin 3715 and the fifth
        // would be near 4644. That leaves at most four labels even though twelve were chosen. The
        // lower limit of two allows for harmonics that find nothing to label.
        EXPECT_LE(labelCount(page.graph), 4);
        EXPECT_GE(labelCount(page.graph), 2);
        // One harmonic: only the fundamental, at 0 dB.
        choose(page.harmonicsChoice, 0);
        // Measured again on the same page, so labels left from the run with twelve harmonics would
        // be counted here.
        page.set(&rig.module);
        EXPECT_EQ(labelCount(page.graph), 1);
        EXPECT_EQ(page.graph->m_annotations[0].text, "Fundamental (5000 Hz) 0.0 dB");
        choose(page.frequencyChoice, 2);
        choose(page.harmonicsChoice, 5);
    }
    {
        // Without a fundamental there is nothing to refer the harmonics to, so the page must show
        // no label rather than one with a meaningless level.
        Rig quiet(Kind::Silent, 0, 44100.0f);
        TweakModuleThdAnalysis page(nullptr, -1, "Harmonic Distortion Analysis");
        page.set(&quiet.module);
        EXPECT_EQ(labelCount(page.graph), 0);
    }
}

// ---------------------------------------------------------------- oscilloscope and transient

TEST(MeasureScope, SampleCountsTimeAxisAndScalesOnTheModulePath) {
    Rig rig(Kind::Identity, 0, 44100.0f);
    TweakModuleOscilloscope page(nullptr, -1, "Oscilloscope");
    // First opening: 300 Hz, 0 dB, 4 periods.
    EXPECT_EQ(page.frequencyChoice->GetStringSelection(), "300 Hz");
    EXPECT_EQ(page.levelChoice->GetStringSelection(), "0 dB");
    EXPECT_EQ(page.periodsChoice->GetStringSelection(), "4 periods");
    page.set(&rig.module, nullptr);
    EXPECT_EQ(rig.module.events, "SLPPPls");
    const DATA_HOLD& out = page.graph->m_data[0];
    const DATA_HOLD& in = page.graph->m_data[1];
    // Four periods of 300 Hz at 44.1 kHz are 4 times 147 = 588 samples, which last 13.333 ms.
    ASSERT_EQ(out.count, 588);
    ASSERT_EQ(in.count, 588);
    EXPECT_NEAR(page.graph->m_fXMax[0], 13.333, 1e-3);
    // A period has 147 samples, so the crest falls at 36.75, between two of them. The nearest
    // sample reaches about 0.99994, and the range is 1.5 times that.
    EXPECT_NEAR(page.graph->m_fYMax[1], 1.49992, 1e-4);
    EXPECT_FLOAT_EQ(page.graph->m_fYMin[1], -page.graph->m_fYMax[1]);
    // Exact equality is possible because the pass-through returns each float unchanged. It also
    // shows that both traces were cut from the same place in the run; a shift of one sample would
    // fail.
    for (int i = 0; i < 588; ++i) ASSERT_EQ(out.values[i], in.values[i]) << i;
    EXPECT_EQ(page.graph->m_annotations[0].text, "Output (Red)");
    EXPECT_EQ(page.graph->m_annotations[1].text, "Input (Blue)");
    EXPECT_EQ(page.graph->m_cScaleColor[0], wxColour(128, 66, 66));

    // 5000 Hz, one period: 8 samples over 0.181 ms.
    choose(page.frequencyChoice, 8);
    choose(page.periodsChoice, 0);
    // The old trace stays until set is called again, so the count still belongs to the 300 Hz run.
    EXPECT_EQ(page.graph->m_data[0].count, 588);  // choosing does not measure
    page.set(&rig.module, nullptr);
    // A period of 5000 Hz is 8.82 samples, and the fraction is dropped.
    EXPECT_EQ(page.graph->m_data[0].count, 8);
    EXPECT_NEAR(page.graph->m_fXMax[0], 0.1814, 1e-4);
    // Back to 300 Hz and 4 periods, the values expected at a first opening.
    choose(page.frequencyChoice, 3);
    choose(page.periodsChoice, 3);
}

TEST(MeasureScope, SilentOutputGetsAUnitRange) {
    Rig rig(Kind::Silent, 0, 48000.0f);
    TweakModuleOscilloscope page(nullptr, -1, "Oscilloscope");
    page.set(&rig.module, nullptr);
    // Scaling a peak of 0 by 1.5 would give an axis with no height, so silence gets -1 to 1
    // instead.
    EXPECT_FLOAT_EQ(page.graph->m_fYMin[0], -1.0f);
    EXPECT_FLOAT_EQ(page.graph->m_fYMax[0], 1.0f);
    float lo = 0, hi = 0;
    tweakTraceRange(0.5f, lo, hi);
    EXPECT_FLOAT_EQ(hi, 0.75f);
    EXPECT_FLOAT_EQ(lo, -0.75f);
}

TEST(MeasureTransient, OnsetAndHalfLivesOnTheModulePath) {
    Rig rig(Kind::Identity, 0, 44100.0f);
    TweakModuleTransient page(nullptr, -1, "Transient");
    EXPECT_EQ(page.frequencyChoice->GetStringSelection(), "300 Hz");
    EXPECT_EQ(page.transientChoice->GetStringSelection(), "100 ms");
    EXPECT_EQ(page.lengthChoice->GetStringSelection(), "1 sec");
    page.set(&rig.module, nullptr);
    EXPECT_EQ(rig.module.events, "SLPPPls");
    const DATA_HOLD& out = page.graph->m_data[0];
    const DATA_HOLD& in = page.graph->m_data[1];
    ASSERT_EQ(in.count, 44100);
    EXPECT_FLOAT_EQ(page.graph->m_fXMax[0], 1000.0f);
    // The burst starts at sample 11025 (250 ms) at phase 0.
    for (int i = 0; i <= 11025; ++i) ASSERT_EQ(in.values[i], 0.0f) << i;
    // The onset sample itself is sin 0, so the first value above zero comes one sample later.
    EXPECT_GT(in.values[11026], 0.0f);
    // Whole half-lives of 4410 samples: the peak of the period that starts there.
    for (int m = 0; m <= 3; ++m) {
        // A half-life is 4410 samples, exactly 30 periods of 147, so each window starts at phase
        // 0. The crest comes a quarter period in, by when the decay has already taken about 0.6 %;
        // the tolerance of 1.2 % covers that.
        float peak = 0;
        for (int i = 11025 + m * 4410; i < 11025 + m * 4410 + 147; ++i) peak = std::max(peak, std::fabs(in.values[i]));
        EXPECT_NEAR(peak, std::pow(0.5, m), 0.012 * std::pow(0.5, m)) << m;
    }
    for (int i = 0; i < 44100; ++i) ASSERT_EQ(out.values[i], in.values[i]) << i;
    EXPECT_EQ(page.graph->m_cScaleColor[0], wxColour(128, 33, 33));

    // 10 ms: 441 samples, onset 110.25, the first burst sample is 111.
    choose(page.lengthChoice, 0);
    page.set(&rig.module, nullptr);
    ASSERT_EQ(page.graph->m_data[1].count, 441);
    // The phase is counted from sample 111, the first whole sample after the onset, and not from
    // 110.25, so this value is exactly 0.
    EXPECT_EQ(page.graph->m_data[1].values[111], 0.0f);
    EXPECT_GT(page.graph->m_data[1].values[112], 0.0f);
    EXPECT_NEAR(page.graph->m_fXMax[0], 10.0, 1e-4);
    // Returns to 1 sec, the length that the checks above expect on opening.
    choose(page.lengthChoice, 2);
}

// Both pages through a private tube stage: settled first, no lock, no silencing.
TEST(MeasureTube, StagePathTakesNeitherCounterNorLock) {
    Rig rig(Kind::Identity, 0, 44100.0f);
    TUBE_SET rec;
    qwxcTube3<float, 0>::loadTemplate(1, rec);
    qwxcTube3<float, 0> stage;
    // Set up at the rig's own rate, so the sample counts below are the same as on the module path.
    stage.setup(44100.0f, &rec);
    {
        TweakModuleOscilloscope page(nullptr, -1, "Sine wave response");
        page.set(&rig.module, &stage);
        const DATA_HOLD& out = page.graph->m_data[0];
        const DATA_HOLD& in = page.graph->m_data[1];
        ASSERT_EQ(out.count, 588);
        double diff = 0;
        for (int i = 0; i < out.count; ++i) {
            // Checked before the difference is taken: a NaN would drop out of std::max, and the
            // trace could pass with broken values in it.
            ASSERT_TRUE(std::isfinite(out.values[i]));
            diff = std::max(diff, double(std::fabs(out.values[i] - in.values[i])));
        }
        EXPECT_GT(diff, 0.01);  // the stage did something
        EXPECT_GT(page.graph->m_fYMax[0], 0.0f);
    }
    {
        TweakModuleTransient page(nullptr, -1, "Transient response");
        page.set(&rig.module, &stage);
        ASSERT_EQ(page.graph->m_data[0].count, 44100);
        for (int i = 0; i < 44100; ++i) ASSERT_TRUE(std::isfinite(page.graph->m_data[0].values[i]));
    }
    // The module was handed to both pages, yet none of its recorded calls was made.
    EXPECT_EQ(rig.module.events, "");
    EXPECT_EQ(rig.skipCount(), 0);
}

// ---------------------------------------------------------------- impulse-response capture

namespace {

// Reads header fields at byte offsets. The bytes are taken in the machine's own order, which
// matches the file on a little-endian machine. No accessor checks the length, so the tests assert
// the size first.
struct Wave {
    std::vector<unsigned char> bytes;
    uint32_t u32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    }
    uint16_t u16(size_t at) const {
        uint16_t v;
        std::memcpy(&v, &bytes[at], 2);
        return v;
    }
    float f32(size_t at) const {
        float v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    }
    std::string tag(size_t at) const { return std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4); }
};

Wave readWave(const wxString& path) {
    // A file that cannot be opened gives an empty byte list, which the size check of the caller
    // turns into a failure.
    std::ifstream f(path.ToStdString(), std::ios::binary);
    return Wave{std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {})};
}

wxString tempPath(const char* name) { return wxFileName::GetTempDir() + "/vlx_measure_" + name; }

// Answers every message box with OK and keeps its text.
struct Boxes {
    // The runner belongs to the whole process and holds this object's address, so only one Boxes
    // should live at a time and it must stay where it was made. The destructor takes the runner
    // out again.
    Boxes() {
        qwxMessageSetDialogRunner([this](wxMessageDialog& d) {
            texts.push_back(d.GetMessage());
            return int(wxID_OK);
        });
    }
    ~Boxes() { qwxMessageSetDialogRunner(nullptr); }
    std::vector<wxString> texts;
};

}  // namespace

TEST(MeasureCapture, KnownFirAtThreeRatesReadsBackNormalisedAndTrimmed) {
    // The peak is 0.8 at the fourth tap. Measured against it, 0.01 is about -38 dB and stays,
    // while 0.002 is about -52 dB and is cut. The zero between loud taps must survive, since only
    // the ends are trimmed.
    const std::vector<float> taps = {0.5f, -0.25f, 0.125f, 0.8f, 0.0f, 0.01f, 0.002f};
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        Rig rig(Kind::Fir, 0, rate);
        rig.module.taps = taps;
        // One second rounded up to whole blocks of 1024: at 44100 Hz that is 44 blocks, or 45056
        // frames.
        const int blocks = (int(rate) + 1023) / 1024;
        EXPECT_EQ(tweakCaptureFrames(rate), blocks * 1024);
        TweakModuleIR page(nullptr, -1, "Save as IR...");
        page.set(&rig.module);
        EXPECT_EQ(page.properties->GetLabel(), wxString::Format("%d Hz, Stereo, 32 bit float.", int(rate)));
        // Opening the page has already run a response measurement; clearing leaves just the calls
        // of the capture in the log.
        rig.module.events.clear();
        const wxString chosen = tempPath("fir.txt"), written = tempPath("fir.wav");
        // Both names are removed first, so what is found afterwards comes from this save.
        wxRemoveFile(chosen);
        wxRemoveFile(written);
        ASSERT_TRUE(page.saveTo(chosen));
        // Counter up, lock, both passes, lock released, counter down.
        EXPECT_EQ(rig.module.events, "SL" + std::string(size_t(2 * blocks), 'P') + "ls");
        EXPECT_FALSE(wxFileExists(chosen));
        const Wave w = readWave(written);
        // A header of 44 bytes, then six frames of two 4-byte floats. This must hold before the
        // fields are read, because the accessors do not check bounds.
        ASSERT_EQ(w.bytes.size(), size_t(44 + 6 * 8));  // the 0.002 tap lies below -48 dB
        EXPECT_EQ(w.tag(0), "RIFF");
        // The RIFF size leaves out the tag and the size field itself, hence the 8 bytes less.
        EXPECT_EQ(w.u32(4), uint32_t(w.bytes.size() - 8));
        EXPECT_EQ(w.tag(8), "WAVE");
        EXPECT_EQ(w.tag(12), "fmt ");
        EXPECT_EQ(w.u32(16), 16u);
        // Format 3 is floating point in a WAV file. The byte rate and the frame size below follow
        // from two channels of 4 bytes, 8 bytes per frame.
        EXPECT_EQ(w.u16(20), 3);
        EXPECT_EQ(w.u16(22), 2);
        EXPECT_EQ(w.u32(24), uint32_t(rate));
        EXPECT_EQ(w.u32(28), uint32_t(rate) * 8u);
        EXPECT_EQ(w.u16(32), 8);
        EXPECT_EQ(w.u16(34), 32);
        EXPECT_EQ(w.tag(36), "data");
        EXPECT_EQ(w.u32(40), 48u);
        for (int i = 0; i < 6; ++i) {
            // Both channels went through the same taps and share one scale factor, so each must
            // equal the tap divided by the peak: the first is 0.5 / 0.8 = 0.625.
            EXPECT_FLOAT_EQ(w.f32(44 + 8 * size_t(i)), taps[size_t(i)] / 0.8f) << i;
            EXPECT_FLOAT_EQ(w.f32(48 + 8 * size_t(i)), taps[size_t(i)] / 0.8f) << i;
        }
        wxRemoveFile(written);
    }
}

TEST(MeasureCapture, InverterPeaksAtMinusOneAndSilenceIsRefused) {
    Boxes boxes;
    {
        Rig rig(Kind::Inverter, 0, 48000.0f);
        TweakModuleIR page(nullptr, -1, "Save as IR...");
        page.set(&rig.module);
        const wxString path = tempPath("inverted.wav");
        ASSERT_TRUE(page.saveTo(tempPath("inverted")));  // no extension: ".wav" added
        const Wave w = readWave(path);
        // An impulse through a plain sign change leaves one loud frame, so everything else is
        // trimmed away.
        ASSERT_EQ(w.bytes.size(), size_t(44 + 8));
        // The scale comes from the size of the peak and not from its signed value, so the
        // inversion is still there in the file.
        EXPECT_EQ(w.f32(44), -1.0f);
        EXPECT_EQ(w.f32(48), -1.0f);
        wxRemoveFile(path);
    }
    {
        Rig rig(Kind::Silent, 0, 48000.0f);
        TweakModuleIR page(nullptr, -1, "Save as IR...");
        page.set(&rig.module);
        const wxString path = tempPath("silent.wav");
        wxRemoveFile(path);
        EXPECT_FALSE(page.saveTo(path));
        EXPECT_FALSE(wxFileExists(path));
        // The list also spans the first block, so a count of one shows that the successful save
        // raised no message.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].Find("silent"), wxNOT_FOUND) << boxes.texts[0];
        EXPECT_EQ(rig.skipCount(), 0);
    }
}

// A file that cannot be written says so and why, and leaves what was there:
// a missing folder, a "folder" that is a file (which stops root too), a full disk.
TEST(MeasureCapture, UnwritableFileSaysWhyAndKeepsTheOldOne) {
    Boxes boxes;
    vlxtest::TempDir dir(false);
    ASSERT_TRUE(vlxtest::writeText(dir.file("plain"), "x"));
    vlxtest::SmallTmpfs tiny("64k");
    struct Case {
        std::string path;
        const char* why;
    };
    std::vector<Case> cases = {{dir.file("missing/ir.wav"), "No such file or directory"},
                               {dir.file("plain/ir.wav"), "Not a directory"}};
    const std::string old = "an older file";
    if (tiny.mounted()) {
        // The older file has to be written before the filler takes the rest of the space. The
        // filler command ends by itself when the disk is full.
        ASSERT_TRUE(vlxtest::writeText(tiny.file("ir.wav"), old));
        vlxtest::run("cat /dev/zero > '" + tiny.file("filler") + "' 2>/dev/null");
        cases.push_back({tiny.file("ir.wav"), "No space left on device"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Rig rig(Kind::Identity, 0, 48000.0f);
        TweakModuleIR page(nullptr, -1, "Save as IR...");
        page.set(&rig.module);
        // Cleared for each case, so that the single message checked below belongs to this save.
        boxes.texts.clear();
        EXPECT_FALSE(page.saveTo(wxString::FromUTF8(c.path.c_str())));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "The file " + c.path + " could not be written: " + c.why + ".");
    }
    if (tiny.mounted()) {
        EXPECT_EQ(vlxtest::readText(tiny.file("ir.wav")), old);
    } else {
        // Mounting may not be possible on the machine, so the case is reported as not tried
        // instead of failing.
        std::printf("no small tmpfs here: the full disk is not tried\n");
    }
}

TEST(MeasureCapture, TrimKeepsTheLoudStretchOnly) {
    // Two channels; loud frames 3 and 5, a quiet one between, silence around.
    std::vector<float> s = {0, 0, 0.001f, 0, 0, 0, 0.5f, -0.25f, 0.001f, 0.001f, 0, 0.2f, 0, 0};
    const int kept = tweakNormaliseAndTrim(s.data(), 7);
    // Frames 3 to 5 are kept and moved to the front. Frame 1 has 0.001 against a peak of 0.5,
    // which is below the limit, while the equally quiet frame 4 stays because it lies between loud
    // ones.
    ASSERT_EQ(kept, 3);
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], -0.5f);
    // The right channel of old frame 5, now frame 2: 0.2 / 0.5 = 0.4.
    EXPECT_FLOAT_EQ(s[5], 0.4f);
    // Channels that cancel leave nothing.
    std::vector<float> cancel = {0.5f, -0.5f, 0.25f, -0.25f};
    // Each channel is loud by itself, but the two add up to 0 in both frames, so loudness is
    // judged on their sum and the result is the same as for silence.
    EXPECT_EQ(tweakNormaliseAndTrim(cancel.data(), 2), 0);
}

// ---------------------------------------------------------------- counter and lock on every path

namespace {

// The name labels a failure. The run takes the common base pointer and builds a fresh page on each
// call, so no page carries over from one run to the next.
struct PageRun {
    const char* name;
    std::function<void(Vw_miscCoreAccess*)> run;
};

std::vector<PageRun> everyRun() {
    return {
        {"frequency response",
         [](Vw_miscCoreAccess* m) {
             TweakModuleFrequencyResponse p(nullptr, -1, "Frequency response");
             p.set(m);
         }},
        {"harmonic distortion",
         [](Vw_miscCoreAccess* m) {
             TweakModuleThdAnalysis p(nullptr, -1, "Harmonic Distortion Analysis");
             p.set(m);
         }},
        {"oscilloscope",
         [](Vw_miscCoreAccess* m) {
             TweakModuleOscilloscope p(nullptr, -1, "Oscilloscope");
             p.set(m, nullptr);
         }},
        {"transient",
         [](Vw_miscCoreAccess* m) {
             TweakModuleTransient p(nullptr, -1, "Transient");
             p.set(m, nullptr);
         }},
        {"response of the capture page",
         [](Vw_miscCoreAccess* m) {
             TweakModuleIR p(nullptr, -1, "Save as IR...");
             p.set(m);
         }},
        {"capture",
         [](Vw_miscCoreAccess* m) {
             int frames = 0, channels = 0;
             // The samples are not needed here. The capture may return null when a buffer cannot
             // be had, and delete[] accepts that.
             delete[] tweakCaptureIR(m, frames, channels);
         }},
    };
}

// Compares the log with the state left behind. A run stopped early may have logged nothing, so
// zero raises and zero locks are allowed, but not more than one of each.
void expectBalanced(const Rig& rig, int skipBefore) {
    const std::string& e = rig.module.events;
    EXPECT_EQ(rig.skipCount(), skipBefore) << e;
    EXPECT_EQ(rig.module.lockDepth, 0) << e;
    EXPECT_FALSE(rig.module.pushedUnlocked) << e;
    EXPECT_EQ(count(e, 'S'), count(e, 's')) << e;
    EXPECT_LE(count(e, 'S'), 1) << e;
    EXPECT_EQ(count(e, 'L'), count(e, 'l')) << e;
    EXPECT_LE(count(e, 'L'), 1) << e;
    // Counter up before the lock; lock released before the counter comes down.
    if (count(e, 'L')) {
        // If the lock were taken without the counter, the search for 'S' would give npos, the
        // largest value, and this would fail as well.
        EXPECT_LT(e.find('S'), e.find('L')) << e;
        EXPECT_LT(e.find('l'), e.find('s')) << e;
    }
}

}  // namespace

TEST(MeasureGuards, EveryRunBalancedAlsoWithTheCounterRaisedAndFailedAllocations) {
    for (const PageRun& r : everyRun()) {
        SCOPED_TRACE(r.name);
        {
            Rig rig(Kind::Identity, 0, 44100.0f);
            r.run(&rig.module);
            expectBalanced(rig, 0);
            // Asked for only after a full run: a failed allocation may leave the log empty, and
            // front() must not be called on an empty string.
            EXPECT_EQ(rig.module.events.front(), 'S');
            EXPECT_EQ(rig.module.events.back(), 's');
        }
        {
            // Raised by someone else: back at 1 afterwards, and the output stays silent.
            Rig rig(Kind::Identity, 0, 44100.0f);
            // Raised on the engine directly, so the module's log shows just what the run itself
            // does. It is lowered again once the check is done.
            rig.engine.doSkipProcessing(false, false);
            r.run(&rig.module);
            expectBalanced(rig, 1);
            rig.engine.dontSkipProcessing();
        }
        // Each buffer of the run failing in turn, until the run makes no more.
        for (int n = 1; n < 20; ++n) {
            SCOPED_TRACE(n);
            Rig rig(Kind::Identity, 0, 44100.0f);
            failNthNothrowAllocation(n);
            r.run(&rig.module);
            // Read before the switch is turned off, because turning it off also clears this flag.
            const bool failed = allocationFailed();
            failNthNothrowAllocation(0);
            if (n == 1) {
                // Without this, a run that never reached the failing allocator would end the loop
                // in its first round and pass untested.
                EXPECT_TRUE(failed);  // every run allocates its buffers
            }
            expectBalanced(rig, 0);
            if (!failed) break;
        }
    }
}

// ---------------------------------------------------------------- the mix-down engine

namespace {

// Passes its input through at the mix-down engine's rate, four times the host's.
class DoublePass : public qwxcModuleCore<double, 1> {
public:
    explicit DoublePass(qwxcGenericNative<double, 1>* e) : qwxcModuleCore<double, 1>(e) {}
    const char* getName() override { return "test_double_pass"; }
    int getCategory() override { return 6; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }
    void OnPrepare() override {}
    int OnSetPreset(char*, int) override { return 1; }
    int OnGetPresetSize() override { return 0; }
    char* OnGetPreset() override { return nullptr; }
    // Samples are processed in place, so an empty body is a pass-through.
    void processSamples(qwxSafeStorage<double>*, int, int) override {}
};

}  // namespace

TEST(MeasureResponse, MixDownEngineAxisReachesTwiceTheHostRate) {
    vlxtest::BareEngine<double, 1> engine;
    engine.setExternalSampleRate(44100.0f);
    DoublePass module(&engine);
    TweakModuleFrequencyResponse page(nullptr, -1, "Frequency response");
    page.set(&module);
    // The engine runs at 4 times 44100 = 176400 Hz, and the axis ends at half of that.
    EXPECT_FLOAT_EQ(page.graph->m_fXMax[0], 88200.0f);
    EXPECT_NEAR(page.graph->m_data[0].values[100], 0.0, 1e-3);
    EXPECT_EQ(engine.getSkipProcessingCount(), 0);
}

// ---------------------------------------------------------------- with the audio thread running

TEST(MeasureLive, AudioOutputIsSilentWhileAPageMeasures) {
    vlxtest::BareEngine<float, 0> engine;
    engine.setExternalSampleRate(48000.0f);
    // Made with new and never deleted here, because the engine's list takes it over.
    auto* module = new AnalyticModule(&engine, Kind::Identity);  // the engine owns it
    engine.getModuleList().push_back(module);
    ASSERT_TRUE(engine.prepareProcessing());
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, checked{0}, loud{0};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        float* io[2] = {l.data(), r.data()};
        while (!stop.load()) {
            // Refilled on each round because input and output are the same buffers. The module
            // passes its input through, so a block that is not silenced comes out at a level above
            // zero.
            std::fill(l.begin(), l.end(), 0.5f);
            std::fill(r.begin(), r.end(), 0.5f);
            // The change number is read before the counter, and after the block both are looked at
            // again. A counter that is up at both ends could hide a fall and a new rise in
            // between; the changed number gives that away, and the block is then not judged.
            const int changes = module->skipChanges.load();
            const bool silenced = engine.getSkipProcessingCount() > 0;
            engine.processReplacing32bit(io, io, 256);
            // A block that ran wholly inside one measurement must be silent.
            if (silenced && engine.getSkipProcessingCount() > 0 && changes == module->skipChanges.load()) {
                ++checked;
                for (int i = 0; i < 256; ++i)
                    if (l[size_t(i)] != 0.0f || r[size_t(i)] != 0.0f) ++loud;
            }
            ++blocks;
            std::this_thread::yield();
        }
    });
    // A measurement of this module is short: on a loaded machine several rounds
    // may pass before a block falls wholly inside one.
    for (int round = 0; round < 3 || (checked.load() == 0 && round < 300); ++round) {
        for (const PageRun& r : everyRun()) r.run(module);
        // Waits for two more finished blocks: the first may have begun during the measurement, but
        // the next runs after it. This also keeps the rounds from racing past an audio thread that
        // gets no time.
        const int seen = blocks.load();
        while (blocks.load() < seen + 2) std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 6);
    // Without at least one checked block, the loud count below would be 0 for lack of evidence.
    EXPECT_GT(checked.load(), 0);
    EXPECT_EQ(loud.load(), 0) << checked.load() << " blocks checked";
    EXPECT_EQ(engine.getSkipProcessingCount(), 0);
}

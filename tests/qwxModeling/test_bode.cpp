// The Bode recorder against stages of known response, its level control and
// pre-roll; the presenter's curves, smoothing, error analysis and overlay
// filters; the simulator import; the filter code texts; the dialog under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "PageDrive.h"
#include "TweakTestModule.h"
#include "plot/qwxGraph.h"
#include "qwxControl/qwxSlider.h"
#include "qwxModeling/qwxBodeFlogger.h"
#include "qwxModeling/qwxMultipleBodePresenter.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakTubePages.h"
#include "tests/support/LogCapture.h"

using namespace tweaktest;

namespace {

constexpr double kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

// Runs `cycles` whole recording cycles with `stage` between generator and the probe of line 959.
template <typename Stage>
void run(qwxBodeFlogger& f, int cycles, Stage stage) {
    // A cycle is the pre-roll plus the sweep, so leaving out kPreRoll would end the run in the
    // middle of a recording.
    const int steps = cycles * (f.recordLength + qwxBodeFlogger::kPreRoll);
    for (int i = 0; i < steps; ++i) {
        double x = 0;
        f.probe_line(x, true, -1, "");
        double y = stage(x);
        f.probe_line(y, true, 959, "out");
    }
}

// Brings an angle into -pi .. pi, both ends included, by whole turns. It steps one turn at a time,
// so it suits angles a few turns out; an infinite one would keep it looping.
double wrapPi(double a) {
    while (a > M_PI) a -= 2 * M_PI;
    while (a < -M_PI) a += 2 * M_PI;
    return a;
}

}  // namespace

// Each stage has a closed-form response H, evaluated at the bin's angular frequency and compared
// with the recorded curve. Up to one bin in a hundred may miss the tolerance, so single outliers
// pass but a systematic error does not.
TEST(BodeRecorder, MeasuresKnownStagesPerBin) {
    const int n = 8192;
    const double c = 0.2;  // one-pole low-pass y += c (x - y)
    const struct {
        const char* name;
        // w is in radians per sample, so a delay of one sample is exactly polar(1, -w).
        std::function<std::complex<double>(double w)> H;
        double dbTolerance, phaseTolerance;
    } stages[] = {
        {"identity", [](double) { return std::complex<double>(1, 0); }, 1e-4, 1e-5},
        {"low-pass", [c](double w) { return c / (1.0 - (1.0 - c) * std::polar(1.0, -w)); }, 0.3, 0.05},
        {"delay", [](double w) { return std::polar(1.0, -w); }, 0.3, 0.05},
    };
    for (const auto& s : stages) {
        qwxBodeFlogger f(n, 0.001);
        // The stage's memory lives outside the lambda and carries over from one cycle to the next,
        // as it would in a running filter.
        double lp = 0, last = 0;
        const std::string name = s.name;
        run(f, 3, [&](double x) {
            if (name == "identity") return x;
            if (name == "low-pass") return lp += c * (x - lp);
            const double y = last;
            last = x;
            return y;
        });
        ASSERT_EQ(f.probes.size(), 2u);
        EXPECT_EQ(f.probes[1]->name, "out");
        BODE_CURVES b = f.calculateBode(1, 0);
        ASSERT_TRUE(b.db && b.phase);
        int checked = 0, off = 0;
        for (int k = 1; k < n / 2; ++k) {
            // Bins are 44100 / 8192 = 5.38 Hz apart, so the limits of 200 and 8000 Hz keep bins 38
            // to 1486. That makes 1449 checked bins, of which 14 may be off.
            const double hz = k * kRate / n;
            if (hz < 200 || hz > 8000) continue;
            const std::complex<double> h = s.H(kTwoPi * k / n);
            const double db = 8.656 * std::log(std::abs(h));
            // The recorder's phase is known up to whole turns of pi from bin 0 on.
            const double dp = std::fabs(wrapPi(2 * (b.phase[k] - std::arg(h))) / 2);
            ++checked;
            // dp doubles the phase difference before wrapping and halves it afterwards, which
            // makes differences of pi vanish: 3.2 becomes 6.4, wraps to 0.117 and counts as 0.058.
            if (std::fabs(b.db[k] - db) > s.dbTolerance || dp > s.phaseTolerance) ++off;
        }
        EXPECT_GT(checked, 300);
        EXPECT_LE(off, checked / 100) << s.name;
    }
    // Out of range: two nulls.
    qwxBodeFlogger f(1024);
    double x = 0;
    // This registers the generator probe alone, so 0 is the one valid index. The calls below put
    // an index past the end in either argument, then a negative one. The null name has to be
    // accepted too.
    f.probe_line(x, true, -1, nullptr);
    EXPECT_FALSE(f.calculateBode(1, 0).db);
    EXPECT_FALSE(f.calculateBode(0, 3).db);
    EXPECT_FALSE(f.calculateBode(0, -1).phase);
}

TEST(BodeRecorder, ProbeAgainstItselfIsFlat) {
    qwxBodeFlogger f(4096);
    // The factor -3 gives the probe a level and a sign unlike the generator's, so exact zeros
    // below can only come from comparing the probe with itself.
    run(f, 2, [](double x) { return -3 * x; });
    BODE_CURVES self = f.calculateBode(1, 1);
    ASSERT_TRUE(self.db);
    for (int k = 0; k < 2048; ++k) {
        EXPECT_EQ(self.db[k], 0.0) << k;
        EXPECT_EQ(self.phase[k], 0.0) << k;
    }
    // A silent probe: minus the largest float in every bin.
    qwxBodeFlogger g(1024);
    run(g, 1, [](double) { return 0.0; });
    BODE_CURVES silent = g.calculateBode(1, 0);
    EXPECT_EQ(silent.db[5], -double(FLT_MAX));
}

TEST(BodeRecorder, PreRollSweepStartAndLevelControl) {
    const int n = 2048;
    qwxBodeFlogger f(n, 0.001);
    double x = 7;
    // With the second argument false the call must leave the sample alone and register no probe.
    f.probe_line(x, false, -1, "");
    EXPECT_EQ(x, 7);
    EXPECT_TRUE(f.probes.empty());
    std::vector<double> gen;
    const double gain = 2;
    std::vector<double> amplitudes, expected;
    // Holds the last sample of the sweep before; 0 stands in for it in the first cycle.
    double staleLast = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        // Read before the cycle runs, because the recorder replaces sweepAmplitude during it and
        // the expected value depends on the old level.
        const double amp = f.sweepAmplitude;
        for (int i = 0; i < n + qwxBodeFlogger::kPreRoll; ++i) {
            double s = 5;
            f.probe_line(s, true, -1, "");
            if (cycle == 0) gen.push_back(s);
            double y = gain * s;
            // The name changes after the first sample to show that a probe keeps the name it was
            // created with.
            f.probe_line(y, true, 12, i == 0 ? "first" : "later");
        }
        amplitudes.push_back(f.sweepAmplitude);
        // The gain stage's excursion over the sweep sets the next level: quieter at once, louder half-way.
        // The level is set before the stage's last sample of the sweep is recorded: the one
        // of the sweep before stands in for it.
        std::vector<double> out(f.probes[1]->finished.data(), f.probes[1]->finished.data() + n);
        // The swap does two jobs: it puts the previous sweep's last sample into this copy and
        // saves the current one for the next cycle.
        std::swap(out[size_t(n - 1)], staleLast);
        double peak = 0, sum = 0;
        for (int i = 0; i < n; ++i) {
            // The peak starts at 0 and takes no absolute value, so only positive samples can raise
            // it.
            peak = std::max(peak, out[size_t(i)]);
            sum += out[size_t(i)];
        }
        // Starting at 0.001 with gain 2, the excursion is about 0.002 and the candidate about 5,
        // so the level moves half-way to about 2.5. The next sweep then swings by about 5, and its
        // candidate of about 0.002 is taken at once.
        const double candidate = 0.01 / (peak - sum / n);
        expected.push_back(amp > candidate ? candidate : (candidate + amp) * 0.5);
    }
    EXPECT_EQ(f.probes[1]->name, "first");
    for (int i = 0; i < qwxBodeFlogger::kPreRoll; ++i) ASSERT_EQ(gen[size_t(i)], 0.0) << i;
    // The sweep starts at phase 0, so its first sample is also silent. The first audible one
    // follows at kPreRoll + 1, scaled by the constructor's amplitude of 0.001.
    EXPECT_EQ(gen[qwxBodeFlogger::kPreRoll], 0.0);
    EXPECT_DOUBLE_EQ(gen[qwxBodeFlogger::kPreRoll + 1], 0.001 * std::sin(0.0001424716553287982));
    for (size_t i = 0; i < amplitudes.size(); ++i) EXPECT_NEAR(amplitudes[i], expected[i], expected[i] * 1e-3) << i;
    EXPECT_GT(amplitudes[0], 1.0) << "a loud candidate moves half-way";
    EXPECT_LT(amplitudes[1], 0.01) << "a quiet one at once";
    // With the generator alone the level climbs half-way to 1.
    qwxBodeFlogger alone(1024, 0.2);
    // One whole cycle: 1024 sweep samples and the pre-roll, written out here as 8192.
    for (int i = 0; i < 1024 + 8192; ++i) {
        double s = 0;
        alone.probe_line(s, true, -1, "");
    }
    // Half-way from 0.2 to 1 is (0.2 + 1) / 2 = 0.6.
    EXPECT_DOUBLE_EQ(alone.sweepAmplitude, 0.6);
}

TEST(BodeRecorder, TubePageHookIsInstalledBesideTheOthers) {
    // The hooks are shared by the whole process, so a copy is kept here and put back at the end. A
    // reference would change along with the installs below.
    tweakTubeTestHooks before = tweakGetTubeTestHooks();
    tweakTubeTestHooks others;
    // A marker that does nothing. Finding the same pointer afterwards shows that the install adds
    // its own hook to the set instead of replacing the set.
    others.sineWave = [](wxWindow*, Vw_miscCoreAccess*, qwxcTube3<float, 0>*) {};
    tweakSetTubeTestHooks(others);
    qwxBodeInstallTubeHook();
    const tweakTubeTestHooks& now = tweakGetTubeTestHooks();
    EXPECT_EQ(now.sineWave, others.sineWave);
    ASSERT_NE(now.makeBodeRecorder, nullptr);
    std::unique_ptr<tweakBodeRecorder> r(now.makeBodeRecorder());
    EXPECT_EQ(r->probeLength(), 32768);
    tweakSetTubeTestHooks(before);
}

// ---------------------------------------------------------------- presenter

namespace {

// A broadband probe: a short decaying noise burst, the same every run.
std::vector<double> burst(int n) {
    // Samples after the first quarter stay 0. The fixed seed and the unsigned arithmetic, which
    // wraps at 32 bits, make the sequence repeatable; dropping the low 8 bits leaves a value in 0
    // .. 1, shifted to -0.5 .. 0.5 before the decay.
    std::vector<double> v(size_t(n), 0.0);
    uint32_t s = 12345;
    for (int i = 0; i < n / 4; ++i) {
        s = s * 1664525u + 1013904223u;
        v[size_t(i)] = (double(s >> 8) / double(1 << 24) - 0.5) * std::exp(-i / 200.0);
    }
    return v;
}

// Owns one dialog for a test. The arrow operator reaches the dialog's members, while update()
// belongs to the wrapper and is called with a dot. Settings outlive a dialog within the process,
// so they are cleared before the dialog reads them; otherwise the outcome would depend on test
// order.
struct Presenter {
    Presenter() {
        qwxMultipleBodePresenter::forgetSettings();
        p = new qwxMultipleBodePresenter(nullptr, 10000, "qwxMultipleBodePresenter");
    }
    // A wxWidgets top-level window is released with Destroy(), not delete, so that events still
    // pending for it can be handled first.
    ~Presenter() { p->Destroy(); }
    qwxMultipleBodePresenter* operator->() { return p; }
    void update(int mode) {
        // SetSelection sends no event in wxWidgets, so the curves have to be recalculated by an
        // explicit call.
        p->modeRadio->SetSelection(mode);
        p->updateBode();
    }
    qwxMultipleBodePresenter* p;
};

}  // namespace

TEST(BodePresenter, ProbeCurvesSmoothingAndImportedCurve) {
    const int n = 4096;
    std::vector<double> ref = burst(n), doubled = ref;
    for (double& v : doubled) v *= 2;
    Presenter p;
    p->add(ref.data(), n, 44100, "Reference", "Hz", 22050);
    p->add(doubled.data(), n, 44100, "Probe at line: 959", "Hz", 22050);
    // Both choices start at entry 0, so the first update compares the reference with itself and
    // must give 0 dB.
    EXPECT_EQ(p->referenceChoice->GetSelection(), 0);
    EXPECT_EQ(p->probeChoice->GetSelection(), 0);
    p.update(0);
    for (int k = 1; k < n / 2; ++k) ASSERT_NEAR(p->dbCurve[size_t(k)], 0.0, 1e-5) << k;

    p->probeChoice->SetSelection(1);
    p.update(0);
    for (int k = 1; k < n / 2; ++k) {
        // Twice the signal is a ratio of 2 in each bin: 8.656 * ln 2 = 6.00 dB, with no change of
        // phase.
        ASSERT_NEAR(p->dbCurve[size_t(k)], 8.656 * std::log(2.0), 1e-4) << k;
        ASSERT_NEAR(p->phaseCurve[size_t(k)], 0.0, 1e-5) << k;
    }
    // Smoothing: bin 0 averages bins 0..4, bin 100 bins 75..124.
    std::vector<double> ramp = ref;
    // Adding a copy shifted by 7 samples, wrapped round the end, makes the response ripple between
    // gains of 0.7 and 1.3. On a flat curve smoothing would change nothing and the test could not
    // see it.
    for (int i = 0; i < n; ++i) ramp[size_t(i)] = ref[size_t(i)] + 0.3 * ref[size_t((i + 7) % n)];
    p->add(ramp.data(), n, 44100, "ramp", "Hz", 22050);
    p->probeChoice->SetSelection(2);
    p.update(0);
    // A copy, because the next update overwrites dbCurve with the smoothed values.
    const std::vector<double> raw = p->dbCurve;
    p->smoothCheck->SetValue(true);
    p.update(0);
    // Both ends count, so the two calls average 5 and 50 bins. The sum is kept in float because
    // EXPECT_FLOAT_EQ allows only 4 units in the last place.
    auto mean = [&](int from, int to) {
        float s = 0;
        for (int j = from; j <= to; ++j) s += float(raw[size_t(j)]);
        return s / float(to - from + 1);
    };
    EXPECT_FLOAT_EQ(float(p->dbCurve[0]), mean(0, 4));
    EXPECT_FLOAT_EQ(float(p->dbCurve[100]), mean(75, 124));

    // An imported curve is sampled at the first point at or above each bin.
    auto curve = std::make_unique<IMPORTED_OVERLAY>();
    // Room for 2000 points; how many are in use is tracked separately in count.
    curve->frequencies.enlarge(2000);
    curve->levels.enlarge(2000);
    const double points[][2] = {{100, -1}, {1000, -2}, {5000, -3}};
    for (const auto& pt : points) {
        curve->frequencies[curve->count] = pt[0];
        curve->levels[curve->count++] = pt[1];
    }
    // The dialog owns the curve from here on. The list entry is added by hand next, so that entry
    // 0 of the choice matches overlay 0.
    p->overlays.push_back(std::move(curve));
    p->overlayChoice->Append("amp");
    p->overlayChoice->SetSelection(0);
    p->smoothCheck->SetValue(false);
    p.update(0);
    for (int k = 0; k < n / 2; ++k) {
        const double f = k * 44100.0 / n;
        // Bins are 10.77 Hz apart: bin 9 (96.9 Hz) takes -1, bin 10 (107.7 Hz) already -2, bin 93
        // (1001.3 Hz) -3. From bin 465 (5006.5 Hz) on no point lies above, and the curve is 0.
        const double want = f <= 100 ? -1 : f <= 1000 ? -2 : f <= 5000 ? -3 : 0;
        ASSERT_EQ(p->overlayCurve[size_t(k)], want) << k;
    }
    saveWindowShot(p.p, "bode_presenter_overlay");
    // Error analysis in both directions; the weighted mean over 30 .. 12000 Hz.
    for (int mode : {1, 2}) {
        p.update(mode);
        double sum = 0, weight = 0;
        for (int k = 0; k < n / 2; ++k) {
            // Mode 1 is program minus imported curve, mode 2 the reverse, so the mean changes sign
            // between the two passes.
            const double e = mode == 1 ? p->dbCurve[size_t(k)] - p->overlayCurve[size_t(k)]
                                       : p->overlayCurve[size_t(k)] - p->dbCurve[size_t(k)];
            ASSERT_EQ(p->errorCurve[size_t(k)], e);
            const double f = float(k) * 44100.0f / float(n);
            if (f >= 30 && f <= 12000) {
                // Low frequencies count more: the weight is 0.37 at 6000 Hz and 0.14 at 12000 Hz.
                weight += std::exp(-f / 6000);
                sum += std::exp(-f / 6000) * e;
            }
        }
        EXPECT_NEAR(p->weightedMean, sum / weight, 1e-3);
        // The mean is drawn as a level line, so an arbitrary element must equal it.
        EXPECT_EQ(p->meanLine[7], p->weightedMean);
        // The vertical axis has to span at least -1.5 to 1.5, however small the error is.
        EXPECT_LE(p.p->plot->m_fYMin[0], -1.5f);
        EXPECT_GE(p.p->plot->m_fYMax[0], 1.5f);
        if (mode == 1) saveWindowShot(p.p, "bode_presenter_mode1");
    }
}

TEST(BodePresenter, NothingToCompareEmptiesThePlot) {
    Presenter p;
    p->updateBode();  // no probes at all
    EXPECT_FALSE(p->plot->m_data[0].shown);
    std::vector<double> v = burst(64);
    p->add(v.data(), 64, 44100, "Reference", "Hz", 22050);
    EXPECT_EQ(p->referenceChoice->GetSelection(), 0) << "an empty list kept the remembered entry";
    p.update(1);
    EXPECT_TRUE(p->plot->m_data[0].shown);
    // 64 samples give 32 bins, half the record length.
    EXPECT_EQ(p->plot->m_data[0].count, 32);
    // The plot was visible just before, so the update that follows must actively hide all six sets
    // rather than leave old curves standing.
    p->deleteprobes();  // a remembered selection beyond the list
    p.update(0);
    for (int set = 0; set < 6; ++set) EXPECT_FALSE(p->plot->m_data[set].shown) << set;
    // No bin between 30 and 12000 Hz: the mean is 0.
    Presenter q;
    std::vector<double> four = {1, 0.5, 0.25, 0.125};
    // Four samples at 100000 Hz give bins at 0 and 25000 Hz, both outside the range. The sum of
    // weights is then 0 and must not be divided by.
    q->add(four.data(), 4, 100000, "Reference", "Hz", 50000);
    q.update(1);
    EXPECT_EQ(q->weightedMean, 0.0);
}

TEST(BodePresenter, FilterCurvesMatchTheSectionsAndIntegrateChangesTheProgramCurve) {
    const int n = 8192;
    std::vector<double> ref = burst(n);
    Presenter p;
    p->add(ref.data(), n, 44100, "Reference", "Hz", 22050);
    choose(p->typeChoice1, 3);
    p->freqSlider1->setValue(800);
    p->coarseDbSlider1->setValue(-6);
    p->fineDbSlider1->setValue(1.5f);
    p->coarseGainSlider->setValue(-2);
    choose(p->typeChoice2, 5);
    p->freqSlider2->setValue(3000);
    p->coarseDbSlider2->setValue(4);
    p->qSlider->setValue(2);
    p.update(2);
    EXPECT_EQ(p->totalGainText->GetLabel(), "Total gain: -2.000dB");
    // Evaluates a section at z = e^(jw) from its own coefficients, independently of the dialog's
    // curve. Mind the signs: na1 and na2 are added in the denominator, while firstPole is
    // subtracted.
    auto response = [&](const qwxcGenfilter<double, 1>& f, bool second, double w) {
        const std::complex<double> z1 = std::polar(1.0, -w);
        if (second) return (f.nb0 + f.nb1 * z1 + f.nb2 * z1 * z1) / (1.0 + f.na1 * z1 + f.na2 * z1 * z1);
        return (f.firstB0 + f.firstB1 * z1) / (1.0 - f.firstPole * z1);
    };
    // A stride of 37 tests 111 of the 4095 bins, spread over the whole range.
    for (int k = 1; k < n / 2; k += 37) {
        const double w = kTwoPi * k / n;
        EXPECT_NEAR(p->filterCurve1[size_t(k)], 8.656 * std::log(std::abs(response(p->overlayFilter1, false, w))), 0.01)
            << k;
        EXPECT_NEAR(p->filterCurve2[size_t(k)], 8.656 * std::log(std::abs(response(p->overlayFilter2, true, w))), 0.01)
            << k;
        // Filter 3 was left at its default type and must be flat.
        EXPECT_NEAR(p->filterCurve3[size_t(k)], 0.0, 1e-6) << k;
    }
    EXPECT_TRUE(p->plot->m_data[3].shown);
    EXPECT_EQ(p->plot->m_data[3].count, n / 2);
    // Integrated, filter 1 shapes the program curve itself and leaves the overlay.
    const std::vector<double> plain = p->dbCurve;
    tick(p->integrateCheck1, true);
    p.update(0);
    int changed = 0;
    for (int k = 1; k < n / 2; k += 37) {
        if (std::fabs(p->dbCurve[size_t(k)] - plain[size_t(k)]) > 0.5) ++changed;
        EXPECT_NEAR(p->dbCurve[size_t(k)], 8.656 * std::log(std::abs(response(p->overlayFilter1, false, kTwoPi * k / n))),
                    0.05)
            << k;
    }
    EXPECT_GT(changed, 10);
    p.update(2);
    EXPECT_FALSE(p->plot->m_data[3].shown) << "an integrated filter has no overlay";
    EXPECT_TRUE(p->plot->m_data[4].shown);
}

// ---------------------------------------------------------------- import

TEST(BodeImport, ExportTextsBecomeCurves) {
    // Reduces each curve to "name:count", so that a whole import can be compared in one step.
    auto names = [](const std::vector<std::unique_ptr<IMPORTED_OVERLAY>>& v) {
        std::vector<std::string> out;
        for (const auto& c : v) out.push_back(c->name.ToStdString() + ":" + std::to_string(c->count));
        return out;
    };
    using S = std::vector<std::string>;
    const struct {
        const char* text;
        S curves;
    } cases[] = {
        {"Freq.\tV(out)\n10\t(-1.5dB,0)\n20\t(-2dB,1)\n", {"amp:2"}},
        {"Step Information: Rload=8  (Run: 1/2)\r\n10 (-1dB)\r\n20 (-2dB)\r\n"
         "Step Information: Rload=16 (Run: 2/2)\r\n10 (-3dB)\r\n",
         {"amp (Rload=8):2", "amp (Rload=16):1"}},
        {"10 (1dB)\n\n20 (2dB)\n", {"amp:1", "amp:1"}},      // a blank line splits a block
        {"10 (1dB)\n0 (5dB)\n20 (2dB)\n", {"amp:1", "amp:1"}},  // frequency 0 is a separator
        {"10 (1dB)\r20 (2dB)\r", {"amp:2"}},
        {"header only\nStep Information: x (no run)\n", {}},
        {"", {}},
    };
    // Lines without a leading number add no point, and a step without points adds no curve. The
    // step's text up to "(Run" goes into the name, and all three kinds of line end are accepted.
    for (const auto& c : cases) EXPECT_EQ(names(bodeImportText("amp", c.text)), c.curves) << c.text;

    // Levels: the number after "(" up to the first "d".
    const struct {
        // Without a "(" the reading starts at the line's beginning, so the frequency 500 comes
        // back as the level. A "d" before the bracket does not count, text that is no number gives
        // 0, and a negative frequency is kept, unlike 0.
        const char* line;
        double hz, db;
    } levels[] = {
        {"1000 (-3.5dB,-45)", 1000, -3.5},  {"  1e3\t(+2.5e-1dB)", 1000, 0.25}, {"500 (abcdB)", 500, 0},
        {"500 no bracket -2", 500, 500},     {"250 d(-7)", 250, -7},              {"-20 (-1dB)", -20, -1},
    };
    for (const auto& l : levels) {
        auto v = bodeImportText("x", l.line);
        ASSERT_EQ(v.size(), 1u) << l.line;
        EXPECT_EQ(v[0]->frequencies[0], l.hz) << l.line;
        EXPECT_EQ(v[0]->levels[0], l.db) << l.line;
    }

    // At most 2000 points per curve; the rest of the block is dropped and logged once.
    std::string big;
    // Counting starts at 1 because a frequency of 0 would split the curve.
    for (int i = 1; i <= 2500; ++i) big += std::to_string(i) + " (-1dB)\n";
    // The recorder must exist before the import runs, or it would miss the message.
    vlxtest::LogRecorder log;
    auto v = bodeImportText("big", big);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]->count, 2000);
    EXPECT_EQ(v[0]->frequencies[1999], 2000.0);
    EXPECT_EQ(log.countAny("holds more than 2000 points"), 1);
}

TEST(BodeImport, FilesAreListedInTheProbe2Choice) {
    const std::string path = std::string(VLX_SHOT_DIR) + "/amp.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the dialog reads it.
    std::ofstream(path) << "Step Information: R=1 (Run: 1/1)\n100 (-1dB)\n";
    Presenter p;
    p->add(wxString(path));
    // Adding the same file again lists it a second time. The missing file after it adds no entry,
    // hence the count of 2.
    p->add(wxString(path));
    p->add(wxString(std::string(VLX_SHOT_DIR) + "/missing.txt"));
    ASSERT_EQ(p->overlayChoice->GetCount(), 2u);
    EXPECT_EQ(p->overlayChoice->GetString(1), "amp (R=1)");
    EXPECT_EQ(p->overlayChoice->GetSelection(), 0);
}

// ---------------------------------------------------------------- code texts

TEST(BodeCode, OneShotAndArrayTexts) {
    allfilterparameters a;
    a.type[0] = 3;
    a.freq[0] = 800;
    a.db[0] = -4.5f;
    a.totalGain[0] = -2;
    EXPECT_EQ(bodeOneShotCode(a), "FILTER1.setupLSm(getSampleRate(), 800.0, -4.500);\nFILTER1.setGainDB(-2.000);\n");
    allfilterparameters none;
    // A gain without a filter type produces no code at all.
    none.totalGain[0] = 3;
    EXPECT_EQ(bodeOneShotCode(none), "");
    allfilterparameters b;
    b.type[1] = 5;
    b.freq[1] = 3000;
    b.db[1] = 4;
    b.q[1] = 2;
    b.type[2] = 2;
    b.freq[2] = 40;
    // The gain line appears only when the total gain is not 0, and a type that needs only a
    // frequency gets no further arguments.
    EXPECT_EQ(bodeOneShotCode(b), "FILTER2.setupEQ(getSampleRate(), 3000.0, 4.000, 2.000);\n"
                                  "FILTER3.setupHP(getSampleRate(), 40.0);\n");

    allfilterparameters p1, p2;
    p1.position = 0.25;
    p1.type[0] = 1;
    p1.freq[0] = 800;
    p2.position = 0.75;
    p2.type[0] = 1;
    p2.freq[0] = 1200;
    EXPECT_EQ(bodeOneArrayString({p1, p2}, "freq1", 0, 0),
              "static iARRAY freq1[] = { {0.250, 800.000}, {0.750, 1200.000} };\n");
    // Unlike the one-shot text, the array text writes the gain of filter 1 even when it is 0 at
    // each point.
    EXPECT_EQ(bodeArrayCode({p1, p2}),
              "static iARRAY freq1[] = { {0.250, 800.000}, {0.750, 1200.000} };\n"
              "static iARRAY tg1[] = { {0.250, 0.000}, {0.750, 0.000} };\n\n"
              "FILTERNAME1.setupLP(getSampleRate(), getInterArrayValue(freq1, fNormalizedPotValue));\n"
              "FILTERNAME1.setGainDB(getInterArrayValue(tg1, fNormalizedPotValue));\n\n");
    allfilterparameters lp2;
    lp2.type[1] = 6;
    lp2.freq[1] = 5000;
    lp2.q[1] = 0.7f;
    // Filter 2 gets a db2 array although setupLP does not use it, and it has no gain line.
    EXPECT_EQ(bodeArrayCode({lp2}),
              "static iARRAY freq2[] = { {0.000, 5000.000} };\n"
              "static iARRAY db2[] = { {0.000, 0.000} };\n"
              "static iARRAY q2[] = { {0.000, 0.700} };\n\n"
              "FILTERNAME2.setupLP(getSampleRate(), getInterArrayValue(freq2, fNormalizedPotValue), "
              "getInterArrayValue(q2, fNormalizedPotValue));\n\n");
    // The first point has type 0, so filter 2 is left out although the second point sets it.
    EXPECT_EQ(bodeArrayCode({allfilterparameters(), lp2}), "") << "the first point decides";
    EXPECT_EQ(bodeArrayCode({}), "");
    EXPECT_EQ(bodeFilterName(7), "ERROR!");
    EXPECT_EQ(bodeFilterName(-1), "ERROR!");
}

// ---------------------------------------------------------------- dialog

TEST(BodeDialog, ControlsRememberTheLastUpdate) {
    {
        // The inner block destroys this dialog before the next one opens, so only the remembered
        // settings link the two.
        Presenter p;
        EXPECT_FLOAT_EQ(p->freqSlider1->getValue(), 1000);
        EXPECT_FLOAT_EQ(p->qSlider->getValue(), 0.7f);
        EXPECT_EQ(p->typeChoice2->GetSelection(), 0);
        EXPECT_EQ(p->typeChoice2->GetCount(), 7u);
        EXPECT_EQ(p->modeRadio->GetSelection(), 0);
        EXPECT_FALSE(p->filterNotebook->IsEnabled());
        EXPECT_FALSE(p->smoothCheck->GetValue());
        std::vector<double> v = burst(4096);
        p->add(v.data(), 4096, 44100, "Reference", "Hz", 22050);
        saveWindowShot(p.p, "bode_presenter_mode0");
        p->modeRadio->SetSelection(2);
        // The selection above sent no event, so the radio box's event is built by hand to run the
        // handler that enables the notebook.
        wxCommandEvent ev(wxEVT_RADIOBOX, 10011);
        p->ProcessWindowEvent(ev);
        EXPECT_TRUE(p->filterNotebook->IsEnabled());
        choose(p->typeChoice1, 4);
        p->freqSlider1->setValue(2500);
        tick(p->integrateCheck2, true);
        click(p.p, 10004);
        p->freqSlider1->setValue(100);  // moved after the update: not remembered
        p->arrayPositionText->SetValue("0.5");
        click(p.p, 10031);
        // The point uses the 2500 Hz of the last update, not the 100 Hz the slider shows now.
        EXPECT_TRUE(p->arrayCodeText->GetValue().Contains("{0.500, 2500.000}"));
        EXPECT_TRUE(p->oneShotText->GetValue().StartsWith("FILTER1.setupHSm(getSampleRate(), 2500.0, 0.000);"));
        saveWindowShot(p.p, "bode_presenter_mode2");
        p->filterNotebook->SetSelection(3);
        saveWindowShot(p.p, "bode_presenter_oneshot");
        p->filterNotebook->SetSelection(4);
        saveWindowShot(p.p, "bode_presenter_arrays");
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, p->GetId());
        p->ProcessWindowEvent(close);
        EXPECT_TRUE(p->probes.empty());
        // Closing empties the probe data, while the reference choice still counts one entry.
        EXPECT_EQ(p->referenceChoice->GetCount(), 1u);
    }
    // The next opening in the same process: no forgetSettings.
    qwxMultipleBodePresenter* again = new qwxMultipleBodePresenter(nullptr, 10000, "again");
    EXPECT_EQ(again->modeRadio->GetSelection(), 2);
    EXPECT_TRUE(again->filterNotebook->IsEnabled());
    EXPECT_EQ(again->typeChoice1->GetSelection(), 4);
    EXPECT_FLOAT_EQ(again->freqSlider1->getValue(), 2500);
    // The tick set before the last update does not come back, unlike the filter type and
    // frequency.
    EXPECT_FALSE(again->integrateCheck2->GetValue());
    again->arrayPositionText->SetValue("junk");
    click(again, 10031);
    // Text that is no number counts as position 0. The list of points outlived the first dialog
    // and keeps the order of adding: 0.500 stands before 0.000.
    EXPECT_TRUE(again->arrayCodeText->GetValue().Contains("{0.500, 2500.000}, {0.000, 2500.000}"));
    again->Destroy();
}

TEST(BodeDialog, RecorderOpensThePresenterWithItsProbes) {
    qwxMultipleBodePresenter::forgetSettings();
    qwxBodeFlogger f(4096, 0.001);
    double lp = 0;
    run(f, 2, [&](double x) { return lp += 0.1 * (x - lp); });
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "host");
    std::vector<std::string> seen;
    {
        // The catcher runs this callback on the dialog that displayPlot opens, and its scope
        // covers both calls below.
        PageCatcher catcher([&](wxDialog& d) {
            auto* p = dynamic_cast<qwxMultipleBodePresenter*>(&d);
            ASSERT_NE(p, nullptr);
            // Names are appended, not replaced, so a dialog opened by the call without a parent
            // would show up as extra entries in the final comparison.
            for (unsigned i = 0; i < p->probeChoice->GetCount(); ++i) seen.push_back(p->probeChoice->GetString(i).ToStdString());
            p->probeChoice->SetSelection(1);
            p->updateBode();
            saveWindowShot(p, "bode_presenter_recorder");
        });
        f.displayPlot(frame, 44100, "");
        f.displayPlot(nullptr, 44100, "");  // no parent: nothing
    }
    frame->Destroy();
    EXPECT_EQ(seen, (std::vector<std::string>{"Reference", "Probe at line: 959 (out)"}));
}

// The tube-stage page and its tests, and the tube's internal-properties page: what
// binding writes back, what each control writes, which edits reach the running
// stage (only "Apply", inside the module's section with processing skipped), and
// the transfer curve against Koren's triode equation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "PageDrive.h"
#include "TweakTestModule.h"
#include "plot/qwxAutoGraph.h"
#include "plot/qwxGraph.h"
#include "qwxMessage/qwxLog.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakTubePages.h"
#include "tests/support/LogCapture.h"

using namespace tweaktest;

namespace {

typedef qwxcTube3<float, 0> Tube;

TUBE_SET tubeTemplate(int type) {
    TUBE_SET s;
    Tube::loadTemplate(type, s);
    return s;
}

// Records the order of the calls Apply makes on the module.
class OrderModule : public TweakTestModule {
public:
    using TweakTestModule::TweakTestModule;
    void doSkipProcessing() override {
        calls += "skip ";
        TweakTestModule::doSkipProcessing();
    }
    void dontSkipProcessing() override {
        calls += "noskip ";
        TweakTestModule::dontSkipProcessing();
    }
    void enterGUISection() override {
        calls += "enter ";
        TweakTestModule::enterGUISection();
    }
    void leaveGUISection() override {
        calls += "leave ";
        TweakTestModule::leaveGUISection();
    }
    std::string calls;
};

struct CountingTube : Tube {
    void setup(float rate, TUBE_SET* record) override {
        ++setups;
        Tube::setup(rate, record);
    }
    int setups = 0;
};

std::vector<unsigned char> bytes(const TUBE_SET& s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&s);
    return std::vector<unsigned char>(p, p + sizeof s);
}

// Koren's triode plate current (the model's own equation) at grid voltage vg and plate voltage vp.
double koren(const TUBE_SET& s, double vg, double vp) {
    const double MU = s.MU, EX = s.EX, KG1 = s.KG1, KP = s.KP, KVB = s.KVB;
    const double e1 = (vp / KP) * std::log(1 + std::exp(KP * (1 / MU + vg / std::sqrt(KVB + vp * vp))));
    return std::pow(e1, EX) / KG1;
}

}  // namespace

TEST(TweakTubePage, BindingClampsAndShowsTheTubesClass) {
    TUBE_SET rec = tubeTemplate(15);  // EL34, push-pull by its template
    rec.mode = int32_t(TUBE_MODE_SINGLE_ENDED);
    rec.plateLoad = 100.0f;
    rec.feedbackDb = 40.0f;
    CountingTube stage;
    TweakModuleTubeV2 page(nullptr, -1, "Poweramp pentode");
    page.setStruct(&rec, nullptr, &stage, 1, 0);
    EXPECT_FLOAT_EQ(rec.plateLoad.raw(), 10.0f);
    EXPECT_EQ(page.plateLoadSlider->m_sLabel, "Transformer impedance (Z)");
    EXPECT_EQ(page.feedbackSlider, nullptr);  // the board's page has none
    EXPECT_FLOAT_EQ(rec.feedbackDb.raw(), 40.0f);
    EXPECT_TRUE(page.singleEnded->GetValue() && !page.pushPull->GetValue() && !page.plateFollower->GetValue());
    EXPECT_FALSE(page.plateFollower->IsEnabled());
    EXPECT_TRUE(page.forceBiasBox->IsEnabled());
    EXPECT_FALSE(page.biasAdjustSlider->IsEnabled());
    for (unsigned i = 0; i < page.typeChoice->GetCount(); ++i)
        EXPECT_TRUE(std::string(page.typeChoice->GetString(i).ToStdString()).find("Pentode") != std::string::npos)
            << page.typeChoice->GetString(i);
    EXPECT_EQ(page.typeChoice->GetStringSelection(), "EL34 Pentode");
    EXPECT_EQ(stage.setups, 0);  // binding leaves the running stage alone
    saveWindowShot(&page, "tweak_tube_page_pentode");

    // The utility module's page carries the feedback slider, bound to its field.
    TUBE_SET tri = tubeTemplate(1);
    tri.feedbackDb = 40.0f;
    tri.mode = 7;  // no known circuit: no schematic, no radio button
    TweakModuleTubeV2 utility(nullptr, -1, "Tube");
    utility.setStruct(&tri, nullptr, &stage, 1, 1);
    ASSERT_NE(utility.feedbackSlider, nullptr);
    EXPECT_FLOAT_EQ(tri.feedbackDb.raw(), 16.0f);
    EXPECT_FALSE(utility.plateFollower->GetValue() || utility.pushPull->GetValue() || utility.singleEnded->GetValue());
    EXPECT_EQ(utility.typeChoice->GetStringSelection(), "12AX7 / ECC83 Triode (Syl)");
    for (unsigned i = 0; i < utility.typeChoice->GetCount(); ++i)
        EXPECT_TRUE(utility.typeChoice->GetString(i).Contains("Triode")) << utility.typeChoice->GetString(i);

    // Ids 18 and above have no name: nothing is selected, and they count as pentodes.
    TUBE_SET unnamed = tubeTemplate(18);
    TweakModuleTubeV2 third(nullptr, -1, "Tube");
    third.setStruct(&unnamed, nullptr, &stage, 0, 0);
    EXPECT_EQ(third.typeChoice->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(third.typeChoice->GetString(0).Contains("Pentode"));
    EXPECT_FALSE(third.applyButton->IsEnabled());  // no live stage to apply to
}

TEST(TweakTubePage, CircuitButtonsRescaleTheLoad) {
    TUBE_SET rec = tubeTemplate(14);
    rec.mode = int32_t(TUBE_MODE_SINGLE_ENDED);
    rec.plateLoad = 4.0f;
    TweakModuleTubeV2 page(nullptr, -1, "Output");
    page.setStruct(&rec, nullptr, nullptr, 1, 0);
    wxCommandEvent radio(wxEVT_RADIOBUTTON, page.pushPull->GetId());
    page.GetEventHandler()->ProcessEvent(radio);
    EXPECT_EQ(rec.mode.getNative(), TUBE_MODE_PUSH_PULL);
    EXPECT_FLOAT_EQ(rec.plateLoad.raw(), 1.0f);
    EXPECT_TRUE(page.classSlider->IsEnabled());
    EXPECT_FALSE(page.clipLimitSlider->IsEnabled());
    wxCommandEvent single(wxEVT_RADIOBUTTON, page.singleEnded->GetId());
    page.GetEventHandler()->ProcessEvent(single);
    EXPECT_FLOAT_EQ(rec.plateLoad.raw(), 4.0f);
    EXPECT_EQ(rec.mode.getNative(), TUBE_MODE_SINGLE_ENDED);
    // The plate follower keeps the load.
    wxCommandEvent plate(wxEVT_RADIOBUTTON, page.plateFollower->GetId());
    page.GetEventHandler()->ProcessEvent(plate);
    EXPECT_FLOAT_EQ(rec.plateLoad.raw(), 4.0f);
    EXPECT_EQ(rec.mode.getNative(), TUBE_MODE_PLATE_FOLLOWER);
}

TEST(TweakTubePage, TemplateChoiceLoadsInternalsOrEverything) {
    TUBE_SET rec = tubeTemplate(1);
    rec.vpp = 320.0f;
    rec.character = 3;
    rec.rk = 2.2f;
    CountingTube stage;
    TweakModuleTubeV2 page(nullptr, -1, "Preamp stage 1");
    page.setStruct(&rec, nullptr, &stage, 1, 0);
    const std::vector<unsigned char> before = bytes(rec);
    const TUBE_SET want = tubeTemplate(2);  // 12AU7, the list's third triode
    ASSERT_TRUE(page.onlyInternals->GetValue());
    choose(page.typeChoice, 2);
    ASSERT_EQ(rec.tubeType.getNative(), 2);
    const std::vector<unsigned char> after = bytes(rec), templ = bytes(want);
    for (size_t i = 0; i < after.size(); ++i) {
        const bool internal = i < 24 || (i >= 100 && i < 112);
        if (internal) {
            EXPECT_EQ(after[i], templ[i]) << "byte " << i;
        } else {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    page.onlyInternals->SetValue(false);
    choose(page.typeChoice, 0);
    EXPECT_EQ(bytes(rec), bytes(tubeTemplate(0)));
    EXPECT_EQ(page.characterChoice->GetSelection(), 5);
    EXPECT_EQ(stage.setups, 0);
}

TEST(TweakTubePage, CharacterReachesTheRecordOnlyThroughDoneAndApply) {
    TUBE_SET rec = tubeTemplate(1);
    rec.character = 2;
    CountingTube stage;
    Rig rig;
    OrderModule module(&rig.engine);
    TweakModuleTubeV2 page(nullptr, -1, "Preamp stage 1");
    page.setStruct(&rec, &module, &stage, 1, 0);
    page.characterChoice->SetSelection(7);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, page.GetId());
    page.GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(rec.character.getNative(), 2);  // the close box is Cancel for the character
    click(&page, 10030);                      // "Done"
    EXPECT_EQ(rec.character.getNative(), 7);
    EXPECT_EQ(stage.setups, 0);
}

TEST(TweakTubePage, ReadoutsGreyUntilApplyRetunesTheStageInsideTheSection) {
    Rig rig;
    OrderModule module(&rig.engine);
    TUBE_SET rec = tubeTemplate(1);
    Tube::loadTemplate(1, rec);
    CountingTube stage;
    stage.setup(44100, &rec);
    TweakModuleTubeV2 page(nullptr, -1, "Preamp stage 1");
    page.setStruct(&rec, &module, &stage, 1, 0);
    EXPECT_TRUE(page.bypassText->GetLabel().StartsWith("Bypass cut frequency: ")) << page.bypassText->GetLabel();
    EXPECT_TRUE(page.bypassText->GetLabel().EndsWith(" dB)")) << page.bypassText->GetLabel();
    EXPECT_TRUE(page.millerText->GetLabel().EndsWith(" Hz") || page.millerText->GetLabel().EndsWith("kHz"));
    const int setupsBefore = stage.setups;
    for (qwxSlider* s : {page.plateLoadSlider, page.rkSlider, page.biasVoltSlider, page.ckSlider}) {
        click(&page, 10018);
        ASSERT_TRUE(page.bypassText->IsEnabled());
        moveSlider(s, s->getValue() * 1.1f + 0.1f);
        EXPECT_EQ(page.bypassText->GetLabel(), "Bypass cut frequency: ??") << s->m_sLabel;
        EXPECT_FALSE(page.bypassText->IsEnabled());
    }
    moveSlider(page.rgSlider, 300);
    EXPECT_EQ(page.millerText->GetLabel(), "Miller frequency: ??");
    EXPECT_FLOAT_EQ(rec.rg.raw(), 300);
    module.calls.clear();
    click(&page, 10018);  // "Apply"
    EXPECT_EQ(module.calls, "skip enter noskip leave ");
    EXPECT_EQ(stage.set.rg.raw(), 300.0f);  // the running stage took the record
    EXPECT_TRUE(page.millerText->IsEnabled());
    EXPECT_NE(page.millerText->GetLabel(), "Miller frequency: ??");
    tick(page.cathodeCapBox, false);
    EXPECT_EQ(rec.cathodeUnbypassed.stored(), 2006);
    EXPECT_FALSE(page.ckSlider->IsEnabled() || page.trebleBoostSlider->IsEnabled());
    EXPECT_EQ(page.bypassText->GetLabel(), "Bypass cut frequency: ??");
    click(&page, 10018);
    EXPECT_EQ(page.bypassText->GetLabel(), "Bypass cut frequency: N/A");
    EXPECT_EQ(stage.setups, setupsBefore + 6);
    tick(page.disableBox, true);
    EXPECT_EQ(rec.disabled.stored(), 2006);
    saveWindowShot(&page, "tweak_tube_page_triode");
}

// ---- the tests of the page

TEST(TweakTubeTests, TransferCurveFollowsKorensEquation) {
    TUBE_SET rec = tubeTemplate(1);  // 12AX7 plate follower, cathode bypassed
    const tweakTubeTransfer t = tweakMeasureTubeTransfer(44100, &rec);
    ASSERT_EQ(t.values.size(), 4096u);
    ASSERT_TRUE(t.triode);
    // The stage's operating point of a plate follower: the supply across the tube,
    // its plate load and the cathode resistor.
    const double vpp = rec.vpp, load = rec.plateLoad, rp = rec.rp, rk = rec.rk, mu = rec.MU;
    const double idle = vpp / ((rp + load + (mu + 1) * rk) * 1000);
    const double vp = vpp - load * idle * 1000;
    EXPECT_NEAR(t.idleCurrent, idle, idle * 1e-4);
    // The table is the plate current, scaled: every entry below the clip region
    // over the equation at its grid voltage gives one factor, within 0.5 %.
    const double step = (double(t.xMax) - t.xMin) / 4096;
    const int at = int((t.biasX - t.xMin) / step);
    const double scale = t.values[size_t(at)] / koren(rec, t.xMin + at * step, vp);
    const float top = *std::max_element(t.values.begin(), t.values.end());
    int compared = 0;
    for (int i = 0; i < 4096; ++i) {
        const double v = t.values[size_t(i)];
        if (v < 0.01 * top || v > 0.5 * top) continue;
        EXPECT_NEAR(v / koren(rec, t.xMin + i * step, vp), scale, 0.005 * scale) << i;
        ++compared;
    }
    EXPECT_GT(compared, 200);
    // The slope at the operating point is the stage's voltage gain MU Rp / (Rp + rp).
    EXPECT_NEAR(t.gain, mu * load / (load + rp), 0.01 * mu);
    // The operating point lies on the curve, read as the stage reads its table.
    const double u = (t.biasX - t.xMin) / step;
    const int i0 = int(u);
    EXPECT_NEAR(t.biasY, t.values[size_t(i0)] + (u - i0) * (t.values[size_t(i0) + 1] - t.values[size_t(i0)]),
                1e-3 * std::fabs(t.biasY) + 1e-6);
    EXPECT_GT(t.biasX, t.xMin);
    EXPECT_LT(t.biasX, t.xMax);
}

TEST(TweakTubeTests, TransferPlotUnitsAndNotes) {
    const struct {
        int type, circuit;
        const char* unit;
        int notes;
    } cases[] = {{1, TUBE_MODE_PLATE_FOLLOWER, "V (rel)", 4},
                 {15, TUBE_MODE_PUSH_PULL, "A", 2},
                 {14, TUBE_MODE_SINGLE_ENDED, "A", 2}};
    for (const auto& c : cases) {
        TUBE_SET rec = tubeTemplate(c.type);
        rec.mode = int32_t(c.circuit);
        if (c.circuit == TUBE_MODE_SINGLE_ENDED) rec.rk = 0.25f;
        TweakModuleTubeV2 page(nullptr, -1, "Tube");
        page.setStruct(&rec, nullptr, nullptr, 1, 0);
        page.characterChoice->SetSelection(9);
        std::vector<std::string> notes;
        wxString unit, title;
        {
            PageCatcher catcher([&](wxDialog& d) {
                auto* graph = dynamic_cast<qwxAutoGraph*>(&d);
                ASSERT_NE(graph, nullptr);
                title = d.GetTitle();
                unit = graph->m_pGraph->m_sUnitY[0];
                for (const VALUE_ANNOTATION& a : graph->m_pGraph->m_annotations)
                    if (!a.text.empty()) notes.push_back(a.text.ToStdString());
                if (c.type == 1) saveWindowShot(&d, "tweak_tube_transfer");
            });
            click(&page, 10031);
        }
        EXPECT_EQ(title, "Tube transfer function");
        EXPECT_EQ(unit, c.unit) << c.type;
        ASSERT_EQ(int(notes.size()), c.notes) << c.type;
        EXPECT_EQ(notes[0].rfind("Bias: ", 0), 0u) << notes[0];
        EXPECT_EQ(rec.character.getNative(), 9);  // "Transfer..." takes the Character first
        if (c.notes == 4) {
            EXPECT_EQ(notes[1].rfind("Voltage gain: ", 0), 0u) << notes[1];
            EXPECT_EQ(notes[2], "Tube has MU: 100.00");
            EXPECT_EQ(notes[3].rfind("VPP: 250.00 Volt, Plate voltage: ", 0), 0u) << notes[3];
        }
    }
}

namespace {

// A recorder that makes the sweep of the measuring tools: an exponential sine
// from 1 Hz to 22050 Hz over one probe length, amplitude 0.001.
struct SweepRecorder : tweakBodeRecorder {
    int probeLength() const override { return 32768; }
    void probe_line(double& sample, bool active, int tag, const char*) override {
        if (!active) return;
        if (tag == -1) {
            sample = 0.001 * std::sin(phase);
            phase += stepSize;
            stepSize *= factor;
            in.push_back(sample);
        } else {
            out.push_back(sample);
        }
    }
    void displayPlot(wxWindow*, float, const wxString&) override { ++plots; }
    ~SweepRecorder() override { seen = {out.size(), plots}; }
    static std::pair<size_t, int> seen;
    double phase = 0, stepSize = 6.283 / 44100, factor = std::pow(22050.0, 1.0 / 32768);
    std::vector<double> in, out;
    int plots = 0;
};

std::pair<size_t, int> SweepRecorder::seen;
SweepRecorder* lastRecorder = nullptr;
tweakBodeRecorder* makeRecorder() { return lastRecorder = new SweepRecorder; }

}  // namespace

TEST(TweakTubeTests, BodeSweepReportsProgressAndStopsOnCancel) {
    TUBE_SET rec = tubeTemplate(1);
    {
        SweepRecorder r;
        int calls = 0;
        EXPECT_TRUE(tweakRunTubeSweep(&rec, r, [&](int done, int total) {
            EXPECT_EQ(done, ++calls);
            EXPECT_EQ(total, 20);
            return true;
        }));
        EXPECT_EQ(calls, 20);
        ASSERT_EQ(r.out.size(), size_t(20 * 32768));
        // Within the first probe length the sweep passes 1 kHz; a bypassed 12AX7 stage
        // amplifies it by about its gain (35 dB) on a 0.001 sweep.
        double peak = 0;
        for (size_t i = 20000; i < 26000; ++i) peak = std::max(peak, std::fabs(r.out[i]));
        EXPECT_GT(peak, 0.001 * 20);
        EXPECT_LT(peak, 0.001 * 200);
        for (double v : r.out) ASSERT_TRUE(std::isfinite(v));
    }
    {
        SweepRecorder r;
        EXPECT_FALSE(tweakRunTubeSweep(&rec, r, [](int done, int) { return done < 3; }));
        EXPECT_EQ(r.out.size(), size_t(3 * 32768));
    }

    // The page: without the measuring tools its three buttons stay disabled.
    {
        TweakModuleTubeV2 page(nullptr, -1, "Tube");
        EXPECT_FALSE(page.bodeButton->IsEnabled() || page.sineButton->IsEnabled() || page.transientButton->IsEnabled());
        EXPECT_TRUE(page.transferButton->IsEnabled());
    }
    tweakTubeTestHooks hooks;
    hooks.makeBodeRecorder = makeRecorder;
    tweakSetTubeTestHooks(hooks);
    {
        TweakModuleTubeV2 page(nullptr, -1, "Tube");
        page.setStruct(&rec, nullptr, nullptr, 1, 0);
        EXPECT_TRUE(page.bodeButton->IsEnabled());
        int rounds = 0;
        page.sweepProgress = [&](int, int) { return ++rounds < 5; };  // the user cancels
        click(&page, 10115);
        ASSERT_NE(lastRecorder, nullptr);
        EXPECT_EQ(rounds, 5);
        EXPECT_EQ(SweepRecorder::seen.first, size_t(5 * 32768));
        EXPECT_EQ(SweepRecorder::seen.second, 0);  // a cancelled sweep shows no plot
        // The page's own progress dialog runs the whole sweep, and the plot follows.
        page.sweepProgress = nullptr;
        lastRecorder = nullptr;
        click(&page, 10115);
        ASSERT_NE(lastRecorder, nullptr);
        EXPECT_EQ(SweepRecorder::seen.first, size_t(20 * 32768));
        EXPECT_EQ(SweepRecorder::seen.second, 1);
    }
    tweakSetTubeTestHooks(tweakTubeTestHooks());
}

// ---- internal properties

TEST(TweakTubeInternals, BindingClampsTheConstantsAndKeepsTheCapacitance) {
    const struct {
        float mu, ex, cgp;
        float muAfter, exAfter, cgpShown;
    } cases[] = {{200, 1.4f, 1.7e-12f, 150, 1.4f, 1.7f}, {0, 5, 0, 2, 3, 0.1f}};
    for (const auto& c : cases) {
        TUBE_SET rec = tubeTemplate(1);
        rec.MU = c.mu;
        rec.EX = c.ex;
        rec.cgp = c.cgp;
        Tubeinternalproperties page(nullptr, 10029, "Tube internal properties");
        page.setStruct(&rec);
        EXPECT_FLOAT_EQ(rec.MU.raw(), c.muAfter);
        EXPECT_FLOAT_EQ(rec.EX.raw(), c.exAfter);
        EXPECT_NEAR(page.cgpSlider->getValue(), c.cgpShown, 1e-5f);
        EXPECT_EQ(rec.cgp.raw(), c.cgp);  // opening never writes it
        moveSlider(page.cgpSlider, 2.5f);
        EXPECT_FLOAT_EQ(rec.cgp.raw(), 2.5e-12f);
        moveSlider(page.kvbSlider, 5000);
        EXPECT_FLOAT_EQ(rec.KVB.raw(), 2000);
        if (c.mu == 200) saveWindowShot(&page, "tweak_tube_internals_page");
    }
}

TEST(TweakTubePage, EditInternalsOpensThePageOnTheSameRecord) {
    TUBE_SET rec = tubeTemplate(1);
    CountingTube stage;
    stage.setup(44100, &rec);
    TweakModuleTubeV2 page(nullptr, -1, "Tube");
    page.setStruct(&rec, nullptr, &stage, 1, 0);
    wxString title;
    int id = 0;
    {
        PageCatcher catcher([&](wxDialog& d) {
            title = d.GetTitle();
            id = d.GetId();
            auto* p = dynamic_cast<Tubeinternalproperties*>(&d);
            ASSERT_NE(p, nullptr);
            moveSlider(p->muSlider, 80);
        });
        click(&page, 10028);
    }
    EXPECT_EQ(title, "Tube internal properties");
    EXPECT_EQ(id, 10029);
    EXPECT_FLOAT_EQ(rec.MU.raw(), 80);
    EXPECT_EQ(page.bypassText->GetLabel(), "Bypass cut frequency: ??");
    EXPECT_EQ(page.millerText->GetLabel(), "Miller frequency: ??");
}

TEST(TweakTubePage, HostileRecordsAreSanitisedAndClamped) {
    TUBE_SET rec = tubeTemplate(1);
    rec.vpp = NAN;
    rec.rk = INFINITY;
    rec.rg = -5.0f;
    rec.couplingFreq = 1e30f;
    rec.character = 99;
    rec.tubeType = -3;
    vlxtest::LogRecorder log;
    TweakModuleTubeV2 page(nullptr, -1, "Tube");
    page.setStruct(&rec, nullptr, nullptr, 1, 0);
    EXPECT_FLOAT_EQ(rec.vpp.raw(), 50);  // NaN reads 0.5, then the slider's minimum
    EXPECT_FLOAT_EQ(rec.rk.raw(), 0.5f);
    EXPECT_FLOAT_EQ(rec.rg.raw(), 1);
    EXPECT_FLOAT_EQ(rec.couplingFreq.raw(), 750);
    EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was NAN"), 1);
    EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was not finite"), 1);
    EXPECT_EQ(page.typeChoice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(page.characterChoice->GetSelection(), wxNOT_FOUND);
    click(&page, 10030);
    EXPECT_EQ(rec.character.getNative(), 99);  // no choice: the stored value stays
}

TEST(TweakTubePage, UnnamedTypesGetTheTypeIndependentDefaults) {
    for (int id = 0; id < 18; ++id) EXPECT_STRNE(tweakModuleDialog::tubeName(id), "") << id;
    EXPECT_STREQ(tweakModuleDialog::tubeName(18), "");
    // An unnamed id is a pentode of no constants: its template is a named pentode's
    // without the type, the tube constants and the three model constants.
    const std::vector<unsigned char> unnamed = bytes(tubeTemplate(18)), named = bytes(tubeTemplate(3));
    for (size_t i = 0; i < unnamed.size(); ++i) {
        const bool ownsTube = i < 24 || (i >= 100 && i < 112);
        if (!ownsTube) {
            EXPECT_EQ(unnamed[i], named[i]) << i;
        } else if (i >= 4) {
            EXPECT_EQ(unnamed[i], 0) << i;
        }
    }
}

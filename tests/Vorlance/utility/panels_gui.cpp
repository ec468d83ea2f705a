// The utility modules' panels on the shipped skin under Xvfb: every control
// sends its id, the level panels' meters follow the module, a Learn run sets
// the level and ends by itself, and the tube panels are tinted apart.
#include <cmath>
#include <cstdlib>

#include <wx/app.h>
#include <wx/xrc/xmlres.h>

#include "Vorlance/utility/AnalyserPanel.h"
#include "Vorlance/utility/TunerPanels.h"
#include "Vorlance/utility/UtilityPanels.h"
#include "Vorlance/utility/utl_fanalyzer.h"
#include "Vorlance/utility/utl_levels.h"
#include "Vorlance/utility/utl_tuner.h"
#include "plot/qwxGraph.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxModeling/tweakCircuitPages.h"
#include "qwxModeling/tweakTubePages.h"
#include "tests/Vorlance/FacePanelRig.h"
#include "tests/Vorlance/ModuleHarness.h"

using namespace edtest;
using namespace facetest;

namespace {

class UtilityPanels : public FacePanels {};

// Ends the next modal page the moment it shows.
void closeNextPage(bool& seen) {
    wxTheApp->CallAfter([&seen] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w))
                if (d->IsModal()) {
                    seen = true;
                    d->EndModal(wxID_OK);
                }
    });
}

}  // namespace

TEST_F(UtilityPanels, EveryControlSendsItsIdAndThePagesOpen) {
    srand(7);
    open({"utl_tonestack", "utl_tube", "utl_levels", "utl_stereo_levels", "utl_tube"}, 8);
    for (int i = 0; i < 5; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr) << i;
        for (size_t c = 0; c < p->desc.controls.size(); ++c) {
            qwxControl* control = p->controls[c];
            ASSERT_NE(control, nullptr) << p->desc.layout << " " << p->desc.controls[c].name;
            p->m_iLastParamId = -1;
            move(*p, *control, 3.0f);
            EXPECT_EQ(p->m_iLastParamId, p->desc.controls[c].id) << p->desc.controls[c].name;
        }
        p->m_iLastParamId = -1;
        p->OnReflectPresetOnGUI();
        EXPECT_EQ(p->m_iLastParamId, -1);
    }
    // The page buttons open their page modally and rebuild the module after.
    for (int i : {0, 1}) {
        bool seen = false;
        closeNextPage(seen);
        wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, XRCID(i == 0 ? "IDS_TONESTACK" : "IDS_TUBE"));
        face(i)->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(seen) << i;
    }
    shot("utility_panels_rack");
}

// Meters follow the module; a Learn run sets the level from the loudest peak,
// a knob move ends it, and it ends by itself after its ticks.
TEST_F(UtilityPanels, LevelMetersAndLearn) {
    open({"utl_levels"}, 4);
    auto* p = dynamic_cast<VlxLevelsPanel*>(panel(0));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->learnButton && p->meterLeft && p->meterRight);
    auto* core = dynamic_cast<utl_levels<float, 0>*>(p->m_pModule);
    ASSERT_NE(core, nullptr);
    wxTimerEvent tick(*p->timer);
    core->meter[0] = core->meter[1] = 0.5f;
    p->OnTimer(tick);
    EXPECT_NEAR(p->meterLeft->getValue(), 8.656f * std::log(0.5f), 0.05);

    p->learnButton->press(true, false);
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, p->learnButton->GetId());
    p->OnButtonLearn(click);
    EXPECT_EQ(p->learnCounter, 50);
    p->OnTimer(tick);
    EXPECT_NEAR(float(core->preset.level), 0.0f, 1e-6) << "nothing heard yet: the level stays";
    core->learnPeak[0] = 0.25f;
    p->OnTimer(tick);
    EXPECT_NEAR(float(core->preset.level), -8.656f * std::log(0.25f), 0.01);
    EXPECT_NEAR(p->control("IDS_LEVEL_ADJUST")->getValue(), float(core->preset.level), 0.01);
    for (int i = 0; i < 60; ++i) p->OnTimer(tick);
    EXPECT_LT(p->learnCounter, 0);
    EXPECT_FALSE(p->learnButton->m_bPressed) << "released by itself";

    p->learnButton->press(true, false);
    p->OnButtonLearn(click);
    move(*p, *p->control("IDS_LEVEL_ADJUST"), -3.0f);
    EXPECT_LT(p->learnCounter, 0);
    EXPECT_FALSE(p->learnButton->m_bPressed);
    EXPECT_NEAR(float(core->preset.level), -3.0f, 0.01);
}

// The tuner's displays from set readings: the needle settles on the cents, the
// strobe locks on a clear steady tone and drifts half a pixel per cent.
TEST_F(UtilityPanels, TunerNeedleAndStrobe) {
    open({"utl_tuner"}, 4);
    auto* p = dynamic_cast<utl_tuner_gui*>(panel(0));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->graph && p->strobe && p->knobA && p->buttonSilence && p->buttonNoise);
    ASSERT_TRUE(p->graphBackground && p->strobeBackground);
    auto* core = dynamic_cast<utl_tuner<float, 0>*>(p->m_pModule);
    ASSERT_NE(core, nullptr);
    core->noteIndex = 19;
    core->cents = 10;
    core->strength = 3;
    wxTimerEvent tick(*p->timer);
    p->OnTimer(tick);
    EXPECT_EQ(p->lockedStrength, 0.0f) << "the first tick never locks";
    for (int i = 0; i < 30; ++i) p->OnTimer(tick);
    EXPECT_NEAR(p->needleCents, 10.0f, 0.01f);
    EXPECT_FLOAT_EQ(p->lockedCents, 10.0f);
    const float before = p->phase;
    p->OnTimer(tick);
    float step = p->phase - before;
    if (step < -30) step += 60;
    EXPECT_NEAR(step, 5.0f, 1e-4) << "+10 cents: five pixels a tick";
    EXPECT_GE(p->phase, -120.0f);
    EXPECT_LE(p->phase, 0.0f);
    // The signal stops: the strength falls to 0, note and cents stay; the needle
    // fades away instead of standing on the last reading.
    core->strength = 0;
    for (int i = 0; i < 12; ++i) p->OnTimer(tick);
    {
        qwxBitmap* shown = p->graph->m_pPicture;
        int dark = 0;
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x) {
                unsigned char a[4], b[4];
                shown->getPixel(x, y, a[0], a[1], a[2], a[3]);
                p->graphBackground->getPixel(x, y, b[0], b[1], b[2], b[3]);
                dark += std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2])) > 24;
            }
        EXPECT_EQ(dark, 0) << "no needle in silence";
    }
    flush();
    shot("tuner_panel_silent");
    core->strength = 3;
    for (int i = 0; i < 12; ++i) p->OnTimer(tick);
    p->knobA->setValue(439.7f);
    wxScrollEvent turned(wxEVT_SCROLL_THUMBTRACK, p->knobA->GetId());
    p->GetEventHandler()->ProcessEvent(turned);
    EXPECT_EQ(double(core->preset.referenceA), 439.0);
    flush();
    shot("tuner_panel");
}

// Both tuners' reference knobs show the stored pitch after a reflection, though
// the read of the reference answers 0.
TEST_F(UtilityPanels, TunerKnobsShowTheStoredReference) {
    open({"utl_tuner", "utl_multi_tuner"}, 8);
    auto* single = dynamic_cast<utl_tuner_gui*>(panel(0));
    auto* multi = dynamic_cast<utl_multi_tuner_gui*>(panel(1));
    ASSERT_TRUE(single && multi && single->knobA && multi->knobA);
    for (qwxModulePanel* p : {static_cast<qwxModulePanel*>(single), static_cast<qwxModulePanel*>(multi)}) {
        ASSERT_EQ(p->m_pModule->paramToCore(VLX_PARAM_TUNER_REFERENCE, 445.0f), 1);
        p->OnReflectPresetOnGUI();
    }
    EXPECT_EQ(single->knobA->getValue(), 445.0f);
    EXPECT_EQ(multi->knobA->getValue(), 445.0f);
}

// The six strobes: stripes move by the cents, glow with the level, and the text
// shows only for a clear peak; Up steps a string's note.
TEST_F(UtilityPanels, SixStringStrobesAndTargets) {
    open({"utl_multi_tuner"}, 8);
    auto* p = dynamic_cast<utl_multi_tuner_gui*>(panel(0));
    ASSERT_NE(p, nullptr);
    auto* core = dynamic_cast<utl_multi_tuner<float, 0>*>(p->m_pModule);
    ASSERT_NE(core, nullptr);
    for (int n = 0; n < 6; ++n) {
        ASSERT_NE(p->strobe[n], nullptr) << n;
        ASSERT_NE(p->centsLabel[n], nullptr) << n;
        ASSERT_TRUE(p->strobeSaved[n]) << n;
        core->centsReading[n] = float(n) - 2.0f;
        core->levelReading[n] = n == 5 ? 8.0f : 30.0f;
    }
    wxTimerEvent tick(*p->timer);
    p->OnTimer(tick);
    EXPECT_EQ(p->strobePhase[2], 0.0f) << "in tune: standing stripes";
    EXPECT_EQ(p->strobePhase[4], 2.0f - 30.0f);
    EXPECT_EQ(p->centsLabel[3]->getLabel(), "(1)");
    EXPECT_EQ(p->centsLabel[5]->getLabel(), "") << "a level of 8 shows no text";
    p->OnReflectPresetOnGUI();
    auto* say1 = dynamic_cast<qwxStaticText*>(p->FindWindow(XRCID("IDS_SAY_1")));
    ASSERT_NE(say1, nullptr);
    EXPECT_EQ(say1->getLabel(), "E 1");
    wxCommandEvent up(wxEVT_COMMAND_BUTTON_CLICKED, XRCID("IDS_UP_1"));
    p->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(say1->getLabel(), "F 1");
    for (int i = 0; i < 5; ++i) p->OnTimer(tick);
    flush();
    shot("six_string_tuner_panel");
    // Digital silence reads level 1000 on every string: dark stripes, no text.
    for (int n = 0; n < 6; ++n) core->levelReading[n] = 1000.0f;
    for (int i = 0; i < 12; ++i) p->OnTimer(tick);
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(p->centsLabel[n]->getLabel(), "") << n;
        qwxBitmap* shown = p->strobe[n]->m_pPicture;
        int red = 0;
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x) {
                unsigned char c[4];
                shown->getPixel(x, y, c[0], c[1], c[2], c[3]);
                red += int(c[0]) > int(c[1]) + 60;  // a glowing stripe's red over its green
            }
        EXPECT_EQ(red, 0) << n;
    }
    flush();
    shot("six_string_tuner_panel_silent");
}

// The analyser's curve against its dB law: a constant, a bin-centred sine
// and silence; the mean of two curves; the offset's y range.
TEST_F(UtilityPanels, AnalyserCurves) {
    open({"utl_fanalyzer"}, 8);
    auto* p = dynamic_cast<utl_fanalyzer_gui*>(panel(0));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->graph && p->buttonRealtime && p->buttonMean && p->hold[0]);
    auto* core = dynamic_cast<utl_fanalyzer<float, 0>*>(p->m_pModule);
    ASSERT_NE(core, nullptr);
    auto feed = [&](auto signal) {
        std::vector<double> x(4096);
        for (size_t i = 0; i < x.size(); ++i) x[i] = signal(double(i));
        vlxmod::render(*core, x, 256, 1);
        p->analyse();
    };
    feed([](double) { return 0.0; });
    EXPECT_EQ(p->display[0], -192.0f);
    EXPECT_EQ(p->display[1000], -192.0f);
    feed([](double) { return 1.0; });
    EXPECT_NEAR(p->display[0], 8.656 * std::log(2047.5), 0.01);
    const int bin = 100;
    feed([&](double i) { return std::sin(2 * M_PI * bin * i / 4096.0); });
    EXPECT_NEAR(p->display[bin], 8.656 * std::log(1024.0), 0.05) << "about +60 dB";
    EXPECT_LT(p->display[bin + 10], p->display[bin] - 60);
    const std::vector<float> sine = p->display;
    p->buttonMean->press(true, false);
    wxCommandEvent click;
    p->OnMean(click);
    feed([](double) { return 1.0; });
    const float first = p->display[0];
    feed([&](double i) { return std::sin(2 * M_PI * bin * i / 4096.0); });
    EXPECT_NEAR(p->display[0], (first + sine[0]) / 2, 1e-3) << "the mean of two dB curves";
    p->dbOffset->setValue(10.0f);
    wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, p->dbOffset->GetId());
    p->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(p->graph->m_fYMin[0], -106.0f);
    EXPECT_EQ(p->graph->m_fYMax[0], -10.0f);
    p->dbOffset->setValue(0.0f);
    p->GetEventHandler()->ProcessEvent(moved);
    p->buttonMean->press(false, false);
    p->OnMean(click);
    feed([&](double i) { return 0.5 * std::sin(2 * M_PI * 300 * i / 4096.0) + 0.1 * std::sin(2 * M_PI * 900 * i / 4096.0); });
    p->graph->refresh(REFRESH_NOW);
    flush();
    shot("analyser_panel");
    ASSERT_TRUE(p->graph->composeFace());
    saveShot(*p->graph->m_pBitmap, "analyser_graph");
}

// The equalisers' and the noise gate's panels on the shipped skin under Xvfb: ids
// and forms sent, the band enabling and type tips of eq8 and fx_01, fx_gr8's tips,
// reset and band page, and the gate's lamps, audition lock and Learn.
#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/effect/EqPanels.h"
#include "Vorlance/effect/fx_gr8.h"
#include "Vorlance/effect/fx_noisegate.h"
#include "qwxControl/qwxSimpleProgress.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakPages.h"
#include "qwxStorage/qwxSafeStorage.h"
#include "tests/Vorlance/FacePanelRig.h"
#include "tests/qwxModeling/PageDrive.h"

using namespace facetest;

namespace {

// Works the panels from the user's side, by moving and clicking controls, and reads the outcome
// from module parameters, tool tips, enabled states and lamps. Controls are found by name, with
// band() building the names of the parametric bands. Nothing waits for real time: the gate's timer
// handler is called directly, and its audition is run out by pushing blocks of silence through the
// module. A change made directly on a module shows on its panel only after the matching refresh
// call or tick, so the order of those calls matters. The order of the names matters too, as the
// expected control counts go by position.
const char* const kEq[] = {"eq8", "fx_01", "fx_gr8", "fx_noisegate"};

// Null both for an unknown name and for a control that is not a push button.
qwxPushButton* button(VlxFacePanel& p, const std::string& name) {
    return dynamic_cast<qwxPushButton*>(p.control(name.c_str()));
}
qwxControl& ctl(VlxFacePanel& p, const std::string& name) {
    qwxControl* c = p.control(name.c_str());
    EXPECT_NE(c, nullptr) << name;
    return *c;
}
// Bands count from 1 in control names but from 0 in VLX_EQ_BANDS: band(2, "FREQ") gives
// "IDS_EQ2_FREQ", which belongs to VLX_EQ_BANDS[1].
std::string band(int n, const char* field) { return "IDS_EQ" + std::to_string(n) + "_" + field; }

TEST_F(FacePanels, EqAndGatePanelsSendTheirIds) {
    open({kEq[0], kEq[1]}, 9);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(face(i), nullptr) << kEq[i];
        // Six controls to a band (ENABLE, FREQ, DB, Q, TYPE, ORDER): 8 bands make 48 and 3 bands
        // make 18.
        EXPECT_EQ(face(i)->controls.size(), i == 0 ? 48u : 18u);
        expectEachControlSendsItsId(*face(i), kEq[i]);
    }
    // Bands 1, 3 and 6 of eq8 on and shaped, band 2 of fx_01 off, for the picture.
    for (int n : {0, 2, 5}) {
        face(0)->paramToCore(VLX_EQ_BANDS[n].on, true, false);
        // For n = 0, 2 and 5 this gives frequencies 120, 360 and 720, and the next line gives
        // gains 6, -2 and -14, so the three bands look clearly different.
        face(0)->paramToCore(VLX_EQ_BANDS[n].freq, 120.0f * float(n + 1), false);
        face(0)->paramToCore(VLX_EQ_BANDS[n].gain, 6.0f - 4.0f * float(n), false);
    }
    // Switched off explicitly, so the picture does not depend on the state the id check left
    // behind.
    for (int n : {1, 3, 4, 6, 7}) face(0)->paramToCore(VLX_EQ_BANDS[n].on, false, false);
    face(1)->paramToCore(VLX_EQ_BANDS[1].on, false, false);
    face(0)->OnReflectPresetOnGUI();
    face(1)->OnReflectPresetOnGUI();
    shot("eq_panels_rack");
    close();
    open({kEq[2], kEq[3]}, 8);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(face(i), nullptr) << kEq[i + 2];
        EXPECT_EQ(face(i)->controls.size(), i == 0 ? 24u : 10u);
        expectEachControlSendsItsId(*face(i), kEq[i + 2], "IDS_LEARN");
    }
    face(0)->OnReflectPresetOnGUI();
    face(1)->OnReflectPresetOnGUI();
    shot("graphic_eq_and_gate_rack");
}

// A band's controls work while the band and the module are on; the on buttons
// while the module is on.
TEST_F(FacePanels, BandControlsFollowTheirSwitchAndTheModule) {
    open({"eq8", "fx_01"});
    for (int i = 0; i < 2; ++i) {
        VlxFacePanel& p = *face(i);
        const int bands = i == 0 ? 8 : 3;
        auto usable = [&](int n, const char* field) { return ctl(p, band(n, field)).IsThisEnabled(); };
        for (int n = 1; n <= bands; ++n) {
            EXPECT_TRUE(usable(n, "ENABLE"));
            for (const char* f : {"FREQ", "DB", "Q", "TYPE", "ORDER"}) EXPECT_FALSE(usable(n, f)) << n << f;
        }
        qwxPushButton* on2 = button(p, band(2, "ENABLE"));
        // Each click toggles the band: on here, off at the second click and on again at the third.
        click(*on2);
        for (const char* f : {"FREQ", "DB", "Q", "TYPE", "ORDER"}) EXPECT_TRUE(usable(2, f)) << f;
        EXPECT_FALSE(usable(1, "FREQ"));
        click(*on2);
        for (const char* f : {"FREQ", "DB", "Q", "TYPE", "ORDER"}) EXPECT_FALSE(usable(2, f)) << f;
        EXPECT_TRUE(usable(2, "ENABLE"));
        // Band 2 is left on while band 3 stays off, so that switching the module back on has to
        // restore each band's own state rather than enable everything.
        click(*on2);
        p.m_pModule->enable(false);
        // The module was switched directly, so the panel has to be told to work out its enabled
        // states again.
        p.OnEnableDisableControls();
        for (qwxControl* c : p.controls) EXPECT_FALSE(c->IsThisEnabled());
        p.m_pModule->enable(true);
        p.OnEnableDisableControls();
        EXPECT_TRUE(usable(2, "FREQ"));
        EXPECT_TRUE(usable(3, "ENABLE"));
        EXPECT_FALSE(usable(3, "FREQ"));
    }
}

// One table of type names, for the knob and for the read-back alike.
TEST_F(FacePanels, TypeKnobsNameTheirFilter) {
    open({"eq8", "fx_01"});
    for (int i = 0; i < 2; ++i) {
        VlxFacePanel& p = *face(i);
        qwxControl& type = ctl(p, band(1, "TYPE"));
        const struct {
            float at;
            int sent;
            const char* text;
        } cases[] = {{3.7f, 3, "High shelf"}, {6.0f, 6, "Notch"}, {1.0f, 1, "Equalizer"}, {99.0f, 7, "Band pass"}};
        // Fractions are cut, not rounded, so 3.7 is sent as 3; a move to 99 ends at 7.
        for (const auto& c : cases) {
            move(p, type, c.at);
            int got = 0;
            p.paramFromCore(14, got);
            EXPECT_EQ(got, c.sent) << c.at;
            EXPECT_EQ(type.m_sToolTip, c.text) << c.at;
        }
        // The values 8, 9 and 11 lie above the 7 that a move to 99 ends at, yet the tip must name
        // the stored value and not the nearest one the knob can send.
        for (int stored : {8, 9, 11, 0}) {
            p.paramToCore(14, stored, false);
            p.OnReflectPresetOnGUI();
            EXPECT_EQ(type.m_sToolTip, vlxEqTypeText(stored)) << stored;
        }
        EXPECT_EQ(vlxEqTypeText(8), "Low shelf");
        EXPECT_EQ(vlxEqTypeText(11), "High shelf");
        EXPECT_EQ(vlxEqTypeText(0), "Error");
        // A second-order switch changes no other control.
        p.paramToCore(14, 6, false);
        p.OnReflectPresetOnGUI();
        // The band goes on first, because its ORDER button is disabled while the band is off.
        click(*button(p, band(1, "ENABLE")));
        click(*button(p, band(1, "ORDER")));
        EXPECT_EQ(type.m_sToolTip, "Notch");
    }
}

// The modal runner takes a plain function that cannot capture anything, so the module under test
// reaches bandPageAt300 through this global. It must be set before IDS_TWEAK2 is clicked.
fx_gr8<float, 0>* g_gr8 = nullptr;
int bandPageAt300(wxDialog* dialog) {
    auto* page = dynamic_cast<TweakModuleGenfilter*>(dialog);
    // ASSERT_NE needs a function returning void, so the check is an EXPECT followed by an early
    // return.
    EXPECT_NE(page, nullptr);
    if (!page) return wxID_CANCEL;
    EXPECT_EQ(page->set, &g_gr8->preset.eq[1]);
    EXPECT_EQ(page->filterCount, 1);
    EXPECT_EQ(page->controllerMask, 0x20002);
    EXPECT_FALSE(page->gainSlider->IsThisEnabled()) << "the band gain is the slider's";
    tweaktest::moveSlider(page->freqSlider, 300.0f);
    // Checked while the page is still open, so the new frequency cannot have come from closing it
    // with OK.
    EXPECT_FLOAT_EQ(g_gr8->bandFilter[1].freq, 300.0f) << "the live filter follows the page";
    return wxID_OK;
}

TEST_F(FacePanels, GraphicEqTipsResetAndBandPage) {
    open({"fx_gr8"});
    VlxFacePanel& p = *face(0);
    g_gr8 = dynamic_cast<fx_gr8<float, 0>*>(p.m_pModule);
    ASSERT_NE(g_gr8, nullptr);
    move(p, ctl(p, "IDS_DB6"), 10.0f);
    EXPECT_EQ(ctl(p, "IDS_DB6").m_sToolTip, "10.0 dB (1400 Hz)");
    move(p, ctl(p, "IDS_DB3"), -7.0f);
    // Read after the two slider moves, so only what the reset reports would change the count.
    const int told = wrapper.automations;
    click(*button(p, "IDS_RESET3"));
    // Starts away from zero, so the 0 expected below has to come from the module.
    float gain = 1;
    p.paramFromCore(65, gain);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_NEAR(ctl(p, "IDS_DB3").getValue(), 0.0f, 1e-4);
    EXPECT_EQ(ctl(p, "IDS_DB3").m_sToolTip, "0.0 dB (500 Hz)");
    EXPECT_NEAR(ctl(p, "IDS_DB6").getValue(), 10.0f, 1e-4) << "the other bands keep theirs";
    EXPECT_EQ(wrapper.automations, told) << "a reset is not the host's";
    tweakSetModalRunner(bandPageAt300);
    click(*button(p, "IDS_TWEAK2"));
    tweakSetModalRunner(nullptr);
    // Only the end of the tip is compared, as this check is about the frequency set on the page
    // and not the gain.
    EXPECT_TRUE(ctl(p, "IDS_DB2").m_sToolTip.EndsWith("(300 Hz)")) << ctl(p, "IDS_DB2").m_sToolTip;
    EXPECT_TRUE(g_gr8->isPrepared());
    // Indices outside the eight bands bind nothing.
    TweakModuleGenfilter page(&p, -1, "Tweak");
    for (int index : {-1, 8}) {
        g_gr8->setupTweakableItem(&page, index);
        EXPECT_EQ(page.set, nullptr);
    }
}

// Silence through the gate module, as the engine's blocks would run it.
void silence(fx_noisegate<float, 0>& m, double seconds) {
    qwxSafeStorage<float> buf[1];
    buf[0].enlarge(512);
    // The extra block rounds up, so the silence is never shorter than asked: at 48000 Hz, 3
    // seconds are 281.25 blocks, and 282 are run.
    const int blocks = int(seconds * m.getSampleRate() / 512) + 1;
    for (int b = 0; b < blocks; ++b) {
        // Cleared for every block, because the same buffer is handed to processSamples each time
        // and may come back changed.
        for (int i = 0; i < 512; ++i) buf[0].data()[i] = 0.0f;
        m.processSamples(buf, 512, 1);
    }
}

TEST_F(FacePanels, GateLampsAuditionLockAndLearn) {
    open({"fx_noisegate"});
    auto* p = dynamic_cast<fx_noisegate_gui*>(face(0));
    ASSERT_NE(p, nullptr);
    auto* m = dynamic_cast<fx_noisegate<float, 0>*>(p->m_pModule);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(p->timer()->IsRunning());
    // A one-shot timer fires once per start, so the handler has to start it again; the last check
    // of this test covers that.
    EXPECT_TRUE(p->timer()->IsOneShot());
    // A new module's values, Learn released, lamps dark.
    const struct {
        const char* name;
        float value;
    } fresh[] = {{"IDS_RANGE", 10},      {"IDS_THRESHOLD1", 2}, {"IDS_THRESHOLD4", 2}, {"IDS_FREQ", 3500},
                 {"IDS_DB2", -16},       {"IDS_DB4", 0}};
    for (const auto& f : fresh) EXPECT_NEAR(ctl(*p, f.name).getValue(), f.value, 1e-3) << f.name;
    EXPECT_FALSE(button(*p, "IDS_LEARN")->m_bPressed);
    // One event serves every tick, since OnTimer is called directly and no event loop has to run.
    wxTimerEvent tick(*p->timer());
    p->OnTimer(tick);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p->lamp(k)->m_fValue, 0.0f, 1e-6) << k;
    // Long silence closes every stage: the lamps light; off, they go dark.
    silence(*m, 3.0);
    // The lamps are refreshed by the tick, not by the processing, so each change to the module is
    // followed by one.
    p->OnTimer(tick);
    for (int k = 0; k < 4; ++k) EXPECT_GT(p->lamp(k)->m_fValue, 0.5f) << k;
    m->enable(false);
    p->OnTimer(tick);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p->lamp(k)->m_fValue, 0.0f, 1e-6) << k;
    m->enable(true);
    p->OnTimer(tick);
    // A frequency change auditions stage 4: everything but the frequency knob locks
    // until two seconds have run.
    move(*p, ctl(*p, "IDS_FREQ"), 1200.0f);
    p->OnTimer(tick);
    // Comparing with the id test checks both directions: the frequency knob must stay usable and
    // all others must be locked.
    for (size_t i = 0; i < p->controls.size(); ++i)
        EXPECT_EQ(p->controls[i]->IsThisEnabled(), p->desc.controls[i].id == VLX_GATE_FREQUENCY)
            << p->desc.controls[i].name;
    EXPECT_FALSE(p->lamp(0)->IsThisEnabled());
    // Slightly more than the two seconds needed, counted in processed samples.
    silence(*m, 2.1);
    p->OnTimer(tick);
    for (qwxControl* c : p->controls) EXPECT_TRUE(c->IsThisEnabled());
    // Learn on a silent input: the knobs show what it set and the button comes up.
    m->prepare();
    click(*button(*p, "IDS_LEARN"));
    EXPECT_TRUE(button(*p, "IDS_LEARN")->m_bPressed);
    p->OnTimer(tick);
    EXPECT_FALSE(button(*p, "IDS_LEARN")->m_bPressed);
    // Both thresholds stood at 2 on a new module, so 0.25 and 0.5 show that the knobs were
    // reloaded after Learn.
    EXPECT_NEAR(ctl(*p, "IDS_THRESHOLD1").getValue(), 0.25f, 1e-4);
    EXPECT_NEAR(ctl(*p, "IDS_THRESHOLD4").getValue(), 0.5f, 1e-4);
    EXPECT_NEAR(ctl(*p, "IDS_RANGE").getValue(), 10.0f, 1e-4);
    EXPECT_TRUE(p->timer()->IsRunning()) << "every tick re-arms the timer";
}

}  // namespace

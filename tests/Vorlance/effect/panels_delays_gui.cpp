// The panels of the delays, reverbs and stereo effects on the shipped skin, under
// Xvfb: every knob sends its id, reading back sends nothing, the two-tap delay has no
// Tap 2 and Tap 3 knobs, the Tap button taps the tempo (not reported to the host),
// the ambiance switch sends 19, and the character buttons open their filter pages.
#include <wx/xrc/xmlres.h>

#include "Vorlance/effect/DelayPanels.h"
#include "Vorlance/effect/delay.h"
#include "Vorlance/effect/fx_02.h"
#include "Vorlance/effect/reverb_2.h"
#include "Vorlance/effect/stereo_delay.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxModeling/tweakPages.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace edtest;
using namespace facetest;

namespace {

// Opens modules in a rack, moves knobs and clicks buttons on their panels, then checks the last id
// the panel sent, the module's own fields and the count of automations reported to the host. Two
// global hooks make this repeatable: g_vlxTapClock is pointed at a time the test sets, and the
// modal runner at a function that records a page instead of showing it. Each is put back at the
// end of the test that set it. The order of the names matters, since the first test picks out the
// two-tap delay by its index.
const char* const kModules[] = {"delay", "delay2", "reverb_2", "fx_02", "fx_volume", "stereo_delay"};

class DelayPanels : public FacePanels {
protected:
    void openAll() { open({kModules[0], kModules[1], kModules[2], kModules[3], kModules[4], kModules[5]}, 16); }
    template <typename M>
    M* module(int i) {
        // Null when the module in that slot is of another type, which is why callers assert on the
        // result.
        return dynamic_cast<M*>(face(i)->m_pModule);
    }
};

// Sends only the event and leaves the button's drawn state alone, so a test that depends on that
// state sets it with press() beforehand. ProcessEvent runs the handler before returning, so
// results can be checked at once.
void click(wxWindow& p, const char* button) {
    wxCommandEvent e(wxEVT_COMMAND_BUTTON_CLICKED, XRCID(button));
    p.GetEventHandler()->ProcessEvent(e);
}

TEST_F(DelayPanels, EveryKnobSendsItsIdAndReadBackSendsNothing) {
    openAll();
    for (int i = 0; i < 6; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr) << kModules[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(kModules[i]) + "_background.jpg");
        const bool twoTaps = i == 1;
        for (size_t c = 0; c < p->desc.controls.size(); ++c) {
            const VLX_FACE_CONTROL& want = p->desc.controls[c];
            qwxControl* control = p->controls[c];
            // A removed knob keeps its slot as a null entry, so index c means the same control in
            // desc.controls and in controls.
            const bool removed = twoTaps && (want.id == 193 || want.id == 194);
            if (removed) {
                EXPECT_EQ(control, nullptr) << want.name;
                EXPECT_EQ(p->FindWindow(XRCID(want.name)), nullptr) << want.name;
                continue;
            }
            ASSERT_NE(control, nullptr) << kModules[i] << " " << want.name;
            // Cleared so that the id seen after the move cannot be left over from the knob before.
            p->m_iLastParamId = -1;
            // The target lies inside the range, away from both ends: 7 on a knob running from 0 to
            // 10.
            expectMoveSendsItsId(*p, *control, want.id, 0.3f * control->m_fMin + 0.7f * control->m_fMax, 1e-3,
                                 std::string(kModules[i]) + " " + want.name);
        }
        expectReadBackSendsNothing(*p, kModules[i]);
    }
    shot("delays_panels_rack");
}

int64_t g_now = 0;
int64_t testClock() { return g_now; }

TEST_F(DelayPanels, TapButtonTapsTheTempo) {
    // The clock pointer is global, so it is kept here and restored below; other tests would
    // otherwise see a time that stands still.
    int64_t (*saved)() = g_vlxTapClock;
    g_vlxTapClock = &testClock;
    open({"delay"}, 4);
    delay_gui* p = dynamic_cast<delay_gui*>(panel(0));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->buttonTap, nullptr);
    EXPECT_EQ(p->buttonTap->m_iButtonUpDelayMs, -1) << "released on mouse-up, not by a timer";
    p->paramToCore(190, 300.0f, false);
    // Taken after the starting delay is set, so the comparison below covers the two taps alone.
    const int automations = wrapper.automations;
    g_now = 10000;
    click(*p, "IDS_TAP");
    EXPECT_EQ(p->m_iLastParamId, 197);
    EXPECT_NEAR(p->control("IDS_DELAY")->getValue(), 300.0f, 0.5f) << "a first tap changes nothing";
    g_now = 10400;
    // click() does not press the button, so without this the check that it ends up released would
    // prove nothing.
    p->buttonTap->press(true, false);
    click(*p, "IDS_TAP");
    // The taps are 400 ms apart and the delay stood at 300 ms; the expected 350 is halfway between
    // them.
    EXPECT_NEAR(p->control("IDS_DELAY")->getValue(), 350.0f, 0.5f) << "the knob follows at once";
    EXPECT_FALSE(p->buttonTap->m_bPressed) << "drawn released afterwards";
    EXPECT_EQ(wrapper.automations, automations) << "the tap is not reported to the host";
    g_vlxTapClock = saved;

    // The tempo is 60000 divided by the delay: 60000 / 500 = 120 BPM, and likewise 200 for 300 ms
    // and 60 for 1000 ms.
    EXPECT_EQ(delay_gui::delayTip(500), "Delay: 500 ms (120 BPM)\n(Press and hold SHIFT for greater precision.)");
    EXPECT_TRUE(delay_gui::delayTip(300).StartsWith("Delay: 300 ms (200 BPM)\n"));
    EXPECT_TRUE(delay_gui::delayTip(1000).StartsWith("Delay: 1000 ms (60 BPM)\n"));
}

TEST_F(DelayPanels, AmbianceSwitchSendsItsState) {
    open({"stereo_delay"}, 4);
    stereo_delay_gui* p = dynamic_cast<stereo_delay_gui*>(panel(0));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->buttonAmbiance, nullptr);
    EXPECT_TRUE(p->buttonAmbiance->m_bPressed) << "on by default";
    stereo_delay<float, 0>* m = module<stereo_delay<float, 0>>(0);
    ASSERT_NE(m, nullptr);
    // The click event carries no state, so the button is put in its released position first.
    p->buttonAmbiance->press(false, false);
    click(*p, "IDS_AMBIANCE");
    EXPECT_EQ(p->m_iLastParamId, 19);
    EXPECT_FALSE(m->ambianceOn);
    // Changes the module behind the panel's back, so the button can only come up pressed through
    // the reflect call below.
    m->paramToCore(19, true);
    p->m_iLastParamId = -1;
    p->OnReflectPresetOnGUI();
    EXPECT_TRUE(p->buttonAmbiance->m_bPressed);
    EXPECT_EQ(p->m_iLastParamId, -1);
}

// What the modal runner saw of each page.
struct Opened {
    wxString title;
    GENFILTER_SET* set = nullptr;
    int count = 0;
    // Starts at -1 because 0 is the mask the test expects; a dialog that is not a filter page
    // therefore fails.
    int mask = -1;
};
std::vector<Opened> g_opened;

int recordPage(wxDialog* dialog) {
    Opened o;
    o.title = dialog->GetTitle();
    if (auto* page = dynamic_cast<TweakModuleGenfilter*>(dialog)) {
        o.set = page->set;
        o.count = page->filterCount;
        o.mask = page->controllerMask;
    }
    g_opened.push_back(o);
    return 0;
}

TEST_F(DelayPanels, CharacterButtonsOpenTheirFilterPages) {
    open({"reverb_2", "fx_02"}, 6);
    reverb_2<float, 0>* a = module<reverb_2<float, 0>>(0);
    fx_02<float, 0>* b = module<fx_02<float, 0>>(1);
    ASSERT_TRUE(a && b);
    // Must be set before the clicks, so that the pages go to recordPage and do not wait for a
    // user.
    tweakSetModalRunner(&recordPage);
    g_opened.clear();
    for (int i = 0; i < 2; ++i)
        for (const char* button : {"IDS_CHAR1", "IDS_CHAR2", "IDS_CHAR3"}) click(*face(i), button);
    tweakSetModalRunner(nullptr);
    // Asserted, not just expected, because the loop below indexes six entries.
    ASSERT_EQ(g_opened.size(), 6u);
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(g_opened[size_t(j)].title, wxString::Format("Character %d", j % 3 + 1));
        // The first three pages belong to the first module and the rest to the second: j = 4 is
        // "Character 2" with b's character[1]. Comparing addresses shows that the page edits the
        // preset itself and not a copy.
        GENFILTER_SET* want = j < 3 ? &a->preset.character[j] : &b->preset.character[j - 3];
        EXPECT_EQ(g_opened[size_t(j)].set, want);
        EXPECT_EQ(g_opened[size_t(j)].count, 1);
        EXPECT_EQ(g_opened[size_t(j)].mask, 0);
    }
    EXPECT_TRUE(a->isPrepared()) << "the page retunes the live filter; the module is not rebuilt";
}

}  // namespace

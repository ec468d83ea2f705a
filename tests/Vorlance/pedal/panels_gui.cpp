// The six pedal faces built from the shipped skin under Xvfb: each knob sends its
// one id (to the host where the catalogue lists it), the Germanium button sends
// its state and tells no host, reading the module back sends nothing, and the
// knob reading of stepped and reversed controls on a plain control.
#include <cmath>

#include <wx/xrc/xmlres.h>

#include "Vorlance/pedal/PedalPanels.h"
#include "Vorlance/pedal/ped_screamer.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace edtest;
using namespace facetest;

namespace {

const char* const kPedals[] = {"ped_tkl01", "ped_tkl03", "ped_tkl04", "ped_guvnor", "ped_screamer", "treblebooster"};

class PedalPanels : public FacePanels {
protected:
    bool automatable(int id) { return engine->getParamTypeInfo()[id].hostIndex >= 0; }
};

// What a knob sends: stepped controls in whole steps within their limits (their travel
// runs to the maximum plus one), reversed ones mirrored back; both, mirrored first.
TEST(PedalKnobReading, SteppedAndReversedControls) {
    const struct {
        float min, max;
        bool locked, reversed;
        float stored, sends;
    } cases[] = {
        {0, 2, true, false, 3.0f, 2},      // the end of the travel is the maximum
        {0, 2, true, false, 1.7f, 1},
        {0, 2, true, false, 0.2f, 0},
        {0.5f, 2.5f, true, false, 0.6f, 1},  // never below the rounded-up minimum
        {0.5f, 2.5f, true, false, 3.4f, 2},  // nor above the rounded-down maximum
        {0, 10, false, false, 3.37f, 3.37f},
        {0, 10, false, true, 3.0f, 7.0f},
        {0, 2, true, true, 0.4f, 2},        // 3 - 0.4 = 2.6, then down to 2
        {0, 2, true, true, 2.9f, 0},
    };
    for (const auto& c : cases) {
        qwxControl control;
        control.m_fMin = c.min;
        control.m_fMax = c.max;
        control.m_bIntegerLocked = c.locked;
        control.m_bReversed = c.reversed;
        control.m_fValue = c.stored;
        EXPECT_FLOAT_EQ(control.getValue(), c.sends) << c.min << ".." << c.max << " stored " << c.stored
                                                     << (c.locked ? " stepped" : "") << (c.reversed ? " reversed" : "");
    }
}

TEST_F(PedalPanels, EachControlSendsItsIdAndReadBackSendsNothing) {
    open({kPedals[0], kPedals[1], kPedals[2], kPedals[3], kPedals[4], kPedals[5]}, 16);
    for (int i = 0; i < 6; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr) << kPedals[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(kPedals[i]) + "_background.jpg");
        for (size_t c = 0; c < p->desc.controls.size(); ++c) {
            const VLX_FACE_CONTROL& want = p->desc.controls[c];
            qwxControl* control = p->controls[c];
            ASSERT_NE(control, nullptr) << kPedals[i] << " " << want.name;
            const std::string where = std::string(kPedals[i]) + " " + want.name;
            p->m_iLastParamId = -1;
            const int told = wrapper.automations;
            if (want.send == VlxFaceSend::Button) {
                auto* button = dynamic_cast<qwxPushButton*>(control);
                ASSERT_NE(button, nullptr) << where;
                for (bool state : {true, false}) {
                    button->press(state, true);
                    flush();
                    EXPECT_EQ(p->m_iLastParamId, want.id) << where;
                    bool on = !state;
                    EXPECT_TRUE(p->paramFromCore(want.id, on));
                    EXPECT_EQ(on, state) << where;
                }
                EXPECT_EQ(wrapper.automations, told) << where << ": the switch is not told to the host";
                continue;
            }
            const float value = control->m_fMin + 0.3f * (control->m_fMax - control->m_fMin);
            move(*p, *control, value);
            EXPECT_EQ(p->m_iLastParamId, want.id) << where;
            EXPECT_EQ(wrapper.automations, told + (automatable(want.id) ? 1 : 0)) << where;
            float got = -100;
            EXPECT_TRUE(p->paramFromCore(want.id, got));
            EXPECT_NEAR(got, control->getValue(), 1e-4) << where;
        }
        p->m_iLastParamId = -1;
        const int told = wrapper.automations;
        p->OnReflectPresetOnGUI();
        EXPECT_EQ(p->m_iLastParamId, -1) << kPedals[i] << ": showing values sends none";
        EXPECT_EQ(wrapper.automations, told);
    }
    // Back to the defaults for the picture.
    for (int i = 0; i < 6; ++i) {
        Vw_miscCoreAccess* m = engine->access(i);
        ASSERT_NE(m, nullptr);
        m->resetPreset();
        face(i)->OnReflectPresetOnGUI();
    }
    flush();
    shot("pedal_panels_rack");
}

// Every scroll event type a knob reports reaches its handler.
TEST_F(PedalPanels, NineScrollTypesPerKnob) {
    open({"ped_tkl04"});
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    qwxControl* knob = p->control("IDS_FEEDBACK");
    ASSERT_NE(knob, nullptr);
    const wxEventType types[] = {wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,
                                 wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,     wxEVT_SCROLL_PAGEDOWN,
                                 wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    for (wxEventType type : types) {
        p->m_iLastParamId = -1;
        wxScrollEvent e(type, knob->GetId());
        e.SetEventObject(knob);
        p->GetEventHandler()->ProcessEvent(e);
        EXPECT_EQ(p->m_iLastParamId, VLX_PARAM_PEDAL_FEEDBACK) << "event type " << type;
    }
    // A click on a knob's id is no scroll: nothing is sent.
    p->m_iLastParamId = -1;
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, knob->GetId());
    p->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(p->m_iLastParamId, -1);
}

TEST_F(PedalPanels, ReadBackShowsTheModulesValues) {
    open({"ped_screamer", "treblebooster", "ped_tkl04"});
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    p->paramToCore(VLX_PARAM_GERMANIUM, true, false);
    p->paramToCore(12, -20.0f, false);  // the bass shelf in dB
    p->OnReflectPresetOnGUI();
    auto* germanium = dynamic_cast<qwxPushButton*>(p->control("IDS_GERMANIUM"));
    ASSERT_NE(germanium, nullptr);
    EXPECT_TRUE(germanium->m_bPressed) << "a stored 2006 shows the button pressed";
    EXPECT_NEAR(p->control("IDS_BASS")->m_fValue, std::max(p->control("IDS_BASS")->m_fMin, -7.5f), 1e-4)
        << "the knob shows the position of the stored gain, within its limits";
    // A NaN stored for Gain shows as 0.5.
    VlxFacePanel* q = face(1);
    ASSERT_NE(q, nullptr);
    q->paramToCore(VLX_PARAM_STOMP_GAIN, std::nanf(""), false);
    q->OnReflectPresetOnGUI();
    EXPECT_NEAR(q->control("IDS_GAIN")->getValue(), 0.5f, 1e-5);
    // The feedback pedal's defaults.
    VlxFacePanel* r = face(2);
    ASSERT_NE(r, nullptr);
    r->OnReflectPresetOnGUI();
    const std::pair<const char*, float> shown[] = {
        {"IDS_PRE_GAIN", 3}, {"IDS_POST_GAIN", 3}, {"IDS_LEVEL", 0}, {"IDS_MIX", 100}, {"IDS_FEEDBACK", -0.5f}};
    for (const auto& [name, value] : shown) EXPECT_NEAR(r->control(name)->getValue(), value, 1e-4) << name;
}

// A corrupt guard word found while the module is removed is reported by a box that
// is posted to the GUI thread, never opened inside the destructor.
TEST_F(PedalPanels, GuardWordReportOfARemovedModuleIsPosted) {
    open({"ped_screamer"});
    flush();
    shownMessages().clear();
    auto* m = new ped_screamer<float, 0>(engine);
    m->postCtor();
    EXPECT_NE(m->pCheckGuardBytes00, nullptr);
    m->checkGuardBytes("checking");
    EXPECT_TRUE(shownMessages().empty()) << "intact words report nothing";
    m->guardAtEnd.word = 0x12345678u;
    delete m;
    EXPECT_TRUE(shownMessages().empty()) << "no box opens inside the destructor: " << (shownMessages().empty() ? "" : shownMessages()[0]);
    flush();
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_NE(shownMessages()[0].find("ped_screamer"), std::string::npos) << shownMessages()[0];
}

}  // namespace

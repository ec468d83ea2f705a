// amp_07 .. amp_10's panels built from the shipped skin under Xvfb: every control
// sends its one id and reading back sends nothing; amp_07's voicing buttons act
// as one radio group and grey Presence in Orange Modern; amp_08's channel lever
// shows the selected channel's values and enables that channel's controls.
#include <wx/xrc/xmlres.h>

#include "Vorlance/amp/Amp710Panels.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace edtest;
using namespace facetest;

namespace {

const char* const kAmps[] = {"amp_07", "amp_08", "amp_09", "amp_10"};

class Amp710Panels : public FacePanels {};

// A click as the button reports it: its new state, then its command.
void click(VlxFacePanel& p, qwxControl& c) {
    auto& b = dynamic_cast<qwxPushButton&>(c);
    b.press(!b.m_bPressed, false);
    wxCommandEvent e(wxEVT_BUTTON, c.GetId());
    e.SetEventObject(&c);
    p.GetEventHandler()->ProcessEvent(e);
}

bool pressed(VlxFacePanel& p, const char* name) { return dynamic_cast<qwxPushButton*>(p.control(name))->m_bPressed; }

TEST_F(Amp710Panels, EveryControlSendsItsIdAndReadBackSendsNothing) {
    open({kAmps[0], kAmps[1], kAmps[2], kAmps[3]}, 14);
    const wxPoint buttons[] = {{674, 63}, {674, 52}, {674, 55}, {674, 57}};
    for (int i = 0; i < 4; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr) << kAmps[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(kAmps[i]) + "_background.jpg");
        EXPECT_EQ(p->getPreferredButtonPosition(), buttons[i]) << kAmps[i];
        for (size_t c = 0; c < p->desc.controls.size(); ++c) {
            const VLX_FACE_CONTROL& want = p->desc.controls[c];
            qwxControl* control = p->controls[c];
            ASSERT_NE(control, nullptr) << kAmps[i] << " " << want.name;
            if (!control->IsEnabled()) continue;  // the other channel's, shown below
            p->m_iLastParamId = -1;
            if (dynamic_cast<qwxPushButton*>(control)) {
                click(*p, *control);
                EXPECT_EQ(p->m_iLastParamId, want.id) << kAmps[i] << " " << want.name;
                continue;
            }
            if (want.send == VlxFaceSend::StepIsZero) {
                move(*p, *control, control->m_fMax);
                EXPECT_EQ(p->m_iLastParamId, want.id) << kAmps[i] << " " << want.name;
                bool on = true;
                p->paramFromCore(want.id, on);
                EXPECT_FALSE(on) << kAmps[i] << " " << want.name << ": step 1 is off";
                move(*p, *control, control->m_fMin);
                p->paramFromCore(want.id, on);
                EXPECT_TRUE(on) << kAmps[i] << " " << want.name << ": step 0 is on";
                continue;
            }
            const float value = want.id == 248 ? 6.0f : 3.0f;
            expectMoveSendsItsId(*p, *control, want.id, value, 1e-4, std::string(kAmps[i]) + " " + want.name);
        }
        expectReadBackSendsNothing(*p, kAmps[i]);
    }
    shot("amp710_panels_rack");
}

TEST_F(Amp710Panels, VoicingButtonsAreOneRadioGroup) {
    open({"amp_07"});
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    const char* names[] = {"IDS_OR_NORM", "IDS_OR_CLN", "IDS_OR_MOD", "IDS_RED_NORM", "IDS_RED_VINT"};
    // The default voicing, Orange Modern: its button pressed, Presence greyed.
    for (int b = 0; b < 5; ++b) EXPECT_EQ(pressed(*p, names[b]), b == 2) << names[b];
    EXPECT_FALSE(p->control("IDS_PRESENCE")->IsEnabled());
    EXPECT_TRUE(p->control("IDS_DRIVE")->IsEnabled());
    // Clicking the pressed button keeps it pressed.
    click(*p, *p->control("IDS_OR_MOD"));
    EXPECT_TRUE(pressed(*p, "IDS_OR_MOD"));
    for (int target : {0, 3, 4, 1}) {
        click(*p, *p->control(names[target]));
        for (int b = 0; b < 5; ++b) EXPECT_EQ(pressed(*p, names[b]), b == target) << names[b];
        EXPECT_TRUE(p->control("IDS_PRESENCE")->IsEnabled()) << target;
    }
    // Each channel shows its own Gain1.
    move(*p, *p->control("IDS_GAIN1"), 9.0f);
    click(*p, *p->control("IDS_RED_NORM"));
    EXPECT_NEAR(p->control("IDS_GAIN1")->getValue(), 5.0f, 1e-4);
    click(*p, *p->control("IDS_OR_NORM"));
    EXPECT_NEAR(p->control("IDS_GAIN1")->getValue(), 9.0f, 1e-4);
}

TEST_F(Amp710Panels, ChannelLeverShowsAndEnablesItsChannel) {
    open({"amp_08"});
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    qwxControl* channel = p->control("IDS_CHANNELSWITCH");
    // The guitar channel: deep greyed, bright and Mid live.
    EXPECT_FALSE(p->control("IDS_DEEPSWITCH")->IsEnabled());
    EXPECT_TRUE(p->control("IDS_BRIGHTSWITCH")->IsEnabled());
    EXPECT_TRUE(p->control("IDS_EQ_MID")->IsEnabled());
    EXPECT_LT(channel->m_fValue, 1.0f);
    EXPECT_LT(p->control("IDS_BRIGHTSWITCH")->m_fValue, 1.0f) << "bright on shows step 0";
    EXPECT_GE(p->control("IDS_DEEPSWITCH")->m_fValue, 1.0f) << "deep off shows step 1";
    move(*p, *p->control("IDS_GAIN1"), 8.0f);
    move(*p, *channel, channel->m_fMax);
    EXPECT_TRUE(p->control("IDS_DEEPSWITCH")->IsEnabled());
    EXPECT_FALSE(p->control("IDS_BRIGHTSWITCH")->IsEnabled());
    EXPECT_FALSE(p->control("IDS_EQ_MID")->IsEnabled());
    EXPECT_NEAR(p->control("IDS_GAIN1")->getValue(), 5.0f, 1e-4) << "the bass channel's own";
    move(*p, *channel, channel->m_fMin);
    EXPECT_NEAR(p->control("IDS_GAIN1")->getValue(), 8.0f, 1e-4);
}

}  // namespace

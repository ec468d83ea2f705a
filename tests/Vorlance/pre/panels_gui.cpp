// The preamps' panels built from the shipped skin under Xvfb: every control sends
// its one id, a switch at step 0 sends true, reading the module back sends nothing.
#include <wx/xrc/xmlres.h>

#include "Vorlance/pre/PreampPanels.h"
#include "qwxControl/qwxControl.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace edtest;
using namespace facetest;

namespace {

// The list order matters: the tests take face(i) to be the panel of entry i and build the expected
// background name from it, so "pre_01" must show "pre_01_background.jpg".
const std::vector<const char*> kPreamps = {"pre_01", "pre_02", "pre_03", "pre_04",
                                           "pre_05", "pre_06", "pre_07", "pre_08"};

class PreampPanels : public FacePanels {};

// Walks the controls of each panel by index, pairing the description at c with the live control at
// c. Two checks follow per panel: a move sends the described id, and a refresh sends none.
TEST_F(PreampPanels, EveryControlSendsItsIdAndReadBackSendsNothing) {
    open(kPreamps, 20);
    for (size_t i = 0; i < kPreamps.size(); ++i) {
        const std::string id = kPreamps[i];
        VlxFacePanel* p = face(int(i));
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(id) + "_background.jpg");
        for (size_t c = 0; c < p->desc.controls.size(); ++c) {
            const VLX_FACE_CONTROL& want = p->desc.controls[c];
            qwxControl* control = p->controls[c];
            ASSERT_NE(control, nullptr) << id << " " << want.name;
            // Cleared before each move, so that an id left over from the control before cannot
            // pass for this one's.
            p->m_iLastParamId = -1;
            // These switches run against their position: the minimum stores true and the maximum
            // false. They are read back as bool, so they skip the float check below.
            if (want.send == VlxFaceSend::StepIsZero) {
                bool on = false;
                move(*p, *control, control->m_fMin);
                EXPECT_EQ(p->m_iLastParamId, want.id) << id;
                EXPECT_TRUE(p->paramFromCore(want.id, on));
                EXPECT_TRUE(on) << id << ": step 0 switches on";
                move(*p, *control, control->m_fMax);
                EXPECT_TRUE(p->paramFromCore(want.id, on));
                EXPECT_FALSE(on) << id;
                continue;
            }
            // Id 249 goes to -6 and the others to 3, which takes a negative value through the same
            // round trip.
            const float value = want.id == 249 ? -6.0f : 3.0f;
            expectMoveSendsItsId(*p, *control, want.id, value, 1e-4, std::string(id) + " " + want.name);
        }
        // With the last id back at -1, any control that sends while the two refresh calls run
        // would leave its own id here.
        p->m_iLastParamId = -1;
        p->OnReflectPresetOnGUI();
        p->OnEnableDisableControls();
        EXPECT_EQ(p->m_iLastParamId, -1) << id << ": showing values sends none";
    }
    shot("preamp_panels_rack");
}

// Faces are numbered by this shorter list, so face 0 is pre_03 here and not pre_01.
TEST_F(PreampPanels, SwitchesAndButtonGroupsReadBackInPlace) {
    open({"pre_03", "pre_04", "pre_05"});
    VlxFacePanel* trem = face(0);
    VlxFacePanel* deep = face(1);
    VlxFacePanel* bright = face(2);
    ASSERT_TRUE(trem && deep && bright);
    EXPECT_EQ(trem->getPreferredButtonPosition(), wxPoint(634, 5));
    EXPECT_EQ(deep->getPreferredButtonPosition(), wxPoint(674, 5));

    // Enabling shows the module's values again.
    trem->paramToCore(166, 7.0f, false);
    // The 7 was written to the module and not to the control, so the control can show it just
    // because this call reads the module back.
    trem->OnEnableDisableControls();
    EXPECT_NEAR(trem->control("IDS_TREMOLO_DEPTH")->getValue(), 7.0f, 1e-4);

    // A switch shows on as step 0, off as step 1, each half a step in.
    deep->paramToCore(19, true, false);
    deep->OnEnableDisableControls();
    EXPECT_FLOAT_EQ(deep->control("IDS_DEEPSWITCH")->m_fValue, 0.5f);
    bright->paramToCore(20, false, false);
    bright->OnEnableDisableControls();
    EXPECT_FLOAT_EQ(bright->control("IDS_BRIGHTSWITCH")->m_fValue, 1.5f);
}

}  // namespace

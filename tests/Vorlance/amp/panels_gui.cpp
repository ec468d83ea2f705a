// The amplifiers' panels built from the shipped skin under Xvfb: every control
// sends its one id, the clean switch sends id 4, reading the module back sends
// nothing, and a panel whose face is missing has no controls and shows nothing.
#include <wx/xrc/xmlres.h>

#include "Vorlance/amp/AmpPanels.h"
#include "qwxControl/qwxControl.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace edtest;
using namespace facetest;

namespace {

const char* const kAmps[] = {"amp_01", "amp_03", "amp_04", "amp_05", "amp_06"};

// Tests index panels by their position in the list given to open(), so amp(i) answers to the i-th
// name opened. The cast yields null for a panel of another class, hence the ASSERT_NE before each
// use.
class AmpPanels : public FacePanels {
protected:
    AmpPanel* amp(int i) { return dynamic_cast<AmpPanel*>(panel(i)); }
};

TEST_F(AmpPanels, EveryControlSendsItsIdAndReadBackSendsNothing) {
    open({kAmps[0], kAmps[1], kAmps[2], kAmps[3], kAmps[4]}, 14);
    for (int i = 0; i < 5; ++i) {
        AmpPanel* p = amp(i);
        ASSERT_NE(p, nullptr) << kAmps[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(kAmps[i]) + "_background.jpg");
        // desc.controls and controls run in parallel: entry c of the table describes the control
        // at index c.
        for (size_t c = 0; c < p->desc.controls.size(); ++c) {
            const AMP_PANEL_CONTROL& want = p->desc.controls[c];
            qwxControl* control = p->controls[c];
            ASSERT_NE(control, nullptr) << kAmps[i] << " " << want.name;
            // A control must not use these ids. In amp_01, ids 1 and 28 reach the same fields as
            // 244 and 248, so a panel sending them would still move the sound but fail here.
            EXPECT_NE(want.id, 1);
            EXPECT_NE(want.id, 2);
            EXPECT_NE(want.id, 3);
            EXPECT_NE(want.id, 199);
            EXPECT_NE(want.id, 28);
            // Cleared for each control; otherwise an id left by the previous one could pass for
            // this one's.
            p->m_iLastParamId = -1;
            if (want.id == 4) {
                move(*p, *control, control->m_fMin);
                EXPECT_EQ(p->m_iLastParamId, 4) << kAmps[i];
                // Starts at the opposite of the expected answer, so a read that writes nothing
                // fails too. The second read below gets the same protection from the true left by
                // the first.
                bool clean = false;
                p->paramFromCore(4, clean);
                EXPECT_TRUE(clean) << kAmps[i] << ": step 0 is clean";
                move(*p, *control, control->m_fMax);
                p->paramFromCore(4, clean);
                EXPECT_FALSE(clean) << kAmps[i];
                continue;
            }
            const float value = want.id == 248 ? 6.0f : 3.0f;
            expectMoveSendsItsId(*p, *control, want.id, value, 1e-4, std::string(kAmps[i]) + " " + want.name);
        }
        expectReadBackSendsNothing(*p, kAmps[i]);
    }
    shot("amp_panels_rack");
}

TEST_F(AmpPanels, ReadBackShowsTheModulesValues) {
    open({"amp_04", "amp_06"});
    AmpPanel* p = amp(0);
    ASSERT_NE(p, nullptr);
    p->paramToCore(4, false, false);
    p->paramToCore(106, 8.0f, false);
    p->OnReflectPresetOnGUI();
    EXPECT_NEAR(p->control("IDS_GAIN1")->getValue(), 8.0f, 1e-4);
    qwxControl* sw = p->control("IDS_CLEANSWITCH");
    EXPECT_GE(sw->m_fValue, 1.0f) << "clean off shows step 1";
    AmpPanel* q = amp(1);
    ASSERT_NE(q, nullptr);
    // No OnReflectPresetOnGUI() here: OnEnableDisableControls() alone has to bring the knob to 7.
    q->paramToCore(166, 7.0f, false);
    q->OnEnableDisableControls();
    EXPECT_NEAR(q->control("IDS_TREMOLO_DEPTH")->getValue(), 7.0f, 1e-4);
    EXPECT_EQ(q->getPreferredButtonPosition(), wxPoint(650, 60));
    EXPECT_EQ(p->getPreferredButtonPosition(), wxPoint(674, 11));
}

TEST_F(AmpPanels, PanelWithoutItsFaceHasNoControlsAndShowsNothing) {
    // Set before open(), because the faces are looked up while the panels are being built.
    g_resourceDirectory = wxString::FromUTF8(dir.path());  // no faces there
    open({"amp_05"});
    AmpPanel* p = amp(0);
    ASSERT_NE(p, nullptr);
    // Holds for an empty list as well as for one of null entries; the reflection below must cope
    // with either and send no id.
    for (qwxControl* c : p->controls) EXPECT_EQ(c, nullptr);
    p->m_iLastParamId = -1;
    p->OnReflectPresetOnGUI();
    EXPECT_EQ(p->m_iLastParamId, -1);
}

}  // namespace

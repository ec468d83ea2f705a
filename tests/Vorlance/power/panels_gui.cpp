// The power amplifiers' panels on the shipped skin under Xvfb: each control sends
// the id of its panel table, Clean shows the module's state without a click,
// power_03's small buttons sit 60 pixels left of the others, and the panels that
// show their values again when switched on or off do so.
#include "Vorlance/power/PowerPanels.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace facetest;

namespace {

const char* const kPower[] = {"power_01", "power_02", "power_03", "power_04", "power_05", "power_06"};

TEST_F(FacePanels, PowerPanelsSendTheirIds) {
    open({kPower[0], kPower[1], kPower[2], kPower[3], kPower[4], kPower[5]}, 14);
    // The ids of each panel's table, in its order.
    const std::vector<std::vector<int>> ids = {{23, 248}, {23, 248, 121}, {248, 23, 247},
                                               {248, 23},  {199, 23, 248}, {199, 248, 23}};
    for (int i = 0; i < 6; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr) << kPower[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(kPower[i]) + "_background.jpg");
        std::vector<int> got;
        for (const VLX_FACE_CONTROL& c : p->desc.controls) got.push_back(c.id);
        EXPECT_EQ(got, ids[size_t(i)]) << kPower[i];
        expectEachControlSendsItsId(*p, kPower[i]);
    }
    shot("power_panels_rack");
}

TEST_F(FacePanels, CleanShowsTheModuleWithoutAClick) {
    open({"power_02"});
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    auto* clean = dynamic_cast<qwxPushButton*>(p->control("IDS_CLEAN"));
    ASSERT_NE(clean, nullptr);
    EXPECT_TRUE(clean->m_bPressed) << "a new module is clean";
    for (bool state : {false, true, false}) {
        p->paramToCore(121, state, false);
        p->m_iLastParamId = -1;
        p->OnReflectPresetOnGUI();
        edtest::flush();
        EXPECT_EQ(clean->m_bPressed, state);
        EXPECT_EQ(p->m_iLastParamId, -1) << "no click reaches the module";
    }
}

TEST_F(FacePanels, PowerButtonGroupsAndReReads) {
    open({"power_01", "power_03", "power_04", "power_05", "power_06"}, 12);
    const int x[] = {674, 614, 674, 674, 674};
    // Panels that show their values again when enabled: 03, 04 and 05.
    const bool reReads[] = {false, true, true, true, false};
    for (int i = 0; i < 5; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getPreferredButtonPosition(), wxPoint(x[i], 5));
        ASSERT_NE(p->m_pEnableButton, nullptr);
        EXPECT_GE(p->m_pEnableButton->GetPosition().x, x[i]);
        EXPECT_LT(p->m_pEnableButton->GetPosition().x, x[i] + 44);
        qwxControl* drive = p->control(i == 3 ? "IDS_MASTER" : "IDS_DRIVE");
        ASSERT_NE(drive, nullptr);
        drive->setValue(1.0f);
        p->paramToCore(23, 8.0f, false);
        p->OnEnableDisableControls();
        EXPECT_NEAR(drive->getValue(), reReads[i] ? 8.0f : 1.0f, 1e-4) << i;
    }
}

}  // namespace

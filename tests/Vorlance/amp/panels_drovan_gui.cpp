// The Drovan family's panels on the shipped skin under Xvfb: each control sends its
// id with its table's host flag, High input and Lead channel send their flags
// inverted, the lamps and enabling follow the channel, the Drovanplus channel
// button swaps caption, lamp and knob values, showing a preset sends nothing, and
// a face whose background is missing is an empty panel.
#include "Vorlance/amp/DrovanPanels.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxStaticControls.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace facetest;

namespace {

const char* const kFamily[] = {"amp_ostrelDrovan", "pre_ostrelDrovan", "amp_ostrelDrovanplus", "power_ostrelDrovan"};

bool inverted(const std::string& name) { return name == "IDS_HIGH_INPUT" || name == "IDS_LEAD_CHANNEL"; }

// Each control sends its id, knobs their value and buttons their (inverted) state;
// the host hears exactly the controls whose table says so.
// Ids the engine does not offer to hosts (resonance) are never reported.
void expectSends(VlxFacePanel& p, int& automations, AUTO_PARAMETER_INFO* catalogue, const std::string& what) {
    for (size_t i = 0; i < p.desc.controls.size(); ++i) {
        const VLX_FACE_CONTROL& want = p.desc.controls[i];
        qwxControl* c = p.controls[i];
        const std::string where = what + " " + want.name;
        ASSERT_NE(c, nullptr) << where;
        p.m_iLastParamId = -1;
        const int before = automations;
        if (want.send == VlxFaceSend::Button) {
            auto* b = dynamic_cast<qwxPushButton*>(c);
            ASSERT_NE(b, nullptr) << where;
            ASSERT_TRUE(b->m_bSticky) << where;
            if (!b->IsEnabled()) p.paramToCore(180, true, false);  // the rhythm channel enables its switches
            click(*b);
            EXPECT_EQ(p.m_iLastParamId, want.id) << where;
            bool got = false;
            p.paramFromCore(want.id, got);
            EXPECT_EQ(got, inverted(want.name) ? !b->m_bPressed : b->m_bPressed) << where;
        } else {
            const float value = c->m_fMin + 0.37f * (c->m_fMax - c->m_fMin);
            move(p, *c, value);
            EXPECT_EQ(p.m_iLastParamId, want.id) << where;
            float got = -1e9f;
            p.paramFromCore(want.id, got);
            EXPECT_NEAR(got, c->getValue(), 1e-3 * (1 + std::abs(c->getValue()))) << where;
        }
        const bool offered = catalogue[want.id].hostIndex >= 0;
        EXPECT_EQ(automations - before, want.toHost && offered ? 1 : 0) << where << ": the host is told as the table says";
    }
    p.m_iLastParamId = -1;
    const int before = automations;
    p.OnReflectPresetOnGUI();
    EXPECT_EQ(p.m_iLastParamId, -1) << what << ": showing values sends none";
    EXPECT_EQ(automations, before) << what;
}

TEST_F(FacePanels, DrovanPanelsSendTheirIds) {
    open({kFamily[0], kFamily[1], kFamily[2], kFamily[3]}, 14);
    const std::vector<std::vector<int>> ids = {
        {248, 106, 23, 107, 250, 244, 245, 246, 261, 247, 4, 180, 181, 182},
        {248, 106, 23, 107, 250, 244, 245, 246, 4, 180, 181, 182},
        {248, 106, 23, 244, 245, 246, 261, 247, 180, 181, 182},
        {248, 261, 247}};
    for (int i = 0; i < 4; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr) << kFamily[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(kFamily[i]) + "_background.jpg");
        EXPECT_EQ(p->getPreferredButtonPosition(), wxPoint(674, 58));
        std::vector<int> got;
        for (const VLX_FACE_CONTROL& c : p->desc.controls) got.push_back(c.id);
        EXPECT_EQ(got, ids[size_t(i)]) << kFamily[i];
    }
    shot("drovan_panels_rack");
    for (int i = 0; i < 4; ++i) expectSends(*face(i), wrapper.automations, engine->getParamTypeInfo(), kFamily[i]);
}

TEST_F(FacePanels, DrovanLampsAndEnablingFollowTheChannel) {
    open({"amp_ostrelDrovan"});
    auto* p = dynamic_cast<DrovanPanel*>(face(0));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->rythmLamp && p->leadLamp);
    auto* lead = dynamic_cast<qwxPushButton*>(p->control("IDS_LEAD_CHANNEL"));
    auto* high = dynamic_cast<qwxPushButton*>(p->control("IDS_HIGH_INPUT"));
    qwxControl* bright = p->control("IDS_BRIGHT");
    qwxControl* crunch = p->control("IDS_CRUNCH");
    ASSERT_TRUE(lead && high && bright && crunch);
    // A new head: lead channel, low input.
    EXPECT_TRUE(lead->m_bPressed);
    EXPECT_FALSE(high->m_bPressed);
    EXPECT_FALSE(bright->IsEnabled());
    EXPECT_FALSE(crunch->IsEnabled());
    EXPECT_TRUE(p->control("IDS_LEAD_GAIN")->IsEnabled());
    const wxImage leadLit = p->leadLamp->m_pPicture ? p->leadLamp->m_pPicture->cloneToImage() : wxImage();

    const int before = wrapper.automations;
    click(*lead);  // releases it: the rhythm channel
    EXPECT_FALSE(lead->m_bPressed);
    EXPECT_EQ(wrapper.automations, before + 1);
    bool rythm = false;
    p->paramFromCore(180, rythm);
    EXPECT_TRUE(rythm);
    EXPECT_TRUE(bright->IsEnabled());
    EXPECT_TRUE(crunch->IsEnabled());
    ASSERT_TRUE(p->leadLamp->m_pPicture && p->rythmLamp->m_pPicture);
    const wxImage leadDark = p->leadLamp->m_pPicture->cloneToImage();
    ASSERT_TRUE(leadLit.IsOk() && leadDark.IsOk());
    EXPECT_NE(std::vector<unsigned char>(leadLit.GetData(), leadLit.GetData() + 14 * 14 * 3),
              std::vector<unsigned char>(leadDark.GetData(), leadDark.GetData() + 14 * 14 * 3))
        << "the red lamp goes dark";
    shot("drovan_rhythm_channel");

    // Switched off: everything but the enable button is disabled, lamps included.
    p->m_pModule->enable(false);
    p->OnEnableDisableControls();
    for (size_t i = 0; i < p->controls.size(); ++i) EXPECT_FALSE(p->controls[i]->IsEnabled()) << i;
    EXPECT_FALSE(p->rythmLamp->IsEnabled());
    p->m_pModule->enable(true);
    p->OnEnableDisableControls();
    EXPECT_TRUE(bright->IsEnabled());
    EXPECT_TRUE(p->rythmLamp->IsEnabled());
}

TEST_F(FacePanels, DrovanplusChannelButtonSwapsCaptionLampAndKnobs) {
    open({"amp_ostrelDrovanplus"});
    auto* p = dynamic_cast<DrovanPanel*>(face(0));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->caption && p->rythmLamp);
    EXPECT_EQ(p->leadLamp, nullptr);
    EXPECT_EQ(p->caption->getLabel(), "LEAD");
    auto* lead = dynamic_cast<qwxPushButton*>(p->control("IDS_LEAD_CHANNEL"));
    qwxControl* pre = p->control("IDS_PRE");
    ASSERT_TRUE(lead && pre);
    wxWindow* brightLabel = p->FindWindow(XRCID("IDS_LABEL_BRIGHT"));
    ASSERT_NE(brightLabel, nullptr);
    EXPECT_FALSE(brightLabel->IsEnabled());
    // The lamp's colour at its centre: red on the lead channel, green on the rhythm.
    auto greenLit = [&] {
        if (!p->rythmLamp->m_pPicture) return -1;
        const wxImage i = p->rythmLamp->m_pPicture->cloneToImage();
        if (!i.IsOk()) return -1;
        const int x = i.GetWidth() / 2, y = i.GetHeight() / 2;
        return i.GetGreen(x, y) > i.GetRed(x, y) ? 1 : 0;
    };
    EXPECT_EQ(greenLit(), 0);
    // The lead channel's pre at 2; then the rhythm channel's at 8.
    move(*p, *pre, 2.0f);
    click(*lead);
    EXPECT_EQ(p->caption->getLabel(), "RYTHM");
    EXPECT_EQ(greenLit(), 1) << "the lamp turns green";
    EXPECT_TRUE(brightLabel->IsEnabled());
    EXPECT_NEAR(pre->getValue(), 5.0f, 1e-4) << "the rhythm channel's own gain";
    move(*p, *pre, 8.0f);
    click(*lead);
    EXPECT_EQ(p->caption->getLabel(), "LEAD");
    EXPECT_NEAR(pre->getValue(), 2.0f, 1e-4);
    EXPECT_FALSE(brightLabel->IsEnabled());
    EXPECT_EQ(greenLit(), 0);
    shot("drovanplus_lead_channel");
}

// A face whose background does not load: the base builds the empty face; the
// panel's reflection and enabling find none of their controls and use none.
class MissingFace : public amp_ostrelDrovan_gui {
public:
    using amp_ostrelDrovan_gui::amp_ostrelDrovan_gui;
    wxString OnGetBackgroundBitmap() override { return "no_such_face.jpg"; }
};

TEST_F(FacePanels, DrovanPanelWithoutItsFaceIsEmpty) {
    open({"amp_ostrelDrovan"});
    wxPoint at(0, 0);
    auto* p = new MissingFace(gui(), engine->access(0), engine, at);
    edtest::shownMessages().clear();
    p->setUpPanel();
    edtest::flush();
    EXPECT_FALSE(edtest::shownMessages().empty());
    EXPECT_TRUE(p->controls.empty() || p->controls[0] == nullptr);
    EXPECT_EQ(p->rythmLamp, nullptr);
    p->m_iLastParamId = -1;
    p->OnReflectPresetOnGUI();
    p->OnEnableDisableControls();
    EXPECT_EQ(p->m_iLastParamId, -1);
    p->Destroy();
    edtest::flush();
}

}  // namespace

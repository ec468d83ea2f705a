// The Lumen and Emberon panels on the shipped skin under Xvfb: every control
// sends its id and says so to the host where it should, the Lumen preamp's 1..12
// scale both ways, the Emberon preamp's channel switch re-reading and enabling
// its controls, reading back sends nothing, and a rack screenshot.
#include "Vorlance/amp/LumenEmberonPanels.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace facetest;

namespace {

// Plays the user on panels opened in the rig's rack: controls are looked up by their skin names,
// moved or clicked, and the module is then read back through paramFromCore. Two probes show what a
// panel sent. m_iLastParamId is set to -1 beforehand so that an old id cannot pass, and
// wrapper.automations is compared with a count taken before the action. The order of the names
// below matters, since the first test picks the power halves by index.
const char* const kHalves[] = {"amp_ostrelLumen",   "pre_ostrelLumen",     "power_ostrelLumen",
                               "amp_ostrelEmberon", "pre_ostrelEmberon", "power_ostrelEmberon"};

// Null both for a name the panel lacks and for a control that is not a push button, so callers
// assert the result before clicking it.
qwxPushButton* button(VlxFacePanel& p, const char* name) { return dynamic_cast<qwxPushButton*>(p.control(name)); }

TEST_F(FacePanels, TheSixPanelsBuildFromTheSkinAndPowerKnobsSendTheirIds) {
    open({kHalves[0], kHalves[1], kHalves[2], kHalves[3], kHalves[4], kHalves[5]}, 14);
    for (int i = 0; i < 6; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr) << kHalves[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(kHalves[i]) + "_background.jpg");
        EXPECT_EQ(p->getPreferredButtonPosition(), wxPoint(674, 58));
        // controls runs parallel to desc.controls, so the same index gives the name of a control
        // that failed to build.
        for (size_t c = 0; c < p->controls.size(); ++c)
            EXPECT_NE(p->controls[c], nullptr) << kHalves[i] << " " << p->desc.controls[c].name;
    }
    // Places 2 and 5 in kHalves are the power halves. The preamps and complete amps have rescaled
    // knobs or a channel switch and get tests of their own below.
    for (int i : {2, 5}) {
        const int before = wrapper.automations;
        expectEachControlSendsItsId(*face(i), kHalves[i]);
        EXPECT_GT(wrapper.automations, before) << kHalves[i] << ": knobs tell the host";
    }
    shot("lumenemberon_rack");
}

class LumenScale : public FacePanels, public testing::WithParamInterface<const char*> {};

TEST_P(LumenScale, BothWays) {
    EXPECT_FLOAT_EQ(lumenPanelToCore(1), 0);
    // The slope is 11/12 from position 1: 5.5 * 11/12 = 5.0417. At 12 the line would reach 10.083,
    // but 10 is expected, so the top is limited.
    EXPECT_NEAR(lumenPanelToCore(6.5f), 5.0417f, 1e-4);
    EXPECT_FLOAT_EQ(lumenPanelToCore(12), 10);
    EXPECT_NEAR(lumenCoreToPanel(5), 6.4545f, 1e-4);
    // The way back is 1 + value * 12/11, which puts 10 at 11.909. A knob turned fully up therefore
    // does not return to exactly 12 when the value is shown again.
    EXPECT_NEAR(lumenCoreToPanel(10), 11.909f, 1e-3);
    open({GetParam()});
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* knob;
        int id;
        float position, sent;
    };
    // The reverb runs 0..100 in the module, ten times the common scale, and the output level
    // passes unscaled, so 7.5 stays 7.5.
    for (const Case& c : {Case{"IDS_NORMAL", 106, 6.5f, 5.0417f}, Case{"IDS_PRE", 107, 12, 10},
                          Case{"IDS_POST", 250, 1, 0}, Case{"IDS_REVERB", 162, 12, 100},
                          Case{"IDS_BASS", 244, 3, 1.8333f}, Case{"IDS_MID", 245, 6.5f, 5.0417f},
                          Case{"IDS_TREBLE", 246, 9, 7.3333f}, Case{"IDS_OUTPUT_ADJUST", 248, 7.5f, 7.5f}}) {
        qwxControl* k = p->control(c.knob);
        ASSERT_NE(k, nullptr) << c.knob;
        const int before = wrapper.automations;
        p->m_iLastParamId = -1;
        move(*p, *k, c.position);
        EXPECT_EQ(p->m_iLastParamId, c.id) << c.knob;
        EXPECT_GT(wrapper.automations, before) << c.knob;
        float got = -1;
        p->paramFromCore(c.id, got);
        EXPECT_NEAR(got, c.sent, 1e-3) << c.knob;
    }
    // Values the module holds, shown on the knobs.
    p->paramToCore(162, 35.0f, false);
    p->paramToCore(106, 5.0f, false);
    p->paramToCore(248, -4.0f, false);
    p->m_iLastParamId = -1;
    p->OnReflectPresetOnGUI();
    EXPECT_EQ(p->m_iLastParamId, -1) << "showing values sends none";
    // 35 is first divided by ten, then scaled: 1 + 3.5 * 12/11 = 4.818.
    EXPECT_NEAR(p->control("IDS_REVERB")->m_fValue, 4.818f, 1e-3);
    EXPECT_NEAR(p->control("IDS_NORMAL")->m_fValue, 6.4545f, 1e-3);
    EXPECT_NEAR(p->control("IDS_OUTPUT_ADJUST")->m_fValue, -4.0f, 1e-4);

    // The channel switch: pressed is the lead channel.
    qwxPushButton* channel = button(*p, "IDS_GAIN_CHANNEL");
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(channel->m_bPressed) << "a new module is clean";
    const int before = wrapper.automations;
    click(*channel);
    ASSERT_TRUE(channel->m_bPressed);
    // Starts at the value that must not come back, so a read that leaves it untouched fails.
    // Parameter 4 is true for clean, the reverse of the button's pressed state.
    bool clean = true;
    p->paramFromCore(4, clean);
    EXPECT_FALSE(clean);
    EXPECT_GT(wrapper.automations, before);
    qwxPushButton* boost = button(*p, "IDS_BOOST");
    ASSERT_NE(boost, nullptr);
    click(*boost);
    bool on = false;
    p->paramFromCore(180, on);
    EXPECT_EQ(on, boost->m_bPressed);
}

// One case table serves both modules, so their ids, scale and new-module channel must stay alike.
INSTANTIATE_TEST_SUITE_P(Lumen, LumenScale, testing::Values("pre_ostrelLumen", "amp_ostrelLumen"));

class EmberonChannel : public FacePanels, public testing::WithParamInterface<const char*> {};

TEST_P(EmberonChannel, SwitchReReadsAndEnablesByChannel) {
    // The two modules differ here in the default clean volume, 2 against 10, and in the presence
    // and resonance knobs, which are tried on the complete amp alone.
    const bool amp = std::string(GetParam()) == "amp_ostrelEmberon";
    open({GetParam()});
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    qwxPushButton* channel = button(*p, "IDS_CHANNEL");
    ASSERT_NE(channel, nullptr);
    p->OnReflectPresetOnGUI();
    auto enabled = [p](const char* name) { return p->control(name)->IsEnabled(); };
    EXPECT_FALSE(channel->m_bPressed);
    EXPECT_TRUE(enabled("IDS_BRIGHT"));
    EXPECT_FALSE(enabled("IDS_SECOND_GAIN"));
    EXPECT_FALSE(enabled("IDS_GAIN_BOOST"));
    EXPECT_NEAR(p->control("IDS_FIRST_GAIN")->m_fValue, amp ? 2 : 10, 1e-4) << "the clean volume";

    // Taken before the channel click and kept through both boost clicks, so a single notice from
    // any of the three switches shows up in the later comparisons.
    const int before = wrapper.automations;
    click(*channel);
    EXPECT_EQ(wrapper.automations, before) << "switches stay inside the system";
    bool clean = true;
    p->paramFromCore(4, clean);
    EXPECT_FALSE(clean);
    EXPECT_NEAR(p->control("IDS_FIRST_GAIN")->m_fValue, 5, 1e-4) << "the lead's first gain";
    EXPECT_NEAR(p->control("IDS_TREBLE")->m_fValue, 7, 1e-4) << "the lead's treble";
    EXPECT_FALSE(enabled("IDS_BRIGHT"));
    EXPECT_TRUE(enabled("IDS_SECOND_GAIN"));
    EXPECT_TRUE(enabled("IDS_VOLUME_BOOST"));
    EXPECT_TRUE(enabled("IDS_GAIN_BOOST"));

    for (const char* name : {"IDS_GAIN_BOOST", "IDS_VOLUME_BOOST"}) {
        qwxPushButton* b = button(*p, name);
        ASSERT_NE(b, nullptr) << name;
        const int id = std::string(name) == "IDS_GAIN_BOOST" ? 21 : 20;
        click(*b);
        // Starts opposite to the button, so an id that gives no answer cannot pass by luck.
        bool on = !b->m_bPressed;
        p->paramFromCore(id, on);
        EXPECT_EQ(on, b->m_bPressed) << name;
    }
    EXPECT_EQ(wrapper.automations, before);
    qwxControl* reverb = p->control("IDS_REVERB");
    move(*p, *reverb, 42.0f);
    float got = 0;
    p->paramFromCore(162, got);
    // Compared with the knob's own value rather than with 42, so a step or limit applied by the
    // knob itself does not matter.
    EXPECT_NEAR(got, reverb->getValue(), 1e-3) << "the reverb knob is sent unscaled";
    EXPECT_GT(wrapper.automations, before) << "knobs tell the host";

    // Switched off, every control but the enable switch is off, and stays so on reflecting.
    p->m_pModule->enable(false);
    // The test calls this itself after turning the module off, so that the controls take up the
    // new state before they are checked.
    p->OnEnableDisableControls();
    for (const char* name : {"IDS_SECOND_GAIN", "IDS_BASS", "IDS_OUTPUT_ADJUST", "IDS_GAIN_BOOST"})
        EXPECT_FALSE(enabled(name)) << name;
    click(*channel);
    p->m_iLastParamId = -1;
    p->OnReflectPresetOnGUI();
    EXPECT_EQ(p->m_iLastParamId, -1);
    if (amp)
        for (const char* name : {"IDS_PRESENCE", "IDS_RESONANCE"}) {
            qwxControl* k = p->control(name);
            ASSERT_NE(k, nullptr) << name;
            // The module is still off here, yet a moved knob must reach its record.
            move(*p, *k, 3.0f);
            float value = 0;
            p->paramFromCore(std::string(name) == "IDS_PRESENCE" ? 247 : 261, value);
            EXPECT_NEAR(value, 3.0f, 1e-4) << name;
        }
}

INSTANTIATE_TEST_SUITE_P(Emberon, EmberonChannel, testing::Values("pre_ostrelEmberon", "amp_ostrelEmberon"));

TEST_F(FacePanels, PanelWithoutItsFaceHasNoControls) {
    // Set before the panels open, because they look for their face while being built. The
    // fixture's own folder stands in for the skin.
    g_resourceDirectory = wxString::FromUTF8(dir.path());
    open({"pre_ostrelLumen", "pre_ostrelEmberon", "amp_ostrelLumen", "amp_ostrelEmberon"});
    for (int i = 0; i < 4; ++i) {
        VlxFacePanel* p = face(i);
        // The panel object must exist even without a face. Its control slots stay null, and
        // reflecting the preset has to step over them without sending an id.
        ASSERT_NE(p, nullptr);
        for (qwxControl* c : p->controls) EXPECT_EQ(c, nullptr);
        p->m_iLastParamId = -1;
        p->OnReflectPresetOnGUI();
        EXPECT_EQ(p->m_iLastParamId, -1);
    }
}

}  // namespace

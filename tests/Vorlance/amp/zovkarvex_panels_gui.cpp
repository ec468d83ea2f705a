// The Zov and Karvex faces built from the shipped skin under Xvfb: knobs send
// their ids, every channel control only selects and the channel knob follows the
// module, the Fat lever tells no host, greying and captions follow the channel,
// ids left unanswered leave their knobs in place, and showing sends nothing.
#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/amp/ZovKarvexPanels.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxFilmStripControl.h"
#include "qwxControl/qwxPushButton.h"
#include "tests/qwxEditor/EditorRig.h"

// Set by each fixture before open(), so the panels are built with the directory already chosen.
extern wxString g_resourceDirectory;

using namespace edtest;

namespace {

// Opens the three modules in one editor and keeps a typed pointer to each face. The pointers are
// good only between SetUp and the close() in TearDown. Tests drive the faces with synthesized wx
// events, then look at three places: the id the panel last sent, the host notices the wrapper
// counted, and the value the module gives back.
class ZovKarvexPanels : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        g_resourceDirectory = VLX_SOURCE_DIR;
        // The layouts must be registered before open(): without them the panels come up with no
        // controls, as the last test of the file shows.
        for (const char* f : {"/skins/skin.xrc", "/skins/Vorlance.xrc"})
            ASSERT_TRUE(wxXmlResource::Get()->Load(wxString(VLX_SOURCE_DIR) + f)) << f;
        // The order of the names fixes the indices passed to panel() below.
        open({"amp_ostrelZov", "pre_ostrelZov", "amp_ostrelKarvex"}, 12);
        zov = dynamic_cast<amp_ostrelZov_gui*>(panel(0));
        pre = dynamic_cast<pre_ostrelZov_gui*>(panel(1));
        karvex = dynamic_cast<amp_ostrelKarvex_gui*>(panel(2));
        // A panel of another class casts to null. A fatal failure here makes gtest skip the test
        // body, so the tests use the three pointers unchecked.
        ASSERT_TRUE(zov && pre && karvex);
    }
    // Undoes SetUp in reverse: the editor closes before its layouts are unloaded. The unloading
    // also matters to the later fixture, which needs the layouts gone because the resource
    // registry is shared by the whole process.
    void TearDown() override {
        close();
        for (const char* f : {"/skins/skin.xrc", "/skins/Vorlance.xrc"})
            wxXmlResource::Get()->Unload(wxString(VLX_SOURCE_DIR) + f);
        EditorTest::TearDown();
    }
    bool automatable(int id) { return engine->getParamTypeInfo()[id].hostIndex >= 0; }

    // What one action sent: the last id and how many host notices.
    struct Sent {
        // Stays -1 when the action sent nothing.
        int id;
        int told;
    };
    // The last id is reset first, so sending the same id twice running still shows. The notice
    // counter only accumulates, hence the difference: 7 before and 8 after gives told = 1.
    template <typename F>
    Sent sent(VlxFacePanel& p, F action) {
        p.m_iLastParamId = -1;
        const int before = wrapper.automations;
        action();
        return {p.m_iLastParamId, wrapper.automations - before};
    }
    // The value goes into the control first because the event carries only the control's id and
    // pointer, not the value. ProcessEvent runs the handlers before it returns, so the results can
    // be checked at once.
    static void move(VlxFacePanel& p, qwxControl& c, float value) {
        c.setValue(value);
        wxScrollEvent e(wxEVT_SCROLL_THUMBTRACK, c.GetId());
        e.SetEventObject(&c);
        p.GetEventHandler()->ProcessEvent(e);
    }
    // The pressed state is set before the event so that a handler reading it sees the wanted one.
    // A window of another class, or none at all, just gets the event.
    static void click(VlxFacePanel& p, const char* name, bool pressed = false) {
        const int id = XRCID(name);
        if (auto* b = dynamic_cast<qwxPushButton*>(p.FindWindow(id))) b->m_bPressed = pressed;
        wxCommandEvent e(wxEVT_COMMAND_BUTTON_CLICKED, id);
        p.GetEventHandler()->ProcessEvent(e);
    }
    // An id that the module leaves unwritten reads as false.
    static bool flag(VlxFacePanel& p, int id) {
        bool b = false;
        p.paramFromCore(id, b);
        return b;
    }
    // The position on the face, not the module's channel; comparing it with flag() shows that the
    // two agree.
    static int channelShown(VlxFacePanel& p) { return VlxFacePanel::step(*p.control("IDS_CHANNEL")); }

    std::vector<VlxFacePanel*> all() const { return {zov, pre, karvex}; }

    amp_ostrelZov_gui* zov = nullptr;
    pre_ostrelZov_gui* pre = nullptr;
    amp_ostrelKarvex_gui* karvex = nullptr;
};

TEST_F(ZovKarvexPanels, EveryListedControlIsInTheLayout) {
    for (VlxFacePanel* p : all())
        for (size_t c = 0; c < p->desc.controls.size(); ++c)
            EXPECT_NE(p->controls[c], nullptr) << p->desc.layout << " " << p->desc.controls[c].name;
    // The captions test casts these two knobs the same way and uses them without a check, so their
    // class is pinned here.
    EXPECT_NE(dynamic_cast<qwxFilmStripControl*>(karvex->control("IDS_FIRST_GAIN")), nullptr);
    EXPECT_NE(dynamic_cast<qwxFilmStripControl*>(karvex->control("IDS_SECOND_GAIN")), nullptr);
    EXPECT_EQ(zov->getPreferredButtonPosition(), wxPoint(674, 58));
    EXPECT_EQ(zov->OnGetBackgroundBitmap(), "amp_ostrelZov_background.jpg");
    EXPECT_EQ(karvex->OnGetBackgroundBitmap(), "amp_ostrelKarvex_background.jpg");
    EXPECT_EQ(pre->OnGetBackgroundBitmap(), "pre_ostrelZov_background.jpg");
    EXPECT_EQ(pre->getPreferredButtonPosition(), wxPoint(674, 58));
}

TEST_F(ZovKarvexPanels, KnobsSendTheirIdsToTheHostAndShowingSendsNothing) {
    for (VlxFacePanel* p : all()) {
        for (size_t c = 0; c < p->desc.controls.size(); ++c) {
            const VLX_FACE_CONTROL& want = p->desc.controls[c];
            // Controls that send something other than a plain value are left out, and so are
            // negative ids, which could not index the parameter table in automatable().
            if (want.send != VlxFaceSend::Value || want.id < 0) continue;
            qwxControl& knob = *p->controls[c];
            const float value = want.id == 248 ? 6.0f : 3.0f;
            const Sent s = sent(*p, [&] { move(*p, knob, value); });
            EXPECT_EQ(s.id, want.id) << want.name;
            EXPECT_EQ(s.told, automatable(want.id) ? 1 : 0) << want.name;
            // Starts at a value no knob is given here, so an unwritten result cannot pass for the
            // right one.
            float got = -100;
            EXPECT_TRUE(p->paramFromCore(want.id, got));
            EXPECT_NEAR(got, value, 1e-4) << want.name;
        }
        // Reflecting moves the knobs to the module's values. If that were echoed as an edit,
        // merely showing the face would write to the host.
        const Sent shown = sent(*p, [&] { p->OnReflectPresetOnGUI(); });
        EXPECT_EQ(shown.id, -1);
        EXPECT_EQ(shown.told, 0);
    }
}

// Positions 0, 1 and 2 stand for ids 182, 181 and 180, so the ids run against the positions. The
// knob and the select buttons must end in the same state whichever is used, with one host notice
// each time.
TEST_F(ZovKarvexPanels, ChannelKnobAndSelectButtonsStayInStepThroughTheModule) {
    for (VlxFacePanel* p : all()) {
        qwxControl& knob = *p->control("IDS_CHANNEL");
        const int ids[3] = {182, 181, 180};
        // Half a step is added to land inside a position: 2.5 must count as 2 and send 180.
        // Together with the button loop the sequence is 0, 2, 1, 2, 0, 1, so no step repeats the
        // one before it.
        for (int n : {0, 2, 1}) {
            const Sent s = sent(*p, [&] { move(*p, knob, float(n) + 0.5f); });
            EXPECT_EQ(s.id, ids[n]) << p->desc.layout;
            EXPECT_EQ(s.told, 1);
            EXPECT_TRUE(flag(*p, ids[n]));
            EXPECT_EQ(channelShown(*p), n);
        }
        const char* buttons[3] = {"IDC_SELECT_CLEAN", "IDC_SELECT_CRUNCH", "IDC_SELECT_ULTRA"};
        for (int n : {2, 0, 1}) {
            const Sent s = sent(*p, [&] { click(*p, buttons[n]); });
            EXPECT_EQ(s.id, ids[n]) << buttons[n];
            EXPECT_EQ(s.told, 1) << buttons[n];
            EXPECT_TRUE(flag(*p, ids[n])) << buttons[n];
            EXPECT_EQ(channelShown(*p), n) << "the knob follows " << buttons[n];
        }
    }
}

// The old buttons send the same channel ids as the select buttons, but 181 and 182 reach the
// module here without a host notice.
TEST_F(ZovKarvexPanels, ZovLegacyButtonsOnlySelectAndTheFatLeverTellsNoHost) {
    // The amp's face and the preamp's behave alike.
    for (amp_ostrelZov_gui* face : {zov, static_cast<amp_ostrelZov_gui*>(pre)}) {
        // Pressed or not, each old channel button selects its channel; two of them stay inside the system.
        const struct {
            const char* name;
            int id;
            int told;
        } legacy[] = {{"IDS_BRIGHT", 181, 0}, {"IDS_CRUNCH", 182, 0}, {"IDS_LEAD_CHANNEL", 180, 1}};
        // The second click finds the channel already selected and must still send its id and leave
        // it on: the button selects and does not toggle. The list ends with 180, which leaves the
        // face on Ultra for the lever checks below, since Clean greys the lever.
        for (const auto& b : legacy)
            for (bool pressed : {false, true}) {
                const Sent s = sent(*face, [&] { click(*face, b.name, pressed); });
                EXPECT_EQ(s.id, b.id) << b.name;
                EXPECT_EQ(s.told, b.told) << b.name;
                EXPECT_TRUE(flag(*face, b.id)) << b.name << (pressed ? " pressed" : " released");
            }
        // The high-input button sends id 4, which the module does not answer: it shows pressed.
        const Sent high = sent(*face, [&] { click(*face, "IDS_HIGH_INPUT", false); });
        EXPECT_EQ(high.id, 4);
        // click() released the button beforehand, so a pressed state here comes from handling the
        // click.
        EXPECT_TRUE(dynamic_cast<qwxPushButton*>(face->control("IDS_HIGH_INPUT"))->m_bPressed);

        // Ultra, Fat on: staying within position 1's neighbour sends nothing until the lever moves.
        qwxControl& fat = *face->control("IDS_FAT_SWITCH");
        // The lever is inverted: position 0 means on and position 1 means off.
        EXPECT_TRUE(flag(*face, 183));
        EXPECT_EQ(VlxFacePanel::step(fat), 0);
        // Only a change of position sends. 0.2 is still position 0; 1.5 crosses to 1 and sends 183
        // as false; 1.7 stays in 1 and is silent; 0.5 returns to 0 and sends true.
        EXPECT_EQ(sent(*face, [&] { move(*face, fat, 0.2f); }).id, -1);
        const Sent off = sent(*face, [&] { move(*face, fat, 1.5f); });
        EXPECT_EQ(off.id, 183);
        EXPECT_EQ(off.told, 0);
        EXPECT_FALSE(flag(*face, 183));
        EXPECT_EQ(sent(*face, [&] { move(*face, fat, 1.7f); }).id, -1);
        const Sent on = sent(*face, [&] { move(*face, fat, 0.5f); });
        EXPECT_EQ(on.id, 183);
        EXPECT_EQ(on.told, 0);
        EXPECT_TRUE(flag(*face, 183));
    }
}

TEST_F(ZovKarvexPanels, GreyingAndCaptionsFollowTheChannel) {
    for (amp_ostrelZov_gui* face : {zov, static_cast<amp_ostrelZov_gui*>(pre)}) {
        move(*face, *face->control("IDS_CHANNEL"), 0.5f);
        for (const char* name : {"IDS_SECOND_GAIN", "IDS_NOISE_GATE", "IDS_FAT_SWITCH"})
            EXPECT_FALSE(face->control(name)->IsEnabled()) << name << " while Clean";
        for (const char* name : {"IDS_FIRST_GAIN", "IDS_MASTER", "IDS_BASS", "IDS_CHANNEL", "IDS_LED_LEAD"})
            EXPECT_TRUE(face->control(name)->IsEnabled()) << name << " while Clean";
        EXPECT_FLOAT_EQ(face->control("IDS_FIRST_GAIN")->getValue(), 10.0f) << "the Clean gain";
        // The module does answer here, so the knob drops to 0, unlike the Karvex volume below,
        // which gets no answer and keeps its place.
        EXPECT_FLOAT_EQ(face->control("IDS_SECOND_GAIN")->getValue(), 0.0f) << "the module answers 0 while Clean";
        move(*face, *face->control("IDS_CHANNEL"), 2.5f);
        EXPECT_TRUE(face->control("IDS_SECOND_GAIN")->IsEnabled());
    }

    // The Karvex face has not been touched yet in this test, so these first checks read its
    // starting channel, Crunch.
    auto* first = dynamic_cast<qwxFilmStripControl*>(karvex->control("IDS_FIRST_GAIN"));
    auto* second = dynamic_cast<qwxFilmStripControl*>(karvex->control("IDS_SECOND_GAIN"));
    EXPECT_EQ(first->m_sLabel, "GAIN");
    EXPECT_EQ(second->m_sLabel, "VOLUME");
    EXPECT_FLOAT_EQ(second->getValue(), 9.0f) << "the Crunch volume";
    move(*karvex, *karvex->control("IDS_CHANNEL"), 0.5f);
    EXPECT_EQ(first->m_sLabel, "VOLUME");
    EXPECT_EQ(second->m_sLabel, "");
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_FLOAT_EQ(first->getValue(), 10.0f) << "the Clean volume";
    EXPECT_FLOAT_EQ(second->getValue(), 9.0f) << "107 is unanswered while Clean: the knob stays";
    click(*karvex, "IDC_SELECT_ULTRA");
    EXPECT_EQ(first->m_sLabel, "GAIN");
    EXPECT_TRUE(second->IsEnabled());
    // The 9 kept through Clean was only a resting position; once the module answers again the knob
    // takes the new channel's value.
    EXPECT_FLOAT_EQ(second->getValue(), 7.0f) << "the Ultra volume";

    // Switched off, every control is greyed.
    for (VlxFacePanel* p : all()) {
        // The switch is written straight to the module and not through a control on the face, so
        // the greying is refreshed by an explicit call.
        p->paramToCore(VLX_PARAM_ONOFF, false, false);
        p->OnEnableDisableControls();
        for (size_t c = 0; c < p->controls.size(); ++c)
            EXPECT_FALSE(p->controls[c]->IsEnabled()) << p->desc.layout << " " << p->desc.controls[c].name;
        // Switched on again so that the picture below shows the faces in use.
        p->paramToCore(VLX_PARAM_ONOFF, true, false);
        p->OnEnableDisableControls();
    }
    shot("zovkarvex_panels_rack");
}

TEST_F(ZovKarvexPanels, WithNoChannelTheToneKnobsStayInPlace) {
    // A host's false leaves no channel: the module answers no tone or gain id.
    for (amp_ostrelZov_gui* face : {zov, static_cast<amp_ostrelZov_gui*>(pre)}) {
        face->paramToCore(181, true, false);
        // A value of its own for the middle knob, which must still be showing 4 at the end.
        face->paramToCore(245, 4.0f, false);
        // Puts the knobs in place while a channel is still there to answer; the reflection after
        // the channel is cleared then has positions to preserve.
        face->OnReflectPresetOnGUI();
        face->paramToCore(181, false, false);
        const Sent shown = sent(*face, [&] { face->OnReflectPresetOnGUI(); });
        EXPECT_EQ(shown.id, -1);
        EXPECT_EQ(channelShown(*face), 1) << "the channel knob keeps its place";
        EXPECT_FLOAT_EQ(face->control("IDS_MID")->getValue(), 4.0f);
        EXPECT_FLOAT_EQ(face->control("IDS_BASS")->getValue(), 10.0f);
        EXPECT_FLOAT_EQ(face->control("IDS_FIRST_GAIN")->getValue(), 5.0f);
        // Having no channel does not count as Clean, so the second gain is not greyed.
        EXPECT_TRUE(face->control("IDS_SECOND_GAIN")->IsEnabled());
    }
}

}  // namespace

namespace {

// Derives from the plain editor fixture so that the skin files are not loaded.
class ZovKarvexWithoutFaces : public EditorTest {};

// A skin without these layouts: the panels find no controls and every handler and
// reflection skips them.
TEST_F(ZovKarvexWithoutFaces, MissingControlsAreSkipped) {
    // A directory without the skin's layouts, set before the panels are built.
    g_resourceDirectory = wxString::FromUTF8(dir.path());
    open({"amp_ostrelZov", "pre_ostrelZov", "amp_ostrelKarvex"});
    for (int i = 0; i < 3; ++i) {
        auto* p = dynamic_cast<VlxFacePanel*>(panel(i));
        // The panels themselves must still be created; only their controls are absent.
        ASSERT_NE(p, nullptr);
        for (qwxControl* c : p->controls) EXPECT_EQ(c, nullptr);
        p->m_iLastParamId = -1;
        p->OnReflectPresetOnGUI();
        p->OnEnableDisableControls();
        EXPECT_EQ(p->m_iLastParamId, -1);
    }
    // This fixture has no TearDown of its own, so the test closes the editor itself.
    close();
}

}  // namespace

// Module panels on the shipped skin under Xvfb: the rack rig with the skin's layout
// files loaded, and the moves a user makes on a face's controls.
#pragma once

#include <string>

#include <wx/xrc/xmlres.h>

#include "Vorlance/editor/VlxFacePanel.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "tests/qwxEditor/EditorRig.h"

extern wxString g_resourceDirectory;

namespace facetest {

class FacePanels : public edtest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        g_resourceDirectory = VLX_SOURCE_DIR;
        for (const char* f : kLayouts) ASSERT_TRUE(wxXmlResource::Get()->Load(wxString(VLX_SOURCE_DIR) + f)) << f;
    }
    void TearDown() override {
        close();
        for (const char* f : kLayouts) wxXmlResource::Get()->Unload(wxString(VLX_SOURCE_DIR) + f);
        EditorTest::TearDown();
    }
    VlxFacePanel* face(int i) { return dynamic_cast<VlxFacePanel*>(panel(i)); }
    static constexpr const char* kLayouts[] = {"/skins/skin.xrc", "/skins/Vorlance.xrc"};
};

// A knob or slider moved the way the toolkit reports it.
inline void move(wxWindow& p, qwxControl& c, float value) {
    c.setValue(value);
    wxScrollEvent e(wxEVT_SCROLL_THUMBTRACK, c.GetId());
    e.SetEventObject(&c);
    p.GetEventHandler()->ProcessEvent(e);
}

// Moved to value, a knob sends its id and the module holds what the knob shows.
inline void expectMoveSendsItsId(VlxFacePanel& p, qwxControl& c, int id, float value, float within,
                                 const std::string& where) {
    move(p, c, value);
    EXPECT_EQ(p.m_iLastParamId, id) << where;
    float got = -100;
    EXPECT_TRUE(p.paramFromCore(id, got));
    EXPECT_NEAR(got, c.getValue(), within) << where;
}

// Showing the module's values again sends no parameter.
inline void expectReadBackSendsNothing(VlxFacePanel& p, const std::string& what) {
    p.m_iLastParamId = -1;
    p.OnReflectPresetOnGUI();
    EXPECT_EQ(p.m_iLastParamId, -1) << what << ": showing values sends none";
}

// A mouse click on a button: it changes state and its command reaches the panel.
inline void click(qwxPushButton& b) {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    b.OnLDownControl(down);
    edtest::flush();
}

inline bool sharesItsId(const VlxFacePanel& p, size_t i) {
    for (size_t j = 0; j < p.desc.controls.size(); ++j)
        if (j != i && p.desc.controls[j].id == p.desc.controls[i].id) return true;
    return false;
}

// Every control of the face sends its own id with the value it shows: knobs and
// sliders a value in their range, whole-number knobs their floor, buttons their
// pressed state. Reading the module back afterwards sends nothing. ownTest names a
// control whose module reads back something else (tested by its panel).
inline void expectEachControlSendsItsId(VlxFacePanel& p, const std::string& what, const char* ownTest = "") {
    for (size_t i = 0; i < p.desc.controls.size(); ++i) {
        const VLX_FACE_CONTROL& want = p.desc.controls[i];
        qwxControl* c = p.controls[i];
        ASSERT_NE(c, nullptr) << what << " " << want.name;
        if (want.id < 0 || std::string(want.name) == ownTest) continue;  // a control with a test of its own
        p.m_iLastParamId = -1;
        const std::string where = what + " " + want.name;
        switch (want.send) {
        case VlxFaceSend::Button: {
            auto* b = dynamic_cast<qwxPushButton*>(c);
            ASSERT_NE(b, nullptr) << where;
            if (!b->m_bSticky) continue;  // momentary buttons act, they hold no value
            if (sharesItsId(p, i)) continue;  // a pair of one group: its panel's own test
            b->press(false, false);
            click(*b);
            EXPECT_EQ(p.m_iLastParamId, want.id) << where;
            bool got = !b->m_bPressed;
            p.paramFromCore(want.id, got);
            EXPECT_EQ(got, b->m_bPressed) << where;
            break;
        }
        case VlxFaceSend::Whole: {
            move(p, *c, c->m_fMin + 2.7f);
            EXPECT_EQ(p.m_iLastParamId, want.id) << where;
            int got = -1;
            p.paramFromCore(want.id, got);
            EXPECT_EQ(got, int(c->m_fMin) + 2) << where << ": the floor is sent";
            break;
        }
        default: {
            const float value = c->m_fMin + 0.37f * (c->m_fMax - c->m_fMin);
            move(p, *c, value);
            EXPECT_EQ(p.m_iLastParamId, want.id) << where;
            float got = -1e9f;
            p.paramFromCore(want.id, got);
            EXPECT_NEAR(got, c->getValue(), 1e-3 * (1 + std::abs(c->getValue()))) << where;
            break;
        }
        }
    }
    expectReadBackSendsNothing(p, what);
}

}  // namespace facetest

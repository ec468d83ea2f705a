// The wah's, phaser's, auto-swell's and octave down's panels on the shipped skin,
// under Xvfb: every knob sends its id, the wah's four mode buttons and three type
// buttons and the phaser's Sine/Ramp each send their value and form and release the
// rest of their group, a mode button reloads Amount, and reading back sends nothing.
#include <wx/xrc/xmlres.h>

#include "Vorlance/effect/FilterFxPanels.h"
#include "Vorlance/effect/fx_03.h"
#include "Vorlance/effect/wah.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakPages.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace edtest;
using namespace facetest;

namespace {

const char* const kModules[] = {"wah", "fx_03", "fx_auto_swell", "fx_octapus"};

class FilterFxPanels : public FacePanels {};

qwxPushButton* button(wxWindow& p, const char* name) {
    return dynamic_cast<qwxPushButton*>(p.FindWindow(XRCID(name)));
}

// A click as the button makes it: pressed, its group released, the click event sent.
void click(wxWindow& p, const char* name) {
    qwxPushButton* b = button(p, name);
    ASSERT_NE(b, nullptr) << name;
    b->press(true, true);
    flush();
}

TEST_F(FilterFxPanels, EveryKnobSendsItsIdAndReadBackSendsNothing) {
    open({kModules[0], kModules[1], kModules[2], kModules[3]}, 10);
    for (int i = 0; i < 4; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr) << kModules[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(kModules[i]) + "_background.jpg");
        for (size_t c = 0; c < p->desc.controls.size(); ++c) {
            const VLX_FACE_CONTROL& want = p->desc.controls[c];
            qwxControl* control = p->controls[c];
            ASSERT_NE(control, nullptr) << kModules[i] << " " << want.name;
            p->m_iLastParamId = -1;
            expectMoveSendsItsId(*p, *control, want.id, 0.4f * control->m_fMin + 0.6f * control->m_fMax, 1e-2,
                                 std::string(kModules[i]) + " " + want.name);
        }
        expectReadBackSendsNothing(*p, kModules[i]);
    }
    shot("filterfx_panels_rack");
}

TEST_F(FilterFxPanels, WahButtonsChooseModeAndTypeAndReloadAmount) {
    open({"wah"}, 4);
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    wah<float, 0>* m = dynamic_cast<wah<float, 0>*>(p->m_pModule);
    ASSERT_NE(m, nullptr);
    p->OnReflectPresetOnGUI();
    EXPECT_TRUE(button(*p, "IDS_TYPE_BPM")->m_bPressed);
    EXPECT_TRUE(button(*p, "IDS_LP")->m_bPressed);
    const char* modes[] = {"IDS_TYPE_BPM", "IDS_TYPE_MIDI", "IDS_TYPE_SMART", "IDS_TYPE_AUTO"};
    const float amounts[] = {2, 0, 2, 7};
    const int automations = wrapper.automations;
    for (int n : {3, 1, 2, 0}) {
        click(*p, modes[n]);
        EXPECT_EQ(p->m_iLastParamId, 185);
        EXPECT_EQ(int(m->preset.mode), n);
        EXPECT_NEAR(p->control("IDS_AMOUNT")->getValue(), amounts[n], 1e-3) << "the mode's own Amount";
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(button(*p, modes[other])->m_bPressed, other == n) << modes[other];
    }
    EXPECT_EQ(wrapper.automations, automations) << "the mode is not reported to the host";
    const char* types[] = {"IDS_LP", "IDS_BP", "IDS_HP"};
    for (int n : {2, 1, 0}) {
        click(*p, types[n]);
        EXPECT_EQ(p->m_iLastParamId, 14);
        EXPECT_EQ(int(m->preset.filterType), n);
        for (int other = 0; other < 3; ++other) EXPECT_EQ(button(*p, types[other])->m_bPressed, other == n);
    }
    // A stored mode outside 0..3 shows no mode pressed.
    m->preset.mode = 5;
    p->OnReflectPresetOnGUI();
    for (const char* b : modes) EXPECT_FALSE(button(*p, b)->m_bPressed) << b;
}

TEST_F(FilterFxPanels, PhaserShapeButtonsSendTheBoolean) {
    open({"fx_03"}, 4);
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    fx_03<float, 0>* m = dynamic_cast<fx_03<float, 0>*>(p->m_pModule);
    ASSERT_NE(m, nullptr);
    click(*p, "IDS_RAMP");
    EXPECT_EQ(p->m_iLastParamId, 185);
    EXPECT_EQ(int(m->preset.phaserSet.shape), 1);
    EXPECT_FALSE(button(*p, "IDS_SINE")->m_bPressed);
    click(*p, "IDS_SINE");
    EXPECT_EQ(int(m->preset.phaserSet.shape), 0);
    EXPECT_FALSE(button(*p, "IDS_RAMP")->m_bPressed);
    m->paramToCore(185, false);
    p->OnReflectPresetOnGUI();
    EXPECT_TRUE(button(*p, "IDS_RAMP")->m_bPressed);
    EXPECT_FALSE(button(*p, "IDS_SINE")->m_bPressed);
}

// What the modal runner saw of a filter page.
struct Page {
    wxString title;
    int mask = -1;
    int count = 0;
};
Page g_page;
int recordPage(wxDialog* dialog) {
    if (auto* p = dynamic_cast<TweakModuleGenfilter*>(dialog)) {
        g_page.title = dialog->GetTitle();
        g_page.mask = p->controllerMask;
        g_page.count = p->filterCount;
    }
    return 0;
}

// The board lists each module's filter; a click opens its page with the module's mask,
// and the module is not prepared again when the page closes.
TEST_F(FilterFxPanels, BoardItemsOpenTheirFilterPage) {
    open({"fx_auto_swell", "fx_03"}, 4);
    tweakSetModalRunner(&recordPage);
    struct Want {
        const char* label;
        int mask;
    } wants[] = {{"Modulation filter", 2}, {"Color", 0x2000a}};
    for (int i = 0; i < 2; ++i) {
        Vw_miscCoreAccess* m = face(i)->m_pModule;
        tweakModuleDialog board(frame, m, wxID_ANY, "board");
        int at = -1;
        for (size_t n = 0; n < board.tweakList.size(); ++n)
            if (board.tweakList[n].label && wxString(board.tweakList[n].label) == wants[i].label) at = int(n);
        ASSERT_GE(at, 0) << wants[i].label;
        g_page = Page();
        board.openItem(at);
        EXPECT_EQ(g_page.title, wants[i].label);
        EXPECT_EQ(g_page.mask, wants[i].mask);
        EXPECT_EQ(g_page.count, 1);
        EXPECT_TRUE(m->isPrepared());
    }
    tweakSetModalRunner(nullptr);
}

}  // namespace

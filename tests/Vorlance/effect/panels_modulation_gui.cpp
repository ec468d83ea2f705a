// The modulation effects' panels on the shipped skin under Xvfb: every control
// sends its id, the Tube/Digital buttons release each other and send 185 to the
// module alone, the tremolo's rise and fall knobs follow the mode, reading back
// sends nothing, and the chorus's filter items retune voice 0 while the page is open.
#include "Vorlance/effect/ModulationPanels.h"
#include "Vorlance/effect/chorus.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakPages.h"
#include "tests/Vorlance/FacePanelRig.h"
#include "tests/qwxModeling/PageDrive.h"

using namespace facetest;

namespace {

const char* const kModulation[] = {"chorus", "flanger", "vibrato", "fx_tremolo"};

qwxPushButton* button(VlxFacePanel& p, const char* name) { return dynamic_cast<qwxPushButton*>(p.control(name)); }

TEST_F(FacePanels, ModulationPanelsSendTheirIds) {
    open({kModulation[0], kModulation[1], kModulation[2], kModulation[3]}, 12);
    for (int i = 0; i < 4; ++i) {
        VlxFacePanel* p = face(i);
        ASSERT_NE(p, nullptr) << kModulation[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), wxString(kModulation[i]) + "_background.jpg");
        expectEachControlSendsItsId(*p, kModulation[i]);
    }
    // Speed and depth of the tremolo reach the host; the mode does not.
    VlxFacePanel& t = *face(3);
    const int before = wrapper.automations;
    move(t, *t.control("IDS_SPEED"), 4.0f);
    move(t, *t.control("IDS_DEPTH"), 4.0f);
    EXPECT_EQ(wrapper.automations, before + 2);
    click(*button(t, "IDS_DIGITAL"));
    click(*button(t, "IDS_TUBE"));
    EXPECT_EQ(wrapper.automations, before + 2);
    t.OnReflectPresetOnGUI();
    shot("modulation_panels_rack");
}

TEST_F(FacePanels, TubeAndDigitalReleaseEachOtherAndGreyTheRates) {
    open({"vibrato", "fx_tremolo"});
    for (int i = 0; i < 2; ++i) {
        VlxFacePanel& p = *face(i);
        qwxPushButton* tube = button(p, "IDS_TUBE");
        qwxPushButton* digital = button(p, "IDS_DIGITAL");
        ASSERT_TRUE(tube && digital);
        EXPECT_TRUE(tube->m_bPressed && !digital->m_bPressed) << "new modules run in tube mode";
        qwxControl* up = p.control("IDS_UP");
        qwxControl* down = p.control("IDS_DOWN");
        const bool greys = i == 1;
        if (greys) {
            EXPECT_FALSE(up->IsThisEnabled() || down->IsThisEnabled());
        }
        for (bool toTube : {false, true, false}) {
            click(toTube ? *tube : *digital);
            EXPECT_EQ(tube->m_bPressed, toTube);
            EXPECT_EQ(digital->m_bPressed, !toTube);
            bool inTube = !toTube;
            p.paramFromCore(185, inTube);
            EXPECT_EQ(inTube, toTube);
            if (greys) {
                EXPECT_EQ(up->IsThisEnabled(), !toTube);
                EXPECT_EQ(down->IsThisEnabled(), !toTube);
            }
        }
        // Read back: the module's mode, and a switched-off module greys the rates in either mode.
        p.paramToCore(185, true, false);
        p.m_iLastParamId = -1;
        p.OnReflectPresetOnGUI();
        EXPECT_TRUE(tube->m_bPressed && !digital->m_bPressed);
        EXPECT_EQ(p.m_iLastParamId, -1);
        if (greys) {
            EXPECT_FALSE(up->IsThisEnabled());
            up = down = nullptr;
        }
        p.paramToCore(185, false, false);
        p.m_pModule->enable(false);
        p.OnEnableDisableControls();  // the tremolo shows its values again, the vibrato only greys
        if (!greys) p.OnReflectPresetOnGUI();
        EXPECT_TRUE(digital->m_bPressed && !tube->m_bPressed);
        if (greys) {
            EXPECT_FALSE(p.control("IDS_UP")->IsThisEnabled() || p.control("IDS_DOWN")->IsThisEnabled());
        }
        p.m_pModule->enable(true);
        p.OnEnableDisableControls();
        if (greys) {
            EXPECT_TRUE(p.control("IDS_UP")->IsThisEnabled() && p.control("IDS_DOWN")->IsThisEnabled());
        }
    }
}

// The page opened from the board moves voice 0's colouring filter j at once;
// voice 1 waits for the next prepare.
chorus<float, 0>* g_chorus = nullptr;
int g_item = 0;
int retuneWhileOpen(wxDialog* dialog) {
    auto* page = dynamic_cast<TweakModuleGenfilter*>(dialog);
    EXPECT_NE(page, nullptr);
    if (!page) return wxID_CANCEL;
    const float voice1 = g_chorus->voices[1].coloringFilters[g_item].freq;
    tweaktest::moveSlider(page->freqSlider, 2345.0f);
    EXPECT_FLOAT_EQ(g_chorus->voices[0].coloringFilters[g_item].freq, 2345.0f) << g_item;
    EXPECT_FLOAT_EQ(g_chorus->preset.chorusSet.filter[g_item].freq, 2345.0f) << g_item;
    EXPECT_FLOAT_EQ(g_chorus->voices[1].coloringFilters[g_item].freq, voice1) << g_item;
    return wxID_OK;
}

TEST_F(FacePanels, ChorusFilterItemsRetuneAtOnce) {
    open({"chorus"});
    VlxFacePanel* p = face(0);
    ASSERT_NE(p, nullptr);
    g_chorus = dynamic_cast<chorus<float, 0>*>(p->m_pModule);
    ASSERT_NE(g_chorus, nullptr);
    tweakModuleDialog board(p, p->m_pModule, -1, "Module Tweak GUI");
    std::vector<int> items;
    for (size_t i = 0; i < board.tweakList.size(); ++i)
        if (board.tweakList[i].type == TWEAK_TYPE_GENFILTER) items.push_back(int(i));
    ASSERT_EQ(items.size(), 3u);
    tweakSetModalRunner(retuneWhileOpen);
    for (g_item = 0; g_item < 3; ++g_item) board.openItem(items[size_t(g_item)]);
    tweakSetModalRunner(nullptr);
    EXPECT_TRUE(g_chorus->isPrepared()) << "a filter page prepares nothing again";
}

}  // namespace

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "Vorlance/editor/VlxGUI.h"
#include "Vorlance/editor/chainHeaderPanel.h"
#include "Vorlance/editor/splitterPanels.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxDropDown.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxTextDisplay.h"
#include "qwxEditor/qwxModulePanel.h"
#include "tests/support/ChainAccess.h"
#include "tests/support/EngineRig.h"
#include "tests/support/TestSupport.h"

extern wxString g_sharedDirectory;
extern wxString g_resourceDirectory;
std::vector<std::string>& editorMessages();

namespace {

class Engine : public vlxtest::ChainAccess<VlxNative_regular<float, 0>> {
public:
    explicit Engine(qwxFormatWrapper* w) : vlxtest::ChainAccess<VlxNative_regular<float, 0>>(w) {}
    wxWindow* editor() { return this->m_pGUI; }
};

void flush() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessIdle();
    }
}

// The skin of the source tree; options, banks and logs in a temporary folder.
class ProductEditor : public ::testing::Test {
protected:
    void SetUp() override {
        g_sharedDirectory = wxString::FromUTF8(dir.path());
        g_resourceDirectory = VLX_SOURCE_DIR;
        editorMessages().clear();
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(800, 700));
        frame->Show();
        engine = new Engine(&wrapper);
        engine->postCtor(-1, -1);
    }
    void TearDown() override {
        closeEditor();
        delete engine;
        frame->Destroy();
        flush();
    }
    VlwGUI* openEditor() {
        engine->createGUI(frame);
        flush();
        return dynamic_cast<VlwGUI*>(engine->editor());
    }
    void closeEditor() {
        engine->OnDestroyGUI();
        flush();
    }
    chainHeaderPanel* header() {
        auto* gui = dynamic_cast<VlwGUI*>(engine->editor());
        return gui ? dynamic_cast<chainHeaderPanel*>(gui->m_pHeaderPanel) : nullptr;
    }
    void shot(const std::string& name) {
        auto* gui = dynamic_cast<VlwGUI*>(engine->editor());
        qwxBitmap rack(gui->GetClientSize().x, gui->GetClientSize().y);
        gui->composeRack(rack);
        rack.cloneToImage().SaveFile(wxString(VLX_SHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
    // A scroll event as a knob or slider sends it after a change.
    static void turn(qwxControl* control, float value) {
        control->setValue(value);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }

    vlxtest::TempDir dir{true};
    vlxtest::RecordingWrapper wrapper;
    Engine* engine = nullptr;
    wxFrame* frame = nullptr;
};

TEST_F(ProductEditor, OpensWithTheHeaderAndItsKnobsDriveTheChainLevels) {
    VlwGUI* gui = openEditor();
    ASSERT_TRUE(gui);
    EXPECT_TRUE(editorMessages().empty());
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->m_pInputLevel && h->m_pOutputLevel && h->m_pPrograms && h->m_pBanks);
    ASSERT_TRUE(h->m_pMeterInput && h->m_pMeterOutput && h->m_pMeterDac);
    ASSERT_TRUE(h->m_pTimer && h->m_pTimer->IsRunning());
    shot("editor_open");

    struct Case {
        qwxControl* knob;
        int param;
        int other;
    };
    for (const Case& c : {Case{h->m_pInputLevel, 202, 28}, Case{h->m_pOutputLevel, 28, 202}}) {
        float before = 0;
        ASSERT_TRUE(engine->paramFromCoreDefault(c.other, before));
        turn(c.knob, -6.0f);
        float now = 0;
        ASSERT_TRUE(engine->paramFromCoreDefault(c.param, now));
        EXPECT_FLOAT_EQ(now, c.knob->getValue()) << c.param;
        EXPECT_FLOAT_EQ(now, -6.0f) << c.param;
        EXPECT_EQ(h->m_iLastParamId, c.param);
        float other = 0;
        engine->paramFromCoreDefault(c.other, other);
        EXPECT_FLOAT_EQ(other, before) << "turning " << c.param << " moved " << c.other;
    }
    // Reflecting brings the engine's levels back onto the knobs.
    engine->paramToCoreDefault(202, 3.0f);
    h->OnReflectPresetOnGUI();
    EXPECT_FLOAT_EQ(h->m_pInputLevel->getValue(), 3.0f);
}

TEST_F(ProductEditor, NormalisingIsReleasedOnTheSeventeenthTickOrByTheKnob) {
    openEditor();
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h && h->m_pNormalizeInput && h->m_pNormalizeOutput);
    h->m_pTimer->Stop();
    wxTimerEvent tick(*h->m_pTimer);

    h->m_pNormalizeInput->press(true, true);
    flush();
    EXPECT_EQ(h->m_iInputCountdown, 16);
    for (int i = 0; i < 16; ++i) h->OnTimerDisplayLevels(tick);
    flush();
    EXPECT_TRUE(h->m_pNormalizeInput->m_bPressed);
    h->OnTimerDisplayLevels(tick);
    flush();
    EXPECT_FALSE(h->m_pNormalizeInput->m_bPressed);
    EXPECT_EQ(h->m_iInputCountdown, -1);
    EXPECT_EQ(h->m_iOutputCountdown, -1);

    // The output knob leaves input normalising alone; the input knob ends it.
    h->m_pNormalizeInput->press(true, true);
    flush();
    turn(h->m_pOutputLevel, -3.0f);
    flush();
    EXPECT_TRUE(h->m_pNormalizeInput->m_bPressed);
    turn(h->m_pInputLevel, -3.0f);
    flush();
    EXPECT_FALSE(h->m_pNormalizeInput->m_bPressed);
    EXPECT_EQ(h->m_iInputCountdown, -1);
}

TEST_F(ProductEditor, MetersFollowAnEngineFedFromAnotherThread) {
    openEditor();
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h && h->m_pMeterInput);
    h->m_pTimer->Stop();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> l(256), r(256), ol(256), orr(256);
        for (int i = 0; i < 256; ++i) l[i] = r[i] = 0.5f * std::sin(0.1f * float(i));
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        while (!stop) engine->processReplacing32bit(in, out, 256);
    });
    wxTimerEvent tick(*h->m_pTimer);
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(10);
        h->OnTimerDisplayLevels(tick);
    }
    stop = true;
    audio.join();
    h->OnTimerDisplayLevels(tick);
    const float input = engine->getCurrentInputLevelDb();
    EXPECT_GT(input, -40.0f);
    EXPECT_NEAR(h->m_pMeterInput->getValue(), input, 0.5f);
    shot("editor_meters");
}

TEST_F(ProductEditor, ReopeningFiftyTimesLoadsTheLayoutOnce) {
    openEditor();
    closeEditor();
    const int loads = VlwGUI::layoutLoadCount();
    EXPECT_EQ(loads, 1);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(openEditor());
        ASSERT_TRUE(header());
        closeEditor();
    }
    EXPECT_EQ(VlwGUI::layoutLoadCount(), loads);
    EXPECT_TRUE(editorMessages().empty());
}

TEST_F(ProductEditor, SplitterAndMergePanelsShowAndSetTheirValues) {
    engine->insert("utl_splitter_a");
    engine->insert("utl_splitter_b");
    engine->insert("utl_splitter_merge");
    VlwGUI* gui = openEditor();
    ASSERT_TRUE(gui);
    utl_splitter_a_gui* a = nullptr;
    utl_splitter_a_gui* b = nullptr;
    utl_splitter_merge_gui* merge = nullptr;
    for (qwxModulePanel* p : gui->rackPanels()) {
        if (auto* s = dynamic_cast<utl_splitter_a_gui*>(p)) (s->m_bSplitterB ? b : a) = s;
        if (auto* m = dynamic_cast<utl_splitter_merge_gui*>(p)) merge = m;
    }
    ASSERT_TRUE(a && b && merge);
    auto chainLabel = [](wxWindow* panel) {
        auto* say = dynamic_cast<qwxTextDisplay*>(panel->FindWindow(XRCID("IDS_SAY_CHAIN")));
        return say ? say->getText(0) : wxString("(none)");
    };
    EXPECT_EQ(chainLabel(a), "Signal chain A");
    EXPECT_EQ(chainLabel(b), "Signal chain B");
    EXPECT_EQ(a->OnGetBackgroundBitmap(), "utl_splitter_a_background.jpg");
    EXPECT_EQ(b->OnGetBackgroundBitmap(), "utl_splitter_b_background.jpg");
    ASSERT_TRUE(merge->m_pMix && merge->m_pPanA && merge->m_pPanB && merge->m_pSayBlend && merge->m_pInvert);

    struct Mix {
        float value;
        const char* text;
    };
    for (const Mix& m : {Mix{0, "100/0"}, Mix{100, "0/100"}, Mix{33.7f, "67/33"}, Mix{30, "70/30"}}) {
        turn(merge->m_pMix, m.value);
        float stored = -1;
        ASSERT_TRUE(merge->paramFromCore(141, stored));
        EXPECT_NEAR(stored, m.value, 1e-3) << m.text;
        EXPECT_EQ(merge->m_pSayBlend->getText(0), m.text);
    }
    shot("editor_splitters");

    turn(merge->m_pPanA, 20);
    float pan = 0;
    ASSERT_TRUE(merge->paramFromCore(230, pan));
    EXPECT_NEAR(pan, 20, 1e-3);
    wxCommandEvent reset(wxEVT_BUTTON, XRCID("IDS_RESET_BLEND"));
    merge->GetEventHandler()->ProcessEvent(reset);
    float mix = 0;
    ASSERT_TRUE(merge->paramFromCore(141, mix));
    EXPECT_FLOAT_EQ(mix, 50);
    EXPECT_FLOAT_EQ(merge->m_pMix->getValue(), 50);
    EXPECT_EQ(merge->m_pSayBlend->getText(0), "50/50");
}

TEST(ProductHelp, TranslatedGuideWhenItExists) {
    vlxtest::TempDir folder{true};
    vlxtest::writeText(folder.file("userguide.pdf"), "x");
    vlxtest::writeText(folder.file("userguide_fr.pdf"), "x");
    const wxString root = wxString::FromUTF8(folder.path());
    struct Case {
        const char* language;
        const char* file;
    };
    for (const Case& c : {Case{"fr_FR", "userguide_fr.pdf"}, Case{"es_ES", "userguide.pdf"},
                          Case{"de_DE", "userguide.pdf"}, Case{"", "userguide.pdf"}})
        EXPECT_EQ(chainHeaderPanel::helpPath(root, "userguide.pdf", c.language), root + "/" + c.file) << c.language;
}

TEST_F(ProductEditor, HelpWithoutViewerSaysSo) {
    openEditor();
    chainHeaderPanel* h = header();
    ASSERT_TRUE(h);
    std::vector<std::string> opened;
    static std::vector<std::string>* seen = nullptr;
    seen = &opened;
    vlxDocumentOpener old = vlxSetDocumentOpener([](const wxString& path) {
        seen->push_back(path.utf8_string());
        return false;
    });
    wxCommandEvent click(wxEVT_BUTTON, XRCID("IDS_HELP_FILE"));
    h->GetEventHandler()->ProcessEvent(click);
    vlxSetDocumentOpener(old);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("userguide"), std::string::npos);
    ASSERT_EQ(editorMessages().size(), 1u);
    EXPECT_EQ(editorMessages()[0], "Could not open the help file: userguide.pdf\n\nPlease install an appropriate reader.");
}

}  // namespace

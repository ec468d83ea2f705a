// The compressors' and the limiter's panels on the shipped skin, under Xvfb: each
// knob sends its one id, reading back sends nothing, the bass-cut button sends
// id 19, the meters follow a test tone and rest when the module is off, the tube
// compressor's board lists its stages and transformer; a screenshot of the rack.
#include <wx/xrc/xmlres.h>

#include <cmath>

#include "Vorlance/dynamics/DynamicsPanels.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "tests/Vorlance/FacePanelRig.h"

using namespace edtest;
using namespace facetest;

namespace {

const char* const kModules[] = {"compressor_simple", "limiter", "compressor2", "compressor_tube"};

class DynamicsPanels : public FacePanels {
protected:
    VlxMeterPanel* meterPanel(int i) { return dynamic_cast<VlxMeterPanel*>(panel(i)); }
    qwxcModuleCore<float, 0>* core(VlxMeterPanel& p) { return dynamic_cast<qwxcModuleCore<float, 0>*>(p.m_pModule); }
};

void tick(VlxMeterPanel& p) {
    wxTimerEvent e(*p.meterTimer);
    p.OnTimer(e);
}

// A 1 kHz tone of peak `a` for half a second through the module.
void tone(qwxcModuleCore<float, 0>& m, float a) {
    qwxSafeStorage<float> buf[2];
    buf[0].enlarge(256);
    buf[1].enlarge(256);
    const double rate = m.getSampleRate();
    for (int at = 0; at < int(0.5 * rate); at += 256) {
        for (int i = 0; i < 256; ++i) buf[0].data()[i] = buf[1].data()[i] = a * float(std::sin(2 * M_PI * 1000 * (at + i) / rate));
        m.processSamples(buf, 256, 1);
    }
}

TEST_F(DynamicsPanels, ControlsSendTheirIdsAndReadBackSendsNothing) {
    open({kModules[0], kModules[1], kModules[2], kModules[3]}, 14);
    const char* faces[] = {"comp_simple_background.jpg", "limiter_background.jpg", "compressor2_background.jpg",
                           "compressor_tube_background.jpg"};
    for (int i = 0; i < 4; ++i) {
        VlxMeterPanel* p = meterPanel(i);
        ASSERT_NE(p, nullptr) << kModules[i];
        EXPECT_EQ(p->OnGetBackgroundBitmap(), faces[i]);
        ASSERT_NE(p->meter, nullptr) << kModules[i];
        EXPECT_EQ(p->meterTimer->GetId(), 100);
        for (size_t c = 0; c < p->desc.controls.size(); ++c) {
            const VLX_FACE_CONTROL& want = p->desc.controls[c];
            qwxControl* control = p->controls[c];
            ASSERT_NE(control, nullptr) << kModules[i] << " " << want.name;
            const float value = control->m_fMin + 0.3f * (control->m_fMax - control->m_fMin);
            p->m_iLastParamId = -1;
            expectMoveSendsItsId(*p, *control, want.id, value, 1e-3, std::string(kModules[i]) + " " + want.name);
        }
        expectReadBackSendsNothing(*p, kModules[i]);
    }
    // Compression 0 on the simple compressor reads back as 0.01.
    VlxMeterPanel* simple = meterPanel(0);
    qwxControl* compression = simple->control("IDS_COMPRESSION");
    move(*simple, *compression, 0.0f);
    simple->OnReflectPresetOnGUI();
    EXPECT_NEAR(compression->getValue(), 0.01f, 1e-4);
    // The bass-cut button sends id 19; reading back presses it silently.
    auto* tube = dynamic_cast<compressor_tube_gui*>(panel(3));
    ASSERT_NE(tube, nullptr);
    ASSERT_NE(tube->bassCutButton, nullptr);
    bool cut = true;
    tube->bassCutButton->press(false, false);
    wxCommandEvent click(wxEVT_BUTTON, tube->bassCutButton->GetId());
    click.SetEventObject(tube->bassCutButton);
    tube->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(tube->m_iLastParamId, 19);
    tube->paramFromCore(19, cut);
    EXPECT_FALSE(cut);
    tube->paramToCore(19, true, false);
    tube->m_iLastParamId = -1;
    tube->OnReflectPresetOnGUI();
    EXPECT_TRUE(tube->bassCutButton->m_bPressed);
    EXPECT_EQ(tube->m_iLastParamId, -1);
    shot("dynamics_panels_rack");
}

// The meter shows the module's reading times its scale while the module is on and
// prepared; a loud tone fills it, an off module empties it.
TEST_F(DynamicsPanels, MetersFollowATestToneAndRestWhenOff) {
    open({kModules[0], kModules[1], kModules[2], kModules[3]}, 14);
    const float scales[] = {-1.0f / 24, -1.0f / 24, 1.0f / 24, 1.0f / 48};
    const float levels[] = {0.03f, 0.8f, 0.1f, 0.003f};  // each meter part-way up
    for (int i = 0; i < 4; ++i) {
        VlxMeterPanel* p = meterPanel(i);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->meterScale, scales[i]) << kModules[i];
        qwxcModuleCore<float, 0>* m = core(*p);
        ASSERT_NE(m, nullptr);
        m->prepare();
        tone(*m, levels[i]);
        tick(*p);
        float reading = 0;
        p->paramFromCore(120, reading);
        EXPECT_GT(p->meter->m_fValue, 0.1f) << kModules[i] << " reading " << reading;
        EXPECT_NEAR(p->meter->m_fValue, std::min(1.0f, reading * scales[i]), 1e-4) << kModules[i];
        EXPECT_TRUE(p->meterTimer->IsRunning()) << "re-armed";
        EXPECT_TRUE(p->meterTimer->IsOneShot());
    }
    shot("dynamics_panels_metering");
    for (int i = 0; i < 4; ++i) {
        VlxMeterPanel* p = meterPanel(i);
        qwxcModuleCore<float, 0>* m = core(*p);
        m->paramToCore(114, false);
        tick(*p);
        EXPECT_EQ(p->meter->m_fValue, 0.0f) << kModules[i] << " off";
        m->paramToCore(114, true);
    }
    // Readings of 0, -12 and -24 dB show 0, 0.5 and 1 on the simple compressor's meter.
    VlxMeterPanel* p = meterPanel(0);
    for (const auto& r : {std::pair<float, float>{0, 0}, {-12, 0.5f}, {-24, 1}}) EXPECT_FLOAT_EQ(p->meterValue(r.first), r.second);
    // A busy tick only re-arms.
    p->meterBusy = true;
    p->meter->setValue(0.25f);
    tick(*p);
    EXPECT_EQ(p->meter->m_fValue, 0.25f);
    p->meterBusy = false;
}

// The tube compressor's board: its two tube stages and the transformer; each item
// opens whatever page the board has for it and leaves the module prepared.
TEST_F(DynamicsPanels, TubeCompressorBoardListsItsStages) {
    open({"compressor_tube"});
    VlxMeterPanel* p = meterPanel(0);
    ASSERT_NE(p, nullptr);
    qwxcModuleCore<float, 0>* m = core(*p);
    m->prepare();
    static std::vector<std::string> opened;
    opened.clear();
    tweakSetModalRunner([](wxDialog* page) {
        opened.push_back(wxString(page->GetClassInfo()->GetClassName()).ToStdString());
        return 0;
    });
    tweakModuleDialog board(gui(), p->m_pModule, 10010, "Module Tweak GUI");
    // The board adds its measuring tools; the module's own items keep their order.
    std::vector<int> own;
    for (size_t i = 0; i < board.tweakList.size(); ++i)
        if (board.tweakList[i].type == TWEAK_TYPE_TUBE || board.tweakList[i].type == TWEAK_TYPE_TRANSFORMER)
            own.push_back(int(i));
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(board.tweakList[size_t(own[0])].type, TWEAK_TYPE_TUBE);
    EXPECT_STREQ(board.tweakList[size_t(own[0])].label, "Input stage");
    EXPECT_EQ(board.tweakList[size_t(own[1])].type, TWEAK_TYPE_TUBE);
    EXPECT_STREQ(board.tweakList[size_t(own[1])].label, "Output stage");
    EXPECT_EQ(board.tweakList[size_t(own[2])].type, TWEAK_TYPE_TRANSFORMER);
    EXPECT_TRUE(board.composeBoard());
    for (int i : own) {
        board.openItem(i);
        EXPECT_TRUE(m->isEnabled()) << "item " << i;
    }
    for (const std::string& page : opened) std::printf("opened %s\n", page.c_str());
    tweakSetModalRunner(nullptr);
}

}  // namespace

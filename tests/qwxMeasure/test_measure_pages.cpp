// The measuring pages as the user meets them: opened from the board's items and
// from the tube page's test buttons, measured before they show, the shared
// alinearity slider, the remembered choices, and a screenshot of each page.
#include <map>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "../qwxModeling/PageDrive.h"
#include "../qwxModeling/TweakTestModule.h"
#include "MeasureRig.h"
#include "plot/qwxGraph.h"
#include "qwxControl/qwxFileSelector.h"
#include "qwxControl/qwxSlider.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakMeasurePages.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakTubePages.h"

using namespace measuretest;
using tweaktest::choose;
using tweaktest::click;
using tweaktest::moveSlider;

namespace {

// The plot of whichever measuring page a dialog is.
qwxGraph* graphOf(wxDialog& d) {
    // The casts are tried in turn because each page class has its own graph member. Another kind
    // of dialog gives null, which the caller must check.
    if (auto* p = dynamic_cast<TweakModuleFrequencyResponse*>(&d)) return p->graph;
    if (auto* p = dynamic_cast<TweakModuleThdAnalysis*>(&d)) return p->graph;
    if (auto* p = dynamic_cast<TweakModuleOscilloscope*>(&d)) return p->graph;
    if (auto* p = dynamic_cast<TweakModuleTransient*>(&d)) return p->graph;
    if (auto* p = dynamic_cast<TweakModuleIR*>(&d)) return p->graph;
    return nullptr;
}

// A screenshot that shows something: several colours, not one flat field. A busy
// machine may take a few rounds to paint the page.
size_t shotColours(const std::string& name) {
    wxImage image(tweaktest::shotPath(name), wxBITMAP_TYPE_PNG);
    // An unreadable picture counts as no colours, so expectShot takes another round instead of
    // stopping here.
    if (!image.IsOk()) return 0;
    std::map<unsigned long, int> colours;
    // One pixel in nine is looked at, which is enough to tell a drawn page from a flat one. Each
    // colour becomes one 24-bit key, with red in the top byte.
    for (int y = 0; y < image.GetHeight(); y += 3)
        for (int x = 0; x < image.GetWidth(); x += 3)
            ++colours[(unsigned long)image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y)];
    return colours.size();
}

void expectShot(wxDialog& page, const std::string& name) {
    size_t colours = 0;
    // Stops at the first picture with more than 8 colours and gives up after ten. A failed ASSERT
    // inside leaves only this helper, so the calling test goes on.
    for (int round = 0; round < 10 && colours <= 8; ++round) {
        ASSERT_TRUE(tweaktest::saveWindowShot(&page, name));
        colours = shotColours(name);
    }
    EXPECT_GT(colours, 8u) << name;
}

}  // namespace

TEST(MeasurePages, BoardItemsOpenTheirPagesMeasuredBeforeTheyShow) {
    Rig rig(Kind::Peaking, 0, 44100.0f);
    tweakModuleDialog board(nullptr, &rig.module, 10010, "Module Tweak GUI");
    std::vector<std::pair<int, wxString>> seen;
    std::map<int, const char*> shots = {{TWEAK_TYPE_FREQUENCY_ANALYSIS, "measure_frequency_response"},
                                        {TWEAK_TYPE_THD_ANALYSIS, "measure_thd"},
                                        {TWEAK_TYPE_OSCILLOSCOPE, "measure_oscilloscope"},
                                        {TWEAK_TYPE_TRANSIENT, "measure_transient"},
                                        {TWEAK_TYPE_IR, "measure_ir"}};
    // Walks the board's own list because openItem takes a position in it, not a type. Items of
    // other types are passed over.
    for (int i = 0; i < int(board.tweakList.size()); ++i) {
        const int type = board.tweakList[size_t(i)].type;
        if (!shots.count(type)) continue;
        tweaktest::PageCatcher catcher([&](wxDialog& d) {
            seen.emplace_back(type, d.GetTitle());
            qwxGraph* g = graphOf(d);
            ASSERT_NE(g, nullptr);
            EXPECT_GT(g->m_data[0].count, 0);  // measured before it is shown
            EXPECT_EQ(d.GetParent(), board.window());
            expectShot(d, shots[type]);
        });
        rig.module.events.clear();
        board.openItem(i);
        EXPECT_EQ(rig.skipCount(), 0);
        EXPECT_EQ(rig.module.lockDepth, 0);
    }
    const std::vector<std::pair<int, wxString>> want = {{TWEAK_TYPE_FREQUENCY_ANALYSIS, "Frequency response"},
                                                        {TWEAK_TYPE_THD_ANALYSIS, "Harmonic Distortion Analysis"},
                                                        {TWEAK_TYPE_OSCILLOSCOPE, "Oscilloscope"},
                                                        {TWEAK_TYPE_TRANSIENT, "Transient"},
                                                        {TWEAK_TYPE_IR, "Save as IR..."}};
    // Comparing whole lists also fixes the order of the items on the board, and fails if a page
    // opens twice or not at all.
    EXPECT_EQ(seen, want);
}

TEST(MeasurePages, TubeTestButtonsOpenBothPagesOnAPrivateStage) {
    // The hooks outlast this test, so they are kept here and put back at the end.
    const tweakTubeTestHooks before = tweakGetTubeTestHooks();
    tweakInstallMeasuringPages();
    EXPECT_EQ(tweakGetTubeTestHooks().makeBodeRecorder, before.makeBodeRecorder);  // left alone
    Rig rig(Kind::Identity, 0, 48000.0f);
    TUBE_SET rec;
    qwxcTube3<float, 0>::loadTemplate(1, rec);
    TweakModuleTubeV2 tubePage(nullptr, -1, "Preamp stage 1");
    tubePage.setStruct(&rec, &rig.module, nullptr, 1, 0);
    ASSERT_TRUE(tubePage.sineButton->IsEnabled());
    ASSERT_TRUE(tubePage.transientButton->IsEnabled());
    std::vector<wxString> titles;
    {
        tweaktest::PageCatcher catcher([&](wxDialog& d) {
            titles.push_back(d.GetTitle());
            if (auto* p = dynamic_cast<TweakModuleOscilloscope*>(&d)) {
                // A tube pointer that is set sends the page through the private stage; with null
                // it measures the module.
                ASSERT_NE(p->tube, nullptr);
                // 4 periods of 300 Hz at the module's 48 kHz.
                EXPECT_EQ(p->graph->m_data[0].count, 640);
                expectShot(d, "measure_tube_sine");
            } else if (auto* t = dynamic_cast<TweakModuleTransient*>(&d)) {
                ASSERT_NE(t->tube, nullptr);
                // One second, the page's default length, at 48 kHz.
                EXPECT_EQ(t->graph->m_data[0].count, 48000);
                expectShot(d, "measure_tube_transient");
            } else {
                ADD_FAILURE() << "unexpected page";
            }
        });
        click(&tubePage, tubePage.sineButton->GetId());
        click(&tubePage, tubePage.transientButton->GetId());
    }
    EXPECT_EQ(titles, (std::vector<wxString>{"Sine wave response", "Transient response"}));
    EXPECT_EQ(rig.module.events, "");  // the live module is neither silenced nor locked
    tweakSetTubeTestHooks(before);
}

TEST(MeasurePages, AlinearitySliderIsSharedByBothResponsePagesAndDoesNotMeasure) {
    Rig rig(Kind::Identity, 0, 44100.0f);
    // The slider writes a global that later tests also start from, so the value found here is put
    // back through the last page.
    const float initial = g_TweakFanalyzerAlinearity;
    {
        TweakModuleFrequencyResponse page(nullptr, -1, "Frequency response");
        page.set(&rig.module);
        EXPECT_FLOAT_EQ(page.slider->getValue(), initial);
        // Opening the page has already filled the log, so the check compares it with this copy and
        // not with an empty string.
        const std::string events = rig.module.events;
        moveSlider(page.slider, 9.0f);
        EXPECT_EQ(rig.module.events, events);  // no new measurement
        EXPECT_FLOAT_EQ(g_TweakFanalyzerAlinearity, 9.0f);
        EXPECT_FLOAT_EQ(page.graph->m_fXLinearity[0], 9.0f);
        EXPECT_FLOAT_EQ(page.graph->m_fXLinearity[1], 9.0f);
        moveSlider(page.slider, 40.0f);  // the slider keeps to 1 .. 12
        EXPECT_FLOAT_EQ(g_TweakFanalyzerAlinearity, 12.0f);
        // Moved off the limit of 12, so that the capture page below can be seen to take over an
        // ordinary value.
        moveSlider(page.slider, 9.0f);
    }
    {
        TweakModuleIR page(nullptr, -1, "Save as IR...");
        page.set(&rig.module);
        EXPECT_FLOAT_EQ(page.slider->getValue(), 9.0f);
        EXPECT_FLOAT_EQ(page.graph->m_fXLinearity[1], 9.0f);
        // The capture page's levels are moved down to a top of 0 dB on a fixed axis.
        EXPECT_FLOAT_EQ(page.graph->m_fYMin[0], -64.0f);
        EXPECT_FLOAT_EQ(page.graph->m_fYMax[0], 6.0f);
        // Set on the capture page and read on a new response page, which shows that the sharing
        // works in this direction too.
        moveSlider(page.slider, 3.0f);
    }
    {
        TweakModuleFrequencyResponse page(nullptr, -1, "Frequency response");
        page.set(&rig.module);
        EXPECT_FLOAT_EQ(page.slider->getValue(), 3.0f);
        moveSlider(page.slider, initial);
    }
}

TEST(MeasurePages, ChoicesAreRememberedAndScopeAndTransientKeepTheirOwn) {
    {
        // Each page is destroyed at the end of its block, so whatever the next one shows must have
        // been kept outside the dialog.
        TweakModuleOscilloscope scope(nullptr, -1, "Oscilloscope");
        choose(scope.frequencyChoice, 5);  // 1000 Hz
        choose(scope.levelChoice, 9);      // 12 dB
    }
    {
        TweakModuleOscilloscope scope(nullptr, -1, "Sine wave response");
        EXPECT_EQ(scope.frequencyChoice->GetStringSelection(), "1000 Hz");
        EXPECT_EQ(scope.levelChoice->GetStringSelection(), "12 dB");
        // Made while the scope is set to 1000 Hz and 12 dB, so a memory shared by the two pages
        // would show here.
        TweakModuleTransient transient(nullptr, -1, "Transient");
        EXPECT_EQ(transient.frequencyChoice->GetStringSelection(), "300 Hz");
        EXPECT_EQ(transient.levelChoice->GetStringSelection(), "0 dB");
        // 12 dB is four times the amplitude.
        Rig rig(Kind::Identity, 0, 44100.0f);
        scope.set(&rig.module, nullptr);
        // Index 1 is the input trace, whose range is 1.5 times its peak. By the system's dB rule
        // 12 dB is exp(12 / 8.656), about 4.0, which gives 6.0.
        EXPECT_NEAR(scope.graph->m_fYMax[1], 1.5 * 4.0, 0.01);
        // Back to 300 Hz and 0 dB: the choices outlive the page, and another test in the same
        // process expects the first-opening values.
        choose(scope.frequencyChoice, 3);
        choose(scope.levelChoice, 5);
    }
    {
        TweakModuleThdAnalysis thd(nullptr, -1, "Harmonic Distortion Analysis");
        choose(thd.levelChoice, 2);
    }
    TweakModuleThdAnalysis thd(nullptr, -1, "Harmonic Distortion Analysis");
    EXPECT_EQ(thd.levelChoice->GetStringSelection(), "-16 dB");
    EXPECT_EQ(thd.levelChoice->GetCount(), 11u);
    // The entry at index i stands for i + 1 harmonics, and the first has the singular form.
    EXPECT_EQ(thd.harmonicsChoice->GetString(0), "1 harmonic");
    EXPECT_EQ(thd.harmonicsChoice->GetString(11), "12 harmonics");
    // Puts 0 dB back for tests that expect the default level.
    choose(thd.levelChoice, 5);
}

TEST(MeasurePages, SaveAsksForAFileAndClosesThePageOnSuccess) {
    Rig rig(Kind::Inverter, 0, 44100.0f);
    TweakModuleIR page(nullptr, -1, "Save as IR...");
    page.set(&rig.module);
    const wxString written = wxFileName::GetTempDir() + "/vlx_measure_clicked.wav";
    // A file left by an earlier run would otherwise satisfy the check that the page wrote one.
    wxRemoveFile(written);
    wxString answer;
    int asked = 0;
    // The answer is captured by reference, so this one catcher serves both clicks and gives
    // whatever the test has stored by then.
    tweaktest::PageCatcher catcher([&](wxDialog& d) {
        auto* selector = dynamic_cast<qwxFileSelector*>(&d);
        ASSERT_NE(selector, nullptr);
        ++asked;
        EXPECT_EQ(d.GetTitle(), "Save Impulse Response");  // the selector shows the message as its title
        EXPECT_EQ(selector->m_asSuffixes, wxArrayString(1, "wav"));
        selector->m_sResult = answer;
    });
    // Cancelled: nothing happens and the page stays.
    page.SetReturnCode(0);
    click(&page, 10004);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page.GetReturnCode(), 0);
    // A name with another extension: written as ".wav", the page ends with 1.
    answer = wxFileName::GetTempDir() + "/vlx_measure_clicked.aiff";
    click(&page, 10004);
    EXPECT_EQ(asked, 2);
    // The chosen name ends in ".aiff", yet the file appears under ".wav" and nothing is left under
    // the chosen name.
    EXPECT_TRUE(wxFileExists(written));
    EXPECT_FALSE(wxFileExists(answer));
    EXPECT_EQ(page.GetReturnCode(), 1);
    wxRemoveFile(written);
}

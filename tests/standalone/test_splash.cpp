// The start-up splash over the main window and the about box: the lines in
// their order, below the logo, none over another, the splash gone at the first
// message box, and the window icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include "JackServer.h"
#include "LiveTestSupport.h"
#include "Vorlance_Live_All/liveMainFrame.h"
#include "Vorlance_Live_All/liveSplash.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxEditor/qwxSplash.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxPref/qwxPref.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestSupport.h"

extern wxString g_resourceDirectory;

namespace {

class WindowEngine : public VlxNative_regular<float, 0> {
public:
    explicit WindowEngine(qwxFormatWrapper* wrapper) : VlxNative_regular<float, 0>(wrapper) {}
    wxSize getGUISize() override { return wxSize(766, 448); }
    wxWindow* createGUI(wxWindow*) override { return nullptr; }
};

// The device dialog is not shown here.
class QuietFrame : public mainFrame {
public:
    using mainFrame::mainFrame;
    void runAudioDevicesDialog() override {}
};

// A resource folder holding the shipped splash picture and icon.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.file("skins"));
        for (const char* name : {"splash.jpg", "live.ico"})
            std::filesystem::copy_file(std::string(VLX_SOURCE_DIR "/skins/") + name, folder.file("skins/") + name);
        oldResources = g_resourceDirectory;
        g_resourceDirectory = wxString::FromUTF8(folder.path());
        engine = new WindowEngine(&wrapper);
        wrapper.engines32[0] = engine;
        wrapper.selectEngine(0, 0);
        qwxMessageSetDialogRunner([this](wxMessageDialog& box) {
            boxes.push_back(box.GetMessage().utf8_string());
            return wxID_OK;
        });
    }
    void TearDown() override {
        qwxMessageSetDialogRunner(nullptr);
        if (g_pQwxSplash) g_pQwxSplash->Destroy();
        vlxtest::flushGuiEvents();
        wrapper.engines32[0] = nullptr;
        wrapper.currentEngine = nullptr;
        delete engine;
        g_resourceDirectory = oldResources;
    }

    // Every line the splash holds is drawn, within the picture's width, below
    // the logo and clear of every other line; the picture under the lines is dark.
    void expectClearLayout(const char* shot) {
        ASSERT_NE(g_pQwxSplash, nullptr);
        g_pQwxSplash->composeCanvas();
        const wxImage canvas = g_pQwxSplash->canvas().ConvertToImage();
        canvas.SaveFile(wxString(VLX_SHOT_DIR) + "/" + shot + ".png", wxBITMAP_TYPE_PNG);
        const std::vector<wxRect> rects = g_pQwxSplash->lineRects();
        wxImage picture(g_resourceDirectory + "/skins/splash.jpg");
        ASSERT_TRUE(picture.IsOk());
        for (size_t i = 0; i < rects.size(); ++i) {
            const wxRect& r = rects[i];
            SCOPED_TRACE(g_pQwxSplash->lines()[g_pQwxSplash->lines().size() - 1 - i].utf8_string());
            EXPECT_GE(r.x, 10);
            EXPECT_LE(r.GetRight(), canvas.GetWidth() - 10);
            EXPECT_GE(r.y, g_pQwxSplash->textTop());
            EXPECT_LE(r.GetBottom(), canvas.GetHeight() - 5);
            for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(r.Intersects(rects[j])) << j;
            int brightest = 0;
            for (int y = r.y; y <= std::min(r.GetBottom(), picture.GetHeight() - 1); ++y)
                for (int x = r.x; x <= r.GetRight(); ++x)
                    brightest = std::max(brightest,
                                         (picture.GetRed(x, y) + picture.GetGreen(x, y) + picture.GetBlue(x, y)) / 3);
            EXPECT_LT(brightest, 110) << "a line over the logo";
        }
    }

    vlxtest::TempDir folder{false};
    wxString oldResources;
    vlxtest::RecordingWrapper wrapper;
    WindowEngine* engine = nullptr;
    qwxPref prefs;
    std::vector<std::string> boxes;
};

TEST_F(SplashTest, StartUpLinesInOrderGoneAtTheFirstMessageBox) {
    mainFrame* frame =
        new QuietFrame(engine->getProductString(), &wrapper, &prefs, std::make_unique<vlxtest::FakeMidi>());
    ASSERT_NE(g_pQwxSplash, nullptr);
    EXPECT_TRUE(qwxLiveSplashIsUp());
    EXPECT_FALSE(frame->IsShown());
    const wxIconBundle& icons = frame->GetIcons();
    ASSERT_EQ(icons.GetIconCount(), 3u);
    for (int size : {16, 32, 48}) EXPECT_EQ(icons.GetIcon(size, wxIconBundle::FALLBACK_NONE).GetWidth(), size);

    const wxArrayString& lines = g_pQwxSplash->lines();
    auto at = [&lines](const wxString& start) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].StartsWith(start)) return int(i);
        return -1;
    };
    const std::vector<int> order = {at(engine->getProductString()),
                                    at("Build date: "),
                                    at("Copyright "),
                                    at("32 bit DSP"),
                                    at("Portaudio version: "),
                                    at(engine->getAboutCredits().Left(20)),
                                    at(engine->getAboutCopyrights().Left(20)),
                                    at("Systems check ")};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_GE(order[i], 0) << i;
        if (i) {
            EXPECT_GT(order[i], order[i - 1]) << i;
        }
    }
    EXPECT_EQ(lines[0], engine->getProductString());
    EXPECT_EQ(lines[1].length(), wxString("Build date: 26.12.19").length());
    EXPECT_EQ(lines[3], " ");
    EXPECT_EQ(lines[5], " ");
    expectClearLayout("startup_splash");

    // The device lines follow while the splash is up: the search, each device
    // replaced by the next, and the count in their place.
    ASSERT_TRUE(vlxtest::ensureJackServer());
    frame->hostApiType = paJACK;
    const size_t before = lines.size();
    ASSERT_TRUE(frame->prepareAudioSubSystem());
    ASSERT_NE(g_pQwxSplash, nullptr);
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before], "Finding audio devices...");
    EXPECT_EQ(lines[before + 1], wxString::Format("%d input and output devices found", Pa_GetDeviceCount()));
    frame->prepareMidiSubSystem();
    ASSERT_NE(g_pQwxSplash, nullptr);
    // "Finding midi devices..." gives its place to the count.
    ASSERT_EQ(g_pQwxSplash->lines().size(), before + 3);
    EXPECT_EQ(g_pQwxSplash->lines()[before + 2], wxString("0 midi input devices found"));
    expectClearLayout("startup_splash_devices");

    // The first message box takes the splash away, and the main window shows.
    qwxMessage(wxOK, "%s", "Something to say");
    EXPECT_EQ(boxes, std::vector<std::string>{"Something to say"});
    EXPECT_EQ(g_pQwxSplash, nullptr);
    EXPECT_FALSE(qwxLiveSplashIsUp());
    qwxLiveSplashSay("nobody hears this");
    vlxtest::flushGuiEvents();
    EXPECT_TRUE(frame->IsShown());
    delete frame;
}

TEST_F(SplashTest, AboutBoxShowsEveryLineClearOfTheLogo) {
    engine->OnOpenAbout(nullptr);
    ASSERT_NE(g_pQwxSplash, nullptr);
    const wxArrayString lines = g_pQwxSplash->lines();
    EXPECT_EQ(lines[0], engine->getProductString());
    EXPECT_TRUE(lines[3].StartsWith("Built with wxWidgets 3.")) << lines[3];
    // Nothing is left out: all lines are drawn, the window grew to hold them.
    EXPECT_EQ(g_pQwxSplash->lineRects().size(), lines.size());
    EXPECT_EQ(g_pQwxSplash->GetClientSize().x, 480);
    expectClearLayout("about_box");

    // More lines than the picture holds: the window grows below it, none is lost.
    for (int i = 0; i < 10; ++i) g_pQwxSplash->saySomething(wxString::Format("Further line %d", i));
    g_pQwxSplash->fitAllLines();
    EXPECT_GT(g_pQwxSplash->GetClientSize().y, 300);
    EXPECT_EQ(g_pQwxSplash->canvas().GetHeight(), g_pQwxSplash->GetClientSize().y);
    EXPECT_EQ(g_pQwxSplash->lineRects().size(), g_pQwxSplash->lines().size());
    expectClearLayout("about_box_grown");
}

TEST_F(SplashTest, MissingPictureShowsTheMainWindowAtOnce) {
    std::filesystem::remove(folder.file("skins/splash.jpg"));
    mainFrame* frame = new mainFrame("Vorlance", &wrapper, &prefs, std::make_unique<vlxtest::FakeMidi>());
    EXPECT_EQ(g_pQwxSplash, nullptr);
    EXPECT_TRUE(frame->IsShown());
    engine->OnOpenAbout(frame);  // no picture: no about box, and no crash
    EXPECT_EQ(g_pQwxSplash, nullptr);
    vlxtest::flushGuiEvents();
    delete frame;
}

}  // namespace

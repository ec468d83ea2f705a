// The main window around the engine: the editor's panel at the editor's size,
// built by the engine's one editor call, the menus, and buttons below the
// window reaching its commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "JackServer.h"
#include "LiveTestSupport.h"
#include "Vorlance/editor/chainHeaderPanel.h"
#include "Vorlance_Live_All/Audiodevices.h"
#include "Vorlance_Live_All/liveAudio.h"
#include "Vorlance_Live_All/liveJack.h"
#include "Vorlance_Live_All/liveMainFrame.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxPref/qwxPref.h"
#include "tests/support/LayoutFaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// The product engine, noting where it was asked to build its editor.
class EditorEngine : public VlxNative_regular<float, 0> {
public:
    explicit EditorEngine(qwxFormatWrapper* wrapper) : VlxNative_regular<float, 0>(wrapper) {}
    wxSize getGUISize() override { return wxSize(766, 448); }
    wxWindow* createGUI(wxWindow* parent) override {
        editorParent = parent;
        return nullptr;
    }
    wxWindow* editorParent = nullptr;
};

// Counts the device dialogs instead of showing them.
class CountingFrame : public mainFrame {
public:
    using mainFrame::mainFrame;
    void runAudioDevicesDialog() override { ++dialogs; }
    int dialogs = 0;
};

TEST(MainWindow, HoldsTheEditorPanelAtTheEditorSize) {
    vlxtest::RecordingWrapper wrapper;
    EditorEngine* engine = new EditorEngine(&wrapper);
    wrapper.engines32[0] = engine;
    wrapper.selectEngine(0, 0);
    qwxPref prefs;

    mainFrame* frame = qwxBuildMainWindow(engine, &wrapper, &prefs);
    EXPECT_EQ(frame->GetTitle(), engine->getProductString());
    EXPECT_EQ(frame->GetClientSize(), wxSize(766, 448));
    wxWindow* panel = frame->FindWindow("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(dynamic_cast<wxPanelDiscrete*>(panel), nullptr);
    EXPECT_EQ(panel->GetBestSize(), wxSize(766, 448));
    EXPECT_EQ(engine->editorParent, panel);
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));

    // With logging off there is no "Save snapshots".
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Help");
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 4u);
    EXPECT_EQ(bar->FindItem(wxXmlResource::GetXRCID("IDS_SAVE_SNAPSHOTS")), nullptr);
    EXPECT_NE(bar->FindItem(wxID_EXIT), nullptr);
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 3u);
    delete frame;
    wrapper.engines32[0] = nullptr;
    wrapper.currentEngine = nullptr;
    delete engine;
}

TEST(MainWindow, ButtonNamedAudioDevicesOpensTheDialog) {
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    CountingFrame* frame = new CountingFrame("Vorlance", &wrapper, &prefs, std::make_unique<vlxtest::FakeMidi>());
    wxPanel* editor = new wxPanel(frame);
    wxButton* button = new wxButton(editor, wxXmlResource::GetXRCID("IDS_AUDIO_DEVICES"), "devices");
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(frame->dialogs, 1);

    wxCommandEvent menu(wxEVT_MENU, wxXmlResource::GetXRCID("IDS_AUDIO_DEVICES"));
    frame->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(frame->dialogs, 2);
    // What the dialog left is stored; no device was picked, so no stream starts.
    EXPECT_EQ(prefs.getInt("audio device in", 5), -1);
    EXPECT_EQ(frame->stream, nullptr);
    delete frame;
}

}  // namespace

namespace {

// Notes what the device dialog was opened with, instead of showing it.
class FingerprintFrame : public mainFrame {
public:
    using mainFrame::mainFrame;
    void runAudioDevicesDialog() override { messages.push_back(deviceMessage.utf8_string()); }
    std::vector<std::string> messages;
};

// The index PortAudio lists a JACK client's device at, -1 when it does not.
int jackDeviceIndex(const std::string& name) {
    qwxPrepareAudioLibrary();
    if (Pa_Initialize() != paNoError) return -1;
    int found = -1;
    const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(paJACK);
    for (int i = 0; api >= 0 && i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->hostApi == api && info->name && name == info->name) found = i;
    }
    Pa_Terminate();
    return found;
}

TEST(AudioStart, DeviceDialogOpensOnlyWhenTheConfigurationChanged) {
    ASSERT_TRUE(vlxtest::ensureJackServer());
    const std::string changed =
        "Please select a device for audio input and output.\nThe number of available devices has changed.\n ";
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    auto run = [&](std::vector<std::string>& messages) {
        FingerprintFrame* frame = new FingerprintFrame("Vorlance", &wrapper, &prefs, std::make_unique<vlxtest::FakeMidi>());
        EXPECT_TRUE(frame->prepareAudioSubSystem());
        messages = frame->messages;
        delete frame;
    };
    std::vector<std::string> shown;

    run(shown);  // first run: no fingerprint stored, a dialog without the message
    EXPECT_EQ(shown, std::vector<std::string>{""});
    const wxString stored = prefs.getString("audio configuration md5", wxString());
    EXPECT_EQ(stored.length(), 24u);
    EXPECT_EQ(prefs.getInt("audio device in", 7), -1);  // what the dialog left

    run(shown);  // same devices: no dialog
    EXPECT_TRUE(shown.empty());

    {
        // A synthesiser started beside is one more JACK device, on the same machine.
        vlxtest::ClientBeside synth("vlx_synth_beside");
        ASSERT_GT(synth.pid, 0) << "jack_metro did not start";
        int beside = -1;
        for (int tries = 0; tries < 100 && beside < 0; ++tries) {
            usleep(50000);
            beside = jackDeviceIndex("vlx_synth_beside");
        }
        ASSERT_GE(beside, 0) << "PortAudio does not list the client beside";
        run(shown);
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(prefs.getString("audio configuration md5", wxString()), stored);

        // Chosen as a device itself, it may be at another index next time: chosen again.
        prefs.setInt("audio device in", qwxDeviceCode(beside, 0));
        run(shown);
        EXPECT_EQ(shown, std::vector<std::string>{changed});
        EXPECT_EQ(prefs.getInt("audio device in", 7), -1);
    }

    prefs.setInt("audio device in", qwxDeviceCode(0x7FFF, 3));  // an index past the device list
    run(shown);
    EXPECT_EQ(shown, std::vector<std::string>{changed});
    EXPECT_EQ(prefs.getInt("audio device in", 7), -1);

    prefs.setString("audio configuration md5", "AAAAAAAAAAAAAAAAAAAAAA==");  // the devices changed
    run(shown);
    EXPECT_EQ(shown, std::vector<std::string>{changed});
    EXPECT_EQ(prefs.getString("audio configuration md5", wxString()), stored);
}

// A program told to close while the first start's dialog is open (a signal)
// ends the dialog: the start opens nothing more, MIDI included.
TEST(AudioStart, ADialogEndedForACloseStartsNothingMore) {
    ASSERT_TRUE(vlxtest::ensureJackServer());
    class ClosedMeanwhile : public mainFrame {
    public:
        using mainFrame::mainFrame;
        void runAudioDevicesDialog() override { beginClosing(); }
    };
    vlxtest::LogRecorder log;
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;  // no fingerprint kept: the dialog opens
    auto midi = std::make_unique<vlxtest::FakeMidi>();
    midi->devices = {{"keys", true, false}};
    midi->defaultDevice = 0;
    mainFrame* frame = new ClosedMeanwhile("Vorlance", &wrapper, &prefs, std::move(midi));
    wxTimer timer;
    wxTimerEvent tick(timer);
    frame->OnTimerStartAudio(tick);
    EXPECT_EQ(frame->stream, nullptr);
    EXPECT_EQ(log.countAny("fake midi open"), 0);
    delete frame;
}

}  // namespace

namespace {

// Runs the real device dialog without showing it: notes what it preselects and
// the message it opens with, then lets each step pick as a user would.
class DialogFrame : public mainFrame {
public:
    using mainFrame::mainFrame;
    void runAudioDevicesDialog() override {
        Audiodevices dialog(this, 10000, "Audio devices", wxDefaultPosition, wxSize(300, 16),
                            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        dialog.setup(&hostApiType, &context.deviceIn, &context.deviceOut, &context.sampleRate,
                     &context.bufferMultiplier, deviceMessage);
        Seen seen;
        // The label wraps the message; the words are what counts.
        wxString message = dialog.message->GetLabel();
        message.Replace("\n", " ");
        seen.message = message.utf8_string();
        const int rate = dialog.sampleRates->GetSelection();
        seen.rate = rate == wxNOT_FOUND ? "" : dialog.sampleRates->GetString(unsigned(rate)).utf8_string();
        seen.technology = hostApiType;
        seen.input = dialog.inputs->GetStringSelection().utf8_string();
        seen.frames = 64 * context.bufferMultiplier;
        seen.boxesBefore = boxes ? int(boxes->size()) : 0;
        if (!shotPath.empty()) {
            // As a user sees it: every control whole, the message wrapped within.
            dialog.Show();
            for (int i = 0; i < 20; ++i) {
                wxYield();
                wxMilliSleep(10);
            }
            for (const std::string& fault : vlxtest::layoutFaults(&dialog)) ADD_FAILURE() << fault;
            EXPECT_TRUE(vlxtest::saveWindowShot(&dialog, shotPath));
            dialog.Hide();
            shotPath.clear();
        }
        shown.push_back(seen);
        if (shown.size() <= picks.size()) picks[shown.size() - 1](*this);
    }
    struct Seen {
        std::string message, rate, input;
        int technology = 0, frames = 0, boxesBefore = 0;
    };
    std::vector<Seen> shown;
    std::vector<std::function<void(DialogFrame&)>> picks;
    std::vector<std::string>* boxes = nullptr;
    std::string shotPath;  // the next dialog is shown and saved there
};

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vlxtest::ensureJackServer());
        qwxMessageSetDialogRunner([this](wxMessageDialog& box) {
            boxes.push_back(box.GetMessage().utf8_string());
            return wxID_OK;
        });
    }
    void TearDown() override { qwxMessageSetDialogRunner(nullptr); }

    DialogFrame* frame() {
        auto* f = new DialogFrame("Vorlance", &wrapper, &prefs, std::make_unique<vlxtest::FakeMidi>());
        f->boxes = &boxes;
        return f;
    }

    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    std::vector<std::string> boxes;
};

TEST_F(FirstStart, DialogOffersTheServersRateAndPeriodAndTheStreamOpens) {
    DialogFrame* f = frame();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(f->prepareAudioSubSystem());
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(f->shown.size(), 1u);
    EXPECT_EQ(f->shown[0].technology, int(paJACK));
    EXPECT_EQ(f->shown[0].rate, "48.000");
    EXPECT_EQ(f->shown[0].frames, 256);
    EXPECT_EQ(f->shown[0].message, "");
    // Done as offered: the stream runs and says so in one line.
    ASSERT_NE(f->stream, nullptr);
    EXPECT_EQ(printed, "Audio: system, 48000 Hz, 256 frames, 2 in / 2 out\n");
    EXPECT_EQ(prefs.getInt("audio samplerate", 0), 48000);
    EXPECT_TRUE(boxes.empty());
    delete f;

    // A restart after a start that found no device (ALSA kept, at 44.1 kHz) with
    // the server up now: the dialog opens on the server, and Done opens the stream.
    if (vlxtest::readText("/proc/asound/cards").find("]: ") != std::string::npos) return;
    prefs.setInt("audio tech", paALSA);
    prefs.setInt("audio device in", -1);
    prefs.setInt("audio device out", -1);
    prefs.setInt("audio samplerate", 44100);
    prefs.setString("audio configuration md5", "AAAAAAAAAAAAAAAAAAAAAA==");
    f = frame();
    ASSERT_TRUE(f->prepareAudioSubSystem());
    ASSERT_EQ(f->shown.size(), 1u);
    EXPECT_EQ(f->shown[0].technology, int(paJACK));
    EXPECT_EQ(f->shown[0].rate, "48.000");
    EXPECT_NE(f->stream, nullptr);
    delete f;
}

TEST_F(FirstStart, RefusedRateReopensTheDialogWithOnePlainMessage) {
    DialogFrame* f = frame();
    // The user picks 44100, which the server refuses; then takes what is offered.
    f->picks.push_back([](DialogFrame& d) { d.context.sampleRate = 44100; });
    testing::internal::CaptureStderr();
    ASSERT_TRUE(f->prepareAudioSubSystem());
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(f->shown.size(), 2u);
    const std::string expected = "Could not open the audio device \"system\" at 44100 Hz: Invalid sample rate.";
    EXPECT_EQ(f->shown[1].message, expected);
    EXPECT_EQ(f->shown[1].rate, "48.000");  // the device's own rate is offered again
    EXPECT_NE(errors.find("Audio: " + expected), std::string::npos) << errors;
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_NE(f->stream, nullptr);
    delete f;

    // The next start finds the stored choice refused: one dialog with the message,
    // and keeping the refused rate leaves the program without audio, quietly.
    prefs.setInt("audio samplerate", 32000);
    f = frame();
    f->picks.push_back([](DialogFrame& d) { d.context.sampleRate = 32000; });
    wxTimer timer;
    wxTimerEvent tick(timer);
    f->OnTimerStartAudio(tick);
    ASSERT_EQ(f->shown.size(), 1u);
    EXPECT_EQ(f->shown[0].message, "Could not open the audio device \"system\" at 32000 Hz: Invalid sample rate.");
    EXPECT_EQ(f->stream, nullptr);
    EXPECT_TRUE(boxes.empty());
    delete f;
}

// PortAudio lists its devices once, when it starts. With nothing listed, the
// dialog says how to get a device, and Done says it once more if the start has
// not just said it. A JACK server started after the program is offered by "Audio
// devices" at the server's rate, the first Done opens the stream, and the next
// start keeps that choice without a dialog.
TEST_F(FirstStart, ServerStartedLaterIsOfferedByAudioDevices) {
    if (vlxtest::readText("/proc/asound/cards").find("]: ") != std::string::npos)
        GTEST_SKIP() << "this machine has a sound card";
    vlxtest::NamedJackServer later("vlx-later-" + std::to_string(getpid()));
    // PortAudio asks for the server of this name, which does not run yet.
    vlxtest::DefaultServerName serverName(later.name());

    DialogFrame* f = frame();
    ASSERT_TRUE(f->prepareAudioSubSystem());
    ASSERT_EQ(f->shown.size(), 1u);  // the first start's dialog, with no device to offer
    EXPECT_NE(f->shown[0].technology, int(paJACK));
    EXPECT_EQ(f->shown[0].input, "");
    EXPECT_EQ(f->stream, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string hint = boxes[0];
    EXPECT_NE(hint.find("Start a JACK server"), std::string::npos) << hint;
    EXPECT_NE(hint.find("then choose File > Audio devices"), std::string::npos) << hint;
    auto oneLine = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    EXPECT_EQ(f->shown[0].message, oneLine(hint));

    // Asked again before any server runs: the dialog says it, and so does Done.
    const std::string beside = VLX_SHOT_DIR "/no_device_dialog.png";
    f->shotPath = beside;
    wxCommandEvent menu(wxEVT_MENU, wxXmlResource::GetXRCID("IDS_AUDIO_DEVICES"));
    f->GetEventHandler()->ProcessEvent(menu);
    ASSERT_EQ(f->shown.size(), 2u);
    EXPECT_EQ(f->shown[1].message, oneLine(hint));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], hint);
    EXPECT_EQ(f->stream, nullptr);

    ASSERT_TRUE(later.start()) << "no JACK server could be started";
    testing::internal::CaptureStdout();
    f->GetEventHandler()->ProcessEvent(menu);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(f->shown.size(), 3u) << "one dialog, and Done as offered opens the stream";
    EXPECT_EQ(f->shown[2].technology, int(paJACK));
    EXPECT_EQ(f->shown[2].input, "system");
    EXPECT_EQ(f->shown[2].rate, "48.000");
    EXPECT_EQ(f->shown[2].frames, 256);
    EXPECT_EQ(f->shown[2].message, "");
    ASSERT_NE(f->stream, nullptr);
    EXPECT_EQ(printed, "Audio: system, 48000 Hz, 256 frames, 2 in / 2 out\n");
    EXPECT_EQ(boxes.size(), 2u);
    const int in = prefs.getInt("audio device in", -1);
    const wxString md5 = prefs.getString("audio configuration md5", wxString());
    EXPECT_EQ(md5, qwxAudioConfigurationMd5());
    delete f;

    f = frame();
    ASSERT_TRUE(f->prepareAudioSubSystem());
    EXPECT_TRUE(f->shown.empty());
    EXPECT_EQ(f->context.deviceIn, in);
    EXPECT_TRUE(f->startAudio());
    EXPECT_EQ(prefs.getString("audio configuration md5", wxString()), md5);
    delete f;
}

// A choice kept on another technology whose device is missing, started after
// the JACK server beside it (PortAudio's idle client) has stopped: the device is
// missing as any other, and nothing is said of the server.
TEST_F(FirstStart, AMissingDeviceOnAnotherTechnologyIsNotBlamedOnAStoppedServer) {
    using namespace std::chrono_literals;
    if (vlxtest::readText("/proc/asound/cards").find("]: ") != std::string::npos)
        GTEST_SKIP() << "this machine has a sound card";
    vlxtest::NamedJackServer aside("vlx-aside-" + std::to_string(getpid()));
    ASSERT_TRUE(aside.start()) << "no JACK server could be started";
    vlxtest::DefaultServerName serverName(aside.name());
    qwxPrepareAudioLibrary();
    ASSERT_EQ(qwxPaInitialize(), paNoError);
    const wxString md5 = qwxAudioConfigurationMd5();
    qwxPaTerminate();
    prefs.setInt("audio tech", paALSA);
    prefs.setInt("audio device in", -1);
    prefs.setInt("audio device out", -1);
    prefs.setInt("audio samplerate", 48000);
    prefs.setString("audio configuration md5", md5);
    DialogFrame* f = frame();
    ASSERT_TRUE(f->prepareAudioSubSystem());
    EXPECT_TRUE(f->shown.empty()) << "the kept choice was asked again";

    aside.stop();
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!qwxAudioServerLost() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(qwxAudioServerLost());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f->startAudio());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Audio: no devices selected"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("audio server"), std::string::npos) << errors;
    EXPECT_EQ(f->openFailure(), "") << "the start asks for the choice again";
    EXPECT_EQ(f->hostApiType, int(paALSA));
    EXPECT_TRUE(f->shown.empty());
    EXPECT_TRUE(boxes.empty());
    delete f;
}

}  // namespace

namespace {

// Help > Userguide: the guide of the shared data folder through the viewer seam.
TEST(MainWindow, UserguideSaysWhetherTheGuideOrTheViewerIsMissing) {
    vlxtest::TempDir folder{false};
    const wxString oldShared = g_sharedDirectory;
    g_sharedDirectory = wxString::FromUTF8(folder.path());
    static std::vector<std::string> opened;
    static bool viewer = false;
    vlxDocumentOpener old = vlxSetDocumentOpener([](const wxString& path) {
        opened.push_back(path.utf8_string());
        return viewer;
    });
    std::vector<std::string> boxes;
    qwxMessageSetDialogRunner([&boxes](wxMessageDialog& box) {
        boxes.push_back(box.GetMessage().utf8_string());
        return wxID_OK;
    });
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    mainFrame* frame = new mainFrame("Vorlance", &wrapper, &prefs, std::make_unique<vlxtest::FakeMidi>());
    const std::string guide = folder.file("userguide.pdf");
    const struct {
        bool file, viewer;
        int launches;
        std::string message;
    } cases[] = {
        {false, true, 0,
         "Could not open the help file: userguide.pdf\n\nIt is not installed in " + folder.path() + "."},
        {true, false, 1, "Could not open the help file: userguide.pdf\n\nPlease install an appropriate reader."},
        {true, true, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.file) vlxtest::writeText(guide, "%PDF-1.4\n");
        else std::remove(guide.c_str());
        viewer = c.viewer;
        opened.clear();
        boxes.clear();
        wxCommandEvent menu(wxEVT_MENU, wxXmlResource::GetXRCID("IDS_USERGUIDE"));
        frame->GetEventHandler()->ProcessEvent(menu);
        ASSERT_EQ(opened.size(), size_t(c.launches));
        if (c.launches) {
            EXPECT_EQ(opened[0], guide);
        }
        EXPECT_EQ(boxes, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
    delete frame;
    qwxMessageSetDialogRunner(nullptr);
    vlxSetDocumentOpener(old);
    g_sharedDirectory = oldShared;
}

}  // namespace

// The audio device dialog over PortAudio with a four-channel JACK dummy server:
// the per-channel entries, the output list following the input, the readout,
// and what an unavailable technology or an empty list leaves in the variables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/stattext.h>

#include <pa_jack.h>

#include "JackServer.h"
#include "Vorlance_Live_All/Audiodevices.h"
#include "Vorlance_Live_All/liveAudio.h"
#include "qwxControl/qwxSlider.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/LayoutFaults.h"

namespace {

class AudioDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        jack = vlxtest::ensureJackServer();
        // A client name of its own, so the program under test keeps "Vorlance_Live".
        qwxSilenceAlsaErrors();
        PaJack_SetClientName("vlx_test_dialog");
        initialised = Pa_Initialize() == paNoError;
    }
    static void TearDownTestSuite() {
        if (initialised) Pa_Terminate();
    }
    void SetUp() override {
        ASSERT_TRUE(jack) << "no JACK server could be started";
        // The latency fader's pictures come from the skin (the source tree's, which
        // the set-up installs).
        oldResources = g_resourceDirectory;
        g_resourceDirectory = VLX_SOURCE_DIR;
        ASSERT_TRUE(initialised);
        const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(paJACK);
        ASSERT_GE(api, 0) << "PortAudio lists no JACK interface";
        for (int i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info->hostApi == api && std::string(info->name) == "system") system = i;
        }
        ASSERT_GE(system, 0);
        ASSERT_EQ(Pa_GetDeviceInfo(system)->maxInputChannels, 4);
        dialog = new Audiodevices(nullptr, 10000, "Audio devices", wxDefaultPosition, wxSize(300, 16),
                                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    }
    void TearDown() override {
        delete dialog;
        g_resourceDirectory = oldResources;
    }
    wxString oldResources;

    void open() { dialog->setup(&type, &in, &out, &rate, &multiplier, message); }

    using Entries = std::vector<std::pair<std::string, int>>;
    static Entries entries(wxChoice* list) {
        Entries e;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            e.push_back({list->GetString(i).utf8_string(), qwxChoiceValue(list, int(i))});
        return e;
    }
    static void pick(wxChoice* list, int entry) {
        list->SetSelection(entry);
        wxCommandEvent event(wxEVT_CHOICE, list->GetId());
        event.SetInt(entry);
        list->GetEventHandler()->ProcessEvent(event);
    }
    int code(int selector) const { return qwxDeviceCode(system, selector); }

    static bool jack;
    static bool initialised;
    int system = -1;
    Audiodevices* dialog = nullptr;
    int type = paJACK;
    int in = -1;
    int out = -1;
    int rate = 48000;
    int multiplier = 4;
    wxString message;
};

bool AudioDialog::jack = false;
bool AudioDialog::initialised = false;

TEST_F(AudioDialog, JackDeviceOffersChannelsAndPairs) {
    // With a server running, JACK is the technology a first start reads.
    EXPECT_EQ(qwxDefaultHostApiType(), int(paJACK));
    message = "Please select a device for audio input and output.";
    open();
    wxString shown = dialog->message->GetLabel();
    shown.Replace("\n", " ");
    EXPECT_EQ(shown, message);
    EXPECT_NE(dialog->technologies->FindString("JACK"), wxNOT_FOUND);
    EXPECT_EQ(dialog->technologies->GetStringSelection(), "JACK");

    const Entries inputs = {{"system", code(0)},           {"system (Ch 1)", code(1)},  {"system (Ch 2)", code(2)},
                            {"system (Ch 1 + 2)", code(3)}, {"system (Ch 3)", code(4)},  {"system (Ch 4)", code(5)},
                            {"system (Ch 3 + 4)", code(6)}};
    EXPECT_EQ(entries(dialog->inputs), inputs);
    // No device chosen before: the first entry, and outputs of whole devices and pairs only.
    EXPECT_EQ(in, code(0));
    EXPECT_EQ(entries(dialog->outputs), (Entries{{"system", code(0)}, {"system (Ch 1 + 2)", code(3)},
                                                  {"system (Ch 3 + 4)", code(6)}}));
    EXPECT_EQ(out, code(0));

    // A single input channel turns the outputs into single channels; the old
    // output is gone, so the first entry is taken.
    pick(dialog->inputs, 4);
    EXPECT_EQ(in, code(4));
    EXPECT_EQ(entries(dialog->outputs), (Entries{{"system (Ch 1)", code(1)}, {"system (Ch 2)", code(2)},
                                                  {"system (Ch 3)", code(4)}, {"system (Ch 4)", code(5)}}));
    EXPECT_EQ(out, code(1));
    pick(dialog->outputs, 3);
    EXPECT_EQ(out, code(5));
    // Back to a pair: the output is re-chosen among pairs.
    pick(dialog->inputs, 6);
    EXPECT_EQ(out, code(0));

    EXPECT_TRUE(dialog->latency->IsEnabled());
    EXPECT_EQ(dialog->latencyText->GetLabel(), "256 smp / 5.3 ms");
    EXPECT_EQ(dialog->sampleRates->GetStringSelection(), "48.000");

    // The dialog as a user sees it; the picture stays beside the test program.
    dialog->Show();
    for (int i = 0; i < 20; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    const std::string beside = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "audio_devices_dialog.png";
    EXPECT_GT(dialog->latency->m_iHandleWidth, 0) << "the fader's handle comes from the skin";
    for (const std::string& fault : vlxtest::layoutFaults(dialog)) ADD_FAILURE() << fault;
    ASSERT_TRUE(vlxtest::saveWindowShot(dialog, beside));
    const wxImage image(wxString::FromUTF8(beside), wxBITMAP_TYPE_PNG);
    int dark = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) dark += image.GetRed(x, y) < 100;
    EXPECT_GT(dark, 200) << "no text drawn";
    dialog->Hide();
}

TEST_F(AudioDialog, StoredChoicesAreKeptWhileTheyExist) {
    in = code(6);
    out = code(3);
    multiplier = 1000000;
    rate = 22050;
    open();
    EXPECT_EQ(dialog->inputs->GetStringSelection(), "system (Ch 3 + 4)");
    EXPECT_EQ(dialog->outputs->GetStringSelection(), "system (Ch 1 + 2)");
    EXPECT_EQ(in, code(6));
    EXPECT_EQ(out, code(3));
    // The slider holds the multiplier to its range; an odd rate selects nothing and stays.
    EXPECT_EQ(multiplier, 20);
    EXPECT_EQ(dialog->sampleRates->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(rate, 22050);
    pick(dialog->sampleRates, 4);
    EXPECT_EQ(rate, 96000);
    EXPECT_EQ(dialog->latencyText->GetLabel(), "1280 smp / 13.3 ms");
}

// A JACK device runs at its server's rate only: choosing one offers that rate,
// so that the first Done opens the stream. A stored choice keeps its stored rate.
TEST_F(AudioDialog, ChosenJackDeviceBringsTheServersRate) {
    const int server = int(Pa_GetDeviceInfo(system)->defaultSampleRate + 0.5);
    ASSERT_NE(server, 44100) << "the test needs a server at another rate than the stored one";
    enum Step { NONE, PICK_JACK, PICK_INPUT, PICK_OUTPUT };
    const struct {
        const char* what;
        int type, in, out;
        Step step;
        int rate;
    } cases[] = {
        {"no device stored: the first entry", paJACK, -1, -1, NONE, server},
        {"the stored device is gone", paJACK, qwxDeviceCode(0x7FFF, 0), qwxDeviceCode(0x7FFF, 0), NONE, server},
        {"a stored choice", paJACK, -2, -2, NONE, 44100},
        {"JACK picked over another technology", 99, -1, -1, PICK_JACK, server},
        {"an input picked", paJACK, -2, -2, PICK_INPUT, server},
        {"an output picked", paJACK, -2, -2, PICK_OUTPUT, server},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        type = c.type;
        in = c.in == -2 ? code(6) : c.in;
        out = c.out == -2 ? code(3) : c.out;
        rate = 44100;
        open();
        if (c.step == PICK_JACK) pick(dialog->technologies, dialog->technologies->FindString("JACK"));
        if (c.step == PICK_INPUT) pick(dialog->inputs, 3);
        if (c.step == PICK_OUTPUT) pick(dialog->outputs, 1);
        EXPECT_EQ(rate, c.rate);
        const int shown = dialog->sampleRates->GetSelection();
        ASSERT_NE(shown, wxNOT_FOUND);
        EXPECT_EQ(qwxChoiceValue(dialog->sampleRates, shown), c.rate);
        EXPECT_EQ(dialog->latencyText->GetLabel(),
                  wxString::Format("256 smp / %.1f ms", 256.0 * 1000.0 / c.rate));
    }
    // A rate the user picks afterwards stands (the server may refuse it on Done).
    pick(dialog->sampleRates, 1);
    EXPECT_EQ(rate, 44100);
}

TEST_F(AudioDialog, UnavailableTechnologyOrNoDevicesLeaveNoDevice) {
    type = 99;
    in = code(3);
    out = code(3);
    open();
    EXPECT_EQ(dialog->technologies->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dialog->inputs->GetCount(), 0u);
    EXPECT_EQ(dialog->outputs->GetCount(), 0u);
    EXPECT_EQ(in, code(3));
    EXPECT_EQ(out, code(3));
    EXPECT_EQ(dialog->sampleRates->GetCount(), 5u);

    // OSS lists no device on a machine without a card: the codes become "no device", not device 0.
    const int oss = dialog->technologies->FindString("OSS");
    if (oss == wxNOT_FOUND) GTEST_SKIP() << "PortAudio offers no OSS interface here";
    if (Pa_GetHostApiInfo(Pa_HostApiTypeIdToHostApiIndex(paOSS))->deviceCount > 0)
        GTEST_SKIP() << "this machine has OSS devices";
    pick(dialog->technologies, oss);
    EXPECT_EQ(type, paOSS);
    EXPECT_EQ(dialog->inputs->GetCount(), 0u);
    EXPECT_EQ(in, -1);
    EXPECT_EQ(out, -1);
}

// PortAudio down (it would not start again when the devices were listed afresh):
// the dialog offers nothing that calls into it.
TEST_F(AudioDialog, OffersNothingWhilePortAudioIsDown) {
    in = code(3);
    out = code(3);
    Pa_Terminate();
    open();
    const unsigned technologies = dialog->technologies->GetCount();
    const unsigned inputs = dialog->inputs->GetCount(), outputs = dialog->outputs->GetCount();
    initialised = Pa_Initialize() == paNoError;
    EXPECT_EQ(technologies, 0u);
    EXPECT_EQ(inputs, 0u);
    EXPECT_EQ(outputs, 0u);
}

}  // namespace

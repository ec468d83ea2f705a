// The layer between PortAudio and libjack when the server goes away: every
// client that asked hears of it, and PortAudio's stop and close return at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <jack/jack.h>
#include <portaudio.h>

#include "JackServer.h"
#include "Vorlance_Live_All/liveAudio.h"
#include "Vorlance_Live_All/liveJack.h"

namespace {

using namespace std::chrono_literals;

int silence(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
            void*) {
    float* const* out = static_cast<float* const*>(output);
    for (int c = 0; c < 2; ++c)
        for (unsigned long i = 0; i < frames; ++i) out[c][i] = 0.0f;
    return paContinue;
}

// A plug-in in the chain may open a JACK client of its own beside PortAudio's,
// after it: its notice must not hide PortAudio's, or the stop waits ten minutes.
TEST(JackLayer, EveryClientHearsItsServerGo) {
    vlxtest::NamedJackServer server("vlx-layer-" + std::to_string(getpid()));
    ASSERT_TRUE(server.start()) << "no JACK server could be started";
    const char* old = getenv("JACK_DEFAULT_SERVER");
    const std::string shared = old ? old : "";
    setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);

    qwxPrepareAudioLibrary();
    ASSERT_EQ(qwxPaInitialize(), paNoError);
    const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(paJACK);
    ASSERT_GE(api, 0) << "PortAudio lists no JACK interface";
    PaStreamParameters in{Pa_GetHostApiInfo(api)->defaultInputDevice, 2, paFloat32 | paNonInterleaved, 0, nullptr};
    PaStreamParameters out = in;
    out.device = Pa_GetHostApiInfo(api)->defaultOutputDevice;
    PaStream* stream = nullptr;
    ASSERT_EQ(Pa_OpenStream(&stream, &in, &out, 48000, 256, paClipOff, silence, nullptr), paNoError);
    ASSERT_EQ(Pa_StartStream(stream), paNoError);

    jack_status_t status;
    jack_client_t* plugin = jack_client_open("vlx_plugin_beside", JackNoStartServer, &status);
    ASSERT_NE(plugin, nullptr);
    std::atomic<int> heard{0};
    jack_on_shutdown(plugin, [](void* n) { ++*static_cast<std::atomic<int>*>(n); }, &heard);
    ASSERT_EQ(jack_activate(plugin), 0);
    EXPECT_FALSE(qwxAudioServerLost());
    EXPECT_FALSE(qwxAudioServerGone()) << "the server runs";

    server.stop();
    const auto end = std::chrono::steady_clock::now() + 10s;
    while ((!qwxAudioServerLost() || heard.load() == 0) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(qwxAudioServerLost());
    EXPECT_GE(heard.load(), 1) << "the plug-in's client did not hear";

    const auto asked = std::chrono::steady_clock::now();
    const PaError stopped = qwxPaCallServer([stream] { return Pa_StopStream(stream); });
    EXPECT_TRUE(stopped == paNoError || stopped == paStreamIsStopped) << Pa_GetErrorText(stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
    EXPECT_EQ(Pa_CloseStream(stream), paNoError);
    Pa_Terminate();  // PortAudio asserts on each closing call that fails
    EXPECT_FALSE(qwxAudioServerLost()) << "its client is closed";
    EXPECT_EQ(jack_client_close(plugin), 0);
    setenv("JACK_DEFAULT_SERVER", shared.c_str(), 1);
}

}  // namespace

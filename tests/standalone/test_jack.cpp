// The layer between PortAudio and libjack when the server goes away or stops
// answering: every client that asked hears of it, PortAudio's calls return
// within the patience, and a lost client's callbacks never run again.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <jack/jack.h>
#include <portaudio.h>

#include "JackServer.h"
#include "Vorlance_Live_All/liveAudio.h"
#include "Vorlance_Live_All/liveJack.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// A JACK dummy server of its own, named for this process, as the default server
// while the object lives.
class OwnServer {
public:
    explicit OwnServer(const std::string& tag)
        : server("vlx-" + tag + "-" + std::to_string(getpid())), named(server.name()) {}
    vlxtest::NamedJackServer server;

private:
    vlxtest::DefaultServerName named;
};

std::chrono::steady_clock::duration since(std::chrono::steady_clock::time_point at) {
    return std::chrono::steady_clock::now() - at;
}

int silence(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
            void*) {
    float* const* out = static_cast<float* const*>(output);
    for (int c = 0; c < 2; ++c)
        for (unsigned long i = 0; i < frames; ++i) out[c][i] = 0.0f;
    return paContinue;
}

// PortAudio started and a stream of silence opened on the JACK server's own
// device, two channels each way; null when that fails.
PaStream* openSilence() {
    qwxPrepareAudioLibrary();
    if (qwxPaInitialize() != paNoError) return nullptr;
    const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(paJACK);
    if (api < 0) {
        ADD_FAILURE() << "PortAudio lists no JACK interface";
        return nullptr;
    }
    PaStreamParameters in{Pa_GetHostApiInfo(api)->defaultInputDevice, 2, paFloat32 | paNonInterleaved, 0, nullptr};
    PaStreamParameters out = in;
    out.device = Pa_GetHostApiInfo(api)->defaultOutputDevice;
    PaStream* stream = nullptr;
    return Pa_OpenStream(&stream, &in, &out, 48000, 256, paClipOff, silence, nullptr) == paNoError ? stream : nullptr;
}

// A plug-in in the chain may open a JACK client of its own beside PortAudio's,
// after it: its notice must not hide PortAudio's, or the stop waits ten minutes.
TEST(JackLayer, EveryClientHearsItsServerGo) {
    OwnServer own("layer");
    vlxtest::NamedJackServer& server = own.server;
    ASSERT_TRUE(server.start()) << "no JACK server could be started";

    PaStream* stream = openSilence();
    ASSERT_NE(stream, nullptr);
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
    const PaError stopped = qwxPaCallServer(paJACK, qwxStreamCall::Stops, [stream] { return Pa_StopStream(stream); });
    EXPECT_TRUE(stopped == paNoError || stopped == paStreamIsStopped) << Pa_GetErrorText(stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
    EXPECT_EQ(Pa_CloseStream(stream), paNoError);
    qwxPaTerminate();  // PortAudio asserts on each closing call that fails
    EXPECT_FALSE(qwxAudioServerLost()) << "its client is closed";
    EXPECT_EQ(jack_client_close(plugin), 0);
}

// A server that is there but answers nothing (a hung driver; here SIGSTOP)
// counts as lost once a call has waited the patience: the stop returns, the
// closing calls return at once, a new start lists no JACK device instead of
// waiting on it, and once the server goes on, it is found again. Several times
// over: the lost client's cycles that come when it goes on raced the close
// queued meanwhile in libjack, which then never finished it.
TEST(JackLayer, AServerThatDoesNotAnswerCountsAsLostUntilItGoesOn) {
    OwnServer own("silent");
    vlxtest::NamedJackServer& server = own.server;
    ASSERT_TRUE(server.start()) << "no JACK server could be started";
    const auto patience = std::chrono::milliseconds(kQwxAudioServerPatienceMs);
    const auto moment = 1s;

    for (int cycle = 1; cycle <= 4; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        PaStream* stream = openSilence();
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(qwxPaCallServer(paJACK, qwxStreamCall::Starts, [stream] { return Pa_StartStream(stream); }),
                  paNoError);
        EXPECT_FALSE(qwxAudioServerSilent());

        server.freeze();
        auto asked = std::chrono::steady_clock::now();
        qwxPaCallServer(paJACK, qwxStreamCall::Stops, [stream] { return Pa_StopStream(stream); });
        EXPECT_LT(since(asked), patience + moment);
        EXPECT_TRUE(qwxAudioServerLost());
        EXPECT_TRUE(qwxAudioServerSilent());
        // Asked again while frozen, as a second File > Audio devices does.
        asked = std::chrono::steady_clock::now();
        EXPECT_FALSE(qwxAudioServerResponds());
        EXPECT_LT(since(asked), patience + moment);

        asked = std::chrono::steady_clock::now();
        EXPECT_EQ(qwxPaCallServer(paJACK, qwxStreamCall::Closes, [stream] { return Pa_CloseStream(stream); }),
                  paNoError);
        qwxPaTerminate();  // PortAudio asserts on each closing call that fails
        EXPECT_LT(since(asked), moment);
        EXPECT_FALSE(qwxAudioServerLost()) << "its client is closed";
        EXPECT_TRUE(qwxAudioServerSilent()) << "the close waits on the server";

        // A new start does not wait on it: the server lists nothing meanwhile.
        asked = std::chrono::steady_clock::now();
        ASSERT_EQ(qwxPaInitialize(), paNoError);
        EXPECT_LT(since(asked), patience + moment);
        EXPECT_LT(Pa_HostApiTypeIdToHostApiIndex(paJACK), 0) << "listed a server that does not answer";
        EXPECT_TRUE(qwxAudioServerSilent());
        asked = std::chrono::steady_clock::now();
        EXPECT_FALSE(qwxAudioServerResponds());
        EXPECT_LT(since(asked), 100ms) << "asked again while a call hangs";
        qwxPaTerminate();

        // However slowly the server itself comes back, the layer finds it
        // within its patience once it answers others.
        server.goOn();
        ASSERT_TRUE(server.answersWithin(60s)) << "the server never answered again";
        asked = std::chrono::steady_clock::now();
        while (!qwxAudioServerResponds() && since(asked) < patience + moment) std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(qwxAudioServerResponds());
        EXPECT_FALSE(qwxAudioServerSilent());
        ASSERT_EQ(qwxPaInitialize(), paNoError);
        EXPECT_GE(Pa_HostApiTypeIdToHostApiIndex(paJACK), 0) << "the server that goes on is listed again";
        qwxPaTerminate();
        if (HasFailure()) break;
    }
}

// A client of a plug-in in the chain, counting its cycles and the notices it
// hears; each notice does what it is given to do first.
struct CountingClient {
    explicit CountingClient(const std::string& name, std::function<void()> whileHearing = {})
        : noticeDoes(std::move(whileHearing)) {
        jack_status_t status;
        client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (!client) return;
        jack_on_shutdown(client, hear, this);
        counting = jack_set_process_callback(client, count, &cycles) == 0;
    }
    static int count(jack_nframes_t, void* n) {
        ++*static_cast<std::atomic<int>*>(n);
        return 0;
    }
    static void hear(void* self) {
        CountingClient& c = *static_cast<CountingClient*>(self);
        c.hearing = true;
        ++c.heard;
        if (c.noticeDoes) c.noticeDoes();
        c.hearing = false;
    }
    // Active and running cycles.
    bool runs() {
        if (!client || !counting || jack_activate(client) != 0) return false;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (cycles.load() < 10 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
        return cycles.load() >= 10;
    }
    jack_client_t* client = nullptr;
    bool counting = false;
    const std::function<void()> noticeDoes;
    std::atomic<int> cycles{0}, heard{0};
    std::atomic<bool> hearing{false};
};

// A rate callback's calls and the last rate it was given.
struct Rates {
    static int take(jack_nframes_t rate, void* self) {
        Rates& r = *static_cast<Rates*>(self);
        r.rate = int(rate);
        ++r.calls;
        return 0;
    }
    std::atomic<int> rate{0}, calls{0};
};

// A lost client's thread stays waiting on a wake-up that the server leaves behind
// under the client's name; a server started again gives it to a client of that
// name in another program, and the lost one would run a cycle for a program that
// has given it up (two programs on one server: the one not yet brought back died
// in PortAudio's callback). Its callbacks never run again.
TEST(JackLayer, ALostClientStaysQuietWhenItsNameComesBack) {
    OwnServer own("twin");
    vlxtest::NamedJackServer& server = own.server;
    ASSERT_TRUE(server.start()) << "no JACK server could be started";
    const std::string name = "vlx_twin_" + std::to_string(getpid());
    CountingClient lost(name);
    ASSERT_TRUE(lost.runs()) << "the client never ran";

    server.stop();
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (lost.heard.load() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    ASSERT_EQ(lost.heard.load(), 1);
    const int before = lost.cycles.load();

    ASSERT_TRUE(server.start()) << "no JACK server could be started again";
    {
        vlxtest::ClientBeside twin(name);
        ASSERT_GT(twin.pid, 0) << "jack_metro did not start";
        std::this_thread::sleep_for(3s);
    }
    EXPECT_EQ(lost.cycles.load(), before) << "the lost client ran again";
    EXPECT_EQ(jack_client_close(lost.client), 0);
}

// Another program's client with an input port, which hears what reaches it: it
// calls libjack itself, past the layer (the next definitions after ours).
struct Listener {
    explicit Listener(const std::string& name) {
        using Open = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);
        const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "jack_client_open"));
        const auto registerPort =
            reinterpret_cast<jack_port_t* (*)(jack_client_t*, const char*, const char*, unsigned long, unsigned long)>(
                dlsym(RTLD_NEXT, "jack_port_register"));
        const auto setProcess = reinterpret_cast<int (*)(jack_client_t*, JackProcessCallback, void*)>(
            dlsym(RTLD_NEXT, "jack_set_process_callback"));
        const auto activate = reinterpret_cast<int (*)(jack_client_t*)>(dlsym(RTLD_NEXT, "jack_activate"));
        jack_status_t status;
        client = open ? open(name.c_str(), JackNoStartServer, &status) : nullptr;
        if (!client) return;
        input = registerPort(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        ready = input && setProcess(client, hear, this) == 0 && activate(client) == 0;
    }
    ~Listener() {
        const auto close = reinterpret_cast<int (*)(jack_client_t*)>(dlsym(RTLD_NEXT, "jack_client_close"));
        if (client) close(client);
    }
    bool listensTo(const char* port) {
        const auto connect =
            reinterpret_cast<int (*)(jack_client_t*, const char*, const char*)>(dlsym(RTLD_NEXT, "jack_connect"));
        return ready && connect(client, port, jack_port_name(input)) == 0;
    }
    static int hear(jack_nframes_t frames, void* self) {
        Listener& l = *static_cast<Listener*>(self);
        const float* in = static_cast<const float*>(jack_port_get_buffer(l.input, frames));
        bool loud = false;
        for (jack_nframes_t i = 0; in && i < frames; ++i) loud = loud || in[i] != 0.0f;
        ++l.cycles;
        if (loud) ++l.loudCycles;
        return 0;
    }
    // Waits for that many cycles from now; answers how many of them were loud.
    int loudOfNext(int count) {
        const int cyclesBefore = cycles.load(), loudBefore = loudCycles.load();
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (cycles.load() - cyclesBefore < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        return cycles.load() - cyclesBefore >= count ? loudCycles.load() - loudBefore : -1;
    }
    jack_client_t* client = nullptr;
    jack_port_t* input = nullptr;
    bool ready = false;
    std::atomic<int> cycles{0}, loudCycles{0};
};

// A plug-in's client that plays a steady level into its output port.
struct Player {
    explicit Player(const std::string& name) {
        jack_status_t status;
        client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (!client) return;
        jack_on_shutdown(client, [](void* n) { ++*static_cast<std::atomic<int>*>(n); }, &heard);
        output = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        ready = output && jack_set_process_callback(client, play, this) == 0 && jack_activate(client) == 0;
    }
    static int play(jack_nframes_t frames, void* self) {
        Player& p = *static_cast<Player*>(self);
        float* out = static_cast<float*>(jack_port_get_buffer(p.output, frames));
        for (jack_nframes_t i = 0; i < frames; ++i) out[i] = 0.5f;
        ++p.cycles;
        return 0;
    }
    jack_client_t* client = nullptr;
    jack_port_t* output = nullptr;
    bool ready = false;
    std::atomic<int> cycles{0}, heard{0};
};

// A client lost to a server that did not answer plays silence once the server
// goes on, until it is closed: its port keeps what it last wrote into it, and
// that block must not reach the speakers again and again.
TEST(JackLayer, ALostClientIsSilentWhenItsServerGoesOn) {
    OwnServer own("resumes");
    vlxtest::NamedJackServer& server = own.server;
    ASSERT_TRUE(server.start()) << "no JACK server could be started";
    Player player("vlx_player_" + std::to_string(getpid()));
    ASSERT_TRUE(player.ready);
    Listener listener("vlx_listener_" + std::to_string(getpid()));
    ASSERT_TRUE(listener.listensTo(jack_port_name(player.output)));
    ASSERT_GT(listener.loudOfNext(20), 10) << "the player was not heard";

    server.freeze();
    // A call that waits the patience counts every client on the server lost.
    EXPECT_EQ(jack_port_register(player.client, "more", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0), nullptr);
    EXPECT_EQ(player.heard.load(), 1);
    const int played = player.cycles.load();
    server.goOn();
    ASSERT_TRUE(server.answersWithin(60s)) << "the server never answered again";
    EXPECT_EQ(listener.loudOfNext(100), 0) << "the lost client's last block was heard again";
    EXPECT_EQ(player.cycles.load(), played) << "the lost client's callback ran";

    EXPECT_EQ(jack_client_close(player.client), 0);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!qwxAudioServerResponds() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(qwxAudioServerResponds());
}

// The calls a plug-in's own client makes pass through the layer as libjack takes
// them: what an open's options announce follows it, a callback an active client
// may not change stays the one it runs, and a client whose close did not return
// in time counts as lost, so that its callbacks (on what its owner has freed
// since) never run when the server goes on.
TEST(JackLayer, APlugInsClientIsServedAsLibjackServesIt) {
    OwnServer own("plugin");
    vlxtest::NamedJackServer& server = own.server;
    ASSERT_TRUE(server.start()) << "no JACK server could be started";
    const std::string name = "vlx_plugin_" + std::to_string(getpid());

    // A null server name is the default server; a session id follows the name,
    // and the server gives the client the id it names.
    const struct {
        jack_options_t options;
        const char* server;
        const char* session;
    } opens[] = {
        {jack_options_t(JackNoStartServer | JackServerName), nullptr, nullptr},
        {jack_options_t(JackNoStartServer | JackServerName), own.server.name().c_str(), nullptr},
        {jack_options_t(JackNoStartServer | JackServerName | JackSessionID), own.server.name().c_str(), "4711"},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.server ? o.server : "(null)");
        jack_status_t status;
        jack_client_t* client = (o.options & JackSessionID)
                                    ? jack_client_open(name.c_str(), o.options, &status, o.server, o.session)
                                    : jack_client_open(name.c_str(), o.options, &status, o.server);
        EXPECT_NE(client, nullptr) << "status " << int(status);
        if (!client) continue;
        if (o.session) {
            char* id = jack_get_uuid_for_client_name(client, jack_get_client_name(client));
            EXPECT_STREQ(id, o.session);
            jack_free(id);
        }
        EXPECT_EQ(jack_client_close(client), 0);
    }

    // libjack calls a rate callback once as it takes it, with the server's rate:
    // that call is the new callback's.
    CountingClient plugin(name);
    Rates first, second;
    ASSERT_EQ(jack_set_sample_rate_callback(plugin.client, Rates::take, &first), 0);
    EXPECT_EQ(first.rate.load(), 48000);
    ASSERT_EQ(jack_set_sample_rate_callback(plugin.client, Rates::take, &second), 0);
    EXPECT_EQ(second.rate.load(), 48000);
    EXPECT_EQ(first.calls.load(), 1) << "the callback it replaced was called";
    ASSERT_TRUE(plugin.runs());
    std::atomic<int> refused{0};
    EXPECT_NE(jack_set_process_callback(plugin.client, CountingClient::count, &refused), 0)
        << "an active client changed its callback";
    EXPECT_EQ(second.calls.load(), 1);
    const int before = plugin.cycles.load();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(refused.load(), 0) << "a callback libjack refused ran";
    EXPECT_GT(plugin.cycles.load(), before) << "the callback it runs stopped";

    EXPECT_EQ(jack_client_close(plugin.client), 0);

    CountingClient givenUp(name + "_closing");
    ASSERT_TRUE(givenUp.runs());
    server.freeze();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(jack_client_close(givenUp.client), 0);
    EXPECT_LT(since(asked), std::chrono::milliseconds(kQwxAudioServerPatienceMs) + 1s);
    const int closed = givenUp.cycles.load();
    server.goOn();
    ASSERT_TRUE(server.answersWithin(60s)) << "the server never answered again";
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(givenUp.cycles.load(), closed) << "a client given up on ran again";
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!qwxAudioServerResponds() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
}

// Whether the thread sleeps in the kernel (here: waits inside a call).
bool sleeps(pid_t thread) {
    const std::string stat = vlxtest::readText("/proc/self/task/" + std::to_string(thread) + "/stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S';
}

// A notice under way when its client's close starts: the close returns once the
// callback has (its owner frees what it reads then). The notice holds until the
// close has begun and waits, however slow the machine.
TEST(JackLayer, ACloseWaitsForItsNoticeUnderWay) {
    OwnServer own("notice");
    ASSERT_TRUE(own.server.start()) << "no JACK server could be started";
    std::atomic<pid_t> closer{0};
    CountingClient slow("vlx_slow_notice_" + std::to_string(getpid()), [&closer] {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while ((closer.load() == 0 || !sleeps(closer.load())) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(200ms);
    });
    ASSERT_TRUE(slow.runs());
    std::thread stopping([&own] { own.server.stop(); });
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!slow.hearing.load() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(slow.hearing.load()) << "no notice came";
    closer = gettid();
    EXPECT_EQ(jack_client_close(slow.client), 0);
    EXPECT_FALSE(slow.hearing.load()) << "the close returned while its notice was under way";
    stopping.join();
}

// A call of another technology (an ALSA interface pulled out takes seconds to
// stop) says nothing of the JACK server: nobody on it hears of a loss.
TEST(JackLayer, ACallOfAnotherTechnologySaysNothingOfJack) {
    OwnServer own("alsa");
    ASSERT_TRUE(own.server.start()) << "no JACK server could be started";
    CountingClient plugin("vlx_beside_alsa_" + std::to_string(getpid()));
    ASSERT_TRUE(plugin.runs());
    const auto slow = std::chrono::milliseconds(kQwxAudioServerPatienceMs) + 500ms;
    EXPECT_EQ(qwxPaCallServer(paALSA, qwxStreamCall::Stops,
                              [slow] {
                                  std::this_thread::sleep_for(slow);
                                  return paNoError;
                              }),
              paNoError);
    EXPECT_FALSE(qwxAudioServerSilent());
    EXPECT_EQ(plugin.heard.load(), 0) << "a JACK client heard of a loss";
    const int before = plugin.cycles.load();
    std::this_thread::sleep_for(200ms);
    EXPECT_GT(plugin.cycles.load(), before) << "the JACK client stopped";
    EXPECT_EQ(jack_client_close(plugin.client), 0);
}

}  // namespace

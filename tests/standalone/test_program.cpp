// The program as a guitarist runs it: started against a JACK dummy server with
// its preferences filled in for that server, it plays a stimulus from a second
// JACK client through its chain; the recording is measured against an offline
// render of the same chain, the last program survives a restart, and hostile
// preferences are held and logged.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <jack/jack.h>
#include <portaudio.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "JackServer.h"
#include "ProgramRun.h"
#include "Vorlance_Live_All/liveApp.h"
#include "Vorlance_Live_All/liveAudio.h"
#include "Vorlance_lib/CreateDestroy.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxPref/qwxPref.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using vlxtest::Program;
using vlxtest::pressKeys;
using vlxtest::visibleWindow;
using vlxtest::waitForWindow;

const int kRate = 48000;
const int kBlock = 256;
const int kRecord = kRate;  // one second: every tone below has whole cycles in it
const double kTones[][2] = {{440.0, 0.1}, {2500.0, 0.05}};

float stimulus(long n) {
    double v = 0;
    for (const auto& t : kTones) v += t[1] * std::sin(2.0 * M_PI * t[0] * double(n) / kRate);
    return float(v);
}

// |X(f)| / (N / 2) over the whole buffer: a tone's amplitude.
double amplitudeAt(const std::vector<float>& x, double f) {
    const double w = 2.0 * M_PI * f / kRate;
    double re = 0, im = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        re += x[i] * std::cos(w * double(i));
        im -= x[i] * std::sin(w * double(i));
    }
    return std::hypot(re, im) / (double(x.size()) / 2.0);
}

double rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x) s += double(v) * v;
    return std::sqrt(s / double(x.size()));
}

double db(double ratio) {
    return 20.0 * std::log10(std::max(ratio, 1e-30));
}

// The loudest of a few frequencies between and beside the tones, against the
// louder tone: clicks, gaps and foreign signals raise it.
double offToneDb(const std::vector<float>& x) {
    const double loudest = amplitudeAt(x, kTones[0][0]);
    double worst = -300.0;
    for (double f : {100.0, 1000.0, 1700.0, 5000.0, 9000.0, 15000.0}) worst = std::max(worst, db(amplitudeAt(x, f) / loudest));
    return worst;
}

// A second JACK client: plays the stimulus into the program and records its four
// outputs. PortAudio lists every JACK client that has ports as a device, which
// changes the device fingerprint; so the ports come only once the program runs.
class Player {
public:
    Player() {
        jack_status_t status;
        client = jack_client_open("vlx_test_player", JackNoStartServer, &status);
    }
    void addPorts() {
        stim = jack_port_register(client, "stimulus", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        for (int c = 0; c < 4; ++c) {
            rec[c] = jack_port_register(client, ("rec_" + std::to_string(c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsInput, 0);
            recorded[c].assign(kRecord, 0.0f);
        }
        jack_set_process_callback(client, &Player::process, this);
        jack_activate(client);
    }
    ~Player() {
        if (client) jack_client_close(client);
    }

    // The program's port with this short name (PortAudio counts from 0: "in_2", "out_0"), or "".
    std::string programPort(const std::string& shortName) {
        const char** ports = jack_get_ports(client, ("^Vorlance_Live[^:]*:" + shortName + "$").c_str(),
                                            JACK_DEFAULT_AUDIO_TYPE, 0);
        std::string name = ports && ports[0] ? ports[0] : "";
        jack_free(ports);
        return name;
    }
    bool waitForProgramPort(const std::string& shortName, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!programPort(shortName).empty()) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    std::string allPorts() {
        const char** ports = jack_get_ports(client, nullptr, nullptr, 0);
        std::string all;
        for (int i = 0; ports && ports[i]; ++i) all += std::string(ports[i]) + " ";
        jack_free(ports);
        return all;
    }
    bool connect(const std::string& from, const std::string& to) {
        return jack_connect(client, from.c_str(), to.c_str()) == 0;
    }
    void record() {
        filled = 0;
        recording = true;
    }
    bool waitRecorded(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (filled.load() < kRecord && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
        return filled.load() >= kRecord;
    }

    jack_client_t* client = nullptr;
    jack_port_t* stim = nullptr;
    jack_port_t* rec[4] = {};
    std::vector<float> recorded[4];

private:
    static int process(jack_nframes_t frames, void* arg) {
        Player& p = *static_cast<Player*>(arg);
        float* out = static_cast<float*>(jack_port_get_buffer(p.stim, frames));
        for (jack_nframes_t i = 0; i < frames; ++i) out[i] = stimulus(p.played++);
        if (!p.recording) return 0;
        const int at = p.filled.load();
        const int n = std::min<int>(int(frames), kRecord - at);
        for (int c = 0; c < 4; ++c) {
            const float* in = static_cast<const float*>(jack_port_get_buffer(p.rec[c], frames));
            std::copy(in, in + n, p.recorded[c].begin() + at);
        }
        p.filled = at + n;
        if (at + n >= kRecord) p.recording = false;
        return 0;
    }

    long played = 0;
    std::atomic<bool> recording{false};
    std::atomic<int> filled{0};
};

class LiveProgram : public ::testing::Test {
protected:
    void SetUp() override {
        wxLog::EnableLogging(false);  // the program's log is the one read here
        ASSERT_TRUE(vlxtest::ensureJackServer()) << "no JACK server could be started";
        std::filesystem::copy_file(VLX_SOURCE_DIR "/data/keys/utility_keys.txt", dir.file("utility_keys.txt"));
        // The editor builds from the skin in the data folder, as installed.
        std::filesystem::create_directory_symlink(VLX_SOURCE_DIR "/skins", dir.file("skins"));
        findDevice();
        ASSERT_GE(system, 0);
    }

    // The JACK device and the configuration fingerprint as the program will see them.
    void findDevice() {
        const vlxtest::JackSystemDevice device = vlxtest::findJackSystemDevice();
        system = device.index;
        md5 = device.md5;
    }

    // Channels 3 and 4 of the four: the program opens all four and must feed only those.
    void writePrefs(int type, int multiplier, int channels) {
        ASSERT_TRUE(vlxtest::writeDevicePrefs(dir.file("preferences.dat"), {system, md5}, type, multiplier, channels));
    }

    // Made once, both in the first test that asks for one: an engine takes its
    // shared folder from the first test that starts one.
    struct Chunks {
        std::vector<unsigned char> plain;
        // A cabinet whose impulse file the data folder lacks: the program says so
        // in a box as it starts. Here the box is only noted.
        std::vector<unsigned char> missingImpulse;
    };
    static const Chunks& chunks() {
        static const Chunks made = [] {
            qwxMessageSetDialogRunner([](wxMessageDialog&) { return int(wxID_OK); });
            return Chunks{makeChainChunk("utl_splitter_merge"), makeChainChunk("convolver")};
        }();
        return made;
    }
    std::vector<unsigned char> chainChunk() { return chunks().plain; }
    std::vector<unsigned char> missingImpulseChunk() { return chunks().missingImpulse; }
    static std::vector<unsigned char> makeChainChunk(const char* module) {
        qwxFormatWrapperLive wrapper;
        createOurNativePlug(&wrapper);
        std::string name(module);
        wrapper.currentEngine->insertModuleLast(wrapper.currentEngine->findFirstFromStock(&name[0]));
        char* chunk = nullptr;
        int size = 0;
        EXPECT_TRUE(wrapper.currentEngine->getPreset(&chunk, &size));
        std::vector<unsigned char> bytes(chunk, chunk + size);
        delete[] chunk;
        destroyOurNativePlug(&wrapper);
        return bytes;
    }

    // The same chain rendered offline at the stream's rate and block size.
    void render(const std::vector<unsigned char>& chunk, std::vector<float> out[2]) {
        qwxFormatWrapperLive wrapper;
        createOurNativePlug(&wrapper);
        Vw_miscNativeAccess* engine = wrapper.currentEngine;
        wrapper.enableLimiter(true);
        wrapper.setMidiAwareGlobally(true);
        std::vector<char> bytes(chunk.begin(), chunk.end());
        ASSERT_TRUE(engine->setPreset(bytes.data(), int(bytes.size()), false));
        wrapper.setExternalSampleRate(float(kRate));
        wrapper.setChannels(2);
        wrapper.prepareProcessing();
        const long total = 3L * kRate;
        std::vector<float> in0(kBlock), in1(kBlock, 0.0f), o0(kBlock), o1(kBlock);
        out[0].clear();
        out[1].clear();
        for (long at = 0; at < total; at += kBlock) {
            for (int i = 0; i < kBlock; ++i) in0[i] = stimulus(at + i);
            std::fill(in1.begin(), in1.end(), 0.0f);
            float* ins[2] = {in0.data(), in1.data()};
            float* outs[2] = {o0.data(), o1.data()};
            wrapper.processReplacing32bit(ins, outs, kBlock);
            if (at >= total - kRecord) {
                out[0].insert(out[0].end(), o0.begin(), o0.end());
                out[1].insert(out[1].end(), o1.begin(), o1.end());
            }
        }
        wrapper.unprepareProcessing();
        destroyOurNativePlug(&wrapper);
    }

    std::string sessionLog() { return vlxtest::readText(dir.file("Session.htm")); }
    // What the program said about its audio, to tell why a stream is missing.
    std::string logHints() {
        const std::string log = sessionLog();
        std::string hints;
        for (const char* key : {"MD5 of", "No devices", "Dialog", "Stream", "audio server", "Device counts", "channels", "Pa_", "Technology", "Configuring", "Shared folder"}) {
            for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
                hints += log.substr(at, 160) + "\n";
                if (hints.size() > 4000) return hints;
            }
        }
        return hints;
    }
    bool waitForLog(const std::string& text, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (sessionLog().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    vlxtest::TempDir dir{true};
    int system = -1;
    wxString md5;
};

TEST_F(LiveProgram, PlaysTheChainKeepsTheProgramAndHoldsHostilePreferences) {
    writePrefs(paJACK, 4, 2);
    const std::vector<unsigned char> chunk = chainChunk();
    ASSERT_FALSE(chunk.empty());
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("live_preset.dat"), chunk));
    std::vector<float> expected[2];
    render(chunk, expected);
    // The program logs; the engines of this process did not.
    ASSERT_TRUE(vlxtest::writeText(dir.file("options.ini"), "[options]\nlog=true\n"));

    // Run 1: play and record.
    Player player;
    ASSERT_NE(player.client, nullptr);
    Player watcher;  // no ports: waits for the later runs' streams
    ASSERT_NE(watcher.client, nullptr);
    {
        Program program;
        ASSERT_TRUE(program.start("", "", dir.file("stdout.txt")));
        ASSERT_TRUE(player.waitForProgramPort("out_3", std::chrono::seconds(30)))
            << "the program opened no four-channel stream\n" << player.allPorts() << "\n" << logHints();
        player.addPorts();
        ASSERT_TRUE(player.connect("vlx_test_player:stimulus", player.programPort("in_2")));
        for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(player.connect(player.programPort("out_" + std::to_string(c)),
                                       "vlx_test_player:rec_" + std::to_string(c + 1)));
        std::this_thread::sleep_for(1500ms);  // fade-in and latency
        // A dummy server without real-time scheduling on a busy machine can drop a
        // period now and then; a fault of the program shows in every take.
        for (int take = 0; take < 3; ++take) {
            player.record();
            ASSERT_TRUE(player.waitRecorded(std::chrono::seconds(10)));
            if (offToneDb(player.recorded[2]) < -70.0) break;
        }
        EXPECT_EQ(program.stop(), 0);
    }
    // It says what it opened, in one line.
    EXPECT_EQ(vlxtest::readText(dir.file("stdout.txt")), "Audio: system, 48000 Hz, 256 frames, 4 in / 4 out\n");

    // Channels 1 and 2 are opened for the selection's sake only: true silence.
    for (int c = 0; c < 2; ++c)
        for (float v : player.recorded[c]) ASSERT_EQ(v, 0.0f) << "unfed output " << c + 1;

    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(testing::Message() << "output " << c + 3);
        const std::vector<float>& got = player.recorded[c + 2];
        const double want = rms(expected[c]);
        if (want < 1e-6) {
            EXPECT_LT(rms(got), 1e-6);
            continue;
        }
        EXPECT_NEAR(db(rms(got) / want), 0.0, 0.5);
        for (const auto& t : kTones) {
            const double a = amplitudeAt(expected[c], t[0]);
            EXPECT_NEAR(db(amplitudeAt(got, t[0]) / a), 0.0, 0.5) << t[0] << " Hz";
        }
        // Nothing but the tones: no clicks, no dropped blocks, no other channel mixed in.
        EXPECT_LT(offToneDb(expected[c]), -60.0) << "offline";
        EXPECT_LT(offToneDb(got), -60.0) << "recorded";
    }

    // The program it kept is the chain it played, in a 0644 file.
    const std::vector<unsigned char> kept = vlxtest::readBytes(dir.file("live_preset.dat"));
    ASSERT_FALSE(kept.empty());
    struct stat st;
    ASSERT_EQ(stat(dir.file("live_preset.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(kept, chunk);

    // Run 2: the restart restores that chain and keeps it again unchanged.
    jack_client_close(player.client);
    player.client = nullptr;
    {
        Program program;
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(watcher.waitForProgramPort("out_3", std::chrono::seconds(30))) << logHints();
        EXPECT_EQ(program.stop(), 0);
    }
    EXPECT_EQ(vlxtest::readBytes(dir.file("live_preset.dat")), kept);

    // Run 3: hostile preferences start with held values, say so, and open no stream.
    writePrefs(99, 1000000, 7);
    {
        Program program;
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(waitForLog("Audio subsystem prepared.", std::chrono::seconds(30)));
        EXPECT_TRUE(waitForLog("No channels selected!", std::chrono::seconds(10)));
        EXPECT_TRUE(watcher.programPort("out_0").empty());
        EXPECT_EQ(program.stop(), 0);
    }
    const std::string log = sessionLog();
    EXPECT_NE(log.find("&quot;audio buffer multiplier&quot; holds 1000000; clamped to 20"), std::string::npos);
    EXPECT_NE(log.find("&quot;audio device channels&quot; holds 7; clamped to 2"), std::string::npos);
    EXPECT_NE(log.find("&quot;audio tech&quot; holds 99"), std::string::npos);
    EXPECT_EQ(vlxtest::readBytes(dir.file("live_preset.dat")), kept);
}

// "Done" stands right of the centre of the device dialog's bottom row. Raised
// first: with no window manager a closed box can leave the main window above it.
void pressDone(const std::string& dialog) {
    vlxtest::run("xdotool windowraise " + dialog + " && eval $(xdotool getwindowgeometry --shell " + dialog +
                 ") && xdotool mousemove --window " + dialog + " $((WIDTH * 3 / 4)) $((HEIGHT - 22)) click 1 2>/dev/null");
}

// File > Audio devices, the menu's first item.
void chooseAudioDevices() {
    pressKeys(visibleWindow("^Ostrel Electronics Vorlance"), "alt+f Return");
}

// Whether the file holds the text (from the offset on) within the limit.
bool waitForText(const std::string& file, const std::string& text, std::chrono::seconds limit, size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (vlxtest::readText(file).find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool waitForCount(const std::string& file, const std::string& text, size_t count, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (countOf(vlxtest::readText(file), text) < count) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Without a sound card and without a JACK server the program says how to get
// one, at once, instead of waiting on a device: on the terminal and in a message
// box of its own, also when the main window has the focus, as on a desktop.
TEST_F(LiveProgram, WithoutAnyDeviceSaysHowToStartOne) {
    if (vlxtest::readText("/proc/asound/cards").find("]: ") != std::string::npos)
        GTEST_SKIP() << "this machine has a sound card";
    ASSERT_EQ(vlxtest::run("command -v xdotool >/dev/null"), 0) << "xdotool is not installed";
    const std::string errors = dir.file("stderr.txt");
    Program program;
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(program.start("vlx-no-server-" + std::to_string(getpid()), errors));
    // The main window shows 2 s after the start, the audio start comes at 2.5 s.
    const std::string frame = waitForWindow("^Ostrel Electronics Vorlance", 30s);
    ASSERT_FALSE(frame.empty()) << "no main window";
    vlxtest::run("xdotool windowfocus " + frame + " 2>/dev/null");
    bool said = false;
    while (!said && std::chrono::steady_clock::now() - began < 30s) {
        said = vlxtest::readText(errors).find("Start a JACK server (for example: jackd -d dummy") != std::string::npos;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(said) << vlxtest::readText(errors);
    // The hint comes with the start sequence, 2.5 s after the start, not after a time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 15s);
    // The box is titled with the product name.
    EXPECT_FALSE(waitForWindow("^Vorlance$", 10s).empty()) << "no message box";
    const std::string text = vlxtest::readText(errors);
    EXPECT_EQ(text.find("CRITICAL"), std::string::npos) << text;
    EXPECT_EQ(text.find("failed to create"), std::string::npos) << text;
    kill(program.pid, SIGKILL);  // a message box waits for its OK
}

// As the hint says: a JACK server started after the program is offered by
// File > Audio devices, at the server's rate, and the first Done opens the stream.
TEST_F(LiveProgram, ServerStartedAfterTheProgramIsOfferedByAudioDevices) {
    if (vlxtest::readText("/proc/asound/cards").find("]: ") != std::string::npos)
        GTEST_SKIP() << "this machine has a sound card";
    ASSERT_EQ(vlxtest::run("command -v xdotool >/dev/null"), 0) << "xdotool is not installed";
    vlxtest::NamedJackServer later("vlx-later-" + std::to_string(getpid()));
    Program program;
    const std::string errors = dir.file("stderr.txt");
    ASSERT_TRUE(program.start(later.name(), errors, dir.file("stdout.txt")));
    const std::string box = waitForWindow("^Vorlance$", 30s);
    ASSERT_FALSE(box.empty()) << "no message box";
    pressKeys(box, "Return");
    // The first start's dialog, with nothing to offer: Done as it is.
    std::string dialog = waitForWindow("^Audio devices$", 10s);
    ASSERT_FALSE(dialog.empty()) << "no device dialog";
    pressDone(dialog);
    const auto refused = std::chrono::steady_clock::now() + 10s;
    while (vlxtest::readText(errors).find("Audio: no devices selected") == std::string::npos &&
           std::chrono::steady_clock::now() < refused)
        std::this_thread::sleep_for(100ms);
    ASSERT_NE(vlxtest::readText(errors).find("Audio: no devices selected"), std::string::npos);

    ASSERT_TRUE(later.start()) << "no JACK server could be started";
    ASSERT_FALSE(visibleWindow("^Ostrel Electronics Vorlance").empty());
    chooseAudioDevices();
    dialog = waitForWindow("^Audio devices$", 10s);
    ASSERT_FALSE(dialog.empty()) << "File > Audio devices opened no dialog";
    pressDone(dialog);
    const auto end = std::chrono::steady_clock::now() + 15s;
    std::string printed;
    while ((printed = vlxtest::readText(dir.file("stdout.txt"))).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(printed, "Audio: system, 48000 Hz, 256 frames, 2 in / 2 out\n") << vlxtest::readText(errors);
    EXPECT_EQ(program.stop(), 0);
}

// What a row of the table below does to the program, in order.
enum class Step {
    Play,           // started with preferences for its server: it plays
    FirstStart,     // started without preferences: the first start's dialog opens
    OpenDevices,    // File > Audio devices
    StopServer,     // the server stops: the program says so once, on stderr and in a box
    StopUnheard,    // the server stops, and its notice never reaches the program
    AnswerBox,      // OK in the box
    StartServer,    // the server starts again, as before
    StartServerAt44k,  // ... at 44100 Hz with 1024-frame periods
    Done,           // Done in the device dialog
    ServerGoneSaid, // the dialog is back, saying that the server stopped
    NoDeviceSaid,   // a box says how to start a server
    Plays,          // it plays on the server, at the server's rate, and keeps the devices it opened
    Term,           // SIGTERM, SIGINT, a closed terminal: it ends within 5 s,
    Interrupt,      //   the chain and the preferences written again
    HangUp,
    Freeze,         // the server stops answering (SIGSTOP), as a hung driver does
    GoOn,           // ... and goes on (SIGCONT)
    AskDevices,     // File > Audio devices, whatever comes of it
    SilentSaid,     // a box says that the server does not answer, and no device dialog opens
    Restart,        // started again with what the last run kept: it plays without asking
    MissingImpulse, // the chain names an impulse file that is gone: a box says so as it starts
    PoisonedHeap,   // started with freed memory filled in (and no per-thread cache of it), so
                    //   that a write into a freed block, even in a library, crashes it
    EndFrozen,      // the frozen server ends (it goes on a moment, then SIGTERM): it runs on
    SilentInDialog, // the device dialog is back, saying once that the server does not answer
    KeptOnAlsa,     // started with a choice kept on ALSA, whose device this machine lacks:
                    //   it runs without audio beside PortAudio's idle JACK client
    StopAside,      // the server stops: nothing is said, on stderr or on screen
};

// The JACK server goes away under the running program: it says so once, in a
// box, ends on a polite kill or a hang-up with the chain and the preferences
// kept, whatever dialog is open, and plays on the server that comes back.
TEST_F(LiveProgram, OutlivesItsAudioServer) {
    if (vlxtest::readText("/proc/asound/cards").find("]: ") != std::string::npos)
        GTEST_SKIP() << "this machine has a sound card";
    ASSERT_EQ(vlxtest::run("command -v xdotool >/dev/null"), 0) << "xdotool is not installed";
    using S = Step;
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"stops while the program plays", {S::Play, S::StopServer, S::Term}},
        {"stops and starts again", {S::Play, S::StopServer, S::StartServer, S::AnswerBox, S::OpenDevices, S::Done, S::Plays}},
        {"restarts while the first-start dialog is open",
         {S::FirstStart, S::StopServer, S::StartServer, S::AnswerBox, S::Done, S::Plays}},
        {"SIGINT with the first-start dialog open after a loss", {S::FirstStart, S::StopServer, S::Interrupt}},
        {"SIGTERM with File > Audio devices open after a loss",
         {S::Play, S::OpenDevices, S::StopServer, S::AnswerBox, S::Term}},
        {"Done in the returned dialog once the server is back",
         {S::Play, S::OpenDevices, S::StopServer, S::AnswerBox, S::Done, S::ServerGoneSaid, S::StartServer, S::Done,
          S::Plays}},
        {"Done in the dialog opened with no server",
         {S::Play, S::StopServer, S::AnswerBox, S::OpenDevices, S::Done, S::NoDeviceSaid, S::AnswerBox, S::StartServer,
          S::OpenDevices, S::Done, S::Plays}},
        {"a server back at 44100 Hz",
         {S::Play, S::StopServer, S::AnswerBox, S::StartServerAt44k, S::OpenDevices, S::Done, S::Plays}},
        {"a server gone while the stream opens",
         {S::Play, S::OpenDevices, S::StopUnheard, S::Done, S::ServerGoneSaid, S::AnswerBox, S::StartServer, S::Done,
          S::Plays}},
        {"a hang-up", {S::Play, S::HangUp}},
        {"a server frozen while the program plays, then SIGTERM", {S::Play, S::Freeze, S::Term}},
        {"File > Audio devices while the server is frozen",
         {S::Play, S::Freeze, S::AskDevices, S::SilentSaid, S::AnswerBox, S::GoOn, S::OpenDevices, S::Done, S::Plays}},
        {"a start on a frozen server, then SIGTERM", {S::Freeze, S::SilentSaid, S::Term}},
        {"a start on a frozen server that goes on",
         {S::Freeze, S::SilentSaid, S::AnswerBox, S::GoOn, S::OpenDevices, S::Done, S::Plays}},
        {"a device dialog in an outage keeps the choice for the next start",
         {S::Play, S::StopServer, S::AnswerBox, S::OpenDevices, S::Done, S::NoDeviceSaid, S::AnswerBox, S::Term,
          S::StartServer, S::Restart}},
        {"a box from the chain under the first-start dialog, then SIGTERM",
         {S::MissingImpulse, S::FirstStart, S::Term}},
        {"a server frozen, then ended as its box advises, and started again",
         {S::PoisonedHeap, S::Play, S::Freeze, S::AskDevices, S::SilentSaid, S::AnswerBox, S::EndFrozen,
          S::StartServer, S::OpenDevices, S::Done, S::Plays, S::Term}},
        {"a freeze caught by Done", {S::Play, S::OpenDevices, S::Freeze, S::Done, S::SilentInDialog, S::Term}},
        {"a JACK server frozen under a choice kept on ALSA", {S::KeptOnAlsa, S::Freeze, S::OpenDevices, S::Term}},
        {"a JACK server stopped under a choice kept on ALSA", {S::KeptOnAlsa, S::StopAside, S::Term}},
    };
    const std::vector<unsigned char> plain = chainChunk(), missingImpulse = missingImpulseChunk();
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(missingImpulse.empty());
    ASSERT_TRUE(vlxtest::writeText(dir.file("options.ini"), "[options]\nlog=true\n"));
    const std::string silent = "Audio: The audio server does not answer. Start it again, then choose File > Audio devices.";
    const std::string errors = dir.file("stderr.txt"), output = dir.file("stdout.txt");
    const std::string prefsFile = dir.file("preferences.dat"), kept = dir.file("live_preset.dat");
    const std::string gone = "Audio: The audio server stopped. Start it again, then choose File > Audio devices.";
    int n = 0;
    // A row's failed assertion ends that row only.
    auto runRow = [&](const std::vector<Step>& steps) {
        auto has = [&steps](Step step) { return std::find(steps.begin(), steps.end(), step) != steps.end(); };
        const std::vector<unsigned char>& chunk = has(S::MissingImpulse) ? missingImpulse : plain;
        vlxtest::NamedJackServer server("vlx-lost-" + std::to_string(getpid()) + "-" + std::to_string(n++));
        ASSERT_TRUE(server.start()) << "no JACK server could be started";
        int rate = 48000;
        auto playsOnServer = [&server] {
            return vlxtest::run("JACK_DEFAULT_SERVER='" + server.name() +
                                "' timeout 10 jack_lsp 2>/dev/null | grep -q '^Vorlance_Live'") == 0;
        };
        auto waitPlaying = [&](std::chrono::seconds limit) {
            const auto end = std::chrono::steady_clock::now() + limit;
            while (!playsOnServer())
                if (std::chrono::steady_clock::now() >= end) return false;
                else std::this_thread::sleep_for(200ms);
            return true;
        };
        // The program's device, as it lists that server.
        {
            vlxtest::DefaultServerName named(server.name());
            findDevice();
        }
        for (const std::string& file : {prefsFile, errors, output}) std::filesystem::remove(file);
        const int tech = has(S::KeptOnAlsa) ? paALSA : paJACK;
        if (!has(S::FirstStart)) writePrefs(tech, 4, 2);
        if (has(S::KeptOnAlsa)) {
            qwxPref prefs;
            prefs.associateWithFile(wxString(prefsFile));
            ASSERT_TRUE(prefs.loadFromFile());
            prefs.setInt("audio device in", -1);
            prefs.setInt("audio device out", -1);
            ASSERT_TRUE(prefs.saveToFile());
        }
        ASSERT_TRUE(vlxtest::writeBytes(kept, chunk));

        Program program;
        program.onTerminal = steps.back() == S::HangUp;
        if (has(S::StopUnheard)) {
            program.extraEnv.push_back(std::string("LD_PRELOAD=") + VLX_UNHEARD_JACK);
            // An instrumented program takes the library before the sanitizer's runtime.
            const char* asan = getenv("ASAN_OPTIONS");
            program.extraEnv.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
        }
        if (has(S::PoisonedHeap)) {
            program.extraEnv.push_back("MALLOC_PERTURB_=165");
            program.extraEnv.push_back("GLIBC_TUNABLES=glibc.malloc.tcache_count=0");
        }
        const bool captured = !program.onTerminal;
        ASSERT_TRUE(program.start(server.name(), captured ? errors : "", captured ? output : ""));
        size_t losses = 0, doneAt = 0;
        std::string box;
        for (const Step step : steps) {
            switch (step) {
                case S::Play:
                    ASSERT_TRUE(waitPlaying(30s)) << vlxtest::readText(errors);
                    // Its ports come when the stream opens; it plays once it has started.
                    if (captured) {
                        ASSERT_TRUE(waitForText(output, "Audio: system,", 10s)) << vlxtest::readText(errors);
                    }
                    break;
                case S::FirstStart:
                    ASSERT_FALSE(waitForWindow("^Audio devices$", 30s).empty()) << "no first-start dialog";
                    break;
                case S::OpenDevices:
                case S::AskDevices: {
                    ASSERT_TRUE(visibleWindow("^Audio devices$").empty());
                    // The splash stays up to 6 s and keeps itself on top, keys and all.
                    const auto splash = std::chrono::steady_clock::now() + 15s;
                    while (!visibleWindow("^Splash$").empty() && std::chrono::steady_clock::now() < splash)
                        std::this_thread::sleep_for(100ms);
                    doneAt = vlxtest::readText(errors).size();
                    chooseAudioDevices();
                    if (step == S::OpenDevices) {
                        ASSERT_FALSE(waitForWindow("^Audio devices$", 10s).empty()) << "File > Audio devices opened no dialog";
                    }
                    break;
                }
                case S::Freeze:
                    server.freeze();
                    break;
                case S::GoOn:
                    server.goOn();
                    break;
                case S::SilentSaid: {
                    // Within the patience and a moment, also when the window waited on the server.
                    ASSERT_TRUE(waitForText(errors, silent, 20s, doneAt)) << vlxtest::readText(errors);
                    EXPECT_FALSE(waitForWindow("^Vorlance$", 10s).empty()) << "nothing said on screen";
                    EXPECT_TRUE(visibleWindow("^Audio devices$").empty()) << "a device dialog on a silent server";
                    break;
                }
                case S::Restart: {
                    ASSERT_TRUE(program.start(server.name(), errors, output));
                    EXPECT_TRUE(waitPlaying(30s)) << vlxtest::readText(errors) << logHints();
                    EXPECT_TRUE(waitForText(output, "Audio: system, 48000 Hz,", 10s)) << vlxtest::readText(output);
                    EXPECT_TRUE(visibleWindow("^Audio devices$").empty()) << "it asked for the devices again";
                    break;
                }
                case S::MissingImpulse:
                    ASSERT_FALSE(waitForWindow("^Vorlance$", 30s).empty()) << "no box about the impulse file";
                    break;
                case S::PoisonedHeap:
                    break;
                case S::KeptOnAlsa:
                    ASSERT_TRUE(waitForText(errors, "Audio: no devices selected", 30s)) << vlxtest::readText(errors);
                    break;
                case S::StopAside:
                    server.stop();
                    std::this_thread::sleep_for(3s);
                    EXPECT_EQ(vlxtest::readText(errors).find("Audio: the audio server stopped"), std::string::npos)
                        << vlxtest::readText(errors);
                    EXPECT_TRUE(visibleWindow("^Vorlance$").empty()) << "a box on a server the choice is not on";
                    break;
                case S::EndFrozen:
                    server.stop();
                    std::this_thread::sleep_for(3s);
                    ASSERT_EQ(waitpid(program.pid, nullptr, WNOHANG), 0) << "the program ended with its server";
                    break;
                case S::SilentInDialog: {
                    ASSERT_TRUE(waitForText(errors, silent, 20s, doneAt)) << vlxtest::readText(errors);
                    ASSERT_FALSE(waitForWindow("^Audio devices$", 10s).empty()) << "the dialog did not come back";
                    // Nothing else comes to say it again.
                    std::this_thread::sleep_for(2s);
                    EXPECT_TRUE(visibleWindow("^Vorlance$").empty()) << "a box says it again";
                    EXPECT_EQ(countOf(vlxtest::readText(errors).substr(doneAt), "Audio: "), 1u)
                        << vlxtest::readText(errors).substr(doneAt);
                    break;
                }
                case S::StopServer:
                    server.stop();
                    ++losses;
                    ASSERT_TRUE(waitForCount(errors, "Audio: the audio server stopped", losses, 15s))
                        << vlxtest::readText(errors);
                    box = waitForWindow("^Vorlance$", 10s);
                    EXPECT_FALSE(box.empty()) << "no message box";
                    break;
                case S::StopUnheard:
                    server.stop();
                    std::this_thread::sleep_for(1s);
                    EXPECT_TRUE(visibleWindow("^Vorlance$").empty()) << "the notice came after all";
                    break;
                case S::AnswerBox: {
                    box = waitForWindow("^Vorlance$", 10s);
                    ASSERT_FALSE(box.empty()) << "no message box";
                    pressKeys(box, "Return");
                    const auto closing = std::chrono::steady_clock::now() + 10s;
                    while (!visibleWindow("^Vorlance$").empty() && std::chrono::steady_clock::now() < closing)
                        std::this_thread::sleep_for(100ms);
                    ASSERT_TRUE(visibleWindow("^Vorlance$").empty()) << "the box stays";
                    break;
                }
                case S::StartServer:
                case S::StartServerAt44k:
                    rate = step == S::StartServer ? 48000 : 44100;
                    ASSERT_TRUE(step == S::StartServer ? server.start() : server.start(44100, 1024))
                        << "no JACK server could be started again";
                    break;
                case S::Done: {
                    const std::string dialog = waitForWindow("^Audio devices$", 10s);
                    ASSERT_FALSE(dialog.empty()) << "no device dialog";
                    doneAt = vlxtest::readText(errors).size();
                    pressDone(dialog);
                    break;
                }
                case S::ServerGoneSaid:
                    ASSERT_TRUE(waitForText(errors, gone, 10s, doneAt)) << vlxtest::readText(errors);
                    ASSERT_FALSE(waitForWindow("^Audio devices$", 10s).empty()) << "the dialog did not come back";
                    break;
                case S::NoDeviceSaid:
                    ASSERT_TRUE(waitForText(errors, "Audio: No audio device was found. Start a JACK server", 10s, doneAt))
                        << vlxtest::readText(errors);
                    EXPECT_FALSE(waitForWindow("^Vorlance$", 10s).empty()) << "nothing said on screen";
                    EXPECT_TRUE(visibleWindow("^Audio devices$").empty());
                    break;
                case S::Plays: {
                    EXPECT_TRUE(waitPlaying(15s)) << vlxtest::readText(errors) << logHints();
                    // The first Done plays, at the rate the server runs at now.
                    const std::string says = "Audio: system, " + std::to_string(rate) + " Hz,";
                    EXPECT_TRUE(waitForText(output, says, 10s)) << vlxtest::readText(output);
                    EXPECT_EQ(vlxtest::readText(errors).find("Invalid sample rate"), std::string::npos)
                        << vlxtest::readText(errors);
                    // The devices it opened are the ones kept for the next start.
                    qwxPref prefs;
                    prefs.associateWithFile(wxString(prefsFile));
                    ASSERT_TRUE(prefs.loadFromFile());
                    EXPECT_EQ(qwxDeviceIndex(prefs.getInt("audio device in", -1)), system);
                    EXPECT_EQ(qwxDeviceIndex(prefs.getInt("audio device out", -1)), system);
                    EXPECT_EQ(prefs.getInt("audio samplerate", 0), rate);
                    break;
                }
                case S::Term:
                case S::Interrupt:
                case S::HangUp: {
                    // What a normal end writes, written again.
                    std::filesystem::remove(kept);
                    std::filesystem::remove(prefsFile);
                    const auto asked = std::chrono::steady_clock::now();
                    const int status = step == S::HangUp      ? program.hangUp(10s)
                                       : step == S::Interrupt ? program.stop(10s, SIGINT)
                                                              : program.stop(10s);
                    EXPECT_EQ(status, 0);
                    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
                    EXPECT_EQ(vlxtest::readBytes(kept), chunk);
                    qwxPref prefs;
                    prefs.associateWithFile(wxString(prefsFile));
                    ASSERT_TRUE(prefs.loadFromFile());
                    EXPECT_EQ(prefs.getInt("audio tech", -1), tech);
                    // Nothing to ask at the next start on that server.
                    if (step == S::HangUp) {
                        EXPECT_EQ(prefs.getString("audio configuration md5", wxString()), md5);
                    }
                    EXPECT_EQ(countOf(vlxtest::readText(errors), "the audio server stopped"), losses)
                        << vlxtest::readText(errors);
                    break;
                }
            }
        }
        EXPECT_EQ(vlxtest::readText(errors).find("Insufficient memory"), std::string::npos) << vlxtest::readText(errors);
        if (program.pid > 0) {
            EXPECT_EQ(waitpid(program.pid, nullptr, WNOHANG), 0) << "the program ended by itself";
            EXPECT_EQ(program.stop(), 0);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runRow(c.steps);
    }
}

}  // namespace

namespace {

// A polite kill while the first start's device dialog is open: the dialog ends,
// then the window closes; the program exits normally.
TEST_F(LiveProgram, PoliteKillWhileTheDeviceDialogIsOpenExitsCleanly) {
    // No preferences: the start timer (2.5 s) opens the dialog and waits in it.
    Program program;
    ASSERT_TRUE(program.start());
    std::this_thread::sleep_for(6s);
    EXPECT_EQ(program.stop(), 0);
}

}  // namespace

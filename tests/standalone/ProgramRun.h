// The standalone program as the tests start it, and its windows as a user finds
// them on the display (xdotool): a program started with its own environment,
// stopped politely and waited for; the preferences that let it play at once;
// a display of its own with a window manager.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <pa_jack.h>
#include <portaudio.h>

#include "Vorlance_Live_All/liveAudio.h"
#include "qwxPref/qwxPref.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace vlxtest {

using namespace std::chrono_literals;

class Program {
public:
    // jackServer: another server name for the program alone; errors and output:
    // files for its stderr and stdout.
    bool start(const std::string& jackServer = "", const std::string& errors = "", const std::string& output = "") {
        std::vector<std::string> given = extraEnv;
        if (!jackServer.empty()) given.push_back("JACK_DEFAULT_SERVER=" + jackServer);
        // What is given replaces the test's own variable of that name.
        auto isGiven = [&given](const std::string& entry) {
            for (const std::string& g : given)
                if (entry.compare(0, g.find('=') + 1, g, 0, g.find('=') + 1) == 0) return true;
            return false;
        };
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!isGiven(*e)) env.push_back(*e);
        env.insert(env.end(), given.begin(), given.end());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (onTerminal) {
            // A session of its own on a terminal of ours, which becomes its
            // controlling terminal: closing our side hangs it up.
            // Ours alone: a copy in the program would keep the terminal from hanging up.
            terminal = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return false;
            const std::string side = ptsname(terminal);
            for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, side.c_str(), O_RDWR, 0);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        }
        if (!errors.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!output.empty())
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const char* argv[] = {VLX_LIVE_PROGRAM, nullptr};
        const bool ok =
            posix_spawn(&pid, VLX_LIVE_PROGRAM, &actions, &attributes, const_cast<char**>(argv), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        return ok;
    }
    // Its exit status once it has ended within the limit; -2 (after SIGKILL) when not.
    int wait(std::chrono::seconds limit) {
        if (pid <= 0) return -1;
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            // What the program writes to its terminal, read so that it never waits on a full one.
            char drain[4096];
            while (terminal >= 0 && read(terminal, drain, sizeof drain) > 0) {
            }
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(50ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = -1;
        return -2;  // it did not close
    }
    // Asks the program to close as a user would and waits for its exit status.
    int stop(std::chrono::seconds limit = std::chrono::seconds(30), int signal = SIGTERM) {
        if (pid <= 0) return -1;
        kill(pid, signal);
        return wait(limit);
    }
    // Closes its terminal, as a user closes the window of one.
    int hangUp(std::chrono::seconds limit) {
        if (terminal >= 0) close(terminal);
        terminal = -1;
        return wait(limit);
    }
    ~Program() {
        stop(std::chrono::seconds(5));
        if (terminal >= 0) close(terminal);
    }

    pid_t pid = -1;
    std::vector<std::string> extraEnv;  // NAME=value, in place of the test's own
    bool onTerminal = false;
    int terminal = -1;
};

// The first line xdotool answers to these arguments, without its line end; "" when none.
inline std::string xdotoolLine(const std::string& arguments) {
    FILE* pipe = popen(("xdotool " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return "";
    char line[64] = {0};
    if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
    pclose(pipe);
    std::string id(line);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

// The first visible window that xdotool's search with these terms finds; "" when none.
inline std::string firstVisibleWindow(const std::string& terms) { return xdotoolLine("search --onlyvisible " + terms); }

// The first visible window whose title matches; "" when none.
inline std::string visibleWindow(const std::string& titleRegex) {
    return firstVisibleWindow("--name '" + titleRegex + "'");
}

inline std::string waitForWindow(const std::string& titleRegex, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string id;
    while ((id = visibleWindow(titleRegex)).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    return id;
}

inline void pressKeys(const std::string& window, const std::string& keys) {
    vlxtest::run("xdotool windowfocus --sync " + window + " key " + keys + " 2>/dev/null");
}

// The JACK server's "system" device with four inputs (-1 when there is none) and
// the device fingerprint, as the program will find them. Call it after the
// server is up and before the program starts.
struct JackSystemDevice {
    int index = -1;
    wxString md5;
};

inline JackSystemDevice findJackSystemDevice() {
    JackSystemDevice device;
    qwxSilenceAlsaErrors();
    PaJack_SetClientName("vlx_test_probe");
    if (Pa_Initialize() != paNoError) return device;
    const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(paJACK);
    for (int i = 0; api >= 0 && i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info->hostApi == api && std::string(info->name) == "system" && info->maxInputChannels == 4)
            device.index = i;
    }
    device.md5 = qwxAudioConfigurationMd5();
    Pa_Terminate();
    return device;
}

// Preferences with which the program opens that device at 48 kHz as it starts,
// without the first-start dialog: channels 3 and 4 of the four in and out.
inline bool writeDevicePrefs(const std::string& file, const JackSystemDevice& device, int type = paJACK,
                             int multiplier = 4, int channels = 2) {
    qwxPref prefs;
    prefs.associateWithFile(wxString(file));
    prefs.setInt("audio tech", type);
    prefs.setInt("audio device in", qwxDeviceCode(device.index, 6));
    prefs.setInt("audio device out", qwxDeviceCode(device.index, 6));
    prefs.setInt("audio samplerate", 48000);
    prefs.setInt("audio buffer multiplier", multiplier);
    prefs.setInt("audio device channels", channels);
    prefs.setString("audio configuration md5", device.md5);
    return prefs.saveToFile();
}

// A display of its own with a window manager (Xvfb and openbox): where a window
// lands, how large it is and whether it takes presses is the manager's say, and
// the run's shared display has none. While it lives DISPLAY names it, for the
// programs started and the window lookups above; ready() says whether both run.
class ManagedDisplay {
public:
    ManagedDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        // Xvfb picks a free display and writes its number into the pipe.
        const std::string fd = std::to_string(fds[1]);
        const char* server[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                "1280x1024x24", "-nolisten",  "tcp",      nullptr};
        m_server = spawnQuietly(server, fds[0]);
        close(fds[1]);
        std::string number;
        pollfd wait = {fds[0], POLLIN, 0};
        char c = 0;
        while (m_server > 0 && poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        m_name = ":" + number;
        const char* old = std::getenv("DISPLAY");
        m_hadDisplay = old != nullptr;
        if (old) m_oldDisplay = old;
        setenv("DISPLAY", m_name.c_str(), 1);
        const char* manager[] = {"openbox", nullptr};
        m_manager = spawnQuietly(manager, -1);
        // The manager has taken the screen once it answers what it alone keeps.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_manager > 0 && std::chrono::steady_clock::now() < end) {
            if (vlxtest::run("xdotool get_desktop >/dev/null 2>&1") == 0) {
                m_ready = true;
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    ~ManagedDisplay() {
        if (!m_name.empty()) {
            if (m_hadDisplay) setenv("DISPLAY", m_oldDisplay.c_str(), 1);
            else unsetenv("DISPLAY");
        }
        stop(m_manager);
        stop(m_server);
    }
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    bool ready() const { return m_ready; }
    const std::string& name() const { return m_name; }

private:
    // Started with its output to /dev/null, without the descriptor it is not to hold.
    static pid_t spawnQuietly(const char* const argv[], int closeInChild) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (closeInChild >= 0) posix_spawn_file_actions_addclose(&actions, closeInChild);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    static void stop(pid_t pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(50ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    pid_t m_server = -1;
    pid_t m_manager = -1;
    std::string m_name;
    std::string m_oldDisplay;
    bool m_hadDisplay = false;
    bool m_ready = false;
};

}  // namespace vlxtest

// The standalone program as the tests start it, and its windows as a user finds
// them on the display (xdotool): a program started with its own environment,
// stopped politely and waited for.
#pragma once

#include <fcntl.h>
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

// The first visible window whose title matches, as xdotool finds it; "" when none.
inline std::string visibleWindow(const std::string& titleRegex) {
    FILE* pipe = popen(("xdotool search --onlyvisible --name '" + titleRegex + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return "";
    char line[64] = {0};
    if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
    pclose(pipe);
    std::string id(line);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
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

}  // namespace vlxtest

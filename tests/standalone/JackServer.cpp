/*
 * Gives tests a JACK server to connect to: ensureJackServer settles on one for the whole process,
 * while NamedJackServer runs extra ones that a test can freeze and resume. Servers are started and
 * stopped through a script and known by their pid, an empty pid meaning none. Whether a server
 * answers is asked of a separate process with a time limit, so that a hanging server does not hold
 * up the test. JACK_DEFAULT_SERVER is the shared state: it decides which server answers() asks.
 */
#include "JackServer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vlxtest {
namespace {

// Asked of a separate, time-limited jack_wait: closing a probe client in this
// process now and then deadlocks inside libjack.
bool answers() {
    const char* server = getenv("JACK_DEFAULT_SERVER");
    const std::string command = std::string("JACK_NO_START_SERVER=1 timeout -k 2 10 jack_wait -c -s '") +
                                (server ? server : "default") + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char line[64] = {0};
    if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
    pclose(pipe);
    return std::string(line).rfind("running", 0) == 0;
}

void quiet(const char*) {}

// The pid of a dummy server of that name once clients can connect, else "".
std::string startDummy(const std::string& name, int rate = 48000, int period = 256) {
    const std::string command = std::string(VLX_SOURCE_DIR "/scripts/jack-dummy.sh start ") + name + " " +
                                std::to_string(rate) + " " + std::to_string(period);
    FILE* pipe = popen(command.c_str(), "r");
    char line[64] = {0};
    if (pipe) {
        if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
        pclose(pipe);
    }
    // A line that does not start with a positive number reads as 0 or less and gives the empty
    // string; the conversion back also drops the newline.
    return std::atoi(line) > 0 ? std::to_string(std::atoi(line)) : std::string();
}

void stopDummy(const std::string& pid) {
    if (!pid.empty()) std::system((std::string(VLX_SOURCE_DIR "/scripts/jack-dummy.sh stop ") + pid).c_str());
}

// As a static in ensureJackServer, this stops the server when the process exits normally.
struct OwnServer {
    std::string pid;
    ~OwnServer() { stopDummy(pid); }
};

}  // namespace

DefaultServerName::DefaultServerName(const std::string& name) {
    // m_had tells an unset variable from one set to an empty string, so the destructor can restore
    // either.
    if (const char* v = getenv("JACK_DEFAULT_SERVER")) m_old = v, m_had = true;
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
}

DefaultServerName::~DefaultServerName() {
    m_had ? setenv("JACK_DEFAULT_SERVER", m_old.c_str(), 1) : unsetenv("JACK_DEFAULT_SERVER");
}

bool NamedJackServer::start(int rate, int period) {
    if (m_pid.empty()) m_pid = startDummy(m_name, rate, period);
    return !m_pid.empty();
}

void NamedJackServer::stop() {
    stopDummy(m_pid);
    m_pid.clear();
}

void NamedJackServer::freeze() {
    if (!m_pid.empty()) kill(std::atoi(m_pid.c_str()), SIGSTOP);
}

void NamedJackServer::goOn() {
    if (!m_pid.empty()) kill(std::atoi(m_pid.c_str()), SIGCONT);
}

bool NamedJackServer::answersWithin(std::chrono::seconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    const std::string ask = "JACK_NO_START_SERVER=1 timeout -k 1 5 jack_lsp -s '" + m_name + "' >/dev/null 2>&1";
    while (std::system(ask.c_str()) != 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        usleep(100000);
    }
    return true;
}

ClientBeside::ClientBeside(const std::string& name) {
    char* const argv[] = {const_cast<char*>("jack_metro"), const_cast<char*>("-n"), const_cast<char*>(name.c_str()),
                          const_cast<char*>("-b"), const_cast<char*>("120"), nullptr};
    pid_t child = 0;
    // 0 marks a failed spawn, and the destructor then leaves it alone: kill with pid 0 would
    // signal the test's own process group.
    pid = posix_spawnp(&child, "jack_metro", nullptr, nullptr, argv, environ) == 0 ? int(child) : 0;
}

ClientBeside::~ClientBeside() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

NamedJackServer::~NamedJackServer() {
    stop();
}

bool ensureJackServer() {
    static OwnServer own;
    // -1 not asked yet, 0 no server, 1 server ready; the outcome is kept, failure included.
    static int known = -1;
    if (known >= 0) return known == 1;
    setenv("JACK_NO_START_SERVER", "1", 1);
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    if (getenv("JACK_DEFAULT_SERVER") && answers()) {
        known = 1;
        return true;
    }
    const std::string name = "vlxtest-" + std::to_string(getpid());
    own.pid = startDummy(name);
    // Has to precede answers(), which reads the name from this variable.
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    known = !own.pid.empty() && answers() ? 1 : 0;
    return known == 1;
}

}  // namespace vlxtest

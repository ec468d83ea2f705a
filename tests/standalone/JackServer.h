// A JACK server for the tests that need a real, clocked audio device. The one
// test.sh started (JACK_DEFAULT_SERVER) is used when it answers; otherwise this
// process starts a dummy server of its own and stops it at exit.
#pragma once

#include <chrono>
#include <string>

namespace vlxtest {

// True when a server answers; the server's name is then in JACK_DEFAULT_SERVER.
// Call before PortAudio is initialised.
bool ensureJackServer();

// Names the default JACK server (JACK_DEFAULT_SERVER) while the object lives.
class DefaultServerName {
public:
    explicit DefaultServerName(const std::string& name);
    ~DefaultServerName();
    DefaultServerName(const DefaultServerName&) = delete;
    DefaultServerName& operator=(const DefaultServerName&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

// A dummy server of its own name (48 kHz and 256 frames unless asked otherwise,
// as scripts/jack-dummy.sh starts it), started when asked and stopped with the
// object: a server that comes after a program has started, or goes away and
// comes back under it, maybe at another rate.
class NamedJackServer {
public:
    explicit NamedJackServer(const std::string& name) : m_name(name) {}
    ~NamedJackServer();
    NamedJackServer(const NamedJackServer&) = delete;
    NamedJackServer& operator=(const NamedJackServer&) = delete;
    bool start(int rate = 48000, int period = 256);
    // Stops it, as a user would, under the programs that use it (a frozen one
    // goes on first, so that it ends politely).
    void stop();
    // Freezes it (SIGSTOP), as a hung driver would: it stays, but answers nothing
    // until it goes on (SIGCONT).
    void freeze();
    void goOn();
    // Whether the server itself answers a client of another program (jack_lsp)
    // within the limit: a slow machine's server may take seconds after it goes on.
    bool answersWithin(std::chrono::seconds limit) const;
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::string m_pid;
};

// Another program's JACK client with a port, started beside us as a synthesiser
// would be (jack_metro under the given client name); stopped with the object.
class ClientBeside {
public:
    explicit ClientBeside(const std::string& name);
    ~ClientBeside();
    ClientBeside(const ClientBeside&) = delete;
    ClientBeside& operator=(const ClientBeside&) = delete;
    int pid = 0;
};

}  // namespace vlxtest

// A JACK server for the tests that need a real, clocked audio device. The one
// test.sh started (JACK_DEFAULT_SERVER) is used when it answers; otherwise this
// process starts a dummy server of its own and stops it at exit.
#pragma once

#include <string>

namespace vlxtest {

// True when a server answers; the server's name is then in JACK_DEFAULT_SERVER.
// Call before PortAudio is initialised.
bool ensureJackServer();

}  // namespace vlxtest

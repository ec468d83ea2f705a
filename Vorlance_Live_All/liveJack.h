// The audio library's JACK client when its server goes away or stops answering.
// PortAudio learns of a loss from JACK's shutdown notice, but then waits for a
// process callback that never comes when a stream is stopped, and asserts when
// it closes ports or the client; libjack itself waits without end on a server
// that is there but does not answer. This file stands between PortAudio and
// libjack: every call that waits on the server's answer runs on one thread of
// its own and is waited for a few seconds at most (a server that does not answer
// by then counts as lost); the notice is recorded and delivered again while
// PortAudio waits; the closing calls on a lost client are reported as done; and
// a lost client's callbacks are never run again (its outputs play silence), so
// the library can be started afresh while the old client's threads linger; and once PortAudio has freed a
// stream of a lost client, no notice reaches it for that client any more. A close
// waits for a notice already under way to its client, and none starts after it.
#pragma once

#include <functional>

#include <portaudio.h>

// How long a call waits on the server's answer before the server counts as lost.
constexpr int kQwxAudioServerPatienceMs = 3000;

// Pa_Initialize; the JACK client the library opens in it is the audio library's
// own, whose server the functions below tell of.
PaError qwxPaInitialize();

// Pa_Terminate: PortAudio's data goes with it, so from its start no notice reaches
// the audio library's clients, and one already under way is waited for.
PaError qwxPaTerminate();

// Whether the server of the audio library's JACK client has gone away or stopped
// answering; false again once the library has closed that client.
bool qwxAudioServerLost();

// Whether the audio server does not answer: a call to it has waited longer than
// the patience and not yet returned (calls that need the server fail at once
// meanwhile), or the audio library's client was lost that way.
bool qwxAudioServerSilent();

// Whether calls to the audio server return now (it answers, or it is gone):
// false at once while a call hangs; a server found silent before is asked
// again, for the patience at most.
bool qwxAudioServerResponds();

// The same as qwxAudioServerLost, but asks the server when no notice has come
// yet: a call that failed on a server that has just gone may come before JACK's
// notice. A server found gone counts as lost from then on, as if the notice had come.
bool qwxAudioServerGone();

// What a PortAudio call does to its stream. A close frees the stream, and so does
// an open that fails after listing it; PortAudio keeps a stream freed while its
// server is lost in its list of streams: from then on, JACK's notice must not
// reach PortAudio again (it walks that list).
enum class qwxStreamCall { Opens, Starts, Stops, Closes };

// A PortAudio call on a stream of the given technology. On JACK it waits on the
// server's process cycle (starting, stopping, opening or closing a stream): it
// returns within the patience and a few milliseconds also when the server is
// gone, goes during the call, or does not answer, instead of after PortAudio's
// ten minutes. A call of another technology is made as it is: however long it
// takes, it says nothing of the JACK server.
PaError qwxPaCallServer(int hostApiType, qwxStreamCall what, const std::function<PaError()>& call);

// The audio library's JACK client when its server goes away. PortAudio learns of
// the loss from JACK's shutdown notice, but then waits for a process callback
// that never comes when a stream is stopped, and asserts when it closes ports or
// the client. This file stands between PortAudio and libjack for those calls:
// it records the notice, delivers it again while a stop waits, and reports the
// closing calls on a lost client as done, so the library can be started afresh.
#pragma once

#include <portaudio.h>

// Pa_Initialize; the JACK client the library opens in it is the audio library's
// own, whose server the two functions below tell of.
PaError qwxPaInitialize();

// Whether the server of the audio library's JACK client has gone away; false
// again once the library has closed that client.
bool qwxAudioServerLost();

// The same, but asks the server when no notice has come yet: a call that failed
// on a server that has just gone may come before JACK's notice. A server found
// gone counts as lost from then on, as if the notice had come.
bool qwxAudioServerGone();

// Pa_StopStream that also returns, in a few milliseconds, when the server is gone
// or goes during the stop, instead of after PortAudio's ten minutes.
PaError qwxPaStopStreamEvenWithoutServer(PaStream* stream);

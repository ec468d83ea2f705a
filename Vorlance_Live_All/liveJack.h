// The audio library's JACK client when its server goes away. PortAudio learns of
// the loss from JACK's shutdown notice, but then waits for a process callback
// that never comes when a stream is stopped, and asserts when it closes ports or
// the client. This file stands between PortAudio and libjack for those calls:
// it records the notice, delivers it again while a stop waits, and reports the
// closing calls on the lost client as done, so the library can be started afresh.
#pragma once

#include <portaudio.h>

// Whether the server of the audio library's JACK client has gone away; false
// again once the library has closed that client.
bool qwxAudioServerLost();

// Pa_StopStream that also returns, in a few milliseconds, when the server is gone
// or goes during the stop, instead of after PortAudio's ten minutes.
PaError qwxPaStopStreamEvenWithoutServer(PaStream* stream);

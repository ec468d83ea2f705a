// The audio side of the standalone program: the device code and channel
// selector, the host interface names, the configuration fingerprint, the stream
// context and the block handed from PortAudio's callback to the engine.
#pragma once

#include <portaudio.h>

#include <string>
#include <vector>

#include <wx/string.h>

class qwxFormatWrapper;
class qwxPref;

// Host interface names by PortAudio type id; an empty text ends the table.
extern const char* const g_apitypes[];
// The name of a type id; "Unknown" for ids outside the table (preferences are outside input).
const char* qwxApiTypeName(int type);

// Writes the 0-based channels a selector chooses into channels[0..1] and
// returns their count; 0 for a null array or a negative selector.
int getChannelSelector(int selector, int* channels);

// Device code: PortAudio device index in the low 16 bits, selector in the high 16.
inline int qwxDeviceIndex(int code) { return code & 0xFFFF; }
inline int qwxDeviceSelector(int code) { return (code >> 16) & 0xFFFF; }
inline int qwxDeviceCode(int index, int selector) { return int((unsigned(selector) << 16) | unsigned(index & 0xFFFF)); }

// PortAudio's index of the host interface of a stored type id; paHostApiNotFound
// also for a number that is no PortAudio type id at all.
PaHostApiIndex qwxHostApiIndex(int type);

// Host interfaces whose device entries stand for single channels and pairs,
// with a stream of 64 x multiplier frames: Core Audio, and on Linux JACK, ALSA and OSS.
bool qwxSelectsChannels(int type);

// Linux: JACK while a server runs (PortAudio lists its interface), else ALSA.
// Elsewhere Core Audio. PortAudio must be initialised.
int qwxDefaultHostApiType();

// What a technology's default device runs at: its own rate, and the buffer
// multiplier nearest its lowest latency (under JACK the server's rate and period).
// False when the technology has no device. PortAudio must be initialised.
struct qwxDeviceDefaults {
    int sampleRate;
    int bufferMultiplier;
    wxString deviceName;
};
bool qwxReadDeviceDefaults(int hostApiType, qwxDeviceDefaults& defaults);
// The one rate a device takes, 0 when it takes several: a JACK device runs at
// its server's rate. PortAudio must be initialised.
int qwxFixedDeviceRate(int hostApiType, int deviceCode);

// A device as PortAudio lists it: its host interface type and its name (null when unnamed).
struct qwxListedDevice {
    int hostApiType;
    const char* name;
};
// Every device PortAudio lists, in index order. PortAudio must be initialised.
std::vector<qwxListedDevice> qwxListDevices();
// A chosen device as it can be found in another listing: its technology, its
// name, which of the devices of that name it is, and the code's channel selector.
struct qwxNamedDevice {
    bool known = false;
    int hostApiType = -1;
    std::string name;
    int nth = 0;
    int selector = 0;
};
qwxNamedDevice qwxNameDevice(const std::vector<qwxListedDevice>& devices, int deviceCode);
// The device's code in this listing; -1 when it is not listed (or was no device).
int qwxFindNamedDevice(const std::vector<qwxListedDevice>& devices, const qwxNamedDevice& device);
// Whether a device counts in the fingerprint: on Linux a JACK device only when it
// is the server's own ("system"), since other programs' JACK clients come and go.
bool qwxFingerprintedDevice(int hostApiType, const char* name);
// PortAudio's version text followed by the names of the fingerprinted devices,
// in index order, as MD5 in Base64.
wxString qwxAudioConfigurationMd5(const char* version, const std::vector<qwxListedDevice>& devices);
// The same over what PortAudio lists now.
wxString qwxAudioConfigurationMd5();

// ALSA prints to stderr on machines without a card or sequencer; this keeps it quiet.
void qwxSilenceAlsaErrors();
// Silences ALSA's error printing and names our JACK client; call before Pa_Initialize.
void qwxPrepareAudioLibrary();

// The audio preferences as the stream uses them, held to what is safe.
struct qwxAudioPrefs {
    int hostApiType;
    int deviceIn;
    int deviceOut;
    int sampleRate;
    int bufferMultiplier;  // 1..20
};
enum { QWX_MIN_BUFFER_MULTIPLIER = 1, QWX_MAX_BUFFER_MULTIPLIER = 20 };
// Reads the stream keys; a multiplier outside 1..20 is clamped and logged.
qwxAudioPrefs qwxReadAudioPrefs(qwxPref& prefs, int defaultHostApiType);
// "audio device channels", held to 1..2 with a log line when it was not.
int qwxReadDeviceChannels(qwxPref& prefs);
// Clamps v into [lo, hi]; logs a warning naming the key when it had to.
int qwxClampPref(const char* key, int v, int lo, int hi);

// What PortAudio passes to the callback; written only while no stream runs.
struct qwxStreamContext {
    qwxFormatWrapper* target = nullptr;
    int processChannels = -1;
    int streamInChannels = 0;
    int streamOutChannels = 0;
    int sampleRate = 44100;
    int deviceIn = -1;
    int deviceOut = -1;
    int bufferMultiplier = 4;
    PaStream* callbackStream = nullptr;
};

// One block: silence for every output channel the chain does not feed, and for
// all of them when the load (percent) is above 95; otherwise the engine runs.
void qwxProcessLiveBlock(const qwxStreamContext& c, const float* const* in, float* const* out,
                         unsigned long frames, float loadPercent);

int paCallback(const void* input, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo* timeInfo,
               PaStreamCallbackFlags statusFlags, void* userData);

// Stop and close a stream of the given technology (a PortAudio type id).
bool qwxPaStopStream(PaStream* stream, int hostApiType);
bool qwxPaCloseStream(PaStream** stream, int hostApiType);

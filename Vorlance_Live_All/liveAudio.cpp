/*
 * Turns stored preferences and device codes into what PortAudio needs, and moves each audio block
 * from PortAudio's callback to the engine. Device lookups go from a stored type id to PortAudio's
 * host interface index and then to its device list, so PortAudio must already be running for them,
 * while the preparation call comes before it starts. While a stream runs, the callback takes
 * everything from one stream context and writes either silence or the engine's output. Stopping
 * and closing go through qwxPaCallServer, which keeps a JACK server that does not answer from
 * holding up the caller for good.
 */
#include "Vorlance_Live_All/liveAudio.h"

#include <algorithm>
#include <cstring>

#include <alsa/asoundlib.h>
#ifdef __linux__
#include <pa_jack.h>
#endif

#include "Vorlance_Live_All/liveJack.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxMessage/qwxLog.h"
#include "qwxPref/qwxPref.h"
#include "qwxRSA/qwxRSA.h"

// The position is PortAudio's type id, so entries must not be reordered or removed: ALSA has to
// stay at 8 and JACK at 12.
const char* const g_apitypes[] = {"Unknown", "DirectSound", "MME",  "ASIO",  "SoundManager", "CoreAudio", "Unknown",
                                  "OSS",     "ALSA",        "AL",   "BeOS",  "WDMKS",        "JACK",      ""};

// The closing empty text is left out of the count: with 14 entries, ids 0 to 12 are looked up and
// 13 already answers "Unknown".
const char* qwxApiTypeName(int type) {
    const int count = int(sizeof g_apitypes / sizeof g_apitypes[0]) - 1;
    return type >= 0 && type < count ? g_apitypes[type] : "Unknown";
}

// Failure is a negative number here, whether from the range check or from PortAudio itself, so
// callers test for less than zero.
PaHostApiIndex qwxHostApiIndex(int type) {
    // Only a number within the enumeration may be converted to it.
    if (type < paInDevelopment || type > paAudioScienceHPI) return paHostApiNotFound;
    return Pa_HostApiTypeIdToHostApiIndex(PaHostApiTypeId(type));
}

// Selectors run in threes per channel pair: first channel, second channel, both. Selector 5 gives
// k = 1 and remainder 2, so channel 3 alone; selector 6 gives channels 2 and 3. Both 0 and 0xFFFF
// mean the first pair. The array needs room for two entries even when one is written.
int getChannelSelector(int selector, int* channels) {
    if (!channels || selector < 0) return 0;
    if (selector == 0 || selector == 0xFFFF) {
        channels[0] = 0;
        channels[1] = 1;
        return 2;
    }
    const int k = (selector - 1) / 3;
    switch (selector - 3 * k) {
        case 1: channels[0] = 2 * k; return 1;
        case 2: channels[0] = 2 * k + 1; return 1;
        default:
            channels[0] = 2 * k;
            channels[1] = 2 * k + 1;
            return 2;
    }
}

bool qwxSelectsChannels(int type) {
    return type == paCoreAudio || type == paJACK || type == paALSA || type == paOSS;
}

int qwxDefaultHostApiType() {
#ifdef __linux__
    return Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0 ? int(paJACK) : int(paALSA);
#else
    return int(paCoreAudio);
#endif
}

// The result is written only after the device and its rate have passed the checks, so a false
// return leaves the caller's values as they were.
bool qwxReadDeviceDefaults(int hostApiType, qwxDeviceDefaults& defaults) {
    const PaHostApiIndex api = qwxHostApiIndex(hostApiType);
    if (api < 0) return false;
    const PaHostApiInfo* host = Pa_GetHostApiInfo(api);
    if (!host) return false;
    // The technology's default output, else its first device that plays.
    PaDeviceIndex device = host->defaultOutputDevice;
    // Runs only when the technology names no default output, and ends at the first match because
    // device is then no longer negative.
    for (int i = 0; device < 0 && i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->hostApi == api && info->maxOutputChannels > 0) device = i;
    }
    const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
    // Written as a negated range so that a rate that is not a number fails too.
    if (!info || !(info->defaultSampleRate >= 1000.0 && info->defaultSampleRate <= 768000.0)) return false;
    defaults.sampleRate = int(info->defaultSampleRate + 0.5);
    // JACK reports one period as the input latency and two as the output latency.
    double latency = info->defaultLowOutputLatency;
    if (info->maxInputChannels > 0 && info->defaultLowInputLatency > 0)
        latency = latency > 0 ? std::min(latency, info->defaultLowInputLatency) : info->defaultLowInputLatency;
    // The stream's buffer is counted in units of 64 frames. A latency of 1024 frames gives
    // multiplier 16; with no latency reported, 256 frames give 4. Anything above 1280 frames is
    // held at 20.
    const double frames = latency > 0 ? latency * info->defaultSampleRate : 256.0;
    defaults.bufferMultiplier =
        std::min(int(QWX_MAX_BUFFER_MULTIPLIER), std::max(int(QWX_MIN_BUFFER_MULTIPLIER), int(frames / 64.0 + 0.5)));
    defaults.deviceName = wxString::FromUTF8(info->name ? info->name : "");
    return true;
}

int qwxFixedDeviceRate(int hostApiType, int deviceCode) {
    // The code -1 means no device and must be caught before it is split, since its low 16 bits
    // would read as index 65535.
    if (hostApiType != paJACK || deviceCode == -1) return 0;
    const PaHostApiIndex api = qwxHostApiIndex(hostApiType);
    const int index = qwxDeviceIndex(deviceCode);
    // The masked index cannot be negative, so only the upper bound is checked. A stored code may
    // now point at another technology's device, hence the comparison of host interfaces below.
    const PaDeviceInfo* info = api >= 0 && index < Pa_GetDeviceCount() ? Pa_GetDeviceInfo(index) : nullptr;
    if (!info || info->hostApi != api || !(info->defaultSampleRate >= 1000.0 && info->defaultSampleRate <= 768000.0))
        return 0;
    return int(info->defaultSampleRate + 0.5);
}

bool qwxFingerprintedDevice(int hostApiType, const char* name) {
#ifdef __linux__
    // Under JACK every client with ports is a device; only the server's own
    // ports ("system") belong to the machine.
    if (hostApiType == paJACK) return name && std::strcmp(name, "system") == 0;
#else
    (void)hostApiType;
#endif
    return name != nullptr;
}

// Order matters, since the names are joined without a separator before hashing. Unnamed devices
// never pass the filter, so no null name is appended.
wxString qwxAudioConfigurationMd5(const char* version, const std::vector<qwxListedDevice>& devices) {
    wxString text = version ? version : "";
    for (const qwxListedDevice& d : devices)
        if (qwxFingerprintedDevice(d.hostApiType, d.name)) text += wxString::FromUTF8(d.name);
    return md5OfString(text, nullptr);
}

namespace {
bool sameDevice(const qwxListedDevice& listed, const qwxNamedDevice& device) {
    return listed.hostApiType == device.hostApiType && listed.name && device.name == listed.name;
}
}  // namespace

// Device indices can shift between listings, so the choice is kept as technology, name and
// position among equals. The name is copied, because the listed pointers belong to PortAudio.
qwxNamedDevice qwxNameDevice(const std::vector<qwxListedDevice>& devices, int deviceCode) {
    qwxNamedDevice named;
    const size_t index = size_t(qwxDeviceIndex(deviceCode));
    if (deviceCode == -1 || index >= devices.size() || !devices[index].name) return named;
    named.known = true;
    named.hostApiType = devices[index].hostApiType;
    named.name = devices[index].name;
    named.selector = qwxDeviceSelector(deviceCode);
    // Counts equal devices before the chosen one: if indices 0 and 2 are alike and 2 is chosen,
    // nth is 1.
    for (size_t i = 0; i < index; ++i) named.nth += sameDevice(devices[i], named) ? 1 : 0;
    return named;
}

int qwxFindNamedDevice(const std::vector<qwxListedDevice>& devices, const qwxNamedDevice& device) {
    if (!device.known) return -1;
    int nth = device.nth;
    // nth drops only on a match, because the comparison is evaluated first; the selector is then
    // packed with the new index.
    for (size_t i = 0; i < devices.size(); ++i)
        if (sameDevice(devices[i], device) && nth-- == 0) return qwxDeviceCode(int(i), device.selector);
    return -1;
}

std::vector<qwxListedDevice> qwxListDevices() {
    std::vector<qwxListedDevice> devices;
    const int count = Pa_GetDeviceCount();
    // An entry is added even when PortAudio gives no information, so that a position in the vector
    // stays equal to the device index.
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        const PaHostApiInfo* host = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
        devices.push_back({host ? int(host->type) : -1, info ? info->name : nullptr});
    }
    return devices;
}

wxString qwxAudioConfigurationMd5() {
    return qwxAudioConfigurationMd5(Pa_GetVersionText(), qwxListDevices());
}

namespace {
void silentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void qwxSilenceAlsaErrors() {
    snd_lib_error_set_handler(silentAlsaErrors);
}

void qwxPrepareAudioLibrary() {
    qwxSilenceAlsaErrors();
#ifdef __linux__
    PaJack_SetClientName("Vorlance_Live");
#endif
}

int qwxClampPref(const char* key, int v, int lo, int hi) {
    const int held = std::min(hi, std::max(lo, v));
    if (held != v) TKLLOG(TKL_LOG_WARNING, "Preference \"%s\" holds %d; clamped to %d", key, v, held);
    return held;
}

// Only the multiplier is clamped. A technology without a name is logged but passed on unchanged.
qwxAudioPrefs qwxReadAudioPrefs(qwxPref& prefs, int defaultHostApiType) {
    qwxAudioPrefs p;
    p.hostApiType = prefs.getInt("audio tech", defaultHostApiType);
    p.deviceIn = prefs.getInt("audio device in", -1);
    p.deviceOut = prefs.getInt("audio device out", -1);
    p.sampleRate = prefs.getInt("audio samplerate", 44100);
    p.bufferMultiplier = qwxClampPref("audio buffer multiplier", prefs.getInt("audio buffer multiplier", 4),
                                      QWX_MIN_BUFFER_MULTIPLIER, QWX_MAX_BUFFER_MULTIPLIER);
    if (std::strcmp(qwxApiTypeName(p.hostApiType), "Unknown") == 0)
        TKLLOG(TKL_LOG_WARNING, "Preference \"audio tech\" holds %d, which names no technology", p.hostApiType);
    return p;
}

int qwxReadDeviceChannels(qwxPref& prefs) {
    return qwxClampPref("audio device channels", prefs.getInt("audio device channels", 2), 1, 2);
}

// Runs on the audio thread. The processed channels are the last ones of the stream: with 4 output
// channels and 2 processed, the offset is 2, so channels 2 and 3 are fed and 0 and 1 are silenced.
void qwxProcessLiveBlock(const qwxStreamContext& c, const float* const* in, float* const* out, unsigned long frames,
                         float loadPercent) {
    // The context starts with -1 process channels, which counts as 0 here and leads to silence.
    const int processed = std::max(0, std::min(2, c.processChannels));
    const int inOffset = std::max(0, c.streamInChannels - processed);
    const int outOffset = std::max(0, c.streamOutChannels - processed);
    if (!out) return;
    const bool overload = loadPercent > 95.0f;
    if (overload) TKLLOG(TKL_LOG_TEXTDUMP, "CPU usage: %f %%. Zeroing %d samples", double(loadPercent), int(frames));

    // Channels opened for the selection's sake but not fed by the chain are
    // silence, never whatever the buffer held before.
    for (int ch = 0; ch < c.streamOutChannels; ++ch) {
        const bool fed = ch >= outOffset && ch < outOffset + processed;
        if ((overload || !fed) && out[ch]) std::memset(out[ch], 0, sizeof(float) * frames);
    }
    // The last test catches an input with too few channels: 1 opened and 2 processed gives offset
    // 0, and 2 exceeds 1, so reading would run past the channel array.
    if (overload || processed == 0 || !c.target || !in || inOffset + processed > c.streamInChannels) {
        // Nothing is processed: the channels the chain would feed are silent too.
        if (!overload)
            for (int ch = outOffset; ch < std::min(c.streamOutChannels, outOffset + processed); ++ch)
                if (out[ch]) std::memset(out[ch], 0, sizeof(float) * frames);
        return;
    }

    float* inputs[2] = {nullptr, nullptr};
    float* outputs[2] = {nullptr, nullptr};
    for (int i = 0; i < processed; ++i) {
        // The engine's call takes non-const inputs, so the const of PortAudio's buffers is cast
        // away.
        inputs[i] = const_cast<float*>(in[inOffset + i]);
        outputs[i] = out[outOffset + i];
    }
    c.target->processReplacing32bit(inputs, outputs, int(frames));
}

// The casts to arrays of channel pointers hold only for a stream opened as non-interleaved.
// PortAudio reports load as a fraction, scaled here to percent; returning 0 keeps the stream
// running.
int paCallback(const void* input, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void* userData) {
    const qwxStreamContext& c = *static_cast<const qwxStreamContext*>(userData);
    const float load = float(Pa_GetStreamCpuLoad(c.callbackStream)) * 100.0f;
    qwxProcessLiveBlock(c, static_cast<const float* const*>(input), static_cast<float* const*>(output), frameCount,
                        load);
    return 0;
}

// A stream that is already stopped counts as success, so stopping twice does no harm.
bool qwxPaStopStream(PaStream* stream, int hostApiType) {
    const PaError e = qwxPaCallServer(hostApiType, qwxStreamCall::Stops, [stream] { return Pa_StopStream(stream); });
    if (e == paNoError || e == paStreamIsStopped) {
        TKLLOG(TKL_LOG_STATUS, "Stream stopped");
        return true;
    }
    TKLLOG(TKL_LOG_ERROR, "Pa_StopStream fails to stop audio.");
    TKLLOG(TKL_LOG_ERROR, "Pa_StopStream returns %s", Pa_GetErrorText(e));
    return false;
}

// The caller's pointer is cleared whether or not closing succeeds, so a failed close is not tried
// again on the same stream. The call works on its own copy of the pointer.
bool qwxPaCloseStream(PaStream** stream, int hostApiType) {
    PaStream* const closing = *stream;
    const PaError e =
        qwxPaCallServer(hostApiType, qwxStreamCall::Closes, [closing] { return Pa_CloseStream(closing); });
    *stream = nullptr;
    if (e == paNoError) {
        TKLLOG(TKL_LOG_STATUS, "Stream closed");
        return true;
    }
    TKLLOG(TKL_LOG_ERROR, "Pa_CloseStream fails to close device.");
    TKLLOG(TKL_LOG_ERROR, "Pa_CloseStream returns %s", Pa_GetErrorText(e));
    return false;
}

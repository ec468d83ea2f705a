// The audio stream of the main window: PortAudio's life, the fingerprint check,
// opening, starting, stopping and the device dialog around it.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "Vorlance_Live_All/Audiodevices.h"
#include "Vorlance_Live_All/liveJack.h"
#include "Vorlance_Live_All/liveMainFrame.h"
#include "Vorlance_Live_All/liveSplash.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxPref/qwxPref.h"

#ifdef __APPLE__
#include <pa_mac_core.h>
#endif

namespace {

// Outside texts (error texts, device names) only ever fill a "%s".
void errorBox(const wxString& text) {
    qwxMessage(wxOK | wxICON_HAND, "%s", (const char*)text.utf8_str());
}

const char* deviceName(int index) {
    const PaDeviceInfo* info = index >= 0 && index < Pa_GetDeviceCount() ? Pa_GetDeviceInfo(index) : nullptr;
    return info && info->name ? info->name : "";
}

// One plain sentence: which device, at which rate, and what PortAudio said.
wxString openFailureText(int inIndex, int outIndex, int rate, const char* error) {
    const wxString in = wxString::FromUTF8(deviceName(inIndex)), out = wxString::FromUTF8(deviceName(outIndex));
    const wxString devices = in == out ? "\"" + out + "\"" : "\"" + in + "\" and \"" + out + "\"";
    return wxString::Format("Could not open the audio device %s at %d Hz: %s.", devices, rate,
                            wxString::FromUTF8(error ? error : ""));
}

const char* const kNoDeviceHint =
    "No audio device was found.\nStart a JACK server (for example: jackd -d dummy -r 48000) or connect a sound "
    "card, then choose File > Audio devices.";

const char* const kServerStopped = "The audio server stopped.\nStart it again, then choose File > Audio devices.";
const char* const kServerSilent =
    "The audio server does not answer.\nStart it again, then choose File > Audio devices.";

// What to say of a lost server: it stopped, or it stopped answering.
const char* lostServerText() {
    return qwxAudioServerSilent() ? kServerSilent : kServerStopped;
}

// A box's text on one line, for standard error.
wxString oneLine(const char* text) {
    wxString line(text);
    line.Replace("\n", " ");
    return line;
}

// Whether PortAudio lists a device that records and one that plays.
bool listsInputAndOutput() {
    bool input = false, output = false;
    for (int i = 0; i < Pa_GetDeviceCount(); ++i) {
        if (const PaDeviceInfo* info = Pa_GetDeviceInfo(i)) {
            input = input || info->maxInputChannels > 0;
            output = output || info->maxOutputChannels > 0;
        }
    }
    return input && output;
}

}  // namespace

void mainFrame::preselectDeviceDefaults() {
    // The dialog offers what the device itself runs at: a fixed-rate server
    // such as JACK refuses any other rate. A technology without devices (the
    // one a start without any took) gives way to the one a first start takes.
    qwxDeviceDefaults defaults;
    if (!qwxReadDeviceDefaults(hostApiType, defaults)) {
        const int type = qwxDefaultHostApiType();
        if (type == hostApiType || !qwxReadDeviceDefaults(type, defaults)) return;
        hostApiType = type;
    }
    context.sampleRate = defaults.sampleRate;
    context.bufferMultiplier = defaults.bufferMultiplier;
    TKLLOG(TKL_LOG_STATUS, "Preselecting %d Hz and %d frames of %s", defaults.sampleRate, 64 * defaults.bufferMultiplier,
           (const char*)defaults.deviceName.utf8_str());
}

bool mainFrame::prepareAudioSubSystem() {
    TKL_SCOPE("prepareAudioSubSystem");
    if (audioPrepared) {
        TKLLOG(TKL_LOG_WARNING, "Audio already prepared.");
        return true;
    }
    audioPrepared = true;
    if (qwxLiveSplashIsUp()) qwxLiveSplashSay(wxGetTranslation("Finding audio devices..."));
    stream = nullptr;
    context.callbackStream = nullptr;

    qwxPrepareAudioLibrary();
    const PaError e = qwxPaInitialize();
    if (e != paNoError) {
        errorBox(wxGetTranslation("Could not init audio!"));
        TKLLOG(TKL_LOG_ERROR, "Audio could not initialize! %s", Pa_GetErrorText(e));
        std::fprintf(stderr, "Audio: could not initialise PortAudio: %s\n", Pa_GetErrorText(e));
        return false;
    }

    // A JACK server that does not answer holds back only a choice kept on JACK.
    const bool keptElsewhere = m_prefs && m_prefs->getInt("audio tech", paJACK) != paJACK;
    if (qwxAudioServerSilent() && !keptElsewhere) {
        // Listed without its devices: nothing is asked or kept now, and the
        // start's steps come again once the server answers (File > Audio devices).
        m_startUnanswered = true;
        sayServerSilent();
        return true;
    }

    const int devices = Pa_GetDeviceCount();
    TKLLOG(TKL_LOG_TEXTDUMP, "%s (Build %d)", Pa_GetVersionText(), Pa_GetVersion());
    TKLLOG(TKL_LOG_TEXTDUMP, "PA Api's: %d", Pa_GetHostApiCount());
    TKLLOG(TKL_LOG_TEXTDUMP, "Device counts: %d", devices);
    if (devices > 0 && qwxLiveSplashIsUp()) qwxLiveSplashSay(" ");
    for (int i = 0; i < devices; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info) continue;
        const char* name = info->name ? info->name : "";
        if (qwxLiveSplashIsUp()) {
            qwxLiveSplashReplace(wxString::FromUTF8(name));
            wxMilliSleep(15);
        }
        TKLLOG(TKL_LOG_TEXTDUMP, "%s, input channels %d, output channels %d", name, info->maxInputChannels,
               info->maxOutputChannels);
    }
    if (qwxLiveSplashIsUp()) {
        wxMilliSleep(100);
        qwxLiveSplashReplace(wxString::Format(wxGetTranslation("%d input and output devices found"), devices));
    }
    if (!listsInputAndOutput() && !m_closing) {
        TKLLOG(TKL_LOG_WARNING, "%s", kNoDeviceHint);
        std::fprintf(stderr, "Vorlance_Live: %s\n", kNoDeviceHint);
        errorBox(wxGetTranslation(kNoDeviceHint));
        m_noDeviceSaid = true;
    }

    const qwxAudioPrefs p = m_prefs ? qwxReadAudioPrefs(*m_prefs, qwxDefaultHostApiType())
                                    : qwxAudioPrefs{qwxDefaultHostApiType(), -1, -1, 44100, 4};
    hostApiType = p.hostApiType;
    const std::vector<qwxListedDevice> listed = qwxListDevices();
    const wxString md5 = qwxAudioConfigurationMd5(Pa_GetVersionText(), listed);
    m_listedMd5 = md5;
    const wxString stored = m_prefs ? m_prefs->getString("audio configuration md5", wxString()) : wxString();
    TKLLOG(TKL_LOG_TEXTDUMP, "MD5 of current config: %s, stored: %s", (const char*)md5.utf8_str(),
           (const char*)stored.utf8_str());
    context.deviceIn = p.deviceIn;
    context.deviceOut = p.deviceOut;
    context.sampleRate = p.sampleRate;
    context.bufferMultiplier = p.bufferMultiplier;
    context.streamInChannels = 0;
    context.streamOutChannels = 0;

    // A device outside the fingerprint (another program's JACK client) may have
    // another index by now: it is chosen again.
    auto stale = [&listed](int code) {
        if (code == -1) return false;
        const size_t index = size_t(qwxDeviceIndex(code));
        return index >= listed.size() || !qwxFingerprintedDevice(listed[index].hostApiType, listed[index].name);
    };
    if (md5 != stored || stale(context.deviceIn) || stale(context.deviceOut)) {
        TKLLOG(TKL_LOG_WARNING, "MD5 does not match. New configuration, or PortAudio version. Reseting user data...");
        context.deviceIn = -1;
        context.deviceOut = -1;
        preselectDeviceDefaults();
        if (!stored.empty())
            deviceMessage =
                "Please select a device for audio input and output.\nThe number of available devices has changed.\n ";
        chooseAudioDevices();
    }
    m_noDeviceSaid = false;
    TKLLOG(TKL_LOG_STATUS, "Audio subsystem prepared.");
    return true;
}

bool mainFrame::startAudio() {
    TKL_SCOPE("startAudio");
    if (stream) return true;
    m_openFailure.clear();
    m_failedForServer = false;
    // A JACK server that does not answer would keep every step below waiting.
    if (hostApiType == paJACK && qwxAudioServerSilent()) return failForLostServer();
    // A client whose server went away can open nothing (PortAudio calls that
    // "Insufficient memory"): the devices are listed afresh from what runs now.
    // A device missing on another technology is missing as any other is: the
    // JACK server has nothing to do with it.
    const bool onJack = hostApiType == paJACK;
    if (qwxAudioServerLost()) {
        relistAudioDevices();
        if (onJack && (context.deviceIn == -1 || context.deviceOut == -1)) return failForLostServer();
    }
    if (context.deviceIn == -1 || context.deviceOut == -1) {
        TKLLOG(TKL_LOG_BUG, "No devices selected!");
        audioFailure("no devices selected");
        return false;
    }
    context.processChannels = -1;
    context.streamInChannels = -1;
    context.streamOutChannels = -1;
    int inCount = 0;
    int outCount = 0;
    const int type = hostApiType;
#ifdef __APPLE__
    PaMacCoreStreamInfo inInfo;
    PaMacCoreStreamInfo outInfo;
#endif
    void* inHostInfo = nullptr;
    void* outHostInfo = nullptr;
    if (qwxSelectsChannels(type)) {
        TKLLOG(TKL_LOG_STATUS, "Configuring %s stream", qwxApiTypeName(type));
        int channels[2] = {0, 0};
        inCount = getChannelSelector(qwxDeviceSelector(context.deviceIn), channels);
        context.streamInChannels = std::max(channels[0], channels[1]) + 1;
        channels[0] = channels[1] = 0;
        outCount = getChannelSelector(qwxDeviceSelector(context.deviceOut), channels);
        context.streamOutChannels = std::max(channels[0], channels[1]) + 1;
#ifdef __APPLE__
        if (type == paCoreAudio) {
            paSetupMacCoreStreamInfo(&inInfo, 0x103);
            paSetupMacCoreStreamInfo(&outInfo, 0x103);
            inHostInfo = &inInfo;
            outHostInfo = &outInfo;
        }
#endif
    }
#ifdef _WIN32
    if (type == paWDMKS) {
        TKLLOG(TKL_LOG_STATUS, "Starting WDM stream.");
        context.streamInChannels = context.streamOutChannels = inCount = outCount = 2;
    }
#endif
    if (inCount != outCount) {
        TKLLOG(TKL_LOG_BUG, "Number of input and output channels do not match!");
        audioFailure("the input and output channel counts differ");
        return false;
    }
    if (inCount < 1) {
        TKLLOG(TKL_LOG_BUG, "No channels selected!");
        audioFailure(wxString::Format("no channels selected (%s)", qwxApiTypeName(type)));
        return false;
    }

    context.processChannels = inCount;
    context.target = m_target;
    if (m_target) {
        m_target->setExternalSampleRate(float(context.sampleRate));
        m_target->setChannels(context.processChannels);
        m_target->prepareProcessing();
    }

    const PaHostApiIndex api = qwxHostApiIndex(hostApiType);
    if (api == paHostApiNotFound) {
        const char* name = qwxApiTypeName(type);
        errorBox(wxString::Format(wxGetTranslation("*msg->driver type not available"), name));
        TKLLOG(TKL_LOG_ERROR, "Technology \"%s\" not available.", name);
        audioFailure(wxString::Format("%s is not available", name));
        return false;
    }
    if (api < 0) {
        errorBox(wxString::Format(wxGetTranslation("*msg->audio error"), Pa_GetErrorText(api)));
        TKLLOG(TKL_LOG_ERROR, "PA: \"%s\"", Pa_GetErrorText(api));
        audioFailure(Pa_GetErrorText(api));
        return false;
    }

    const int inIndex = qwxDeviceIndex(context.deviceIn);
    const int outIndex = qwxDeviceIndex(context.deviceOut);
    PaStreamParameters in;
    in.device = inIndex;
    in.channelCount = context.streamInChannels;
    in.sampleFormat = paFloat32 | paNonInterleaved;
    in.suggestedLatency = 0;
    in.hostApiSpecificStreamInfo = inHostInfo;
    PaStreamParameters out = in;
    out.device = outIndex;
    out.channelCount = context.streamOutChannels;
    out.hostApiSpecificStreamInfo = outHostInfo;

    stream = nullptr;
    context.callbackStream = nullptr;
    const unsigned long frames = qwxSelectsChannels(type) ? 64ul * unsigned(context.bufferMultiplier) : 0ul;
    const double rate = double(context.sampleRate);
    const PaError opened = qwxPaCallServer(type, qwxStreamCall::Opens, [&] {
        return Pa_OpenStream(&stream, &in, &out, rate, frames, paClipOff | paDitherOff, paCallback, &context);
    });
    context.callbackStream = stream;
    if (opened != paNoError) {
        stream = nullptr;
        context.callbackStream = nullptr;
        const char* error = Pa_GetErrorText(opened);
        TKLLOG(TKL_LOG_ERROR, "Pa_OpenStream returns %s", error);
        TKLLOG(TKL_LOG_ERROR, "Device was in: %d, out: %d, apiType: %d", inIndex, outIndex, type);
        TKLLOG(TKL_LOG_ERROR, "Device was in: %s, out: %s, apiType: %s", deviceName(inIndex), deviceName(outIndex),
               qwxApiTypeName(type));
        // The server may have gone while the stream opened, before its notice came.
        if (qwxAudioServerGone()) return failForLostServer();
        m_openFailure = openFailureText(inIndex, outIndex, context.sampleRate, error);
        audioFailure(m_openFailure);
        if (!m_askOnOpenFailure)
            errorBox(
                wxString::Format("%s\nInput device = %s (%d)\nOutput device = %s (%d)\nDriver mode = %s\n"
                                 "PortAudioChannels = %d->%d\nProcessChannels = %d",
                                 error, wxString::FromUTF8(deviceName(inIndex)), inIndex,
                                 wxString::FromUTF8(deviceName(outIndex)), outIndex, qwxApiTypeName(type),
                                 context.streamInChannels, context.streamOutChannels, context.processChannels));
        return false;
    }

    TKLLOG(TKL_LOG_VERBOSE, "Starting stream with devices %d, %d, %s", inIndex, outIndex, qwxApiTypeName(type));
    if (const PaStreamInfo* info = Pa_GetStreamInfo(stream)) {
        TKLLOG(TKL_LOG_TEXTDUMP, "Actual soundcard samplerate: %f", info->sampleRate);
        TKLLOG(TKL_LOG_TEXTDUMP, "Built in soundcard latency: in: %f / out: %f sec", info->inputLatency,
               info->outputLatency);
        TKLLOG(TKL_LOG_TEXTDUMP, "Built in soundcard latency: %f, %f samples", info->inputLatency * context.sampleRate,
               info->outputLatency * context.sampleRate);
    }
    if (const PaDeviceInfo* device = Pa_GetDeviceInfo(inIndex)) {
        const PaHostApiInfo* host = Pa_GetHostApiInfo(api);
        TKLLOG(TKL_LOG_TEXTDUMP, "Device: %s", device->name ? device->name : "");
        TKLLOG(TKL_LOG_TEXTDUMP, "HostApi: %d", device->hostApi);
        TKLLOG(TKL_LOG_TEXTDUMP, "Api type: %d, %s, %s", host ? int(host->type) : -1,
               qwxApiTypeName(host ? int(host->type) : -1), host && host->name ? host->name : "");
        TKLLOG(TKL_LOG_TEXTDUMP, "defaultLowInputLatency: %f", device->defaultLowInputLatency);
        TKLLOG(TKL_LOG_TEXTDUMP, "defaultLowOutputLatency: %f", device->defaultLowOutputLatency);
        TKLLOG(TKL_LOG_TEXTDUMP, "defaultHighInputLatency: %f", device->defaultHighInputLatency);
        TKLLOG(TKL_LOG_TEXTDUMP, "defaultHighOutputLatency: %f", device->defaultHighOutputLatency);
    }

    PaStream* const opening = stream;
    const PaError started =
        qwxPaCallServer(type, qwxStreamCall::Starts, [opening] { return Pa_StartStream(opening); });
    if (started == paNoError) {
        // The devices opened, which a fresh listing may have renumbered.
        keepAudioChoice();
        if (m_prefs) m_prefs->saveToFile();
        const wxString inName = wxString::FromUTF8(deviceName(inIndex));
        const wxString outName = wxString::FromUTF8(deviceName(outIndex));
        const wxString devices = inName == outName ? outName : inName + " -> " + outName;
        std::printf("Audio: %s, %d Hz, %lu frames, %d in / %d out\n", (const char*)devices.utf8_str(),
                    context.sampleRate, frames, context.streamInChannels, context.streamOutChannels);
        std::fflush(stdout);
        return true;
    }
    TKLLOG(TKL_LOG_ERROR, "Pa_StartStream returns %s", Pa_GetErrorText(started));
    if (qwxAudioServerGone()) {
        qwxPaCloseStream(&stream, hostApiType);
        context.callbackStream = nullptr;
        return failForLostServer();
    }
    m_openFailure = openFailureText(inIndex, outIndex, context.sampleRate, Pa_GetErrorText(started));
    audioFailure(m_openFailure);
    if (!m_askOnOpenFailure) errorBox(wxString::FromUTF8(Pa_GetErrorText(started)));
    qwxPaCloseStream(&stream, hostApiType);
    context.callbackStream = nullptr;
    return false;
}

bool mainFrame::stopAudio() {
    TKL_SCOPE("stopAudio");
    if (!audioPrepared) {
        TKLLOG(TKL_LOG_WARNING, "Audio not prepared");
        return false;
    }
    if (!stream) {
        TKLLOG(TKL_LOG_WARNING, "No audio stream");
        return false;
    }
    qwxPaStopStream(stream, hostApiType);
    qwxPaCloseStream(&stream, hostApiType);
    context.callbackStream = nullptr;
    if (m_target) m_target->unprepareProcessing();
    return true;
}

void mainFrame::checkAudioServer() {
    // PortAudio keeps a JACK client whatever the stream's technology: only a
    // stream on JACK stops with its server.
    const bool lost = hostApiType == paJACK && qwxAudioServerLost();
    if (lost && !m_serverLossSaid) {
        // Said once; the box's own loop runs this timer again meanwhile.
        m_serverLossSaid = true;
        TKLLOG(TKL_LOG_ERROR, "The audio server stopped");
        audioFailure("the audio server stopped");
        stopAudio();
        if (!m_closing) errorBox(wxGetTranslation(lostServerText()));
    }
    if (!lost) m_serverLossSaid = false;
}

bool mainFrame::unprepareAudioSubSystem() {
    TKL_SCOPE("unprepareAudioSubSystem");
    if (audioPrepared) {
        stopAudio();
        qwxPaTerminate();
        audioPrepared = false;
        TKLLOG(TKL_LOG_STATUS, "Audio subsystem unprepared");
    } else {
        TKLLOG(TKL_LOG_WARNING, "Audio not prepared.");
    }
    return true;
}

void mainFrame::runAudioDevicesDialog() {
    Audiodevices dialog(this, 10000, "Audio devices", wxDefaultPosition, wxSize(300, 16),
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.setup(&hostApiType, &context.deviceIn, &context.deviceOut, &context.sampleRate,
                 &context.bufferMultiplier, deviceMessage);
    dialog.ShowModal();
}

mainFrame::AudioChoice mainFrame::audioChoice() const {
    return {hostApiType, context.deviceIn, context.deviceOut, context.sampleRate, context.bufferMultiplier};
}

void mainFrame::audioFailure(const wxString& text) {
    std::fprintf(stderr, "Audio: %s\n", (const char*)text.utf8_str());
    std::fflush(stderr);
}

void mainFrame::sayServerSilent() {
    TKLLOG(TKL_LOG_ERROR, "The audio server does not answer");
    audioFailure(oneLine(kServerSilent));
    // The loss it caused is said with it.
    m_serverLossSaid = qwxAudioServerLost();
    if (!m_closing) errorBox(wxGetTranslation(kServerSilent));
}

bool mainFrame::failForLostServer() {
    m_openFailure = oneLine(lostServerText());
    m_failedForServer = true;
    audioFailure(m_openFailure);
    // A silence found here is said with this failure, in the device dialog, and
    // so is the loss it caused.
    if (qwxAudioServerSilent()) m_serverLossSaid = qwxAudioServerLost();
    return false;
}

void mainFrame::keepAudioChoice() {
    if (!m_prefs) return;
    // A dialog that ends with nothing chosen (a listing without the server, a
    // program close) keeps a choice kept before, and the fingerprint it counts in.
    const bool chosen = context.deviceIn != -1 && context.deviceOut != -1;
    if (!chosen && m_prefs->getInt("audio device in", -1) != -1 && m_prefs->getInt("audio device out", -1) != -1)
        return;
    m_prefs->setString("audio configuration md5", m_listedMd5);
    m_prefs->setInt("audio tech", hostApiType);
    m_prefs->setInt("audio device in", context.deviceIn);
    m_prefs->setInt("audio device out", context.deviceOut);
    m_prefs->setInt("audio samplerate", context.sampleRate);
    m_prefs->setInt("audio buffer multiplier", context.bufferMultiplier);
}

bool mainFrame::startAudioOrAsk() {
    // A start that found the server silent has said so, and asks nothing.
    if (m_closing || m_startUnanswered) return false;
    m_askOnOpenFailure = true;
    const bool ok = startAudio();
    m_askOnOpenFailure = false;
    if (ok || m_openFailure.empty()) return ok;
    m_haveFailedChoice = true;
    m_failedChoice = audioChoice();
    chooseAudioDevices();
    return stream != nullptr;
}

void mainFrame::relistAudioDevices() {
    if (!audioPrepared || stream) return;
    // A code names a device by its index in PortAudio's list: the same device
    // is looked up by name in the new list.
    const std::vector<qwxListedDevice> before = qwxListDevices();
    qwxNamedDevice in = qwxNameDevice(before, context.deviceIn);
    qwxNamedDevice out = qwxNameDevice(before, context.deviceOut);
    // A device that an earlier listing lacked (its server was gone) is looked for again.
    if (context.deviceIn == -1) in = m_missingIn;
    if (context.deviceOut == -1) out = m_missingOut;
    m_missingIn = in;
    m_missingOut = out;
    qwxPaTerminate();
    qwxPrepareAudioLibrary();
    const PaError e = qwxPaInitialize();
    if (e != paNoError) {
        context.deviceIn = context.deviceOut = -1;
        errorBox(wxGetTranslation("Could not init audio!"));
        TKLLOG(TKL_LOG_ERROR, "Audio could not initialize! %s", Pa_GetErrorText(e));
        return;
    }
    const std::vector<qwxListedDevice> listed = qwxListDevices();
    TKLLOG(TKL_LOG_TEXTDUMP, "Device counts: %d", int(listed.size()));
    context.deviceIn = qwxFindNamedDevice(listed, in);
    context.deviceOut = qwxFindNamedDevice(listed, out);
    if (context.deviceIn != -1) m_missingIn = qwxNamedDevice();
    if (context.deviceOut != -1) m_missingOut = qwxNamedDevice();
    if (context.deviceIn == -1 && context.deviceOut == -1) {
        // Nothing chosen (the start found no device): offered as on a first start.
        preselectDeviceDefaults();
    } else {
        // A listing without the server may have left another technology chosen.
        hostApiType = context.deviceOut != -1 ? out.hostApiType : in.hostApiType;
        // A server that came back may run at another rate, the only one its device takes.
        const int rate = qwxFixedDeviceRate(hostApiType, context.deviceOut != -1 ? context.deviceOut : context.deviceIn);
        if (rate > 0) context.sampleRate = rate;
    }
    // The codes now count in this list, and so does the fingerprint kept beside them.
    m_listedMd5 = qwxAudioConfigurationMd5(Pa_GetVersionText(), listed);
}

void mainFrame::OnAudioDevices(wxCommandEvent& /*event*/) {
    TKL_SCOPE("OnAudioDevices");
    if (m_closing) return;
    const bool silentBefore = qwxAudioServerSilent();
    const bool onJack = hostApiType == paJACK;
    stopAudio();
    // A JACK server that does not answer would keep the listing waiting: said,
    // and the program runs on without audio. One the stop has just found silent
    // is not asked again. A choice on another technology is listed without it.
    if (onJack && ((!silentBefore && qwxAudioServerSilent()) || !qwxAudioServerResponds())) return sayServerSilent();
    if (m_startUnanswered) {
        // The start's steps, now that the server answers: the kept choice plays
        // on the server it was made on, and the dialog opens as asked.
        m_startUnanswered = false;
        unprepareAudioSubSystem();
        m_audioAsked = false;
        prepareAudioSubSystem();
        if (!m_audioAsked && !m_startUnanswered) chooseAudioDevices();
        return;
    }
    relistAudioDevices();
    if (onJack && qwxAudioServerSilent()) return sayServerSilent();
    chooseAudioDevices();
}

void mainFrame::chooseAudioDevices() {
    m_audioAsked = true;
    stopAudio();
    if (m_closing) return;
    bool haveFailed = m_haveFailedChoice;
    AudioChoice failed = m_failedChoice;
    bool failedForServer = haveFailed && m_failedForServer;
    m_haveFailedChoice = false;
    if (haveFailed) deviceMessage = m_openFailure;
    for (;;) {
        if (haveFailed && m_openFailure.Contains(Pa_GetErrorText(paInvalidSampleRate))) {
            // The device refused the rate: offer the one it runs at.
            qwxDeviceDefaults defaults;
            if (qwxReadDeviceDefaults(hostApiType, defaults)) context.sampleRate = defaults.sampleRate;
        }
        // With nothing to choose from, the dialog says how to get something.
        if (deviceMessage.empty() && audioPrepared && !listsInputAndOutput()) deviceMessage = kNoDeviceHint;
        TKLLOG(TKL_LOG_VERBOSE, "Before Audiodevices dialog. in: %d, out: %d, api: %d", context.deviceIn,
               context.deviceOut, hostApiType);
        runAudioDevicesDialog();
        TKLLOG(TKL_LOG_VERBOSE, "After Audiodevices dialog. in: %d, out: %d, api: %d", context.deviceIn,
               context.deviceOut, hostApiType);
        keepAudioChoice();
        deviceMessage.clear();
        // Ended because the program closes: nothing starts and nothing opens again.
        if (m_closing) return;
        if (failedForServer) {
            // A server that still does not answer cannot be listed: the program runs on without audio.
            if (!qwxAudioServerResponds()) {
                sayServerSilent();
                break;
            }
            // The same choice plays once its server is back, which only a fresh listing shows.
            relistAudioDevices();
        } else if (haveFailed && audioChoice() == failed) {
            // The same choice again would fail the same way: the program runs on without audio.
            break;
        }
        m_askOnOpenFailure = true;
        const bool ok = startAudio();
        m_askOnOpenFailure = false;
        if (ok || m_openFailure.empty()) break;
        haveFailed = true;
        failed = audioChoice();
        failedForServer = m_failedForServer;
        deviceMessage = m_openFailure;
    }
    // Done with nothing to open: said on screen too, unless the start has just said it.
    if (!stream && (context.deviceIn == -1 || context.deviceOut == -1) && audioPrepared && !listsInputAndOutput() &&
        !m_noDeviceSaid && !qwxAudioServerSilent()) {
        audioFailure(oneLine(kNoDeviceHint));
        errorBox(wxGetTranslation(kNoDeviceHint));
    }
}

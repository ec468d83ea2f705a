/*
 * Feeds channel messages from a MIDI input to the engine wrapper by polling on a timer. The order
 * is prepareMidiSubSystem, which lists the devices and settles midiDevice, then startMidi, which
 * opens the stream and arms the timer, then checkMidiEvents at each tick, then stopMidi and
 * unprepareMidiSubSystem. midiPrepared and m_open record how far this has gone, so a repeated step
 * returns early or does nothing. Timer events go to the owner passed in, whose handler has to call
 * checkMidiEvents. PortMidiBackend holds the single stream handle and turns PortMidi's values into
 * the header's plain structs.
 */
#include "Vorlance_Live_All/liveMidi.h"

#include <portmidi.h>
#include <porttime.h>

#include <wx/intl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "Vorlance_Live_All/liveAudio.h"
#include "Vorlance_Live_All/liveSplash.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxPref/qwxPref.h"

namespace {

// PortMidi's time callback takes a pointer argument and Pt_Time takes none, hence this adapter.
PmTimestamp ptTime(void*) {
    return Pt_Time();
}

class PortMidiBackend : public qwxMidiBackend {
public:
    int countDevices() override { return Pm_CountDevices(); }
    bool deviceInfo(int id, qwxMidiDeviceInfo& info) override {
        // A negative id, such as the -1 that stands for no device, is turned away before PortMidi
        // sees it.
        const PmDeviceInfo* pm = id >= 0 ? Pm_GetDeviceInfo(id) : nullptr;
        if (!pm) return false;
        info.name = pm->name ? wxString::FromUTF8(pm->name) : wxString();
        info.interfaceName = pm->interf ? wxString::FromUTF8(pm->interf) : wxString();
        info.hasInput = pm->input > 0;
        info.hasOutput = pm->output > 0;
        return true;
    }
    int defaultInputDevice() override { return Pm_GetDefaultInputDeviceID(); }
    void startTime() override { Pt_Start(1, nullptr, nullptr); }
    int openInput(int id) override {
        // 100 is the number of events PortMidi may hold between polls; ptTime supplies their
        // millisecond stamps.
        const PmError e = Pm_OpenInput(&m_stream, id, nullptr, 100, ptTime, nullptr);
        // A failed open leaves the handle null, which poll, read and close test before they touch
        // the stream.
        if (e != pmNoError) m_stream = nullptr;
        return int(e);
    }
    int poll() override { return m_stream ? int(Pm_Poll(m_stream)) : 0; }
    int read(qwxMidiEvent& event) override {
        if (!m_stream) return 0;
        PmEvent pm;
        const int n = Pm_Read(m_stream, &pm, 1);
        if (n != 1) return 0;
        event.message = uint32_t(pm.message);
        event.timestamp = pm.timestamp;
        return 1;
    }
    void close() override {
        if (m_stream) Pm_Close(m_stream);
        m_stream = nullptr;
    }
    void terminate() override { Pm_Terminate(); }

private:
    PortMidiStream* m_stream = nullptr;
};

}  // namespace

std::unique_ptr<qwxMidiBackend> qwxCreatePortMidiBackend() {
    qwxSilenceAlsaErrors();
    return std::unique_ptr<qwxMidiBackend>(new PortMidiBackend);
}

bool qwxMidiMessageIsForEngine(unsigned char status) {
    // The engine maps channel messages only; clock and sense bytes would also
    // reach the MIDI map dialog and be learned.
    return status >= 0x80 && status < 0xF0;
}

// Takes ownership of the backend but only borrows the other three pointers. target and prefs may
// be null: events are then dropped, or the default device is used.
qwxLiveMidi::qwxLiveMidi(std::unique_ptr<qwxMidiBackend> backend, qwxFormatWrapper* target, qwxPref* prefs,
                         wxEvtHandler* timerOwner)
    : m_backend(std::move(backend)), m_target(target), m_prefs(prefs), m_timerOwner(timerOwner) {}

qwxLiveMidi::~qwxLiveMidi() {
    delete midiPollTimer;
}

int qwxLiveMidi::prepareMidiSubSystem() {
    TKL_SCOPE("prepareMidiSubSystem");
    if (midiPrepared) return 1;
    midiPrepared = true;
    m_open = false;
    if (qwxLiveSplashIsUp()) qwxLiveSplashSay("Finding midi devices...");
    TKLLOG(TKL_LOG_STATUS, "Finding MIDI devices");
    TKLLOG(TKL_LOG_TEXTDUMP, "Midi device counts: %d", m_backend->countDevices());
    int inputs = 0;
    for (int id = 0; id < m_backend->countDevices(); ++id) {
        qwxMidiDeviceInfo info;
        if (!m_backend->deviceInfo(id, info) || !info.hasInput) continue;
        ++inputs;
        if (qwxLiveSplashIsUp()) {
            qwxLiveSplashReplace(info.name);
            wxMilliSleep(15);
        }
        TKLLOG(TKL_LOG_TEXTDUMP, "DEVICE: %d,   %s, %s, input:%s, output:%s", id, (const char*)info.name.utf8_str(),
               (const char*)info.interfaceName.utf8_str(), info.hasInput ? "YES" : "no", info.hasOutput ? "YES" : "no");
    }
    if (qwxLiveSplashIsUp()) {
        wxMilliSleep(100);
        qwxLiveSplashReplace(wxString::Format(wxGetTranslation("%d midi input devices found"), inputs));
    }
    // A stored choice wins over the library's default. PortMidi gives -1 when it has no default,
    // which startMidi takes as "no device".
    midiDevice = m_prefs ? m_prefs->getInt("midi device in", m_backend->defaultInputDevice())
                         : m_backend->defaultInputDevice();
    // Without inputs even a stored choice is dropped: a preference of 3 becomes -1.
    if (inputs == 0) {
        TKLLOG(TKL_LOG_STATUS, "No midi input devices, disabling midi...");
        midiDevice = -1;
    }
    return 1;
}

int qwxLiveMidi::startMidi() {
    TKL_SCOPE("startMidi");
    if (m_open) return 1;
    if (midiDevice == -1) {
        TKLLOG(TKL_LOG_STATUS, "No midi device selected. Will not use midi.");
        return 0;
    }
    TKLLOG(TKL_LOG_STATUS, "MIDI device %d selected. Starting...", midiDevice);
    // The clock has to run before the stream opens, because ptTime reads it for the event stamps.
    m_backend->startTime();
    const int e = m_backend->openInput(midiDevice);
    if (e != 0) {
        qwxMidiDeviceInfo info;
        if (!m_backend->deviceInfo(midiDevice, info)) info.name.clear();
        const wxScopedCharBuffer name = info.name.utf8_str();
        TKLLOG(TKL_LOG_ERROR, "Could not open MIDI device %s", name.data());
        qwxMessage(wxOK | wxICON_HAND, "Could not open MIDI device %s.\nError code %d", name.data(), e);
        return 0;
    }
    m_open = true;
    midiPollTimer = new wxTimer(m_timerOwner, POLL_TIMER_ID);
    if (!midiPollTimer->Start(POLL_MS, wxTIMER_ONE_SHOT)) TKLLOG(TKL_LOG_ERROR, "Could not start timer");
    return 1;
}

void qwxLiveMidi::checkMidiEvents() {
    if (!m_open) return;
    if (midiPollTimer) midiPollTimer->Stop();
    while (m_backend->poll() > 0) {
        qwxMidiEvent event;
        if (m_backend->read(event) != 1) continue;
        // Example: 0x643C90 splits into status 0x90, data1 0x3C and data2 0x64 and goes on to the
        // target, while a status of 0xF8 is logged and then skipped.
        const unsigned char status = (unsigned char)(event.message & 0xFF);
        const unsigned char data1 = (unsigned char)((event.message >> 8) & 0xFF);
        const unsigned char data2 = (unsigned char)((event.message >> 16) & 0xFF);
        TKLLOG(TKL_LOG_VERBOSE, "MIDI event: time %ld, %2lx %2lx %2lx", long(event.timestamp), (unsigned long)status,
               (unsigned long)data1, (unsigned long)data2);
        if (!qwxMidiMessageIsForEngine(status)) continue;
        if (m_target) m_target->processMidiMessage(status, data1, data2);
    }
    // An interval of -1 keeps the one from the earlier Start, which is POLL_MS.
    if (midiPollTimer) midiPollTimer->Start(-1, wxTIMER_CONTINUOUS);
}

// Call this before unprepareMidiSubSystem: once midiPrepared is cleared it returns 0 and leaves
// the timer and the stream as they are.
int qwxLiveMidi::stopMidi() {
    TKL_SCOPE("stopMidi");
    if (!midiPrepared || !m_open) return 0;
    delete midiPollTimer;
    midiPollTimer = nullptr;
    m_backend->close();
    m_open = false;
    return 1;
}

int qwxLiveMidi::unprepareMidiSubSystem() {
    TKL_SCOPE("unprepareMidiSubSystem");
    if (midiPrepared) {
        midiPrepared = false;
        m_backend->terminate();
    }
    return 1;
}

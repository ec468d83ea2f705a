// MIDI input of the standalone program. PortMidi sits behind a small seam, so
// tests can feed events on machines without a MIDI sequencer.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

class wxEvtHandler;
class wxTimer;
class qwxFormatWrapper;
class qwxPref;

struct qwxMidiDeviceInfo {
    wxString name;
    wxString interfaceName;
    bool hasInput = false;
    bool hasOutput = false;
};

struct qwxMidiEvent {
    uint32_t message = 0;  // status in bits 0-7, data 1 in 8-15, data 2 in 16-23
    int32_t timestamp = 0;
};

// The calls the program makes of PortMidi and PortTime.
class qwxMidiBackend {
public:
    virtual ~qwxMidiBackend() {}
    virtual int countDevices() = 0;
    // False when there is no device of that id.
    virtual bool deviceInfo(int id, qwxMidiDeviceInfo& info) = 0;
    virtual int defaultInputDevice() = 0;
    virtual void startTime() = 0;
    // 0 on success, else the library's error number.
    virtual int openInput(int id) = 0;
    // > 0 while events wait.
    virtual int poll() = 0;
    // Events read, at most one.
    virtual int read(qwxMidiEvent& event) = 0;
    virtual void close() = 0;
    virtual void terminate() = 0;
};

// PortMidi itself.
std::unique_ptr<qwxMidiBackend> qwxCreatePortMidiBackend();

// Whether a message goes on to the engine: status bytes (0x80 and up) of the
// channel messages only; running-status data bytes and system messages are dropped.
bool qwxMidiMessageIsForEngine(unsigned char status);

// The MIDI state and its steps; the main window owns one and its poll timer.
class qwxLiveMidi {
public:
    enum { POLL_TIMER_ID = 100, POLL_MS = 20 };

    qwxLiveMidi(std::unique_ptr<qwxMidiBackend> backend, qwxFormatWrapper* target, qwxPref* prefs,
                wxEvtHandler* timerOwner);
    ~qwxLiveMidi();
    qwxLiveMidi(const qwxLiveMidi&) = delete;
    qwxLiveMidi& operator=(const qwxLiveMidi&) = delete;

    int prepareMidiSubSystem();
    int startMidi();
    // One poll: drains what waits and hands it on, then re-arms the timer.
    void checkMidiEvents();
    int stopMidi();
    int unprepareMidiSubSystem();

    qwxMidiBackend& backend() { return *m_backend; }
    bool isOpen() const { return m_open; }
    bool isPrepared() const { return midiPrepared; }
    wxTimer* pollTimer() const { return midiPollTimer; }

    int midiDevice = -1;

private:
    std::unique_ptr<qwxMidiBackend> m_backend;
    qwxFormatWrapper* m_target;
    qwxPref* m_prefs;
    wxEvtHandler* m_timerOwner;
    bool m_open = false;  // the stream handle lives in the backend
    bool midiPrepared = false;
    wxTimer* midiPollTimer = nullptr;
};

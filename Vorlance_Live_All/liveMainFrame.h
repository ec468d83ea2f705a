// The standalone program's only top-level window: menus, start-up lines, the
// timers that start audio and MIDI and show the CPU load, the audio stream and
// the MIDI input, and the shut-down order.
#pragma once

#include <memory>

#include <portaudio.h>

#include <wx/frame.h>
#include <wx/timer.h>

#include "Vorlance_Live_All/liveAudio.h"
#include "Vorlance_Live_All/liveMidi.h"

class qwxFormatWrapper;
class qwxPref;

class mainFrame : public wxFrame {
public:
    enum { START_TIMER_ID = 101, CPU_TIMER_ID = 103, START_DELAY_MS = 2500, CPU_PERIOD_MS = 250 };

    // The wrapper and the preference store default to the application's.
    explicit mainFrame(const wxString& title, qwxFormatWrapper* wrapper = nullptr, qwxPref* prefs = nullptr,
                       std::unique_ptr<qwxMidiBackend> midi = nullptr);
    ~mainFrame() override;

    // Audio.
    bool prepareAudioSubSystem();
    bool startAudio();
    bool stopAudio();
    bool unprepareAudioSubSystem();
    // startAudio; a stream that does not open brings the device dialog back with
    // a message naming the device, the rate and PortAudio's error.
    bool startAudioOrAsk();
    // Why the last stream did not open (empty when it did, or failed otherwise).
    const wxString& openFailure() const { return m_openFailure; }
    // Stops audio, lists the devices afresh (a JACK server or a card may have come
    // since the start), runs the device dialog and starts audio again.
    void OnAudioDevices(wxCommandEvent& event);
    // Runs the device dialog on the five variables; tests replace the modal step.
    virtual void runAudioDevicesDialog();

    // The program is closing (a signal): a device dialog that ends now starts
    // nothing and opens nothing again, and no start asks or says anything.
    void beginClosing() { m_closing = true; }

    // MIDI.
    int prepareMidiSubSystem() { return m_midi.prepareMidiSubSystem(); }
    int startMidi() { return m_midi.startMidi(); }
    int stopMidi() { return m_midi.stopMidi(); }
    int unprepareMidiSubSystem() { return m_midi.unprepareMidiSubSystem(); }
    void OnMidiDevices(wxCommandEvent& event);
    void OnMidiMap(wxCommandEvent& event);
    void OnCheckMidiEvents(wxTimerEvent& event);

    void OnCustomMenu(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnSaveSnapshots(wxCommandEvent& event);
    void OnUserguide(wxCommandEvent& event);
    void OnWebsite(wxCommandEvent& event);
    void OnTimerStartAudio(wxTimerEvent& event);
    void OnTimerCPU(wxTimerEvent& event);

    void doSystemsCheck();

    // The title with the CPU load, as the CPU timer sets it (load < 0: no stream).
    wxString titleWithLoad(float loadPercent) const;

    // State, readable by tests.
    bool audioPrepared = false;
    PaStream* stream = nullptr;
    int hostApiType = paInDevelopment;  // as stored: may name no PortAudio type
    wxString deviceMessage;
    qwxStreamContext context;
    qwxLiveMidi& midi() { return m_midi; }
    wxTimer* startTimer() const { return m_startTimer; }

private:
    void buildMenus();
    void sayStartupLines();

    struct AudioChoice {
        int hostApiType, deviceIn, deviceOut, sampleRate, bufferMultiplier;
        bool operator==(const AudioChoice& o) const {
            return hostApiType == o.hostApiType && deviceIn == o.deviceIn && deviceOut == o.deviceOut &&
                   sampleRate == o.sampleRate && bufferMultiplier == o.bufferMultiplier;
        }
    };
    AudioChoice audioChoice() const;
    // The dialog and the starts after it, on the devices PortAudio lists now.
    void chooseAudioDevices();
    // Restarts PortAudio while no stream is open; the chosen devices keep their
    // codes' meaning and the fingerprint follows the new list.
    void relistAudioDevices();
    // The rate and buffer of the technology's device, for a dialog with no device chosen.
    void preselectDeviceDefaults();
    // Reports a failed start on standard error and in the log.
    void audioFailure(const wxString& text);
    // A start that failed because the audio server is gone or does not answer:
    // says so; returns false.
    bool failForLostServer();
    // Says that the audio server does not answer, on standard error and in a box.
    void sayServerSilent();
    // Writes the chosen technology, devices, rate and buffer into the preferences,
    // with the fingerprint of the listing they count in; nothing over a kept
    // choice when no device is chosen.
    void keepAudioChoice();
    // Once the JACK server has gone away: closes the stream and says so, once.
    void checkAudioServer();

    wxString m_openFailure;
    bool m_askOnOpenFailure = false;  // the dialog shows the failure, no box
    bool m_haveFailedChoice = false;  // the dialog opens over a choice that did not open
    AudioChoice m_failedChoice{};
    bool m_failedForServer = false;  // the last start failed because the audio server was gone
    // Chosen devices that the last listing lacked, looked for again in the next.
    qwxNamedDevice m_missingIn, m_missingOut;
    bool m_noDeviceSaid = false;  // the start's box has just said that there is no device
    wxString m_listedMd5;         // the fingerprint of PortAudio's listing now
    bool m_closing = false;
    bool m_startUnanswered = false;  // the start found the server silent and listed nothing
    bool m_audioAsked = false;  // the device dialog ran during this start
    bool m_serverLossSaid = false;
    wxString m_baseTitle;
    wxTimer m_cpuTimer;
    wxTimer* m_startTimer = nullptr;
    qwxFormatWrapper* m_target;
    qwxPref* m_prefs;
    qwxLiveMidi m_midi;

    wxDECLARE_EVENT_TABLE();
};

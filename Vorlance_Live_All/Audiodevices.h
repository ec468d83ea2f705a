// The audio device dialog: technology, input and output entries (whole devices,
// single channels and pairs), sample rate and buffer size. Every pick is written
// at once into the caller's variables; there is no cancel.
#pragma once

#include <portaudio.h>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class wxButton;
class wxChoice;
class wxScrollEvent;
class qwxSlider;
class wxStaticText;

class Audiodevices : public wxDialog {
public:
    enum {
        ID_MESSAGE = 10006,
        ID_TECHNOLOGIES = 10001,
        ID_LATENCY = 10008,
        ID_INPUTS = 10002,
        ID_OUTPUTS = 10003,
        ID_SAMPLERATE = 10007,
        ID_CONTROL_PANEL = 10005,
        ID_DONE = 10004
    };

    Audiodevices(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                 const wxSize& size, long style);

    void setup(int* hostApiType, int* deviceIn, int* deviceOut, int* sampleRate, int* bufferMultiplier,
               const wxString& message);
    void setupDevices();
    void setupDevices(bool input);
    void enumerateSampleRates();

    void OnSTechnologiesSelected(wxCommandEvent& event);
    void OnQwxsliderScroll(wxScrollEvent& event);
    void OnSInputDevicesSelected(wxCommandEvent& event);
    void OnSOutputDevicesSelected(wxCommandEvent& event);
    void OnSampleRateSelected(wxCommandEvent& event);
    void OnSControlPanelClick(wxCommandEvent& event);
    void OnSDoneClick(wxCommandEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
    wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

    // The controls, for tests.
    wxStaticText* message = nullptr;
    wxChoice* technologies = nullptr;
    qwxSlider* latency = nullptr;
    wxStaticText* latencyText = nullptr;
    wxStaticText* latencyLabel = nullptr;
    wxChoice* inputs = nullptr;
    wxChoice* outputs = nullptr;
    wxChoice* sampleRates = nullptr;
    wxButton* controlPanel = nullptr;
    wxButton* done = nullptr;

private:
    void CreateControls();
    void refreshLatency();
    // A device that takes one rate only brings it along; true when the rate changed.
    bool takeRateOf(int deviceCode);
    void showRate();

    int* m_hostApiType = nullptr;
    int* m_deviceIn = nullptr;
    int* m_deviceOut = nullptr;
    int* m_sampleRate = nullptr;
    int* m_bufferMultiplier = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// Client data of a choice entry, as the int it carries.
int qwxChoiceValue(wxChoice* choice, int entry);

// The MIDI device dialog: the input devices PortMidi lists; the pick is written
// at once into the caller's variable.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class wxChoice;
class qwxMidiBackend;

class Mididevices : public wxDialog {
public:
    enum { ID_INPUTS = 10002, ID_DONE = 10004 };

    Mididevices(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position, const wxSize& size,
                long style);

    void setup(int* device, qwxMidiBackend* midi);

    void OnSInputDevicesSelected(wxCommandEvent& event);
    void OnSDoneClick(wxCommandEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
    wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

    wxChoice* inputs = nullptr;

private:
    void CreateControls();

    int* m_device = nullptr;

    wxDECLARE_EVENT_TABLE();
};

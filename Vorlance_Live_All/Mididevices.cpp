/*
 * Lists the MIDI devices that have an input and writes the picked id straight to the caller's
 * variable, so closing the dialog has nothing left to store. setup must run before a pick, and the
 * variable has to outlive the dialog's use.
 */
#include "Vorlance_Live_All/Mididevices.h"

#include <cstdint>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Vorlance_Live_All/Audiodevices.h"
#include "Vorlance_Live_All/liveMidi.h"

wxBEGIN_EVENT_TABLE(Mididevices, wxDialog)
    EVT_CHOICE(Mididevices::ID_INPUTS, Mididevices::OnSInputDevicesSelected)
    EVT_BUTTON(Mididevices::ID_DONE, Mididevices::OnSDoneClick)
wxEND_EVENT_TABLE()

Mididevices::Mididevices(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                         const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, position, size, style);
    CreateControls();
    Fit();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void Mididevices::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, "Input device"), 0, wxEXPAND | wxALL, 5);
    inputs = new wxChoice(this, ID_INPUTS, wxDefaultPosition, wxSize(250, -1));
    top->Add(inputs, 0, wxEXPAND | wxALL, 5);
    top->Add(new wxButton(this, ID_DONE, "Done"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void Mididevices::setup(int* device, qwxMidiBackend* midi) {
    m_device = device;
    inputs->Clear();
    // Without a backend the list stays empty and the stored device is untouched.
    if (!midi) return;
    for (int id = 0; id < midi->countDevices(); ++id) {
        qwxMidiDeviceInfo info;
        if (!midi->deviceInfo(id, info) || !info.hasInput) continue;
        // Skipped devices make list positions differ from device ids, so each entry carries its
        // id.
        const int entry = inputs->Append(info.name, reinterpret_cast<void*>(intptr_t(id)));
        // A stored id that is not listed leaves nothing selected, and the variable keeps it until
        // a pick.
        if (id == *m_device) inputs->SetSelection(entry);
    }
}

void Mididevices::OnSInputDevicesSelected(wxCommandEvent& /*event*/) {
    const int entry = inputs->GetSelection();
    if (entry != wxNOT_FOUND) *m_device = qwxChoiceValue(inputs, entry);
}

void Mididevices::OnSDoneClick(wxCommandEvent& /*event*/) {
    EndModal(0);
}

// The MIDI mapping dialog: the next MIDI event that arrives while it waits
// becomes the mapping of the chosen parameter. Listing mode (module and
// parameter -1) lists every map entry and stays open; one-parameter mode waits
// at once and closes after the first event.
#pragma once

#include <atomic>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "qwxAudioPlugin/qwxEditorHooks.h"

class Vw_miscNativeAccess;

class autoParamMidiMap : public wxDialog, public qwxMidiLearner {
public:
    autoParamMidiMap();
    autoParamMidiMap(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                     long style);
    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    void setPlugin(Vw_miscNativeAccess* engine, int module, int parameter);
    // Any thread, under the engine lock: takes the event when waiting and
    // posts it to the dialog; the mapping is made on the GUI thread.
    bool processMidiMessage(unsigned char status, unsigned char byteA, unsigned char byteB) override;
    static wxString sayMidiMap(int status, int byteA);

    void OnListctrlSelected(wxListEvent& event);
    void OnButton1Click(wxCommandEvent& event);
    void OnButtonCancel(wxCommandEvent& event);
    void OnApplyMidiMap(wxCommandEvent& event);
    static bool ShowToolTips() { return true; }
    bool isListing() const { return m_iModule == -1 && m_iParameter == -1; }
    bool isWaiting() const { return m_bWaitingForMidi.load(); }

    Vw_miscNativeAccess* m_pEngine = nullptr;
    int m_iMidiStatus = -1;
    int m_iMidiByteA = -1;
    std::atomic<bool> m_bWaitingForMidi{false};
    int m_iSelectedRow = -1;
    int m_iModule = -1;
    int m_iParameter = -1;
    wxListCtrl* m_pListCtrl = nullptr;
    wxStaticText* m_pStatusText = nullptr;
    wxButton* m_pClearButton = nullptr;
    wxButton* m_pCancelButton = nullptr;

private:
    void CreateControls();
    void apply(int status, int byteA);
    wxDECLARE_DYNAMIC_CLASS(autoParamMidiMap);
    wxDECLARE_EVENT_TABLE();
};

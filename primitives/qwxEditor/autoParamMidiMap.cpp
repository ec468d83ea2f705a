/*
 * Turns one incoming MIDI event into a mapping for an engine parameter. setPlugin arms the wait at
 * once for a single parameter; in listing mode picking a row does. processMidiMessage claims the
 * event by clearing m_bWaitingForMidi and queues the bytes as a button event, which OnApplyMidiMap
 * unpacks for apply to hand to the engine. Create has to run before setPlugin, which uses the
 * controls. The flag is the one data member the MIDI side touches; row, target and widgets belong
 * to the GUI thread.
 */
#include "qwxEditor/autoParamMidiMap.h"

#include <algorithm>
#include <iterator>

#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "qwxAudioPlugin/Vw_miscNativeAccess.h"

wxIMPLEMENT_DYNAMIC_CLASS(autoParamMidiMap, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(autoParamMidiMap, wxDialog)
    EVT_LIST_ITEM_SELECTED(10001, autoParamMidiMap::OnListctrlSelected)
    EVT_BUTTON(10003, autoParamMidiMap::OnButton1Click)
    EVT_BUTTON(10002, autoParamMidiMap::OnButtonCancel)
    EVT_BUTTON(XRCID("APPLY_MIDI_MAP"), autoParamMidiMap::OnApplyMidiMap)
wxEND_EVENT_TABLE()
// clang-format on

autoParamMidiMap::autoParamMidiMap() {}

autoParamMidiMap::autoParamMidiMap(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool autoParamMidiMap::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style) {
    m_pListCtrl = nullptr;
    m_pStatusText = nullptr;
    m_pClearButton = m_pCancelButton = nullptr;
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog")) return false;
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void autoParamMidiMap::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_pListCtrl = new wxListCtrl(this, 10001, wxDefaultPosition, wxSize(512, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
    top->Add(m_pListCtrl, 0, wxGROW | wxALL, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_pStatusText = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Please select parameter from list..."),
                                     wxDefaultPosition, wxSize(200, -1), 0);
    // The box takes the wider of its two texts, so neither is cut at the skin's font.
    int widest = 200;
    for (const char* text : {"Please select parameter from list...", "Waiting for MIDI event..."})
        widest = std::max(widest, m_pStatusText->GetTextExtent(wxGetTranslation(text)).x);
    m_pStatusText->SetMinSize(wxSize(widest, -1));
    row->Add(m_pStatusText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pClearButton = new wxButton(this, 10003, wxGetTranslation("Clear"));
    row->Add(m_pClearButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pCancelButton = new wxButton(this, 10002, wxGetTranslation("Cancel"));
    row->Add(m_pCancelButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Has no entry in the event table: wxID_CANCEL gets wxDialog's own handling, which closes the
    // dialog. The Cancel button above has id 10002 and just stops the wait.
    row->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Done")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// Compares the whole status byte, channel bits included: 176 with 7 gives "CC (7)", while 177 with
// 7 reaches the default and gives "Status=177 (ByteA=7)". Status -1 stands for no mapping and
// gives an empty string.
wxString autoParamMidiMap::sayMidiMap(int status, int byteA) {
    switch (status) {
        case -1: return wxString();
        case 144: return wxString::Format("Note On (%d)", byteA);
        case 176: return wxString::Format("CC (%d)", byteA);
        case 192: return wxString::Format("Program Change (%d)", byteA);
        case 224: return wxString::Format("Pitch Bend (%d)", byteA);
        default: return wxString::Format("Status=%d (ByteA=%d)", status, byteA);
    }
}

// Call before ShowModal: in one-parameter mode the OnButtonCancel call below would end a modal
// loop already running.
void autoParamMidiMap::setPlugin(Vw_miscNativeAccess* engine, int module, int parameter) {
    m_iSelectedRow = -1;
    m_pEngine = engine;
    m_iModule = module;
    m_iParameter = parameter;
    wxCommandEvent none;
    // Serves as a reset that drops an earlier wait. The new module and parameter are stored first
    // because it asks isListing().
    OnButtonCancel(none);
    const bool sub = engine->hasSubModules();
    m_pListCtrl->ClearAll();
    if (sub) {
        m_pListCtrl->InsertColumn(0, wxGetTranslation("#"), wxLIST_FORMAT_LEFT, 32);
        m_pListCtrl->InsertColumn(1, wxGetTranslation("Module name"), wxLIST_FORMAT_LEFT, 120);
        m_pListCtrl->InsertColumn(2, wxGetTranslation("Parameter name"), wxLIST_FORMAT_LEFT, 200);
        m_pListCtrl->InsertColumn(3, wxGetTranslation("MIDI mapping"), wxLIST_FORMAT_LEFT, 120);
    } else {
        m_pListCtrl->InsertColumn(0, wxGetTranslation("Parameter name"), wxLIST_FORMAT_LEFT, 200);
        m_pListCtrl->InsertColumn(1, wxGetTranslation("MIDI mapping"), wxLIST_FORMAT_LEFT, 120);
    }
    m_pListCtrl->DeleteAllItems();
    if (isListing()) {
        qwxAutoParamList map = engine->getAutoParamList();
        long r = 0;
        // Rows follow the map's iteration order without gaps, since apply finds the entry by
        // stepping m_iSelectedRow places from begin(). Sorting or filtering rows here would map
        // the wrong parameter.
        for (qwxAutoParamPos it = map.begin(); it != map.end(); ++it, ++r) {
            const wxString name = engine->getAutoParameterName(it);
            int status = -1, data = -1;
            engine->getAutoParamMidiMap(it, status, data);
            m_pListCtrl->InsertItem(r, " ");
            if (sub) {
                m_pListCtrl->SetItem(r, 0, wxString::Format("%d", engine->getAutoParamSubModuleNumber(it)));
                m_pListCtrl->SetItem(r, 1, engine->getAutoParamSubModuleName(it));
                m_pListCtrl->SetItem(r, 2, name);
                m_pListCtrl->SetItem(r, 3, sayMidiMap(status, data));
            } else {
                m_pListCtrl->SetItem(r, 0, name);
                m_pListCtrl->SetItem(r, 1, sayMidiMap(status, data));
            }
            m_pListCtrl->SetItemBackgroundColour(r, r % 2 == 0 ? wxColour(248, 248, 248) : wxColour(255, 255, 255));
        }
        return;
    }
    // A single parameter leaves nothing to pick or clear. The pointers become null so that
    // OnListctrlSelected and OnButtonCancel skip the destroyed controls.
    for (wxWindow** w : {reinterpret_cast<wxWindow**>(&m_pListCtrl), reinterpret_cast<wxWindow**>(&m_pClearButton),
                         reinterpret_cast<wxWindow**>(&m_pCancelButton)}) {
        (*w)->Enable(false);
        (*w)->Destroy();
        *w = nullptr;
    }
    Fit();
    Layout();
    // Arms the wait through the same handler as a click. Row 0 is a placeholder, as apply reads
    // the row in listing mode alone.
    wxListEvent first(wxEVT_LIST_ITEM_SELECTED, 10001);
    first.m_itemIndex = 0;
    OnListctrlSelected(first);
}

void autoParamMidiMap::OnListctrlSelected(wxListEvent& event) {
    m_iSelectedRow = int(event.GetIndex());
    if (m_pCancelButton) m_pCancelButton->Enable(true);
    if (m_pClearButton) m_pClearButton->Enable(true);
    m_bWaitingForMidi = true;
    m_pStatusText->SetLabel("Waiting for MIDI event...");
}

// Also called by setPlugin and apply to return to idle. Clearing the row turns an event still in
// the queue into a no-op in listing mode, because apply refuses row -1.
void autoParamMidiMap::OnButtonCancel(wxCommandEvent&) {
    m_bWaitingForMidi = false;
    if (m_pCancelButton) m_pCancelButton->Enable(false);
    if (m_pClearButton) m_pClearButton->Enable(false);
    m_iSelectedRow = -1;
    if (m_pStatusText) m_pStatusText->SetLabel("Please select parameter from list...");
    if (!isListing() && IsModal()) EndModal(1);
}

bool autoParamMidiMap::processMidiMessage(unsigned char status, unsigned char byteA, unsigned char) {
    // Only the first event while waiting is taken, whatever thread it comes from.
    bool waiting = true;
    // Tests and clears the flag in one step, so two threads cannot both take an event.
    if (!m_bWaitingForMidi.compare_exchange_strong(waiting, false)) return false;
    // The bytes travel inside the event: nothing here is shared with the GUI thread.
    wxCommandEvent* event = new wxCommandEvent(wxEVT_COMMAND_BUTTON_CLICKED, XRCID("APPLY_MIDI_MAP"));
    // Status 176 with byte 7 packs to 45063; OnApplyMidiMap gets 176 back from the shift by 8 and
    // 7 from the low byte.
    event->SetInt(int(status) << 8 | int(byteA));
    event->SetExtraLong(1);
    // QueueEvent takes ownership of the heap event and may be called from a thread other than the
    // GUI's, so nothing is deleted here.
    QueueEvent(event);
    return true;
}

void autoParamMidiMap::OnButton1Click(wxCommandEvent&) { apply(-1, -1); }

void autoParamMidiMap::OnApplyMidiMap(wxCommandEvent& event) {
    if (event.GetExtraLong() == 1) apply(event.GetInt() >> 8 & 0xFF, event.GetInt() & 0xFF);
    else apply(m_iMidiStatus, m_iMidiByteA);
}

void autoParamMidiMap::apply(int status, int byteA) {
    m_iMidiStatus = status;
    m_iMidiByteA = byteA;
    int module = m_iModule, parameter = m_iParameter;
    if (isListing()) {
        qwxAutoParamList map = m_pEngine->getAutoParamList();
        if (m_iSelectedRow < 0 || m_iSelectedRow >= int(map.size())) return;
        const AUTO_PARAMETER_MAP& entry = *std::next(map.begin(), m_iSelectedRow);
        module = entry.module;
        parameter = entry.id;
    }
    m_pEngine->createNewMidiMap(module, parameter, status, byteA);
    const wxString text = sayMidiMap(status, byteA);
    if (isListing()) {
        // Column 3 or 1 is where setPlugin put the MIDI mapping. The cell is written before
        // OnButtonCancel, which sets m_iSelectedRow to -1.
        m_pListCtrl->SetItem(m_iSelectedRow, m_pEngine->hasSubModules() ? 3 : 1, text);
        wxCommandEvent none;
        OnButtonCancel(none);
    } else if (IsModal()) {
        EndModal(1);
    }
}

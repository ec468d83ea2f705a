// The transient page: a decaying sine burst through the module (or a private tube
// stage) against the test signal, over time.
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "plot/qwxGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakMeasurePages.h"

enum {
    ID_TR_REFRESH = 10033,
    ID_TR_FREQ = 10035,
    ID_TR_DB = 10036,
    ID_TR_HALFLIFE = 10038,
    ID_TR_LENGTH = 10081
};

namespace {
// The oscilloscope page keeps settings of the same names apart from these.
float g_oscFrequency = 300.0f;
float g_oscDb = 0.0f;
// This and the analysis length are in milliseconds. The choice handlers write them and they
// outlive the dialog, so a page opened later starts from the values last chosen.
float g_oscTransLength = 100.0f;
float g_oscTotalLength = 1000.0f;

// Labels and values pair up by index, so a new entry goes at the same place in both arrays, and
// the count passed to tweakMakeChoice has to follow.
const char* const kHalfLives[] = {"1 ms", "2 ms", "5 ms", "10 ms", "25 ms", "50 ms", "100 ms", "500 ms", "1000 ms"};
const int kHalfLifeValues[] = {1, 2, 5, 10, 25, 50, 100, 500, 1000};
const char* const kLengths[] = {"10 ms", "100 ms", "1 sec", "5 sec"};
const int kLengthValues[] = {10, 100, 1000, 5000};
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleTransient, wxDialog);

wxBEGIN_EVENT_TABLE(TweakModuleTransient, wxDialog)
    EVT_CHOICE(ID_TR_FREQ, TweakModuleTransient::OnSChoiceFrequencySelected)
    EVT_CHOICE(ID_TR_DB, TweakModuleTransient::OnSChoiceDbSelected)
    EVT_CHOICE(ID_TR_HALFLIFE, TweakModuleTransient::OnChoice1Selected)
    EVT_CHOICE(ID_TR_LENGTH, TweakModuleTransient::OnChoiceSelected)
    EVT_BUTTON(ID_TR_REFRESH, TweakModuleTransient::OnSRefreshClick)
wxEND_EVENT_TABLE()

TweakModuleTransient::TweakModuleTransient()
    : tweakTracePage(g_oscFrequency, g_oscDb, wxColour(128, 33, 33), wxColour(66, 66, 192)) {}

TweakModuleTransient::TweakModuleTransient(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, long style)
    : TweakModuleTransient() {
    Create(parent, id, caption, pos, size, style);
}

void TweakModuleTransient::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row);
    // The grid fills row by row: four labels and the Done button make the first row, four choices
    // and Refresh the second. The order of the Add calls is therefore what puts each label above
    // its choice.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 5, 0, 0);
    row->Add(grid, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    for (const char* text : {"Burst frequency", "Peak volume", "Transient length", "Analysis length"})
        grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(text)), 0, wxALIGN_CENTER);
    grid->Add(tweakMakeDoneButton(this), 0, wxALIGN_CENTER | wxLEFT, 5);
    const wxSize wide(128, -1);
    makeSignalChoices(ID_TR_FREQ, ID_TR_DB, wide);
    transientChoice = tweakMakeChoice(this, ID_TR_HALFLIFE, kHalfLives, kHalfLifeValues, 9, g_oscTransLength, wide);
    lengthChoice = tweakMakeChoice(this, ID_TR_LENGTH, kLengths, kLengthValues, 4, g_oscTotalLength, wide);
    for (wxChoice* c : {frequencyChoice, levelChoice, transientChoice, lengthChoice})
        grid->Add(c, 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(new wxButton(this, ID_TR_REFRESH, _("Refresh")), 0, wxALIGN_CENTER | wxLEFT, 5);
    graph = tweakMakeGraph(this, wxSize(-1, 400), -1.0f);
    top->Add(graph, 0, wxEXPAND | wxALL, 5);
    // Cleared here, so a private tube stage has to be assigned after the controls are built or it
    // is lost.
    tube = nullptr;
}

// Milliseconds to samples, with the fraction cut off: 10 ms at 44100 Hz gives 441 samples, 5000 ms
// gives 220500.
int TweakModuleTransient::traceLength(float rate) const { return int(g_oscTotalLength * rate / 1000.0f); }

// Reads the settings at the moment of the call, so a signal made later uses whatever the choice
// handlers stored last.
void TweakModuleTransient::makeSignal(float* out, int count, float rate) const {
    tweakBurstSignal(out, count, g_oscFrequency, g_oscDb, g_oscTransLength, rate);
}

// Stores the new half-life and draws nothing itself; the value counts from the next makeSignal
// call.
void TweakModuleTransient::OnChoice1Selected(wxCommandEvent&) {
    g_oscTransLength = float(tweakChoiceValue(transientChoice));
}

// Changes what traceLength returns from now on; a trace already measured keeps its old length.
void TweakModuleTransient::OnChoiceSelected(wxCommandEvent&) {
    g_oscTotalLength = float(tweakChoiceValue(lengthChoice));
}

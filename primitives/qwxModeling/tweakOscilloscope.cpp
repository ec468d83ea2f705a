// The oscilloscope page: a few periods of a sine through the module (or a private
// tube stage) against the test signal, over time.
#include <algorithm>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "plot/qwxGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakMeasurePages.h"

enum { ID_OSC_REFRESH = 10033, ID_OSC_FREQ = 10035, ID_OSC_DB = 10036, ID_OSC_PERIODS = 10038 };

namespace {
// The transient page keeps settings of the same names apart from these.
float g_oscFrequency = 300.0f;
float g_oscDb = 0.0f;
float g_oscRevs = 4.0f;

const char* const kFrequencies[] = {"50 Hz",  "100 Hz",  "150 Hz",  "300 Hz", "600 Hz",
                                    "1000 Hz", "1500 Hz", "2000 Hz", "5000 Hz"};
const int kFrequencyValues[] = {50, 100, 150, 300, 600, 1000, 1500, 2000, 5000};
const char* const kLevels[] = {"-24 dB", "-12 dB", "-9 dB", "-6 dB", "-3 dB", "0 dB",  "3 dB",
                               "6 dB",   "9 dB",   "12 dB", "15 dB", "18 dB", "21 dB", "24 dB",
                               "32 dB",  "35 dB",  "38 dB", "44 dB", "50 dB"};
const int kLevelValues[] = {-24, -12, -9, -6, -3, 0, 3, 6, 9, 12, 15, 18, 21, 24, 32, 35, 38, 44, 50};
const char* const kPeriods[] = {"1 period",  "2 periods", "3 periods", "4 periods", "5 periods",
                                "6 periods", "7 periods", "8 periods", "9 periods", "10 periods"};
const int kPeriodValues[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleOscilloscope, wxDialog);

wxBEGIN_EVENT_TABLE(TweakModuleOscilloscope, wxDialog)
    EVT_CHOICE(ID_OSC_FREQ, TweakModuleOscilloscope::OnSChoiceFrequencySelected)
    EVT_CHOICE(ID_OSC_DB, TweakModuleOscilloscope::OnSChoiceDbSelected)
    EVT_CHOICE(ID_OSC_PERIODS, TweakModuleOscilloscope::OnChoice1Selected)
    EVT_BUTTON(ID_OSC_REFRESH, TweakModuleOscilloscope::OnSRefreshClick)
wxEND_EVENT_TABLE()

TweakModuleOscilloscope::TweakModuleOscilloscope(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool TweakModuleOscilloscope::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style) {
    frequencyChoice = levelChoice = periodsChoice = nullptr;
    graph = nullptr;
    return createPage(parent, id, caption, pos, size, style);
}

void TweakModuleOscilloscope::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row);
    frequencyChoice = tweakMakeChoice(this, ID_OSC_FREQ, kFrequencies, kFrequencyValues, 9, g_oscFrequency);
    levelChoice = tweakMakeChoice(this, ID_OSC_DB, kLevels, kLevelValues, 19, g_oscDb);
    periodsChoice = tweakMakeChoice(this, ID_OSC_PERIODS, kPeriods, kPeriodValues, 10, g_oscRevs);
    for (wxChoice* c : {frequencyChoice, levelChoice, periodsChoice})
        row->Add(c, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(20, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, ID_OSC_REFRESH, _("Refresh")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxButton* done = new wxButton(this, wxID_CANCEL, _("Done"));
    done->SetDefault();
    row->Add(done, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    graph = tweakMakeGraph(this, wxSize(-1, 400), -1.0f);
    top->Add(graph, 0, wxEXPAND | wxALL, 5);
    tube = nullptr;
}

void TweakModuleOscilloscope::set(Vw_miscCoreAccess* core, qwxcTube3<float, 0>* stage) {
    module = core;
    tube = stage;
    if (!graph || (!core && !stage)) return;
    // The tube path runs a private stage: the live module is neither silenced nor
    // locked, and gives only its rate (a stage without one runs at 44100 Hz, as
    // the tube page sets it up).
    tweakSkipGuard skip(stage ? nullptr : core);
    const float rate = core ? core->getSampleRate() : 44100.0f;
    const float f = g_oscFrequency;
    const int count = rate > 0.0f ? int(g_oscRevs * rate / f) : 0;
    tweakTrace trace;
    if (!tweakAllocateTrace(trace, count)) return;
    tweakSineSignal(trace.in.data(), count, f, g_oscDb, rate);
    if (count > 0) std::copy(trace.in.data(), trace.in.data() + count, trace.out.data());
    if (!tweakProcessTrace(core, stage, trace)) return;
    tweakPlotTraces(graph, trace, rate, wxColour(128, 66, 66), wxColour(92, 92, 192));
}

void TweakModuleOscilloscope::OnSChoiceFrequencySelected(wxCommandEvent&) {
    g_oscFrequency = float(tweakChoiceValue(frequencyChoice));
}

void TweakModuleOscilloscope::OnSChoiceDbSelected(wxCommandEvent&) { g_oscDb = float(tweakChoiceValue(levelChoice)); }

void TweakModuleOscilloscope::OnChoice1Selected(wxCommandEvent&) { g_oscRevs = float(tweakChoiceValue(periodsChoice)); }

void TweakModuleOscilloscope::OnSRefreshClick(wxCommandEvent&) { set(module, tube); }

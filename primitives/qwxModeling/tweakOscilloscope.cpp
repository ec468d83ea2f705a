// The oscilloscope page: a few periods of a sine through the module (or a private
// tube stage) against the test signal, over time.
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
// Kept at file scope, so the chosen frequency, level and number of periods outlive the page and
// are there again when it is next opened.
float g_oscDb = 0.0f;
float g_oscRevs = 4.0f;

// Runs parallel to kPeriodValues, entry for entry; CreateControls passes the length 10 by hand, so
// a change must touch both arrays and that count.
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

TweakModuleOscilloscope::TweakModuleOscilloscope()
    : tweakTracePage(g_oscFrequency, g_oscDb, wxColour(128, 66, 66), wxColour(92, 92, 192)) {}

TweakModuleOscilloscope::TweakModuleOscilloscope(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style)
    : TweakModuleOscilloscope() {
    // The delegated constructor has already finished here, so the base holds its settings and
    // colours before Create builds the controls.
    Create(parent, id, caption, pos, size, style);
}

void TweakModuleOscilloscope::CreateControls() {
    makeSignalChoices(ID_OSC_FREQ, ID_OSC_DB);
    periodsChoice = tweakMakeChoice(this, ID_OSC_PERIODS, kPeriods, kPeriodValues, 10, g_oscRevs);
    // The choices must exist by now, because the layout takes their pointers.
    graph = tweakLayoutSinePage(this, {frequencyChoice, levelChoice, periodsChoice}, ID_OSC_REFRESH, -1.0f);
    tube = nullptr;
}

// Samples in the trace: periods times samples per period, cut to a whole number. With 4 periods at
// 300 Hz and a rate of 48000, 4 * 48000 / 300 gives 640.
int TweakModuleOscilloscope::traceLength(float rate) const { return int(g_oscRevs * rate / g_oscFrequency); }

void TweakModuleOscilloscope::makeSignal(float* out, int count, float rate) const {
    tweakSineSignal(out, count, g_oscFrequency, g_oscDb, rate);
}

// Takes the number that belongs to the selected entry; traceLength reads it the next time a trace
// is measured.
void TweakModuleOscilloscope::OnChoice1Selected(wxCommandEvent&) { g_oscRevs = float(tweakChoiceValue(periodsChoice)); }

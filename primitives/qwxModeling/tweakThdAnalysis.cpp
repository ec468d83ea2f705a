// The harmonic-distortion page: the spectrum of a sine after the module, relative
// to the strongest bin of the harmonic band, with the harmonics labelled.
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "plot/qwxGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakMeasurePages.h"

// Shows the distortion spectrum of a module driven by a sine, with frequency, level and harmonic
// count picked from three choices. The choice handlers only store the new value; a measurement
// runs when set() is called, either from outside or through the refresh button. The page has to be
// created before set(), which does nothing but remember the module while there is no graph.
enum { ID_THD_REFRESH = 10033, ID_THD_FREQ = 10035, ID_THD_DB = 10036, ID_THD_HARMONICS = 10038 };

namespace {
// Shared by every instance of the page and kept after it closes, so a page created later starts
// with the last selection.
float g_thdFrequency = 150.0f;
float g_thdDb = 0.0f;
int g_thdHarmonics = 6;

// Labels pair with kLevelValues by index, for example entry 2 is "-16 dB" and -16. The entry count
// is taken from the values alone, so extend both arrays together.
const char* const kLevels[] = {"-64 dB", "-48 dB", "-16 dB", "-8 dB", "-3 dB", "0 dB",
                               "3 dB",   "8 dB",   "16 dB",  "48 dB", "64 dB"};
const int kLevelValues[] = {-64, -48, -16, -8, -3, 0, 3, 8, 16, 48, 64};
const char* const kHarmonics[] = {"1 harmonic",  "2 harmonics",  "3 harmonics", "4 harmonics",
                                  "5 harmonics", "6 harmonics",  "7 harmonics", "8 harmonics",
                                  "9 harmonics", "10 harmonics", "11 harmonics", "12 harmonics"};
// The largest value, 12, matches the cap of the labelling loop in set(); raise both together.
const int kHarmonicValues[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleThdAnalysis, wxDialog);

wxBEGIN_EVENT_TABLE(TweakModuleThdAnalysis, wxDialog)
    EVT_CHOICE(ID_THD_FREQ, TweakModuleThdAnalysis::OnSChoiceFrequencySelected)
    EVT_CHOICE(ID_THD_DB, TweakModuleThdAnalysis::OnSChoiceDbSelected)
    EVT_CHOICE(ID_THD_HARMONICS, TweakModuleThdAnalysis::OnChoice1Selected)
    EVT_BUTTON(ID_THD_REFRESH, TweakModuleThdAnalysis::OnSRefreshClick)
wxEND_EVENT_TABLE()

TweakModuleThdAnalysis::TweakModuleThdAnalysis(wxWindow* parent, wxWindowID id, const wxString& caption,
                                               const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool TweakModuleThdAnalysis::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                    const wxSize& size, long style) {
    // Cleared ahead of createPage, because set() takes a null graph to mean that the controls do
    // not exist yet.
    frequencyChoice = levelChoice = harmonicsChoice = nullptr;
    graph = nullptr;
    return createPage(parent, id, caption, pos, size, style);
}

void TweakModuleThdAnalysis::CreateControls() {
    const int L = int(sizeof kLevelValues / sizeof *kLevelValues);
    const int H = int(sizeof kHarmonicValues / sizeof *kHarmonicValues);
    frequencyChoice = tweakMakeFrequencyChoice(this, ID_THD_FREQ, g_thdFrequency);
    levelChoice = tweakMakeChoice(this, ID_THD_DB, kLevels, kLevelValues, L, g_thdDb);
    harmonicsChoice = tweakMakeChoice(this, ID_THD_HARMONICS, kHarmonics, kHarmonicValues, H, float(g_thdHarmonics));
    graph = tweakLayoutSinePage(this, {frequencyChoice, levelChoice, harmonicsChoice}, ID_THD_REFRESH, 5.0f);
}

int TweakModuleThdAnalysis::set(Vw_miscCoreAccess* core) {
    // Stored before the null test, so a null core also turns later refreshes into no-ops. Every
    // path returns 0, so the result does not tell whether a measurement succeeded.
    module = core;
    if (!core || !graph) return 0;
    tweakSkipGuard skip(core);
    const float f = g_thdFrequency;
    const int H = g_thdHarmonics;
    const float rate = core->getSampleRate();
    graph->setUnitX("Hz", 0);
    graph->setUnitY("dB", 0);
    graph->m_fXMin[0] = 0.0f;
    // The axis ends at half the sample rate, for example 24000 Hz at 48000 Hz.
    graph->m_fXMax[0] = rate * 0.5f;
    graph->m_fYMin[0] = -124.0f;
    graph->m_fYMax[0] = 0.0f;
    graph->clearAnnotations();
    tweakThdResult r;
    const bool measured = tweakMeasureThd(core, f, g_thdDb, H, r);
    // Done before the success test: after a failed measurement the axes are still updated and the
    // old labels are gone, but no new curve is set.
    graph->m_fXLinearity[0] = r.alinearity;
    graph->m_bTemplateDirty = true;
    if (!measured) return 0;
    // Harmonics count from 1 and peaks from 0: with f = 150, n = 3 reads peak[2] and puts its
    // label at 450 Hz. n = 1 is the fundamental. Peaks at or below -199 dB get no label.
    for (int n = 1; n <= H && n <= 12; ++n) {
        const float P = r.peak[n - 1];
        if (P > -199.0f)
            graph->annotate(float(n) * f, P, tweakHarmonicLabel(n, int(float(n) * f), P), false, 0);
    }
    graph->setData(r.level.data(), tweakSpectrumBins, REFRESH_NOW, 0, wxColour(0, 0, 0), 0);
    return 0;
}

void TweakModuleThdAnalysis::OnSChoiceFrequencySelected(wxCommandEvent&) {
    g_thdFrequency = float(tweakChoiceValue(frequencyChoice));
}

void TweakModuleThdAnalysis::OnSChoiceDbSelected(wxCommandEvent&) { g_thdDb = float(tweakChoiceValue(levelChoice)); }

void TweakModuleThdAnalysis::OnChoice1Selected(wxCommandEvent&) { g_thdHarmonics = tweakChoiceValue(harmonicsChoice); }

// Reuses the pointer from the last set() call, so that module must outlive the page or be replaced
// by another set().
void TweakModuleThdAnalysis::OnSRefreshClick(wxCommandEvent&) { set(module); }

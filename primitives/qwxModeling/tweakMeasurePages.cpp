/*
 * Holds what the measuring dialogs have in common and opens them. Small builders make the graph,
 * the choices, the "Done" button and the layout of the sine pages. tweakTracePage turns the chosen
 * frequency and level into a test signal, runs it through a module or a private tube stage and
 * plots input and output together. tweakOpenMeasuringPage maps a board item type to a page that is
 * built, measured and shown modally, and tweakInstallMeasuringPages hands two of the same pages to
 * the tube page. A trace page must have its graph before set() is called, since set() measures
 * nothing without one.
 */
#include "qwxModeling/tweakMeasurePages.h"

#include <algorithm>
#include <cstdint>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "plot/qwxGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxSlider.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakTubePages.h"

// ---------------------------------------------------------------- shared pieces

qwxGraph* tweakMakeGraph(wxWindow* parent, const wxSize& size, float xAlinearity) {
    // The parent window owns the graph, as it does any wx child, so callers keep the pointer but
    // do not delete it.
    qwxGraph* g = new qwxGraph(parent, 10032, wxDefaultPosition, size, wxNO_BORDER, wxDefaultValidator, "control");
    g->setType(0);
    g->setBitmapPath("skins");
    g->m_fXLinearity[0] = xAlinearity;
    g->m_fYLinearity[0] = -1.0f;
    // Each function here that changes an axis range or linearity raises this flag afterwards; keep
    // the pair together in new code.
    g->m_bTemplateDirty = true;
    return g;
}

wxChoice* tweakMakeChoice(wxWindow* parent, int id, const char* const* texts, const int* values, int count,
                          float setting, const wxSize& size) {
    wxChoice* c = new wxChoice(parent, id, wxDefaultPosition, size);
    // Truncation drops the fraction: 1500.0 finds the 1500 entry, while 99.9 becomes 99, matches
    // no test frequency and leaves the choice without a selection.
    const int wanted = int(setting);
    int selected = wxNOT_FOUND;
    for (int i = 0; i < count; ++i) {
        // The integer itself travels in the client data pointer and is never dereferenced. Going
        // through intptr_t keeps the cast at pointer width, so negative entries such as -24
        // survive the round trip to tweakChoiceValue.
        c->Append(wxString::FromAscii(texts[i]), reinterpret_cast<void*>(intptr_t(values[i])));
        if (selected == wxNOT_FOUND && values[i] == wanted) selected = i;
    }
    if (selected != wxNOT_FOUND) c->SetSelection(selected);
    return c;
}

int tweakChoiceValue(const wxChoice* choice) {
    // A null choice and a choice without a selection both give 0, which is also the value of the
    // "0 dB" entry.
    const int i = choice ? choice->GetSelection() : wxNOT_FOUND;
    if (i == wxNOT_FOUND) return 0;
    return int(reinterpret_cast<intptr_t>(choice->GetClientData(unsigned(i))));
}

namespace {

// Texts and values are parallel arrays: entry i of one belongs to entry i of the other. The count
// 9 is written out in tweakMakeFrequencyChoice, so a new frequency has to be added in three
// places.
const char* const kFrequencies[] = {"50 Hz",  "100 Hz",  "150 Hz",  "300 Hz", "600 Hz",
                                    "1000 Hz", "1500 Hz", "2000 Hz", "5000 Hz"};
const int kFrequencyValues[] = {50, 100, 150, 300, 600, 1000, 1500, 2000, 5000};
const char* const kTraceLevels[] = {"-24 dB", "-12 dB", "-9 dB", "-6 dB", "-3 dB", "0 dB",  "3 dB",
                                    "6 dB",   "9 dB",   "12 dB", "15 dB", "18 dB", "21 dB", "24 dB",
                                    "32 dB",  "35 dB",  "38 dB", "44 dB", "50 dB"};
// Must keep the order and length of kTraceLevels; makeSignalChoices passes the count 19 by hand.
const int kTraceLevelValues[] = {-24, -12, -9, -6, -3, 0, 3, 6, 9, 12, 15, 18, 21, 24, 32, 35, 38, 44, 50};

}  // namespace

wxChoice* tweakMakeFrequencyChoice(wxWindow* parent, int id, float setting, const wxSize& size) {
    return tweakMakeChoice(parent, id, kFrequencies, kFrequencyValues, 9, setting, size);
}

wxButton* tweakMakeDoneButton(wxWindow* parent) {
    // With wxID_CANCEL the dialog's standard handling ends the modal loop, so no handler needs
    // binding here.
    wxButton* done = new wxButton(parent, wxID_CANCEL, _("Done"));
    done->SetDefault();
    return done;
}

qwxGraph* tweakLayoutSinePage(wxWindow* page, std::initializer_list<wxChoice*> choices, int refreshId,
                              float xAlinearity) {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(top);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row);
    for (wxChoice* c : choices) row->Add(c, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(20, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(page, refreshId, _("Refresh")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(tweakMakeDoneButton(page), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Only the height is fixed. The width of -1 together with wxEXPAND lets the graph stretch to
    // the width of the page.
    qwxGraph* graph = tweakMakeGraph(page, wxSize(-1, 400), xAlinearity);
    top->Add(graph, 0, wxEXPAND | wxALL, 5);
    return graph;
}

void tweakPrepareResponsePlot(qwxGraph* graph, qwxSlider* slider, float rate, float levelMin, float levelMax) {
    graph->setUnitX("Hz", 0);
    graph->setUnitY("dB", 0);
    graph->setUnitY("Phase", 1);
    // Both curves share one frequency axis from 0 to half the sample rate, so a rate of 44100
    // gives 0 to 22050 Hz. Index 0 is the level in dB and index 1 the phase.
    for (int s = 0; s < 2; ++s) {
        graph->m_fXMin[s] = 0.0f;
        graph->m_fXMax[s] = rate * 0.5f;
        graph->m_fXLinearity[s] = g_TweakFanalyzerAlinearity;
    }
    graph->m_fYMin[0] = levelMin;
    graph->m_fYMax[0] = levelMax;
    graph->m_fYMin[1] = -10.0f;
    graph->m_fYMax[1] = 10.0f;
    graph->m_bTemplateDirty = true;
    graph->setColor(wxColour(155, 0, 0), 1);
    if (slider) slider->setValue(g_TweakFanalyzerAlinearity);
}

void tweakAlinearityMoved(qwxSlider* slider, qwxGraph* graph) {
    if (!slider || !graph) return;
    const float v = slider->getValue();
    // The value is kept globally, so the next response page starts with it when
    // tweakPrepareResponsePlot reads it back.
    g_TweakFanalyzerAlinearity = v;
    graph->m_fXLinearity[0] = graph->m_fXLinearity[1] = v;
    graph->m_bTemplateDirty = true;
    graph->refresh(REFRESH_LATER);
}

// ---------------------------------------------------------------- trace pages

bool tweakTracePage::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style) {
    // The pointers are cleared before createPage so that controls assigned during that call are
    // not wiped afterwards.
    frequencyChoice = levelChoice = nullptr;
    graph = nullptr;
    return createPage(parent, id, caption, pos, size, style);
}

void tweakTracePage::makeSignalChoices(int frequencyId, int levelId, const wxSize& size) {
    // Both settings are references to values outside the page, so a newly built page opens with
    // the entries last picked in an earlier one.
    frequencyChoice = tweakMakeFrequencyChoice(this, frequencyId, frequencySetting, size);
    levelChoice = tweakMakeChoice(this, levelId, kTraceLevels, kTraceLevelValues, 19, levelSetting, size);
}

void tweakTracePage::set(Vw_miscCoreAccess* core, qwxcTube3<float, 0>* stage) {
    // Module and stage are remembered before the early return, because Refresh calls set() again
    // with these two members.
    module = core;
    tube = stage;
    if (!graph || (!core && !stage)) return;
    // The tube path runs a private stage: the live module is neither silenced nor
    // locked, and gives only its rate (a stage without one runs at 44100 Hz, as
    // the tube page sets it up).
    tweakSkipGuard skip(stage ? nullptr : core);
    const float rate = core ? core->getSampleRate() : 44100.0f;
    // traceLength expects a rate above 0, so any other rate gives an empty trace instead of
    // calling it.
    const int count = rate > 0.0f ? traceLength(rate) : 0;
    tweakTrace trace;
    if (!tweakAllocateTrace(trace, count)) return;
    makeSignal(trace.in.data(), count, rate);
    // The output buffer starts as a copy of the test signal, while trace.in stays available for
    // plotting beside the result.
    if (count > 0) std::copy(trace.in.data(), trace.in.data() + count, trace.out.data());
    // A failed run returns before plotting, so the graph keeps what it showed before.
    if (!tweakProcessTrace(core, stage, trace)) return;
    tweakPlotTraces(graph, trace, rate, outColour, inColour);
}

void tweakTracePage::OnSChoiceFrequencySelected(wxCommandEvent&) {
    // Only the setting changes here; the plot follows at the next Refresh.
    frequencySetting = float(tweakChoiceValue(frequencyChoice));
}

void tweakTracePage::OnSChoiceDbSelected(wxCommandEvent&) { levelSetting = float(tweakChoiceValue(levelChoice)); }

void tweakTracePage::OnSRefreshClick(wxCommandEvent&) { set(module, tube); }

// ---------------------------------------------------------------- openers

namespace {

// Built on the stack, measured once, shown modally, gone when the modal loop ends.
template <typename Page, typename Measure>
void runMeasuringPage(wxWindow* parent, const wxString& title, Measure measure) {
    Page page(parent, -1, title, wxDefaultPosition, wxSize(400, 300), tweakFixedPageStyle);
    // Measuring has to come first, since tweakRunModal normally returns only when the dialog has
    // been closed.
    measure(page);
    tweakRunModal(&page);
}

void openTubeSine(wxWindow* parent, Vw_miscCoreAccess* module, qwxcTube3<float, 0>* stage) {
    // Capturing by reference works because the lambda is called before this function returns. A
    // stage that is not null makes set() take the tube path.
    runMeasuringPage<TweakModuleOscilloscope>(parent, "Sine wave response",
                                              [&](TweakModuleOscilloscope& p) { p.set(module, stage); });
}

void openTubeTransient(wxWindow* parent, Vw_miscCoreAccess* module, qwxcTube3<float, 0>* stage) {
    runMeasuringPage<TweakModuleTransient>(parent, "Transient response",
                                           [&](TweakModuleTransient& p) { p.set(module, stage); });
}

}  // namespace

// Each page case blocks until its dialog closes, so true means that the page has already been
// shown and is gone.
bool tweakOpenMeasuringPage(int type, wxWindow* parent, Vw_miscCoreAccess* module) {
    switch (type) {
        case TWEAK_TYPE_FREQUENCY_ANALYSIS:
            runMeasuringPage<TweakModuleFrequencyResponse>(parent, "Frequency response",
                                                           [&](TweakModuleFrequencyResponse& p) { p.set(module); });
            return true;
        case TWEAK_TYPE_THD_ANALYSIS:
            runMeasuringPage<TweakModuleThdAnalysis>(parent, "Harmonic Distortion Analysis",
                                                     [&](TweakModuleThdAnalysis& p) { p.set(module); });
            return true;
        case TWEAK_TYPE_OSCILLOSCOPE:
            // The null stage makes the page measure the live module instead of a tube stage.
            runMeasuringPage<TweakModuleOscilloscope>(parent, "Oscilloscope",
                                                      [&](TweakModuleOscilloscope& p) { p.set(module, nullptr); });
            return true;
        case TWEAK_TYPE_TRANSIENT:
            runMeasuringPage<TweakModuleTransient>(parent, "Transient",
                                                   [&](TweakModuleTransient& p) { p.set(module, nullptr); });
            return true;
        case TWEAK_TYPE_IR:
            runMeasuringPage<TweakModuleIR>(parent, "Save as IR...", [&](TweakModuleIR& p) { p.set(module); });
            return true;
        default: return false;
    }
}

void tweakInstallMeasuringPages() {
    // The current hooks are read first so that writing the struct back changes only the two fields
    // set below.
    tweakTubeTestHooks hooks = tweakGetTubeTestHooks();
    hooks.sineWave = openTubeSine;
    hooks.transient = openTubeTransient;
    tweakSetTubeTestHooks(hooks);
}

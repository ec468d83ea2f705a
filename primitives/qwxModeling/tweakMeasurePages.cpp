#include "qwxModeling/tweakMeasurePages.h"

#include <cstdint>

#include "plot/qwxGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxSlider.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakTubePages.h"

// ---------------------------------------------------------------- shared pieces

qwxGraph* tweakMakeGraph(wxWindow* parent, const wxSize& size, float xAlinearity) {
    qwxGraph* g = new qwxGraph(parent, 10032, wxDefaultPosition, size, wxNO_BORDER, wxDefaultValidator, "control");
    g->setType(0);
    g->setBitmapPath("skins");
    g->m_fXLinearity[0] = xAlinearity;
    g->m_fYLinearity[0] = -1.0f;
    g->m_bTemplateDirty = true;
    return g;
}

wxChoice* tweakMakeChoice(wxWindow* parent, int id, const char* const* texts, const int* values, int count,
                          float setting, const wxSize& size) {
    wxChoice* c = new wxChoice(parent, id, wxDefaultPosition, size);
    const int wanted = int(setting);
    int selected = wxNOT_FOUND;
    for (int i = 0; i < count; ++i) {
        c->Append(wxString::FromAscii(texts[i]), reinterpret_cast<void*>(intptr_t(values[i])));
        if (selected == wxNOT_FOUND && values[i] == wanted) selected = i;
    }
    if (selected != wxNOT_FOUND) c->SetSelection(selected);
    return c;
}

int tweakChoiceValue(const wxChoice* choice) {
    const int i = choice ? choice->GetSelection() : wxNOT_FOUND;
    if (i == wxNOT_FOUND) return 0;
    return int(reinterpret_cast<intptr_t>(choice->GetClientData(unsigned(i))));
}

void tweakPrepareResponsePlot(qwxGraph* graph, qwxSlider* slider, float rate, float levelMin, float levelMax) {
    graph->setUnitX("Hz", 0);
    graph->setUnitY("dB", 0);
    graph->setUnitY("Phase", 1);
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
    g_TweakFanalyzerAlinearity = v;
    graph->m_fXLinearity[0] = graph->m_fXLinearity[1] = v;
    graph->m_bTemplateDirty = true;
    graph->refresh(REFRESH_LATER);
}

// ---------------------------------------------------------------- openers

namespace {

const long kMeasuringStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

// Built on the stack, measured once, shown modally, gone when the modal loop ends.
template <typename Page, typename Measure>
void runMeasuringPage(wxWindow* parent, const wxString& title, Measure measure) {
    Page page(parent, -1, title, wxDefaultPosition, wxSize(400, 300), kMeasuringStyle);
    measure(page);
    tweakRunModal(&page);
}

void openTubeSine(wxWindow* parent, Vw_miscCoreAccess* module, qwxcTube3<float, 0>* stage) {
    runMeasuringPage<TweakModuleOscilloscope>(parent, "Sine wave response",
                                              [&](TweakModuleOscilloscope& p) { p.set(module, stage); });
}

void openTubeTransient(wxWindow* parent, Vw_miscCoreAccess* module, qwxcTube3<float, 0>* stage) {
    runMeasuringPage<TweakModuleTransient>(parent, "Transient response",
                                           [&](TweakModuleTransient& p) { p.set(module, stage); });
}

}  // namespace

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
    tweakTubeTestHooks hooks = tweakGetTubeTestHooks();
    hooks.sineWave = openTubeSine;
    hooks.transient = openTubeTransient;
    tweakSetTubeTestHooks(hooks);
}

// The frequency-response page: level and phase of the module's impulse response.
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "plot/qwxGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxSlider.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakMeasurePages.h"

enum { ID_FR_SLIDER = 10000, ID_FR_REFRESH = 10001 };

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleFrequencyResponse, wxDialog);

wxBEGIN_EVENT_TABLE(TweakModuleFrequencyResponse, wxDialog)
    EVT_BUTTON(ID_FR_REFRESH, TweakModuleFrequencyResponse::OnSRefreshClick)
    EVT_COMMAND_SCROLL(ID_FR_SLIDER, TweakModuleFrequencyResponse::OnSAlinearityScroll)
wxEND_EVENT_TABLE()

TweakModuleFrequencyResponse::TweakModuleFrequencyResponse(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                           const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool TweakModuleFrequencyResponse::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                          const wxPoint& pos, const wxSize& size, long style) {
    module = nullptr;
    graph = nullptr;
    slider = nullptr;
    return createPage(parent, id, caption, pos, size, style);
}

void TweakModuleFrequencyResponse::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_FR_REFRESH, _("Refresh")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(tweakMakeDoneButton(this), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    graph = tweakMakeGraph(this, wxSize(500, 400), 5.0f);
    top->Add(graph, 0, wxEXPAND | wxALL, 5);
    slider = makeSlider(ID_FR_SLIDER, wxSize(500, 16), 1, -1.0f, 1.0f, wxEmptyString, 12.0f, 1.0f, "%.02f");
    top->Add(slider, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

int TweakModuleFrequencyResponse::set(Vw_miscCoreAccess* core) {
    module = core;
    if (!core || !graph) return 0;
    tweakSkipGuard skip(core);
    tweakPrepareResponsePlot(graph, slider, core->getSampleRate(), -32.0f, 32.0f);
    tweakResponse r;
    if (!tweakMeasureImpulse(core, r)) return 0;
    graph->m_fYMin[0] = r.maxL - 64.0f;
    graph->m_fYMax[0] = r.maxL + 1.0f;
    tweakPlotResponse(graph, r, g_TweakFanalyzerAlinearity);
    return 0;
}

void TweakModuleFrequencyResponse::OnSRefreshClick(wxCommandEvent&) { set(module); }

void TweakModuleFrequencyResponse::OnSAlinearityScroll(wxScrollEvent&) { tweakAlinearityMoved(slider, graph); }

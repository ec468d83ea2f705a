// The impulse-response capture page: the module's response on show, and "Save!"
// writing its captured, normalised and trimmed impulse response as a 32-bit float
// stereo wave file.
#include <cerrno>
#include <cstring>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "plot/qwxGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxFileSelector.h"
#include "qwxControl/qwxSlider.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakMeasurePages.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxmmFileHandling/qwxmmFileHandling.h"

enum { ID_IR_SLIDER = 10000, ID_IR_REFRESH = 10001, ID_IR_SAVE = 10004 };

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleIR, wxDialog);

wxBEGIN_EVENT_TABLE(TweakModuleIR, wxDialog)
    EVT_BUTTON(ID_IR_SAVE, TweakModuleIR::OnSaveClick)
    EVT_BUTTON(ID_IR_REFRESH, TweakModuleIR::OnSRefreshClick)
    EVT_COMMAND_SCROLL(ID_IR_SLIDER, TweakModuleIR::OnSAlinearityScroll)
wxEND_EVENT_TABLE()

TweakModuleIR::TweakModuleIR(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool TweakModuleIR::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style) {
    properties = nullptr;
    graph = nullptr;
    slider = nullptr;
    return createPage(parent, id, caption, pos, size, style);
}

void TweakModuleIR::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxBoxSizer* upper = new wxBoxSizer(wxHORIZONTAL);
    top->Add(upper, 0, wxALIGN_RIGHT);
    properties = new wxStaticText(this, wxID_STATIC, _("Audio properties"));
    upper->Add(properties, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxButton* save = new wxButton(this, ID_IR_SAVE, _("Save!"));
    save->SetDefault();
    upper->Add(save, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    graph = tweakMakeGraph(this, wxSize(400, 300), 5.0f);
    top->Add(graph, 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* lower = new wxBoxSizer(wxHORIZONTAL);
    top->Add(lower, 0, wxALIGN_CENTER_HORIZONTAL);
    lower->Add(new wxButton(this, ID_IR_REFRESH, _("Refresh")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    slider = makeSlider(ID_IR_SLIDER, wxSize(500, 16), 1, -1.0f, 1.0f, wxEmptyString, 12.0f, 1.0f, "%.02f");
    lower->Add(slider, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void TweakModuleIR::set(Vw_miscCoreAccess* core) {
    module = core;
    if (!core || !graph) return;
    {
        tweakSkipGuard skip(core);
        tweakPrepareResponsePlot(graph, slider, core->getSampleRate(), -64.0f, 6.0f);
        tweakResponse r;
        if (!tweakMeasureImpulse(core, r)) return;
        float* L = r.level.data();
        for (int k = 0; k < tweakSpectrumBins; ++k) L[k] -= r.maxL;
        tweakPlotResponse(graph, r, g_TweakFanalyzerAlinearity);
    }
    properties->SetLabel(wxString::Format("%d Hz, Stereo, 32 bit float.", int(core->getSampleRate())));
    // The line's minimum size follows its text.
    properties->SetMinSize(wxDefaultSize);
    properties->SetMinSize(properties->GetBestSize());
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Layout();
}

float* TweakModuleIR::getIR(int& frames, int& channels) { return tweakCaptureIR(module, frames, channels); }

bool TweakModuleIR::saveTo(const wxString& chosen) {
    wxFileName name(chosen);
    name.SetExt("wav");
    const wxString path = name.GetFullPath();
    int frames = 0, channels = 0;
    float* ir = getIR(frames, channels);
    if (!ir) {
        qwxMessage(0x804, "Could not save file.");
        return false;
    }
    if (frames == 0) {
        // Nothing reached -48 dB: an empty file would only look like a capture.
        delete[] ir;
        qwxMessage(0x804, "The module's impulse response is silent: no file was written.");
        return false;
    }
    bool saved = false;
    int why = 0;
    {
        qwxmmFileHandling file(path, QWX_CONTAINER_RIFF, true);
        // Only a whole file replaces the one there; a failed one is dropped.
        if (file.IsOpened()) {
            const bool wrote = file.saveWaveData(ir, frames, channels, int(module->getSampleRate()));
            saved = file.Close() && wrote;
        }
        why = file.writeError();
    }
    delete[] ir;
    if (!saved)
        qwxMessage(0x804, "The file %s could not be written: %s.", static_cast<const char*>(path.utf8_str()),
                   std::strerror(why ? why : EIO));
    return saved;
}

void TweakModuleIR::OnSaveClick(wxCommandEvent&) {
    if (!module) return;
    qwxFileSelector selector(this, 10000, _("File Selector"), wxDefaultPosition, wxDefaultSize,
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    wxArrayString suffixes;
    suffixes.Add("wav");
    const wxString home = wxGetHomeDir();
    selector.SetupSave(home, home, suffixes, "Save Impulse Response");
    tweakRunModal(&selector);
    const wxString chosen = selector.GetResult();
    if (chosen.empty() || !saveTo(chosen)) return;
    if (IsModal())
        EndModal(1);
    else
        SetReturnCode(1);
}

void TweakModuleIR::OnSRefreshClick(wxCommandEvent&) { set(module); }

void TweakModuleIR::OnSAlinearityScroll(wxScrollEvent&) { tweakAlinearityMoved(slider, graph); }

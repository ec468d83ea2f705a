// The measuring pages of the circuit board and the tube page: frequency response,
// harmonic distortion, oscilloscope, transient and impulse-response capture. Each
// is a modal dialog that its opener builds on its stack, measures once with set(),
// shows and destroys; Refresh measures again from the module's current state.
// Their choices live in file-scope settings for the rest of the run, never stored.
#pragma once

#include <initializer_list>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include "circuits/qwxcTube3.h"
#include "qwxModeling/tweakPages.h"

class qwxGraph;
class qwxSlider;
class Vw_miscCoreAccess;

// Opens the page of a measuring item of the board (types 3, 7, 9, 17 and 25) over
// parent for the module; false for other types.
bool tweakOpenMeasuringPage(int type, wxWindow* parent, Vw_miscCoreAccess* module);
// Gives the tube page's "Sine wave..." and "Transient..." tests their pages; the
// Bode recorder hook is left as it is.
void tweakInstallMeasuringPages();

// Pieces the pages share.
qwxGraph* tweakMakeGraph(wxWindow* parent, const wxSize& size, float xAlinearity);
// Units, frequency range, provisional ranges and the shared warping of the two
// response pages, the slider set to it.
void tweakPrepareResponsePlot(qwxGraph* graph, qwxSlider* slider, float rate, float levelMin, float levelMax);
// The alinearity slider of the two response pages moved: the shared warping and
// both of the plot's frequency axes follow, without a new measurement.
void tweakAlinearityMoved(qwxSlider* slider, qwxGraph* graph);
// A choice of integer-valued entries; the first entry whose value equals the
// setting (truncated) is selected.
wxChoice* tweakMakeChoice(wxWindow* parent, int id, const char* const* texts, const int* values, int count,
                          float setting, const wxSize& size = wxDefaultSize);
int tweakChoiceValue(const wxChoice* choice);
// The test frequencies of the sine and burst pages, 50 .. 5000 Hz.
wxChoice* tweakMakeFrequencyChoice(wxWindow* parent, int id, float setting, const wxSize& size = wxDefaultSize);
// The "Done" button that closes a measuring page, its default button.
wxButton* tweakMakeDoneButton(wxWindow* parent);
// The layout of the sine pages: one row of the page's choices, "Refresh" and
// "Done" over a graph 400 high with the given frequency-axis warping.
qwxGraph* tweakLayoutSinePage(wxWindow* page, std::initializer_list<wxChoice*> choices, int refreshId,
                              float xAlinearity);

class TweakModuleFrequencyResponse : public tweakPage {
public:
    TweakModuleFrequencyResponse() {}
    TweakModuleFrequencyResponse(wxWindow* parent, wxWindowID id, const wxString& caption,
                                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                                 long style = tweakFixedPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakFixedPageStyle);
    void CreateControls() override;
    int set(Vw_miscCoreAccess* core);

    void OnSRefreshClick(wxCommandEvent& event);
    void OnSAlinearityScroll(wxScrollEvent& event);

    Vw_miscCoreAccess* module = nullptr;
    qwxGraph* graph = nullptr;
    qwxSlider* slider = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(TweakModuleFrequencyResponse);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleThdAnalysis : public tweakPage {
public:
    TweakModuleThdAnalysis() {}
    TweakModuleThdAnalysis(wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                           long style = tweakFixedPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakFixedPageStyle);
    void CreateControls() override;
    int set(Vw_miscCoreAccess* core);

    void OnSChoiceFrequencySelected(wxCommandEvent& event);
    void OnSChoiceDbSelected(wxCommandEvent& event);
    void OnChoice1Selected(wxCommandEvent& event);
    void OnSRefreshClick(wxCommandEvent& event);

    Vw_miscCoreAccess* module = nullptr;
    wxChoice* frequencyChoice = nullptr;
    wxChoice* levelChoice = nullptr;
    wxChoice* harmonicsChoice = nullptr;
    qwxGraph* graph = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(TweakModuleThdAnalysis);
    wxDECLARE_EVENT_TABLE();
};

// What the oscilloscope and transient pages share: one trace of the page's test
// signal through the module (or a private tube stage), and the choices of its
// frequency and level. Each page keeps settings of its own.
class tweakTracePage : public tweakPage {
public:
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakFixedPageStyle);
    void set(Vw_miscCoreAccess* core, qwxcTube3<float, 0>* stage);

    void OnSChoiceFrequencySelected(wxCommandEvent& event);
    void OnSChoiceDbSelected(wxCommandEvent& event);
    void OnSRefreshClick(wxCommandEvent& event);

    Vw_miscCoreAccess* module = nullptr;
    qwxcTube3<float, 0>* tube = nullptr;
    wxChoice* frequencyChoice = nullptr;
    wxChoice* levelChoice = nullptr;
    qwxGraph* graph = nullptr;

protected:
    // The page's frequency and level settings and the trace colours.
    tweakTracePage(float& frequency, float& level, const wxColour& outAxis, const wxColour& inAxis)
        : frequencySetting(frequency), levelSetting(level), outColour(outAxis), inColour(inAxis) {}
    // The two choices from the settings (levels -24 .. 50 dB).
    void makeSignalChoices(int frequencyId, int levelId, const wxSize& size = wxDefaultSize);
    // Samples of the trace at the rate (above 0), and its test signal.
    virtual int traceLength(float rate) const = 0;
    virtual void makeSignal(float* out, int count, float rate) const = 0;

    float& frequencySetting;
    float& levelSetting;

private:
    wxColour outColour, inColour;
};

class TweakModuleOscilloscope : public tweakTracePage {
public:
    TweakModuleOscilloscope();
    TweakModuleOscilloscope(wxWindow* parent, wxWindowID id, const wxString& caption,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                            long style = tweakFixedPageStyle);
    void CreateControls() override;

    void OnChoice1Selected(wxCommandEvent& event);

    wxChoice* periodsChoice = nullptr;

private:
    int traceLength(float rate) const override;
    void makeSignal(float* out, int count, float rate) const override;

    wxDECLARE_DYNAMIC_CLASS(TweakModuleOscilloscope);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleTransient : public tweakTracePage {
public:
    TweakModuleTransient();
    TweakModuleTransient(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                         long style = tweakFixedPageStyle);
    void CreateControls() override;

    void OnChoice1Selected(wxCommandEvent& event);
    void OnChoiceSelected(wxCommandEvent& event);

    wxChoice* transientChoice = nullptr;
    wxChoice* lengthChoice = nullptr;

private:
    int traceLength(float rate) const override;
    void makeSignal(float* out, int count, float rate) const override;

    wxDECLARE_DYNAMIC_CLASS(TweakModuleTransient);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleIR : public tweakPage {
public:
    TweakModuleIR() {}
    TweakModuleIR(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxSize(400, 300), long style = tweakFixedPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakFixedPageStyle);
    void CreateControls() override;
    void set(Vw_miscCoreAccess* core);
    // The captured, normalised and trimmed response (delete[] by the caller).
    float* getIR(int& frames, int& channels);
    // Writes the capture to path (its extension replaced by ".wav"); false with
    // the message shown when nothing was written.
    bool saveTo(const wxString& path);

    void OnSaveClick(wxCommandEvent& event);
    void OnSRefreshClick(wxCommandEvent& event);
    void OnSAlinearityScroll(wxScrollEvent& event);

    Vw_miscCoreAccess* module = nullptr;
    wxStaticText* properties = nullptr;
    qwxGraph* graph = nullptr;
    qwxSlider* slider = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(TweakModuleIR);
    wxDECLARE_EVENT_TABLE();
};

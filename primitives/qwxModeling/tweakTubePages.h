// The tube-stage page, its four test buttons and the tube's internal-properties
// page. The tube page edits a TUBE_SET in place; only "Apply" touches the
// module's running stage, inside the module's GUI section with processing
// skipped. The tests build private stages from the record and never touch the
// running one.
#pragma once

#include <functional>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "circuits/qwxcTube3.h"
#include "qwxModeling/tweakPages.h"

class qwxSlider;
class qwxStaticBitmap;
class Vw_miscCoreAccess;

// The Character names of TUBE_SET offset 28, by index 0..15.
const char* tweakTubeCharacterName(int index);

// The static transfer curve of the stage a record describes, as "Transfer..."
// plots it: the stage's table of the full supply over its input range and the
// operating point on it.
struct tweakTubeTransfer {
    std::vector<float> values;  // the 4096 table entries
    float xMin = 0, xMax = 0;   // the table's input range, volts at the grid
    float biasX = 0, biasY = 0; // operating point
    float idleCurrent = 0;      // A, at the full supply
    float gain = 0;             // slope of the curve at the operating point
    bool triode = true;
    int circuit = 0;
};
tweakTubeTransfer tweakMeasureTubeTransfer(float sampleRate, TUBE_SET* record);

// What the frequency-response recorder of the measuring tools offers the "Bode..."
// test: the probe call that writes the sweep into the tag -1 sample and records
// every other tag, and the plot of what it recorded.
class tweakBodeRecorder {
public:
    virtual ~tweakBodeRecorder() {}
    virtual int probeLength() const = 0;
    virtual void probe_line(double& sample, bool active, int tag, const char* name) = 0;
    virtual void displayPlot(wxWindow* parent, float sampleRate, const wxString& title) = 0;
};

// The measuring pages that the tube page's tests hand a private stage to, and the
// recorder of its "Bode..." test, come with the measuring tools. Until they are
// installed the page's "Sine wave...", "Transient..." and "Bode..." buttons are
// disabled.
struct tweakTubeTestHooks {
    // Runs the sine-wave (or transient) page over `parent` on the given stage.
    void (*sineWave)(wxWindow* parent, Vw_miscCoreAccess* module, qwxcTube3<float, 0>* stage) = nullptr;
    void (*transient)(wxWindow* parent, Vw_miscCoreAccess* module, qwxcTube3<float, 0>* stage) = nullptr;
    // A fresh recorder with its defaults; the caller deletes it.
    tweakBodeRecorder* (*makeBodeRecorder)() = nullptr;
};
void tweakSetTubeTestHooks(const tweakTubeTestHooks& hooks);
const tweakTubeTestHooks& tweakGetTubeTestHooks();

// The sweep of "Bode...": 20 probe lengths through a double-precision stage set up
// at 44100 Hz from the record. `progress` hears (done, total) after every probe
// length and stops the sweep by answering false; the answer is false then.
bool tweakRunTubeSweep(TUBE_SET* record, tweakBodeRecorder& recorder,
                       const std::function<bool(int done, int total)>& progress);

class TweakModuleTubeV2 : public tweakPage {
public:
    TweakModuleTubeV2() { Init(); }
    TweakModuleTubeV2(wxWindow* parent, wxWindowID id, const wxString& caption,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                      long style = tweakFixedPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakFixedPageStyle);
    void CreateControls() override;

    void setStruct(TUBE_SET* record, Vw_miscCoreAccess* module, Vw_qwxcTube* stage, int count, int options);
    void setStruct();
    bool assimilateStruct();
    void sayBypassFreq(bool live);
    void sayMillerFreq(bool live);

    TUBE_SET* set = nullptr;
    Vw_miscCoreAccess* module = nullptr;
    Vw_qwxcTube* stage = nullptr;
    int stageCount = 0;
    int options = 0;

    wxChoice* typeChoice = nullptr;
    wxCheckBox* onlyInternals = nullptr;
    wxButton* editInternals = nullptr;
    wxChoice* characterChoice = nullptr;
    wxRadioButton* plateFollower = nullptr;
    wxRadioButton* pushPull = nullptr;
    wxRadioButton* singleEnded = nullptr;
    wxRadioButton* noCircuit = nullptr;  // hidden
    wxCheckBox* cathodeCapBox = nullptr;
    wxCheckBox* forceBiasBox = nullptr;
    wxCheckBox* disableBox = nullptr;
    wxButton* sineButton = nullptr;
    wxButton* transientButton = nullptr;
    wxButton* transferButton = nullptr;
    wxButton* bodeButton = nullptr;
    wxButton* applyButton = nullptr;
    qwxStaticBitmap* schematic = nullptr;
    wxStaticText* bypassText = nullptr;
    wxStaticText* millerText = nullptr;

    qwxSlider* vppSlider = nullptr;
    qwxSlider* plateLoadSlider = nullptr;
    qwxSlider* attenuationSlider = nullptr;
    qwxSlider* feedbackSlider = nullptr;  // only with option bit 0
    qwxSlider* rkSlider = nullptr;
    qwxSlider* ckSlider = nullptr;
    qwxSlider* rgSlider = nullptr;
    qwxSlider* couplingSlider = nullptr;
    qwxSlider* classSlider = nullptr;
    qwxSlider* biasVoltSlider = nullptr;
    qwxSlider* clipLimitSlider = nullptr;
    qwxSlider* clipSoftnessSlider = nullptr;
    qwxSlider* dynBiasSlider = nullptr;
    qwxSlider* biasShiftSlider = nullptr;
    qwxSlider* trebleBoostSlider = nullptr;
    qwxSlider* biasAdjustSlider = nullptr;
    qwxSlider* headroomSlider = nullptr;

    // How the "Bode..." sweep reports its progress; by default a progress dialog
    // with a cancel button over the page.
    std::function<bool(int done, int total)> sweepProgress;

    void OnCloseWindow(wxCloseEvent& event);
    void OnChoiceTemplateSelected(wxCommandEvent& event);
    void OnSTubePropertiesClick(wxCommandEvent& event);
    void OnRadiobuttonPlate(wxCommandEvent& event);
    void OnRadiobuttonPush(wxCommandEvent& event);
    void OnRadiobuttonSingle(wxCommandEvent& event);
    void OnPlateScroll(wxScrollEvent& event);
    void OnSliderCathRes(wxScrollEvent& event);
    void OnSliderBypassCap(wxScrollEvent& event);
    void OnInputImpScroll(wxScrollEvent& event);
    void OnCheckboxUnbypassedClick(wxCommandEvent& event);
    void OnCheckboxForceBiasVoltClick(wxCommandEvent& event);
    void OnCheckboxDisableClick(wxCommandEvent& event);
    void OnButtonOscilloscopeClick(wxCommandEvent& event);
    void OnButtonTransientClick(wxCommandEvent& event);
    void OnButtonTransferClick(wxCommandEvent& event);
    void OnButton2Click(wxCommandEvent& event);
    void OnSApplyClick(wxCommandEvent& event);
    void OnSDoneClick(wxCommandEvent& event);

private:
    void Init();
    float sampleRate() const;
    bool triode() const;
    void runStageTest(void (*test)(wxWindow*, Vw_miscCoreAccess*, qwxcTube3<float, 0>*));

    wxDECLARE_DYNAMIC_CLASS(TweakModuleTubeV2);
    wxDECLARE_EVENT_TABLE();
};

class Tubeinternalproperties : public tweakPage {
public:
    Tubeinternalproperties() { Init(); }
    Tubeinternalproperties(wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                           long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    void setStruct(TUBE_SET* record);

    TUBE_SET* set = nullptr;
    qwxSlider* muSlider = nullptr;
    qwxSlider* exSlider = nullptr;
    qwxSlider* kg1Slider = nullptr;
    qwxSlider* kpSlider = nullptr;
    qwxSlider* kvbSlider = nullptr;
    qwxSlider* cgpSlider = nullptr;  // picofarads; written by its handler

    void OnSliderCapGP(wxScrollEvent& event);
    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    void Init();

    wxDECLARE_DYNAMIC_CLASS(Tubeinternalproperties);
    wxDECLARE_EVENT_TABLE();
};

// The Bode presenter: a modal dialog comparing recorded probe signals with each
// other and with frequency sweeps exported from a circuit simulator, with three
// overlay filter sections to design against the difference and their set-up code
// as text. Its settings are remembered for the process, never on disk.
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxSafeStorage.h"

class qwxGraph;
class qwxSlider;

struct MULTIPLE_BODE_UNIT {
    qwxSafeStorage<double> samples;
    int count = 0;
    wxString name;
    wxString xUnit;
    float xSpan = 0;
};

// One imported simulator curve: points in file order.
struct IMPORTED_OVERLAY {
    enum { kMaxPoints = 2000 };
    qwxSafeStorage<double> frequencies;
    qwxSafeStorage<double> levels;
    wxString name;
    int count = 0;
};

// Reads a simulator's text export of a frequency sweep: one curve per block of
// data lines ("<Hz> ... (<dB>dB..."), named after `baseName` and the step text
// of the last "Step Information: ... (Run: ...)" line. At most kMaxPoints per
// curve; further lines of a block are dropped.
std::vector<std::unique_ptr<IMPORTED_OVERLAY>> bodeImportText(const wxString& baseName, const std::string& text);

// One set of overlay filter settings at one position of a control.
struct allfilterparameters {
    double position = 0;
    float freq[3] = {1000, 1000, 1000};
    float db[3] = {0, 0, 0};
    float q[3] = {0, 0.7f, 0};
    int type[3] = {0, 0, 0};
    float totalGain[3] = {0, 0, 0};
};

// The set-up lines of one filter setting, and the arrays over design points.
wxString bodeOneShotCode(const allfilterparameters& p);
wxString bodeArrayCode(const std::vector<allfilterparameters>& points);
wxString bodeOneArrayString(const std::vector<allfilterparameters>& points, const wxString& name, int field,
                            int filter);
wxString bodeFilterName(int index);

class qwxMultipleBodePresenter : public wxDialog {
public:
    qwxMultipleBodePresenter();
    qwxMultipleBodePresenter(wxWindow* parent, wxWindowID id, const wxString& caption,
                             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                             long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~qwxMultipleBodePresenter() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    void CreateControls();
    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
    wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

    void add(double* values, int count, float rate, const wxString& name, const wxString& xUnit, float xSpan);
    void add(float* values, int count, float rate, const wxString& name, const wxString& xUnit, float xSpan);
    void add(const wxString& path);
    void updateBode();
    static float getRadianDiff(float imA, float reA, float imB, float reB, float previous);
    void deleteprobes();
    void resetOverlayFilters();
    void saveFilterParameters();
    void composeArrayCode();

    void OnCloseWindow(wxCloseEvent& event);
    void OnButtonAnalyze(wxCommandEvent& event);
    void OnRadioboxSelected(wxCommandEvent& event);
    void OnButtonClick(wxCommandEvent& event);

    // Back to the settings of a fresh process; or the settings an update would
    // leave (tools and tests: a presenter without its window reads these).
    static void forgetSettings();
    static void rememberSettings(const allfilterparameters& filters, bool smooth, int mode);

    int probeLength = 0;
    float sampleRate = 44100;
    std::vector<std::unique_ptr<MULTIPLE_BODE_UNIT>> probes;
    std::vector<std::unique_ptr<IMPORTED_OVERLAY>> overlays;
    std::vector<double> dbCurve, phaseCurve, overlayCurve, errorCurve, zeroLine, meanLine;
    std::vector<double> filterCurve1, filterCurve2, filterCurve3;
    qwxcGenfilter<double, 1> overlayFilter1{1, 44100};
    qwxcGenfilter<double, 1> overlayFilter2{1, 44100};
    qwxcGenfilter<double, 1> overlayFilter3{1, 44100};
    double weightedMean = 0;  // of the last error analysis

    wxCheckBox* smoothCheck;
    wxChoice* referenceChoice;
    wxChoice* probeChoice;
    wxChoice* overlayChoice;
    wxRadioBox* modeRadio;
    wxNotebook* filterNotebook;
    wxChoice* typeChoice1;
    qwxSlider* freqSlider1;
    wxCheckBox* integrateCheck1;
    qwxSlider* coarseDbSlider1;
    qwxSlider* fineDbSlider1;
    wxStaticText* totalGainText;
    qwxSlider* coarseGainSlider;
    qwxSlider* fineGainSlider;
    wxChoice* typeChoice2;
    qwxSlider* freqSlider2;
    wxCheckBox* integrateCheck2;
    qwxSlider* coarseDbSlider2;
    qwxSlider* fineDbSlider2;
    qwxSlider* qSlider;
    wxChoice* typeChoice3;
    qwxSlider* freqSlider3;
    wxCheckBox* integrateCheck3;
    qwxSlider* coarseDbSlider3;
    qwxSlider* fineDbSlider3;
    wxTextCtrl* oneShotText;
    wxTextCtrl* arrayCodeText;
    wxTextCtrl* arrayPositionText;
    qwxGraph* plot;

private:
    void Init();
    void filterResponse(qwxcGenfilter<double, 1>& f, int kind, std::vector<double>& curve);
    wxDECLARE_DYNAMIC_CLASS(qwxMultipleBodePresenter);
    wxDECLARE_EVENT_TABLE();
};

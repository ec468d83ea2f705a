// The record pages of the circuit board: filter section, signal input/output
// stage, negative feedback and single level. Each page is a modal dialog bound
// with one setStruct call before it is shown; it edits the record in place and
// keeps no copy. Pages that retune live objects the audio thread runs do so inside
// the module's GUI section (the engine lock) when a module is given to them.
#pragma once

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "qwxStorage/qwxRecordFields.h"

class qwxSlider;
class Vw_miscCoreAccess;

// The shape every page shares: two-step creation, a size fitted to the sizer, and
// the engine lock around live retunes.
class tweakPage : public wxDialog {
public:
    // The module whose live objects the page retunes; its GUI section guards every
    // retune. Without one the page retunes unguarded (no audio thread runs them).
    void setLiveModule(Vw_miscCoreAccess* module) { liveModule = module; }
    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
    wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

protected:
    bool createPage(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style);
    virtual void CreateControls() = 0;
    // A horizontal skinned slider from the "skins" folder; limits maximum first.
    qwxSlider* makeSlider(wxWindowID id, const wxSize& size, int skinType, float fLog, float initial,
                          const wxString& label, float max, float min, const wxString& format);

    // Holds the module's GUI section for the lifetime of the object.
    class LiveSection {
    public:
        explicit LiveSection(Vw_miscCoreAccess* module);
        ~LiveSection();
        LiveSection(const LiveSection&) = delete;
        LiveSection& operator=(const LiveSection&) = delete;

    private:
        Vw_miscCoreAccess* m;
    };

    Vw_miscCoreAccess* liveModule = nullptr;
};

enum { tweakPageStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER };
// The measuring pages and the tube page keep their size.
enum { tweakFixedPageStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX };

// Controller-mask bits of the filter page: disabled controls and marked ones.
enum {
    GENFILTER_DISABLE_FREQ = 0x1,
    GENFILTER_DISABLE_GAIN = 0x2,
    GENFILTER_DISABLE_Q = 0x4,
    GENFILTER_DISABLE_OUTGAIN = 0x8,
    GENFILTER_DISABLE_TYPE = 0x10,
    GENFILTER_MARK_FREQ = 0x10000,
    GENFILTER_MARK_GAIN = 0x20000,
    GENFILTER_MARK_Q = 0x40000,
    GENFILTER_MARK_OUTGAIN = 0x80000,
    GENFILTER_MARK_TYPE = 0x100000
};

class TweakModuleGenfilter : public tweakPage {
public:
    TweakModuleGenfilter() { Init(); }
    TweakModuleGenfilter(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                         long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    void setStruct(GENFILTER_SET* set, qwxcGenfilter<float, 0>* filters, int filterCount, int controllerMask);
    void setStruct(GENFILTER_SET* set, qwxcGenfilter<double, 1>* filters, int filterCount, int controllerMask);
    void setStruct();
    bool assimilateStruct() { return true; }
    void sayThroughController(wxStaticText* marker);

    GENFILTER_SET* set = nullptr;
    qwxcGenfilter<float, 0>* filtersFloat = nullptr;
    qwxcGenfilter<double, 1>* filtersDouble = nullptr;
    int filterCount = 0;
    int controllerMask = 0;

    wxChoice* typeChoice = nullptr;
    qwxSlider* freqSlider = nullptr;
    qwxSlider* gainSlider = nullptr;
    qwxSlider* qSlider = nullptr;
    qwxSlider* outGainSlider = nullptr;
    wxStaticText* typeMarker = nullptr;
    wxStaticText* freqMarker = nullptr;
    wxStaticText* gainMarker = nullptr;
    wxStaticText* qMarker = nullptr;
    wxStaticText* outGainMarker = nullptr;
    wxStaticText* legend = nullptr;

    void OnSChoiceTypeSelected(wxCommandEvent& event);
    void OnSliderFreq(wxScrollEvent& event);
    void OnSliderGain(wxScrollEvent& event);
    void OnQwxslider1Scroll(wxScrollEvent& event);
    void OnQwxslider2Scroll(wxScrollEvent& event);
    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    void Init();
    // Runs `apply` on every live filter of the bound precision, under the engine lock.
    template <typename Apply>
    void retune(Apply apply);
    bool bandGainApplies(int type) const;

    wxDECLARE_DYNAMIC_CLASS(TweakModuleGenfilter);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleSignalIO : public tweakPage {
public:
    enum { bandCount = 6 };
    struct BandRow {
        wxCheckBox* enable = nullptr;
        wxChoice* type = nullptr;
        qwxSlider* gain = nullptr;
        qwxSlider* freq = nullptr;
        qwxSlider* q = nullptr;
    };

    TweakModuleSignalIO() { Init(); }
    TweakModuleSignalIO(wxWindow* parent, wxWindowID id, const wxString& caption,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                        long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    void setStruct(SIGNALIO_SET* set, Vw_qwxcSignalIO* io);
    // Band i of the record (0..2 input, 3..5 output) and its switch.
    GENFILTER_SET* band(int i) const;
    boolxe* bandFlag(int i) const;

    SIGNALIO_SET* set = nullptr;
    Vw_qwxcSignalIO* io = nullptr;
    qwxSlider* levelSlider = nullptr;
    BandRow rows[bandCount];

    void OnCloseWindow(wxCloseEvent& event);
    void OnQwxslider2Scroll(wxScrollEvent& event);
    void OnCheckboxes(wxCommandEvent& event);
    void OnSChoices(wxCommandEvent& event);
    void OnSlider(wxScrollEvent& event);
    void OnSDoneClick(wxCommandEvent& event);

private:
    void Init();
    void refreshLive();
    wxSizer* makeRow(wxWindow* parent, int row);

    wxDECLARE_DYNAMIC_CLASS(TweakModuleSignalIO);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleNFB : public tweakPage {
public:
    TweakModuleNFB() { Init(); }
    TweakModuleNFB(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    void setStruct(float32le* coefficient, Vw_miscCoreAccess* module);
    void assimilate();

    float32le* coefficient = nullptr;
    Vw_miscCoreAccess* module = nullptr;
    qwxSlider* slider = nullptr;
    wxCheckBox* inverted = nullptr;

    void OnQwxsliderScroll(wxScrollEvent& event);
    void OnCheckbox1Click(wxCommandEvent& event);
    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    void Init();

    wxDECLARE_DYNAMIC_CLASS(TweakModuleNFB);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleDB : public tweakPage {
public:
    TweakModuleDB() { Init(); }
    TweakModuleDB(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    void setStruct(float32le* level, float* gain, float* inverse, int count);
    void setStruct(float32le* level, double* gain, double* inverse, int count);

    float32le* m_pLevel = nullptr;
    float* m_pGainTargets = nullptr;
    float* m_pInverseTargets = nullptr;
    double* m_pGainTargetsDouble = nullptr;
    double* m_pInverseTargetsDouble = nullptr;
    int m_iTargetCount = 0;
    qwxSlider* m_pLevelSlider = nullptr;

    void OnSliderDB(wxScrollEvent& event);
    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    void Init();

    wxDECLARE_DYNAMIC_CLASS(TweakModuleDB);
    wxDECLARE_EVENT_TABLE();
};

// The options dialog: edits the shared "options.ini" in a working copy and
// writes every option back when "Done" is pressed; the close box writes nothing.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include "qwxEditor/qwxGenericGUI.h"

class Vw_miscNativeAccess;

// There are two ways to build the dialog: the long constructor, or the default one, which runs
// only Init() and relies on a later Create() call for the actual window, the usual two-step
// pattern of wxWidgets.
class Vlxoptions : public wxDialog {
public:
    Vlxoptions() { Init(); }
    Vlxoptions(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size, long style);
    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void Init();
    void CreateControls();
    void setPlugin(Vw_miscNativeAccess* engine);
    void refreshControls();
    void assimilateOptions();

    void OnCheck(wxCommandEvent& event);
    void OnCCancelClick(wxCommandEvent& event);
    // Skipping the event hands it on to wxDialog's own handler, which does the closing; without
    // Skip() the close box would have no effect.
    void OnCloseWindow(wxCloseEvent& event) { event.Skip(); }
    static bool ShowToolTips() { return true; }

    autoModalWindow m_modalWindow;
    // Null until an engine is set, so code that uses it has to allow for that.
    Vw_miscNativeAccess* m_pEngine = nullptr;
    int m_iUnitHeight = 0;
    bool m_bEnableAutomation = true, m_bAutoSelectCabs = true, m_bQualityMode = false, m_bLogOnce = false;
    bool m_bVstOverride = false, m_bVstStandard = true, m_bVstStayOnTop = true, m_bVstEmMove = false;
    bool m_bAuOverride = false, m_bAuStandard = true, m_bAuStayOnTop = true, m_bAuEmMove = false;
    bool m_bVstHostOldStyle = false;

    // The control pointers from here down have no initializer, so they must be assigned before
    // anything reads them.
    wxCheckBox *m_pAutoStretch, *m_pAutomation, *m_pLogOnce, *m_pAutoCabs, *m_pExpert;
    wxSlider* m_pHeight;
    wxRadioButton *m_pRealtime, *m_pMixdown;
    wxPanel* m_pExpertPanel;
    wxCheckBox *m_pAuOverride, *m_pAuEmMove, *m_pAuStayOnTop;
    wxRadioButton *m_pAuStandard, *m_pAuLegacy;
    wxCheckBox *m_pVstOverride, *m_pVstEmMove, *m_pVstStayOnTop, *m_pVstHostOld;
    wxRadioButton *m_pVstStandard, *m_pVstLegacy;
};

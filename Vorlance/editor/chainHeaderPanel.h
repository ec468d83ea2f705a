// The strip at the top of the rack: the chain's level knobs and meters, one-shot
// normalising, the program and bank lists with their commands, help, about and
// the options.
#pragma once

#include <wx/timer.h>

#include "qwxEditor/qwxModulePanel.h"

class qwxControl;
class qwxDropDown;
class qwxPushButton;

class chainHeaderPanel : public qwxModulePanel {
public:
    chainHeaderPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* core, Vw_miscNativeAccess* engine,
                     const wxPoint& position);
    ~chainHeaderPanel() override;

    int OnGetButtonsMask() override { return 0; }
    wxString OnGetBackgroundBitmap() override { return "chainHeader_background.jpg"; }
    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    void refreshDropDownGUI();

    void OnTimerDisplayLevels(wxTimerEvent& event);
    void OnKnobInputLevel(wxScrollEvent& event);
    void OnKnobOutputLevel(wxScrollEvent& event);
    void OnButtonNormalizeInput(wxCommandEvent& event);
    void OnButtonNormalizeOutput(wxCommandEvent& event);
    void OnButtonHelpFile(wxCommandEvent& event);
    void OnButtonAbout(wxCommandEvent& event);
    void OnButtonOptions(wxCommandEvent& event);

    // Program and bank commands.
    void OnButtonSaveProgram(wxCommandEvent& event);
    void OnButtonNewProgram(wxCommandEvent& event);
    void OnButtonExportProgram(wxCommandEvent& event);
    void OnButtonImportProgram(wxCommandEvent& event);
    void OnButtonDeleteProgram(wxCommandEvent& event);
    void OnButtonSaveBank(wxCommandEvent& event);
    void OnButtonDeleteBank(wxCommandEvent& event);
    void OnButtonNewBank(wxCommandEvent& event);
    void OnButtonExportBank(wxCommandEvent& event);
    void OnButtonImportBank(wxCommandEvent& event);
    void OnComboProgram(wxCommandEvent& event);
    void OnComboBank(wxCommandEvent& event);
    void OnClearPreset(wxCommandEvent& event);
    void OnProgramNameUpdated(wxCommandEvent& event);
    void OnBankNameUpdated(wxCommandEvent& event);

    // The help document for a language's canonical name ("es_ES", "fr_FR"):
    // the translated copy when it exists, else the plain one.
    static wxString helpPath(const wxString& folder, const wxString& name, const wxString& language);

    qwxControl* m_pInputLevel = nullptr;
    qwxControl* m_pOutputLevel = nullptr;
    qwxPushButton* m_pNormalizeInput = nullptr;
    qwxPushButton* m_pNormalizeOutput = nullptr;
    qwxDropDown* m_pPrograms = nullptr;
    qwxDropDown* m_pBanks = nullptr;
    qwxControl* m_pMeterInput = nullptr;
    qwxControl* m_pMeterOutput = nullptr;
    qwxControl* m_pLimitLamp = nullptr;
    qwxControl* m_pMeterDac = nullptr;
    wxTimer* m_pTimer = nullptr;
    int m_iInputCountdown = -1;
    int m_iOutputCountdown = -1;

private:
    void onLevelKnob(int id, qwxControl* knob, qwxPushButton* normalize);
    void onNormalize(qwxPushButton* button, int& countdown, bool input);
    void tickCountdown(int& countdown, qwxPushButton* button);
    void saveSelected();
    wxDECLARE_EVENT_TABLE();
};

// Runs the viewer for a document with the path as one argument; false when the
// system has no viewer. Tests replace it.
using vlxDocumentOpener = bool (*)(const wxString& path);
vlxDocumentOpener vlxSetDocumentOpener(vlxDocumentOpener opener);

// Opens a help document with the desktop's viewer. When it cannot, a message
// says which of the two is missing: the document or a viewer.
enum class vlxHelpResult { Opened, NoDocument, NoViewer };
vlxHelpResult vlxOpenHelpDocument(const wxString& path);

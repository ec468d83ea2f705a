// The panels of the splitter modules (which path begins here) and of the merge
// (the pans, the mix with its blend text, invert and a reset of the blend).
#pragma once

#include "qwxEditor/qwxModulePanel.h"

class qwxControl;
class qwxPushButton;
class qwxTextDisplay;

class utl_splitter_a_gui : public qwxModulePanel {
public:
    utl_splitter_a_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                       const wxPoint& position)
        : qwxModulePanel(editor, module, engine, position) {}
    int OnGetButtonsMask() override { return 0; }
    wxString OnGetBackgroundBitmap() override;
    bool OnCreatePanelAndControls() override;
    wxPoint getPreferredButtonPosition() override;
    void OnReflectPresetOnGUI() override {}
    bool isSplitterB() { return m_bSplitterB = true; }
    bool m_bSplitterB = false;
};

class utl_splitter_merge_gui : public qwxModulePanel {
public:
    utl_splitter_merge_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                           const wxPoint& position)
        : qwxModulePanel(editor, module, engine, position) {}
    int OnGetButtonsMask() override { return 0; }
    wxString OnGetBackgroundBitmap() override { return "utl_splitter_merge_background.jpg"; }
    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    void OnKnobPanA(wxScrollEvent& event);
    void OnKnobPanB(wxScrollEvent& event);
    void OnSliderMix(wxScrollEvent& event);
    void OnButtonInvert(wxCommandEvent& event);
    void OnButtonResetBlend(wxCommandEvent& event);

    // "70/30" for a mix of 30: the shares of path A and path B.
    static wxString blendText(float mix);

    qwxControl* m_pPanA = nullptr;
    qwxControl* m_pPanB = nullptr;
    qwxControl* m_pMix = nullptr;
    qwxPushButton* m_pInvert = nullptr;
    qwxTextDisplay* m_pSayBlend = nullptr;

private:
    void showBlend(float mix);
    wxDECLARE_EVENT_TABLE();
};

// The panel for a splitter kind: 1 path A, 2 path B, 3 the merge.
qwxModulePanel* vlxCreateSplitterPanel(qwxGenericGUI* editor, int kind, Vw_miscCoreAccess* module,
                                       Vw_miscNativeAccess* engine, const wxPoint& position);

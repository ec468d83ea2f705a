/*
 * Builds the panels for the two splitter paths and for the merge, and ties the merge controls to
 * their parameters. vlxCreateSplitterPanel picks the class and marks a path B panel before its
 * controls are created, since the background and the chain text depend on that mark. In the merge
 * panel, user actions write to the core, while OnReflectPresetOnGUI reads the same parameter ids
 * back into the controls. The blend text is redrawn on both routes, so it follows the slider as
 * well as a loaded preset.
 */
#include "Vorlance/editor/splitterPanels.h"

#include <wx/xrc/xmlres.h>

#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxTextDisplay.h"
#include "qwxEditor/qwxGenericGUI.h"

wxString utl_splitter_a_gui::OnGetBackgroundBitmap() {
    return m_bSplitterB ? "utl_splitter_b_background.jpg" : "utl_splitter_a_background.jpg";
}

bool utl_splitter_a_gui::OnCreatePanelAndControls() {
    const bool ok = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, wxString("IDS_UTL_SPLITTER_GUI"));
    if (auto* say = dynamic_cast<qwxTextDisplay*>(FindWindow(XRCID("IDS_SAY_CHAIN")))) {
        // Reads "Signal chain A" or "Signal chain B". The text is set once, so the flag must be
        // right before this method runs.
        say->setText(wxString("Signal chain ") + (m_bSplitterB ? "B" : "A"), 0);
        say->Refresh();
    }
    Layout();
    return ok;
}

wxPoint utl_splitter_a_gui::getPreferredButtonPosition() {
    // Keeps the base class's horizontal position and replaces only the vertical one.
    return wxPoint(qwxModulePanel::getPreferredButtonPosition().x, 4);
}

wxBEGIN_EVENT_TABLE(utl_splitter_merge_gui, qwxModulePanel)
    EVT_COMMAND_SCROLL(XRCID("IDS_PAN_A"), utl_splitter_merge_gui::OnKnobPanA)
    EVT_COMMAND_SCROLL(XRCID("IDS_PAN_B"), utl_splitter_merge_gui::OnKnobPanB)
    EVT_COMMAND_SCROLL(XRCID("IDS_MIX"), utl_splitter_merge_gui::OnSliderMix)
    EVT_BUTTON(XRCID("IDS_INVERT"), utl_splitter_merge_gui::OnButtonInvert)
    EVT_BUTTON(XRCID("IDS_RESET_BLEND"), utl_splitter_merge_gui::OnButtonResetBlend)
wxEND_EVENT_TABLE()

bool utl_splitter_merge_gui::OnCreatePanelAndControls() {
    // Pointers are collected after the load, which creates the windows. A control absent from the
    // layout stays null, and the handlers test for that.
    const bool ok = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, wxString("IDS_UTL_SPLITTER_MERGE_GUI"));
    m_pPanA = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_PAN_A")));
    m_pPanB = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_PAN_B")));
    m_pMix = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_MIX")));
    m_pInvert = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_INVERT")));
    m_pSayBlend = dynamic_cast<qwxTextDisplay*>(FindWindow(XRCID("IDS_SAY_BLEND")));
    Layout();
    return ok;
}

wxString utl_splitter_merge_gui::blendText(float mix) {
    // The cast drops the fraction, and the first share is computed from the cut value, so both
    // shares add up to 100: a mix of 30.7 gives "70/30".
    const int m = static_cast<int>(mix);
    return wxString::Format("%d/%d", 100 - m, m);
}

void utl_splitter_merge_gui::showBlend(float mix) {
    if (!m_pSayBlend) return;
    m_pSayBlend->setText(blendText(mix), 0);
    m_pSayBlend->Refresh();
}

void utl_splitter_merge_gui::OnReflectPresetOnGUI() {
    float value = 0;
    if (paramFromCore(230, value) && m_pPanA) m_pPanA->setValue(value);
    if (paramFromCore(231, value) && m_pPanB) m_pPanB->setValue(value);
    // Gives the text "50/50" when the core leaves the variable untouched.
    float mix = 50;
    if (paramFromCore(141, mix) && m_pMix) m_pMix->setValue(mix);
    showBlend(mix);
    bool invert = true;
    paramFromCore(19, invert);
    if (m_pInvert) m_pInvert->press(invert, false);
}

void utl_splitter_merge_gui::OnKnobPanA(wxScrollEvent&) {
    if (m_pPanA) paramToCore(230, m_pPanA->getValue(), true);
}

void utl_splitter_merge_gui::OnKnobPanB(wxScrollEvent&) {
    if (m_pPanB) paramToCore(231, m_pPanB->getValue(), true);
}

void utl_splitter_merge_gui::OnSliderMix(wxScrollEvent&) {
    if (!m_pMix) return;
    const float mix = m_pMix->getValue();
    paramToCore(141, mix, true);
    showBlend(mix);
}

void utl_splitter_merge_gui::OnButtonInvert(wxCommandEvent&) {
    if (m_pInvert) paramToCore(19, m_pInvert->m_bPressed, false);
}

// Writes the middle value and then reloads the whole panel from the core, so slider and text show
// what the core now holds.
void utl_splitter_merge_gui::OnButtonResetBlend(wxCommandEvent&) {
    paramToCore(141, 50.0f, false);
    OnReflectPresetOnGUI();
}

qwxModulePanel* vlxCreateSplitterPanel(qwxGenericGUI* editor, int kind, Vw_miscCoreAccess* module,
                                       Vw_miscNativeAccess* engine, const wxPoint& position) {
    if (kind == 3) return new utl_splitter_merge_gui(editor, module, engine, position);
    auto* panel = new utl_splitter_a_gui(editor, module, engine, position);
    // isSplitterB sets the flag; it does not test it. Kinds other than 2 and 3 get the path A
    // panel.
    if (kind == 2) panel->isSplitterB();
    return panel;
}

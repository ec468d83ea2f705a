/*
 * Shows the options dialog and carries its values between the options file and the controls. The
 * member fields hold the working state: setPlugin reads them from the file, refreshControls shows
 * them, OnCheck changes them and refreshes again, and assimilateOptions writes them back.
 * setPlugin must be called before the dialog is shown, because saving goes through the engine it
 * stores. The controls are tied to OnCheck by numeric ids, which therefore have to agree between
 * CreateControls and the switch there.
 */
#include "Vorlance/editor/vlxoptions.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxEditor/qwxModulePanel.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

extern wxString g_resourceDirectory;

namespace {

// Used by both the AU and the VST override boxes.
const char* const kOverrideTip =
    "Override the window management for this plug-in. (These are\nadvanced options and may not produce the expected "
    "results.\nAfter changing an option you should restart the host.)";

// The new box is handed to the outer sizer, which owns it from then on, so callers only add
// controls to it.
wxStaticBoxSizer* group(wxWindow* parent, wxSizer* into, const wxString& label) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, wxGetTranslation(label));
    into->Add(box, 0, wxEXPAND | wxALL, 4);
    return box;
}

// Works for check boxes and radio buttons because their constructors take the same arguments in
// the same order. The parent window owns the control; the returned pointer is only for later
// access.
template <class W>
W* add(wxWindow* parent, wxSizer* box, int id, const wxString& label, const wxString& tip = wxString(),
       long style = 0) {
    // The English text is itself the key for the translation, so rewording a label or tip here
    // also needs a change in the translation catalogue.
    W* w = new W(parent, id, wxGetTranslation(label), wxDefaultPosition, wxDefaultSize, style);
    if (!tip.empty()) w->SetToolTip(wxGetTranslation(tip));
    box->Add(w, 0, wxALL, 2);
    return w;
}

wxStaticText* note(wxWindow* parent, wxSizer* box, const wxString& text, bool red = false) {
    auto* t = new wxStaticText(parent, wxID_STATIC, wxGetTranslation(text));
    if (red) t->SetForegroundColour(wxColour(90, 29, 30));
    box->Add(t, 0, wxALL, 4);
    return t;
}

}  // namespace

Vlxoptions::Vlxoptions(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style) {
    // Init must come first: Create fills the pointers, and clearing them afterwards would lose the
    // controls.
    Init();
    Create(parent, id, caption, pos, size, style);
}

void Vlxoptions::Init() {
    m_pAutoStretch = m_pAutomation = m_pLogOnce = m_pAutoCabs = m_pExpert = nullptr;
    m_pHeight = nullptr;
    m_pRealtime = m_pMixdown = nullptr;
    m_pExpertPanel = nullptr;
    m_pAuOverride = m_pAuEmMove = m_pAuStayOnTop = nullptr;
    m_pAuStandard = m_pAuLegacy = nullptr;
    m_pVstOverride = m_pVstEmMove = m_pVstStayOnTop = m_pVstHostOld = nullptr;
    m_pVstStandard = m_pVstLegacy = nullptr;
}

bool Vlxoptions::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                        long style) {
    // Stops command events from climbing past the dialog to the parent panel, which has button
    // handlers of its own.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    // Fits the window to its content and makes that its minimum size. The expert panel is still
    // hidden and takes no room, so the dialog opens in its short form whatever size was passed in.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    // Only a module panel can name the main GUI that m_modalWindow needs; with another kind of
    // parent the step is skipped.
    if (auto* panel = dynamic_cast<qwxModulePanel*>(parent)) m_modalWindow.set(this, panel->getMainGUI());
    // Check boxes and radio buttons share one handler, which tells them apart by id.
    Bind(wxEVT_CHECKBOX, &Vlxoptions::OnCheck, this);
    Bind(wxEVT_RADIOBUTTON, &Vlxoptions::OnCheck, this);
    Bind(wxEVT_BUTTON, &Vlxoptions::OnCCancelClick, this, 10134);
    Bind(wxEVT_CLOSE_WINDOW, &Vlxoptions::OnCloseWindow, this);
    return true;
}

// Builds the general options first and then the expert ones on a panel of their own. The values
// set here are only starting points; setPlugin replaces them with the stored ones.
void Vlxoptions::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    note(this, top, "Note: All options are shared among all instances.");
    wxStaticBoxSizer* height = group(this, top, "GUI height");
    m_pAutoStretch = add<wxCheckBox>(this, height, 10136, "Auto stretch height",
                                     "If checked, the GUI will always expand in such a way that the most number of "
                                     "modules is visible on screen.");
    note(this, height, "Module height");
    // The range 2 to 16 leaves out 0, which in m_iUnitHeight means automatic stretching, so a
    // slider position can never be mistaken for it.
    m_pHeight = new wxSlider(this, 10135, 8, 2, 16, wxDefaultPosition, wxSize(128, -1), wxSL_HORIZONTAL);
    height->Add(m_pHeight, 0, wxALL, 2);
    m_pAutomation = add<wxCheckBox>(this, group(this, top, "Automation"), 10141, "Enable automation",
                                    "If unchecked, disables automation for all plug-ins. Automatable parameters are "
                                    "always exposed, but gestures are ignored if disabled.");
    m_pLogOnce = add<wxCheckBox>(this, group(this, top, "One-time log file"), 10010,
                                 "Create log file at next start up",
                                 "This will create a log file the next time one instance of Vorlance is created "
                                 "(either in a host, or standalone).");
    m_pAutoCabs = add<wxCheckBox>(this, group(this, top, "Amp creation"), 10007, "Load default cabinet");
    wxStaticBoxSizer* quality = group(this, top, "Startup quality mode");
    // wxRB_GROUP begins a new set of exclusive buttons, and the next radio button without the flag
    // joins it.
    m_pRealtime = add<wxRadioButton>(this, quality, 10008, "Real-time (32 bit processing)", wxString(), wxRB_GROUP);
    m_pMixdown = add<wxRadioButton>(this, quality, 10009, "Mix down (64 bit processing, 4 x oversampling)");
    note(this, quality, "The mix down mode asks for more than 4 times\nthe CPU compared to the real-time mode.");
    note(this, quality,
         "Note: The \"Mix down mode\" forces 64 bit processing and\n4x oversampling. The oversampling eliminates "
         "aliasing noise,\nand the 64 bit processing enables crisp and clear processing.");
    note(this, top, "The changes will take place the\nnext time you restart the host.", true);
    m_pExpert = add<wxCheckBox>(this, top, 10142, "Expert options...");

    // The expert controls are children of this panel, so showing or hiding it switches them all at
    // once.
    m_pExpertPanel = new wxPanel(this, 10140);
    top->Add(m_pExpertPanel, 0, wxEXPAND);
    auto* expert = new wxBoxSizer(wxVERTICAL);
    m_pExpertPanel->SetSizer(expert);
    auto* styles = new wxBoxSizer(wxHORIZONTAL);
    expert->Add(styles);
    wxWindow* p = m_pExpertPanel;
    const wxString standardTip = "Standard window management. Newer plug-in hosts or possibly Mac OS X for Intel.";
    const wxString legacyTip = "Older window managament. PPC or possibly older plug-in hosts.";
    const wxString syncTip = "Try this option if the GUI is not positioned with the host plug-in window.";
    const wxString topTip =
        "Make the plug-in window \"On Top\". Will also force child windows to be on top.\nUse this option if certain "
        "windows are hidden behind the plug-in GUI.";
    wxStaticBoxSizer* au = group(p, styles, "AU window style");
    m_pAuOverride = add<wxCheckBox>(p, au, 10001, "Override window style", wxString(kOverrideTip) + "\n");
    m_pAuStandard = add<wxRadioButton>(p, au, 10003, "Standard", standardTip, wxRB_GROUP);
    m_pAuLegacy = add<wxRadioButton>(p, au, 10004, "Legacy", legacyTip);
    m_pAuEmMove = add<wxCheckBox>(p, au, 10006, "Sync. position", syncTip + "\n");
    m_pAuStayOnTop = add<wxCheckBox>(p, au, 10005, "Force Stay On Top", topTip + "\n");
    wxStaticBoxSizer* vst = group(p, styles, "VST window style");
    m_pVstOverride = add<wxCheckBox>(p, vst, 10002, "Override window style", kOverrideTip);
    // This flag is needed to part the VST pair from the AU pair. All four buttons have the same
    // parent, and without it choosing a VST style would clear the AU style.
    m_pVstStandard = add<wxRadioButton>(p, vst, 10000, "Standard", standardTip, wxRB_GROUP);
    m_pVstLegacy = add<wxRadioButton>(p, vst, 10137, "Legacy", legacyTip);
    m_pVstEmMove = add<wxCheckBox>(p, vst, 10139, "Sync. position", syncTip);
    m_pVstStayOnTop = add<wxCheckBox>(p, vst, 10138, "Force Stay On Top", topTip);
    m_pVstHostOld = add<wxCheckBox>(p, expert, 10015, "Vorlance VST Host module, use old mouse processing",
                                    "With Vorlance version 12.03.26, the VST host module will process mouse events "
                                    "differently. Check to revert to old behaviour.");
    note(p, expert, "The changes will take place the\nnext time you restart the host.", true);
    // A child of the dialog and not of the expert panel, so it stays visible when the expert
    // options are hidden.
    auto* done = new wxButton(this, 10134, wxGetTranslation("Done"));
    done->SetDefault();
    top->Add(done, 0, wxALIGN_RIGHT | wxALL, 4);
    m_pAuStandard->SetValue(true);
    m_pVstStandard->SetValue(true);
    // The box has just been created unchecked, so the expert part starts hidden.
    m_pExpertPanel->Show(m_pExpert->GetValue());
}

// Reads every option into its field, with a default for a key the file does not have, then closes
// the file before the controls are updated. The key names and value kinds must match those in
// assimilateOptions, or a saved option would not be found again.
void Vlxoptions::setPlugin(Vw_miscNativeAccess* engine) {
    TKL_SCOPE("setPlugin");
    m_pEngine = engine;
    qwxTextFile* file = engine->openOptionsFile(false);
    // Zero, also the default, means automatic height; another value is the module height for the
    // slider.
    m_iUnitHeight = int(engine->getPref(file, "unit_height", 0u));
    // Stored as a number and not as a bool: only 1 enables automation, and any other value counts
    // as off.
    m_bEnableAutomation = engine->getPref(file, "enable automation", 1u) == 1;
    m_bAutoSelectCabs = engine->getPrefBool(file, "auto select cabs", true);
    m_bQualityMode = engine->getPrefBool(file, "qualitymode", false);
    m_bLogOnce = engine->getPrefBool(file, "log once", false);
    m_bVstOverride = engine->getPrefBool(file, "vst_override_style_2", false);
    m_bVstStandard = engine->getPrefBool(file, "vst_standard_style", true);
    m_bVstStayOnTop = engine->getPrefBool(file, "vst_stayontop_style", true);
    m_bVstEmMove = engine->getPrefBool(file, "vst_em_move_style", false);
    m_bAuOverride = engine->getPrefBool(file, "au_override_style_2", false);
    m_bAuStandard = engine->getPrefBool(file, "au_standard_style", true);
    m_bAuStayOnTop = engine->getPrefBool(file, "au_stayontop_style", true);
    m_bAuEmMove = engine->getPrefBool(file, "au_em_move_style", false);
    m_bVstHostOldStyle = engine->getPrefBool(file, "vst_host_old_style", false);
    engine->closeOptionsFile(file);
    refreshControls();
}

// Copies the fields to the controls and works out which of them are usable. Setting a value from
// code sends no check or radio event in wxWidgets, so OnCheck can call this without being called
// again in turn.
void Vlxoptions::refreshControls() {
    TKL_SCOPE("refreshControls");
    m_pAutoStretch->SetValue(m_iUnitHeight == 0);
    // A stored height outside the slider's range is brought to the nearest end: 20 shows as 16,
    // and 1 as 2. The field keeps the stored number until assimilateOptions reads the slider. For
    // automatic height the slider is left where it was, ready for when the box is unchecked.
    if (m_iUnitHeight != 0) m_pHeight->SetValue(std::min(16, std::max(2, m_iUnitHeight)));
    m_pHeight->Enable(m_iUnitHeight != 0);
    const bool automation = isAutomationFeatureAvailable();
    m_pAutomation->Enable(automation);
    if (!automation) m_pAutomation->SetToolTip("Automation is disabled.");
    // Without the feature the box looks unchecked, but the field is not changed, so saving keeps
    // the user's stored choice.
    m_pAutomation->SetValue(m_bEnableAutomation && automation);
    m_pAutoCabs->SetValue(m_bAutoSelectCabs);
    m_pRealtime->SetValue(!m_bQualityMode);
    m_pMixdown->SetValue(m_bQualityMode);
    m_pLogOnce->SetValue(m_bLogOnce);
    // Gathers the controls and values of one window style, so that the VST and AU groups go
    // through the same rules below.
    struct Style {
        wxCheckBox* override_;
        wxRadioButton *standard, *legacy;
        wxCheckBox *onTop, *sync;
        bool on, std_, top, move;
    };
    // The order of the initialisers must follow the members of Style. Several neighbours have the
    // same type, so the compiler would not notice a swap.
    for (const Style& s : {Style{m_pVstOverride, m_pVstStandard, m_pVstLegacy, m_pVstStayOnTop, m_pVstEmMove,
                                 m_bVstOverride, m_bVstStandard, m_bVstStayOnTop, m_bVstEmMove},
                           Style{m_pAuOverride, m_pAuStandard, m_pAuLegacy, m_pAuStayOnTop, m_pAuEmMove,
                                 m_bAuOverride, m_bAuStandard, m_bAuStayOnTop, m_bAuEmMove}}) {
        s.override_->SetValue(s.on);
        // With the override off, the style controls are greyed out but still show their stored
        // values, which come back into use when it is turned on.
        s.legacy->Enable(s.on);
        s.standard->Enable(s.on);
        (s.std_ ? s.standard : s.legacy)->SetValue(true);
        s.onTop->Enable(s.on);
        s.onTop->SetValue(s.top);
        // Position syncing can be chosen only for the legacy style with the override on. With the
        // standard style it is greyed out, though its value is still shown and saved.
        s.sync->Enable(s.on && !s.std_);
        s.sync->SetValue(s.move);
    }
    m_pVstHostOld->SetValue(m_bVstHostOldStyle);
}

// Changes the one field that belongs to the control and then refreshes everything, since one
// choice can enable or disable other controls. Nothing is written to the file here.
void Vlxoptions::OnCheck(wxCommandEvent& event) {
    const bool on = event.IsChecked();
    switch (event.GetId()) {
        // Checked stores 0 for automatic height; unchecked takes over the slider's present
        // position.
        case 10136: m_iUnitHeight = on ? 0 : m_pHeight->GetValue(); break;
        case 10141: m_bEnableAutomation = on; break;
        case 10010: m_bLogOnce = on; break;
        case 10007: m_bAutoSelectCabs = on; break;
        // A radio button reports that it was chosen, so these cases set a fixed value and do not
        // look at the checked state.
        case 10008:
            TKLLOG(TKL_LOG_VERBOSE, "Selecting real time mode");
            m_bQualityMode = false;
            break;
        case 10009:
            TKLLOG(TKL_LOG_VERBOSE, "Selecting mix down mode");
            m_bQualityMode = true;
            break;
        case 10142:
            // Showing the expert part is a matter of layout and is not stored, so this case
            // resizes the dialog and returns without a refresh.
            m_pExpertPanel->Show(m_pExpert->GetValue());
            Fit();
            Layout();
            return;
        case 10001: m_bAuOverride = on; break;
        case 10003: m_bAuStandard = true; break;
        case 10004: m_bAuStandard = false; break;
        case 10006: m_bAuEmMove = on; break;
        case 10005: m_bAuStayOnTop = on; break;
        case 10002: m_bVstOverride = on; break;
        case 10000: m_bVstStandard = true; break;
        case 10137: m_bVstStandard = false; break;
        case 10139: m_bVstEmMove = on; break;
        case 10138: m_bVstStayOnTop = on; break;
        case 10015: m_bVstHostOldStyle = on; break;
        // Events from other ids change no option and need no refresh.
        default: return;
    }
    refreshControls();
}

// Writes all options, then checks the result if a log file was asked for. It needs the engine from
// setPlugin.
void Vlxoptions::assimilateOptions() {
    TKL_SCOPE("assimilateOptions");
    // The slider has no event handler in Create, so its position is read here, at the time of
    // saving. A checked box wins over the slider and stores 0.
    m_iUnitHeight = m_pAutoStretch->GetValue() ? 0 : m_pHeight->GetValue();
    // The options writer re-reads the file before each key and replaces it through a
    // temporary file, so another instance writing meanwhile loses nothing.
    qwxTextFile* file = m_pEngine->openOptionsFile(true);
    // The first two options are written as unsigned numbers and the others as bools, the same way
    // setPlugin reads them.
    m_pEngine->setPref(file, "unit_height", unsigned(m_iUnitHeight));
    m_pEngine->setPref(file, "enable automation", m_bEnableAutomation ? 1u : 0u);
    m_pEngine->setPrefBool(file, "auto select cabs", m_bAutoSelectCabs);
    m_pEngine->setPrefBool(file, "qualitymode", m_bQualityMode);
    m_pEngine->setPrefBool(file, "log once", m_bLogOnce);
    m_pEngine->setPrefBool(file, "vst_override_style_2", m_pVstOverride->GetValue());
    m_pEngine->setPrefBool(file, "vst_standard_style", m_bVstStandard);
    m_pEngine->setPrefBool(file, "vst_stayontop_style", m_bVstStayOnTop);
    m_pEngine->setPrefBool(file, "vst_em_move_style", m_bVstEmMove);
    m_pEngine->setPrefBool(file, "au_override_style_2", m_pAuOverride->GetValue());
    m_pEngine->setPrefBool(file, "au_standard_style", m_bAuStandard);
    m_pEngine->setPrefBool(file, "au_stayontop_style", m_bAuStayOnTop);
    m_pEngine->setPrefBool(file, "au_em_move_style", m_bAuEmMove);
    m_pEngine->setPrefBool(file, "vst_host_old_style", m_bVstHostOldStyle);
    m_pEngine->closeOptionsFile(file);
    // The check and its message concern the log request only; without one the method ends here.
    if (!m_bLogOnce) return;
    // The file is closed after writing and opened again for reading, so that the test sees what
    // was really stored and not the value held in memory.
    qwxTextFile* check = m_pEngine->openOptionsFile(false);
    // The default is false, so a key that never reached the file differs from the requested true
    // and leads to the error message.
    const bool stored = m_pEngine->getPrefBool(check, "log once", false);
    m_pEngine->closeOptionsFile(check);
    if (stored == m_bLogOnce)
        qwxMessage(wxICON_INFORMATION,
                   "The next time you start Vorlance, either by restarting your host, inserting Vorlance in a track, "
                   "or starting the standalone version, the following log file will be created:\n\n%s%sSession.htm\n\n"
                   "Please email this log file to Ostrel Support if you have been asked to create it.",
                   (const char*)g_resourceDirectory.utf8_str(),
                   (const char*)wxString(wxFileName::GetPathSeparator()).utf8_str());
    else
        qwxMessage(wxICON_ERROR,
                   "Could not properly save the options.ini file!\nThis can indicate a file permission problem.\n"
                   "(Perhaps THIS is your actual problem?)\n\nPlease try to run the program as an administrator.");
}

// Handles the Done button, id 10134: in spite of the method's name it saves the options before
// closing.
void Vlxoptions::OnCCancelClick(wxCommandEvent&) {
    assimilateOptions();
    // Ends the modal loop without destroying the dialog, which belongs to the caller's stack.
    // OnButtonOptions ignores the result 0 and applies the options in any case.
    EndModal(0);
}

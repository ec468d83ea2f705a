/*
 * Drives the strip at the top of the rack: user actions on knobs, buttons and lists go to the
 * engine, and the engine's levels and selections come back to the controls.
 * OnCreatePanelAndControls has to run first, since it collects the control pointers and starts the
 * timer that refreshes the meters and ends normalising. Commands that save, create, import or
 * delete an entry change the engine first and then call refreshDropDownGUI, so the lists are
 * rebuilt from the preset store and not patched by hand. A control pointer may be null, so it is
 * tested before use. The help functions choose a translated document and report why one could not
 * be opened.
 */
#include "Vorlance/editor/chainHeaderPanel.h"

#include <algorithm>

#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Vorlance/editor/vlxoptions.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxDropDown.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxEditor/qwxGenericGUI.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

extern wxString g_resourceDirectory;

namespace {

const int kTimerId = 101;

// Searches PATH first, so a system without xdg-open gives false before any launch is tried. An
// asynchronous wxExecute returns a process id, or 0 when the command could not be started; true
// therefore means that the viewer was launched, not that it managed to show the document.
bool openWithViewer(const wxString& path) {
    wxPathList dirs;
    dirs.AddEnvList("PATH");
    if (dirs.FindAbsoluteValidPath("xdg-open").empty()) return false;
    // An argument vector: the path is never parsed by a shell.
    const char* argv[] = {"xdg-open", nullptr, nullptr};
    // The buffer has to outlive the wxExecute call, because argv[1] only points into it.
    const wxScopedCharBuffer file = path.utf8_str();
    argv[1] = file.data();
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}

// Shared by the whole process. vlxSetDocumentOpener never stores null here, so vlxOpenHelpDocument
// can call it without a test.
vlxDocumentOpener g_opener = &openWithViewer;

// The float and double engines are separate template types, so each is tried by a cast. An engine
// of neither type is left alone.
void pollEngine(Vw_miscNativeAccess* engine) {
    if (auto* rt = dynamic_cast<qwxcGenericNative<float, 0>*>(engine)) rt->pollAudioThread();
    else if (auto* hq = dynamic_cast<qwxcGenericNative<double, 1>*>(engine)) hq->pollAudioThread();
}

// Gives null both when no window has this id and when the window is of another class, so a layout
// lacking a control shows up as a null member and not as a crash.
template <typename C>
C* find(wxWindow* parent, const char* id) {
    return dynamic_cast<C*>(parent->FindWindow(XRCID(id)));
}

void destroyChild(wxWindow* parent, const char* id) {
    if (wxWindow* w = parent->FindWindow(XRCID(id))) w->Destroy();
}

}  // namespace

// Null brings back the built-in opener. The previous one is returned so that a caller can install
// its own for a while and then restore it.
vlxDocumentOpener vlxSetDocumentOpener(vlxDocumentOpener opener) {
    vlxDocumentOpener old = g_opener;
    g_opener = opener ? opener : &openWithViewer;
    return old;
}

// XRCID turns a name into the id that the layout loader also uses, so each name must be spelled as
// in the layout file. The text events of the two lists end in the same handlers as the save
// buttons.
wxBEGIN_EVENT_TABLE(chainHeaderPanel, qwxModulePanel)
    EVT_TIMER(kTimerId, chainHeaderPanel::OnTimerDisplayLevels)
    EVT_COMMAND_SCROLL(XRCID("IDS_INPUT_LEVEL"), chainHeaderPanel::OnKnobInputLevel)
    EVT_COMMAND_SCROLL(XRCID("IDS_OUTPUT_LEVEL"), chainHeaderPanel::OnKnobOutputLevel)
    EVT_BUTTON(XRCID("IDS_NORMALIZE_INPUT"), chainHeaderPanel::OnButtonNormalizeInput)
    EVT_BUTTON(XRCID("IDS_NORMALIZE_OUTPUT"), chainHeaderPanel::OnButtonNormalizeOutput)
    EVT_BUTTON(XRCID("IDS_HELP_FILE"), chainHeaderPanel::OnButtonHelpFile)
    EVT_BUTTON(XRCID("IDS_ABOUT"), chainHeaderPanel::OnButtonAbout)
    EVT_BUTTON(XRCID("IDS_OPTIONS"), chainHeaderPanel::OnButtonOptions)
    EVT_BUTTON(XRCID("IDS_SAVE_PROGRAM"), chainHeaderPanel::OnButtonSaveProgram)
    EVT_BUTTON(XRCID("IDS_NEW_PROGRAM"), chainHeaderPanel::OnButtonNewProgram)
    EVT_BUTTON(XRCID("IDS_EXPORT_PROGRAM"), chainHeaderPanel::OnButtonExportProgram)
    EVT_BUTTON(XRCID("IDS_IMPORT_PROGRAM"), chainHeaderPanel::OnButtonImportProgram)
    EVT_BUTTON(XRCID("IDS_DELETE_PROGRAM"), chainHeaderPanel::OnButtonDeleteProgram)
    EVT_BUTTON(XRCID("IDS_SAVE_BANK"), chainHeaderPanel::OnButtonSaveBank)
    EVT_BUTTON(XRCID("IDS_DELETE_BANK"), chainHeaderPanel::OnButtonDeleteBank)
    EVT_BUTTON(XRCID("IDS_NEW_BANK"), chainHeaderPanel::OnButtonNewBank)
    EVT_BUTTON(XRCID("IDS_EXPORT_BANK"), chainHeaderPanel::OnButtonExportBank)
    EVT_BUTTON(XRCID("IDS_IMPORT_BANK"), chainHeaderPanel::OnButtonImportBank)
    EVT_COMBOBOX(XRCID("IDS_DROPDOWN_PROGRAMS"), chainHeaderPanel::OnComboProgram)
    EVT_COMBOBOX(XRCID("IDS_DROPDOWN_BANKS"), chainHeaderPanel::OnComboBank)
    EVT_MENU(XRCID("IDS_CLEAR_PRESET"), chainHeaderPanel::OnClearPreset)
    EVT_TEXT(XRCID("IDS_DROPDOWN_PROGRAMS"), chainHeaderPanel::OnProgramNameUpdated)
    EVT_TEXT(XRCID("IDS_DROPDOWN_BANKS"), chainHeaderPanel::OnBankNameUpdated)
wxEND_EVENT_TABLE()

chainHeaderPanel::chainHeaderPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* core, Vw_miscNativeAccess* engine,
                                   const wxPoint& position)
    : qwxModulePanel(editor, core, engine, position) {}

// Destroying a wxTimer stops it, so no further tick can reach the panel while its controls go
// away.
chainHeaderPanel::~chainHeaderPanel() {
    delete m_pTimer;
    m_pTimer = nullptr;
}

// Loads the layout, collects the pointers, adapts the controls to the engine and starts the timer
// last, so that the first tick finds the pointers in their final state. The result only tells
// whether the layout loaded; a missing control is not an error.
bool chainHeaderPanel::OnCreatePanelAndControls() {
    const bool ok = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, wxString("IDS_CHAINHEADERPANEL"));
    m_pInputLevel = find<qwxControl>(this, "IDS_INPUT_LEVEL");
    m_pOutputLevel = find<qwxControl>(this, "IDS_OUTPUT_LEVEL");
    m_pNormalizeInput = find<qwxPushButton>(this, "IDS_NORMALIZE_INPUT");
    m_pNormalizeOutput = find<qwxPushButton>(this, "IDS_NORMALIZE_OUTPUT");
    m_pPrograms = find<qwxDropDown>(this, "IDS_DROPDOWN_PROGRAMS");
    m_pBanks = find<qwxDropDown>(this, "IDS_DROPDOWN_BANKS");
    m_pMeterInput = find<qwxControl>(this, "IDS_PROGRESS_INPUT");
    m_pMeterOutput = find<qwxControl>(this, "IDS_PROGRESS_OUTPUT");
    m_pLimitLamp = find<qwxControl>(this, "IDS_LIMIT_LAMP");
    m_pMeterDac = find<qwxControl>(this, "IDS_PROGRESS_DAC");

    // Without bank selection the bank controls are removed. The pointer must become null as well,
    // since refreshDropDownGUI below would otherwise write to a destroyed window.
    if (!m_pEngine->OnEnableBankSelectionGUI()) {
        for (const char* id : {"IDS_IMPORT_BANK", "IDS_EXPORT_BANK", "IDS_DELETE_BANK", "IDS_NEW_BANK", "IDS_SAVE_BANK"})
            destroyChild(this, id);
        if (m_pBanks) m_pBanks->Destroy();
        m_pBanks = nullptr;
    }
    // The button's type and tooltip follow the quality mode at the time the panel is built; the
    // timer does not renew them.
    if (qwxControl* options = find<qwxControl>(this, "IDS_OPTIONS")) {
        if (m_pEngine->isRunningQualityMode()) {
            options->setType(96);
            options->SetToolTip(
                "Program options.\n\nCurrent processing engine: Mix down quality\n(CPU usage may be too great for "
                "Live usage.)");
        } else {
            options->setType(88);
            options->SetToolTip("Program options.\n\nCurrent processing engine: Real-time");
        }
    }
    // Clearing the pointer keeps OnTimerDisplayLevels from setting a lamp that no longer exists.
    if (!m_pEngine->isLimiterEnabled() && m_pLimitLamp) {
        m_pLimitLamp->Destroy();
        m_pLimitLamp = nullptr;
    }
    refreshDropDownGUI();
    Layout();
    m_pTimer = new wxTimer(this, kTimerId);
    // The interval also sets the length of normalising, because tickCountdown counts these ticks.
    m_pTimer->Start(300, wxTIMER_CONTINUOUS);
    SetFocus();
    return ok;
}

// The ids 202 and 28 must stay the same as in the two knob handlers, so that each knob shows the
// parameter it writes. When the engine supplies no value, the knob keeps its position.
void chainHeaderPanel::OnReflectPresetOnGUI() {
    float value = 0;
    if (m_pInputLevel && m_pEngine->paramFromCoreDefault(202, value)) m_pInputLevel->setValue(value);
    if (m_pOutputLevel && m_pEngine->paramFromCoreDefault(28, value)) m_pOutputLevel->setValue(value);
}

// The button is released on the tick that finds 0, and the value then rests at -1, which means
// idle. Starting from 16, sixteen ticks bring it down to 0 and the seventeenth releases the
// button, so at 300 ms a tick normalising lasts about five seconds.
void chainHeaderPanel::tickCountdown(int& countdown, qwxPushButton* button) {
    if (countdown == 0 && button) button->press(false, true);
    countdown = std::max(countdown - 1, -1);
}

// The engine is polled before its levels are read, so the meters show what that poll may have
// brought in.
void chainHeaderPanel::OnTimerDisplayLevels(wxTimerEvent&) {
    pollEngine(m_pEngine);
    if (m_pMeterInput) m_pMeterInput->setValue(m_pEngine->getCurrentInputLevelDb());
    if (m_pMeterOutput) m_pMeterOutput->setValue(m_pEngine->getCurrentOutputLevelDb());
    if (m_pMeterDac) m_pMeterDac->setValue(m_pEngine->getCurrentDacLevelDb());
    if (m_pLimitLamp) m_pLimitLamp->setValue(m_pEngine->getCurrentLimiting());
    tickCountdown(m_iInputCountdown, m_pNormalizeInput);
    tickCountdown(m_iOutputCountdown, m_pNormalizeOutput);
}

// Switching on calls the engine's reset before the start and arms the countdown. Switching off by
// hand sets -1, so that no later tick releases the button a second time.
void chainHeaderPanel::onNormalize(qwxPushButton* button, int& countdown, bool input) {
    if (!button) return;
    const bool on = button->m_bPressed;
    if (on) {
        if (input) m_pEngine->resetNormalizeInput();
        else m_pEngine->resetNormalizeOutput();
        countdown = 16;
    } else {
        countdown = -1;
    }
    if (input) m_pEngine->doNormalizeInput(on);
    else m_pEngine->doNormalizeOutput(on);
}

void chainHeaderPanel::OnButtonNormalizeInput(wxCommandEvent&) {
    onNormalize(m_pNormalizeInput, m_iInputCountdown, true);
}

void chainHeaderPanel::OnButtonNormalizeOutput(wxCommandEvent&) {
    onNormalize(m_pNormalizeOutput, m_iOutputCountdown, false);
}

// Writes the knob's value to the engine and releases a pressed normalise button, so that
// normalising does not go on working against a level set by hand. The parameter id is recorded
// even when the knob is missing.
void chainHeaderPanel::onLevelKnob(int id, qwxControl* knob, qwxPushButton* normalize) {
    m_iLastParamId = id;
    if (!knob) return;
    m_pEngine->paramToCoreDefault(id, knob->getValue());
    if (normalize && normalize->m_bPressed) normalize->press(false, true);
}

void chainHeaderPanel::OnKnobInputLevel(wxScrollEvent&) { onLevelKnob(202, m_pInputLevel, m_pNormalizeInput); }

void chainHeaderPanel::OnKnobOutputLevel(wxScrollEvent&) { onLevelKnob(28, m_pOutputLevel, m_pNormalizeOutput); }

// Empties and refills both lists from the store's cached names; without a store they stay empty.
// The program list holds the entries of the selected bank only.
void chainHeaderPanel::refreshDropDownGUI() {
    qwxPresetManager* store = m_pEngine->getPresetManager();
    if (m_pPrograms) {
        m_pPrograms->Clear();
        if (store)
            for (const auto& entry : store->getCachedPresetNames(m_pEngine->getCurrentlySelectedBank()))
                m_pPrograms->AppendRegular(entry.name, entry.id, false);
    }
    if (m_pBanks) {
        m_pBanks->Clear();
        if (store)
            for (const auto& entry : store->getCachedBankNames()) m_pBanks->AppendRegular(entry.name, entry.id, false);
    }
    // The selection is restored after the refill, since Clear has dropped the entries. It goes by
    // id and not by position, as the order may have changed.
    if (m_pPrograms) m_pPrograms->SelectByExtra(m_pEngine->getCurrentlySelectedPreset());
    if (m_pBanks) m_pBanks->SelectByExtra(m_pEngine->getCurrentlySelectedBank());
}

// The suffix goes before the extension: for "es_ES", guide.pdf becomes guide_esp.pdf. A language
// other than these two gets the plain path, which is not checked here; vlxOpenHelpDocument does
// that.
wxString chainHeaderPanel::helpPath(const wxString& folder, const wxString& name, const wxString& language) {
    wxString suffix;
    if (language.StartsWith("es")) suffix = "_esp";
    else if (language.StartsWith("fr")) suffix = "_fr";
    const wxString plain = folder + "/" + name;
    if (suffix.empty()) return plain;
    wxFileName translated(plain);
    translated.SetName(translated.GetName() + suffix);
    return translated.FileExists() ? translated.GetFullPath() : plain;
}

// Checks the document before trying the viewer, so that each kind of failure gets its own message
// and result.
vlxHelpResult vlxOpenHelpDocument(const wxString& path) {
    const wxFileName file(path);
    // Kept as a named string because the buffer from utf8_str may point into it; a temporary would
    // be gone before the messages use the name.
    const wxString fullName = file.GetFullName();
    const wxScopedCharBuffer name = fullName.utf8_str();
    if (!file.FileExists()) {
        TKLLOG(TKL_LOG_WARNING, "No help document %s", (const char*)path.utf8_str());
        ::qwxMessage(wxOK, "Could not open the help file: %s\n\nIt is not installed in %s.", name.data(),
                     (const char*)file.GetPath().utf8_str());
        return vlxHelpResult::NoDocument;
    }
    if (!g_opener(path)) {
        TKLLOG(TKL_LOG_WARNING, "No viewer for %s", (const char*)path.utf8_str());
        ::qwxMessage(wxOK, "Could not open the help file: %s\n\nPlease install an appropriate reader.", name.data());
        return vlxHelpResult::NoViewer;
    }
    return vlxHelpResult::Opened;
}

void chainHeaderPanel::OnButtonHelpFile(wxCommandEvent&) {
    const wxString name = m_pEngine->getHelpFile();
    wxString language;
    {
        const wxLanguageInfo* info = wxLocale::GetLanguageInfo(wxLocale::GetSystemLanguage());
        // With no information about the system language the string stays empty, and helpPath then
        // returns the plain document.
        if (info) language = info->CanonicalName;
    }
    TKLLOG(TKL_LOG_VERBOSE, "Canonical language code is %s", (const char*)language.utf8_str());
    vlxOpenHelpDocument(helpPath(g_resourceDirectory, name, language));
}

void chainHeaderPanel::OnButtonAbout(wxCommandEvent&) { m_pEngine->OnOpenAbout(this); }

void chainHeaderPanel::OnButtonOptions(wxCommandEvent&) {
    TKL_SCOPE("OnButtonOptions");
    {
        // The dialog lives on the stack and is gone before applyAllOptions runs. setPlugin has to
        // come before ShowModal, since it fills the controls and gives the dialog the engine it
        // saves through.
        Vlxoptions dialog(this, 10133, wxGetTranslation("Options..."), wxDefaultPosition, wxSize(400, 300),
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        dialog.setPlugin(m_pEngine);
        dialog.ShowModal();
    }
    // Whatever the dialog ended with, the engine re-reads the file.
    m_pEngine->applyAllOptions();
}

// Saves the chain as the selected program of the selected bank; without a
// selected program as a new one.
void chainHeaderPanel::saveSelected() {
    // Without a selected program there is no id to overwrite, so this takes the path of the New
    // button. The event is a dummy, as that handler does not read it.
    if (!m_pPrograms || m_pPrograms->selectedIndex < 0) {
        wxCommandEvent none;
        OnButtonNewProgram(none);
        return;
    }
    // Both callers have tested m_pBanks, which is used here without a check; a new caller must do
    // the same.
    m_pEngine->savePresetToBank(m_pBanks->GetSelectionByString(), m_pBanks->GetSelectionByExtra(),
                                m_pPrograms->GetSelectionByString(), m_pPrograms->GetSelectionByExtra());
    refreshDropDownGUI();
}

void chainHeaderPanel::OnButtonSaveProgram(wxCommandEvent&) {
    if (m_pBanks) saveSelected();
}

void chainHeaderPanel::OnProgramNameUpdated(wxCommandEvent& event) { OnButtonSaveProgram(event); }

// The id -1 stands for a program that does not exist yet, where saveSelected passes the id of the
// selected one.
void chainHeaderPanel::OnButtonNewProgram(wxCommandEvent&) {
    if (!m_pBanks) return;
    const int id = m_pEngine->savePresetToBank(m_pBanks->GetSelectionByString(), m_pBanks->GetSelectionByExtra(),
                                               "New program", -1);
    refreshDropDownGUI();
    // Name editing starts only when the new entry could be selected; otherwise the edit would
    // apply to another program.
    if (id >= 0 && m_pPrograms && m_pPrograms->SelectByExtra(id)) m_pPrograms->startUserEdit();
}

void chainHeaderPanel::OnButtonDeleteProgram(wxCommandEvent&) {
    m_pEngine->clearProgram(false);
    refreshDropDownGUI();
}

void chainHeaderPanel::OnClearPreset(wxCommandEvent&) {
    m_pEngine->clearProgram(true);
    refreshDropDownGUI();
}

void chainHeaderPanel::OnButtonExportProgram(wxCommandEvent&) {
    m_pEngine->exportProgram(m_pEngine->OnGetProgramFileSuffix());
}

// A result of -1 leaves the list and the current program as they are. Otherwise the list is
// refreshed first, so that it already holds the imported entry when the program is loaded.
void chainHeaderPanel::OnButtonImportProgram(wxCommandEvent&) {
    const int id = m_pEngine->importProgram(m_pEngine->OnGetProgramFileSuffix());
    if (id == -1) return;
    refreshDropDownGUI();
    m_pEngine->loadProgram(id);
}

void chainHeaderPanel::OnButtonSaveBank(wxCommandEvent&) {
    if (m_pBanks && m_pPrograms) saveSelected();
}

void chainHeaderPanel::OnBankNameUpdated(wxCommandEvent& event) { OnButtonSaveBank(event); }

void chainHeaderPanel::OnButtonNewBank(wxCommandEvent&) {
    m_pEngine->newBank();
    // The refresh must precede the name edit, because it clears the list in which the user is
    // about to type.
    refreshDropDownGUI();
    if (m_pBanks) m_pBanks->startUserEdit();
}

void chainHeaderPanel::OnButtonDeleteBank(wxCommandEvent&) {
    const int answer = m_pMainGUI->qwxMessage(wxYES_NO, "%s",
                                              "Do you wish the delete the current bank from disk?\nThis cannot be undone!");
    // Any answer but yes, including a closed message box, leaves the bank alone.
    if (answer != wxYES) return;
    m_pEngine->deleteBank(-1);
    refreshDropDownGUI();
}

void chainHeaderPanel::OnButtonExportBank(wxCommandEvent&) { m_pEngine->exportBank(); }

void chainHeaderPanel::OnButtonImportBank(wxCommandEvent&) {
    m_pEngine->importBank();
    refreshDropDownGUI();
}

// A negative index means that no entry is chosen. The value passed on is the id that
// refreshDropDownGUI stored with the entry, not its position in the list.
void chainHeaderPanel::OnComboProgram(wxCommandEvent&) {
    if (m_pPrograms && m_pPrograms->selectedIndex >= 0) m_pEngine->loadProgram(m_pPrograms->GetSelectionByExtra());
}

void chainHeaderPanel::OnComboBank(wxCommandEvent&) {
    if (m_pBanks && m_pBanks->selectedIndex >= 0) m_pEngine->selectBank(m_pBanks->GetSelectionByExtra());
}

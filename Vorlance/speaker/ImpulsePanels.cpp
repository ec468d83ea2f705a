/*
 * Lets the user pick an impulse file and keeps the panel in step with the module's preset. A
 * choice in the list or through Load becomes two parameters: first whether the name is relative to
 * the shared folder, then the name itself. In the other direction, OnReflectPresetOnGUI reads both
 * back and shows them in the list. The shared panel class does this work for both modules, and a
 * Kind record gives it the folder, the tip wording and the remembered Load folder. The cabinet
 * panel adds two buttons and restarts the fades for its stress knobs.
 */
#include "Vorlance/speaker/ImpulsePanels.h"

#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxModuleIds.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxControl/qwxDropDown.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"

namespace {

// Blocks until the dialog closes. A cancel comes back as an empty string, which OnButtonLoad takes
// as "change nothing".
wxString defaultChooser(wxWindow* parent, const wxString& folder) {
    wxFileDialog dialog(parent, "Load impulse files", folder, wxString(), "Impulse files (*.wav)|*.wav", wxFD_OPEN);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

bool endsInSeparator(const wxString& s) { return s.EndsWith("/") || s.EndsWith("\\"); }

}  // namespace

// Skips processing and at once resumes it. The order matters: the other way round, the last
// request would be to skip. A null engine is ignored.
void vlxRestartFades(Vw_miscNativeAccess* engine) {
    if (!engine) return;
    engine->doSkipProcessing(false, true);
    engine->dontSkipProcessing();
}

// ---- The shared steps.

VlxImpulsePanel::VlxImpulsePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                 Vw_miscNativeAccess* nativeAccess, const wxPoint& position,
                                 const VLX_FACE_DESCRIPTION& description, const Kind& panelKind)
    : VlxFacePanel(editor, module, nativeAccess, position, description), kind(panelKind) {}

// One chooser serves the panels of both kinds. It is built on the first call, so it is ready
// however early it is asked for, and the returned reference lets a caller replace it.
VlxImpulsePanel::FileChooser& VlxImpulsePanel::fileChooser() {
    static FileChooser chooser;
    return chooser;
}

bool VlxImpulsePanel::OnCreatePanelAndControls() {
    // The base has to build the controls first, or the lookups below would find nothing. A control
    // that is missing or of another type leaves its pointer null, so the handlers test the
    // pointers before use.
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    if (!loaded) return false;
    loadButton = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_LOAD")));
    files = dynamic_cast<qwxDropDown*>(FindWindow(XRCID("IDS_DROPDOWN_FILES")));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &VlxImpulsePanel::OnButtonLoad, this, XRCID("IDS_LOAD"));
    Bind(wxEVT_COMMAND_COMBOBOX_SELECTED, &VlxImpulsePanel::OnDropDownFiles, this, XRCID("IDS_DROPDOWN_FILES"));
    enumerateFiles(g_sharedDirectory + "/" + kind.folder);
    if (loadButton)
        loadButton->setToolTip(wxString(kind.tipHead) +
                                   " (Only the file name will be stored in preset.)\nPlease consider copying the "
                                   "file(s) or directory directly into\n\n" +
                                   g_resourceDirectory + wxFileName::GetPathSeparators()[0] + kind.folder +
                                   "\n\ninstead of using \"Load\".",
                               false);
    Layout();
    return true;
}

void VlxImpulsePanel::enumerateFiles(wxString folder) {
    if (!files) return;
    files->dropdownCorrespondsToDirectory(folder);
    if (!endsInSeparator(folder)) folder += "/";
    wxArrayString found;
    // A missing folder gives an empty list. Both searches append to found and go into subfolders,
    // so the ".ewav" files come first.
    if (wxDir::Exists(folder)) {
        wxDir::GetAllFiles(folder, &found, "*.ewav", wxDIR_DEFAULT);
        wxDir::GetAllFiles(folder, &found, "*.wav", wxDIR_DEFAULT);
    }
    for (const wxString& full : found) {
        // With folder "/d/impulses/", the file "/d/impulses/A/x.ewav" gets the path "A/x.ewav" and
        // the text "A | x". The path keeps its extension and separators because it is what the
        // preset stores and the module later joins to its folder.
        wxString path = full.StartsWith(folder) ? full.Mid(folder.length()) : full;
        while (endsInSeparator(path.Left(1))) path.Remove(0, 1);
        wxString text = path;
        text.Replace("/", " | ");
        text.Replace("\\", " | ");
        text.Replace(".ewav", "");
        files->AppendWithPath(text, path, 0, false);
    }
}

// A file picked in the list's own file selector that has no entry (one copied in
// after the list was built) is used by its path all the same.
void VlxImpulsePanel::OnDropDownFiles(wxCommandEvent&) {
    if (!files) return;
    wxString path = files->GetSelectionByPath();
    bool relative = true;
    if (path.empty()) {
        path = files->GetFilePickedFromPath(true);
        // A file picked from outside comes as an absolute path and must not be joined to the
        // shared folder.
        relative = !wxFileName(path).IsAbsolute();
    }
    // The flag goes before the name, because the cabinet module loads as soon as the name arrives
    // and reads the flag then. In the other order, a new name would be looked up under the
    // previous setting.
    paramToCore(VLX_PARAM_IMPULSE_RELATIVE, relative, false);
    paramToCore(VLX_PARAM_IMPULSE_FILE, path, false);
}

void VlxImpulsePanel::OnButtonLoad(wxCommandEvent&) {
    // A reference to the kind's static string, so the folder stored at the end is where the next
    // Load starts, in other panels of this kind too.
    wxString& start = *kind.lastLoadFolder;
    if (start.empty()) start = g_sharedDirectory + "/" + kind.folder;
    const FileChooser& choose = fileChooser();
    const wxString path = choose ? choose(this, start) : defaultChooser(this, start);
    if (path.empty()) return;
    TKL_SCOPE("OnButtonLoad");
    paramToCore(VLX_PARAM_IMPULSE_RELATIVE, false, false);
    paramToCore(VLX_PARAM_IMPULSE_FILE, path, false);
    // An outside file has no entry in the list, so its path is shown as plain text with nothing
    // selected.
    if (files) files->UnselectWithString(path);
    start = wxFileName(path).GetPath();
}

void VlxImpulsePanel::OnReflectPresetOnGUI() {
    bool relative = false;
    wxString name;
    paramFromCore(VLX_PARAM_IMPULSE_RELATIVE, relative);
    paramFromCore(VLX_PARAM_IMPULSE_FILE, name);
    if (files) {
        if (relative)
            files->SelectByPath(name);
        else
            files->UnselectWithString(name);
    }
    VlxFacePanel::OnReflectPresetOnGUI();
}

// ---- The cabinet.

namespace {
// Panels keep a reference to their Kind, so these must outlive them; a temporary would leave the
// reference dangling. Taking the addresses of the two strings before their definitions below is
// fine, as nothing reads them here.
const VlxImpulsePanel::Kind kCabinetKind = {"impulses", "Load external *.wav IR file.",
                                            &convolver_gui::g_importIrDirectory};
const VlxImpulsePanel::Kind kReverbKind = {"reverbs", "Load external *.wav file.",
                                           &reverb_3_gui::g_importIrDirectory};
}  // namespace

wxString convolver_gui::g_importIrDirectory;
wxString reverb_3_gui::g_importIrDirectory;

const VLX_FACE_DESCRIPTION convolver_gui::description = {
    "convolver_background.jpg",
    "IDS_CONVOLVER_GUI",
    {{"IDS_BASS", VLX_PARAM_BASS_ADJUST},
     {"IDS_TREBLE", VLX_PARAM_TREBLE_ADJUST},
     {"IDS_TYPE_A", VLX_PARAM_STRESS_A},
     {"IDS_TYPE_B", VLX_PARAM_STRESS_B}},
    {},
    wxPoint(674, 5)};

convolver_gui::convolver_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                             wxPoint& position)
    : VlxImpulsePanel(editor, module, nativeAccess, position, description, kCabinetKind) {}

bool convolver_gui::OnCreatePanelAndControls() {
    if (!VlxImpulsePanel::OnCreatePanelAndControls()) return false;
    forceDownsampling = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_FORCE_DOWNSAMPLING")));
    hiRes = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_HIRES")));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &convolver_gui::OnButtonForceDownsampling, this,
         XRCID("IDS_FORCE_DOWNSAMPLING"));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &convolver_gui::OnButtonHiRes, this, XRCID("IDS_HIRES"));
    return true;
}

void convolver_gui::OnButtonForceDownsampling(wxCommandEvent&) {
    if (forceDownsampling) paramToCore(VLX_PARAM_FORCE_DOWNSAMPLING, forceDownsampling->m_bPressed, false);
}

void convolver_gui::OnButtonHiRes(wxCommandEvent&) {
    if (hiRes) paramToCore(VLX_PARAM_HIGH_RESOLUTION, hiRes->m_bPressed, false);
}

void convolver_gui::OnControlMoved(size_t index, qwxControl& c) {
    VlxImpulsePanel::OnControlMoved(index, c);
    // index counts the controls in the order of the description's list, so 2 and 3 are the stress
    // knobs. Bass and treble just change a shelf's gain and need no restart.
    const int id = desc.controls[index].id;
    if (id == VLX_PARAM_STRESS_A || id == VLX_PARAM_STRESS_B) vlxRestartFades(m_pEngine);
}

void convolver_gui::OnReflectPresetOnGUI() {
    bool on = false;
    if (hiRes && paramFromCore(VLX_PARAM_HIGH_RESOLUTION, on)) hiRes->press(on, false);
    // Cleared so that the first button's value cannot carry over to the second.
    on = false;
    if (forceDownsampling && paramFromCore(VLX_PARAM_FORCE_DOWNSAMPLING, on)) forceDownsampling->press(on, false);
    VlxImpulsePanel::OnReflectPresetOnGUI();
}

// ---- The reverb.

const VLX_FACE_DESCRIPTION reverb_3_gui::description = {
    "reverb_3_background.jpg", "IDS_REVERB_3_GUI", {{"IDS_WET_MIX", VLX_PARAM_REVERB_AMOUNT}}, {}, wxPoint(674, 5)};

// Listing, loading and showing the file are all inherited; the kind points them at the "reverbs"
// folder.
reverb_3_gui::reverb_3_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                           wxPoint& position)
    : VlxImpulsePanel(editor, module, nativeAccess, position, description, kReverbKind) {}

// The plug-in manager dialog (see vstpluginsgui.h): search paths, the scanned
// list, a filter, and the choice that ends it.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "qwxCreateDialog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxVSThost/qwxVSThost.h"
#include "qwxVSThost/vstpluginsgui.h"

// Shows the search paths and the plug-in list, and lets the user pick a plug-in or close without
// one. Creation builds the controls, then startUp loads both lists and, if the caller's flag is
// set, arms a timer that posts a refresh click. The handlers change searchPaths or plugins in
// memory and then refill the matching list box, so the boxes are views and never the source. A
// picked row is copied to chosenPlugin before the modal loop ends. Edited paths reach the disk on
// closing or on an accepted choice, not at each edit.
const char* const QWX_VST_DEFAULT_FOLDER = "/usr/lib/vst";

namespace {

enum { kStartTimerId = 10011, kStartDelayMs = 250 };

wxString toolkitChooser(wxWindow* parent, const wxString& start) {
    wxDirDialog d(parent, "Choose VST path", start, wxDD_DEFAULT_STYLE);
    return d.ShowModal() == wxID_OK ? d.GetPath() : wxString();
}

// One pointer for all instances of the dialog. An empty result from it means cancelled, and the
// handlers then leave the paths alone.
wxString (*g_chooser)(wxWindow*, const wxString&) = toolkitChooser;

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(VSTpluginsgui, wxDialog);

wxBEGIN_EVENT_TABLE(VSTpluginsgui, wxDialog)
    EVT_CHECKBOX(ID_CHECKBOX_ALWAYS, VSTpluginsgui::OnSAlwaysQuickscanClick)
    EVT_BUTTON(ID_BUTTON_QUICKRESCAN, VSTpluginsgui::OnSQuickRescanClick)
    EVT_BUTTON(ID_BUTTON_RESCAN, VSTpluginsgui::OnSRescanClick)
    EVT_BUTTON(ID_BUTTON_ADD, VSTpluginsgui::OnSAddClick)
    EVT_BUTTON(ID_BUTTON_DELETE, VSTpluginsgui::OnSDeleteClick)
    EVT_LISTBOX_DCLICK(ID_LISTBOX_PATHS, VSTpluginsgui::OnListboxDoubleClicked)
    EVT_TEXT(ID_TEXTCTRL_SEARCH, VSTpluginsgui::OnTextctrlTextUpdated)
    EVT_BUTTON(ID_BUTTON_CLEARSEARCH, VSTpluginsgui::OnButtonClick)
    EVT_BUTTON(ID_BUTTON_DELETELIST, VSTpluginsgui::OnDeleteClick)
    EVT_LISTBOX(ID_LISTBOX_PLUGINS, VSTpluginsgui::OnSPluginsboxSelected)
    EVT_LISTBOX_DCLICK(ID_LISTBOX_PLUGINS, VSTpluginsgui::OnSPluginsboxDoubleClicked)
    EVT_BUTTON(wxID_CANCEL, VSTpluginsgui::OnCloseClick)
    EVT_CLOSE(VSTpluginsgui::OnCloseWindow)
    EVT_TIMER(kStartTimerId, VSTpluginsgui::OnTimer)
wxEND_EVENT_TABLE()

void VSTpluginsgui::setPathChooser(wxString (*choose)(wxWindow*, const wxString&)) {
    // Passing null puts the toolkit's own folder dialog back.
    g_chooser = choose ? choose : toolkitChooser;
}

VSTpluginsgui::VSTpluginsgui() { init(); }

VSTpluginsgui::VSTpluginsgui(wxWindow* parent, bool* refreshOnOpen, wxWindowID id, const wxString& caption,
                             const wxPoint& pos, const wxSize& size, long style) {
    init();
    // Must be set before Create, because CreateControls and startUp both read the flag. The
    // pointer is kept and written through later, so the caller's bool has to outlive the dialog.
    alwaysRefresh = refreshOnOpen;
    Create(parent, id, caption, pos, size, style);
}

void VSTpluginsgui::init() {
    plugins.clear();
    chosenPlugin = VST_METAINFO();
    storedChecksum = 0;
    // The timer reports to this dialog under the id that the event table maps to OnTimer.
    startTimer.SetOwner(this, kStartTimerId);
}

bool VSTpluginsgui::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style) {
    if (!qwxCreateDialog(this, parent, id, caption, pos, size, style, [this] { CreateControls(); })) return false;
    // Runs after the controls exist, since it fills the list boxes and may disable the refresh
    // button.
    startUp();
    return true;
}

// Keeps a start-up refresh that is still pending from firing at a dialog that is gone.
VSTpluginsgui::~VSTpluginsgui() { startTimer.Stop(); }

void VSTpluginsgui::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* pathsBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Search paths"));
    top->Add(pathsBox, 0, wxGROW | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    pathsBox->Add(row, 0, wxALIGN_RIGHT | wxALL, 5);
    checkAlways = new wxCheckBox(this, ID_CHECKBOX_ALWAYS, _("Always refresh on open"));
    // A null flag shows as unchecked, and OnSAlwaysQuickscanClick then has nowhere to store a
    // change.
    checkAlways->SetValue(alwaysRefresh && *alwaysRefresh);
    row->Add(checkAlways, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttonRefresh = new wxButton(this, ID_BUTTON_QUICKRESCAN, _("Refresh now"));
    buttonRefresh->SetDefault();
    if (ShowToolTips()) buttonRefresh->SetToolTip(_("Scan disk for new or removed VST plug-ins."));
    row->Add(buttonRefresh, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* rescan = new wxButton(this, ID_BUTTON_RESCAN, _("Rescan"));
    if (ShowToolTips()) rescan->SetToolTip(_("Deep scan. Asks plug-in for name and features."));
    rescan->Show(false);
    row->Add(rescan, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, ID_BUTTON_ADD, _("Add path")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, ID_BUTTON_DELETE, _("Delete path")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    listPaths = new wxListBox(this, ID_LISTBOX_PATHS, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    pathsBox->Add(listPaths, 0, wxGROW | wxALL, 5);

    auto* pluginsBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Available VST plug-ins"));
    top->Add(pluginsBox, 0, wxGROW | wxALL, 5);
    auto* search = new wxBoxSizer(wxHORIZONTAL);
    pluginsBox->Add(search, 0, wxALL, 5);
    search->Add(new wxStaticText(this, wxID_STATIC, _("Type to search list:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    textSearch = new wxTextCtrl(this, ID_TEXTCTRL_SEARCH, wxString(), wxDefaultPosition, wxSize(200, -1));
    search->Add(textSearch, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* clear = new wxButton(this, ID_BUTTON_CLEARSEARCH, _("Clear search"));
    if (ShowToolTips()) clear->SetToolTip(_("Clear search text field."));
    search->Add(clear, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* del = new wxButton(this, ID_BUTTON_DELETELIST, _("Delete!"));
    if (ShowToolTips()) del->SetToolTip(_("Deletes and forgets the entire plug-in list."));
    search->Add(del, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    listPlugins = new wxListBox(this, ID_LISTBOX_PLUGINS, wxDefaultPosition, wxSize(-1, 200), 0, nullptr, wxLB_SINGLE);
    pluginsBox->Add(listPlugins, 0, wxGROW | wxALL, 5);
    auto* labels = new wxBoxSizer(wxHORIZONTAL);
    pluginsBox->Add(labels, 0, wxALL, 5);
    // The blanks reserve width for longer texts set later: 11 characters plus 37 blanks give 48.
    // The change label beside it starts as 54 blanks for the same reason.
    labelCount = new wxStaticText(this, wxID_STATIC, "Counting..." + wxString(' ', 37));
    labels->Add(labelCount, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    labelChange = new wxStaticText(this, wxID_STATIC, wxString(' ', 54));
    labels->Add(labelChange, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Close ends the dialog like its close box; Escape presses it.
    top->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALIGN_RIGHT | wxALL, 5);
    SetEscapeId(wxID_CANCEL);
}

// The folders and the stored list show at once, whether or not the window is
// ever activated (a dialog opened while a program loads may never be); only the
// refresh waits until the window is up.
void VSTpluginsgui::startUp() {
    loadPaths();
    // An empty list gets the default folder in memory. It is stored with the rest on closing, and
    // a user who deletes every path finds this folder again next time.
    if (searchPaths.IsEmpty()) searchPaths.Add(QWX_VST_DEFAULT_FOLDER);
    fillPaths();
    loadPluginListFromDisk();
    fillPluginsListBox();
    if (alwaysRefresh && *alwaysRefresh) {
        // Disabled so that the user cannot start a second refresh before the queued one;
        // OnSQuickRescanClick enables it again.
        buttonRefresh->Enable(false);
        startTimer.StartOnce(kStartDelayMs);
    }
}

void VSTpluginsgui::showProgress(const wxString& text) {
    if (!labelCount) return;
    labelCount->SetLabel(text);
    // Painted now: the scan holds the GUI thread. Input waits in the queue.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

void VSTpluginsgui::setChangeLabel(const wxString& text) {
    if (labelChange) labelChange->SetLabel(text);
}

void VSTpluginsgui::fillPaths() {
    listPaths->Clear();
    for (const wxString& p : searchPaths) listPaths->Append(p);
}

void VSTpluginsgui::fillPluginsListBox() {
    // Both sides are put in upper case, so the search ignores case. An empty filter lets every
    // name through.
    const wxString filter = textSearch->GetValue().Upper();
    listPlugins->Clear();
    for (size_t i = 0; i < plugins.size(); ++i) {
        const VST_METAINFO& p = plugins[i];
        if (!filter.empty() && !p.name.Upper().Contains(filter)) continue;
        // Files without a plug-in entry point stay in plugins, so later scans need not ask them
        // again, but they get no row.
        if (p.id == QWX_VST_ID_NO_ENTRY) continue;
        wxString row;
        if (!p.enabled) row += "DISABLED - ";
        if (p.id == QWX_VST_ID_CRASHED) row += "CRASHED - ";
        row += p.name;
        // Each row carries its index in plugins, because hidden and filtered entries make row
        // numbers differ. If entry 0 is hidden and entry 1 is shown, row 0 holds 1, and choose
        // reads that 1 back.
        listPlugins->Append(row, reinterpret_cast<void*>(i));
    }
    // Counts the rows shown, so the number shrinks while a filter is set. It also replaces the
    // progress text a scan left in this label.
    labelCount->SetLabel(wxString::Format("Number of items in list: %d", int(listPlugins->GetCount())));
}

wxString VSTpluginsgui::getOnePath(const wxString& start) { return g_chooser(this, start); }

// The start-up refresh, queued so that it runs after this handler returns.
void VSTpluginsgui::OnTimer(wxTimerEvent&) {
    startTimer.Stop();
    wxCommandEvent click(wxEVT_BUTTON, ID_BUTTON_QUICKRESCAN);
    click.SetEventObject(buttonRefresh);
    // Posted to the dialog rather than to the button, so the button being disabled does not hold
    // it back.
    wxPostEvent(this, click);
}

void VSTpluginsgui::OnSAlwaysQuickscanClick(wxCommandEvent&) {
    if (alwaysRefresh) *alwaysRefresh = checkAlways->GetValue();
}

void VSTpluginsgui::OnSQuickRescanClick(wxCommandEvent&) {
    scanForPlugins();
    // Needed even when the scan found no change, because it also restores the item count that the
    // progress text overwrote.
    fillPluginsListBox();
    buttonRefresh->Enable(true);
}

void VSTpluginsgui::OnSRescanClick(wxCommandEvent&) {
    scanForPlugins();
    fillPluginsListBox();
}

void VSTpluginsgui::OnSAddClick(wxCommandEvent&) {
    const wxString path = getOnePath(wxString());
    if (path.empty()) return;
    // Only the path list changes here; the plug-in list stays as it is until the next refresh.
    searchPaths.Add(path);
    fillPaths();
}

void VSTpluginsgui::OnListboxDoubleClicked(wxCommandEvent&) {
    const int row = listPaths->GetSelection();
    // Row and index agree for paths, since fillPaths adds them unfiltered and in order.
    if (row == wxNOT_FOUND || size_t(row) >= searchPaths.GetCount()) return;
    const wxString path = getOnePath(searchPaths[size_t(row)]);
    if (path.empty()) return;
    // Replaces the entry in place, so the order of the search paths stays the same.
    searchPaths[size_t(row)] = path;
    fillPaths();
}

void VSTpluginsgui::OnSDeleteClick(wxCommandEvent&) {
    const int row = listPaths->GetSelection();
    if (row == wxNOT_FOUND || size_t(row) >= searchPaths.GetCount()) return;
    searchPaths.RemoveAt(size_t(row));
    fillPaths();
}

void VSTpluginsgui::OnTextctrlTextUpdated(wxCommandEvent&) { fillPluginsListBox(); }

// SetValue sends a text event, so OnTextctrlTextUpdated refills the list without a call here.
void VSTpluginsgui::OnButtonClick(wxCommandEvent&) { textSearch->SetValue(wxString()); }

void VSTpluginsgui::OnDeleteClick(wxCommandEvent&) {
    if (qwxMessage(wxYES_NO | wxICON_QUESTION, "%s",
                   "Are you sure you wish to delete the entire list of plug-ins?\nYou must refresh the list "
                   "manually.") != wxYES)
        return;
    // Takes away the list file as well as the entries in memory. Search paths are kept.
    deletePluginList();
    fillPluginsListBox();
}

// A single click already chooses, so moving the selection to an enabled plug-in ends the dialog.
void VSTpluginsgui::OnSPluginsboxSelected(wxCommandEvent&) { choose(); }
void VSTpluginsgui::OnSPluginsboxDoubleClicked(wxCommandEvent&) { choose(); }

void VSTpluginsgui::forgetChoice() { chosenPlugin = VST_METAINFO(); }

void VSTpluginsgui::choose() {
    const int row = listPlugins->GetSelection();
    if (row == wxNOT_FOUND) return;
    const size_t index = reinterpret_cast<size_t>(listPlugins->GetClientData(unsigned(row)));
    // Guards against a row whose index no longer fits plugins; the choice is then emptied instead
    // of keeping an older one.
    if (index >= plugins.size()) {
        forgetChoice();
        return;
    }
    // A copy, so the choice stays valid when plugins is later replaced or cleared.
    chosenPlugin = plugins[index];
    const bool use = chosenPlugin.enabled ||
                     qwxMessage(wxYES_NO | wxICON_QUESTION,
                                "The plug-in \"%s\" is marked as disabled.\nDo you wish to override and use it anyway?",
                                static_cast<const char*>(chosenPlugin.name.utf8_str())) == wxYES;
    if (use) {
        savePaths();
        // The result 1 differs from wxID_CANCEL, which OnCloseClick uses, so the caller can tell a
        // choice from a plain close.
        EndModal(1);
        return;
    }
    // After a refusal chosenPlugin must not keep the disabled plug-in. Clearing the selection lets
    // a click on the same row ask again.
    forgetChoice();
    listPlugins->SetSelection(wxNOT_FOUND);
}

void VSTpluginsgui::OnCloseWindow(wxCloseEvent& event) {
    savePaths();
    // Passes the event on to wxDialog, whose own handler does the closing.
    event.Skip();
}

void VSTpluginsgui::OnCloseClick(wxCommandEvent&) {
    savePaths();
    // EndModal is valid only while a modal loop runs; a dialog shown without one is just hidden.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

wxBitmap VSTpluginsgui::GetBitmapResource(const wxString&) { return wxNullBitmap; }
wxIcon VSTpluginsgui::GetIconResource(const wxString&) { return wxNullIcon; }

/*
 * Runs a dialog that lets the user pick a file to load or name one to save, without leaving one
 * root folder. A Setup call stores the root, start folder and suffixes, then a directory scan
 * fills two name arrays, and the list control is drawn from them. Typing filters the list, picking
 * a file copies its name into the text field, and OK or a double click builds a full path in
 * m_sResult. That path must pass validateResult() before end() closes the dialog; an empty
 * m_sResult means nothing was chosen. The controls must exist before Setup is called.
 */
#include "qwxControl/qwxFileSelector.h"

#include <climits>
#include <cstdlib>

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

namespace {
// The event table finds its handlers through these ids, so a control created with another id would
// lose its handler without any error.
enum {
    ID_TEXT = 10001,
    ID_LIST = 10002,
    ID_OK = 10003,
    ID_CANCEL = 10004,
    ID_UP = 10005,
    ID_ROOT = 10006
};

bool endsWithSeparator(const wxString& s) { return s.EndsWith("/") || s.EndsWith("\\"); }

// The real path with links resolved; empty when it does not exist.
wxString canonical(const wxString& path) {
    // realpath() writes up to PATH_MAX bytes including the terminator, so the buffer must not be
    // smaller. It fails if any part of the path is missing or cannot be searched, and callers then
    // see an empty string.
    char buf[PATH_MAX];
    const wxScopedCharBuffer fn = path.fn_str();
    if (!realpath(fn.data(), buf)) return wxString();
    return wxString(buf, *wxConvFileName);
}

// A name typed or listed that stays one entry of the current folder.
bool isPlainName(const wxString& name) {
    // The test for two dots looks anywhere in the name, so "a..b" is refused as well as "..". An
    // empty name passes, which is why the OK handler tests for that itself.
    if (name.Contains("/") || name.Contains("\\") || name.Contains("..")) return false;
    for (wxUniChar c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(qwxFileSelector, wxDialog);

wxBEGIN_EVENT_TABLE(qwxFileSelector, wxDialog)
    EVT_TEXT(ID_TEXT, qwxFileSelector::OnTextctrlTextUpdated)
    EVT_BUTTON(ID_OK, qwxFileSelector::OnOkButtonClick)
    EVT_BUTTON(ID_UP, qwxFileSelector::OnUpClicked)
    EVT_BUTTON(ID_ROOT, qwxFileSelector::OnRootClicked)
    EVT_BUTTON(ID_CANCEL, qwxFileSelector::OnCancelButtonClick)
    EVT_LIST_ITEM_SELECTED(ID_LIST, qwxFileSelector::OnListctrlSelected)
    EVT_LIST_ITEM_ACTIVATED(ID_LIST, qwxFileSelector::OnListctrlItemActivated)
    EVT_CLOSE(qwxFileSelector::OnCloseWindow)
wxEND_EVENT_TABLE()

qwxFileSelector::qwxFileSelector() {}

qwxFileSelector::qwxFileSelector(wxWindow* parent, wxWindowID id, const wxString& caption,
                                 const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

// SetImageList() leaves ownership with the caller, unlike AssignImageList(), so the image list is
// deleted here together with the three pictures. The child controls are destroyed by wxWidgets.
qwxFileSelector::~qwxFileSelector() {
    delete m_pImageList;
    delete m_pFolderIcon;
    delete m_pFileIcon;
    delete m_pFilteredIcon;
}

bool qwxFileSelector::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                             const wxPoint& pos, const wxSize& size, long style) {
    // Command events from the controls stop at this dialog instead of travelling on to the parent
    // window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    Centre(wxBOTH);
    m_bSuppressTextUpdate = false;
    // The sizer changes the window to its fitting size and makes that the minimum, so the dialog
    // has to be centred again afterwards.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void qwxFileSelector::CreateControls() {
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    SetSizer(outer);
    wxBoxSizer* middle = new wxBoxSizer(wxVERTICAL);
    outer->Add(middle, 1, wxGROW | wxALL, 0);
    wxBoxSizer* inner = new wxBoxSizer(wxVERTICAL);
    middle->Add(inner, 0, wxGROW | wxALL, 0);
    // Three columns, filled in the order of the Add calls: label, text field and OK in the first
    // row, then the two folder buttons, the suffix info and Cancel in the second.
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 0, 0);
    inner->Add(grid, 0, wxGROW | wxALL, 0);

    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("File name:")), 0,
              wxALIGN_CENTER | wxALL, 5);
    m_pTextCtrl = new wxTextCtrl(this, ID_TEXT, wxString(), wxDefaultPosition, wxSize(300, -1), 0,
                                 wxDefaultValidator, "text");
    grid->Add(m_pTextCtrl, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pOkButton = new wxButton(this, ID_OK, wxGetTranslation("Ok"));
    // The default button is pressed by Enter, so a typed name can be confirmed without the mouse.
    m_pOkButton->SetDefault();
    grid->Add(m_pOkButton, 0, wxALIGN_CENTER | wxALL, 5);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(buttons, 0, wxALIGN_CENTER | wxALL, 0);
    const struct {
        int id, type;
        const char* tip;
    } skinned[] = {{ID_UP, 300, "Up one level"},
                   {ID_ROOT, 301, "Go to allowed root level of this file selector"}};
    for (const auto& s : skinned) {
        qwxPushButton* b = new qwxPushButton(this, s.id, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
        b->setType(s.type);
        b->setToolTip(s.tip, false);
        b->setBitmapPath("skins");
        b->m_iGroup = 0;
        b->m_bHoveringSquare = true;
        b->setHSLModifiers(wxString());
        b->m_bSticky = true;
        b->m_bMidiAware = false;
        buttons->Add(b, 0, wxALL, 5);
    }
    m_pInfoLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Wildcard"));
    grid->Add(m_pInfoLabel, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, 5);
    m_pCancelButton = new wxButton(this, ID_CANCEL, wxGetTranslation("Cancel"));
    grid->Add(m_pCancelButton, 0, wxALIGN_CENTER | wxALL, 5);

    m_pListCtrl = new wxListCtrl(this, ID_LIST, wxDefaultPosition, wxSize(-1, 200),
                                 wxLC_LIST | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    inner->Add(m_pListCtrl, 0, wxGROW | wxALL, 5);

    const wxString dir = g_resourceDirectory + "/skins/";
    m_pFolderIcon = new qwxBitmap(dir + "generic_folder.png", wxBITMAP_TYPE_ANY);
    m_pFileIcon = new qwxBitmap(dir + "generic_file.png", wxBITMAP_TYPE_ANY);
    m_pFilteredIcon = new qwxBitmap(dir + "filtered_file.png", wxBITMAP_TYPE_ANY);
    // The order of adding fixes the icon numbers used by AddItemsToListControl(): 0 folder, 1
    // file, 2 file matching a filter. Each picture must therefore add one entry, even when it
    // can't be used, or the later numbers would shift.
    m_pImageList = new wxImageList(18, 18, false, 3);
    for (qwxBitmap* icon : {m_pFolderIcon, m_pFileIcon, m_pFilteredIcon}) {
        // A missing or odd-sized picture shows as an empty square.
        if (icon->usable() && icon->width == 18 && icon->height == 18) {
            m_pImageList->Add(icon->toolkitBitmap());
        } else {
            wxImage blank(18, 18);
            // SetAlpha() needs an alpha channel to write to, so it is created first; the loop then
            // makes all 18 x 18 pixels fully transparent.
            blank.InitAlpha();
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 18; ++x) blank.SetAlpha(x, y, 0);
            m_pImageList->Add(wxBitmap(blank));
        }
    }
    m_pListCtrl->SetImageList(m_pImageList, wxIMAGE_LIST_SMALL);
}

void qwxFileSelector::SetupLoad(const wxString& root, const wxString& startFolder,
                                const wxArrayString& suffixes, const wxString& title) {
    SetupInternal(root, startFolder, suffixes, title, true);
}

void qwxFileSelector::SetupSave(const wxString& root, const wxString& startFolder,
                                const wxArrayString& suffixes, const wxString& title) {
    SetupInternal(root, startFolder, suffixes, title, false);
}

void qwxFileSelector::SetupInternal(const wxString& root, const wxString& startFolder,
                                    const wxArrayString& suffixes, const wxString& title,
                                    bool loadMode) {
    m_sLastFolder = startFolder;
    // The root must be stored before the next line, because isInsideRoot() reads it. With root
    // "/data/a", a start folder of "/data/b" is replaced by "/data/a", as is an empty one.
    m_sRoot = root;
    m_sCurrentFolder = startFolder.empty() || !isInsideRoot(startFolder, true) ? root : startFolder;
    m_asSuffixes = suffixes;
    m_sTitle = title;
    m_bLoadMode = loadMode;
    SetTitle(title);
    wxString info;
    if (suffixes.empty()) {
        info = "Displaying files of all types.";
    } else {
        info = "Displaying files of type: ";
        for (size_t i = 0; i < suffixes.size(); ++i) {
            if (i) info += ", ";
            // Suffixes may be given with or without the dot: "wav" and ".mid" are shown as "*.wav,
            // *.mid".
            info += suffixes[i].StartsWith(".") ? "*" + suffixes[i] : "*." + suffixes[i];
        }
    }
    m_pInfoLabel->SetLabel(info);
    resetToCurrentDirectory();
}

wxString qwxFileSelector::inCurrent(const wxString& name) const {
    return endsWithSeparator(m_sCurrentFolder) ? m_sCurrentFolder + name
                                               : m_sCurrentFolder + wxFileName::GetPathSeparator() + name;
}

// Compares real paths, so links and ".." are resolved before the decision. The root itself counts
// as inside only when a folder is asked about. A root that can't be resolved refuses everything.
bool qwxFileSelector::isInsideRoot(const wxString& path, bool folder) const {
    const wxString root = canonical(m_sRoot);
    if (root.empty()) return false;
    wxString real = canonical(path);
    if (real.empty() && !folder) {
        // A file to be saved need not exist: its folder must, inside the root.
        const wxFileName fn(path);
        const wxString parent = canonical(fn.GetPath());
        if (parent.empty() || !isPlainName(fn.GetFullName())) return false;
        real = parent + "/" + fn.GetFullName();
    }
    if (real.empty()) return false;
    if (folder && real == root) return true;
    // The added slash keeps siblings out: for root "/data/a", "/data/ab/x" does not start with
    // "/data/a/". The root "/" is used as it is, since "//" would match no resolved path.
    return real.StartsWith(root == "/" ? root : root + "/");
}

void qwxFileSelector::resetToCurrentDirectory() {
    m_asFolders.clear();
    m_asFiles.clear();
    wxDir dir;
    // Quietly: a folder that cannot be opened is an empty list.
    wxLogNull quiet;
    if (isInsideRoot(m_sCurrentFolder, true) && dir.Open(m_sCurrentFolder)) {
        wxString name;
        // Without wxDIR_HIDDEN the scan leaves out names that start with a dot, and "." and ".."
        // are not reported either.
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS); more;
             more = dir.GetNext(&name)) {
            const wxString full = inCurrent(name);
            // wxDirExists() follows links, so a link to a folder is listed as a folder; whether it
            // may be entered is decided in ActionOneItem(). Suffixes are applied to files only.
            if (wxDirExists(full))
                m_asFolders.Add(name);
            else if (isAcceptableSuffix(name))
                m_asFiles.Add(name);
        }
    }
    AddItemsToListControl(wxString());
    m_sLastFolder = m_sCurrentFolder;
}

bool qwxFileSelector::isAcceptableSuffix(const wxString& name) const {
    if (m_asSuffixes.empty()) return true;
    for (const wxString& s : m_asSuffixes) {
        // The dot is part of the comparison and case is ignored: for "wav", "Song.WAV" is accepted
        // and "mywav" is not.
        const wxString pattern = s.StartsWith(".") ? s : "." + s;
        if (name.Right(pattern.length()).CmpNoCase(pattern) == 0 && name.length() >= pattern.length())
            return true;
    }
    return false;
}

// Folders come first and are never filtered, so a row below m_asFolders.size() is a folder
// whatever the filter. Other handlers rely on this. The filter matches anywhere in a file name,
// ignoring case: "ass" finds "Bass.wav".
void qwxFileSelector::AddItemsToListControl(const wxString& filter) {
    m_pListCtrl->DeleteAllItems();
    long row = 0;
    for (const wxString& f : m_asFolders) m_pListCtrl->InsertItem(row++, f, 0);
    const wxString upper = filter.Upper();
    for (const wxString& f : m_asFiles) {
        if (filter.empty())
            m_pListCtrl->InsertItem(row++, f, 1);
        else if (f.Upper().Contains(upper))
            m_pListCtrl->InsertItem(row++, f, 2);
    }
}

void qwxFileSelector::OnTextctrlTextUpdated(wxCommandEvent&) {
    // The text field is created before the list, so an early text event may find no list yet. The
    // suppress flag works for one event only and is reset here.
    if (!m_bSuppressTextUpdate && m_pListCtrl) AddItemsToListControl(m_pTextCtrl->GetValue());
    m_bSuppressTextUpdate = false;
}

int qwxFileSelector::firstSelectedRow() const {
    return int(m_pListCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void qwxFileSelector::OnListctrlSelected(wxListEvent&) {
    const int row = firstSelectedRow();
    if (row < 0) return;
    // SetValue() sends a text event just as typing does. Without the flag, that event would refill
    // the list with the name as filter and lose the selection just made.
    m_bSuppressTextUpdate = true;
    if (row < int(m_asFolders.size()))
        m_pTextCtrl->SetValue(wxString());
    else
        m_pTextCtrl->SetValue(m_pListCtrl->GetItemText(row));
}

void qwxFileSelector::OnListctrlItemActivated(wxListEvent&) { ActionOneItem(); }

void qwxFileSelector::ActionOneItem() {
    const int row = firstSelectedRow();
    if (row < 0) return;
    const wxString name = m_pListCtrl->GetItemText(row);
    if (row < int(m_asFolders.size())) {
        const wxString next = inCurrent(name);
        // A link to a folder outside the root is not followed.
        if (!isPlainName(name) || !isInsideRoot(next, true)) {
            TKLLOG(TKL_LOG_WARNING, "Folder outside the allowed root refused");
            return;
        }
        m_sCurrentFolder = next;
        resetToCurrentDirectory();
        return;
    }
    // A file takes the same checks as a typed name; if they fail, the dialog stays open.
    m_sResult = inCurrent(name);
    if (validateResult()) end();
}

void qwxFileSelector::OnUpClicked(wxCommandEvent&) {
    wxString up = m_sCurrentFolder;
    // Removing the last character first takes off a trailing separator, if there is one, before
    // the path is shortened.
    if (!up.empty()) up.RemoveLast();
    qwxShaveOffToSlash(up);
    // Going up stops at the root: a path shorter than the root or resolving outside it is replaced
    // by the root.
    if (up.length() < m_sRoot.length() || !isInsideRoot(up, true)) up = m_sRoot;
    m_sCurrentFolder = up;
    resetToCurrentDirectory();
}

void qwxFileSelector::OnRootClicked(wxCommandEvent&) {
    m_sCurrentFolder = m_sRoot;
    resetToCurrentDirectory();
}

void qwxFileSelector::OnOkButtonClick(wxCommandEvent&) {
    const wxString typed = m_pTextCtrl->GetValue();
    m_sResult = inCurrent(typed);
    // Only a name in the folder shown: no path, no way out, nothing invisible.
    if (typed.empty() || !isPlainName(typed)) {
        TKLLOG(TKL_LOG_STATUS, "File name refused");
        m_sResult.clear();
        // With the flag off, the text event sent by clearing the field refills the list
        // unfiltered.
        m_bSuppressTextUpdate = false;
        m_pTextCtrl->SetValue(wxString());
        return;
    }
    if (validateResult()) end();
}

void qwxFileSelector::OnCancelButtonClick(wxCommandEvent&) {
    m_sResult.clear();
    end();
}

void qwxFileSelector::OnCloseWindow(wxCloseEvent&) {
    m_sResult.clear();
    end();
}

// Returns true when m_sResult may be handed to the caller. Each refusal empties m_sResult and
// returns false, which leaves the dialog open for another try.
bool qwxFileSelector::validateResult() {
    if (!m_bLoadMode && !m_asSuffixes.empty()) {
        // The name gets the extension it is saved under before the overwrite
        // question, so the question is about the file that will be written.
        wxFileName named(m_sResult);
        bool allowed = false;
        for (const wxString& suffix : m_asSuffixes)
            allowed = allowed || named.GetExt() == (suffix.StartsWith(".") ? suffix.Mid(1) : suffix);
        if (!allowed) {
            const wxString& first = m_asSuffixes[0];
            // SetExt() replaces an extension that is already there: with ".mid" as first suffix,
            // "tune" and "tune.txt" both become "tune.mid".
            named.SetExt(first.StartsWith(".") ? first.Mid(1) : first);
            m_sResult = named.GetFullPath();
        }
    }
    const bool exists = wxFileExists(m_sResult);
    // Checked after the extension was set, so that the path tested is the final one, and before
    // the overwrite question, so that nothing is asked about a refused file.
    if (!isPlainName(wxFileName(m_sResult).GetFullName()) || !isInsideRoot(m_sResult, false)) {
        TKLLOG(TKL_LOG_WARNING, "File outside the allowed root refused");
        m_sResult.clear();
        return false;
    }
    if (m_bLoadMode) {
        if (exists) return true;
        m_sResult.clear();
        m_bSuppressTextUpdate = false;
        m_pTextCtrl->SetValue(wxString());
        return false;
    }
    if (!exists) return true;
    wxMessageDialog ask(this, "Overwrite file?", "File exists", wxYES_NO | wxICON_QUESTION);
    // Only Yes overwrites: a box closed (Escape, its close button, a program close) keeps the file.
    if (qwxRunMessageDialog(ask) != wxID_YES) {
        m_sResult.clear();
        return false;
    }
    return true;
}

// The code given to EndModal() is always 0, for a choice and a cancel alike; only m_sResult tells
// them apart. A dialog not shown modally is hidden, not destroyed.
void qwxFileSelector::end() {
    m_bEnded = true;
    if (IsModal())
        EndModal(0);
    else
        Show(false);
}

wxString qwxFileSelectorHook::chooseFile(wxWindow* parent, bool save, const wxString& root,
                                         const wxString& startFolder, const wxArrayString& suffixes,
                                         const wxString& title) {
    qwxFileSelector selector(parent, 10000, wxGetTranslation("File Selector"), wxDefaultPosition,
                             wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    if (save)
        selector.SetupSave(root, startFolder, suffixes, title);
    else
        selector.SetupLoad(root, startFolder, suffixes, title);
    // Blocks until end() is called. The dialog lives on the stack, so its result is fetched before
    // it goes out of scope, and the return code is ignored.
    selector.ShowModal();
    return selector.GetResult();
}

// The program's own modal file dialog: lists one folder at a time below an
// allowed root, only files with an allowed suffix, filtered by what is typed, and
// asks before an existing file is overwritten. The user can never leave the root:
// typed names with separators or "..", absolute paths, control characters, and
// folders or files whose real path (links resolved) lies outside the root are
// refused. The outcome is read after ShowModal: GetResult() (empty = cancelled)
// and the last folder listed.
#pragma once

#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "qwxAudioPlugin/qwxPresetManager.h"

class qwxBitmap;

class qwxFileSelector : public wxDialog {
public:
    qwxFileSelector();
    qwxFileSelector(wxWindow* parent, wxWindowID id, const wxString& caption,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    ~qwxFileSelector() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();

    // root: the folder the user cannot leave; startFolder: where to start (empty or
    // outside the root: the root).
    void SetupLoad(const wxString& root, const wxString& startFolder, const wxArrayString& suffixes,
                   const wxString& title);
    void SetupSave(const wxString& root, const wxString& startFolder, const wxArrayString& suffixes,
                   const wxString& title);
    void SetupInternal(const wxString& root, const wxString& startFolder,
                       const wxArrayString& suffixes, const wxString& title, bool loadMode);
    wxString GetResult() const { return m_sResult; }

    void resetToCurrentDirectory();
    bool isAcceptableSuffix(const wxString& name) const;
    void AddItemsToListControl(const wxString& filter);
    bool validateResult();
    void ActionOneItem();
    // True when the path, links resolved, lies inside the root (the root itself
    // counts for folders only).
    bool isInsideRoot(const wxString& path, bool folder) const;

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
    wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

    // Handlers, public so that code and tests can drive the dialog.
    void OnTextctrlTextUpdated(wxCommandEvent& event);
    void OnOkButtonClick(wxCommandEvent& event);
    void OnUpClicked(wxCommandEvent& event);
    void OnRootClicked(wxCommandEvent& event);
    void OnCancelButtonClick(wxCommandEvent& event);
    void OnListctrlSelected(wxListEvent& event);
    void OnListctrlItemActivated(wxListEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    wxTextCtrl* m_pTextCtrl = nullptr;
    wxButton* m_pOkButton = nullptr;
    wxStaticText* m_pInfoLabel = nullptr;
    wxButton* m_pCancelButton = nullptr;
    wxListCtrl* m_pListCtrl = nullptr;
    wxString m_sLastFolder;
    wxString m_sRoot;
    wxString m_sCurrentFolder;
    wxArrayString m_asSuffixes;
    wxString m_sTitle;
    bool m_bLoadMode = true;
    wxImageList* m_pImageList = nullptr;
    qwxBitmap* m_pFolderIcon = nullptr;
    qwxBitmap* m_pFileIcon = nullptr;
    qwxBitmap* m_pFilteredIcon = nullptr;
    wxArrayString m_asFiles;
    wxArrayString m_asFolders;
    wxString m_sResult;
    bool m_bSuppressTextUpdate = false;
    // Set when the dialog ended (also outside a modal run).
    bool m_bEnded = false;

private:
    void end();
    wxString inCurrent(const wxString& name) const;
    int firstSelectedRow() const;

    wxDECLARE_DYNAMIC_CLASS(qwxFileSelector);
    wxDECLARE_EVENT_TABLE();
};

// The engine's file-selector hook, answered by the dialog above. The editor
// installs one with qwxSetFileSelectorHooks while it is open.
class qwxFileSelectorHook : public qwxFileSelectorHooks {
public:
    virtual ~qwxFileSelectorHook() = default;
    wxString chooseFile(wxWindow* parent, bool save, const wxString& root,
                        const wxString& startFolder, const wxArrayString& suffixes,
                        const wxString& title) override;
};

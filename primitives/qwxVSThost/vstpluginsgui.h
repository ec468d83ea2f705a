// The plug-in manager's files: the search paths "vst_paths.ini", the known
// plug-ins "vst_plugins.ini", the scan of the search paths and the lookups into
// the list. The window-free base the manager dialog derives from.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

// One known plug-in file.
struct VST_METAINFO {
    wxString name;
    wxString path;
    int32_t id = 0;
    bool enabled = false;
};

enum { QWX_VST_MAX_PATHS = 16, QWX_VST_LIST_VERSION = 2, QWX_VST_FIND_DEPTH = 16 };

// Appends every plug-in file (a regular file whose name ends with the extension)
// found below the root, descending every folder; answers the size of the list.
int findDirs(const wxString& root, wxArrayString& found, const wxString& extension);
// The decimal digits at the start of the text, wrapping in 32 bits.
int qwxOurAtol(const wxString& text);
// The sum over every path of position times signed byte, wrapping in 32 bits.
int32_t qwxVSTPathChecksum(const wxArrayString& paths);

class VSTpluginsguiBase {
public:
    VSTpluginsguiBase() = default;
    virtual ~VSTpluginsguiBase() = default;

    void loadPaths();
    // Both saves replace their file whole; false (the old file kept, the user told) on failure.
    bool savePaths();
    void scanForPlugins();
    bool savePluginListToDisk();
    void loadPluginListFromDisk();
    // The "Delete!" button: the file, the list and the checksum go.
    void deletePluginList();

    bool getMetaInfoFromPath(const wxString& path, VST_METAINFO& info) const;
    bool getMetaInfoFromID(int id, VST_METAINFO& info) const;
    bool getMetaInfoFromListIndex(int index, VST_METAINFO& info) const;
    wxString getPluginPathFromID(int id) const;

    static wxString pathsFileName();
    static wxString pluginsFileName();

    wxArrayString searchPaths;
    std::vector<VST_METAINFO> plugins;
    int32_t storedChecksum = 0;
    VST_METAINFO chosenPlugin;

protected:
    // The dialog shows whether the last scan found changes, and how far it is.
    virtual void setChangeLabel(const wxString& /*text*/) {}
    virtual void showProgress(const wxString& /*text*/) {}
    // The outdated-list message is shown only by a dialog that has a parent window.
    virtual bool hasParentWindow() const { return false; }
};

// ---- the manager dialog --------------------------------------------------------

#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxCheckBox;
class wxListBox;
class wxStaticText;
class wxTextCtrl;
class wxCommandEvent;
class wxCloseEvent;
class wxTimerEvent;

// Where a first opening looks for plug-ins: the distribution's VST 2 folder.
extern const char* const QWX_VST_DEFAULT_FOLDER;

enum {
    ID_VSTPLUGINSGUI = 10000,
    ID_LISTBOX_PATHS = 10001,
    ID_BUTTON_ADD = 10002,
    ID_BUTTON_DELETE = 10003,
    ID_LISTBOX_PLUGINS = 10004,
    ID_BUTTON_RESCAN = 10005,
    ID_BUTTON_QUICKRESCAN = 10006,
    ID_CHECKBOX_ALWAYS = 10007,
    ID_TEXTCTRL_SEARCH = 10008,
    ID_BUTTON_CLEARSEARCH = 10009,
    ID_BUTTON_DELETELIST = 10010
};

class VSTpluginsgui : public wxDialog, public VSTpluginsguiBase {
    wxDECLARE_DYNAMIC_CLASS(VSTpluginsgui);
    wxDECLARE_EVENT_TABLE();

public:
    VSTpluginsgui();
    VSTpluginsgui(wxWindow* parent, bool* refreshOnOpen, wxWindowID id = ID_VSTPLUGINSGUI,
                  const wxString& caption = "VST plug-ins", const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxSize(400, 300), long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id = ID_VSTPLUGINSGUI, const wxString& caption = "VST plug-ins",
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~VSTpluginsgui() override;

    void CreateControls();
    void fillPaths();
    void fillPluginsListBox();
    // The folder the user picks starting at that one; empty when cancelled.
    wxString getOnePath(const wxString& start);

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips() { return true; }

    // Event handlers; public so that tests drive them as the toolkit would.
    void OnSAlwaysQuickscanClick(wxCommandEvent& event);
    void OnSQuickRescanClick(wxCommandEvent& event);
    void OnSRescanClick(wxCommandEvent& event);
    void OnSAddClick(wxCommandEvent& event);
    void OnSDeleteClick(wxCommandEvent& event);
    void OnListboxDoubleClicked(wxCommandEvent& event);
    void OnTextctrlTextUpdated(wxCommandEvent& event);
    void OnButtonClick(wxCommandEvent& event);
    void OnDeleteClick(wxCommandEvent& event);
    void OnSPluginsboxSelected(wxCommandEvent& event);
    void OnSPluginsboxDoubleClicked(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnCloseClick(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    // Replaces the directory chooser (tests); an empty function restores it.
    static void setPathChooser(wxString (*choose)(wxWindow* parent, const wxString& start));

    bool* alwaysRefresh = nullptr;
    wxTimer startTimer;  // the start-up refresh, when the opener's setting asks for one
    wxCheckBox* checkAlways = nullptr;
    wxButton* buttonRefresh = nullptr;
    wxListBox* listPaths = nullptr;
    wxTextCtrl* textSearch = nullptr;
    wxListBox* listPlugins = nullptr;
    wxStaticText* labelCount = nullptr;
    wxStaticText* labelChange = nullptr;

protected:
    void setChangeLabel(const wxString& text) override;
    void showProgress(const wxString& text) override;
    bool hasParentWindow() const override { return GetParent() != nullptr; }

private:
    void init();
    void startUp();
    void choose();
    void forgetChoice();
};

// The skinned drop-down list: a strip that shows the selected entry, a button that
// opens the list of all entries (or, in folder mode, the file selector on the
// folder the entries stand for) and two arrows that step through the entries.
// Editable drop-downs edit the selected text in place and show its extra value.
// The owner hears of a user's choice through queued commands with the control's
// id (combo-box selected for a new choice, text updated for an edit) and reads the
// state back with the getters. GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include <wx/timer.h>

#include "qwxControl/qwxControl.h"

class qwxDropDownExpanded2;

struct dd_content {
    int sequence = 0;
    wxString text;
    int extra = 0;
    wxString path;
};
typedef std::vector<dd_content> arrayDDcontent;

class qwxDropDown : public qwxControl {
public:
    qwxDropDown();
    qwxDropDown(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "qwxDropDown");
    ~qwxDropDown() override;

    int AppendWithPath(const wxString& text, const wxString& path, int extra, bool select);
    int AppendRegular(const wxString& text, int extra, bool select);
    bool Clear();
    bool SelectByIndex(int sequence);
    bool SelectByString(const wxString& text);
    bool SelectByPath(const wxString& path);
    bool SelectByExtra(int extra);
    bool UnselectWithString(const wxString& text);
    wxString GetSelectionByString() const;
    wxString GetSelectionByPath() const;
    int GetSelectionByExtra() const;
    void doSelectArrayIndex(int index, bool clearTip);
    void dropdownCorrespondsToDirectory(const wxString& folder);
    // The last picked file; relative: without the folder, when it lies inside it.
    wxString GetFilePickedFromPath(bool relative) const;
    void setEditable(bool on);
    void setDisplayExtra(bool on);
    int startUserEdit();
    int reset();

    void postEventNewItem();
    void postEventItemEdited();

    // Hooks of the base.
    void OnLDownControl(wxMouseEvent& event) override;
    void OnLUpControl(wxMouseEvent& event) override;
    void OnMouseMoveControl(wxMouseEvent& event) override;
    void OnDoubleClickControl(wxMouseEvent& event) override;
    bool OnScrollWheelControl(wxMouseEvent&) override { return false; }
    void OnApplyHSLOnBitmaps() override;
    bool OnLoadBitmaps() override;
    bool OnDoComposeBitmap() override;

    // The choice queued by the popup list and its delayed application.
    void OnSelectedItem(wxCommandEvent& event);
    void OnTimerSelectedItem(wxTimerEvent& event);

    // State (the popup list reads it).
    qwxBitmap* overlay = nullptr;
    qwxBitmap* icon = nullptr;
    qwxBitmap* iconUp = nullptr;
    qwxBitmap* iconDown = nullptr;
    qwxDropDownExpanded2* popup = nullptr;
    int textHeight = 0;
    int extraColumnWidth = 0;
    int textWidth = 0;
    int textX = 0;
    wxString unselectedText;
    wxTimer selectionTimer;
    int appendCounter = 0;
    int selectedIndex = -1;
    int pendingIndex = -1;
    bool editable = false;
    bool displayExtra = false;
    bool pressedList = false;
    bool pressedUp = false;
    bool pressedDown = false;
    arrayDDcontent entries;
    wxString lastFolder;
    wxString pickedFile;
    wxString folder;

private:
    void init();
    void releaseBitmaps();
    void PrintText(const wxString& text);
    bool selectWhere(const std::function<bool(const dd_content&)>& match);
    bool inEditingZone(int x, int y) const;
    void openList();

    wxDECLARE_DYNAMIC_CLASS(qwxDropDown);
};

// The resource id of the popup list's choice.
int qwxDropDownSelectedItemId();

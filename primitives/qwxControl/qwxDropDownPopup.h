// The drop-down's popup list (rows of 16 pixels, at most 15 shown, a scrollbar for
// the rest) and its modal item editor. The popup takes no keyboard focus: it
// closes on a chosen row or by its pointer checks (500 ms after the mouse left
// it, 100 ms after a press outside it).
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/popupwin.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "qwxControl/qwxDropDown.h"

struct dd_content_expanded : dd_content {
    int listIndex = 0;
    wxRect rect;
};
typedef std::vector<dd_content_expanded> arrayDDcontentExpanded;

// The most rows shown at once.
extern int g_iDDRowsPerColumn;

class qwxDropDownExpanded2 : public wxPopupWindow {
public:
    qwxDropDownExpanded2();
    ~qwxDropDownExpanded2() override;

    void Setup(qwxDropDown* dropDown);
    void copyArrayItems();
    bool Destroy() override;

    // Mouse and timer handlers, public so that code and tests can drive the list.
    void OnMouseLeaving(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseClick(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    // Composes the cached face when it was dropped (the paint handler's first step).
    void buildFace();

    qwxDropDown* dropDown = nullptr;
    wxTimer timer;
    qwxBitmap* face = nullptr;
    qwxBitmap* gloss = nullptr;
    qwxBitmap* thumbIdle = nullptr;
    qwxBitmap* thumbActive = nullptr;
    int selectedRow = -1;
    int hoverRow = -1;
    bool hasScrollbar = false;
    int firstRow = 0;
    int rows = 0;
    int margin = 4;
    int scrollbarWidth = 0;
    wxRect thumbRect;
    bool dragging = false;
    bool thumbHover = false;
    int dragStartY = 0;
    int dragStartFirst = 0;
    arrayDDcontentExpanded items;

private:
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnNothing(wxEvent&) {}
    void dropFace();
    void setFirstRow(int first);
    bool outsideClient(int x, int y) const;
    int rowX0() const;
    int count() const { return int(items.size()); }

    wxDECLARE_EVENT_TABLE();
};

class qwxDropDownTextCtrl : public wxTextCtrl {
public:
    qwxDropDownTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                        const wxPoint& pos, const wxSize& size, long style);
    void OnChar(wxKeyEvent& event);
    bool escaped = false;

private:
    wxDECLARE_EVENT_TABLE();
};

class qwxDropDownEditable : public wxDialog {
public:
    qwxDropDownEditable(wxWindow* parent, wxString* target);

    void assimilate();
    void OnEnter(wxCommandEvent& event);
    void OnMouseClick(wxMouseEvent& event);
    void OnButtonOk(wxCommandEvent& event);
    void OnButtonCancel(wxCommandEvent& event);

    wxString* target;
    qwxDropDownTextCtrl* textCtrl = nullptr;

private:
    wxTimer m_watch;
    bool m_bWasDown = false;
};

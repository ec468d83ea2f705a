/*
 * Shows the entries of a drop-down in a popup window with an optional scrollbar, and edits one
 * entry's text in a small modal dialog. Setup copies the entries, sizes the window and picks the
 * first visible row; painting then draws from a cached picture that is dropped whenever the scroll
 * position or thumb state changes. A press on a row stores the entry's position in the owner,
 * queues a command to it and closes the list. A timer closes the list once the pointer is found
 * outside. The dialog writes to the caller's string only if the edit is accepted.
 */
#include "qwxControl/qwxDropDownPopup.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "qwxControl/qwxPopupMenu.h"
#include "qwxMessage/qwxLog.h"

// Upper limit of rows visible at once; longer lists scroll. With 15, a list of 40 entries is 15 *
// 16 + 8 = 248 pixels high.
int g_iDDRowsPerColumn = 15;

namespace {
enum { ID_WATCH = 501 };
constexpr int kWidth = 300;
constexpr int kRowHeight = 16;
}  // namespace

wxBEGIN_EVENT_TABLE(qwxDropDownExpanded2, wxPopupWindow)
    EVT_LEAVE_WINDOW(qwxDropDownExpanded2::OnMouseLeaving)
    EVT_MOTION(qwxDropDownExpanded2::OnMouseMove)
    EVT_LEFT_UP(qwxDropDownExpanded2::OnMouseUp)
    EVT_RIGHT_UP(qwxDropDownExpanded2::OnMouseUp)
    EVT_CLOSE(qwxDropDownExpanded2::OnClose)
    EVT_TIMER(ID_WATCH, qwxDropDownExpanded2::OnTimer)
    EVT_PAINT(qwxDropDownExpanded2::OnPaint)
    EVT_RIGHT_DOWN(qwxDropDownExpanded2::OnMouseClick)
    EVT_LEFT_DOWN(qwxDropDownExpanded2::OnMouseClick)
    EVT_MOUSEWHEEL(qwxDropDownExpanded2::OnMouseWheel)
wxEND_EVENT_TABLE()

qwxDropDownExpanded2::qwxDropDownExpanded2() {
    // The picture covers the whole client area, so erasing first would only flicker. Focus and
    // activation changes are swallowed as well; the pointer checks decide when the list closes.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent&) {});
    Bind(wxEVT_ACTIVATE, [](wxActivateEvent&) {});
}

qwxDropDownExpanded2::~qwxDropDownExpanded2() {
    timer.Stop();
    // A window must not be destroyed while it holds the mouse capture, which a thumb drag may have
    // left in place.
    if (HasCapture()) ReleaseMouse();
    delete face;
    delete gloss;
    delete thumbIdle;
    delete thumbActive;
}

// Creates the window and all state derived from the owner, so it has to run before Show. The items
// are copied first because the row count, size and scroll position follow from them.
void qwxDropDownExpanded2::Setup(qwxDropDown* dd) {
    Create(dd, wxBORDER_NONE);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    dragging = thumbHover = false;
    dropDown = dd;
    copyArrayItems();
    TKLLOG(TKL_LOG_VERBOSE, "qwxDropDown has %d items in the list", count());
    rows = std::min(count(), g_iDDRowsPerColumn);
    hasScrollbar = rows != count();
    margin = 4;
    // The position is relative to the parent and is turned into screen coordinates; the list opens
    // over the control, top left corners together.
    wxPoint at = dd->GetPosition();
    if (dd->GetParent()) at = dd->GetParent()->ClientToScreen(at);
    SetSize(at.x, at.y, kWidth, rows * kRowHeight + 2 * margin);
    selectedRow = -1;
    for (int r = 0; r < count(); ++r)
        if (items[r].listIndex == dd->selectedIndex) {
            selectedRow = r;
            break;
        }
    hoverRow = -1;
    firstRow = 0;
    // Puts the selected row near the middle: with 40 items and 15 rows, row 20 gives a first row
    // of 13, while row 39 asks for 32 and is held at 25.
    setFirstRow(selectedRow - rows / 2);
    thumbRect = wxRect();
    scrollbarWidth = hasScrollbar ? 12 : 0;
    timer.SetOwner(this, ID_WATCH);
}

// The list works on its own copy, so changes to the owner's entries do not disturb it while open;
// listIndex leads from a row back to its entry.
void qwxDropDownExpanded2::copyArrayItems() {
    items.clear();
    if (!dropDown) return;
    for (size_t i = 0; i < dropDown->entries.size(); ++i) {
        dd_content_expanded row;
        static_cast<dd_content&>(row) = dropDown->entries[i];
        row.listIndex = int(i);
        items.push_back(row);
    }
    if (dropDown->displayExtra && items.size() >= 2) {
        // Stable: rows with equal extra values keep their entry order.
        bool swapped = true;
        // Swaps neighbours until a pass finds nothing to swap. Extra values 3, 1, 2 end as 1, 2,
        // 3, and the first row then has listIndex 1.
        while (swapped) {
            swapped = false;
            for (size_t i = 0; i + 1 < items.size(); ++i)
                if (items[i].extra > items[i + 1].extra) {
                    std::swap(items[i], items[i + 1]);
                    swapped = true;
                }
        }
    }
}

bool qwxDropDownExpanded2::Destroy() {
    timer.Stop();
    // The owner's pointer is cleared only if it still means this window, so a late call cannot
    // wipe out the pointer to a newer list.
    if (dropDown && dropDown->popup == this) dropDown->popup = nullptr;
    return qwxDestroyPopupLater(this);
}

// Keeps the window of rows inside the list. Since rows never exceeds the count in Setup, the upper
// limit is not negative, and it is 0 when everything fits.
void qwxDropDownExpanded2::setFirstRow(int first) {
    firstRow = std::max(0, std::min(first, count() - rows));
}

// Needed after a change of scroll position or thumb look, as both are baked into the picture. The
// row marks are drawn on top of it, so hovering needs only a Refresh.
void qwxDropDownExpanded2::dropFace() {
    delete face;
    face = nullptr;
    Refresh(false);
}

bool qwxDropDownExpanded2::outsideClient(int x, int y) const {
    const wxSize s = GetClientSize();
    return x < 0 || y < 0 || x > s.x || y > s.y;
}

// Left edge of the selection and hover marks; with the extra column shown they start beside it and
// leave its numbers unmarked.
int qwxDropDownExpanded2::rowX0() const { return dropDown && dropDown->displayExtra ? 28 : 2; }

void qwxDropDownExpanded2::buildFace() {
    if (face || !dropDown) return;
    const wxSize s = GetClientSize();
    const int W = s.x, H = s.y;
    const wxColour F = dropDown->GetForegroundColour(), B = dropDown->GetBackgroundColour();
    const wxColour stripe = qwxBitmap::getBlendedColor(F, B, 0.1f);
    // These highlights do not depend on the scroll position, so they are made once and kept when
    // the picture is rebuilt.
    if (!gloss) {
        gloss = new qwxBitmap(kWidth, 96);
        gloss->fillAsHighlight(*wxWHITE);
        thumbIdle = new qwxBitmap(24, 24);
        thumbIdle->fillAsHighlight(wxColour(128, 128, 128));
        thumbActive = new qwxBitmap(32, 32);
        thumbActive->fillAsHighlight(wxColour(96, 96, 96));
    }
    face = new qwxBitmap(W, H);
    if (!face->usable()) return;
    face->set(B, true);
    wxRect all(0, 0, W, H);
    face->DrawEtchedRectangle(all, -96);
    face->fontSize = 12;
    face->fontBold = false;
    face->textColour = F;
    // Rows scrolled out of view would otherwise keep old rectangles and still catch the pointer; a
    // width of 0 takes them out of the hit test.
    for (dd_content_expanded& row : items) row.rect.width = 0;
    for (int k = 0; k < rows && firstRow + k < count(); ++k) {
        const int r = firstRow + k;
        dd_content_expanded& row = items[r];
        row.rect = wxRect(0, margin + kRowHeight * k, kWidth - scrollbarWidth, kRowHeight);
        const int x = row.rect.x, y = row.rect.y;
        // Striping goes by list row, not by screen line, so the stripes travel with the text when
        // scrolling.
        if (r % 2 == 0) face->fillBox(stripe, x + 1, y, x + row.rect.width - 2, y + kRowHeight, -1, -1, -1, -1);
        if (dropDown->displayExtra) {
            face->fontBold = true;
            face->DrawText(wxString::Format("%d", row.extra), x + 4, y + 2, 1.0f);
            face->fontBold = false;
        }
        face->DrawText(row.text, x + (dropDown->displayExtra ? 32 : 4), y + 2, 1.0f);
    }
    if (hasScrollbar) {
        face->fillBox(stripe, W - scrollbarWidth, margin, W, margin + rows * kRowHeight, -1, -1, -1, -1);
        wxRect track(W - scrollbarWidth, margin, scrollbarWidth, rows * kRowHeight);
        face->DrawEtchedRectangle(track, 96);
        const float T = float(rows * kRowHeight);
        const float n = float(count());
        // The thumb takes the visible share of the track. With 40 items, 15 rows and a track of
        // 240 the height is 90, and the last first row, 25, puts the top at 150, exactly at the
        // end.
        int top = int(float(firstRow) / n * T);
        const int height = int(T * (float(rows) / n));
        if (top + height > int(T)) top = int(T) - height;
        thumbRect = wxRect(W - scrollbarWidth, top + margin, scrollbarWidth, height + 1);
        const bool active = thumbHover || dragging;
        const wxColour thumb = active ? qwxBitmap::modulateSat(qwxBitmap::getBlendedColor(F, B, 0.4f), 0.05f)
                                      : qwxBitmap::getBlendedColor(F, B, 0.33f);
        face->fillBox(thumb, thumbRect.x, thumbRect.y, thumbRect.x + thumbRect.width,
                      thumbRect.y + thumbRect.height, -1, -1, -1, -1);
        wxRect tr = thumbRect;
        face->DrawEtchedRectangle(tr, active ? -128 : -64);
        face->add2(active ? thumbActive : thumbIdle, thumbRect.x, thumbRect.y, thumbRect.width - 2,
                   thumbRect.height - 2, 0, 0, 1.0f);
    }
    face->normal(gloss, 0, 0, 0.25f);
}

void qwxDropDownExpanded2::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    buildFace();
    if (!face || !face->usable()) return;
    dc.DrawBitmap(face->toolkitBitmap(), 0, 0, false);
    const int W = GetClientSize().x;
    const int x0 = rowX0();
    auto shown = [this](int r) { return r >= firstRow && r < firstRow + rows && r < count(); };
    // A row scrolled out of view has no valid rectangle, hence the check before its mark is drawn.
    if (selectedRow >= 0 && shown(selectedRow)) {
        const wxRect& rr = items[selectedRow].rect;
        const int w = W - x0 - scrollbarWidth - 1;
        if (w > 0) {
            qwxBitmap mark(w, kRowHeight);
            if (mark.usable()) {
                // The inverted strip is made from a copy, so the cached picture stays unmarked.
                mark.fastBlit2(face, 0, 0, w, kRowHeight, x0, rr.y);
                mark.invert();
                dc.DrawBitmap(mark.toolkitBitmap(), x0, rr.y, false);
            }
        }
    }
    if (hoverRow >= 0 && shown(hoverRow) && !dragging && !thumbHover) {
        const wxRect& rr = items[hoverRow].rect;
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(dropDown ? dropDown->GetForegroundColour() : *wxBLACK, 1, wxPENSTYLE_DOT));
        dc.SetLogicalFunction(wxINVERT);
        dc.DrawRectangle(x0, rr.y, W - x0 - scrollbarWidth - 1, kRowHeight);
        // Restored because the inverting mode would apply to whatever is drawn next on this
        // context.
        dc.SetLogicalFunction(wxCOPY);
    }
}

void qwxDropDownExpanded2::OnMouseMove(wxMouseEvent& event) {
    const int x = event.GetX(), y = event.GetY();
    const bool over = thumbRect.width > 0 && thumbRect.Contains(x, y);
    // The picture is rebuilt only when the pointer enters or leaves the thumb, not on each
    // movement.
    if (over != thumbHover) {
        thumbHover = over;
        dropFace();
    }
    if (dragging) {
        // Rows per pixel of track: with 40 items over 240 pixels, a drag of 48 pixels moves 8
        // rows. The distance is measured from where the drag began, so rounding does not add up.
        const float perPixel = float(count()) / float(rows * kRowHeight);
        setFirstRow(int(float(dragStartFirst) + perPixel * float(y - dragStartY)));
        dropFace();
        return;
    }
    // When the pointer is over no row, hoverRow keeps its last value.
    for (int r = 0; r < count(); ++r)
        if (items[r].rect.width > 0 && items[r].rect.Contains(x, y)) {
            if (r != hoverRow) {
                hoverRow = r;
                Refresh(false);
            }
            break;
        }
}

void qwxDropDownExpanded2::OnMouseClick(wxMouseEvent& event) {
    const int x = event.GetX(), y = event.GetY();
    // Until the pointer has passed over a row there is nothing to choose, and presses are ignored.
    if (hoverRow == -1) return;
    // Tested before the track, because the thumb lies inside it. The capture keeps the drag going
    // when the pointer leaves the window.
    if (thumbRect.width > 0 && thumbRect.Contains(x, y)) {
        dragging = true;
        dragStartY = y;
        dragStartFirst = firstRow;
        if (!HasCapture()) CaptureMouse();
        return;
    }
    if (outsideClient(x, y)) {
        // Does not close at once: OnTimer looks at the pointer again and closes only if it is
        // still outside.
        timer.StartOnce(100);
        return;
    }
    // A press on the scrollbar track pages toward it instead of choosing a row.
    const int W = GetClientSize().x;
    if (hasScrollbar && x >= W - scrollbarWidth && y >= margin && y < margin + rows * kRowHeight) {
        // Moves by a full page, limited by setFirstRow: from row 5 a press above the thumb asks
        // for -10 and gets 0.
        setFirstRow(firstRow + (y < thumbRect.y ? -rows : rows));
        dropFace();
        return;
    }
    const int chosen = items[hoverRow].listIndex;
    Show(false);
    TKLLOG(TKL_LOG_VERBOSE, "User selected item %d (%d) from the list", hoverRow, chosen);
    if (dropDown) {
        // Must be stored before the command is handled, as the event carries no index;
        // OnSelectedItem and its timer read it from the owner.
        dropDown->pendingIndex = chosen;
        wxCommandEvent e(wxEVT_COMMAND_MENU_SELECTED, qwxDropDownSelectedItemId());
        dropDown->GetEventHandler()->AddPendingEvent(e);
    }
    Close(true);
}

void qwxDropDownExpanded2::OnMouseUp(wxMouseEvent&) {
    if (!dragging) return;
    dragging = false;
    if (HasCapture()) ReleaseMouse();
}

void qwxDropDownExpanded2::OnMouseWheel(wxMouseEvent& event) {
    const int delta = event.GetWheelDelta();
    if (delta == 0) return;
    // Turning away from the user gives a positive rotation and scrolls up: 120 with a delta of 120
    // is one row back.
    setFirstRow(firstRow + int(-float(event.GetWheelRotation()) / float(delta)));
    dropFace();
}

void qwxDropDownExpanded2::OnMouseLeaving(wxMouseEvent&) {
    // Refresh only schedules the painting, so the new picture is built after thumbHover has been
    // cleared.
    if (thumbHover) dropFace();
    thumbHover = false;
    // Gives the pointer half a second to come back before OnTimer decides. During a drag leaving
    // is normal and starts no timer.
    if (!dragging) timer.StartOnce(500);
}

void qwxDropDownExpanded2::OnTimer(wxTimerEvent&) {
    const wxPoint p = ScreenToClient(wxGetMousePosition());
    if (outsideClient(p.x, p.y)) Close(true);
}

// Routes every close through Destroy, which stops the timer and detaches the list from its owner.
void qwxDropDownExpanded2::OnClose(wxCloseEvent&) { Destroy(); }

// ---------------------------------------------------------------- item editor

wxBEGIN_EVENT_TABLE(qwxDropDownTextCtrl, wxTextCtrl)
    EVT_CHAR(qwxDropDownTextCtrl::OnChar)
wxEND_EVENT_TABLE()

qwxDropDownTextCtrl::qwxDropDownTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                                         const wxPoint& pos, const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {}

void qwxDropDownTextCtrl::OnChar(wxKeyEvent& event) {
    // Cleared on each key, so the flag stands only if Escape was the last one.
    escaped = false;
    if (event.GetKeyCode() == WXK_ESCAPE) {
        escaped = true;
        // Escape is passed on as an Enter command: the dialog closes by its usual path, and
        // assimilate sees the flag and leaves the text alone.
        wxCommandEvent enter(wxEVT_COMMAND_TEXT_ENTER, GetId());
        enter.SetEventObject(this);
        enter.SetString(GetValue());
        GetEventHandler()->ProcessEvent(enter);
        return;
    }
    event.Skip();
}

qwxDropDownEditable::qwxDropDownEditable(wxWindow* parent, wxString* t) : target(t) {
    // Places the editor over the control, by the same conversion the list uses.
    wxPoint at = parent->GetPosition();
    if (parent->GetParent()) at = parent->GetParent()->ClientToScreen(at);
    // GTK centres a dialog on its parent window and wx then drops a position
    // given to Create; only a later move keeps it. Without wxNO_BORDER GTK asks
    // the window manager for a border.
    Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    Move(at);
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    const wxString value = target ? *target : wxString();
    textCtrl = new qwxDropDownTextCtrl(this, wxXmlResource::GetXRCID("IDS_TEXTEDIT"), value,
                                       wxDefaultPosition, wxSize(parent->GetSize().x, -1),
                                       wxTE_PROCESS_ENTER);
    textCtrl->SetValue(value);
    sizer->Add(textCtrl, 0, wxALIGN_CENTER_VERTICAL, 0);
    wxButton* done = new wxButton(this, wxXmlResource::GetXRCID("IDS_PRESS_OK"), "Done");
    done->SetDefault();
    sizer->Add(done, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer->SetSizeHints(this);
    Bind(wxEVT_COMMAND_TEXT_ENTER, &qwxDropDownEditable::OnEnter, this, wxXmlResource::GetXRCID("IDS_TEXTEDIT"));
    Bind(wxEVT_LEFT_DOWN, &qwxDropDownEditable::OnMouseClick, this);
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &qwxDropDownEditable::OnButtonOk, this, wxXmlResource::GetXRCID("IDS_PRESS_OK"));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &qwxDropDownEditable::OnButtonCancel, this,
         wxXmlResource::GetXRCID("IDS_PRESS_CANCEL"));
    // Presses on other windows of a modal run reach no handler here: a watch on
    // the pointer's buttons treats a press outside the editor as such a click.
    // Only a press that begins while the editor is open counts (the press that
    // opened it may still be held).
    m_bWasDown = wxGetMouseState().LeftIsDown();
    m_watch.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        const wxMouseState m = wxGetMouseState();
        // Counts the change from up to down, not the held state, so one long press acts once.
        const bool began = m.LeftIsDown() && !m_bWasDown;
        m_bWasDown = m.LeftIsDown();
        if (!began || !IsModal()) return;
        // OnMouseClick compares with the dialog's own area, so the screen position has to be
        // converted first.
        const wxPoint p = ScreenToClient(m.GetPosition());
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition(p);
        OnMouseClick(press);
    });
    m_watch.Start(50);
}

// Writes the text back at most once: target is nulled, so a second accepting event finds nothing
// to do. An emptied field is taken over as an empty text.
void qwxDropDownEditable::assimilate() {
    if (target && !textCtrl->escaped) {
        TKLLOG(TKL_LOG_STATUS, "Fetching string value");
        *target = textCtrl->GetValue();
    }
    target = nullptr;
}

void qwxDropDownEditable::OnEnter(wxCommandEvent&) {
    assimilate();
    // The return code is 1 for accepting and cancelling alike; the caller learns of a change by
    // comparing the text before and after.
    if (IsModal()) EndModal(1);
}

void qwxDropDownEditable::OnButtonOk(wxCommandEvent&) {
    assimilate();
    if (IsModal()) EndModal(1);
}

void qwxDropDownEditable::OnButtonCancel(wxCommandEvent&) {
    // Dropping the target first means that no later event can write the text back.
    target = nullptr;
    if (IsModal()) EndModal(1);
}

void qwxDropDownEditable::OnMouseClick(wxMouseEvent& event) {
    const wxSize s = GetSize();
    const int x = event.GetX(), y = event.GetY();
    // Only a press outside cancels the edit, and it also closes the editor; a
    // press on the background between the field and the button does nothing.
    if (x < 0 || y < 0 || x > s.x || y > s.y) {
        TKLLOG(TKL_LOG_STATUS, "Clicks outside area");
        target = nullptr;
        if (IsModal()) EndModal(1);
        return;
    }
    event.Skip();
}

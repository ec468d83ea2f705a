/*
 * Keeps a list of entries, shows one of them in a strip and lets the user change it by arrows, by
 * the popup list, by a file selector or by in-place editing. A press on the list button sets a
 * flag and asks for a simulated release; the release handler then opens the list or the file
 * selector. The popup reports back by writing pendingIndex and queueing a command, which a short
 * timer turns into a selection. User changes end in a queued event to the parent, while the Select
 * and Append calls post nothing.
 */
#include "qwxControl/qwxDropDown.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "qwxControl/qwxDropDownPopup.h"
#include "qwxControl/qwxFileSelector.h"
#include "qwxControl/qwxSafeFormat.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"

namespace {
enum { ID_SELECTION_TIMER = 502 };
// The list button and the arrow column each take this width at the right edge. OnDoComposeBitmap
// draws them with literal offsets (32, 24, 16, 8), so both must change together.
constexpr int kButtonWidth = 16;

// Entry names are shown as tips as they are, never as a value format.
wxString plainTip(const wxString& text) { return qwxLiteralFormat(text); }

// Makes paths comparable whatever their case or slash direction: "hall/a.wav" becomes
// "HALL\A.WAV".
wxString pathKey(const wxString& path) {
    wxString k = path.Upper();
    k.Replace("/", "\\");
    return k;
}
}  // namespace

// The popup posts its choice under this id and init binds OnSelectedItem to the same one, so both
// sides must take it from here.
int qwxDropDownSelectedItemId() { return wxXmlResource::GetXRCID("IDS_SELECTED_ITEM"); }

wxIMPLEMENT_DYNAMIC_CLASS(qwxDropDown, qwxControl);

// With this constructor init runs before any window exists, so init and reset must not touch the
// native window.
qwxDropDown::qwxDropDown() { init(); }

qwxDropDown::qwxDropDown(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxValidator& validator, const wxString& name)
    : qwxControl(parent, id, pos, size, style | wxNO_BORDER | wxWANTS_CHARS, validator, name) {
    init();
}

void qwxDropDown::init() {
    selectionTimer.SetOwner(this, ID_SELECTION_TIMER);
    Bind(wxEVT_COMMAND_MENU_SELECTED, &qwxDropDown::OnSelectedItem, this, qwxDropDownSelectedItemId());
    Bind(wxEVT_TIMER, &qwxDropDown::OnTimerSelectedItem, this, ID_SELECTION_TIMER);
    // The item editor's ids exist from the start, as the layouts expect.
    wxXmlResource::GetXRCID("IDS_TEXTEDIT");
    wxXmlResource::GetXRCID("IDS_PRESS_OK");
    wxXmlResource::GetXRCID("IDS_PRESS_CANCEL");
    reset();
}

// The popup is a child and is deleted later, by the base destructors, so its back pointer has to
// be cut while this object is still whole.
qwxDropDown::~qwxDropDown() {
    selectionTimer.Stop();
    if (popup) {
        popup->dropDown = nullptr;  // it dies with us as our child
        popup = nullptr;
    }
    releaseBitmaps();
}

// The pointers are nulled because OnLoadBitmaps refuses to load while one of them is set, and
// because reset and the destructor can both come through here.
void qwxDropDown::releaseBitmaps() {
    delete overlay;
    delete icon;
    delete iconUp;
    delete iconDown;
    overlay = icon = iconUp = iconDown = nullptr;
}

// Returns the view state to its defaults but keeps the entries, the append counter, the folder and
// the picked file.
int qwxDropDown::reset() {
    releaseBitmaps();
    popup = nullptr;
    textHeight = extraColumnWidth = textWidth = textX = 0;
    selectionTimer.Stop();
    selectedIndex = -1;
    pendingIndex = -1;
    editable = displayExtra = false;
    pressedList = pressedUp = pressedDown = false;
    m_bCaptureMouse = false;
    m_bUseBackgroundChar = true;
    m_fCharLow = 1.0f;
    m_fCharHigh = 0.5f;
    return 0;
}

// ---------------------------------------------------------------- filling and selecting

int qwxDropDown::AppendWithPath(const wxString& text, const wxString& path, int extra, bool select) {
    // The sequence number is the entry's lasting handle: it is returned to the caller and accepted
    // by SelectByIndex. Clear does not rewind the counter, so after three appends and a Clear the
    // next entry gets 3 although it sits at position 0.
    dd_content e;
    e.sequence = appendCounter;
    e.text = text;
    e.extra = extra;
    e.path = path;
    entries.push_back(e);
    if (select) {
        unselectedText.clear();
        doSelectArrayIndex(int(entries.size()) - 1, false);
        refreshControl(true);
    }
    return appendCounter++;
}

int qwxDropDown::AppendRegular(const wxString& text, int extra, bool select) {
    return AppendWithPath(text, wxString(), extra, select);
}

bool qwxDropDown::Clear() {
    entries.clear();
    doSelectArrayIndex(-1, false);
    refreshControl(false);
    return true;
}

// Shared by the Select calls. The first match wins when several entries qualify; with no match the
// control is left unselected and the result is false.
bool qwxDropDown::selectWhere(const std::function<bool(const dd_content&)>& match) {
    selectedIndex = -1;
    unselectedText.clear();
    for (size_t i = 0; i < entries.size(); ++i)
        if (match(entries[i])) {
            doSelectArrayIndex(int(i), false);
            break;
        }
    refreshControl(true);
    return selectedIndex >= 0;
}

// Takes the number returned by an append, not a position in the list.
bool qwxDropDown::SelectByIndex(int sequence) {
    return selectWhere([sequence](const dd_content& e) { return e.sequence == sequence; });
}

bool qwxDropDown::SelectByString(const wxString& text) {
    return selectWhere([&text](const dd_content& e) { return e.text == text; });
}

bool qwxDropDown::SelectByPath(const wxString& path) {
    const wxString key = pathKey(path);
    return selectWhere([&key](const dd_content& e) { return pathKey(e.path).CmpNoCase(key) == 0; });
}

bool qwxDropDown::SelectByExtra(int extra) {
    return selectWhere([extra](const dd_content& e) { return e.extra == extra; });
}

// The text stands in the strip in place of an entry. It shows only while nothing is selected,
// since composing prefers a selected entry.
bool qwxDropDown::UnselectWithString(const wxString& text) {
    selectedIndex = -1;
    unselectedText = text;
    refreshControl(true);
    return true;
}

wxString qwxDropDown::GetSelectionByString() const {
    return selectedIndex >= 0 && size_t(selectedIndex) < entries.size() ? entries[selectedIndex].text
                                                                         : wxString();
}

wxString qwxDropDown::GetSelectionByPath() const {
    return selectedIndex >= 0 && size_t(selectedIndex) < entries.size() ? entries[selectedIndex].path
                                                                         : wxString();
}

// A result of 0 can mean no selection as well as an entry whose extra value is 0.
int qwxDropDown::GetSelectionByExtra() const {
    return selectedIndex >= 0 && size_t(selectedIndex) < entries.size() ? entries[selectedIndex].extra
                                                                         : 0;
}

// Sets the index and the tip only; repainting and telling the owner are left to the caller. An
// index out of range becomes -1, so an empty list ends up unselected whatever is asked for.
void qwxDropDown::doSelectArrayIndex(int index, bool clearTip) {
    if (index < -1 || index >= int(entries.size())) index = -1;
    selectedIndex = index;
    if (clearTip)
        setToolTip(wxString(), false);
    else if (entries.empty())
        setToolTip("No items", false);
    else if (index == -1)
        setToolTip("Available items", false);
    else
        setToolTip(plainTip(entries[index].text), false);
}

// The closing separator makes the folder a true prefix: with "/ir/" a file in "/ir2" does not
// count as inside. An empty folder turns folder mode off, and the list button then opens the
// popup.
void qwxDropDown::dropdownCorrespondsToDirectory(const wxString& f) {
    folder = f;
    if (!folder.empty() && !folder.EndsWith("/") && !folder.EndsWith("\\"))
        folder += wxFileName::GetPathSeparator();
}

wxString qwxDropDown::GetFilePickedFromPath(bool relative) const {
    if (!relative) return pickedFile;
    // Only a path inside the folder loses the folder; any other stays whole, so it
    // matches no entry instead of a wrong one.
    if (folder.empty() || !pickedFile.StartsWith(folder)) return pickedFile;
    // With folder "/ir/" the pick "/ir/hall/a.wav" gives "hall/a.wav", the form an entry's path
    // needs for SelectByPath to find it.
    return pickedFile.Mid(folder.length());
}

void qwxDropDown::setEditable(bool on) {
    editable = on;
    textHeight = 0;  // the columns are laid out again
    refreshControl(false);
}

// Affects the popup, which sorts by the extra value and shows it in a column. The column in the
// strip depends on editable instead.
void qwxDropDown::setDisplayExtra(bool on) {
    displayExtra = on;
    refreshControl(false);
}

// ---------------------------------------------------------------- events to the owner

void qwxDropDown::postEventNewItem() {
    // The event is queued, so the owner's handler runs after the current mouse or timer handler
    // has returned and may then replace the entries.
    if (!GetParent()) return;
    wxCommandEvent e(wxEVT_COMMAND_COMBOBOX_SELECTED, GetId());
    GetParent()->GetEventHandler()->AddPendingEvent(e);
}

void qwxDropDown::postEventItemEdited() {
    if (!GetParent()) return;
    wxCommandEvent e(wxEVT_COMMAND_TEXT_UPDATED, GetId());
    GetParent()->GetEventHandler()->AddPendingEvent(e);
}

// ---------------------------------------------------------------- mouse

bool qwxDropDown::inEditingZone(int x, int y) const {
    // Covers the strip between the extra column and the two buttons. For an editable control 200
    // wide and 20 high, once laid out, that is x from 21 to 167.
    const int w = GetSize().x, h = GetSize().y;
    return x > extraColumnWidth && x < w - 2 * kButtonWidth && y > 0 && y < h;
}

void qwxDropDown::OnLDownControl(wxMouseEvent& event) {
    const int x = event.GetX(), y = event.GetY();
    const int w = GetSize().x, h = GetSize().y;
    // On a control that is not editable startUserEdit returns at once, so a press on the strip has
    // no effect.
    if (inEditingZone(x, y)) {
        startUserEdit();
        return;
    }
    if (x > w - 2 * kButtonWidth && x < w - kButtonWidth) {
        if (!entries.empty()) {
            pressedList = true;
            refreshControl(true);
            simulateButtonUp(250);
        } else {
            simulateButtonUp(25);
        }
        return;
    }
    if (x > w - kButtonWidth && x < w) {
        const bool next = y > h / 2;
        // With nothing selected the index is -1, so the lower half leads to entry 0 and the upper
        // half to -2, which is refused. Stepping does not wrap around at either end.
        const int target = selectedIndex + (next ? 1 : -1);
        if (target >= 0 && target < int(entries.size())) {
            (next ? pressedDown : pressedUp) = true;
            doSelectArrayIndex(target, true);
            removeTip();
            refreshControl(true);
            postEventNewItem();
            simulateButtonUp(250);
        } else {
            simulateButtonUp(25);
        }
        return;
    }
    refreshControl(true);
}

void qwxDropDown::OnLUpControl(wxMouseEvent&) {
    // The flag is read before it is cleared, as it alone tells a release of the list button from
    // that of an arrow.
    const bool list = pressedList;
    pressedList = pressedUp = pressedDown = false;
    refreshControl(true);
    if (!list) return;
    removeTip();
    // Destroy also sets popup to null, so openList starts without an old list.
    if (popup) popup->Destroy();
    if (!folder.empty()) {
        qwxFileSelector selector(this, 10000, wxGetTranslation("File Selector"), wxDefaultPosition,
                                 wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
        wxArrayString suffixes;
        suffixes.Add("wav");
        suffixes.Add("ewav");
        selector.SetupLoad(folder, lastFolder, suffixes, "Please pick Impulse Response");
        selector.ShowModal();
        // Remembered even when the user cancels, so the next selector starts from the folder last
        // visited.
        lastFolder = selector.m_sLastFolder;
        const wxString result = selector.GetResult();
        if (!result.empty()) {
            pickedFile = result;
            // If no entry has this path the selection becomes empty, yet the owner is still told
            // and can read the pick through GetFilePickedFromPath.
            SelectByPath(GetFilePickedFromPath(true));
            removeTip();
            postEventNewItem();
            simulateButtonUp(250);
        }
        return;
    }
    openList();
}

void qwxDropDown::openList() {
    popup = new qwxDropDownExpanded2;
    popup->Setup(this);
    // GTK popups take no keyboard focus; the list closes by its pointer checks.
    popup->Show(true);
}

void qwxDropDown::OnMouseMoveControl(wxMouseEvent& event) {
    const int x = event.GetX(), y = event.GetY();
    const int w = GetSize().x, h = GetSize().y;
    const bool selected = selectedIndex >= 0 && size_t(selectedIndex) < entries.size();
    const bool onList = x > w - 2 * kButtonWidth && x < w - kButtonWidth;
    const bool onArrows = x > w - kButtonWidth && x < w;
    wxString tip;
    bool ibeam = false;
    if (onList)
        tip = "All items...";
    else if (onArrows)
        tip = y < h / 2 ? "Previous" : "Next";
    else if (editable && selected && y > 0 && y < h) {
        if (inEditingZone(x, y)) {
            tip = plainTip(entries[selectedIndex].text);
            ibeam = true;
        }
    } else if (!editable && selected) {
        // The strip may show a shortened text, so the tip carries the whole of it.
        tip = plainTip(entries[selectedIndex].text);
    }
    if (editable && selected && !(y > 0 && y < h)) tip.clear();
    setToolTip(tip, false);
    SetCursor(ibeam ? wxCursor(wxCURSOR_IBEAM) : wxNullCursor);
}

void qwxDropDown::OnDoubleClickControl(wxMouseEvent& event) {
    if (inEditingZone(event.GetX(), event.GetY())) startUserEdit();
}

// Returns 0 when there is nothing to edit and 1 once the editor has run, whether or not the text
// changed.
int qwxDropDown::startUserEdit() {
    if (!editable || entries.empty() || selectedIndex < 0 || size_t(selectedIndex) >= entries.size())
        return 0;
    removeTip();
    const wxString before = entries[selectedIndex].text;
    {
        // The editor writes straight into the entry through this pointer, so the entries must not
        // be moved or cleared while it is open.
        qwxDropDownEditable editor(this, &entries[selectedIndex].text);
        editor.ShowModal();
    }
    refreshControl(true);
    if (size_t(selectedIndex) < entries.size() && entries[selectedIndex].text != before)
        postEventItemEdited();
    return 1;
}

void qwxDropDown::OnSelectedItem(wxCommandEvent&) {
    TKLLOG(TKL_LOG_VERBOSE, "User selected item %d from the list", pendingIndex);
    removeTip();
    selectionTimer.StartOnce(100);
}

void qwxDropDown::OnTimerSelectedItem(wxTimerEvent&) {
    // The owner may have replaced the entries while the list was open.
    if (pendingIndex < 0 || pendingIndex >= int(entries.size())) {
        TKLLOG(TKL_LOG_WARNING, "Chosen item %d is no longer in the list", pendingIndex);
        return;
    }
    // pendingIndex is a position in entries, already translated by the popup from its own,
    // possibly sorted, row order.
    doSelectArrayIndex(pendingIndex, false);
    refreshControl(true);
    postEventNewItem();
}

// ---------------------------------------------------------------- skin

bool qwxDropDown::OnLoadBitmaps() {
    if (overlay || icon || iconUp || iconDown) return false;
    const wxSize s = GetSize();
    m_iWidth = s.x;
    m_iHeight = s.y;
    const wxString base = wxString::Format("%s/%s/graph_", g_resourceDirectory, m_sBitmapPath);
    const wxString over = base + wxString::Format("overlay_%d.png", m_iType);
    if (wxFileExists(over)) {
        wxImage img(over, wxBITMAP_TYPE_ANY);
        if (img.IsOk() && m_iWidth > 0 && m_iHeight > 0) {
            // The overlay is drawn at the origin over the whole control, so it is stretched to
            // fit; the icons keep their own size.
            img.Rescale(m_iWidth, m_iHeight, wxIMAGE_QUALITY_HIGH);
            overlay = new qwxBitmap(img);
        }
    }
    // For type 2 the files are graph_icon_2.png, graph_icon_2b.png and graph_icon_2c.png. One that
    // does not exist leaves its pointer null, and drawing skips it.
    qwxBitmap** slots[3] = {&icon, &iconUp, &iconDown};
    const char* suffix[3] = {"", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        const wxString p = base + wxString::Format("icon_%d%s.png", m_iType, suffix[i]);
        if (wxFileExists(p)) *slots[i] = new qwxBitmap(p, wxBITMAP_TYPE_ANY);
    }
    return true;
}

void qwxDropDown::OnApplyHSLOnBitmaps() {
    for (qwxBitmap* b : {icon, iconUp, iconDown, overlay})
        if (b && b->usable()) b->modulateHSL(m_fHue, m_fSaturation, m_fLightness, 1.0f);
}

// Draws the longest form of the text that fits textWidth. An editable control keeps the start
// ("Hal..."), others keep the end ("...all"), where paths tend to differ. Needs the column values
// that OnDoComposeBitmap computes first.
void qwxDropDown::PrintText(const wxString& text) {
    qwxBitmap* f = m_pBitmap.get();
    const size_t n = text.length();
    wxString candidate;
    // Runs from n down to 0 without the unsigned index wrapping. If nothing fits, the last
    // candidate, a bare "...", is drawn anyway.
    for (size_t i = n + 1; i-- > 0;) {
        if (i == n)
            candidate = text;
        else if (editable)
            candidate = text.Left(i) + "...";
        else
            candidate = "..." + text.Right(i);
        int tw = 0, th = 0;
        f->GetTextExtent(candidate, &tw, &th);
        if (tw <= textWidth) break;
    }
    f->DrawText(candidate, textX, m_iHeight / 2 - textHeight / 2, 1.0f);
}

bool qwxDropDown::OnDoComposeBitmap() {
    qwxBitmap* f = m_pBitmap.get();
    const int w = m_iWidth, h = m_iHeight;
    // Taken before anything is drawn, so that it holds the bare background for the fade at the
    // end.
    qwxBitmap* disabledCopy = m_fOpacity != 1.0f ? qwxBitmap::newCopy(f) : nullptr;
    const bool selected = selectedIndex >= 0 && size_t(selectedIndex) < entries.size();
    const wxColour fg = GetForegroundColour(), bg = GetBackgroundColour();
    f->textColour = selected || !unselectedText.empty() ? fg : qwxBitmap::getBlendedColor(fg, bg, 0.5f);
    f->fontSize = 12;
    f->fontBold = false;
    // A height of 0 means the columns are not laid out yet. The font must be set before this
    // measurement. For an editable control 200 wide and 20 high the text starts at 28 and may take
    // 132 pixels, ending at 160, 8 short of the list button.
    if (textHeight == 0) {
        int tw = 0;
        f->GetTextExtent("O", &tw, &textHeight);
        extraColumnWidth = editable ? h : 0;
        textWidth = w - extraColumnWidth - 48;
        textX = extraColumnWidth + 8;
    }
    f->set(bg, 0, 0, w, h, 0.75f);
    PrintText(selected ? entries[selectedIndex].text : !unselectedText.empty() ? unselectedText : wxString("-"));
    if (extraColumnWidth > 0) {
        const wxString t = selected ? wxString::Format("%d", entries[selectedIndex].extra) : wxString("-");
        f->fontSize = 14;
        f->fontBold = true;
        int tw = 0, th = 0;
        f->GetTextExtent(t, &tw, &th);
        f->DrawText(t, extraColumnWidth / 2 - tw / 2, h / 2 - th / 2, 1.0f);
        f->fontSize = 12;
        f->fontBold = false;
    }
    auto centred = [f](qwxBitmap* b, int cx, int cy) {
        if (b && b->usable()) f->normal(b, cx - b->width / 2, cy - b->height / 2, 1.0f);
    };
    if (!entries.empty()) {
        centred(icon, w - 24, h / 2);
        // An arrow icon is drawn only if a neighbour exists on that side of the selected entry.
        if (selectedIndex > 0) centred(iconUp, w - 8, h / 4);
        if (selected && selectedIndex < int(entries.size()) - 1) centred(iconDown, w - 8, 3 * h / 4);
    }
    if (overlay && overlay->usable()) f->normal(overlay, 0, 0, 1.0f);
    wxRect strip(0, 0, w - 32, h + 1);
    f->DrawEtchedRectangle(strip, -96);
    wxRect list(w - 32, 0, 16, h + 1);
    // The sign of the depth flips while the button's flag is set, which is what makes it look
    // pressed.
    f->DrawEtchedRectangle(list, pressedList ? 96 : -96);
    wxRect up(w - 16, 0, 16, h / 2 + 1);
    f->DrawEtchedRectangle(up, pressedUp ? 96 : -96);
    wxRect down(w - 16, h / 2, 16, h / 2 + 1);
    f->DrawEtchedRectangle(down, pressedDown ? 96 : -96);
    if (disabledCopy) {
        // Lays the saved background over the result: at opacity 0.4 it is blended in with 0.6,
        // fading the control.
        f->normal(disabledCopy, 0, 0, 1.0f - m_fOpacity);
        delete disabledCopy;
    }
    return true;
}

/*
 * Builds the circuit board dialog of a module and opens the page of the part that is clicked.
 * Create makes the window and lets the module publish its editable parts into tweakList through
 * the addTweak overloads. The first paint loads the board, places the parts that have no position
 * yet and draws them into one cached bitmap; later paints reuse it and add just the hover frame
 * and caption. tweakBoardWindow receives the mouse events and forwards them to the dialog object,
 * where a hit test leads to openItem. That runs the page modally and, for some types, rebuilds the
 * module afterwards.
 */
#include "qwxModeling/tweakModuleDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/xrc/xmlres.h>

#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxModeling/cabinetPages.h"
#include "qwxModeling/tweakCircuitPages.h"
#include "qwxModeling/tweakMeasurePages.h"
#include "qwxModeling/tweakPages.h"
#include "qwxModeling/tweakTubePages.h"

// ---------------------------------------------------------------- modal runs and the engine's opener

static int plainModalRun(wxDialog* dialog) { return dialog->ShowModal(); }

// The board and its pages all enter their modal loop through this pointer, so replacing it
// redirects every one of them. Passing null to tweakSetModalRunner brings the plain ShowModal
// back, and the pointer is therefore never null.
static tweakModalRunner g_modalRunner = plainModalRun;
// Stays null until a resolver is set, and until then tweakOpenBoard logs a warning and returns
// false.
static tweakPanelResolver g_panelResolver = nullptr;

void tweakSetModalRunner(tweakModalRunner runner) { g_modalRunner = runner ? runner : plainModalRun; }
int tweakRunModal(wxDialog* dialog) { return g_modalRunner(dialog); }
void tweakSetPanelResolver(tweakPanelResolver resolver) { g_panelResolver = resolver; }

bool tweakOpenBoard(qwxModulePanel* panel) {
    wxWindow* window = nullptr;
    Vw_miscCoreAccess* core = nullptr;
    // The order matters: the panel and the resolver are checked before the call, and both results
    // after it, so a resolver that reports success but leaves one of them null is still refused.
    if (!panel || !g_panelResolver || !g_panelResolver(panel, &window, &core) || !window || !core) {
        TKLLOG(TKL_LOG_WARNING, "Module Tweak GUI: the panel has no module");
        return false;
    }
    tweakModuleDialog board(window, core, 10010, _("Module Tweak GUI"));
    board.ShowModal();
    return true;
}

// Tells openItem which types need unprepare() and prepare() after their page closes. openItem does
// not check whether anything was edited, so a type listed here costs a rebuild even when the user
// only looked.
bool tweakRebuildsAfterPage(int type) {
    switch (type) {
        case TWEAK_TYPE_TONESTACK:
        case TWEAK_TYPE_TUBE:
        case TWEAK_TYPE_NFB:
        case TWEAK_TYPE_CABINET_BOX:
        case TWEAK_TYPE_POWER_SUPPLY:
        case TWEAK_TYPE_SIGNALIO:
        case TWEAK_TYPE_TRANSFORMER:
        case TWEAK_TYPE_SPEAKERS:
        case TWEAK_TYPE_MIKING:
            return true;
        default:  // filters and levels retune live; measuring and picture items edit nothing
            return false;
    }
}

// ---------------------------------------------------------------- the window

wxIMPLEMENT_DYNAMIC_CLASS(tweakBoardWindow, wxDialog);

// A separate id instead of wxID_CANCEL sends the button to OnCancelClick, and from there through
// close(), which also stops the timer.
enum { ID_BOARD_DONE = 5101 };

// The timer id must equal the one given to the wxTimer in Create, and ID_BOARD_DONE the one given
// to the button in CreateControls, or their events reach no handler.
wxBEGIN_EVENT_TABLE(tweakBoardWindow, wxDialog)
    EVT_CLOSE(tweakBoardWindow::OnCloseWindow)
    EVT_BUTTON(ID_BOARD_DONE, tweakBoardWindow::OnCancelClick)
    EVT_PAINT(tweakBoardWindow::OnPaint)
    EVT_ERASE_BACKGROUND(tweakBoardWindow::OnEraseBackground)
    EVT_MOTION(tweakBoardWindow::OnMotion)
    EVT_LEAVE_WINDOW(tweakBoardWindow::OnLeaveWindow)
    EVT_LEFT_DOWN(tweakBoardWindow::OnLeftDown)
    EVT_TIMER(XRCID("IDS_TIMER_DISTFACTORS"), tweakBoardWindow::OnTimerDistFactors)
wxEND_EVENT_TABLE()

void tweakBoardWindow::OnCloseWindow(wxCloseEvent& event) {
    // In a modal run the event is consumed and close() ends the loop; the window itself is
    // destroyed later by the destructor of the dialog object. Otherwise the event is passed on to
    // wxDialog.
    if (board && IsModal()) board->close();
    else event.Skip();
}
void tweakBoardWindow::OnCancelClick(wxCommandEvent&) {
    if (board) board->close();
}
void tweakBoardWindow::OnPaint(wxPaintEvent&) {
    // The paint DC is created even without a board, because on some platforms a paint event
    // handled without one is sent again and again.
    wxPaintDC dc(this);
    if (board) board->drawBoard(dc);
}
void tweakBoardWindow::OnEraseBackground(wxEraseEvent& event) { event.Skip(); }
void tweakBoardWindow::OnMotion(wxMouseEvent& event) {
    if (board) board->trackHover(event.GetX(), event.GetY());
}
void tweakBoardWindow::OnLeaveWindow(wxMouseEvent&) {
    if (!board) return;
    // An index of -1 means that no part is under the mouse, so the repaint leaves out the frame
    // and caption.
    board->hoverIndex = -1;
    Refresh(false);
}
void tweakBoardWindow::OnLeftDown(wxMouseEvent& event) {
    if (!board) return;
    // The hit test is repeated at the click position because hoverIndex can be out of date, for
    // example when no motion event came before the click.
    board->trackHover(event.GetX(), event.GetY());
    if (board->hoverIndex >= 0) board->openItem(board->hoverIndex);
}
// The board shows no live meters; nothing starts the timer.
void tweakBoardWindow::OnTimerDistFactors(wxTimerEvent&) {
    if (board && board->meterTimer) board->meterTimer->Stop();
}

// ---------------------------------------------------------------- the board

tweakModuleDialog::tweakModuleDialog() {}

tweakModuleDialog::tweakModuleDialog(wxWindow* parent, Vw_miscCoreAccess* core, wxWindowID id,
                                     const wxString& caption, const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, core, id, caption, pos, size, style);
}

tweakModuleDialog::~tweakModuleDialog() {
    // The timer has the window as its event owner, so it is stopped and deleted before the window
    // goes.
    if (meterTimer) meterTimer->Stop();
    delete meterTimer;
    if (win) {
        // Destroy() may delay the real deletion, and events can still arrive until then. Clearing
        // the back pointer turns the window's handlers into no-ops on this side.
        win->board = nullptr;
        win->Destroy();
    }
    delete boardBitmap;
    // Each list entry owns its picture. Copies of a TWEAK_PARAM share the pointer, so it is freed
    // only here and where setXandY swaps in a scaled one. The record and DSP pointers belong to
    // others and are left alone.
    for (TWEAK_PARAM& item : tweakList) delete item.picture;
    delete fontBunch;
}

bool tweakModuleDialog::Create(wxWindow* parent, Vw_miscCoreAccess* core, wxWindowID id, const wxString& caption,
                               const wxPoint& pos, const wxSize& size, long style) {
    // An object makes its window only once; a second call is refused and leaves the first window
    // untouched.
    if (win) return false;
    module = core;
    boardBitmap = nullptr;
    hoverIndex = -1;
    win = new tweakBoardWindow(this);
    // Command events from the board's controls stop at this window instead of travelling on to the
    // parent.
    win->SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!win->Create(parent, id, caption, pos, size, style, "dialog")) return false;
    meterTimer = new wxTimer(win, XRCID("IDS_TIMER_DISTFACTORS"));
    fontBunch = new qwxFontBunch(wxEmptyString);
    // Needs win and module to be set, since it attaches the sizer to the window and asks the
    // module for its parts.
    CreateControls();
    // Fits the window to the sizer that CreateControls installed. Centring comes after it because
    // it depends on the final size.
    win->GetSizer()->SetSizeHints(win);
    win->Centre(wxBOTH);
    return true;
}

int tweakModuleDialog::ShowModal() { return win ? tweakRunModal(win) : -1; }

void tweakModuleDialog::close() {
    if (meterTimer) meterTimer->Stop();
    // EndModal is valid only inside a modal loop, hence the check.
    if (win && win->IsModal()) win->EndModal(0);
}

void tweakModuleDialog::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    win->SetSizer(top);
    boardCell = new wxBoxSizer(wxHORIZONTAL);
    top->Add(boardCell, 0, wxALIGN_CENTER_HORIZONTAL);
    // An empty spacer keeps the area free into which drawBoard paints. Its border of 5 is the
    // offset that boardOrigin adds, and its size is that of the plain fallback board, so these
    // numbers have to change together.
    boardCell->Add(750, 402, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxButton* done = new wxButton(win, ID_BOARD_DONE, _("Done"));
    done->SetDefault();
    buttons->Add(done, 0, wxALL, 5);

    // Columns run from left to right: the input picture takes column 0, the module's parts start
    // at 1 and the output picture takes the column after the last one used. If the module leaves
    // currentColumn alone, the output ends up in column 2.
    currentColumn = 0;
    topRowX = tweakboard::kTopRowLeft;
    addTweakFrequencyAnalysis();
    addTweakTHDanalysis();
    addTweakOscilloscope();
    addTweakTransient();
    addTweakIR();
    // A position of -1, -1 leaves the placing to setXandY.
    addTweak("tweak_input.png", nullptr, -1, -1);
    const size_t before = tweakList.size();
    currentColumn += 1;
    if (module) module->setupTweakableList(this);
    // An unchanged list size means that there is no module or that it published nothing, and the
    // placeholder then fills the column. A part in the top row counts as published too, because it
    // goes into the same list.
    if (tweakList.size() == before) addTweak("tweak_none.png", "No editable components...", -1, -1);
    currentColumn += 1;
    addTweak("tweak_output.png", nullptr, -1, -1);
}

// ---------------------------------------------------------------- publishing

qwxBitmap* tweakModuleDialog::loadPicture(const wxString& file) {
    const wxString path = wxString::Format("%s/skins/%s", g_resourceDirectory, file);
    // A null result is a normal case: pictureSize then gives a substitute size and composeBoard
    // draws a plain rectangle.
    if (!wxFileName::FileExists(path)) return nullptr;
    qwxBitmap* b = new qwxBitmap(path, wxBITMAP_TYPE_ANY);
    // A file that exists but does not load as a usable bitmap is treated like a missing one.
    if (b->usable()) return b;
    delete b;
    return nullptr;
}

// Layout, hit test and painting all take their sizes from here, so they agree for parts without a
// picture as well.
wxSize tweakModuleDialog::pictureSize(const TWEAK_PARAM& item) const {
    if (item.picture) return wxSize(item.picture->width, item.picture->height);
    return wxSize(tweakMissingPictureWidth, tweakMissingPictureHeight);
}

// The returned reference points into tweakList and may become invalid at the next push_back, so
// callers fill in the remaining fields at once and do not keep it.
TWEAK_PARAM& tweakModuleDialog::add(int type, void* record, const char* label, const wxString& file) {
    TWEAK_PARAM item;
    item.type = type;
    item.record = record;
    // Only the pointer is stored, so the text must live as long as the board, as a string literal
    // does.
    item.label = label;
    item.column = currentColumn;
    item.file = file;
    item.picture = loadPicture(file);
    tweakList.push_back(item);
    return tweakList.back();
}

void tweakModuleDialog::addTopRow(int type, void* record, const char* label, const char* file, bool keepColumn) {
    TWEAK_PARAM& item = add(type, record, label, file);
    // Setting x and y below already keeps the item out of setXandY's columns, whatever its column
    // number says.
    if (!keepColumn) item.column = -1;
    const int w = pictureSize(item).GetWidth();
    // Positions are picture centres while topRowX is a left edge. With topRowX at 100 and a
    // picture 60 wide, the centre is 130 and the next picture starts at 160 plus the gap.
    item.x = topRowX + w / 2;
    item.y = tweakboard::kTopRowMiddle;
    topRowX += w + tweakboard::kTopRowGap;
}

void tweakModuleDialog::addTweakFrequencyAnalysis() {
    addTopRow(TWEAK_TYPE_FREQUENCY_ANALYSIS, nullptr, nullptr, "tweak_frequency_response.png", false);
}
void tweakModuleDialog::addTweakTHDanalysis() {
    addTopRow(TWEAK_TYPE_THD_ANALYSIS, nullptr, nullptr, "tweak_thd_analysis.png", false);
}
void tweakModuleDialog::addTweakOscilloscope() {
    addTopRow(TWEAK_TYPE_OSCILLOSCOPE, nullptr, nullptr, "tweak_oscilloscope.png", false);
}
void tweakModuleDialog::addTweakTransient() {
    addTopRow(TWEAK_TYPE_TRANSIENT, nullptr, nullptr, "tweak_transient.png", false);
}
void tweakModuleDialog::addTweakIR() { addTopRow(TWEAK_TYPE_IR, nullptr, nullptr, "tweak_ir.png", false); }

void tweakModuleDialog::addTweak(const wxString& file, const char* label, int x, int y) {
    // Items of this type can show a caption under the mouse, but a click on them opens nothing.
    TWEAK_PARAM& item = add(TWEAK_TYPE_PICTURE, nullptr, label, file);
    item.x = x;
    item.y = y;
}

void tweakModuleDialog::addGenfilter(int type, GENFILTER_SET* set, void* filters, int filterCount, const char* label,
                                     int controllerMask) {
    // The filters are stored as an untyped pointer, and the type tag alone tells openItem whether
    // to cast it back to the float or the double filter. Tag and pointer must therefore always be
    // set as a pair.
    TWEAK_PARAM& item = add(type, set, label, "tweak_genfilter.png");
    item.dspObject = filters;
    item.count = filterCount;
    item.options = controllerMask;
}

void tweakModuleDialog::addTweak(GENFILTER_SET* set, qwxcGenfilter<float, 0>* filter, int filterCount,
                                 const char* label, int controllerMask) {
    addGenfilter(TWEAK_TYPE_GENFILTER, set, filter, filterCount, label, controllerMask);
}

void tweakModuleDialog::addTweak(GENFILTER_SET* set, qwxcGenfilter<double, 1>* filter, int filterCount,
                                 const char* label, int controllerMask) {
    addGenfilter(TWEAK_TYPE_GENFILTER_D, set, filter, filterCount, label, controllerMask);
}

void tweakModuleDialog::addTweak(TUBE_SET* set, const char* label, Vw_qwxcTube* tube, int, int options) {
    // A null set falls back to the triode picture, and captionOf accepts a null record as well.
    const bool pentode = set && set->mode != 0;
    TWEAK_PARAM& item = add(TWEAK_TYPE_TUBE, set, label, pentode ? "tweak_pentode.png" : "tweak_tube_v2.png");
    item.dspObject = tube;
    item.count = 1;
    item.options = options;
}

void tweakModuleDialog::addTweak(TONESTACK_SET* set, const char* label, int options, int x, int y) {
    TWEAK_PARAM& item = add(TWEAK_TYPE_TONESTACK, set, label, "tweak_tonestack.png");
    item.options = options;
    item.x = x;
    item.y = y;
}

void tweakModuleDialog::addTweak(RECTIFIER_SET* set, Vw_qwxcPowerSupply* supply) {
    addTopRow(TWEAK_TYPE_POWER_SUPPLY, set, "Power supply", "tweak_rectifier.png", false);
    // back() is the item that addTopRow has just appended, so nothing may be added in between.
    tweakList.back().dspObject = supply;
}

void tweakModuleDialog::addTweak(TRANSFORMER_SET* set) {
    addTopRow(TWEAK_TYPE_TRANSFORMER, set, "Output transformer", "tweak_transformer.png", false);
}

void tweakModuleDialog::addTweak(float32le* feedback) {
    addTopRow(TWEAK_TYPE_NFB, feedback, "Feedback loop (NFB)", "tweak_nfb.png", false);
}

void tweakModuleDialog::addLevel(int type, float32le* level, void* gain, void* inverse, int count, const char* label) {
    // The item keeps three pointers: the stored level as record, the gain as dspObject and its
    // inverse as record2. The last two are untyped, so the type passed in must say whether they
    // are float or double.
    TWEAK_PARAM& item = add(type, level, label, "tweak_db.png");
    item.dspObject = gain;
    item.record2 = inverse;
    item.count = count;
}

void tweakModuleDialog::addTweak(float32le* level, float* gain, float* inverse, int count, const char* label) {
    addLevel(TWEAK_TYPE_DB, level, gain, inverse, count, label);
}

void tweakModuleDialog::addTweak(float32le* level, double* gain, double* inverse, int count, const char* label) {
    addLevel(TWEAK_TYPE_DB_D, level, gain, inverse, count, label);
}

void tweakModuleDialog::addTweak(SIGNALIO_SET* set, Vw_qwxcSignalIO* io) {
    // The item still gets a place in the top row; the last argument only keeps its column number
    // from becoming -1.
    addTopRow(TWEAK_TYPE_SIGNALIO, set, "Signal input / output", "tweak_signalio.png", true);
    tweakList.back().dspObject = io;
}

// ---------------------------------------------------------------- layout and hit test

// A box-filtered copy of a part's picture at `scale`, its transparent corners kept.
qwxBitmap* tweakModuleDialog::scaledPicture(const qwxBitmap* source, float scale) {
    if (!source || !source->usable()) return nullptr;
    const int sw = source->pw(), sh = source->ph();
    // Adding 0.5 rounds to the nearest pixel, so a width of 101 at scale 0.5 becomes 51. The lower
    // limit of 1 keeps very small pictures from vanishing.
    const int dw = std::max(1, int(float(sw) * scale + 0.5f)), dh = std::max(1, int(float(sh) * scale + 0.5f));
    qwxBitmap* out = new qwxBitmap(dw, dh);
    // The loops below write dw by dh physical pixels, so a bitmap whose pixel size differs from
    // the request is given up.
    if (!out->usable() || out->pw() != dw || out->ph() != dh) {
        delete out;
        return nullptr;
    }
    for (int y = 0; y < dh; ++y) {
        // Integer division gives each target row its own span of source rows, and neighbouring
        // spans meet without a gap. With 100 source rows and 40 target rows, row 0 covers 0 to 1
        // and row 1 covers 2 to 4. The maximum guarantees at least one row, so the divisor n is
        // never 0.
        const int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            const int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
            double sum[4] = {0, 0, 0, 0};
            for (int j = y0; j < y1; ++j)
                for (int i = x0; i < x1; ++i) {
                    const unsigned char* p = source->px(i, j);
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            const double n = double((y1 - y0) * (x1 - x0));
            unsigned char* d = out->px(x, y);
            // Each of the four channels is averaged by itself, and adding 0.5 rounds the mean:
            // 127.6 is stored as 128.
            for (int c = 0; c < 4; ++c) d[c] = static_cast<unsigned char>(sum[c] / n + 0.5);
        }
    }
    return out;
}

void tweakModuleDialog::setXandY(int boardWidth, int boardHeight) {
    // The layout runs once. Another run could not move the parts anyway, since those already
    // placed no longer pass takesPart.
    if (laidOut) return;
    laidOut = true;
    // Picks the parts that still wait for a position. Parts in the top row and those given
    // explicit coordinates drop out.
    auto takesPart = [](const TWEAK_PARAM& i) { return i.x == -1 && i.y == -1 && i.column >= 0; };
    int lastColumn = 0;
    for (const TWEAK_PARAM& i : tweakList)
        if (takesPart(i)) lastColumn = std::max(lastColumn, i.column);
    // A column number that no part uses keeps width 0 and count 0 but still has an entry, so the
    // vectors can be indexed by column directly.
    std::vector<int> width(size_t(lastColumn) + 1, 0), count(size_t(lastColumn) + 1, 0);
    for (const TWEAK_PARAM& i : tweakList)
        if (takesPart(i)) {
            width[size_t(i.column)] = std::max(width[size_t(i.column)], pictureSize(i).GetWidth());
            ++count[size_t(i.column)];
        }
    // One scale applies to all columns, so the parts keep their sizes relative to each other.
    const float scale = tweakboard::pictureScale(width, boardWidth);
    if (scale < 1.0f) {
        for (TWEAK_PARAM& i : tweakList)
            if (takesPart(i) && i.picture) {
                qwxBitmap* smaller = scaledPicture(i.picture, scale);
                // If the copy fails, the part keeps its full-size picture, which is why the old
                // one is deleted only after the new one exists.
                if (!smaller) continue;
                delete i.picture;
                i.picture = smaller;
            }
        // The widths are measured again instead of multiplied by the scale, because of rounding,
        // failed copies and parts without a picture, which do not shrink.
        std::fill(width.begin(), width.end(), 0);
        for (const TWEAK_PARAM& i : tweakList)
            if (takesPart(i)) width[size_t(i.column)] = std::max(width[size_t(i.column)], pictureSize(i).GetWidth());
    }
    const std::vector<int> middles = tweakboard::columnMiddles(width, boardWidth);
    for (int c = 0; c <= lastColumn; ++c) {
        int h = 0;
        for (TWEAK_PARAM& i : tweakList) {
            if (!takesPart(i) || i.column != c) continue;
            i.x = middles[size_t(c)];
            // h counts the parts of this column in the order they were published, so a column of
            // three passes rows 0, 1 and 2.
            i.y = tweakboard::rowMiddle(boardHeight, count[size_t(c)], h++, scale);
        }
    }
}

wxPoint tweakModuleDialog::boardOrigin() const {
    // The board cell's position, plus its border.
    wxPoint p(0, 0);
    if (boardCell) p = boardCell->GetPosition();
    return p + wxPoint(5, 5);
}

wxRect tweakModuleDialog::tweakRect(const TWEAK_PARAM& item) const {
    const wxSize s = pictureSize(item);
    const wxPoint o = boardOrigin();
    // Turns the centre on the board into a rectangle in window coordinates. A part of 41 by 30 at
    // 100, 60 with the origin at 5, 5 starts at 85, 50. composeBoard halves the sizes with the
    // same integer division, so the hover frame lies exactly on the picture.
    return wxRect(item.x - s.GetWidth() / 2 + o.x, item.y - s.GetHeight() / 2 + o.y, s.GetWidth(), s.GetHeight());
}

int tweakModuleDialog::mouseInsideWhichTweakRect(int x, int y) const {
    for (size_t i = 0; i < tweakList.size(); ++i)
        if (tweakRect(tweakList[i]).Contains(x, y)) return int(i);
    return -1;
}

const char* tweakModuleDialog::tubeName(int tubeType) {
    // The position in this table is the tube type number held in TUBE_SET, so entries must not be
    // reordered and new ones belong at the end.
    static const char* names[] = {"6DJ8 Triode",
                                  "12AX7 / ECC83 Triode (Syl)",
                                  "12AU7 Triode",
                                  "6550 Pentode",
                                  "7025 Triode",
                                  "12AT7 Triode",
                                  "12AU7A Triode",
                                  "KT88 Pentode",
                                  "EL84 Pentode",
                                  "6L6GB Pentode",
                                  "6L6GC / 5881 Pentode",
                                  "6J5 / 6C5 Triode",
                                  "KT66 Triode mode",
                                  "KT66 Pentode mode",
                                  "6V6GT Pentode",
                                  "EL34 Pentode",
                                  "12AX7 / ECC83 Triode (Sov)",
                                  "12AX7 / ECC83 Triode (Custom)"};
    // An unknown type gives an empty name, and the caption then shows just the label and a colon.
    if (tubeType < 0 || tubeType >= int(sizeof(names) / sizeof(names[0]))) return "";
    return names[tubeType];
}

wxString tweakModuleDialog::captionOf(const TWEAK_PARAM& item) const {
    const wxString label = item.label ? wxString(item.label) : wxString();
    switch (item.type) {
        // The measuring items are published without a label, so their captions come from here. For
        // the feedback loop the fixed text replaces the label it was given.
        case TWEAK_TYPE_FREQUENCY_ANALYSIS: return "Frequency analysis";
        case TWEAK_TYPE_THD_ANALYSIS: return "Harmonic Distortion analysis";
        case TWEAK_TYPE_OSCILLOSCOPE: return "Oscilloscope analysis";
        case TWEAK_TYPE_TRANSIENT: return "Transient analysis";
        case TWEAK_TYPE_NFB: return "Negative feedback loop (NFB)";
        case TWEAK_TYPE_IR: return "Save as Impulse Response (IR)";
        case TWEAK_TYPE_TUBE: {
            wxString s = label + ": ";
            if (const TUBE_SET* t = static_cast<const TUBE_SET*>(item.record)) {
                // getNative() yields the stored number in the byte order of the machine.
                s += tubeName(t->tubeType.getNative());
                if (t->disabled) s += " (Disabled)";
            }
            return s;
        }
        default: return label;
    }
}

// ---------------------------------------------------------------- painting

bool tweakModuleDialog::composeBoard() {
    // The board is composed once and then reused, so a part added or changed after the first paint
    // does not show up in it.
    if (boardBitmap) return true;
    qwxBitmap* board = new qwxBitmap(g_resourceDirectory + "/skins/circuitboard.jpg", wxBITMAP_TYPE_ANY);
    if (!board->usable()) {
        // Without the skin's board, a plain green one of the cell's size.
        delete board;
        board = new qwxBitmap(750, 402);
        board->set(wxColour(19, 64, 42), true);
    }
    boardBitmap = board;
    // Has to run before the parts are drawn, because it assigns the missing positions and may
    // replace pictures with smaller ones. It uses the size of the bitmap that was actually loaded.
    setXandY(board->width, board->height);
    for (TWEAK_PARAM& i : tweakList) {
        const wxSize s = pictureSize(i);
        const int left = i.x - s.GetWidth() / 2, top = i.y - s.GetHeight() / 2;
        if (i.picture) {
            boardBitmap->normal(i.picture, left, top, 1.0f);
        } else {
            wxRect r(left, top, s.GetWidth(), s.GetHeight());
            boardBitmap->drawRectangle(r, wxColour(200, 160, 64));
        }
    }
    return boardBitmap->usable();
}

void tweakModuleDialog::drawBoard(wxDC& dc) {
    if (!composeBoard()) return;
    const wxPoint o = boardOrigin();
    dc.DrawBitmap(boardBitmap->toolkitBitmap(), o.x, o.y, false);
    // Without a valid hover index the bitmap is all there is to draw.
    if (hoverIndex < 0 || hoverIndex >= int(tweakList.size())) return;
    const TWEAK_PARAM& item = tweakList[size_t(hoverIndex)];
    const wxRect r = tweakRect(item);
    // Plain pictures get no frame because they cannot be opened, but they still show their caption
    // if they have one.
    if (item.type != TWEAK_TYPE_PICTURE) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(wxColour(127, 100, 90), 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(r);
    }
    const wxString caption = captionOf(item);
    if (caption.empty()) return;
    // Without a font from the bunch the DC keeps its current one. The font is chosen before the
    // text is measured, since the box size follows from that.
    if (wxFont* font = fontBunch ? fontBunch->getFont(12, false) : nullptr) dc.SetFont(*font);
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(caption, &tw, &th);
    const int X = item.x + o.x, Y = item.y + o.y, ph = r.GetHeight();
    // Keep the caption box on the board near its edges.
    int left = X - 5 - tw / 2;
    // With the origin at 5, a board 750 wide and text 100 wide, the box can start at 645 at most.
    // A part centred at 740 would put it at 685, so it moves to 645. The outer maximum lets the
    // left edge win when a caption is wider than the board.
    left = std::max(o.x, std::min(left, o.x + (boardBitmap ? boardBitmap->width : 750) - tw - 10));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(left, Y + ph / 2 + 6, tw + 10, th + 10);
    dc.DrawText(caption, left + 5, Y + ph / 2 + 11);
}

// ---------------------------------------------------------------- mouse

void tweakModuleDialog::trackHover(int x, int y) {
    const int i = mouseInsideWhichTweakRect(x, y);
    // Motion events come in quick succession, so the window is repainted only when the mouse
    // reaches another part or leaves one.
    if (i == hoverIndex) return;
    hoverIndex = i;
    if (win) win->Refresh(false);
}

// Runs one page of the board: created over the board, bound, shown modally and
// gone when the click handler returns.
template <typename Page, typename Bind>
static void runPage(tweakModuleDialog* board, const wxString& title, long style, Bind bind) {
    Page page(board->window(), -1, title, wxDefaultPosition, wxSize(400, 300), style);
    // The page receives its module before bind hands it the data to edit.
    page.setLiveModule(board->module);
    bind(page);
    tweakRunModal(&page);
}

void tweakModuleDialog::openItem(int index) {
    // Callers may pass any index; one outside the list is ignored.
    if (index < 0 || index >= int(tweakList.size())) return;
    // A copy: the list does not change while a page is open, but the item is read after it.
    const TWEAK_PARAM item = tweakList[size_t(index)];
    const wxString title = item.label ? wxString::FromAscii(item.label) : wxString();
    const long R = tweakPageStyle;
    bool opened = true;
    switch (item.type) {
        // Each case casts the untyped pointers back to the types that the matching addTweak
        // overload stored, so a change on one side needs the same change on the other.
        case TWEAK_TYPE_GENFILTER:
            runPage<TweakModuleGenfilter>(this, title, R, [&](TweakModuleGenfilter& p) {
                p.setStruct(static_cast<GENFILTER_SET*>(item.record),
                            static_cast<qwxcGenfilter<float, 0>*>(item.dspObject), item.count, item.options);
            });
            break;
        case TWEAK_TYPE_GENFILTER_D:
            runPage<TweakModuleGenfilter>(this, title, R, [&](TweakModuleGenfilter& p) {
                p.setStruct(static_cast<GENFILTER_SET*>(item.record),
                            static_cast<qwxcGenfilter<double, 1>*>(item.dspObject), item.count, item.options);
            });
            break;
        case TWEAK_TYPE_NFB:
            runPage<TweakModuleNFB>(this, title, R, [&](TweakModuleNFB& p) {
                p.setStruct(static_cast<float32le*>(item.record), module);
            });
            break;
        case TWEAK_TYPE_DB:
            runPage<TweakModuleDB>(this, title, R, [&](TweakModuleDB& p) {
                p.setStruct(static_cast<float32le*>(item.record), static_cast<float*>(item.dspObject),
                            static_cast<float*>(item.record2), item.count);
            });
            break;
        // Same page as for TWEAK_TYPE_DB, but the pointers select the double version of setStruct.
        case TWEAK_TYPE_DB_D:
            runPage<TweakModuleDB>(this, title, R, [&](TweakModuleDB& p) {
                p.setStruct(static_cast<float32le*>(item.record), static_cast<double*>(item.dspObject),
                            static_cast<double*>(item.record2), item.count);
            });
            break;
        case TWEAK_TYPE_SIGNALIO:
            runPage<TweakModuleSignalIO>(this, "Input & Output shaping", R, [&](TweakModuleSignalIO& p) {
                p.setStruct(static_cast<SIGNALIO_SET*>(item.record), static_cast<Vw_qwxcSignalIO*>(item.dspObject));
            });
            break;
        case TWEAK_TYPE_TUBE:
            runPage<TweakModuleTubeV2>(this, title, tweakFixedPageStyle, [&](TweakModuleTubeV2& p) {
                p.setStruct(static_cast<TUBE_SET*>(item.record), module, static_cast<Vw_qwxcTube*>(item.dspObject),
                            item.count, item.options);
            });
            break;
        case TWEAK_TYPE_TONESTACK:
            runPage<TweakModuleTonestack>(this, title, R, [&](TweakModuleTonestack& p) {
                p.setStruct(static_cast<TONESTACK_SET*>(item.record));
            });
            break;
        case TWEAK_TYPE_POWER_SUPPLY:
            runPage<TweakModulePowerSupply>(this, "Power supply", R, [&](TweakModulePowerSupply& p) {
                p.setStruct(static_cast<RECTIFIER_SET*>(item.record));
            });
            break;
        case TWEAK_TYPE_TRANSFORMER:
            runPage<TweakModuleTransformer>(this, "Audio transformer", R, [&](TweakModuleTransformer& p) {
                p.setStruct(static_cast<TRANSFORMER_SET*>(item.record));
            });
            break;
        case TWEAK_TYPE_CABINET_BOX:
            runPage<TweakModuleCabinetBox>(this, "Cabinet size", R, [&](TweakModuleCabinetBox& p) {
                p.setStruct(static_cast<CABINETBOX_SET*>(item.record));
            });
            break;
        case TWEAK_TYPE_SPEAKERS:
            runPage<TweakModuleSpeakers>(this, "Speakers", R, [&](TweakModuleSpeakers& p) {
                // This type uses both records: the cabinet box in record and the speaker model in
                // record2.
                p.setStruct(static_cast<CABINETBOX_SET*>(item.record), static_cast<SPEAKER_MODEL_SET*>(item.record2));
            });
            // Repaints the window after the page has closed; the cached board bitmap is kept as it
            // is.
            if (win) win->Refresh(false);
            break;
        case TWEAK_TYPE_MIKING:
            runPage<TweakModuleMiking>(this, "Microphone", R, [&](TweakModuleMiking& p) {
                p.setStruct(static_cast<MIKING_SET*>(item.record));
            });
            if (win) win->Refresh(false);
            break;
        case TWEAK_TYPE_PICTURE:
            // Returns at once, since a picture has no page and nothing needs a rebuild.
            return;
        case TWEAK_TYPE_FREQUENCY_ANALYSIS:
        case TWEAK_TYPE_THD_ANALYSIS:
        case TWEAK_TYPE_OSCILLOSCOPE:
        case TWEAK_TYPE_TRANSIENT:
        case TWEAK_TYPE_IR:
            // Control comes back when the measuring page has closed. tweakRebuildsAfterPage is
            // false for these five types, so the module is not rebuilt.
            tweakOpenMeasuringPage(item.type, window(), module);
            break;
        default:
            // Pages of other component kinds and the measuring tools come with their own parts.
            TKLLOG(TKL_LOG_STATUS, "No page for tweak item type %d", item.type);
            opened = false;
            break;
    }
    // The rebuild waits until the page is closed, so several edits in one page cost a single
    // unprepare() and prepare(). Types without a page never get here with opened still set.
    if (opened && tweakRebuildsAfterPage(item.type) && module) {
        module->unprepare();
        module->prepare();
    }
}


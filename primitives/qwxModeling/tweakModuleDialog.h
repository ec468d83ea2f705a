// The circuit-board dialog "Module Tweak GUI": one module's internal components as
// pictures on a board. The module core publishes them from its setupTweakableList,
// one addTweak call per component; a click opens the component's page, which edits
// the setup record in place, and the board rebuilds the module after the pages
// whose records only take effect in a preparation.
//
// The publishing half loads pictures without a display (module core tests build a
// dialog object without creating its window).
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "circuits/Vw_qwxcPowerSupply.h"
#include "circuits/Vw_qwxcTube.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "qwxStorage/qwxRecordFields.h"
#include "qwxModeling/tweakBoardLayout.h"

class qwxBitmap;
class qwxFontBunch;
class qwxModulePanel;
class Vw_miscCoreAccess;

enum {
    TWEAK_TYPE_GENFILTER = 1,
    TWEAK_TYPE_FREQUENCY_ANALYSIS = 3,
    TWEAK_TYPE_THD_ANALYSIS = 7,
    TWEAK_TYPE_OSCILLOSCOPE = 9,
    TWEAK_TYPE_CABINET_BOX = 10,
    TWEAK_TYPE_PICTURE = 11,
    TWEAK_TYPE_SPEAKERS = 12,
    TWEAK_TYPE_MIKING = 13,
    TWEAK_TYPE_POWER_SUPPLY = 14,
    TWEAK_TYPE_TUBE = 15,
    TWEAK_TYPE_TONESTACK = 16,
    TWEAK_TYPE_IR = 17,
    TWEAK_TYPE_TRANSFORMER = 18,
    TWEAK_TYPE_NFB = 19,
    TWEAK_TYPE_DB = 20,
    TWEAK_TYPE_GENFILTER_D = 22,
    TWEAK_TYPE_DB_D = 23,
    TWEAK_TYPE_SIGNALIO = 24,
    TWEAK_TYPE_TRANSIENT = 25
};

// One item of the board, kept by value in the dialog's list. The dialog owns
// `picture` and deletes it when it goes. x, y -1: placed by the automatic layout.
struct TWEAK_PARAM {
    int type = 0;
    void* record = nullptr;
    void* record2 = nullptr;
    const char* label = nullptr;  // not copied: module cores pass literals
    int x = -1;
    int y = -1;
    int column = -1;
    qwxBitmap* picture = nullptr;  // none when the file does not exist
    int options = 0;
    void* dspObject = nullptr;
    int count = 0;
    wxString file;  // the picture's file name inside the skins folder
};

// Size used for layout, hit test and drawing of an item whose picture is missing.
enum { tweakMissingPictureWidth = 64, tweakMissingPictureHeight = 48 };

// Whether the board unprepares and prepares the module after the page of this
// item type closes.
bool tweakRebuildsAfterPage(int type);

// Runs a page or the board modally. The editor replaces it with its modal-window
// stack; by default it is the toolkit's own modal run.
typedef int (*tweakModalRunner)(wxDialog* dialog);
void tweakSetModalRunner(tweakModalRunner runner);
int tweakRunModal(wxDialog* dialog);

// What the engine needs of a module panel to open its board: the window to parent
// the board and the module it shows. The editor installs it.
typedef bool (*tweakPanelResolver)(qwxModulePanel* panel, wxWindow** window, Vw_miscCoreAccess** module);
void tweakSetPanelResolver(tweakPanelResolver resolver);
// Opens the board over a module panel modally; false when the panel cannot be
// resolved to a window and a module.
bool tweakOpenBoard(qwxModulePanel* panel);

class tweakModuleDialog;

// The board's toolkit window; everything it shows and does belongs to its board.
class tweakBoardWindow : public wxDialog {
public:
    tweakBoardWindow() {}
    explicit tweakBoardWindow(tweakModuleDialog* owner) : board(owner) {}
    tweakModuleDialog* board = nullptr;

private:
    void OnCloseWindow(wxCloseEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnTimerDistFactors(wxTimerEvent& event);

    wxDECLARE_DYNAMIC_CLASS(tweakBoardWindow);
    wxDECLARE_EVENT_TABLE();
};

// The board: the item list that module cores fill, and the window that shows it.
// The list is usable without the window (module cores are tested without a display);
// Create makes the window, ShowModal runs it.
class tweakModuleDialog {
public:
    tweakModuleDialog();
    tweakModuleDialog(wxWindow* parent, Vw_miscCoreAccess* module, wxWindowID id, const wxString& caption,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                      long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    virtual ~tweakModuleDialog();
    tweakModuleDialog(const tweakModuleDialog&) = delete;
    tweakModuleDialog& operator=(const tweakModuleDialog&) = delete;

    bool Create(wxWindow* parent, Vw_miscCoreAccess* module, wxWindowID id, const wxString& caption,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    void CreateControls();
    int ShowModal();
    // The board's window; none before Create.
    wxDialog* window() const { return win; }
    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
    wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

    // --- publishing ---
    void addTweakFrequencyAnalysis();
    void addTweakTHDanalysis();
    void addTweakOscilloscope();
    void addTweakTransient();
    void addTweakIR();
    void addTweak(const wxString& file, const char* label, int x, int y);
    void addTweak(GENFILTER_SET* set, qwxcGenfilter<float, 0>* filter, int filterCount, const char* label,
                  int controllerMask);
    void addTweak(GENFILTER_SET* set, qwxcGenfilter<double, 1>* filter, int filterCount, const char* label,
                  int controllerMask);
    void addTweak(TUBE_SET* set, const char* label, Vw_qwxcTube* tube, int unused, int options);
    void addTweak(TONESTACK_SET* set, const char* label, int options, int x, int y);
    void addTweak(RECTIFIER_SET* set, Vw_qwxcPowerSupply* supply);
    void addTweak(TRANSFORMER_SET* set);
    void addTweak(float32le* feedback);
    void addTweak(float32le* level, float* gain, float* inverse, int count, const char* label);
    void addTweak(float32le* level, double* gain, double* inverse, int count, const char* label);
    void addTweak(SIGNALIO_SET* set, Vw_qwxcSignalIO* io);

    std::vector<TWEAK_PARAM> tweakList;
    int currentColumn = 0;
    int topRowX = tweakboard::kTopRowLeft;

    // --- the board ---
    // Places the items that wait for the automatic layout on a board of that size.
    void setXandY(int boardWidth, int boardHeight);
    // Index of the first item whose picture rectangle (client coordinates) holds the point, or -1.
    int mouseInsideWhichTweakRect(int x, int y) const;
    // Picture rectangle of an item in client coordinates.
    wxRect tweakRect(const TWEAK_PARAM& item) const;
    // The text shown under an item while the mouse rests on it.
    wxString captionOf(const TWEAK_PARAM& item) const;
    // Composites the board picture when it is missing; false when it cannot be made.
    bool composeBoard();
    // Draws what a paint shows: the board, and the frame and caption of the hovered item.
    void drawBoard(wxDC& dc);
    // The pointer at a client position: hover tracking, with a repaint when the item changes.
    void trackHover(int x, int y);
    // The click on an item: opens its page and rebuilds the module where needed.
    void openItem(int index);
    // "Done" and the close box.
    void close();

    static const char* tubeName(int tubeType);

    Vw_miscCoreAccess* module = nullptr;
    qwxBitmap* boardBitmap = nullptr;
    int hoverIndex = -1;
    qwxFontBunch* fontBunch = nullptr;
    wxBoxSizer* boardCell = nullptr;
    wxTimer* meterTimer = nullptr;  // nothing starts it: the board shows no live meters

private:
    TWEAK_PARAM& add(int type, void* record, const char* label, const wxString& file);
    void addTopRow(int type, void* record, const char* label, const char* file, bool keepColumn);
    // The items of either precision: a filter section and a single level.
    void addGenfilter(int type, GENFILTER_SET* set, void* filters, int filterCount, const char* label,
                      int controllerMask);
    void addLevel(int type, float32le* level, void* gain, void* inverse, int count, const char* label);
    static qwxBitmap* loadPicture(const wxString& file);
    wxSize pictureSize(const TWEAK_PARAM& item) const;
    static qwxBitmap* scaledPicture(const qwxBitmap* source, float scale);
    wxPoint boardOrigin() const;

    tweakBoardWindow* win = nullptr;
    bool laidOut = false;
};

/*
 * Runs the window of one module in the editor's rack: its face picture, its small buttons, its
 * popup menu and the dragging that moves or deletes it. setUpPanel must run once after
 * construction; it builds the window from the layout resource and gives the child controls the
 * address of the face pointer. A press in a side margin starts a drag, mouse moves compose a
 * preview that an overlay window paints, and the release turns the last preview state into a chain
 * edit. Some edits go straight to the engine, others are posted to the editor as menu events.
 */
#include "qwxEditor/qwxModulePanel.h"

#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xh_menu.h>

#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxControlMidi.h"
#include "qwxControl/qwxControlXmlHandlers.h"
#include "qwxControl/qwxFilmStripControl.h"
#include "qwxControl/qwxPopupMenuWrapper.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxTextDisplay.h"
#include "qwxEditor/chooseModuleDialog.h"
#include "qwxEditor/qwxGenericGUI.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxmmFileHandling/qwxFile.h"

namespace {
int xrc(const char* name) { return wxXmlResource::GetXRCID(name); }
}  // namespace

// The drag picture: a window over the whole editor that paints the canvas the
// dragged panel composes, so nothing reads from a window DC.
class qwxDragOverlay : public wxWindow {
public:
    // Keeps the address of the panel's canvas pointer rather than the picture itself, so a paint
    // that arrives after freeDragPictures has nulled the pointer draws nothing instead of reading
    // a deleted bitmap.
    qwxDragOverlay(wxWindow* editor, qwxBitmap** canvas)
        : wxWindow(editor, wxID_ANY, wxPoint(0, 0), editor->GetClientSize(), wxNO_BORDER), m_ppCanvas(canvas) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &qwxDragOverlay::OnPaint, this);
        Raise();
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        if (*m_ppCanvas && (*m_ppCanvas)->Ok()) dc.DrawBitmap((*m_ppCanvas)->toolkitBitmap(), 0, 0, false);
    }
    qwxBitmap** m_ppCanvas;
};

// clang-format off
wxBEGIN_EVENT_TABLE(qwxModulePanel, wxPanel)
    EVT_PAINT(qwxModulePanel::OnPaint)
    EVT_ERASE_BACKGROUND(qwxModulePanel::OnVisualControlEraseBackground)
    EVT_LEFT_DOWN(qwxModulePanel::OnMouseClick)
    EVT_LEFT_UP(qwxModulePanel::OnMouseUp)
    EVT_RIGHT_DOWN(qwxModulePanel::OnMouseClick)
    EVT_RIGHT_UP(qwxModulePanel::OnMouseUp)
    EVT_MOTION(qwxModulePanel::OnMouseMove)
    EVT_MOUSE_CAPTURE_LOST(qwxModulePanel::OnCaptureLost)
    EVT_MENU(XRCID("IDS_REPLACE_MODULE"), qwxModulePanel::OnReplaceModule)
    EVT_MENU(XRCID("IDS_INSERT_MODULE_BEFORE"), qwxModulePanel::OnInsertModuleBefore)
    EVT_MENU(XRCID("IDS_INSERT_MODULE_AFTER"), qwxModulePanel::OnInsertModuleAfter)
    EVT_MENU(XRCID("IDS_DELETE_MODULE"), qwxModulePanel::OnDeleteModule)
    EVT_MENU(XRCID("IDS_DELETE_ALL_MODULES"), qwxModulePanel::OnDeleteAllModules)
    EVT_MENU(XRCID("IDS_INSERT_MODULE_LAST"), qwxModulePanel::OnInsertModuleLast)
    EVT_BUTTON(XRCID("IDS_INSERT_MODULE_LAST"), qwxModulePanel::OnInsertModuleLast)
    EVT_MENU(XRCID("IDS_RESET"), qwxModulePanel::OnResetPreset)
    EVT_BUTTON(XRCID("IDS_LOAD_PRESET"), qwxModulePanel::OnLoadPreset)
    EVT_MENU(XRCID("IDS_LOAD_PRESET"), qwxModulePanel::OnLoadPreset)
    EVT_BUTTON(XRCID("IDS_SAVE_PRESET"), qwxModulePanel::OnSavePreset)
    EVT_MENU(XRCID("IDS_SAVE_PRESET"), qwxModulePanel::OnSavePreset)
    EVT_MENU(XRCID("IDS_FORCE_MONO"), qwxModulePanel::OnForceMono)
    EVT_MENU(XRCID("IDS_FORCE_STEREO"), qwxModulePanel::OnForceStereo)
    EVT_BUTTON(XRCID("IDS_TWEAK"), qwxModulePanel::OnTweak)
    EVT_MENU(XRCID("IDS_TWEAK"), qwxModulePanel::OnTweakMenu)
    EVT_BUTTON(XRCID("IDS_ENABLE_MODULE"), qwxModulePanel::OnEnable)
    EVT_BUTTON(XRCID("IDS_BUTTON_MONO_STEREO"), qwxModulePanel::OnToggleMonoStereo)
    EVT_SIZE(qwxModulePanel::OnSize)
    EVT_MOVE(qwxModulePanel::OnMove)
    EVT_MENU(XRCID("IDS_QWX_CONTROL_MIDI_LEARN"), qwxModulePanel::OnMidiLearnControl)
    EVT_MENU(XRCID("IDS_QWX_CONTROL_MIDI_CLEAR"), qwxModulePanel::OnMidiClearControl)
    EVT_MENU(XRCID("IDS_ASYNC_REFLECT_GUI"), qwxModulePanel::OnAsyncReflectPresetOnGUI)
    EVT_MENU(XRCID("IDS_ASYNC_ENABLE_CONTROLS"), qwxModulePanel::OnAsyncEnableDisableControls)
    EVT_MOUSEWHEEL(qwxModulePanel::OnMouseWheel)
    EVT_BUTTON(XRCID("IDS_DEBUG_TOGGLE"), qwxModulePanel::OnDebugToggleButton)
wxEND_EVENT_TABLE()
// clang-format on

qwxModulePanel::qwxModulePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                               const wxPoint& position)
    : m_pMainGUI(editor), m_pModule(module), m_pEngine(engine), m_iPosX(position.x), m_iPosY(position.y) {
    // Obtained through qwxLoadBitmap, so the destructor gives it back with qwxUnloadBitmap; the
    // other pictures are made with new and deleted.
    m_pDeleteBitmap = qwxLoadBitmap(g_resourceDirectory + "/skins/deletemodule.png");
}

qwxModulePanel::~qwxModulePanel() {
    if (HasCapture()) ReleaseMouse();
    // A borrowed face belongs to somebody else, such as the editor's empty-area pictures, so it is
    // dropped here and not deleted.
    m_pBorrowedFace = nullptr;
    freeDragPictures();
    // Controls point at the face: they go first.
    DestroyChildren();
    delete m_pBackgroundBitmap;
    m_pBackgroundBitmap = nullptr;
    // Tells the module that its panel is going, so it doesn't keep a pointer to a destroyed
    // window.
    if (m_pModule) m_pModule->unSetPanel();
    qwxUnloadBitmap(m_pDeleteBitmap);
}

// Called both before a drag builds its pictures and when it ends. Deleting null pointers is
// harmless, so it may run at any time. All pointers are null afterwards, which is what the
// overlay's paint and OnMouseMove test for.
void qwxModulePanel::freeDragPictures() {
    delete m_pMoveHereBitmap;
    delete m_pDragCanvas;
    delete m_pEditorSnapshot;
    m_pMoveHereBitmap = m_pDragCanvas = m_pEditorSnapshot = nullptr;
    if (m_pOverlay) m_pOverlay->Destroy();
    m_pOverlay = nullptr;
}

// ---- Set-up and face.

bool qwxModulePanel::setUpPanel() {
    // The work is done once. Later calls return true at once, even if the first one fell back to
    // the empty panel and returned false.
    if (m_bSetUp) return true;
    m_bSetUp = true;
    const wxString path = getBackgroundBitmap();
    if (path.empty()) {
        TKLLOG(TKL_LOG_WARNING, "No bitmap");
        // Without a face the panel comes from the empty layout instead. This path skips the small
        // buttons and the wiring of child controls below, and reports false.
        OnCreateEmptyPanelAndControls();
        reflectPresetOnGUI(true);
        return false;
    }
    m_pBackgroundBitmap = new qwxBitmap(path, wxBITMAP_TYPE_ANY);
    if (!m_pBackgroundBitmap->Ok()) {
        TKLLOG(TKL_LOG_WARNING, "Bitmap not ok");
        ::qwxMessage(wxOK | wxICON_ERROR, "Could not load file:\n\"%s\"", (const char*)path.utf8_str());
        // Deleted and nulled before the fallback runs, because an override such as
        // qwxPlainModulePanel's stores a freshly drawn face in this same pointer.
        delete m_pBackgroundBitmap;
        m_pBackgroundBitmap = nullptr;
        OnCreateEmptyPanelAndControls();
        reflectPresetOnGUI(true);
        return false;
    }
    TKLLOG(TKL_LOG_VERBOSE, "Bitmap ok");
    OnCreatePanelAndControls();
    if (!GetHandle()) {
        // A subclass that made no window: a plain one, so the face still shows.
        Create(m_pMainGUI, wxID_ANY, wxPoint(m_iPosX, m_iPosY), wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
               "panel");
    }
    // The face decides the size of the window: the panel sits at the left edge, at its rack
    // height, exactly as large as the bitmap.
    SetSize(0, m_iPosY, m_pBackgroundBitmap->width, m_pBackgroundBitmap->height, wxSIZE_AUTO);
    addSmallButtons(getPreferredButtonPosition());
    addDebugButtons();
    // This loop has to follow the button calls above, so that the small buttons and debug controls
    // are wired in the same way as the controls from the layout.
    const wxWindowList children = GetChildren();
    for (wxWindow* child : children) {
        if (qwxControl* c = dynamic_cast<qwxControl*>(child)) {
            qwxBitmap** before = c->m_ppParentBitmap;
            // The control gets the address of the face pointer, not the bitmap, so it follows the
            // pointer if the face is replaced. It also means the controls must be destroyed before
            // the panel's members go.
            c->m_ppParentBitmap = &m_pBackgroundBitmap;
            c->OnSetParentWindowBitmap();
            // OnSetParentWindowBitmap may change the pointer again, so the comparison comes after
            // it; a control that ends up with the same parent picture as before is not redrawn.
            if (before != c->m_ppParentBitmap) c->refreshControl(false);
            c->m_bMidiAwareGlobally = m_pEngine && m_pEngine->isMidiAwareGlobally();
            c->m_pControlCallback = m_pEngine ? m_pEngine->getControlCallbacks() : nullptr;
        } else if (qwxTextDisplay* t = dynamic_cast<qwxTextDisplay*>(child)) {
            t->discardComposed();
            t->Refresh(true);
        }
    }
    if (m_pModule && m_pEnableButton) m_pEnableButton->press(m_pModule->isEnabled(), false);
    reflectPresetOnGUI(true);
    if (m_pModule) OnEnableDisableControls();
    return true;
}

bool qwxModulePanel::OnCreateEmptyPanelAndControls() {
    // Loads into this existing object: the resource system hands it to wxPanelXmlHandler2 as the
    // instance, which creates the window at m_iPosX, m_iPosY.
    const bool ok = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, "IDS_EMPTYPANEL");
    if (!ok) {
        ::qwxMessage(wxOK | wxICON_ERROR, "%s", "Could not load empty panel. Please check the installation.");
        if (!GetHandle())
            Create(m_pMainGUI, wxID_ANY, wxPoint(m_iPosX, m_iPosY), wxSize(750, 64),
                   wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    }
    Layout();
    // With wxSIZE_USE_EXISTING, -1 keeps the current position, so only the size is forced to 750
    // by 64.
    SetSize(-1, -1, 750, 64, wxSIZE_USE_EXISTING);
    return ok;
}

void qwxModulePanel::MoveY(int y) {
    TKLLOG(TKL_LOG_VERBOSE, "Moving panel to y = %d", y);
    // Only the height in the rack changes. Width and height are passed as -1 and stay as they are,
    // while x is set to 0.
    SetSize(0, y, -1, -1, wxSIZE_USE_EXISTING);
}

qwxGenericGUI* qwxModulePanel::getMainGUI() {
    return m_pEngine ? dynamic_cast<qwxGenericGUI*>(m_pEngine->getGUI()) : nullptr;
}

int qwxModulePanel::getButtonsMask() {
    int mask = OnGetButtonsMask();
    // Bit 0x10 stands for the tweak button and is taken out when the engine can't tweak modules. A
    // mask of 0x37, for example, becomes 0x27, and both the button and its menu entry follow from
    // that.
    if (!m_pEngine || !m_pEngine->hasModuleTweakAbility()) mask &= ~0x10;
    return mask;
}

wxString qwxModulePanel::getBackgroundBitmap() {
    const wxString name = OnGetBackgroundBitmap();
    // An empty name must give an empty path, not the bare skins folder, because setUpPanel takes
    // an empty path as the sign to build the empty panel.
    return name.empty() ? wxString() : g_resourceDirectory + "/skins/" + name;
}

wxDropTarget* qwxModulePanel::GetDropTarget() const {
    // The panel has no drop target of its own to offer; it answers with the editor's, so something
    // dropped on a module is handled as if dropped on the editor.
    wxWindow* editor = m_pEngine ? m_pEngine->getGUI() : nullptr;
    return editor ? editor->GetDropTarget() : nullptr;
}

void qwxModulePanel::addSmallButtons(wxPoint position) {
    if (!m_pModule) return;
    // A placeholder in the layout wins over the position passed in. It is removed once its
    // position has been read, as it only marks the spot.
    if (wxWindow* holder = FindWindow(xrc("IDS_BUTTON_GROUP_PLACEHOLDER"))) {
        position = holder->GetPosition();
        holder->Destroy();
        TKLLOG(TKL_LOG_VERBOSE, "Overriding button group position: %dx%d", position.x, position.y);
    }
    const int x = position.x, y = position.y;
    m_pEnableButton = m_pTweakButton = m_pMonoStereoButton = nullptr;
    m_pNormalizeButton = m_pLoadButton = m_pSaveButton = nullptr;
    const int mask = getButtonsMask();
    const bool perspective = m_pMainGUI && m_pMainGUI->m_bFilmStripButtons;
    // Creates one button in either of two styles. The caller gives a type number for each style,
    // and only the one that matches the editor's m_bFilmStripButtons setting is used.
    auto make = [&](const char* id, int px, int py, int typeP, int typeB, const wxString& tip, bool sticky) {
        qwxPushButton* b = nullptr;
        if (perspective) {
            qwxPerspectiveButton* p = new qwxPerspectiveButton(this, xrc(id), wxPoint(px, py), wxDefaultSize, 0,
                                                               wxDefaultValidator, "control");
            p->m_iShapeID = 100;
            b = p;
        } else {
            b = new qwxPushButton(this, xrc(id), wxPoint(px, py), wxDefaultSize, 0, wxDefaultValidator, "control");
        }
        b->setBitmapPath("skins");
        b->setType(perspective ? typeP : typeB);
        b->SetSize(b->GetBestSize());
        b->Move(px, py);
        b->setToolTip(tip, false);
        b->m_bSticky = sticky;
        return b;
    };
    // The buttons form two columns and three rows, 18 pixels apart, with one mask bit for each.
    // For a group at 10, 5 the load button lands at 28, 23. A button whose bit is clear leaves its
    // place empty and its pointer null, so users of these pointers test them first.
    if (mask & 0x20) {
        m_pEnableButton = make("IDS_ENABLE_MODULE", x, y, 1, 84, "Enable or bypass this module.", true);
        m_pEnableButton->m_bMidiAware = true;
    }
    if (mask & 0x10)
        m_pTweakButton = make("IDS_TWEAK", x, y + 18, 6, 85, "Tweak this module.\nMore info and more parameters.", false);
    if (mask & 0x04)
        m_pMonoStereoButton = make("IDS_BUTTON_MONO_STEREO", x, y + 36, 7, 80,
                                   "Toggle between Mono or Stereo processing.", true);
    if (mask & 0x40)
        m_pNormalizeButton = make("IDS_NORMALIZE_INPUT", x + 18, y, 95, 95,
                                  perspective ? "Normalize input" : "Normalize input.\nPress this button while generating xyz",
                                  false);
    if (mask & 0x01) m_pLoadButton = make("IDS_LOAD_PRESET", x + 18, y + 18, 8, 81, "Load module preset", false);
    if (mask & 0x02) m_pSaveButton = make("IDS_SAVE_PRESET", x + 18, y + 36, 9, 82, "Save module preset", false);
}

void qwxModulePanel::addDebugButtons() {
    m_pDebugToggleButton = nullptr;
    m_pTweakAdjustKnob = nullptr;
    // The debug controls exist only when the "debugbuttons" preference is on; otherwise both
    // pointers stay null.
    if (!m_pModule || !m_pEngine || !m_pEngine->getPrefBool("debugbuttons", false)) return;
    m_pDebugToggleButton = new qwxPushButton(this, xrc("IDS_DEBUG_TOGGLE"), wxPoint(10, 5), wxDefaultSize, 0,
                                             wxDefaultValidator, "control");
    m_pDebugToggleButton->setBitmapPath("skins");
    m_pDebugToggleButton->setType(84);
    m_pDebugToggleButton->SetSize(m_pDebugToggleButton->GetBestSize());
    m_pDebugToggleButton->setToolTip("Enable or disable some debug thing...", false);
    m_pTweakAdjustKnob = new qwxFilmStripControl(this, -1, wxPoint(5, 30), wxDefaultSize, wxNO_BORDER,
                                                 wxDefaultValidator, "control");
    m_pTweakAdjustKnob->m_fLog = 9;
    m_pTweakAdjustKnob->setType(34);
    m_pTweakAdjustKnob->setValuePrintf("Tweak adjust: %.4f");
    m_pTweakAdjustKnob->setBitmapPath("skins");
    m_pTweakAdjustKnob->SetSize(m_pTweakAdjustKnob->GetBestSize());
    m_pTweakAdjustKnob->setInitialValue(1);
    m_pTweakAdjustKnob->setMax(100);
    m_pTweakAdjustKnob->setMin(0.01f);
    m_pTweakAdjustKnob->setValue(1);
}

void qwxModulePanel::OnEnableDisableControls() { doEnableDisableAllControls(); }

void qwxModulePanel::doEnableDisableAllControls() {
    if (!m_pModule) return;
    const bool enabled = m_pModule->isEnabled();
    const int enableId = xrc("IDS_ENABLE_MODULE");
    const wxWindowList children = GetChildren();
    for (wxWindow* child : children) {
        // The enable button is left alone. Were it disabled along with the rest, a bypassed module
        // could not be switched on again from its own face.
        if (child->GetId() == enableId) continue;
        // IsThisEnabled looks at the child's own flag and ignores disabled parents, so a child is
        // touched only when its own state really differs.
        if (child->IsThisEnabled() != enabled) child->Enable(enabled);
    }
}

void qwxModulePanel::OnAsyncEnableDisableControls(wxCommandEvent&) {
    if (m_pModule) OnEnableDisableControls();
}

void qwxModulePanel::OnPaint(wxPaintEvent&) {
    // The paint DC is created even when there is no face to draw, since a paint handler must have
    // one for the window system to regard the area as repainted. The panel's own face takes
    // precedence over a borrowed one.
    wxPaintDC dc(this);
    if (m_pBackgroundBitmap && m_pBackgroundBitmap->Ok())
        dc.DrawBitmap(m_pBackgroundBitmap->toolkitBitmap(), 0, 0, false);
    else if (m_pBorrowedFace && m_pBorrowedFace->Ok())
        dc.DrawBitmap(m_pBorrowedFace->toolkitBitmap(), 0, 0, false);
}

// ---- Mouse, menu and chain edits.

bool qwxModulePanel::isSplitterPanel() { return m_pModule && m_pModule->isSplitterModule() != 0; }

wxMenu* qwxModulePanel::buildFaceMenu() {
    wxMenu* menu = wxXmlResource::Get()->LoadMenu("IDS_POPUP_ON_MODULE_FACE");
    if (!menu) return nullptr;
    // Uses the filtered mask, so the menu entries are greyed in the same cases in which the
    // matching small buttons are left out.
    const int mask = getButtonsMask();
    const bool splitter = isSplitterPanel();
    const int channels = m_pModule ? m_pModule->getCurrentProcessingChannels() : 2;
    auto check = [&](const char* id, bool on) {
        // The lookup comes first because the menu is loaded from a resource and an entry may be
        // absent; an absent one is skipped.
        if (wxMenuItem* item = menu->FindItem(xrc(id)))
            if (item->IsCheckable()) item->Check(on);
    };
    auto enable = [&](const char* id, bool on) {
        if (menu->FindItem(xrc(id))) menu->Enable(xrc(id), on);
    };
    check("IDS_FORCE_MONO", channels == 1);
    check("IDS_FORCE_STEREO", channels == 2);
    enable("IDS_TWEAK", (mask & 0x10) != 0);
    enable("IDS_LOAD_PRESET", (mask & 0x01) != 0);
    enable("IDS_SAVE_PRESET", (mask & 0x02) != 0);
    // A splitter's channel count can't be forced from this menu.
    enable("IDS_FORCE_MONO", !splitter);
    enable("IDS_FORCE_STEREO", !splitter);
    return menu;
}

void qwxModulePanel::OnMouseClick(wxMouseEvent& event) {
    const int x = event.GetX(), y = event.GetY();
    TKLLOG(TKL_LOG_VERBOSE, "Mouse click on client position  %dx%d, module %s", x, y,
           m_pModule ? m_pModule->getName() : "Unknown");
    if (!m_pModule || !m_pMainGUI) return;
    // Serves both mouse buttons. From x 32 to 718 inclusive a press opens the menu; the margins on
    // either side start a drag. A splitter opens the menu everywhere, so it can't be dragged.
    if ((x >= 32 && x <= 718) || isSplitterPanel()) {
        if (wxMenu* menu = buildFaceMenu()) PopupMenuWrapper(menu, this);
        return;
    }
    m_bDragging = true;
    m_iDragStartY = y;
    // With the mouse captured, moves and the release still reach this panel when the pointer is
    // over another module or outside the editor.
    CaptureMouse();
    freeDragPictures();
    const wxSize size = m_pMainGUI->GetClientSize();
    m_pEditorSnapshot = new qwxBitmap(size.x, size.y);
    m_pDragCanvas = new qwxBitmap(size.x, size.y);
    // The rack as it is, composed from faces and control pictures.
    if (m_pEditorSnapshot->Ok()) m_pMainGUI->composeRack(*m_pEditorSnapshot);
    // The first strip spans the whole editor height, so the first move copies the complete
    // snapshot into the new canvas. Later moves restore just the strip covered by the previous
    // ghost.
    m_iLastStripTop = 0;
    m_iLastStripBottom = size.y;
    m_pMoveHereBitmap = new qwxBitmap(g_resourceDirectory + "/skins/move_here.png", wxBITMAP_TYPE_ANY);
    m_pDropTarget = nullptr;
    m_pOverlay = new qwxDragOverlay(m_pMainGUI, &m_pDragCanvas);
    // Stays hidden until the first move, so a plain click in the margin shows no drag picture.
    m_pOverlay->Hide();
}

void qwxModulePanel::OnMouseMove(wxMouseEvent& event) {
    wxCursor cursor(wxCURSOR_ARROW);
    // Worked out afresh on each move, so only the last position before the release decides about
    // deletion.
    m_bDeleteOnDrop = false;
    const int x = event.GetX(), y = event.GetY();
    if (!m_bDragging) {
        if (m_pModule && !isSplitterPanel() && (x < 32 || x > 718)) cursor = wxCursor(wxCURSOR_SIZING);
        SetCursor(cursor);
        return;
    }
    cursor = wxCursor(wxCURSOR_SIZING);
    const int dy = y - m_iDragStartY;
    m_pDropTarget = nullptr;
    const wxSize own = GetSize();
    // The ghost keeps the panel's own x and shifts by the distance dragged. For a panel at editor
    // height 128, pressed at y 10 and now at y 50, dy is 40 and the ghost's top is 168.
    const wxPoint ghost = m_pMainGUI->ScreenToClient(ClientToScreen(wxPoint(0, dy)));
    // Uses x 1 instead of the real x, so the height alone picks the target panel, even when the
    // pointer is far off to the side for a deletion.
    const wxPoint pointer = m_pMainGUI->ScreenToClient(ClientToScreen(wxPoint(1, y)));
    TKLLOG(TKL_LOG_VERBOSE, "Dragging mouse over main window. Parent coordinates, y = %d", pointer.y);
    TKLLOG(TKL_LOG_VERBOSE, "Dragging mouse over main window. Our coordinates %dx%d", x, y);
    for (qwxModulePanel* p : m_pMainGUI->rackPanels()) {
        if (p->IsShown() && p->GetRect().Contains(pointer)) {
            m_pDropTarget = p;
            break;
        }
    }
    if (!m_pDragCanvas || !m_pEditorSnapshot) return;
    // Wipes the previous ghost by copying its strip back from the snapshot, before the new one is
    // drawn over it.
    m_pDragCanvas->fastBlit2(m_pEditorSnapshot, 0, m_iLastStripTop, m_pDragCanvas->width,
                             m_iLastStripBottom - m_iLastStripTop, 0, m_iLastStripTop);
    qwxBitmap* face = m_pBackgroundBitmap;
    const int px = ghost.x, py = ghost.y, h = own.y;
    auto centred = [&](qwxBitmap* picture) {
        // The picture is placed relative to the face, so without a face nothing is drawn. A
        // picture 100 wide on a face 750 wide starts 325 pixels in.
        if (!picture || !picture->Ok() || !face) return;
        m_pDragCanvas->normal(picture, px + face->width / 2 - picture->width / 2,
                              py + face->height / 2 - picture->height / 2, 1.0f);
    };
    if (!m_pDropTarget) {
        // No panel lies at this height: the ghost is only faint, and a release here changes
        // nothing.
        if (face) m_pDragCanvas->normal(face, px, py, 0.25f);
    } else if (x < -10 || x > own.x + 10) {
        // More than 10 pixels beyond the left or right edge means delete. On a panel 750 wide that
        // is x -11 and below, or 761 and above. The red frame and cross announce it.
        if (face) m_pDragCanvas->normal(face, px, py, 0.66f);
        wxRect r(0, py, 750, h);
        m_pDragCanvas->DrawEtchedRectangle(r, wxColour(255, 0, 0), false);
        m_pDragCanvas->drawLine(0, py, 749, py + h - 1, wxColour(255, 0, 0), 1.0f);
        m_pDragCanvas->drawLine(749, py, 0, py + h - 1, wxColour(255, 0, 0), 1.0f);
        centred(m_pDeleteBitmap);
        m_bDeleteOnDrop = true;
    } else if (m_pDropTarget == this) {
        // Still over its own place, so the ghost is faint as well, and a release leaves the chain
        // as it was.
        if (face) m_pDragCanvas->normal(face, px, py, 0.25f);
    } else {
        if (face) m_pDragCanvas->normal(face, px, py, 0.66f);
        centred(m_pMoveHereBitmap);
        wxRect r(0, py, 749, h);
        m_pDragCanvas->DrawEtchedRectangle(r, wxColour(255, 0, 0), false);
    }
    if (m_pOverlay) {
        if (!m_pOverlay->IsShown()) m_pOverlay->Show();
        // The repaint covers the old strip and the new one together, or remains of the old ghost
        // would stay on screen. With an old strip from 100 to 164 and a new one from 120 to 184,
        // rows 100 to 184 are refreshed.
        const int top = std::min(m_iLastStripTop, py), bottom = std::max(m_iLastStripBottom, py + h);
        m_pOverlay->RefreshRect(wxRect(0, top, m_pDragCanvas->width, bottom - top), false);
    }
    m_iLastStripTop = py;
    m_iLastStripBottom = py + h;
    SetCursor(cursor);
}

void qwxModulePanel::endDrag() {
    // Leaves m_pDropTarget and m_bDeleteOnDrop untouched, because OnMouseUp calls this first and
    // then reads them to decide what the drop does.
    m_bDragging = false;
    if (HasCapture()) ReleaseMouse();
    if (m_pMainGUI) m_pMainGUI->Refresh(false);
    freeDragPictures();
}

void qwxModulePanel::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // If the system takes the capture away, the drag is abandoned: the pictures go and the chain
    // is not edited.
    if (m_bDragging) endDrag();
}

void qwxModulePanel::OnMouseUp(wxMouseEvent&) {
    if (!m_bDragging) return;
    endDrag();
    if (m_bDeleteOnDrop) {
        m_bDeleteOnDrop = false;
        wxCommandEvent none;
        OnDeleteModule(none);
        return;
    }
    if (!m_pDropTarget || m_pDropTarget == this || !m_pModule) return;
    const int a = m_pEngine->indexOfModuleCore(m_pModule);
    int b;
    if (Vw_miscCoreAccess* target = m_pDropTarget->m_pModule) {
        b = m_pEngine->indexOfModuleCore(target);
        const int split = target->isSplitterModule();
        // A module dragged up from below onto such a splitter goes behind it, not into its place.
        // With the splitter at 1 and the module at 4, b becomes 2; coming from index 0 it stays 1.
        if ((split == 1 || split == 2) && a > b) b = b + 1;
    } else if (m_pDropTarget->m_pBorrowedFace &&
               (m_pDropTarget->m_pBorrowedFace == m_pMainGUI->m_pEmptyAboveBitmap ||
                m_pDropTarget->m_pBorrowedFace == m_pMainGUI->m_pEmptyBelowBitmap)) {
        // The empty areas of the rack show one of the editor's two borrowed pictures, and a drop
        // there means the end of the chain: index 4 when there are 5 modules.
        b = m_pEngine->getCurrentModuleNumber() - 1;
    } else {
        // Any other panel without a module sends the dragged one to the front.
        b = 0;
    }
    m_pDropTarget = nullptr;
    m_pEngine->moveModule(a, b);
}

void qwxModulePanel::OnMouseWheel(wxMouseEvent& event) {
    TKLLOG(TKL_LOG_STATUS, "Scroll wheel event in qwxModulePanel");
    if (m_pMainGUI) m_pMainGUI->OnMouseWheel(event);
}

static void postToEditor(qwxGenericGUI* gui, const char* id, Vw_miscCoreAccess* module, int number) {
    if (!gui) return;
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, xrc(id));
    event.SetClientData(module);
    event.SetInt(number);
    // The event is queued, not handled here, so the editor acts on it after the panel's own
    // handler has returned. The module travels as client data and the chosen index as the integer.
    gui->GetEventHandler()->AddPendingEvent(event);
}

void qwxModulePanel::OnDeleteModule(wxCommandEvent&) {
    if (m_pModule) postToEditor(m_pMainGUI, "IDS_DELETE_MODULE_BY_MODULECORE", m_pModule, 0);
}

void qwxModulePanel::OnReplaceModule(wxCommandEvent&) {
    if (!m_pModule) return;
    const int index = askUserChooseModule(true);
    // Here and in the insert handlers -1 means that no module was chosen, and the chain is left
    // alone.
    if (index != -1) postToEditor(m_pMainGUI, "IDS_REPLACE_MODULE_BY_MODULECORE_WITH_ID", m_pModule, index);
}

void qwxModulePanel::OnInsertModuleBefore(wxCommandEvent&) {
    if (!m_pModule) return;
    const int index = askUserChooseModule(false);
    if (index != -1) postToEditor(m_pMainGUI, "IDS_INSERT_MODULE_BEFORE_BY_MODULECORE_WITH_ID", m_pModule, index);
}

void qwxModulePanel::OnInsertModuleAfter(wxCommandEvent&) {
    if (!m_pModule) return;
    const int index = askUserChooseModule(false);
    if (index != -1) postToEditor(m_pMainGUI, "IDS_INSERT_MODULE_AFTER_BY_MODULECORE_WITH_ID", m_pModule, index);
}

void qwxModulePanel::OnInsertModuleLast(wxCommandEvent&) {
    // Needs no module, unlike the other insert handlers, so it also works from a panel that has
    // none.
    const int index = askUserChooseModule(false);
    if (index != -1) m_pEngine->insertModuleLast(index);
}

void qwxModulePanel::OnDeleteAllModules(wxCommandEvent&) {
    // The header is the editor's; the engine's answer stands in once the product supplies it.
    wxWindow* header = m_pMainGUI ? m_pMainGUI->m_pHeaderPanel : nullptr;
    if (!header) return;
    // The header clears the preset itself. Any other panel passes the same command on to the
    // header, and this comparison is what ends the forwarding if the header runs this same
    // handler.
    if (header == this) {
        TKLLOG(TKL_LOG_STATUS, "Clearing preset...");
        m_pEngine->setNullPreset();
        return;
    }
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, xrc("IDS_DELETE_ALL_MODULES"));
    header->GetEventHandler()->AddPendingEvent(event);
}

int qwxModulePanel::askUserChooseModule(bool replacing) {
    chooseModuleDialog dialog(this, 10004, wxGetTranslation("Modules"), wxDefaultPosition, wxSize(-1, 512),
                              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    qwxModuleCoreList cores = m_pEngine->getAvailableCores();
    for (int i = 0; i < m_pEngine->getCurrentModuleNumber(); ++i) {
        // One splitter in the chain is enough to take the splitter module out of the choice, hence
        // the break after the first one found.
        if (m_pEngine->isSplitterModule(i) <= 0) continue;
        TKLLOG(TKL_LOG_STATUS, "Chain contains a splitter - remove that from GUI in Choose Module");
        for (MODULE_CORE_INFO& info : cores) {
            if (info.moduleId && wxString(info.moduleId) == "utl_splitter_merge") {
                TKLLOG(TKL_LOG_STATUS, "Found splitter in vCores. Removing it.");
                info.userSelectable = false;
                break;
            }
        }
        break;
    }
    // When replacing, the dialog opens at the category of the current module, so similar ones are
    // at hand; otherwise it opens at category 4.
    const int category = replacing && m_pModule ? m_pEngine->getCategoryFromId(m_pModule->getName()) : 4;
    dialog.loadCategoriesAndModules(m_pEngine->getAvailableCategories(), cores, category);
    dialog.ShowModal();
    return dialog.m_iSelectedModule;
}

static void fadeAroundChange(Vw_miscNativeAccess* engine) {
    engine->doSkipProcessing(true, false);
    engine->dontSkipProcessing();
}

void qwxModulePanel::OnForceMono(wxCommandEvent&) {
    if (!m_pModule) return;
    fadeAroundChange(m_pEngine);
    m_pModule->setCurrentProcessingChannels(1);
    // The button shows stereo as pressed and mono as released. It is missing when the mask lacks
    // bit 0x04, so it is tested first.
    if (m_pMonoStereoButton) m_pMonoStereoButton->press(false, false);
}

void qwxModulePanel::OnForceStereo(wxCommandEvent&) {
    if (!m_pModule) return;
    fadeAroundChange(m_pEngine);
    m_pModule->setCurrentProcessingChannels(2);
    if (m_pMonoStereoButton) m_pMonoStereoButton->press(true, false);
}

void qwxModulePanel::OnToggleMonoStereo(wxCommandEvent&) {
    if (!m_pModule) return;
    // Read before the change, because both lines below depend on the old count: with 1 the module
    // goes to 2 and the button is pressed, with any other count it goes to 1 and the button is
    // released.
    const int c = m_pModule->getCurrentProcessingChannels();
    fadeAroundChange(m_pEngine);
    m_pModule->setCurrentProcessingChannels(c == 1 ? 2 : 1);
    if (m_pMonoStereoButton) m_pMonoStereoButton->press(c == 1, false);
}

void qwxModulePanel::OnEnable(wxCommandEvent&) {
    if (!m_pModule) return;
    fadeAroundChange(m_pEngine);
    m_iLastParamId = 114;
    // With a button, its pressed state decides; without one the module's present state is flipped.
    // The call after this brings the other controls into line with the new state.
    m_pModule->enable(m_pEnableButton ? m_pEnableButton->m_bPressed : !m_pModule->isEnabled());
    OnEnableDisableControls();
}

void qwxModulePanel::OnTweak(wxCommandEvent&) {
    if (m_pTweakButton && m_pTweakButton->m_bPressed && m_pEngine->hasModuleTweakAbility())
        m_pEngine->openModuleTweak(this);
}

void qwxModulePanel::OnTweakMenu(wxCommandEvent&) {
    // The menu command repeats the test behind the button: the engine must be able to tweak, and
    // the panel must ask for bit 0x10. No pressed state is involved.
    if (m_pEngine->hasModuleTweakAbility() && (OnGetButtonsMask() & 0x10)) m_pEngine->openModuleTweak(this);
}

bool qwxPlainModulePanel::OnCreateEmptyPanelAndControls() {
    // The base version runs first because the face drawn below takes its size from the finished
    // window.
    const bool ok = qwxModulePanel::OnCreateEmptyPanelAndControls();
    const wxSize size = GetSize();
    qwxBitmap* face = new qwxBitmap(size.x, size.y);
    if (!face->Ok()) {
        delete face;
        return ok;
    }
    face->set(wxColour(48, 48, 56), 0, 0, size.x, size.y, 1.0f);
    wxRect frame(0, 0, size.x, size.y);
    face->DrawEtchedRectangle(frame, -48);
    face->textColour = wxColour(210, 210, 220);
    face->fontSize = 14;
    face->fontBold = true;
    if (m_pModule && m_pModule->getName()) face->DrawText(wxString::FromUTF8(m_pModule->getName()), 40, 24, 1.0f);
    // From here on the base class owns the drawn face: OnPaint shows it and the destructor deletes
    // it. If the bitmap could not be made, the pointer stays null and a borrowed face can still
    // show.
    m_pBackgroundBitmap = face;
    return ok;
}

// ---- Layout handler.

void qwxRegisterEditorXmlHandlers() {
    // Handlers are registered once for the whole program, however many editors are opened;
    // otherwise each call would add another set to the shared resource object, which keeps and
    // owns them.
    static bool done = false;
    if (done) return;
    done = true;
    qwxRegisterControlXmlHandlers();
    wxXmlResource::Get()->AddHandler(new wxMenuXmlHandler());
    wxXmlResource::Get()->AddHandler(new wxMenuBarXmlHandler());
    // Inserted at the front and not appended, so it is asked before any stock handler that also
    // accepts wxPanel.
    wxXmlResource::Get()->InsertHandler(new wxPanelXmlHandler2());
}

wxPanelXmlHandler2::wxPanelXmlHandler2() {
    // The old toolkit's "no 3D" style has no bits any more.
    AddStyle("wxNO_3D", 0);
    XRC_ADD_STYLE(wxTAB_TRAVERSAL);
    XRC_ADD_STYLE(wxWS_EX_VALIDATE_RECURSIVELY);
    AddWindowStyles();
}

bool wxPanelXmlHandler2::CanHandle(wxXmlNode* node) {
    return node->GetAttribute("class", wxString()) == "wxPanel";
}

wxObject* wxPanelXmlHandler2::DoCreateResource() {
    // An instance is present when LoadPanel was given an existing panel. That object has been
    // constructed but has no window yet, and the Create call below supplies it.
    wxPanel* panel = dynamic_cast<wxPanel*>(m_instance);
    if (!panel) panel = new wxPanel();
    wxPoint position = GetPosition();
    // A module panel's place is set by the rack, so its stored position replaces the one in the
    // layout; other panels keep the layout's.
    if (qwxModulePanel* module = dynamic_cast<qwxModulePanel*>(panel))
        position = wxPoint(module->m_iPosX, module->m_iPosY);
    panel->Create(m_parentAsWindow, GetID(), position, GetSize(), GetStyle("style", wxTAB_TRAVERSAL), GetName());
    SetupWindow(panel);
    // The children need an existing parent window, so they are made after Create.
    CreateChildren(panel);
    return panel;
}

/*
 * Lays out the rack by stacking the header, the engine's module panels and the empty slots, and
 * keeps one running height and one scroll offset that the rebuild, the wheel and the scroll bar
 * share. The engine reaches the editor through one static hook object, installed while at least
 * one editor lives. Requests that change the chain arrive as menu commands carrying a module
 * pointer, and the handlers in the event table pass them on to the engine. Rebuilding can be
 * posted, in which case the editor counts as frozen until the posted command has run. Message
 * boxes are painted into one bitmap at double size, reduced, and run modally while the module
 * panels are disabled through the modal stack.
 */
#include "qwxEditor/qwxGenericGUI.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakMeasurePages.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxAudioPlugin/qwxEditorHooks.h"
#include "qwxAudioPlugin/qwxModulePanelHooks.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxEditor/autoParamMidiMap.h"
#include "qwxEditor/qwxModulePanel.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"

namespace {

// The resource system gives the same number for the same name, so an id looked up here matches the
// XRCID entry in the event table that receives the command.
int xrc(const char* name) { return wxXmlResource::GetXRCID(name); }

// Posts a menu command; safe from any thread.
void postCommand(wxEvtHandler* target, int id, void* clientData, int number, const wxString& text) {
    // On the heap because QueueEvent takes ownership and deletes the event after it has been
    // handled.
    wxCommandEvent* event = new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, id);
    event->SetClientData(clientData);
    event->SetInt(number);
    // Clone makes a deep copy, so the sending and the receiving thread share no string buffer.
    event->SetString(text.Clone());
    target->QueueEvent(event);
}

// The engine's hooks into the editor and its panels. Calls from other threads
// only post; the MIDI map dialog runs on the GUI thread that opened it.
class EditorHookSet : public qwxEditorHooks, public qwxModulePanelHooks {
public:
    virtual ~EditorHookSet() = default;
    void refreshModuleConfiguration(wxWindow* editor) override {
        // Passes false, so the rebuild is posted and the engine gets control back before any panel
        // is touched. A null window, or one that is no editor, is ignored.
        if (qwxGenericGUI* gui = dynamic_cast<qwxGenericGUI*>(editor)) gui->refreshModuleConfiguration(false);
    }
    void refreshChainHeader(wxWindow* editor) override {
        // Acts at once instead of posting. Before the first rebuild there may be no header yet,
        // and an editor whose createHeaderPanel returns null never has one, hence the second test.
        qwxGenericGUI* gui = dynamic_cast<qwxGenericGUI*>(editor);
        if (gui && gui->m_pHeaderPanel) gui->m_pHeaderPanel->reflectPresetOnGUI(false);
    }
    void enableDisableControls(qwxModulePanel* panel) override {
        if (panel) postCommand(panel, xrc("IDS_ASYNC_ENABLE_CONTROLS"), nullptr, 0, wxString());
    }
    void loadDefaultCabinet(wxWindow* editor, const wxString& cabinet, Vw_miscCoreAccess* module) override {
        // The module goes in the client data and the cabinet in the string, where
        // OnLoadDefaultCabinet picks them up. The pointer is carried bare, so the module has to be
        // alive when the command is handled.
        if (editor) postCommand(editor, xrc("IDS_LOAD_DEFAULT_CABINET"), module, 0, cabinet);
    }
    qwxMidiLearner* createMidiMapDialog(wxWindow* parent, int windowId, const wxString& title, const wxSize& size,
                                        Vw_miscNativeAccess* engine, int module, int id) override {
        autoParamMidiMap* dialog = new autoParamMidiMap(parent, windowId, title, wxDefaultPosition, size,
                                                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        // The dialog must know its engine, module and id before it is shown. The caller then uses
        // showMidiMapDialog and finally destroyMidiMapDialog on the returned pointer.
        dialog->setPlugin(engine, module, id);
        return dialog;
    }
    void showMidiMapDialog(qwxMidiLearner* dialog) override {
        // The unchecked cast holds because createMidiMapDialog makes an autoParamMidiMap; no other
        // kind of learner may be passed here or to destroyMidiMapDialog.
        if (dialog) static_cast<autoParamMidiMap*>(dialog)->ShowModal();
    }
    void destroyMidiMapDialog(qwxMidiLearner* dialog) override {
        if (dialog) static_cast<autoParamMidiMap*>(dialog)->Destroy();
    }

    void reflectPresetOnGUI(qwxModulePanel* panel, bool now) override {
        if (panel) panel->reflectPresetOnGUI(now);
    }
    void destroyPanel(qwxModulePanel* panel) override {
        if (!panel) return;
        // The module is going away: the panel must not tell it anything more.
        panel->m_pModule = nullptr;
        panel->Hide();
        // Deletion waits for idle time, so a panel whose own event handler led to the removal
        // still exists when that handler returns. Until then it is hidden and has no module.
        wxTheApp->ScheduleForDestruction(panel);
    }
    qwxModulePanel* createSplitterPanel(int kind, qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                        Vw_miscNativeAccess*, const wxPoint& position) override {
        return editor ? editor->OnCreateSplitterPanel(kind, module, position) : nullptr;
    }
};

EditorHookSet g_editorHookSet;

// A text cut at the buffer's end may end inside a UTF-8 sequence, which would
// make the whole text unreadable: the partial sequence goes.
void cutPartialUtf8(char* text) {
    // Example: a three-byte character cut to E2 82 gives n = 2. The loop steps back over 82 and
    // stops with lead = 1 at E2, which needs 3 bytes where 2 are left, so the text now ends before
    // E2. A complete final character is kept.
    size_t n = std::strlen(text);
    size_t lead = n;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    // Reached with an empty text, or one made of continuation bytes alone; both stay as they are.
    if (lead == 0) return;
    const unsigned char c = static_cast<unsigned char>(text[lead - 1]);
    const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (n - (lead - 1) < need) text[lead - 1] = 0;
}
// The step from 0 to 1 installs the hooks and the step from 1 to 0 removes them, so a second
// editor neither reinstalls them nor takes them away when it closes.
std::atomic<int> g_livingEditors{0};

int defaultShower(qwxMessageDialog& dialog) { return dialog.ShowModal(); }
qwxMessageDialogShower g_messageShower = &defaultShower;

}  // namespace

// Returns the previous function so that a caller can put it back; null selects the toolkit's modal
// loop again.
qwxMessageDialogShower qwxSetMessageDialogShower(qwxMessageDialogShower shower) {
    qwxMessageDialogShower old = g_messageShower;
    g_messageShower = shower ? shower : &defaultShower;
    return old;
}

// clang-format off
wxBEGIN_EVENT_TABLE(qwxGenericGUI, wxPanel)
    EVT_MENU(XRCID("IDS_DELETE_MODULE_BY_MODULECORE"), qwxGenericGUI::OnDeleteModuleByModuleCore)
    EVT_MENU(XRCID("IDS_REPLACE_MODULE_BY_MODULECORE_WITH_ID"), qwxGenericGUI::OnReplaceModuleByModuleCoreWithId)
    EVT_MENU(XRCID("IDS_INSERT_MODULE_AFTER_BY_MODULECORE_WITH_ID"), qwxGenericGUI::OnInsertModuleAfterByModuleCoreWithId)
    EVT_MENU(XRCID("IDS_INSERT_MODULE_BEFORE_BY_MODULECORE_WITH_ID"), qwxGenericGUI::OnInsertModuleBeforeByModuleCoreWithId)
    EVT_MENU(XRCID("IDS_ASYNC_REFRESH_MODULES"), qwxGenericGUI::OnAsyncRefreshModules)
    EVT_MENU(XRCID("IDS_LOAD_DEFAULT_CABINET"), qwxGenericGUI::OnLoadDefaultCabinet)
    EVT_ERASE_BACKGROUND(qwxGenericGUI::OnVisualControlEraseBackground)
    EVT_MOUSEWHEEL(qwxGenericGUI::OnMouseWheel)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// The tweak board opens over a module panel: its window and the module it shows.
bool resolveTweakPanel(qwxModulePanel* panel, wxWindow** window, Vw_miscCoreAccess** module) {
    // A panel without a module is refused, which covers empty slots and panels that destroyPanel
    // has already detached. On false the two outputs are not written.
    if (!panel || !panel->m_pModule || !window || !module) return false;
    *window = panel;
    *module = panel->m_pModule;
    return true;
}
}  // namespace

// The wxPanel base is default-constructed, so no native window exists yet when this returns. That
// is why createPanel looks at the handle before it attaches the drop target.
qwxGenericGUI::qwxGenericGUI(Vw_miscNativeAccess* engine, wxWindow* parent)
    : m_pEngine(engine), m_pParentWindow(parent) {
    if (wxTheApp) wxTheApp->SetTopWindow(this);
    m_bFilmStripButtons = wxFileExists(g_resourceDirectory + "/skins/filmstrip_100.png");
    // fetch_add returns the count before the addition, so 0 means this is the first living editor.
    if (g_livingEditors.fetch_add(1) == 0) {
        qwxSetEditorHooks(&g_editorHookSet);
        qwxSetModulePanelHooks(&g_editorHookSet);
        tweakSetPanelResolver(&resolveTweakPanel);
        tweakInstallMeasuringPages();
    }
}

qwxGenericGUI::~qwxGenericGUI() {
    // Another window may have become the top window since; it is left in place then.
    if (wxTheApp && wxTheApp->GetTopWindow() == this) wxTheApp->SetTopWindow(nullptr);
    if (m_pEngine) m_pEngine->unreferenceGUI();
    if (g_livingEditors.fetch_sub(1) == 1) {
        qwxSetEditorHooks(nullptr);
        qwxSetModulePanelHooks(nullptr);
        tweakSetPanelResolver(nullptr);
    }
    wxCriticalSectionLocker lock(m_csModalStack);
    // The stack holds plain pointers, so clearing it destroys no window.
    m_vModalStack.clear();
}

bool qwxGenericGUI::OnUnhandledDroppedFile(wxString&) { return true; }

qwxModulePanel* qwxGenericGUI::createHeaderPanel(wxPoint&) { return nullptr; }

qwxModulePanel* qwxGenericGUI::OnCreateSplitterPanel(int, Vw_miscCoreAccess* module, const wxPoint& position) {
    // Splitters and the merge carry no small buttons.
    return new qwxPlainModulePanel(this, module, m_pEngine, position, 0);
}

bool qwxGenericGUI::createPanel() {
    const bool ok = OnCreatePanel();
    // The window owns its drop target and deletes it. Without a native handle there is nothing to
    // attach to, and the result of OnCreatePanel is returned either way.
    if (GetHandle()) SetDropTarget(new qwxFileDropTarget(this));
    return ok;
}

void qwxGenericGUI::destroyRack() {
    // Header and slots are children of this panel and die here, so their pointers are cleared
    // right after. A later rebuild then creates them anew, and updateScrollPosition skips the
    // scroll bar.
    DestroyChildren();
    m_pHeaderPanel = nullptr;
    m_pScrollBar = nullptr;
    for (qwxModulePanel*& slot : m_pEmptyPanels) slot = nullptr;
}

// One rack unit is 64 pixels: 4 units give 256. Without an engine the height is 0.
int qwxGenericGUI::visibleHeight() { return m_pEngine ? m_pEngine->getCurrentUnitHeight() * 64 : 0; }

void qwxGenericGUI::addInsertButton(qwxModulePanel* slot) {
    qwxPushButton* button = new qwxPushButton(slot, xrc("IDS_INSERT_MODULE_LAST"), wxPoint(800, 0),
                                              wxDefaultSize, 0, wxDefaultValidator, "control");
    button->setBitmapPath("skins");
    button->setType(192);
    const wxSize best = button->GetBestSize();
    button->SetSize(best);
    const int w = m_pEmptyAboveBitmap ? m_pEmptyAboveBitmap->width : 750;
    const int h = m_pEmptyAboveBitmap ? m_pEmptyAboveBitmap->height : 64;
    // Centres the button on the slot's image; the position given at construction is temporary.
    // With the fallback of 750 by 64 and a button of 50 by 20 this gives x = 375 - 25 = 350 and y
    // = 32 - 10 = 22.
    button->Move(w / 2 - best.x / 2, h / 2 - best.y / 2);
    button->setToolTip("Click to insert an additional module here.", false);
    qwxBitmap** before = button->m_ppParentBitmap;
    // The button gets the address of the editor's member, not the bitmap itself, so it follows the
    // member when that points to another image. The redraw below is needed just when this address
    // differs from the one held before.
    button->m_ppParentBitmap = &m_pEmptyAboveBitmap;
    button->OnSetParentWindowBitmap();
    if (before != button->m_ppParentBitmap) button->refreshControl(false);
    button->m_bSticky = false;
    button->m_bHoveringSquare = true;
}

// With false, marks the editor frozen and posts a command whose handler calls this again with
// true. With true, places the panels immediately, which has to happen on the GUI thread. Existing
// panels are set up again and moved, not recreated.
void qwxGenericGUI::refreshModuleConfiguration(bool synchronous) {
    if (!synchronous) {
        TKLLOG(TKL_LOG_STATUS, "refreshModuleConfiguration called asyncronously, posting event");
        FreezeGUI();
        postCommand(this, xrc("IDS_ASYNC_REFRESH_MODULES"), nullptr, 0, wxString());
        return;
    }
    TKLLOG(TKL_LOG_STATUS, "refreshModuleConfiguration called syncronously, proceeding");
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    // Doubles as the running offset of the next panel while the rack is stacked, and afterwards
    // holds the full height that scrolling relies on.
    m_iTotalHeight = 0;
    if (!m_pHeaderPanel) {
        wxPoint at(0, m_iScrollPosition);
        m_pHeaderPanel = createHeaderPanel(at);
    }
    TKLLOG(TKL_LOG_STATUS, "Setting up chainheader panel");
    if (m_pHeaderPanel) {
        m_pHeaderPanel->setUpPanel();
        // Window position is scroll offset plus stacked height. With the offset at -64 and a
        // header 64 high, the header lands at -64, out of view, and the first module at 0.
        m_pHeaderPanel->MoveY(m_iScrollPosition + m_iTotalHeight);
        m_iTotalHeight += m_pHeaderPanel->GetSize().y;
    }
    TKLLOG(TKL_LOG_STATUS, "Apparently there are %d modules. Setting up panels", m_pEngine->getCurrentModuleNumber());
    for (int i = 0; i < m_pEngine->getCurrentModuleNumber(); ++i) {
        TKLLOG(TKL_LOG_STATUS, "Setting up panel %d", i);
        qwxModulePanel* panel = m_pEngine->getModuleGUI(i, this);
        // A module without a panel takes no room, so the next one closes up.
        if (!panel) continue;
        panel->setUpPanel();
        panel->MoveY(m_iScrollPosition + m_iTotalHeight);
        m_iTotalHeight += panel->GetSize().y;
    }
    TKLLOG(TKL_LOG_STATUS, "Setting up empty panels");
    if (m_pEngine->getCurrentUnitHeight() > 1) {
        for (int k = 0; k < m_pEngine->getCurrentUnitHeight() - 1 && k < 16; ++k) {
            // The first slot stays even in a full rack because it carries the insert button; later
            // ones fill what is left. With 4 units (256), a header and module of 64 each and slots
            // of 64, slot 0 brings the total to 192, slot 1 to 256, and slot 2 is no longer
            // wanted.
            const bool wanted = k == 0 || m_iTotalHeight < m_pEngine->getCurrentUnitHeight() * 64;
            qwxModulePanel*& slot = m_pEmptyPanels[k];
            if (wanted) {
                const bool created = !slot;
                if (created) slot = new qwxModulePanel(this, nullptr, m_pEngine,
                                                       wxPoint(0, m_iScrollPosition + m_iTotalHeight));
                slot->setUpPanel();
                // Assigned on each pass, not just at creation, so a slot that is kept picks up the
                // editor's current image.
                slot->m_pBorrowedFace = k == 0 ? m_pEmptyAboveBitmap : m_pEmptyBelowBitmap;
                // Restricted to a new slot, since a kept one still has its button and would get a
                // second.
                if (k == 0 && created) addInsertButton(slot);
                slot->MoveY(m_iScrollPosition + m_iTotalHeight);
                m_iTotalHeight += slot->GetSize().y;
            } else if (slot) {
                slot->m_pBorrowedFace = nullptr;
                slot->Destroy();
                // Cleared because scrolling and rackPanels take a non-null entry for a living
                // panel, and a later rebuild creates a slot where it finds null.
                slot = nullptr;
            }
        }
    }
    Show(true);
    // Catches a rack that has become too short for its scroll offset. At -128 with a total of 320
    // and 256 visible, the rack would end at 192 and leave a gap, so it goes back to the top.
    if (m_iScrollPosition < 0 && m_iScrollPosition + m_iTotalHeight < visibleHeight()) {
        updateScrollPosition(0, true, true);
    } else {
        Refresh(false);
        Update();
        // The position is unchanged, so no panel moves; the call brings the scroll bar in line
        // with the new total height.
        updateScrollPosition(m_iScrollPosition, true, true);
    }
    wxEndBusyCursor();
}

// Gives the order in which composeRack paints. Modules without a panel and unused slots are left
// out, so an index here is not a module index.
std::vector<qwxModulePanel*> qwxGenericGUI::rackPanels() {
    std::vector<qwxModulePanel*> panels;
    if (m_pHeaderPanel) panels.push_back(m_pHeaderPanel);
    const int n = m_pEngine->getCurrentModuleNumber();
    for (int i = 0; i < n; ++i)
        if (qwxModulePanel* p = m_pEngine->getModuleGUI(i, this)) panels.push_back(p);
    for (qwxModulePanel* p : m_pEmptyPanels)
        if (p) panels.push_back(p);
    return panels;
}

void qwxGenericGUI::updateScrollPosition(int position, bool setScrollBar, bool movePanels) {
    // Taken before the stored position is overwritten; its sign later decides which end of the
    // rack moves first.
    const int delta = position - m_iScrollPosition;
    m_iScrollPosition = position;
    if (setScrollBar && m_pScrollBar) {
        const int visible = visibleHeight();
        // Positions are zero or negative while the bar counts up from 0. At position -64 with 256
        // visible of 400, the bar gets 64, a thumb of 256 and a range of 400.
        if (m_iTotalHeight > visible) m_pScrollBar->SetScrollbar(-position, visible, m_iTotalHeight, 1, true);
        else m_pScrollBar->SetScrollbar(0, 0, 100, 1, true);
        m_pScrollBar->Enable(visible < m_iTotalHeight);
    }
    if (movePanels && delta != 0) {
        std::vector<qwxModulePanel*> modules;
        const int n = m_pEngine->getCurrentModuleNumber();
        for (int i = 0; i < n; ++i)
            if (qwxModulePanel* p = m_pEngine->getModuleGUI(i, this)) modules.push_back(p);
        // Moved in the direction of the scroll, so no panel passes over another.
        if (delta < 0) {
            // Moving up: starts with the topmost panel, and y adds up the heights already passed.
            int y = 0;
            if (m_pHeaderPanel) {
                m_pHeaderPanel->MoveY(position);
                y = m_pHeaderPanel->GetSize().y;
            }
            for (qwxModulePanel* p : modules) {
                p->MoveY(position + y);
                y += p->GetSize().y;
            }
            for (qwxModulePanel* p : m_pEmptyPanels) {
                if (!p) continue;
                p->MoveY(position + y);
                y += p->GetSize().y;
            }
        } else {
            // Moving down: starts at the bottom and subtracts heights, so m_iTotalHeight must
            // equal the sum of the panel heights. With 192 in total and header, module and slot of
            // 64 each, position 0 puts the slot at 128, the module at 64 and the header at 0.
            int y = m_iTotalHeight;
            for (int k = 15; k >= 0; --k) {
                if (!m_pEmptyPanels[k]) continue;
                y -= m_pEmptyPanels[k]->GetSize().y;
                m_pEmptyPanels[k]->MoveY(position + y);
            }
            for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
                y -= (*it)->GetSize().y;
                (*it)->MoveY(position + y);
            }
            if (m_pHeaderPanel) m_pHeaderPanel->MoveY(position + y - m_pHeaderPanel->GetSize().y);
        }
    }
    Refresh(true);
    Update();
}

void qwxGenericGUI::OnMouseWheel(wxMouseEvent& event) {
    TKLLOG(TKL_LOG_STATUS, "Scroll wheel event in qwxGenericGUI");
    // One wheel event moves one rack unit, however large its rotation; a positive rotation brings
    // the rack down towards its top.
    int position = m_iScrollPosition + (event.GetWheelRotation() > 0 ? 64 : -64);
    // The top stays at 0 at most; the bottom never rises above the visible edge.
    position = std::min(position, 0);
    position = std::max(position, visibleHeight() - m_iTotalHeight);
    // Needed when the rack is shorter than the view: 256 visible and 128 in total make the lower
    // limit +128, which would push the rack down, so it is brought back to 0.
    position = std::min(position, 0);
    updateScrollPosition(position, true, true);
}

// Sets a flag that isFrozen reports and does not itself stop any drawing. Asking for another
// posted rebuild while frozen posts another command.
void qwxGenericGUI::FreezeGUI() {
    if (!m_bFrozen) m_bFrozen = true;
}

void qwxGenericGUI::ThawGUI() { m_bFrozen = false; }

// Reaches the module panels alone; header and empty slots keep their state.
void qwxGenericGUI::enableModulePanels(bool enable) {
    for (int i = 0; i < m_pEngine->getCurrentModuleNumber(); ++i)
        if (qwxModulePanel* p = m_pEngine->getModuleGUI(i, this)) p->Enable(enable);
}

bool qwxGenericGUI::OnOneDroppedFile(wxString& path) { return OnUnhandledDroppedFile(path); }

bool qwxFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    for (const wxString& f : files) {
        // A copy, because OnOneDroppedFile takes a reference it may change. Its result is not
        // looked at, so the drop counts as accepted whatever became of the files.
        wxString path = f;
        m_pGUI->OnOneDroppedFile(path);
    }
    return true;
}

void qwxGenericGUI::OnAsyncRefreshModules(wxCommandEvent&) {
    refreshModuleConfiguration(true);
    // Cleared after the rebuild, so isFrozen stays true while the panels are being moved.
    m_bFrozen = false;
}

void qwxGenericGUI::OnDeleteModuleByModuleCore(wxCommandEvent& event) {
    TKL_SCOPE("OnDeleteModuleByModuleCore");
    // The client data is the module itself, not an index, so the command still means the same
    // module if the chain has shifted since it was posted. Null is ignored, as in the three
    // handlers below.
    if (Vw_miscCoreAccess* m = static_cast<Vw_miscCoreAccess*>(event.GetClientData())) m_pEngine->deleteModule(m);
}

void qwxGenericGUI::OnReplaceModuleByModuleCoreWithId(wxCommandEvent& event) {
    TKL_SCOPE("OnReplaceModuleByModuleCoreWithId");
    if (Vw_miscCoreAccess* m = static_cast<Vw_miscCoreAccess*>(event.GetClientData()))
        m_pEngine->replaceModule(m, event.GetInt());
}

void qwxGenericGUI::OnInsertModuleAfterByModuleCoreWithId(wxCommandEvent& event) {
    TKL_SCOPE("OnInsertModuleAfterByModuleCoreWithId");
    // The event's number is the kind of module to insert, the same sort of number that
    // findFirstFromStock returns in OnLoadDefaultCabinet.
    if (Vw_miscCoreAccess* m = static_cast<Vw_miscCoreAccess*>(event.GetClientData()))
        m_pEngine->insertModuleAfter(m, event.GetInt());
}

void qwxGenericGUI::OnInsertModuleBeforeByModuleCoreWithId(wxCommandEvent& event) {
    TKL_SCOPE("OnInsertModuleBeforeByModuleCoreWithId");
    if (Vw_miscCoreAccess* m = static_cast<Vw_miscCoreAccess*>(event.GetClientData()))
        m_pEngine->insertModuleBefore(m, event.GetInt());
}

void qwxGenericGUI::OnLoadDefaultCabinet(wxCommandEvent& event) {
    TKL_SCOPE("OnLoadDefaultCabinet");
    char convolver[] = "convolver";
    char speaker[] = "speaker_01";
    // A chain that already has one of these two modules is left alone, so the user's choice is not
    // doubled. It also means that a convolver found further down must be the one just inserted.
    if (m_pEngine->findFirstModule(convolver) || m_pEngine->findFirstModule(speaker)) return;
    const int kind = m_pEngine->findFirstFromStock(convolver);
    if (kind == -1) {
        TKLLOG(TKL_LOG_BUG, "Don't we have RIR in stock?");
        return;
    }
    Vw_miscCoreAccess* module = static_cast<Vw_miscCoreAccess*>(event.GetClientData());
    if (module) m_pEngine->insertModuleAfter(module, kind);
    // Looked up again by name, which also covers an insertion that did not happen: without a
    // module to insert after, nothing is found and the failure is logged.
    if (Vw_miscCoreAccess* rir = m_pEngine->findFirstModule(convolver)) {
        TKLLOG(TKL_LOG_STATUS, "We have a new RIR module");
        rir->loadDefaultCabinet(event.GetString());
    } else {
        TKLLOG(TKL_LOG_BUG, "Could not create RIR module to load default cab into.");
    }
}

void qwxGenericGUI::composeRack(qwxBitmap& target) {
    target.set(wxColour(0, 0, 0), true);
    for (qwxModulePanel* p : rackPanels()) {
        if (!p->IsShown()) continue;
        // The position already includes the scroll offset, so the picture shows the rack as
        // scrolled; panels above the view have a negative y.
        const wxPoint at = p->GetPosition();
        // A panel's own finished background comes first; the borrowed image serves panels without
        // one, such as the empty slots.
        qwxBitmap* face = p->m_pBackgroundBitmap && p->m_pBackgroundBitmap->Ok() ? p->m_pBackgroundBitmap
                                                                                   : p->m_pBorrowedFace;
        if (face && face->Ok()) target.fastBlit2(face, at.x, at.y, face->width, face->height, 0, 0);
        for (wxWindow* child : p->GetChildren()) {
            qwxControl* c = dynamic_cast<qwxControl*>(child);
            if (!c || !c->IsShown()) continue;
            // A control asked to redraw shows what it was asked to, painted yet or not.
            if ((!c->getFace() || c->m_bRecompose) && !c->composeFace()) continue;
            // The shared pointer keeps the picture alive during the copy, even if the control
            // replaces its face.
            boost::shared_ptr<qwxBitmap> pic = c->getFace();
            if (!pic) continue;
            const wxPoint cp = c->GetPosition();
            // A control's position is relative to its panel: one at (10, 5) on a panel at (0, 64)
            // is drawn at (10, 69).
            target.fastBlit2(pic.get(), at.x + cp.x, at.y + cp.y, pic->width, pic->height, 0, 0);
        }
    }
}

// ---- Modal stack.

void qwxGenericGUI::storeModalWindowOnStack(wxWindow* window) {
    wxCriticalSectionLocker lock(m_csModalStack);
    TKLLOG(TKL_LOG_STATUS, "A modal dialog is now opened.");
    m_vModalStack.push_back(window);
    for (int i = 0; i < m_pEngine->getCurrentModuleNumber(); ++i)
        if (qwxModulePanel* p = m_pEngine->getModuleGUI(i, this)) p->Enable(false);
}

void qwxGenericGUI::removeModalWindowOnStack(wxWindow* window) {
    wxCriticalSectionLocker lock(m_csModalStack);
    TKLLOG(TKL_LOG_STATUS, "A modal dialog is now closed.");
    auto it = std::find(m_vModalStack.begin(), m_vModalStack.end(), window);
    // A window that is not on the stack changes nothing, in particular it does not enable the
    // panels.
    if (it == m_vModalStack.end()) return;
    m_vModalStack.erase(it);
    // With nested dialogs the panels stay disabled until the last one has gone.
    if (m_vModalStack.empty()) enableModulePanels(true);
}

// Does nothing if set was never called or got no editor. Otherwise the editor must still exist at
// this point.
autoModalWindow::~autoModalWindow() {
    if (m_pGUI) m_pGUI->removeModalWindowOnStack(m_pWindow);
}

// Meant for one call per object: a second would overwrite the pair, and the destructor would then
// take just the later window off the stack.
void autoModalWindow::set(wxWindow* window, qwxGenericGUI* gui) {
    m_pWindow = window;
    m_pGUI = gui;
    if (gui) gui->storeModalWindowOnStack(window);
}

// ---- Message box.

int qwxGenericGUI::qwxMessage(int flags, const char* format, ...) {
    alignas(32) char buffer[1024] = {};
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(buffer, 1022, format, args) < 0) buffer[1023] = 0;
    va_end(args);
    // Has to come before FromUTF8, which returns an empty string for malformed input: one cut
    // character would blank the whole message.
    cutPartialUtf8(buffer);
    if (!(flags & (wxICON_EXCLAMATION | wxICON_HAND | wxICON_QUESTION))) flags |= wxICON_INFORMATION;
    TKLLOG(TKL_LOG_STATUS, "\"%s\"", buffer);
    qwxMessageDialog* dialog = new qwxMessageDialog(this, flags, wxString::FromUTF8(buffer));
    const int answer = g_messageShower(*dialog);
    // Used for logging alone. The codes equal wxYES, wxOK, wxNO and wxCANCEL, so callers can
    // compare the answer with those constants.
    switch (answer) {
        case 0: TKLLOG(TKL_LOG_ERROR, "(Return zero. Not possible)"); break;
        case 2: TKLLOG(TKL_LOG_STATUS, "(User clicks YES)"); break;
        case 4: TKLLOG(TKL_LOG_STATUS, "(User clicks OK)"); break;
        case 8: TKLLOG(TKL_LOG_STATUS, "(User clicks NO)"); break;
        case 16: TKLLOG(TKL_LOG_STATUS, "(User clicks CANCEL)"); break;
        default: break;
    }
    // Off the stack at once, not at the next idle time.
    delete dialog;
    return answer;
}

// clang-format off
wxBEGIN_EVENT_TABLE(qwxMessageDialog, wxDialog)
    EVT_PAINT(qwxMessageDialog::OnPaint)
    EVT_LEFT_DOWN(qwxMessageDialog::OnLDown)
    EVT_SIZE(qwxMessageDialog::OnSize)
    EVT_BUTTON(XRCID("IDS_WXOK"), qwxMessageDialog::OnButtonOk)
    EVT_BUTTON(XRCID("IDS_WXCANCEL"), qwxMessageDialog::OnButtonCancel)
    EVT_BUTTON(XRCID("IDS_WXYES"), qwxMessageDialog::OnButtonYes)
    EVT_BUTTON(XRCID("IDS_WXNO"), qwxMessageDialog::OnButtonNo)
wxEND_EVENT_TABLE()
// clang-format on

qwxMessageDialog::qwxMessageDialog(qwxGenericGUI* gui, int flags, wxString message)
    : m_pGUI(gui), m_iFlags(flags), m_sMessage(message) {
    // Registers the box before its window is created, which disables the module panels from here
    // on. As a member, the guard takes it off the stack again when the dialog is destroyed.
    m_modalWindow.set(this, gui);
    const char* iconName = "mb_exclamation";
    if (flags & wxICON_QUESTION) iconName = "mb_question";
    // Tested last, so the error icon wins if both flags are set; the information flag that
    // qwxMessage adds has no icon of its own here.
    if (flags & wxICON_HAND) iconName = "mb_error";
    qwxBitmap icon(g_resourceDirectory + "/skins/" + iconName + ".png", wxBITMAP_TYPE_ANY);
    qwxBitmap background(g_resourceDirectory + "/skins/mb_background.jpg", wxBITMAP_TYPE_ANY);
    const int iconW = icon.Ok() ? icon.width : 0;

    qwxFontBunch fonts("");
    wxCoord tw = 0, th = 0;
    wxString shown;
    {
        // A memory DC needs a bitmap selected before it can measure text; its size does not
        // matter.
        wxBitmap one(1, 1);
        wxMemoryDC measure(one);
        measure.SetFont(*fonts.getFont(28, false));
        // Drawn at twice the size, so the widest line is twice the room on screen.
        shown = FitLines(measure, message, 2 * kMaxTextWidth);
        measure.GetMultiLineTextExtent(shown, &tw, &th);
    }
    // Lines are drawn 28 pixels apart, which may be more than the font's own
    // line height: the box is as high as the text drawn.
    th = std::max<wxCoord>(th, 28 * wxCoord(wxSplit(shown, '\n', '\0').size()));
    // With an icon 48 wide and text measuring 600 at double size, W = 48 + 300 + 80 = 428. The
    // text starts at (2 * 48 + 80) / 2 = 88 on screen and ends at 388, leaving 40 at the right.
    const int W = iconW + tw / 2 + 80;
    // Two lines give th = 56 and H = 98: the text runs from y = 20 to 48 and the buttons start at
    // H - 32 = 66.
    const int H = th / 2 + 70;

    qwxBitmap work(2 * W, 2 * H);
    // Opaque white under a background smaller than the box, so no part of the face is see-through.
    work.set(wxColour(255, 255, 255), 0, 0, 10000, 10000, 1.0f);
    if (background.Ok()) work.normal(&background, W - background.width / 2, 2 * H - background.height, 1.0f);
    {
        // The inner block ends the DC before the bitmap is read for the reduction below.
        qwxMemoryDC dc(&work);
        dc.SetFont(*fonts.getFont(28, false));
        dc.SetTextForeground(wxColour(0, 0, 0));
        dc.SetBackgroundMode(wxTRANSPARENT);
        DrawMultiLineText(&dc, shown, 2 * iconW + 80, 40, 28);
    }
    m_pFace.reset(new qwxBitmap(W, H));
    m_pFace->replicateFromLarger(&work);
    wxRect r0(0, 0, W, H), r1(1, 1, W - 2, H - 2), r2(2, 2, W - 4, H - 4);
    m_pFace->DrawEtchedRectangle(r0, -128);
    m_pFace->DrawEtchedRectangle(r1, -64);
    m_pFace->DrawEtchedRectangle(r2, -32);
    // Drawn after the reduction, so the icon keeps its own size.
    if (icon.Ok()) m_pFace->normal(&icon, 20, 20, 1.0f);
    // The buttons need the address of a plain bitmap pointer, which the shared pointer cannot
    // supply. This copy must stay valid as long as they exist.
    m_pFaceRaw = m_pFace.get();

    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    // Without wxNO_BORDER GTK asks the window manager for a border: the frame it
    // guesses for it is taken off W x H, which cuts the buttons, and the box
    // lands in the screen's corner instead of where Centre puts it.
    wxDialog::Create(gui, -1, wxString(), wxDefaultPosition, wxSize(W, H), wxNO_BORDER, "dialog");

    wxString left, right;
    const char* leftName = nullptr;
    const char* rightName = nullptr;
    // Each side holds one button, and the later test wins: Yes replaces Ok, No replaces Cancel.
    // Asking for Yes, No and Cancel therefore shows Yes and No.
    if (flags & wxOK) left = "Ok", leftName = "IDS_WXOK";
    if (flags & wxYES) left = "Yes", leftName = "IDS_WXYES";
    if (flags & wxCANCEL) right = "Cancel", rightName = "IDS_WXCANCEL";
    if (flags & wxNO) right = "No", rightName = "IDS_WXNO";
    auto addButton = [&](const char* name, const wxString& label, int x) {
        qwxStaticText* b = new qwxStaticText(this, XRCID(name), wxPoint(x, H - 32), wxSize(80, 22), wxNO_BORDER,
                                             wxDefaultValidator, "control");
        // By name: the toolkit's resource ids are negative, which
        // setAdditionalID_int takes for no id, and a click would send nothing.
        b->setAdditionalID(name);
        b->setLabel(label);
        qwxBitmap** before = b->m_ppParentBitmap;
        b->m_ppParentBitmap = &m_pFaceRaw;
        b->OnSetParentWindowBitmap();
        if (before != b->m_ppParentBitmap) b->refreshControl(false);
        b->m_bHoverHighlight = true;
        b->setHSLModifiers(0.0f, 0.0f, 0.1f);
        b->m_iTextOffsetX = 0;
        b->m_iTextMargin = 4;
        b->SetForegroundColour(wxColour(255, 255, 255));
    };
    const bool both = !left.empty() && !right.empty();
    if (both) {
        // For W = 400 the 80 wide buttons span 110 to 190 and 210 to 290, with 20 between them; a
        // single one spans 160 to 240.
        addButton(leftName, left, W / 2 - 90);
        addButton(rightName, right, W / 2 + 10);
    } else if (!left.empty()) {
        addButton(leftName, left, W / 2 - 40);
    } else if (!right.empty()) {
        addButton(rightName, right, W / 2 - 40);
    }
    Centre(wxBOTH);
    Refresh(true);
    Update();
}

qwxMessageDialog::~qwxMessageDialog() {
    // The buttons point at the face; they go before it.
    DestroyChildren();
    m_pFaceRaw = nullptr;
}

void qwxMessageDialog::OnPaint(wxPaintEvent&) {
    // Created even when there is no face to draw, because a paint handler must make a paint DC for
    // the area to count as repainted.
    wxPaintDC dc(this);
    if (m_pFace && m_pFace->Ok()) dc.DrawBitmap(m_pFace->toolkitBitmap(), 0, 0, false);
}

wxString qwxMessageDialog::FitLines(wxDC& dc, const wxString& text, int width) {
    wxString fitted;
    // The null escape character turns off wxSplit's backslash handling, so backslashes in a path
    // come through unchanged.
    const wxArrayString lines = wxSplit(text, '\n', '\0');
    for (size_t n = 0; n < lines.size(); ++n) {
        if (n > 0) fitted += '\n';
        wxString rest = lines[n];
        // Each round removes at least one character, so the loop ends even if a single character
        // is wider than the limit.
        while (dc.GetTextExtent(rest).x > width) {
            // The longest start that fits, at least one character.
            wxArrayInt ends;
            dc.GetPartialTextExtents(rest, ends);
            // ends[i] is the width of the first i + 1 characters. For widths 10, 20, 30, 40 and a
            // limit of 25, the next line stops at 2, the number of characters that fit.
            size_t fits = 1;
            while (fits < ends.size() && ends[fits] <= width) ++fits;
            size_t cut = fits;
            // The search includes the character just past the fitting part: for "ab cd" with 2
            // fitting, the space at 2 is found and "ab" stays whole.
            const size_t space = rest.find_last_of(' ', fits);
            // A space at position 0 is refused, since cutting there would take nothing off the
            // text.
            if (space != wxString::npos && space > 0) cut = space;
            wxString head = rest.Left(cut);
            head.Trim(true);
            fitted += head + '\n';
            rest = rest.Mid(cut);
            rest.Trim(false);
        }
        fitted += rest;
    }
    return fitted;
}

void qwxMessageDialog::DrawMultiLineText(wxDC* dc, const wxString& text, int x, int y, int lineStep) {
    if (text.Find('\n') == wxNOT_FOUND) {
        dc->DrawText(text, x, y);
        return;
    }
    int offset = 0;
    wxString rest = text;
    int at;
    while ((at = rest.Find('\n')) != wxNOT_FOUND) {
        const wxString line = rest.Left(at);
        // An empty line draws nothing but still moves the offset, so blank lines keep their
        // height. With y = 40 and a step of 28, lines go to 40, 68 and 96.
        if (!line.empty()) dc->DrawText(line, x, y + offset);
        offset += lineStep;
        rest = rest.Mid(at + 1);
    }
    // The text after the last line break, which the loop does not draw.
    dc->DrawText(rest, x, y + offset);
}

/*
 * Provides the main editor window around the rack of module panels. The constructor loads the skin
 * layout and the pictures for empty slots, but the window itself is made later, in OnCreatePanel,
 * which then adds the scroll bar and has the rack built. The layout state and the file selector
 * hook are shared by all editors in the process, while the pictures belong to one editor and are
 * freed with it. Header and splitter panels are made here on request, and scroll bar events are
 * turned into a rack offset.
 */
#include "Vorlance/editor/VlxGUI.h"

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "Vorlance/editor/chainHeaderPanel.h"
#include "Vorlance/editor/splitterPanels.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxFileSelector.h"
#include "qwxEditor/qwxModulePanel.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxModeling/qwxBodeFlogger.h"

extern wxString g_resourceDirectory;

namespace {
// Counts load attempts, failed ones included; calls answered from the remembered result don't add
// to it.
int g_layoutLoads = 0;
bool g_layoutLoaded = false;
bool g_layoutTried = false;
// The bank and program commands choose their files here while an editor is open.
qwxFileSelectorHook g_fileSelector;
}  // namespace

wxBEGIN_EVENT_TABLE(VlwGUI, qwxGenericGUI)
    EVT_SIZE(VlwGUI::OnSize)
    EVT_MOVE(VlwGUI::OnMove)
    EVT_SCROLL(VlwGUI::OnScrollbar)
wxEND_EVENT_TABLE()

int VlwGUI::layoutLoadCount() { return g_layoutLoads; }

// Loads the skin once per process and answers later calls from the remembered result. It tries
// Vorlance.xrc first and skin.xrc after that, and returns false only when neither loads.
bool VlwGUI::loadLayoutOnce() {
    if (g_layoutTried) return g_layoutLoaded;
    g_layoutTried = true;
    TKLLOG(TKL_LOG_VERBOSE, "Adding xml handlers...");
    // wxWidgets keeps one process-wide list of image handlers and takes ownership of those added,
    // so each is added only if its type has none yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    TKLLOG(TKL_LOG_VERBOSE, "Loading custom XML handlers...");
    qwxRegisterEditorXmlHandlers();
    TKLLOG(TKL_LOG_VERBOSE, "Finished adding xml handlers. Loading xrc file...");
    wxXmlResource* res = wxXmlResource::Get();
    const wxString main = g_resourceDirectory + "/skins/Vorlance.xrc";
    // The loader asserts on a path whose folder is missing: test the file first.
    auto load = [res](const wxString& path) { return wxFileExists(path) && res->Load(path); };
    bool ok = load(main);
    if (!ok) {
        // Drops whatever the failed attempt may have left registered under this path before the
        // fallback is loaded.
        res->Unload(main);
        ok = load(g_resourceDirectory + "/skins/skin.xrc");
    }
    ++g_layoutLoads;
    TKLLOG(TKL_LOG_VERBOSE, "XRC file(s) load = %s", ok ? "Ok" : "Failed!");
    g_layoutLoaded = ok;
    // A failed load is tried again at the next opening: the user may reinstall.
    if (!ok) g_layoutTried = false;
    return ok;
}

// A failed layout load is reported but does not stop construction; the remaining members are set
// up all the same.
VlwGUI::VlwGUI(Vw_miscNativeAccess* engine, wxWindow* parent) : qwxGenericGUI(engine, parent) {
    TKL_SCOPE("VlwGUI");
    // The tube page's "Bode..." test records with the Bode recorder.
    qwxBodeInstallTubeHook();
    TKLLOG(TKL_LOG_VERBOSE, "this = %p, m_pVwPlugin = %p, pParent = %p", static_cast<void*>(this),
           static_cast<void*>(engine), static_cast<void*>(parent));
    // The editor has no window yet: the system's message box, not the skinned one.
    if (!loadLayoutOnce())
        ::qwxMessage(wxOK | wxICON_ERROR, "%s", "Please reinstall program.\nCould not load resource file.");
    m_pHeaderPanel = nullptr;
    // The slots start out null, so a slot without a panel can be told from a filled one.
    for (qwxModulePanel*& slot : m_pEmptyPanels) slot = nullptr;
    m_bFrozen = false;
    m_iScrollPosition = 0;
    m_iTotalHeight = 0;
    TKLLOG(TKL_LOG_VERBOSE, "Loading 'empty bitmaps'...");
    m_pEmptyAboveBitmap = new qwxBitmap(g_resourceDirectory + "/skins/empty_above.jpg", wxBITMAP_TYPE_ANY);
    m_pEmptyBelowBitmap = new qwxBitmap(g_resourceDirectory + "/skins/empty_below.jpg", wxBITMAP_TYPE_ANY);
    TKLLOG(TKL_LOG_VERBOSE, "Loading 'empty bitmaps' done.");
    qwxSetFileSelectorHooks(&g_fileSelector);
}

VlwGUI::~VlwGUI() {
    TKL_SCOPE("~VlwGUI");
    // Takes the hook out only while it still points at this selector; one installed by other code
    // in the meantime stays.
    if (qwxGetFileSelectorHooks() == &g_fileSelector) qwxSetFileSelectorHooks(nullptr);
    // The slots borrow the two pictures: they go first.
    destroyRack();
    delete m_pEmptyAboveBitmap;
    m_pEmptyAboveBitmap = nullptr;
    delete m_pEmptyBelowBitmap;
    m_pEmptyBelowBitmap = nullptr;
}

// Order matters: the window must exist before the scroll bar can become its child, and the rack is
// filled last.
bool VlwGUI::OnCreatePanel() {
    TKL_SCOPE("OnCreatePanel");
    const wxSize size = m_pEngine->getGUISize();
    Create(m_pParentWindow, wxID_ANY, wxPoint(0, 0), size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    Show();
    m_pScrollBar = new wxScrollBar(this, wxID_ANY, wxPoint(750, 0),
                                   wxSize(-1, m_pEngine->getCurrentUnitHeight() * 64), wxSB_VERTICAL,
                                   wxDefaultValidator, "scrollBar");
    // The arguments are position 0, thumb size 16, range 50 and page size 15, so the thumb
    // position runs from 0 to 50 - 16 = 34.
    m_pScrollBar->SetScrollbar(0, 16, 50, 15);
    SetBackgroundColour(wxColour(0, 0, 0));
    refreshModuleConfiguration(true);
    return true;
}

void VlwGUI::OnRefreshGUI() {
    TKL_SCOPE("OnRefreshGUI");
    Refresh(true);
}

// The file is only logged, yet the result is true.
bool VlwGUI::OnUnhandledDroppedFile(wxString& path) {
    TKLLOG(TKL_LOG_STATUS, "File is being droped into us: %s", (const char*)path.utf8_str());
    return true;
}

// The header stands for no single module, so it gets a null module and works through the engine.
qwxModulePanel* VlwGUI::createHeaderPanel(wxPoint& position) {
    return new chainHeaderPanel(this, nullptr, m_pEngine, position);
}

qwxModulePanel* VlwGUI::OnCreateSplitterPanel(int kind, Vw_miscCoreAccess* module, const wxPoint& position) {
    return vlxCreateSplitterPanel(this, kind, module, m_pEngine, position);
}

void VlwGUI::OnSize(wxSizeEvent& event) {
    TKLLOG(TKL_LOG_STATUS, "VlwGUI (re)sized: %d x % d", event.GetSize().x, event.GetSize().y);
    // Skip passes the event on, so that the default size handling still runs after the log line.
    event.Skip();
}

void VlwGUI::OnMove(wxMoveEvent& event) {
    const wxSize size = GetSize();
    TKLLOG(TKL_LOG_STATUS, "VlwGUI moved: %d , % d. Size is %d x %d", event.GetPosition().x, event.GetPosition().y,
           size.x, size.y);
    event.Skip();
}

void VlwGUI::OnScrollbar(wxScrollEvent&) {
    // The rack moves against the thumb, hence the minus sign: a thumb position of 5 asks for
    // offset -5, and 0 puts the rack back at its top.
    if (m_pScrollBar) updateScrollPosition(-m_pScrollBar->GetThumbPosition(), true, true);
}

/*
 * Opens an engine's editor on the host window of an Audio Unit view and closes it again. CreateUI
 * gets the engine from the edited unit, closes an earlier window, picks a window style, lets the
 * engine build its editor there and announces the view. The destructor withdraws the announcement
 * first, then closes the window only if the unit still hands out an engine. The set of live view
 * addresses lets a view pointer be checked without following it.
 */
#include "qwxAudioPlugin/AU/qwxAuWrapperView.h"

#include <cstring>
#include <set>

#include "qwxAudioPlugin/AU/qwxAuComponentEntry.h"
#include "qwxAudioPlugin/AU/qwxAuWrapper.h"
#include "qwxAudioPlugin/VST/qwxDllApp.h"
#include "qwxAudioPlugin/VST/qwxPluginWindows.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxMessage/qwxLog.h"

namespace {

// Views that exist now; the host's main thread alone adds and removes them.
std::set<const void*>& liveViews() {
    static std::set<const void*> views;
    return views;
}

const char* yesNo(bool b) {
    return b ? "Yes" : "No";
}

}  // namespace

ComponentDescription qwxAuViewDescription() {
    ComponentDescription d;
    d.componentType = kAudioUnitCarbonViewComponentType;
    d.componentSubType = fourCC("VL3a");
    d.componentManufacturer = fourCC("Tklx");
    return d;
}

extern "C" OSStatus qwxAuWrapperViewEntry(ComponentParameters* params, void* storage) {
    return qwxAuComponentEntry<qwxAuWrapperView>(params, storage);
}

qwxAuWrapperView::qwxAuWrapperView(ComponentInstance instance) : AUCarbonViewBase(instance, 0.1f) {
    TKL_SCOPE("qwxAuWrapperView");
    // Registered until the destructor's last line, so the view still counts as live while the
    // destructor talks to the unit.
    liveViews().insert(this);
}

// Compares addresses only, so a dangling pointer may be passed in; null is never live.
bool qwxAuWrapperView::isLive(const void* view) {
    return view && liveViews().count(view) != 0;
}

Vw_miscNativeAccess* qwxAuWrapperView::askEngine(OSStatus* result) {
    // The buffer works both ways: it goes in holding this view's address, which tells the unit who
    // asks, and comes back holding the engine.
    void* buffer = this;
    UInt32 size = sizeof buffer;
    const OSStatus status =
        AudioUnitGetProperty(GetEditAudioUnit(), tklFilterObjectPropertyID, kAudioUnitScope_Global, 0, &buffer, &size);
    if (result) *result = status;
    return status == noErr && size == sizeof buffer ? static_cast<Vw_miscNativeAccess*>(buffer) : nullptr;
}

qwxAuWindowChoice qwxAuWrapperView::chooseWindow(Vw_miscNativeAccess* engine) {
    qwxAuWindowChoice choice;
    qwxTextFile* file = engine->openOptionsFile(false);
    choice.override = engine->getPrefBool(file, "au_override_style_2", false);
    choice.standard = engine->getPrefBool(file, "au_standard_style", true);
    choice.stayOnTop = engine->getPrefBool(file, "au_stayontop_style", true);
    choice.emulateMovement = engine->getPrefBool(file, "au_em_move_style", false);
    engine->closeOptionsFile(file);
    // Without the override the stored styles do not count: a file with standard off and movement
    // on still gives standard on, stay-on-top on, movement off.
    if (!choice.override) {
        choice.standard = true;
        choice.stayOnTop = true;
        choice.emulateMovement = false;
    }
    TKLLOG(TKL_LOG_STATUS, "Window settings: Override: %s, Using Standard style :%s, Using Stay On Top: %s, Using EmMove: %s",
           yesNo(choice.override), yesNo(choice.standard), yesNo(choice.stayOnTop), yesNo(choice.emulateMovement));
    return choice;
}

// A unit that gives no engine leaves the pane empty and the host an error.
OSStatus qwxAuWrapperView::CreateUI(float, float) {
    TKL_SCOPE("CreateUI");
    if (!m_pPlugin) m_pPlugin = askEngine();
    if (!m_pPlugin) {
        TKLLOG(TKL_LOG_ERROR, "The edited unit gives this view no engine");
        return kAudioUnitErr_NoConnection;
    }
    // CreateUI may run again on the same view; closing first keeps at most one window open.
    unhookGUI();
    // Paired with dontSkipProcessing below, so no return may be added between the two.
    m_pPlugin->doSkipProcessing(false, false);
    const wxSize size = m_pPlugin->getGUISize();
    const qwxAuWindowChoice choice = chooseWindow(m_pPlugin);

    wxWindow* holder = nullptr;
    if (!mCarbonWindow || !qwxToolkitHasDisplay()) {
        TKLLOG(TKL_LOG_WARNING, "No host window or no display: the editor stays closed");
    } else if (choice.standard) {
        m_pTlwHook = new qwxMacTlwHook(mCarbonWindow, m_pPlugin->getGUISize(), choice.stayOnTop, false);
        // A constructor returns no result, so this flag tells whether the reparenting worked; if
        // not, the unused frame is deleted at once.
        if (m_pTlwHook->m_bEmbedded) {
            holder = m_pTlwHook;
        } else {
            TKLLOG(TKL_LOG_ERROR, "Host window 0x%lx cannot take the editor", mCarbonWindow);
            unhookGUI();
        }
    } else {
        m_pTlw = new qwxMacTLW(mCarbonWindow, m_pPlugin->getGUISize(), choice.stayOnTop, true, choice.emulateMovement,
                               0, 0);
        holder = m_pTlw;
    }
    if (holder) {
        // The engine's editor fills the window; a plain panel for an engine that builds none.
        if (!m_pPlugin->createGUI(holder))
            m_pPlaceholder = qwxMakeEditorPlaceholder(holder, holder->GetClientSize());
        // g_pApp is null inside a wx host, whose own top window is then left alone.
        if (g_pApp) g_pApp->SetTopWindow(holder);
        holder->Refresh();
    }
    SizeControl(mCarbonPane, size.GetWidth(), size.GetHeight());
    m_pPlugin->dontSkipProcessing();
    announceAuView(true);
    if (holder) qwxPumpToolkit(10);
    return noErr;
}

void qwxAuWrapperView::announceAuView(bool announce) {
    // All views share this slot; being static, its address stays valid after the call.
    static qwxAuWrapperView* pAnnounce = nullptr;
    pAnnounce = announce ? this : nullptr;
    AudioUnitSetProperty(GetEditAudioUnit(), tklViewObjectPropertyID, kAudioUnitScope_Global, 0, &pAnnounce,
                         sizeof pAnnounce);
}

void qwxAuWrapperView::unhookGUI() {
    TKL_SCOPE("unhookGUI");
    // The placeholder is a child of the window and is deleted with it, so only the pointer is
    // dropped.
    m_pPlaceholder = nullptr;
    closeQwxTlwHook(m_pTlwHook);
    closeQwxTlw(m_pTlw);
    m_pTlwHook = nullptr;
    m_pTlw = nullptr;
}

qwxAuWrapperView::~qwxAuWrapperView() {
    TKL_SCOPE("~qwxAuWrapperView");
    if (GetEditAudioUnit()) {
        announceAuView(false);
        OSStatus status = noErr;
        // m_pPlugin is just the address kept from CreateUI and cannot show whether the engine
        // still exists, so the unit is asked anew.
        Vw_miscNativeAccess* engine = askEngine(&status);
        TKLLOG(TKL_LOG_STATUS,
               "qwxAuWrapperView dtor. Verifying... GetEditAudioUnit: %p, Vw_miscNativeAccess: %p, AudioUnitGetProperty: %d",
               static_cast<void*>(GetEditAudioUnit()), static_cast<void*>(engine), int(status));
        if (engine) {
            TKLLOG(TKL_LOG_VERBOSE, "m_pPlugin appear to be valid still. Closing GUI");
            unhookGUI();
        } else {
            TKLLOG(TKL_LOG_VERBOSE, "m_pPlugin do NOT appear to be valid still. Assuming GUI is closed already.");
        }
    }
    m_pTlwHook = nullptr;
    m_pTlw = nullptr;
    liveViews().erase(this);
}

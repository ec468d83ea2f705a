/*
 * Puts the engine's editor into a window the host supplies and takes it down again. A size query
 * or an opening first acquires the toolkit, which is then held until the destructor. Opening next
 * asks the host who it is, lets chooseWindow settle the style, builds either the hook or the
 * overlay window and has the engine create its controls inside. At most one of the two windows
 * exists at a time, and closing clears both pointers and systemWindow, so one editor object can be
 * opened again and again.
 */
#include "qwxAudioPlugin/VST/wxVstEditor.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "qwxAudioPlugin/VST/qwxDllApp.h"
#include "qwxAudioPlugin/VST/qwxPluginWindows.h"
#include "qwxAudioPlugin/VST/qwxVSTWrapper.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxMessage/qwxLog.h"

namespace {

const char* yesNo(bool b) {
    return b ? "Yes" : "No";
}

std::string lower(std::string text) {
    // Without the cast, a byte above 127 would reach tolower as a negative int where char is
    // signed, which is undefined behaviour.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

wxVstEditor::wxVstEditor(qwxVSTWrapper* owner, Vw_miscNativeAccess* nativeEngine)
    : AEffEditor(owner), engine(nativeEngine), effectX(owner), wrapper(owner) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = 10;
    rect.right = 10;
    wrapper->setEditor(this);
}

wxVstEditor::~wxVstEditor() {
    // Gives back the toolkit only if startToolkit got it, so acquire and release stay paired.
    if (toolkitAcquired) qwxReleaseToolkit();
}

AudioEffectX* wxVstEditor::getEffect() {
    return wrapper;
}

bool wxVstEditor::startToolkit() {
    // A success is remembered, so repeated size queries and openings acquire the toolkit once. A
    // failure is not, so the next call tries again.
    if (!toolkitAcquired && !qwxForeignGtkVersion()) toolkitAcquired = qwxAcquireToolkit();
    return toolkitAcquired;
}

// The size depends on the screen and the toolkit's scroll bar, so the host's
// size query, which comes just before it opens the editor, starts the toolkit.
bool wxVstEditor::getRect(ERect** out) {
    startToolkit();
    const wxSize size = engine->getGUISize();
    rect.top = 0;
    rect.left = 0;
    // The rectangle's fields are 16 bits wide, hence the casts. The host receives a pointer to
    // this member, so the answer lasts only as long as the editor and changes with the next query.
    rect.bottom = int16_t(size.GetHeight());
    rect.right = int16_t(size.GetWidth());
    *out = &rect;
    return true;
}

// Settles the style in rising precedence: defaults by host name, then the options file if its
// override flag is set, then a non-empty override text. A null product counts as empty and keeps
// the general defaults, standard style without movement emulation.
qwxVstWindowChoice wxVstEditor::chooseWindow(const char* hostProduct, int hostVstVersion, int offsetX, int offsetY,
                                             Vw_miscNativeAccess* engine, const char* overrides) {
    qwxVstWindowChoice choice;
    bool defaultStandard = true;
    bool defaultEmMove = false;
    choice.offsetX = float(offsetX);
    choice.offsetY = float(offsetY);
    const std::string product = lower(hostProduct ? hostProduct : "");
    if (product.find("tracktion") != std::string::npos) {
        TKLLOG(TKL_LOG_STATUS, "VST host %s identified as a Tracktion host.", hostProduct);
        defaultStandard = false;
        defaultEmMove = true;
    }
    if (product.find("cubase") != std::string::npos) {
        TKLLOG(TKL_LOG_STATUS, "VST host %s identified as Cubase", hostProduct);
        // Versions compare as plain numbers: 2300 takes the overlay with movement emulation, while
        // 2400 takes it without and with a vertical offset of 9. That offset replaces the caller's
        // and stays even if the options or the text change the style.
        if (hostVstVersion < 2400) {
            defaultStandard = false;
            defaultEmMove = true;
        } else {
            TKLLOG(TKL_LOG_STATUS, "Cubase has VST version 2.4 or above. Turning off bDefaultEmMove");
            choice.offsetY = 9.0f;
            defaultStandard = false;
            defaultEmMove = false;
        }
    }

    qwxTextFile* file = engine->openOptionsFile(false);
    choice.override = engine->getPrefBool(file, "vst_override_style_2", false);
    choice.standard = engine->getPrefBool(file, "vst_standard_style", defaultStandard);
    choice.stayOnTop = engine->getPrefBool(file, "vst_stayontop_style", true);
    choice.emulateMovement = engine->getPrefBool(file, "vst_em_move_style", defaultEmMove);
    engine->closeOptionsFile(file);

    const std::string words = overrides ? overrides : "";
    if (!words.empty()) {
        // The text replaces all three switches at once, and a word left out means off:
        // "bStayOnTop" alone gives standard off, stay on top on and emulation off. The search is
        // case-sensitive.
        choice.standard = words.find("bStandard") != std::string::npos;
        choice.stayOnTop = words.find("bStayOnTop") != std::string::npos;
        choice.emulateMovement = words.find("bEmulateMovements") != std::string::npos;
        TKLLOG(TKL_LOG_STATUS, "cGUIoverrides: Using Standard style :%s, Using Stay On Top: %s, Using EmMove: %s",
               yesNo(choice.standard), yesNo(choice.stayOnTop), yesNo(choice.emulateMovement));
        choice.override = true;
    }
    // With no override in force, the three values read from the options file are discarded in
    // favour of the host defaults.
    if (!choice.override) {
        choice.standard = defaultStandard;
        choice.stayOnTop = true;
        choice.emulateMovement = defaultEmMove;
    }
    TKLLOG(TKL_LOG_STATUS, "Window settings: Override: %s, Using Standard style :%s, Using Stay On Top: %s, Using EmMove: %s",
           yesNo(choice.override), yesNo(choice.standard), yesNo(choice.stayOnTop), yesNo(choice.emulateMovement));
    return choice;
}

// The host passes an X11 window id; without a display no window can be made,
// and inside a host of another GTK version the toolkit may not start at all.
bool wxVstEditor::open(void* window) {
    TKL_SCOPE("open");
    // Closing first keeps the old window from being lost when hook or overlay is assigned below.
    if (isOpen()) close();
    if (!window || !startToolkit() || !qwxToolkitHasDisplay()) {
        TKLLOG(TKL_LOG_WARNING, "No host window, no display or the host runs another GTK: the editor stays closed");
        return false;
    }
    systemWindow = window;
    // From here on each way out must call dontSkipProcessing, as both the failure branch and the
    // normal end do. The early return above comes before this call and needs none.
    engine->doSkipProcessing(false, false);

    // Zeroed so that a query the host leaves unanswered reads as empty text; the last byte is
    // forced to zero below in case an answer fills the array.
    char vendor[70] = {0};
    char product[70] = {0};
    effectX->getHostVendorString(vendor);
    effectX->getHostProductString(product);
    vendor[sizeof vendor - 1] = 0;
    product[sizeof product - 1] = 0;
    const int vendorVersion = effectX->getHostVendorVersion();
    const int vstVersion = effectX->getMasterVersion();
    TKLLOG(TKL_LOG_STATUS, "VST host Vendor: \"%s\"", vendor);
    TKLLOG(TKL_LOG_STATUS, "VST host Product: \"%s\"", product);
    TKLLOG(TKL_LOG_STATUS, "VST host Product version: %d", vendorVersion);
    TKLLOG(TKL_LOG_STATUS, "VST host version, %d", vstVersion);
    TKLLOG(TKL_LOG_STATUS, "GUI offset (%d, %d)", wrapper->guiOffsetX, wrapper->guiOffsetY);

    const std::string overrides = wrapper->getGUIoverrides();
    const qwxVstWindowChoice choice =
        chooseWindow(product, vstVersion, wrapper->guiOffsetX, wrapper->guiOffsetY, engine, overrides.c_str());

    const unsigned long host = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window));
    const wxSize size = engine->getGUISize();
    wxWindow* holder = nullptr;
    if (choice.standard) {
        hook = new qwxMacTlwHook(host, size, choice.stayOnTop, false);
        holder = hook;
        // The hook is built before it is known whether embedding worked. On failure close disposes
        // of it and clears systemWindow, leaving the editor ready for another attempt.
        if (!hook->m_bEmbedded) {
            TKLLOG(TKL_LOG_ERROR, "Host window 0x%lx cannot take the editor", host);
            close();
            engine->dontSkipProcessing();
            return false;
        }
    } else {
        overlay = new qwxMacTLW(host, size, choice.stayOnTop, true, choice.emulateMovement, choice.offsetX,
                                choice.offsetY);
        holder = overlay;
    }
    TKLLOG(TKL_LOG_STATUS, "GetSize of parent window %dx%d", holder->GetSize().GetWidth(), holder->GetSize().GetHeight());
    TKLLOG(TKL_LOG_STATUS, "GetPosition of parent window %dx%d", holder->GetPosition().x, holder->GetPosition().y);

    // The engine's editor fills the window; a plain panel stands in for an
    // engine that builds none.
    if (!engine->createGUI(holder)) placeholder = qwxMakeEditorPlaceholder(holder, holder->GetClientSize());
    if (g_pApp) g_pApp->SetTopWindow(holder);
    holder->Refresh();
    engine->dontSkipProcessing();
    qwxPumpToolkit(10);
    return true;
}

void wxVstEditor::close() {
    TKL_SCOPE("close");
    // Closing the window deletes the engine's editor with it; the editor's
    // destructor makes the engine forget it.
    placeholder = nullptr;  // a child of the window, deleted with it
    // Both calls are made whichever style is open, so at least one of them receives a null
    // pointer. The toolkit stays acquired for the next opening.
    closeQwxTlwHook(hook);
    closeQwxTlw(overlay);
    hook = nullptr;
    overlay = nullptr;
    systemWindow = nullptr;
}

// Hosts that send idle calls drive the toolkit from here; the windows' own
// timers drive it where the host runs a glib main loop but sends none.
void wxVstEditor::idle() {
    if (isOpen()) qwxPumpToolkit(10);
}

void wxVstEditor::setParameter(long /*index*/, float /*value*/) {}

void wxVstEditor::parameterChanged(long /*index*/) {}

void wxVstEditor::draw(ERect* area) {
    TKL_SCOPE("draw");
    wxWindow* gui = engine->getGUI();
    if (!gui) gui = placeholder;
    if (!gui || !area) return;
    // Turns edges into position and size: left 10, top 20, right 110, bottom 70 becomes a 100 by
    // 50 area at (10, 20).
    const wxRect part(area->left, area->top, area->right - area->left, area->bottom - area->top);
    TKLLOG(TKL_LOG_VERBOSE, "Updating part of screen...");
    // Refresh only marks the area as needing a repaint; Update carries it out before returning.
    gui->Refresh(true, &part);
    gui->Update();
}

// The Audio Unit view: fetches the engine from the effect through a custom
// property, reads the plug-in window options, puts one of the two plug-in
// windows on the host's window, lets the engine build its editor into it and
// announces itself to the effect, so whichever of the two goes first closes
// the editor. Views register in a process-local list for as long as they
// live; the effect accepts and serves only views on that list.
#pragma once

#include "platform/AUCarbonViewBase.h"

class Vw_miscNativeAccess;
class qwxMacTLW;
class qwxMacTlwHook;
class wxWindow;

extern "C" OSStatus qwxAuWrapperViewEntry(ComponentParameters* params, void* storage);

// How the bundle describes the view: 'auvw', "VL3a", "Tklx".
ComponentDescription qwxAuViewDescription();

// The window an opening uses, after the override rule.
struct qwxAuWindowChoice {
    bool override = false;
    bool standard = true;
    bool stayOnTop = true;
    bool emulateMovement = false;
};

class qwxAuWrapperView : public AUCarbonViewBase {
public:
    explicit qwxAuWrapperView(ComponentInstance instance);
    ~qwxAuWrapperView() override;

    OSStatus CreateUI(float xOffset, float yOffset) override;
    void unhookGUI();
    void announceAuView(bool announce);

    // True for a view that exists now in this process (main thread only).
    static bool isLive(const void* view);
    static qwxAuWindowChoice chooseWindow(Vw_miscNativeAccess* engine);
    // The engine as the edited unit gives it to this view; null when it gives none.
    Vw_miscNativeAccess* askEngine(OSStatus* result = nullptr);

    qwxMacTLW* m_pTlw = nullptr;
    qwxMacTlwHook* m_pTlwHook = nullptr;
    Vw_miscNativeAccess* m_pPlugin = nullptr;
    wxWindow* m_pPlaceholder = nullptr;  // a child of the window, closed with it
};

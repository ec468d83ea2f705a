// What the module base and the splitter modules need of module panels, which
// live with the editor. The editor installs its implementation once; until it
// does, a module has no panel to show and nothing is called.
#pragma once

#include <wx/gdicmn.h>

#include "qwxAudioPlugin/qwxEngineTypes.h"

class qwxModulePanelHooks {
public:
    // Posts the panel's asynchronous refresh (now false) or refreshes at once.
    virtual void reflectPresetOnGUI(qwxModulePanel* panel, bool now) = 0;
    // The toolkit's deferred destruction of the panel window.
    virtual void destroyPanel(qwxModulePanel* panel) = 0;
    // Builds the panel of a splitter module: kind 1 path A, 2 path B (the path A
    // panel marked as B), 3 the merge.
    virtual qwxModulePanel* createSplitterPanel(int kind, qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                                Vw_miscNativeAccess* engine, const wxPoint& position) = 0;

protected:
    ~qwxModulePanelHooks() {}
};

// Not owned; null removes the hooks.
void qwxSetModulePanelHooks(qwxModulePanelHooks* hooks);
qwxModulePanelHooks* qwxGetModulePanelHooks();

// What the engine needs of the editor and its MIDI map dialog, which are built
// with the editor. The editor installs its implementation once; until it does,
// the engine has no editor to tell and nothing is called. Every call may come
// from a host, MIDI or audio thread: the implementation posts the work to the
// GUI thread and returns at once (except the modal MIDI map dialog, which runs
// on the GUI thread that opened it).
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "qwxAudioPlugin/qwxEngineTypes.h"

class wxWindow;

// The MIDI map dialog as the engine's MIDI input sees it while it learns.
class qwxMidiLearner {
public:
    // True when the dialog was waiting and took the message.
    virtual bool processMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) = 0;

protected:
    ~qwxMidiLearner() {}
};

class qwxEditorHooks {
public:
    // Posts "IDS_ASYNC_REFRESH_MODULES" to the editor: the rack is rebuilt later.
    virtual void refreshModuleConfiguration(wxWindow* editor) = 0;
    // Posts a refresh of the editor's chain header, when it has one.
    virtual void refreshChainHeader(wxWindow* editor) = 0;
    // Posts the panel's OnEnableDisableControls to the GUI thread.
    virtual void enableDisableControls(qwxModulePanel* panel) = 0;
    // Posts "IDS_LOAD_DEFAULT_CABINET" with the cabinet name and the module that wants it.
    virtual void loadDefaultCabinet(wxWindow* editor, const wxString& cabinet, Vw_miscCoreAccess* module) = 0;
    // Makes the MIDI map dialog for one map pair (-1, -1: every entry), filled
    // from the engine; null when it cannot be made.
    virtual qwxMidiLearner* createMidiMapDialog(wxWindow* parent, int windowId, const wxString& title,
                                                const wxSize& size, Vw_miscNativeAccess* engine, int module,
                                                int id) = 0;
    // Shows it modally; returns when the user closes it.
    virtual void showMidiMapDialog(qwxMidiLearner* dialog) = 0;
    virtual void destroyMidiMapDialog(qwxMidiLearner* dialog) = 0;

protected:
    ~qwxEditorHooks() {}
};

// Not owned; null removes the hooks.
void qwxSetEditorHooks(qwxEditorHooks* hooks);
qwxEditorHooks* qwxGetEditorHooks();

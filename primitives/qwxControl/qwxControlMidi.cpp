/*
 * Matches a menu command against two ids that are looked up by resource name at run time, hence
 * comparisons rather than a switch, and forwards a match to the engine.
 */
#include "qwxControl/qwxControlMidi.h"

#include <wx/xrc/xmlres.h>

#include "qwxAudioPlugin/Vw_miscNativeAccess.h"

int qwxMidiLearnMenuId() { return wxXmlResource::GetXRCID("IDS_QWX_CONTROL_MIDI_LEARN"); }
int qwxMidiClearMenuId() { return wxXmlResource::GetXRCID("IDS_QWX_CONTROL_MIDI_CLEAR"); }

bool qwxControlMidiMenuCommand(Vw_miscNativeAccess* engine, wxWindow* parent, int command,
                               int module, int parameter) {
    if (!engine) return false;
    if (command == qwxMidiLearnMenuId()) return engine->dialogMidiMap(parent, module, parameter);
    if (command == qwxMidiClearMenuId()) {
        engine->createNewMidiMap(module, parameter, -1, -1);
        // Reports success unconditionally, unlike the learn branch.
        return true;
    }
    return false;
}

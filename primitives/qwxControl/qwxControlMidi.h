// The MIDI-learn menu of a control and what its two entries do in the engine. The
// control shows the menu; its panel receives the command, learns the parameter from
// the control's synchronous default event and calls qwxControlMidiMenuCommand.
#pragma once

class wxWindow;
class Vw_miscNativeAccess;

// Window ids of "Midi learn..." and "Midi clear" (layout resource names).
int qwxMidiLearnMenuId();
int qwxMidiClearMenuId();

// Learn opens the engine's MIDI mapping dialog for (module, parameter); clear
// leaves the parameter mappable with no controller. Answers false for any other
// command or without an engine.
bool qwxControlMidiMenuCommand(Vw_miscNativeAccess* engine, wxWindow* parent, int command,
                               int module, int parameter);

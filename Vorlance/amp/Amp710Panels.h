// The faces of amp_07 .. amp_10: amp_07's voicing buttons act as one radio group
// and grey Presence in the voicing without feedback; amp_08's channel lever
// shows the selected channel's values and enables the controls of that channel.
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

class wxCommandEvent;

// Knobs, then the five voicing buttons; the module on or off decides the rest.
class amp_07_gui : public VlxFacePanel {
public:
    amp_07_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
               wxPoint& position)
        : VlxFacePanel(editor, module, nativeAccess, position, description) {}
    static const VLX_FACE_DESCRIPTION description;
    enum { KNOBS = 7, BUTTONS = 5 };

    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;
    void OnEnableDisableControls() override { OnReflectPresetOnGUI(); }

private:
    void OnVoicingButton(wxCommandEvent& event);
};

class amp_08_gui : public VlxReflectingFacePanel {
public:
    amp_08_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
               wxPoint& position)
        : VlxReflectingFacePanel(editor, module, nativeAccess, position, description) {}
    static const VLX_FACE_DESCRIPTION description;

    void OnReflectPresetOnGUI() override;

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;
};

VLX_REFLECTING_FACE_PANEL(amp_09_gui);
VLX_REFLECTING_FACE_PANEL(amp_10_gui);

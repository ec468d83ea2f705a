// The faces of the Zov and Karvex amplifiers: knobs that each send one id, a
// three-position channel knob and channel-select buttons that only select. Every
// channel change goes to the module first; the panel then reads the channel back.
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

// What the three-channel faces share. Ids below 0 in a description are controls
// the panel handles itself (the channel knob, lamps).
class ZovKarvexPanel : public VlxFacePanel {
public:
    enum { CHANNEL_KNOB = -1, LAMP = -2 };

    ZovKarvexPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                   const wxPoint& position, const VLX_FACE_DESCRIPTION& description);

    void OnEnableDisableControls() override;
    void OnReflectPresetOnGUI() override;

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;

    // The channel read back: 0 Clean, 1 Crunch, 2 Ultra, -1 none.
    int shownChannel();
    // The channel knob at the channel read back; left in place with none.
    void showChannelKnob();
    // Knobs (sent as values) from the module, each starting from what it shows, so
    // an id the module leaves unanswered leaves its knob in place.
    void showKnobs();
    // Every found control (lamps included) by the module's state, then `greyed`
    // while Clean is selected.
    void enableControls(bool clean, std::initializer_list<const char*> greyed);
    // Shows a whole position on a stepped control.
    static void showStep(qwxControl& c, int n);

    bool cleanShown = false;
};

class amp_ostrelZov_gui : public ZovKarvexPanel {
public:
    amp_ostrelZov_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                      wxPoint& position, const VLX_FACE_DESCRIPTION& face = description);
    static const VLX_FACE_DESCRIPTION description;

    void OnReflectPresetOnGUI() override;

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;
};

// The preamp's face: the amp's without presence and resonance.
class pre_ostrelZov_gui : public amp_ostrelZov_gui {
public:
    pre_ostrelZov_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                      wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;
};

class amp_ostrelKarvex_gui : public ZovKarvexPanel {
public:
    amp_ostrelKarvex_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                         wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;

    void OnReflectPresetOnGUI() override;
};

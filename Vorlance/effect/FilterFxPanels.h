// The panels of the wah, the phaser, the auto-swell and the octave down: skinned faces
// whose knobs each send one id, and groups of buttons that each choose one value of
// an id (the wah's modes and filter types, the phaser's shapes).
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

// A button that chooses a value: pressing it presses it silently and sends the value,
// as an integer or as a boolean; the group's other buttons are released by the layout.
struct VLX_FACE_CHOICE {
    const char* name;
    int id;
    int value;
    bool asBool = false;
    bool toHost = true;
};

class VlxChoicePanel : public VlxFacePanel {
public:
    VlxChoicePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                   const wxPoint& position, const VLX_FACE_DESCRIPTION& d, const std::vector<VLX_FACE_CHOICE>& c)
        : VlxFacePanel(editor, module, nativeAccess, position, d), choices(c) {}

    bool OnCreatePanelAndControls() override;
    // The knobs, then each button pressed when its id holds its value.
    void OnReflectPresetOnGUI() override;

    const std::vector<VLX_FACE_CHOICE>& choices;

protected:
    // After a choice was sent.
    virtual void OnChosen(const VLX_FACE_CHOICE&) {}

private:
    void OnButton(wxCommandEvent& event);
};

#define VLX_CHOICE_PANEL(name)                                                                              \
    class name : public VlxChoicePanel {                                                                    \
    public:                                                                                                 \
        name(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,           \
             wxPoint& position)                                                                             \
            : VlxChoicePanel(editor, module, nativeAccess, position, description, buttons) {}               \
        static const VLX_FACE_DESCRIPTION description;                                                      \
        static const std::vector<VLX_FACE_CHOICE> buttons;                                                  \
                                                                                                            \
    protected:                                                                                              \
        void OnChosen(const VLX_FACE_CHOICE& c) override;                                                   \
    }

// A mode button shows the new mode's own Amount on the Amount knob.
VLX_CHOICE_PANEL(wah_gui);
VLX_CHOICE_PANEL(fx_03_gui);
VLX_FACE_PANEL(fx_auto_swell_gui);
VLX_FACE_PANEL(fx_octapus_gui);

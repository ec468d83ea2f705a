// The panels of the delays, reverbs and stereo effects: skinned faces whose knobs
// each send one id, plus the buttons each panel adds (tap tempo, the reverbs'
// character pages, the stereo delay's ambiance switch).
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

class qwxPushButton;

// The multi-tap delay: the delay knob's tip shows the tempo of its beat, and the Tap
// button taps the tempo. A two-tap delay's panel loses the Tap 2 and Tap 3 knobs.
class delay_gui : public VlxFacePanel {
public:
    delay_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
              wxPoint& position)
        : delay_gui(editor, module, nativeAccess, position, description) {}
    static const VLX_FACE_DESCRIPTION description;

    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    // "Delay: 300 ms (200 BPM)" and the fine-drag hint.
    static wxString delayTip(float ms);

    qwxPushButton* buttonTap = nullptr;

protected:
    delay_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
              const wxPoint& position, const VLX_FACE_DESCRIPTION& d)
        : VlxFacePanel(editor, module, nativeAccess, position, d) {}
    void OnControlMoved(size_t index, qwxControl& c) override;

private:
    void OnButtonTap(wxCommandEvent& event);
    void removeKnob(const char* knob, const char* label);
    void showDelayTip(bool now);
};

class delay2_gui : public delay_gui {
public:
    delay2_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
               wxPoint& position)
        : delay_gui(editor, module, nativeAccess, position, description) {}
    static const VLX_FACE_DESCRIPTION description;
};

// A reverb face whose buttons "IDS_CHAR1" .. "IDS_CHAR3" open the filter page of
// one character filter; the page retunes the live filter itself.
class VlxCharacterPanel : public VlxFacePanel {
public:
    using VlxFacePanel::VlxFacePanel;
    bool OnCreatePanelAndControls() override;

private:
    void OnButtonCharacter(wxCommandEvent& event);
};

#define VLX_CHARACTER_PANEL(name) VLX_FACE_PANEL_ON(name, VlxCharacterPanel)

VLX_CHARACTER_PANEL(reverb_2_gui);
VLX_CHARACTER_PANEL(fx_02_gui);
VLX_FACE_PANEL(fx_volume_gui);

// Four knobs and the ambiance switch (id 19).
class stereo_delay_gui : public VlxFacePanel {
public:
    stereo_delay_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                     wxPoint& position)
        : VlxFacePanel(editor, module, nativeAccess, position, description) {}
    static const VLX_FACE_DESCRIPTION description;

    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    qwxPushButton* buttonAmbiance = nullptr;

private:
    void OnButtonAmbiance(wxCommandEvent& event);
};

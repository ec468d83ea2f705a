// The panels of the Lumen and Emberon preamplifiers and power amplifiers.
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

// The Lumen preamplifier's knobs run 1..12 over the module's 0..10.
float lumenPanelToCore(float knob);
float lumenCoreToPanel(float value);

// The Lumen faces: seven knobs on the 1..12 scale (the reverb times 10), the
// output knob in dB, and the channel switch, pressed for the lead channel.
class LumenScalePanel : public VlxFacePanel {
public:
    LumenScalePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                    wxPoint& position, const VLX_FACE_DESCRIPTION& description)
        : VlxFacePanel(editor, module, nativeAccess, position, description) {}
    void OnReflectPresetOnGUI() override;

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;
};

#define VLX_LUMEN_PANEL(name) VLX_FACE_PANEL_ON(name, LumenScalePanel)

VLX_LUMEN_PANEL(pre_ostrelLumen_gui);
VLX_LUMEN_PANEL(amp_ostrelLumen_gui);

VLX_FACE_PANEL(power_ostrelLumen_gui);

// The channel switch (pressed for lead) re-reads the module: the first-gain and
// tone knobs show the selected channel's values, and each channel's own
// controls are enabled with it. Switches stay inside the system.
class EmberonPanel : public VlxFacePanel {
public:
    EmberonPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                 wxPoint& position, const VLX_FACE_DESCRIPTION& description)
        : VlxFacePanel(editor, module, nativeAccess, position, description) {}
    void OnReflectPresetOnGUI() override;

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;
};

#define VLX_EMBERON_PANEL(name) VLX_FACE_PANEL_ON(name, EmberonPanel)

VLX_EMBERON_PANEL(pre_ostrelEmberon_gui);
VLX_EMBERON_PANEL(amp_ostrelEmberon_gui);

VLX_FACE_PANEL(power_ostrelEmberon_gui);

// The modulation effects' panels. Chorus and flanger are knobs only; vibrato and
// tremolo add a Tube/Digital pair of buttons in one group, and the tremolo's
// speed-up and speed-down knobs only work in digital mode.
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

class qwxPushButton;

VLX_FACE_PANEL(chorus_gui);
VLX_FACE_PANEL(flanger_gui);

// A face with "IDS_TUBE" and "IDS_DIGITAL", both sending id 185 (true for tube) to
// the module alone. With greyRates, "IDS_UP" and "IDS_DOWN" are usable only in
// digital mode while the module is on.
class VlxTubeDigitalPanel : public VlxFacePanel {
public:
    VlxTubeDigitalPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                        const wxPoint& position, const VLX_FACE_DESCRIPTION& description, bool greyRates);
    void OnReflectPresetOnGUI() override;

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;

private:
    qwxPushButton* button(const char* name) const;
    void enableRates(bool enable);
    const bool greysRates;
};

class vibrato_gui : public VlxTubeDigitalPanel {
public:
    vibrato_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                wxPoint& position)
        : VlxTubeDigitalPanel(editor, module, nativeAccess, position, description, false) {}
    static const VLX_FACE_DESCRIPTION description;
};

class fx_tremolo_gui : public VlxTubeDigitalPanel {
public:
    fx_tremolo_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                   wxPoint& position)
        : VlxTubeDigitalPanel(editor, module, nativeAccess, position, description, true) {}
    static const VLX_FACE_DESCRIPTION description;
};

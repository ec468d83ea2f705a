// The amplifiers' panels: a skinned face whose knobs each send one parameter id,
// and for some a clean switch that sends id 4.
#pragma once

#include <vector>

#include "qwxEditor/qwxModulePanel.h"

class qwxControl;

// One control of an amplifier's face: its layout name and the id it sends and reads.
struct AMP_PANEL_CONTROL {
    const char* name;
    int id;
};

// What tells the five panels apart.
struct AMP_PANEL_DESCRIPTION {
    const char* face;                          // "<id>_background.jpg"
    const char* layout;                        // "IDS_AMP_0N_GUI"
    std::vector<AMP_PANEL_CONTROL> controls;   // in the order they are found
    std::vector<int> readBack;                 // ids in the order they are shown
    wxPoint buttons;                           // the small-button group
};

class AmpPanel : public qwxModulePanel {
public:
    AmpPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
             const wxPoint& position, const AMP_PANEL_DESCRIPTION& description);

    wxString OnGetBackgroundBitmap() override;
    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;
    wxPoint getPreferredButtonPosition() override { return desc.buttons; }

    // The control found under a layout name, null when the layout has none.
    qwxControl* control(const char* name) const;

    const AMP_PANEL_DESCRIPTION& desc;
    std::vector<qwxControl*> controls;  // parallel to desc.controls; children of the panel

private:
    void OnControlMoved(wxScrollEvent& event);
    void sendCleanSwitch(qwxControl& c);
};

#define VLX_AMP_PANEL(name)                                                                                  \
    class name : public AmpPanel {                                                                           \
    public:                                                                                                  \
        name(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,            \
             wxPoint& position);                                                                             \
        static const AMP_PANEL_DESCRIPTION description;                                                      \
    }

VLX_AMP_PANEL(amp_01_gui);
VLX_AMP_PANEL(amp_03_gui);
VLX_AMP_PANEL(amp_04_gui);
VLX_AMP_PANEL(amp_05_gui);

class amp_06_gui : public AmpPanel {
public:
    amp_06_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
               wxPoint& position);
    static const AMP_PANEL_DESCRIPTION description;
    // Enabling shows the module's values again.
    void OnEnableDisableControls() override;
};

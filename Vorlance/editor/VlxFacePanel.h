// A module panel that is a skinned face: each control found in the panel's layout
// sends one parameter id and shows it again when the module's values change.
// Every module panel with plain knobs, levers and switches is one description.
#pragma once

#include <vector>

#include "qwxEditor/qwxModulePanel.h"

class qwxControl;

// How a control's value reaches its parameter.
enum class VlxFaceSend {
    Value,   // the control's value as it stands
    Switch,  // a boolean: on when the value is at least half way (toggle buttons, two-way levers)
    StepIsZero,  // a boolean that is true on step 0 (the amplifiers' clean lever)
    Button,      // a push button: its pressed state as a boolean, shown with press(state, false)
    Whole,       // an integer: the floor of the value within the control's whole range
};

// One control of a face: its layout name and the id it sends and reads.
struct VLX_FACE_CONTROL {
    const char* name;
    int id;
    VlxFaceSend send = VlxFaceSend::Value;
    bool toHost = true;  // false: the change stays inside the system
};

// What tells the panels apart.
struct VLX_FACE_DESCRIPTION {
    const char* face;                        // "<id>_background.jpg"
    const char* layout;                      // "IDS_<ID>_GUI"
    std::vector<VLX_FACE_CONTROL> controls;  // in the order they are found
    std::vector<int> readBack;               // ids in the order they are shown; empty: every control in order
    wxPoint buttons;                         // the small-button group
    bool showOnEnable = false;               // enabling shows the module's values again
};

class VlxFacePanel : public qwxModulePanel {
public:
    VlxFacePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                 const wxPoint& position, const VLX_FACE_DESCRIPTION& description);

    wxString OnGetBackgroundBitmap() override;
    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;
    wxPoint getPreferredButtonPosition() override { return desc.buttons; }
    void OnEnableDisableControls() override;

    // The whole step a control stands at: floor of its (mirrored) value within
    // ceil(minimum) to floor(maximum), integer-locked or not.
    static int step(qwxControl& c);

    // The control found under a layout name, null when the layout has none.
    qwxControl* control(const char* name) const;

    const VLX_FACE_DESCRIPTION& desc;
    std::vector<qwxControl*> controls;  // parallel to desc.controls; children of the panel

protected:
    // A control moved: sends its parameter. Panels with controls of their own override
    // and fall back on this for the rest.
    virtual void OnControlMoved(size_t index, qwxControl& c);
    void showControl(size_t index);

private:
    void OnScroll(wxScrollEvent& event);
    void OnButton(wxCommandEvent& event);
    void moved(int windowId);
};

// A panel class on Base that is nothing but its description.
#define VLX_FACE_PANEL_ON(name, Base)                                                                       \
    class name : public Base {                                                                              \
    public:                                                                                                 \
        name(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,           \
             wxPoint& position)                                                                             \
            : Base(editor, module, nativeAccess, position, description) {}                                  \
        static const VLX_FACE_DESCRIPTION description;                                                      \
    }

#define VLX_FACE_PANEL(name) VLX_FACE_PANEL_ON(name, VlxFacePanel)

// A face whose enabling also shows the module's values again.
class VlxReflectingFacePanel : public VlxFacePanel {
public:
    using VlxFacePanel::VlxFacePanel;
    void OnEnableDisableControls() override;
};

#define VLX_REFLECTING_FACE_PANEL(name) VLX_FACE_PANEL_ON(name, VlxReflectingFacePanel)

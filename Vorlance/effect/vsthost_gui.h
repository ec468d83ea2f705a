// The vsthost module's panel: the hosted plug-in's name, Load and Editor
// buttons, its programs and the two level trims.
#pragma once

#include "qwxEditor/qwxModulePanel.h"

class qwxControl;
class qwxDropDown;
class qwxStaticText;
class wxCommandEvent;
class wxScrollEvent;

class vsthost_gui : public qwxModulePanel {
public:
    vsthost_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine, wxPoint& position);

    wxString OnGetBackgroundBitmap() override;
    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    void OnButtonGUI(wxCommandEvent& event);
    void OnButtonLoad(wxCommandEvent& event);
    void OnDropDownPresets(wxCommandEvent& event);
    void OnKnobInput(wxScrollEvent& event);
    void OnKnobOutput(wxScrollEvent& event);

    qwxControl* buttonGUI = nullptr;
    qwxStaticText* productName = nullptr;
    qwxDropDown* presets = nullptr;
    qwxControl* knobInput = nullptr;
    qwxControl* knobOutput = nullptr;
};

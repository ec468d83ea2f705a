/*
 * Connects the controls of a panel loaded from an XRC layout to the module that hosts the plug-in.
 * The constructor binds handlers by XRC id, and OnCreatePanelAndControls later looks the controls
 * up and keeps pointers to them. Clicks and knob moves become parameter writes, while
 * OnReflectPresetOnGUI reads the module back into the controls. A control that was not found stays
 * null, so its pointer is tested before use.
 */
#include "Vorlance/effect/vsthost_gui.h"

#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/effect/vsthost.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxControl/qwxDropDown.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxEditor/qwxGenericGUI.h"

namespace {

const char* const kNoPlugin = "Vorlance VST host";

const wxEventTypeTag<wxScrollEvent> kScrollEvents[] = {
    wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,        wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
    wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};

}  // namespace

vsthost_gui::vsthost_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                         wxPoint& position)
    : qwxModulePanel(editor, module, engine, position) {
    // Events travel up from a control to the panel and are matched by id, so binding works before
    // the layout is loaded.
    Bind(wxEVT_BUTTON, &vsthost_gui::OnButtonGUI, this, XRCID("IDS_OPEN_GUI"));
    Bind(wxEVT_BUTTON, &vsthost_gui::OnButtonLoad, this, XRCID("IDS_LOAD"));
    Bind(wxEVT_COMBOBOX, &vsthost_gui::OnDropDownPresets, this, XRCID("IDS_DROPDOWN_PRESETS"));
    // The knob handlers ignore the event and read the knob itself, so all nine types can share
    // them.
    for (const auto& type : kScrollEvents) {
        Bind(type, &vsthost_gui::OnKnobInput, this, XRCID("IDS_INPUT"));
        Bind(type, &vsthost_gui::OnKnobOutput, this, XRCID("IDS_OUTPUT"));
    }
}

wxString vsthost_gui::OnGetBackgroundBitmap() { return "vsthost_background.jpg"; }

bool vsthost_gui::OnCreatePanelAndControls() {
    const bool loaded = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, "IDS_VSTHOST_GUI");
    if (loaded) {
        // dynamic_cast gives null both for a missing id and for a control of another class.
        buttonGUI = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_OPEN_GUI")));
        productName = dynamic_cast<qwxStaticText*>(FindWindow(XRCID("IDS_PRODUCTNAME")));
        presets = dynamic_cast<qwxDropDown*>(FindWindow(XRCID("IDS_DROPDOWN_PRESETS")));
        knobInput = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_INPUT")));
        knobOutput = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_OUTPUT")));
    }
    Layout();
    return loaded;
}

void vsthost_gui::OnReflectPresetOnGUI() {
    // A layout that failed to load left no controls to show anything in.
    if (!buttonGUI && !productName && !presets && !knobInput && !knobOutput) return;
    bool loaded = false;
    paramFromCore(VLX_PARAM_VST_LOADED, loaded);
    if (buttonGUI) buttonGUI->Enable(m_pModule->isEnabled() && loaded);
    wxString name;
    paramFromCore(VLX_PARAM_VST_NAME, name);
    if (name.empty()) name = kNoPlugin;
    if (productName) productName->setLabel(name);
    if (presets) {
        presets->Clear();
        // A name takes two steps: the index is written first, then the name is read for it. The
        // list ends at the first empty name or after 128 programs; with names for 0 to 4 and none
        // for 5 it has five entries.
        for (int i = 0; i < VLX_VSTHOST_PROGRAMS_LISTED; ++i) {
            paramToCore(VLX_PARAM_VST_NAME_INDEX, i, false);
            wxString program;
            paramFromCore(VLX_PARAM_VST_PROGRAM_NAME, program);
            if (program.empty()) break;
            presets->AppendRegular(program, i, false);
        }
    }
    float value = 0;
    if (knobInput && paramFromCore(VLX_PARAM_INPUT_LEVEL, value)) knobInput->setValue(value);
    if (knobOutput && paramFromCore(VLX_PARAM_OUTPUT_LEVEL, value)) knobOutput->setValue(value);
}

void vsthost_gui::OnButtonGUI(wxCommandEvent&) { paramToCore(VLX_PARAM_VST_EDITOR, false, false); }

void vsthost_gui::OnButtonLoad(wxCommandEvent&) {
    // The manager dialog runs modally with the engine lock held: the audio thread
    // plays silence meanwhile instead of waiting.
    m_pEngine->doSkipProcessing(false, false);
    paramToCore(VLX_PARAM_VST_LOAD, true, false);
    // The name, the programs and the editor button may all differ after a load, so they are read
    // again before processing resumes.
    OnReflectPresetOnGUI();
    m_pEngine->dontSkipProcessing();
}

void vsthost_gui::OnDropDownPresets(wxCommandEvent&) {
    if (presets) paramToCore(VLX_PARAM_VST_PROGRAM, presets->GetSelectionByExtra(), false);
}

void vsthost_gui::OnKnobInput(wxScrollEvent&) {
    if (knobInput) paramToCore(VLX_PARAM_INPUT_LEVEL, knobInput->getValue(), true);
}

void vsthost_gui::OnKnobOutput(wxScrollEvent&) {
    if (knobOutput) paramToCore(VLX_PARAM_OUTPUT_LEVEL, knobOutput->getValue(), true);
}

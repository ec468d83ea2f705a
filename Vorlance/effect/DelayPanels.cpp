/*
 * Supplies the delay, reverb, widener and stereo delay faces with tables that pair a layout name
 * with a parameter id, and adds the behaviour of their extra buttons. Each override here calls the
 * VlxFacePanel version first and then works on the windows and values it leaves behind. Clicks and
 * knob moves go out through paramToCore, and OnReflectPresetOnGUI brings the panel back in line
 * with the module. The delay2_gui table copies the controls of the delay_gui table during static
 * initialization, so it has to stay below it in this same source file.
 */
#include "Vorlance/effect/DelayPanels.h"

#include <cstring>

#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxModuleIds.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakPages.h"

namespace {

// Gives null both when the layout has no window of that name and when the window is of another
// class, so callers test the result before using it.
qwxPushButton* findButton(wxWindow* panel, const char* name) {
    return dynamic_cast<qwxPushButton*>(panel->FindWindow(XRCID(name)));
}

}  // namespace

// ---------------------------------------------------------------- delay

const VLX_FACE_DESCRIPTION delay_gui::description = {
    "delay_background.jpg",
    "IDS_DELAY_GUI",
    {{"IDS_DELAY", VLX_PARAM_DELAY_MS},
     {"IDS_TAP_DIRECT", VLX_PARAM_TAP_DIRECT},
     {"IDS_TAP1", VLX_PARAM_TAP_DIRECT + 1},
     {"IDS_TAP2", VLX_PARAM_TAP_DIRECT + 2},
     {"IDS_TAP3", VLX_PARAM_TAP_DIRECT + 3},
     {"IDS_FEEDBACK", VLX_PARAM_MOD_FEEDBACK},
     {"IDS_MIX", VLX_PARAM_MOD_MIX},
     {"IDS_DEPTH", VLX_PARAM_MOD_DEPTH}},
    {},
    wxPoint(674, 5)};

// The same layout; its face prints no Tap 2 and Tap 3.
const VLX_FACE_DESCRIPTION delay2_gui::description = {"delay2_background.jpg", "IDS_DELAY_GUI",
                                                      delay_gui::description.controls, {}, wxPoint(674, 5)};

// One beat per delay time: 60000 ms in a minute divided by the delay, so 500 ms reads as 120 BPM.
// Both numbers are rounded to whole ones, so 350 ms shows 171 BPM.
wxString delay_gui::delayTip(float ms) {
    return wxString::Format("Delay: %.0f ms (%.0f BPM)\n(Press and hold SHIFT for greater precision.)", ms,
                            60000.0f / ms);
}

bool delay_gui::OnCreatePanelAndControls() {
    // This has to come first, because the button lookup and the knob removal below search among
    // the panel's existing child windows.
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    buttonTap = findButton(this, "IDS_TAP");
    // Held down until the mouse lets go, not released by a timer.
    if (buttonTap) buttonTap->m_iButtonUpDelayMs = -1;
    // The handler is bound on the panel by id, not on the button, since command events travel up
    // to the parent; this works even if the lookup above gave null.
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &delay_gui::OnButtonTap, this, XRCID("IDS_TAP"));
    // The module's own name decides which knobs go, not the class of the panel. Without a module
    // or a name, all the knobs stay.
    const char* name = m_pModule ? m_pModule->getName() : nullptr;
    if (name && std::strcmp(name, "delay2") == 0) {
        removeKnob("IDS_TAP3", "ID_QWXSTATICTEXT4");
        removeKnob("IDS_TAP2", "ID_QWXSTATICTEXT3");
    }
    // Lets the sizers close the gaps once the knobs and their labels are gone.
    Layout();
    return loaded;
}

// Removes a knob together with its separate label. The entry in controls is set to null rather
// than erased, because controls and desc.controls are matched by index, and erasing one would
// shift every later knob onto the wrong id.
void delay_gui::removeKnob(const char* knob, const char* label) {
    for (size_t i = 0; i < controls.size(); ++i) {
        // The null test also makes a second call for the same knob harmless.
        if (std::strcmp(desc.controls[i].name, knob) != 0 || !controls[i]) continue;
        controls[i]->Destroy();
        // Destroy() deletes a child window, so the pointer must not be kept; loops over controls
        // skip null entries instead.
        controls[i] = nullptr;
    }
    if (wxWindow* text = FindWindow(XRCID(label))) text->Destroy();
}

void delay_gui::OnControlMoved(size_t index, qwxControl& c) {
    VlxFacePanel::OnControlMoved(index, c);
    // Only the delay knob has a tip that depends on its value; the table entry at the same index
    // tells which knob moved.
    if (desc.controls[index].id == VLX_PARAM_DELAY_MS) showDelayTip(true);
}

// Builds the tip from the knob's current position, so the knob must already hold the new value.
// Does nothing if the face has no delay knob.
void delay_gui::showDelayTip(bool now) {
    if (qwxControl* knob = control("IDS_DELAY")) knob->setToolTip(delayTip(knob->getValue()), now);
}

// Each click sends the same true. The panel measures no time between clicks; working out the tempo
// is left to the receiver.
void delay_gui::OnButtonTap(wxCommandEvent&) { paramToCore(VLX_PARAM_TAP_TEMPO, true, false); }

void delay_gui::OnReflectPresetOnGUI() {
    VlxFacePanel::OnReflectPresetOnGUI();
    // The button has no timed release, so it is raised here, when the panel is refreshed.
    if (buttonTap) buttonTap->press(false, false);
    // Runs after the base refresh so that the text is made from the refreshed knob value.
    showDelayTip(false);
}

// ---------------------------------------------------------------- reverbs

const VLX_FACE_DESCRIPTION reverb_2_gui::description = {"reverb_2_background.jpg",
                                                        "IDS_REVERB_2_GUI",
                                                        {{"IDS_LENGTH", VLX_PARAM_REVERB_LENGTH},
                                                         {"IDS_WET", VLX_PARAM_REVERB_AMOUNT},
                                                         {"IDS_PREDELAY", VLX_PARAM_MOD_DELAY},
                                                         {"IDS_MODULATION", VLX_PARAM_MOD_DEPTH},
                                                         {"IDS_DAMPING", VLX_PARAM_REVERB_DAMPING}},
                                                        {},
                                                        wxPoint(674, 5)};

const VLX_FACE_DESCRIPTION fx_02_gui::description = {"fx_02_background.jpg",
                                                     "IDS_FX_02_GUI",
                                                     {{"IDS_LENGTH", VLX_PARAM_REVERB_LENGTH},
                                                      {"IDS_WET", VLX_PARAM_REVERB_AMOUNT},
                                                      {"IDS_PREDELAY", VLX_PARAM_MOD_DELAY},
                                                      {"IDS_ECHO_MS", VLX_PARAM_ECHO_TIME},
                                                      {"IDS_ECHO_FEEDBACK", VLX_PARAM_MOD_FEEDBACK},
                                                      {"IDS_ECHO_AMOUNT", VLX_PARAM_ECHO_AMOUNT}},
                                                     {},
                                                     wxPoint(674, 5)};

namespace {
// The order matters: the position in this array is the item index handed to the module, so
// IDS_CHAR1 stands for item 0.
const char* const kCharacterButtons[3] = {"IDS_CHAR1", "IDS_CHAR2", "IDS_CHAR3"};
}

bool VlxCharacterPanel::OnCreatePanelAndControls() {
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    for (const char* name : kCharacterButtons)
        Bind(wxEVT_COMMAND_BUTTON_CLICKED, &VlxCharacterPanel::OnButtonCharacter, this, XRCID(name));
    return loaded;
}

// Finds which button was clicked by comparing ids, then opens the page for that item. IDS_CHAR2,
// for example, gives index 1 and the title "Character 2".
void VlxCharacterPanel::OnButtonCharacter(wxCommandEvent& event) {
    int index = -1;
    for (int i = 0; i < 3; ++i)
        if (event.GetId() == XRCID(kCharacterButtons[i])) index = i;
    // An id that matches no button, or a panel without a module, opens nothing.
    if (index < 0 || !m_pModule) return;
    TweakModuleGenfilter page(this, -1, wxString::Format("Character %d", index + 1), wxDefaultPosition,
                              wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // The page gets its module and its item before it is shown. It lives on the stack, which
    // suffices because the modal call returns only after the page is closed.
    page.setLiveModule(m_pModule);
    m_pModule->setupTweakableItem(&page, index);
    tweakRunModal(&page);
}

// ---------------------------------------------------------------- stereo widener

const VLX_FACE_DESCRIPTION fx_volume_gui::description = {"fx_volume_background.jpg",
                                                         "IDS_FX_VOLUME_GUI",
                                                         {{"IDS_DEPTH1", VLX_PARAM_MOD_DEPTH},
                                                          {"IDS_COLORING_AMOUNT1", VLX_PARAM_FILTER_AMOUNT},
                                                          {"IDS_DEPTH2", VLX_PARAM_DEPTH_2},
                                                          {"IDS_COLORING_AMOUNT2", VLX_PARAM_FILTER_AMOUNT_2},
                                                          {"IDS_ENHANCER_FREQ", VLX_PARAM_ENHANCER_FREQ},
                                                          {"IDS_ENHANCER_DELAY", VLX_PARAM_ENHANCER_DELAY},
                                                          {"IDS_MIX", VLX_PARAM_MOD_MIX},
                                                          {"IDS_REVERB_LENGTH", VLX_PARAM_REVERB_LENGTH},
                                                          {"IDS_REVERB_AMOUNT", VLX_PARAM_REVERB_AMOUNT}},
                                                         {},
                                                         wxPoint(674, 5)};

// ---------------------------------------------------------------- stereo delay

const VLX_FACE_DESCRIPTION stereo_delay_gui::description = {"stereo_delay_background.jpg",
                                                            "IDS_STEREO_DELAY_GUI",
                                                            {{"IDS_DELAY_LEFT", VLX_PARAM_MOD_DELAY},
                                                             {"IDS_DELAY_RIGHT", VLX_PARAM_DELAY_2},
                                                             {"IDS_LEVEL_LEFT", VLX_PARAM_LEVEL_LEFT},
                                                             {"IDS_LEVEL_RIGHT", VLX_PARAM_LEVEL_RIGHT}},
                                                            {},
                                                            wxPoint(674, 5)};

bool stereo_delay_gui::OnCreatePanelAndControls() {
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    // Kept because both the click handler and the refresh need the button; it stays null if the
    // layout lacks it, and both then leave it alone.
    buttonAmbiance = findButton(this, "IDS_AMBIANCE");
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &stereo_delay_gui::OnButtonAmbiance, this, XRCID("IDS_AMBIANCE"));
    return loaded;
}

// Sends the button's own state, so the switch on screen is the source of the value here, while
// OnReflectPresetOnGUI goes the other way.
void stereo_delay_gui::OnButtonAmbiance(wxCommandEvent&) {
    if (buttonAmbiance) paramToCore(VLX_PARAM_FEATURE_1, buttonAmbiance->m_bPressed, true);
}

void stereo_delay_gui::OnReflectPresetOnGUI() {
    VlxFacePanel::OnReflectPresetOnGUI();
    // Starting value in case the read does not fill it in: the button then shows as on.
    bool on = true;
    paramFromCore(VLX_PARAM_FEATURE_1, on);
    if (buttonAmbiance) buttonAmbiance->press(on, false);
}

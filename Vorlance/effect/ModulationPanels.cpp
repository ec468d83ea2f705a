/*
 * Face tables for four effects, written with plain parameter numbers, and the handling of the
 * Tube/Digital pair that two of them share. A moved control arrives in OnControlMoved, which
 * handles the two mode buttons itself and leaves the others to the base class. A click and a
 * preset change both derive the rate knobs' state from the mode and from whether the module is on.
 */
#include "Vorlance/effect/ModulationPanels.h"

#include <cstring>

#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxPushButton.h"

const VLX_FACE_DESCRIPTION chorus_gui::description = {
    "chorus_background.jpg",
    "IDS_CHORUS_GUI",
    {{"IDS_DELAY", 140}, {"IDS_MIX", 141}, {"IDS_FEEDBACK", 142}, {"IDS_SPEED", 143}, {"IDS_DEPTH", 144},
     {"IDS_WIDTH", 145}, {"IDS_COLORING", 146}},
    {},
    wxPoint(674, 5)};

// Width (145) and colouring (146) have no knob here.
const VLX_FACE_DESCRIPTION flanger_gui::description = {
    "flanger_background.jpg",
    "IDS_FLANGER_GUI",
    {{"IDS_DELAY", 140}, {"IDS_FEEDBACK", 142}, {"IDS_SPEED", 143}, {"IDS_DEPTH", 144}, {"IDS_MIX", 141},
     {"IDS_MIX2", 203}, {"IDS_OUTPUT", 113}},
    {},
    wxPoint(674, 5)};

// The mode buttons are shown by the panel itself, after the knobs.
const VLX_FACE_DESCRIPTION vibrato_gui::description = {
    "vibrato_background.jpg",
    "IDS_VIBRATO_GUI",
    {{"IDS_SPEED", 143},
     {"IDS_DEPTH", 144},
     {"IDS_DELAY", 189},
     {"IDS_TUBE", 185, VlxFaceSend::Button, false},
     {"IDS_DIGITAL", 185, VlxFaceSend::Button, false}},
    {143, 144, 189},
    wxPoint(674, 5)};

// IDS_UP, IDS_DOWN, IDS_TUBE and IDS_DIGITAL are found by their text in VlxTubeDigitalPanel, so a
// row renamed here alone would lose its greying or mode handling without an error.
const VLX_FACE_DESCRIPTION fx_tremolo_gui::description = {
    "fx_tremolo_background.jpg",
    "IDS_FX_TREMOLO_GUI",
    {{"IDS_SPEED", 167},
     {"IDS_DEPTH", 166},
     {"IDS_UP", 187, VlxFaceSend::Value, false},
     {"IDS_DOWN", 188, VlxFaceSend::Value, false},
     {"IDS_TUBE", 185, VlxFaceSend::Button, false},
     {"IDS_DIGITAL", 185, VlxFaceSend::Button, false}},
    {167, 166, 187, 188},
    wxPoint(674, 5),
    true};

VlxTubeDigitalPanel::VlxTubeDigitalPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                         Vw_miscNativeAccess* nativeAccess, const wxPoint& position,
                                         const VLX_FACE_DESCRIPTION& description, bool greyRates)
    : VlxFacePanel(editor, module, nativeAccess, position, description), greysRates(greyRates) {}

qwxPushButton* VlxTubeDigitalPanel::button(const char* name) const {
    // A control of another class gives null, so callers test the result.
    return dynamic_cast<qwxPushButton*>(control(name));
}

void VlxTubeDigitalPanel::enableRates(bool enable) {
    // The vibrato passes false for greyRates and leaves here at once.
    if (!greysRates) return;
    for (const char* name : {"IDS_UP", "IDS_DOWN"})
        if (qwxControl* c = control(name)) c->Enable(enable);
}

void VlxTubeDigitalPanel::OnControlMoved(size_t index, qwxControl& c) {
    const char* name = desc.controls[index].name;
    // The names are compared by content, since equal literals need not share an address.
    const bool tube = std::strcmp(name, "IDS_TUBE") == 0;
    if (!tube && std::strcmp(name, "IDS_DIGITAL") != 0) {
        VlxFacePanel::OnControlMoved(index, c);
        return;
    }
    // Only the clicked button is pressed; the group releases the other.
    enableRates(!tube && m_pModule && m_pModule->isEnabled());
    if (auto* b = dynamic_cast<qwxPushButton*>(&c)) b->press(true, false);
    paramToCore(185, tube, false);
}

void VlxTubeDigitalPanel::OnReflectPresetOnGUI() {
    VlxFacePanel::OnReflectPresetOnGUI();
    // Starts as tube, so a read that changes nothing shows Tube pressed and keeps the rate knobs
    // grey.
    bool tube = true;
    paramFromCore(185, tube);
    // Follows the base call, so this decides the final state of both knobs.
    enableRates(m_pModule && m_pModule->isEnabled() && !tube);
    if (qwxPushButton* b = button("IDS_TUBE")) b->press(tube, false);
    if (qwxPushButton* b = button("IDS_DIGITAL")) b->press(!tube, false);
}

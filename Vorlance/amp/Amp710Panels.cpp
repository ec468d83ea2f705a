/*
 * Defines the control tables of four amplifier faces and the behaviour that two of them add to the
 * shared panel. A table row and the entry of controls at the same index belong together, and the
 * loops rely on that. A change goes to the module first; the panel then reads the stored values
 * back and derives button and enabled states from them, so the face follows the module. amp_09 and
 * amp_10 need only their tables.
 */
#include "Vorlance/amp/Amp710Panels.h"

#include <wx/xrc/xmlres.h>

#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxMessage/qwxLog.h"

// Row order matters: the loops of this class split the table at KNOBS. At 7, index 6 is the last
// knob (id 23) and index 7 the first button (id 180). A knob added without raising KNOBS would
// push the last knob into the button loops.
const VLX_FACE_DESCRIPTION amp_07_gui::description = {
    "amp_07_background.jpg",
    "IDS_AMP_07_GUI",
    {{"IDS_GAIN1", 106}, {"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246},
     {"IDS_PRESENCE", 247}, {"IDS_OUTPUT_ADJUST", 248}, {"IDS_DRIVE", 23},
     {"IDS_OR_NORM", 180, VlxFaceSend::Switch}, {"IDS_OR_CLN", 181, VlxFaceSend::Switch},
     {"IDS_OR_MOD", 182, VlxFaceSend::Switch}, {"IDS_RED_NORM", 183, VlxFaceSend::Switch},
     {"IDS_RED_VINT", 198, VlxFaceSend::Switch}},
    {},
    wxPoint(674, 63)};

bool amp_07_gui::OnCreatePanelAndControls() {
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    // Bound on the panel, since button events travel up from the child to its parent. XRCID gives
    // the same number for the same name, which lets the handler find the row again from the
    // event's id.
    for (size_t i = KNOBS; i < desc.controls.size(); ++i)
        Bind(wxEVT_BUTTON, &amp_07_gui::OnVoicingButton, this, XRCID(desc.controls[i].name));
    return loaded;
}

// The core ignores a released button; showing the stored mode again presses the
// one button of that mode and releases the other four.
void amp_07_gui::OnVoicingButton(wxCommandEvent& event) {
    for (size_t i = KNOBS; i < desc.controls.size(); ++i) {
        auto* b = dynamic_cast<qwxPushButton*>(controls[i]);
        if (!b || XRCID(desc.controls[i].name) != event.GetId()) continue;
        paramToCore(desc.controls[i].id, b->m_bPressed, true);
        // Must follow the store above, or the old voicing would be shown. After a press on
        // IDS_OR_MOD, 182 reads back as on.
        OnReflectPresetOnGUI();
        return;
    }
}

void amp_07_gui::OnReflectPresetOnGUI() {
    for (size_t i = 0; i < KNOBS; ++i) showControl(i);
    // Presence is row 4 and id 182 row 9, so the enabling waits for a loop of its own, after all
    // buttons have been read.
    bool modern = false;
    for (size_t i = KNOBS; i < desc.controls.size(); ++i) {
        bool on = false;
        paramFromCore(desc.controls[i].id, on);
        if (desc.controls[i].id == 182) modern = on;
        if (auto* b = dynamic_cast<qwxPushButton*>(controls[i])) b->press(on, false);
    }
    const bool enabled = m_pModule && m_pModule->isEnabled();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!controls[i]) continue;
        // With the module on and 182 set, only id 247 is greyed; with the module off everything
        // is.
        const bool want = enabled && !(desc.controls[i].id == 247 && modern);
        // IsThisEnabled() reads the control's own flag, whereas IsEnabled() would also be false
        // under a disabled parent and spoil the comparison.
        if (controls[i]->IsThisEnabled() != want) controls[i]->Enable(want);
    }
    TKLLOG(TKL_LOG_VERBOSE, "Is Modern: %s", modern ? "Yes" : "No");
}

const VLX_FACE_DESCRIPTION amp_08_gui::description = {
    "amp_08_background.jpg",
    "IDS_AMP_08_GUI",
    {{"IDS_GAIN1", 106}, {"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246},
     {"IDS_OUTPUT_ADJUST", 248}, {"IDS_DRIVE", 23}, {"IDS_CHANNELSWITCH", 4, VlxFaceSend::StepIsZero},
     {"IDS_DEEPSWITCH", 19, VlxFaceSend::StepIsZero}, {"IDS_BRIGHTSWITCH", 20, VlxFaceSend::StepIsZero}},
    {},
    wxPoint(674, 52)};

// A new channel shows its own values and enables its own controls.
void amp_08_gui::OnControlMoved(size_t index, qwxControl& c) {
    // The base class handles the move first, so the values read back below come after it.
    VlxFacePanel::OnControlMoved(index, c);
    if (desc.controls[index].id == 4) OnReflectPresetOnGUI();
}

void amp_08_gui::OnReflectPresetOnGUI() {
    VlxFacePanel::OnReflectPresetOnGUI();
    bool guitar = true;
    paramFromCore(4, guitar);
    const bool enabled = m_pModule && m_pModule->isEnabled();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!controls[i]) continue;
        const int id = desc.controls[i].id;
        // With guitar true, 20 and 245 are live and 19 is grey; with it false, the reverse. The
        // other controls follow the module's on state alone. This loop runs after the base class's
        // refresh, so its enabled states are the ones that remain.
        const bool want = enabled && (id == 19 ? !guitar : (id == 20 || id == 245) ? guitar : true);
        if (controls[i]->IsThisEnabled() != want) controls[i]->Enable(want);
    }
}

// The second list holds the same nine ids in another order. IDS_TONECUT sends 247, the id that
// amp_07 uses for Presence.
const VLX_FACE_DESCRIPTION amp_09_gui::description = {
    "amp_09_background.jpg",
    "IDS_AMP_09_GUI",
    {{"IDS_BASS", 244}, {"IDS_TREBLE", 246}, {"IDS_TONECUT", 247}, {"IDS_TREMOLO_SPEED", 167},
     {"IDS_TREMOLO_DEPTH", 166}, {"IDS_GAIN1", 106}, {"IDS_GAIN2", 107}, {"IDS_GAIN3", 108},
     {"IDS_OUTPUT_ADJUST", 248}},
    {106, 107, 108, 248, 244, 246, 247, 167, 166},
    wxPoint(674, 55)};

// Tone and presence use the older ids 1, 2, 3 and 199 instead of 244 to 247, while the output
// keeps 248. IDS_MASTER sends 23, which other faces label IDS_DRIVE.
const VLX_FACE_DESCRIPTION amp_10_gui::description = {
    "amp_10_background.jpg",
    "IDS_AMP_10_GUI",
    {{"IDS_BASS", 1}, {"IDS_MID", 2}, {"IDS_TREBLE", 3}, {"IDS_GAIN1", 106}, {"IDS_GAIN2", 107},
     {"IDS_PRESENCE", 199}, {"IDS_MASTER", 23}, {"IDS_OUTPUT_ADJUST", 248}},
    {106, 107, 23, 248, 1, 3, 2, 199},
    wxPoint(674, 57)};

/*
 * Button tables for the wah and the phaser, knob faces for four effects, and the shared code that
 * runs the button groups. A click finds its table row by window id, presses the button, sends the
 * row's value to the module and then calls OnChosen. In the other direction, a preset change lets
 * the base class show the knobs first, then reads each row's id back from the module and sets the
 * pressed states. Both directions walk the same choices table, so its names must match the
 * controls in the layout.
 */
#include "Vorlance/effect/FilterFxPanels.h"


#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxModuleIds.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"

bool VlxChoicePanel::OnCreatePanelAndControls() {
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    // Clicks are command events that travel up from a button to its parents, so one binding per id
    // on the panel catches them. The loop needs no button pointer and therefore does not depend on
    // loaded.
    for (const VLX_FACE_CHOICE& c : choices)
        Bind(wxEVT_COMMAND_BUTTON_CLICKED, &VlxChoicePanel::OnButton, this, XRCID(c.name));
    return loaded;
}

void VlxChoicePanel::OnButton(wxCommandEvent& event) {
    // The first row whose name gives the event's id wins and ends the search, so a name may stand
    // in the table only once.
    for (const VLX_FACE_CHOICE& c : choices) {
        if (XRCID(c.name) != event.GetId()) continue;
        if (auto* b = dynamic_cast<qwxPushButton*>(FindWindow(event.GetId()))) b->press(true, false);
        // A boolean row sends value as a truth value: the phaser's IDS_RAMP holds 0 and sends
        // false, IDS_SINE holds 1 and sends true.
        if (c.asBool)
            paramToCore(c.id, c.value != 0, c.toHost);
        else
            paramToCore(c.id, c.value, c.toHost);
        // Called last, so an override that reads the module back sees the state after the choice.
        OnChosen(c);
        return;
    }
}

void VlxChoicePanel::OnReflectPresetOnGUI() {
    VlxFacePanel::OnReflectPresetOnGUI();
    for (const VLX_FACE_CHOICE& c : choices) {
        auto* b = dynamic_cast<qwxPushButton*>(FindWindow(XRCID(c.name)));
        if (!b) continue;
        bool pressed;
        if (c.asBool) {
            // The result of this read is not tested: if it leaves the variable alone, the row with
            // a non-zero value counts as chosen.
            bool on = true;
            paramFromCore(c.id, on);
            pressed = on == (c.value != 0);
        } else {
            int v = 0;
            // Without an answer from the module an integer row is passed over, and its button
            // keeps the state it had.
            if (!paramFromCore(c.id, v)) continue;
            pressed = v == c.value;
        }
        // Only the chosen one is pressed; the group releases the others.
        if (pressed) b->press(true, false);
    }
    // A value that no button holds (a stored mode 5) shows none pressed.
    for (const VLX_FACE_CHOICE& c : choices) {
        // Boolean rows are left out because true and false each match one of the pair. For a mode
        // of 5 the first loop presses nothing, so a wah button still down from mode 1 is released
        // here, as 5 differs from 1.
        auto* b = dynamic_cast<qwxPushButton*>(FindWindow(XRCID(c.name)));
        if (!b || c.asBool) continue;
        int v = 0;
        if (paramFromCore(c.id, v) && v != c.value && b->m_bPressed) b->press(false, false);
    }
}

// ---------------------------------------------------------------- wah

const VLX_FACE_DESCRIPTION wah_gui::description = {"wah_background.jpg",
                                                   "IDS_WAH_GUI",
                                                   {{"IDS_MIN_FREQ", VLX_PARAM_WAH_FROM_FREQ},
                                                    {"IDS_MIN_Q", VLX_PARAM_WAH_FROM_Q},
                                                    {"IDS_MAX_FREQ", VLX_PARAM_WAH_TO_FREQ},
                                                    {"IDS_MAX_Q", VLX_PARAM_WAH_TO_Q},
                                                    {"IDS_OVERTONES", VLX_PARAM_OVERTONES},
                                                    {"IDS_AMOUNT", VLX_PARAM_WAH_AMOUNT},
                                                    {"IDS_MIX", VLX_PARAM_WAH_MIX}},
                                                   {},
                                                   wxPoint(674, 5)};

// Two groups share this table, told apart by id. The mode rows pass false for toHost, while the
// filter type rows keep the default of true.
const std::vector<VLX_FACE_CHOICE> wah_gui::buttons = {
    {"IDS_TYPE_BPM", VLX_PARAM_TUBE_CHARACTER, 0, false, false},
    {"IDS_TYPE_MIDI", VLX_PARAM_TUBE_CHARACTER, 1, false, false},
    {"IDS_TYPE_SMART", VLX_PARAM_TUBE_CHARACTER, 2, false, false},
    {"IDS_TYPE_AUTO", VLX_PARAM_TUBE_CHARACTER, 3, false, false},
    {"IDS_LP", VLX_PARAM_WAH_TYPE, 0},
    {"IDS_BP", VLX_PARAM_WAH_TYPE, 1},
    {"IDS_HP", VLX_PARAM_WAH_TYPE, 2},
};

// The filter type buttons stop at the first test. For a mode, Amount has to be read after the
// send, and the knob stays as it is when the read fails.
void wah_gui::OnChosen(const VLX_FACE_CHOICE& c) {
    if (c.id != VLX_PARAM_TUBE_CHARACTER) return;
    float amount = 0;
    qwxControl* knob = control("IDS_AMOUNT");
    if (knob && paramFromCore(VLX_PARAM_WAH_AMOUNT, amount)) knob->setValue(amount);
}

// ---------------------------------------------------------------- phaser

const VLX_FACE_DESCRIPTION fx_03_gui::description = {"fx_03_background.jpg",
                                                     "IDS_FX_03_GUI",
                                                     {{"IDS_FROM_FREQ", VLX_PARAM_FROM_FREQUENCY},
                                                      {"IDS_TO_FREQ", VLX_PARAM_TO_FREQUENCY},
                                                      {"IDS_RATE", VLX_PARAM_LFO_RATE},
                                                      {"IDS_FEEDBACK", VLX_PARAM_MOD_FEEDBACK},
                                                      {"IDS_DEPTH", VLX_PARAM_MOD_DEPTH},
                                                      {"IDS_COLORING_AMOUNT", VLX_PARAM_FILTER_AMOUNT},
                                                      {"IDS_STEREO", VLX_PARAM_MOD_WIDTH}},
                                                     {},
                                                     wxPoint(674, 5)};

// Both rows carry one boolean id with opposite values, so one of them matches whatever the module
// holds.
const std::vector<VLX_FACE_CHOICE> fx_03_gui::buttons = {
    {"IDS_SINE", VLX_PARAM_TUBE_CHARACTER, 1, true, true},
    {"IDS_RAMP", VLX_PARAM_TUBE_CHARACTER, 0, true, true},
};

// The phaser has no knob to refresh after a choice, but the macro declares this override, so it
// needs a body.
void fx_03_gui::OnChosen(const VLX_FACE_CHOICE&) {}

// ---------------------------------------------------------------- auto-swell, octave down

const VLX_FACE_DESCRIPTION fx_auto_swell_gui::description = {"fx_auto_swell_background.jpg",
                                                             "IDS_FX_AUTO_SWELL_GUI",
                                                             {{"IDS_SENS", VLX_PARAM_SENSITIVITY},
                                                              {"IDS_ATTACK", VLX_PARAM_SWELL_ATTACK},
                                                              {"IDS_DELAY", VLX_PARAM_TRIGGER_DELAY},
                                                              {"IDS_MODULATION", VLX_PARAM_FILTER_COLORING}},
                                                             {},
                                                             wxPoint(674, 5)};

// The frequency and Q knobs send the same ids as the wah's minimum knobs.
const VLX_FACE_DESCRIPTION fx_octapus_gui::description = {"fx_octapus_background.jpg",
                                                          "IDS_FX_OCTAPUS_GUI",
                                                          {{"IDS_DB1", VLX_PARAM_OCTAVE_LEVEL},
                                                           {"IDS_DB_ORIGINAL", VLX_PARAM_DRY_LEVEL},
                                                           {"IDS_FREQ", VLX_PARAM_WAH_FROM_FREQ},
                                                           {"IDS_Q", VLX_PARAM_WAH_FROM_Q}},
                                                          {VLX_PARAM_DRY_LEVEL, VLX_PARAM_OCTAVE_LEVEL,
                                                           VLX_PARAM_WAH_FROM_FREQ, VLX_PARAM_WAH_FROM_Q},
                                                          wxPoint(674, 5)};

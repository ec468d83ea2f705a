/*
 * Turns control movements on the amplifier faces into module parameters and redraws the controls
 * from what the module answers. A static description table per face pairs names with ids, and its
 * index is shared with the live controls array, so a moved control is looked up by position.
 * Channel, input and fat-switch moves go to the module first and then run OnReflectPresetOnGUI,
 * which derived faces override to add their own controls. Within a redraw the channel must be read
 * first, because shownChannel leaves cleanShown behind for the greying and labels that follow.
 */
#include "Vorlance/amp/ZovKarvexPanels.h"

#include <wx/xrc/xmlres.h>

#include "Vorlance/amp/ZovKarvexShared.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxFilmStripControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxEditor/qwxGenericGUI.h"

using zovkarvex::isChannelId;
using zovkarvex::SELECT_CLEAN;
using zovkarvex::SELECT_CRUNCH;
using zovkarvex::SELECT_ULTRA;

ZovKarvexPanel::ZovKarvexPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                               const wxPoint& position, const VLX_FACE_DESCRIPTION& description)
    : VlxFacePanel(editor, module, nativeAccess, position, description) {}

// The redraw comes second because the Zov and Karvex overrides end in enableControls, which greys
// the controls Clean does not use; in the other order the general pass would have the last word.
void ZovKarvexPanel::OnEnableDisableControls() {
    doEnableDisableAllControls();
    OnReflectPresetOnGUI();
}

void ZovKarvexPanel::OnControlMoved(size_t index, qwxControl& c) {
    const VLX_FACE_CONTROL& d = desc.controls[index];
    if (d.id == LAMP) return;
    if (d.id == CHANNEL_KNOB) {
        const int n = step(c);
        // Knob positions count up while the ids count down: 0 sends 182 (Clean), 1 sends 181
        // (Crunch), 2 sends 180 (Ultra). Any other step sends nothing, and the redraw below still
        // puts the knob back on the module's channel.
        if (n >= 0 && n <= 2) paramToCore(SELECT_CLEAN - n, true, true);
        OnReflectPresetOnGUI();
        return;
    }
    // Every channel button only selects.
    if (isChannelId(d.id)) {
        // Sends true whatever the button's own state, so pressing the button of the selected
        // channel cannot deselect it.
        paramToCore(d.id, true, d.toHost);
        OnReflectPresetOnGUI();
        return;
    }
    VlxFacePanel::OnControlMoved(index, c);
}

// Both offsets keep the stored value just above the whole number, so that truncation gives n back:
// position 2 is stored as 2.5 when integer-locked and as about 2.00001 otherwise.
void ZovKarvexPanel::showStep(qwxControl& c, int n) { c.setValue(float(n) + (c.m_bIntegerLocked ? 0.5f : 0.00001f)); }

int ZovKarvexPanel::shownChannel() {
    bool clean = false, crunch = false, ultra = false;
    paramFromCore(SELECT_CLEAN, clean);
    paramFromCore(SELECT_CRUNCH, crunch);
    paramFromCore(SELECT_ULTRA, ultra);
    // Holds the raw Clean flag, not the result below: with Clean and Ultra both set the function
    // returns 2 while cleanShown is true.
    cleanShown = clean;
    return ultra ? 2 : crunch ? 1 : clean ? 0 : -1;
}

void ZovKarvexPanel::showKnobs() {
    for (int id : desc.readBack)
        for (size_t i = 0; i < controls.size(); ++i) {
            qwxControl* c = controls[i];
            // Ids repeat across controls, so the send mode is checked too; a button sharing an id
            // is never given a knob value. Controls that were not found are null and skipped.
            if (!c || desc.controls[i].id != id || desc.controls[i].send != VlxFaceSend::Value) continue;
            float value = c->m_fValue;
            if (paramFromCore(id, value)) c->setValue(value);
        }
}

// Without a module, or with a disabled one, everything goes grey. Matching is by name rather than
// id because several controls can share one id, as the two lamps do.
void ZovKarvexPanel::enableControls(bool clean, std::initializer_list<const char*> greyed) {
    const bool on = m_pModule && m_pModule->isEnabled();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!controls[i]) continue;
        bool enable = on;
        for (const char* name : greyed)
            if (wxString(desc.controls[i].name) == name) enable = on && !clean;
        controls[i]->Enable(enable);
    }
}

void ZovKarvexPanel::showChannelKnob() {
    const int channel = shownChannel();
    if (qwxControl* knob = control("IDS_CHANNEL"))
        if (channel >= 0) showStep(*knob, channel);
}

void ZovKarvexPanel::OnReflectPresetOnGUI() {
    showChannelKnob();
    showKnobs();
}

// ---------------------------------------------------------------- Zov

namespace {
// 183 lies just past the channel ids 180 to 182, so isChannelId does not claim the fat switch.
enum { HIGH_INPUT = 4, FAT_SWITCH = 183 };
}

amp_ostrelZov_gui::amp_ostrelZov_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                     Vw_miscNativeAccess* nativeAccess, wxPoint& position,
                                     const VLX_FACE_DESCRIPTION& face)
    : ZovKarvexPanel(editor, module, nativeAccess, position, face) {}

// Here description is this class's own static member, which hides the inherited one, so the shared
// Zov code runs on the preamp table.
pre_ostrelZov_gui::pre_ostrelZov_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                     Vw_miscNativeAccess* nativeAccess, wxPoint& position)
    : amp_ostrelZov_gui(editor, module, nativeAccess, position, description) {}

namespace {

// The Zov faces; the preamp's has no resonance and presence knobs.
VLX_FACE_DESCRIPTION zovFace(const char* face, const char* layout, bool amp) {
    // The id decides what a control does, not its name: IDS_BRIGHT selects Crunch and IDS_CRUNCH
    // selects Clean.
    std::vector<VLX_FACE_CONTROL> controls = {{"IDS_HIGH_INPUT", HIGH_INPUT, VlxFaceSend::Button},
                                              {"IDS_LEAD_CHANNEL", SELECT_ULTRA, VlxFaceSend::Button},
                                              {"IDS_BRIGHT", SELECT_CRUNCH, VlxFaceSend::Button, false},
                                              {"IDS_CRUNCH", SELECT_CLEAN, VlxFaceSend::Button, false},
                                              {"IDS_FAT_SWITCH", FAT_SWITCH, VlxFaceSend::StepIsZero, false},
                                              {"IDS_OUTPUT_ADJUST", 248},
                                              {"IDS_FIRST_GAIN", 106},
                                              {"IDS_SECOND_GAIN", 107},
                                              {"IDS_MASTER", 23},
                                              {"IDS_NOISE_GATE", 205}};
    if (amp) controls.insert(controls.end(), {{"IDS_RESONANCE", 261}, {"IDS_PRESENCE", 247}});
    controls.insert(controls.end(), {{"IDS_BASS", 244},
                                     {"IDS_MID", 245},
                                     {"IDS_TREBLE", 246},
                                     {"IDS_CHANNEL", ZovKarvexPanel::CHANNEL_KNOB},
                                     {"IDS_LED_RYTHM", ZovKarvexPanel::LAMP},
                                     {"IDS_LED_LEAD", ZovKarvexPanel::LAMP},
                                     {"IDC_SELECT_ULTRA", SELECT_ULTRA, VlxFaceSend::Button},
                                     {"IDC_SELECT_CRUNCH", SELECT_CRUNCH, VlxFaceSend::Button},
                                     {"IDC_SELECT_CLEAN", SELECT_CLEAN, VlxFaceSend::Button}});
    // Only ids of controls sent as values belong here, since showKnobs ignores other send modes;
    // the buttons and the fat switch are redrawn separately.
    std::vector<int> readBack = {106, 107, 23, 244, 245, 246};
    if (amp) readBack.insert(readBack.end(), {261, 247});
    readBack.insert(readBack.end(), {248, 205});
    return {face, layout, controls, readBack, wxPoint(674, 58)};
}

}  // namespace

const VLX_FACE_DESCRIPTION amp_ostrelZov_gui::description =
    zovFace("amp_ostrelZov_background.jpg", "IDS_AMP_OSTRELZOV_GUI", true);

const VLX_FACE_DESCRIPTION pre_ostrelZov_gui::description =
    zovFace("pre_ostrelZov_background.jpg", "IDS_PRE_OSTRELZOV_GUI", false);

void amp_ostrelZov_gui::OnControlMoved(size_t index, qwxControl& c) {
    const VLX_FACE_CONTROL& d = desc.controls[index];
    if (d.id == HIGH_INPUT) {
        auto* b = dynamic_cast<qwxPushButton*>(&c);
        // The button is inverted: pressed sends false, released sends true. The redraw applies the
        // same inversion, and both must change together.
        paramToCore(HIGH_INPUT, !(b && b->m_bPressed), true);
        OnReflectPresetOnGUI();
        return;
    }
    if (d.id == FAT_SWITCH) {
        // Starts as true, so an unanswered read counts as on. Step 0 means on: moving from 0 to 1
        // sends false, while a move that stays on the same step returns without sending.
        bool current = true;
        paramFromCore(FAT_SWITCH, current);
        const bool wanted = step(c) == 0;
        if (wanted == current) return;
        paramToCore(FAT_SWITCH, wanted, false);
        OnReflectPresetOnGUI();
        return;
    }
    ZovKarvexPanel::OnControlMoved(index, c);
}

void amp_ostrelZov_gui::OnReflectPresetOnGUI() {
    bool high = false;
    paramFromCore(HIGH_INPUT, high);
    if (auto* b = dynamic_cast<qwxPushButton*>(control("IDS_HIGH_INPUT"))) b->press(!high, false);
    // Must precede enableControls below, which greys by the cleanShown value this call refreshes.
    showChannelKnob();
    bool fat = false;
    paramFromCore(FAT_SWITCH, fat);
    if (qwxControl* knob = control("IDS_FAT_SWITCH")) showStep(*knob, fat ? 0 : 1);
    showKnobs();
    enableControls(cleanShown, {"IDS_SECOND_GAIN", "IDS_NOISE_GATE", "IDS_FAT_SWITCH"});
}

// ---------------------------------------------------------------- Karvex

amp_ostrelKarvex_gui::amp_ostrelKarvex_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                           Vw_miscNativeAccess* nativeAccess, wxPoint& position)
    : ZovKarvexPanel(editor, module, nativeAccess, position, description) {}

const VLX_FACE_DESCRIPTION amp_ostrelKarvex_gui::description = {
    "amp_ostrelKarvex_background.jpg",
    "IDS_AMP_OSTRELKARVEX_GUI",
    {{"IDS_OUTPUT_ADJUST", 248},
     {"IDS_FIRST_GAIN", 106},
     {"IDS_SECOND_GAIN", 107},
     {"IDS_MASTER", 23},
     {"IDS_BASS", 244},
     {"IDS_MID", 245},
     {"IDS_TREBLE", 246},
     {"IDS_CHANNEL", CHANNEL_KNOB},
     {"IDC_SELECT_ULTRA", SELECT_ULTRA, VlxFaceSend::Button},
     {"IDC_SELECT_CRUNCH", SELECT_CRUNCH, VlxFaceSend::Button},
     {"IDC_SELECT_CLEAN", SELECT_CLEAN, VlxFaceSend::Button}},
    {106, 107, 23, 244, 245, 246, 248},
    wxPoint(674, 58)};

// The base redraw runs first to refresh cleanShown. In Clean the first gain knob acts as the
// volume and the second is greyed; in the other channels, or with none selected, they read GAIN
// and VOLUME. A control that is absent or not a film strip keeps its label untouched.
void amp_ostrelKarvex_gui::OnReflectPresetOnGUI() {
    ZovKarvexPanel::OnReflectPresetOnGUI();
    auto* first = dynamic_cast<qwxFilmStripControl*>(control("IDS_FIRST_GAIN"));
    auto* second = dynamic_cast<qwxFilmStripControl*>(control("IDS_SECOND_GAIN"));
    if (first) first->setLabelText(cleanShown ? "VOLUME" : "GAIN");
    if (second) second->setLabelText(cleanShown ? "" : "VOLUME");
    enableControls(cleanShown, {"IDS_SECOND_GAIN"});
}

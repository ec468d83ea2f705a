/*
 * Ties the controls of the amplifier faces to module parameter ids and carries values both ways
 * between them. Each description lists name and id pairs, and a moved control arrives as an index
 * into that list, which picks the id to send. Reflecting runs the other way: it reads each
 * parameter from the module and sets the matching button or knob. The Lumen panel converts between
 * two knob scales on the way, while the Emberon panel passes values unscaled but must refresh the
 * face after a channel change. The power amplifier faces supply only a description here.
 */
#include "Vorlance/amp/LumenEmberonPanels.h"

#include <algorithm>

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/amp/EmberonFamily.h"
#include "Vorlance/amp/LumenFamily.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"

// 11/12 and 12/11 as the face was drawn: knob 12 sends 10, a stored 10 shows at 11.909.
float lumenPanelToCore(float knob) { return std::min(std::max((knob - 1.0f) * 11.0f / 12.0f, 0.0f), 10.0f); }
float lumenCoreToPanel(float value) { return std::min(std::max(value * 12.0f / 11.0f + 1.0f, 1.0f), 12.0f); }

namespace {

// A control that is not a push button counts as released, so a channel handler that negates this
// result would send clean for it.
bool pressed(qwxControl& c) {
    auto* b = dynamic_cast<qwxPushButton*>(&c);
    return b && b->m_bPressed;
}

// A null control or one of another type is skipped, so the result of a name lookup can be passed
// straight in.
void press(qwxControl* c, bool on) {
    if (auto* b = dynamic_cast<qwxPushButton*>(c)) b->press(on, false);
}

void enable(qwxControl* c, bool on) {
    if (c) c->Enable(on);
}

}  // namespace

// ---- pre_ostrelLumen and amp_ostrelLumen

namespace {

// Both Lumen faces use this list, so a change to its order or ids reaches both.
std::vector<VLX_FACE_CONTROL> lumenControls() {
    return {{"IDS_NORMAL", VLX_PARAM_GAIN_1},
     {"IDS_GAIN_CHANNEL", VLX_PARAM_CLEAN, VlxFaceSend::Button},
     {"IDS_BOOST", VLX_PARAM_LUMEN_BOOST, VlxFaceSend::Button},
     {"IDS_PRE", VLX_PARAM_GAIN_2},
     {"IDS_POST", VLX_PARAM_LUMEN_POST_GAIN},
     {"IDS_REVERB", VLX_PARAM_REVERB_AMOUNT},
     {"IDS_BASS", VLX_PARAM_AMP_BASS},
     {"IDS_MID", VLX_PARAM_AMP_MID},
     {"IDS_TREBLE", VLX_PARAM_AMP_TREBLE},
     {"IDS_OUTPUT_ADJUST", VLX_PARAM_AMP_OUTPUT_LEVEL}};
}

}  // namespace

const VLX_FACE_DESCRIPTION pre_ostrelLumen_gui::description = {
    "pre_ostrelLumen_background.jpg", "IDS_PRE_OSTRELLUMEN_GUI", lumenControls(), {}, wxPoint(674, 58)};
const VLX_FACE_DESCRIPTION amp_ostrelLumen_gui::description = {
    "amp_ostrelLumen_background.jpg", "IDS_AMP_OSTRELLUMEN_GUI", lumenControls(), {}, wxPoint(674, 58)};

void LumenScalePanel::OnControlMoved(size_t index, qwxControl& c) {
    const int id = desc.controls[index].id;
    switch (id) {
        case VLX_PARAM_CLEAN: paramToCore(id, !pressed(c), true); return;
        case VLX_PARAM_LUMEN_BOOST:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: VlxFacePanel::OnControlMoved(index, c); return;
        case VLX_PARAM_REVERB_AMOUNT: paramToCore(id, lumenPanelToCore(c.getValue()) * 10.0f, true); return;
        default: paramToCore(id, lumenPanelToCore(c.getValue()), true); return;
    }
}

void LumenScalePanel::OnReflectPresetOnGUI() {
    bool boost = false, clean = false;
    paramFromCore(VLX_PARAM_LUMEN_BOOST, boost);
    press(control("IDS_BOOST"), boost);
    paramFromCore(VLX_PARAM_CLEAN, clean);
    press(control("IDS_GAIN_CHANNEL"), !clean);
    for (size_t i = 0; i < controls.size(); ++i) {
        const int id = desc.controls[i].id;
        // Buttons were set above, and the output level is left for the end because the 1..12
        // conversion would distort its dB value.
        if (!controls[i] || desc.controls[i].send != VlxFaceSend::Value || id == VLX_PARAM_AMP_OUTPUT_LEVEL) continue;
        float v = 0;
        paramFromCore(id, v);
        // Undoes the factor of ten used when sending, before the panel conversion: 55 becomes 5.5
        // and shows at 7.
        if (id == VLX_PARAM_REVERB_AMOUNT) v /= 10.0f;
        controls[i]->setValue(lumenCoreToPanel(v));
    }
    float level = 0;
    paramFromCore(VLX_PARAM_AMP_OUTPUT_LEVEL, level);
    if (qwxControl* c = control("IDS_OUTPUT_ADJUST")) c->setValue(level);
}

// ---- power_ostrelLumen

const VLX_FACE_DESCRIPTION power_ostrelLumen_gui::description = {
    "power_ostrelLumen_background.jpg",
    "IDS_POWER_OSTRELLUMEN_GUI",
    {{"IDS_OUTPUT_ADJUST", VLX_PARAM_AMP_OUTPUT_LEVEL}},
    {},
    wxPoint(674, 58)};

// ---- pre_ostrelEmberon

static std::vector<VLX_FACE_CONTROL> emberonControls(bool power) {
    std::vector<VLX_FACE_CONTROL> c = {{"IDS_OUTPUT_ADJUST", VLX_PARAM_AMP_OUTPUT_LEVEL},
                                       {"IDS_FIRST_GAIN", VLX_PARAM_GAIN_1},
                                       {"IDS_SECOND_GAIN", VLX_PARAM_GAIN_2},
                                       {"IDS_REVERB", VLX_PARAM_REVERB_AMOUNT},
                                       {"IDS_BASS", VLX_PARAM_AMP_BASS},
                                       {"IDS_MID", VLX_PARAM_AMP_MID},
                                       {"IDS_TREBLE", VLX_PARAM_AMP_TREBLE},
                                       {"IDS_CHANNEL", VLX_PARAM_CLEAN, VlxFaceSend::Button, false},
                                       {"IDS_BRIGHT", VLX_PARAM_EMBERON_BRIGHT, VlxFaceSend::Button, false},
                                       {"IDS_VOLUME_BOOST", VLX_PARAM_EMBERON_VOLUME_BOOST, VlxFaceSend::Button, false},
                                       {"IDS_GAIN_BOOST", VLX_PARAM_EMBERON_GAIN_BOOST, VlxFaceSend::Button, false}};
    // Both inserts use position 3, so the later one lands in front: resonance, then presence, then
    // reverb. Handlers look ids up by index in the finished list, so the shift does no harm.
    if (power) {
        c.insert(c.begin() + 3, {"IDS_PRESENCE", VLX_PARAM_AMP_PRESENCE});
        c.insert(c.begin() + 3, {"IDS_RESONANCE", VLX_PARAM_EMBERON_RESONANCE});
    }
    return c;
}

const VLX_FACE_DESCRIPTION pre_ostrelEmberon_gui::description = {
    "pre_ostrelEmberon_background.jpg", "IDS_PRE_OSTRELEMBERON_GUI", emberonControls(false), {}, wxPoint(674, 58),
    true};
const VLX_FACE_DESCRIPTION amp_ostrelEmberon_gui::description = {
    "amp_ostrelEmberon_background.jpg", "IDS_AMP_OSTRELEMBERON_GUI", emberonControls(true), {}, wxPoint(674, 58),
    true};

void EmberonPanel::OnControlMoved(size_t index, qwxControl& c) {
    if (desc.controls[index].id != VLX_PARAM_CLEAN) {
        VlxFacePanel::OnControlMoved(index, c);
        return;
    }
    // The channel must reach the module before the reflection, since the module answers the gain
    // and tone ids from the channel it has selected. Reversed, the knobs would show the channel
    // just left.
    paramToCore(VLX_PARAM_CLEAN, !pressed(c), false);
    OnReflectPresetOnGUI();
}

void EmberonPanel::OnReflectPresetOnGUI() {
    bool clean = false;
    paramFromCore(VLX_PARAM_CLEAN, clean);
    press(control("IDS_CHANNEL"), !clean);
    for (const char* name : {"IDS_BRIGHT", "IDS_VOLUME_BOOST", "IDS_GAIN_BOOST"}) {
        qwxControl* c = control(name);
        if (!c) continue;
        // The parameter id of a button is found by comparing names as text with the description,
        // so the ids stay in one list.
        for (const VLX_FACE_CONTROL& d : desc.controls)
            if (wxString(d.name) == name) {
                bool on = false;
                paramFromCore(d.id, on);
                press(c, on);
            }
    }
    // Presence and resonance have no entry on the preamplifier face; their ids match nothing there
    // and are passed over.
    for (int id : {int(VLX_PARAM_GAIN_1), int(VLX_PARAM_GAIN_2), int(VLX_PARAM_EMBERON_RESONANCE), int(VLX_PARAM_AMP_PRESENCE),
                   int(VLX_PARAM_AMP_BASS), int(VLX_PARAM_AMP_MID), int(VLX_PARAM_AMP_TREBLE), int(VLX_PARAM_AMP_OUTPUT_LEVEL),
                   int(VLX_PARAM_REVERB_AMOUNT)})
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i] && desc.controls[i].id == id) {
                float v = 0;
                paramFromCore(id, v);
                controls[i]->setValue(v);
            }
    // Without a module, or with it disabled, all the controls named below are greyed. Otherwise
    // bright needs the clean channel, second gain and the two boosts need lead, and tone and
    // output work on both. First gain, reverb, presence and resonance are not touched here.
    const bool on = m_pModule && m_pModule->isEnabled();
    enable(control("IDS_BRIGHT"), on && clean);
    for (const char* name : {"IDS_SECOND_GAIN", "IDS_VOLUME_BOOST", "IDS_GAIN_BOOST"}) enable(control(name), on && !clean);
    for (const char* name : {"IDS_BASS", "IDS_MID", "IDS_TREBLE", "IDS_OUTPUT_ADJUST"}) enable(control(name), on);
}

// ---- power_ostrelEmberon

const VLX_FACE_DESCRIPTION power_ostrelEmberon_gui::description = {
    "power_ostrelEmberon_background.jpg",
    "IDS_POWER_OSTRELEMBERON_GUI",
    {{"IDS_PRESENCE", VLX_PARAM_AMP_PRESENCE},
     {"IDS_RESONANCE", VLX_PARAM_EMBERON_RESONANCE},
     {"IDS_OUTPUT_ADJUST", VLX_PARAM_AMP_OUTPUT_LEVEL}},
    {VLX_PARAM_EMBERON_RESONANCE, VLX_PARAM_AMP_PRESENCE, VLX_PARAM_AMP_OUTPUT_LEVEL},
    wxPoint(674, 58)};

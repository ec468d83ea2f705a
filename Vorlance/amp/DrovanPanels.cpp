/*
 * Drives the panels of the Drovan family from the constant tables at the end. A moved button sends
 * its flag to the core, and the panel then reads the core back and redraws itself, so the core's
 * state decides what is shown. That reading also chooses the lamp pictures, the caption and which
 * controls are enabled, all from the channel flag, id 180. Lamps and caption are looked up once
 * the base class has built the controls, and a face may lack them. The power amplifier's face has
 * only a description and uses none of this logic.
 */
#include "Vorlance/amp/DrovanPanels.h"

#include <algorithm>

#include <wx/xrc/xmlres.h>

#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxMessage/qwxLog.h"

namespace {

const char* const kGreenOn = "skins/Drovan_green_on.png";
const char* const kGreenOff = "skins/Drovan_green_off.png";
const char* const kRedOn = "skins/Drovan_red_on.png";
const char* const kRedOff = "skins/Drovan_red_off.png";

template <typename C>
C* find(wxWindow* panel, const char* name) {
    // Gives null for a null name, for a name the panel does not have and for a window of another
    // type, so callers need only one test.
    return name ? dynamic_cast<C*>(panel->FindWindow(XRCID(name))) : nullptr;
}

void showLamp(qwxStaticBitmap* lamp, const char* file) {
    if (!lamp) return;
    // The old bitmaps are unloaded before the new file is named, and the redraw comes last.
    lamp->OnUnloadBitmaps();
    lamp->setBitmapFile(file);
    lamp->refreshControl(false);
}

}  // namespace

DrovanPanel::DrovanPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                         const wxPoint& position, const VLX_FACE_DESCRIPTION& description, const DROVAN_FACE& f)
    : VlxFacePanel(editor, module, nativeAccess, position, description), face(f) {}

bool DrovanPanel::OnCreatePanelAndControls() {
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    // The windows exist only after the base class has loaded the panel. If loading fails the
    // pointers stay null, which reflect allows for.
    if (loaded) {
        rythmLamp = find<qwxStaticBitmap>(this, face.rythmLamp);
        leadLamp = find<qwxStaticBitmap>(this, face.leadLamp);
        caption = find<qwxStaticText>(this, face.caption);
    }
    return loaded;
}

bool DrovanPanel::isInverted(int id) const {
    return std::find(face.inverted.begin(), face.inverted.end(), id) != face.inverted.end();
}

bool DrovanPanel::isRythmOnly(int id) const {
    return std::find(face.rythmOnly.begin(), face.rythmOnly.end(), id) != face.rythmOnly.end();
}

// A button sends its state (inverted where the face says so) and the face follows
// at once: lamps, enabling and, on the Drovanplus, the new channel's knobs.
void DrovanPanel::OnControlMoved(size_t index, qwxControl& c) {
    // desc.controls and controls run in parallel, so one index serves for both the description and
    // the live control.
    const VLX_FACE_CONTROL& d = desc.controls[index];
    if (d.send != VlxFaceSend::Button) {
        // Id 245 is the middle knob. Its handling is the same with or without the trace; the inner
        // block only limits the scope to this call.
        if (face.traced && d.id == 245) {
            TKL_SCOPE("OnKnobMid");
            VlxFacePanel::OnControlMoved(index, c);
            return;
        }
        VlxFacePanel::OnControlMoved(index, c);
        return;
    }
    auto* b = dynamic_cast<qwxPushButton*>(&c);
    const bool pressed = b && b->m_bPressed;
    // On an inverted button pressed means false: pressing Lead channel sends 180 = false, which
    // selects lead. reflect applies the same inversion when it reads the flag back, so the button
    // stays pressed.
    paramToCore(d.id, isInverted(d.id) ? !pressed : pressed, d.toHost);
    OnReflectPresetOnGUI();
}

void DrovanPanel::OnReflectPresetOnGUI() {
    if (face.traced) {
        TKL_SCOPE("OnReflectPresetOnGUI");
        reflect();
        return;
    }
    reflect();
}

// Brings the whole face in line with the core. The ids in readBack are matched against the
// controls, so a control whose id is missing from that list is not refreshed, and one that was not
// created is skipped.
void DrovanPanel::reflect() {
    for (int id : desc.readBack)
        for (size_t i = 0; i < controls.size(); ++i) {
            if (desc.controls[i].id != id || !controls[i]) continue;
            if (desc.controls[i].send != VlxFaceSend::Button) {
                showControl(i);
                continue;
            }
            bool on = false;
            paramFromCore(id, on);
            if (auto* b = dynamic_cast<qwxPushButton*>(controls[i])) b->press(isInverted(id) ? !on : on, false);
        }

    // Starts as false, so the face shows the lead channel if the read leaves the variable alone.
    bool rythm = false;
    paramFromCore(180, rythm);
    // With two lamps, one is lit and the other shows its dark picture. A single lamp is always lit
    // and tells the channels apart by colour, green for rhythm and red for lead.
    if (leadLamp) {
        showLamp(rythmLamp, rythm ? kGreenOn : kGreenOff);
        showLamp(leadLamp, rythm ? kRedOff : kRedOn);
    } else {
        showLamp(rythmLamp, rythm ? kGreenOn : kRedOn);
    }
    if (caption) caption->setLabel(rythm ? "RYTHM" : "LEAD");

    // Without a module, or with a disabled one, everything is disabled. Otherwise only the
    // rhythm-only controls depend on the channel: on lead, Bright (181) is greyed while the gain
    // knob (106) stays usable.
    const bool enabled = m_pModule && m_pModule->isEnabled();
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]) controls[i]->Enable(enabled && (rythm || !isRythmOnly(desc.controls[i].id)));
    for (qwxStaticBitmap* lamp : {rythmLamp, leadLamp})
        if (lamp) lamp->Enable(enabled);
    for (const char* name : face.rythmOnlyLabels)
        if (wxWindow* label = FindWindow(XRCID(name))) label->Enable(enabled && rythm);
}

void DrovanPanel::OnEnableDisableControls() {
    // The general enabling goes first and the reflection second, because the reflection applies
    // the channel rule. In the other order Bright and Crunch could end up enabled on the lead
    // channel.
    doEnableDisableAllControls();
    OnReflectPresetOnGUI();
}

// ---- The four faces.

namespace {

// Must stay above the descriptions: headControls copies it while they are being initialised, and
// objects in one source file are initialised from top to bottom.
const std::vector<VLX_FACE_CONTROL> kHeadButtons = {{"IDS_HIGH_INPUT", 4, VlxFaceSend::Button, true},
                                                     {"IDS_LEAD_CHANNEL", 180, VlxFaceSend::Button, true},
                                                     {"IDS_BRIGHT", 181, VlxFaceSend::Button, false},
                                                     {"IDS_CRUNCH", 182, VlxFaceSend::Button, false}};

std::vector<VLX_FACE_CONTROL> headControls(bool presence) {
    std::vector<VLX_FACE_CONTROL> c = {{"IDS_OUTPUT_ADJUST", 248}, {"IDS_LEAD_GAIN", 106}, {"IDS_LEAD_POST", 23},
                                       {"IDS_RYTHM_GAIN", 107},    {"IDS_RYTHM_POST", 250}, {"IDS_BASS", 244},
                                       {"IDS_MID", 245},           {"IDS_TREBLE", 246}};
    // The preamp has no power stage controls on its face, so it leaves these two knobs out, here
    // and in its readBack list.
    if (presence) c.insert(c.end(), {{"IDS_RESONANCE", 261}, {"IDS_PRESENCE", 247}});
    c.insert(c.end(), kHeadButtons.begin(), kHeadButtons.end());
    return c;
}

}  // namespace

const VLX_FACE_DESCRIPTION amp_ostrelDrovan_gui::description = {
    "amp_ostrelDrovan_background.jpg",
    "IDS_AMP_OSTRELDROVAN_GUI",
    headControls(true),
    {4, 181, 182, 180, 106, 23, 107, 250, 244, 245, 246, 261, 247, 248},
    wxPoint(674, 58)};

const DROVAN_FACE amp_ostrelDrovan_gui::drovanFace = {
    {4, 180}, {181, 182}, "IDS_LED_RYTHM", "IDS_LED_LEAD", nullptr, {}, true};

const VLX_FACE_DESCRIPTION pre_ostrelDrovan_gui::description = {
    "pre_ostrelDrovan_background.jpg",
    "IDS_PRE_OSTRELDROVAN_GUI",
    headControls(false),
    {4, 181, 182, 180, 106, 23, 107, 250, 244, 245, 246, 248},
    wxPoint(674, 58)};

const DROVAN_FACE pre_ostrelDrovan_gui::drovanFace = {{4, 180}, {181, 182}, "IDS_LED_RYTHM", "IDS_LED_LEAD", nullptr, {}};

const VLX_FACE_DESCRIPTION amp_ostrelDrovanplus_gui::description = {
    "amp_ostrelDrovanplus_background.jpg",
    "IDS_AMP_OSTRELDROVANPLUS_GUI",
    {{"IDS_OUTPUT_ADJUST", 248},
     {"IDS_PRE", 106},
     {"IDS_POST", 23},
     {"IDS_BASS", 244},
     {"IDS_MID", 245},
     {"IDS_TREBLE", 246},
     {"IDS_RESONANCE", 261},
     {"IDS_PRESENCE", 247},
     {"IDS_LEAD_CHANNEL", 180, VlxFaceSend::Button, true},
     {"IDS_BRIGHT", 181, VlxFaceSend::Button, false},
     {"IDS_CRUNCH", 182, VlxFaceSend::Button, false}},
    {181, 182, 180, 106, 23, 244, 245, 246, 261, 247, 248},
    wxPoint(674, 58)};

// The null lead lamp makes reflect use the single-lamp branch. Id 4 is not among the inverted ids
// because this face has no High input button.
const DROVAN_FACE amp_ostrelDrovanplus_gui::drovanFace = {
    {180}, {181, 182}, "IDS_LED_CHANNEL", nullptr, "IDS_SAY_CHANNEL", {"IDS_LABEL_CRUNCH", "IDS_LABEL_BRIGHT"}};

const VLX_FACE_DESCRIPTION power_ostrelDrovan_gui::description = {
    "power_ostrelDrovan_background.jpg",
    "IDS_POWER_OSTRELDROVAN_GUI",
    {{"IDS_OUTPUT_ADJUST", 248}, {"IDS_RESONANCE", 261}, {"IDS_PRESENCE", 247}},
    {261, 247, 248},
    wxPoint(674, 58),
    true};

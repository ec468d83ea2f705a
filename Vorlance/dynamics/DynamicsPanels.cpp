/*
 * Runs the panels of the compressors and the limiter, with a meter that follows the gain
 * reduction. A face is a static table tying control ids to parameter ids, paired with a scale for
 * its meter. The meter panel's timer reads the reduction from the core, scales it, repaints the
 * meter and arms itself again. The tube compressor adds a bass-cut button, which sends its state
 * to the core and is set from the core when a preset is shown.
 */
#include "Vorlance/dynamics/DynamicsPanels.h"

#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxModuleIds.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxMessage/qwxLog.h"

VlxMeterPanel::VlxMeterPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                             const wxPoint& position, const VLX_FACE_DESCRIPTION& description, float scale)
    : VlxFacePanel(editor, module, nativeAccess, position, description), meterScale(scale) {
    // The timer starts before the controls exist; ticks that come while meter is still null only
    // re-arm it. If this first start fails, no tick follows and the meter stays still.
    meterTimer = new wxTimer(this, kTimerId);
    Bind(wxEVT_TIMER, &VlxMeterPanel::OnTimer, this, kTimerId);
    if (!meterTimer->Start(kFirstTickMs, wxTIMER_ONE_SHOT)) TKLLOG(TKL_LOG_ERROR, "Could not start timer");
}

VlxMeterPanel::~VlxMeterPanel() {
    // Deleting a wxTimer stops it, and the null pointer makes OnTimer return at once should it
    // still be entered.
    delete meterTimer;
    meterTimer = nullptr;
}

bool VlxMeterPanel::OnCreatePanelAndControls() {
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    // A missing control, or one of another class, leaves meter null; the panel still counts as
    // loaded and simply shows no reduction.
    meter = loaded ? dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_PROGRESS_COMPRESSION"))) : nullptr;
    return loaded;
}

float VlxMeterPanel::meterValue(float reading) {
    // A disabled module reads 0, so the meter falls back instead of freezing at its last value.
    // The result is not clamped here.
    return m_pModule && m_pModule->isEnabled() ? reading * meterScale : 0.0f;
}

// Re-armed one-shot at the end of each tick, so ticks never pile up.
void VlxMeterPanel::OnTimer(wxTimerEvent&) {
    if (!meterTimer) return;
    meterTimer->Stop();
    // Update repaints at once, so the flag keeps a tick entered during that repaint from drawing
    // again.
    if (!meterBusy && meter) {
        meterBusy = true;
        float v = 0;
        paramFromCore(VLX_PARAM_GAIN_REDUCTION, v);  // answers 0 and still writes the reading
        meter->setValue(meterValue(v));
        meter->Update();
        meterBusy = false;
    }
    meterTimer->Start(kTickMs, wxTIMER_ONE_SHOT);
}

compressor_tube_gui::compressor_tube_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                         Vw_miscNativeAccess* nativeAccess, wxPoint& position)
    : VlxMeterPanel(editor, module, nativeAccess, position, description, scale) {}

bool compressor_tube_gui::OnCreatePanelAndControls() {
    const bool loaded = VlxMeterPanel::OnCreatePanelAndControls();
    const int id = XRCID("IDS_BASSCUT");
    bassCutButton = loaded ? dynamic_cast<qwxPushButton*>(FindWindow(id)) : nullptr;
    // The event is bound on the panel, since button events travel up from the child to its parent.
    if (bassCutButton) Bind(wxEVT_BUTTON, &compressor_tube_gui::OnButtonBassCut, this, id);
    return loaded;
}

void compressor_tube_gui::OnButtonBassCut(wxCommandEvent&) {
    if (bassCutButton) paramToCore(VLX_PARAM_BASS_CUT, bassCutButton->m_bPressed, true);
}

void compressor_tube_gui::OnReflectPresetOnGUI() {
    VlxFacePanel::OnReflectPresetOnGUI();
    // The button shows pressed if the core leaves the value unwritten.
    bool on = true;
    paramFromCore(VLX_PARAM_BASS_CUT, on);
    if (bassCutButton) bassCutButton->press(on, false);
}

const VLX_FACE_DESCRIPTION compressor_simple_gui::description = {
    "comp_simple_background.jpg",
    "IDS_COMPRESSOR_SIMPLE_GUI",
    {{"IDS_COMPRESSION", VLX_PARAM_COMPRESSION},
     {"IDS_THRESHOLD", VLX_PARAM_THRESHOLD},
     {"IDS_ATTACK_MS", VLX_PARAM_ATTACK_SPEED},
     {"IDS_VOLUME", VLX_PARAM_EFFECT_OUTPUT_LEVEL}},
    {},
    wxPoint(674, 5)};
// The negative scale turns a negative reading into a positive deflection: -12 gives 0.5 and -24
// gives 1.
const float compressor_simple_gui::scale = -1.0f / 24.0f;

const VLX_FACE_DESCRIPTION limiter_gui::description = {
    "limiter_background.jpg",
    "IDS_LIMITER_GUI",
    {{"IDS_THRESHOLD", VLX_PARAM_THRESHOLD},
     {"IDS_ATTACK_MS", VLX_PARAM_ATTACK_SPEED},
     {"IDS_VOLUME", VLX_PARAM_OUTPUT_LEVEL_2}},
    {},
    wxPoint(674, 5)};
const float limiter_gui::scale = -1.0f / 24.0f;

// Attack here uses other control and parameter ids than in the two tables above, so rows cannot be
// copied between them unchanged.
const VLX_FACE_DESCRIPTION compressor2_gui::description = {
    "compressor2_background.jpg",
    "IDS_COMPRESSOR2_GUI",
    {{"IDS_COMPRESSION", VLX_PARAM_COMPRESSION},
     {"IDS_THRESHOLD", VLX_PARAM_THRESHOLD},
     {"IDS_ATTACK", VLX_PARAM_ATTACK},
     {"IDS_RELEASE", VLX_PARAM_RELEASE},
     {"IDS_VOLUME", VLX_PARAM_EFFECT_OUTPUT_LEVEL}},
    {},
    wxPoint(674, 5)};
// Positive, unlike the two scales above: a reading of 12 gives 0.5, so the sign has to match the
// module's reading.
const float compressor2_gui::scale = 1.0f / 24.0f;

const VLX_FACE_DESCRIPTION compressor_tube_gui::description = {
    "compressor_tube_background.jpg",
    "IDS_COMPRESSOR_TUBE_GUI",
    {{"IDS_COMPRESSION", VLX_PARAM_COMPRESSION},
     {"IDS_THRESHOLD", VLX_PARAM_THRESHOLD},
     {"IDS_ATTACK", VLX_PARAM_ATTACK},
     {"IDS_RELEASE", VLX_PARAM_RELEASE},
     {"IDS_VOLUME", VLX_PARAM_EFFECT_OUTPUT_LEVEL},
     {"IDS_SATURATION", VLX_PARAM_SATURATION}},
    {},
    wxPoint(674, 5)};
// Half the deflection of compressor2_gui for the same reading: 12 gives 0.25, and 1 is reached at
// 48.
const float compressor_tube_gui::scale = 1.0f / 48.0f;

/*
 * Runs the equalizer, graphic equalizer and noise gate panels. The two equalizer families build
 * their control tables in loops, and a control's place in the table carries its meaning: the index
 * divided by the controls per band gives the band, the remainder gives the role, so the enums and
 * the push order must change together. Moved controls send values to the module, and
 * OnReflectPresetOnGUI reads them back and updates tips and enabled states. The gate panel also
 * polls its levels with a one-shot timer that each tick starts again.
 */
#include "Vorlance/effect/EqPanels.h"

#include <deque>
#include <string>

#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/effect/fx_noisegate.h"
#include "filters/qwxcGenfilter.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxSafeFormat.h"
#include "qwxControl/qwxSimpleProgress.h"
#include "qwxMessage/qwxLog.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakPages.h"

namespace {

// Layout names live as long as the descriptions that point at them.
const char* keep(const std::string& name) {
    // A deque never moves its elements when it grows at the end, so pointers returned earlier stay
    // valid; a vector could relocate short strings and break them. Being local, it is created on
    // first use, in time for the descriptions built during static initialization.
    static std::deque<std::string> names;
    names.push_back(name);
    return names.back().c_str();
}

// Band strips: frequency, gain, Q, type, on, second order, band after band.
enum { kFreq, kGain, kQ, kType, kOn, kOrder, kPerBand };

}  // namespace

// One table for the handlers and the read-back of both band panels, so that a
// type never shows two names.
wxString vlxEqTypeText(int type) { return qwxcGenfilter<float, 0>::getType(type, 2); }

// ---------------------------------------------------------------- eq8, fx_01

VLX_FACE_DESCRIPTION VlxEqPanel::describe(int bands, const char* face, const char* layout) {
    VLX_FACE_DESCRIPTION d{face, layout, {}, {}, wxPoint(674, 5)};
    for (int n = 0; n < bands; ++n) {
        const VLX_EQ_BAND_IDS& b = VLX_EQ_BANDS[n];
        const std::string band = "IDS_EQ" + std::to_string(n + 1);
        // The six pushes must follow the order of the enum above. The second band (n = 1) thus
        // fills entries 6 to 11, with its type at 6 + kType = 9.
        d.controls.push_back({keep(band + "_FREQ"), b.freq});
        d.controls.push_back({keep(band + "_DB"), b.gain});
        d.controls.push_back({keep(band + "_Q"), b.q});
        d.controls.push_back({keep(band + "_TYPE"), b.type, VlxFaceSend::Whole});
        d.controls.push_back({keep(band + "_ENABLE"), b.on, VlxFaceSend::Button});
        d.controls.push_back({keep(band + "_ORDER"), b.secondOrder, VlxFaceSend::Button});
        for (int id : {b.on, b.freq, b.gain, b.q, b.type, b.secondOrder}) d.readBack.push_back(id);
    }
    return d;
}

const VLX_FACE_DESCRIPTION eq8_gui::description = describe(8, "eq8_background.jpg", "IDS_EQ8_GUI");
const VLX_FACE_DESCRIPTION fx_01_gui::description = describe(3, "fx_01_background.jpg", "IDS_FX_01_GUI");

// bandCount should be the count the description was built with, since the refresh loop uses it to
// walk the controls.
VlxEqPanel::VlxEqPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                       const wxPoint& position, const VLX_FACE_DESCRIPTION& description, int bandCount)
    : VlxFacePanel(editor, module, nativeAccess, position, description), bands(bandCount) {}

void VlxEqPanel::OnControlMoved(size_t index, qwxControl& c) {
    VlxFacePanel::OnControlMoved(index, c);
    // Index 9, for example, leaves 9 % 6 = 3, the type control of the second band.
    switch (index % kPerBand) {
    case kType: c.setToolTip(qwxLiteralFormat(vlxEqTypeText(step(c))), true); break;
    // Switching a band changes which of its controls are usable, so the whole panel is refreshed.
    case kOn: OnReflectPresetOnGUI(); break;  // the band's other controls follow it
    default: break;
    }
}

void VlxEqPanel::OnReflectPresetOnGUI() {
    VlxFacePanel::OnReflectPresetOnGUI();
    const bool moduleOn = m_pModule && m_pModule->isEnabled();
    // The second condition keeps the loop within the table: 8 bands need 48 entries, and with an
    // empty table nothing is touched.
    for (int n = 0; n < bands && size_t(n + 1) * kPerBand <= controls.size(); ++n) {
        qwxControl* const* band = &controls[size_t(n) * kPerBand];
        bool bandOn = false;
        paramFromCore(VLX_EQ_BANDS[n].on, bandOn);
        // The on button depends only on the module. If it were greyed out along with its band, a
        // band switched off could not be switched on again.
        for (int f = 0; f < kPerBand; ++f)
            if (band[f]) band[f]->Enable(moduleOn && (f == kOn || bandOn));
        int type = 0;
        // The tip is changed only if the type was really read, so a failed read does not label the
        // band as type 0.
        if (band[kType] && paramFromCore(VLX_EQ_BANDS[n].type, type))
            band[kType]->setToolTip(qwxLiteralFormat(vlxEqTypeText(type)), false);
    }
}

// ---------------------------------------------------------------- fx_gr8

namespace {

// Three controls per band here, in the order describeGr8 pushes them.
enum { kSlider, kReset, kTweak, kGr8PerBand };

VLX_FACE_DESCRIPTION describeGr8() {
    VLX_FACE_DESCRIPTION d{"fx_gr8_background.jpg", "IDS_FX_GR8_GUI", {}, {}, wxPoint(674, 5)};
    for (int n = 0; n < 8; ++n) {
        const std::string k = std::to_string(n + 1);
        const int gain = VLX_EQ_BANDS[n].gain;
        d.controls.push_back({keep("IDS_DB" + k), gain});
        // Reset carries the same parameter id as the slider, so the two can be told apart only by
        // their place in the table, not by id.
        d.controls.push_back({keep("IDS_RESET" + k), gain, VlxFaceSend::Button, false});
        d.controls.push_back({keep("IDS_TWEAK" + k), -1, VlxFaceSend::Button, false});
        d.readBack.push_back(gain);
    }
    return d;
}

}  // namespace

const VLX_FACE_DESCRIPTION fx_gr8_gui::description = describeGr8();

// Sets the slider's tip to gain and centre frequency. The index is not checked here: callers pass
// a band whose three controls are in the table, and the slider of the third band (band = 2) is
// entry 6.
void fx_gr8_gui::showTip(int band, float gain, bool show) {
    qwxControl* slider = controls[size_t(band) * kGr8PerBand + kSlider];
    if (!slider) return;
    float freq = 0;
    paramFromCore(VLX_EQ_BANDS[band].freq, freq);
    slider->setToolTip(qwxLiteralFormat(wxString::Format("%.1f dB (%.0f Hz)", gain, freq)), show);
}

void fx_gr8_gui::OnReflectPresetOnGUI() {
    VlxFacePanel::OnReflectPresetOnGUI();
    for (int n = 0; n < 8 && size_t(n + 1) * kGr8PerBand <= controls.size(); ++n) {
        float gain = 0;
        paramFromCore(VLX_EQ_BANDS[n].gain, gain);
        showTip(n, gain, true);
    }
}

// Unlike the other equalizer panel, this one does not call the base handler; all three roles are
// dealt with here. Index 7 gives band 2 and role 1, the reset button of the third band.
void fx_gr8_gui::OnControlMoved(size_t index, qwxControl& c) {
    const int band = int(index / kGr8PerBand);
    switch (index % kGr8PerBand) {
    case kSlider: {
        const float v = c.getValue();
        paramToCore(VLX_EQ_BANDS[band].gain, v, true);
        showTip(band, v, true);
        break;
    }
    case kReset:
        paramToCore(VLX_EQ_BANDS[band].gain, 0.0f, false);
        // Only the parameter has been set to 0 dB so far; the refresh brings the slider and its
        // tip along.
        OnReflectPresetOnGUI();
        break;
    case kTweak: openBandPage(band); break;
    }
}

// The page edits the band's record and retunes its live filter under the engine
// lock; the module binds it. Nothing is prepared again afterwards.
void fx_gr8_gui::openBandPage(int band) {
    if (!m_pModule) return;
    TweakModuleGenfilter page(this, -1, "Tweak", wxDefaultPosition, wxSize(400, 300),
                              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    page.setLiveModule(m_pModule);
    m_pModule->setupTweakableItem(&page, band);
    tweakRunModal(&page);
    // The page may have changed the band's gain or frequency, so the slider and its tip are read
    // again.
    OnReflectPresetOnGUI();
}

// ---------------------------------------------------------------- fx_noisegate

namespace {

constexpr int kTimerId = 100;
// Pause between ticks, counted from the end of one tick, because the timer is restarted only then.
constexpr int kTickMs = 300;

}  // namespace

// The frequency knob (172) and Learn (48) stay inside the system.
const VLX_FACE_DESCRIPTION fx_noisegate_gui::description = {
    "fx_noisegate_background.jpg",
    "IDS_FX_NOISEGATE_GUI",
    {{"IDS_RANGE", VLX_GATE_RANGE},
     {"IDS_THRESHOLD1", VLX_GATE_THRESHOLD_1},
     {"IDS_THRESHOLD2", VLX_GATE_THRESHOLD_1 + 1},
     {"IDS_THRESHOLD3", VLX_GATE_THRESHOLD_1 + 2},
     {"IDS_THRESHOLD4", VLX_GATE_THRESHOLD_1 + 3},
     {"IDS_FREQ", VLX_GATE_FREQUENCY, VlxFaceSend::Value, false},
     {"IDS_DB2", 16},
     {"IDS_DB3", 65},
     {"IDS_DB4", 78},
     {"IDS_LEARN", VLX_GATE_LEARN, VlxFaceSend::Button, false}},
    {VLX_GATE_RANGE, VLX_GATE_LEARN, VLX_GATE_THRESHOLD_1, VLX_GATE_THRESHOLD_1 + 1, VLX_GATE_THRESHOLD_1 + 2,
     VLX_GATE_THRESHOLD_1 + 3, VLX_GATE_FREQUENCY, 16, 65, 78},
    wxPoint(674, 5)};

// The timer starts before the controls exist; until the first level meter is found, OnTimer does
// nothing but start it again.
fx_noisegate_gui::fx_noisegate_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                   Vw_miscNativeAccess* nativeAccess, wxPoint& position)
    : VlxFacePanel(editor, module, nativeAccess, position, description) {
    ticker = new wxTimer(this, kTimerId);
    Bind(wxEVT_TIMER, &fx_noisegate_gui::OnTimer, this, kTimerId);
    startTicker();
}

fx_noisegate_gui::~fx_noisegate_gui() {
    // The timer is stopped before it goes, so that no further tick is raised for a panel being
    // destroyed.
    ticker->Stop();
    delete ticker;
}

// One-shot, so each tick needs a new call. If the start fails, this is logged and no further tick
// follows from it.
void fx_noisegate_gui::startTicker() {
    if (!ticker->Start(kTickMs, wxTIMER_ONE_SHOT)) TKLLOG(TKL_LOG_ERROR, "Could not start timer");
}

bool fx_noisegate_gui::OnCreatePanelAndControls() {
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    for (int k = 0; k < 4; ++k)
        lamps[k] = dynamic_cast<qwxSimpleProgress*>(FindWindow(XRCID(wxString::Format("IDS_LEVEL%d", k + 1))));
    return loaded;
}

// Updates the meters, finishes a Learn and greys out controls during auditioning. Both ways out
// start the timer again; a return without that would end the polling.
void fx_noisegate_gui::OnTimer(wxTimerEvent&) {
    ticker->Stop();
    // busy guards against a tick that arrives while an earlier one is still at work, which can
    // happen if something called below handles events.
    if (!lamps[0] || busy) {
        startTicker();
        return;
    }
    busy = true;
    const bool on = m_pModule && m_pModule->isEnabled();
    for (int k = 0; k < 4; ++k) {
        float v = 0;
        paramFromCore(VLX_GATE_LEVEL_1 + k, v);
        // With the module off, 1 makes the meter value below 0, whatever was read.
        if (!on) v = 1;
        if (!lamps[k]) continue;
        // The meter shows the complement of the parameter: 0.25 gives 0.75.
        lamps[k]->setValue(1 - v);
        // Repaints at once instead of waiting for the next paint event.
        if (lamps[k]->IsEnabled()) lamps[k]->Update();
    }
    auto* learn = dynamic_cast<qwxPushButton*>(control("IDS_LEARN"));
    if (learn && learn->m_bPressed) OnReflectPresetOnGUI();  // shows what Learn set and releases it
    if (on) {
        bool auditioning = false;
        paramFromCore(VLX_GATE_AUDITION, auditioning);
        // During auditioning only the frequency knob stays usable; the next tick after it ends
        // enables the rest again. With the module off, this block is skipped and the enabled
        // states are left as they are.
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i] && desc.controls[i].id != VLX_GATE_FREQUENCY) controls[i]->Enable(!auditioning);
        for (qwxSimpleProgress* l : lamps)
            if (l) l->Enable(!auditioning);
    }
    startTicker();
    busy = false;
}

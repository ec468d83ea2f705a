/*
 * Supplies two kinds of utility panel on top of VlxFacePanel, which gets its controls and
 * parameters from the static description tables. Page panels open a modal dialog from a button,
 * let the module bind its record to it, and rebuild the module once it closes. Level panels poll
 * two meters on a repeating timer, and the same timer runs Learn: the button starts a countdown,
 * and each tick sets the level to the opposite of the measured peak until the countdown ends, the
 * button is released or a knob is moved.
 */
#include "Vorlance/utility/UtilityPanels.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/utility/utl_levels.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxMessage/qwxLog.h"
#include "qwxModeling/tweakCircuitPages.h"
#include "qwxModeling/tweakTubePages.h"
#include "qwxStorage/qwxMath.h"

namespace {

const long kPageStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
const float kLearnLimitDb = 32.0f;

}  // namespace

// ---- pages -----------------------------------------------------------------------

VlxPagePanel::VlxPagePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                           const wxPoint& position, const VLX_FACE_DESCRIPTION& description, const char* button)
    : VlxFacePanel(editor, module, engine, position, description) {
    // The derived class names its button. runPage is pure virtual here, which is fine because it
    // is reached from a click and not during construction.
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &VlxPagePanel::OnButton, this, XRCID(button));
}

VlxPagePanel::~VlxPagePanel() = default;

void VlxPagePanel::OnButton(wxCommandEvent&) { runPage(); }

// The order matters: the module has to be taken down first so that prepare builds it again with
// the new choice.
void VlxPagePanel::rebuildModule() {
    m_pModule->unprepare();
    m_pModule->prepare();
}

utl_tonestack_gui::utl_tonestack_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                                     wxPoint& position)
    : VlxPagePanel(editor, module, engine, position, description, "IDS_TONESTACK") {}

void utl_tonestack_gui::runPage() {
    TweakModuleTonestack page(this, wxID_ANY, "Tonestack", wxDefaultPosition, wxSize(400, 300),
                              kPageStyle | wxRESIZE_BORDER);
    // The page must be bound before it is shown. ShowModal returns once the dialog is closed, so
    // the page on the stack outlives its use, and its result is ignored: the rebuild follows
    // however the dialog was closed.
    m_pModule->setupTweakableItem(&page, 0);
    page.ShowModal();
    // The chosen model is in the record; it takes effect in the next preparation.
    rebuildModule();
}

utl_tube_gui::utl_tube_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                           wxPoint& position)
    : VlxPagePanel(editor, module, engine, position, description, "IDS_TUBE") {}

bool utl_tube_gui::OnCreatePanelAndControls() {
    if (m_pBackgroundBitmap) {
        // The object's address gives k from 0 to 127 and so a first argument from 0.05 down to
        // -0.077; r from 0 to 99 gives a last one from 1.1 down to 0.902. The bitmap is changed
        // before the base class creates the panel, and the tint is not stored, so it can differ
        // each time.
        const int k = int(reinterpret_cast<uintptr_t>(this) & 127);
        const int r = std::rand() % 100;
        m_pBackgroundBitmap->modulateHSL(0.05f - float(k) * 0.001f, 0.0f, 0.0f, 1.1f - float(r) * 0.002f);
    }
    return VlxPagePanel::OnCreatePanelAndControls();
}

void utl_tube_gui::runPage() {
    TweakModuleTubeV2 page(this, wxID_ANY, "Tube", wxDefaultPosition, wxSize(400, 300), kPageStyle);
    m_pModule->setupTweakableItem(&page, 0);
    page.ShowModal();
    rebuildModule();
}

const VLX_FACE_DESCRIPTION utl_tonestack_gui::description = {
    "utl_tonestack_background.jpg",
    "IDS_UTL_TONESTACK_GUI",
    {{"IDS_BASS", VLX_PARAM_BASS}, {"IDS_MID", VLX_PARAM_MID}, {"IDS_TREBLE", VLX_PARAM_TREBLE}},
    {VLX_PARAM_BASS, VLX_PARAM_MID, VLX_PARAM_TREBLE},
    wxPoint(674, 5)};

// The two lists are in opposite order here, so an index into one does not fit the other.
const VLX_FACE_DESCRIPTION utl_tube_gui::description = {
    "utl_tube_background.jpg",
    "IDS_UTL_TUBE_GUI",
    {{"IDS_INPUT_ADJUST", VLX_PARAM_INPUT_LEVEL}, {"IDS_OUTPUT_ADJUST", VLX_PARAM_OUTPUT_LEVEL}},
    {VLX_PARAM_OUTPUT_LEVEL, VLX_PARAM_INPUT_LEVEL},
    wxPoint(674, 5)};

// ---- levels ----------------------------------------------------------------------

VlxLevelsPanel::VlxLevelsPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                               const wxPoint& position, const VLX_FACE_DESCRIPTION& description, bool isStereo)
    : VlxFacePanel(editor, module, engine, position, description), stereo(isStereo) {
    Bind(wxEVT_TIMER, &VlxLevelsPanel::OnTimer, this, TIMER_ID);
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &VlxLevelsPanel::OnButtonLearn, this, XRCID("IDS_LEARN"));
}

VlxLevelsPanel::~VlxLevelsPanel() {
    if (timer) timer->Stop();
    delete timer;
}

bool VlxLevelsPanel::OnCreatePanelAndControls() {
    const bool loaded = VlxFacePanel::OnCreatePanelAndControls();
    meterLeft = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_LEFT")));
    meterRight = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_RIGHT")));
    learnButton = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_LEARN")));
    timer = new wxTimer(this, TIMER_ID);
    // Repeating, unlike a one-shot timer, so OnTimer need not re-arm it. If it fails to start the
    // panel still opens, but the meters stand still and Learn makes no progress.
    if (!timer->Start(TIMER_MS)) TKLLOG(TKL_LOG_ERROR, "Could not start timer");
    return loaded;
}

void VlxLevelsPanel::stopLearning() {
    learnCounter = -1;
    if (learnButton) learnButton->press(false, false);
}

void VlxLevelsPanel::OnControlMoved(size_t index, qwxControl& c) {
    // A knob moved by hand ends learning first; otherwise the next tick would overwrite the user's
    // value.
    stopLearning();
    VlxFacePanel::OnControlMoved(index, c);
}

void VlxLevelsPanel::OnButtonLearn(wxCommandEvent&) {
    if (learnButton && learnButton->m_bPressed) {
        // 50 ticks of 100 ms make about five seconds. The reset discards peaks gathered before the
        // click.
        learnCounter = LEARN_TICKS;
        paramToCore(VLX_PARAM_LEARN_RESET, true, false);
    } else {
        // Releasing the button early keeps the level learned so far.
        learnCounter = -1;
    }
}

void VlxLevelsPanel::OnTimer(wxTimerEvent&) {
    qwxControl* level = control("IDS_LEVEL_ADJUST");
    // Without the level control neither the meters nor Learn are served.
    if (!level) return;
    // Meter reads fill the value and answer 0, as meters do.
    const struct {
        qwxControl* meter;
        int id;
    } meters[] = {{meterLeft, VLX_PARAM_METER_LEFT}, {meterRight, VLX_PARAM_METER_RIGHT}};
    for (const auto& m : meters) {
        if (!m.meter) continue;
        float db = QWX_SILENCE_DB;
        paramFromCore(m.id, db);
        m.meter->setValue(db);
        m.meter->Update();
    }
    // The counter is -1 when idle, which makes c = -2 and leaves at the test below. From 50, c
    // runs from 49 to 1 and each of those ticks learns; at c = 0 the button is released without
    // learning, and the tick after that returns the counter to -1.
    const int c = learnCounter - 1;
    if (c == -1) {
        learnCounter = -1;
        return;
    }
    if (learnCounter < 0) return;
    learnCounter = c;
    if (c == 0 && learnButton) learnButton->press(false, false);
    if (c <= 0) return;
    // A channel that has seen no sample yet keeps its level.
    const struct {
        int peak, id;
        const char* name;
    } channels[] = {{VLX_PARAM_LEARN_PEAK, VLX_PARAM_OUTPUT_LEVEL, "IDS_LEVEL_ADJUST"},
                    {VLX_PARAM_LEARN_PEAK_RIGHT, VLX_PARAM_LEVEL_2, "IDS_LEVEL_ADJUST2"}};
    for (int n = 0; n < (stereo ? 2 : 1); ++n) {
        float peak = QWX_SILENCE_DB;
        paramFromCore(channels[n].peak, peak);
        // Written as a negated comparison so that a NaN peak is skipped too.
        if (!(peak > QWX_SILENCE_DB)) continue;
        // The level that would bring the peak to 0 dB: a peak of -12 gives +12 and +6 gives -6,
        // while -50 is held at +32.
        const float learned = std::min(std::max(-peak, -kLearnLimitDb), kLearnLimitDb);
        // The knob shows the value and paramToCore applies it, so a missing knob does not stop the
        // level from being set.
        if (qwxControl* knob = control(channels[n].name)) knob->setValue(learned);
        paramToCore(channels[n].id, learned, false);
    }
}

utl_levels_gui::utl_levels_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                               wxPoint& position)
    : VlxLevelsPanel(editor, module, engine, position, description, false) {}

utl_stereo_levels_gui::utl_stereo_levels_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                             Vw_miscNativeAccess* engine, wxPoint& position)
    : VlxLevelsPanel(editor, module, engine, position, description, true) {}

const VLX_FACE_DESCRIPTION utl_levels_gui::description = {
    "utl_levels_background.jpg",
    "IDS_UTL_LEVELS_GUI",
    {{"IDS_LEVEL_ADJUST", VLX_PARAM_OUTPUT_LEVEL}},
    {VLX_PARAM_OUTPUT_LEVEL},
    wxPoint(674, 5)};

// OnTimer finds the knobs by these two names, so they must match its channel table.
const VLX_FACE_DESCRIPTION utl_stereo_levels_gui::description = {
    "utl_stereo_levels_background.jpg",
    "IDS_UTL_STEREO_LEVELS_GUI",
    {{"IDS_LEVEL_ADJUST", VLX_PARAM_OUTPUT_LEVEL}, {"IDS_LEVEL_ADJUST2", VLX_PARAM_LEVEL_2}},
    {VLX_PARAM_OUTPUT_LEVEL, VLX_PARAM_LEVEL_2},
    wxPoint(674, 5)};

/*
 * Polls the tuner modules from one-shot timers and animates their readings on bitmaps. Each tick
 * reads parameters with paramFromCore, blends a saved clean picture over the shown one so that
 * older drawings fade, then draws the new needle or stripes on top. Readings and phases kept
 * between ticks decide how far things move and whether a pitch counts as steady. User input goes
 * the other way, from the event handlers through paramToCore. The controls are looked up and the
 * saved pictures taken before the timer first starts, and each tick must re-arm the timer itself.
 */
#include "Vorlance/utility/TunerPanels.h"

#include <algorithm>
#include <cmath>

#include <wx/xrc/xmlres.h>

#include "Vorlance/editor/VlxFacePanel.h"
#include "Vorlance/utility/utl_tuner.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxEditor/qwxGenericGUI.h"
#include "qwxMessage/qwxLog.h"

namespace {

const float kClear = 1.5f;  // a strength above this is a clear pitch
// Compared for exact equality in utl_multi_tuner_gui::OnTimer, so it has to equal the module's
// value precisely; 1000 has an exact float representation.
const float kSilentLevel = 1000.0f;
const wxColour kLocked(255, 66, 66), kDrifting(150, 70, 70);

// wxWidgets reports each kind of scroll movement as its own event type. Binding all nine to one
// handler catches every way of moving the knob, but one drag can then call OnKnobA several times.
const wxEventTypeTag<wxScrollEvent> kScrollEvents[] = {
    wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,        wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
    wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};

}  // namespace

utl_tuner_gui::utl_tuner_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                             wxPoint& position)
    : qwxModulePanel(editor, module, engine, position), fonts(new qwxFontBunch(wxString())) {
    // The child controls do not exist yet. Binding by id on the panel still works because their
    // command and scroll events travel up to the parent window.
    Bind(wxEVT_TIMER, &utl_tuner_gui::OnTimer, this, TIMER_ID);
    for (const auto& type : kScrollEvents) Bind(type, &utl_tuner_gui::OnKnobA, this, XRCID("IDS_A"));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &utl_tuner_gui::OnButtonSilence, this, XRCID("IDS_SILENCE"));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &utl_tuner_gui::OnButtonNoise, this, XRCID("IDS_NOISE"));
}

utl_tuner_gui::~utl_tuner_gui() {
    // The timer sends its events to this panel, so it has to be stopped and gone before the panel
    // is. It is null if the controls were never created.
    if (timer) timer->Stop();
    delete timer;
}

// Zero cents gives -90 degrees, which is straight up because y grows downwards; the pivot sits 5
// pixels above the bottom edge, at mid width. One cent turns the needle by 1.45 degrees: +50 cents
// gives -17.5 degrees, so radius 90 ends about 86 pixels right of the pivot and 27 above it.
wxRealPoint utl_tuner_gui::pointAt(float cents, int w, int h, float radius) {
    const double theta = (1.45 * cents - 90.0) * 3.1415 * 2.0 / 360.0;
    return wxRealPoint(w / 2 + radius * std::cos(theta), h - 5 + radius * std::sin(theta));
}

bool utl_tuner_gui::OnCreatePanelAndControls() {
    const bool loaded = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, "IDS_UTL_TUNER_GUI");
    graph = dynamic_cast<qwxStaticBitmap*>(FindWindow(XRCID("IDS_GRAPH_BITMAP")));
    // A picture no wider than one pixel counts as absent, the same test as in the draw methods.
    if (graph && graph->m_pPicture && graph->m_pPicture->width > 1) {
        graphBackground.reset(new qwxBitmap(graph->m_pPicture));
        const int w = graphBackground->width, h = graphBackground->height;
        // The scale marks go into the saved copy, not the shown picture, so every blend brings
        // them back instead of fading them. They span radius 84 to 91, around the needle's tip at
        // 90.
        for (int c : {-50, -40, -30, -20, -10, 10, 20, 30, 40, 50}) {
            const wxRealPoint a = pointAt(float(c), w, h, 84), b = pointAt(float(c), w, h, 91);
            graphBackground->drawLine(float(a.x), float(a.y), float(b.x), float(b.y), wxColour(64, 64, 64), 0.5f);
        }
    }
    strobe = dynamic_cast<qwxStaticBitmap*>(FindWindow(XRCID("IDS_STROBE_BITMAP")));
    if (strobe && strobe->m_pPicture && strobe->m_pPicture->width > 1)
        strobeBackground.reset(new qwxBitmap(strobe->m_pPicture));
    knobA = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_A")));
    buttonSilence = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_SILENCE")));
    buttonNoise = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_NOISE")));
    Layout();
    timer = new wxTimer(this, TIMER_ID);
    // One-shot on purpose: OnTimer re-arms it after drawing, so slow drawing delays the next tick
    // rather than piling ticks up.
    timer->StartOnce(TICK_MS);
    return loaded;
}

void utl_tuner_gui::OnReflectPresetOnGUI() {
    float a = 440;
    // The read answers 0 (the reference is not offered for mapping) but gives the value.
    paramFromCore(VLX_PARAM_TUNER_REFERENCE, a);
    if (knobA) knobA->setValue(a);
    bool silence = false;
    paramFromCore(VLX_PARAM_TUNER_SILENCE, silence);
    if (buttonSilence) buttonSilence->press(silence, false);
    // The noise button is always shown released, since no noise state is read back from the
    // module.
    if (buttonNoise) buttonNoise->press(false, false);
}

void utl_tuner_gui::OnKnobA(wxScrollEvent&) {
    if (knobA) paramToCore(VLX_PARAM_TUNER_REFERENCE, float(VlxFacePanel::step(*knobA)), false);
}

void utl_tuner_gui::OnButtonSilence(wxCommandEvent&) {
    if (buttonSilence) paramToCore(VLX_PARAM_TUNER_SILENCE, buttonSilence->m_bPressed, false);
}

// Sends true on every click whatever the button shows, so this works as a trigger and not as a
// toggle.
void utl_tuner_gui::OnButtonNoise(wxCommandEvent&) { paramToCore(VLX_PARAM_TUNER_NOISE, true, false); }

// Takes two steps that must stay in this order: the note is written as the selection, then the
// name for that selection is read. Despite looking like a getter it changes a module parameter.
wxString utl_tuner_gui::noteName(int note) {
    paramToCore(VLX_PARAM_TUNER_SELECT, note, false);
    wxString name;
    paramFromCore(VLX_PARAM_TUNER_NAME, name);
    return name;
}

void utl_tuner_gui::OnTimer(wxTimerEvent&) {
    // While the module is disabled the picture and the last readings stay as they are, and the
    // panel looks again once a second.
    if (!m_pModule->isEnabled()) {
        timer->StartOnce(IDLE_MS);
        return;
    }
    int note = 0;
    float cents = 0, strength = 0;
    paramFromCore(VLX_PARAM_TUNER_NOTE, note);
    paramFromCore(VLX_PARAM_TUNER_CENTS, cents);
    paramFromCore(VLX_PARAM_TUNER_STRENGTH, strength);
    // Both readings are turned into absolute cents, so crossing into the next note is no jump:
    // note 45 at +48 is 4548, note 46 at -47 is 4553, and delta is 5. On the first tick lastNote
    // is -1, which gives a large delta for ordinary notes.
    const float delta = std::fabs((100.0f * float(note) + cents) - (100.0f * float(lastNote) + lastCents));
    drawNeedle(note, cents, strength, delta);
    drawStrobe(note, cents, strength, delta);
    // Stored after both draw calls, because these compare the new strength with lastStrength.
    lastCents = cents;
    lastStrength = strength;
    lastNote = note;
    timer->StartOnce(TICK_MS);
}

void utl_tuner_gui::drawNeedle(int note, float cents, float strength, float delta) {
    qwxBitmap* shown = graph ? graph->m_pPicture : nullptr;
    if (!shown || shown->width <= 1) return;
    const int w = shown->width, h = shown->height;
    if (graphBackground) shown->normal(graphBackground.get(), 0, 0, 0.75f);
    // Moves a quarter of the way to the reading per tick: from 0 towards 20 cents it goes 5, 8.75,
    // 11.56. This runs even when no needle is drawn.
    needleCents = 0.25f * cents + 0.75f * needleCents;
    // Silence reads a strength of 0 while the note and cents keep their last
    // values: without a clear pitch no needle is drawn and the old ones fade.
    const float intensity = strength > kClear ? std::max(0.5f - 0.03f * delta, 0.0f) : 0.0f;
    const wxRealPoint a = pointAt(needleCents, w, h, 16), b = pointAt(needleCents, w, h, 90);
    // The needle pales as the pitch moves: a delta of 10 cents gives 0.2, and from about 16.7
    // cents nothing is drawn.
    if (intensity > 0.0f)
        shown->drawLine(float(a.x), float(a.y), float(b.x), float(b.y), wxColour(0, 0, 0), intensity);
    // The name needs two clear readings in a row but tolerates more movement than the needle, so
    // at a delta of 50 the name shows alone.
    if (strength > kClear && lastStrength > kClear && delta < 90) {
        const wxString name = noteName(note);
        qwxMemoryDC dc(shown);
        dc.SetFont(*fonts->getFont(14, false));
        dc.DrawText(name, w / 2 - 7, h - 16);
    }
    graph->refreshControl(true);
}

void utl_tuner_gui::drawStrobe(int note, float cents, float strength, float delta) {
    qwxBitmap* shown = strobe ? strobe->m_pPicture : nullptr;
    if (!shown || shown->width <= 1) return;
    const int w = shown->width, h = shown->height;
    if (strobeBackground) shown->normal(strobeBackground.get(), 0, 0, 0.75f);
    wxColour box = kDrifting;
    // Stricter than the needle's name: a move of 50 cents or more between ticks already counts as
    // drifting.
    if (strength > kClear && lastStrength > kClear && delta < 50) {
        const wxString name = noteName(note);
        {
            qwxMemoryDC dc(shown);
            dc.SetTextForeground(kLocked);
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            dc.SetFont(*fonts->getFont(30, true));
            dc.DrawText(name, 10, 10);
        }
        lockedCents = cents;
        lockedStrength = strength;
        // The stripes move half a pixel per cent and tick, so +10 cents shifts them 5 pixels right
        // and a tuned note stands still.
        phase += 0.5f * cents;
        box = kLocked;
    } else {
        // Without a lock the stripes coast on the last locked reading: 10 cents at strength 3
        // gives 1.25 pixels a tick instead of 5. Before the first lock both factors are 0 and
        // nothing moves.
        phase += 0.125f * lockedCents * 0.5f * lockedStrength / kClear;
    }
    // The stripes are 60 pixels apart, so shifting the phase by 60 keeps the pattern in place: 5
    // becomes -55. Keeping it at or below 0 puts the first stripe at or left of the edge, leaving
    // no gap there.
    if (phase < -120) phase += 60;
    if (phase > 0) phase -= 60;
    for (int i = 0; i < 10; ++i) {
        const int x = int(60.0f * float(i) + phase);
        shown->fillBox(box, x, 50, x + 15, 60, 3, 3, w - 3, h - 3);
    }
    strobe->refreshControl(true);
}

// ---- the six-string tuner ----------------------------------------------------------

utl_multi_tuner_gui::utl_multi_tuner_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                                         Vw_miscNativeAccess* engine, wxPoint& position)
    : qwxModulePanel(editor, module, engine, position) {
    Bind(wxEVT_TIMER, &utl_multi_tuner_gui::OnTimer, this, TIMER_ID);
    for (const auto& type : kScrollEvents) Bind(type, &utl_multi_tuner_gui::OnKnobA, this, XRCID("IDS_A"));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &utl_multi_tuner_gui::OnButtonSilence, this, XRCID("IDS_SILENCE"));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &utl_multi_tuner_gui::OnButtonNoise, this, XRCID("IDS_NOISE"));
    for (int n = 0; n < STRINGS; ++n) {
        // n is captured by value because the loop variable is gone by the time of a click. Strings
        // count from 0 here but from 1 in the control names.
        Bind(wxEVT_COMMAND_BUTTON_CLICKED, [this, n](wxCommandEvent&) { stepString(n, 1); },
             XRCID(wxString::Format("IDS_UP_%d", n + 1)));
        Bind(wxEVT_COMMAND_BUTTON_CLICKED, [this, n](wxCommandEvent&) { stepString(n, -1); },
             XRCID(wxString::Format("IDS_DOWN_%d", n + 1)));
    }
}

utl_multi_tuner_gui::~utl_multi_tuner_gui() {
    if (timer) timer->Stop();
    delete timer;
}

bool utl_multi_tuner_gui::OnCreatePanelAndControls() {
    TKL_SCOPE("OnCreatePanelAndControls");
    const bool loaded = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, "IDS_UTL_MULTI_TUNER_GUI");
    for (int n = 0; n < STRINGS; ++n) {
        strobe[n] = dynamic_cast<qwxStaticBitmap*>(FindWindow(XRCID(wxString::Format("IDS_STROBE_BITMAP_%d", n + 1))));
        if (strobe[n] && strobe[n]->m_pPicture && strobe[n]->m_pPicture->width > 1)
            strobeSaved[n].reset(new qwxBitmap(strobe[n]->m_pPicture));
        centsLabel[n] = dynamic_cast<qwxStaticText*>(FindWindow(XRCID(wxString::Format("IDS_SAY_CENTS_%d", n + 1))));
    }
    knobA = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_A")));
    buttonSilence = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_SILENCE")));
    Layout();
    timer = new wxTimer(this, TIMER_ID);
    timer->StartOnce(TICK_MS);
    return loaded;
}

void utl_multi_tuner_gui::OnReflectPresetOnGUI() {
    float a = 440;
    // The read answers 0 (the reference is not offered for mapping) but gives the value.
    paramFromCore(VLX_PARAM_TUNER_REFERENCE, a);
    if (knobA) knobA->setValue(a);
    bool silence = false;
    paramFromCore(VLX_PARAM_TUNER_SILENCE, silence);
    if (buttonSilence) buttonSilence->press(silence, false);
    for (int n = 0; n < STRINGS; ++n) {
        wxString name;
        // Note and cents parameters alternate, hence the stride of 2. Reading into a wxString
        // gives the name, while stepString reads the same id into an int for the number.
        paramFromCore(VLX_PARAM_STRING_NOTE_1 + 2 * n, name);
        // A skin without the label leaves it out.
        if (auto* label = dynamic_cast<qwxStaticText*>(FindWindow(XRCID(wxString::Format("IDS_SAY_%d", n + 1)))))
            label->setLabel(name);
    }
}

void utl_multi_tuner_gui::OnKnobA(wxScrollEvent&) {
    if (knobA) paramToCore(VLX_PARAM_TUNER_REFERENCE, float(VlxFacePanel::step(*knobA)), false);
}

void utl_multi_tuner_gui::OnButtonSilence(wxCommandEvent&) {
    if (buttonSilence) paramToCore(VLX_PARAM_TUNER_SILENCE, buttonSilence->m_bPressed, false);
}

void utl_multi_tuner_gui::OnButtonNoise(wxCommandEvent&) { paramToCore(VLX_PARAM_TUNER_NOISE, true, false); }

void utl_multi_tuner_gui::stepString(int n, int by) {
    int note = 0;
    paramFromCore(VLX_PARAM_STRING_NOTE_1 + 2 * n, note);
    // The module holds the target inside its table.
    paramToCore(VLX_PARAM_STRING_NOTE_1 + 2 * n, note + by, false);
    // Reads everything back, so the label shows the note the module accepted rather than the one
    // requested.
    OnReflectPresetOnGUI();
}

void utl_multi_tuner_gui::OnTimer(wxTimerEvent&) {
    if (!m_pModule->isEnabled()) {
        timer->StartOnce(IDLE_MS);
        return;
    }
    for (int n = 0; n < STRINGS; ++n) {
        float cents = 0, level = 0;
        paramFromCore(VLX_PARAM_STRING_CENTS_1 + 2 * n, cents);
        // The levels have consecutive ids, unlike the notes and cents.
        paramFromCore(VLX_PARAM_STRING_LEVEL_1 + n, level);
        qwxBitmap* shown = strobe[n] ? strobe[n]->m_pPicture : nullptr;
        // Skips this string's label as well, but the loop goes on and the timer is still re-armed
        // below.
        if (!shown || shown->width <= 1) continue;
        const int w = shown->width, h = shown->height;
        if (strobeSaved[n]) shown->normal(strobeSaved[n].get(), 0, 0, 0.75f);
        float p = cents + strobePhase[n];
        if (p < -60) p += 30;
        strobePhase[n] = p > 0 ? p - 30 : p;
        // A level of exactly 1000 is the module's mark of a window with no signal
        // at all (a zero denominator), not a strong peak: dark stripes, no text.
        const float v = level == kSilentLevel ? 0.0f : std::min(level * 0.03f, 1.0f);
        // Brightness follows the level: 10 gives v = 0.3 and the colour (76, 19, 19), and from
        // about 33.4 it stays at (255, 66, 66).
        const wxColour colour(std::min(255, int(255 * v)), std::min(255, int(66 * v)), std::min(255, int(66 * v)));
        for (int i = 0; i < 10; ++i) {
            const int x = int(30.0f * float(i) + strobePhase[n]);
            shown->fillBox(colour, x, 6, x + 15, 20, 3, 3, w - 3, h - 3);
        }
        // The text is blank below a level of about 8.3. The conversion to int drops the fraction
        // towards zero, so -3.7 reads (-3).
        if (centsLabel[n]) centsLabel[n]->setLabel(v < 0.25f ? wxString() : wxString::Format("(%d)", int(cents)));
        strobe[n]->refreshControl(true);
    }
    timer->StartOnce(TICK_MS);
}

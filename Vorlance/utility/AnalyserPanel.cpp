/*
 * Draws a live spectrum of the module's left-channel samples and can keep up to three coloured
 * traces beside it. A timer drives the work: each due tick copies a block, windows and transforms
 * it, turns the bins into decibels in place and leaves the curve in display, which the hold
 * buttons also read. The sliders write their value to the module and change the graph's axes at
 * once, while the mean and slow buttons are polled by the timer's path.
 */
#include "Vorlance/utility/AnalyserPanel.h"

#include <cmath>

#include <wx/xrc/xmlres.h>

#include "Vorlance/utility/utl_fanalyzer.h"
#include "plot/qwxGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxEditor/qwxGenericGUI.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxMath.h"

namespace {

// Keys, clicks on the track, drags and releases arrive as different event types, so each slider
// handler is bound to the whole table.
const wxEventTypeTag<wxScrollEvent> kScrollEvents[] = {
    wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,        wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
    wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
const wxColour kHoldColours[3] = {wxColour(22, 22, 122), wxColour(122, 22, 22), wxColour(22, 122, 22)};
// Level given to bins under the gain floor in analyse; a silent bin would otherwise need the
// logarithm of zero.
const float kFloorDb = -192.0f;

}  // namespace

utl_fanalyzer_gui::utl_fanalyzer_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                                     wxPoint& position)
    : qwxModulePanel(editor, module, engine, position) {
    // Binding can precede the loading of the controls: XRCID maps a name to the same id in both
    // places, and slider and button events propagate up to this panel.
    Bind(wxEVT_TIMER, &utl_fanalyzer_gui::OnTimer, this, TIMER_ID);
    for (const auto& type : kScrollEvents) {
        Bind(type, &utl_fanalyzer_gui::OnSliderAlinearity, this, XRCID("IDS_ALINEARITY"));
        Bind(type, &utl_fanalyzer_gui::OnSliderDbOffset, this, XRCID("IDS_DB_OFFSET"));
    }
    // The lambda captures n by value, so each button keeps its own index; index 0 belongs to
    // IDS_HOLD1.
    for (int n = 0; n < 3; ++n)
        Bind(wxEVT_COMMAND_BUTTON_CLICKED, [this, n](wxCommandEvent&) { OnHold(n); },
             XRCID(wxString::Format("IDS_HOLD%d", n + 1)));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &utl_fanalyzer_gui::OnMean, this, XRCID("IDS_BUILD_MEAN"));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &utl_fanalyzer_gui::OnSlow, this, XRCID("IDS_SLOW"));
    spectrum.enlarge(SAMPLES);
}

utl_fanalyzer_gui::~utl_fanalyzer_gui() {
    // The timer exists only once the controls were created. It is stopped first so that no further
    // tick is aimed at a panel being destroyed.
    if (timer) timer->Stop();
    delete timer;
}

void utl_fanalyzer_gui::setXRange() {
    if (!graph) return;
    graph->m_fXMin[0] = 1.0f;
    // The axis ends at half the sample rate, 24000 Hz at 48000. analyse calls this on each run, so
    // a changed rate is followed.
    graph->m_fXMax[0] = m_pModule->getSampleRate() * 0.5f;
    graph->m_bTemplateDirty = true;
}

void utl_fanalyzer_gui::setOffset(float v) {
    if (!graph) return;
    // The visible span stays 96 dB: an offset of 10 shows -106 to -10 dB, which moves the curve up
    // on the screen.
    graph->m_fYMin[0] = -96.0f - v;
    graph->m_fYMax[0] = -v;
    graph->m_bTemplateDirty = true;
}

void utl_fanalyzer_gui::setAlinearity(float v) {
    if (!graph) return;
    graph->m_fXLinearity[0] = v;
    graph->m_bTemplateDirty = true;
}

bool utl_fanalyzer_gui::OnCreatePanelAndControls() {
    const bool loaded = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, "IDS_UTL_FANALYZER_GUI");
    // A control absent from the resource leaves its pointer null, which is why the handlers test
    // theirs before use.
    graph = dynamic_cast<qwxGraph*>(FindWindow(XRCID("IDS_GRAPH")));
    if (graph) {
        graph->setUnitX("Hz", 0);
        graph->setUnitY("dB", 0);
        graph->m_bAutoY[0] = false;
        setXRange();
        setOffset(0.0f);
    }
    alinearity = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_ALINEARITY")));
    dbOffset = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_DB_OFFSET")));
    for (int n = 0; n < 3; ++n)
        hold[n] = dynamic_cast<qwxPushButton*>(FindWindow(XRCID(wxString::Format("IDS_HOLD%d", n + 1))));
    buttonMean = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_BUILD_MEAN")));
    buttonRealtime = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_REALTIME")));
    buttonSlow = dynamic_cast<qwxPushButton*>(FindWindow(XRCID("IDS_SLOW")));
    // Layout has to follow this removal so that the sizer can close the gap.
    if (wxWindow* old = FindWindow(XRCID("IDS_STEREODIFF"))) old->Destroy();
    Layout();
    // Created after the lookups, so the first tick already finds the graph and the buttons.
    timer = new wxTimer(this, TIMER_ID);
    if (!timer->Start(TICK_MS)) TKLLOG(TKL_LOG_ERROR, "Could not start timer");
    return loaded;
}

void utl_fanalyzer_gui::OnReflectPresetOnGUI() {
    float v = 0;
    // The slider and the graph are set together here, because the axis otherwise changes only in
    // the slider's own handler.
    if (paramFromCore(VLX_PARAM_FAN_ALINEARITY, v)) {
        if (alinearity) alinearity->setValue(v);
        setAlinearity(v);
    }
    if (paramFromCore(VLX_PARAM_FAN_DB_OFFSET, v)) {
        if (dbOffset) dbOffset->setValue(v);
        setOffset(v);
    }
    bool on = false;
    if (paramFromCore(VLX_PARAM_FAN_MEAN, on) && buttonMean) buttonMean->press(on, false);
    // The live trace has no parameter here; each reflection switches it on again.
    if (buttonRealtime) buttonRealtime->press(true, false);
    if (paramFromCore(VLX_PARAM_FAN_SLOW, on) && buttonSlow) buttonSlow->press(on, false);
}

void utl_fanalyzer_gui::OnTimer(wxTimerEvent&) {
    // While the module or the graph is disabled, each tick reloads 15 and leaves 14, so no
    // analysis runs. Once both are enabled, the fourteenth tick brings the count to 0 and
    // analyses.
    if (!m_pModule->isEnabled()) countdown = 15;
    const int c = (graph && graph->IsEnabled()) ? countdown : 15;
    countdown = c - 1;
    if (countdown > 0 || busy) return;
    // Keeps a tick that arrives during the analysis or the refresh from starting a second one on
    // the same buffers.
    busy = true;
    analyse();
    if (graph) graph->refresh(REFRESH_LATER);
    busy = false;
    // 1 makes the next tick due; 10 makes it every tenth tick.
    countdown = (buttonSlow && buttonSlow->m_bPressed) ? 10 : 1;
}

void utl_fanalyzer_gui::analyse() {
    const float floorGain = std::exp(-192.0f / 8.656f);
    // Only the copy runs under the engine lock; everything below is the GUI thread's.
    paramFromCore(VLX_PARAM_FAN_WAVE_LEFT, block.data(), SAMPLES);
    // One NaN or infinity would spread through the transform into the bins, so such samples are
    // replaced first. They are counted to log one line for the block instead of one for each
    // sample.
    int replaced = 0;
    for (float& x : block) {
        if (!std::isfinite(x)) {
            x = 0.5f;
            ++replaced;
        } else if (x != 0.0f && std::fpclassify(x) == FP_SUBNORMAL) {
            x = 0.0f;
        }
    }
    if (replaced) TKLLOG(TKL_LOG_BUG, "The analyser read %d samples that were not finite", replaced);
    const float* w = window.coefficients.data();
    for (int i = 0; i < SAMPLES; ++i) block[size_t(i)] *= w[i];
    float* s = spectrum.data();
    fft.forward(block.data(), s);
    // Real parts lie in s[0] to s[BINS - 1] and imaginary parts start at s[BINS]. Clearing that
    // slot makes bin 0 depend on its real part alone.
    s[BINS] = 0.0f;
    for (int i = 0; i < SAMPLES; ++i)
        if (std::fpclassify(s[i]) == FP_SUBNORMAL) s[i] = 0.0f;
    // Writing the level over s[b] is possible because later bins read only higher real slots and
    // the upper half, neither of which has been overwritten.
    for (int b = 0; b < BINS; ++b) {
        const float re = s[b], im = b == 0 ? s[BINS] : s[BINS + b];
        const float p = re * re + im * im;
        const double m = std::sqrt(double(p));
        s[b] = m < floorGain ? kFloorDb : qwxGainToDb(float(m));
    }
    if (buttonMean && buttonMean->m_bPressed) {
        // The mean is taken over decibels, not power: blocks at -60 and -40 dB show -50.
        ++meanCount;
        for (int b = 0; b < BINS; ++b) {
            meanSum[size_t(b)] += s[b];
            display[size_t(b)] = meanSum[size_t(b)] * (1.0f / float(meanCount));
        }
    } else {
        std::copy(s, s + BINS, display.begin());
    }
    setXRange();
    if (!graph) return;
    // Passing no points takes the live trace away. REFRESH_NONE leaves the drawing to OnTimer,
    // which refreshes once after the analysis.
    if (buttonRealtime && buttonRealtime->m_bPressed)
        graph->setData(display.data(), BINS, REFRESH_NONE, 0, wxColour(0, 0, 0), 0);
    else
        graph->setData(static_cast<float*>(nullptr), 0, REFRESH_NONE, 0, wxColour(0, 0, 0), 0);
}

void utl_fanalyzer_gui::OnSliderAlinearity(wxScrollEvent&) {
    if (!alinearity) return;
    const float v = alinearity->getValue();
    paramToCore(VLX_PARAM_FAN_ALINEARITY, v, false);
    setAlinearity(v);
}

void utl_fanalyzer_gui::OnSliderDbOffset(wxScrollEvent&) {
    if (!dbOffset) return;
    const float v = dbOffset->getValue();
    paramToCore(VLX_PARAM_FAN_DB_OFFSET, v, false);
    setOffset(v);
}

void utl_fanalyzer_gui::OnHold(int set) {
    if (!graph || !hold[set]) return;
    // Set 0 is the live curve, so hold 0 uses set 1. What is held is the curve last computed,
    // averaged if the mean was on. The graph is refreshed here because no tick may be near.
    if (hold[set]->m_bPressed)
        graph->setData(display.data(), BINS, REFRESH_NOW, set + 1, kHoldColours[set], 0);
    else
        graph->setData(static_cast<float*>(nullptr), 0, REFRESH_NOW, set + 1, wxColour(0, 0, 0), 0);
}

void utl_fanalyzer_gui::OnMean(wxCommandEvent&) {
    if (buttonMean) paramToCore(VLX_PARAM_FAN_MEAN, buttonMean->m_bPressed, false);
    // Sum and count are cleared together on either press or release, so a new mean starts with the
    // next block and the divisor matches the sum.
    meanCount = 0;
    std::fill(meanSum.begin(), meanSum.end(), 0.0f);
}

void utl_fanalyzer_gui::OnSlow(wxCommandEvent&) {
    if (buttonSlow) paramToCore(VLX_PARAM_FAN_SLOW, buttonSlow->m_bPressed, false);
}

// The spectrum analyser's panel: reads the module's newest 4096 samples, windows
// and transforms them on the GUI thread and draws the dB spectrum.
#pragma once

#include <memory>
#include <vector>

#include <wx/timer.h>

#include "qwxConvolver/qwxcRealFFT.h"
#include "qwxEditor/qwxModulePanel.h"
#include "filters/qwxcWindowFunction.h"
#include "qwxStorage/qwxSafeStorage.h"

class qwxControl;
class qwxGraph;
class qwxPushButton;

class utl_fanalyzer_gui : public qwxModulePanel {
public:
    // BINS is half of SAMPLES because a real transform of 4096 points gives 2048 bins below the
    // Nyquist frequency. Change one and the other must follow, since display and meanSum are sized
    // by BINS.
    enum { TIMER_ID = 100, TICK_MS = 50, BINS = 2048, SAMPLES = 4096 };
    utl_fanalyzer_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                      wxPoint& position);
    ~utl_fanalyzer_gui() override;

    int OnGetButtonsMask() override { return 0x2b; }
    wxString OnGetBackgroundBitmap() override { return "utl_fanalyzer_background.jpg"; }
    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    void OnTimer(wxTimerEvent& event);
    // One analysis of the module's newest samples into the display curve.
    void analyse();
    void OnSliderAlinearity(wxScrollEvent& event);
    void OnSliderDbOffset(wxScrollEvent& event);
    void OnHold(int set);
    void OnMean(wxCommandEvent& event);
    void OnSlow(wxCommandEvent& event);

    int countdown = 30;
    bool busy = false;
    // The transform, the window and block are all built with the length SAMPLES, so the three must
    // keep the same size if it changes.
    qwxcRealFFT<float> fft{SAMPLES};
    qwxcWindowFunction<float, 0> window{SAMPLES, qwxcWindowFunction<float, 0>::Hann, 1.0f};
    std::vector<float> block = std::vector<float>(SAMPLES, 0.0f);
    // No size is given here, unlike the vectors around it, which start at full length and filled
    // with zeros.
    qwxSafeStorage<float> spectrum;
    std::vector<float> display = std::vector<float>(BINS, 0.0f);
    std::vector<float> meanSum = std::vector<float>(BINS, 0.0f);
    int meanCount = 0;
    // The timer and the control pointers start null, so a handler that can run before the panel is
    // built has to test them first.
    wxTimer* timer = nullptr;
    qwxGraph* graph = nullptr;
    qwxControl* alinearity = nullptr;
    qwxControl* dbOffset = nullptr;
    qwxPushButton* hold[3] = {};
    qwxPushButton* buttonMean = nullptr;
    qwxPushButton* buttonRealtime = nullptr;
    qwxPushButton* buttonSlow = nullptr;

private:
    void setXRange();
    void setOffset(float v);
    void setAlinearity(float v);
};

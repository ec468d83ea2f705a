// The tuners' panels: the chromatic tuner's needle meter and strobe bar, redrawn
// ten times a second from the module's readings.
#pragma once

#include <memory>

#include <wx/timer.h>

#include "qwxEditor/qwxModulePanel.h"

class qwxBitmap;
class qwxControl;
class qwxFontBunch;
class qwxPushButton;
class qwxStaticBitmap;

class utl_tuner_gui : public qwxModulePanel {
public:
    enum { TIMER_ID = 99, TICK_MS = 100, IDLE_MS = 1000 };
    utl_tuner_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine, wxPoint& position);
    ~utl_tuner_gui() override;

    int OnGetButtonsMask() override { return 0x2b; }
    wxString OnGetBackgroundBitmap() override { return "utl_tuner_background.jpg"; }
    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    void OnTimer(wxTimerEvent& event);
    void OnKnobA(wxScrollEvent& event);
    void OnButtonSilence(wxCommandEvent& event);
    void OnButtonNoise(wxCommandEvent& event);

    // Where a cents value points on a display of that size, at that radius.
    static wxRealPoint pointAt(float cents, int w, int h, float radius);

    wxTimer* timer = nullptr;
    qwxStaticBitmap* graph = nullptr;
    qwxStaticBitmap* strobe = nullptr;
    std::unique_ptr<qwxBitmap> graphBackground;
    std::unique_ptr<qwxBitmap> strobeBackground;
    std::unique_ptr<qwxFontBunch> fonts;
    qwxControl* knobA = nullptr;
    qwxPushButton* buttonSilence = nullptr;
    qwxPushButton* buttonNoise = nullptr;
    int lastNote = -1;
    float lastCents = 0, lastStrength = 0;
    float lockedCents = 0, lockedStrength = 0;
    float phase = 0;
    float needleCents = 0;

private:
    wxString noteName(int note);
    void drawNeedle(int note, float cents, float strength, float delta);
    void drawStrobe(int note, float cents, float strength, float delta);
};

class qwxStaticText;

// The six-string tuner: per string its target note, a strobe strip, the cents
// and up/down buttons for the target.
class utl_multi_tuner_gui : public qwxModulePanel {
public:
    enum { TIMER_ID = 99, TICK_MS = 100, IDLE_MS = 1000, STRINGS = 6 };
    utl_multi_tuner_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                        wxPoint& position);
    ~utl_multi_tuner_gui() override;

    int OnGetButtonsMask() override { return 0x2b; }
    wxString OnGetBackgroundBitmap() override { return "utl_multi_tuner_background.jpg"; }
    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    void OnTimer(wxTimerEvent& event);
    void OnKnobA(wxScrollEvent& event);
    void OnButtonSilence(wxCommandEvent& event);
    void OnButtonNoise(wxCommandEvent& event);
    // Steps string n's target (0..5) by one semitone.
    void stepString(int n, int by);

    wxTimer* timer = nullptr;
    qwxStaticBitmap* strobe[STRINGS] = {};
    std::unique_ptr<qwxBitmap> strobeSaved[STRINGS];
    qwxControl* knobA = nullptr;
    qwxPushButton* buttonSilence = nullptr;
    qwxStaticText* centsLabel[STRINGS] = {};
    float strobePhase[STRINGS] = {};
};

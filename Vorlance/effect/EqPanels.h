// The equalisers' and the noise gate's panels.
//  - eq8 and fx_01: band strips of frequency, gain, Q and type knobs with an on and a
//    second-order button; a band's controls work only while the band and the module
//    are on, and the type knob's tip names its filter type.
//  - fx_gr8: one gain slider per band with a 0 dB reset and a button that opens the
//    band's filter page.
//  - fx_noisegate: knobs, a Learn button and four stage lamps fed by a timer, which
//    also locks the controls while the module auditions a frequency change.
#pragma once

#include <wx/timer.h>

#include "Vorlance/editor/VlxFacePanel.h"

class qwxSimpleProgress;
class TweakModuleGenfilter;

// The text a type knob's tip shows for a filter type.
wxString vlxEqTypeText(int type);

class VlxEqPanel : public VlxFacePanel {
public:
    VlxEqPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
               const wxPoint& position, const VLX_FACE_DESCRIPTION& description, int bandCount);
    void OnReflectPresetOnGUI() override;
    void OnEnableDisableControls() override { OnReflectPresetOnGUI(); }

    // A description of band strips 1 to bands on that face and layout.
    static VLX_FACE_DESCRIPTION describe(int bands, const char* face, const char* layout);

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;

private:
    const int bands;
};

class eq8_gui : public VlxEqPanel {
public:
    eq8_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess, wxPoint& position)
        : VlxEqPanel(editor, module, nativeAccess, position, description, 8) {}
    static const VLX_FACE_DESCRIPTION description;
};

class fx_01_gui : public VlxEqPanel {
public:
    fx_01_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
              wxPoint& position)
        : VlxEqPanel(editor, module, nativeAccess, position, description, 3) {}
    static const VLX_FACE_DESCRIPTION description;
};

class fx_gr8_gui : public VlxFacePanel {
public:
    fx_gr8_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
               wxPoint& position)
        : VlxFacePanel(editor, module, nativeAccess, position, description) {}
    static const VLX_FACE_DESCRIPTION description;
    void OnReflectPresetOnGUI() override;

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;

private:
    void showTip(int band, float gain, bool show);
    void openBandPage(int band);
};

class fx_noisegate_gui : public VlxFacePanel {
public:
    fx_noisegate_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                     wxPoint& position);
    ~fx_noisegate_gui() override;
    static const VLX_FACE_DESCRIPTION description;
    bool OnCreatePanelAndControls() override;

    // One period of the lamp timer: lamps, Learn's results, the audition lock.
    void OnTimer(wxTimerEvent& event);
    wxTimer* timer() { return ticker; }
    qwxSimpleProgress* lamp(int stage) const { return lamps[stage]; }

private:
    void startTicker();
    wxTimer* ticker = nullptr;
    qwxSimpleProgress* lamps[4] = {nullptr, nullptr, nullptr, nullptr};
    bool busy = false;
};

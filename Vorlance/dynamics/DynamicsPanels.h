// The panels of the compressors and the limiter: skinned faces whose knobs each
// send one id, with a gain-reduction meter that a one-shot timer polls from the
// module (id 120) about ten times a second.
#pragma once

#include <wx/timer.h>

#include "Vorlance/editor/VlxFacePanel.h"

class qwxPushButton;

class VlxMeterPanel : public VlxFacePanel {
public:
    // The meter shows the module's reading times `scale` while the module is enabled.
    VlxMeterPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                  const wxPoint& position, const VLX_FACE_DESCRIPTION& description, float scale);
    ~VlxMeterPanel() override;

    bool OnCreatePanelAndControls() override;
    // What the meter is set to for a reading of id 120.
    float meterValue(float reading);
    void OnTimer(wxTimerEvent& event);

    enum { kTimerId = 100, kFirstTickMs = 50, kTickMs = 100 };
    wxTimer* meterTimer = nullptr;
    qwxControl* meter = nullptr;
    bool meterBusy = false;
    const float meterScale;
};

#define VLX_METER_PANEL(name)                                                                           \
    class name : public VlxMeterPanel {                                                                 \
    public:                                                                                             \
        name(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,       \
             wxPoint& position)                                                                         \
            : VlxMeterPanel(editor, module, nativeAccess, position, description, scale) {}              \
        static const VLX_FACE_DESCRIPTION description;                                                  \
        static const float scale;                                                                       \
    }

// Reductions in dB, 0 or below: 24 dB fill the meter.
VLX_METER_PANEL(compressor_simple_gui);
VLX_METER_PANEL(limiter_gui);
// Compression times the reduction: 24 fill the meter.
VLX_METER_PANEL(compressor2_gui);

// 48 fill the meter; the bass-cut button sends id 19.
class compressor_tube_gui : public VlxMeterPanel {
public:
    compressor_tube_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                        wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;
    static const float scale;

    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;
    void OnButtonBassCut(wxCommandEvent& event);

    qwxPushButton* bassCutButton = nullptr;
};

// The Drovan family's panels. The heads' faces add channel lamps (and on the
// Drovanplus a channel caption) to the knobs and toggle buttons: the High input
// and Lead channel buttons show their flags inverted, and Bright and Crunch (with
// their printed names) are enabled only on the rhythm channel.
#pragma once

#include <vector>

#include "Vorlance/editor/VlxFacePanel.h"

class qwxStaticBitmap;
class qwxStaticText;

// What a Drovan head's face adds to its controls.
struct DROVAN_FACE {
    std::vector<int> inverted;           // buttons that are pressed while their flag is false
    std::vector<int> rythmOnly;          // controls enabled only on the rhythm channel
    const char* rythmLamp;               // a lamp per channel, or one lamp for both (leadLamp null)
    const char* leadLamp;
    const char* caption;                 // the channel's name, or null
    std::vector<const char*> rythmOnlyLabels;
    bool traced = false;  // the session log traces reflections and the middle knob
};

class DrovanPanel : public VlxFacePanel {
public:
    DrovanPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                const wxPoint& position, const VLX_FACE_DESCRIPTION& description, const DROVAN_FACE& face);

    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;
    void OnEnableDisableControls() override;

    const DROVAN_FACE& face;
    qwxStaticBitmap* rythmLamp = nullptr;
    qwxStaticBitmap* leadLamp = nullptr;
    qwxStaticText* caption = nullptr;

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;

private:
    void reflect();
    bool isInverted(int id) const;
    bool isRythmOnly(int id) const;
};

#define VLX_DROVAN_PANEL(name)                                                                               \
    class name : public DrovanPanel {                                                                        \
    public:                                                                                                  \
        name(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,            \
             wxPoint& position)                                                                              \
            : DrovanPanel(editor, module, nativeAccess, position, description, drovanFace) {}                \
        static const VLX_FACE_DESCRIPTION description;                                                       \
        static const DROVAN_FACE drovanFace;                                                                 \
    }

VLX_DROVAN_PANEL(amp_ostrelDrovan_gui);
VLX_DROVAN_PANEL(pre_ostrelDrovan_gui);
VLX_DROVAN_PANEL(amp_ostrelDrovanplus_gui);
VLX_FACE_PANEL(power_ostrelDrovan_gui);

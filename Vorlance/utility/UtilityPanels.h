// Panels of the utility modules: the single tone stack and tube stage (knobs and
// a button opening their page) and the two level meters (a level, two meters
// and a Learn button, polled by a timer).
#pragma once

#include <wx/timer.h>

#include "Vorlance/editor/VlxFacePanel.h"

class qwxPushButton;

// A face whose one button opens the module's page and rebuilds the module after.
class VlxPagePanel : public VlxFacePanel {
public:
    VlxPagePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                 const wxPoint& position, const VLX_FACE_DESCRIPTION& description, const char* button);
    ~VlxPagePanel() override;

protected:
    // Builds, binds and shows the page modally; the module is rebuilt afterwards.
    virtual void runPage() = 0;
    void rebuildModule();

private:
    void OnButton(wxCommandEvent& event);
};

class utl_tonestack_gui : public VlxPagePanel {
public:
    utl_tonestack_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                      wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;

protected:
    void runPage() override;
};

class utl_tube_gui : public VlxPagePanel {
public:
    utl_tube_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine, wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;
    // Every tube panel is tinted a little differently.
    bool OnCreatePanelAndControls() override;

protected:
    void runPage() override;
};

// Both level panels; the stereo one has a second level.
class VlxLevelsPanel : public VlxFacePanel {
public:
    enum { TIMER_ID = 100, TIMER_MS = 100, LEARN_TICKS = 50 };
    VlxLevelsPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                   const wxPoint& position, const VLX_FACE_DESCRIPTION& description, bool stereo);
    ~VlxLevelsPanel() override;

    bool OnCreatePanelAndControls() override;
    int OnGetButtonsMask() override { return 0x28; }
    void OnTimer(wxTimerEvent& event);
    void OnButtonLearn(wxCommandEvent& event);

    int learnCounter = -1;
    wxTimer* timer = nullptr;
    qwxControl* meterLeft = nullptr;
    qwxControl* meterRight = nullptr;
    qwxPushButton* learnButton = nullptr;

protected:
    void OnControlMoved(size_t index, qwxControl& c) override;

private:
    void stopLearning();
    bool stereo;
};

class utl_levels_gui : public VlxLevelsPanel {
public:
    utl_levels_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine, wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;
};

class utl_stereo_levels_gui : public VlxLevelsPanel {
public:
    utl_stereo_levels_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                          wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;
};

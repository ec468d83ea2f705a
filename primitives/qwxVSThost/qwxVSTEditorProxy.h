// The window in which the user works with a hosted plug-in: a dialog the plug-in
// opens its own editor into (X11 embedding), or, for a plug-in without an editor,
// one skinned slider per parameter.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "platform/VstPluginInterface.h"
#include "platform/qwxWindowServices.h"

class qwxSlider;
class qwxVSThost;

// One generated slider.
struct vst_param_map {
    int32_t controlId = 0;
    int32_t index = 0;
    qwxSlider* control = nullptr;
    float value = 0.0f;
    wxString label, display, name;
};

enum { QWX_VST_IDLE_TIMER_ID = 100, QWX_VST_IDLE_MS = 100, QWX_VST_PARAM_TEXT = 72 };

class qwxVSTEditorProxy : public wxDialog {
public:
    qwxVSTEditorProxy(wxWindow* parent, qwxVSTEditorProxy** slot, AEffect* plugin, qwxVSThost* owner);
    ~qwxVSTEditorProxy() override;

    // Closes the plug-in's editor and detaches from the host at once; the window
    // itself goes at idle time, so a handler of its own may call this.
    bool Destroy() override;
    // effEditClose (when the editor was open) and the owner slot cleared; once.
    void unprepareGUI();

    // The X11 window the plug-in's editor was opened into (0: none, a slider panel).
    unsigned long embeddedWindow() const { return xid; }

    qwxVSTEditorProxy** ownerSlot = nullptr;
    AEffect* effect = nullptr;
    wxTimer* idleTimer = nullptr;
    bool hasEditor = false;
    qwxVSThost* host = nullptr;
    std::vector<vst_param_map> paramSliders;

private:
    void OnClose(wxCloseEvent& event);
    void OnTimerIdle(wxTimerEvent& event);
    void OnSlider(wxScrollEvent& event);
    void OnMouse(wxMouseEvent& event);
    void openEditor();
    void buildSliders();
    wxString paramText(VstInt32 opcode, VstInt32 index);

    unsigned long xid = 0;
    bool ignoringMouse = false;

    wxDECLARE_EVENT_TABLE();
};

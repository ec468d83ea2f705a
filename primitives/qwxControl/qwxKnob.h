// The turning knob: a back plate, a face turned from a picture of twice its size,
// an overlay, an optional shadow and handle. Dragging is sampled by a 10 ms timer
// (inertia, glide to the default on a double click, 20-pixel integer steps); it
// posts thumb-track scroll events to its parent.
#pragma once

#include "qwxControl/qwxControl.h"

extern int g_iTimerUpdateMs;

class qwxKnob : public qwxControl {
public:
    qwxKnob();
    qwxKnob(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = 0,
            const wxValidator& validator = wxDefaultValidator, const wxString& name = "qwxKnob");
    ~qwxKnob() override;

    void OnLDownControl(wxMouseEvent& event) override;
    void OnLUpControl(wxMouseEvent& event) override;
    void OnMouseMoveControl(wxMouseEvent&) override {}
    void OnDoubleClickControl(wxMouseEvent& event) override;
    void OnApplyHSLOnBitmaps() override;
    bool OnLoadBitmaps() override;
    bool OnDoComposeBitmap() override;
    void OnFireDefaultEvent() override;

    // One drag step; e's position is the mouse's screen position.
    void OnPseudoMouseMoveControl(wxMouseEvent& e);
    void OnTimerUpdate(wxTimerEvent& event);
    bool isTimerRunning() const { return m_timer.IsRunning(); }

    boost::shared_ptr<qwxBitmap> m_pBack, m_pRotate, m_pOverlay, m_pRotateShadow;
    boost::shared_ptr<qwxBitmap> m_pHandleMin, m_pHandleMax;
    int m_iLastInteger = 0x0FFFFFFF;
    wxTimer m_timer;
    float m_fVelocity = 0.0f;
    bool m_bDefaultPending = false;
    float m_fPendingDefault = 0.0f;
    int m_iLastScreenY = 0;

protected:
    void knobReset();
    // The thumb-track event; posted during drags, processed at once for learning.
    wxScrollEvent makeScrollEvent(float value);

private:
    wxDECLARE_DYNAMIC_CLASS(qwxKnob);
    wxDECLARE_EVENT_TABLE();
};

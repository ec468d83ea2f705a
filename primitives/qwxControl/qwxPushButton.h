// The skinned button, sticky (toggle) or momentary, with radio groups among the
// children of one parent, an optional hover frame and a bound flag; posts a
// button-click command at every press. The perspective button draws the same
// button in perspective from a film strip and reduced face pictures.
#pragma once

#include "qwxControl/qwxControl.h"

class qwxPushButton : public qwxControl {
public:
    qwxPushButton();
    qwxPushButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0,
                  const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = "qwxPushButton");
    ~qwxPushButton() override;

    void reset();
    void press(bool state, bool click);
    void unpressGroup();
    void setAutoVariable(bool* variable);
    void loadPairFromTemplate(qwxBitmap* picture);

    void OnAfterBlit(wxDC& dc) override;
    void OnLostFocusControl(wxFocusEvent& event) override;
    void OnLDownControl(wxMouseEvent& event) override;
    void OnLUpControl(wxMouseEvent& event) override;
    void OnMouseMoveControl(wxMouseEvent& event) override;
    void OnDoubleClickControl(wxMouseEvent& event) override;
    void OnMouseLeaveControl(wxMouseEvent& event) override;
    void OnApplyHSLOnBitmaps() override;
    bool OnLoadBitmaps() override;
    bool OnUnloadBitmaps() override;
    bool OnDoComposeBitmap() override;
    void OnFireDefaultEvent() override;

    qwxBitmap* m_pBitmapOn = nullptr;
    qwxBitmap* m_pBitmapOff = nullptr;
    int m_iGroup = 0;
    bool m_bPressed = false;
    bool m_bSticky = true;
    bool m_bHoveringSquare = false;
    bool m_bSquareSuppressed = false;
    bool* m_pbAutoVariable = nullptr;

protected:
    void setState(bool state);

private:
    wxDECLARE_DYNAMIC_CLASS(qwxPushButton);
};

class qwxPerspectiveButton : public qwxPushButton {
public:
    qwxPerspectiveButton();
    qwxPerspectiveButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = 0,
                         const wxValidator& validator = wxDefaultValidator,
                         const wxString& name = "qwxPerspectiveButton");
    ~qwxPerspectiveButton() override;

    bool OnLoadBitmaps() override;
    bool OnDoComposeBitmap() override;
    void computeFrame(qwxBitmap* strip, qwxBitmap* target, float opacity, bool released);

    int m_iShapeID = -1;
    qwxBitmap* m_pFilmStrip = nullptr;
    boost::shared_ptr<qwxBitmap> m_pReducedOn;
    boost::shared_ptr<qwxBitmap> m_pReducedOff;

private:
    // The button's left edge as a share of its parent's width; 0 without a width.
    float positionShare() const;
    boost::shared_ptr<qwxBitmap> reduce(qwxBitmap* picture, int shift);

    wxDECLARE_DYNAMIC_CLASS(qwxPerspectiveButton);
};

// The linear fader: a handle that travels along an etched groove, vertical or
// horizontal, with an optional label and value text. Sends a thumb-track scroll
// event synchronously on every drag motion.
#pragma once

#include "qwxControl/qwxControl.h"

class qwxSlider : public qwxControl {
public:
    qwxSlider();
    qwxSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxValidator& validator = wxDefaultValidator, const wxString& name = "qwxSlider");
    ~qwxSlider() override;

    void reset();
    void setVertical(bool vertical);
    void setLabel(const wxString& label) { m_sLabel = label; }
    wxRect getHandleRect();
    int getPixelFromCoeff(float c);
    float getCoeffFromPixel(int p);
    float getLinearity(float c);
    float getInverseLinearity(float v);
    void solidifyAlpha(qwxBitmap** picture);

    void OnAfterBlit(wxDC&) override {}
    void OnLDownControl(wxMouseEvent& event) override;
    void OnLUpControl(wxMouseEvent&) override {}
    void OnMouseMoveControl(wxMouseEvent& event) override;
    void OnApplyHSLOnBitmaps() override;
    bool OnLoadBitmaps() override;
    bool OnUnloadBitmaps() override;
    bool OnDoComposeBitmap() override;
    void OnFireDefaultEvent() override;

    bool m_bVertical = true;
    qwxBitmap* m_pBitmapTop = nullptr;
    qwxBitmap* m_pBitmapBottom = nullptr;
    int m_iHandleWidth = 0, m_iHandleHeight = 0;
    wxRect m_rectTrack;
    wxString m_sLabel;
    // The font size of a horizontal slider's label and value text, which is also
    // the height of the band above the track that they take.
    int m_iLabelSize = 12;
    int m_iGrabOffset = 0;
    int m_iDownX = 0, m_iDownY = 0;

protected:
    wxSize DoGetBestSize() const override;

private:
    void computeTrack();
    // The thumb-track event, through the slider's own handler (it travels on to the panel).
    void sendScroll(float value);

    wxDECLARE_DYNAMIC_CLASS(qwxSlider);
};

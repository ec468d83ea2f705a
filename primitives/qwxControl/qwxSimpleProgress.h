// The bar meter: reveals a "max" picture over a "min" picture by its value
// (horizontal and vertical) or cross-fades them (square).
#pragma once

#include "qwxControl/qwxControl.h"

class qwxSimpleProgress : public qwxControl {
public:
    qwxSimpleProgress();
    qwxSimpleProgress(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0,
                      const wxValidator& validator = wxDefaultValidator,
                      const wxString& name = "qwxSimpleProgress");
    ~qwxSimpleProgress() override;

    void reset();
    bool OnLoadBitmaps() override;
    bool OnDoComposeBitmap() override;

    qwxBitmap* m_pMinBitmap = nullptr;
    qwxBitmap* m_pMaxBitmap = nullptr;
    int m_iImageWidth = 0, m_iImageHeight = 0;
    int m_iLongerSide = 1;
    bool m_bVertical = false;
    bool m_bSquare = false;

private:
    wxDECLARE_DYNAMIC_CLASS(qwxSimpleProgress);
};

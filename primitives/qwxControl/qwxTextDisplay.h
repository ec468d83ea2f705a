// A small read-out of up to eight text rows on a background picture with a
// highlight picture over them. Not a qwxControl: it paints itself from its own
// composed picture.
#pragma once

#include <wx/control.h>

#include "qwxBitmap/qwxBitmap.h"

class qwxTextDisplay : public wxControl {
public:
    enum { MaxRows = 8 };

    qwxTextDisplay();
    qwxTextDisplay(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = "qwxTextDisplay");
    ~qwxTextDisplay() override;

    void reset();
    void setType(int type);
    void setText(const wxString& text, int row);
    const wxString& getText(int row) const;
    // Rows drawn; held to 0..8.
    void setRowCount(int rows);
    int getRowCount() const { return m_iRows; }
    void setBitmapPath(const wxString& path) { m_sBitmapPath = path; }
    bool doComposeBitmap();
    // The composed picture (null until composed); the panel discards it to recompose.
    qwxBitmap* getComposed() const { return m_pComposed; }
    void discardComposed();

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnVisualControlEraseBackground(wxEraseEvent&) {}
    void OnSize(wxSizeEvent& event);

    qwxFontBunch* m_pFontBunch = nullptr;
    qwxBitmap* m_pComposed = nullptr;
    qwxBitmap* m_pBackground = nullptr;
    qwxBitmap* m_pHighlight = nullptr;
    wxString m_sRows[MaxRows];
    int m_iRows = 1;
    wxString m_sBitmapPath;
    int m_iType = -1;

    wxDECLARE_DYNAMIC_CLASS(qwxTextDisplay);
    wxDECLARE_EVENT_TABLE();
};

// Two skinned controls without a value: a picture from the resource folder, and a
// one-line text drawn into the skin that shrinks its font to fit and, with an
// additional id, works as a text button.
#pragma once

#include "qwxControl/qwxControl.h"

class qwxStaticBitmap : public qwxControl {
public:
    qwxStaticBitmap();
    qwxStaticBitmap(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0,
                    const wxValidator& validator = wxDefaultValidator,
                    const wxString& name = "qwxStaticBitmap");
    ~qwxStaticBitmap() override;

    bool setBitmapFile(const wxString& file);
    void deleteBitmap();
    void reset() { m_pPicture = nullptr; }

    void OnApplyHSLOnBitmaps() override;
    bool OnLoadBitmaps() override;
    bool OnUnloadBitmaps() override;
    bool OnDoComposeBitmap() override;

    qwxBitmap* m_pPicture = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(qwxStaticBitmap);
};

class qwxStaticText : public qwxControl {
public:
    qwxStaticText();
    qwxStaticText(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0,
                  const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = "qwxStaticText");

    void setLabel(const wxString& text);
    const wxString& getLabel() const { return m_sLabel; }
    void setAdditionalID(const wxString& name);
    void setAdditionalID_int(int n);
    int getAdditionalID() const { return m_iAdditionalId; }
    bool hasAdditionalID() const { return m_bHasAdditionalId; }
    void allowFontResize(bool allow) { m_bFontResize = allow; }
    void reset();

    void OnAfterBlit(wxDC& dc) override;
    void OnLostFocusControl(wxFocusEvent& event) override;
    void OnLDownControl(wxMouseEvent& event) override;
    void OnMouseMoveControl(wxMouseEvent& event) override;
    void OnMouseLeaveControl(wxMouseEvent& event) override;
    bool OnDoComposeBitmap() override;

    bool m_bHoverHighlight = false;
    int m_iTextOffsetX = 0;
    int m_iTextMargin = 0;
    // The font size index the last compose used (tests read it).
    int m_iLastFontIndex = 0;

private:
    wxString m_sLabel;
    int m_iAdditionalId = -1;
    // Layout-resource ids are negative in this toolkit, so "set" is its own flag.
    bool m_bHasAdditionalId = false;
    bool m_bHighlightSuppressed = false;
    bool m_bFontResize = true;

    wxDECLARE_DYNAMIC_CLASS(qwxStaticText);
};

// The splash window: a borderless picture that stays on top, shows status
// lines over its bottom right and closes itself after its lifetime or at a
// click. At most one lives, reachable through g_pQwxSplash.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

class qwxBitmap;
class qwxFontBunch;
class qwxSplash;

extern qwxSplash* g_pQwxSplash;

class qwxSplash : public wxFrame {
public:
    qwxSplash(wxWindow* parent, const wxString& pictureFile, int showParentAfterMs, int lifetimeMs);
    ~qwxSplash() override;

    // Whoever destroys the splash (its timer, a click, a message box) ends it
    // for the callers at once, not when the toolkit gets round to deleting it.
    bool Destroy() override;

    void saySomething(const wxString& text);
    void replaceSomething(const wxString& text);
    // The longest piece a line is cut to.
    int wrapLength() const;
    const wxArrayString& lines() const { return m_lines; }
    wxColour textColour() const { return m_textColour; }
    // The shown text of a line and the font it is drawn in.
    static wxString parseMarkup(const wxString& line, int* sizeIndex, bool* bold);
    // Where each drawn line stands, newest first: right-aligned, 10 pixels in
    // from the right edge, never above textTop().
    std::vector<wxRect> lineRects();
    // Lines stay below the top 40 % of the picture, which holds the logo.
    int textTop() const { return int(m_iPictureHeight * 0.4f); }
    // Grows the window below the picture until every line fits (the about box,
    // which must show all of its lines).
    void fitAllLines();
    // Composes the picture with the lines (what a paint shows).
    void composeCanvas();
    const wxBitmap& canvas() const { return m_canvas; }

    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event) { event.Skip(); }
    void OnTimer(wxTimerEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnActivate(wxActivateEvent& event);
    void OnClick(wxMouseEvent& event);

private:
    void refreshNow();
    // Cuts a piece back (at a space when it has one) until it is narrower than the window.
    wxString fitPiece(const wxString& piece, int sizeIndex, bool bold);

    wxWindow* m_pParent;
    int m_iShowParentAfter;
    qwxBitmap* m_pPicture = nullptr;
    wxBitmap m_canvas;
    wxTimer* m_pTimer = nullptr;
    wxStopWatch* m_pStopWatch = nullptr;
    qwxFontBunch* m_pFonts = nullptr;
    wxArrayString m_lines;
    wxColour m_textColour;
    int m_iLifetime;
    bool m_bClosing = false;
    int m_iWidth = 0, m_iHeight = 0;
    int m_iPictureHeight = 0;
    float m_fAverageCharWidth = 7.0f;

    wxDECLARE_EVENT_TABLE();
};

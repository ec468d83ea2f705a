/*
 * Shows status lines over a picture while a program is busy. The constructor loads the picture,
 * derives a readable text colour and starts a timer, which later shows the parent and ends the
 * window. Lines are stored with their markup and parsed again whenever they are measured or drawn:
 * lineRects places them from the bottom up and composeCanvas draws them into an off-screen bitmap
 * that a paint copies. The window can end at a click or a timer tick, so callers test g_pQwxSplash
 * before using it.
 */
#include "qwxEditor/qwxSplash.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

qwxSplash* g_pQwxSplash = nullptr;

// clang-format off
wxBEGIN_EVENT_TABLE(qwxSplash, wxFrame)
    EVT_PAINT(qwxSplash::OnPaint)
    EVT_CLOSE(qwxSplash::OnClose)
    EVT_TIMER(100, qwxSplash::OnTimer)
    EVT_ERASE_BACKGROUND(qwxSplash::OnEraseBackground)
    EVT_ACTIVATE(qwxSplash::OnActivate)
    EVT_LEFT_DOWN(qwxSplash::OnClick)
wxEND_EVENT_TABLE()
// clang-format on

qwxSplash::qwxSplash(wxWindow* parent, const wxString& pictureFile, int showParentAfterMs, int lifetimeMs)
    : wxFrame(parent, -1, "Splash", wxDefaultPosition, wxDefaultSize,
              wxNO_BORDER | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR, "frame"),
      m_pParent(parent), m_iShowParentAfter(showParentAfterMs < 0 ? -1 : showParentAfterMs),
      m_textColour(0, 0, 0), m_iLifetime(lifetimeMs) {
    g_pQwxSplash = this;
    m_pFonts = new qwxFontBunch("");
    m_pPicture = new qwxBitmap(pictureFile, wxBITMAP_TYPE_ANY);
    // Without a picture the width stays 0 and the timer null, which saySomething, fitAllLines,
    // Destroy and the destructor all allow for.
    if (!m_pPicture->Ok()) {
        g_pQwxSplash = nullptr;
        Destroy();
        return;
    }
    m_iWidth = m_pPicture->width;
    m_iHeight = m_pPicture->height;
    m_iPictureHeight = m_iHeight;
    int r = 0, g = 0, b = 0;
    // Samples eight pixels on a diagonal right of and below the centre, towards the corner where
    // the text stands; the clamps keep them inside a small picture.
    for (int i = 0; i < 8; ++i) {
        const int x = std::clamp(m_iWidth / 2 + 10 * i + 50, 0, m_iWidth - 1);
        const int y = std::clamp(m_iHeight / 2 + 10 * i + 50, 0, m_iHeight - 1);
        const wxColour c = m_pPicture->getPixel(x, y, 1);
        r += c.Red(), g += c.Green(), b += c.Blue();
    }
    r /= 8, g /= 8, b /= 8;
    const int m = (r + g + b) / 3;
    // Text gets the opposite brightness t but keeps the background's tint. A mean of 200 gives t =
    // 27, so a red of 210 becomes 210 - 200 + 27 = 37; a mean of 60 gives 225. Middling means from
    // 106 to 154 use 0, which is dark.
    const int t = m >= 155 ? (255 - m) / 2 : m <= 105 ? 255 - m / 2 : 0;
    m_textColour = wxColour(std::clamp(r - m + t, 0, 255), std::clamp(g - m + t, 0, 255), std::clamp(b - m + t, 0, 255));
    m_canvas = wxBitmap(m_iWidth, m_iHeight, 24);
    {
        wxBitmap one(1, 1);
        wxMemoryDC dc(one);
        dc.SetFont(*m_pFonts->getFont(12, false));
        // The sample has 16 characters, hence the factor 1/16. wrapLength divides by the result,
        // so it must not be zero.
        m_fAverageCharWidth = dc.GetTextExtent("abcdABCD,.Pp+-Ii").x * 0.0625f;
        if (m_fAverageCharWidth <= 0) m_fAverageCharWidth = 7.0f;
    }
    SetClientSize(m_iWidth, m_iHeight);
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    m_bClosing = false;
    m_pStopWatch = new wxStopWatch();
    // This 100 is the timer id that the event table names; the one passed to Start is the interval
    // in milliseconds.
    m_pTimer = new wxTimer(this, 100);
    if (m_pTimer->Start(100, wxTIMER_CONTINUOUS)) {
        TKLLOG(TKL_LOG_STATUS, "Started timer");
    } else {
        TKLLOG(TKL_LOG_ERROR, "Could not start timer");
        g_pQwxSplash = nullptr;
        Destroy();
        return;
    }
    Show();
    refreshNow();
}

qwxSplash::~qwxSplash() {
    // A splash that ends early, by a click or for want of a picture, still brings up the parent.
    // OnTimer sets the delay to -1 once it has done so.
    if (m_iShowParentAfter >= 0 && m_pParent) m_pParent->Show();
    if (g_pQwxSplash == this) g_pQwxSplash = nullptr;
    if (m_pTimer) m_pTimer->Stop();
    delete m_pTimer;
    delete m_pStopWatch;
    delete m_pPicture;
    delete m_pFonts;
    TKLLOG(TKL_LOG_STATUS, "Splash dtor");
}

bool qwxSplash::Destroy() {
    if (g_pQwxSplash == this) g_pQwxSplash = nullptr;
    // The toolkit deletes the window later, so the timer is stopped now to keep further ticks from
    // arriving in between.
    if (m_pTimer) m_pTimer->Stop();
    return wxFrame::Destroy();
}

// Update paints at once, so a line appears even while the caller is too busy to return to the
// event loop.
void qwxSplash::refreshNow() {
    Raise();
    Refresh(true);
    Update();
}

// An estimate in characters: a width of 400 and an average of 7 give (340 - 10) / 7, so 47.
// fitPiece then measures the real text.
int qwxSplash::wrapLength() const { return int((m_iWidth * 0.85f - 10) / m_fAverageCharWidth); }

wxString qwxSplash::fitPiece(const wxString& piece, int sizeIndex, bool bold) {
    wxBitmap one(1, 1);
    wxMemoryDC dc(one);
    dc.SetFont(*m_pFonts->getFont(std::clamp(sizeIndex, 0, 127), bold));
    const int room = m_iWidth - 20;
    wxString fitted = piece;
    while (fitted.length() > 1 && dc.GetTextExtent(fitted).x > room) {
        const int space = fitted.Find(' ', true);
        // A space at index 0 does not count, since cutting there would leave nothing. At least one
        // character remains of a non-empty piece, which keeps the loop in saySomething moving.
        fitted = space > 0 ? fitted.Left(size_t(space)) : fitted.Left(fitted.length() - 1);
    }
    return fitted;
}

void qwxSplash::saySomething(const wxString& text) {
    if (m_lines.size() >= 32) m_lines.RemoveAt(0);
    if (m_iWidth < 1) {
        m_lines.Add(text);
    } else {
        // Every piece keeps the text's font, so a wrapped paragraph stays one size.
        int sizeIndex = 12;
        bool bold = false;
        const wxString shown = parseMarkup(text, &sizeIndex, &bold);
        const wxString markup = shown == text ? wxString() : text.Left(text.length() - shown.length());
        // Markup is repeated on the pieces when it stands in front: "(BOLD)Hello" splits into
        // "(BOLD)" and "Hello". In "Hello (BOLD)you" the shown text is not the end of the
        // original, so the marks stay where they are.
        const bool leadingMarkup = !markup.empty() && text.EndsWith(shown);
        const size_t n = size_t(std::max(1, wrapLength()));
        wxString rest = leadingMarkup ? shown : text;
        if (rest.empty()) m_lines.Add(text);
        while (!rest.empty()) {
            wxString piece;
            // A rest slightly over the limit is not split, to avoid a tiny last line: with n = 47,
            // 56 characters stay together and 57 are cut.
            if (rest.length() < n + 10) {
                piece = rest;
            } else {
                piece = rest.Left(n);
                const int space = piece.Find(' ', true);
                if (space > 0) piece = piece.Left(size_t(space));
            }
            piece = fitPiece(piece, sizeIndex, bold);
            m_lines.Add(leadingMarkup ? markup + piece : piece);
            // The space at a break opens the next piece; with right-aligned lines it does not move
            // the visible words.
            rest = rest.Mid(piece.length());
        }
    }
    refreshNow();
}

// Replaces the last stored line, which is just the last piece of a text that was wrapped. The new
// text is not wrapped, so callers keep it short.
void qwxSplash::replaceSomething(const wxString& text) {
    if (m_lines.empty()) m_lines.Add(text);
    else m_lines.Last() = text;
    refreshNow();
}

void qwxSplash::OnTimer(wxTimerEvent&) {
    if (!g_pQwxSplash) {
        TKLLOG(TKL_LOG_VERBOSE, "g_pQwxSplash == NULL");
        return;
    }
    // Raising would put the splash over an open message box.
    if (!isAnyQwxMessageBoxOpened()) Raise();
    const long elapsed = m_pStopWatch->Time();
    if (elapsed > m_iLifetime) m_bClosing = true;
    if (m_iShowParentAfter >= 0 && elapsed >= m_iShowParentAfter) {
        if (m_pParent) m_pParent->Show();
        m_iShowParentAfter = -1;
    }
    if (m_bClosing) {
        m_pTimer->Stop();
        g_pQwxSplash = nullptr;
        Destroy();
    }
}

// Marks are removed wherever they stand. Different size marks add up, but a repeated one counts
// once: "(BOLD)(-1)Ready" gives "Ready", size 11, bold.
wxString qwxSplash::parseMarkup(const wxString& line, int* sizeIndex, bool* bold) {
    wxString text = line;
    *bold = text.Replace("(BOLD)", "") > 0;
    int size = 12;
    if (text.Replace("(+1)", "") > 0) size += 1;
    if (text.Replace("(+2)", "") > 0) size += 2;
    if (text.Replace("(-1)", "") > 0) size -= 1;
    if (text.Replace("(-2)", "") > 0) size -= 2;
    *sizeIndex = size;
    return text;
}

std::vector<wxRect> qwxSplash::lineRects() {
    std::vector<wxRect> rects;
    if (!m_pFonts) return rects;
    wxBitmap one(1, 1);
    wxMemoryDC dc(one);
    int y = m_iHeight - 5;
    for (size_t i = m_lines.size(); i-- > 0;) {
        int size;
        bool bold;
        const wxString text = parseMarkup(m_lines[i], &size, &bold);
        dc.SetFont(*m_pFonts->getFont(std::clamp(size, 0, 127), bold));
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(text, &w, &h);
        y -= h;
        // Older lines that no longer fit are left out. The rectangle at k belongs to the line k
        // places before the last, which composeCanvas relies on.
        if (y <= 0 || y < textTop()) break;
        rects.push_back(wxRect(m_iWidth - w - 10, y, w, h));
    }
    return rects;
}

void qwxSplash::fitAllLines() {
    if (!m_pFonts || m_iWidth < 1) return;
    wxBitmap one(1, 1);
    wxMemoryDC dc(one);
    int needed = 5;
    for (const wxString& line : m_lines) {
        int size;
        bool bold;
        const wxString text = parseMarkup(line, &size, &bold);
        dc.SetFont(*m_pFonts->getFont(std::clamp(size, 0, 127), bold));
        needed += dc.GetTextExtent(text).y;
    }
    // The 5 in needed matches the bottom margin of lineRects, and the extra 1 puts the oldest line
    // at textTop() + 1, just inside its limit. textTop() depends on the picture's height, so
    // growing the window does not move it.
    const int height = std::max(m_iPictureHeight, textTop() + needed + 1);
    if (height == m_iHeight) return;
    m_iHeight = height;
    m_canvas = wxBitmap(m_iWidth, m_iHeight, 24);
    SetClientSize(m_iWidth, m_iHeight);
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    refreshNow();
}

void qwxSplash::composeCanvas() {
    if (!m_pPicture || !m_canvas.IsOk()) return;
    wxMemoryDC dc(m_canvas);
    const wxBitmap& picture = m_pPicture->toolkitBitmap();
    dc.DrawBitmap(picture, 0, 0, false);
    if (m_iHeight > m_iPictureHeight && m_iPictureHeight > textTop() + 2) {
        // The band below the picture repeats the picture's lowest rows (not its
        // bottom row), and ends with that row, so the picture's edge frames the band.
        const int rows = std::min(40, m_iPictureHeight - 1 - textTop());
        const wxBitmap strip = picture.GetSubBitmap(wxRect(0, m_iPictureHeight - 1 - rows, m_iWidth, rows));
        // Starts on the picture's own bottom row to cover it. With a picture of 300 grown to 350
        // and strips of 40 rows, they land at 299 and 339, and the bottom row is redrawn at 349.
        for (int y = m_iPictureHeight - 1; y < m_iHeight - 1; y += strip.GetHeight()) dc.DrawBitmap(strip, 0, y, false);
        dc.DrawBitmap(picture.GetSubBitmap(wxRect(0, m_iPictureHeight - 1, m_iWidth, 1)), 0, m_iHeight - 1, false);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(m_textColour);
    const std::vector<wxRect> rects = lineRects();
    for (size_t k = 0; k < rects.size(); ++k) {
        int size;
        bool bold;
        const wxString text = parseMarkup(m_lines[m_lines.size() - 1 - k], &size, &bold);
        dc.SetFont(*m_pFonts->getFont(std::clamp(size, 0, 127), bold));
        dc.DrawText(text, rects[k].x, rects[k].y);
    }
}

void qwxSplash::OnPaint(wxPaintEvent&) {
    // Must be created even when there is nothing to draw, or Windows keeps asking for the paint.
    wxPaintDC dc(this);
    composeCanvas();
    if (m_canvas.IsOk()) dc.DrawBitmap(m_canvas, 0, 0, false);
}

void qwxSplash::OnActivate(wxActivateEvent& event) {
    if (!event.GetActive()) Raise();
    event.Skip();
}

void qwxSplash::OnClick(wxMouseEvent&) {
    g_pQwxSplash = nullptr;
    // Hidden first because Destroy does not remove the window until later.
    Hide();
    Destroy();
}

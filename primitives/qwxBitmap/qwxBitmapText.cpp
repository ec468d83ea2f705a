// Glyph-atlas text: each font size is rendered once by the toolkit into an atlas
// of 256 glyphs, then text is composed glyph by glyph with the software blend.
#include <wx/fontenum.h>
#include <wx/module.h>
#include <wx/settings.h>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxMessage/qwxLog.h"

const char* const qwxAtlasFaceName = "DejaVu Sans";

std::vector<SHARED_FONT_BITMAP*> g_sharedFontBitmap;
qwxFontBunch* g_pNativeFontBunch = nullptr;

namespace {

enum { kFirstSize = 1, kLastSize = 128, kReplacementGlyph = '?' };

int clampSize(int size) { return size < kFirstSize ? kFirstSize : (size > kLastSize ? kLastSize : size); }

// Code points beyond the atlas use the replacement glyph.
unsigned glyphIndex(wxUniChar ch) {
    const wxUint32 v = ch.GetValue();
    return v <= 255 ? v : unsigned(kReplacementGlyph);
}

// The atlases and fonts are freed when the toolkit shuts down (also when a
// plug-in is unloaded), while their toolkit objects can still be released.
class qwxFontAtlasModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override {
        for (SHARED_FONT_BITMAP* rec : g_sharedFontBitmap) {
            delete rec->atlas;
            delete rec;
        }
        g_sharedFontBitmap.clear();
        delete g_pNativeFontBunch;
        g_pNativeFontBunch = nullptr;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(qwxFontAtlasModule);
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(qwxFontAtlasModule, wxModule);

// ---- qwxFontBunch ----

qwxFontBunch::qwxFontBunch(const wxString& faceName) { setFaceName(faceName); }

qwxFontBunch::~qwxFontBunch() { deleteFonts(); }

void qwxFontBunch::deleteFonts() {
    for (auto& row : m_fonts)
        for (wxFont*& f : row) {
            delete f;
            f = nullptr;
        }
}

void qwxFontBunch::setFaceName(const wxString& faceName) {
    if (!m_faceName.empty() && m_faceName == faceName) return;
    deleteFonts();
    m_faceName = faceName;
    const wxFont test(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT, false, faceName);
    // GTK reports back whatever name it was given, so ask the font list as well.
    if (!test.IsOk() || test.GetFaceName().CmpNoCase(faceName) != 0 ||
        !wxFontEnumerator::IsValidFacename(faceName))
        m_faceName = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
}

// Slot n - 1 holds the font n - 1 pixels high; sizes outside 1..128 use the nearest slot.
wxFont* qwxFontBunch::getFont(int size, bool bold) {
    const int n = clampSize(size);
    wxFont*& slot = m_fonts[n - 1][bold ? 1 : 0];
    if (!slot) {
        const int pixels = n - 1 > 0 ? n - 1 : 1;  // a font needs at least one pixel
        slot = wxFont::New(wxSize(0, pixels), wxFONTFAMILY_DEFAULT,
                           (bold ? wxFONTFLAG_BOLD : wxFONTFLAG_LIGHT) | wxFONTFLAG_ANTIALIASED,
                           m_faceName);
        if (slot) slot->GetPointSize();
    }
    return slot;
}

// ---- atlases ----

SHARED_FONT_BITMAP* getSharedFontBitmap(int size, bool bold) {
    size = clampSize(size);
    if (!g_pNativeFontBunch) g_pNativeFontBunch = new qwxFontBunch(qwxAtlasFaceName);
    for (SHARED_FONT_BITMAP* rec : g_sharedFontBitmap)
        if (rec->size == size && rec->bold == bold) return rec;

    TKL_SCOPE("getSharedFontBitmap");
    SHARED_FONT_BITMAP* rec = new SHARED_FONT_BITMAP();
    rec->size = size;
    rec->bold = bold;
    rec->atlas = new qwxBitmap(768 * size, 3 * size);
    rec->atlas->set(*wxWHITE, 0, 0, 10000, 10000, 1.0f);
    {
        qwxMemoryDC dc(rec->atlas);
        wxFont* font = g_pNativeFontBunch->getFont(size, bold);
        if (font) dc.SetFont(*font);
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxTRANSPARENT);
        int x = 0;
        for (int c = 0; c < 256; ++c) {
            const wxString one(wxUniChar(static_cast<unsigned>(c)));
            wxCoord w = 0, h = 0;
            dc.GetTextExtent(one, &w, &h);
            if (w < 0) w = 0;
            if (dc.IsOk() && rec->atlas->usable()) dc.DrawText(one, x, 0);
            rec->glyphs[c].x = x;
            rec->glyphs[c].width = w;
            x += w + 2;
        }
    }
    rec->atlas->fixupFontAlpha();
    g_sharedFontBitmap.push_back(rec);
    return rec;
}

void qwxBitmap::fixupFontAlpha() {
    if (!usable()) return;
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) {
            p[0] = static_cast<unsigned char>(255 - (p[1] + p[2] + p[3]) / 3);
            p[1] = p[2] = p[3] = 0;
        }
    }
}

void qwxBitmap::DrawText(const wxString& text, int x, int y, float opacity) {
    if (text.empty()) return;
    SHARED_FONT_BITMAP* atlas = getSharedFontBitmap(fontSize, fontBold);
    const int rows = atlas->size;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const SHARED_FONT_GLYPH& g = atlas->glyphs[glyphIndex(*it)];
        normal(atlas->atlas, textColour, x, y, g.width, rows, g.x, 0, opacity);
        x += g.width;
    }
}

void qwxBitmap::GetTextExtent(const wxString& text, int* w, int* h) {
    if (h) *h = fontSize;
    if (!w) return;
    *w = 0;
    if (text.empty()) return;
    SHARED_FONT_BITMAP* atlas = getSharedFontBitmap(fontSize, fontBold);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        *w += atlas->glyphs[glyphIndex(*it)].width;
}

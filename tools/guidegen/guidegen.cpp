// Makes the user guide, a PDF, from its text source and pictures composed from
// the skin: faces with their controls as the layout resources place them, the
// rack stacked from faces, the chooser's logos.
//   guidegen <guide text> <skin folder> <pdf to write>
//
// The text source, one block per line group:
//   % Title                       the title page's title; "%% text" its subtitle
//   # Heading, ## Sub-heading     headings
//   - item                        a bullet item (lines that follow it continue it)
//   four blanks, then text        a line of program text in Courier, kept as it is
//   @rack id/LAYOUT ... | caption         faces stacked as the rack shows them
//   @face id/LAYOUT | caption             one face with its controls
//   @logos id ... | caption               the chooser's logos in a row
//   @picture file.jpg | caption           a skin picture as it is
//   @board top.png ... / part.png ... / ... | caption
//                                 a module's tweak board: the circuit board with
//                                 the measuring pages and the top row's parts
//                                 along the top, then the parts in columns from
//                                 input to output, columns parted by "/"
//   other lines                   paragraphs, ended by a blank line
// In running text **bold** and `program text` change the font.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "qwxModeling/tweakBoardLayout.h"

namespace {

// ---- Fonts: the standard Type 1 fonts in WinAnsi encoding, widths per 1000 em.

enum Font { REGULAR = 0, BOLD = 1, MONO = 2 };
// Indexed by Font. The same numbers become the resource names /F0, /F1 and /F2 that put() writes
// and that write() maps to objects 4 to 6, so the order must stay the same in all of these places.
const char* kFontNames[] = {"Helvetica", "Helvetica-Bold", "Courier"};

// One width for each code from 32 to 126, found at c - 32: 'A' is 65, so entry 33, which is 667.
const short kHelvetica[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
const short kHelveticaBold[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

// Line breaks, centring and the right-aligned page number rest on these widths, so they have to
// agree with the font the viewer draws. Codes above 126 that have no case of their own count as
// 556.
double charWidth(Font font, unsigned char c) {
    if (font == MONO) return 600;
    if (c >= 32 && c < 127) return (font == BOLD ? kHelveticaBold : kHelvetica)[c - 32];
    switch (c) {
        case 0x95: return 350;  // bullet
        case 0x96: return 556;  // en dash
        case 0x97: return 1000;  // em dash
        case 0xD7: return 584;  // multiplication sign
        default: return 556;
    }
}

// Expects WinAnsi bytes, not UTF-8, and gives points: "A" in regular at 10.5 is 667 * 10.5 / 1000,
// about 7.0. The loop variable is unsigned so that codes such as 0x95 do not turn negative.
double textWidth(Font font, const std::string& s, double size) {
    double w = 0;
    for (unsigned char c : s) w += charWidth(font, c);
    return w * size / 1000.0;
}

// UTF-8 to WinAnsi; what WinAnsi lacks becomes '?'.
std::string winAnsi(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        unsigned cp = c;
        int n = 1;
        // The lead byte tells the length of the sequence and holds the top bits of the code point;
        // the bytes after it add six bits each.
        if (c >= 0xF0) cp = c & 7, n = 4;
        else if (c >= 0xE0) cp = c & 15, n = 3;
        else if (c >= 0xC0) cp = c & 31, n = 2;
        // The bullet E2 80 A2 starts as 2, becomes 0x80 and then 0x2022, which is written as 0x95
        // below. The size check stops a sequence cut off by the end of the string.
        for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 63);
        i += n;
        // Codes from 0xA0 to 0xFF are the same in Unicode and WinAnsi and pass through. The
        // dashes, the bullet and the curly quotes need a mapping of their own.
        if (cp < 0x80) out += char(cp);
        else if (cp == 0x2022) out += char(0x95);
        else if (cp == 0x2013) out += char(0x96);
        else if (cp == 0x2014) out += char(0x97);
        else if (cp == 0x2019) out += '\'';
        else if (cp == 0x201C || cp == 0x201D) out += '"';
        else if (cp >= 0xA0 && cp <= 0xFF) out += char(cp);
        else out += '?';
    }
    return out;
}

std::string pdfString(const std::string& s) {
    std::string out = "(";
    for (char c : s) {
        // Brackets delimit a PDF string and the backslash escapes, so each of the three needs a
        // backslash before it.
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

// PDF numbers have no exponent form, hence the fixed format. Trailing zeros go, but not those
// before the point: 12.50 becomes 12.5 and 100.00 becomes 100.
std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
    }
    return s;
}

// ---- Pictures from the skin.

wxString g_skins;

// Returns an invalid image when the file is absent or unreadable, without a log message; callers
// check IsOk(). g_skins and the image handlers must be set up first.
wxImage loadSkin(const wxString& name) {
    wxImage image;
    const wxString path = g_skins + "/" + name;
    if (wxFileExists(path)) {
        wxLogNull quiet;
        image.LoadFile(path);
    }
    return image;
}

// Draws src over dst at (x, y), blending by src's alpha.
void blend(wxImage& dst, const wxImage& src, int x, int y) {
    // A picture that failed to load or scale draws nothing, so callers can pass the results of
    // loadSkin() and scaled() on unchecked.
    if (!src.IsOk()) return;
    const bool alpha = src.HasAlpha();
    for (int j = 0; j < src.GetHeight(); ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= dst.GetHeight()) continue;
        for (int i = 0; i < src.GetWidth(); ++i) {
            const int tx = x + i;
            if (tx < 0 || tx >= dst.GetWidth()) continue;
            // Without an alpha channel a masked pixel counts as fully transparent and the rest as
            // opaque.
            const int a = alpha ? src.GetAlpha(i, j) : (src.HasMask() && src.IsTransparent(i, j) ? 0 : 255);
            if (a == 0) continue;
            // Weighted mean in integers, rounded down: source 200 over 100 with alpha 128 gives
            // 38300 / 255 = 150.
            auto mix = [a](int d, int s) { return (s * a + d * (255 - a)) / 255; };
            dst.SetRGB(tx, ty, mix(dst.GetRed(tx, ty), src.GetRed(i, j)), mix(dst.GetGreen(tx, ty), src.GetGreen(i, j)),
                       mix(dst.GetBlue(tx, ty), src.GetBlue(i, j)));
        }
    }
}

// An invalid source or an empty target size gives an invalid image, which blend() then skips. A
// picture that already fits is returned without resampling, which keeps it sharp.
wxImage scaled(const wxImage& src, int w, int h) {
    if (!src.IsOk() || w <= 0 || h <= 0) return wxImage();
    if (src.GetWidth() == w && src.GetHeight() == h) return src;
    return src.Scale(w, h, wxIMAGE_QUALITY_HIGH);
}

// The nodes belong to g_xrc; these are bare pointers into its tree, so the document must stay
// loaded and unchanged while faces are being composed.
std::map<wxString, wxXmlNode*> g_layouts;
wxXmlDocument g_xrc;

// Looks at direct children and takes the first of that name. A missing element and an empty one
// both give an empty string.
wxString childText(wxXmlNode* node, const char* name) {
    for (wxXmlNode* c = node->GetChildren(); c; c = c->GetNext())
        if (c->GetName() == name) return c->GetNodeContent().Trim().Trim(false);
    return wxString();
}

// Reads "120,45" as 120 and 45. Both halves must be whole numbers, so text without a comma or with
// a unit suffix such as "10,20d" fails, and then a and b keep their values.
bool pair(const wxString& text, int& a, int& b) {
    long x = 0, y = 0;
    const wxString first = text.BeforeFirst(','), second = text.AfterFirst(',');
    if (!first.ToLong(&x) || !second.ToLong(&y)) return false;
    a = int(x);
    b = int(y);
    return true;
}

// The knob's pointer turned to its value: 300 degrees of travel, the top at the middle.
wxImage knobPointer(const wxImage& rotate, double fraction, int size) {
    wxImage img = scaled(rotate, size, size);
    if (!img.IsOk()) return img;
    // With an alpha channel the corners uncovered by the turn come out transparent; without one
    // they would be blended over the knob's back as solid pixels.
    if (!img.HasAlpha()) img.InitAlpha();
    // Fraction 0 is -150 degrees, 0.5 is straight up and 0.75 is 75 degrees clockwise. The sign is
    // flipped in the call because wxImage::Rotate turns counterclockwise for positive angles.
    const double angle = (fraction - 0.5) * 300.0 * M_PI / 180.0;
    wxImage turned = img.Rotate(-angle, wxPoint(size / 2, size / 2), true);
    // Rotate grows the picture; cut the middle back out.
    const int ox = (turned.GetWidth() - size) / 2, oy = (turned.GetHeight() - size) / 2;
    // A 40 pixel pointer that grew to 56 is cut from offset 8, so its pivot lands at the centre of
    // the knob again.
    return turned.GetSubImage(wxRect(ox, oy, size, size));
}

// A face with the controls its layout object places on it.
wxImage face(const wxString& id, const wxString& layout) {
    wxImage image = loadSkin(id + "_background.jpg");
    // Without a background there is no face, and the invalid image tells the caller so. An unknown
    // layout still gives the bare background.
    if (!image.IsOk()) return image;
    auto it = g_layouts.find(layout);
    if (it == g_layouts.end()) return image;
    // Controls are drawn in resource order, so where two overlap the later one lies on top.
    for (wxXmlNode* c = it->second->GetChildren(); c; c = c->GetNext()) {
        if (c->GetName() != "object") continue;
        const wxString cls = c->GetAttribute("class");
        int x = 0, y = 0, w = 0, h = 0;
        // Objects without a numeric position and size cannot be placed and are skipped.
        if (!pair(childText(c, "pos"), x, y) || !pair(childText(c, "size"), w, h)) continue;
        const wxString type = childText(c, "Type");
        if (cls == "qwxKnob") {
            double lo = 0, hi = 1, v = 0.5;
            childText(c, "fMin").ToCDouble(&lo);
            childText(c, "fMax").ToCDouble(&hi);
            // A knob without a readable start value is shown at the middle of its range.
            if (!childText(c, "fValue").ToCDouble(&v)) v = (lo + hi) / 2;
            // A range of -12 to 12 with value 6 gives 18 / 24 = 0.75. Values outside the range are
            // clamped to its ends, and an empty or reversed range gives the middle instead of a
            // division by zero.
            const double fraction = hi > lo ? std::min(1.0, std::max(0.0, (v - lo) / (hi - lo))) : 0.5;
            // Back, pointer and overlay have to be drawn in this order, as each covers the one
            // before. The pointer is turned as a square with the knob's width as its side.
            blend(image, scaled(loadSkin("knob_back_" + type + ".png"), w, h), x, y);
            blend(image, knobPointer(loadSkin("knob_rotate_" + type + ".png"), fraction, w), x, y);
            blend(image, scaled(loadSkin("knob_overlay_" + type + ".png"), w, h), x, y);
        } else if (cls == "qwxPushButton") {
            blend(image, scaled(loadSkin("pushbutton_off_" + type + ".png"), w, h), x, y);
        }
    }
    return image;
}

// The rack: faces one below the other, then the empty slot with its insert button.
wxImage rack(const std::vector<wxString>& items) {
    std::vector<wxImage> faces;
    int height = 0;
    for (const wxString& item : items) {
        wxImage f = face(item.BeforeFirst('/'), item.AfterFirst('/'));
        // A face that cannot be made is left out and the others close up; the result is invalid
        // only if nothing at all is left to stack.
        if (!f.IsOk()) continue;
        height += f.GetHeight();
        faces.push_back(f);
    }
    wxImage slot = loadSkin("empty_above.jpg");
    if (slot.IsOk()) {
        wxImage button = loadSkin("pushbutton_off_192.png");
        if (button.IsOk())
            blend(slot, button, slot.GetWidth() / 2 - button.GetWidth() / 2, slot.GetHeight() / 2 - button.GetHeight() / 2);
        height += slot.GetHeight();
        faces.push_back(slot);
    }
    if (faces.empty()) return wxImage();
    // The width is fixed, so Paste cuts off what reaches beyond 750 pixels. The height is the sum
    // gathered above and must cover the same pictures that are pasted below.
    wxImage out(750, height);
    int y = 0;
    for (const wxImage& f : faces) {
        out.Paste(f, 0, y);
        y += f.GetHeight();
    }
    return out;
}

wxImage logos(const std::vector<wxString>& ids) {
    const int gap = 8;
    std::vector<wxImage> found;
    for (const wxString& id : ids) {
        wxImage logo = loadSkin(id + "_logo.jpg");
        if (logo.IsOk()) found.push_back(scaled(logo, 128, 64));
    }
    if (found.empty()) return wxImage();
    // One gap before each logo and one after the last: three logos make 3 * 136 + 8 = 416 by 80
    // pixels, with the second one at x = 144. Ids without a logo take no space.
    wxImage out(int(found.size()) * (128 + gap) + gap, 64 + 2 * gap);
    out.SetRGB(wxRect(0, 0, out.GetWidth(), out.GetHeight()), 40, 41, 45);
    for (size_t i = 0; i < found.size(); ++i) out.Paste(found[i], gap + int(i) * (128 + gap), gap);
    return out;
}

// A module's tweak board as the tweak dialog lays it out: the top row from the
// left, the columns side by side in the middle, all smaller when the columns are
// wider than the board.
wxImage board(const std::vector<wxString>& items) {
    wxImage out = loadSkin("circuitboard.jpg");
    if (!out.IsOk()) return out;
    std::vector<wxImage> top;
    // The measuring pages come first in the top row; items named before the first "/" are added
    // after them.
    for (const char* page : {"tweak_frequency_response.png", "tweak_thd_analysis.png", "tweak_oscilloscope.png",
                             "tweak_transient.png", "tweak_ir.png"})
        top.push_back(loadSkin(page));
    std::vector<std::vector<wxImage>> columns;
    for (const wxString& item : items) {
        // A "/" opens a new column, which takes the items up to the next "/".
        if (item == "/") {
            columns.emplace_back();
            continue;
        }
        (columns.empty() ? top : columns.back()).push_back(loadSkin(item));
    }
    // Unlike the rack, the board is all or nothing: one part that fails to load makes the whole
    // picture invalid, and main() then reports it.
    for (const wxImage& p : top)
        if (!p.IsOk()) return wxImage();
    for (const auto& column : columns)
        for (const wxImage& p : column)
            if (!p.IsOk()) return wxImage();

    // The top row keeps its original size; the scale worked out below applies to the columns
    // alone.
    int x = tweakboard::kTopRowLeft;
    for (const wxImage& p : top) {
        blend(out, p, x, tweakboard::kTopRowMiddle - p.GetHeight() / 2);
        x += p.GetWidth() + tweakboard::kTopRowGap;
    }
    // Computed on demand because it is needed twice: at full size to find the scale, then again
    // after scaling to place the columns.
    auto widths = [&columns] {
        std::vector<int> w;
        for (const auto& column : columns) {
            int widest = 0;
            for (const wxImage& p : column) widest = std::max(widest, p.GetWidth());
            w.push_back(widest);
        }
        return w;
    };
    const float scale = tweakboard::pictureScale(widths(), out.GetWidth());
    // Sizes are rounded to the nearest pixel, so 101 at a scale of 0.5 becomes 51. They are kept
    // at 1 or more because scaled() returns an invalid image for 0.
    if (scale < 1.0f)
        for (auto& column : columns)
            for (wxImage& p : column)
                p = scaled(p, std::max(1, int(float(p.GetWidth()) * scale + 0.5f)),
                           std::max(1, int(float(p.GetHeight()) * scale + 0.5f)));
    // Must come after the scaling, so that the columns are spread by the widths they are really
    // drawn with. Entry c belongs to columns[c].
    const std::vector<int> middles = tweakboard::columnMiddles(widths(), out.GetWidth());
    for (size_t c = 0; c < columns.size(); ++c) {
        const int n = int(columns[c].size());
        for (int h = 0; h < n; ++h) {
            const wxImage& p = columns[c][size_t(h)];
            // Gives the vertical middle of part h out of n; half the picture's own size is then
            // taken off to get the corner that blend() wants.
            const int cy = tweakboard::rowMiddle(out.GetHeight(), n, h, scale);
            blend(out, p, middles[c] - p.GetWidth() / 2, cy - p.GetHeight() / 2);
        }
    }
    return out;
}

// ---- The document.

struct Picture {
    // The complete JPEG file. It goes into the PDF byte for byte, since the DCTDecode filter reads
    // JPEG directly.
    std::string jpeg;
    int width = 0, height = 0;
};

bool encode(const wxImage& image, Picture& out) {
    if (!image.IsOk()) return false;
    // The quality option is set on a copy, as the caller's image is const.
    wxImage copy = image;
    copy.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    wxMemoryOutputStream stream;
    if (!copy.SaveFile(stream, wxBITMAP_TYPE_JPEG)) return false;
    out.jpeg.resize(stream.GetLength());
    stream.CopyTo(&out.jpeg[0], out.jpeg.size());
    out.width = image.GetWidth();
    out.height = image.GetHeight();
    return true;
}

// The text is already in WinAnsi. A token without a blank before it belongs to the same word as
// the previous one: "**Gain**," gives a bold "Gain" and a regular "," that must stay together.
struct Token {
    std::string text;
    Font font;
    bool space;  // a blank before it
};

std::vector<Token> tokens(const std::string& text, Font base) {
    std::vector<Token> out;
    bool bold = base == BOLD, mono = base == MONO, space = false;
    std::string piece;
    auto flush = [&]() {
        // Returning early keeps a pending blank: in "a **b**" the marker arrives with an empty
        // piece, and the blank still has to reach the token "b".
        if (piece.empty()) return;
        out.push_back({winAnsi(piece), mono ? MONO : bold ? BOLD : REGULAR, space});
        piece.clear();
        space = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            flush();
            // Blanks at the start of the text are dropped, and several in a row count as one.
            space = !out.empty();
        } else if (text.compare(i, 2, "**") == 0) {
            flush();
            bold = !bold;
            ++i;
        } else if (text[i] == '`') {
            flush();
            mono = !mono;
        } else {
            piece += text[i];
        }
    }
    flush();
    return out;
}

// Builds the pages as PDF drawing commands. y is the baseline last used, in points from the bottom
// edge, so it falls as the page fills. Each block calls room() before it lowers y, and write()
// assembles the file once everything has been added.
class Writer {
public:
    // An A4 page in points. The margins leave a text column of 595 - 128 = 467.
    static constexpr double kW = 595, kH = 842, kLeft = 64, kRight = 64, kTop = 70, kBottom = 72;

    void title(const std::string& text, const std::string& sub) {
        newPage();
        y = kH - 260;
        centred(winAnsi(text), BOLD, 30);
        y -= 34;
        if (!sub.empty()) centred(winAnsi(sub), REGULAR, 13);
        // Makes the next heading open a new page whatever its level, so that the title page stays
        // separate.
        pendingTitle = true;
    }
    void heading(const std::string& text, int level) {
        const double size = level == 1 ? 17 : 12.5;
        if (pendingTitle || level == 1) {
            newPage();
            pendingTitle = false;
        } else {
            y -= 8;
        }
        // Asks for more than the heading's own height, so that a heading does not end up alone at
        // the foot of a page.
        room(size + 60);
        y -= size;
        put(kLeft, y, winAnsi(text), BOLD, size);
        y -= level == 1 ? 12 : 6;
    }
    void paragraph(const std::string& text, double indent = 0, bool bullet = false) {
        const double size = 10.5, lead = 14.2;
        const std::vector<Token> t = tokens(text, REGULAR);
        const double width = kW - kLeft - kRight - indent;
        size_t i = 0;
        bool first = true;
        // One line per pass: first find how many whole words fit, then draw them.
        while (i < t.size()) {
            // Words (tokens joined without blanks) are never broken.
            double w = 0;
            size_t end = i;
            while (end < t.size()) {
                size_t wordEnd = end + 1;
                double ww = textWidth(t[end].font, t[end].text, size);
                while (wordEnd < t.size() && !t[wordEnd].space) ww += textWidth(t[wordEnd].font, t[wordEnd].text, size), ++wordEnd;
                const double gap = end > i && t[end].space ? textWidth(REGULAR, " ", size) : 0;
                // The first word is accepted even when it is wider than the line; otherwise end
                // would stay at i and the loop would not finish.
                if (end > i && w + gap + ww > width) break;
                w += gap + ww;
                end = wordEnd;
            }
            room(lead);
            y -= lead;
            // The bullet hangs 11 points left of the text, on the first line only. 0x95 is its
            // WinAnsi code, as put() does no conversion.
            if (bullet && first) put(kLeft + indent - 11, y, "\x95", REGULAR, size);
            double x = kLeft + indent;
            // Must advance by the same widths and gaps as the measuring loop above, or lines would
            // overrun the width they were fitted to.
            for (size_t k = i; k < end; ++k) {
                if (k > i && t[k].space) x += textWidth(REGULAR, " ", size);
                put(x, y, t[k].text, t[k].font, size);
                x += textWidth(t[k].font, t[k].text, size);
            }
            i = end;
            first = false;
        }
        y -= 5;
    }
    void code(const std::vector<std::string>& lines) {
        const double size = 9.3, lead = 12;
        // Keeps up to the first four lines together; a block of ten asks for 4 * 12 + 6 = 54
        // points and may then break between later lines. Lines are not wrapped.
        room(lead * std::min<size_t>(lines.size(), 4) + 6);
        for (const std::string& line : lines) {
            room(lead);
            y -= lead;
            put(kLeft + 14, y, winAnsi(line), MONO, size);
        }
        y -= 8;
    }
    bool picture(const wxImage& image, const std::string& caption) {
        Picture p;
        if (!encode(image, p)) return false;
        const double maxW = kW - kLeft - kRight, maxH = 470;
        // At 0.62 points per pixel a rack 750 pixels wide becomes 465 points, just inside the
        // column of 467. Wider pictures are held to the column.
        double w = std::min(maxW, p.width * 0.62), h = w * p.height / p.width;
        // Tall pictures are fitted by height instead: 750 by 1200 pixels would be 465 by 744
        // points and becomes 293.75 by 470.
        if (h > maxH) h = maxH, w = h * p.width / p.height;
        // Must come before pageImages.back() and page() are used, as it may start a new page. The
        // extra 34 points cover the caption and the spacing, so both stay with the picture.
        room(h + 34);
        y -= h + 4;
        const size_t index = pictures.size();
        pictures.push_back(std::move(p));
        pageImages.back().push_back(index);
        // The PDF image fills a unit square; cm stretches it to w by h with its lower left corner
        // at y. q and Q keep that matrix from affecting what follows.
        page() += "q " + num(w) + " 0 0 " + num(h) + " " + num(kLeft + (maxW - w) / 2) + " " + num(y) + " cm /Im" +
                  std::to_string(index) + " Do Q\n";
        if (!caption.empty()) {
            const std::string c = winAnsi(caption);
            y -= 13;
            put(kLeft + (maxW - textWidth(REGULAR, c, 8.8)) / 2, y, c, REGULAR, 8.8);
        }
        y -= 12;
        return true;
    }
    bool write(const std::string& path) const;

private:
    std::string& page() { return pages.back(); }
    void newPage() {
        pages.emplace_back();
        pageImages.emplace_back();
        y = kH - kTop;
    }
    void room(double needed) {
        // Opens the first page too, when text comes before any title or heading.
        if (pages.empty() || y - needed < kBottom) newPage();
    }
    // Takes WinAnsi text and an absolute baseline position. Every call is a complete text object,
    // so no font or position carries over to the next.
    void put(double x, double at, const std::string& text, Font font, double size) {
        page() += "BT /F" + std::to_string(int(font)) + " " + num(size) + " Tf " + num(x) + " " + num(at) + " Td " +
                  pdfString(text) + " Tj ET\n";
    }
    void centred(const std::string& text, Font font, double size) {
        put((kW - textWidth(font, text, size)) / 2, y, text, font, size);
    }

    std::vector<std::string> pages;
    // Parallel to pages: entry i lists the indices into pictures used on page i. newPage() extends
    // both together.
    std::vector<std::vector<size_t>> pageImages;
    std::vector<Picture> pictures;
    double y = 0;
    bool pendingTitle = false;
};

// An empty string means failure. That is unambiguous, because even empty input compresses to a few
// bytes of zlib header and checksum.
std::string deflate(const std::string& in) {
    uLongf size = compressBound(uLong(in.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(in.data()),
                  uLong(in.size()), 9) != Z_OK)
        return std::string();
    out.resize(size);
    return out;
}

bool Writer::write(const std::string& path) const {
    // Objects: 1 catalog, 2 page tree, 3 info, 4-6 fonts, then per picture one
    // object, then per page its page and its content.
    std::vector<std::string> objects(6);
    // Entry k holds object k + 1. The page tree, objects[1], is filled in last, when the page
    // objects are known.
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Title (Vorlance user guide) /Creator (Vorlance tools/guidegen) /Producer (Vorlance tools/guidegen) >>";
    for (int f = 0; f < 3; ++f)
        objects[size_t(3 + f)] = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + kFontNames[f] +
                                 " /Encoding /WinAnsiEncoding >>";
    // Must equal the number of fixed objects plus one; another fixed object would shift it.
    const int firstPicture = 7;
    for (const Picture& p : pictures)
        objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.width) + " /Height " +
                          std::to_string(p.height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode" +
                          " /Length " + std::to_string(p.jpeg.size()) + " >>\nstream\n" + p.jpeg + "\nendstream");
    const int firstPage = firstPicture + int(pictures.size());
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) {
        // Pages and contents alternate. With two pictures firstPage is 9, so page 0 is object 9
        // with its content in 10, and page 1 is object 11. The push order below has to match this.
        const int pageObject = firstPage + int(2 * i);
        kids += std::to_string(pageObject) + " 0 R ";
        std::string images;
        for (size_t index : pageImages[i])
            images += "/Im" + std::to_string(index) + " " + std::to_string(firstPicture + int(index)) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F0 4 0 R /F1 "
                          "5 0 R /F2 6 0 R >> /XObject << " + images + ">> >> /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        std::string content = pages[i];
        // The first page carries no foot, yet it counts, so the next one reads "Page 2".
        if (i > 0) {
            // Running foot: the guide's name and the page number.
            content += "BT /F0 8.5 Tf 64 40 Td (Vorlance user guide) Tj ET\n";
            const std::string n = "Page " + std::to_string(i + 1);
            content += "BT /F0 8.5 Tf " + num(595 - 64 - textWidth(REGULAR, n, 8.5)) + " 40 Td " + pdfString(n) + " Tj ET\n";
        }
        const std::string packed = deflate(content);
        if (packed.empty()) return false;
        objects.push_back("<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

    // The four bytes above 127 in the comment line mark the file as binary for programs that
    // transfer it.
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, as the cross-reference table needs the byte where
        // its number starts.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[24];
        // A cross-reference entry must be exactly 20 bytes, including the blank before the
        // newline, because readers find entries by multiplying.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    // Binary mode matters: translated line ends would shift the recorded offsets and damage the
    // compressed streams.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    return bool(file);
}

std::vector<wxString> words(const std::string& s) {
    std::vector<wxString> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(wxString::FromUTF8(w.c_str()));
    return out;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <guide text> <skin folder> <pdf>\n", argv[0]);
        return 2;
    }
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 1;
    wxInitAllImageHandlers();
    g_skins = wxString::FromUTF8(argv[2]);
    {
        wxLogNull quiet;
        if (!g_xrc.Load(g_skins + "/Vorlance.xrc") || !g_xrc.GetRoot()) {
            std::fprintf(stderr, "guidegen: cannot read %s/Vorlance.xrc\n", argv[2]);
            return 1;
        }
    }
    // Registers the named objects directly below the root. If a name occurs twice, the later one
    // wins.
    for (wxXmlNode* n = g_xrc.GetRoot()->GetChildren(); n; n = n->GetNext())
        if (n->GetName() == "object" && n->HasAttribute("name")) g_layouts[n->GetAttribute("name")] = n;

    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "guidegen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    Writer w;
    std::string title, subtitle;
    int missing = 0;
    // Each branch moves i past the lines it has used; one that did not would loop forever.
    for (size_t i = 0; i < lines.size();) {
        const std::string& line = lines[i];
        if (trim(line).empty()) {
            ++i;
        } else if (line.rfind("%% ", 0) == 0) {
            subtitle = line.substr(3);
            ++i;
            w.title(title, subtitle);
        } else if (line.rfind("% ", 0) == 0) {
            title = line.substr(2);
            ++i;
            // When a subtitle follows, drawing is left to its branch in the next pass, so the
            // title page is made once.
            if (i >= lines.size() || lines[i].rfind("%% ", 0) != 0) w.title(title, "");
        } else if (line.rfind("## ", 0) == 0) {
            w.heading(line.substr(3), 2);
            ++i;
        } else if (line.rfind("# ", 0) == 0) {
            w.heading(line.substr(2), 1);
            ++i;
        } else if (line.rfind("    ", 0) == 0) {
            std::vector<std::string> block;
            while (i < lines.size() && lines[i].rfind("    ", 0) == 0) block.push_back(lines[i++].substr(4));
            w.code(block);
        } else if (line[0] == '@') {
            const size_t bar = line.find('|');
            const std::string caption = bar == std::string::npos ? std::string() : trim(line.substr(bar + 1));
            // For "@face a/B | Text" bar is 10, so nine characters from index 1 give "face a/B ",
            // which splits into the kind and its arguments.
            std::vector<wxString> args = words(line.substr(1, bar == std::string::npos ? std::string::npos : bar - 1));
            const wxString kind = args.empty() ? wxString() : args.front();
            if (!args.empty()) args.erase(args.begin());
            wxImage image;
            if (kind == "rack") image = rack(args);
            else if (kind == "face" && !args.empty()) image = face(args[0].BeforeFirst('/'), args[0].AfterFirst('/'));
            else if (kind == "logos") image = logos(args);
            else if (kind == "picture" && !args.empty()) image = loadSkin(args[0]);
            else if (kind == "board") image = board(args);
            // An unknown kind or missing arguments leave the image invalid and end up here too.
            // The loop goes on, so one run lists all the pictures that could not be made.
            if (!w.picture(image, caption)) {
                std::fprintf(stderr, "guidegen: no picture for \"%s\"\n", line.c_str());
                ++missing;
            }
            ++i;
        } else {
            const bool bullet = line.rfind("- ", 0) == 0;
            std::string text = bullet ? line.substr(2) : line;
            ++i;
            // A paragraph or bullet item runs on until a blank line, a new bullet, a heading, an
            // "@" line or program text; the lines are joined with single blanks.
            while (i < lines.size() && !trim(lines[i]).empty() && lines[i].rfind("- ", 0) != 0 && lines[i][0] != '#' &&
                   lines[i][0] != '@' && lines[i].rfind("    ", 0) != 0)
                text += " " + trim(lines[i++]);
            w.paragraph(text, bullet ? 16 : 0, bullet);
        }
    }
    // With a picture missing no PDF is written, so an existing one at that path stays as it was.
    if (missing) return 1;
    if (!w.write(argv[3])) {
        std::fprintf(stderr, "guidegen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

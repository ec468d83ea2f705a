/*
 * Draws skin panels into bitmaps without running the program's own windows. panel() copies a face
 * picture, then hands each layout control in turn to control(), which picks a drawing recipe by
 * class name and paints straight onto the copy, so later controls cover earlier ones. Pictures
 * come through picture(), whose cache owns them for as long as the Composer lives. The chain
 * letter must be set before the controls are drawn, because the text display branch reads it.
 * stack() and savePng() then join finished panels and write them out.
 */
#include "SkinCompose.h"

#include <algorithm>
#include <cmath>

#include <wx/image.h>

namespace skintest {

namespace {

// Where fValue lies between fMin and fMax, as a fraction: 0, 10 and 2.5 give 0.25. Without fValue
// the control sits at its minimum. An empty or reversed range gives 0 rather than a division by
// zero. The result is not clamped, so a value of 12 in that range gives 1.2.
float coefficient(const LayoutControl& c) {
    const float lo = c.number("fMin", 0), hi = c.number("fMax", 1), v = c.number("fValue", lo);
    return hi > lo ? (v - lo) / (hi - lo) : 0.0f;
}

}  // namespace

// A failed load is stored as null too, so the disk is asked once per name. The cache keeps
// ownership: callers must not delete the result, and must test it for null.
qwxBitmap* Composer::picture(const std::string& name) {
    auto it = m_pictures.find(name);
    if (it == m_pictures.end()) {
        std::unique_ptr<qwxBitmap> b;
        if (skinFileExists(name)) {
            b.reset(new qwxBitmap(skinPath(name), wxBITMAP_TYPE_ANY));
            if (!b->IsOk()) b.reset();
        }
        it = m_pictures.emplace(name, std::move(b)).first;
    }
    return it->second.get();
}

// Size, weight and colour are set on the target and stay there after the call, which is why every
// call passes all three. The string is read as UTF-8.
void Composer::text(qwxBitmap& target, const std::string& s, int x, int y, int size, bool bold,
                    const wxColour& colour) {
    target.fontSize = size;
    target.fontBold = bold;
    target.textColour = colour;
    target.DrawText(wxString::FromUTF8(s.c_str()), x, y, 1.0f);
}

// Coordinates are face pixels. A class without a branch here draws nothing, and a control without
// a Type asks for names ending in -1.
void Composer::control(qwxBitmap& face, const LayoutControl& c, bool pressed) {
    const int t = c.type();
    const float k = coefficient(c);
    if (c.cls == "qwxKnob") {
        qwxBitmap* back = picture(fmt("knob_back_%d.png", t));
        qwxBitmap* rot = picture(fmt("knob_rotate_%d.png", t));
        qwxBitmap* over = picture(fmt("knob_overlay_%d.png", t));
        qwxBitmap* shadow = picture(fmt("knob_rotateshadow_%d.png", t));
        // The turning picture is the one layer the knob cannot do without, since its size sets the
        // area to draw.
        if (!rot) return;
        // The turning picture is stored at twice the drawn size: 200 pixels wide gives a 100-pixel
        // knob.
        const int w = rot->width / 2, h = rot->height / 2;
        qwxBitmap sub(w, h);
        // The face under the knob is copied out first so that the layers blend with it; the
        // finished square goes back over the same place.
        sub.fastBlit2(&face, 0, 0, w, h, c.x, c.y);
        if (back) sub.normal(back, 0, 0, 1.0f);
        // At the minimum the angle is 0 and the picture stays unturned. The maximum gives about
        // 4.712, which in radians is 270 degrees; k = 0.5 gives half of that.
        sub.BlitRotatedOverlayBackground(rot, over, shadow, k * 4.7122498f, 1.0f);
        face.fastBlit2(&sub, c.x, c.y, w, h, 0, 0);
    } else if (c.cls == "qwxFilmStripControl") {
        qwxBitmap* strip = picture(fmt("filmstrip_%d.png", t));
        if (!strip) strip = picture(fmt("filmstrip_%d.qeg", t));
        if (!strip) return;
        // Frames are squares stacked downwards, so a strip 64 wide and 640 high holds 10.
        const int w = strip->width, frames = strip->height / w;
        float shown = k;
        if (c.params.count("INTEGER_LOCKED")) {
            // Two thirds of the way follow the whole step, one third the value.
            const float lo = c.number("fMin", 0), hi = c.number("fMax", 1), v = c.number("fValue", lo);
            // Here the range counts one step more than hi - lo. With 0 to 3 and a value of 1.5,
            // coeff is 1.5 / 4 = 0.375, n is 1, and shown is (0.375 + 2 * 1 / 3) / 3, about 0.347.
            const float coeff = (v - lo) / (hi + 1 - lo);
            const float n = std::max(std::ceil(lo), std::min(std::floor(v), std::floor(hi)));
            shown = (coeff + 2 * (n - lo) / (hi - lo)) / 3;
        }
        // The position falls between two neighbouring frames. With 11 frames and shown = 0.225, x
        // is 2.25, so frames 2 and 3 are used and the first gets weight 0.75. On the last frame j
        // equals i, which keeps the read inside the strip.
        const float x = (frames - 1) * shown;
        const int i = std::max(0, std::min(frames - 1, int(std::floor(x))));
        const int j = std::min(frames - 1, i + 1);
        face.normal3(strip, strip, 1 - (x - std::floor(x)), c.x, c.y, w, w, 0, i * w, 0, j * w, 1.0f);
    } else if (c.cls == "qwxPushButton") {
        if (qwxBitmap* p = picture(fmt(pressed ? "pushbutton_on_%d.png" : "pushbutton_off_%d.png", t)))
            face.normal(p, c.x, c.y, 1.0f);
    } else if (c.cls == "qwxSlider") {
        qwxBitmap* top = picture(fmt("slider_%d_h_top.png", t));
        qwxBitmap* bottom = picture(fmt("slider_%d_h_bottom.png", t));
        if (!top || !bottom) return;
        // The groove runs between the thumb's centre at either end of its travel. For a width of
        // 200 and a thumb of 20 it starts 10 pixels in and is 180 long, the same 180 that k scales
        // for the thumb below.
        wxRect groove(c.x + top->width / 2, c.y + top->height / 2 - 1, c.w - top->width, 3);
        face.DrawEtchedRectangle(groove, 64);
        wxRect frame(c.x + 3, c.y + 3, c.w - 5, c.h - 5);
        face.DrawEtchedRectangle(frame, 64);
        const int x = c.x + int(k * (c.w - top->width));
        face.normal(top, bottom, k, x, c.y, top->width, top->height, 0, 0, 1.0f);
    } else if (c.cls == "qwxSimpleProgress") {
        qwxBitmap* lo = picture(fmt("progress_min_%d.png", t));
        qwxBitmap* hi = picture(fmt("progress_max_%d.png", t));
        if (!lo || !hi) return;
        // A square picture is mixed as a whole by k; any other shape is filled from the left like
        // a bar.
        if (lo->width == lo->height) {
            face.normal(hi, lo, k, c.x, c.y, lo->width, lo->height, 0, 0, 1.0f);
        } else {
            // u is the column where the two pictures part. At 100 wide and k = 0.4, the full
            // picture covers columns 0 to 38, the empty one starts at 40, and column 39 keeps the
            // face as a thin gap.
            const int u = int(std::floor(k * lo->width));
            if (u > 1) face.normal(hi, c.x, c.y, u - 1, lo->height, 0, 0, 1.0f);
            face.normal(lo, c.x + u, c.y, lo->width - u, lo->height, u, 0, 1.0f);
        }
    } else if (c.cls == "qwxDropDown") {
        const wxColour bg(c.params.count("bg") ? c.params.at("bg") : "#000000");
        const wxColour fg(c.params.count("fg") ? c.params.at("fg") : "#ffffff");
        face.set(bg, c.x, c.y, c.x + c.w, c.y + c.h, 0.75f);
        text(face, c.name.find("PROGRAM") != std::string::npos ? "Crunch rhythm" : "Factory bank 1", c.x + 8,
             c.y + c.h / 2 - 6, 12, false, fg);
        // The opaque fill hides the sample text just drawn, so the file list shows its own sample
        // instead.
        if (c.name == "IDS_DROPDOWN_FILES") {
            face.set(bg, c.x, c.y, c.x + c.w, c.y + c.h, 1.0f);
            text(face, "4x12 closed back, dynamic mic.wav", c.x + 8, c.y + c.h / 2 - 6, 12, false, fg);
        }
        // cx and cy are the icon's centre, counted from the control's corner. An icon that does
        // not load is skipped.
        auto centred = [&](const std::string& n, int cx, int cy) {
            if (qwxBitmap* p = picture(n)) face.normal(p, c.x + cx - p->width / 2, c.y + cy - p->height / 2, 1.0f);
        };
        centred(fmt("graph_icon_%d.png", t), c.w - 24, c.h / 2);
        centred(fmt("graph_icon_%db.png", t), c.w - 8, c.h / 4);
        centred(fmt("graph_icon_%dc.png", t), c.w - 8, 3 * c.h / 4);
        // The overlay is tiled to the right and the last tile is cut: 100 wide on a control of 250
        // gives 100, 100 and 50.
        if (qwxBitmap* o = picture(fmt("graph_overlay_%d.png", t))) {
            face.normal(o, c.x, c.y, std::min(c.w, o->width), c.h, 0, 0, 1.0f);
            for (int x = o->width; x < c.w; x += o->width)
                face.normal(o, c.x + x, c.y, std::min(o->width, c.w - x), c.h, 0, 0, 1.0f);
        }
        // The right 32 pixels form two columns of 16: the list button, then up above down. Their
        // centres at c.w - 24 and c.w - 8 are where the icons went. The extra pixel of height
        // makes up and down share an edge row.
        wxRect strip(c.x, c.y, c.w - 32, c.h + 1), list(c.x + c.w - 32, c.y, 16, c.h + 1),
            up(c.x + c.w - 16, c.y, 16, c.h / 2 + 1), down(c.x + c.w - 16, c.y + c.h / 2, 16, c.h / 2 + 1);
        face.DrawEtchedRectangle(strip, -96);
        face.DrawEtchedRectangle(list, -96);
        face.DrawEtchedRectangle(up, -96);
        face.DrawEtchedRectangle(down, -96);
    } else if (c.cls == "qwxTextDisplay") {
        qwxBitmap* back = picture(fmt("textdisplay_background_%d.png", t));
        qwxBitmap* glass = picture(fmt("textdisplay_highlight_%d.png", t));
        if (back) face.fastBlit2(back, c.x, c.y, back->width, back->height, 0, 0);
        const std::string shown = c.name == "IDS_SAY_BLEND" ? "50/50" : "Signal chain " + m_chain;
        text(face, shown, c.x + 5, c.y + 5, 10, false, *wxBLACK);
        if (glass) face.normal(glass, c.x, c.y, 1.0f);
    }
}

// Draws a housing frame and then the button face over it. Without the button face nothing is
// drawn, not even the housing.
void Composer::smallButton(qwxBitmap& face, int type, int x, int y, bool pressed) {
    qwxBitmap* body = picture("filmstrip_100.png");
    qwxBitmap* full = picture(fmt(pressed ? "perspectivebutton_on_%d.png" : "perspectivebutton_off_%d.png", type));
    if (!full) return;
    const int w = full->width / 4, h = full->height / 4;
    if (body) {
        // The housing picture follows the button's place along the panel.
        const int c = body->width, half = (body->height / c) / 2;
        // The strip's first half holds the released frames, the second the pressed ones. With 40
        // frames, x = 375 on a face 750 wide gives pos = 9.5, so frames 9 and 10 are mixed
        // equally, or 29 and 30 when pressed.
        const float pos = (half - 1) * (float(x) / face.width);
        const int i = int(std::floor(pos));
        const int a = std::max(0, std::min(half - 1, i)) + (pressed ? half : 0);
        const int b = std::max(0, std::min(half - 1, i + 1)) + (pressed ? half : 0);
        qwxBitmap sub(c, c);
        sub.fastBlit2(&face, 0, 0, c, c, x, y);
        sub.normal3(body, body, 1 - (pos - i), 0, 0, c, c, 0, a * c, 0, b * c, 1.0f);
        face.fastBlit2(&sub, x, y, c, c, 0, 0);
    }
    // The face is stored at four times its size and halved twice, so half must be filled before
    // quarter reads it.
    qwxBitmap half(full->width / 2, full->height / 2), quarter(w, h);
    half.replicateFromLarger(full);
    quarter.replicateFromLarger(&half);
    face.normal(&quarter, x, y, 1.0f);
}

std::unique_ptr<qwxBitmap> Composer::panel(const std::string& faceName, const Layout& layout,
                                           const std::set<std::string>& pressed, int buttonsX, int buttonsY) {
    qwxBitmap* face = picture(faceName);
    if (!face) return nullptr;
    // Painting goes onto a copy, because the cached face is used again by later calls.
    std::unique_ptr<qwxBitmap> out(qwxBitmap::newCopy(face));
    m_chain = faceName.find("splitter_b") != std::string::npos ? "B" : "A";
    for (const LayoutControl& c : layout.controls) control(*out, c, pressed.count(c.name) > 0);
    if (buttonsX >= 0) {
        // Each row is Type, x offset and y offset: two columns of three buttons, 18 pixels apart.
        const int types[6][3] = {{1, 0, 0}, {6, 0, 18}, {7, 0, 36}, {95, 18, 0}, {8, 18, 18}, {9, 18, 36}};
        for (const auto& b : types) smallButton(*out, b[0], buttonsX + b[1], buttonsY + b[2], b[0] == 1);
    }
    return out;
}

// The result is as wide as the widest part and as high as all together: 750 x 64 over 700 x 200
// gives 750 x 264. Parts stay with the caller and must not be null.
std::unique_ptr<qwxBitmap> stack(const std::vector<qwxBitmap*>& parts) {
    int w = 0, h = 0;
    for (qwxBitmap* p : parts) {
        w = std::max(w, p->width);
        h += p->height;
    }
    std::unique_ptr<qwxBitmap> out(new qwxBitmap(w, h));
    // Narrower parts sit at the left, so the black fill is what shows beside them.
    out->set(*wxBLACK, true);
    int y = 0;
    for (qwxBitmap* p : parts) {
        out->fastBlit2(p, 0, y, p->width, p->height, 0, 0);
        y += p->height;
    }
    return out;
}

// Alpha is dropped before saving, so the file is fully opaque. False means that the image was not
// valid or the file could not be written.
bool savePng(qwxBitmap& b, const std::string& path) {
    wxImage img = b.cloneToImage();
    if (img.HasAlpha()) img.ClearAlpha();
    return img.IsOk() && img.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

}  // namespace skintest

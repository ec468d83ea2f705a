/*
 * Renders a folder of interface pictures from SVG text and writes the XRC layouts, ini texts and
 * manifest that go with them. generateSkin makes the folder and hands one Out to each group of
 * drawings in turn; small helpers build the SVG strings, and Out renders them at a pixel size,
 * saves them and records name and outcome. The panel group also gathers XRC text in two strings,
 * which are wrapped and written after the pictures. The manifest has to come last because it lists
 * the names recorded so far. A failed file does not stop the run; it is counted and makes the
 * result 1.
 */
#include "skinMain.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>

#include "qegWriter.h"
#include "skinArt.h"
#include "skinIcon.h"
#include "skinPanels.h"
#include "skinWriter.h"

namespace skin {

namespace {

// The state shared by all drawing groups: where files go, which names were attempted and how many
// of them failed. The order of names is the order of the calls and becomes the order of the
// manifest.
struct Out {
    wxString dir;
    std::vector<std::string> names;
    int failures = 0;

    // Expects one call per file, after the attempt to write it. The name is kept on failure too,
    // so failures counts a subset of names.
    void note(const std::string& name, bool ok) {
        names.push_back(name);
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "FAILED %s\n", name.c_str());
        }
    }
    wxString path(const std::string& name) const { return dir + "/" + wxString::FromUTF8(name.c_str()); }

    // A picture that did not render is never passed to the encoder, because the && stops at IsOk;
    // it still reaches note as a failure. jpg and qeg work the same way and differ only in the
    // encoder.
    void png(const std::string& name, const std::string& svg, int w, int h) {
        const wxImage img = renderSvg(svg, w, h);
        note(name, img.IsOk() && savePng(img, path(name)));
    }
    void jpg(const std::string& name, const std::string& svg, int w, int h) {
        const wxImage img = renderSvg(svg, w, h);
        note(name, img.IsOk() && saveJpeg(img, path(name)));
    }
    void qeg(const std::string& name, const std::string& svg, int w, int h) {
        const wxImage img = renderSvg(svg, w, h);
        note(name, img.IsOk() && qegWriteFile(img, path(name)));
    }
    void textFile(const std::string& name, const std::string& body) {
        // Binary mode keeps the line ends as they are in the string, so the text files have the
        // same bytes on every platform.
        wxFFile file(path(name), "wb");
        note(name, file.IsOpened() && file.Write(body.data(), body.size()) == body.size());
    }
};

std::string wrap(double vw, double vh, const std::string& body) { return svgOpen(vw, vh) + body + svgClose(); }

// The point (x, y) lies on the text's baseline, and anchor tells whether x is its start, middle or
// end. The text itself is escaped and appended outside f, so it is neither read as a format nor
// bound by f's length limit; colour, anchor and weight go in unescaped.
std::string label(double x, double y, double size, const std::string& colour, const std::string& s,
                  const char* anchor = "middle", const char* weight = "bold", double spacing = 0.5) {
    return f("<text x='%g' y='%g' font-family='DejaVu Sans' font-size='%g' font-weight='%s' fill='%s' "
             "text-anchor='%s' letter-spacing='%g'>",
             x, y, size, weight, colour.c_str(), anchor, spacing) +
           esc(s) + "</text>";
}

// Three layers: the flat base colour, streaks and a top-to-bottom shade. The noise varies slowly
// along x (0.003) and fast along y (0.8), which draws it out into horizontal lines. The colour
// matrix then makes every pixel white and takes 0.16 of the noise's red as its opacity. The ids br
// and sh are fixed, so one document should hold this only once.
std::string brushed(int w, int h, const char* base) {
    return f("<rect width='%d' height='%d' fill='%s'/>"
             "<filter id='br' x='0' y='0' width='100%%' height='100%%'><feTurbulence type='fractalNoise' "
             "baseFrequency='0.003 0.8' numOctaves='2' seed='7'/><feColorMatrix type='matrix' "
             "values='0 0 0 0 1  0 0 0 0 1  0 0 0 0 1  0.16 0 0 0 0'/></filter>"
             "<rect width='%d' height='%d' filter='url(#br)'/>"
             "<linearGradient id='sh' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#fff' "
             "stop-opacity='0.08'/><stop offset='1' stop-color='#000' stop-opacity='0.4'/></linearGradient>"
             "<rect width='%d' height='%d' fill='url(#sh)'/>",
             w, h, base, w, h, w, h);
}

// ------------------------------------------------------------ controls

void knobs(Out& o) {
    for (int type = 1; type <= 3; ++type) {
        // Side of the knob in pixels, by type: 56, 44 and 32.
        const int W = type == 1 ? 56 : (type == 2 ? 44 : 32);
        o.png(f("knob_back_%d.png", type), knobBack(type), W, W);
        // The turning cap is rendered at twice the side of the other parts, 112 pixels for type 1
        // against 56, from the same square view box.
        o.png(f("knob_rotate_%d.png", type), knobRotate(type), 2 * W, 2 * W);
        o.png(f("knob_overlay_%d.png", type), knobOverlay(), W, W);
        o.png(f("knob_rotateshadow_%d.png", type), knobShadow(), W, W);
    }
}

void strips(Out& o) {
    // The tweak-adjust knob: 48 frames of a small knob, shipped in the system's own form.
    {
        // Dividing by n - 1 makes the strip include both ends of the travel: frame 0 has p = 0 and
        // frame 47 has p = 1. The view box is 100 x 4800 units for 32 x 1536 pixels, so each frame
        // falls on exactly 32 x 32 pixels and none bleeds into the next.
        const int n = 48;
        std::string s = svgOpen(100, 100.0 * n);
        for (int i = 0; i < n; ++i)
            s += f("<g transform='translate(0 %d)'>", 100 * i) + knobFrameBody(double(i) / (n - 1), 3) + "</g>";
        o.qeg("filmstrip_34.qeg", s + svgClose(), 32, 32 * n);
    }
    // The captioned knob: 48 frames of a knob in the upper two thirds, room for its caption beneath.
    {
        // Each cell is 150 x 150 units, shown at 48 pixels. The 100-unit knob is scaled to 110 and
        // moved by 20, so it spans 20 to 130 across and 0 to 110 down, which leaves the lowest 40
        // units, about 13 pixels, for the caption.
        const int n = 48;
        std::string s = svgOpen(150, 150.0 * n);
        for (int i = 0; i < n; ++i)
            s += f("<g transform='translate(20 %d) scale(1.1)'>", 150 * i) + knobFrameBody(double(i) / (n - 1), 2) +
                 "</g>";
        o.png("filmstrip_35.png", s + svgClose(), 48, 48 * n);
    }
    // The two-position lever switch: 12 frames from down to up.
    {
        // Same scheme as the knobs, with p rising by 1/11 per frame.
        const int n = 12;
        std::string s = svgOpen(100, 100.0 * n);
        for (int i = 0; i < n; ++i)
            s += f("<g transform='translate(0 %d)'>", 100 * i) + leverFrameBody(double(i) / (n - 1)) + "</g>";
        o.png("filmstrip_50.png", s + svgClose(), 32, 32 * n);
    }
    // Housing of the perspective buttons, seen from the left to the right: five
    // released pictures, then five pressed ones.
    {
        // Ten cells of 64 units, rendered at 16 pixels each.
        std::string s = svgOpen(64, 640);
        for (int i = 0; i < 10; ++i) {
            // i % 5 - 2 runs from -2 to 2 in both halves, so the shift goes from -4.4 to 4.4. The
            // filled wall moves against it (x from 11.4 to 2.6) and the rim slightly with it (x
            // from 5.24 to 8.76); the opposite motion gives the look of depth. A released and a
            // pressed picture of the same view are five cells apart.
            const double view = (i % 5 - 2) * 2.2;  // side wall shift
            const bool pressed = i >= 5;
            s += f("<g transform='translate(0 %d)'>", 64 * i);
            s += f("<rect x='4' y='4' width='56' height='56' rx='10' fill='#050506'/>"
                   "<rect x='%g' y='7' width='50' height='50' rx='9' fill='#3a3c42'/>"
                   "<rect x='%g' y='7' width='50' height='50' rx='9' fill='none' stroke='%s' stroke-width='3'/>",
                   7 - view, 7 + view * 0.4, pressed ? "#ffb030" : "#6a6d74");
            // The extra blurred frame is a glow around the pressed housing, drawn over the sharp
            // rim.
            if (pressed)
                s += "<rect x='6' y='6' width='52' height='52' rx='10' fill='none' stroke='#ffb030' "
                     "stroke-opacity='0.45' stroke-width='4' filter='url(#blur2)'/>";
            s += "</g>";
        }
        o.png("filmstrip_100.png", s + svgClose(), 16, 160);
    }
}

void buttons(Out& o) {
    // Holds pointers, not copies, so the table entries and whatever findButton returns must stay
    // alive until the loop below has finished.
    std::vector<const ButtonArt*> all;
    for (const ButtonArt& b : buttonTable()) all.push_back(&b);
    // The numbered buttons are fetched one by one by type; each result is dereferenced below, so
    // findButton has to know all types from 41 to 60.
    for (int t = 41; t <= 60; ++t) all.push_back(findButton(t));
    for (const ButtonArt* b : all) {
        // Numbered buttons are captioned from their type instead of their table label: type 41
        // shows 1 and type 60 shows 20.
        const std::string lbl = (b->type >= 41 && b->type <= 60) ? f("%d", b->type - 40) : b->label;
        for (int on = 0; on < 2; ++on)
            o.png(f("pushbutton_%s_%d.png", on ? "on" : "off", b->type),
                  buttonSvg(b->w, b->h, lbl, b->icon, b->lamp, on, b->round), b->w, b->h);
    }
    // Perspective faces of the small buttons: four times the 16-pixel face.
    const struct {
        // The button type that ends up in the file name; icon is a name understood by iconBody.
        int type;
        const char* icon;
    } faces[] = {{1, "power"}, {6, "tweak"}, {7, "stereo"}, {95, "normalize"}, {8, "load"}, {9, "save"}};
    for (const auto& p : faces)
        for (int on = 0; on < 2; ++on) {
            std::string s = svgOpen(64, 64);
            s += f("<rect x='11' y='11' width='42' height='42' rx='7' fill='url(#%s)'/>", on ? "btnOn" : "btnOff");
            // The icon's 100-unit box shrinks to 36 units and is moved to 14..50, which centres it
            // on 32, the middle of the 11..53 face.
            s += "<g transform='translate(14 14) scale(0.36)'>" + iconBody(p.icon, on ? "#ffc860" : "#d4d6dc") + "</g>";
            o.png(f("perspectivebutton_%s_%d.png", on ? "on" : "off", p.type), s + svgClose(), 64, 64);
        }
}

// The chromatic tuner's needle meter: a backlit cream dial with its pivot at
// the bottom centre (the panel draws the cents ticks, needle and name on it).
std::string tunerDialSvg(int w, int h) {
    // The shape is laid out for the 200 x 100 units it is called with: the radius of 78 and the
    // text height are fixed, while the frame and the pivot follow w and h.
    std::string s = svgOpen(w, h);
    // The gradient is centred on the middle of the bottom edge, so the light seems to come from
    // near the pivot.
    s += f("<defs><radialGradient id='lamp' cx='0.5' cy='1' r='1'><stop offset='0' stop-color='#fff6dc'/>"
           "<stop offset='1' stop-color='#d8c89a'/></radialGradient></defs>");
    // The half-unit inset puts the one-unit outline on whole pixels, from 0 to 1 at the left, when
    // a unit is a pixel.
    s += f("<rect x='0.5' y='0.5' width='%d' height='%d' rx='5' fill='url(#lamp)' stroke='#3a3020'/>", w - 1, h - 1);
    const double cx = w / 2, cy = h - 5;
    // Green band round the centre, red ends.
    for (int side = -1; side <= 1; side += 2) {
        // Angles count 1.45 degrees per cent from straight up, which is -90 because y grows
        // downwards. Each red arc starts at 5 cents and ends at 50: on the right from -82.75 to
        // -17.5 degrees, on the left from -97.25 to -162.5. Both are drawn outwards from the
        // centre, so the sweep flag has to be 1 on the right and 0 on the left; with the wrong
        // flag the arc would bulge the other way.
        const double a0 = (-90 + side * 1.45 * 5) * 3.14159265 / 180, a1 = (-90 + side * 1.45 * 50) * 3.14159265 / 180;
        s += f("<path d='M%g %g A 78 78 0 0 %d %g %g' fill='none' stroke='%s' stroke-width='4' stroke-opacity='0.55'/>",
               cx + 78 * std::cos(a0), cy + 78 * std::sin(a0), side > 0 ? 1 : 0, cx + 78 * std::cos(a1),
               cy + 78 * std::sin(a1), "#b04030");
    }
    {
        // The green arc covers -97.25 to -82.75 degrees and so joins the inner ends of the two red
        // arcs. At 78 units from the pivot its top lies at y = 17 in a dial 100 high.
        const double a0 = (-90 - 1.45 * 5) * 3.14159265 / 180, a1 = (-90 + 1.45 * 5) * 3.14159265 / 180;
        s += f("<path d='M%g %g A 78 78 0 0 1 %g %g' fill='none' stroke='#2f8a3a' stroke-width='5'/>",
               cx + 78 * std::cos(a0), cy + 78 * std::sin(a0), cx + 78 * std::cos(a1), cy + 78 * std::sin(a1));
    }
    s += f("<text x='%g' y='%g' font-family='DejaVu Sans' font-size='8' font-weight='bold' fill='#3a3020' "
           "text-anchor='middle'>CENTS</text>",
           cx, cy - 48.0);
    s += f("<circle cx='%g' cy='%g' r='5' fill='#2a241a'/>", cx, cy);
    return s + svgClose();
}

// The strobe bar's window: a dark glass strip with faint guide lines.
std::string strobeSvg(int w, int h) {
    // The guide lines at y = 47 and 63 and the start of the centre line at 44 are fixed for a
    // height of 70. Only the frame and the lower end of the centre line follow h, so another
    // height needs new line positions.
    std::string s = svgOpen(w, h);
    s += f("<rect x='0.5' y='0.5' width='%d' height='%d' rx='4' fill='#0d0909' stroke='#4a2a2a'/>", w - 1, h - 1);
    s += f("<line x1='3' y1='47' x2='%d' y2='47' stroke='#402020' stroke-width='1'/>", w - 3);
    s += f("<line x1='3' y1='63' x2='%d' y2='63' stroke='#402020' stroke-width='1'/>", w - 3);
    s += f("<line x1='%g' y1='44' x2='%g' y2='%d' stroke='#703030' stroke-width='1'/>", w / 2.0, w / 2.0, h - 2);
    return s + svgClose();
}

// One string's strobe strip on the six-string tuner.
std::string stripSvg(int w, int h) {
    // Unlike the strobe window this follows w and h entirely: a frame and one centre line that
    // stops 3 units short of either edge.
    std::string s = svgOpen(w, h);
    s += f("<rect x='0.5' y='0.5' width='%d' height='%d' rx='3' fill='#0d0909' stroke='#4a2a2a'/>", w - 1, h - 1);
    s += f("<line x1='%g' y1='3' x2='%g' y2='%d' stroke='#602828' stroke-width='1'/>", w / 2.0, w / 2.0, h - 3);
    return s + svgClose();
}

void gauges(Out& o) {
    // The chromatic tuner's two displays.
    o.png("tuner_needle.png", tunerDialSvg(200, 100), 200, 100);
    o.png("tuner_strobe.png", strobeSvg(500, 70), 500, 70);
    o.png("tuner_strip.png", stripSvg(260, 26), 260, 26);
    // Horizontal slider handles (Types 0 to 2) and vertical ones.
    const struct {
        // Size of the horizontal handle. The vertical one swaps the two numbers: type 0 is 14 x 20
        // lying along a horizontal slider and 20 x 14 on a vertical one.
        int type, w, h;
    } sliders[] = {{0, 14, 20}, {1, 10, 16}, {2, 10, 14}};
    for (const auto& s : sliders) {
        o.png(f("slider_%d_h_top.png", s.type), sliderHandleSvg(s.w, s.h, true, true), s.w, s.h);
        o.png(f("slider_%d_h_bottom.png", s.type), sliderHandleSvg(s.w, s.h, true, false), s.w, s.h);
        o.png(f("slider_%d_top.png", s.type), sliderHandleSvg(s.h, s.w, false, true), s.h, s.w);
        o.png(f("slider_%d_bottom.png", s.type), sliderHandleSvg(s.h, s.w, false, false), s.h, s.w);
    }
    // Bar meter (Type 1, horizontal: the maximum picture fills from the left) and lamp (Type 2, square).
    o.png("progress_min_1.png", meterSvg(148, 8, false), 148, 8);
    // Must keep the size of the dark picture, so that the segments of both coincide.
    o.png("progress_max_1.png", meterSvg(148, 8, true), 148, 8);
    // The square lamp leaves out the dark colour and gets lampSvg's default.
    o.png("progress_min_2.png", lampSvg(12, false, "#ff4030"), 12, 12);
    o.png("progress_max_2.png", lampSvg(12, true, "#ff4030"), 12, 12);
    // The Drovan heads' channel lamps, shown as pictures by their panels.
    o.png("Drovan_green_on.png", lampSvg(14, true, "#48f068", "#0e2a14"), 14, 14);
    // The off picture takes the same two colours as the on picture; only the lit flag differs.
    o.png("Drovan_green_off.png", lampSvg(14, false, "#48f068", "#0e2a14"), 14, 14);
    o.png("Drovan_red_on.png", lampSvg(14, true, "#ff3a28", "#3a1410"), 14, 14);
    o.png("Drovan_red_off.png", lampSvg(14, false, "#ff3a28", "#3a1410"), 14, 14);
    // Drop-down list: glass overlay (scaled to the control), list icon and arrows.
    o.png("graph_overlay_1.png",
          wrap(64, 20, "<linearGradient id='g' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#fff' "
                       "stop-opacity='0.16'/><stop offset='0.5' stop-color='#fff' stop-opacity='0.02'/>"
                       "<stop offset='1' stop-color='#000' stop-opacity='0.2'/></linearGradient>"
                       "<rect width='64' height='20' fill='url(#g)'/>"),
          64, 20);
    o.png("graph_icon_1.png",
          wrap(12, 12, "<path d='M2 3 H10 M2 6 H10 M2 9 H10' stroke='#ffc860' stroke-width='1.6'/>"), 12, 12);
    // 1b points up and 1c points down.
    o.png("graph_icon_1b.png", wrap(8, 6, "<path d='M0.5 5.5 L4 0.8 L7.5 5.5 Z' fill='#ffc860'/>"), 8, 6);
    o.png("graph_icon_1c.png", wrap(8, 6, "<path d='M0.5 0.5 L4 5.2 L7.5 0.5 Z' fill='#ffc860'/>"), 8, 6);
    // Backlit text displays: 96 and 150 pixels wide, one 11-pixel row.
    for (int type = 1; type <= 2; ++type) {
        // The width depends on the type, while both types share a picture height of 20.
        const int w = type == 1 ? 96 : 150;
        o.png(f("textdisplay_background_%d.png", type), displayBackSvg(w, 20), w, 20);
        o.png(f("textdisplay_highlight_%d.png", type), displayGlassSvg(w, 20), w, 20);
    }
}

// ------------------------------------------------------------ panels

void panels(Out& o, std::string& moduleXrc, std::string& skinXrc) {
    // Layout names already written. insert reports true only for a name not seen before, so panels
    // that share a layout add its XRC once, taken from the first of them in table order; a second
    // copy would define the same name twice.
    std::set<std::string> layouts;
    for (const Panel& p : panelTable()) {
        // A panel is 64 pixels high per unit: two units give 750 x 128.
        o.jpg(faceFile(p), faceSvg(p), 750, 64 * p.units);
        // The header's layout goes into the text that both XRC files contain; all other panels go
        // into the main file only.
        std::string& xrc = std::string(p.id) == "chainHeader" ? skinXrc : moduleXrc;
        if (layouts.insert(p.layout).second) xrc += panelXrc(p);
        // A panel without a module name has its face and layout done by now and gets no logo and
        // no ini file.
        if (!p.moduleName) continue;
        o.jpg(std::string(p.id) + "_logo.jpg", logoSvg(p, 128, 64), 128, 64);
        o.textFile(std::string(p.id) + ".ini", iniText(p));
    }
}

// ------------------------------------------------------------ fixed pictures

std::string emptySlot(bool above) {
    // The caption depends on above: the invitation sits low in the slot, with its baseline at 58
    // of 64, and the plain caption near the middle, at 37.
    std::string s = svgOpen(750, 64) + brushed(750, 64, "#0f1012");
    // Rack rails with holes.
    for (int side = 0; side < 2; ++side) {
        // The right rail starts at 722, so its 28 units end on the edge at 750. The 12-unit hole
        // is set in by 8, which centres it on the rail.
        const int x = side ? 722 : 0;
        s += f("<rect x='%d' y='0' width='28' height='64' fill='#1d1e21'/>", x);
        s += f("<rect x='%d' y='26' width='12' height='12' rx='3' fill='#050505'/>", x + 8);
    }
    if (above)
        s += label(375, 58, 8, "#8a8d94", "DROP A MODULE HERE OR CLICK TO INSERT ONE", "middle", "bold", 1.5);
    else
        s += label(375, 37, 9, "#55585e", "EMPTY SLOT", "middle", "bold", 3);
    return s + svgClose();
}

// Any kind other than error and question gets the warning triangle; fixed asks for it as
// exclamation.
std::string messageIcon(const std::string& kind) {
    if (kind == "error")
        return wrap(48, 48, "<circle cx='24' cy='24' r='21' fill='#c83228' stroke='#5a0e0a' stroke-width='2'/>"
                            "<path d='M15 15 L33 33 M33 15 L15 33' stroke='#fff' stroke-width='5' "
                            "stroke-linecap='round'/>");
    if (kind == "question")
        return wrap(48, 48, "<circle cx='24' cy='24' r='21' fill='#2f6fc0' stroke='#0e2a52' stroke-width='2'/>" +
                                label(24, 33, 26, "#fff", "?"));
    return wrap(48, 48, "<path d='M24 3 L46 43 L2 43 Z' fill='#f0b020' stroke='#6a4a00' stroke-width='2' "
                        "stroke-linejoin='round'/>" + label(24, 39, 26, "#201600", "!"));
}

// Any kind other than folder is drawn as a page; filtered tints the page and adds a small wave.
std::string fileIcon(const std::string& kind) {
    if (kind == "folder")
        return wrap(18, 18, "<path d='M1.5 4.5 H7 L8.5 6 H16.5 V15.5 H1.5 Z' fill='#e8b040' stroke='#7a5410'/>");
    const char* fill = kind == "filtered" ? "#9ad0ff" : "#eeeeee";
    return wrap(18, 18, f("<path d='M4.5 1.5 H11 L14.5 5 V16.5 H4.5 Z' fill='%s' stroke='#555'/>"
                          "<path d='M11 1.5 V5 H14.5' fill='none' stroke='#555'/>",
                          fill) +
                            (kind == "filtered" ? "<path d='M6.5 11 q1.5 -4 3 0 t3 0' fill='none' stroke='#1a4f80' "
                                                  "stroke-width='1.2'/>"
                                                : ""));
}

// The logo keeps to the top 40 %: the splash window writes its lines below it.
std::string splash() {
    // All lettering has its baseline at y = 86 or higher, and the wave's curve stays between 90
    // and 118, so both keep within the 120 units that 40 % of 300 allows.
    std::string s = svgOpen(480, 300) + brushed(480, 300, "#121316");
    // Centred at y = 60, behind the title. The radius is relative to the box, 0.45 of 300 or 135
    // units downwards, so the glow has faded out at y = 195.
    s += "<radialGradient id='halo' cx='0.5' cy='0.2' r='0.45'><stop offset='0' stop-color='#ff9a30' "
         "stop-opacity='0.3'/><stop offset='1' stop-color='#ff9a30' stop-opacity='0'/></radialGradient>"
         "<rect width='480' height='300' fill='url(#halo)'/>";
    s += "<path d='M40 104 C 90 90, 130 90, 160 104 S 230 118, 260 104 S 330 90, 360 104 S 420 114, 440 104' "
         "fill='none' stroke='#ffb030' stroke-width='2' stroke-opacity='0.45' filter='url(#glow)'/>";
    s += label(240, 62, 44, "#f4f0e6", "VORLANCE", "middle", "bold", 8);
    s += label(240, 86, 11, "#ffb030", "GUITAR AMPLIFIER AND EFFECTS MODELLING", "middle", "bold", 2.5);
    s += label(24, 24, 9, "#9a9ca2", "OSTREL ELECTRONICS", "start", "bold", 2);
    return s + "<rect x='0.5' y='0.5' width='479' height='299' fill='none' stroke='#444'/>" + svgClose();
}

std::string circuitBoard() {
    std::string s = svgOpen(750, 402) + "<rect width='750' height='402' fill='#13402a'/>";
    // The same method as in brushed, with equal noise in both directions for a grain without
    // streaks: a fixed green whose opacity is 0.12 of the noise.
    s += "<filter id='pcb' x='0' y='0' width='100%' height='100%'><feTurbulence type='fractalNoise' "
         "baseFrequency='0.6' numOctaves='2' seed='3'/><feColorMatrix type='matrix' values='0 0 0 0 0.3  0 0 0 0 "
         "0.7  0 0 0 0 0.4  0.12 0 0 0 0'/></filter><rect width='750' height='402' filter='url(#pcb)'/>";
    // Copper traces on a 24-pixel grid, drawn from a fixed pattern.
    unsigned r = 12345;
    // A linear congruential generator with a fixed start, so each run draws the same board. It
    // relies on unsigned arithmetic wrapping around, and drops the low 16 bits because they repeat
    // after short periods.
    auto next = [&r]() { return (r = r * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 60; ++i) {
        // Start points lie on the grid from x = 12 to 708 and y = 60 to 324. The order of the next
        // calls is part of the pattern; one call more or fewer changes all traces after it.
        const int x = 12 + int(next() % 30) * 24, y = 60 + int(next() % 12) * 24;
        // dx runs from -72 to 72 and dy from -48 to 48. The cap keeps the end at y = 348 or above,
        // clear of the holes at 384: from y = 324 a dy of 48 becomes 24.
        const int dx = int(next() % 7) * 24 - 72, dy = std::min(int(next() % 5) * 24 - 48, 348 - y);
        s += f("<path d='M%d %d L%d %d L%d %d' fill='none' stroke='#c8a040' stroke-opacity='0.32' "
               "stroke-width='3' stroke-linejoin='round'/><circle cx='%d' cy='%d' r='4' fill='#d8b458' "
               "fill-opacity='0.7'/><circle cx='%d' cy='%d' r='4' fill='#d8b458' fill-opacity='0.7'/>",
               x, y, x + dx, y, x + dx, y + dy, x, y, x + dx, y + dy);
    }
    // Ten holes from x = 20 to 344 along the lower edge; the print is anchored by its end at 736,
    // on the right.
    for (int i = 0; i < 10; ++i)
        s += f("<circle cx='%d' cy='%d' r='5' fill='#0a0a0a' stroke='#d8b458' stroke-width='2'/>", 20 + 36 * i, 384);
    s += label(736, 390, 10, "#e8f0e0", "OSTREL ELECTRONICS  VLX-1", "end", "bold", 2);
    return s + svgClose();
}

// A small component picture for the circuit board: a plate with a drawing and a short print.
std::string part(const std::string& body, const std::string& print) {
    // body is drawn for a 100-unit box. Scaled by 0.36 and moved it spans 14 to 50 across, centred
    // on the plate's 32, and 3 to 39 down, just above the print's baseline at 42.
    std::string s = svgOpen(64, 48);
    s += "<rect x='2' y='2' width='60' height='44' rx='5' fill='#1a1b1e' stroke='#c8a040' stroke-width='1.5'/>";
    s += "<rect x='3' y='3' width='58' height='16' rx='4' fill='#fff' fill-opacity='0.06'/>";
    s += "<g transform='translate(14 3) scale(0.36)'>" + body + "</g>";
    s += label(32, 42, 7.5, "#f0e6c0", print, "middle", "bold", 0.5);
    return s + svgClose();
}

// Returns shapes without a document frame, in a 100 x 100 box, so that callers can scale and place
// them. A kind not matched here goes to iconBody, as cabinet, speaker and mic do.
std::string partDraw(const std::string& kind) {
    // Shared stroke attributes for the line drawings. The last quote is closed, so a further
    // attribute such as a dash pattern can follow. The 7-unit line looks heavy here but is about
    // 2.5 units wide on a plate after the scaling in part.
    const std::string st = "fill='none' stroke='#ffc860' stroke-width='7' stroke-linecap='round' stroke-linejoin='round'";
    if (kind == "input" || kind == "output")
        return "<circle cx='50' cy='50' r='30' " + st + "/><circle cx='50' cy='50' r='10' fill='#ffc860'/>";
    if (kind == "graph")
        return "<path d='M10 80 L10 14 M10 80 L90 80' " + st + "/><path d='M12 40 C 40 40, 50 30, 60 30 S 80 70, 90 74' " + st + "/>";
    if (kind == "bars")
        return "<path d='M20 80 V30 M38 80 V50 M56 80 V62 M74 80 V70' " + st + "/>";
    if (kind == "scope")
        return "<rect x='8' y='14' width='84' height='66' rx='6' " + st + "/><path d='M14 48 Q 30 10 46 48 T 86 48' " + st + "/>";
    if (kind == "transient") return "<path d='M8 70 L30 70 L36 18 L44 70 L92 70' " + st + "/>";
    if (kind == "ir") return "<path d='M8 70 L26 70 L26 16 L30 70 Q 50 50 92 70' " + st + "/>";
    if (kind == "filter") return "<path d='M8 60 C 30 60, 40 20, 50 20 S 70 60, 92 60' " + st + "/>";
    // Both tubes share the envelope and electrodes; the pentode gets one more dashed line at y =
    // 40.
    if (kind == "triode" || kind == "pentode")
        return "<circle cx='50' cy='50' r='36' " + st + "/><path d='M30 30 H70 M30 50 H70' " + st +
               " stroke-dasharray='6 5'/><path d='M34 70 H66' " + st + "/>" +
               (kind == "pentode" ? "<path d='M30 40 H70' " + st + " stroke-dasharray='3 6'/>" : "");
    if (kind == "pots")
        return "<circle cx='20' cy='50' r='14' " + st + "/><circle cx='50' cy='50' r='14' " + st +
               "/><circle cx='80' cy='50' r='14' " + st + "/>";
    if (kind == "rectifier") return "<path d='M20 50 L80 50 M44 30 L44 70 L70 50 Z M72 28 L72 72' " + st + "/>";
    if (kind == "transformer")
        return "<path d='M30 14 V86 M70 14 V86' " + st + "/><path d='M46 14 V86 M54 14 V86' stroke='#ffc860' stroke-width='4'/>";
    if (kind == "nfb") return "<path d='M20 60 L80 60 M80 60 L80 24 L20 24 L20 48 M12 40 L20 50 L28 40' " + st + "/>";
    if (kind == "db") return "<path d='M20 80 L20 20 M50 80 L50 20 M80 80 L80 20' " + st + "/><rect x='12' y='46' width='16' height='10' fill='#ffc860'/><rect x='42' y='30' width='16' height='10' fill='#ffc860'/><rect x='72' y='60' width='16' height='10' fill='#ffc860'/>";
    if (kind == "io") return "<path d='M10 50 H40 M60 50 H90 M40 30 V70 M60 30 V70' " + st + "/>";
    if (kind == "arrow") return "<path d='M8 50 H84 M64 30 L86 50 L64 70' " + st + "/>";
    if (kind == "diode")
        return "<path d='M8 50 H92 M36 26 L36 74 L66 50 Z M66 26 V74' " + st + "/>";
    if (kind == "diodepair")  // two diodes back to back from the signal line to ground
        return "<path d='M4 18 H96 M34 18 V30 M66 18 V30 M34 70 V84 M66 70 V84 M22 84 H78 M40 90 H60' " + st +
               "/><path d='M22 30 H46 L34 54 Z M22 58 H46 M54 54 H78 L66 30 Z M54 28 H78' " + st + "/>";
    // Both adders share the circle, the plus sign and the output line; only the incoming lines
    // differ, two or three.
    if (kind == "add2" || kind == "add3")
        return "<circle cx='58' cy='50' r='22' " + st + "/><path d='M58 38 V62 M46 50 H70 M80 50 H96' " + st +
               "/><path d='" + std::string(kind == "add3" ? "M4 22 L40 36 M4 50 H36 M4 78 L40 64" : "M4 28 L40 40 M4 72 L40 60") +
               "' " + st + "/>";
    if (kind == "gain") return "<path d='M26 18 L80 50 L26 82 Z M4 50 H26 M80 50 H96' " + st + "/>";
    if (kind == "taps")
        return "<path d='M10 50 H90 M30 50 V24 M50 50 V24 M70 50 V24' " + st + "/><circle cx='30' cy='20' r='5' fill='#ffc860'/>"
               "<circle cx='50' cy='20' r='5' fill='#ffc860'/><circle cx='70' cy='20' r='5' fill='#ffc860'/>";
    if (kind == "none") return "<rect x='20' y='20' width='60' height='60' rx='6' " + st + " stroke-dasharray='10 8'/>";
    return iconBody(kind, "#ffc860");
}

// Kinds other than pf and pp draw the single-ended stage, which is how se gets its picture.
std::string schematic(const std::string& kind) {
    std::string s = svgOpen(240, 160) + "<rect width='240' height='160' fill='#f4f0e4'/>";
    const std::string st = "fill='none' stroke='#1a1a1a' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'";
    // Draws a circle of radius 18 with three strokes around (x, y). Wires must therefore end at y
    // - 18 and y + 18: a tube at y = 70 meets them at 52 and 88, one at 60 at 42 and 78.
    auto tube = [&](double x, double y) {
        return f("<circle cx='%g' cy='%g' r='18' %s/><path d='M%g %g H%g M%g %g H%g M%g %g H%g' %s/>", x, y, st.c_str(),
                 x - 10, y - 8, x + 10, x - 12, y, x + 12, x - 10, y + 9, x + 10, st.c_str());
    };
    // A vertical wire from y0 to y1 with a zigzag in the middle. The relative steps add up to 24
    // down and 0 across, so the wire goes on in line: 14 to 52 gives a middle of 33 and a zigzag
    // from 21 to 45. The span has to be at least 24.
    auto resistor = [&](double x, double y0, double y1) {
        const double m = (y0 + y1) / 2;
        return f("<path d='M%g %g V%g l6 3 l-12 6 l12 6 l-12 6 l6 3 V%g' %s/>", x, y0, m - 12, y1, st.c_str());
    };
    if (kind == "pf") {
        s += tube(100, 70) + resistor(100, 14, 52) + resistor(100, 88, 128);
        s += f("<path d='M40 70 H82 M100 128 H60 M100 14 H180 M118 70 H180' %s/>", st.c_str());
        s += label(120, 154, 10, "#1a1a1a", "PLATE FOLLOWER");
    } else if (kind == "pp") {
        s += tube(80, 60) + tube(160, 60);
        s += f("<path d='M80 42 V24 H160 V42 M120 24 V12 M80 78 V110 H160 V78 M62 60 H30 M178 60 H210' %s/>", st.c_str());
        s += f("<path d='M110 110 q10 10 20 0' %s/>", st.c_str());
        s += label(120, 150, 10, "#1a1a1a", "PUSH-PULL");
    } else {
        s += tube(110, 70) + resistor(110, 88, 140);
        s += f("<path d='M110 52 V24 H170 M40 70 H92 M170 14 V34 M176 14 V34' %s/>", st.c_str());
        s += label(120, 154, 10, "#1a1a1a", "SINGLE-ENDED");
    }
    return s + svgClose();
}

void fixed(Out& o) {
    o.jpg("empty_above.jpg", emptySlot(true), 750, 64);
    o.jpg("empty_below.jpg", emptySlot(false), 750, 64);
    o.png("deletemodule.png",
          wrap(14, 14, "<circle cx='7' cy='7' r='6.3' fill='#b82a20' stroke='#400' stroke-width='0.8'/>"
                       "<path d='M4.3 4.3 L9.7 9.7 M9.7 4.3 L4.3 9.7' stroke='#fff' stroke-width='1.8' "
                       "stroke-linecap='round'/>"),
          14, 14);
    o.png("move_here.png",
          wrap(750, 12, "<rect x='0' y='3' width='750' height='6' rx='3' fill='#ffb030' fill-opacity='0.9'/>"
                        "<path d='M6 0 L18 6 L6 12 Z M744 0 L732 6 L744 12 Z' fill='#ffd890'/>"),
          750, 12);
    // The message box's button strip, drawn at twice its size under the buttons
    // only: 42 pixels high on screen, so it never reaches the (black) text above.
    o.jpg("mb_background.jpg", wrap(420, 84, brushed(420, 84, "#1c1d21")), 420, 84);
    // Each name serves both as the file name and as the kind of drawing.
    for (const char* k : {"exclamation", "question", "error"})
        o.png(std::string("mb_") + k + ".png", messageIcon(k), 48, 48);
    o.jpg("splash.jpg", splash(), 480, 300);
    // writeLiveIcon renders and saves by itself, so its outcome is recorded here directly instead
    // of through one of Out's savers.
    o.note("live.ico", writeLiveIcon(o.path("live.ico")));
    o.jpg("no_logo.jpg",
          wrap(128, 64, brushed(128, 64, "#202124") + label(64, 30, 12, "#8a8d94", "NO LOGO", "middle", "bold", 2) +
                            label(64, 52, 6.5, "#6a6d74", "OSTREL ELECTRONICS", "middle", "bold", 1)),
          128, 64);
    o.png("generic_folder.png", fileIcon("folder"), 18, 18);
    o.png("generic_file.png", fileIcon("file"), 18, 18);
    o.png("filtered_file.png", fileIcon("filtered"), 18, 18);
    o.jpg("circuitboard.jpg", circuitBoard(), 750, 402);
    const struct {
        // File name, kind for partDraw and the caption printed on the plate.
        const char* name;
        const char* draw;
        const char* print;
    } parts[] = {{"tweak_input.png", "input", "INPUT"},
                 {"tweak_output.png", "output", "OUTPUT"},
                 {"tweak_none.png", "none", "EMPTY"},
                 {"tweak_frequency_response.png", "graph", "RESPONSE"},
                 {"tweak_thd_analysis.png", "bars", "THD"},
                 {"tweak_oscilloscope.png", "scope", "SCOPE"},
                 {"tweak_transient.png", "transient", "TRANSIENT"},
                 {"tweak_ir.png", "ir", "IMPULSE"},
                 {"tweak_genfilter.png", "filter", "FILTER"},
                 {"tweak_pentode.png", "pentode", "PENTODE"},
                 {"tweak_tube_v2.png", "triode", "TRIODE"},
                 {"tweak_tonestack.png", "pots", "TONE"},
                 {"tweak_cabinet_box.png", "cabinet", "CABINET"},
                 {"tweak_rectifier.png", "rectifier", "SUPPLY"},
                 {"tweak_transformer.png", "transformer", "OT"},
                 {"tweak_nfb.png", "nfb", "NFB"},
                 {"tweak_db.png", "db", "LEVEL"},
                 {"tweak_signalio.png", "io", "I/O"},
                 {"tweak_speakers_1.png", "speaker", "1 x SPK"},
                 {"tweak_speakers_2.png", "speakers2", "2 x SPK"},
                 {"tweak_speakers_4.png", "speakers4", "4 x SPK"},
                 {"tweak_mike_none.png", "nomic", "NO MIC"}};
    for (const auto& p : parts) o.png(p.name, part(partDraw(p.draw), p.print), 64, 48);
    // Signal-path drawings between the components: no plate, straight on the board.
    const struct {
        // File name and kind for partDraw; without a plate there is no caption.
        const char* name;
        const char* draw;
    } paths[] = {{"tweak_arrow_right.png", "arrow"}, {"tweak_diode.png", "diode"}, {"tweak_add_2.png", "add2"},
                 {"tweak_add_3b.png", "add3"},       {"tweak_gain.png", "gain"},   {"tweak_taps.png", "taps"},
                 {"tweak_jcm900diodes.png", "diodepair"}};
    // At a scale of 0.48 the 100-unit box fills the full height of 48, and the move by 8 centres
    // it in the width of 64.
    for (const auto& p : paths)
        o.png(p.name, svgOpen(64, 48) + "<g transform='translate(8 0) scale(0.48)'>" + partDraw(p.draw) + "</g>" + svgClose(),
              64, 48);
    // A spacer that takes a place in a column and shows nothing.
    o.png("tweak_nothing.png", svgOpen(64, 48) + svgClose(), 64, 48);
    // File names count from 0 and captions from 1: tweak_mike_0.png shows MIC 1 and
    // tweak_mike_19.png shows MIC 20.
    for (int m = 0; m < 20; ++m) o.png(f("tweak_mike_%d.png", m), part(partDraw("mic"), f("MIC %d", m + 1)), 64, 48);
    for (const char* k : {"pf", "pp", "se"})
        o.jpg(std::string("tube_config_") + k + ".jpg", schematic(k), 240, 160);
}

// body must consist of complete object elements, since it is placed inside the root element as it
// is.
std::string xrcFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Generated by tools/skingen; edit the panel table "
           "there, not this file. -->\n<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.3.0.1\">\n" +
           body + "</resource>\n";
}

// Builds the menu from a table in display order; the rows turn into XRC text one after another.
std::string faceMenu() {
    const struct {
        const char* id;
        const char* label;
        int kind;  // 0 plain, 1 check, 2 separator
    } items[] = {{"IDS_TWEAK", "Tweak module...", 0},
                 {"", "", 2},
                 {"IDS_REPLACE_MODULE", "Replace module...", 0},
                 {"IDS_INSERT_MODULE_BEFORE", "Insert module before...", 0},
                 {"IDS_INSERT_MODULE_AFTER", "Insert module after...", 0},
                 {"IDS_INSERT_MODULE_LAST", "Add module at the end...", 0},
                 {"", "", 2},
                 {"IDS_LOAD_PRESET", "Load module preset...", 0},
                 {"IDS_SAVE_PRESET", "Save module preset...", 0},
                 {"IDS_RESET", "Reset module", 0},
                 {"", "", 2},
                 {"IDS_FORCE_MONO", "Process in mono", 1},
                 {"IDS_FORCE_STEREO", "Process in stereo", 1},
                 {"", "", 2},
                 {"IDS_DELETE_MODULE", "Delete module", 0},
                 {"IDS_DELETE_ALL_MODULES", "Delete all modules", 0}};
    std::string s = "  <object class=\"wxMenu\" name=\"IDS_POPUP_ON_MODULE_FACE\">\n";
    for (const auto& it : items) {
        // Separator rows have an empty id and label, so they must be finished before the code that
        // writes those two.
        if (it.kind == 2) {
            s += "    <object class=\"separator\"/>\n";
            continue;
        }
        // The label goes into the XML unescaped, so a new one containing & or < has to be written
        // as an entity.
        s += f("    <object class=\"wxMenuItem\" name=\"%s\">\n      <label>%s</label>\n", it.id, it.label);
        if (it.kind == 1) s += "      <checkable>1</checkable>\n";
        s += "    </object>\n";
    }
    return s + "  </object>\n";
}

}  // namespace

// Runs all groups into one folder and returns a process-style result: 0 when every file succeeded,
// 1 otherwise. The XRC files can be written only after panels has filled both strings, and the
// manifest only after everything it lists.
int generateSkin(const wxString& folder) {
    Out o;
    o.dir = folder;
    // Creates missing parent folders as well. The result is not looked at here; without a folder
    // the files cannot be opened and are counted as failures.
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    knobs(o);
    strips(o);
    buttons(o);
    gauges(o);
    // moduleXrc is used in the main file alone, skinXrc in both.
    std::string moduleXrc, skinXrc;
    panels(o, moduleXrc, skinXrc);
    fixed(o);
    // Adds the empty panel in front of the header layout gathered by panels and the menu behind
    // it, so this has to follow the call of panels.
    skinXrc = "  <object class=\"wxPanel\" name=\"IDS_EMPTYPANEL\">\n    <size>750,64</size>\n  </object>\n" +
              skinXrc + faceMenu();
    // The main file is complete on its own; skin.xrc is the fallback that keeps
    // at least the header, the empty slot and the face menu.
    o.textFile("Vorlance.xrc", xrcFile(moduleXrc + skinXrc));
    o.textFile("skin.xrc", xrcFile(skinXrc));
    std::string manifest = std::string("# Every file of this folder is generated by ") + kGenerator +
                           ":\n#   skingen skin <folder>\n# PNG files carry this in a tEXt chunk, JPEG files in "
                           "a comment; the .qeg, .ini and .xrc files are listed here.\n";
    // Runs before the manifest's own name is recorded, so the list holds both XRC files but not
    // MANIFEST.txt; the total printed below does include it.
    for (const std::string& n : o.names) manifest += n + "\n";
    o.textFile("MANIFEST.txt", manifest);
    cleanUp();
    std::printf("%zu files written to %s, %d failed\n", o.names.size(),
                static_cast<const char*>(folder.utf8_str()), o.failures);
    return o.failures == 0 ? 0 : 1;
}

}  // namespace skin

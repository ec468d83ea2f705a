/*
 * Draws the parts of the skin as SVG text: knobs, levers, buttons, meters, lamps, slider handles
 * and displays. A full document is svgOpen, then shapes, then svgClose; svgOpen also embeds the
 * gradients and filters of svgDefs, which the shapes refer to by id. The functions whose names end
 * in Body return bare shapes in a box of 100 by 100 units, so their result has to be placed inside
 * such a document. SVG paints in document order, so the order in which strings are joined decides
 * what covers what. No state is kept between calls.
 */
#include "skinArt.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace skin {

// Formats one piece of SVG in the manner of printf. The buffer holds 4095 characters and the
// terminator, and longer output is cut off there, so build large drawings from several calls. The
// arguments are variadic: pass c_str() and not a std::string, and match each conversion to its
// type.
std::string f(const char* format, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

namespace {

const double kPi = 3.14159265358979323846;

// Screen angle of the knob travel: 225 degrees at p = 0 to -45 degrees at p = 1.
double travelAngle(double p) { return (225.0 - 270.0 * p) * kPi / 180.0; }

// Knurled skirt, cap and pointer of a knob whose pointer sits at screen angle a.
std::string knobParts(double a, int style, bool ticks) {
    // Angles are mathematical, growing anticlockwise, while SVG's y axis points down. That is why
    // each point below adds the cosine to 50 but subtracts the sine.
    std::string s;
    if (ticks) {
        // Eleven marks divide the travel of 270 degrees into steps of 27. Those at 0, 5 and 10 are
        // longer and thicker, marking both ends and the middle.
        for (int i = 0; i <= 10; ++i) {
            const double t = travelAngle(i / 10.0), r0 = (i % 5 == 0) ? 41.0 : 43.0, r1 = 49.0;
            s += f("<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f' stroke='#d8d2c0' stroke-width='%.1f' "
                   "stroke-linecap='round'/>",
                   50 + r0 * std::cos(t), 50 - r0 * std::sin(t), 50 + r1 * std::cos(t), 50 - r1 * std::sin(t),
                   i % 5 == 0 ? 3.2 : 2.2);
        }
    }
    // With ticks the skirt stops at 37, four units short of the longest marks, which begin at 41.
    // Without them it may reach 38, the radius that knobOverlay and knobShadow also use; change
    // these together or the layers no longer match.
    const double R = ticks ? 37.0 : 38.0;
    // Skirt with knurling.
    s += f("<circle cx='50' cy='50' r='%.1f' fill='url(#skirt)'/>", R);
    // The 48 grooves lie 7.5 degrees apart and are counted from the pointer angle, so the knurling
    // turns with the knob instead of standing still while the pointer moves.
    for (int i = 0; i < 48; ++i) {
        const double t = a + i * 2 * kPi / 48;
        s += f("<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f' stroke='#000' stroke-opacity='0.55' "
               "stroke-width='1.6'/>",
               50 + (R - 5) * std::cos(t), 50 - (R - 5) * std::sin(t), 50 + R * std::cos(t),
               50 - R * std::sin(t));
    }
    // Style 2 is ivory and style 3 dark; any other number falls back to metal, so an unknown style
    // still gives a complete knob.
    const char* cap = style == 2 ? "url(#capIvory)" : (style == 3 ? "url(#capDark)" : "url(#capMetal)");
    // The cap keeps its proportion to the skirt: 37 * 0.72 = 26.64 with ticks, 38 * 0.72 = 27.36
    // without.
    const double rc = R * 0.72;
    s += f("<circle cx='50' cy='50' r='%.1f' fill='%s' stroke='#000' stroke-opacity='0.6' "
           "stroke-width='1.2'/>",
           rc, cap);
    if (style != 2) {
        // Machined rings on a metal cap.
        for (int i = 1; i < 5; ++i)
            s += f("<circle cx='50' cy='50' r='%.1f' fill='none' stroke='#fff' stroke-opacity='0.07' "
                   "stroke-width='0.8'/>",
                   rc * i / 5.0);
    }
    // Pointer: a bright line across the skirt and a dark groove on the cap.
    const double c = std::cos(a), sn = std::sin(a);
    // Begins two units inside the cap's edge, so no gap shows between cap and skirt, and ends 1.5
    // short of the skirt's rim.
    s += f("<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f' stroke='#f4f1e6' stroke-width='4.2' "
           "stroke-linecap='round'/>",
           50 + (rc - 2) * c, 50 - (rc - 2) * sn, 50 + (R - 1.5) * c, 50 - (R - 1.5) * sn);
    // Drawn after the bright line and on the cap only, from 4 units off the centre to 3 inside the
    // edge. The ivory cap gets a brown groove instead of the near-black one.
    s += f("<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f' stroke='%s' stroke-width='3' "
           "stroke-linecap='round'/>",
           50 + 4 * c, 50 - 4 * sn, 50 + (rc - 3) * c, 50 - (rc - 3) * sn,
           style == 2 ? "#3a2414" : "#101010");
    return s;
}

}  // namespace

// Width and height equal the view box, so one drawing unit is one pixel at natural size. The
// definitions come with each document because a url(#id) reference is looked up inside the
// document that uses it.
std::string svgOpen(double vw, double vh) {
    return f("<svg xmlns='http://www.w3.org/2000/svg' width='%g' height='%g' viewBox='0 0 %g %g'>", vw, vh,
             vw, vh) +
           svgDefs();
}

std::string svgClose() { return "</svg>"; }

// Escapes text for use between tags or in an attribute. The apostrophe is included because the
// attributes in this file are quoted with it. Each input character is handled once, so
// replacements are not escaped again, but text that is already escaped would be; pass it raw.
std::string esc(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// Returned as a plain string and not through f, because the filter regions contain percent signs
// that printf would read as conversions. Those regions reach beyond the shape on each side to
// leave room for the blur, which would otherwise be cut at the shape's box. Renaming an id here
// means renaming it in the shapes that use it, or they lose their fill or filter.
std::string svgDefs() {
    return "<defs>"
           "<radialGradient id='skirt' cx='0.4' cy='0.35' r='0.75'>"
           "<stop offset='0' stop-color='#3c3c40'/><stop offset='0.7' stop-color='#17171a'/>"
           "<stop offset='1' stop-color='#060607'/></radialGradient>"
           "<linearGradient id='capMetal' x1='0' y1='0' x2='1' y2='1'>"
           "<stop offset='0' stop-color='#e8e8ea'/><stop offset='0.45' stop-color='#9a9ca2'/>"
           "<stop offset='0.55' stop-color='#b8babf'/><stop offset='1' stop-color='#55575c'/></linearGradient>"
           "<linearGradient id='capIvory' x1='0' y1='0' x2='1' y2='1'>"
           "<stop offset='0' stop-color='#fbf3dc'/><stop offset='0.6' stop-color='#d9c9a0'/>"
           "<stop offset='1' stop-color='#8f7f58'/></linearGradient>"
           "<linearGradient id='capDark' x1='0' y1='0' x2='1' y2='1'>"
           "<stop offset='0' stop-color='#5a5c62'/><stop offset='0.5' stop-color='#2a2b2f'/>"
           "<stop offset='1' stop-color='#111214'/></linearGradient>"
           "<linearGradient id='btnOff' x1='0' y1='0' x2='0' y2='1'>"
           "<stop offset='0' stop-color='#5b5e66'/><stop offset='1' stop-color='#24262b'/></linearGradient>"
           "<linearGradient id='btnOn' x1='0' y1='0' x2='0' y2='1'>"
           "<stop offset='0' stop-color='#2a2c31'/><stop offset='1' stop-color='#474a52'/></linearGradient>"
           "<linearGradient id='chrome' x1='0' y1='0' x2='1' y2='0'>"
           "<stop offset='0' stop-color='#707278'/><stop offset='0.35' stop-color='#f2f2f4'/>"
           "<stop offset='0.6' stop-color='#a0a2a8'/><stop offset='1' stop-color='#505258'/></linearGradient>"
           "<radialGradient id='gloss' cx='0.35' cy='0.3' r='0.6'>"
           "<stop offset='0' stop-color='#fff' stop-opacity='0.55'/>"
           "<stop offset='1' stop-color='#fff' stop-opacity='0'/></radialGradient>"
           "<filter id='blur2' x='-30%' y='-30%' width='160%' height='160%'>"
           "<feGaussianBlur stdDeviation='2'/></filter>"
           "<filter id='blur4' x='-30%' y='-30%' width='160%' height='160%'>"
           "<feGaussianBlur stdDeviation='4'/></filter>"
           "<filter id='glow' x='-50%' y='-50%' width='200%' height='200%'>"
           "<feGaussianBlur stdDeviation='3' result='b'/><feMerge><feMergeNode in='b'/>"
           "<feMergeNode in='SourceGraphic'/></feMerge></filter>"
           "</defs>";
}

// The pointer stands at the start of the travel, 225 degrees, so turning the picture clockwise by
// 270 * p degrees gives position p; at p = 0.5 that is 135 degrees and the pointer is upright.
// Ticks are left out because they would turn too; knobBack draws them.
std::string knobRotate(int style) { return svgOpen(100, 100) + knobParts(travelAngle(0), style, false) + svgClose(); }

// The fixed scale behind a turning knob. It looks the same for each style, so the argument has no
// effect.
std::string knobBack(int style) {
    (void)style;
    std::string s = svgOpen(100, 100);
    for (int i = 0; i <= 10; ++i) {
        // The same marks as in knobParts, but half a unit further in and slightly thicker. They
        // begin at 40.5, just outside the dark well of radius 39.5 drawn below.
        const double t = travelAngle(i / 10.0), r0 = (i % 5 == 0) ? 40.5 : 42.5, r1 = 48.5;
        s += f("<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f' stroke='#e6e0cc' stroke-width='%.1f' "
               "stroke-linecap='round'/>",
               50 + r0 * std::cos(t), 50 - r0 * std::sin(t), 50 + r1 * std::cos(t), 50 - r1 * std::sin(t),
               i % 5 == 0 ? 3.4 : 2.4);
    }
    // A dark well under the skirt.
    s += "<circle cx='50' cy='50' r='39.5' fill='#000' fill-opacity='0.55'/>";
    return s + svgClose();
}

// Holds the light that must not turn with the knob: the gloss at the upper left and a soft shade
// along the lower edge. Baked into the turning picture, the highlight would travel round with the
// pointer.
std::string knobOverlay() {
    return svgOpen(100, 100) +
           "<circle cx='50' cy='50' r='38' fill='url(#gloss)'/>"
           "<path d='M 17 62 A 36 36 0 0 0 83 62' fill='none' stroke='#000' stroke-opacity='0.35' "
           "stroke-width='5' filter='url(#blur2)'/>" +
           svgClose();
}

// Shifted 3 right and 5 down, which agrees with a light from the upper left as in the gloss
// gradient.
std::string knobShadow() {
    return svgOpen(100, 100) + "<circle cx='53' cy='55' r='38' fill='#000' fill-opacity='0.7' filter='url(#blur4)'/>" +
           svgClose();
}

// A complete knob at one position, for use where each position has its own picture. Shadow, knob
// and gloss are stacked in that order, and the gloss has the radius 37 that knobParts uses with
// ticks. The position is not clamped: p outside 0 to 1 turns the pointer past the end marks.
std::string knobFrameBody(double p, int style) {
    return "<circle cx='52' cy='54' r='37' fill='#000' fill-opacity='0.5' filter='url(#blur2)'/>" +
           knobParts(travelAngle(p), style, true) + "<circle cx='50' cy='50' r='37' fill='url(#gloss)'/>";
}

std::string leverFrameBody(double p) {
    // The lever tilts from pointing down (p = 0) to pointing up (p = 1), seen from the front.
    const double phi = (-70.0 + 140.0 * p) * kPi / 180.0;
    // The projected length carries the sign of the tilt, and y grows downwards. At p = 0 the sine
    // of -70 degrees gives -37.6 and the tip lies at 87.6; at p = 0.5 it is at the centre, 50; at
    // p = 1 it reaches 12.4.
    const double len = 40.0 * std::sin(phi), tipY = 50 - len;
    std::string s = "<circle cx='50' cy='50' r='22' fill='url(#chrome)' stroke='#222' stroke-width='2'/>"
                    "<circle cx='50' cy='50' r='13' fill='#1a1a1c'/>";
    // The tip widens from 8 in the middle position to about 10.8 at either end, while its height
    // factor falls from 1 to about 0.7. So it is round when it points at the viewer and flattened
    // when tilted.
    const double w = 9.0, tipR = 8.0 + 3.0 * std::fabs(std::sin(phi));
    // The shaft tapers from 18 units at the pivot to 10.8 at the tip. In the middle position it
    // has no height, and the tip drawn next is what remains visible.
    s += f("<path d='M %.2f 50 L %.2f %.2f L %.2f %.2f L %.2f 50 Z' fill='url(#chrome)' stroke='#333' "
           "stroke-width='1'/>",
           50 - w, 50 - w * 0.6, tipY, 50 + w * 0.6, tipY, 50 + w);
    s += f("<ellipse cx='50' cy='%.2f' rx='%.2f' ry='%.2f' fill='url(#chrome)' stroke='#333' stroke-width='1'/>",
           tipY, tipR, tipR * (0.55 + 0.45 * std::fabs(std::cos(phi))));
    return s;
}

// Draws the icon with the given name in a box of 100 by 100 units; the caller scales it. The
// colour is pasted into attributes as it stands, so it must be a plain SVG colour without an
// apostrophe.
std::string iconBody(const std::string& icon, const std::string& c) {
    const std::string st = "fill='none' stroke='" + c + "' stroke-width='8' stroke-linecap='round' "
                           "stroke-linejoin='round'";
    if (icon == "power")
        return "<path d='M 32 30 A 26 26 0 1 0 68 30' " + st + "/><line x1='50' y1='18' x2='50' y2='50' " + st + "/>";
    if (icon == "tweak")
        return "<circle cx='50' cy='50' r='16' " + st + "/>" +
               f("<path d='M50 14 L50 26 M50 74 L50 86 M14 50 L26 50 M74 50 L86 50 M25 25 L33 33 M67 67 L75 75 "
                 "M25 75 L33 67 M67 33 L75 25' %s/>",
                 st.c_str());
    if (icon == "stereo")
        return "<circle cx='36' cy='50' r='20' " + st + "/><circle cx='64' cy='50' r='20' " + st + "/>";
    if (icon == "normalize")
        return "<path d='M 18 70 L 18 40 M 34 70 L 34 26 M 50 70 L 50 46 M 66 70 L 66 30 M 82 70 L 82 50' " + st +
               "/><line x1='12' y1='22' x2='88' y2='22' stroke='" + c + "' stroke-width='5' stroke-dasharray='8 6'/>";
    // Load and save share the open tray and differ only in the arrow, which points down into it
    // here and up out of it for save.
    if (icon == "load")
        return "<path d='M 20 44 L 20 80 L 80 80 L 80 44' " + st + "/><path d='M 50 16 L 50 60 M 34 44 L 50 60 L 66 44' " +
               st + "/>";
    if (icon == "save")
        return "<path d='M 20 44 L 20 80 L 80 80 L 80 44' " + st + "/><path d='M 50 60 L 50 16 M 34 32 L 50 16 L 66 32' " +
               st + "/>";
    if (icon == "plus") return "<path d='M 50 20 L 50 80 M 20 50 L 80 50' " + st + "/>";
    if (icon == "up") return "<path d='M 22 62 L 50 34 L 78 62' " + st + "/>";
    if (icon == "root") return "<path d='M 22 30 L 78 30 M 28 72 L 50 48 L 72 72' " + st + "/>";
    if (icon == "pedal")
        return "<rect x='26' y='14' width='48' height='72' rx='6' " + st + "/><circle cx='50' cy='64' r='9' " + st +
               "/><circle cx='38' cy='30' r='4' fill='" + c + "'/><circle cx='62' cy='30' r='4' fill='" + c + "'/>";
    if (icon == "amp")
        return "<rect x='12' y='26' width='76' height='50' rx='6' " + st + "/><path d='M 36 26 L 36 16 L 64 16 L 64 26' " +
               st + "/>" + "<circle cx='30' cy='44' r='4' fill='" + c + "'/><circle cx='50' cy='44' r='4' fill='" + c +
               "'/><circle cx='70' cy='44' r='4' fill='" + c + "'/>";
    if (icon == "tube")
        return "<path d='M 34 78 L 34 36 A 16 16 0 0 1 66 36 L 66 78 Z' " + st + "/><path d='M 42 78 L 42 88 M 58 78 L 58 88' " +
               st + "/><path d='M 42 60 L 58 60 M 42 48 L 58 48' stroke='" + c + "' stroke-width='5'/>";
    if (icon == "tubes")
        return "<path d='M 14 78 L 14 40 A 13 13 0 0 1 40 40 L 40 78 Z' " + st +
               "/><path d='M 60 78 L 60 40 A 13 13 0 0 1 86 40 L 86 78 Z' " + st + "/>";
    if (icon == "speaker")
        return "<circle cx='50' cy='50' r='34' " + st + "/><circle cx='50' cy='50' r='12' fill='" + c + "'/>";
    if (icon == "speakers2")
        return "<circle cx='50' cy='28' r='18' " + st + "/><circle cx='50' cy='72' r='18' " + st + "/>";
    if (icon == "speakers4")
        return "<circle cx='30' cy='30' r='16' " + st + "/><circle cx='70' cy='30' r='16' " + st +
               "/><circle cx='30' cy='70' r='16' " + st + "/><circle cx='70' cy='70' r='16' " + st + "/>";
    if (icon == "cabinet")
        return "<rect x='20' y='12' width='60' height='76' rx='4' " + st + "/><circle cx='50' cy='54' r='18' " + st + "/>";
    if (icon == "mic")
        return "<rect x='38' y='12' width='24' height='42' rx='12' " + st + "/><path d='M 28 44 A 22 22 0 0 0 72 44 M 50 66 L 50 86 M 36 86 L 64 86' " +
               st + "/>";
    // Reuses the microphone and lays a red bar across it. The bar keeps its own colour whatever
    // colour is passed, so it stands out from the icon.
    if (icon == "nomic")
        return iconBody("mic", c) + "<line x1='18' y1='86' x2='82' y2='14' stroke='#d04030' stroke-width='9' stroke-linecap='round'/>";
    if (icon == "wave")
        return "<path d='M 10 50 C 22 14, 34 14, 40 50 S 58 86, 70 50 S 84 24, 90 40' " + st + "/>";
    if (icon == "wrench")
        return "<path d='M 24 76 L 58 42 M 58 42 A 18 18 0 1 1 76 24 L 64 36 L 66 42 L 72 44 L 84 32 A 18 18 0 0 1 58 42' " +
               st + "/>";
    if (icon == "help") return "<path d='M 34 34 A 16 16 0 1 1 56 50 Q 50 54 50 62' " + st + "/><circle cx='50' cy='80' r='6' fill='" + c + "'/>";
    if (icon == "info") return "<line x1='50' y1='44' x2='50' y2='82' " + st + "/><circle cx='50' cy='24' r='6' fill='" + c + "'/>";
    // An unknown name gives no shapes and no error, so a misspelt icon shows up as a blank place
    // on the button.
    return "";
}

// Draws one state of a button; on selects the pressed look. Label, icon and lamp colour may each
// be empty, which leaves that part out. Sizes derive from the width and height, mostly from the
// shorter side, so the drawing scales with the cap.
std::string buttonSvg(double w, double h, const std::string& label, const std::string& icon,
                      const std::string& lamp, bool on, bool round) {
    std::string s = svgOpen(w, h);
    // A round cap uses half the shorter side, less one unit for the bezel's edge; otherwise the
    // corners take 18 percent of it.
    const double r = round ? std::min(w, h) / 2 - 1 : std::min(w, h) * 0.18;
    // Bezel, then the cap; a pressed cap sits lower and darker.
    s += f("<rect x='0.5' y='0.5' width='%g' height='%g' rx='%g' fill='#0c0c0e' stroke='#000' stroke-width='1'/>",
           w - 1, h - 1, r + 0.5);
    // Width of the bezel around the cap, at least 1.5 units so that it stays visible on tiny
    // buttons. A cap of 60 by 30 gets 30 * 0.09 = 2.7.
    const double inset = std::max(1.5, std::min(w, h) * 0.09);
    s += f("<rect x='%g' y='%g' width='%g' height='%g' rx='%g' fill='url(#%s)' stroke='#%s' stroke-width='%g'/>",
           inset, inset + (on ? inset * 0.3 : 0), w - 2 * inset, h - 2 * inset, std::max(0.5, r - inset),
           on ? "btnOn" : "btnOff", on ? "1a1b1e" : "8a8d95", std::max(0.6, std::min(w, h) * 0.03));
    double textX = w / 2;
    std::string lampColour = lamp;
    if (!lamp.empty()) {
        const double lr = std::min(w, h) * 0.13, lx = inset + lr + std::min(w, h) * 0.16;
        // Centres the text between the lamp's right edge and the cap's right edge. At 60 by 30 the
        // lamp has radius 3.9 and centre 11.4, so the text moves from 30 to (15.3 + 57.3) / 2 =
        // 36.3.
        textX = (lx + lr + w - inset) / 2;
        if (on)
            s += f("<circle cx='%g' cy='%g' r='%g' fill='%s' filter='url(#glow)'/>", lx, h / 2, lr, lamp.c_str());
        else
            s += f("<circle cx='%g' cy='%g' r='%g' fill='#301c18' stroke='#000' stroke-width='0.6'/>", lx, h / 2, lr);
        s += f("<circle cx='%g' cy='%g' r='%g' fill='#fff' fill-opacity='0.5'/>", lx - lr * 0.3, h / 2 - lr * 0.3, lr * 0.35);
    }
    // A pressed button without a lamp shows its state by amber text; with a lamp the lamp does
    // that, and the text only brightens to near white.
    const std::string ink = on ? (lampColour.empty() ? "#ffd27a" : "#fff4d8") : "#d8d8dc";
    // The same shift that the cap got above, so icon and label move down with it.
    const double press = on ? inset * 0.3 : 0;
    // Icon and label side by side on a wide cap, stacked on a square one.
    const bool both = !icon.empty() && !label.empty(), wide = w > 2 * h;
    // Starting values for a cap with only an icon or only a label. The branches below overwrite
    // what changes when both are present.
    double iconBox = std::min(w, h) * 0.62, iconX = textX - iconBox / 2, iconY = h / 2 - iconBox / 2;
    double labelX = textX, labelMid = h / 2, labelRoom = w - 2 * inset, labelH = h * 0.45;
    if (both && wide) {
        iconBox = h * 0.55;
        iconX = inset + h * 0.3;
        iconY = h / 2 - iconBox / 2;
        // The label is centred in what the icon leaves free. At 80 by 30 the icon spans 11.7 to
        // 28.2, so the label's centre is (28.2 + 77.3) / 2 = 52.75, and its room is 45.1 after a
        // margin of 4.
        labelX = (iconX + iconBox + w - inset) / 2;
        labelRoom = w - inset - (iconX + iconBox) - 4;
    } else if (both) {
        iconBox = h * 0.5;
        iconX = w / 2 - iconBox / 2;
        iconY = inset + h * 0.06;
        labelMid = h - inset - h * 0.16;
        labelH = h * 0.26;
    }
    // Icons are drawn in 100 units, so dividing the box size by 100 gives the scale.
    if (!icon.empty())
        s += f("<g transform='translate(%g %g) scale(%g)'>", iconX, iconY + press, iconBox / 100.0) +
             iconBody(icon, on ? "#ffc860" : "#d0d2d8") + "</g>";
    if (!label.empty()) {
        // Takes the smaller of the height limit and an estimated width limit, counting 0.62 of the
        // font size per character. Seven characters in a room of 45.1 give 45.1 / 4.84 = 9.3,
        // below the height limit of 13.5 for a cap 30 high. The count is in bytes, so multi-byte
        // characters make the text smaller than needed.
        const double size = std::min(labelH, labelRoom / (0.62 * label.size() + 0.5));
        // The y of SVG text is its baseline, so 0.36 of the font size is added to centre the
        // letters on labelMid.
        s += f("<text x='%g' y='%g' font-family='DejaVu Sans' font-weight='bold' font-size='%.2f' fill='%s' "
               "text-anchor='middle'>%s</text>",
               labelX, labelMid + size * 0.36 + press, size, ink.c_str(), esc(label).c_str());
    }
    // Top sheen of the cap.
    s += f("<rect x='%g' y='%g' width='%g' height='%g' rx='%g' fill='#fff' fill-opacity='%s'/>", inset + 1, inset + 1,
           w - 2 * inset - 2, (h - 2 * inset) * 0.4, std::max(0.5, r - inset - 1), on ? "0.04" : "0.12");
    return s + svgClose();
}

// Both states place the segments identically and differ only in their colours, so a lit picture
// laid over an unlit one matches it exactly.
std::string meterSvg(int w, int h, bool lit) {
    std::string s = svgOpen(w, h) + f("<rect width='%d' height='%d' fill='#050607'/>", w, h);
    // A segment takes four units, three of bar and one of gap. Units left over at the right stay
    // background, and a width below 4 gives no segments, so the division by n is not reached with
    // zero.
    const int n = w / 4;
    for (int i = 0; i < n; ++i) {
        // The colour follows the segment's left end as a share of the row. With w = 64 there are
        // 16 segments: 0 to 11 are green, 12 to 14 yellow, as 14 / 16 = 0.875 is still below 0.88,
        // and 15 is red.
        const double t = double(i) / n;
        const char* on = t < 0.7 ? "#3cf060" : (t < 0.88 ? "#f0d030" : "#ff4030");
        const char* off = t < 0.7 ? "#0f2a14" : (t < 0.88 ? "#2c2610" : "#301210");
        s += f("<rect x='%d' y='1' width='3' height='%d' fill='%s'/>", i * 4 + 1, h - 2, lit ? on : off);
    }
    return s + svgClose();
}

// The caller gives both colours, so the unlit lamp can be a dark shade of its own hue. Only the
// lit one gets the blurred white centre; the small highlight at the upper left appears in both
// states, as a reflection on the glass.
std::string lampSvg(int d, bool lit, const std::string& colour, const std::string& dark) {
    const double r = d / 2.0;
    std::string s = svgOpen(d, d);
    s += f("<circle cx='%g' cy='%g' r='%g' fill='#111'/>", r, r, r - 0.3);
    s += f("<circle cx='%g' cy='%g' r='%g' fill='%s'/>", r, r, r * 0.72, lit ? colour.c_str() : dark.c_str());
    if (lit) s += f("<circle cx='%g' cy='%g' r='%g' fill='#fff' fill-opacity='0.35' filter='url(#blur2)'/>", r, r, r * 0.5);
    s += f("<circle cx='%g' cy='%g' r='%g' fill='#fff' fill-opacity='0.55'/>", r * 0.75, r * 0.72, r * 0.2);
    return s + svgClose();
}

std::string sliderHandleSvg(int w, int h, bool horizontal, bool lit) {
    std::string s = svgOpen(w, h);
    s += f("<rect x='0.5' y='0.5' width='%d' height='%d' rx='2' fill='url(#chrome)' stroke='#111' stroke-width='1'/>",
           w - 1, h - 1);
    // The lit state changes only the mark, so both handles have the same outline and can be
    // swapped in place.
    const char* mark = lit ? "#ffb040" : "#202124";
    // The mark lies across the direction of travel: upright on a horizontal slider, level on a
    // vertical one. Subtracting 1 from half the size centres its thickness of 2.
    if (horizontal)
        s += f("<rect x='%g' y='2' width='2' height='%d' fill='%s'/>", w / 2.0 - 1, h - 4, mark);
    else
        s += f("<rect x='2' y='%g' width='%d' height='2' fill='%s'/>", h / 2.0 - 1, w - 4, mark);
    return s + svgClose();
}

// The light panel is inset by one unit on each side, which leaves the dark background as a frame;
// the strip along its top is a shadow that makes it look recessed.
std::string displayBackSvg(int w, int h) {
    return svgOpen(w, h) +
           f("<rect width='%d' height='%d' fill='#111'/>"
             "<rect x='1' y='1' width='%d' height='%d' fill='#d4e6a4'/>"
             "<rect x='1' y='1' width='%d' height='2' fill='#000' fill-opacity='0.25'/>",
             w, h, w - 2, h - 2, w - 2) +
           svgClose();
}

// Only a faint sheen over the upper 40 percent and a thin outline are painted. The rest stays
// transparent, so whatever lies beneath this picture remains readable.
std::string displayGlassSvg(int w, int h) {
    return svgOpen(w, h) +
           f("<rect x='1' y='1' width='%d' height='%g' fill='#fff' fill-opacity='0.16'/>"
             "<rect x='0.5' y='0.5' width='%d' height='%d' fill='none' stroke='#000' stroke-opacity='0.8'/>",
             w - 2, h * 0.4, w - 1, h - 1) +
           svgClose();
}

}  // namespace skin

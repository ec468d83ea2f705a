// The skin's drawings as SVG text: knobs, buttons, meters, faces and icons.
// Every picture is computed from the parameters given here.
#pragma once

#include <string>

namespace skin {

// printf into a std::string (texts up to 4 KB).
std::string f(const char* format, ...) __attribute__((format(printf, 1, 2)));

// SVG document frame with a view box of vw x vh units.
std::string svgOpen(double vw, double vh);
std::string svgClose();
std::string esc(const std::string& text);
// Shared definitions: gradients and filters used by every drawing.
std::string svgDefs();

// Knob parts (view box 100 x 100; `style` picks the cap).
std::string knobRotate(int style);
std::string knobBack(int style);
std::string knobOverlay();
std::string knobShadow();
// One strip frame of a small knob at travel position p (0..1), view box 100 x 100.
std::string knobFrameBody(double p, int style);
// One frame of a bat-handle toggle lever at position p (0 down .. 1 up).
std::string leverFrameBody(double p);

// A button cap of w x h units with an optional label, an optional icon (see
// iconBody) and an indicator lamp; `on` draws it pressed and lit.
std::string buttonSvg(double w, double h, const std::string& label, const std::string& icon,
                      const std::string& lamp, bool on, bool round);
// Icon drawings in a 100 x 100 box, centred on (50, 50).
std::string iconBody(const std::string& icon, const std::string& colour);

// Horizontal bar meter of w x h: lit or dark LED segments.
std::string meterSvg(int w, int h, bool lit);
// Round lamp of d x d.
std::string lampSvg(int d, bool lit, const std::string& colour, const std::string& dark = "#3a1410");
// Slider handle of w x h (`lit`: the look at the upper end of the travel).
std::string sliderHandleSvg(int w, int h, bool horizontal, bool lit);
// Backlit display window and its glass highlight.
std::string displayBackSvg(int w, int h);
std::string displayGlassSvg(int w, int h);

}  // namespace skin

// Module panels described as data: one row per panel. From a row the generator
// makes the face "<id>_background.jpg", the logo "<id>_logo.jpg", the chooser's
// "<id>.ini" and the panel's layout object (see README.md for the format).
#pragma once

#include <string>
#include <vector>

namespace skin {

enum class Kind { Knob, Lever, Strip, Button, Slider, Meter, Lamp, DropDown, Display, VSlider, Picture, Text, Graph, Caption };
enum class Finish { Brushed, Painted, Tolex };

struct Control {
    Kind kind;
    const char* name;   // layout name, "IDS_..."
    int x, y;           // centre on the face, pixels
    const char* label;  // printed on the face ("" for none); a Text's first text
    int type;           // skin image set
    int param;          // parameter id it sends (documentation and tool tips; -1 none)
    float min = 0, max = 10, value = 0;
    int w = 0;          // width for sliders, drop-downs and displays, length of vertical sliders (0: the type's own)
    int group = 0;      // buttons: the group whose members release each other (0: none)
    float taper = 0;    // knobs and sliders: logarithmic taper factor (0: linear)
    // A Picture with `file` is a lamp picture of w x w; without, a fixed skin image the
    // panel draws on, its file named in `label`, its size w x type; a Graph (a plot) is w x type.
    float scaleTop = 0; // meters: the printed scale runs 0 to this (0: the range in dB, in 6 dB steps)
    const char* file = nullptr;  // pictures: the image shown first, relative to the resource folder
};

struct Panel {
    const char* id;          // module identifier: file names
    const char* layout;      // layout object name, "IDS_..._GUI"
    int units;               // height in 64-pixel units; the width is the rack's 750
    const char* title;
    const char* subtitle;
    unsigned face, ink, accent;  // 0xRRGGBB
    Finish finish;
    int buttonsX, buttonsY;  // small-button group drawn for (-1: none)
    const char* moduleName;  // chooser entry; nullptr: not offered in the chooser
    const char* description;
    std::vector<Control> controls;
    int plateY = 0;          // baseline of the name plate's title (0: the usual place)
    char emblem = 0;         // signal-flow mark: 'A' or 'B' (the chain a splitter begins), 0 none
    const char* faceName = nullptr;  // face file name when it is not "<id>_background.jpg"
};

// The face picture's file name of a row.
std::string faceFile(const Panel& p);

const std::vector<Panel>& panelTable();

// A family's rows kept in a file of their own (panels/<family>.cpp):
//   static const skin::PanelRows rows("pedals", [] { return std::vector<skin::Panel>{...}; });
// They follow the table's own rows, families in the order of their keys.
struct PanelRows {
    PanelRows(const char* key, std::vector<Panel> (*rows)());
};

// Push-button picture sets: one row per Type the code or the layouts use.
struct ButtonArt {
    int type;
    int w, h;
    const char* label;
    const char* icon;   // iconBody name or ""
    const char* lamp;   // lamp colour or "" for none
    bool round;
    bool sticky;        // how layouts place it
};
const std::vector<ButtonArt>& buttonTable();
const ButtonArt* findButton(int type);

// Pixel size of a control of that kind and type (w overrides the width).
void controlSize(const Control& c, int& w, int& h);

// A text printed on a face: baseline at (x, y), font size in pixels (DejaVu
// Sans), letter spacing, the SVG anchor ("start", "middle", "end") and the
// index of the control it belongs to (-1: the name plate).
struct PrintedText {
    double x, y, size;
    bool bold;
    double spacing;
    std::string anchor, text;
    int owner;
};
// Every text faceSvg prints for a row, in the order it prints them.
std::vector<PrintedText> faceTexts(const Panel& p);
// The rule under the name plate's subtitle: its height and its ends.
void plateRule(const Panel& p, double& y, double& x0, double& x1);

// Face, logo and layout text of a row.
std::string faceSvg(const Panel& p);
std::string logoSvg(const Panel& p, int w, int h);
std::string panelXrc(const Panel& p);
std::string iniText(const Panel& p);

}  // namespace skin

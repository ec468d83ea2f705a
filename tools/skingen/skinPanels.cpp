/*
 * Turns a table of panel descriptions into the text a skin is made of: SVG faces and logos, XRC
 * layouts and chooser descriptions. panelTable joins the rows written here with those that
 * PanelRows objects register, and the drawing and layout functions then work on one Panel at a
 * time. The printed legend and the layout both take a control's size from controlSize and read its
 * x and y as its centre, which keeps marks and windows aligned. faceTexts draws a face again with
 * file-level globals set so that text() also records what it prints, so faces must not be drawn
 * from several threads at once. Families have to register before the first panelTable call, which
 * fixes the table.
 */
#include "skinPanels.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>

#include "skinArt.h"

namespace skin {

namespace {

// The mask drops anything above 24 bits, and the zero padding keeps six digits, so 0x0000ff
// becomes #0000ff and not #ff.
std::string hex(unsigned rgb) { return f("#%06x", rgb & 0xFFFFFF); }

const double kPi = 3.14159265358979323846;

using K = Kind;

// Knob sizes by Type: large, medium, small.
int knobSize(int type) { return type == 1 ? 56 : (type == 2 ? 44 : 32); }

// Prints a value as a person would write it on a panel. Anything within 0.0001 of a whole number
// loses its decimals, so 10 gives "10"; 1.2f gives "1.2", since %g rounds to six significant
// digits and hides the float's tail. The same text goes into the layouts as fMin, fMax and fValue.
std::string num(float v) {
    if (std::fabs(v - std::round(v)) < 1e-4) return f("%d", int(std::lround(v)));
    return f("%g", v);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the pointers
// findButton hands out into it stay valid. The last column is the sticky flag that panelXrc writes
// into the layout. The rows need no sorting, but each Type should appear once, because the search
// stops at the first match.
const std::vector<ButtonArt>& buttonTable() {
    static const std::vector<ButtonArt> table = {
        // The small buttons of every module panel (push-button Types).
        {84, 16, 16, "", "power", "", false, true},
        {85, 16, 16, "", "tweak", "", false, false},
        {80, 16, 16, "", "stereo", "", false, true},
        {95, 16, 16, "", "normalize", "", false, false},
        {81, 16, 16, "", "load", "", false, false},
        {82, 16, 16, "", "save", "", false, false},
        // The empty slot's insert button and the options button (real-time, mix-down).
        {192, 150, 24, "INSERT MODULE", "plus", "", true, false},
        {88, 64, 20, "OPTIONS", "", "#50f070", false, false},
        {96, 64, 20, "OPTIONS", "", "#ffb030", false, false},
        // Module chooser categories.
        {8, 64, 64, "", "tube", "", false, true},
        {9, 64, 64, "", "tubes", "", false, true},
        {10, 64, 64, "", "speaker", "", false, true},
        {11, 64, 64, "", "pedal", "", false, true},
        {12, 64, 64, "", "wave", "", false, true},
        {13, 64, 64, "", "wrench", "", false, true},
        {14, 64, 64, "", "amp", "", false, true},
        // Speaker-model page buttons: cabinet, 1/2/4 speakers, microphone off.
        {30, 40, 40, "", "cabinet", "", false, false},
        {31, 40, 40, "", "speaker", "", false, false},
        {32, 40, 40, "", "speakers2", "", false, false},
        {33, 40, 40, "", "speakers4", "", false, false},
        {40, 40, 40, "", "nomic", "", false, false},
        // Panel buttons.
        {70, 52, 18, "INVERT", "", "#ff5040", false, true},
        {71, 52, 18, "50/50", "", "", false, false},
        {72, 52, 20, "LOAD", "", "", false, false},
        {182, 60, 20, "EDITOR", "", "#50f070", false, false},
        {73, 60, 18, "44.1k", "", "#ffb030", false, true},
        {74, 60, 18, "HI-RES", "", "#ffb030", false, true},
        {76, 52, 18, "Ge", "", "#ff6a30", false, true},
        {90, 44, 16, "NORM", "", "#ffb030", false, true},
        {75, 64, 20, "BASS CUT", "", "#ffb030", false, true},
        {101, 40, 16, "SAVE", "", "", false, false},
        {102, 40, 16, "NEW", "", "", false, false},
        {103, 40, 16, "DEL", "", "", false, false},
        {104, 52, 16, "EXPORT", "", "", false, false},
        {105, 52, 16, "IMPORT", "", "", false, false},
        {106, 20, 20, "", "help", "", true, false},
        // Delays and reverbs: tap tempo, the character pages, the ambiance switch.
        {400, 52, 22, "TAP", "", "#ff6040", true, false},
        {401, 56, 18, "CHAR 1", "", "", false, false},
        {402, 56, 18, "CHAR 2", "", "", false, false},
        {403, 56, 18, "CHAR 3", "", "", false, false},
        {404, 72, 18, "AMBIANCE", "", "#60d0ff", false, true},
        // Wah modes and filter types, phaser shapes: sticky, one group each.
        {410, 48, 18, "BPM", "", "#ffb030", false, true},
        {411, 48, 18, "MIDI", "", "#ffb030", false, true},
        {412, 48, 18, "SMART", "", "#ffb030", false, true},
        {413, 48, 18, "AUTO", "", "#ffb030", false, true},
        {414, 40, 18, "LP", "", "#60ff90", false, true},
        {415, 40, 18, "BP", "", "#60ff90", false, true},
        {416, 40, 18, "HP", "", "#60ff90", false, true},
        {417, 52, 18, "SINE", "", "#60d0ff", false, true},
        {418, 52, 18, "RAMP", "", "#60d0ff", false, true},
        {107, 20, 20, "", "info", "", true, false},
        // Mode and function buttons of the effect and power panels.
        {120, 52, 18, "CLEAN", "", "#50f070", false, true},
        {121, 56, 18, "TUBE", "", "#ff9a40", false, true},
        {122, 56, 18, "DIGITAL", "", "#50d0ff", false, true},
        {123, 52, 18, "LEARN", "", "#ff5040", false, true},
        {124, 24, 14, "2ND", "", "#ffb030", false, true},
        {125, 30, 14, "0 dB", "", "", false, false},
        {170, 60, 18, "MODEL", "", "", false, false},
        {171, 52, 18, "TUBE", "", "", false, false},
        {172, 56, 18, "SILENCE", "", "#ff5040", false, true},
        {173, 56, 18, "NOISE", "", "", false, false},
        {180, 22, 14, "UP", "", "", false, false},
        {183, 48, 18, "HOLD 1", "", "#6a6aff", false, true},
        {184, 48, 18, "HOLD 2", "", "#ff6a6a", false, true},
        {185, 48, 18, "HOLD 3", "", "#6aff6a", false, true},
        {186, 48, 18, "MEAN", "", "#ffb030", false, true},
        {187, 48, 18, "LIVE", "", "#50f070", false, true},
        {188, 48, 18, "SLOW", "", "#ffb030", false, true},
        {181, 22, 14, "DN", "", "", false, false},
        // The Drovan heads' toggles: input, channel and the rhythm channel's voicing.
        {126, 52, 18, "HIGH", "", "#50f070", false, true},
        {127, 52, 18, "LEAD", "", "#ff4030", false, true},
        {128, 56, 18, "BRIGHT", "", "#ffd040", false, true},
        {129, 56, 18, "CRUNCH", "", "#ff8a30", false, true},
        // Equaliser band switches, numbered 1 to 8.
        {131, 20, 14, "1", "", "#50f070", false, true},
        {132, 20, 14, "2", "", "#50f070", false, true},
        {133, 20, 14, "3", "", "#50f070", false, true},
        {134, 20, 14, "4", "", "#50f070", false, true},
        {135, 20, 14, "5", "", "#50f070", false, true},
        {136, 20, 14, "6", "", "#50f070", false, true},
        {137, 20, 14, "7", "", "#50f070", false, true},
        {138, 20, 14, "8", "", "#50f070", false, true},
        // Channel selectors and the front-panel switches of the three-channel amplifiers.
        {140, 52, 18, "CLEAN", "", "", false, false},
        {141, 52, 18, "CRUNCH", "", "", false, false},
        {142, 52, 18, "ULTRA", "", "", false, false},
        {143, 52, 18, "HIGH", "", "#ffb030", false, true},
        {144, 52, 18, "LEAD", "", "", false, false},
        {145, 52, 18, "BRIGHT", "", "", false, false},
        {146, 52, 18, "RHYTHM", "", "", false, false},
        // Switches of the Lumen and Emberon amplifiers.
        {150, 48, 18, "LEAD", "", "#ff6a3a", false, true},
        {151, 48, 18, "BOOST", "", "#ffb030", false, true},
        {152, 52, 18, "BRIGHT", "", "#f0e070", false, true},
        {153, 52, 18, "GAIN+", "", "#ff9a40", false, true},
        {154, 52, 18, "VOL+", "", "#ff9a40", false, true},
        // The two-channel head's voicing buttons: Orange Normal, Clean, Modern; Red Normal, Vintage.
        {110, 56, 18, "NORMAL", "", "#ff9a30", false, true},
        {111, 56, 18, "CLEAN", "", "#ff9a30", false, true},
        {112, 56, 18, "MODERN", "", "#ff9a30", false, true},
        {113, 56, 18, "NORMAL", "", "#ff4a3a", false, true},
        {114, 56, 18, "VINTAGE", "", "#ff4a3a", false, true},
        // File selector: up one level, allowed root.
        {300, 24, 24, "", "up", "", false, false},
        {301, 24, 24, "", "root", "", false, false},
    };
    return table;
}

// Looks a Type up in the table first and then among the microphones, which are generated because
// they differ in their Type alone. The answer is null for an unknown Type, and callers have to
// allow for that.
const ButtonArt* findButton(int type) {
    for (const ButtonArt& b : buttonTable())
        if (b.type == type) return &b;
    // Microphone models 0 to 19 are Types 41 to 60.
    static std::vector<ButtonArt> mics;
    // The microphone list is filled once, on the first request, and is not touched afterwards; a
    // later push_back could move the elements and break pointers already given out.
    if (type >= 41 && type <= 60) {
        if (mics.empty())
            for (int t = 41; t <= 60; ++t) mics.push_back({t, 40, 40, "", "mic", "", false, false});
        // The list starts at Type 41, so Type 42 is element 1, which is microphone model 1.
        return &mics[type - 41];
    }
    // controlSize answers this null with a 16 by 16 button, and panelXrc with a button that is not
    // sticky.
    return nullptr;
}

// The one place where a control's size is decided: legend draws round it and panelXrc writes it
// into the layout. Callers pass w and h uninitialised, so a new Kind needs a case here as well as
// in legend and in both switches of panelXrc.
void controlSize(const Control& c, int& w, int& h) {
    switch (c.kind) {
    case K::Knob: w = h = knobSize(c.type); break;
    case K::Lever: w = h = 32; break;
    // Type 35 is a film-strip knob with its caption beneath, on the control.
    case K::Strip: w = h = c.type == 35 ? 48 : 32; break;
    // A button is as large as its picture in the button table, so changing a size there moves both
    // the printed shadow and the window. The 16 by 16 fallback covers a Type that findButton does
    // not know.
    case K::Button: {
        const ButtonArt* b = findButton(c.type);
        w = b ? b->w : 16;
        h = b ? b->h : 16;
        break;
    }
    // The field w is the length along the slider's travel, with 0 meaning the default of 160. Type
    // picks the thickness: 16 for Type 1, otherwise 20.
    case K::Slider: w = c.w ? c.w : 160; h = c.type == 1 ? 16 : 20; break;
    // Here the same field w gives the height, because it is still the length of travel; 0 means
    // 120.
    case K::VSlider: w = c.type == 1 ? 16 : 20; h = c.w ? c.w : 120; break;
    // Two forms share this Kind. With a file it is a square lamp picture, 14 wide unless w says
    // otherwise. Without one it is a fixed picture whose height is carried in type, and neither w
    // nor type has a default there.
    case K::Picture:
        if (c.file)
            w = h = c.w ? c.w : 14;
        else
            w = c.w, h = c.type;
        break;
    // As with a fixed picture, type holds the height and not a style, which is why panelXrc writes
    // a constant TYPE for graphs instead of this field.
    case K::Graph: w = c.w; h = c.type; break;
    case K::Meter: w = 148; h = 8; break;
    case K::Lamp: w = h = 12; break;
    case K::DropDown: w = c.w ? c.w : 240; h = 20; break;
    case K::Display: w = c.type == 2 ? 150 : 96; h = 20; break;
    case K::Text: w = c.w ? c.w : 200; h = 20; break;
    case K::Caption: w = c.w ? c.w : 60; h = 14; break;
    }
}

namespace {

// One registered group of panels. It keeps a function and not the rows themselves, so the rows are
// built when panelTable first needs them and not while static objects are still being constructed.
// The key is a bare pointer and must outlive the list; a string literal does.
struct Family {
    const char* key;
    std::vector<Panel> (*rows)();
};

// The list sits inside a function so that it is constructed on first use. A PanelRows object at
// namespace scope in another source file can then register before this file's own statics have
// been initialised.
std::vector<Family>& families() {
    static std::vector<Family> all;
    return all;
}

// The rows that head the panel table, filled by position, so a new field in Panel or Control must
// go at the end or every row shifts. Splitters A and B share one layout name and the same controls
// but have their own ids, faces and emblems, so a control added to one has to be added to the
// other.
std::vector<Panel> ownRows() {
    // The ends of the range shared by the INPUT and OUTPUT level knobs, whose start value 0 lies
    // in the middle. legend prints them as -32 and 32. This H has nothing to do with the face
    // height called H in faceSvg.
    const float L = -32, H = 32;
    // After its Kind and name a control gives its centre, label, type and param, then min, max and
    // value, and last its width where it needs one. The PROGRAM list at 405, 32 with width 310
    // therefore runs from x 250 to x 560. A param of -1 means the control has no parameter. After
    // the controls a row may give plateY and the emblem letter; chainHeader uses plateY 30 to lift
    // its name plate above the meters.
    return {
        {"chainHeader", "IDS_CHAINHEADERPANEL", 2, "VORLANCE", "Guitar Processor", 0x17181b, 0xe4e4e4, 0xffb030,
         Finish::Brushed, -1, -1, nullptr, nullptr,
         {{K::DropDown, "IDS_DROPDOWN_PROGRAMS", 405, 32, "PROGRAM", 1, -1, 0, 0, 0, 310},
          {K::Button, "IDS_SAVE_PROGRAM", 270, 54, "", 101, -1},
          {K::Button, "IDS_NEW_PROGRAM", 314, 54, "", 102, -1},
          {K::Button, "IDS_DELETE_PROGRAM", 358, 54, "", 103, -1},
          {K::Button, "IDS_EXPORT_PROGRAM", 408, 54, "", 104, -1},
          {K::Button, "IDS_IMPORT_PROGRAM", 464, 54, "", 105, -1},
          {K::DropDown, "IDS_DROPDOWN_BANKS", 405, 88, "BANK", 1, -1, 0, 0, 0, 310},
          {K::Button, "IDS_SAVE_BANK", 270, 110, "", 101, -1},
          {K::Button, "IDS_NEW_BANK", 314, 110, "", 102, -1},
          {K::Button, "IDS_DELETE_BANK", 358, 110, "", 103, -1},
          {K::Button, "IDS_EXPORT_BANK", 408, 110, "", 104, -1},
          {K::Button, "IDS_IMPORT_BANK", 464, 110, "", 105, -1},
          {K::Knob, "IDS_INPUT_LEVEL", 602, 82, "INPUT", 3, 202, L, H, 0},
          {K::Knob, "IDS_OUTPUT_LEVEL", 672, 82, "OUTPUT", 3, 28, L, H, 0},
          {K::Button, "IDS_NORMALIZE_INPUT", 602, 117, "", 90, -1},
          {K::Button, "IDS_NORMALIZE_OUTPUT", 672, 117, "", 90, -1},
          {K::Button, "IDS_HELP_FILE", 586, 22, "", 106, -1},
          {K::Button, "IDS_ABOUT", 612, 22, "", 107, -1},
          {K::Button, "IDS_OPTIONS", 672, 22, "", 88, -1},
          {K::Meter, "IDS_PROGRESS_INPUT", 150, 82, "IN", 1, -1, -48, 6, -48},
          {K::Meter, "IDS_PROGRESS_OUTPUT", 150, 95, "OUT", 1, -1, -48, 6, -48},
          {K::Meter, "IDS_PROGRESS_DAC", 150, 108, "DAC", 1, -1, -48, 6, -48},
          {K::Lamp, "IDS_LIMIT_LAMP", 220, 70, "LIMIT", 2, -1, 0, 1, 0}},
         30},
        {"utl_splitter_a", "IDS_UTL_SPLITTER_GUI", 1, "SPLIT", "Signal chain A begins", 0x24272b, 0xe6e6e6,
         0x40d0c0, Finish::Brushed, -1, -1, "Splitter A", "Starts signal chain A of a split.",
         {{K::Display, "IDS_SAY_CHAIN", 400, 32, "", 1, -1}},
         0,
         'A'},
        {"utl_splitter_b", "IDS_UTL_SPLITTER_GUI", 1, "SPLIT", "Signal chain B begins", 0x26232b, 0xe6e6e6,
         0xe070c0, Finish::Brushed, -1, -1, "Splitter B", "Starts signal chain B of a split.",
         {{K::Display, "IDS_SAY_CHAIN", 400, 32, "", 1, -1}},
         0,
         'B'},
        {"utl_splitter_merge", "IDS_UTL_SPLITTER_MERGE_GUI", 1, "MERGE", "Chains A and B meet", 0x27243a,
         0xe8e4f4, 0xb090ff, Finish::Brushed, -1, -1, "Splitter",
         "Splits the signal into two chains, A and B, and mixes them again with a pan for each chain.",
         {{K::Knob, "IDS_PAN_A", 250, 38, "PAN A", 3, 230, 0, 100, 50},
          {K::Knob, "IDS_PAN_B", 316, 38, "PAN B", 3, 231, 0, 100, 50},
          {K::Slider, "IDS_MIX", 460, 38, "A - MIX - B", 0, 141, 0, 100, 50, 160},
          {K::Display, "IDS_SAY_BLEND", 600, 38, "BLEND", 1, -1},
          {K::Button, "IDS_INVERT", 690, 24, "", 70, 19},
          {K::Button, "IDS_RESET_BLEND", 690, 46, "", 71, 141}}},
        {"amp_01", "IDS_AMP_01_GUI", 3, "TRIAD", "Three-channel valve head", 0x4a1616, 0xf2e8cc, 0xe0b048,
         Finish::Tolex, 674, 5, "Triad 3-channel amp",
         "Three gain stages with their own blends, a tone stack, and a valve power amp with drive.",
         {{K::Knob, "IDS_GAIN1", 250, 78, "GAIN 1", 2, 106, 0, 10, 5},
          {K::Knob, "IDS_GAIN2", 320, 78, "GAIN 2", 2, 107, 0, 10, 5},
          {K::Knob, "IDS_GAIN3", 390, 78, "GAIN 3", 2, 108, 0, 10, 5},
          {K::Knob, "IDS_BLEND1", 470, 78, "BLEND 1", 2, 122, 0, 10, 5},
          {K::Knob, "IDS_BLEND2", 540, 78, "BLEND 2", 2, 123, 0, 10, 5},
          {K::Knob, "IDS_BLEND3", 610, 78, "BLEND 3", 2, 124, 0, 10, 5},
          {K::Knob, "IDS_EQ_BASS", 250, 152, "BASS", 2, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_MID", 320, 152, "MIDDLE", 2, 245, 0, 10, 5},
          {K::Knob, "IDS_EQ_TREBLE", 390, 152, "TREBLE", 2, 246, 0, 10, 5},
          {K::Knob, "IDS_DRIVE", 470, 152, "DRIVE", 2, 23, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 540, 152, "OUTPUT", 2, 248, L, H, 0}}},
        {"amp_03", "IDS_AMP_03_GUI", 2, "IRONSIDE", "Lead head with clean switch", 0x222428, 0xececec, 0xff8a30,
         Finish::Brushed, 674, 5, "Ironside lead amp",
         "A hot lead channel with a clean switch, presence, and a valve power amp with drive.",
         {{K::Knob, "IDS_GAIN1", 272, 74, "GAIN", 2, 106, 0, 10, 5},
          {K::Knob, "IDS_EQ_BASS", 330, 74, "BASS", 2, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_MID", 388, 74, "MIDDLE", 2, 245, 0, 10, 5},
          {K::Knob, "IDS_EQ_TREBLE", 446, 74, "TREBLE", 2, 246, 0, 10, 5},
          {K::Knob, "IDS_PRESENCE", 504, 74, "PRESENCE", 2, 247, 0, 10, 5},
          {K::Knob, "IDS_DRIVE", 562, 74, "DRIVE", 2, 23, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 622, 74, "OUTPUT", 2, 248, L, H, 0},
          {K::Lever, "IDS_CLEANSWITCH", 226, 74, "CLEAN", 50, 4, 0, 1, 0.5f}}},
        {"amp_04", "IDS_AMP_04_GUI", 2, "HIGHGATE", "Four-knob valve head", 0x152238, 0xdfe7f2, 0x6ab4ff,
         Finish::Painted, 674, 11, "Highgate valve amp",
         "A classic valve head: one gain stage, a tone stack, a clean switch and a driven power amp.",
         {{K::Lever, "IDS_CLEANSWITCH", 228, 74, "CLEAN", 50, 4, 0, 1, 0.5f},
          {K::Knob, "IDS_GAIN1", 292, 74, "GAIN", 1, 106, 0, 10, 5},
          {K::Knob, "IDS_EQ_BASS", 362, 74, "BASS", 1, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_MID", 434, 74, "MIDDLE", 1, 245, 0, 10, 5},
          {K::Knob, "IDS_EQ_TREBLE", 506, 74, "TREBLE", 1, 246, 0, 10, 5},
          {K::Knob, "IDS_DRIVE", 578, 74, "DRIVE", 1, 23, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 640, 74, "OUTPUT", 2, 248, L, H, 0}}},
        {"amp_05", "IDS_AMP_05_GUI", 2, "SPARROW", "Compact valve combo", 0x1e2d1f, 0xe9f0da, 0xc8e060,
         Finish::Painted, 674, 5, "Sparrow combo amp",
         "A compact combo: one gain stage, a tone stack and a driven power amp.",
         {{K::Knob, "IDS_GAIN1", 262, 74, "GAIN", 1, 106, 0, 10, 5},
          {K::Knob, "IDS_EQ_BASS", 340, 74, "BASS", 1, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_MID", 418, 74, "MIDDLE", 1, 245, 0, 10, 5},
          {K::Knob, "IDS_EQ_TREBLE", 496, 74, "TREBLE", 1, 246, 0, 10, 5},
          {K::Knob, "IDS_DRIVE", 574, 74, "DRIVE", 1, 23, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 640, 74, "OUTPUT", 2, 248, L, H, 0}}},
        {"amp_06", "IDS_AMP_06_GUI", 3, "DUOTONE", "Two-channel combo with tremolo", 0x3b2a1c, 0xf4e8c8,
         0xe8b860, Finish::Tolex, 650, 60, "Duotone tremolo combo",
         "Two gain stages, a tone stack with presence, a valve tremolo and a driven power amp.",
         {{K::Knob, "IDS_GAIN1", 250, 78, "GAIN 1", 2, 106, 0, 10, 5},
          {K::Knob, "IDS_GAIN2", 318, 78, "GAIN 2", 2, 107, 0, 10, 5},
          {K::Knob, "IDS_EQ_BASS", 396, 78, "BASS", 2, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_MID", 464, 78, "MIDDLE", 2, 245, 0, 10, 5},
          {K::Knob, "IDS_EQ_TREBLE", 532, 78, "TREBLE", 2, 246, 0, 10, 5},
          {K::Knob, "IDS_PRESENCE", 600, 78, "PRESENCE", 2, 247, 0, 10, 5},
          {K::Knob, "IDS_TREMOLO_DEPTH", 250, 152, "DEPTH", 2, 166, 0, 10, 0},
          {K::Knob, "IDS_TREMOLO_SPEED", 318, 152, "SPEED", 2, 167, 0, 10, 5},
          {K::Knob, "IDS_DRIVE", 464, 152, "DRIVE", 2, 23, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 532, 152, "OUTPUT", 2, 248, L, H, 0}}},
        {"convolver", "IDS_CONVOLVER_GUI", 2, "IMPULSE CAB", "Measured cabinet responses", 0x2c3036, 0xe6e8ec,
         0xffb040, Finish::Brushed, 674, 5, "Impulse cabinet",
         "Convolves the signal with a measured cabinet impulse response, with tone and speaker break-up.",
         {{K::DropDown, "IDS_DROPDOWN_FILES", 346, 38, "IMPULSE", 1, 116, 0, 0, 0, 228},
          {K::Button, "IDS_LOAD", 496, 38, "", 72, 116},
          {K::Button, "IDS_FORCE_DOWNSAMPLING", 564, 38, "", 73, 117},
          {K::Button, "IDS_HIRES", 632, 38, "", 74, 119},
          {K::Knob, "IDS_BASS", 262, 92, "BASS", 2, 150, -16, 16, 0},
          {K::Knob, "IDS_TREBLE", 330, 92, "TREBLE", 2, 152, -16, 16, 0},
          {K::Knob, "IDS_TYPE_A", 430, 92, "STRESS A", 2, 173, 0, 10, 1.2f},
          {K::Knob, "IDS_TYPE_B", 498, 92, "STRESS B", 2, 174, 0, 10, 2.4f}}},
        {"speaker_01", "IDS_SPEAKER_01_GUI", 2, "SPEAKER", "Modelled cabinet and microphone", 0x2a2420,
         0xf0e6d6, 0xe8a050, Finish::Tolex, 674, 5, "Speaker model",
         "A modelled speaker in a cabinet of chosen size, with break-up stress and a placed microphone.",
         {{K::Button, "IDS_CABINET", 246, 66, "CABINET", 30, -1},
          {K::Button, "IDS_SPEAKERS", 300, 66, "SPEAKERS", 31, 251},
          {K::Button, "IDS_MICROPHONE", 354, 66, "MIC", 42, 252},
          {K::Knob, "IDS_BASS", 430, 72, "BASS", 2, 150, -16, 16, 0},
          {K::Knob, "IDS_TREBLE", 492, 72, "TREBLE", 2, 152, -16, 16, 0},
          {K::Knob, "IDS_TYPE_A", 554, 72, "STRESS A", 2, 173, 0, 10, 1.2f},
          {K::Knob, "IDS_TYPE_B", 616, 72, "STRESS B", 2, 174, 0, 10, 2.4f},
          {K::Knob, "IDS_DRIVE", 690, 92, "DRIVE", 3, -1, 0, 10, 0}}},
        {"reverb_3", "IDS_REVERB_3_GUI", 1, "ROOM", "Convolution reverb", 0x1b2a31, 0xe2eef2, 0x70d0ff,
         Finish::Painted, 674, 5, "Convolution reverb",
         "Places the signal in a measured room, hall or plate by convolution with its impulse response.",
         {{K::DropDown, "IDS_DROPDOWN_FILES", 360, 38, "ROOM", 1, 116, 0, 0, 0, 240},
          {K::Button, "IDS_LOAD", 516, 38, "", 72, 116},
          {K::Knob, "IDS_WET_MIX", 600, 38, "WET", 3, 162, 0, 100, 26}}},
    };
}

}  // namespace

// A panel may name its own face picture; otherwise the name comes from its id, so amp_01 gives
// amp_01_background.jpg.
std::string faceFile(const Panel& p) { return p.faceName ? p.faceName : std::string(p.id) + "_background.jpg"; }

// Constructing the object is the whole registration. It must happen before the first panelTable
// call, because rows registered later are not picked up.
PanelRows::PanelRows(const char* key, std::vector<Panel> (*rows)()) { families().push_back({key, rows}); }

// Builds the complete table on the first call and returns the same vector from then on, so
// references to its panels remain valid for the rest of the run.
const std::vector<Panel>& panelTable() {
    static const std::vector<Panel> table = [] {
        std::vector<Panel> t = ownRows();
        // Works on a copy, so that sorting leaves the registration list as it was.
        std::vector<Family> f = families();
        // Static objects in different source files are constructed in an order the language leaves
        // open, so sorting by key is what makes the table come out the same in every build. The
        // comparison goes through std::string because comparing the pointers would order by
        // address. Keys should differ, since std::sort promises no order between equal ones.
        std::sort(f.begin(), f.end(), [](const Family& a, const Family& b) { return std::string(a.key) < b.key; });
        for (const Family& family : f)
            for (Panel& p : family.rows()) t.push_back(std::move(p));
        // The rows written in this file come first, then each family's in key order; within a
        // family the order of its own function is kept.
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------- faces

namespace {

// Returns a filter and two rectangles that lay a grain over whatever was painted before, so it has
// to follow the base colour. Brushed takes two frequencies, very low across and high down, which
// stretches the noise into horizontal streaks; the other finishes use one frequency for both
// directions.
std::string finishLayer(Finish finish, int w, int h, unsigned seed) {
    // Grain as fractal noise turned into a translucent grey veil.
    const char* freq = finish == Finish::Brushed ? "0.003 0.9" : (finish == Finish::Tolex ? "0.45" : "0.9");
    // The strength of the grain, strongest for Tolex and faintest for the remaining finish. It
    // becomes the factor in the colour matrix below that turns the noise's red channel into
    // opacity.
    const char* amount = finish == Finish::Brushed ? "0.20" : (finish == Finish::Tolex ? "0.28" : "0.07");
    // The matrix sets red, green and blue to a constant 1 and takes alpha from the noise, so only
    // the transparency varies. The doubled percent signs are for the formatter and come out
    // single. The id grain is fixed, so one drawing can hold one such layer.
    return f("<filter id='grain' x='0' y='0' width='100%%' height='100%%'>"
             "<feTurbulence type='fractalNoise' baseFrequency='%s' numOctaves='%d' seed='%u'/>"
             "<feColorMatrix type='matrix' values='0 0 0 0 1  0 0 0 0 1  0 0 0 0 1  %s 0 0 0 0'/>"
             "</filter><rect width='%d' height='%d' filter='url(#grain)' style='mix-blend-mode:overlay'/>"
             "<rect width='%d' height='%d' filter='url(#grain)' opacity='0.5'/>",
             freq, finish == Finish::Tolex ? 3 : 2, seed, amount, w, h, w, h);
}

// Draws the shadow first, shifted a little down and right, then the head, then the slot across it.
// The slot reaches 3.4 either side of the centre and so stays inside the head's radius of 4.5.
std::string screw(double x, double y) {
    // The slot's angle is worked out from the position, so screws look turned at random yet each
    // run draws the same picture. At 14, 32 the sum is 102.2 + 99.2 = 201.4, which leaves 21.4
    // degrees after the modulo. Half a turn is enough, as a slot looks the same both ways round.
    const double a = std::fmod(x * 7.3 + y * 3.1, 180.0) * kPi / 180.0;
    return f("<circle cx='%g' cy='%g' r='5.5' fill='#000' fill-opacity='0.5'/>"
             "<circle cx='%g' cy='%g' r='4.5' fill='url(#chrome)'/>"
             "<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f' stroke='#222' stroke-width='1.3'/>",
             x + 0.6, y + 0.8, x, y, x - 3.4 * std::cos(a), y - 3.4 * std::sin(a), x + 3.4 * std::cos(a),
             y + 3.4 * std::sin(a));
}

// While faceTexts runs, every printed text is noted here with the control it
// belongs to (-1: the name plate's).
std::vector<PrintedText>* g_noted = nullptr;
// An index into the panel's controls. text() copies it into each note, so it has to be set before
// a control's legend is printed.
int g_owner = -1;

// Each piece of lettering on faces and logos goes through here, which is what lets faceTexts
// collect the printed texts without reading the SVG back. New lettering written directly with f()
// would be missed by it. The y given is the baseline, not the middle of the letters.
std::string text(double x, double y, double size, const std::string& colour, const std::string& s,
                 const char* anchor = "middle", bool bold = true, double spacing = 0.6, double opacity = 1) {
    // The note keeps the string as it reads, before esc() changes it for the markup, so that its
    // length matches what is seen. Colour and opacity are left out.
    if (g_noted) g_noted->push_back({x, y, size, bold, spacing, anchor, s, g_owner});
    return f("<text x='%g' y='%g' font-family='DejaVu Sans' font-size='%g' font-weight='%s' fill='%s' "
             "fill-opacity='%g' text-anchor='%s' letter-spacing='%g'>",
             x, y, size, bold ? "bold" : "normal", colour.c_str(), opacity, anchor, spacing) +
           esc(s) + "</text>";
}

// A label "TITLE|A|B|..." is a title and the names of a stepped control's positions.
std::vector<std::string> labelParts(const char* label) {
    // Starting with one empty part means that a null or empty label still gives parts[0], which
    // callers read without checking.
    std::vector<std::string> parts(1);
    for (const char* p = label ? label : ""; *p; ++p) {
        if (*p == '|')
            parts.emplace_back();
        else
            parts.back() += *p;
    }
    return parts;
}

// Printed legend and markings round one control.
std::string legend(const Control& c, const std::string& ink, const std::string& accent) {
    // Returns SVG for one control: its lettering, scale and shadow or recess, but not the control
    // itself. Sizes are halved with 2.0 so that an odd width keeps its half pixel.
    int w, h;
    controlSize(c, w, h);
    std::string s;
    // Splitting applies to each kind of label, so a bar in the label of a plain button would cut
    // its printed name short. The lever is the exception and goes back to the whole label.
    const std::vector<std::string> parts = labelParts(c.label);
    const std::string label = parts[0];
    switch (c.kind) {
    case K::Knob: {
        const double r = w / 2.0;
        // A stepped knob names its positions round its top: its title goes beneath.
        if (!label.empty())
            s += parts.size() > 1 ? text(c.x, c.y + r + 13, 8.5, ink, label)
                                  : text(c.x, c.y - r - 5, w >= 44 ? 9.5 : 8.5, ink, label);
        // More than one part marks a stepped knob, which gets names in place of the two end
        // values.
        if (parts.size() > 1) {
            // A stepped knob: each position's name where the pointer stands for it.
            for (size_t i = 1; i < parts.size(); ++i) {
                // Position i sits in the middle of its own step, and the range is taken to span as
                // many units as there are names. With three names and a range of 0 to 3, the
                // fractions are 1/6, 1/2 and 5/6.
                const double p = (double(i) - 0.5) / double(c.max - c.min);
                // The pointer sweeps 270 degrees clockwise from lower left at 225 degrees, so
                // fractions 1/6, 1/2 and 5/6 stand at 180, 90 and 0 degrees: left, top and right.
                // The names lie on a circle 9 outside the knob.
                const double a = (225.0 - 270.0 * p) * M_PI / 180.0, R = r + 9;
                // The sine is subtracted because y grows downwards in SVG. The extra 3 lowers the
                // baseline so that lettering of size 7 is centred on its point.
                const double x = c.x + R * std::cos(a), y = c.y - R * std::sin(a) + 3;
                // Names on the left end at their point and names on the right start there, so that
                // they grow away from the knob; those near the top are centred.
                const char* anchor = std::cos(a) < -0.3 ? "end" : std::cos(a) > 0.3 ? "start" : "middle";
                // The last position is printed in the accent colour, the others in the panel's
                // ink.
                s += text(x, y, 7, i == parts.size() - 1 ? accent : ink, parts[i], anchor, true);
            }
        } else {
            // End values at the ends of the tick ring.
            const double ex = r * 0.95, ey = r * 0.95 + 7;
            s += text(c.x - ex, c.y + ey, 7, ink, num(c.min), "middle", false, 0, 0.8);
            s += text(c.x + ex, c.y + ey, 7, ink, num(c.max), "middle", false, 0, 0.8);
        }
        // A soft ring of shadow grounding the knob on the panel.
        s += f("<circle cx='%d' cy='%d' r='%g' fill='#000' fill-opacity='0.25' filter='url(#blur2)'/>", c.x + 1,
               c.y + 2, r * 0.8);
        break;
    }
    case K::Lever: {
        // "TOP|BOTTOM" names both ends; a plain label names the bottom, under DRIVE.
        const std::string whole = c.label ? c.label : "";
        const size_t bar = whole.find('|');
        // The label "CLEAN" has no bar, so DRIVE is printed above and CLEAN below; "HIGH|LOW"
        // would print HIGH above and LOW below. The lower name has the accent colour.
        s += text(c.x, c.y - 22, 8.5, ink, bar == std::string::npos ? "DRIVE" : whole.substr(0, bar));
        s += text(c.x, c.y + 29, 8.5, accent, bar == std::string::npos ? whole : whole.substr(bar + 1));
        s += f("<circle cx='%d' cy='%d' r='15' fill='#000' fill-opacity='0.35' filter='url(#blur2)'/>", c.x, c.y + 1);
        break;
    }
    case K::Button:
        // This is the name printed on the panel under the button, apart from the caption that
        // belongs to the button's own picture. A 40 high button at y 66 gets it at 66 + 20 + 10 =
        // 96.
        if (!label.empty()) s += text(c.x, c.y + h / 2.0 + 10, 8, ink, label);
        s += f("<rect x='%g' y='%g' width='%d' height='%d' rx='3' fill='#000' fill-opacity='0.45' "
               "filter='url(#blur2)'/>",
               c.x - w / 2.0 + 1, c.y - h / 2.0 + 2, w, h);
        break;
    case K::Slider: {
        if (!label.empty()) s += text(c.x, c.y - h / 2.0 - 5, 8.5, ink, label);
        s += f("<rect x='%g' y='%g' width='%d' height='%d' rx='2' fill='#000' fill-opacity='0.4'/>", c.x - w / 2.0,
               c.y - h / 2.0, w, h);
        // Eleven ticks, with longer ones at both ends and in the middle. The scale is drawn 7
        // short of each end of the track: a 160 wide slider at x 460 has ticks from 387 to 533,
        // 14.6 apart.
        for (int i = 0; i <= 10; ++i) {
            const double x = c.x - w / 2.0 + 7 + (w - 14) * i / 10.0;
            s += f("<line x1='%g' y1='%g' x2='%g' y2='%g' stroke='%s' stroke-opacity='0.7' stroke-width='1'/>", x,
                   c.y + h / 2.0 + 2, x, c.y + h / 2.0 + (i % 5 ? 4 : 6), ink.c_str());
        }
        break;
    }
    case K::Meter: {
        if (!label.empty()) s += text(c.x - w / 2.0 - 4, c.y + 3, 7.5, ink, label, "end");
        // The frame lies half a pixel outside the meter, so the meter's window does not cover the
        // line.
        s += f("<rect x='%g' y='%g' width='%d' height='%d' fill='none' stroke='#000' stroke-opacity='0.8'/>",
               c.x - w / 2.0 - 0.5, c.y - h / 2.0 - 0.5, w + 1, h + 1);
        break;
    }
    case K::Lamp:
        if (!label.empty()) s += text(c.x - 10, c.y + 3, 7.5, ink, label, "end");
        s += f("<circle cx='%d' cy='%d' r='8' fill='#000' fill-opacity='0.45'/>", c.x, c.y);
        break;
    case K::VSlider: {
        // Track with a scale on both sides and its centre line.
        if (!label.empty()) s += text(c.x, c.y - h / 2.0 - 6, 8, ink, label);
        s += f("<rect x='%g' y='%g' width='6' height='%d' rx='3' fill='#000' fill-opacity='0.6' stroke='#fff' "
               "stroke-opacity='0.12'/>",
               c.x - 3.0, c.y - h / 2.0, h);
        // Nine ticks on each side of the track, the first, middle and last longer and the middle
        // one in the accent colour. As with the horizontal slider they stop 7 short of the ends,
        // so a 120 high slider has them 13.25 apart.
        for (int i = 0; i <= 8; ++i) {
            const double y = c.y - h / 2.0 + 7 + (h - 14) * i / 8.0, len = i % 4 ? 4 : 7;
            for (int side = -1; side <= 1; side += 2)
                s += f("<line x1='%g' y1='%g' x2='%g' y2='%g' stroke='%s' stroke-opacity='%g' stroke-width='1'/>",
                       c.x + side * 12.0, y, c.x + side * (12.0 + len), y, i == 4 ? accent.c_str() : ink.c_str(),
                       i == 4 ? 1.0 : 0.6);
        }
        // The plus sign is added without a look at the value, so this scale suits ranges whose top
        // is above zero, such as a band's boost and cut.
        s += text(c.x + 13, c.y - h / 2.0 + 4, 6, ink, "+" + num(c.max), "start", false, 0, 0.8);
        s += text(c.x + 13, c.y + h / 2.0 - 1, 6, ink, num(c.min), "start", false, 0, 0.8);
        break;
    }
    case K::DropDown:
        if (!label.empty()) s += text(c.x - w / 2.0, c.y - h / 2.0 - 4, 8, ink, label, "start");
        // The recess is one pixel larger than the list on each side, so that a dark rim shows
        // round the window.
        s += f("<rect x='%g' y='%g' width='%d' height='%d' rx='2' fill='#000' fill-opacity='0.6' stroke='#000'/>",
               c.x - w / 2.0 - 1, c.y - h / 2.0 - 1, w + 2, h + 2);
        break;
    case K::Display:
        if (!label.empty()) s += text(c.x, c.y - h / 2.0 - 4, 8, ink, label);
        s += f("<rect x='%g' y='%g' width='%d' height='%d' rx='2' fill='#000' fill-opacity='0.6'/>",
               c.x - w / 2.0 - 2, c.y - h / 2.0 - 2, w + 4, h + 4);
        break;
    case K::Picture:
        // For a lamp picture the label is a printed name. Without a file the label holds the
        // picture's file name, which is why the other branch prints no text.
        if (c.file) {
            // A lamp picture in a dark bezel, its name under it.
            if (!label.empty()) s += text(c.x, c.y + h / 2.0 + 10, 7.5, ink, label);
            s += f("<circle cx='%d' cy='%d' r='%g' fill='#000' fill-opacity='0.55' stroke='#fff' stroke-opacity='0.15'/>",
                   c.x, c.y, w / 2.0 + 2.5);
        } else {
            // A soft shadow under the fixed picture the panel draws on.
            s += f("<rect x='%g' y='%g' width='%d' height='%d' rx='5' fill='#000' fill-opacity='0.5' "
                   "filter='url(#blur2)'/>",
                   c.x - w / 2.0 + 1, c.y - h / 2.0 + 2, w, h);
        }
        break;
    case K::Graph:
        s += f("<rect x='%g' y='%g' width='%d' height='%d' rx='4' fill='#06080a' stroke='%s' stroke-opacity='0.5'/>",
               c.x - w / 2.0 - 3, c.y - h / 2.0 - 3, w + 6, h + 6, accent.c_str());
        break;
    case K::Text:
        // The text itself is the control's: only its window is printed.
        s += f("<rect x='%g' y='%g' width='%d' height='%d' rx='3' fill='#000' fill-opacity='0.6' stroke='%s' "
               "stroke-opacity='0.35'/>",
               c.x - w / 2.0 - 3, c.y - h / 2.0 - 3, w + 6, h + 6, accent.c_str());
        break;
    case K::Caption:
        // The window draws its own text; the face gives it a recessed strip when it is a display.
        if (c.type == 1)
            s += f("<rect x='%g' y='%g' width='%d' height='%d' rx='2' fill='#000' fill-opacity='0.55' stroke='%s' "
                   "stroke-opacity='0.35'/>",
                   c.x - w / 2.0 - 3, c.y - h / 2.0 - 2, w + 6, h + 4, accent.c_str());
        break;
    case K::Strip:
        // The circle sits 6 above the control's centre because the knob fills the upper part of
        // the 48 high window and its caption the rest. Other strips get no markings at all, not
        // even their label.
        if (c.type == 35)
            s += f("<circle cx='%d' cy='%d' r='17' fill='#000' fill-opacity='0.3' filter='url(#blur2)'/>", c.x,
                   c.y - 6);
        break;
    }
    return s;
}

// dB scale printed under a column of meters.
std::string meterScale(const Control& c, const std::string& ink) {
    int w, h;
    controlSize(c, w, h);
    std::string s;
    // Ticks start 2 below the meter. For the header's lowest meter at y 108, 8 high, that is 114,
    // and the figures have their baseline at 124, inside the 128 high face.
    const double x0 = c.x - w / 2.0, y = c.y + h / 2.0 + 2;
    // A scaleTop above zero replaces the dB scale. With 40, for example, the figures read 0, 10,
    // 20, 30 and 40, and min and max are not consulted.
    if (c.scaleTop > 0) {
        // A meter of 0 to 1 whose full scale stands for scaleTop: ticks in eighths, figures in quarters.
        for (int i = 0; i <= 8; ++i) {
            const double x = x0 + w * i / 8.0;
            s += f("<line x1='%g' y1='%g' x2='%g' y2='%g' stroke='%s' stroke-width='1'/>", x, y, x, y + 3, ink.c_str());
            if (i % 2 == 0) s += text(x, y + 10, 6.5, ink, num(c.scaleTop * i / 8.0f), "middle", false, 0, 0.85);
        }
        return s;
    }
    // A tick every 6 dB from the lower end. The 0.01 lets the top value through should the float
    // sum end slightly above it.
    for (float db = c.min; db <= c.max + 0.01f; db += 6) {
        // Places a level in proportion to the range. On a 148 wide meter from -48 to 6, the 0 dB
        // tick is 148 * 48 / 54, about 131.6 from the left.
        const double x = x0 + w * (db - c.min) / (c.max - c.min);
        s += f("<line x1='%g' y1='%g' x2='%g' y2='%g' stroke='%s' stroke-width='1'/>", x, y, x, y + 3, ink.c_str());
        // Every tick is drawn, but figures appear only at multiples of 12, which for -48 to 6
        // gives -48, -36, -24, -12 and 0. This relies on min being a multiple of 6; otherwise the
        // ticks would miss those values.
        if (int(db) % 12 == 0) s += text(x, y + 10, 6.5, ink, num(db), "middle", false, 0, 0.85);
    }
    return s;
}

}  // namespace

// Paints a panel's whole background in layers, each covering the one before: colour, grain,
// shading, rack ears, bevel, name plate, button plate, emblem and last the legends of the
// controls. The order of these blocks is therefore part of the picture. It also sets g_owner as it
// goes, for the benefit of faceTexts.
std::string faceSvg(const Panel& p) {
    // A unit is 64 high, so a three-unit panel is 750 by 192. panelXrc writes the same two figures
    // into the layout, and the face and window must agree.
    const int W = 750, H = 64 * p.units;
    const std::string ink = hex(p.ink), accent = hex(p.accent);
    std::string s = svgOpen(W, H);
    s += f("<rect width='%d' height='%d' fill='%s'/>", W, H, hex(p.face).c_str());
    // The grain's seed comes from the face colour, 0x17181b giving 8, so panels of different
    // colours usually differ in grain while repeated runs give the same one. logoSvg uses the same
    // seed.
    s += finishLayer(p.finish, W, H, p.face % 97);
    // Light at the top, dark at the bottom. The gradient's id is used again by the rack ears
    // below.
    s += f("<linearGradient id='shade' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#fff' "
           "stop-opacity='0.10'/><stop offset='0.5' stop-color='#fff' stop-opacity='0'/><stop offset='1' "
           "stop-color='#000' stop-opacity='0.35'/></linearGradient><rect width='%d' height='%d' fill='url(#shade)'/>",
           W, H);
    // Rack ears with their screws; the strips at both ends are where a panel is dragged.
    for (int side = 0; side < 2; ++side) {
        const int x = side ? W - 28 : 0;
        // The dividing line sits half a pixel inside the ear, on the edge that faces the panel, so
        // that a line one pixel wide falls on a whole pixel.
        s += f("<rect x='%d' y='0' width='28' height='%d' fill='#1c1d20'/>"
               "<rect x='%d' y='0' width='28' height='%d' fill='url(#shade)'/>"
               "<line x1='%g' y1='0' x2='%g' y2='%d' stroke='#000' stroke-opacity='0.7' stroke-width='1'/>",
               x, H, x, H, side ? x + 0.5 : 27.5, side ? x + 0.5 : 27.5, H);
        // One screw in the middle of each unit's height: at 32, 96 and 160 on a three-unit panel.
        for (int u = 0; u < p.units; ++u) s += screw(x + 14, 64 * u + 32);
    }
    // Bevel.
    s += f("<rect x='0.5' y='0.5' width='%d' height='%d' fill='none' stroke='#fff' stroke-opacity='0.18'/>"
           "<line x1='0' y1='%g' x2='%d' y2='%g' stroke='#000' stroke-opacity='0.8' stroke-width='2'/>",
           W - 1, H - 1, H - 1.0, W, H - 1.0);
    // Name plate: title and subtitle fitted to the plate's width.
    const bool tall = p.units >= 2;
    // The title's baseline, from which the rest of the plate is measured. A plateY of 0 means the
    // usual place, 52 or 30. plateRule works out the same figure for itself, so both must be
    // changed together.
    const double ty = p.plateY ? p.plateY : (tall ? 52 : 30);
    const double room = 156, ttl = std::string(p.title).size(), sub = std::string(p.subtitle).size();
    // Solves for the size at which the title just fills the room, taking a bold letter as 0.74 of
    // its size plus the 2.5 spacing passed to text() below. The 11 characters of IMPULSE CAB give
    // (156 / 11 - 2.5) / 0.74, about 15.8; the 5 of TRIAD would give 38.8 and are held at 24.
    const double tsize = std::min(tall ? 24.0 : 18.0, (room / ttl - 2.5) / 0.74);
    // The same sum for the lighter subtitle, with its own letter width and spacing. The 31
    // characters of "Modelled cabinet and microphone" come to about 7.6, below the limit of 9.5.
    const double ssize = std::min(tall ? 9.5 : 8.0, (room / sub - 0.8) / 0.56);
    // A panel of one unit, or one that sets its own plateY, gets the closer line spacing. With the
    // usual baseline of 30 the lines then fall at 44, 49 and 58, inside a height of 64.
    const bool compact = !tall || p.plateY;
    g_owner = -1;
    s += text(44, ty, tsize, accent, p.title, "start", true, 2.5);
    s += text(45, ty + (compact ? 14 : 18), ssize, ink, p.subtitle, "start", false, 0.8, 0.9);
    double ruleY, ruleX0, ruleX1;
    // The rule's place is asked for rather than worked out here, so that other callers of
    // plateRule get exactly the line that is drawn.
    plateRule(p, ruleY, ruleX0, ruleX1);
    s += f("<line x1='%g' y1='%g' x2='%g' y2='%g' stroke='%s' stroke-opacity='0.6' stroke-width='1.2'/>", ruleX0,
           ruleY, ruleX1, ruleY, accent.c_str());
    s += text(45, ty + (compact ? 28 : 38), compact ? 6.5 : 7.5, ink, "OSTREL ELECTRONICS", "start", true, 1.6, 0.7);
    // The small-button plate.
    if (p.buttonsX >= 0)
        s += f("<rect x='%d' y='%d' width='44' height='%d' rx='4' fill='#000' fill-opacity='0.45' stroke='#fff' "
               "stroke-opacity='0.12'/>",
               p.buttonsX - 5, std::max(1, p.buttonsY - 4), std::min(58, H - p.buttonsY + 2));
    if (p.emblem) {
        // The signal forks into chains A and B; the chain this panel begins is lit.
        const double y = H / 2.0;
        // The incoming line stops at x 540, where both branches start. The emblem takes the space
        // from 470 to about 660, so controls on such a panel must keep clear of it.
        s += f("<path d='M 470 %g H 540' stroke='%s' stroke-width='2.5' fill='none' stroke-opacity='0.8'/>", y,
               ink.c_str());
        for (int k = 0; k < 2; ++k) {
            // True for the upper branch when the emblem is 'A' and for the lower one when it is
            // not, so any other letter lights B.
            const bool lit = (p.emblem == 'A') == (k == 0);
            // The branches run 14 above and 14 below the middle: at 18 and 46 on a panel of one
            // unit.
            const double ey = y + (k ? 14 : -14);
            const std::string colour = lit ? accent : ink;
            s += f("<path d='M 540 %g C 560 %g, 565 %g, 590 %g H 640' stroke='%s' stroke-width='%g' fill='none' "
                   "stroke-opacity='%g'/><path d='M 640 %g l -8 -5 v 10 z' fill='%s' fill-opacity='%g'/>",
                   y, y, ey, ey, colour.c_str(), lit ? 3.0 : 2.0, lit ? 1.0 : 0.45, ey, colour.c_str(),
                   lit ? 1.0 : 0.45);
            s += text(652, ey + 4, 11, colour, k ? "B" : "A", "start", true, 0, lit ? 1.0 : 0.5);
        }
    }
    bool scaled = false;
    // The order of the controls decides which legend lies on top where two overlap.
    for (const Control& c : p.controls) {
        // The index comes from the element's address, so the loop variable must stay a reference;
        // a copy would have an address outside the vector.
        g_owner = int(&c - p.controls.data());
        s += legend(c, ink, accent);
        // Only the first meter met triggers a scale, so a panel with two columns of meters gets
        // one scale, under the column of that first meter.
        if (c.kind == K::Meter && !scaled) {
            // One scale under the lowest meter of the column.
            const Control* low = &c;
            // Meters belong to one column when their x is equal. In the header, with meters at 82,
            // 95 and 108, this settles on the one at 108.
            for (const Control& o : p.controls)
                if (o.kind == K::Meter && o.x == c.x && o.y > low->y) low = &o;
            // The figures are noted as belonging to the lowest meter, whose range they show, and
            // not to the one that triggered them. The next turn of the loop sets the owner afresh.
            g_owner = int(low - p.controls.data());
            s += meterScale(*low, ink);
            scaled = true;
        }
    }
    // Puts the owner back to the plate, so that no control's index is left behind for text printed
    // later.
    g_owner = -1;
    return s + svgClose();
}

// Lists each text on a face with its place, size and owner, by drawing the face for real and
// throwing the picture away. The list therefore cannot drift from what faceSvg prints.
std::vector<PrintedText> faceTexts(const Panel& p) {
    std::vector<PrintedText> noted;
    g_noted = &noted;
    faceSvg(p);
    // The pointer refers to a local vector and must be cleared before the function ends, or the
    // next text() would write into a vector that no longer exists.
    g_noted = nullptr;
    return noted;
}

// Gives the line under the plate's title and subtitle as one y and two x values. The drop of 19 or
// 26 places it between the subtitle and the maker's name: for a usual two-unit panel these stand
// at 70, 78 and 90.
void plateRule(const Panel& p, double& y, double& x0, double& x1) {
    const bool tall = p.units >= 2;
    const double ty = p.plateY ? p.plateY : (tall ? 52 : 30);
    y = ty + ((!tall || p.plateY) ? 19 : 26);
    x0 = 44;
    x1 = 200;
}

// Draws a small sign for a panel in its own colours and finish, at whatever size the caller asks
// for. It repeats the layers of faceSvg on a smaller area, without controls or hardware.
std::string logoSvg(const Panel& p, int w, int h) {
    const std::string ink = hex(p.ink), accent = hex(p.accent);
    std::string s = svgOpen(w, h);
    s += f("<rect width='%d' height='%d' fill='%s'/>", w, h, hex(p.face).c_str());
    s += finishLayer(p.finish, w, h, p.face % 97);
    s += f("<linearGradient id='shade' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#fff' "
           "stop-opacity='0.12'/><stop offset='1' stop-color='#000' stop-opacity='0.4'/></linearGradient>"
           "<rect width='%d' height='%d' fill='url(#shade)'/>",
           w, h);
    const std::string title = p.title;
    // Fits the title to the width with a margin, up to size 20. Eight letters on a sign 120 wide
    // give 108 / (0.78 * 8 + 0.6), about 15.8.
    const double size = std::min(20.0, (w - 12) / (0.78 * title.size() + 0.6));
    // The text is centred on x but y is its baseline, so a fifth of the size is added to bring the
    // letters nearer to the middle.
    s += text(w / 2.0, h / 2.0 + size * 0.2, size, accent, title, "middle", true, 1.2);
    s += f("<line x1='14' y1='%g' x2='%d' y2='%g' stroke='%s' stroke-opacity='0.6'/>", h / 2.0 + size * 0.2 + 6,
           w - 14, h / 2.0 + size * 0.2 + 6, accent.c_str());
    s += text(w / 2.0, h - 8, 7, ink, "OSTREL ELECTRONICS", "middle", true, 1.2, 0.75);
    return s + svgClose();
}

// ---------------------------------------------------------------- layouts

namespace {

// Values are escaped here, so callers pass plain text. The element name is written as it stands
// and has to be valid XML, with its capitals exactly as the control expects.
std::string param(const char* name, const std::string& value) {
    return f("      <%s>%s</%s>\n", name, esc(value).c_str(), name);
}

// Makes a tool tip from the label's title, with a capital at the start of each word: "BLEND 1"
// becomes "Blend 1: %.1f". The names of a stepped knob's positions are left out.
std::string tipFor(const Control& c) {
    const std::string first = labelParts(c.label)[0];
    const std::string label = first.empty() ? "Value" : first;
    std::string pretty;
    bool up = true;
    for (char ch : label) {
        // The cast matters because tolower takes the value of an unsigned char; a negative char
        // would be outside its domain.
        pretty += up ? ch : char(std::tolower(static_cast<unsigned char>(ch)));
        up = ch == ' ';
    }
    // The placeholder is meant to reach the layout unchanged, for the control to fill in. It
    // survives param because it is passed there as a value and not as a format.
    return pretty + ": %.1f";
}

}  // namespace

// Writes one panel's XRC object with a child object for each control. The layout name and the
// control names go in without escaping, so they must be plain identifiers.
std::string panelXrc(const Panel& p) {
    std::string s = f("  <object class=\"wxPanel\" name=\"%s\">\n    <size>750,%d</size>\n", p.layout, 64 * p.units);
    for (const Control& c : p.controls) {
        int w, h;
        controlSize(c, w, h);
        const char* cls = "";
        // This first switch picks the window class, the second further down the class's settings.
        // Several kinds share a class and differ in the settings alone, so a new Kind needs a case
        // in both.
        switch (c.kind) {
        case K::Knob: cls = "qwxKnob"; break;
        case K::Lever:
        case K::Strip: cls = "qwxFilmStripControl"; break;
        case K::Button: cls = "qwxPushButton"; break;
        case K::Slider:
        case K::VSlider: cls = "qwxSlider"; break;
        case K::Meter:
        case K::Lamp: cls = "qwxSimpleProgress"; break;
        case K::DropDown: cls = "qwxDropDown"; break;
        case K::Display: cls = "qwxTextDisplay"; break;
        case K::Picture: cls = "qwxStaticBitmap"; break;
        case K::Text: cls = "qwxStaticText"; break;
        case K::Graph: cls = "qwxGraph"; break;
        case K::Caption: cls = "qwxStaticText"; break;
        }
        s += f("    <object class=\"%s\" name=\"%s\">\n", cls, c.name);
        // XRC wants the upper left corner while the table holds the centre. The PROGRAM list at
        // 405, 32, sized 310 by 20, gets the position 250, 22.
        s += f("      <pos>%d,%d</pos>\n      <size>%d,%d</size>\n", c.x - w / 2, c.y - h / 2, w, h);
        switch (c.kind) {
        case K::Knob:
        case K::Lever:
        case K::Strip:
            // The taper is written only when it is above zero, so controls without one keep the
            // class's own behaviour.
            if (c.taper > 0) s += param("fLog", num(c.taper));
            s += param("fMin", num(c.min)) + param("fMax", num(c.max)) + param("fValue", num(c.value));
            s += param("BITMAP_PATH", "skins") + param("Type", f("%d", c.type));
            // This strip knob carries its caption in its own window, so the label goes into the
            // layout here, in the panel's ink, while legend leaves it unprinted.
            if (c.kind == K::Strip && c.type == 35)
                s += param("Label", labelParts(c.label)[0]) + param("LabelSize", "13") +
                     param("fg", f("#%06x", unsigned(p.ink)));
            // A lever gets the integer lock in place of a tool tip; knobs and strips get the tip.
            if (c.kind == K::Lever) s += param("INTEGER_LOCKED", "1");
            else s += param("qwxToolTip", tipFor(c));
            // A control with a param of -1, such as the DRIVE knob of speaker_01, is marked as not
            // open to MIDI.
            s += param("midiAware", c.param >= 0 ? "1" : "0");
            break;
        case K::Button: {
            const ButtonArt* b = findButton(c.type);
            s += param("BITMAP_PATH", "skins") + param("Type", f("%d", c.type));
            s += param("STICKY", b && b->sticky ? "1" : "0") + param("HOVERING_SQUARE", "1");
            if (c.group > 0) s += param("Group", f("%d", c.group));
            // A button has to be sticky as well as have a parameter. INVERT, Type 70 with param
            // 19, qualifies; 50/50, Type 71, has a parameter too but is not sticky and gets 0.
            s += param("midiAware", c.param >= 0 && b && b->sticky ? "1" : "0");
            if (c.group > 0) s += param("Group", f("%d", c.group));
            break;
        }
        case K::Slider:
        case K::VSlider:
            if (c.taper > 0) s += param("fLog", num(c.taper));
            // Sliders are marked for MIDI whatever their param, unlike knobs and buttons. One
            // class serves both directions, so IsVertical is what tells them apart.
            s += param("midiAware", "1") + param("IsVertical", c.kind == K::VSlider ? "1" : "0") +
                 param("fMin", num(c.min)) +
                 param("fMax", num(c.max)) + param("fValue", num(c.value)) + param("BITMAP_PATH", "skins") +
                 param("Type", f("%d", c.type)) + param("qwxToolTip", tipFor(c));
            break;
        case K::Meter:
        case K::Lamp:
            s += param("fMin", num(c.min)) + param("fMax", num(c.max)) + param("fValue", num(c.value)) +
                 param("BITMAP_PATH", "skins") + param("Type", f("%d", c.type));
            break;
        case K::DropDown:
            // A list without a parameter can be edited: PROGRAM and BANK are such lists, while the
            // impulse and room lists, tied to parameter 116, cannot be.
            s += param("BITMAP_PATH", "skins") + param("Type", f("%d", c.type)) +
                 param("Editable", c.param < 0 ? "1" : "0") + param("fg", "#ffc860") + param("bg", "#0c0d0f");
            break;
        case K::Display:
            // The element is TYPE in capitals here and for graphs, but Type for the other
            // controls. XML tells the two apart, so they must not be unified.
            s += param("BITMAP_PATH", "skins") + param("TYPE", f("%d", c.type)) + param("ROWS", "1");
            break;
        // One of file and label has to be set, because a null label cannot be appended to the
        // folder name. A file is written as it stands, whereas a label is taken as a name inside
        // skins.
        case K::Picture:
            // A lamp names its picture in `file`; a display picture in its label.
            if (c.file)
                s += param("BitmapFile", c.file);
            else
                s += param("BitmapFile", std::string("skins/") + c.label);
            break;
        case K::Graph: s += param("BITMAP_PATH", "skins") + param("TYPE", "0"); break;
        case K::Text:
            // Here the label is the control's starting text, written whole and without splitting
            // at bars; a null label becomes an empty text.
            s += param("SETLABEL", c.label ? c.label : "") + param("fg", "#ffc860") + param("bg", "#0c0d0f");
            break;
        case K::Caption:
            // No background colour is given, since the face behind a caption is either bare or a
            // printed strip. The amber ink goes with that strip, so the type test must match the
            // one in legend.
            s += param("SETLABEL", c.label ? c.label : "") + param("fg", c.type == 1 ? "#ffc860" : "#e8e8e8");
            break;
        }
        s += "    </object>\n";
    }
    return s + "  </object>\n";
}

// Builds the text the module chooser reads for one panel. moduleName and description must both be
// set, since a null pointer cannot be appended to a string. chainHeader has neither, so callers
// have to leave such panels out.
std::string iniText(const Panel& p) {
    return f("; Module description shown by the module chooser.\n; Generated by %s.\n", "tools/skingen") +
           "Module name = " + p.moduleName + "\nDescription = " + p.description + "\n";
}

}  // namespace skin

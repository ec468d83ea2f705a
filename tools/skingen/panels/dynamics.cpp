// The faces of the compressors and the limiter: knobs in a row, and a meter of
// the gain reduction whose printed scale is what a full meter stands for.
#include "../skinPanels.h"

namespace {

using K = skin::Kind;
using skin::Finish;

// The control itself runs from 0 to 1 and starts at 0 whatever the scale; top only changes the
// number kept in scaleTop, which is 24 on three of the panels and 48 on the valve compressor. The
// name is fixed, so a second meter on the same panel would carry the same one.
skin::Control meter(int x, int y, const char* label, float top) {
    skin::Control c{K::Meter, "IDS_PROGRESS_COMPRESSION", x, y, label, 1, -1, 0, 1, 0};
    // Set by name, since the braces above end at the starting value.
    c.scaleTop = top;
    return c;
}

std::vector<skin::Panel> rows() {
    // Kept in a local rather than returned at once, because one row is still changed below. The
    // ranges belong to the row and not to the label: VOLUME spans 16 dB either way under parameter
    // 113, while the limiter's OUTPUT spans 32 under 229.
    std::vector<skin::Panel> r = {
        {"compressor_simple", "IDS_COMPRESSOR_SIMPLE_GUI", 2, "SQUASH", "Soft-knee compressor", 0x1c2a3a, 0xe4edf6,
         0x5cc8ff, Finish::Painted, 674, 5, "Squash compressor",
         "A soft-knee compressor that evens out the level; its make-up gain keeps the volume where it was.",
         {{K::Knob, "IDS_COMPRESSION", 240, 74, "COMPRESS", 2, 110, 0, 10, 5},
          {K::Knob, "IDS_THRESHOLD", 312, 74, "THRESHOLD", 2, 111, -48, 0, -48},
          {K::Knob, "IDS_ATTACK_MS", 384, 74, "SPEED", 2, 262, 1, 500, 100},
          {K::Knob, "IDS_VOLUME", 456, 74, "VOLUME", 2, 113, -16, 16, 0},
          meter(600, 70, "GR dB", 24)}},
        {"limiter", "IDS_LIMITER_GUI", 2, "CEILING", "Level limiter", 0x3a1c1e, 0xf6e6e6, 0xff6a58,
         Finish::Painted, 674, 5, "Ceiling limiter",
         "Holds the level close to its threshold, whatever comes in.",
         {{K::Knob, "IDS_THRESHOLD", 260, 74, "THRESHOLD", 2, 111, -48, 0, -16},
          {K::Knob, "IDS_ATTACK_MS", 340, 74, "SPEED", 2, 262, 1, 500, 50},
          {K::Knob, "IDS_VOLUME", 420, 74, "OUTPUT", 2, 229, -32, 32, 0},
          meter(570, 70, "GR dB", 24)}},
        {"compressor2", "IDS_COMPRESSOR2_GUI", 2, "LEVELLER", "RMS compressor", 0x222e24, 0xe6f0e2, 0x9ce05e,
         Finish::Brushed, 674, 5, "Leveller compressor",
         "Compresses by the average level, with attack and release; a stereo pair shares one gain.",
         {{K::Knob, "IDS_COMPRESSION", 224, 74, "RATIO", 2, 110, 0, 10, 4},
          {K::Knob, "IDS_THRESHOLD", 287, 74, "THRESHOLD", 2, 111, -48, 0, -24},
          {K::Knob, "IDS_ATTACK", 350, 74, "ATTACK", 2, 206, 1, 100, 10},
          {K::Knob, "IDS_RELEASE", 413, 74, "RELEASE", 2, 207, 1, 1000, 100},
          {K::Knob, "IDS_VOLUME", 476, 74, "VOLUME", 2, 113, -16, 16, 0},
          meter(616, 70, "COMP", 24)}},
        {"compressor_tube", "IDS_COMPRESSOR_TUBE_GUI", 3, "THERMION", "Valve compressor", 0x2c2218, 0xf2e6cc,
         0xffb040, Finish::Tolex, 674, 5, "Thermion valve compressor",
         "An RMS compressor between two triode stages and an output transformer; saturation drives the valves.",
         {{K::Knob, "IDS_COMPRESSION", 260, 78, "RATIO", 2, 110, 0, 10, 4},
          {K::Knob, "IDS_THRESHOLD", 330, 78, "THRESHOLD", 2, 111, -48, 0, -24},
          {K::Knob, "IDS_ATTACK", 400, 78, "ATTACK", 2, 206, 1, 100, 10},
          {K::Knob, "IDS_RELEASE", 470, 78, "RELEASE", 2, 207, 1, 1000, 100},
          {K::Knob, "IDS_SATURATION", 260, 152, "SATURATION", 2, 208, 0, 10, 0},
          {K::Knob, "IDS_VOLUME", 330, 152, "VOLUME", 2, 113, -16, 16, 0},
          {K::Button, "IDS_BASSCUT", 410, 150, "", 75, 19},
          meter(600, 150, "COMP", 48)}},
    };
    // The index relies on compressor_simple being the first row. A row inserted before it would
    // receive this background instead, so new compressors go after it or the index changes too.
    r[0].faceName = "comp_simple_background.jpg";
    return r;
}

// Registers the table during static initialisation. The function above already holds the name
// rows, so the object needs another one.
const skin::PanelRows family("dynamics", rows);

}  // namespace

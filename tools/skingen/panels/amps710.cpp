// The complete amplifiers' panel rows (amp_07 .. amp_10).
#include "panelParts.h"

namespace {

using skin::Finish;
using K = skin::Kind;

// The object is built at program start, before main, and hands over a name and a function that
// returns the panels. Values are matched by position, so one inserted in the middle shifts those
// after it; buttons stop early and leave the later fields at their defaults. A label does not
// settle the number beside it: 247 stands with PRESENCE in amp_07 but with CUT in amp_09, while
// PRESENCE in amp_10 has 199. Copy a row between panels only after checking its number. The OUTPUT
// knob is alike in all four, with 248 and the shared kOutLow and kOutHigh limits.
const skin::PanelRows rows("amps710", [] {
    return std::vector<skin::Panel>{
        {"amp_07", "IDS_AMP_07_GUI", 3, "EMBERLINE", "Two-channel head with voicing buttons", 0x2a1410, 0xf6e6d6,
         0xff8a2a, Finish::Tolex, 674, 63, "Emberline two-channel head",
         "Orange and Red channels with five voicings that change tubes, filters, presence and feedback.",
         {{K::Knob, "IDS_GAIN1", 252, 76, "GAIN", 2, 106, 0, 10, 5},
          {K::Knob, "IDS_EQ_BASS", 320, 76, "BASS", 2, 244, 0, 10, 7},
          {K::Knob, "IDS_EQ_MID", 388, 76, "MIDDLE", 2, 245, 0, 10, 7},
          {K::Knob, "IDS_EQ_TREBLE", 456, 76, "TREBLE", 2, 246, 0, 10, 7},
          {K::Knob, "IDS_PRESENCE", 524, 76, "PRESENCE", 2, 247, 0, 10, 5},
          {K::Knob, "IDS_DRIVE", 592, 76, "DRIVE", 2, 23, 0, 10, 7},
          {K::Button, "IDS_OR_NORM", 262, 150, "", 110, 180},
          {K::Button, "IDS_OR_CLN", 324, 150, "ORANGE", 111, 181},
          {K::Button, "IDS_OR_MOD", 386, 150, "", 112, 182},
          {K::Button, "IDS_RED_NORM", 464, 150, "RED", 113, 183},
          {K::Button, "IDS_RED_VINT", 526, 150, "", 114, 198},
          {K::Knob, "IDS_OUTPUT_ADJUST", 610, 152, "OUTPUT", 2, 248, skin::kOutLow, skin::kOutHigh, 0}}},
        {"amp_08", "IDS_AMP_08_GUI", 3, "DEEPWELL", "Bass and guitar channel head", 0x1a1e24, 0xe6eaf0, 0x70b8ff,
         Finish::Brushed, 674, 52, "Deepwell bass and guitar head",
         "A bass channel with a deep switch and a guitar channel with a bright switch, one 6L6 power section.",
         {{K::Knob, "IDS_GAIN1", 252, 76, "GAIN", 2, 106, 0, 10, 5},
          {K::Knob, "IDS_EQ_BASS", 320, 76, "BASS", 2, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_MID", 388, 76, "MIDDLE", 2, 245, 0, 10, 4},
          {K::Knob, "IDS_EQ_TREBLE", 456, 76, "TREBLE", 2, 246, 0, 10, 7},
          {K::Knob, "IDS_DRIVE", 524, 76, "DRIVE", 2, 23, 0, 10, 10},
          {K::Knob, "IDS_OUTPUT_ADJUST", 600, 76, "OUTPUT", 2, 248, skin::kOutLow, skin::kOutHigh, 0},
          {K::Lever, "IDS_CHANNELSWITCH", 280, 150, "BASS|GUITAR", 50, 4, 0, 1, 0},
          {K::Lever, "IDS_DEEPSWITCH", 380, 150, "FLAT|DEEP", 50, 19, 0, 1, 1},
          {K::Lever, "IDS_BRIGHTSWITCH", 480, 150, "NORMAL|BRIGHT", 50, 20, 0, 1, 0}}},
        {"amp_09", "IDS_AMP_09_GUI", 3, "TRILLIUM", "Three-channel combo with tremolo", 0x2e2618, 0xf4ecd8, 0xe8c060,
         Finish::Tolex, 674, 55, "Trillium three-channel combo",
         "Normal, brilliant and tremolo channels mixed at the phase inverter, a tone cut and EL84 power.",
         {{K::Knob, "IDS_GAIN1", 252, 76, "NORMAL", 2, 106, 0, 10, 3},
          {K::Knob, "IDS_GAIN3", 320, 76, "BRILLIANT", 2, 108, 0, 10, 10},
          {K::Knob, "IDS_BASS", 388, 76, "BASS", 2, 244, 0, 10, 5},
          {K::Knob, "IDS_TREBLE", 456, 76, "TREBLE", 2, 246, 0, 10, 5},
          {K::Knob, "IDS_TONECUT", 524, 76, "CUT", 2, 247, 0, 10, 0},
          {K::Knob, "IDS_GAIN2", 252, 152, "VIBE VOL", 2, 107, 0, 10, 7},
          {K::Knob, "IDS_TREMOLO_SPEED", 320, 152, "SPEED", 2, 167, 0, 10, 0},
          {K::Knob, "IDS_TREMOLO_DEPTH", 388, 152, "DEPTH", 2, 166, 0, 10, 0},
          {K::Knob, "IDS_OUTPUT_ADJUST", 524, 152, "OUTPUT", 2, 248, skin::kOutLow, skin::kOutHigh, 0}}},
        {"amp_10", "IDS_AMP_10_GUI", 3, "FLINTCREST", "Two-gain head with diode clipping", 0x161616, 0xeee2c8,
         0xe0a038, Finish::Brushed, 674, 57, "Flintcrest diode lead head",
         "Two gain pots around a clipping diode pair, a 900-series tone stack, master and presence, EL34 power.",
         {{K::Knob, "IDS_GAIN1", 252, 76, "GAIN 1", 2, 106, 0, 10, 5},
          {K::Knob, "IDS_GAIN2", 320, 76, "GAIN 2", 2, 107, 0, 10, 10},
          {K::Knob, "IDS_MASTER", 388, 76, "MASTER", 2, 23, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 456, 76, "OUTPUT", 2, 248, skin::kOutLow, skin::kOutHigh, 0},
          {K::Knob, "IDS_BASS", 252, 152, "BASS", 2, 1, 0, 10, 5},
          {K::Knob, "IDS_MID", 320, 152, "MIDDLE", 2, 2, 0, 10, 5},
          {K::Knob, "IDS_TREBLE", 388, 152, "TREBLE", 2, 3, 0, 10, 5},
          {K::Knob, "IDS_PRESENCE", 456, 152, "PRESENCE", 2, 199, 0, 10, 5}}},
    };
});

}  // namespace

// The preamps' panel rows (pre_01 .. pre_08).
#include "../skinPanels.h"

namespace {

using skin::Finish;
using K = skin::Kind;
// Range of the OUTPUT knobs in this file. The bounds are symmetric, so the start value 0 used in
// the rows lies exactly halfway: (0 + 32) / 64 = 0.5. Changing only one of them would move that
// resting point off centre.
const float L = -32, H = 32;

// The tone knobs keep their param numbers from panel to panel: 244 bass, 245 middle, 246 treble,
// and 249 for the output. pre_04 has no middle knob, so 245 does not occur there. The gain
// differs: it is param 0 on pre_01 but 106 on the other panels, with 107 for the second channel of
// pre_03.
const skin::PanelRows rows("preamps", [] {
    // The number after a knob's caption follows the room it has: 1 where neighbouring knobs stand
    // 80 or more apart, 3 for the crowded DEPTH and SPEED at 48. A lever has 50 in that place,
    // joins its two position names with a bar, and starts at 0.5f, halfway through its range of 0
    // to 1.
    return std::vector<skin::Panel>{
        {"pre_01", "IDS_PRE_01_GUI", 2, "CASCADE", "Three-triode preamp", 0x2b1d14, 0xf1e4cc, 0xe89a3c,
         Finish::Tolex, 674, 5, "Cascade triode preamp",
         "Three triodes in a row with a bright gain pot between the first two, and a passive tone stack.",
         {{K::Knob, "IDS_GAIN", 276, 74, "GAIN", 1, 0, 0, 10, 3},
          {K::Knob, "IDS_EQ_BASS", 370, 74, "BASS", 2, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_MID", 440, 74, "MIDDLE", 2, 245, 0, 10, 5},
          {K::Knob, "IDS_EQ_TREBLE", 510, 74, "TREBLE", 2, 246, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 620, 74, "OUTPUT", 2, 249, L, H, 0}}},
        {"pre_03", "IDS_PRE_03_GUI", 2, "TWINFLOW", "Two-channel preamp with tremolo", 0x1d2a2e, 0xe4eef0,
         0x58c8d8, Finish::Painted, 634, 5, "Twinflow tremolo preamp",
         "Two input channels with their own volumes, a sine tremolo on channel II, and a passive tone stack.",
         {{K::Knob, "IDS_GAIN1", 246, 78, "VOL I", 2, 106, 0, 10, 5},
          {K::Knob, "IDS_GAIN2", 304, 78, "VOL II", 2, 107, 0, 10, 5},
          {K::Knob, "IDS_TREMOLO_DEPTH", 364, 78, "DEPTH", 3, 166, 0, 10, 0},
          {K::Knob, "IDS_TREMOLO_SPEED", 412, 78, "SPEED", 3, 167, 0, 10, 6},
          {K::Knob, "IDS_EQ_BASS", 474, 78, "BASS", 2, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_MID", 530, 78, "MIDDLE", 2, 245, 0, 10, 5},
          {K::Knob, "IDS_EQ_TREBLE", 586, 78, "TREBLE", 2, 246, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 650, 86, "OUTPUT", 3, 249, L, H, 0}}},
        {"pre_04", "IDS_PRE_04_GUI", 2, "UNDERTOW", "Bass preamp with deep switch", 0x202024, 0xe8e8ea, 0x9fb0ff,
         Finish::Brushed, 674, 5, "Undertow bass preamp",
         "Two triodes around a bass tone stack whose deep switch doubles its capacitors.",
         {{K::Lever, "IDS_DEEPSWITCH", 246, 74, "NORMAL|DEEP", 50, 19, 0, 1, 0.5f},
          {K::Knob, "IDS_GAIN1", 320, 74, "GAIN", 1, 106, 0, 10, 5},
          {K::Knob, "IDS_EQ_BASS", 410, 74, "BASS", 1, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_TREBLE", 500, 74, "TREBLE", 1, 246, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 610, 74, "OUTPUT", 2, 249, L, H, 0}}},
        {"pre_05", "IDS_PRE_05_GUI", 2, "GLIMMER", "Two-triode preamp with bright switch", 0x3a3226, 0xf6eed8,
         0xf0c850, Finish::Tolex, 674, 5, "Glimmer bright preamp",
         "Two triodes around a tweed tone stack, with a bright capacitor on the gain pot that a switch takes out.",
         {{K::Lever, "IDS_BRIGHTSWITCH", 246, 74, "NORMAL|BRIGHT", 50, 20, 0, 1, 0.5f},
          {K::Knob, "IDS_GAIN1", 314, 74, "GAIN", 1, 106, 0, 10, 5},
          {K::Knob, "IDS_EQ_BASS", 394, 74, "BASS", 2, 244, 0, 10, 5},
          {K::Knob, "IDS_EQ_MID", 458, 74, "MIDDLE", 2, 245, 0, 10, 5},
          {K::Knob, "IDS_EQ_TREBLE", 522, 74, "TREBLE", 2, 246, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 616, 74, "OUTPUT", 2, 249, L, H, 0}}},
    };
});

}  // namespace

// Panel rows of the filter and pitch effects: wah, phaser, auto-swell, octave down.
#include "../skinPanels.h"

namespace skin {

namespace {

using K = Kind;

// The selector buttons write 0, 10, 0, 0 for range, value and width only to reach the last number,
// their release group. On the wah the four mode buttons share group 1 and the three filter buttons
// group 2, so picking a filter leaves the mode alone; a button given the wrong number would join
// the other set. Each of them has its own type number and -1 for the parameter. The phaser uses
// group 1 again for its sine and ramp pair, on its own panel.
std::vector<Panel> rows() {
    return {
        {"wah", "IDS_WAH_GUI", 3, "SWEEPER", "Four-mode wah", 0x2d1f2a, 0xf4e6f0, 0xff80c0, Finish::Painted, 674, 5,
         "Sweeper wah",
         "A swept filter run by tempo, a pedal, your playing or the envelope, with octave overtones.",
         {{K::Knob, "IDS_MIN_FREQ", 262, 74, "FROM Hz", 2, 11, 10, 22000, 200},
          {K::Knob, "IDS_MIN_Q", 332, 74, "FROM Q", 2, 13, 0, 10, 1.5f},
          {K::Knob, "IDS_MAX_FREQ", 412, 74, "TO Hz", 2, 15, 10, 22000, 1500},
          {K::Knob, "IDS_MAX_Q", 482, 74, "TO Q", 2, 17, 0, 10, 1.6f},
          {K::Knob, "IDS_OVERTONES", 582, 74, "OVERTONES", 2, 178, 0, 10, 0},
          {K::Knob, "IDS_AMOUNT", 262, 154, "AMOUNT", 2, 242, 0, 10, 2},
          {K::Knob, "IDS_MIX", 582, 154, "MIX %", 2, 243, 0, 100, 100},
          {K::Button, "IDS_TYPE_BPM", 338, 140, "", 410, -1, 0, 10, 0, 0, 1},
          {K::Button, "IDS_TYPE_MIDI", 390, 140, "", 411, -1, 0, 10, 0, 0, 1},
          {K::Button, "IDS_TYPE_SMART", 442, 140, "", 412, -1, 0, 10, 0, 0, 1},
          {K::Button, "IDS_TYPE_AUTO", 494, 140, "", 413, -1, 0, 10, 0, 0, 1},
          {K::Button, "IDS_LP", 372, 170, "", 414, -1, 0, 10, 0, 0, 2},
          {K::Button, "IDS_BP", 416, 170, "", 415, -1, 0, 10, 0, 0, 2},
          {K::Button, "IDS_HP", 460, 170, "", 416, -1, 0, 10, 0, 0, 2}}},
        {"fx_03", "IDS_FX_03_GUI", 2, "SPIRAL", "Stereo phaser", 0x1c2633, 0xe4ecf6, 0x70b0ff, Finish::Brushed, 674,
         5, "Spiral phaser", "Six all-pass stages swept by a sine or a ramp, with feedback, colour and stereo spread.",
         {{K::Knob, "IDS_FROM_FREQ", 240, 76, "FROM", 3, 29, 100, 500, 150},
          {K::Knob, "IDS_TO_FREQ", 294, 76, "TO", 3, 30, 200, 2000, 1500},
          {K::Knob, "IDS_RATE", 348, 76, "RATE", 3, 31, 0, 10, 1},
          {K::Knob, "IDS_FEEDBACK", 402, 76, "REGEN", 3, 142, 0, 10, 5},
          {K::Knob, "IDS_DEPTH", 456, 76, "DEPTH", 3, 144, 0, 10, 7},
          {K::Knob, "IDS_COLORING_AMOUNT", 510, 76, "COLOR", 3, 163, -16, 16, 0},
          {K::Knob, "IDS_STEREO", 564, 76, "WIDTH", 3, 145, 0, 10, 5},
          {K::Button, "IDS_SINE", 628, 60, "", 417, -1, 0, 10, 0, 0, 1},
          {K::Button, "IDS_RAMP", 628, 88, "", 418, -1, 0, 10, 0, 0, 1}}},
        {"fx_auto_swell", "IDS_FX_AUTO_SWELL_GUI", 2, "BLOOM", "Automatic volume swell", 0x2a2a1c, 0xf2f0dc, 0xe8d060,
         Finish::Tolex, 674, 5, "Bloom auto-swell",
         "Fades every note in from silence, with a short tonal colouring on each swell.",
         {{K::Knob, "IDS_SENS", 282, 76, "SENSITIVITY", 2, 160, 0, 10, 6},
          {K::Knob, "IDS_ATTACK", 372, 76, "SWELL", 2, 112, 0, 10, 3.5f},
          {K::Knob, "IDS_DELAY", 462, 76, "LOOK ms", 2, 159, -20, 20, -7},
          {K::Knob, "IDS_MODULATION", 552, 76, "COLOUR dB", 2, 161, -32, 32, 0}}},
        {"fx_octapus", "IDS_FX_OCTAPUS_GUI", 2, "SUBTERRA", "Octave down", 0x1a2424, 0xdff0ee, 0x50e0d0,
         Finish::Painted, 674, 5, "Subterra octave",
         "Adds a square-wave voice one octave below the note, with its own tone and level.",
         {{K::Knob, "IDS_DB1", 282, 76, "OCTAVE dB", 2, 38, -32, 12, -3},
          {K::Knob, "IDS_DB_ORIGINAL", 372, 76, "DRY dB", 2, 40, -32, 12, -3},
          {K::Knob, "IDS_FREQ", 462, 76, "TONE Hz", 2, 11, 10, 2000, 150},
          {K::Knob, "IDS_Q", 552, 76, "RESONANCE", 2, 13, 0, 10, 0.7f}}},
    };
}

// Passes the function above, which already has the name rows, and registers the family during
// static initialisation. The table sets limits per knob and no relation between knobs: on the
// phaser FROM reaches 500 while TO goes down to 200, so the start of a sweep can be set above its
// end. Parameter numbers come back on several panels with other limits, such as 11, which spans 10
// to 22000 on the wah and 10 to 2000 on the octave, so a range has to be changed in each row.
const PanelRows registered("filterfx", rows);

}  // namespace

}  // namespace skin

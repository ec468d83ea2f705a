// Panel rows of the modulation effects: chorus, flanger, vibrato and tremolo.
#include "panelParts.h"

namespace {

using K = skin::Kind;
using skin::Finish;

// The Tube/Digital pair releases each other.
constexpr int kModeGroup = 1;

// Unlike the knobs of other families this one has no default range, so every call states its
// limits and start; only the type may be left out. The vibrato passes 1 for all its knobs, the
// tremolo just for SPEED and DEPTH.
skin::Control knob(const char* name, int x, const char* label, int param, float min, float max, float value,
                   int type = 2) {
    return skin::knobAt(name, x, 74, label, type, param, min, max, value);
}

std::vector<skin::Control> modeButtons(int x) {
    // Both buttons send parameter 185 and differ by type, 121 and 122. The zeros before the group
    // fill the value and width places. Only the lower button has a label, which serves the pair.
    return {{K::Button, "IDS_TUBE", x, 52, "", 121, 185, 0, 10, 0, 0, kModeGroup},
            {K::Button, "IDS_DIGITAL", x, 82, "MODE", 122, 185, 0, 10, 0, 0, kModeGroup}};
}

// Takes the first list by value so that it can be extended without touching the caller's; the
// second is only read.
std::vector<skin::Control> with(std::vector<skin::Control> a, const std::vector<skin::Control>& b) {
    // The added controls go to the end, so the mode buttons follow the knobs in the panel's list.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Chorus and flanger each place seven knobs 62 apart, from 246 to 618, which fills the row. The
// other two stop at 490 and 515 and leave room for the mode buttons at 600.
const skin::PanelRows rows("modulation", [] {
    return std::vector<skin::Panel>{
        {"chorus", "IDS_CHORUS_GUI", 2, "HALOCHORD", "Stereo chorus with colouring", 0x1c2340, 0xe4e8fa,
         0x8fa8ff, Finish::Painted, 674, 5, "Halochord chorus",
         "A two-voice chorus with feedback, stereo width and three colouring filters.",
         {knob("IDS_DELAY", 246, "DELAY", 140, 0, 100, 20), knob("IDS_MIX", 308, "MIX", 141, 0, 100, 90),
          knob("IDS_FEEDBACK", 370, "FEEDBACK", 142, 0, 10, 4), knob("IDS_SPEED", 432, "SPEED", 143, 0, 10, 0.1f),
          knob("IDS_DEPTH", 494, "DEPTH", 144, 0, 10, 2), knob("IDS_WIDTH", 556, "WIDTH", 145, 0, 10, 9),
          knob("IDS_COLORING", 618, "COLOUR", 146, 0, 10, 5)}},
        {"flanger", "IDS_FLANGER_GUI", 2, "JETSTREAK", "Twin-stage flanger", 0x2a1838, 0xf0e2fa, 0xd08cff,
         Finish::Brushed, 674, 5, "Jetstreak flanger",
         "Two swept short delays in series, the second against the first, with a mix for each stage.",
         {knob("IDS_DELAY", 246, "DELAY", 140, 0, 100, 5), knob("IDS_FEEDBACK", 308, "FEEDBACK", 142, 0, 10, 6),
          knob("IDS_SPEED", 370, "SPEED", 143, 0, 10, 0.1f), knob("IDS_DEPTH", 432, "DEPTH", 144, 0, 10, 6),
          knob("IDS_MIX", 494, "MIX 1", 141, 0, 100, 100), knob("IDS_MIX2", 556, "MIX 2", 203, 0, 100, 50),
          knob("IDS_OUTPUT", 618, "OUTPUT", 113, -16, 16, 0)}},
        {"vibrato", "IDS_VIBRATO_GUI", 2, "WAVERLY", "Tube or digital vibrato", 0x123030, 0xdcf2f0, 0x4ee0d0,
         Finish::Painted, 674, 5, "Waverly vibrato",
         "Pitch vibrato from a swept delay, through a valve stage or clean, with a delayed onset.",
         with({knob("IDS_SPEED", 290, "SPEED", 143, 0, 10, 3, 1), knob("IDS_DEPTH", 390, "DEPTH", 144, 0, 10, 3, 1),
               knob("IDS_DELAY", 490, "ONSET", 189, 0, 10, 0, 1)},
              modeButtons(600))},
        {"fx_tremolo", "IDS_FX_TREMOLO_GUI", 2, "THROBWELL", "Tube or digital tremolo", 0x3a1c1c, 0xf8e4dc,
         0xff8060, Finish::Tolex, 674, 5, "Throbwell tremolo",
         "A tremolo through a valve stage or a clean gain table; the digital one speeds up and slows down.",
         with({knob("IDS_SPEED", 270, "SPEED", 167, 0, 10, 6, 1), knob("IDS_DEPTH", 360, "DEPTH", 166, 0, 10, 7, 1),
               knob("IDS_UP", 445, "RISE", 187, 0, 10, 0), knob("IDS_DOWN", 515, "FALL", 188, 0, 10, 0)},
              modeButtons(600))},
    };
});

}  // namespace

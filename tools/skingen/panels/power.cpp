// Panel rows of the power amplifiers: two rack units, large knobs.
#include "panelParts.h"

namespace {

using K = skin::Kind;
using skin::Finish;

// Fixes the two values that the knobs of this file share, the height 74 and the size 1, so a row
// gives only name, position, caption, param number and range. A new 74 here moves the knobs of all
// six panels, but not the VOICING button on power_02, which is written out with its own 74.
skin::Control knob(const char* name, int x, const char* label, int param, float min, float max, float value) {
    // The row values keep their order around the two fixed ones: DRIVE on power_01 becomes
    // knobAt("IDS_DRIVE", 340, 74, "DRIVE", 1, 23, 0, 10, 3), that is param 23, range 0 to 10,
    // start at 3.
    return skin::knobAt(name, x, 74, label, 1, param, min, max, value);
}

// A param number belongs to its panel and not to its caption. PRESENCE is 247 on power_03 but 199
// on power_05 and power_06, while 23 serves both DRIVE and MASTER. Check the number when a row is
// copied, or the new knob is tied to the wrong parameter.
const skin::PanelRows rows("power", [] {
    // Faces with three knobs step by 120 from 300 or 320, and those with two knobs alone stand at
    // 340 and 480. Keep such a step when adding a knob, since nothing here spreads them out.
    return std::vector<skin::Panel>{
        {"power_01", "IDS_POWER_01_GUI", 2, "VALDRON", "Squeezed valve power stage", 0x2b1d14, 0xf2e4ca, 0xe8964a,
         Finish::Tolex, 674, 5, "Valdron power amp",
         "A valve power stage behind an input squeeze and character filters, with drive and sag.",
         {knob("IDS_DRIVE", 340, "DRIVE", 23, 0, 10, 3),
          knob("IDS_OUTPUT_ADJUST", 480, "OUTPUT", 248, skin::kOutLow, skin::kOutHigh, 0)}},
        {"power_02", "IDS_POWER_02_GUI", 2, "LUMACLEAR", "Power stage, clean or normal", 0x1b2830, 0xe2edf3,
         0x6cc8f0, Finish::Brushed, 674, 5, "Lumaclear power amp",
         "A push-pull valve power stage with a clean and a normal voicing filter and a sagging supply.",
         {knob("IDS_DRIVE", 320, "DRIVE", 23, 0, 10, 2),
          knob("IDS_OUTPUT_ADJUST", 440, "OUTPUT", 248, skin::kOutLow, skin::kOutHigh, 0),
          {K::Button, "IDS_CLEAN", 566, 74, "VOICING", 120, 121}}},
        {"power_03", "IDS_POWER_03_GUI", 2, "TWINSPAN 100", "Long-tail power stage", 0x2e1616, 0xf3e2dc,
         0xff6a4a, Finish::Painted, 614, 5, "Twinspan 100 power amp",
         "A long-tailed-pair phase inverter into a push-pull stage, with feedback, presence and sag.",
         {knob("IDS_DRIVE", 300, "DRIVE", 23, 0, 10, 10), knob("IDS_PRESENCE", 420, "PRESENCE", 247, 0, 10, 5),
          knob("IDS_OUTPUT_ADJUST", 540, "OUTPUT", 248, skin::kOutLow, skin::kOutHigh, 0)}},
        {"power_04", "IDS_POWER_04_GUI", 2, "TWINSPAN 50", "Long-tail power stage", 0x1f2126, 0xe6e8ee, 0xffb23e,
         Finish::Brushed, 674, 5, "Twinspan 50 power amp",
         "A long-tailed-pair phase inverter into a push-pull stage with feedback and a sagging supply.",
         {knob("IDS_DRIVE", 340, "DRIVE", 23, 0, 10, 5),
          knob("IDS_OUTPUT_ADJUST", 480, "OUTPUT", 248, skin::kOutLow, skin::kOutHigh, 0)}},
        {"power_05", "IDS_POWER_05_GUI", 2, "CORVEN M", "Master-volume power stage", 0x14241f, 0xdcefe6,
         0x5ee0a8, Finish::Painted, 674, 5, "Corven M power amp",
         "A long-tail power stage run by a master volume, with a presence network in its feedback loop.",
         {knob("IDS_MASTER", 320, "MASTER", 23, 0, 10, 5), knob("IDS_PRESENCE", 440, "PRESENCE", 199, 0, 10, 0),
          knob("IDS_OUTPUT_ADJUST", 560, "OUTPUT", 248, skin::kOutLow, skin::kOutHigh, 0)}},
        {"power_06", "IDS_POWER_06_GUI", 2, "EMBERLINE", "Driven power stage", 0x33210f, 0xf6e6cc, 0xffa23a,
         Finish::Tolex, 674, 5, "Emberline power amp",
         "A long-tail power stage with a logarithmic drive control and a presence network.",
         {knob("IDS_DRIVE", 320, "DRIVE", 23, 0, 10, 7), knob("IDS_PRESENCE", 440, "PRESENCE", 199, 0, 10, 0),
          knob("IDS_OUTPUT_ADJUST", 560, "OUTPUT", 248, skin::kOutLow, skin::kOutHigh, 0)}},
    };
});

}  // namespace

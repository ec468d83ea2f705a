// Panel rows of the Lumen and Emberon preamplifiers and power amplifiers.
#include "panelParts.h"

namespace {

using K = skin::Kind;
using skin::Finish;
using skin::knobAt;

// The Lumen preamp's knobs are numbered 1 to 12; the panel turns that into 0..10.
skin::Control lumenKnob(const char* name, int x, const char* label, int param, float stored) {
    // The last argument is given on the stored scale and converted here to the printed one, so
    // callers never write a knob position: a stored 0 becomes 1, 5 becomes about 6.45 and 7 about
    // 8.64. The float constants keep the division from being done in integers, where 12 / 11 would
    // be 1.
    return knobAt(name, x, 70, label, 2, param, 1, 12, stored * 12.0f / 11.0f + 1.0f);
}

// The Lumen combo's face, the same on its preamp.
std::vector<skin::Control> lumenControls() {
    // The combo and the preamp both call this, so an edit changes the two faces at once. The two
    // buttons stand at 112 under the knobs at the same x, the channel switch below NORMAL at 228
    // and the boost below TREBLE at 564, and should move with them. OUTPUT goes through knobAt
    // directly because it is a trim in dB and must not be put through the 1 to 12 conversion. The
    // reverb's stored 0 shows as 1, the lowest mark.
    return {lumenKnob("IDS_NORMAL", 228, "NORMAL", 106, 5),
            {K::Button, "IDS_GAIN_CHANNEL", 228, 112, "", 150, 4},
            lumenKnob("IDS_PRE", 282, "PRE", 107, 5),
            lumenKnob("IDS_POST", 336, "POST", 250, 5),
            lumenKnob("IDS_REVERB", 396, "REVERB", 162, 0),
            lumenKnob("IDS_BASS", 456, "BASS", 244, 7),
            lumenKnob("IDS_MID", 510, "MIDDLE", 245, 5),
            lumenKnob("IDS_TREBLE", 564, "TREBLE", 246, 7),
            {K::Button, "IDS_BOOST", 564, 112, "", 151, 180},
            knobAt("IDS_OUTPUT_ADJUST", 630, 70, "OUTPUT", 2, 248, skin::kOutLow, skin::kOutHigh, 0)};
}

// Registration happens in the constructor call during static initialisation, before anything in
// this file could be called by name. The function captures nothing and builds a fresh table each
// time it runs, so the control lists of one result are not shared with another.
const skin::PanelRows rows("lumenemberon", [] {
    // The two Lumen faces share one list, but the Emberon preamp and combo each have their own,
    // since their layouts and starting values differ: VOLUME starts at 10 on the preamp and at 2
    // on the combo, REVERB at 0 and at 50. A control added to one has to be added to the other by
    // hand. Reverb keeps parameter 162 throughout but runs 0 to 100 here against 1 to 12 on the
    // Lumen, so a row can't be copied between the families without its range. The preamp hangs its
    // buttons under the knobs at 110, while the taller combo has a second row at 150.
    return std::vector<skin::Panel>{
        {"amp_ostrelLumen", "IDS_AMP_OSTRELLUMEN_GUI", 2, "LUMEN", "Two-channel spring combo", 0x3a2a1c, 0xf4ead6,
         0xf0b050, Finish::Tolex, 674, 58, "Lumen combo amp",
         "A two-channel combo with spring reverb, boost, a three-band tone stack and a push-pull power "
         "stage with feedback; knobs numbered 1 to 12.",
         lumenControls()},
        {"pre_ostrelLumen", "IDS_PRE_OSTRELLUMEN_GUI", 2, "LUMEN", "Combo preamp and spring", 0x3a2a1c, 0xf4ead6,
         0xf0b050, Finish::Tolex, 674, 58, "Lumen preamp",
         "The preamp of a two-channel combo: normal and lead channels, spring reverb, boost and a three-band "
         "tone stack, knobs numbered 1 to 12.",
         lumenControls()},
        {"power_ostrelLumen", "IDS_POWER_OSTRELLUMEN_GUI", 2, "LUMEN", "Push-pull combo power amp", 0x3a2a1c,
         0xf4ead6, 0xf0b050, Finish::Tolex, 674, 58, "Lumen power amp",
         "The power amp of the Lumen combo: driver, push-pull pentodes on a sagging supply and the output "
         "transformer.",
         {knobAt("IDS_OUTPUT_ADJUST", 480, 74, "OUTPUT", 1, 248, skin::kOutLow, skin::kOutHigh, 0)}},
        {"pre_ostrelEmberon", "IDS_PRE_OSTRELEMBERON_GUI", 2, "EMBERON", "Two-channel preamp", 0x1c1c22, 0xe8e4ee,
         0xe0483a, Finish::Painted, 674, 58, "Emberon preamp",
         "A clean and a lead channel with bright, gain-boost and volume-boost switches, a tone stack per "
         "channel and spring reverb.",
         {knobAt("IDS_FIRST_GAIN", 236, 66, "VOLUME", 2, 106, 0, 10, 10),
          {K::Button, "IDS_CHANNEL", 236, 110, "", 150, 4},
          knobAt("IDS_SECOND_GAIN", 292, 66, "GAIN", 2, 107, 0, 10, 5),
          {K::Button, "IDS_BRIGHT", 292, 110, "", 152, 19},
          knobAt("IDS_BASS", 348, 66, "BASS", 2, 244, 0, 10, 6),
          {K::Button, "IDS_GAIN_BOOST", 348, 110, "", 153, 21},
          knobAt("IDS_MID", 404, 66, "MIDDLE", 2, 245, 0, 10, 4),
          {K::Button, "IDS_VOLUME_BOOST", 404, 110, "", 154, 20},
          knobAt("IDS_TREBLE", 460, 66, "TREBLE", 2, 246, 0, 10, 10),
          knobAt("IDS_REVERB", 526, 66, "REVERB", 2, 162, 0, 100, 0),
          knobAt("IDS_OUTPUT_ADJUST", 600, 66, "OUTPUT", 2, 248, skin::kOutLow, skin::kOutHigh, 0)}},
        {"amp_ostrelEmberon", "IDS_AMP_OSTRELEMBERON_GUI", 3, "EMBERON", "Two-channel combo", 0x1c1c22, 0xe8e4ee,
         0xe0483a, Finish::Painted, 674, 58, "Emberon combo amp",
         "A clean and a lead channel with bright and boost switches, spring reverb, and a power stage with "
         "presence and resonance in its feedback loop.",
         {knobAt("IDS_FIRST_GAIN", 240, 66, "VOLUME", 2, 106, 0, 10, 2),
          knobAt("IDS_SECOND_GAIN", 300, 66, "GAIN", 2, 107, 0, 10, 5),
          knobAt("IDS_BASS", 360, 66, "BASS", 2, 244, 0, 10, 8), knobAt("IDS_MID", 420, 66, "MIDDLE", 2, 245, 0, 10, 4),
          knobAt("IDS_TREBLE", 480, 66, "TREBLE", 2, 246, 0, 10, 6),
          knobAt("IDS_REVERB", 560, 66, "REVERB", 2, 162, 0, 100, 50),
          knobAt("IDS_OUTPUT_ADJUST", 624, 66, "OUTPUT", 2, 248, skin::kOutLow, skin::kOutHigh, 0),
          {K::Button, "IDS_CHANNEL", 240, 150, "", 150, 4}, {K::Button, "IDS_BRIGHT", 300, 150, "", 152, 19},
          {K::Button, "IDS_GAIN_BOOST", 360, 150, "", 153, 21}, {K::Button, "IDS_VOLUME_BOOST", 420, 150, "", 154, 20},
          knobAt("IDS_PRESENCE", 510, 150, "PRESENCE", 2, 247, 0, 10, 10),
          knobAt("IDS_RESONANCE", 580, 150, "RESONANCE", 2, 261, 0, 10, 10)}},
        {"power_ostrelEmberon", "IDS_POWER_OSTRELEMBERON_GUI", 2, "EMBERON", "Power amp with feedback loop",
         0x1c1c22, 0xe8e4ee, 0xe0483a, Finish::Painted, 674, 58, "Emberon power amp",
         "Two triodes into a pentode pair on a sagging supply, with presence and resonance in the feedback loop.",
         {knobAt("IDS_PRESENCE", 340, 74, "PRESENCE", 1, 247, 0, 10, 5),
          knobAt("IDS_RESONANCE", 440, 74, "RESONANCE", 1, 261, 0, 10, 5),
          knobAt("IDS_OUTPUT_ADJUST", 560, 74, "OUTPUT", 1, 248, skin::kOutLow, skin::kOutHigh, 0)}},
    };
});

}  // namespace

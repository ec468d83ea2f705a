// The three-channel heads: Zov on dark tolex with its gate, Fat lever and the
// old front-panel switches, its preamp on brushed steel without the power
// stage's presence and resonance, Karvex on brushed steel with captioned gain knobs.
#include "panelParts.h"

namespace {

using K = skin::Kind;
using skin::Finish;

// The Zov head's face. Its preamp has neither presence nor resonance, and its
// output knob stands beside the master.
std::vector<skin::Control> zov(bool power) {
    // The face is a grid with columns 72 apart, starting at 250. The channel knob ends at 2.999f
    // and not at 3, which keeps the integer part of its value at 0, 1 or 2, one for each of the
    // three names after the caption. Its start of 2.5f has the integer part 2, the place of ULTRA.
    std::vector<skin::Control> c = {
        {K::Knob, "IDS_FIRST_GAIN", 250, 84, "GAIN", 2, 106, 0, 10, 5},
        {K::Knob, "IDS_SECOND_GAIN", 322, 84, "VOLUME", 2, 107, 0, 10, 5},
        {K::Knob, "IDS_NOISE_GATE", 394, 84, "GATE", 3, 205, 0, 10, 3},
        {K::Knob, "IDS_BASS", 466, 84, "BASS", 2, 244, 0, 10, 10},
        {K::Knob, "IDS_MID", 538, 84, "MIDDLE", 2, 245, 0, 10, 6},
        {K::Knob, "IDS_TREBLE", 610, 84, "TREBLE", 2, 246, 0, 10, 10},
        {K::Knob, "IDS_CHANNEL", 250, 170, "CHANNEL|CLEAN|CRUNCH|ULTRA", 3, -1, 0, 2.999f, 2.5f},
        {K::Lever, "IDS_FAT_SWITCH", 322, 170, "NORMAL|FAT", 50, 183, 0, 1, 0.5f},
        {K::Knob, "IDS_MASTER", 394, 170, "MASTER", 2, 23, 0, 10, 10},
    };
    // The two knobs of the power stage take the next free columns after the master: 394 + 72 = 466
    // and 466 + 72 = 538.
    if (power) {
        c.push_back({K::Knob, "IDS_PRESENCE", 466, 170, "PRESENCE", 2, 247, 0, 10, 5});
        c.push_back({K::Knob, "IDS_RESONANCE", 538, 170, "RESONANCE", 2, 261, 0, 10, 10});
    }
    // With the power knobs present the output goes to the last column, 610. Without them it moves
    // up to 466, right beside the master, so no gap is left on the preamp's face.
    const int outputX = power ? 610 : 466;
    c.push_back({K::Knob, "IDS_OUTPUT_ADJUST", outputX, 170, "OUTPUT", 2, 248, skin::kOutLow, skin::kOutHigh, 0});
    // Buttons that share their last number form pairs: 180 joins IDC_SELECT_ULTRA with
    // IDS_LEAD_CHANNEL, 181 joins IDC_SELECT_CRUNCH with IDS_BRIGHT, and 182 joins
    // IDC_SELECT_CLEAN with IDS_CRUNCH. The names do not line up, so match them by number when
    // changing one. The number before it is different for each button.
    c.insert(c.end(), {
        {K::Button, "IDC_SELECT_ULTRA", 692, 130, "", 142, 180},
        {K::Button, "IDC_SELECT_CRUNCH", 692, 154, "", 141, 181},
        {K::Button, "IDC_SELECT_CLEAN", 692, 178, "", 140, 182},
        {K::Lamp, "IDS_LED_RYTHM", 712, 208, "RHYTHM", 2, -1, 0, 1, 0},
        {K::Lamp, "IDS_LED_LEAD", 712, 226, "LEAD", 2, -1, 0, 1, 0},
        {K::Button, "IDS_HIGH_INPUT", 262, 230, "INPUT", 143, 4},
        {K::Button, "IDS_LEAD_CHANNEL", 338, 230, "", 144, 180},
        {K::Button, "IDS_BRIGHT", 414, 230, "", 145, 181},
        {K::Button, "IDS_CRUNCH", 490, 230, "", 146, 182},
    });
    // The list is returned by value, so the head and the preamp each own their copy.
    return c;
}

// Both Zov panels come from zov(), so an edit to its common part changes both faces; anything
// meant for the head alone belongs under the power flag.
const skin::PanelRows rows("zovkarvex", [] {
    // The Karvex face is written out here, yet it keeps the Zov numbers for channel buttons, gains
    // and tone knobs. Its channel knob starts at 1.5f, whose integer part 1 is the place of
    // CRUNCH.
    return std::vector<skin::Panel>{
        {"amp_ostrelZov", "IDS_AMP_OSTRELZOV_GUI", 4, "ZOV", "Three-channel valve head", 0x1c1a1f, 0xe9e2d0,
         0x9fd0ff, Finish::Tolex, 674, 58, "Zov three-channel head",
         "Clean, Crunch and Ultra channels, a noise gate in the lead branch, a Fat switch, presence and "
         "resonance in the feedback loop.",
         zov(true)},
        {"pre_ostrelZov", "IDS_PRE_OSTRELZOV_GUI", 4, "ZOV PRE", "Three-channel preamp", 0x20242a, 0xe6e9ee,
         0x8fe0b0, Finish::Brushed, 674, 58, "Zov three-channel preamp",
         "The Zov head's channels, gate and Fat switch before its power stage, for a power amp of your choice.",
         zov(false)},
        {"amp_ostrelKarvex", "IDS_AMP_OSTRELKARVEX_GUI", 3, "KARVEX", "Three-channel valve head", 0x2a2c30,
         0xeef0f2, 0xff7a3a, Finish::Brushed, 674, 58, "Karvex three-channel head",
         "Clean, Crunch and Ultra channels with a tone stack each, a diode gate in the lead branch and a "
         "feedback loop round the power stage.",
         {{K::Knob, "IDS_CHANNEL", 252, 84, "CHANNEL|CLEAN|CRUNCH|ULTRA", 3, -1, 0, 2.999f, 1.5f},
          {K::Strip, "IDS_FIRST_GAIN", 332, 84, "GAIN", 35, 106, 0, 10, 5},
          {K::Strip, "IDS_SECOND_GAIN", 396, 84, "VOLUME", 35, 107, 0, 10, 9},
          {K::Knob, "IDS_BASS", 470, 84, "BASS", 2, 244, 0, 10, 5},
          {K::Knob, "IDS_MID", 538, 84, "MIDDLE", 2, 245, 0, 10, 5},
          {K::Knob, "IDS_TREBLE", 606, 84, "TREBLE", 2, 246, 0, 10, 5},
          {K::Button, "IDC_SELECT_CLEAN", 270, 158, "", 140, 182},
          {K::Button, "IDC_SELECT_CRUNCH", 332, 158, "", 141, 181},
          {K::Button, "IDC_SELECT_ULTRA", 394, 158, "", 142, 180},
          {K::Knob, "IDS_MASTER", 538, 154, "MASTER", 2, 23, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 606, 154, "OUTPUT", 2, 248, skin::kOutLow, skin::kOutHigh, 0}}},
    };
});

}  // namespace

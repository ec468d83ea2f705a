// Panel rows of the Drovan heads: the two-channel head and its preamp half (three
// units, channel lamps), the channel-switching head (a lamp and a channel
// caption) and the power half (two units).
#include "panelParts.h"

namespace {

using K = skin::Kind;
using skin::Control;
using skin::Finish;

// Fixes the knob type at 2 for the two heads and the preamp. The defaults repeat those of knobAt
// because they have to be passed on explicitly, so a control that starts anywhere but 5 must spell
// out its range first, as LEAD POST does with 0, 10, 7.
Control knob(const char* name, int x, int y, const char* label, int param, float min = 0, float max = 10,
             float value = 5) {
    return skin::knobAt(name, x, y, label, 2, param, min, max, value);
}

// Stops at the parameter number, so the range, the starting value and everything after them are
// left to the defaults of Control.
Control button(const char* name, int x, int y, const char* label, int type, int param) {
    return {K::Button, name, x, y, label, type, param};
}

// A picture takes -1 in the place where knobs and buttons carry a parameter number.
Control lamp(const char* name, int x, int y, const char* label, const char* file) {
    Control c{K::Picture, name, x, y, label, 0, -1};
    // The image path is set by name after the braces, because the positional list above stops well
    // before that member.
    c.file = file;
    return c;
}

Control caption(const char* name, int x, int y, const char* text, int type, int w) {
    // The width comes after the range and the starting value, so 0, 10, 0 are written only to
    // reach it. The LEAD caption, for example, ends up with type 1, parameter -1 and width 72.
    return {K::Caption, name, x, y, text, type, -1, 0, 10, 0, w};
}

// The two-channel head's face; the preamp has no presence and resonance.
std::vector<Control> head(bool power) {
    // Both callers get these controls, so a change here moves the head and the preamp together.
    // The rhythm lamp starts with its off picture and the lead lamp with its on picture; keep the
    // two opposite when editing them.
    std::vector<Control> c = {
        button("IDS_HIGH_INPUT", 76, 128, "HIGH INPUT", 126, 4),
        button("IDS_LEAD_CHANNEL", 76, 166, "CHANNEL", 127, 180),
        lamp("IDS_LED_RYTHM", 140, 166, "RHYTHM", "skins/Drovan_green_off.png"),
        lamp("IDS_LED_LEAD", 184, 166, "LEAD", "skins/Drovan_red_on.png"),
        knob("IDS_LEAD_GAIN", 250, 72, "LEAD GAIN", 106),
        knob("IDS_LEAD_POST", 326, 72, "LEAD POST", 23, 0, 10, 7),
        knob("IDS_RYTHM_GAIN", 414, 72, "RHYTHM GAIN", 107),
        knob("IDS_RYTHM_POST", 502, 72, "RHYTHM POST", 250, 0, 10, 10),
        button("IDS_BRIGHT", 600, 54, "", 128, 181),
        button("IDS_CRUNCH", 600, 96, "", 129, 182),
        knob("IDS_BASS", 250, 150, "BASS", 244),
        knob("IDS_MID", 318, 150, "MIDDLE", 245),
        knob("IDS_TREBLE", 386, 150, "TREBLE", 246),
        knob("IDS_OUTPUT_ADJUST", 630, 150, "OUTPUT", 248, skin::kOutLow, skin::kOutHigh, 0),
    };
    // The positions are absolute, so leaving these two out moves nothing else: the preamp just has
    // a gap between TREBLE at 386 and OUTPUT at 630.
    if (power) {
        c.push_back(knob("IDS_PRESENCE", 470, 150, "PRESENCE", 247));
        // Resonance starts at 10, so its range has to be written out, while presence takes the
        // default 5.
        c.push_back(knob("IDS_RESONANCE", 548, 150, "RESONANCE", 261, 0, 10, 10));
    }
    return c;
}

// The constructor of this namespace-scope object runs during static initialisation and nothing
// else here refers to it, so the object file itself has to be linked in. The unnamed namespace
// lets other family files use the name rows as well.
const skin::PanelRows rows("drovan", [] {
    // The power half writes its knobs out in full because knob() always gives type 2 and these are
    // type 1.
    return std::vector<skin::Panel>{
        {"amp_ostrelDrovan", "IDS_AMP_OSTRELDROVAN_GUI", 3, "DROVAN", "Two-channel high-gain head", 0x161616,
         0xe6e2dc, 0xe8402c, Finish::Tolex, 674, 58, "Drovan high-gain head",
         "Two channels, rhythm with bright and crunch and a hot lead, into a long-tailed pair and push-pull "
         "pentodes with presence and resonance.",
         head(true)},
        {"pre_ostrelDrovan", "IDS_PRE_OSTRELDROVAN_GUI", 3, "DROVAN PRE", "Two-channel high-gain preamp", 0x1a1716,
         0xe6e2dc, 0xf07a30, Finish::Tolex, 674, 58, "Drovan preamp",
         "The Drovan head's two channels and tone stack with its power section, without presence and resonance, "
         "for a power amp of your choice.",
         head(false)},
        {"amp_ostrelDrovanplus", "IDS_AMP_OSTRELDROVANPLUS_GUI", 3, "DROVAN+", "Channel-switching high-gain head",
         0x14181d, 0xe2e8ee, 0xff5a3c, Finish::Brushed, 674, 58, "Drovan+ channel-switching head",
         "A lead and a rhythm channel, each with its own gain, post, tone, presence and resonance, and bright "
         "and crunch on the rhythm channel.",
         {button("IDS_LEAD_CHANNEL", 76, 128, "CHANNEL", 127, 180),
          lamp("IDS_LED_CHANNEL", 130, 128, "", "skins/Drovan_red_on.png"),
          caption("IDS_SAY_CHANNEL", 150, 164, "LEAD", 1, 72),
          knob("IDS_PRE", 262, 72, "PRE", 106),
          knob("IDS_POST", 330, 72, "POST", 23, 0, 10, 10),
          knob("IDS_BASS", 420, 72, "BASS", 244),
          knob("IDS_MID", 488, 72, "MIDDLE", 245),
          knob("IDS_TREBLE", 556, 72, "TREBLE", 246),
          knob("IDS_RESONANCE", 256, 150, "RESONANCE", 261, 0, 10, 10),
          knob("IDS_PRESENCE", 342, 150, "PRESENCE", 247),
          button("IDS_BRIGHT", 440, 142, "", 128, 181),
          caption("IDS_LABEL_BRIGHT", 440, 166, "BRIGHT", 0, 56),
          button("IDS_CRUNCH", 512, 142, "", 129, 182),
          caption("IDS_LABEL_CRUNCH", 512, 166, "CRUNCH", 0, 56),
          knob("IDS_OUTPUT_ADJUST", 630, 150, "OUTPUT", 248, skin::kOutLow, skin::kOutHigh, 0)}},
        {"power_ostrelDrovan", "IDS_POWER_OSTRELDROVAN_GUI", 2, "DROVAN PWR", "High-gain power stage", 0x161616,
         0xe6e2dc, 0xe8402c, Finish::Tolex, 674, 58, "Drovan power amp",
         "The Drovan head's long-tailed pair and push-pull pentodes on a sagging supply, with presence and "
         "resonance in the feedback loop.",
         {{K::Knob, "IDS_RESONANCE", 340, 74, "RESONANCE", 1, 261, 0, 10, 10},
          {K::Knob, "IDS_PRESENCE", 450, 74, "PRESENCE", 1, 247, 0, 10, 5},
          {K::Knob, "IDS_OUTPUT_ADJUST", 560, 74, "OUTPUT", 1, 248, skin::kOutLow, skin::kOutHigh, 0}}},
    };
});

}  // namespace

// The drive pedals' faces: painted stomp-box enamel, knobs in one row, the
// diode pedal's Germanium switch with its lamp.
#include "panelParts.h"

namespace {

using K = skin::Kind;
using skin::Finish;

// Registers the family during static initialisation. The position of a control comes from its
// coordinates and not from its place in the list: on the first pedal MUFFLER is written after
// TREBLE but stands in the upper row at 350. That pedal is three units high and has a second row
// of tone knobs at 154, while the two-unit ones keep their knobs on one line at 74.
const skin::PanelRows rows("pedals", [] {
    // The first five pedals share three parameters: 234 for the main gain, 236 for the level and
    // 241 for the mix, whatever the label says, so DRIVE and PRE GAIN both send 234. Other numbers
    // change their meaning with the pedal: 154 is COOL on the first and SAG on the second, 235 is
    // TURBO or POST GAIN. Their level knobs take the common trim limits and start at 0 dB, and
    // each mix starts at 100. The treble booster has neither level nor mix and sends its boost as
    // 149.
    return std::vector<skin::Panel>{
        {"ped_tkl01", "IDS_PED_TKL01_GUI", 3, "EMBER", "Three-valve overdrive", 0x5a1e14, 0xf6e6c8, 0xffb347,
         Finish::Painted, 674, 5, "Ember valve overdrive",
         "Three triode stages, an output transformer with Muffler, a passive tone stack and Cool voicing.",
         {{K::Knob, "IDS_GAIN", 262, 80, "GAIN", 1, 234, 0, 10, 3},
          {K::Knob, "IDS_BASS", 262, 154, "BASS", 2, 237, 0, 10, 5},
          {K::Knob, "IDS_MID", 330, 154, "MID", 2, 238, 0, 10, 5},
          {K::Knob, "IDS_TREBLE", 398, 154, "TREBLE", 2, 239, 0, 10, 5},
          {K::Knob, "IDS_MUFFLER", 350, 80, "MUFFLER", 2, 153, 0, 10, 2},
          {K::Knob, "IDS_COOL1", 420, 80, "COOL", 2, 154, 0, 10, 0.5f},
          {K::Knob, "IDS_LEVEL", 520, 80, "LEVEL", 1, 236, skin::kOutLow, skin::kOutHigh, 0},
          {K::Knob, "IDS_MIX", 610, 80, "MIX", 2, 241, 0, 100, 100}}},
        {"ped_tkl03", "IDS_PED_TKL03_GUI", 2, "SCORCH", "Three-diode distortion", 0x1d3b4a, 0xe4f2f6, 0x5fe0ff,
         Finish::Painted, 674, 5, "Scorch diode distortion",
         "Three diode clipping stages on a sagging supply, with Turbo, Sag and a Tone shelf.",
         {{K::Knob, "IDS_GAIN", 262, 74, "GAIN", 1, 234, 0, 10, 3},
          {K::Knob, "IDS_TURBO", 336, 74, "TURBO", 2, 235, 0, 10, 0},
          {K::Knob, "IDS_SAG", 400, 74, "SAG", 2, 154, 0, 10, 0},
          {K::Knob, "IDS_TONE", 464, 74, "TONE", 2, 240, 0, 10, 5},
          {K::Knob, "IDS_LEVEL", 538, 74, "LEVEL", 1, 236, skin::kOutLow, skin::kOutHigh, 0},
          {K::Knob, "IDS_MIX", 620, 74, "MIX", 2, 241, 0, 100, 100}}},
        {"ped_tkl04", "IDS_PED_TKL04_GUI", 2, "LOOPHOLE", "Feedback distortion", 0x2d2d31, 0xe8e8ee, 0xb0ff5a,
         Finish::Brushed, 674, 5, "Loophole feedback distortion",
         "A differentiating, one-sided clipping stage in a feedback loop, then uneven diode clipping.",
         {{K::Knob, "IDS_PRE_GAIN", 266, 74, "PRE GAIN", 1, 234, 0, 10, 3},
          {K::Knob, "IDS_POST_GAIN", 346, 74, "POST GAIN", 1, 235, 0, 10, 3},
          {K::Knob, "IDS_FEEDBACK", 426, 74, "FEEDBACK", 2, 233, -1, 1, -0.5f},
          {K::Knob, "IDS_LEVEL", 500, 74, "LEVEL", 1, 236, skin::kOutLow, skin::kOutHigh, 0},
          {K::Knob, "IDS_MIX", 580, 74, "MIX", 2, 241, 0, 100, 100}}},
        {"ped_guvnor", "IDS_PED_GUVNOR_GUI", 2, "WARDEN", "Two-stage overdrive", 0x3c3a2a, 0xf2ecd2, 0xe8d070,
         Finish::Painted, 674, 5, "Warden overdrive",
         "Two windowed gain stages with filters that follow Gain, a diode clipper and a passive tone stack.",
         {{K::Knob, "IDS_GAIN", 262, 74, "GAIN", 1, 234, 0, 10, 3},
          {K::Knob, "IDS_BASS", 340, 74, "BASS", 2, 237, 0, 10, 5},
          {K::Knob, "IDS_MID", 402, 74, "MID", 2, 238, 0, 10, 5},
          {K::Knob, "IDS_TREBLE", 464, 74, "TREBLE", 2, 239, 0, 10, 5},
          {K::Knob, "IDS_LEVEL", 540, 74, "LEVEL", 1, 236, skin::kOutLow, skin::kOutHigh, 0},
          {K::Knob, "IDS_MIX", 620, 74, "MIX", 2, 241, 0, 100, 100}}},
        {"ped_screamer", "IDS_PED_SCREAMER_GUI", 2, "HOWLER", "Diode overdrive", 0x1f5a2c, 0xeaf6e4, 0xa8ff78,
         Finish::Painted, 674, 5, "Howler overdrive",
         "A soft diode clipper added to the dry signal, with Tone, Bass, Mid and a Germanium switch.",
         {{K::Knob, "IDS_DRIVE", 258, 74, "DRIVE", 1, 234, 0, 10, 2},
          {K::Knob, "IDS_TONE", 330, 74, "TONE", 2, 240, 0, 10, 5},
          {K::Knob, "IDS_VOLUME", 402, 74, "VOLUME", 1, 236, skin::kOutLow, skin::kOutHigh, 0},
          {K::Button, "IDS_GERMANIUM", 470, 70, "GERMANIUM", 76, 60},
          {K::Knob, "IDS_BASS", 536, 74, "BASS", 3, 237, 0, 10, 5},
          {K::Knob, "IDS_MID", 584, 74, "MID", 3, 238, 0, 10, 5},
          {K::Knob, "IDS_MIX", 640, 74, "MIX", 3, 241, 0, 100, 100}}},
        {"treblebooster", "IDS_TREBLEBOOSTER_GUI", 2, "GLINT", "Treble booster", 0x2c3442, 0xe8ecf2, 0xffd24a,
         Finish::Brushed, 674, 5, "Glint treble booster",
         "A clean treble boost: a boosting high pass, two 10 kHz shelves for Cool and a low pass against noise.",
         {{K::Knob, "IDS_GAIN", 320, 74, "BOOST", 1, 149, 0, 10, 5},
          {K::Knob, "IDS_COOL1", 440, 74, "COOL", 1, 154, 0, 10, 5},
          {K::Knob, "IDS_NOISE_CONTROL", 560, 74, "NOISE", 1, 205, 0, 10, 5}}},
    };
});

}  // namespace

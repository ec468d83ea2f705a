// The utility modules' panels: the single tone stack and tube stage, and the
// two level meters.
#include "panelParts.h"

namespace {

using K = skin::Kind;
using skin::Finish;

// The rows are built by a lambda that captures nothing, so each call returns a fresh vector and no
// panel data is shared between calls. Param 28 is the output on utl_tube and the level on the two
// meter panels; utl_stereo_levels adds 229 for its right channel.
const skin::PanelRows rows("utility", [] {
    // These one-unit panels centre their controls on height 36. The two meters sit at 29 and 43,
    // seven units to either side of it, so the pair lines up with the knobs. A meter starts at
    // -48, the bottom of its range of -48 to 6, and therefore shows empty at first.
    return std::vector<skin::Panel>{
        {"utl_tonestack", "IDS_UTL_TONESTACK_GUI", 1, "TONE STACK", "Passive bass, middle, treble", 0x2b2620,
         0xf0e6d2, 0xe0b048, Finish::Painted, 674, 5, "Single tone stack",
         "The amplifiers' passive tone stack on its own: bass, middle and treble on a model of your choice.",
         {{K::Knob, "IDS_BASS", 300, 36, "BASS", 3, 1, 0, 10, 5},
          {K::Knob, "IDS_MID", 364, 36, "MIDDLE", 3, 2, 0, 10, 5},
          {K::Knob, "IDS_TREBLE", 428, 36, "TREBLE", 3, 3, 0, 10, 5},
          {K::Button, "IDS_TONESTACK", 540, 36, "", 170, -1}}},
        {"utl_tube", "IDS_UTL_TUBE_GUI", 1, "VALVE", "One tube stage", 0x3a2418, 0xf6e6cc, 0xff9a40, Finish::Painted,
         674, 5, "Single tube stage",
         "One modelled tube stage of any type between an input and an output level.",
         {{K::Knob, "IDS_INPUT_ADJUST", 330, 36, "INPUT", 3, 202, skin::kOutLow, skin::kOutHigh, 0},
          {K::Knob, "IDS_OUTPUT_ADJUST", 410, 36, "OUTPUT", 3, 28, skin::kOutLow, skin::kOutHigh, -16},
          {K::Button, "IDS_TUBE", 520, 36, "", 171, -1}}},
        {"utl_levels", "IDS_UTL_LEVELS_GUI", 1, "LEVEL", "Trim and meter", 0x1c2024, 0xe4e8ec, 0x60d080,
         Finish::Brushed, 674, 5, "Level meter",
         "A level trim with output meters; Learn sets the level that brings the loudest peak to full scale.",
         {{K::Knob, "IDS_LEVEL_ADJUST", 290, 36, "LEVEL", 3, 28, skin::kOutLow, skin::kOutHigh, 0},
          {K::Meter, "IDS_LEFT", 440, 29, "L", 1, 129, -48, 6, -48},
          {K::Meter, "IDS_RIGHT", 440, 43, "R", 1, 130, -48, 6, -48},
          {K::Button, "IDS_LEARN", 580, 36, "", 123, 131}}},
        {"utl_stereo_levels", "IDS_UTL_STEREO_LEVELS_GUI", 1, "LEVEL II", "Trim and meter per channel", 0x1d1f27,
         0xe4e6f0, 0x70a0ff, Finish::Brushed, 674, 5, "Stereo level meter",
         "A level trim for each channel with output meters; Learn sets each channel's level to full scale.",
         {{K::Knob, "IDS_LEVEL_ADJUST", 262, 36, "LEFT", 3, 28, skin::kOutLow, skin::kOutHigh, 0},
          {K::Knob, "IDS_LEVEL_ADJUST2", 318, 36, "RIGHT", 3, 229, skin::kOutLow, skin::kOutHigh, 0},
          {K::Meter, "IDS_LEFT", 460, 29, "L", 1, 129, -48, 6, -48},
          {K::Meter, "IDS_RIGHT", 460, 43, "R", 1, 130, -48, 6, -48},
          {K::Button, "IDS_LEARN", 590, 36, "", 123, 131}}},
    };
});

}  // namespace

namespace {

using K = skin::Kind;
using skin::Finish;

// Six rows: the target note, its down and up buttons, the strobe and the cents.
std::vector<skin::Control> strings() {
    // The five tables are read with the same index, so entry i of each must belong to the same
    // string and each must keep six entries. They hold string literals, which live as long as the
    // program, so the pointers stay valid for whoever receives the controls.
    static const char* const say[6] = {"IDS_SAY_1", "IDS_SAY_2", "IDS_SAY_3", "IDS_SAY_4", "IDS_SAY_5", "IDS_SAY_6"};
    static const char* const down[6] = {"IDS_DOWN_1", "IDS_DOWN_2", "IDS_DOWN_3", "IDS_DOWN_4", "IDS_DOWN_5", "IDS_DOWN_6"};
    static const char* const up[6] = {"IDS_UP_1", "IDS_UP_2", "IDS_UP_3", "IDS_UP_4", "IDS_UP_5", "IDS_UP_6"};
    static const char* const strobe[6] = {"IDS_STROBE_BITMAP_1", "IDS_STROBE_BITMAP_2", "IDS_STROBE_BITMAP_3",
                                          "IDS_STROBE_BITMAP_4", "IDS_STROBE_BITMAP_5", "IDS_STROBE_BITMAP_6"};
    static const char* const cents[6] = {"IDS_SAY_CENTS_1", "IDS_SAY_CENTS_2", "IDS_SAY_CENTS_3",
                                         "IDS_SAY_CENTS_4", "IDS_SAY_CENTS_5", "IDS_SAY_CENTS_6"};
    // The controls for the whole tuner come first and stand left of the string rows, which begin
    // at x 288. They carry the same numbers as on the chromatic tuner below: 177 for the reference
    // pitch, 172 with 19 and 173 with 20 for the buttons.
    std::vector<skin::Control> c = {{K::Knob, "IDS_A", 96, 196, "A4 (Hz)", 2, 177, 400, 480, 440},
                                    {K::Button, "IDS_SILENCE", 186, 180, "", 172, 19},
                                    {K::Button, "IDS_NOISE", 186, 210, "", 173, 20}};
    // The bound 6 is the length of the tables above; a larger one would read past their ends.
    for (int i = 0; i < 6; ++i) {
        // Rows are 30 units apart: the first lies at 68 and the last at 68 + 30 * 5 = 218.
        const int y = 68 + 30 * i;
        c.push_back({K::Text, say[i], 288, y, "", 0, -1, 0, 0, 0, 52});
        // The down and up buttons of a string share their last number and differ in the one before
        // it, 181 for down and 180 for up. The last number moves in steps of two, from 212 for the
        // first string to 222 for the sixth, so the odd numbers between are not used here.
        c.push_back({K::Button, down[i], 338, y, "", 181, 212 + 2 * i});
        c.push_back({K::Button, up[i], 364, y, "", 180, 212 + 2 * i});
        // A picture has no range, but the fields are filled by position, so three zeros must stand
        // in for minimum, maximum and value before the trailing 260 can reach its own field. The
        // text rows do the same.
        c.push_back({K::Picture, strobe[i], 512, y, "tuner_strip.png", 26, -1, 0, 0, 0, 260});
        c.push_back({K::Text, cents[i], 678, y, "", 0, -1, 0, 0, 0, 48});
    }
    // Holds 3 + 6 * 5 = 33 controls, ordered string by string.
    return c;
}

// Both unnamed namespaces of a source file are one and the same, so this object needs another name
// than rows above; a second rows would be a redefinition.
const skin::PanelRows tuners("utility_tuners", [] {
    // The six-string panel takes its controls from strings(), which runs each time the lambda is
    // called. The analyser's two knobs both start in the middle of their ranges, 6 in 0 to 12 and
    // 0 in -48 to 48.
    return std::vector<skin::Panel>{
        {"utl_tuner", "IDS_UTL_TUNER_GUI", 3, "TUNER", "Chromatic, needle and strobe", 0x1e1a1a, 0xf0e4e0, 0xff5a4a,
         Finish::Brushed, 674, 5, "Chromatic tuner",
         "A chromatic tuner with a needle meter and a strobe; it can silence the signal while you tune.",
         {{K::Picture, "IDS_GRAPH_BITMAP", 360, 62, "tuner_needle.png", 100, -1, 0, 0, 0, 200},
          {K::Knob, "IDS_A", 520, 58, "A4 (Hz)", 2, 177, 400, 480, 440},
          {K::Button, "IDS_SILENCE", 610, 46, "", 172, 19},
          {K::Button, "IDS_NOISE", 610, 76, "", 173, 20},
          {K::Picture, "IDS_STROBE_BITMAP", 450, 150, "tuner_strobe.png", 70, -1, 0, 0, 0, 500}}},
        {"utl_fanalyzer", "IDS_UTL_FANALYZER_GUI", 3, "SPECTRUM", "Analyser with hold and mean", 0x15191c,
         0xe0ecf0, 0x50d0ff, Finish::Brushed, 674, 5, "Spectrum analyser",
         "Shows the spectrum of the signal at its place in the chain, with a running mean and three held curves.",
         {{K::Graph, "IDS_GRAPH", 452, 98, "", 164, -1, 0, 0, 0, 400},
          {K::Knob, "IDS_ALINEARITY", 700, 88, "WARP", 3, 41, 0, 12, 6},
          {K::Knob, "IDS_DB_OFFSET", 700, 150, "OFFSET", 3, 50, -48, 48, 0},
          {K::Button, "IDS_HOLD1", 68, 118, "", 183, 0},
          {K::Button, "IDS_HOLD2", 124, 118, "", 184, 0},
          {K::Button, "IDS_HOLD3", 180, 118, "", 185, 0},
          {K::Button, "IDS_BUILD_MEAN", 68, 150, "", 186, 49},
          {K::Button, "IDS_REALTIME", 124, 150, "", 187, 0},
          {K::Button, "IDS_SLOW", 180, 150, "", 188, 137}}},
        {"utl_multi_tuner", "IDS_UTL_MULTI_TUNER_GUI", 4, "SIX STRINGS", "All strings at once", 0x1c1a22,
         0xece6f2, 0xff6a5a, Finish::Brushed, 674, 5, "Six-string tuner",
         "Tunes all six strings at once: a strobe for each string against the note you choose for it.",
         strings()},
    };
});

}  // namespace

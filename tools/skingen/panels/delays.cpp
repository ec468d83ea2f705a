// Panel rows of the delays, reverbs and stereo effects.
#include <string>

#include "../skinPanels.h"

namespace skin {

namespace {

using K = Kind;

// The multi-tap delay's face: the time knob and Tap on the left, the tap levels
// above, feedback, depth and mix below. The two-tap edition shares the layout and
// prints only the knobs it keeps.
std::vector<Control> delayControls(bool fourTaps) {
    // One list serves both editions, so a moved knob or a changed number reaches both panels. The
    // last values of the four level knobs fall by a factor of four each: 10, 2.5, 0.625 and
    // 0.15625.
    std::vector<Control> c = {
        {K::Knob, "IDS_DELAY", 262, 84, "TIME ms", 1, 190, 1, 1000, 300},
        {K::Button, "IDS_TAP", 262, 160, "", 400, 197},
        {K::Knob, "IDS_TAP_DIRECT", 372, 70, "DIRECT", 2, 191, 0, 10, 10},
        {K::Knob, "IDS_TAP1", 446, 70, "TAP 1", 2, 192, 0, 10, 2.5f},
        {K::Knob, "IDS_TAP2", 520, 70, "TAP 2", 2, 193, 0, 10, 0.625f},
        {K::Knob, "IDS_TAP3", 594, 70, "TAP 3", 2, 194, 0, 10, 0.15625f},
        {K::Knob, "IDS_FEEDBACK", 372, 150, "REPEATS", 2, 142, 0, 10, 3},
        {K::Knob, "IDS_DEPTH", 446, 150, "WOBBLE", 2, 144, 0, 10, 1.5f},
        {K::Knob, "IDS_MIX", 520, 150, "MIX %", 2, 141, 0, 100, 25},
    };
    // The twin panel drops two of the nine controls and keeps the other seven in order. Nothing is
    // moved up, so the places at 520 and 594 in the upper row stay empty.
    if (!fourTaps) {
        std::vector<Control> two;
        // Knobs are picked by their text, and std::string makes this a comparison of characters
        // rather than of addresses. Renaming either tap in the list above without changing it here
        // would put that knob back on the twin panel.
        for (const Control& k : c)
            if (std::string(k.name) != "IDS_TAP2" && std::string(k.name) != "IDS_TAP3") two.push_back(k);
        return two;
    }
    return c;
}

// Each call builds a fresh list. The two delay panels share their IDS_DELAY_GUI name and are told
// apart by the first string, so that one has to stay unique. Limits belong to a row, not to the
// number beside the label: 140 appears with PREDELAY from 0 to 100 and with LEFT ms from 0 to 150.
// The IDS_CHAR buttons have -1 where the Tap and ambiance buttons have 197 and 19.
std::vector<Panel> rows() {
    return {
        {"delay", "IDS_DELAY_GUI", 3, "ECHOTRAIN", "Four-tap echo with tap tempo", 0x1d2a33, 0xe4eef2, 0x6fd0e8,
         Finish::Painted, 674, 5, "Echotrain four-tap delay",
         "Four echoes a delay apart, each with its own level and tone, a gentle wobble and tap tempo.",
         delayControls(true)},
        {"delay2", "IDS_DELAY_GUI", 3, "ECHOTRAIN TWIN", "Two-tap echo with tap tempo", 0x2a2433, 0xefe8f4,
         0xc8a0f0, Finish::Painted, 674, 5, "Echotrain twin-tap delay",
         "Two echoes a delay apart, each with its own level and tone, a gentle wobble and tap tempo.",
         delayControls(false)},
        {"reverb_2", "IDS_REVERB_2_GUI", 2, "HALLWAY", "Algorithmic reverb", 0x23262e, 0xe8e8ee, 0xa8b8ff,
         Finish::Brushed, 674, 5, "Hallway reverb",
         "A modulated room reverb with predelay, damping and three character filters.",
         {{K::Knob, "IDS_LENGTH", 262, 76, "LENGTH", 2, 24, 0, 3000, 600},
          {K::Knob, "IDS_WET", 332, 76, "MIX %", 2, 162, 0, 100, 5},
          {K::Knob, "IDS_PREDELAY", 402, 76, "PREDELAY", 2, 140, 0, 100, 70},
          {K::Knob, "IDS_MODULATION", 472, 76, "SHIMMER", 2, 144, 0, 10, 2},
          {K::Knob, "IDS_DAMPING", 542, 76, "DAMPING", 2, 168, 0, 10, 5},
          {K::Button, "IDS_CHAR1", 630, 46, "", 401, -1},
          {K::Button, "IDS_CHAR2", 630, 72, "", 402, -1},
          {K::Button, "IDS_CHAR3", 630, 98, "", 403, -1}}},
        {"fx_02", "IDS_FX_02_GUI", 2, "CAVERN", "Reverb with echo", 0x2e2620, 0xf2e8dc, 0xf0b070, Finish::Tolex,
         674, 5, "Cavern echo reverb",
         "A dense short reverb fed by a filtered echo, with predelay and three character filters.",
         {{K::Knob, "IDS_LENGTH", 252, 76, "LENGTH", 2, 24, 0, 3000, 600},
          {K::Knob, "IDS_WET", 314, 76, "MIX %", 2, 162, 0, 100, 5},
          {K::Knob, "IDS_PREDELAY", 376, 76, "PREDELAY", 2, 140, 0, 100, 25},
          {K::Knob, "IDS_ECHO_MS", 438, 76, "ECHO ms", 2, 70, 0, 2000, 370},
          {K::Knob, "IDS_ECHO_FEEDBACK", 500, 76, "REPEATS", 2, 142, 0, 10, 7},
          {K::Knob, "IDS_ECHO_AMOUNT", 562, 76, "ECHO dB", 2, 72, -24, 0, -18},
          {K::Button, "IDS_CHAR1", 628, 46, "", 401, -1},
          {K::Button, "IDS_CHAR2", 628, 72, "", 402, -1},
          {K::Button, "IDS_CHAR3", 628, 98, "", 403, -1}}},
        {"fx_volume", "IDS_FX_VOLUME_GUI", 3, "PANORAMA", "Stereo widener and ambience", 0x1f2b24, 0xe6f0e8,
         0x80e0a0, Finish::Brushed, 674, 5, "Panorama stereo widener",
         "Widens the stereo image with phase colourings, a low-band enhancer and a short ambience.",
         {{K::Knob, "IDS_DEPTH1", 270, 74, "LOWS", 2, 144, 0, 10, 0},
          {K::Knob, "IDS_COLORING_AMOUNT1", 340, 74, "LOWS dB", 2, 163, -16, 16, 6},
          {K::Knob, "IDS_DEPTH2", 430, 74, "HIGHS", 2, 165, 0, 10, 1.5f},
          {K::Knob, "IDS_COLORING_AMOUNT2", 500, 74, "HIGHS dB", 2, 164, -16, 16, 6},
          {K::Knob, "IDS_MIX", 600, 74, "MIX %", 2, 141, 0, 100, 100},
          {K::Knob, "IDS_ENHANCER_FREQ", 270, 154, "SPLIT Hz", 2, 127, 1000, 3000, 2270},
          {K::Knob, "IDS_ENHANCER_DELAY", 340, 154, "LAG ms", 2, 128, 0, 20, 3},
          {K::Knob, "IDS_REVERB_LENGTH", 430, 154, "ROOM", 2, 24, 0, 3000, 1200},
          {K::Knob, "IDS_REVERB_AMOUNT", 500, 154, "AMBIENCE %", 2, 162, 0, 100, 7}}},
        {"stereo_delay", "IDS_STEREO_DELAY_GUI", 2, "SPLIT TIME", "Stereo delay", 0x2b2b2b, 0xeeeeee, 0xffc850,
         Finish::Painted, 674, 5, "Split-time stereo delay",
         "Delays left and right by their own times and levels; the ambiance darkens the longer side.",
         {{K::Knob, "IDS_DELAY_LEFT", 262, 76, "LEFT ms", 2, 140, 0, 150, 0},
          {K::Knob, "IDS_LEVEL_LEFT", 332, 76, "LEFT dB", 2, 129, -24, 12, 0},
          {K::Knob, "IDS_DELAY_RIGHT", 432, 76, "RIGHT ms", 2, 232, 0, 150, 0},
          {K::Knob, "IDS_LEVEL_RIGHT", 502, 76, "RIGHT dB", 2, 130, -24, 12, 0},
          {K::Button, "IDS_AMBIANCE", 612, 76, "", 404, 19}}},
    };
}

// Nothing else here refers to this object; its constructor does the work when the program starts,
// so it must stay at namespace scope. It sits below rows because it needs that function declared.
// If this code were put into a static library, a linker could leave the whole object file out for
// lack of references, and these panels would be missing without an error.
const PanelRows registered("delays", rows);

}  // namespace

}  // namespace skin

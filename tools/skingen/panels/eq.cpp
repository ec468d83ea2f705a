// Panel rows of the equalisers and the noise gate.
#include <deque>
#include <string>

#include "../skinPanels.h"

namespace {

using K = skin::Kind;
using skin::Finish;

// Frequency knobs sweep 20 Hz to 20 kHz on a logarithmic taper (the middle near 630 Hz).
const float kFreqTaper = 6.9f;

// Layout names must outlive the table.
const char* name(const std::string& s) {
    static std::deque<std::string> names;
    // A deque keeps its elements in place when it grows at the end, so pointers handed out earlier
    // stay valid. A vector would move its strings when it reallocates, and a short string stored
    // inside the object would change address. Nothing is ever removed, and a repeated name is
    // simply stored again.
    names.push_back(s);
    return names.back().c_str();
}

// Band n (0-based) of a parametric strip: its switch and second-order button, then
// the four knobs, in a column (eq8) or a square (fx_01).
void band(std::vector<skin::Control>& c, int n, int x, bool square, float freq) {
    // Names count from 1 while n counts from 0, so band 0 gives IDS_EQ1_FREQ and its fellows.
    const std::string b = "IDS_EQ" + std::to_string(n + 1);
    const int knobType = square ? 2 : 3;
    // A zero offset puts both columns on x, which turns the square into a single column.
    const int dx = square ? 36 : 0;
    // The order is frequency, gain, Q, type. The column steps by 52 from 66 to 222; the square has
    // two knobs at 80 and two at 150.
    const int rows[4] = {square ? 80 : 66, square ? 80 : 118, square ? 150 : 170, square ? 150 : 222};
    const int cols[4] = {x - dx, x + dx, x - dx, x + dx};
    // The type number moves with the band, 131 for the first and 138 for the eighth, but the
    // parameter is 61 on all of them. Only the name tells the bands apart, and the same holds for
    // the knobs below.
    c.push_back({K::Button, name(b + "_ENABLE"), x - (square ? 18 : 12), 22, "", 131 + n, 61});
    c.push_back({K::Button, name(b + "_ORDER"), x + (square ? 18 : 13), 22, "", 124, 73});
    // The two zeros fill the width and group places so that the taper can follow. 6.9 is close to
    // the natural logarithm of 20000 / 20, the span of this knob.
    c.push_back({K::Knob, name(b + "_FREQ"), cols[0], rows[0], "FREQ", knobType, 11, 20, 20000, freq, 0, 0,
                 kFreqTaper});
    c.push_back({K::Knob, name(b + "_DB"), cols[1], rows[1], "GAIN", knobType, 12, -24, 24, 0});
    c.push_back({K::Knob, name(b + "_Q"), cols[2], rows[2], "Q", knobType, 13, 0.1f, 10, 0.7f, 0, 0, 3});
    c.push_back({K::Knob, name(b + "_TYPE"), cols[3], rows[3], "TYPE", knobType, 14, 1, 7, 1});
}

std::vector<skin::Control> eq8Controls() {
    std::vector<skin::Control> c;
    // Columns stand 56 apart, from 240 to 632.
    for (int n = 0; n < 8; ++n) band(c, n, 240 + 56 * n, false, 1000);
    return c;
}

std::vector<skin::Control> fx01Controls() {
    std::vector<skin::Control> c;
    // Centres fall at 280, 430 and 580. With 36 to either side, the second band has its knobs at
    // 394 and 466. Only the first band starts at 600 Hz.
    for (int n = 0; n < 3; ++n) band(c, n, 280 + 150 * n, true, n == 0 ? 600 : 1000);
    return c;
}

std::vector<skin::Control> gr8Controls() {
    const char* bands[8] = {"115", "250", "500", "700", "1k", "1.4k", "2.8k", "6.2k"};
    std::vector<skin::Control> c;
    for (int n = 0; n < 8; ++n) {
        const std::string k = std::to_string(n + 1);
        const int x = 240 + 56 * n;
        c.push_back({K::VSlider, name("IDS_DB" + k), x, 88, name(bands[n]), 0, 12, -24, 24, 0, 112});
        // Carries the same parameter as its slider, 12, and stands in the same column.
        c.push_back({K::Button, name("IDS_RESET" + k), x, 160, "", 125, 12});
        c.push_back({K::Button, name("IDS_TWEAK" + k), x, 180, "", 85, -1});
    }
    return c;
}

std::vector<skin::Control> gateControls() {
    std::vector<skin::Control> c = {
        {K::Button, "IDS_LEARN", 250, 96, "THRESHOLDS", 123, 48},
        {K::Knob, "IDS_THRESHOLD1", 340, 46, "THRESH 1", 3, 168, 0, 10, 2},
        {K::Knob, "IDS_RANGE", 340, 142, "RANGE", 3, 45, 0, 10, 10},
        {K::Knob, "IDS_THRESHOLD2", 420, 46, "THRESH 2", 3, 169, 0, 10, 2},
        {K::Knob, "IDS_DB2", 420, 142, "DEPTH 2", 3, 16, -24, 0, -16},
        {K::Knob, "IDS_THRESHOLD3", 500, 46, "THRESH 3", 3, 170, 0, 10, 2},
        {K::Knob, "IDS_DB3", 500, 142, "DEPTH 3", 3, 65, -24, 0, -16},
        {K::Knob, "IDS_THRESHOLD4", 580, 46, "THRESH 4", 3, 171, 0, 10, 2},
        {K::Knob, "IDS_DB4", 580, 142, "DEPTH 4", 3, 78, -24, 0, 0},
        {K::Knob, "IDS_FREQ", 660, 142, "FREQ 4", 3, 172, 10, 22000, 3500, 0, 0, kFreqTaper},
    };
    // Lamp k sits in the column of threshold k + 1, at 340, 420, 500 and 580, and its height of 94
    // is halfway between the knobs at 46 and 142. Moving those knobs means changing these numbers
    // too.
    for (int k = 0; k < 4; ++k)
        c.push_back({K::Lamp, name("IDS_LEVEL" + std::to_string(k + 1)), 340 + 80 * k, 94, "", 2, -1, 0, 1, 0});
    return c;
}

// The control lists are built when this function runs. The string store in name() is a local
// static made on first use, so it is ready even during static initialisation.
const skin::PanelRows rows("eq", [] {
    return std::vector<skin::Panel>{
        {"eq8", "IDS_EQ8_GUI", 4, "BANDWRIGHT 8", "Eight-band parametric EQ", 0x1d2126, 0xe8ecf0, 0x7ee0a0,
         Finish::Brushed, 674, 5, "Bandwright 8 equaliser",
         "Eight parametric bands, each a peak, shelf, pass, notch or band filter of first or second order.",
         eq8Controls()},
        {"fx_01", "IDS_FX_01_GUI", 3, "BANDWRIGHT 3", "Three-band parametric EQ", 0x22262c, 0xeceff3, 0xffc060,
         Finish::Brushed, 674, 5, "Bandwright 3 equaliser",
         "Three parametric bands, each a peak, shelf, pass, notch or band filter of first or second order.",
         fx01Controls()},
        {"fx_gr8", "IDS_FX_GR8_GUI", 3, "FADERLINE 8", "Eight-band graphic EQ", 0x262019, 0xf4ead8, 0xffb040,
         Finish::Painted, 674, 5, "Faderline graphic equaliser",
         "Eight fixed bands, one slider each, with a reset and a filter page for every band.", gr8Controls()},
        {"fx_noisegate", "IDS_FX_NOISEGATE_GUI", 3, "HUSHGATE 4", "Four-stage noise gate", 0x1a1e22, 0xe4e8ec,
         0xff5a48, Finish::Painted, 674, 5, "Hushgate noise gate",
         "Four gates on four bands of the signal close as it falls silent; Learn sets their thresholds from the noise.",
         gateControls()},
    };
});

}  // namespace

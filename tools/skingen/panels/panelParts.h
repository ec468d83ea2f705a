// What the family files write their rows with.
#pragma once

#include "../skinPanels.h"

namespace skin {

// The range of every level trim in dB (outputs, pedal levels, utility levels).
constexpr float kOutLow = -32, kOutHigh = 32;

// A knob of that Type sending `param`, 0 to 10 at 5 unless told otherwise.
inline Control knobAt(const char* name, int x, int y, const char* label, int type, int param, float min = 0,
                      float max = 10, float value = 5) {
    return {Kind::Knob, name, x, y, label, type, param, min, max, value};
}

}  // namespace skin

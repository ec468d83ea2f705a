// Audio tapers, parallel resistors and piecewise-linear table lookup; the level
// conversions themselves are in qwxMath.h.
#pragma once

#include "qwxStorage/qwxMath.h"

struct iARRAY {
    float x;
    float y;
};

float linToLogTaper(float position, float base);
float logTaper(float position, float base);
float linToLogTaperA(float position);
float linToLogTaperB(float position);
float qwxParallellResistors(float a, float b);
float getInterArray(const iARRAY* table, int n, float x);

// Level conversion with dB = 8.656 ln(gain), audio tapers, parallel resistors and
// piecewise-linear table lookup.
#pragma once

struct iARRAY {
    float x;
    float y;
};

// The level of silence: minus infinity decibels.
constexpr float QWX_SILENCE_DB = -3.4028235e38f;

float qwxGainToDb(float gain);
float qwxDbToGain(float dB);
float linToLogTaper(float position, float base);
float logTaper(float position, float base);
float linToLogTaperA(float position);
float linToLogTaperB(float position);
float qwxParallellResistors(float a, float b);
float getInterArray(const iARRAY* table, int n, float x);
bool qwxIsShiftDown();
void qwxBreakOnDenormal(float& value, bool flag);
void qwxBreakOnDenormal(double& value, bool flag);

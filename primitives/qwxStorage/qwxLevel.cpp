/*
 * Turns control positions into gains, combines two resistances and reads a curve from a table of
 * points. The functions share no state, and each settles out-of-range input by clamping or by a
 * fixed result.
 */
#include "qwxStorage/qwxLevel.h"

#include <cmath>

float linToLogTaper(float position, float base) {
    if (position < 0.0f) position = 0.0f;
    if (position > 1.0f) position = 1.0f;
    // The result is base^(2(1 - position)): with base 0.1, position 1 gives 1, 0.5 gives 0.1 and 0
    // gives 0.01, not silence.
    float k = float(2.0 * std::log(double(base)));
    return float(std::exp(double((1.0f - position) * k)));
}

float logTaper(float position, float base) { return linToLogTaper(position, base); }
float linToLogTaperA(float position) { return linToLogTaper(position, 0.1f); }
float linToLogTaperB(float position) { return linToLogTaper(position, 0.3f); }

float qwxParallellResistors(float a, float b) {
    if (a > 0.0f && b > 0.0f) return 1.0f / (1.0f / a + 1.0f / b);
    return 1.0f;
}

float getInterArray(const iARRAY* table, int n, float x) {
    if (!table || n < 1) return 0.0f;
    const iARRAY& first = table[0];
    const iARRAY& last = table[n - 1];
    if (first.x > last.x) {
        if (x >= first.x) return first.y;
        if (x <= last.x) return last.y;
        for (int d = 1; d < n; ++d) {
            if (x >= table[d].x) {
                float t = (x - table[d].x) / (table[d - 1].x - table[d].x);
                return table[d - 1].y * t + (1.0f - t) * table[d].y;
            }
        }
        return last.y;
    }
    if (x <= first.x) return first.y;
    if (x >= last.x) return last.y;
    for (int d = 1; d < n; ++d) {
        if (x <= table[d].x) {
            // t weighs the earlier point: between (0, 0) and (10, 100), x = 2 gives t = 0.8 and y
            // = 20. Since x lies beyond the earlier point, the divisor is not zero.
            float t = (table[d].x - x) / (table[d].x - table[d - 1].x);
            return table[d - 1].y * t + (1.0f - t) * table[d].y;
        }
    }
    return last.y;
}

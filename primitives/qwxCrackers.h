// The logging float sanitiser for values taken into the user interface and the
// preferences store: denormal -> 0, NaN and infinity -> 0.5, each logged as "BUG".
#pragma once

#include <cmath>

#include "qwxMessage/qwxLog.h"

inline float sanitizeFloat(float v) {
    if (v == 0.0f) return v;
    switch (std::fpclassify(v)) {
        case FP_SUBNORMAL:
            tklLogAllFields(__FILE__, __LINE__, TKL_LOG_BUG, "Number was denormal");
            return 0.0f;
        case FP_NAN:
            tklLogAllFields(__FILE__, __LINE__, TKL_LOG_BUG, "Number was NAN");
            return 0.5f;
        case FP_INFINITE:
            tklLogAllFields(__FILE__, __LINE__, TKL_LOG_BUG, "Number was not finite");
            return 0.5f;
        default:
            return v;
    }
}

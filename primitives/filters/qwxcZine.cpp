#include "filters/qwxcZine.h"

#include <cstdint>
#include <cstring>

namespace {

float floatFromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

template <>
float qwxcZine<256, float, 0>::getRadians(float y, float x, float reference, float k_) {
    // One unit in the last place below the single-precision pi and pi / 2.
    static const float P = floatFromBits(0x40490FDAu);
    static const float quarter = floatFromBits(0x3FC90FDAu);
    float r;
    if (x != 0.0f) {
        r = std::atan(y / x);
    } else {
        r = y >= 0.0f ? quarter : -quarter;
    }
    const float bound = k_ * P;
    // An infinite reference or bound could never be reached; without this the
    // loops below would not end.
    if (!std::isfinite(reference) || !std::isfinite(bound)) return r;
    while (r - reference > bound) {
        const float next = r - P;
        if (next == r) break;  // too far away for P to move r
        r = next;
    }
    while (r - reference < -bound) {
        const float next = r + P;
        if (next == r) break;
        r = next;
    }
    return r;
}

template class qwxcZine<256, float, 0>;
template class qwxcZine<256, double, 1>;

// One cycle of a scaled and offset sine in a small table, read by the owners'
// modulation oscillators; plus the phase unwrapping of the analysis pages.
#pragma once

#include <cmath>

#include "qwxStorage/qwxMath.h"

template <int N, typename T, int k>
class qwxcZine {
public:
    qwxcZine() {
        const T delta = T(angleStep());
        T angle = 0;
        for (int i = 0; i < N; ++i) {
            table[i] = T(std::sin(angle));
            angle += delta;
        }
    }
    virtual ~qwxcZine() {}

    virtual void reset(T amplitude, T offset) {
        const T delta = T(angleStep());
        for (int i = 0; i < N; ++i) table[i] = amplitude * T(std::sin(T(i) * delta)) + offset;
    }

    T revolution() const { return T(N); }
    int getBinz() const { return N; }

    // Phase angle of (x, y) moved by whole multiples of pi to within k * pi of reference.
    static float getRadians(float y, float x, float reference, float k_);

    T table[N];

private:
    // 2 pi / N taken in single precision in both instances.
    static float angleStep() { return float(QWX_TWO_PI / N); }
};

template <>
float qwxcZine<256, float, 0>::getRadians(float y, float x, float reference, float k_);

// Analysis windows of the measuring pages: coefficients, their reciprocals and the
// amplitude correction, built once per measurement.
#pragma once

#include "qwxStorage/qwxSafeStorage.h"

template <typename T, int k>
class qwxcWindowFunction {
public:
    enum { Hamming = 0, Hann = 1, SkewedBell = 4, Detrend = 5, Triangle = 6 };

    qwxcWindowFunction(int n, int type, float scale);
    ~qwxcWindowFunction() {}
    qwxcWindowFunction(const qwxcWindowFunction&) = delete;
    qwxcWindowFunction& operator=(const qwxcWindowFunction&) = delete;

    void apply(float* data);

    qwxSafeStorage<float> coefficients;
    qwxSafeStorage<float> reciprocals;
    float correction = 1.0f;
    int size = 0;
    int type = 0;
};

// Break-up of a loudspeaker cone driven hard, after the linear speaker or
// cabinet response. Type A bends the signal's rate of change with a logarithmic
// curve, type B its running integral with an arctangent curve; the stage runs at
// twice its rate inside and gives one sample per input sample.
#pragma once

#include <cstring>
#include <type_traits>

#include "filters/qwxcAutoLut.h"
#include "filters/qwxcDiffint.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxFlush.h"
#include "qwxStorage/qwxRecordFields.h"

// The stage's settings inside module presets.
struct SPEAKER_DIST_SET {
    float32le stressA;  // 0..10
    float32le stressB;  // 0..10
    int32le reserved[4];

    SPEAKER_DIST_SET() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(SPEAKER_DIST_SET) == 24, "SPEAKER_DIST_SET is 24 bytes");
static_assert(std::is_trivially_copyable<SPEAKER_DIST_SET>::value, "SPEAKER_DIST_SET is plain bytes");

template <typename T, int k>
class speaker_dist : public qwxcLutTransferFunction<T, k> {
public:
    speaker_dist() {}
    virtual ~speaker_dist() {}
    speaker_dist(const speaker_dist&) = delete;
    speaker_dist& operator=(const speaker_dist&) = delete;

    // Each builds its curve and readies both filters for `rate`, the rate of process().
    void setupA(T rate, SPEAKER_DIST_SET* set);
    void setupB(T rate, SPEAKER_DIST_SET* set);

    T transferFunction(T x) override;

    inline T process(T x, int c) {
        const T m = (previousInput[c] + x) * T(0.5);
        previousInput[c] = x;
        const T s1 = upFilter.inline_process_2nd_denorm(m, c);
        const T s2 = upFilter.inline_process_2nd_denorm(x, c);
        const T e1 = stress(s1, c);
        const T e2 = stress(s2, c);
        const T f1 = downFilter.inline_process_2nd_denorm(e1, c);
        const T f2 = downFilter.inline_process_2nd_denorm(e2, c);
        return (f1 + f2) * T(0.5);
    }

    qwxcAutoLut<2048, 1, T, k> lutA;
    qwxcAutoLut<2048, 1, T, k> lutB;
    bool logCurve = false;
    bool linear = true;
    T curveGain = 0;
    T curveScale = 0;
    qwxcDiffint<T, k> stageA;
    qwxcDiffint<T, k> stageB;
    T previousInput[2] = {0, 0};
    qwxcGenfilter<T, k> upFilter;
    qwxcGenfilter<T, k> downFilter;

private:
    static inline T sign(T v) { return v > T(0) ? T(1) : T(-1); }
    static inline T magnitude(T v) { return v < T(0) ? -v : v; }

    // Differentiate, bend by curve A, integrate, high-pass, integrate, high-pass,
    // bend by curve B, differentiate; r and 1/r keep the curves rate-independent.
    inline T stress(T s, int c) {
        const T r = stageA.rateUp;
        const T d = (s - stageA.lastInput[c]) * r;
        stageA.lastInput[c] = s;
        const T y = sign(d) * lutA.lookupUpValue(magnitude(d), 0);
        stageA.accumulator[c] = qwxFlush((stageA.accumulator[c] + y) * stageA.fastLeak);
        const T h = stageA.highPass.inline_process_1st_denorm(stageA.accumulator[c], c);
        stageB.accumulator[c] = qwxFlush((stageB.accumulator[c] + h * stageB.rateDown) * stageB.fastLeak);
        const T g = stageB.highPass.inline_process_1st_denorm(stageB.accumulator[c], c);
        const T v = g * stageB.rateDown;
        const T z = sign(v) * lutB.lookupUpValue(magnitude(v), 0);
        const T out = (z - stageB.lastInput[c]) * stageB.rateUp;
        stageB.lastInput[c] = z;
        return out;
    }

    void setupFilters(T rate);
};

extern template class speaker_dist<float, 0>;
extern template class speaker_dist<double, 1>;

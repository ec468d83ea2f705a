// RC low pass whose resistor a diode shunts: quiet control levels dull the signal,
// louder ones open the filter. One coefficient set per millivolt of control level.
#pragma once

#include <cstring>
#include <type_traits>

#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxRecordFields.h"

struct DIODEGATE_SET {
    float32le R1;             // ohm, fixed resistor of the network
    float32le R2;             // ohm, full resistance of the threshold pot
    float32le potPosition;    // 0..10
    float32le C;              // farad
    float32le controlGainDb;  // applied to the control input before the follower
    float32le riseHz;         // follower rise corner
    float32le fallHz;         // follower fall corner
    float32le r1LevelDb;      // level of R1 in the output divider
    int32le reserved[4];
};

static_assert(sizeof(DIODEGATE_SET) == 48, "DIODEGATE_SET is 48 bytes");
static_assert(std::is_trivially_copyable<DIODEGATE_SET>::value, "DIODEGATE_SET is plain bytes");

template <typename T, int k>
class qwxcDiodeGate {
public:
    enum { SETS = 500 };
    struct Coefficients {
        T pole, b0, b1;
    };

    qwxcDiodeGate();
    virtual ~qwxcDiodeGate() {}

    static void loadTemplate(DIODEGATE_SET* record, int templateNumber);
    void setup(float sampleRate, DIODEGATE_SET* record);

    inline T process(T x, T control, int channel) {
        const T c = std::fabs(control * T(controlGain));
        const Coefficients& f = c > envelope[channel] ? rise : fall;
        const T e = qwxFlush(f.b0 * c + f.b1 * controlPrev[channel] + f.pole * envelope[channel]);
        envelope[channel] = e;
        controlPrev[channel] = c;

        // Compared as a float first: a runaway or NaN envelope must not become an index.
        int i = 0;
        if (e >= T(SETS - 1))
            i = SETS - 1;
        else if (e > T(0))
            i = int(e);
        const Coefficients& s = sets[i];
        const T y = qwxFlush(s.b0 * x + s.b1 * inputPrev[channel] + s.pole * outputPrev[channel]);
        outputPrev[channel] = y;
        inputPrev[channel] = x;
        return y;
    }

    Coefficients sets[SETS];
    qwxcGenfilter<T, k> follower;
    T envelope[2];
    T controlPrev[2];
    Coefficients rise;
    Coefficients fall;
    DIODEGATE_SET record;
    float sampleRate;
    float controlGain;
    qwxcGenfilter<T, k> output;
    T inputPrev[2];
    T outputPrev[2];

private:
    bool compute();
};

extern template class qwxcDiodeGate<float, 0>;
extern template class qwxcDiodeGate<double, 1>;

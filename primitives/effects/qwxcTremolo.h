// Tremolo cell. Digital mode multiplies the signal by a gain read from a sine table,
// with separate rise and fall speeds that push the shape towards a square wave;
// tube mode shifts the grid bias of a triode stage with the oscillator instead.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "circuits/qwxcTube3.h"
#include "effects/qwxEffectLimits.h"
#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcZine.h"
#include "qwxStorage/qwxRecordFields.h"

struct TREMOLO_SET {
    float32le rateHz;
    float32le depth;  // 0..10
    float32le up;     // rise speed control
    float32le down;   // fall speed control
    int32le reserved16;
    boolxe tubeMode;
    float32le reserved[4];

    TREMOLO_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(TREMOLO_SET) == 40, "TREMOLO_SET is 40 bytes");
static_assert(std::is_trivially_copyable<TREMOLO_SET>::value, "TREMOLO_SET is plain bytes");

template <typename T, int k>
class qwxcTremolo {
public:
    enum { TABLE_SIZE = 256 };

    qwxcTremolo() : outputHighpass(1, 44100) {}
    virtual ~qwxcTremolo() {}
    qwxcTremolo(const qwxcTremolo&) = delete;
    qwxcTremolo& operator=(const qwxcTremolo&) = delete;

    void setup(T sampleRate, TREMOLO_SET* record);
    void setSpeedHz(T hz);
    void setDepthLin10(T depth);
    void setUp(T up);
    void setDown(T down);
    // For owners that switch between one and two channels.
    void followChannels(int channels);

    inline T process_variable(T x, int c) {
        return process_variable(x, c, [this](T v, int ch) { return tube.process_triode(v, T(1), ch); });
    }

    // process_variable with tube mode's triode step taken by triode(v, c), so that an
    // owner may step the cell's tube through a build of its own.
    template <typename Triode>
    __attribute__((always_inline)) inline T process_variable(T x, int c, Triode triode) {
        if (tubeMode) {
            const T g = advanceGain(c);
            const T v = qwxFlush(T(double(x) + (double(g) - 2.0) * 1.6));
            const T t = triode(v, c);
            return outputHighpass.inline_process_2nd_denorm(t, c);
        }
        const T m = qwxWrapPhase(masterPhase[c] + increment, T(TABLE_SIZE));
        masterPhase[c] = m;
        T r = readPhase[c];
        if (m >= lowerGate && m <= upperGate) {
            if (r <= upperGate) r += increment * fallFactor;
        } else if (r <= lowerGate || r >= upperGate) {
            r += increment * riseFactor;
        }
        const T g = gainAt(r);
        readPhase[c] = qwxWrapPhase(r, T(TABLE_SIZE));
        return g * x;
    }

    // The plain sine gain of channel c: one phase step, the table read at the
    // stepped phase before it is wrapped. Owners with a modulation of their own use it.
    inline T advanceGain(int c) {
        const T p = readPhase[c] + increment;
        const T g = gainAt(p);
        readPhase[c] = qwxWrapPhase(p, T(TABLE_SIZE));
        return g;
    }

    T sampleRate = 44100;
    TREMOLO_SET record;
    qwxcZine<TABLE_SIZE, T, k> gains;
    T readPhase[2] = {0, 0};
    T masterPhase[2] = {0, 0};
    T increment = 0;
    T riseFactor = T(1.1f);
    T fallFactor = T(1.1f);
    T lowerGate = 64;
    T upperGate = 192;
    qwxcTube3<T, k> tube;
    bool tubeMode = false;
    int32_t channelsSeen = 0;
    qwxcGenfilter<T, k> outputHighpass;

private:
    void settleAtStartBias();

    // Interpolated table value at p, the fraction taken before any wrap.
    inline T gainAt(T p) const {
        const T fl = std::floor(p);
        const T f = p - fl;
        const int i = int(int64_t(fl) & (TABLE_SIZE - 1));
        return gains.table[i] * (T(1) - f) + gains.table[(i + 1) & (TABLE_SIZE - 1)] * f;
    }
};

extern template class qwxcTremolo<float, 0>;
extern template class qwxcTremolo<double, 1>;

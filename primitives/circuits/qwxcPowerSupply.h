// Power-supply sag: a charge store drained by the output stage and refilled by the
// rectifier, seen by the stages through three filter-capacitor taps.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "circuits/Vw_qwxcPowerSupply.h"
#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxRecordFields.h"

struct RECTIFIER_SET {
    int32le type;           // supply template 0..5; 0 never sags
    boolxe reservedFlag;    // "start charged": every writer stores 0; the model starts charged either way
    float32le drainAmount;  // drain relative to the supply's size
    float32le chargeSpeed;  // share of the missing charge restored per sample at 44100 Hz
    float32le capacitor;    // filter-tap capacitor, microfarads; below 1 means 15
    boolxe enabled;         // the "influence switch": when not set, dip and effectiveness take fixed values
    float32le influence;    // 0..1
    int32le reserved[13];

    RECTIFIER_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(RECTIFIER_SET) == 80, "RECTIFIER_SET is 80 bytes");
static_assert(std::is_trivially_copyable<RECTIFIER_SET>::value, "RECTIFIER_SET is plain bytes");

template <typename T, int k>
class qwxcPowerSupply : public Vw_qwxcPowerSupply {
public:
    qwxcPowerSupply();
    float getStatus() override;
    float getDipVoltage() override;
    float getEffectivness() override;
    virtual ~qwxcPowerSupply() {}

    static void loadTemplate(int type, RECTIFIER_SET& record);
    void setup(T sampleRate, RECTIFIER_SET* record);

    // The store and its taps are kept as the charge missing from full: near full,
    // where a supply rests, single precision then resolves the small sag instead of
    // sticking a little below 1 where (1 - L) x chargeRate rounds away.
    inline void recharge(int channel) {
        T& d = tapDeficit[0][channel];
        d = clampLevel(d - d * T(chargeRate));
        tapLevel[0][channel] = T(1) - d;
    }

    inline void drain(T current, int channel) {
        const T c = qwxFlush(std::fabs(current));
        const T a = currentSmoother.inline_process_1st_denorm(c, channel);
        const T s = currentFilter.inline_process_2nd_denorm(a, channel);
        T& d = tapDeficit[0][channel];
        d = clampLevel(d + T(drainFactor) * (T(1) - d) * s);
        tapLevel[0][channel] = T(1) - d;
    }

    // Taps 1 to 3 advance one filter step from the tap below; owners read them in
    // ascending order once per sample. Other tap numbers read 0.
    inline T getTap(int tap, int channel) {
        if (tap == 0) return tapLevel[0][channel];
        if (tap < 0 || tap > 3) return T(0);
        const T d = tapFilters[tap - 1].inline_process_1st_denorm(tapDeficit[tap - 1][channel], channel);
        tapDeficit[tap][channel] = d;
        tapLevel[tap][channel] = T(1) - d;
        return tapLevel[tap][channel];
    }

    // Puts the supply where a steady current leaves it: the current's filters at rest
    // on it, the store where drain and recharge balance, the taps at that level. An
    // output stage that draws current at rest starts its module on it. The current's
    // filter and the store round to bands of resting points; fromBalance starts the
    // search at the balance in closed form, otherwise at the present state, so that a
    // current close to the last one leaves the supply on the resting point it has.
    void settleAtDrain(T current, bool fromBalance = true);

    // Empties the store and its taps, as a long heavy drain would.
    void empty() {
        for (int n = 0; n < 4; ++n)
            for (int c = 0; c < 2; ++c) tapDeficit[n][c] = 1, tapLevel[n][c] = 0;
        for (auto& f : tapFilters)
            for (int c = 0; c < 2; ++c) f.x1[c] = f.y1[c] = T(1);
    }

    RECTIFIER_SET record;
    // Single precision in both engines; the levels and filters follow the sample type.
    float drainFactor;
    float chargeRate;
    qwxcGenfilter<T, k> currentSmoother;
    qwxcGenfilter<T, k> currentFilter;
    qwxcGenfilter<T, k> tapFilters[3];
    T tapLevel[4][2];    // 1 - tapDeficit, for the readers of the levels
    T tapDeficit[4][2];  // the state

private:
    float influenceAmount() const;
    // 0..1; a NaN from a runaway current empties the store rather than poisoning it.
    static inline T clampLevel(T v) {
        if (!(v < T(1))) return T(1);
        return v > T(0) ? v : T(0);
    }
};

extern template class qwxcPowerSupply<float, 0>;
extern template class qwxcPowerSupply<double, 1>;

// Output transformer: primary high pass, a leaky and saturating core that passes
// the change of its flux, the part of the signal that bypasses the core, and the
// secondary low pass. The supply level lowers the drive before the core.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "filters/qwxcAutoLut.h"
#include "filters/qwxcDiffint.h"
#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxRecordFields.h"

struct TRANSFORMER_SET {
    int32le type;                   // 0 none (20 Hz high pass only), n > 0 built-in, -1 custom by matching
    float32le primaryHighPass;      // Hz
    float32le secondaryLowPass;     // Hz
    float32le directContribution;   // share of the primary signal that bypasses the core
    float32le matching;             // 0..1, 0.5 matched; used when above 0
    float32le fluxLeakage;          // fraction of the flux lost per sample at 44100 Hz
    int32le reserved[13];

    TRANSFORMER_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(TRANSFORMER_SET) == 76, "TRANSFORMER_SET is 76 bytes");
static_assert(std::is_trivially_copyable<TRANSFORMER_SET>::value, "TRANSFORMER_SET is plain bytes");

template <typename T, int k>
class qwxcTransformer : public qwxcLutTransferFunction<T, k> {
public:
    qwxcTransformer() {}
    T transferFunction(T x) override;
    virtual ~qwxcTransformer() {}

    static void loadTemplate(int n, TRANSFORMER_SET& record);
    static void loadTemplate2(float matching, TRANSFORMER_SET& record);

    void setup(T sampleRate, TRANSFORMER_SET* record, bool headroomBoost, float sagAmount);

    inline T process(T x, int channel, T supplyLevel, T& beforeLowPass) {
        if (bypass) return bypassFilter.inline_process_1st_denorm(x, channel);
        const T v = x * (T(1) - (T(1) - supplyLevel) * T(sagAmount));
        const T h = primaryFilter.inline_process_1st_denorm(v, channel);
        const T F = integrator.integrate(h, channel, T(leakFactor));
        const T z = F * integrator.rateDown;
        const T a = table.lookupUpValue(std::fabs(z), 0);
        const T s = z > T(0) ? a : -a;
        const T d = integrator.differentiate(s, channel);
        const T u = T(direct) * h + d;
        beforeLowPass = u;
        return secondaryFilter.inline_process_2nd_denorm(u, channel);
    }

    // Puts the transformer where a steady input x at supply level supplyLevel leaves
    // it: the input's high pass at rest on it, the core and the secondary low pass on
    // what little of it passes.
    void settleAtInput(T x, T supplyLevel);

    // process() at the full supply over n samples in place, times gain, the filters'
    // and core's state in locals over the loop: the same operations in the same order.
    __attribute__((always_inline)) inline void processFullSupply(T* x, int n, int channel, T gain) {
        if (bypass) {
            T scratch = 0;
            for (int j = 0; j < n; ++j) x[j] = process(x[j], channel, T(1), scratch) * gain;
            return;
        }
        typename qwxcGenfilter<T, k>::FirstSection primary = primaryFilter.firstSection(channel);
        typename qwxcGenfilter<T, k>::Section secondary = secondaryFilter.section(channel);
        T flux = integrator.accumulator[channel], last = integrator.lastInput[channel];
        const T sag = T(1) - (T(1) - T(1)) * T(sagAmount), leak = T(leakFactor), straight = T(direct);
        const T rateDown = integrator.rateDown, rateUp = integrator.rateUp;
        for (int j = 0; j < n; ++j) {
            const T h = primary(x[j] * sag);
            flux = (flux + h) * leak;
            const T z = flux * rateDown;
            const T a = table.lookupUpValue(std::fabs(z), 0);
            const T s = z > T(0) ? a : -a;
            const T d = (s - last) * rateUp;
            last = s;
            x[j] = secondary(straight * h + d) * gain;
        }
        primaryFilter.put(primary, channel);
        secondaryFilter.put(secondary, channel);
        integrator.accumulator[channel] = flux;
        integrator.lastInput[channel] = last;
    }

    qwxcAutoLut<2048, 1, T, k> table;
    qwxcDiffint<T, k> integrator;
    // The core's figures are single precision in both engines; only the table and the
    // per-sample arithmetic follow the sample type.
    float leakFactor = 1;
    qwxcGenfilter<T, k> bypassFilter;
    qwxcGenfilter<T, k> primaryFilter;
    qwxcGenfilter<T, k> secondaryFilter;
    float direct = 0;
    float sagAmount = 0;
    bool bypass = true;
    float amplitude = 0;
    float inverseAmplitude = 1;

private:
    // The core's saturation scale for a record; false when the record gives none
    // that a table can be built from.
    static bool coreAmplitude(const TRANSFORMER_SET& record, bool headroomBoost, bool log, double& A);
};

extern template class qwxcTransformer<float, 0>;
extern template class qwxcTransformer<double, 1>;

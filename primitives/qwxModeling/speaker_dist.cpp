/*
 * Sets up the break-up stage and runs it alone over a block. A setup first fixes the curve's shape
 * in members that both types share, then hands this object to its own table as the curve, and last
 * readies the integrators and filters. Processing then reads the tables.
 */
#include "qwxModeling/speaker_dist.h"

#include <cmath>

#include "qwxStorage/qwxTargetClones.h"

template <typename T, int k>
T speaker_dist<T, k>::transferFunction(T x) {
    if (linear) return x;
    const double g = double(curveGain) * double(x);
    if (logCurve) return T(double(curveScale) * std::log(1.0 + g));
    return T(double(curveScale) * std::atan(g));
}

template <typename T, int k>
void speaker_dist<T, k>::setupFilters(T rate) {
    previousInput[0] = previousInput[1] = 0;
    upFilter.setupLP(rate, T(0.5) * rate, T(0.7f));
    downFilter.setupLP(rate, T(0.375) * rate, T(0.7f));
}

template <typename T, int k>
void speaker_dist<T, k>::setupA(T rate, SPEAKER_DIST_SET* set) {
    // These four members must be set before setupLut(), since transferFunction() reads them.
    // Stress 1 gives gain 3 and scale 2.71 / 4 = 0.6775, so x = 2 bends to 0.6775 * ln 7, about
    // 1.32.
    logCurve = true;
    const T a = T(set ? float(set->stressA) : 0.0f);
    linear = a < T(0.03f);
    curveGain = T(3) * a;
    curveScale = T(2.71f) / (T(3) * a + T(1));
    lutA.setupLut(T(0), T(2), this, false, 0);
    stageA.reset(T(2) * rate, T(60), T(15000));
    setupFilters(rate);
}

template <typename T, int k>
void speaker_dist<T, k>::setupB(T rate, SPEAKER_DIST_SET* set) {
    logCurve = false;
    // A null set counts as stress 0, which makes the curve the identity.
    const T b = T(set ? float(set->stressB) : 0.0f);
    linear = b < T(0.03f);
    curveGain = b * T(0.5f) * T(0.01f);
    curveScale = T(100) / (T(30) * curveGain + T(0.2f));
    lutB.setupLut(T(0), T(100), this, false, 0);
    // Twice the rate, as the stage takes two sub-samples per input.
    stageB.reset(T(2) * rate, T(60), T(15000));
    setupFilters(rate);
}

namespace {

// The stage alone over a block, built for AVX2 as well (no fused multiply-adds, so
// the same bits) and picked at load time, as the cabinets build it.
template <typename T, int k>
__attribute__((always_inline)) inline void alone(speaker_dist<T, k>& d, T* s, int count, int c) {
    auto same = [](T x) { return x; };
    d.processBlock(s, count, c, same, same);
}
// The explicit template arguments select the template above; a plain call would recurse into this
// overload.
VLX_CLONES void alone(speaker_dist<float, 0>& d, float* s, int count, int c) { alone<float, 0>(d, s, count, c); }
VLX_CLONES void alone(speaker_dist<double, 1>& d, double* s, int count, int c) { alone<double, 1>(d, s, count, c); }

}  // namespace

template <typename T, int k>
void speaker_dist<T, k>::processBlock(T* s, int count, int c) {
    alone(*this, s, count, c);
}

template class speaker_dist<float, 0>;
template class speaker_dist<double, 1>;
